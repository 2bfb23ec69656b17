// The current parcel's records beside the drawing: contour tabs, point,
// contour and adjacency commands, the cards, and the ways to another parcel.
#include "drawing/ParcelRecords.h"

#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingLinks.h"
#include "geometry/ContourTabs.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "register/SymbolPickers.h"
#include "register/geometry/RegisterMainCommands.h"
#include "register/geometry/RegisterMainCommandsInternal.h"
#include "shell/Help.h"
#include "shell/StartData.h"

using Geometry::Db::PointTable;
using namespace MainGeometry::Internal;

namespace {
// The value that moveToMarked() looks for in the parcels' field "Ok".
const QString kMarked = QStringLiteral("ю");

// A null pointer, a closed table and an empty one all give false, so the commands can test a table
// of DM1 in one call before touching its current record. DM1 itself has to exist already.
bool hasRows(Dataset* ds) {
    return ds && ds->isActive() && !ds->isEmpty();
}

QString display(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).displayText();
}
} // namespace

ParcelRecords::ParcelRecords(DrawingDocument& doc) : Doc(doc) {}

// Used after changes to points, contours or adjacencies and after a move to another parcel.
// Recompose() is for changes that leave the coordinates as they are, such as a point's symbol or
// the annotations.
void ParcelRecords::Recalculate() {
    Doc.RecalcParcelMeasures();
}

void ParcelRecords::Recompose() {
    Doc.ComposeParcelPicture();
}

// ---- Contour tabs ------------------------------------------------------------

void ParcelRecords::FillContourTabs() {
    // The tabs keep their former state while the panel is hidden or a new parcel is still being
    // inserted.
    if (!DM1 || !DM1->QbObject || !DM1->QbObject->isActive() ||
        DM1->QbObject->state() == Dataset::State::Insert || !PanelTableShown)
        return;
    const int parcel =
        hasRows(DM1->QbObject) ? DM1->QbObject->fieldByName(QStringLiteral("ID_Object")).AsInteger() : 0;
    const QStringList tabs = Geometry::Db::ContourTabCaptions(Doc.Db(), parcel);
    int current = 0;
    // recNo counts from 1 and tabs from 0, so record 3 selects tab 2. The captions are read
    // separately from the open table, so the index is held to the last tab: record 3 with two
    // captions selects tab 1.
    if (parcel >= 1 && hasRows(DM1->TbPolygon))
        current = qBound(0, DM1->TbPolygon->recNo() - 1, int(tabs.size()) - 1);
    if (ShowTabs)
        ShowTabs(tabs, current);
}

// The tab's index is used as the distance from the first record, which holds as long as the
// captions and the table share one order. An empty tab bar reports index -1, which is ignored.
void ParcelRecords::TabControlPolygonChange(int index) {
    Dataset* contours = DM1 ? DM1->TbPolygon : nullptr;
    if (!contours || !contours->isActive() || index < 0)
        return;
    contours->first();
    contours->moveBy(index);
}

void ParcelRecords::nPolygonNewClick() {
    if (!hasRows(DM1->QbObject))
        return;
    requireEditPoints();
    post({DM1->TbPoint, DM1->TbPolygon});
    Dataset* contours = DM1->TbPolygon;
    // The contour starts with area 0 and is posted before the tabs are filled, because the
    // captions are read through Doc.Db() and not from this table's unposted row.
    contours->append();
    contours->fieldByName(QStringLiteral("Area")).setAsFloat(0);
    contours->post();
    // The new contour is current: its tab is selected.
    FillContourTabs();
}

// The right to edit is checked before the question, so a user is not asked to confirm something
// that will be refused. After the deletion the measures are recalculated first and the tabs filled
// last, from the new state.
void ParcelRecords::nPolygonDelClick() {
    Dataset* contours = DM1->TbPolygon;
    if (!hasRows(contours))
        return;
    requireEditPoints();
    post({DM1->TbPoint, contours});
    if (!Prompt::confirm(QStringLiteral("Вы уверены, что хотите удалить полигон площадью ") +
                         display(*contours, "Area") + QStringLiteral(" кв.м ?")))
        return;
    contours->deleteRecord();
    Recalculate();
    FillContourTabs();
}

void ParcelRecords::nPolygonEditClick() {
    if (!hasRows(DM1->TbPolygon) || !ShowCard)
        return;
    requireEditPoints();
    ShowCard(QStringLiteral("NewPolygon"), QStringLiteral("Edit"));
    FillContourTabs();
}

// ---- Boundary points -----------------------------------------------------------

QString ParcelRecords::DeletePointQuestion(const Dataset& points) {
    return QStringLiteral("Вы уверены, что хотите удалить координату участка: № ") +
           display(points, "Number") + QStringLiteral("; X = ") + display(points, "X") +
           QStringLiteral("; Y = ") + display(points, "Y") + QStringLiteral("; Z = ") + display(points, "Z") +
           QStringLiteral(" ?");
}

// The empty record is appended before the card opens, so the card fills the record that is
// current. On any answer but "Ok" the record is cancelled, unless the card has already brought the
// table back to Browse.
void ParcelRecords::NewPoint() {
    if (!hasRows(DM1->QbObject) || !ShowCard)
        return;
    requireEditPoints();
    post({DM1->TbPolygon});
    DM1->TbPoint->append();
    if (ShowCard(QStringLiteral("NewPoints"), QStringLiteral("New")) == QLatin1String("Ok"))
        Recalculate();
    else if (DM1->TbPoint->state() != Dataset::State::Browse)
        DM1->TbPoint->cancel();
}

void ParcelRecords::EditPoint() {
    Dataset* points = DM1->TbPoint;
    if (!hasRows(points) || !ShowCard)
        return;
    requireEditPoints();
    points->edit();
    if (ShowCard(QStringLiteral("NewPoints"), QStringLiteral("Edit")) == QLatin1String("Ok"))
        Recalculate();
    else if (points->state() != Dataset::State::Browse)
        points->cancel();
}

void ParcelRecords::DeletePoints() {
    Dataset* points = DM1->TbPoint;
    if (!hasRows(points))
        return;
    requireEditPoints();
    post({points});
    // An empty list, also given when the hook is not set, means the current point alone: the
    // question then names its number and coordinates. With two or more rows selected, the question
    // is a general one.
    const std::vector<int> selected = SelectedPoints ? SelectedPoints() : std::vector<int>();
    if (selected.empty()) {
        if (!Prompt::confirm(DeletePointQuestion(*points)))
            return;
        points->deleteRecord();
    } else {
        if (!Prompt::confirm(QStringLiteral("Вы уверены, что хотите удалить выбранные координаты участка ?")))
            return;
        // The points are collected by key and not by row number, since the refresh below may shift
        // the rows.
        QVariantList keys;
        for (int k : selected)
            keys << k;
        // All or none; a point another workstation deleted meanwhile is skipped.
        points->refresh();
        Details::DeleteKeys(*Details::grid(QStringLiteral("DBGridPoint")), keys);
        points->refresh();
    }
    Recalculate();
}

void ParcelRecords::RenumberAndClosePoints() {
    const int contour = currentKey(DM1->TbPolygon, "ID_Polygon");
    if (contour <= 0)
        return;
    requireEditPoints();
    post({DM1->TbPoint, DM1->TbPolygon});
    Geometry::Db::RenumberPoints(Doc.Db(), Geometry::Db::RenumberParcelContour, contour);
    // The current point's key is read before the table is reread, so that the cursor can return to
    // the same point although its number may have changed.
    reread(DM1->TbPoint, "ID_Point", currentKey(DM1->TbPoint, "ID_Point"));
    Recompose();
}

void ParcelRecords::MarkAllPoints() {
    MainGeometry::MarkAll(PointTable::Parcel);
}

void ParcelRecords::TogglePointMark() {
    MainGeometry::ToggleMark(PointTable::Parcel);
}

void ParcelRecords::UnmarkAllPoints() {
    MainGeometry::UnmarkAll(PointTable::Parcel);
}

void ParcelRecords::ChoosePointSymbol() {
    Dataset* points = DM1->TbPoint;
    if (!hasRows(points) || !SymbolPickers::TypePointList.connected())
        return;
    requireEditPoints();
    post({points});
    // The point is put into edit only after a symbol has been chosen and the symbol table has a
    // current row, so a dismissed picker leaves the point's record untouched.
    if (!SymbolPickers::TypePointList(SymbolPickers::TypePointMode::Select))
        return;
    Dataset* symbols = DM2 ? DM2->TbTypePoint : nullptr;
    if (!hasRows(symbols))
        return;
    points->edit();
    points->fieldByName(QStringLiteral("ID_TypePoint"))
        .setValue(symbols->fieldByName(QStringLiteral("ID_TypePoint")).Value());
    points->post();
    Recompose();
}

// ---- Cards -------------------------------------------------------------------

void ParcelRecords::EditParcelCard() {
    Dataset* parcels = DM1->QbObject;
    if (!hasRows(parcels) || !ShowCard)
        return;
    parcels->edit();
    // The card's answer is not used here. What counts is the table's state: an edit the card left
    // open is cancelled, and the parcel is recalculated either way.
    ShowCard(QStringLiteral("NewObject"), QStringLiteral("Edit"));
    if (parcels->state() != Dataset::State::Browse)
        parcels->cancel();
    Recalculate();
}

void ParcelRecords::EditHolderCard() {
    if (!hasRows(DM1->TbUser) || !ShowCard)
        return;
    ShowCard(QStringLiteral("NewUser"), QStringLiteral("Edit"));
    Recompose();
}

// ---- Record buttons and the adjacency grid ----------------------------------

void ParcelRecords::tbMainAppenClick() {
    // The navigator's grid decides what is created. For an adjacency there has to be a current
    // point, so without points the command does nothing.
    if (NavigatorGrid == Focus::Points) {
        NewPoint();
        return;
    }
    if (!hasRows(DM1->TbPoint) || !ShowCard)
        return;
    requireEditPoints();
    if (ShowCard(QStringLiteral("NewVector"), QStringLiteral("New")) == QLatin1String("Ok"))
        Recalculate();
}

void ParcelRecords::tbMainEditClick() {
    if (NavigatorGrid == Focus::Points) {
        EditPoint();
        return;
    }
    if (!hasRows(DM1->TbVector) || !ShowCard)
        return;
    requireEditPoints();
    if (ShowCard(QStringLiteral("NewVector"), QStringLiteral("Edit")) == QLatin1String("Ok"))
        Recalculate();
}

void ParcelRecords::tbMainDeleteClick() {
    if (NavigatorGrid == Focus::Points) {
        DeletePoints();
        return;
    }
    Dataset* vectors = DM1->TbVector;
    if (!hasRows(vectors))
        return;
    requireEditPoints();
    post({vectors});
    if (!Prompt::confirm(QStringLiteral("Вы уверены, что хотите удалить смежество ") +
                         display(*vectors, "Litera") + QLatin1Char(' ') + display(*vectors, "Opismej") +
                         QLatin1Char(' ') + display(*vectors, "OpisDel") + QLatin1Char(' ') +
                         display(*vectors, "OpisAdr") + QStringLiteral(" ?")))
        return;
    vectors->deleteRecord();
    Recalculate();
}

// A double click edits the current adjacency, or creates the first one when the grid is empty.
// NavigatorGrid is switched for the length of the call, since the tbMain commands would otherwise
// act on the points; the destructor of Restore sets it back even after an exception.
void ParcelRecords::DBGridVectorDblClick() {
    if (!hasRows(DM1->TbPolygon) || !hasRows(DM1->TbPoint))
        return;
    const Focus was = NavigatorGrid;
    NavigatorGrid = Focus::Vectors;
    struct Restore {
        ParcelRecords& r;
        Focus f;
        ~Restore() { r.NavigatorGrid = f; }
    } restore{*this, was};
    if (hasRows(DM1->TbVector))
        tbMainEditClick();
    else
        tbMainAppenClick();
}

// ---- To another parcel -------------------------------------------------------------

void ParcelRecords::ParcelChanged() {
    // The holder is located first, then the scale and the AutoScaleDone flag are reset, and the
    // recalculation comes last, so that it already finds the new parcel's holder and no scale left
    // over from the former one.
    DM1->LocateCurrentUser();
    StartData().CurrentScale = QStringLiteral("0");
    Doc.AutoScaleDone = false;
    Recalculate();
}

void ParcelRecords::PriorParcel() {
    Dataset* parcels = DM1->QbObject;
    if (!hasRows(parcels))
        return;
    parcels->prior();
    ParcelChanged();
}

void ParcelRecords::NextParcel() {
    Dataset* parcels = DM1->QbObject;
    if (!hasRows(parcels))
        return;
    parcels->next();
    ParcelChanged();
}

// The search result is not tested: when no marked parcel lies in that direction, the current
// parcel is still set up again by ParcelChanged().
void ParcelRecords::moveToMarked(bool forward) {
    Dataset* parcels = DM1->QbObject;
    if (!hasRows(parcels))
        return;
    post({parcels});
    // One search by the server in the list's order; without a marked parcel
    // on that side the current one stays.
    parcels->locateNext(QStringLiteral("Ok"), kMarked, forward);
    ParcelChanged();
}

void ParcelRecords::PriorMarkedParcel() {
    moveToMarked(false);
}

void ParcelRecords::NextMarkedParcel() {
    moveToMarked(true);
}

void ParcelRecords::ParcelFromList() {
    if (!ShowCard || !DM1->QbObject || !DM1->QbObject->isActive())
        return;
    // A blank answer means that no parcel was chosen, and the current one stays as it is.
    const QString hint = ShowCard(QStringLiteral("ListObject"), QStringLiteral(""));
    if (hint.trimmed().isEmpty())
        return;
    Dataset* list = DM1->QsObject;
    if (hasRows(list))
        DM1->QbObject->locate(QStringLiteral("ID_Object"),
                              list->fieldByName(QStringLiteral("ID_Object")).Value());
    // A failed location still starts the parcel that stays current afresh.
    ParcelChanged();
}

void ParcelRecords::NSelectPolygonClick() {
    const auto& sel = Doc.Selection.Items;
    // Works on exactly one selected object. The index is checked against the model because it is
    // about to be used to read from it.
    if (sel.size() != 1 || sel.front().ObjectIndex < 0 || sel.front().ObjectIndex >= Doc.Model.Items.size())
        return;
    const VlmTypes::TArrPoly& o = Doc.Model.Items[sel.front().ObjectIndex];
    if (o.LayerKind != LayerNeighbour || !DM1->QbObject || !DM1->QbObject->isActive())
        return;
    // Unlike ParcelFromList(), a neighbour that is not in the current parcel list leaves
    // everything as it is, scale included.
    if (!DM1->QbObject->locate(QStringLiteral("ID_Object"), o.ID))
        return;
    ParcelChanged();
}

// ---- Windows of the menus ----------------------------------------------------------

void ParcelRecords::EditAnnotations() {
    DrawingLinks::ListNote();
    Recompose();
}

void ParcelRecords::EditOtherLandUse() {
    DrawingLinks::ListOther();
    Recompose();
}

void ParcelRecords::NewPointOnScreen() {
    DrawingLinks::ClickPoint();
}

void ParcelRecords::ImportContourPoints() {
    // The link is tested before the right, so without an import window the command does nothing,
    // while a user without the right gets an error message.
    if (!DrawingLinks::ImportPoints.connected())
        return;
    if (!DM1->HasRight(AccessRights::ImportMenu))
        throw VlmError(QStringLiteral("Нет прав на импорт данных"));
    DrawingLinks::ImportPoints();
    Recalculate();
}

void ParcelRecords::TransformContourPoints() {
    if (!DrawingLinks::TransformXY.connected())
        return;
    // The right is checked and the open rows are posted before the window starts, so that the
    // transformation does not work beside an unfinished edit of a point or contour.
    // ShiftContourPointsByKey() keeps the same order.
    requireEditPoints();
    post({DM1->TbPoint, DM1->TbPolygon});
    DrawingLinks::TransformXY(QStringLiteral("5"), QString());
    Recalculate();
}

void ParcelRecords::ShiftContourPointsByKey() {
    if (!DrawingLinks::CalcShift.connected())
        return;
    requireEditPoints();
    post({DM1->TbPoint, DM1->TbPolygon});
    DrawingLinks::CalcShift(QStringLiteral("Full"));
    Recalculate();
}

void ParcelRecords::nHelpClick() {
    Help::ShowTopic(QStringLiteral("Cameral"));
}
