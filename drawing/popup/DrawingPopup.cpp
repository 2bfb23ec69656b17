/*
 * Turns the selected objects and the active layer into annotation rows, edit cards and menu states
 * for the drawing editor. The free functions work on values passed to them: they choose which
 * items are enabled, map an item name to a label kind and compute the text and position of each
 * label. The TDrawPopup methods take the selection, model, scale and active layer from the shared
 * document, pass them to those functions and write the results to the Note table. After a change
 * the model is reloaded before the picture is composed, because the picture is drawn from the
 * model.
 */
#include "drawing/popup/DrawingPopup.h"

#include "common/DmsText.h"
#include "common/PrecisionRounding.h"
#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "drawing/Afterwards.h"
#include "drawing/DrawingEditRows.h"
#include "drawing/DrawingInteraction.h"
#include "drawing/DrawingLinks.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/Transaction.h"

#include <cmath>
#include <numbers>

using namespace VlmTypes;

namespace DrawingPopup {
namespace {
double rad(double degrees) {
    return degrees * std::numbers::pi / 180;
}
} // namespace

// Two conditions are combined with the selection: edit needs an open layer and a selected object,
// note needs an open annotation layer. With an open layer and nothing selected, N212 stays enabled
// while N4, N13 and N115 do not. N169 is disabled in every state.
QHash<QString, bool> PickEnabled(const PickState& s) {
    const bool edit = s.Editable && s.Selected;
    const bool note = s.Editable && s.NoteLayer;
    return {{QStringLiteral("N4"), edit},
            {QStringLiteral("N159"), s.Selected},
            {QStringLiteral("N212"), s.Editable},
            {QStringLiteral("N13"), edit},
            {QStringLiteral("N183"), s.Selected},
            {QStringLiteral("NMapView"), s.Selected},
            {QStringLiteral("N182"), s.Selected},
            {QStringLiteral("N115"), edit},
            {QStringLiteral("N170"), note},
            {QStringLiteral("N169"), false},
            {QStringLiteral("N171"), note && s.Selected}};
}

// The table is built on the first call and kept. A name outside it, such as N174, returns false
// and leaves kind as the caller set it, so the result must be tested before kind is used.
bool LabelKindOf(const QString& item, LabelKind& kind) {
    static const QHash<QString, LabelKind> kinds = {
        {QStringLiteral("N172"), LabelKind::Area},       {QStringLiteral("N173"), LabelKind::Perimeter},
        {QStringLiteral("N175"), LabelKind::PointNames}, {QStringLiteral("N176"), LabelKind::PointNumbers},
        {QStringLiteral("N178"), LabelKind::Lengths},    {QStringLiteral("N179"), LabelKind::InnerAngles},
        {QStringLiteral("N180"), LabelKind::Directions}};
    const auto it = kinds.find(item);
    if (it == kinds.end())
        return false;
    kind = *it;
    return true;
}

QString DmsText(double degrees) {
    return DmsText::Text(degrees, 1, QStringLiteral("°"), QStringLiteral("’"), QStringLiteral("\""));
}

// X is the northing and Y the easting, so the centre's first coordinate pairs with Oy and the
// second with Ox. All offsets are pixel counts times p, which fixes the spacing for the scale at
// the time of writing: at 2 pixels per metre p is 0.5, and the area label lands 10 m north of the
// centre and the perimeter label 10 m south.
std::vector<LabelNote> LabelNotesFor(const TArrPoly& o, LabelKind kind, double p,
                                     const Precision::PrecisionSettings& settings) {
    std::vector<LabelNote> r;
    const double Ec = o.Center[0] + o.Oy;
    const double Nc = o.Center[1] + o.Ox;
    const QVector<TArrPoint>& v = o.Points;
    switch (kind) {
    case LabelKind::Area:
        r.push_back(
            {Precision::RoundByPrecisionText(o.Area, Precision::OtherArea, 0, settings), Nc + 20 * p, Ec});
        break;
    case LabelKind::Perimeter:
        r.push_back({Precision::RoundByPrecisionText(o.Perimeter, Precision::AnyDecimals, 2, settings),
                     Nc - 20 * p, Ec});
        break;
    case LabelKind::Lengths:
        // Each segment joins points i and i + 1, and its length is read from the end point i + 1.
        // The last point is not joined back to the first, so a closing side gets a label only when
        // the first point is repeated at the end. Fewer than two points give no labels.
        for (int i = 0; i + 1 < v.size(); ++i) {
            // Subtracting 90 degrees turns the segment direction into its perpendicular, which
            // moves the text off the line. For DCut 90, due east, B is 0 and the label goes 20p +
            // 15p = 35p north of the midpoint; for DCut 270, B is 180 and it goes 5p south.
            const double B = rad(v[i].DCut - 90);
            const double midN = (v[i].X + v[i + 1].X) / 2, midE = (v[i].Y + v[i + 1].Y) / 2;
            r.push_back(
                {Precision::RoundByPrecisionText(v[i + 1].LenLine, Precision::AnyDecimals, 2, settings),
                 midN + 20 * p * std::cos(B) + 15 * p, midE + 20 * p * std::sin(B)});
        }
        break;
    // The remaining kinds write one label per point. The inner default serves Directions, so a
    // kind added to the enum without its own case would be written as direction angles.
    default:
        for (const TArrPoint& pt : v) {
            // Half the inner angle added to the direction gives the bisector at the point: DCut 0
            // and CutIn 90 give 45 degrees. Names are placed against this direction and numbers
            // along it, so both labels can stand at one point without covering each other.
            const double A = rad(pt.DCut + pt.CutIn / 2);
            switch (kind) {
            case LabelKind::PointNames:
                r.push_back({pt.Name, pt.X - 20 * p * std::cos(A) + 15 * p, pt.Y - 20 * p * std::sin(A)});
                break;
            case LabelKind::PointNumbers:
                r.push_back({VlmFunctions::FloatToStrLocale(pt.Number), pt.X + 20 * p * std::cos(A) + 15 * p,
                             pt.Y + 20 * p * std::sin(A)});
                break;
            case LabelKind::InnerAngles:
                r.push_back(
                    {DmsText(pt.CutIn), pt.X + 30 * p * std::cos(A) + 15 * p, pt.Y + 30 * p * std::sin(A)});
                break;
            default: {
                // Half the direction angle, not the bisector of the other labels.
                const double C = rad(pt.DCut / 2);
                r.push_back(
                    {DmsText(pt.DCut), pt.X + 30 * p * std::cos(C) + 15 * p, pt.Y + 30 * p * std::sin(C)});
                break;
            }
            }
        }
        break;
    }
    return r;
}

// A null result means no annotation layer applies, and callers test it with isNull. The range
// check relies on the annotation kinds being consecutive from LayerNotes to LayerCatalogue.
QVariant NoteLayerOf(int activeLayerKind, bool editable) {
    if (!editable || activeLayerKind < LayerNotes || activeLayerKind > LayerCatalogue)
        return QVariant();
    return DrawingEditRows::noteLayerOf(activeLayerKind);
}
} // namespace DrawingPopup

using namespace DrawingPopup;

TDrawPopup::TDrawPopup(DrawingDocument& doc) : Doc(doc) {}

// A Reload set by the window replaces both default steps, so it has to recompose the picture
// itself.
void TDrawPopup::reload() {
    if (Reload) {
        Reload();
        return;
    }
    Doc.ReloadAndRedraw();
    Doc.ComposeParcelPicture();
}

bool TDrawPopup::ActiveEditable() const {
    return Doc.Host.LVLayer.EditImage == EditorHost::ImageEditable;
}

PickState TDrawPopup::State() const {
    const int kind = Doc.GetActiveLayerKind();
    return {!Doc.Selection.Items.isEmpty(), ActiveEditable(), kind >= LayerNotes && kind <= LayerCatalogue};
}

void TDrawPopup::AddLabels(DrawingPopup::LabelKind kind) {
    // A zero scale makes p infinite, and no label position could be computed from it.
    const double p = 1 / Doc.PixelsPerMetre;
    if (!std::isfinite(p))
        return;
    const Precision::PrecisionSettings settings = Geometry::Db::RecalcSettingsFromSettings().Precision;
    const QVariant layer = NoteLayerOf(Doc.GetActiveLayerKind(), ActiveEditable());
    // Several selection items can refer to one object. Items with indices 3, 3 and 5 give objects
    // 3 and 5, so no object is labelled twice. Indices outside the model are dropped.
    QVector<int> objects;
    for (const TSelObjectItem& s : Doc.Selection.Items)
        if (s.ObjectIndex >= 0 && s.ObjectIndex < Doc.Model.Items.size() && !objects.contains(s.ObjectIndex))
            objects.append(s.ObjectIndex);
    DbConnection& c = Doc.Db();
    const int idObject = Doc.Rows().ID_Object;
    int written = 0;
    {
        // The inner block ends the transaction before the refresh and reload below read the rows.
        // A failed insert throws past the commit.
        Transaction transaction(c);
        QSqlDatabase db = c.database();
        DrawingSql sql(c);
        // The first sort number is read once and then counted up in memory. A skipped label leaves
        // no gap, because the increment happens only when a row's values are built.
        double sort = DrawingEditRows::nextNoteSortNumber(sql, idObject);
        for (int index : objects)
            for (const LabelNote& n : LabelNotesFor(Doc.Model.Items[index], kind, p, settings)) {
                // Broken coordinates or angles in the model lose only their own label; the others
                // are still written.
                if (!std::isfinite(n.X) || !std::isfinite(n.Y))
                    continue;
                QStringList columns = {"ID_Object", "Note", "ID_Type",    "TextColor", "FontSize",
                                       "X",         "Y",    "SortNumber", "Visible"};
                QVariantList values = {idObject, n.Note, 0, 0, 6, n.X, n.Y, sort++, true};
                // Columns and values are matched by position, so both lists must grow together.
                // Without an applicable layer the row is inserted with no ID_Layer at all.
                if (!layer.isNull()) {
                    columns << QStringLiteral("ID_Layer");
                    values << layer;
                }
                if (!c.dialect()
                         .insertRow(db, QStringLiteral("Note"), columns, values, QStringLiteral("ID_Note"))
                         .isValid())
                    throw VlmError(QStringLiteral("Не удалось добавить запись в Note"));
                ++written;
            }
        transaction.commit();
    }
    Doc.Refresh();
    if (written)
        reload();
}

void TDrawPopup::ReverseDirection() {
    if (Doc.Selection.Items.isEmpty()) {
        Prompt::message(
            MsgType::Confirmation,
            QStringLiteral("Изменение направления объектов не можнт быть выполнено !\nНет выбранных "
                           "объектов."),
            MbOk);
        return;
    }
    Doc.ReverseSelected();
}

void TDrawPopup::CutSelection() {
    if (Doc.Selection.Items.isEmpty())
        return;
    // The copy has to come first, since deletion removes the objects it reads.
    Doc.CopySelectedToClipboard();
    Doc.DeleteSelected();
}

// With switchLayer false and no applicable layer, the row is still added, only without ID_Layer.
// Without the data module, the table or NoteCard, no row is created.
void TDrawPopup::AddPicture(bool switchLayer) {
    EditorHost& h = Doc.Host;
    const int kind = Doc.GetActiveLayerKind();
    QVariant layer = NoteLayerOf(kind, ActiveEditable());
    if (switchLayer && layer.isNull()) {
        // The drawing layer becomes the active one, shown, selectable and open.
        h.LVLayer.Caption = QStringLiteral("чертёж");
        h.LVLayer.ShownImage = EditorHost::ImageShown;
        h.LVLayer.SelectImage = EditorHost::ImageSelectable;
        h.LVLayer.EditImage = EditorHost::ImageEditable;
        h.LVLayer.Key = EditorHost::RowDrawing;
        EditorHost::LayerRow& row = h.ListLayers[EditorHost::RowDrawing];
        row.ShownImage = EditorHost::ImageShown;
        row.SelectImage = EditorHost::ImageSelectable;
        row.EditImage = EditorHost::ImageEditable;
        // Set by hand because layer was computed before the switch and is still null here.
        layer = 3;
    }
    bool confirmed = false;
    bool filtered = false;
    if (DM1 && DM1->TbNote && NoteCard) {
        Dataset& notes = *DM1->TbNote;
        if (!notes.isActive())
            notes.open();
        // The composition leaves the annotations filtered on the drawn
        // layers; the card works on its new row whatever its layer, and the
        // reload after it filters them again.
        filtered = notes.filtered();
        notes.setFiltered(false);
        notes.append();
        notes.fieldByName(QStringLiteral("ID_Type")).setValue(ObjectPicture);
        if (!layer.isNull())
            notes.fieldByName(QStringLiteral("ID_Layer")).setValue(layer);
        // An exception from the card must not leave the appended row pending in the shared
        // dataset, so the row is cancelled before the exception goes on.
        try {
            confirmed = NoteCard(0);
        } catch (...) {
            notes.cancel();
            throw;
        }
        // A card that left the row unsaved has not kept it.
        if (notes.state() == Dataset::State::Insert)
            notes.cancel();
    }
    // A reload filters the annotations again. When it is skipped, the filter switched off above
    // has to be restored here; filtered can be true only if the table was reached, so DM1 is
    // valid.
    if (confirmed || !switchLayer)
        reload();
    else if (filtered)
        DM1->TbNote->setFiltered(true);
}

// The object is found by a hit test at the press position, not taken from the selection. The
// switch only picks the card to open; a layer without an available card leaves card empty, and
// then nothing is opened or recomposed.
void TDrawPopup::EditObjectUnderPress(DrawingInteraction& in) {
    if (in.Down != DrawingInteraction::TbPick)
        return;
    const QPointF w = Doc.ScreenToWorld(in.DownPixelX, in.DownPixelY);
    const TSelObjectItem hit = in.HitTest(w.x(), w.y());
    if (!hit.OnObject || hit.ObjectIndex < 0 || hit.ObjectIndex >= Doc.Model.Items.size())
        return;
    const TArrPoly& o = Doc.Model.Items[hit.ObjectIndex];
    const int key = o.ID;
    EditorHost& h = Doc.Host;
    const QString edit = QStringLiteral("Edit");
    std::function<void()> card;
    switch (o.LayerKind) {
    case LayerParcel:
        if (DrawingLinks::ParcelCard.connected())
            card = [] { DrawingLinks::ParcelCard(); };
        break;
    case LayerSoil:
        // The cards captured by reference use h, key and edit of this call, which is valid only
        // because card runs before the method returns.
        if (h.Cards->Opens(NewRowCards::TNewAgro))
            card = [&] { h.Cards->Open(NewRowCards::TNewAgro, key, edit); };
        break;
    case LayerPlan:
        if (h.Cards->Opens(NewRowCards::TNewPlan))
            card = [&] { h.Cards->Open(NewRowCards::TNewPlan, key, edit); };
        break;
    case LayerNotes:
    case LayerSituation:
    case LayerDrawing:
    case LayerCatalogue:
        // The four annotation kinds share the Note table, so the card works on its current row.
        // The row is located by key first, and if it is not found no card opens.
        if (DrawingLinks::NoteCard.connected() && DM1 && DM1->TbNote) {
            card = [key] {
                Dataset& notes = *DM1->TbNote;
                if (!notes.isActive())
                    notes.open();
                if (!notes.locate(QStringLiteral("ID_Note"), key))
                    return;
                notes.edit();
                DrawingLinks::NoteCard(QStringLiteral("Edit"));
            };
        }
        break;
    case LayerServitude:
        if (h.Cards->Opens(NewRowCards::TNewServitut))
            card = [&] { h.Cards->Open(NewRowCards::TNewServitut, key, edit); };
        break;
    case LayerRestriction:
        if (h.Cards->Opens(NewRowCards::TNewLimination))
            card = [&] { h.Cards->Open(NewRowCards::TNewLimination, key, edit); };
        break;
    default:
        break;
    }
    if (!card)
        return;
    // Declared before the card is run so that the recomposition comes after it and shows the
    // edited data.
    const Afterwards recompose([this] { Doc.ComposeParcelPicture(); });
    card();
}
