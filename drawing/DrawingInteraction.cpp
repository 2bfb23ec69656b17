// The drawing editor's interaction: the tools of the eight modes with the
// events routed to the one that is down, the tools' figures drawn into the
// overlays' transient layer, and the values the window shows kept as plain
// fields.
#include "drawing/DrawingInteraction.h"

#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "drawing/PictureCompose.h"
#include "drawing/PictureOverlays.h"
#include "drawing/tools/DrawTool.h"
#include "drawing/tools/LabelTool.h"
#include "drawing/tools/PickTool.h"
#include "drawing/tools/VertexTool.h"
#include "drawing/tools/ViewTools.h"
#include "geometry/GeometryDb.h"
#include "platform/picture/Canvas.h"
#include "shell/StartData.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

using namespace VlmTypes;

// NaN and infinity give 0, because converting them to int is undefined. Halves go to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundPixel(long double v) {
    if (!std::isfinite(double(v)))
        return 0;
    return int(VlmFunctions::RoundHalfEven(v));
}

DrawingInteraction::DrawingInteraction(DrawingDocument& doc) : Doc(doc), Host(doc.Host) {
    // The slots are indexed by the Tool values, and ToolOf dereferences them unchecked, so a new
    // mode needs both an entry here and room in the array. PickTool serves two modes, told apart
    // by its flag.
    Tools[TbZoom] = std::make_unique<ZoomTool>(*this);
    Tools[TbMove] = std::make_unique<PanTool>(*this);
    Tools[TbPick] = std::make_unique<PickTool>(*this, false);
    Tools[TbLabel] = std::make_unique<LabelTool>(*this);
    Tools[TbDraw] = std::make_unique<DrawTool>(*this);
    Tools[TbEdit] = std::make_unique<VertexTool>(*this);
    Tools[TbLen] = std::make_unique<RulerTool>(*this);
    Tools[TbOffset] = std::make_unique<PickTool>(*this, true);
    // A table that is already installed keeps its place; the entered points are only the stand-by.
    if (!Host.Table.Installed())
        Host.Table.Install(EnteredPoints);
}

DrawingInteraction::~DrawingInteraction() {
    // The table service is a member that refers back to this object, so the host has to let go of
    // it before both are gone.
    Host.Table.Release(EnteredPoints);
}

// Called through RedrawTableOverlay of the entered-points table. The new picture is stored and
// shared with the overlays before the callback runs, so a listener already finds it in place.
void DrawingInteraction::DrawEnteredPoints() {
    TableImage = EnteredPointsPicture();
    if (Overlays)
        Overlays->TableImage = TableImage;
    if (TableImageChanged)
        TableImageChanged();
}

TLabelRecord DrawingInteraction::LabelRecordAt(int index,
                                               const std::function<TLabelRecord(int)>& read) const {
    if (read)
        return read(index);
    // An index outside the composed labels is not an error here; it falls through to the label
    // file.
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
    // Down changes before activate() runs, so the tool starts up with its own mode already
    // current.
    Down = tool;
    ToolOf(tool).activate();
}

EditorTool& DrawingInteraction::ToolOf(Tool tool) const {
    return *Tools[size_t(tool)];
}

void DrawingInteraction::SetObjCursor(int cursor) {
    Cursor = cursor;
}

void DrawingInteraction::compose() {
    Doc.ComposeParcelPicture();
}

void DrawingInteraction::ReloadAndRedraw() {
    // EditHit names its object by index into the model, which may not hold after a reload, so it
    // is dropped first.
    EditHit = TSelObjectItem();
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
    // Vertex snapping needs TbSnap alone; segment snapping needs both the caller's lineSnap and
    // the user's tbSnapToLine. The hit is returned either way, so callers can use it without
    // snapping.
    if ((TbSnap && s.Hit.OnVertex) || (lineSnap && tbSnapToLine && s.Hit.OnSegment)) {
        s.E = s.Hit.PointE;
        s.N = s.Hit.PointN;
        // The pixel is recomputed from the snapped world point, so figures drawn from X and Y meet
        // the vertex or line instead of the pointer.
        const QPoint p = Doc.WorldToScreen(s.E, s.N);
        s.X = p.x();
        s.Y = p.y();
    }
    return s;
}

void DrawingInteraction::syncLabelSelection() {
    if (Overlays) {
        // The overlays hold only record indices, rebuilt in full from SelectedLabels on each call.
        // Code that changes the selection has to call this afterwards or the two drift apart.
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

void DrawingInteraction::showOverlay(EditorTool& tool) {
    // Restoring first wipes the previous figure; without it each mouse move would leave another
    // one behind.
    restoreWindow();
    if (!Overlays)
        return;
    Canvas c(*Overlays->Transient);
    tool.overlay(c);
}

// Mode 0 hides the frame, mode 1 outlines the whole image shifted by (-A, -B), and other modes
// span a rectangle from the press point to (A, B).
void DrawingInteraction::ShowFrameShapes(int A, int B, int Mode) {
    if (Mode == 0) {
        FrameShapesVisible = false;
        return;
    }
    const int w = Host.VlmImageWidth, h = Host.VlmImageHeight;
    if (Mode == 1) {
        // For an 800 by 600 image shifted by A = 10, B = 5, the top edge lies at y = -5, the
        // bottom at 600 - 5 - 1 = 594 and the right one at x = 800 - 10 - 1 = 789.
        FrameShapes[0] = QRect(-A, -B, w, 1);
        FrameShapes[1] = QRect(-A, h - B - 1, w, 1);
        FrameShapes[2] = QRect(-A, -B, 1, h);
        FrameShapes[3] = QRect(w - A - 1, -B, 1, h);
    } else {
        int x = DownX, width = A - DownX;
        // Width stays signed, so a drag to the left gives a negative one. Pressed at x = 100 and
        // dragged up and left to 60, the horizontal edges start at 101 with width -40 - 2 = -42.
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
    // Fewer than three picked points give zero for both values, even when the cursor would supply
    // a third.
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
    // Adds the edges from the second point on; the first edge follows separately, and the closing
    // part depends on whether the cursor counts as a further corner.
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
    // The shoelace sum, with indices wrapping round the ring; adding m before subtracting 1 keeps
    // the unsigned index from going below zero. For (0,0), (0,10), (10,10), (10,0) the terms are
    // 0, 0, -100 and -100, so the area is 100. The absolute value makes the drawing direction
    // irrelevant.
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
    // Grips run clockwise from the south-west corner, 1 to 8, with 9 in the centre.
    // TransformByGrip relies on the same numbers.
    const G grips[] = {{1, minE, minN}, {8, midE, minN}, {7, maxE, minN}, {6, maxE, midN}, {5, maxE, maxN},
                       {4, midE, maxN}, {3, minE, maxN}, {2, minE, midN}, {9, midE, midN}};
    // Zero means no grip. The loop runs on after a match, so where grips overlap on a small frame
    // the later entry wins, and the centre beats them all.
    int found = 0;
    for (const G& g : grips) {
        double e = g.e, n = g.n;
        // In rotate mode 1 the ninth grip sits at the rotation centre, which need not be the
        // middle of the frame.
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
            // Screen y grows downwards, so from a southern corner the way into the frame is dy =
            // -1. Grip 1 at pixel (100, 200) answers for X from 100 to 115 and Y from 185 to 200.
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
    // The drag is measured in world units, from the point where it began to the present one.
    const double dE = p2.x() - p1.x(), dN = p2.y() - p1.y();
    double e = E, n = N;
    if (InScreen) {
        // Here E carries the pixel x and N the pixel y.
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
        // Scales the distance from the fixed side. With fixed 0, moving 10 and moved 15, k is 1.5,
        // and a value of 4 becomes 6; the fixed side itself stays put.
        const double k = (moved - fixed) / (moving - fixed);
        return fixed - (fixed - v) * k;
    };
    double e2 = e, n2 = n;
    // Grip 9 is left out, so dragging the centre shifts the point even when Rotate is set.
    if (Rotate && Grip >= 1 && Grip <= 8) {
        const double cE = s.RotationCentre[0], cN = s.RotationCentre[1];
        // The turn is the angle at the rotation centre between the directions to the drag's start
        // and its present point.
        const double angle = VlmFunctions::AngleBetweenLines(cE, cN, p1.x(), p1.y(), cE, cN, p2.x(), p2.y());
        TMapPoint r;
        VlmFunctions::MoveRotatePoint(r, cE, cN, 0, e, n, 0, 0, 0, 0, angle);
        e2 = r.X;
        n2 = r.Y;
    } else {
        // A corner grip sets one flag per axis, so both axes stretch independently; a side grip
        // sets just one. Grip 0 sets none and leaves the point where it was.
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
    // A result that is not finite falls back to the unchanged coordinate, so it cannot reach the
    // rounding or the screen conversion below.
    if (!std::isfinite(e2))
        e2 = e;
    if (!std::isfinite(n2))
        n2 = n;
    if (ToScreen) {
        const QPoint p = Doc.WorldToScreen(e2, n2);
        return QPointF(p.x(), p.y());
    }
    // Only world results are rounded to the coordinate precision; pixel results have already
    // returned.
    const Precision::PrecisionSettings ps = Geometry::Db::RecalcSettingsFromSettings().Precision;
    return QPointF(Precision::RoundByPrecision(e2, Precision::Coordinates, 0, ps),
                   Precision::RoundByPrecision(n2, Precision::Coordinates, 0, ps));
}

// ---- press ----

void DrawingInteraction::DoubleClickPress(const DrawMouseEvent& e) {
    DrawMouseEvent d = e;
    d.Double = true;
    VlmImageMouseDown(d);
    Host.Window->VlmImageDblClick();
}

void DrawingInteraction::VlmImageMouseDown(const DrawMouseEvent& e) {
    // Recorded before the tool sees the press, because the rectangle selections take this pixel as
    // their first corner.
    DownPixelX = e.X;
    DownPixelY = e.Y;
    ToolOf(Down).press(e);
}

// ---- move ----

void DrawingInteraction::VlmImageMouseMove(const DrawMouseEvent& e) {
    // A postponed reload is carried out at the next mouse move, before the tool handles it, so the
    // tool works on the reloaded objects.
    if (ReloadPending) {
        ReloadAndRedraw();
        ReloadPending = false;
    }
    const QPointF w = Doc.ScreenToWorld(e.X, e.Y);
    Texts[u"Edit1"_s] = DrawingTool::CoordText(w.y());
    Texts[u"Edit2"_s] = DrawingTool::CoordText(w.x());
    ToolOf(Down).move(e);
}

// ---- release ----

void DrawingInteraction::panByRightButton(const DrawMouseEvent& e, bool always) {
    // A movement of at most one pixel on both axes counts as a click and not as a pan.
    if (!always && std::abs(e.X - DownX) <= 1 && std::abs(e.Y - DownY) <= 1)
        return;
    ShowFrameShapes(0, 0, 0);
    // The new centre is the image middle moved against the drag: pulling 30 pixels to the right
    // centres on the point 30 pixels left of the middle, so the picture follows the hand.
    const QPointF c =
        Doc.ScreenToWorld(Host.OBJImageWidth / 2 + DownX - e.X, Host.OBJImageHeight / 2 + DownY - e.Y);
    Doc.SetViewCentre(true, c.x(), c.y());
}

void DrawingInteraction::openPopup(const QString& menu, const DrawMouseEvent& e, bool setShown) {
    ShowFrameShapes(0, 0, 0);
    if (setShown)
        MenuShown = true;
    // The enabled states of the drawing commands must be current before the menu opens.
    if (menu == QLatin1String("PMenuDraw"))
        PMenuDrawPopup();
    // With no Popup callback the result is empty, which counts as a menu closed without a choice.
    const QString item = Popup ? Popup(menu, e.Screen) : QString();
    if (item.isEmpty()) {
        // The press that closed the popup never reaches the picture.
        MenuShown = false;
        return;
    }
    runMenuItem(item);
}

// Five items are run here; the rest go to the RunMenuItem callback and are dropped when none is
// set.
void DrawingInteraction::runMenuItem(const QString& item) {
    if (item == QLatin1String("N154"))
        FinishObject();
    else if (item == QLatin1String("N153"))
        RemoveLastPoint();
    else if (item == QLatin1String("N156"))
        CentreOnCursor();
    else if (item == QLatin1String("N157"))
        ZoomOutFromMenu();
    else if (item == QLatin1String("N158"))
        ZoomInFromMenu();
    else if (RunMenuItem)
        RunMenuItem(item);
    MenuShown = false;
}

void DrawingInteraction::VlmImageMouseUp(const DrawMouseEvent& e) {
    ToolOf(Down).release(e);
}

// ---- small commands ----

void DrawingInteraction::CentreOnCursor() {
    const QPointF w = Doc.ScreenToWorld(CursorX, CursorY);
    Doc.SetViewCentre(true, w.x(), w.y());
    MenuShown = false;
}

void DrawingInteraction::ZoomOutFromMenu() {
    ZoomOut();
    MenuShown = false;
}

void DrawingInteraction::ZoomInFromMenu() {
    ZoomIn();
    MenuShown = false;
}

void DrawingInteraction::SelectAllObjects() {
    TSelObjects& sel = Doc.Selection;
    sel.Items.clear();
    // Takes only polygons, whatever their layer, and does not ask LayerAnswers as the rectangle
    // selection does.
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
    // Drops whatever drag or pending reload was left, so the first mouse event after showing
    // starts from rest.
    ReloadPending = LabelDragging = Tracking = DrawingActive = false;
    DownX = DownY = 0;
    NonNtPlatform = 0;
    // A drawing left unfinished when the window was closed is not resumed:
    // its entered points and the overlays go.
    PickedPoints.clear();
    ActionCancelObjectEnabled = ActionDeleteLastPointEnabled = false;
    if (Overlays)
        Overlays->ResetOverlay();
    // Comes after PickedPoints is emptied, so the table picture is drawn without the old points.
    Host.Table->RedrawTableOverlay();
}

void DrawingInteraction::FormActivate() {
    // A reference, so the trimmed text, or "0" for an empty one, is written back to the start data
    // before the document's own activation runs.
    QString& scale = StartData().CurrentScale;
    scale = scale.trimmed();
    if (scale.isEmpty())
        scale = QStringLiteral("0");
    Doc.FormActivate();
}

void DrawingInteraction::FormClose() {
    Doc.FormClose();
    // Empties the list but keeps it in place: Neighbours() still returns a valid pointer, and
    // HitTest simply finds no neighbours in it.
    if (Composer)
        Composer->Neighbours.clear();
}
