// Commands of the drawing editor's interaction: finishing and correcting a
// drawn object, the view scale commands, the layers panel, and the commit
// of dragged labels.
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
QString& currentScale() {
    return StartData().CurrentScale;
}
} // namespace

// ---- finishing ----

void DrawingInteraction::N154Click() {
    DrawnArea = 0;
    if (PickedPoints.size() > 2)
        CalcDrawnPolygon(false, 0, 0);
    const double area = PickedPoints.size() > 2 ? DrawnArea : 0;
    if (Overlays)
        Overlays->ResetOverlay();
    StartN = StartE = 0;
    StartSet = false;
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
    const std::vector<TCorner> points = PickedPoints;
    const int kind = Doc.GetActiveLayerKind();
    struct Finally {
        DrawingInteraction& d;
        bool open;
        ~Finally() {
            if (!open) {
                d.PickedPoints.clear();
                if (d.Host.N69Click)
                    d.Host.N69Click();
            }
            d.MenuShown = false;
            d.ActionCancelObjectEnabled = d.ActionDeleteLastPointEnabled = d.DrawingActive;
        }
    } finally{*this, open};
    if (store && !points.empty()) {
        const bool stored = kind != LayerNeighbour && kind != LayerLease && kind <= LayerRestriction;
        if (stored)
            PickedPoints.clear();
        QVector<QPointF> drawn;
        for (const TCorner& p : points)
            drawn.append(QPointF(p[1], p[0]));
        Doc.StoreDrawnObject(kind, drawn);
    }
}

void DrawingInteraction::N153Click() {
    const size_t n = PickedPoints.size();
    if (Down == TbLen) {
        if (n >= 2)
            RulerLength -= std::hypot(PickedPoints[n - 1][0] - PickedPoints[n - 2][0],
                                      PickedPoints[n - 1][1] - PickedPoints[n - 2][1]);
        else
            RulerLength = 0;
    }
    if (Down == TbLen || Down == TbDraw) {
        if (Host.DrawVertexMarkers)
            Host.DrawVertexMarkers(-1, -1);
        if (n < 2) {
            PickedPoints.clear();
            Tracking = false;
            DrawingActive = false;
        } else {
            PickedPoints.pop_back();
            StartN = PickedPoints.back()[0];
            StartE = PickedPoints.back()[1];
            StartSet = true;
        }
        if (Host.N69Click)
            Host.N69Click();
        ActionCancelObjectEnabled = ActionDeleteLastPointEnabled = DrawingActive;
        MenuShown = false;
        if (Overlays)
            Overlays->SaveWindowImage();
    }
}

void DrawingInteraction::ActionCancelObjectExecute() {
    switch (Down) {
    case TbPick:
        if (Overlays)
            Overlays->ResetOverlay();
        Tracking = false;
        break;
    case TbLen:
        DrawingActive = Tracking = MenuShown = false;
        ActionCancelObjectEnabled = ActionDeleteLastPointEnabled = false;
        PickedPoints.clear();
        if (Host.N69Click)
            Host.N69Click();
        if (Overlays)
            Overlays->SaveWindowImage();
        break;
    case TbDraw:
        N154Click();
        break;
    default:
        break;
    }
}

// ---- view ----

int DrawingInteraction::ZoomStep(bool out) {
    const QString s = currentScale();
    int index = -2;
    for (int i = -1; i <= 31; ++i)
        if (s == QString::number(DrawingDocument::ScaleDenominator(i))) {
            index = i;
            break;
        }
    if (out)
        return index == -2 || index == -1 ? 0 : std::min(index + 1, 31);
    return index == -2 ? 0 : std::max(index - 1, -1);
}

void DrawingInteraction::N31Click() {
    Doc.SetScaleIndex(ZoomStep(true), 1);
}

void DrawingInteraction::N32Click() {
    Doc.SetScaleIndex(ZoomStep(false), 1);
}

void DrawingInteraction::VlmImageMouseWheel(const DrawMouseEvent& e) {
    if (e.WheelDelta == 0)
        return;
    // Without a composed view there is no point under the pointer yet.
    const bool placed = Doc.ViewScale > 0 && Doc.AspectX > 0 && Doc.AspectY > 0;
    const QPointF before = Doc.ScreenToWorld(e.X, e.Y);
    Doc.SetScaleIndex(ZoomStep(e.WheelDelta < 0), placed ? 0 : 1);
    if (!placed || Doc.ViewScale <= 0)
        return;
    const QPointF after = Doc.ScreenToWorld(e.X, e.Y);
    Doc.SetViewCentre(true, Doc.CentreE + before.x() - after.x(), Doc.CentreN + before.y() - after.y());
}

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

void DrawingInteraction::N93Click() {
    Doc.CentreE = Doc.CentreN = 0;
    currentScale() = QStringLiteral("0");
    Doc.AutoScaleDone = false;
    Doc.SpeedButton14Click();
}

void DrawingInteraction::N8Click() {
    Dataset* point = DM1 ? DM1->TbPoint : nullptr;
    if (!point || !point->isActive() || point->isEmpty())
        return;
    Doc.SetViewCentre(true, point->fieldByName(QStringLiteral("Y")).AsFloat(),
                      point->fieldByName(QStringLiteral("X")).AsFloat());
}

void DrawingInteraction::WriteParcelScale(const QVariant& scale) {
    const int id = Doc.Rows().ID_Object;
    if (!id)
        return;
    DbConnection& c = Doc.Db();
    DrawingSql sql(c);
    sql.run(QStringLiteral("UPDATE {Object} SET {Scale} = ? WHERE {ID_Object} = ?"), {scale, id});
    Doc.Refresh();
}

void DrawingInteraction::N192Click() {
    WriteParcelScale(double(VlmFunctions::StrToFloatLenient(VlmFunctions::DigitsOnly(currentScale()), 0)));
}

void DrawingInteraction::PMenuScaleClick(const QString& hint) {
    QString d = hint;
    d.remove(QLatin1Char('&'));
    if (Doc.ScaleMenuMode == QLatin1String("Scale")) {
        N93Click();
    } else if (Doc.ScaleMenuMode == QLatin1String("ScaleDefault")) {
        // Posted at once, as the default-scale command does.
        if (d != QLatin1String("0"))
            WriteParcelScale(double(VlmFunctions::StrToFloatLenient(VlmFunctions::DigitsOnly(d), 0)));
        else
            WriteParcelScale(QVariant(QMetaType::fromType<double>()));
        N93Click();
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
    for (int i = 0; i < 12; ++i)
        if (Host.LVLayer.Caption == QString::fromUtf8(captions[i]))
            return i + 1;
    return 0;
}

void DrawingInteraction::LVLayerClick(int x, int y) {
    if (y < 0 || y >= LayerRowHeight)
        return;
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
    if (x < 130 || r.Key == Host.LVLayer.Key)
        Host.LVLayer = r;
    if (x < 130)
        DrawLayerChosen = true;
    if (x > 130 && x <= 155)
        ReloadAndRedraw();
}

bool DrawingInteraction::ChooseDrawLayer() {
    if (DrawLayerChosen || !AskDrawLayer)
        return true;
    const int row = AskDrawLayer();
    if (row < 0 || row >= EditorHost::LayerRowCount)
        return false;
    EditorHost::LayerRow& r = Host.ListLayers[size_t(row)];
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
        Doc.SpeedButton14Click();
}

void DrawingInteraction::ListLayersDblClick(int row, int x) {
    if (row < 0 || row >= EditorHost::LayerRowCount || x > 130)
        return;
    EditorHost::LayerRow& r = Host.ListLayers[size_t(row)];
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
        ~Recalc() noexcept(false) {
            if (!std::uncaught_exceptions())
                doc.SpeedButton14Click();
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
        return !r.isNull() && screen.x() >= r.left() && screen.x() <= r.left() + r.width() &&
               screen.y() >= r.top() && screen.y() <= r.top() + r.height();
    };
    if (within(LVLayerRect))
        return true;
    return MapLayersPanelVisible && (within(ListLayersRect) || within(MapLayersPanelRect));
}

// ---- labels ----

void DrawingInteraction::labelRelease(const DrawMouseEvent& e) {
    const QPointF w = Doc.ScreenToWorld(e.X, e.Y);
    restoreWindow();
    if (SelectedLabels.Items.size() < 2) {
        if (Host.DrawVertexMarkers)
            Host.DrawVertexMarkers(-1, -1);
    } else if (Overlays) {
        Overlays->DrawSelectedLabels();
    }
    if (e.Button == Qt::LeftButton && StartSet) {
        if (!e.Double && !LabelDragging && std::fabs(DownPixelX - e.X) > 2 &&
            std::fabs(DownPixelY - e.Y) > 2 && e.X != -1 && e.Y != -1) {
            SelectLabelsInRect(e.X, e.Y, e.Modifiers);
            ShowFrameShapes(0, 0, 0);
        } else if (LabelDragging && LabelHit.ID != 0) {
            const double dN = w.y() - StartN, dE = w.x() - StartE;
            const double px = e.X - DownPixelX, py = e.Y - DownPixelY;
            LabelDragging = false;
            commitLabels(dN, dE, px, py, e);
            compose();
        }
        StartN = StartE = 0;
        StartSet = false;
    }
    if (e.Button == Qt::RightButton) {
        if (LabelDragging) {
            CopyLabel = !CopyLabel;
            SetObjCursor(CopyLabel ? 16 : -21);
        } else {
            panByRightButton(e, false);
            SetObjCursor(LabelAt(e.X, e.Y).ID != 0 ? -21 : 0);
        }
        if (!(e.Modifiers == Qt::NoModifier && e.Buttons == Qt::LeftButton) &&
            std::abs(e.Screen.x() - PopupX) < 2 && std::abs(e.Screen.y() - PopupY) < 2)
            openPopup(QStringLiteral("PopupScreen"), e, false);
    }
    Tracking = false;
}

void DrawingInteraction::commitLabels(double dN, double dE, double px, double py, const DrawMouseEvent& e) {
    if (!Composer)
        return;
    const std::vector<TLabelRecord>& labels = Composer->Labels;
    const bool turn = e.Modifiers.testFlag(Qt::AltModifier) || nRotateText;
    const double ppm = Doc.PixelsPerMetre > 0 ? Doc.PixelsPerMetre : 1;
    auto angleAt = [](double cx, double cy, double x1, double y1, double x2, double y2) {
        return double(RoundPixel(VlmFunctions::AngleBetweenLines(cx, cy, x1, y1, cx, cy, x2, y2)));
    };
    const TLabelRecord pressed = LabelHit.Index >= 0 && size_t(LabelHit.Index) < labels.size()
                                     ? labels[size_t(LabelHit.Index)]
                                     : TLabelRecord();
    DbConnection& c = Doc.Db();
    DrawingSql sql(c);
    const int idObject = Doc.Rows().ID_Object;
    Transaction transaction(c);
    auto add2 = [&](const char* table, const char* key, int id, const char* a, double da, const char* b,
                    double db, const QString& extra = QString(), const QVariantList& extraBinds = {}) {
        QVariantList binds{da, db, id};
        binds << extraBinds;
        sql.run(QStringLiteral("UPDATE {%1} SET {%2} = COALESCE({%2}, 0) + ?, {%3} = COALESCE({%3}, 0) + ? "
                               "WHERE {%4} = ?%5")
                    .arg(QLatin1String(table), QLatin1String(a), QLatin1String(b), QLatin1String(key), extra),
                binds);
    };
    for (const TSelLabelItem& item : SelectedLabels.Items) {
        if (item.Index < 0 || size_t(item.Index) >= labels.size())
            continue;
        const TLabelRecord& r = labels[size_t(item.Index)];
        if (r.OwnerKey == 0)
            continue;
        const int id = r.OwnerKey, sub = r.VertexKey;
        const QString ofContour = QStringLiteral(" AND {ID_Polygon} = ?");
        switch (r.Kind) {
        case 0:
        case 1:
            add2("Point", "ID_Point", sub, "Movelx", py, "Movely", px, ofContour, {id});
            break;
        case 2:
            add2("Point", "ID_Point", sub, "Movenx", py, "Moveny", px, ofContour, {id});
            break;
        case 9:
            add2("Point", "ID_Point", sub, "Movedx", py, "Movedy", px, ofContour, {id});
            break;
        case 10:
            add2("Point", "ID_Point", sub, "Movecx", py, "Movecy", px, ofContour, {id});
            break;
        case 3:
            add2("Object", "ID_Object", idObject, "Sx", dN, "Sy", dE);
            break;
        case 4:
            if (CopyLabel) {
                const QString cols = QStringLiteral(
                    "{ID_Object}, {ID_Layer}, {ID_Type}, {SortNumber}, {Note}, {FontName}, {FontSize}, "
                    "{Rotate}, "
                    "{Scale}, {TextSymbol}, {TextStyle}, {TextColor}, {PenColor}, {PenWidth}, {PenStyle}, "
                    "{BrushColor}, {BrushStyle}, {Area}, {Perimetr}, {ShowPoints}, {ShowNames}, {MoveX}, "
                    "{MoveY}, "
                    "{TextBgColor}, {PointStyle}, {ArrowFirst}, {ArrowLast}, {ShowLength}, {MoveLenX}, "
                    "{MoveLenY}, "
                    "{MoveLenD}, {MoveLine}, {TextPos}, {Visible}, {XMin}, {YMin}, {XMax}, {YMax}, "
                    "{XCenter}, "
                    "{YCenter}, {Width}, {Height}");
                sql.run(QStringLiteral("INSERT INTO {Note} (") + cols +
                            QStringLiteral(", {X}, {Y}) SELECT ") + cols +
                            QStringLiteral(", COALESCE({X}, 0) + ?, COALESCE({Y}, 0) + ? FROM {Note} WHERE "
                                           "{ID_Note} = ?"),
                        {dN, dE, id});
            } else if (turn) {
                const double a = angleAt(pressed.Value(9), pressed.Value(10), DownPixelX / ppm,
                                         DownPixelY / ppm, e.X / ppm, e.Y / ppm);
                sql.run(QStringLiteral(
                            "UPDATE {Note} SET {Rotate} = COALESCE({Rotate}, 0) + ? WHERE {ID_Note} = ?"),
                        {int(a), id});
            } else {
                add2("Note", "ID_Note", id, "X", dN, "Y", dE);
            }
            break;
        case 5:
            add2("Land", "ID_Land", id, "Sx", dN, "Sy", dE);
            break;
        case 6:
            add2("Ground", "ID_Ground", id, "Sx", dN, "Sy", dE);
            break;
        case 7: {
            const double cx = Doc.AspectX ? r.Value(11) / Doc.AspectX : 0;
            const double cy = Doc.AspectY ? -r.Value(12) / Doc.AspectY : 0;
            const double a = angleAt(cx, cy, DownPixelX, DownPixelY, e.X, e.Y);
            sql.run(QStringLiteral(
                        "UPDATE {Vector} SET {Gradus} = COALESCE({Gradus}, 0) + ? WHERE {ID_Point} = ? "
                        "AND {Litera} = ? AND {ID_Point} IN (SELECT {ID_Point} FROM {Point} WHERE "
                        "{ID_Polygon} = ?)"),
                    {a, sub, r.Text, id});
            break;
        }
        case 8:
            add2("Other", "ID_Other", id, "X", dN, "Y", dE);
            break;
        case 15:
            add2("Limination", "ID_Limination", id, "Sx", dN, "Sy", dE);
            break;
        case 20: {
            const double a =
                angleAt(r.Value(11), r.Value(12), DownPixelX / ppm, DownPixelY / ppm, e.X / ppm, e.Y / ppm);
            sql.run(QStringLiteral(
                        "UPDATE {Object} SET {Rotate} = COALESCE({Rotate}, 0) - ? WHERE {ID_Object} = ?"),
                    {a, idObject});
            break;
        }
        case 23:
            add2("Polygon", "ID_Polygon", id, "Sx", dN, "Sy", dE);
            break;
        case 25: {
            auto& q = sql.run(QStringLiteral("SELECT {MoveLine} FROM {Note} WHERE {ID_Note} = ?"), {id});
            if (!q.next())
                break;
            const double moveLine = q.number(0);
            double s = std::hypot(w(e).y() - StartN, w(e).x() - StartE);
            const double tx = r.Value(9) + 2 / ppm, ty = r.Value(10) + 4 / ppm;
            const double A =
                VlmFunctions::AngleBetweenLines(r.Value(11), r.Value(12), tx, ty, r.Value(11), r.Value(12),
                                                tx + (e.X - DownX) / ppm, ty + (e.Y - DownY) / ppm);
            if (A < -90 || A > 90) {
                if (moveLine > 0)
                    s = -s;
            } else {
                const double dStart = std::hypot(StartN - r.Value(1), StartE - r.Value(2));
                const double dNow = std::hypot(w(e).y() - r.Value(1), w(e).x() - r.Value(2));
                if (dStart > dNow)
                    s = -s;
                if (moveLine < 0)
                    s = -s;
            }
            sql.run(QStringLiteral("UPDATE {Note} SET {MoveLine} = ? WHERE {ID_Note} = ?"),
                    {moveLine + s, id});
            break;
        }
        case 26:
            add2("NotePoint", "ID_NotePoint", sub, "Movelx", py, "Movely", px,
                 QStringLiteral(" AND {ID_Note} = ?"), {id});
            break;
        case 27:
            if (turn) {
                const double a = angleAt(pressed.Value(9), pressed.Value(10), DownPixelX / ppm,
                                         DownPixelY / ppm, e.X / ppm, e.Y / ppm);
                sql.run(QStringLiteral(
                            "UPDATE {NotePoint} SET {H} = COALESCE({H}, 0) + ? WHERE {ID_NotePoint} = ? "
                            "AND {ID_Note} = ?"),
                        {a, sub, id});
            } else {
                add2("NotePoint", "ID_NotePoint", sub, "Movenx", py, "Moveny", px,
                     QStringLiteral(" AND {ID_Note} = ?"), {id});
            }
            break;
        case 31:
        case 32:
        case 33:
        case 34:
        case 35:
            // Traverse labels move in the traverse model of the geodetic
            // calculation; without it nothing is written.
            DrawingLinks::MoveTraverseLabel(r.Kind, id, r.FirstIndex, r.SecondIndex, px, py);
            break;
        default:
            break;
        }
    }
    transaction.commit();
    Doc.Refresh();
}

QPointF DrawingInteraction::w(const DrawMouseEvent& e) const {
    return Doc.ScreenToWorld(e.X, e.Y);
}

// ---- the overlay of the points being entered ----

std::shared_ptr<VectorPicture> DrawingInteraction::EnteredPointsPicture() const {
    const double dpi = VectorPicture::screenDpi();
    auto picture = std::make_shared<VectorPicture>(dpi);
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
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
            continue;
        const QPoint m = Doc.WorldToMetafile(p[1], p[0]);
        if (k > 0) {
            c.moveTo(previous);
            c.lineTo(m);
        }
        c.rectangle(m.x() - 50, m.y() - 50, m.x() + 50, m.y() + 50);
        VlmFunctions::TextOutDevice(c, m, QString::number(k + 1), -1.4, -1.4);
        previous = m;
    }
    return picture;
}
