// Commands of the drawing editor's interaction: finishing and correcting a
// drawn object, the view scale commands and the layers panel.
#include "common/VlmFunctionsDraw.h"
#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "drawing/DrawingInteraction.h"
#include "drawing/DrawingLinks.h"
#include "drawing/DrawingSql.h"
#include "drawing/PictureCompose.h"
#include "drawing/PictureOverlays.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/picture/Canvas.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/Transaction.h"
#include "shell/Settings.h"
#include "shell/StartData.h"

#include <cmath>
#include <exception>

using namespace VlmTypes;

namespace {
// Returned by reference because ResetView assigns through it; ZoomStep and StoreCurrentScale read
// the same text, so the scale has one home.
QString& currentScale() {
    return StartData().CurrentScale;
}
} // namespace

// ---- finishing ----

void DrawingInteraction::FinishObject() {
    // Zeroed first because CalcDrawnPolygon runs only from three points up; with fewer the status
    // bar shows an area of 0.
    DrawnArea = 0;
    if (PickedPoints.size() > 2)
        CalcDrawnPolygon(false, 0, 0);
    const double area = PickedPoints.size() > 2 ? DrawnArea : 0;
    if (Overlays)
        Overlays->ResetOverlay();
    StartN = StartE = 0;
    StartSet = false;
    // The area is cut to two decimals, not rounded: 12.349 becomes trunc(1234.9) / 100 = 12.34.
    Texts[QStringLiteral("StatusBar5")] =
        QStringLiteral("Площадь:") + VlmFunctions::FloatToStrLocale(std::trunc(area * 100) / 100);
    Texts[QStringLiteral("StatusBar4")] = QStringLiteral("Смещение:");
    Tracking = false;
    DrawingActive = false;
    const bool open = Host.LVLayer.EditImage == EditorHost::ImageEditable;
    bool store = open;
    if (!open)
        store = Prompt::yesNo(QStringLiteral("Редактирование текущего слоя не активизировано, Вы "
                                             "действительно желаете сохранить объект в текущем слое ?"));
    // A copy, since PickedPoints may be cleared below before the object is stored, while the
    // points are still needed to build it.
    const std::vector<TCorner> points = PickedPoints;
    const int kind = Doc.GetActiveLayerKind();
    // Cleans up on each way out, including an exception from StoreDrawnObject. When the layer was
    // not editable, the entered points are dropped and the overlay is redrawn whatever the user
    // answered.
    struct Finally {
        DrawingInteraction& d;
        bool open;
        ~Finally() {
            if (!open) {
                d.PickedPoints.clear();
                d.Host.Table->RedrawTableOverlay();
            }
            d.MenuShown = false;
            d.ActionCancelObjectEnabled = d.ActionDeleteLastPointEnabled = d.DrawingActive;
        }
    } finally{*this, open};
    if (store && !points.empty()) {
        // Neighbours, leases and kinds numerically above LayerRestriction do not count as stored,
        // so their entered points are not cleared here before StoreDrawnObject runs.
        const bool stored = kind != LayerNeighbour && kind != LayerLease && kind <= LayerRestriction;
        if (stored)
            PickedPoints.clear();
        QVector<QPointF> drawn;
        // A corner holds north at [0] and east at [1], while QPointF takes x first, so the pair is
        // swapped: {north 10, east 20} becomes (20, 10).
        for (const TCorner& p : points)
            drawn.append(QPointF(p[1], p[0]));
        Doc.StoreDrawnObject(kind, drawn);
    }
}

void DrawingInteraction::RemoveLastPoint() {
    const size_t n = PickedPoints.size();
    if (Down == TbLen) {
        // The last segment is subtracted while its end point is still in the list. With points
        // (0,0), (3,4), (3,10) the ruler reads 5 + 6 = 11 and goes back to 5. With one point or
        // none there is no segment, so the length is reset.
        if (n >= 2)
            RulerLength -= std::hypot(PickedPoints[n - 1][0] - PickedPoints[n - 2][0],
                                      PickedPoints[n - 1][1] - PickedPoints[n - 2][1]);
        else
            RulerLength = 0;
    }
    if (Down == TbLen || Down == TbDraw) {
        Host.Picture->DrawVertexMarkers(-1, -1);
        // Taking back the sole point ends the drawing, which also disables the two commands below,
        // as they follow DrawingActive.
        if (n < 2) {
            PickedPoints.clear();
            Tracking = false;
            DrawingActive = false;
        } else {
            PickedPoints.pop_back();
            // The start of the next segment moves back to the point that is now last; otherwise it
            // would still begin at the removed one.
            StartN = PickedPoints.back()[0];
            StartE = PickedPoints.back()[1];
            StartSet = true;
        }
        Host.Table->RedrawTableOverlay();
        ActionCancelObjectEnabled = ActionDeleteLastPointEnabled = DrawingActive;
        MenuShown = false;
        if (Overlays)
            Overlays->SaveWindowImage();
    }
}

void DrawingInteraction::ActionCancelObjectExecute() {
    // The work is left to the tool that Down selects, so this command needs no branch per tool.
    ToolOf(Down).cancel();
}

// ---- view ----

int DrawingInteraction::ZoomStep(bool out) {
    const QString s = currentScale();
    // -2 marks a scale text that equals none of the denominators at indexes -1 to 31. The whole
    // text is compared, so an extra character already makes it unmatched.
    int index = -2;
    for (int i = -1; i <= 31; ++i)
        if (s == QString::number(DrawingDocument::ScaleDenominator(i))) {
            index = i;
            break;
        }
    // Zooming out raises the index and stops at 31: 5 gives 6, 31 stays 31. Both -1 and an
    // unmatched scale go to 0.
    if (out)
        return index == -2 || index == -1 ? 0 : std::min(index + 1, 31);
    // Zooming in lowers the index and stops at -1: 5 gives 4, 0 gives -1. An unmatched scale
    // starts from 0 here too.
    return index == -2 ? 0 : std::max(index - 1, -1);
}

void DrawingInteraction::ZoomOut() {
    Doc.SetScaleIndex(ZoomStep(true), 1);
}

void DrawingInteraction::ZoomIn() {
    Doc.SetScaleIndex(ZoomStep(false), 1);
}

void DrawingInteraction::VlmImageMouseWheel(const DrawMouseEvent& e) {
    if (e.WheelDelta == 0)
        return;
    // Without a composed view there is no point under the pointer yet.
    const bool placed = Doc.ViewScale > 0 && Doc.AspectX > 0 && Doc.AspectY > 0;
    // The world point under the pointer has to be read before the scale changes, because
    // ScreenToWorld then gives another point for the same pixel.
    const QPointF before = Doc.ScreenToWorld(e.X, e.Y);
    // Turning the wheel towards the user (negative delta) zooms out. The second argument is 0 over
    // a composed view, where the centre is corrected below, and 1 otherwise, as in ZoomIn and
    // ZoomOut.
    Doc.SetScaleIndex(ZoomStep(e.WheelDelta < 0), placed ? 0 : 1);
    if (!placed || Doc.ViewScale <= 0)
        return;
    const QPointF after = Doc.ScreenToWorld(e.X, e.Y);
    // Shifting the centre by the difference brings the same world point back under the pointer. If
    // the pointer was over east 100 and is now over 120, the centre moves by -20.
    Doc.SetViewCentre(true, Doc.CentreE + before.x() - after.x(), Doc.CentreN + before.y() - after.y());
}

// Turns a menu item's name into a scale index: "NZoom7" gives 7 and "N1110" gives -1. A suffix
// after "NZoom" that is not a number gives 0, as toInt does on failure; a name that matches
// nothing leaves the scale alone.
void DrawingInteraction::SetScaleByName(const QString& name) {
    if (name == QLatin1String("N1110"))
        Doc.SetScaleIndex(-1, 1);
    else if (name.startsWith(QLatin1String("NZoom")))
        Doc.SetScaleIndex(name.mid(5).toInt(), 1);
    else if (name == QLatin1String("N110000001"))
        Doc.SetScaleIndex(29, 1);
    else if (name == QLatin1String("N130000001"))
        Doc.SetScaleIndex(30, 1);
    else if (name == QLatin1String("N150000001"))
        Doc.SetScaleIndex(31, 1);
}

void DrawingInteraction::ResetView() {
    // Centre, scale text and AutoScaleDone are reset before the recalculation, so that it no
    // longer finds the old view.
    Doc.CentreE = Doc.CentreN = 0;
    currentScale() = QStringLiteral("0");
    Doc.AutoScaleDone = false;
    Doc.RecalcParcelMeasures();
}

void DrawingInteraction::CentreOnCurrentPoint() {
    Dataset* point = DM1 ? DM1->TbPoint : nullptr;
    if (!point || !point->isActive() || point->isEmpty())
        return;
    // In the table Y is the east coordinate and X the north one, as is usual in geodesy;
    // SetViewCentre takes east first.
    Doc.SetViewCentre(true, point->fieldByName(QStringLiteral("Y")).AsFloat(),
                      point->fieldByName(QStringLiteral("X")).AsFloat());
}

void DrawingInteraction::WriteParcelScale(const QVariant& scale) {
    // A key of 0 means there is no current parcel, and nothing is written.
    const int id = Doc.Rows().ID_Object;
    if (!id)
        return;
    DbConnection& c = Doc.Db();
    DrawingSql sql(c);
    // A null value in scale is written as NULL, which PMenuScaleClick uses to remove the parcel's
    // default scale.
    sql.run(QStringLiteral("UPDATE {Object} SET {Scale} = ? WHERE {ID_Object} = ?"), {scale, id});
    Doc.Refresh();
}

void DrawingInteraction::StoreCurrentScale() {
    // The scale text is reduced to its digits before parsing, and text that cannot be read counts
    // as 0.
    WriteParcelScale(double(VlmFunctions::StrToFloatLenient(VlmFunctions::DigitsOnly(currentScale()), 0)));
}

void DrawingInteraction::PMenuScaleClick(const QString& hint) {
    QString d = hint;
    // Menu captions may carry '&' as the mark of the access key; left in, "&0" would not be
    // recognised as "0" below.
    d.remove(QLatin1Char('&'));
    if (Doc.ScaleMenuMode == QLatin1String("Scale")) {
        ResetView();
    } else if (Doc.ScaleMenuMode == QLatin1String("ScaleDefault")) {
        // Posted at once, as the default-scale command does.
        if (d != QLatin1String("0"))
            WriteParcelScale(double(VlmFunctions::StrToFloatLenient(VlmFunctions::DigitsOnly(d), 0)));
        else
            WriteParcelScale(QVariant(QMetaType::fromType<double>()));
        // Follows the write, so the recalculation in ResetView runs after the new default is in
        // the table.
        ResetView();
    } else if (Doc.ScaleMenuMode == QLatin1String("ScaleNote")) {
        NoteScaleClick(d);
    }
}

void DrawingInteraction::NoteScaleClick(const QString& hint) {
    QString d = hint;
    d.remove(QLatin1Char('&'));
    Dataset* note = DM1 ? DM1->TbNote : nullptr;
    if (!note || !note->isActive() || note->isEmpty())
        return;
    // A row already being edited or inserted keeps its state; otherwise the dataset must enter
    // editing before a field is set. The row is not posted here.
    if (note->state() != Dataset::State::Edit && note->state() != Dataset::State::Insert)
        note->edit();
    DatasetField& scale = note->fieldByName(QStringLiteral("Scale"));
    if (d != QLatin1String("0"))
        scale.setValue(VlmFunctions::StrToIntLenient(d));
    else
        scale.setValue(QVariant());
}

// ---- layers ----

void DrawingInteraction::toggleLayerIcon(EditorHost::LayerRow& row, int x) {
    // The icon columns are told apart by x alone: 131 to 155 is shown, 156 to 180 selectable, from
    // 181 on editable. At 130 or less, over the caption, nothing is toggled.
    if (x > 130 && x <= 155)
        row.ShownImage =
            row.ShownImage == EditorHost::ImageShown ? EditorHost::ImageHidden : EditorHost::ImageShown;
    else if (x > 155 && x <= 180)
        row.SelectImage = row.SelectImage == EditorHost::ImageSelectable ? EditorHost::ImageFixed
                                                                         : EditorHost::ImageSelectable;
    else if (x > 180)
        row.EditImage = row.EditImage == EditorHost::ImageEditable ? EditorHost::ImageReadOnly
                                                                   : EditorHost::ImageEditable;
}

int DrawingInteraction::activeRowKey() const {
    static const char* captions[] = {"план",        "агрогруппы", "таблица расчётов",  "обозначения",
                                     "ситуация",    "чертёж",     "каталог координат", "сервитуты",
                                     "ограничения", "аренда",     "теодолитный ход",   "карта"};
    // The position in captions is the row in ListLayers, starting at 1, so the order of the texts
    // must follow that list: "план" gives 1, "карта" 12. A caption that is not found gives 0,
    // which LVLayerClick uses as the row index.
    for (int i = 0; i < 12; ++i)
        if (Host.LVLayer.Caption == QString::fromUtf8(captions[i]))
            return i + 1;
    return 0;
}

void DrawingInteraction::LVLayerClick(int x, int y) {
    if (y < 0 || y >= LayerRowHeight)
        return;
    // The active layer is a copy of its list row. The icon is toggled in the copy, and the three
    // states are then written back so that both show the same.
    toggleLayerIcon(Host.LVLayer, x);
    const int row = activeRowKey();
    EditorHost::LayerRow& r = Host.ListLayers[size_t(row)];
    r.ShownImage = Host.LVLayer.ShownImage;
    r.SelectImage = Host.LVLayer.SelectImage;
    r.EditImage = Host.LVLayer.EditImage;
    if (row >= 4 && x > 130 && x <= 155)
        ReloadAndRedraw();
}

void DrawingInteraction::ListLayersClick(int row, int x) {
    if (row < 0 || row >= EditorHost::LayerRowCount)
        return;
    EditorHost::LayerRow& r = Host.ListLayers[size_t(row)];
    toggleLayerIcon(r, x);
    // A click on the caption makes the row the active layer. A click on an icon refreshes the copy
    // in LVLayer when this row is already the active one.
    if (x < 130 || r.Key == Host.LVLayer.Key)
        Host.LVLayer = r;
    if (x < 130)
        DrawLayerChosen = true;
    if (x > 130 && x <= 155)
        ReloadAndRedraw();
}

bool DrawingInteraction::ChooseDrawLayer() {
    // True means that drawing may go on: the layer was chosen earlier, or there is no question to
    // ask.
    if (DrawLayerChosen || !AskDrawLayer)
        return true;
    // An answer outside the rows, such as -1, counts as a refusal and leaves the layers as they
    // were.
    const int row = AskDrawLayer();
    if (row < 0 || row >= EditorHost::LayerRowCount)
        return false;
    EditorHost::LayerRow& r = Host.ListLayers[size_t(row)];
    // Remembered before the row is switched on, since afterwards it could not be told whether the
    // layer still has to be loaded and drawn.
    const bool hidden = r.ShownImage != EditorHost::ImageShown;
    r.ShownImage = EditorHost::ImageShown;
    r.EditImage = EditorHost::ImageEditable;
    Host.LVLayer = r;
    DrawLayerChosen = true;
    if (hidden)
        ReloadAndRedraw();
    return true;
}

namespace {
int toggledShown(int image) {
    return image == EditorHost::ImageShown ? EditorHost::ImageHidden : EditorHost::ImageShown;
}
} // namespace

void DrawingInteraction::ActionViewPlan() {
    auto& r = Host.ListLayers[EditorHost::RowPlan];
    // The list row is the master; the active layer's copy and CheckBox5 are brought into line with
    // it before the redraw.
    r.ShownImage = toggledShown(r.ShownImage);
    if (Host.LVLayer.Caption == r.Caption)
        Host.LVLayer.ShownImage = r.ShownImage;
    CheckBox5 = r.ShownImage == EditorHost::ImageShown;
    ReloadAndRedraw();
}

void DrawingInteraction::ActionViewAgro() {
    auto& r = Host.ListLayers[EditorHost::RowSoil];
    r.ShownImage = toggledShown(r.ShownImage);
    if (Host.LVLayer.Caption == r.Caption)
        Host.LVLayer.ShownImage = r.ShownImage;
    CheckBox13 = r.ShownImage == EditorHost::ImageShown;
    ReloadAndRedraw();
}

void DrawingInteraction::ActionViewNote() {
    // Each row is flipped by itself, so a mixed set stays mixed: shown, hidden, shown becomes
    // hidden, shown, hidden. N119 follows the RowNotes row alone.
    for (int row = EditorHost::RowNotes; row <= EditorHost::RowCatalogue; ++row) {
        auto& r = Host.ListLayers[size_t(row)];
        r.ShownImage = toggledShown(r.ShownImage);
        if (Host.LVLayer.Caption == r.Caption)
            Host.LVLayer.ShownImage = r.ShownImage;
    }
    N119 = Host.ListLayers[EditorHost::RowNotes].ShownImage == EditorHost::ImageShown;
    // Without boundary points the recalculation chooses the view anew.
    EditHit = VlmTypes::TSelObjectItem();
    Doc.ReloadAndRedraw();
    if (Doc.HasBoundaryPoints())
        compose();
    else
        Doc.RecalcParcelMeasures();
}

void DrawingInteraction::ListLayersDblClick(int row, int x) {
    if (row < 0 || row >= EditorHost::LayerRowCount || x > 130)
        return;
    EditorHost::LayerRow& r = Host.ListLayers[size_t(row)];
    // Of the list's rows, the traverse and the map alone open a window on a double click.
    if (r.Key != EditorHost::RowTraverse && r.Key != EditorHost::RowMap)
        return;
    auto showRow = [&] {
        r.ShownImage = EditorHost::ImageShown;
        if (Host.LVLayer.Key == r.Key)
            Host.LVLayer.ShownImage = r.ShownImage;
    };
    // The recalculation follows also when the window fails.
    struct Recalc {
        DrawingDocument& doc;
        // Runs at the end of the function, also when the link is not connected or the list was not
        // confirmed. Destructors are noexcept by default, so an exception from the recalculation
        // would end the program without noexcept(false). While another exception is already
        // unwinding the recalculation is skipped, as a second one would end the program as well.
        ~Recalc() noexcept(false) {
            if (!std::uncaught_exceptions())
                doc.RecalcParcelMeasures();
        }
    } recalc{Doc};
    if (r.Key == EditorHost::RowTraverse) {
        if (DrawingLinks::ListProject.connected() && DrawingLinks::ListProject(QStringLiteral("New")))
            showRow();
    } else if (DrawingLinks::Plotvue.connected()) {
        DrawingLinks::Plotvue();
        showRow();
    }
}

bool DrawingInteraction::PointOverLayerList(const QPoint& screen) const {
    auto within = [&screen](const QRect& r) {
        // The far edge counts as inside: with left 10 and width 100, x = 110 is accepted, whereas
        // QRect::right() would give 109.
        return !r.isNull() && screen.x() >= r.left() && screen.x() <= r.left() + r.width() &&
               screen.y() >= r.top() && screen.y() <= r.top() + r.height();
    };
    if (within(LVLayerRect))
        return true;
    return MapLayersPanelVisible && (within(ListLayersRect) || within(MapLayersPanelRect));
}

// ---- the cursor's world point ----

QPointF DrawingInteraction::w(const DrawMouseEvent& e) const {
    return Doc.ScreenToWorld(e.X, e.Y);
}

// ---- the overlay of the points being entered ----

std::shared_ptr<VectorPicture> DrawingInteraction::EnteredPointsPicture() const {
    const double dpi = VectorPicture::screenDpi();
    auto picture = std::make_shared<VectorPicture>(dpi);
    // Pixels become hundredths of a millimetre, the unit of MM_HIMETRIC, with 2540 to the inch:
    // 960 pixels at 96 dpi give 25400.
    picture->setSize(RoundPixel((long double)Host.VlmImageWidth * 2540 / dpi),
                     RoundPixel((long double)Host.VlmImageHeight * 2540 / dpi));
    Canvas c(*picture);
    c.setMapMode(Gdi::MM_HIMETRIC);
    c.setBkMode(Gdi::TRANSPARENT);
    c.font.name = Settings::Text(Setting::DBFontName);
    c.font.charset = Gdi::RUSSIAN_CHARSET;
    c.pen = CanvasPen{Qt::black, Gdi::PS_INSIDEFRAME, 1, Gdi::R2_COPYPEN};
    c.brush = CanvasBrush{Qt::white, Gdi::BS_SOLID};
    if (PickedPoints.empty())
        return picture;
    const bool ruler = Down == TbLen;
    const QColor silver(192, 192, 192);
    c.pen =
        ruler ? CanvasPen{silver, Gdi::PS_SOLID, 2, Gdi::R2_COPYPEN} : CanvasPen{Qt::red, Gdi::PS_SOLID, 1};
    c.brush = ruler ? CanvasBrush{QColor(128, 128, 128), Gdi::BS_SOLID} : CanvasBrush{Qt::red, Gdi::BS_SOLID};
    c.font.color = ruler ? silver : QColor(Qt::red);
    QPoint previous;
    for (size_t k = 0; k < PickedPoints.size(); ++k) {
        const TCorner& p = PickedPoints[k];
        // A point that is not finite is left out but still uses up its number: with the second of
        // three skipped, the labels read 1 and 3.
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
            continue;
        const QPoint m = Doc.WorldToMetafile(p[1], p[0]);
        if (k > 0) {
            c.moveTo(previous);
            c.lineTo(m);
        }
        // A square of 100 units, 1 mm wide, centred on the vertex; drawn after the line, it covers
        // the line's end.
        c.rectangle(m.x() - 50, m.y() - 50, m.x() + 50, m.y() + 50);
        VlmFunctions::TextOutDevice(c, m, QString::number(k + 1), -1.4, -1.4);
        previous = m;
    }
    return picture;
}
