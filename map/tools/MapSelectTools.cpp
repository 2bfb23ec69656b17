/*
 * Runs the press, move and release cycle shared by both selection tools. A press is first offered
 * to grip(); if nothing is gripped, it goes to the document as a selection. Moves then choose a
 * preview through dragged(), and the release hands the last pixel to apply(). The base class holds
 * the drag state, while the derived tools decide what can be gripped, drawn and written. overlay()
 * receives no event, so it draws from the stored Grip, LastAt and Keys.
 */
#include "map/tools/MapSelectTools.h"

// ---- both

void MapSelectTool::press(const DrawMouseEvent& e) {
    begin(e);
    // Cleared for every button, so a right or double press in the middle of a left drag ends that
    // drag with nothing written.
    IsTracking = false;
    Grip = 0;
    if (e.Button == Qt::RightButton) {
        Reply.Cursor = 12;
        return;
    }
    if (e.Button != Qt::LeftButton || e.Double)
        return;
    const bool add = Keys & Qt::ShiftModifier;
    if (grip(At(e), add)) {
        IsTracking = true;
        Doc.DragStart = At(e);
        return;
    }
    Doc.SelectAt(At(e), add);
    Reply.Show = Resting();
}

void MapSelectTool::move(const DrawMouseEvent& e) {
    follow(e);
    if (Held(e, Qt::RightButton) && IsDown) {
        Reply.Cursor = 12;
        // Only the picture shifts here; release() pans the document once by the whole distance.
        if (At(e) != PressAt)
            panBy(e);
        return;
    }
    if (Held(e, Qt::LeftButton) && dragging() && !Doc.Selection.isEmpty()) {
        Reply.Show = dragged(At(e));
        return;
    }
    Reply.Cursor = hoverCursor(At(e));
}

void MapSelectTool::release(const DrawMouseEvent& e) {
    follow(e);
    const bool moved = At(e) != PressAt;
    // Copied before cancel() clears them, because the rest of the release depends on what the
    // press began.
    const bool tracking = IsTracking, down = IsDown;
    const uint8_t grip = Grip;
    cancel();
    if (e.Button == Qt::RightButton) {
        Reply.Overlay = 0;
        if (down && moved)
            Doc.Pan(PressAt, At(e));
        Reply.Show = Resting();
        return;
    }
    if (e.Button != Qt::LeftButton)
        return;
    Reply.Show = Resting();
    if (!tracking || !moved || Doc.Selection.isEmpty())
        return;
    Reply.Written = apply(At(e), grip);
    if (Reply.Written)
        Doc.Redraw();
}

void MapSelectTool::cancel() {
    IsDown = false;
    IsTracking = false;
    Grip = 0;
}

// ---- selection

bool MapPickTool::grip(QPoint P, bool Add) {
    // Shift skips the handles, so the press reaches SelectAt even where a handle covers an object.
    Grip = Add ? 0 : Doc.HitFrameHandle(P.x(), P.y());
    return Grip > 0;
}

MapOverlay MapPickTool::dragged(QPoint P) {
    if (Doc.View.Extents.Flag == 1 && Grip == 9) {
        Doc.View.Extents.MarkPoint = Doc.PixelToMap(P);
        return MapOverlay::RotationCentre;
    }
    return MapOverlay::Sketch;
}

bool MapPickTool::apply(QPoint P, uint8_t grip) {
    // A turn's centre dragged is only moved: it stays where it is let go.
    if (Doc.View.Extents.Flag == 1 && grip == 9) {
        Doc.View.Extents.MarkPoint = Doc.PixelToMap(P);
        return false;
    }
    return Doc.TransformSelectedObjects(P.x(), P.y(), grip);
}

int MapPickTool::Cursor(QPoint P) const {
    const uint8_t grip = (Keys & Qt::ShiftModifier) ? 0 : Doc.HitFrameHandle(P.x(), P.y());
    // The tables are indexed by grip - 1, so values outside 1 to 9 must leave here. Grip 6, for
    // example, reads index 5: -9 when stretching, 23 when turning.
    if (grip == 0 || grip > 9)
        return 20;
    //                           1   2   3   4   5   6   7   8   9
    static const int stretch[9] = {-6, -9, -8, -7, -6, -9, -8, -7, -22};
    static const int turn[9] = {21, 23, 21, 22, 21, 23, 21, 22, 24};
    return Doc.View.Extents.Flag == 1 ? turn[grip - 1] : stretch[grip - 1];
}

void MapPickTool::overlay(Canvas& c) {
    if (!dragging())
        Doc.DrawSelectionFrame(c);
    else if (Doc.View.Extents.Flag == 1 && Grip == 9)
        Doc.DrawRotationCentre(c);
    else
        Doc.DrawTransformSketch(c, LastAt.x(), LastAt.y(), Grip);
}

// ---- vertices

bool MapEditTool::grip(QPoint P, bool) {
    const MapTypes::TMapPoint m = Doc.PixelToMap(P);
    TMapSelItem hit;
    Doc.PickObject(true, hit, m.X, m.Y);
    bool grips = false;
    for (TMapSelItem& it : Doc.Selection)
        if (hit.Selected && hit.OnVertex && it.Layer == hit.Layer && it.Object == hit.Object) {
            // The gripped vertex is kept in the selection item and Grip stays 0. A vertex of an
            // unselected object matches no item, so press() goes on to select instead.
            it.Vertex = hit.Vertex;
            grips = true;
        }
    return grips;
}

MapOverlay MapEditTool::dragged(QPoint) {
    return MapOverlay::VertexDrag;
}

bool MapEditTool::apply(QPoint P, uint8_t) {
    return Doc.MoveSelectedVertex(Doc.PixelToMap(P), Keys) && !(Keys & Qt::AltModifier);
}

void MapEditTool::overlay(Canvas& c) {
    // Emptied first, so the lengths of a finished drag do not linger in the status text.
    Status.clear();
    if (dragging())
        Status = Doc.DrawVertexDrag(c, Doc.PixelToMap(LastAt), Keys);
    else
        Doc.DrawSelectionVertices(c);
}
