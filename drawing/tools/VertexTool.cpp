/*
 * Turns mouse events into vertex edits or construction picks in the drawing. A left press on a
 * vertex of the edited object sets In.Tracking and keeps the hit in In.EditHit; each move then
 * stores its event and asks for the overlay, and the release hands the new place to the document.
 * While In.NEditPoints is off, left presses go to the construction tool instead. The right button
 * pans, measured from In.DownX and In.DownY.
 */
#include "drawing/tools/VertexTool.h"

#include "drawing/PictureOverlays.h"
#include "drawing/RubberFigures.h"
#include "platform/picture/Canvas.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace VlmTypes;

// ---- press ----

void VertexTool::press(const DrawMouseEvent& e) {
    if (e.Button == Qt::LeftButton && In.NEditPoints) {
        takeVertex(e.X, e.Y);
    } else if (e.Button == Qt::LeftButton) {
        // The construction tool decides which picks may lie off the vertices.
        const DrawingInteraction::Snapped s = In.snap(e.X, e.Y, false);
        In.Host.Table->ConstructionPick(s.E, s.N, s.Hit);
    }
    if (Held(e, Qt::RightButton)) {
        In.SetObjCursor(12);
        In.DownX = e.X;
        In.DownY = e.Y;
    }
}

// A press on a vertex of the object being edited takes the vertex; a press
// on another object makes it the edited one; a press beside the objects
// ends the editing.
void VertexTool::takeVertex(int X, int Y) {
    const DrawingInteraction::Snapped s = In.snap(X, Y, true);
    In.StartN = s.N;
    In.StartE = s.E;
    In.StartSet = true;
    // The object must already be the edited one for its vertex to be taken. The first press on
    // another object therefore only selects it, and a second press on one of its vertices starts
    // the drag.
    if (s.Hit.ObjectIndex == In.EditHit.ObjectIndex && s.Hit.OnVertex) {
        In.Tracking = true;
        In.EditHit = s.Hit;
        In.CursorX = s.X;
        In.CursorY = s.Y;
    } else if (s.Hit.OnObject) {
        In.Tracking = false;
        In.EditHit = s.Hit;
    } else {
        In.Tracking = false;
        In.EditHit = TSelObjectItem();
    }
    In.Host.Picture->DrawVertexMarkers(s.Hit.ObjectIndex, s.Hit.VertexIndex);
    if (In.Overlays)
        In.Overlays->SaveWindowImage();
}

// ---- move ----

void VertexTool::move(const DrawMouseEvent& e) {
    setHoverCursor(e.X, e.Y);
    if (In.PanelInfoShows)
        fillObjectPanel(In.Doc.ScreenToWorld(e.X, e.Y));
    if (Held(e, Qt::LeftButton) && In.Tracking && In.EditHit.OnVertex) {
        // Shown and Dragged are set before showOverlay because overlay is given only the canvas
        // and reads both.
        Shown = Figure::VertexDrag;
        Dragged = e;
        In.showOverlay(*this);
    }
    // The callback is tested for being set before it is called, so a construction tool without one
    // shows no rubber figure.
    if (!In.NEditPoints && In.ToolRubberShown && In.ToolRubberShown()) {
        Shown = Figure::Construction;
        Dragged = e;
        In.showOverlay(*this);
    }
    if (Held(e, Qt::RightButton)) {
        In.SetObjCursor(12);
        In.ShowFrameShapes(In.DownX - e.X, In.DownY - e.Y, 1);
    }
}

// The cursor tells what lies under it: a segment, a vertex, an object.
DrawingInteraction::Snapped VertexTool::setHoverCursor(int X, int Y) {
    const DrawingInteraction::Snapped s = In.snap(X, Y, true);
    // The order of the tests is the priority: a hit flagged both as a vertex and as an object gets
    // the vertex cursor, and a segment wins over both.
    In.SetObjCursor(s.Hit.OnSegment ? 31 : s.Hit.OnVertex ? 33 : s.Hit.OnObject ? 32 : 30);
    return s;
}

// The info panel on the edited object: its perimeter and area, and for a
// picture the cursor's world point (w), the picture's pixel under it and
// the picture's turn.
void VertexTool::fillObjectPanel(const QPointF& w) {
    const DrawingDocument& doc = In.Doc;
    const TSelObjectItem& hit = In.EditHit;
    // EditHit is kept between events, so its index is checked against the present list as well as
    // its flag before the object is read.
    const bool on = hit.OnObject && hit.ObjectIndex >= 0 && hit.ObjectIndex < doc.Model.Items.size();
    if (on) {
        const TArrPoly& o = doc.Model.Items[hit.ObjectIndex];
        In.Texts[u"Label103"_s] = CoordText(o.Perimeter);
        In.Texts[u"Label104"_s] = DecimalText(o.Area, 2);
        In.Panel13Visible = o.ObjectKind == ObjectPicture;
        if (In.Panel13Visible) {
            In.Texts[u"Label170"_s] = CoordText(w.y());
            In.Texts[u"Label171"_s] = CoordText(w.x());
            // The picture's pixel under the cursor: its size is kept on its
            // far corner point.
            int width = 0, height = 0;
            for (const TArrPoint& v : o.Points) {
                width = std::max(width, v.Xpt);
                height = std::max(height, v.Ypt);
            }
            // Scales the distance from the left edge to pixels: for a width of 200 and eastings
            // 1000 to 1100, the easting 1025 gives 200 / 100 * 25 = 50.
            In.Texts[u"Label172"_s] =
                QString::number(RoundPixel(width / (o.Max[0] - o.Min[0]) * (w.x() - o.Min[0])));
            // Rows count down from the top edge, so both factors are negative and cancel: for a
            // height of 100 and northings 0 to 50, the northing 40 gives 100 / -50 * -10 = 20.
            In.Texts[u"Label173"_s] =
                QString::number(RoundPixel(height / (o.Min[1] - o.Max[1]) * (w.y() - o.Max[1])));
            In.Texts[u"lerRotate"_s] = DecimalText(doc.PictureTurns.value(o.ID), 2);
        }
    } else {
        In.Panel13Visible = false;
    }
    In.Panel10Visible = !on;
    In.Panel11Visible = on;
}

void VertexTool::overlay(Canvas& c) {
    if (Shown == Figure::VertexDrag)
        drawVertexDrag(c);
    else
        drawConstructionRubber(c);
}

// Draws the sides that meet at the dragged vertex, in one of three forms: insertion with Alt, a
// bare cross for a picture with Ctrl, or a plain move. A hit that no longer fits the model draws
// nothing.
void VertexTool::drawVertexDrag(Canvas& c) {
    const DrawMouseEvent& e = Dragged;
    if (In.EditHit.ObjectIndex < 0 || In.EditHit.ObjectIndex >= In.Doc.Model.Items.size())
        return;
    // The lengths run to the cursor's world point, on a vertex with snapping.
    const DrawingInteraction::Snapped w = In.snap(e.X, e.Y, false);
    const TArrPoly& o = In.Doc.Model.Items[In.EditHit.ObjectIndex];
    const int k = In.EditHit.VertexIndex;
    const int last = int(o.Points.size()) - 1;
    if (k < 0 || k > last)
        return;
    c.pen = CanvasPen{Qt::red, Gdi::PS_SOLID, 1, Gdi::R2_COPYPEN};
    c.brush.style = Gdi::BS_CLEAR;
    c.font.color = Qt::black;
    const QPoint at(e.X, e.Y);
    // A point keeps its northing in X and its easting in Y, hence the swapped arguments. The line
    // ends at the mouse position, while the length is measured to the snapped world point, so the
    // two can differ slightly.
    const auto side = [&](int v) {
        const TArrPoint& p = o.Points[v];
        const QPoint q = In.Doc.WorldToScreen(p.Y, p.X);
        c.moveTo(q);
        c.lineTo(at);
        RubberFigures::MeasureText(c, q, at, RubberFigures::LengthText(std::hypot(w.E - p.Y, w.N - p.X)));
    };
    const auto square = [&] { c.rectangle(e.X - 3, e.Y - 3, e.X + 3, e.Y + 3); };
    if (e.Modifiers.testFlag(Qt::AltModifier)) {
        // A vertex will be inserted after the dragged one.
        side(k);
        square();
        // At the first vertex only the side from that vertex is drawn; release reports the same
        // case to InsertVertex in its last argument. The last vertex has no following one to join.
        if (k > 0 && k < last)
            side(k + 1);
        return;
    }
    if (e.Modifiers.testFlag(Qt::ControlModifier) && o.ObjectKind == ObjectPicture) {
        c.moveTo(e.X - 8, e.Y);
        c.lineTo(e.X + 8, e.Y);
        c.moveTo(e.X, e.Y - 8);
        c.lineTo(e.X, e.Y + 8);
        return;
    }
    // The ends do not wrap round: vertex 0 gets only the side to vertex 1, and the last vertex
    // only the side to the one before it.
    if (k > 0)
        side(k - 1);
    square();
    if (k < last)
        side(k + 1);
}

void VertexTool::drawConstructionRubber(Canvas& c) {
    const DrawMouseEvent& e = Dragged;
    if (!In.ToolRubber)
        return;
    const DrawingInteraction::Snapped w = In.snap(e.X, e.Y, false);
    c.pen = CanvasPen{Qt::red, Gdi::PS_SOLID, 1, Gdi::R2_COPYPEN};
    c.brush.style = Gdi::BS_CLEAR;
    c.font.color = Qt::black;
    In.ToolRubber(c, e.X, e.Y, w.E, w.N);
}

// ---- release ----

void VertexTool::release(const DrawMouseEvent& e) {
    const DrawingInteraction::Snapped s = setHoverCursor(e.X, e.Y);
    if (e.Button == Qt::LeftButton && In.Tracking && In.EditHit.OnVertex) {
        // A copy, so the markers below are drawn for the vertex that was taken even if the edit
        // changes In.EditHit.
        const TSelObjectItem hit = In.EditHit;
        In.Tracking = false;
        if (e.Modifiers.testFlag(Qt::AltModifier))
            In.Doc.InsertVertex(hit.ObjectIndex, hit.VertexIndex, s.E, s.N, 0, true, hit.VertexIndex == 0);
        else
            In.Doc.MoveVertex(hit.ObjectIndex, hit.VertexIndex, s.E, s.N, 0, true, e.Modifiers);
        In.Host.Picture->DrawVertexMarkers(hit.ObjectIndex, hit.VertexIndex);
    } else if (e.Button == Qt::RightButton) {
        In.panByRightButton(e, true);
    }
}
