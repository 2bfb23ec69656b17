/*
 * Turns left clicks into the points of an object or of a measured path and shows the side being
 * drawn. The state lives mostly in the shared interaction: press snaps the pixel, opens the
 * drawing when none is under way and adds the point, which becomes the start of the next side.
 * Each move stores the snapped cursor, then asks for the overlay and fills the info panel from
 * that start point. The Ruler flag switches pen, cursor and status text and adds up a running
 * length; RulerTool replaces only what release and cancel do.
 */
#include "drawing/tools/DrawTool.h"

#include "common/DmsText.h"
#include "common/VlmFunctionsGeodesy.h"
#include "drawing/PictureOverlays.h"
#include "drawing/RubberFigures.h"
#include "platform/picture/Canvas.h"

#include <cmath>

using namespace Qt::StringLiterals;
using namespace VlmTypes;

// ---- press ----

void DrawTool::press(const DrawMouseEvent& e) {
    const DrawingInteraction::Snapped s = In.snap(e.X, e.Y, true);
    if (e.Button == Qt::LeftButton) {
        // Starting sets Tracking, so the first click goes on to the next test and enters its own
        // point as well. A double press starts nothing, but during a drawing it still enters a
        // point.
        if (!e.Double && !In.Tracking)
            startDrawing(s.X, s.Y, s.E, s.N);
        // A press while the menu is shown enters no point; it clears the flag at the end, so the
        // next press counts again.
        if (In.Tracking && !In.MenuShown)
            enterPoint(s.X, s.Y, s.E, s.N);
    }
    if (Held(e, Qt::RightButton))
        In.SetObjCursor(12);
    // The raw pixel, not the snapped one: release measures from it to tell a click from a drag,
    // and move pans by it.
    In.DownX = e.X;
    In.DownY = e.Y;
    In.MenuShown = false;
}

// The first click of a new object: the entered points start afresh.
void DrawTool::startDrawing(int X, int Y, double E, double N) {
    In.PickedPoints.clear();
    In.StartN = N;
    In.StartE = E;
    In.StartSet = true;
    // Anchor and cursor start on the same pixel, so the rubber line has no length until the mouse
    // moves.
    AnchorX = In.CursorX = X;
    AnchorY = In.CursorY = Y;
    In.Tracking = true;
    In.DrawingActive = true;
    In.MenuShown = false;
    if (!Ruler) {
        In.N153Enabled = true;
        In.N154Enabled = In.DrawingActive;
    }
    if (In.Overlays)
        In.Overlays->SaveWindowImage();
}

// A point entered: it becomes the start of the next side; the ruler adds
// the side to its running length.
void DrawTool::enterPoint(int X, int Y, double E, double N) {
    In.StartN = N;
    In.StartE = E;
    In.StartSet = true;
    std::vector<TCorner>& points = In.PickedPoints;
    // North is entry 0 and east entry 1; the length below and the inner angle in the panel rely on
    // this order.
    points.push_back(TCorner{N, E, 0, 0, 0});
    if (Ruler) {
        const size_t n = points.size();
        // The first point resets the total, which may still hold the previous measurement. Points
        // (0, 0), (3, 4), (3, 10) give 0, 5, 11.
        if (n == 1)
            In.RulerLength = 0;
        else
            In.RulerLength +=
                std::hypot(points[n - 1][0] - points[n - 2][0], points[n - 1][1] - points[n - 2][1]);
    }
    In.Host.Table->RedrawTableOverlay();
    if (In.Overlays)
        In.Overlays->SaveWindowImage();
    AnchorX = In.CursorX = X;
    AnchorY = In.CursorY = Y;
}

// ---- move ----

void DrawTool::move(const DrawMouseEvent& e) {
    const DrawingInteraction::Snapped s = In.snap(e.X, e.Y, true);
    In.SetObjCursor(Ruler ? 31 : 40);
    if (In.PanelInfoShows) {
        In.Panel11Visible = In.Panel10Visible = In.DrawingActive;
        In.Panel13Visible = false;
    }
    In.CursorX = s.X;
    In.CursorY = s.Y;
    // Taken again from the map coordinates at each move, since the start's pixel changes when the
    // view is panned or zoomed.
    const QPoint a = In.Doc.WorldToScreen(In.StartE, In.StartN);
    AnchorX = a.x();
    AnchorY = a.y();
    In.ActionCancelObjectEnabled = In.ActionDeleteLastPointEnabled = In.DrawingActive;
    if (In.DrawingActive && In.StartSet) {
        In.showOverlay(*this);
        if (In.PanelInfoShows)
            fillMeasurePanel(s.E, s.N);
    }
    if (Held(e, Qt::RightButton)) {
        In.SetObjCursor(12);
        In.ShowFrameShapes(In.DownX - e.X, In.DownY - e.Y, 1);
    }
}

void DrawTool::overlay(Canvas& c) {
    c.pen = Ruler ? CanvasPen{QColor(192, 192, 192), Gdi::PS_SOLID, 2, Gdi::R2_COPYPEN}
                  : CanvasPen{Qt::red, Gdi::PS_SOLID, 1, Gdi::R2_COPYPEN};
    c.brush.style = Gdi::BS_CLEAR;
    const int cursorX = In.CursorX, cursorY = In.CursorY;
    c.moveTo(AnchorX, AnchorY);
    c.lineTo(cursorX, cursorY);
    c.rectangle(AnchorX - 3, AnchorY - 3, AnchorX + 3, AnchorY + 3);
    c.rectangle(cursorX - 3, cursorY - 3, cursorX + 3, cursorY + 3);
    // Works back from the snapped cursor's pixel, while the panel measures from the snapped
    // coordinates, so the two lengths can differ by the rounding to pixels.
    const QPointF w = In.Doc.ScreenToWorld(cursorX, cursorY);
    const double length = std::hypot(w.x() - In.StartE, w.y() - In.StartN);
    c.font.color = Qt::black;
    RubberFigures::MeasureText(c, QPoint(AnchorX, AnchorY), QPoint(cursorX, cursorY),
                               RubberFigures::LengthText(length));
}

// The info panel on the side towards the cursor (E, N): its length and
// direction, the inner angle at the last point, the drawn polygon's
// perimeter and area; the ruler also writes the side into the status bar.
void DrawTool::fillMeasurePanel(double E, double N) {
    QHash<QString, QString>& texts = In.Texts;
    const double length = std::hypot(E - In.StartE, N - In.StartN);
    texts[u"Label100"_s] = DecimalText(length, 2);
    // Measured between screen pixels, then folded so that a side and its reverse read the same:
    // 200 becomes 20 and then 110, and 20 also gives 110. 300 becomes 390 and then 30. Angles from
    // 0 up to 360 end between 0 and 180.
    double angle = VlmFunctions::DirectionAngle(AnchorX, AnchorY, In.CursorX, In.CursorY);
    if (angle > 90 && angle < 270)
        angle -= 180;
    angle += 90;
    if (angle >= 270)
        angle -= 360;
    TDms dms = DmsText::Rounded(angle, 1);
    texts[u"Label102"_s] = DecimalText(angle, 1);
    texts[u"Label120"_s] = QString::number(dms.D);
    texts[u"Label121"_s] = QString::number(dms.M);
    texts[u"Label122"_s] = DecimalText(dms.S, 1);
    const std::vector<TCorner>& points = In.PickedPoints;
    // With one point there is no earlier side to form an angle with, so the fields show zeros.
    if (points.size() < 2) {
        texts[u"Label101"_s] = u"0,0"_s;
        texts[u"Label110"_s] = u"0"_s;
        texts[u"Label111"_s] = u"0"_s;
        texts[u"Label112"_s] = u"0,0"_s;
    } else {
        const TCorner& before = points[points.size() - 2];
        double inner = VlmFunctions::AngleBetweenLines(before[0], before[1], In.StartN, In.StartE, N, E,
                                                       In.StartN, In.StartE);
        // Brings a negative angle into the full circle: -90 becomes 270.
        if (inner < 0)
            inner += 360;
        dms = DmsText::Rounded(inner, 1);
        texts[u"Label101"_s] = DecimalText(inner, 1);
        texts[u"Label110"_s] = QString::number(dms.D);
        texts[u"Label111"_s] = QString::number(dms.M);
        texts[u"Label112"_s] = DecimalText(dms.S, 1);
    }
    // Called with the cursor as a further point before the perimeter and area are read, so both
    // follow the mouse.
    In.CalcDrawnPolygon(true, N, E);
    texts[u"Label103"_s] = CoordText(In.DrawnPerimeter);
    texts[u"Label104"_s] = DecimalText(In.DrawnArea, 2);
    texts[u"Label105"_s] = QString();
    texts[u"Label106"_s] = QString();
    if (Ruler)
        texts[u"StatusBar4"_s] = u"X= "_s + DecimalText(N - In.StartN, 2) + u" Y= "_s +
                                 DecimalText(E - In.StartE, 2) + u" L= "_s + DecimalText(length, 2) +
                                 u" P= "_s + DecimalText(length + In.RulerLength, 2);
}

// ---- release ----

void DrawTool::release(const DrawMouseEvent& e) {
    In.SetObjCursor(40);
    if (e.Button == Qt::RightButton) {
        // Less than two pixels on both axes counts as a click and opens the menu; a move of two
        // pixels on either axis pans.
        if (std::abs(e.X - In.DownX) < 2 && std::abs(e.Y - In.DownY) < 2)
            In.openPopup(u"PMenuDraw"_s, e, true);
        else
            In.panByRightButton(e, false);
    }
}

void DrawTool::cancel() {
    In.FinishObject();
}

void RulerTool::release(const DrawMouseEvent& e) {
    In.SetObjCursor(31);
    if (e.Button == Qt::RightButton)
        In.panByRightButton(e, false);
}

// RulerLength stays as it is: with the list empty, the next point entered is the first and resets
// it. The points go before the redraw, which must not find them.
void RulerTool::cancel() {
    In.DrawingActive = In.Tracking = In.MenuShown = false;
    In.ActionCancelObjectEnabled = In.ActionDeleteLastPointEnabled = false;
    In.PickedPoints.clear();
    In.Host.Table->RedrawTableOverlay();
    if (In.Overlays)
        In.Overlays->SaveWindowImage();
}
