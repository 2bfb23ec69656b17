// The selection tool and the edit tool of the map window: a press picks
// the object under the mouse or grips a handle of the frame (a vertex of a
// selected object), a move shows the drag over the last drawing, a release
// writes the moved, stretched or turned objects (the moved vertex) back.
#include "map/document/MapDocument.h"

namespace {
bool sameObject(const TMapSelItem& a, const TMapSelItem& b) {
    return a.Layer == b.Layer && a.Object == b.Object;
}
} // namespace

void MapDocument::refreshSelectionBoxes() {
    for (TMapSelItem& it : Selection) {
        MapTypes::TShpObject s;
        ReadObjectGeometry(it.Layer, it.Object, s);
        if (!s.Parts.isEmpty())
            it.MinX = s.MinX, it.MinY = s.MinY, it.MaxX = s.MaxX, it.MaxY = s.MaxY;
    }
    View.Extents.Items.clear();
    for (const TMapSelItem& it : Selection)
        View.Extents.Items.append(it);
}

void MapDocument::selectAt(QPoint P, bool Add) {
    const qsizetype before = Selection.size();
    const MapTypes::TMapPoint m = PixelToMap(P);
    TMapSelItem hit;
    PickObject(true, hit, m.X, m.Y);
    qsizetype found = -1;
    for (qsizetype i = 0; hit.Selected && i < Selection.size(); ++i)
        if (sameObject(Selection[i], hit))
            found = i;
    if (Add) {
        if (!hit.Selected)
            return;
        if (found >= 0)
            Selection.remove(found);
        else
            Selection.append(hit);
    } else if (found >= 0) {
        // A press on a selected object switches between stretching and turning.
        View.Extents.Flag = View.Extents.Flag == 0 ? 1 : 0;
        Selection[found].Vertex = hit.Vertex;
        return;
    } else {
        Selection.clear();
        if (hit.Selected)
            Selection.append(hit);
    }
    const uint8_t mode = View.Extents.Flag;
    if (Selection.isEmpty()) {
        View.ResetExtents();
        return;
    }
    refreshSelectionBoxes();
    CalcSelectionFrame();
    View.Extents.Flag = Selection.size() != before ? 0 : mode;
}

int MapDocument::PickCursor(QPoint P) const {
    const uint8_t grip = (Mouse.Shift & Qt::ShiftModifier) ? 0 : HitFrameHandle(P.x(), P.y());
    if (grip == 0 || grip > 9)
        return 20;
    //                           1   2   3   4   5   6   7   8   9
    static const int stretch[9] = {-6, -9, -8, -7, -6, -9, -8, -7, -22};
    static const int turn[9] = {21, 23, 21, 22, 21, 23, 21, 22, 24};
    return View.Extents.Flag == 1 ? turn[grip - 1] : stretch[grip - 1];
}

MapMouseResult MapDocument::selectionDown(MapTool Tool, Qt::MouseButton Button, QPoint P, bool DoubleClick) {
    MapMouseResult r;
    Mouse.Tracking = false;
    Mouse.DownGrip = 0;
    if (Button == Qt::RightButton) {
        r.Cursor = 12;
        return r;
    }
    if (Button != Qt::LeftButton || DoubleClick)
        return r;
    const bool add = Mouse.Shift & Qt::ShiftModifier;
    // The selection tool grips a handle of the frame; the edit tool a
    // vertex of a selected object.
    bool grips = false;
    if (Tool == MapTool::Pick) {
        Mouse.DownGrip = add ? 0 : HitFrameHandle(P.x(), P.y());
        grips = Mouse.DownGrip > 0;
    } else {
        const MapTypes::TMapPoint m = PixelToMap(P);
        TMapSelItem hit;
        PickObject(true, hit, m.X, m.Y);
        for (TMapSelItem& it : Selection)
            if (hit.Selected && hit.OnVertex && sameObject(it, hit)) {
                it.Vertex = hit.Vertex;
                grips = true;
            }
    }
    if (grips) {
        Mouse.Tracking = true;
        DragStart = P;
        return r;
    }
    selectAt(P, add);
    r.Show = Tool == MapTool::Pick ? MapOverlay::Frame : MapOverlay::Vertices;
    return r;
}

MapMouseResult MapDocument::selectionMove(MapTool Tool, Qt::MouseButtons Held, QPoint P) {
    MapMouseResult r;
    const bool left = Held & Qt::LeftButton, right = Held & Qt::RightButton;
    if (right && Mouse.Down) {
        r.Cursor = 12;
        if (P != Mouse.Press) {
            r.Overlay = 1;
            r.Dx = Mouse.Press.x() - P.x();
            r.Dy = Mouse.Press.y() - P.y();
        }
        return r;
    }
    if (left && Mouse.Down && Mouse.Tracking && !Selection.isEmpty()) {
        if (Tool == MapTool::Edit) {
            r.Show = MapOverlay::VertexDrag;
        } else if (View.Extents.Flag == 1 && Mouse.DownGrip == 9) {
            View.Extents.MarkPoint = PixelToMap(P);
            r.Show = MapOverlay::RotationCentre;
        } else {
            r.Show = MapOverlay::Sketch;
        }
        return r;
    }
    r.Cursor = Tool == MapTool::Pick ? PickCursor(P) : 32;
    return r;
}

MapMouseResult MapDocument::selectionUp(MapTool Tool, Qt::MouseButton Button, QPoint P) {
    MapMouseResult r;
    const bool moved = P != Mouse.Press;
    const bool tracking = Mouse.Tracking;
    const uint8_t grip = Mouse.DownGrip;
    Mouse.Down = false;
    Mouse.Tracking = false;
    Mouse.DownGrip = 0;
    const MapOverlay shown = Tool == MapTool::Pick ? MapOverlay::Frame : MapOverlay::Vertices;
    if (Button == Qt::RightButton) {
        r.Overlay = 0;
        if (moved)
            Pan(Mouse.Press, P);
        r.Show = shown;
        return r;
    }
    if (Button != Qt::LeftButton)
        return r;
    r.Show = shown;
    if (!tracking || !moved || Selection.isEmpty())
        return r;
    if (Tool == MapTool::Pick) {
        // A turn's centre dragged is only moved: it stays where it is let go.
        if (View.Extents.Flag == 1 && grip == 9) {
            View.Extents.MarkPoint = PixelToMap(P);
            return r;
        }
        r.Written = TransformSelectedObjects(P.x(), P.y(), grip);
    } else {
        r.Written = MoveSelectedVertex(PixelToMap(P), Mouse.Shift) && !(Mouse.Shift & Qt::AltModifier);
    }
    if (r.Written)
        Redraw();
    return r;
}
