// The selection frame of the map window and the edits made through it:
// which handle lies under the mouse, the transformation of a point by a
// handle's drag, and the stretched, moved, rotated or vertex-edited objects
// written back to their layer.
#include "map/document/MapDocument.h"
#include "map/document/MapRounding.h"

#include "common/MapFunctionsText.h"
#include "common/ShapeFile.h"
#include "common/VlmFunctionsText.h"
#include "platform/dialogs/Prompt.h"
#include "platform/picture/Canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
using MapRounding::roundInt;

// Applied to TransformPoint's map output only; its canvas output gets whole units from
// MapToScreen.
double round3(double v) {
    return MapFunctions::RoundVariant(v, 1, 0, false).toDouble();
}

// Handles run round the frame from 1 at the lower left: 2 left, 3 upper left, 4 top, 5 upper
// right, 6 right, 7 lower right, 8 bottom. A corner answers true to one horizontal and one
// vertical test, a side handle to one test, and 9, the move handle, to none.
bool leftMoves(uint8_t h) {
    return h == 1 || h == 2 || h == 3;
}
bool rightMoves(uint8_t h) {
    return h == 5 || h == 6 || h == 7;
}
bool bottomMoves(uint8_t h) {
    return h == 1 || h == 7 || h == 8;
}
bool topMoves(uint8_t h) {
    return h == 3 || h == 4 || h == 5;
}

// The box of an object's points, built anew from its first point on: a
// coordinate of 0 is a coordinate like any other.
class PointBox {
public:
    // The object's old box is wiped as soon as this is made, so anything still needing that box
    // must be computed first. Only a reference is kept: the shape has to outlive the PointBox.
    explicit PointBox(MapTypes::TShpObject& s) : m_s(s) { m_s.MinX = m_s.MinY = m_s.MaxX = m_s.MaxY = 0; }
    void add(double x, double y) {
        // The first point sets all four bounds. Without the flag the zeros from the constructor
        // would count as a point and stretch the box to the origin.
        if (!m_any) {
            m_s.MinX = m_s.MaxX = x;
            m_s.MinY = m_s.MaxY = y;
            m_any = true;
            return;
        }
        m_s.MinX = std::min(m_s.MinX, x);
        m_s.MinY = std::min(m_s.MinY, y);
        m_s.MaxX = std::max(m_s.MaxX, x);
        m_s.MaxY = std::max(m_s.MaxY, y);
    }

private:
    MapTypes::TShpObject& m_s;
    bool m_any = false;
};
} // namespace

// Takes the mouse position in window pixels and returns the handle number 1 to 9, or 0 when
// nothing is selected or hit. Extents.Flag picks the test: 0 for the stretching frame, 1 for the
// rotating one. The frame must have been set by CalcSelectionFrame beforehand.
uint8_t MapDocument::HitFrameHandle(int X, int Y) const {
    if (Selection.isEmpty())
        return 0;
    // Pixels go to canvas units of 0.01 mm, where y points up, hence the minus: at 26.5 units per
    // pixel, pixel (10, 20) becomes (265, -530).
    const int x = roundInt(X * View.UnitsPerPixelX), y = roundInt(-Y * View.UnitsPerPixelY);
    const MapTypes::TSelObjects& e = View.Extents;
    const QPoint mn = View.MapToScreen(e.MinPoint.X, e.MinPoint.Y);
    const QPoint mx = View.MapToScreen(e.MaxPoint.X, e.MaxPoint.Y);
    const QPoint mid((mn.x() + mx.x()) / 2, (mn.y() + mx.y()) / 2);
    const QPoint centre = View.MapToScreen(e.MinPoint.X + (e.MaxPoint.X - e.MinPoint.X) / 2,
                                           e.MinPoint.Y + (e.MaxPoint.Y - e.MinPoint.Y) / 2);
    // In handle order 1, 8, 7, 6, 5, 4, 3, 2, 9.
    const uint8_t order[9] = {1, 8, 7, 6, 5, 4, 3, 2, 9};
    // Pairs with order[] index by index, so the two lists must be changed together. mn is the
    // lower left corner and mx the upper right one, as canvas y grows upwards.
    const QPoint points[9] = {mn,    QPoint(mid.x(), mn.y()), QPoint(mx.x(), mn.y()), QPoint(mx.x(), mid.y()),
                              mx,    QPoint(mid.x(), mx.y()), QPoint(mn.x(), mx.y()), QPoint(mn.x(), mid.y()),
                              centre};
    auto within = [x, y](int x1, int x2, int y1, int y2) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; };
    uint8_t hit = 0;
    if (e.Flag == 0) {
        // The scan goes on after a match, so the last one wins: on a frame shrunk to a point all
        // nine squares coincide and the result is 9. Each square reaches 100 units, 1 mm, to
        // either side.
        for (int i = 0; i < 9; ++i)
            if (within(points[i].x() - 100, points[i].x() + 100, points[i].y() - 100, points[i].y() + 100))
                hit = order[i];
    } else if (e.Flag == 1) {
        // In rotation mode handle 9 sits on the rotation centre, MarkPoint, which need not be the
        // middle of the frame.
        const QPoint rc = View.MapToScreen(e.MarkPoint.X, e.MarkPoint.Y);
        for (int i = 0; i < 9; ++i) {
            const QPoint p = i == 8 ? rc : points[i];
            bool in = false;
            switch (order[i]) {
            // For handle 1 at (1000, -5000) this accepts x from 1000 to 1450 and y from -5000 to
            // -4550. The signs in the other corners differ so that each square still points
            // inwards.
            case 1: // squares of 450 inside the frame from each corner
                in = within(p.x(), p.x() + 450, p.y(), p.y() + 450);
                break;
            case 7:
                in = within(p.x() - 450, p.x(), p.y(), p.y() + 450);
                break;
            case 5:
                in = within(p.x() - 450, p.x(), p.y() - 450, p.y());
                break;
            case 3:
                in = within(p.x(), p.x() + 450, p.y() - 450, p.y());
                break;
            default:
                in = within(p.x() - 210, p.x() + 210, p.y() - 210, p.y() + 210);
                break;
            }
            if (in)
                hit = order[i];
        }
    }
    return hit;
}

// Carries one point through the drag from the press (DownX, DownY) to the cursor, both in window
// pixels. ScreenIn and ScreenOut set to 1 mean that the point comes in, or goes out, in canvas
// units instead of map coordinates. The cursor and the point are passed y first. A handle outside
// 1 to 9 leaves the point where it was.
void MapDocument::TransformPoint(int DownX, int DownY, MapTypes::TMapPoint& Out, int RotateMode,
                                 int ScreenOut, int ScreenIn, uint8_t Handle, int CurY, int CurX, double Y,
                                 double X) const {
    const MapTypes::TMapPoint S =
        View.ScreenToMap(roundInt(DownX * View.UnitsPerPixelX), roundInt(-DownY * View.UnitsPerPixelY));
    const MapTypes::TMapPoint C =
        View.ScreenToMap(roundInt(CurX * View.UnitsPerPixelX), roundInt(-CurY * View.UnitsPerPixelY));
    // Press minus cursor, the reverse of the movement: dragging 50 to the east gives dE = -50.
    // That is why the formulas below subtract dE and dN to move something along with the mouse.
    const double dE = S.X - C.X, dN = S.Y - C.Y;
    if (ScreenIn == 1) {
        const MapTypes::TMapPoint m = View.ScreenToMap(X, Y);
        X = m.X, Y = m.Y;
    }
    const MapTypes::TSelObjects& e = View.Extents;
    const double MinX = e.MinPoint.X, MinY = e.MinPoint.Y, MaxX = e.MaxPoint.X, MaxY = e.MaxPoint.Y;
    // Tested before the mode, so handle 9 shifts the point whether the frame is stretching or
    // rotating.
    if (Handle == 9) {
        X -= dE, Y -= dN;
    } else if (RotateMode == 0 && Handle >= 1 && Handle <= 8) {
        // The edge opposite the handle stays put and distances from it are scaled by new width
        // over old. With MinX 100, MaxX 300 and the right edge dragged 50 east, the factor is 250
        // / 200 = 1.25 and X = 200 goes to 225. A corner scales both axes independently; dragging
        // past the fixed edge makes the factor negative and mirrors the point. An axis without
        // extent is skipped, as it would divide by zero.
        const double w = MaxX - MinX, h = MaxY - MinY;
        if (w != 0 && leftMoves(Handle))
            X = MaxX - (MaxX - X) * ((MaxX - (MinX - dE)) / w);
        if (w != 0 && rightMoves(Handle))
            X = MinX - (MinX - X) * ((MaxX - dE - MinX) / w);
        if (h != 0 && bottomMoves(Handle))
            Y = MaxY - (MaxY - Y) * ((MaxY - (MinY - dN)) / h);
        if (h != 0 && topMoves(Handle))
            Y = MinY - (MinY - Y) * ((MaxY - dN - MinY) / h);
    } else if (RotateMode == 1 && Handle >= 1 && Handle <= 8) {
        // The turn that carries the ray towards the press onto the ray
        // towards the cursor, about the rotation centre.
        const double cx = e.MarkPoint.X, cy = e.MarkPoint.Y;
        // Degrees, counterclockwise positive: a press due east of the centre and a cursor due
        // north of it give 90. Which of the handles 1 to 8 was taken makes no difference here.
        const double angle = (std::atan2(C.Y - cy, C.X - cx) - std::atan2(S.Y - cy, S.X - cx)) * 180.0 /
                             3.14159265358979323846;
        const MapTypes::TMapPoint r = MapVlmView::RotatePoint(cx, cy, 0, X, Y, 0, 0, 0, 0, angle);
        X = r.X, Y = r.Y;
    }
    if (ScreenOut == 1) {
        const QPoint p = View.MapToScreen(X, Y);
        Out = MapTypes::TMapPoint{double(p.x()), double(p.y()), 0};
    } else {
        Out = MapTypes::TMapPoint{round3(X), round3(Y), 0};
    }
}

// Sets the frame that HitFrameHandle and TransformPoint work from. It reads the boxes stored in
// the items, not the geometry, so those have to be up to date first.
void MapDocument::CalcSelectionFrame() {
    // The common box of the items' boxes, from the first item on.
    MapTypes::TMapBox frame;
    for (qsizetype i = 0; i < Selection.size(); ++i) {
        const TMapSelItem& it = Selection[i];
        if (i == 0) {
            frame = MapTypes::TMapBox{it.MinX, it.MinY, it.MaxX, it.MaxY};
            continue;
        }
        frame.MinX = std::min(frame.MinX, it.MinX);
        frame.MinY = std::min(frame.MinY, it.MinY);
        frame.MaxX = std::max(frame.MaxX, it.MaxX);
        frame.MaxY = std::max(frame.MaxY, it.MaxY);
    }
    MapTypes::TSelObjects& e = View.Extents;
    e.MinPoint = MapTypes::TMapPoint{frame.MinX, frame.MinY, 0};
    e.MaxPoint = MapTypes::TMapPoint{frame.MaxX, frame.MaxY, 0};
    e.CentrePoint = MapTypes::TMapPoint{frame.MinX + (frame.MaxX - frame.MinX) / 2,
                                        frame.MinY + (frame.MaxY - frame.MinY) / 2, 0};
    // The rotation centre goes back to the middle of the frame, so one placed elsewhere is lost
    // with each call.
    e.MarkPoint = e.CentrePoint;
}

namespace {
// The changed object of the item written back: the item takes the
// object's new box, and the object's parts are emptied again.
void writeBackItem(MapDocument& doc, int layer, TMapSelItem& it) {
    // The mark is set before the write and taken off only after it succeeds. When
    // WriteObjectGeometry returns false, this function leaves the item's box, the mark and the
    // loaded parts as they are.
    doc.View.Project.Layers[layer].Objects[it.Object].Changed = 1;
    if (!doc.WriteObjectGeometry(layer, it.Object))
        return;
    // Looked up after the write, so that no reference to the object is held across that call.
    MapTypes::TMapObject& o = doc.View.Project.Layers[layer].Objects[it.Object];
    it.MinX = o.Shape.MinX, it.MinY = o.Shape.MinY, it.MaxX = o.Shape.MaxX, it.MaxY = o.Shape.MaxY;
    o.Shape.Parts.clear();
    o.Changed = 0;
}

// The selection items of the view follow the window's selection.
void syncItems(MapVlmView& view, const QVector<TMapSelItem>& selection) {
    // The view holds its own copies, rebuilt whole here; a change to the selection's boxes or
    // indices does not reach them until this runs.
    view.Extents.Items.clear();
    for (const TMapSelItem& it : selection)
        view.Extents.Items.append(it);
}
} // namespace

// Applies the finished drag from DragStart to the cursor pixel (X, Y) to the selected objects of
// the active layer. False means that nothing was touched: no active layer, not editable, or a
// stretch the frame cannot take. True does not promise that an object was changed, as items can
// still be skipped below.
bool MapDocument::TransformSelectedObjects(int X, int Y, uint8_t Handle) {
    const int active = ActiveLayer();
    if (active < 0 || !ActiveEditable())
        return false;
    const MapTypes::TSelObjects& e = View.Extents;
    // Checked before any object is read, because TransformPoint would silently leave the flat axis
    // alone. Corner handles are refused too, since they move both axes; moving by handle 9 and
    // rotating need no extent and pass.
    if (e.Flag == 0) {
        const bool noWidth = e.MaxPoint.X == e.MinPoint.X, noHeight = e.MaxPoint.Y == e.MinPoint.Y;
        if (noWidth && (leftMoves(Handle) || rightMoves(Handle))) {
            Prompt::error(
                QStringLiteral("Рамка выбранных объектов не имеет ширины: растянуть её по горизонтали "
                               "нельзя !"));
            return false;
        }
        if (noHeight && (bottomMoves(Handle) || topMoves(Handle))) {
            Prompt::error(
                QStringLiteral("Рамка выбранных объектов не имеет высоты: растянуть её по вертикали "
                               "нельзя !"));
            return false;
        }
    }
    MapTypes::TMapLayer& l = View.Project.Layers[active];
    for (TMapSelItem& it : Selection) {
        // The index can be stale: drawDatabaseLayer refills Objects, and an item whose key is not
        // among the new rows keeps its old number, which may lie past the end.
        if (it.Layer != active || it.Object < 0 || it.Object >= l.Objects.size())
            continue;
        MapTypes::TShpObject& s = l.Objects[it.Object].Shape;
        ReadObjectGeometry(active, it.Object, s);
        if (s.Parts.isEmpty())
            continue;
        // The points are enough to rebuild the box, so the old one may be wiped here; the stretch
        // is measured on the frame in Extents, not on this box.
        PointBox box(s);
        for (MapTypes::TShpParts& part : s.Parts)
            for (MapTypes::TShpPoint& p : part.Points) {
                MapTypes::TMapPoint out;
                // Map coordinates in and out. The cursor and the point go in y first, as
                // TransformPoint declares them; swapping them would still compile.
                TransformPoint(DragStart.x(), DragStart.y(), out, e.Flag, 0, 0, Handle, Y, X, p.Y, p.X);
                p.X = out.X, p.Y = out.Y;
                // Added after the rounding, so the box matches the coordinates that are written.
                box.add(p.X, p.Y);
            }
        View.Extents.MarkPoint =
            MapTypes::TMapPoint{s.MinX + (s.MaxX - s.MinX) / 2, s.MinY + (s.MaxY - s.MinY) / 2, 0};
        writeBackItem(*this, active, it);
    }
    syncItems(View, Selection);
    View.CalcFullExtent();
    return true;
}

// Puts the selected vertex of each item in the active layer at the map position Point, or with
// Ctrl on an image layer changes the image position tied to that vertex. The result says whether
// the active layer had a valid item, not whether a write succeeded.
bool MapDocument::MoveSelectedVertex(const MapTypes::TMapPoint& Point, Qt::KeyboardModifiers Shift) {
    bool result = false;
    const int active = ActiveLayer();
    if (active < 0 || !ActiveEditable())
        return false;
    for (TMapSelItem& it : Selection) {
        MapTypes::TMapLayer& l = View.Project.Layers[active];
        if (it.Layer != active || it.Object < 0 || it.Object >= l.Objects.size())
            continue;
        result = true;
        // With Alt held the item still counts for the result, but its geometry is neither read nor
        // written.
        if (Shift & Qt::AltModifier)
            continue;
        MapTypes::TShpObject& s = l.Objects[it.Object].Shape;
        ReadObjectGeometry(active, it.Object, s);
        // Without parts there is nothing to move, and going on would write an empty object back.
        if (s.Parts.isEmpty())
            continue;
        if ((Shift & Qt::ControlModifier) && l.ObjType == 6) {
            QVector<MapTypes::TShpPoint>& entries = s.Parts.first().Points;
            // Point's place within the object's box becomes a place in the image, counted from the
            // left and from the top. With ImageValue1 = 800 and a box from 100 to 300, Point.X =
            // 150 gives 800 * 50 / 200 = 200. A flat box is left out to avoid dividing by zero.
            if (it.Vertex >= 0 && it.Vertex < entries.size() && s.MaxX != s.MinX && s.MaxY != s.MinY) {
                entries[it.Vertex].Z = roundInt(s.ImageValue1 * (Point.X - s.MinX) / (s.MaxX - s.MinX));
                entries[it.Vertex].Spare[0] =
                    roundInt(s.ImageValue2 * (s.MaxY - Point.Y) / (s.MaxY - s.MinY));
            }
        } else {
            // Made only in this branch: the one above divides by the old box, and writeBackItem
            // then hands that box on to the item.
            PointBox box(s);
            const bool rings = s.ShapeType == 5 || s.ShapeType == 15 || s.ShapeType == 25;
            int count = 0;
            for (MapTypes::TShpParts& part : s.Parts) {
                QVector<MapTypes::TShpPoint>& pts = part.Points;
                // Vertex numbers run on through all parts. With parts of 5 and 4 points the second
                // covers 5 to 8, so in a closed ring choosing 8 moves 5 as well.
                const int first = count, last = count + int(pts.size()) - 1;
                // A ring's first and last vertex are one point: both move.
                const bool closed =
                    rings && pts.size() > 2 && pts.first().X == pts.last().X && pts.first().Y == pts.last().Y;
                // Settled before the loop moves anything: once the first vertex has its new place,
                // comparing it with the last would no longer show a closed ring.
                const bool end = closed && (it.Vertex == first || it.Vertex == last);
                for (int i = 0; i < pts.size(); ++i, ++count) {
                    MapTypes::TShpPoint& p = pts[i];
                    if (count == it.Vertex || (end && (count == first || count == last)))
                        p.X = Point.X, p.Y = Point.Y;
                    box.add(p.X, p.Y);
                }
            }
            View.Extents.MarkPoint =
                MapTypes::TMapPoint{s.MinX + (s.MaxX - s.MinX) / 2, s.MinY + (s.MaxY - s.MinY) / 2, 0};
        }
        writeBackItem(*this, active, it);
    }
    syncItems(View, Selection);
    return result;
}

namespace {
// A square of n pixels around a logical point.
void square(Canvas& c, const MapVlmView& v, QPoint p, int n) {
    // n pixels to each side, so the square is 2n wide. The pixel size is rounded before
    // multiplying: 26.46 units and n = 3 give 78, not 79.
    const int fx = roundInt(v.UnitsPerPixelX) * n, fy = roundInt(v.UnitsPerPixelY) * n;
    c.rectangle(p.x() - fx, p.y() - fy, p.x() + fx, p.y() + fy);
}

// The white filling lets a vertex square cover the end of the segment drawn just before it. The
// pen's width is not set here and stays as the caller left it.
void bluePen(Canvas& c) {
    c.pen.color = Qt::blue;
    c.pen.mode = Gdi::R2_COPYPEN;
    c.pen.style = Gdi::PS_SOLID;
    c.brush.style = Gdi::BS_SOLID;
    c.brush.color = Qt::white;
}
} // namespace

// Previews a vertex drag without changing any object: geometry is read into a local shape and
// Point stands in for the dragged vertex while drawing. The returned text is filled only for an
// image with Ctrl held; a later item of another kind clears it again.
QString MapDocument::DrawVertexDrag(Canvas& canvas, const MapTypes::TMapPoint& Point,
                                    Qt::KeyboardModifiers Shift) {
    QString status;
    const QPoint P = View.MapToScreen(Point.X, Point.Y);
    bluePen(canvas);
    MapTypes::TMapFont font;
    font.FontName = QStringLiteral("Arial");
    font.FontSize = 8;
    font.Charset = Gdi::RUSSIAN_CHARSET;
    const int D = roundInt(Denominator());
    for (const TMapSelItem& it : Selection) {
        if (it.Layer < 0 || it.Layer >= View.Project.Layers.size() || (Shift & Qt::AltModifier))
            continue;
        MapTypes::TShpObject s;
        ReadObjectGeometry(it.Layer, it.Object, s);
        const ShapeFile::Kind kind = ShapeFile::KindOf(s.ShapeType);
        if ((Shift & Qt::ControlModifier) && kind == ShapeFile::Kind::Image) {
            canvas.pen.width = 1;
            canvas.moveTo(P.x() - 500, P.y());
            canvas.lineTo(P.x() + 500, P.y());
            canvas.moveTo(P.x(), P.y() - 500);
            canvas.lineTo(P.x(), P.y() + 500);
            // The same formula as in MoveSelectedVertex, so the text shows the values a drop at
            // this position would give.
            if (s.MaxX != s.MinX && s.MaxY != s.MinY)
                status = QStringLiteral("X= ") +
                         QString::number(roundInt(s.ImageValue1 * (Point.X - s.MinX) / (s.MaxX - s.MinX))) +
                         QStringLiteral(" ") + QStringLiteral("Y= ") +
                         QString::number(roundInt(s.ImageValue2 * (s.MaxY - Point.Y) / (s.MaxY - s.MinY)));
            continue;
        }
        status.clear();
        if (kind != ShapeFile::Kind::Poly) {
            if (kind != ShapeFile::Kind::Other)
                square(canvas, View, P, 3);
            continue;
        }
        int count = 0;
        for (const MapTypes::TShpParts& part : s.Parts) {
            QPoint prev;
            MapTypes::TMapPoint prevMap;
            for (int i = 0; i < part.Points.size(); ++i, ++count) {
                const bool dragged = count == it.Vertex;
                const MapTypes::TMapPoint m =
                    dragged ? Point : MapTypes::TMapPoint{part.Points[i].X, part.Points[i].Y, 0};
                const QPoint q = View.MapToScreen(m.X, m.Y);
                if (i > 0) {
                    canvas.moveTo(prev);
                    canvas.lineTo(q);
                    // The label lies along the segment at its middle, turned to stay readable. Its
                    // length comes from the map points, as the canvas points are already rounded.
                    // The brush is hollow for the label only; the vertex squares need it solid
                    // again.
                    font.TextRotate = RulerLabelAngle(prev, q);
                    canvas.brush.style = Gdi::BS_CLEAR;
                    View.DrawLabelText(canvas, (prev.x() + q.x()) / 2, (prev.y() + q.y()) / 2, D, font,
                                       TwoDecimals(std::hypot(m.X - prevMap.X, m.Y - prevMap.Y)));
                    canvas.brush.style = Gdi::BS_SOLID;
                }
                if (dragged)
                    square(canvas, View, q, 3);
                else if (i == 0)
                    canvas.rectangle(q.x() - 60, q.y() - 60, q.x() + 60, q.y() + 60);
                else
                    square(canvas, View, q, 2);
                prev = q;
                prevMap = m;
            }
        }
    }
    return status;
}

// More than drawing: it also refreshes the items' boxes from the geometry and then the view's
// copies and the frame. Handles tested afterwards therefore match the objects as they are now.
void MapDocument::DrawSelectionVertices(Canvas& canvas) {
    bluePen(canvas);
    const int fx = roundInt(View.UnitsPerPixelX), fy = roundInt(View.UnitsPerPixelY);
    for (TMapSelItem& it : Selection) {
        MapTypes::TShpObject s;
        ReadObjectGeometry(it.Layer, it.Object, s);
        // An object that yields no parts keeps the box its item already had.
        if (!s.Parts.isEmpty())
            it.MinX = s.MinX, it.MinY = s.MinY, it.MaxX = s.MaxX, it.MaxY = s.MaxY;
        int count = 0;
        for (const MapTypes::TShpParts& part : s.Parts) {
            QPoint prev;
            for (int i = 0; i < part.Points.size(); ++i, ++count) {
                const QPoint q = View.MapToScreen(part.Points[i].X, part.Points[i].Y);
                if (i > 0) {
                    canvas.moveTo(prev);
                    canvas.lineTo(q);
                }
                if (count == it.Vertex)
                    square(canvas, View, q, 3);
                else if (i == 0)
                    canvas.rectangle(q.x() - 2 * fx, q.y() - 60, q.x() + 2 * fx, q.y() + 2 * fy);
                else
                    square(canvas, View, q, 2);
                prev = q;
            }
        }
    }
    syncItems(View, Selection);
    // Has to follow the loop, since it joins the boxes refreshed there.
    CalcSelectionFrame();
}

// Shows the selected objects as the drag would leave them, writing nothing. The view filter is off
// because an object lying outside the window may be dragged into it.
void MapDocument::DrawTransformSketch(Canvas& canvas, int X, int Y, uint8_t Handle) {
    const uint8_t mode = View.Extents.Flag;
    drawSelectedObjects(
        canvas,
        [&](double x, double y) {
            const QPoint l = View.MapToScreen(x, y);
            MapTypes::TMapPoint out;
            // Canvas units in and out, with the point y first. TransformPoint turns the point back
            // into map coordinates for the calculation, so the sketch follows the same formulas as
            // TransformSelectedObjects.
            TransformPoint(DragStart.x(), DragStart.y(), out, mode, 1, 1, Handle, Y, X, l.y(), l.x());
            return QPoint(roundInt(out.X), roundInt(out.Y));
        },
        false);
}

// Draws the selection with Place deciding where each map point lands on the canvas. With InView
// set, items whose stored box misses the window are passed over before their geometry is read.
void MapDocument::drawSelectedObjects(Canvas& canvas, const std::function<QPoint(double X, double Y)>& Place,
                                      bool InView) {
    const MapTypes::TMapBox view = ViewWindow();
    for (const TMapSelItem& it : Selection) {
        if (InView &&
            (it.MaxX < view.MinX || it.MinX > view.MaxX || it.MaxY < view.MinY || it.MinY > view.MaxY))
            continue;
        MapTypes::TShpObject s;
        ReadObjectGeometry(it.Layer, it.Object, s);
        if (s.Parts.isEmpty() || s.Parts.first().Points.isEmpty())
            continue;
        const MapTypes::TShpPoint& first = s.Parts.first().Points.first();
        const QPoint f = View.MapToScreen(first.X, first.Y);
        // The small black square marks the first vertex at its stored position, through
        // MapToScreen rather than Place, so it stays behind while a sketch moves. Pen and brush
        // are set anew for each item because the drawing below changes both.
        canvas.pen = CanvasPen{Qt::black, Gdi::PS_SOLID, 0, Gdi::R2_COPYPEN};
        canvas.brush.style = Gdi::BS_CLEAR;
        canvas.rectangle(f.x() - 50, f.y() - 50, f.x() + 50, f.y() + 50);
        canvas.pen = CanvasPen{Qt::blue, Gdi::PS_SOLID, 50, Gdi::R2_XORPEN};
        const ShapeFile::Kind kind = ShapeFile::KindOf(s.ShapeType);
        for (const MapTypes::TShpParts& part : s.Parts) {
            QPolygon poly, marks;
            for (const MapTypes::TShpPoint& p : part.Points) {
                // poly follows Place while marks keeps the stored positions; only the point case
                // uses marks.
                poly.append(Place(p.X, p.Y));
                marks.append(View.MapToScreen(p.X, p.Y));
            }
            switch (kind) {
            case ShapeFile::Kind::Poly:
                if (s.ShapeType == 5 || s.ShapeType == 15 || s.ShapeType == 25) {
                    // Each part is filled as a polygon of its own, and the brush is made hollow
                    // again before the next shape.
                    canvas.brush = CanvasBrush{Qt::blue, Gdi::BS_SOLID};
                    canvas.polygon(poly);
                    canvas.brush.style = Gdi::BS_CLEAR;
                } else {
                    canvas.polyline(poly);
                }
                break;
            case ShapeFile::Kind::Point:
                for (const QPoint& p : poly)
                    canvas.ellipse(p.x() - 2, p.y() - 2, p.x() + 2, p.y() + 2);
                View.DrawVertexMarks(canvas, marks);
                break;
            case ShapeFile::Kind::Image: {
                for (const QPoint& p : poly) {
                    canvas.moveTo(p.x() - 500, p.y());
                    canvas.lineTo(p.x() + 500, p.y());
                    canvas.moveTo(p.x(), p.y() - 500);
                    canvas.lineTo(p.x(), p.y() + 500);
                }
                // The corners go through Place one by one, so a rotated image shows a turned
                // outline instead of a new upright box. The first corner is repeated because a
                // polyline does not close itself.
                canvas.polyline(QPolygon{Place(s.MinX, s.MinY), Place(s.MinX, s.MaxY), Place(s.MaxX, s.MaxY),
                                         Place(s.MaxX, s.MinY), Place(s.MinX, s.MinY)});
                break;
            }
            case ShapeFile::Kind::Other:
                break;
            }
        }
    }
}
