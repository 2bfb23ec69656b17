// The mouse tools of the drawing editor: press, move and release for the
// eight tool modes, with the rubber figures drawn into the overlays'
// transient layer and the values the window shows kept as plain fields.
#include "drawing/DrawingInteraction.h"
#include "drawing/DrawingSql.h"

#include "common/DmsText.h"
#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "drawing/DrawingEditRows.h"
#include "drawing/PictureCompose.h"
#include "drawing/PictureOverlays.h"
#include "drawing/RubberFigures.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/dialogs/Prompt.h"
#include "platform/picture/Canvas.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/Transaction.h"
#include "shell/StartData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace VlmTypes;

int RoundPixel(long double v) {
    if (!std::isfinite(double(v)))
        return 0;
    return int(VlmFunctions::RoundHalfEven(v));
}

namespace {
QString fixed(double v, int decimals) {
    if (!std::isfinite(v))
        v = 0;
    return QString::number(v, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}
Precision::PrecisionSettings precision() {
    return Geometry::Db::RecalcSettingsFromSettings().Precision;
}
QString coordText(double v) {
    return Precision::RoundByPrecisionText(v, Precision::Coordinates, 0, precision());
}
bool held(const DrawMouseEvent& e, Qt::MouseButton b) {
    return e.Buttons.testFlag(b);
}
TSelObjectItem emptyHit() {
    return TSelObjectItem();
}
} // namespace

DrawingInteraction::DrawingInteraction(DrawingDocument& doc) : Doc(doc), Host(doc.Host) {
    if (!Host.N69Click)
        Host.N69Click = [this] {
            TableImage = EnteredPointsPicture();
            if (Overlays)
                Overlays->TableImage = TableImage;
            if (TableImageChanged)
                TableImageChanged();
        };
}

DrawingInteraction::~DrawingInteraction() {
    Host.N69Click = nullptr;
}

TLabelRecord DrawingInteraction::LabelRecordAt(int index,
                                               const std::function<TLabelRecord(int)>& read) const {
    if (read)
        return read(index);
    if (Composer && index >= 0 && size_t(index) < Composer->Labels.size())
        return Composer->Labels[size_t(index)];
    return LabelIndex::ReadLabelRecord(LabelIndex::FileName(), index);
}

// ---- tools ----

int DrawingInteraction::ToolCursor(Tool tool) {
    switch (tool) {
    case TbZoom:
        return 10;
    case TbMove:
        return 12;
    case TbPick:
        return 20;
    case TbLabel:
        return 0;
    case TbDraw:
        return 40;
    case TbEdit:
        return 30;
    case TbLen:
        return 31;
    case TbOffset:
        return -2;
    }
    return 0;
}

void DrawingInteraction::SetTool(Tool tool) {
    Down = tool;
    SetObjCursor(ToolCursor(tool));
}

void DrawingInteraction::SetObjCursor(int cursor) {
    Cursor = cursor;
}

void DrawingInteraction::compose() {
    Doc.SpeedButton1Click();
}

void DrawingInteraction::ReloadAndRedraw() {
    EditHit = emptyHit();
    Doc.ReloadAndRedraw();
    compose();
}

DrawingInteraction::Snapped DrawingInteraction::snap(int X, int Y, bool lineSnap) {
    Snapped s;
    const QPointF w = Doc.ScreenToWorld(X, Y);
    s.E = w.x();
    s.N = w.y();
    s.X = X;
    s.Y = Y;
    s.Hit = HitTest(s.E, s.N);
    if ((TbSnap && s.Hit.OnVertex) || (lineSnap && tbSnapToLine && s.Hit.OnSegment)) {
        s.E = s.Hit.PointE;
        s.N = s.Hit.PointN;
        const QPoint p = Doc.WorldToScreen(s.E, s.N);
        s.X = p.x();
        s.Y = p.y();
    }
    return s;
}

void DrawingInteraction::syncLabelSelection() {
    if (Overlays) {
        Overlays->LabelSelection.clear();
        for (const TSelLabelItem& l : SelectedLabels.Items)
            Overlays->LabelSelection.push_back(l.Index);
    }
    if (LabelSelectionChanged)
        LabelSelectionChanged();
}

// ---- overlays ----

void DrawingInteraction::restoreWindow() {
    if (Overlays)
        Overlays->RestoreWindowImage();
}

void DrawingInteraction::ShowFrameShapes(int A, int B, int Mode) {
    if (Mode == 0) {
        FrameShapesVisible = false;
        return;
    }
    const int w = Host.VlmImageWidth, h = Host.VlmImageHeight;
    if (Mode == 1) {
        FrameShapes[0] = QRect(-A, -B, w, 1);
        FrameShapes[1] = QRect(-A, h - B - 1, w, 1);
        FrameShapes[2] = QRect(-A, -B, 1, h);
        FrameShapes[3] = QRect(w - A - 1, -B, 1, h);
    } else {
        int x = DownX, width = A - DownX;
        if (A - DownX < 0 && B - DownY < 0) {
            x += 1;
            width -= 2;
        }
        FrameShapes[0] = QRect(x, DownY, width, 1);
        FrameShapes[1] = QRect(x, B - 1, width, 1);
        FrameShapes[2] = QRect(DownX, DownY, 1, B - DownY);
        FrameShapes[3] = QRect(A - 1, DownY, 1, B - DownY);
    }
    FrameShapesVisible = true;
}

void DrawingInteraction::CalcDrawnPolygon(bool WithCursor, double N, double E) {
    const size_t n = PickedPoints.size();
    if (n < 3) {
        DrawnArea = 0;
        DrawnPerimeter = 0;
        return;
    }
    auto dist = [](double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); };
    std::vector<std::pair<double, double>> poly;
    for (const TCorner& p : PickedPoints)
        poly.emplace_back(p[0], p[1]);
    long double perimeter = 0;
    for (size_t k = 1; k + 1 < n; ++k)
        perimeter += dist(poly[k].first, poly[k].second, poly[k + 1].first, poly[k + 1].second);
    perimeter += dist(poly[0].first, poly[0].second, poly[1].first, poly[1].second);
    if (WithCursor) {
        perimeter += dist(poly[n - 1].first, poly[n - 1].second, N, E);
        perimeter += dist(N, E, poly[0].first, poly[0].second);
        poly.emplace_back(N, E);
    } else {
        perimeter += dist(poly[n - 1].first, poly[n - 1].second, poly[0].first, poly[0].second);
    }
    const size_t m = poly.size();
    long double twice = 0;
    for (size_t k = 0; k < m; ++k)
        twice += (long double)poly[k].first * (poly[(k + 1) % m].second - poly[(k + m - 1) % m].second);
    DrawnArea = double(std::fabs(twice / 2));
    DrawnPerimeter = double(perimeter);
}

int DrawingInteraction::GripAt(int X, int Y) const {
    const TSelObjects& s = Doc.Selection;
    if (s.Items.isEmpty())
        return 0;
    const double minE = s.FrameMin[0], minN = s.FrameMin[1], maxE = s.FrameMax[0], maxN = s.FrameMax[1];
    const double midE = (minE + maxE) / 2, midN = (minN + maxN) / 2;
    struct G {
        int grip;
        double e, n;
    };
    const G grips[] = {{1, minE, minN}, {8, midE, minN}, {7, maxE, minN}, {6, maxE, midN}, {5, maxE, maxN},
                       {4, midE, maxN}, {3, minE, maxN}, {2, minE, midN}, {9, midE, midN}};
    int found = 0;
    for (const G& g : grips) {
        double e = g.e, n = g.n;
        if (g.grip == 9 && s.RotateMode == 1) {
            e = s.RotationCentre[0];
            n = s.RotationCentre[1];
        }
        const QPoint p = Doc.WorldToScreen(e, n);
        bool hit = false;
        if (s.RotateMode == 0) {
            hit = std::abs(X - p.x()) <= 3 && std::abs(Y - p.y()) <= 3;
        } else {
            // Corners: 15 pixels into the frame; sides and centre: 7 around.
            int dx = 0, dy = 0;
            switch (g.grip) {
            case 1:
                dx = 1, dy = -1;
                break;
            case 7:
                dx = -1, dy = -1;
                break;
            case 5:
                dx = -1, dy = 1;
                break;
            case 3:
                dx = 1, dy = 1;
                break;
            default:
                break;
            }
            if (dx != 0) {
                const int x1 = std::min(p.x(), p.x() + 15 * dx), x2 = std::max(p.x(), p.x() + 15 * dx);
                const int y1 = std::min(p.y(), p.y() + 15 * dy), y2 = std::max(p.y(), p.y() + 15 * dy);
                hit = X >= x1 && X <= x2 && Y >= y1 && Y <= y2;
            } else {
                hit = std::abs(X - p.x()) <= 7 && std::abs(Y - p.y()) <= 7;
            }
        }
        if (hit)
            found = g.grip;
    }
    return found;
}

QPointF DrawingInteraction::TransformByGrip(int X, int Y, int FromX, int FromY, int Grip, bool Rotate,
                                            bool InScreen, bool ToScreen, double N, double E) const {
    const QPointF p1 = Doc.ScreenToWorld(FromX, FromY);
    const QPointF p2 = Doc.ScreenToWorld(X, Y);
    const double dE = p2.x() - p1.x(), dN = p2.y() - p1.y();
    double e = E, n = N;
    if (InScreen) {
        const QPointF w = Doc.ScreenToWorld(E, N);
        e = w.x();
        n = w.y();
    }
    const TSelObjects& s = Doc.Selection;
    const double minE = s.FrameMin[0], minN = s.FrameMin[1], maxE = s.FrameMax[0], maxN = s.FrameMax[1];
    // An axis without extent keeps its coordinates.
    auto stretch = [](double fixed, double moving, double moved, double v) {
        if (moving == fixed)
            return v;
        const double k = (moved - fixed) / (moving - fixed);
        return fixed - (fixed - v) * k;
    };
    double e2 = e, n2 = n;
    if (Rotate && Grip >= 1 && Grip <= 8) {
        const double cE = s.RotationCentre[0], cN = s.RotationCentre[1];
        const double angle = VlmFunctions::AngleBetweenLines(cE, cN, p1.x(), p1.y(), cE, cN, p2.x(), p2.y());
        TMapPoint r;
        VlmFunctions::MoveRotatePoint(r, cE, cN, 0, e, n, 0, 0, 0, 0, angle);
        e2 = r.X;
        n2 = r.Y;
    } else {
        const bool eLow = Grip == 1 || Grip == 2 || Grip == 3;  // the west side moves
        const bool eHigh = Grip == 5 || Grip == 6 || Grip == 7; // the east side moves
        const bool nLow = Grip == 1 || Grip == 7 || Grip == 8;  // the south side moves
        const bool nHigh = Grip == 3 || Grip == 4 || Grip == 5; // the north side moves
        if (Grip == 9) {
            e2 = e + dE;
            n2 = n + dN;
        } else {
            if (eLow)
                e2 = stretch(maxE, minE, minE + dE, e);
            if (eHigh)
                e2 = stretch(minE, maxE, maxE + dE, e);
            if (nLow)
                n2 = stretch(maxN, minN, minN + dN, n);
            if (nHigh)
                n2 = stretch(minN, maxN, maxN + dN, n);
        }
    }
    if (!std::isfinite(e2))
        e2 = e;
    if (!std::isfinite(n2))
        n2 = n;
    if (ToScreen) {
        const QPoint p = Doc.WorldToScreen(e2, n2);
        return QPointF(p.x(), p.y());
    }
    const Precision::PrecisionSettings ps = precision();
    return QPointF(Precision::RoundByPrecision(e2, Precision::Coordinates, 0, ps),
                   Precision::RoundByPrecision(n2, Precision::Coordinates, 0, ps));
}

void DrawingInteraction::drawMovedOutlines(int X, int Y, int Grip) {
    restoreWindow();
    if (!Overlays)
        return;
    Canvas c(*Overlays->Transient);
    c.pen = CanvasPen{Qt::blue, Gdi::PS_SOLID, 2, Gdi::R2_COPYPEN};
    c.brush.style = Gdi::BS_CLEAR;
    for (const TSelObjectItem& item : Doc.Selection.Items) {
        if (item.ObjectIndex < 0 || item.ObjectIndex >= Doc.Model.Items.size())
            continue;
        const TArrPoly& o = Doc.Model.Items[item.ObjectIndex];
        OffsetE = o.Oy;
        OffsetN = o.Ox;
        QVector<QPair<double, double>> pts; // easting, northing
        if (o.ObjectKind != ObjectPicture) {
            for (const TArrPoint& v : o.Points)
                pts.append({v.Y - OffsetE, v.X - OffsetN});
        } else {
            pts = {{o.Min[0], o.Min[1]},
                   {o.Min[0], o.Max[1]},
                   {o.Max[0], o.Max[1]},
                   {o.Max[0], o.Min[1]},
                   {o.Min[0], o.Min[1]}};
        }
        QPolygon run;
        QPoint first;
        for (const auto& [e, n] : pts) {
            const QPoint px = Doc.WorldToScreen(e, n);
            const QPointF m = TransformByGrip(X, Y, DownX, DownY, Grip, Doc.Selection.RotateMode == 1, true,
                                              true, px.y(), px.x());
            const QPoint q(RoundPixel(m.x()), RoundPixel(m.y()));
            if (run.isEmpty()) {
                first = q;
                run.append(q);
            } else {
                run.append(q);
                if (q == first) {
                    c.polyline(run);
                    run.clear();
                }
            }
        }
        if (run.size() > 1)
            c.polyline(run);
    }
}

void DrawingInteraction::drawRubberLine(bool ruler) {
    restoreWindow();
    if (!Overlays)
        return;
    Canvas c(*Overlays->Transient);
    c.pen = ruler ? CanvasPen{QColor(192, 192, 192), Gdi::PS_SOLID, 2, Gdi::R2_COPYPEN}
                  : CanvasPen{Qt::red, Gdi::PS_SOLID, 1, Gdi::R2_COPYPEN};
    c.brush.style = Gdi::BS_CLEAR;
    c.moveTo(AnchorX, AnchorY);
    c.lineTo(CursorX, CursorY);
    c.rectangle(AnchorX - 3, AnchorY - 3, AnchorX + 3, AnchorY + 3);
    c.rectangle(CursorX - 3, CursorY - 3, CursorX + 3, CursorY + 3);
    const QPointF w = Doc.ScreenToWorld(CursorX, CursorY);
    const double length = std::hypot(w.x() - StartE, w.y() - StartN);
    c.font.color = Qt::black;
    RubberFigures::MeasureText(c, QPoint(AnchorX, AnchorY), QPoint(CursorX, CursorY),
                               RubberFigures::LengthText(length));
}

// ---- press ----

void DrawingInteraction::DoubleClickPress(const DrawMouseEvent& e) {
    DrawMouseEvent d = e;
    d.Double = true;
    VlmImageMouseDown(d);
    if (Host.VlmImageDblClick)
        Host.VlmImageDblClick();
}

void DrawingInteraction::pickPress(const DrawMouseEvent& e, bool offset) {
    const QPointF w = Doc.ScreenToWorld(e.X, e.Y);
    const TSelObjectItem hit = HitTest(w.x(), w.y());
    DownGrip = GripAt(e.X, e.Y);
    const bool left = e.Button == Qt::LeftButton && !e.Double && !MenuShown;
    TSelObjects& sel = Doc.Selection;
    if (left && DownGrip == 0) {
        int remembered = int(sel.Items.size());
        if (offset) {
            sel.Items.clear();
            if (hit.OnObject && hit.ObjectIndex >= 0 && hit.ObjectIndex < Doc.Model.Items.size()) {
                const TArrPoly& o = Doc.Model.Items[hit.ObjectIndex];
                if (o.LayerKind == LayerParcel && o.ID == Doc.Rows().ID_Object) {
                    sel.Items = {hit};
                    sel.RotateMode = 0;
                    remembered = 0;
                }
            }
        } else if (!e.Modifiers.testFlag(Qt::ShiftModifier)) {
            if (hit.OnObject) {
                const bool present =
                    std::any_of(sel.Items.begin(), sel.Items.end(),
                                [&](const TSelObjectItem& i) { return i.ObjectIndex == hit.ObjectIndex; });
                if (!sel.Items.isEmpty() && present) {
                    sel.RotateMode = sel.RotateMode ? 0 : 1;
                } else {
                    sel.Items = {hit};
                    sel.RotateMode = 0;
                    remembered = 0;
                }
            } else {
                sel.Items.clear();
            }
        } else if (hit.OnObject) {
            const auto before = sel.Items.size();
            sel.Items.removeIf([&](const TSelObjectItem& i) { return i.ObjectIndex == hit.ObjectIndex; });
            if (sel.Items.size() == before)
                sel.Items.append(hit);
        }
        if (int(sel.Items.size()) != remembered && !sel.Items.isEmpty())
            sel.RotateMode = 0;
        if (sel.Items.size() == 1 && hit.OnObject)
            sel.RotationCentre = TCorner{};
        if (Overlays)
            Overlays->SaveWindowImage();
    }
    if (held(e, Qt::RightButton))
        SetObjCursor(12);
    if (left && DownGrip > 0)
        Tracking = true;
    DownX = e.X;
    DownY = e.Y;
    MenuShown = false;
}

void DrawingInteraction::addEntryPoint(const DrawMouseEvent& e, bool ruler) {
    const Snapped s = snap(e.X, e.Y, true);
    if (e.Button == Qt::LeftButton) {
        if (!e.Double && !Tracking) {
            PickedPoints.clear();
            StartN = s.N;
            StartE = s.E;
            StartSet = true;
            AnchorX = CursorX = s.X;
            AnchorY = CursorY = s.Y;
            Tracking = true;
            DrawingActive = true;
            MenuShown = false;
            if (!ruler) {
                N153Enabled = true;
                N154Enabled = DrawingActive;
            }
            if (Overlays)
                Overlays->SaveWindowImage();
        }
        if (Tracking && !MenuShown) {
            StartN = s.N;
            StartE = s.E;
            StartSet = true;
            PickedPoints.push_back(TCorner{s.N, s.E, 0, 0, 0});
            if (ruler) {
                const size_t n = PickedPoints.size();
                if (n == 1)
                    RulerLength = 0;
                else
                    RulerLength += std::hypot(PickedPoints[n - 1][0] - PickedPoints[n - 2][0],
                                              PickedPoints[n - 1][1] - PickedPoints[n - 2][1]);
            }
            if (Host.N69Click)
                Host.N69Click();
            if (Overlays)
                Overlays->SaveWindowImage();
            AnchorX = CursorX = s.X;
            AnchorY = CursorY = s.Y;
        }
    }
    if (held(e, Qt::RightButton))
        SetObjCursor(12);
    DownX = e.X;
    DownY = e.Y;
    MenuShown = false;
}

void DrawingInteraction::VlmImageMouseDown(const DrawMouseEvent& e) {
    DownPixelX = e.X;
    DownPixelY = e.Y;
    switch (Down) {
    case TbZoom:
        SetObjCursor(held(e, Qt::LeftButton) || e.Button == Qt::LeftButton ? 10 : 11);
        DownX = e.X;
        DownY = e.Y;
        Tracking = true;
        break;
    case TbMove:
        if (e.Button == Qt::LeftButton && !e.Double) {
            SetObjCursor(12);
            DownX = e.X;
            DownY = e.Y;
            Tracking = true;
        }
        break;
    case TbOffset:
        pickPress(e, true);
        break;
    case TbPick:
        pickPress(e, false);
        break;
    case TbLabel:
        if (!LabelDragging && Overlays)
            Overlays->SaveWindowImage();
        if (e.Button == Qt::LeftButton && !e.Double) {
            PickedPoints.clear();
            const QPointF w = Doc.ScreenToWorld(e.X, e.Y);
            StartN = w.y();
            StartE = w.x();
            StartSet = true;
            AnchorX = CursorX = e.X;
            AnchorY = CursorY = e.Y;
            if (!LabelDragging) {
                LabelHit = LabelAt(e.X, e.Y);
                if (LabelHit.ID != 0) {
                    LabelDragging = true;
                    auto& items = SelectedLabels.Items;
                    const auto same = [&](const TSelLabelItem& l) { return l.Index == LabelHit.Index; };
                    if (e.Modifiers.testFlag(Qt::ShiftModifier)) {
                        const auto before = items.size();
                        items.removeIf(same);
                        if (items.size() == before)
                            items.append(LabelHit);
                    } else if (std::none_of(items.begin(), items.end(), same)) {
                        items = {LabelHit};
                    }
                    SelectedLabels.Flag = 0;
                    SelectedLabels.Anchor = LabelHit.Point;
                } else {
                    SelectedLabels.Items.clear();
                }
                CopyLabel = false;
                syncLabelSelection();
            }
            DownX = e.X;
            DownY = e.Y;
        } else if (e.Button == Qt::RightButton && !LabelDragging) {
            SetObjCursor(12);
            Tracking = true;
            PopupX = e.Screen.x();
            PopupY = e.Screen.y();
            MenuLabelHit = LabelAt(e.X, e.Y);
            DownX = e.X;
            DownY = e.Y;
        }
        break;
    case TbLen:
        addEntryPoint(e, true);
        break;
    case TbDraw:
        addEntryPoint(e, false);
        break;
    case TbEdit:
        if (e.Button == Qt::LeftButton && NEditPoints) {
            const Snapped s = snap(e.X, e.Y, true);
            StartN = s.N;
            StartE = s.E;
            StartSet = true;
            if (s.Hit.ObjectIndex == EditHit.ObjectIndex && s.Hit.OnVertex) {
                Tracking = true;
                EditHit = s.Hit;
                AnchorX = CursorX = s.X;
                AnchorY = CursorY = s.Y;
            } else if (s.Hit.OnObject) {
                Tracking = false;
                EditHit = s.Hit;
            } else {
                Tracking = false;
                EditHit = emptyHit();
            }
            if (Host.DrawVertexMarkers)
                Host.DrawVertexMarkers(s.Hit.ObjectIndex, s.Hit.VertexIndex);
            if (Overlays)
                Overlays->SaveWindowImage();
        } else if (e.Button == Qt::LeftButton) {
            // The tool decides which picks may lie off the vertices.
            const Snapped s = snap(e.X, e.Y, false);
            if (Host.ConstructionPick)
                Host.ConstructionPick(s.E, s.N, s.Hit);
        }
        if (held(e, Qt::RightButton)) {
            SetObjCursor(12);
            DownX = e.X;
            DownY = e.Y;
        }
        break;
    }
}

// ---- move ----

void DrawingInteraction::fillObjectPanel() {
    if (!PanelInfoShows)
        return;
    const TSelObjects& sel = Doc.Selection;
    if (sel.Items.isEmpty()) {
        Panel10Visible = Panel11Visible = Panel13Visible = false;
        return;
    }
    double perimeter = 0, area = 0;
    for (const TSelObjectItem& i : sel.Items)
        if (i.ObjectIndex >= 0 && i.ObjectIndex < Doc.Model.Items.size()) {
            perimeter += Doc.Model.Items[i.ObjectIndex].Perimeter;
            area += Doc.Model.Items[i.ObjectIndex].Area;
        }
    Texts[QStringLiteral("Label103")] = coordText(perimeter);
    Texts[QStringLiteral("Label104")] = fixed(area, 2);
    if (sel.Items.size() == 1) {
        const int i = sel.Items.front().ObjectIndex;
        static const char* layers[] = {
            "участок", "агрогруппа",        "план", "таблица расчётов", "обозначения", "ситуация",
            "чертёж",  "каталог координат", "",     "сервитуты",        "ограничения", "аренда"};
        static const char* kinds[] = {"текст",   "символы", "точки", "линия",
                                      "полигон", "квадрат", "круг",  "изображение"};
        QString layer, kind;
        if (i >= 0 && i < Doc.Model.Items.size()) {
            const TArrPoly& o = Doc.Model.Items[i];
            if (o.LayerKind == LayerNeighbour)
                layer = o.Name;
            else if (o.LayerKind < 12)
                layer = QString::fromUtf8(layers[o.LayerKind]);
            if (o.ObjectKind < 8)
                kind = QString::fromUtf8(kinds[o.ObjectKind]);
        }
        Texts[QStringLiteral("Label105")] = layer;
        Texts[QStringLiteral("Label106")] = kind;
    } else {
        Texts[QStringLiteral("Label105")] = QStringLiteral("группа");
        Texts[QStringLiteral("Label106")] = QString();
    }
    Panel11Visible = true;
}

void DrawingInteraction::fillRulerPanel(const DrawMouseEvent&, double E, double N) {
    const double length = std::hypot(E - StartE, N - StartN);
    Texts[QStringLiteral("Label100")] = fixed(length, 2);
    double angle = VlmFunctions::DirectionAngle(AnchorX, AnchorY, CursorX, CursorY);
    if (angle > 90 && angle < 270)
        angle -= 180;
    angle += 90;
    if (angle >= 270)
        angle -= 360;
    TDms dms = DmsText::Rounded(angle, 1);
    Texts[QStringLiteral("Label102")] = fixed(angle, 1);
    Texts[QStringLiteral("Label120")] = QString::number(dms.D);
    Texts[QStringLiteral("Label121")] = QString::number(dms.M);
    Texts[QStringLiteral("Label122")] = fixed(dms.S, 1);
    if (PickedPoints.size() < 2) {
        Texts[QStringLiteral("Label101")] = QStringLiteral("0,0");
        Texts[QStringLiteral("Label110")] = QStringLiteral("0");
        Texts[QStringLiteral("Label111")] = QStringLiteral("0");
        Texts[QStringLiteral("Label112")] = QStringLiteral("0,0");
    } else {
        const TCorner& before = PickedPoints[PickedPoints.size() - 2];
        double inner =
            VlmFunctions::AngleBetweenLines(before[0], before[1], StartN, StartE, N, E, StartN, StartE);
        if (inner < 0)
            inner += 360;
        dms = DmsText::Rounded(inner, 1);
        Texts[QStringLiteral("Label101")] = fixed(inner, 1);
        Texts[QStringLiteral("Label110")] = QString::number(dms.D);
        Texts[QStringLiteral("Label111")] = QString::number(dms.M);
        Texts[QStringLiteral("Label112")] = fixed(dms.S, 1);
    }
    CalcDrawnPolygon(true, N, E);
    Texts[QStringLiteral("Label103")] = coordText(DrawnPerimeter);
    Texts[QStringLiteral("Label104")] = fixed(DrawnArea, 2);
    Texts[QStringLiteral("Label105")] = QString();
    Texts[QStringLiteral("Label106")] = QString();
    if (Down == TbLen)
        Texts[QStringLiteral("StatusBar4")] = QStringLiteral("X= ") + fixed(N - StartN, 2) +
                                              QStringLiteral(" Y= ") + fixed(E - StartE, 2) +
                                              QStringLiteral(" L= ") + fixed(length, 2) +
                                              QStringLiteral(" P= ") + fixed(length + RulerLength, 2);
}

void DrawingInteraction::VlmImageMouseMove(const DrawMouseEvent& e) {
    if (ReloadPending) {
        ReloadAndRedraw();
        ReloadPending = false;
    }
    QPointF w = Doc.ScreenToWorld(e.X, e.Y);
    Texts[QStringLiteral("Edit1")] = coordText(w.y());
    Texts[QStringLiteral("Edit2")] = coordText(w.x());
    const bool left = held(e, Qt::LeftButton), right = held(e, Qt::RightButton);
    const bool shift = e.Modifiers.testFlag(Qt::ShiftModifier);
    switch (Down) {
    case TbZoom:
        if (Tracking && (left || right)) {
            SetObjCursor(left ? 10 : 11);
            ShowFrameShapes(e.X, e.Y, 2);
        }
        break;
    case TbMove:
        if (Tracking && left) {
            SetObjCursor(12);
            ShowFrameShapes(DownX - e.X, DownY - e.Y, 1);
        }
        break;
    case TbOffset:
    case TbPick: {
        const bool pick = Down == TbPick;
        const TSelObjectItem hit = HitTest(w.x(), w.y());
        const int grip = GripAt(e.X, e.Y);
        if (TbSnap && hit.OnVertex)
            w = QPointF(hit.PointE, hit.PointN);
        fillObjectPanel();
        TSelObjects& sel = Doc.Selection;
        if (left && Tracking && DownGrip > 0 && !sel.Items.isEmpty()) {
            if (sel.RotateMode == 1 && DownGrip == 9) {
                sel.RotationCentre = TCorner{w.x(), w.y(), 0, 0, 0};
                restoreWindow();
            } else if (pick || DownGrip == 9) {
                drawMovedOutlines(e.X, e.Y, DownGrip);
            }
        }
        if (pick && left && !Tracking && DownGrip == 0 && std::fabs(DownPixelX - e.X) > 2 &&
            std::fabs(DownPixelY - e.Y) > 2)
            ShowFrameShapes(e.X, e.Y, 2);
        if (pick)
            ActionCancelObjectEnabled = Tracking;
        if (!Tracking) {
            if (!pick) {
                SetObjCursor(!shift && grip == 9 && sel.RotateMode == 0 ? -22 : -2);
            } else if (shift || grip == 0) {
                SetObjCursor(right ? 12 : 20);
            } else {
                static const int resize[] = {-6, -9, -8, -7, -6, -9, -8, -7, -22};
                static const int rotate[] = {21, 23, 21, 22, 21, 23, 21, 22, 24};
                SetObjCursor(sel.RotateMode == 1 ? rotate[grip - 1] : resize[grip - 1]);
            }
        }
        if (right)
            ShowFrameShapes(DownX - e.X, DownY - e.Y, 1);
        break;
    }
    case TbLabel:
        if (!LabelDragging && !right)
            SetObjCursor(LabelAt(e.X, e.Y).ID != 0 ? -21 : 0);
        if (StartSet && left) {
            const double dN = w.y() - StartN, dE = w.x() - StartE;
            auto trunc3 = [](double v) { return fixed(std::trunc(v * 1000) / 1000, 3); };
            Texts[QStringLiteral("StatusBar4")] =
                QStringLiteral("Смещение: X = ") + trunc3(dN) + QStringLiteral(" Y = ") + trunc3(dE) +
                QStringLiteral(" L = ") + QString::number(RoundPixel(std::hypot(dN, dE)));
            drawLabelDrag(e);
        }
        if (left && !LabelDragging && std::abs(DownX - e.X) > 2 && std::abs(DownY - e.Y) > 2)
            ShowFrameShapes(e.X, e.Y, 2);
        if (right && !LabelDragging && (e.X != DownX || e.Y != DownY))
            ShowFrameShapes(DownX - e.X, DownY - e.Y, 1);
        break;
    case TbLen:
    case TbDraw: {
        const bool ruler = Down == TbLen;
        const Snapped s = snap(e.X, e.Y, true);
        SetObjCursor(ruler ? 31 : 40);
        if (PanelInfoShows) {
            Panel11Visible = Panel10Visible = DrawingActive;
            Panel13Visible = false;
        }
        CursorX = s.X;
        CursorY = s.Y;
        const QPoint a = Doc.WorldToScreen(StartE, StartN);
        AnchorX = a.x();
        AnchorY = a.y();
        ActionCancelObjectEnabled = ActionDeleteLastPointEnabled = DrawingActive;
        if (DrawingActive && StartSet) {
            drawRubberLine(ruler);
            if (PanelInfoShows)
                fillRulerPanel(e, s.E, s.N);
        }
        if (right) {
            SetObjCursor(12);
            ShowFrameShapes(DownX - e.X, DownY - e.Y, 1);
        }
        break;
    }
    case TbEdit: {
        const Snapped s = snap(e.X, e.Y, true);
        SetObjCursor(s.Hit.OnSegment ? 31 : s.Hit.OnVertex ? 33 : s.Hit.OnObject ? 32 : 30);
        if (PanelInfoShows) {
            const bool on =
                EditHit.OnObject && EditHit.ObjectIndex >= 0 && EditHit.ObjectIndex < Doc.Model.Items.size();
            if (on) {
                const TArrPoly& o = Doc.Model.Items[EditHit.ObjectIndex];
                Texts[QStringLiteral("Label103")] = coordText(o.Perimeter);
                Texts[QStringLiteral("Label104")] = fixed(o.Area, 2);
                Panel13Visible = o.ObjectKind == ObjectPicture;
                if (Panel13Visible) {
                    Texts[QStringLiteral("Label170")] = coordText(w.y());
                    Texts[QStringLiteral("Label171")] = coordText(w.x());
                    // The picture's pixel under the cursor: its size is kept
                    // on its far corner point.
                    int width = 0, height = 0;
                    for (const TArrPoint& v : o.Points) {
                        width = std::max(width, v.Xpt);
                        height = std::max(height, v.Ypt);
                    }
                    Texts[QStringLiteral("Label172")] =
                        QString::number(RoundPixel(width / (o.Max[0] - o.Min[0]) * (w.x() - o.Min[0])));
                    Texts[QStringLiteral("Label173")] =
                        QString::number(RoundPixel(height / (o.Min[1] - o.Max[1]) * (w.y() - o.Max[1])));
                    Texts[QStringLiteral("lerRotate")] = fixed(Doc.PictureTurns.value(o.ID), 2);
                }
            } else {
                Panel13Visible = false;
            }
            Panel10Visible = !on;
            Panel11Visible = on;
        }
        if (left && Tracking && EditHit.OnVertex) {
            AnchorX = e.X;
            AnchorY = e.Y;
            drawVertexDrag(e);
        }
        if (!NEditPoints && ToolRubberShown && ToolRubberShown()) {
            AnchorX = e.X;
            AnchorY = e.Y;
            drawToolRubber(e);
        }
        if (right) {
            SetObjCursor(12);
            ShowFrameShapes(DownX - e.X, DownY - e.Y, 1);
        }
        break;
    }
    }
}

// ---- release ----

void DrawingInteraction::panByRightButton(const DrawMouseEvent& e, bool always) {
    if (!always && std::abs(e.X - DownX) <= 1 && std::abs(e.Y - DownY) <= 1)
        return;
    ShowFrameShapes(0, 0, 0);
    const QPointF c =
        Doc.ScreenToWorld(Host.OBJImageWidth / 2 + DownX - e.X, Host.OBJImageHeight / 2 + DownY - e.Y);
    Doc.SetViewCentre(true, c.x(), c.y());
}

void DrawingInteraction::openPopup(const QString& menu, const DrawMouseEvent& e, bool setShown) {
    ShowFrameShapes(0, 0, 0);
    if (setShown)
        MenuShown = true;
    if (menu == QLatin1String("PMenuDraw"))
        PMenuDrawPopup();
    const QString item = Popup ? Popup(menu, e.Screen) : QString();
    if (item.isEmpty()) {
        // The press that closed the popup never reaches the picture.
        MenuShown = false;
        return;
    }
    runMenuItem(item);
}

void DrawingInteraction::runMenuItem(const QString& item) {
    if (item == QLatin1String("N154"))
        N154Click();
    else if (item == QLatin1String("N153"))
        N153Click();
    else if (item == QLatin1String("N156"))
        N156Click();
    else if (item == QLatin1String("N157"))
        N157Click();
    else if (item == QLatin1String("N158"))
        N158Click();
    else if (RunMenuItem)
        RunMenuItem(item);
    MenuShown = false;
}

void DrawingInteraction::zoomRelease(const DrawMouseEvent& e) {
    ShowFrameShapes(0, 0, 0);
    const QPointF p1 = Doc.ScreenToWorld(DownX, DownY);
    const QPointF p2 = Doc.ScreenToWorld(e.X, e.Y);
    if (std::abs(DownY - e.Y) > 3 && std::abs(DownX - e.X) > 3) {
        double sE = std::fabs(p2.x() - p1.x()), sN = std::fabs(p2.y() - p1.y());
        if (e.Button == Qt::RightButton) {
            sE += std::fabs(Doc.ExtentMaxE - Doc.ExtentMinE);
            sN += std::fabs(Doc.ExtentMaxN - Doc.ExtentMinN);
        }
        const double C = StartData().CurrentScale.trimmed().toInt();
        const double D = std::max(Doc.WmfHeight > 0 ? sE * C * Doc.ViewScale / Doc.WmfHeight : 0.0,
                                  Doc.WmfWidth > 0 ? sN * C * Doc.ViewScale / Doc.WmfWidth : 0.0);
        const long double want = std::isfinite(D) ? std::fabs((long double)RoundPixel(D)) : 1e18L;
        int i = 28;
        if (want <= 10) {
            i = 0;
        } else if (want <= 300000) {
            for (int k = 0; k <= 27; ++k)
                if (DrawingDocument::ScaleDenominator(k) >= want) {
                    i = k;
                    break;
                }
        }
        Doc.SetViewCentre(false, (p1.x() + p2.x()) / 2, (p1.y() + p2.y()) / 2);
        Doc.SetScaleIndex(i, 0);
        for (;;) {
            const QPoint a = Doc.WorldToScreen(p1.x(), p1.y());
            const QPoint b = Doc.WorldToScreen(p2.x(), p2.y());
            if ((a.x() > 0 && a.y() > 0 && b.x() < Host.OBJImageWidth && b.y() < Host.OBJImageHeight) ||
                i < 0 || i > 27)
                break;
            Doc.SetScaleIndex(++i, 0);
        }
        Doc.SetScaleIndex(i, 1);
    } else if (std::abs(DownX - e.X) <= 3 && std::abs(DownY - e.Y) <= 3) {
        if (e.Button == Qt::RightButton)
            N31Click();
        else
            N32Click();
    }
}

void DrawingInteraction::gripRelease(const DrawMouseEvent& e) {
    TSelObjects& sel = Doc.Selection;
    const int active = Doc.GetActiveLayerKind();
    const bool editable = Host.LVLayer.EditImage == EditorHost::ImageEditable;
    QVector<int> objects;
    for (const TSelObjectItem& i : sel.Items)
        if (i.ObjectIndex >= 0 && i.ObjectIndex < Doc.Model.Items.size() &&
            !objects.contains(i.ObjectIndex) && editable &&
            Doc.Model.Items[i.ObjectIndex].LayerKind == active)
            objects.append(i.ObjectIndex);
    if (objects.isEmpty())
        return;
    if (DrawingEditRows::needsPointsRight(active) && !Doc.PointsRight()) {
        Prompt::error(QStringLiteral("Нет прав на изменение координат и контуров"));
        return;
    }
    const int grip = DownGrip;
    const bool rotate = sel.RotateMode == 1;
    try {
        DbConnection& c = Doc.Db();
        Transaction transaction(c);
        const int idObject = Doc.Rows().ID_Object;
        for (int obj : objects) {
            const TArrPoly object = Doc.Model.Items[obj];
            for (int k = 0; k < object.Points.size(); ++k) {
                const TArrPoint& v = object.Points[k];
                const QPointF p =
                    TransformByGrip(e.X, e.Y, DownX, DownY, grip, rotate, false, false, v.X, v.Y);
                Doc.MoveVertex(obj, k, p.x(), p.y(), 0, false, e.Modifiers);
            }
            if (const DrawingEditRows::LayerTables* t = DrawingEditRows::tablesOf(active)) {
                DrawingSql sql(c);
                if (const int parent = DrawingEditRows::locateParent(sql, *t, object, idObject))
                    DrawingEditRows::recalcLayer(c, active, parent, idObject,
                                                 Geometry::Db::RecalcSettingsFromSettings());
            }
            Doc.RecalcObject(obj);
        }
        transaction.commit();
    } catch (...) {
        ReloadAndRedraw();
        throw;
    }
    compose();
}

void DrawingInteraction::offsetRelease(const DrawMouseEvent& e) {
    TSelObjects& sel = Doc.Selection;
    if (e.Button == Qt::LeftButton && Tracking && DownGrip == 9 && !sel.Items.isEmpty() &&
        sel.RotateMode != 1 && (e.X != DownX || e.Y != DownY)) {
        const QPointF p1 = Doc.ScreenToWorld(DownX, DownY), p2 = Doc.ScreenToWorld(e.X, e.Y);
        QVector<int> keys;
        for (const TSelObjectItem& i : sel.Items)
            if (i.ObjectIndex >= 0 && i.ObjectIndex < Doc.Model.Items.size() &&
                !keys.contains(Doc.Model.Items[i.ObjectIndex].ID_Polygon))
                keys.append(Doc.Model.Items[i.ObjectIndex].ID_Polygon);
        {
            DbConnection& c = Doc.Db();
            DrawingSql sql(c);
            Transaction transaction(c);
            for (int key : keys)
                sql.run(
                    QStringLiteral("UPDATE {Polygon} SET {Ox} = COALESCE({Ox}, 0) + ?, {Oy} = COALESCE({Oy}, "
                                   "0) + ? WHERE {ID_Polygon} = ?"),
                    {p1.y() - p2.y(), p1.x() - p2.x(), key});
            transaction.commit();
        }
        Doc.Refresh();
        ReloadAndRedraw();
    }
}

void DrawingInteraction::VlmImageMouseUp(const DrawMouseEvent& e) {
    switch (Down) {
    case TbZoom:
        if (Tracking && (e.Button == Qt::LeftButton || e.Button == Qt::RightButton)) {
            zoomRelease(e);
            Tracking = false;
            SetObjCursor(10);
        }
        break;
    case TbMove:
        if (Tracking && e.Button == Qt::LeftButton) {
            ShowFrameShapes(0, 0, 0);
            const QPointF c = Doc.ScreenToWorld(Host.OBJImageWidth / 2 + DownX - e.X,
                                                Host.OBJImageHeight / 2 + DownY - e.Y);
            Tracking = false;
            Doc.SetViewCentre(true, c.x(), c.y());
        }
        break;
    case TbOffset:
    case TbPick: {
        const bool pick = Down == TbPick;
        TSelObjects& sel = Doc.Selection;
        if (sel.Items.isEmpty()) {
            if (Host.DrawVertexMarkers)
                Host.DrawVertexMarkers(-1, -1);
        } else if (Overlays) {
            Overlays->DrawSelectionFrame();
        }
        const bool wasTracking = Tracking;
        if (e.Button == Qt::LeftButton)
            Tracking = false;
        if (pick) {
            ActionCancelObjectEnabled = Tracking;
            if (e.Button == Qt::LeftButton && wasTracking && DownGrip > 0 && !sel.Items.isEmpty() &&
                !(sel.RotateMode == 1 && DownGrip == 9) && (e.X != DownX || e.Y != DownY))
                gripRelease(e);
            else if (e.Button == Qt::LeftButton && !e.Double && !wasTracking && DownGrip == 0 &&
                     std::fabs(DownPixelX - e.X) > 2 && std::fabs(DownPixelY - e.Y) > 2 && e.X != -1 &&
                     e.Y != -1) {
                SelectObjectsInRect(e.X, e.Y, e.Modifiers);
                ShowFrameShapes(0, 0, 0);
            }
        } else if (e.Button == Qt::LeftButton) {
            const bool saved = Tracking;
            Tracking = wasTracking;
            offsetRelease(e);
            Tracking = saved;
        }
        if (e.Button == Qt::RightButton) {
            if (pick && std::abs(e.X - DownX) < 2 && std::abs(e.Y - DownY) < 2)
                openPopup(QStringLiteral("PMenuPick"), e, true);
            else
                panByRightButton(e, false);
        }
        break;
    }
    case TbLabel:
        labelRelease(e);
        break;
    case TbLen:
        SetObjCursor(31);
        if (e.Button == Qt::RightButton)
            panByRightButton(e, false);
        break;
    case TbDraw:
        SetObjCursor(40);
        if (e.Button == Qt::RightButton) {
            if (std::abs(e.X - DownX) < 2 && std::abs(e.Y - DownY) < 2)
                openPopup(QStringLiteral("PMenuDraw"), e, true);
            else
                panByRightButton(e, false);
        }
        break;
    case TbEdit: {
        const Snapped s = snap(e.X, e.Y, true);
        SetObjCursor(s.Hit.OnSegment ? 31 : s.Hit.OnVertex ? 33 : s.Hit.OnObject ? 32 : 30);
        if (e.Button == Qt::LeftButton && Tracking && EditHit.OnVertex) {
            const TSelObjectItem hit = EditHit;
            Tracking = false;
            if (e.Modifiers.testFlag(Qt::AltModifier))
                Doc.InsertVertex(hit.ObjectIndex, hit.VertexIndex, s.E, s.N, 0, true, hit.VertexIndex == 0);
            else
                Doc.MoveVertex(hit.ObjectIndex, hit.VertexIndex, s.E, s.N, 0, true, e.Modifiers);
            if (Host.DrawVertexMarkers)
                Host.DrawVertexMarkers(hit.ObjectIndex, hit.VertexIndex);
        } else if (e.Button == Qt::RightButton) {
            panByRightButton(e, true);
        }
        break;
    }
    }
}

// ---- small commands ----

void DrawingInteraction::N156Click() {
    const QPointF w = Doc.ScreenToWorld(CursorX, CursorY);
    Doc.SetViewCentre(true, w.x(), w.y());
    MenuShown = false;
}

void DrawingInteraction::N157Click() {
    N31Click();
    MenuShown = false;
}

void DrawingInteraction::N158Click() {
    N32Click();
    MenuShown = false;
}

void DrawingInteraction::N231Click() {
    TSelObjects& sel = Doc.Selection;
    sel.Items.clear();
    for (int i = 0; i < Doc.Model.Items.size(); ++i)
        if (Doc.Model.Items[i].ObjectKind == ObjectPolygon) {
            TSelObjectItem item;
            item.ObjectIndex = i;
            item.VertexIndex = -1;
            item.GripIndex = 0;
            sel.Items.append(item);
        }
    if (!sel.Items.isEmpty() && Overlays)
        Overlays->DrawSelectionFrame();
    if (Overlays)
        Overlays->SaveWindowImage();
}

void DrawingInteraction::PMenuDrawPopup() {
    N153Enabled = DrawingActive;
    N154Enabled = DrawingActive;
}

// ---- window ----

void DrawingInteraction::FormShow() {
    if (Down == TbMove)
        SetObjCursor(12);
    ReloadPending = LabelDragging = Tracking = DrawingActive = false;
    DownX = DownY = 0;
    NonNtPlatform = 0;
    // A drawing left unfinished when the window was closed is not resumed:
    // its entered points and the overlays go.
    PickedPoints.clear();
    ActionCancelObjectEnabled = ActionDeleteLastPointEnabled = false;
    if (Overlays)
        Overlays->ResetOverlay();
    if (Host.N69Click)
        Host.N69Click();
}

void DrawingInteraction::FormActivate() {
    QString& scale = StartData().CurrentScale;
    scale = scale.trimmed();
    if (scale.isEmpty())
        scale = QStringLiteral("0");
    Doc.FormActivate();
}

void DrawingInteraction::FormClose() {
    Doc.FormClose();
    if (Composer)
        Composer->Neighbours.clear();
}
