// The other parcels' shapes kept by the composition, and the hit test's
// walk over one shape or object.
#include "drawing/NeighbourShapes.h"

#include "drawing/DrawingDocument.h"
#include "geometry/SegmentTools.h"

#include <algorithm>
#include <cmath>

using namespace VlmTypes;

// Copies the row's columns and decodes the geometry if it can. Shape stays empty when the blob is
// null, empty or not accepted for the stated counts; NewCopy then makes no points and Walk returns
// false.
NeighbourShape NeighbourShape::FromRow(int idObject, int objType, double xMin, double yMin, double xMax,
                                       double yMax, qint64 objParts, qint64 objPoints, const QVariant& blob,
                                       const QString& address, double area, double perimetr) {
    NeighbourShape s;
    s.ID_Object = idObject;
    s.ObjType = objType;
    s.ObjXMin = xMin;
    s.ObjYMin = yMin;
    s.ObjXMax = xMax;
    s.ObjYMax = yMax;
    s.ObjParts = objParts;
    s.ObjPoints = objPoints;
    s.Address = address;
    s.Area = area;
    s.Perimetr = perimetr;
    if (!blob.isNull()) {
        const QByteArray bytes = blob.toByteArray();
        // The byte count is checked against the parts and points before decoding, since those
        // numbers come from separate columns.
        if (!bytes.isEmpty() && Geometry::PolygonBlobAccepted(bytes.size(), objParts, objPoints))
            s.Shape = Geometry::DecodePolygonBlob(bytes, objParts, objPoints);
    }
    return s;
}

namespace NeighbourWalk {
bool InExtent(double e, double n, double minE, double minN, double maxE, double maxN, double t) {
    return e >= minE - t && e <= maxE + t && n >= minN - t && n <= maxN + t;
}

// A coordinate of exactly 0 is treated as no coordinate, so a segment from (0, 5) to (10, 5) is
// skipped, as are segments of zero length.
bool SkipSegment(double x1, double y1, double x2, double y2) {
    return x1 == 0 || y1 == 0 || x2 == 0 || y2 == 0 || (x1 == x2 && y1 == y2) || !std::isfinite(x1) ||
           !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2);
}

void RingWalk::segment(int objectIndex, int j, double x1, double y1, double h1, double x2, double y2,
                       double h2, double sx1, double sy1, double sx2, double sy2) {
    const double d1 = std::hypot(E - x1, N - y1), d2 = std::hypot(E - x2, N - y2);
    const double L = std::hypot(x2 - x1, y2 - y1);
    // The point is on the segment when the way through it is hardly longer than the segment. For
    // length 10 and a point 1 away from the middle, both distances are about 5.099 and the excess
    // is 0.198. The negated test also rejects NaN, and a vertex already hit takes precedence.
    if (!(std::fabs(L - (d1 + d2)) < tol.Segment) || hit.OnVertex)
        return;
    const double sL = std::hypot(sx2 - sx1, sy2 - sy1);
    // The found point is placed on the second pair of ends by the share of the way covered: d1 of
    // 2.5 on a length of 10 gives 0.25, and heights 100 and 104 then give 101. Zero length falls
    // back to the first end.
    const double f = sL > 0 ? d1 / sL : 0;
    hit.ObjectIndex = objectIndex;
    hit.VertexIndex = j;
    hit.OnSegment = true;
    hit.OnObject = true;
    hit.PointE = sx1 + (sx2 - sx1) * f;
    hit.PointN = sy1 + (sy2 - sy1) * f;
    pointH = h1 + (h2 - h1) * f;
}

// A later vertex within tolerance replaces an earlier one, so where a ring's last point repeats
// its first, the last index is reported.
void RingWalk::vertex(int objectIndex, int j, double x, double y) {
    if (std::hypot(E - x, N - y) <= tol.Vertex) {
        hit.ObjectIndex = objectIndex;
        hit.VertexIndex = j;
        hit.OnVertex = true;
        hit.OnObject = true;
    }
}

void RingWalk::crossings(double minE, double maxE, double x1, double y1, double x2, double y2) {
    // A segment wholly north or south of the ray meets neither ray; the
    // margin covers the rounding of the crossing point.
    constexpr double margin = 0.01;
    if (std::min(y1, y2) > N + margin || std::max(y1, y2) < N - margin)
        return;
    auto crosses = [&](double toE) {
        return Geometry::IntersectSegments(2, E, N, 0, toE, N, 0, x1, y1, 0, x2, y2, 0, tol.Precision)
                   .Result == 1;
    };
    // Each ray ends 1000 beyond the extent and thus outside the ring, which is what lets an odd
    // number of crossings mean inside.
    left += crosses(minE - 1000);
    right += crosses(maxE + 1000);
}

// An odd count on either side is enough: 1 and 1 is inside, 2 and 0 is not. A hit on a vertex or
// segment is more precise and is not replaced.
bool RingWalk::inside() const {
    return (left % 2 == 1 || right % 2 == 1) && !hit.OnVertex && !hit.OnSegment;
}

// The points are only sized here; Walk fills in their coordinates. Center is the middle of the
// extent, not the centroid of the shape.
TArrPoly NewCopy(const NeighbourShape& row) {
    TArrPoly copy;
    copy.Name = row.Address.left(255);
    copy.ID = row.ID_Object;
    copy.LayerKind = LayerNeighbour;
    copy.ObjectKind = ObjectPolygon;
    copy.Area = row.Area;
    copy.Perimeter = row.Perimetr;
    copy.Min = TCorner{row.ObjXMin, row.ObjYMin, 0, 0, 0};
    copy.Max = TCorner{row.ObjXMax, row.ObjYMax, 0, 0, 0};
    copy.Center = TCorner{(row.ObjXMin + row.ObjXMax) / 2, (row.ObjYMin + row.ObjYMax) / 2, 0, 0, 0};
    if (row.Shape)
        copy.Points.resize(qsizetype(row.Shape->Points.size()));
    return copy;
}

// The result tells whether the shape was walked, not whether it was hit: true comes back even if
// the point lies near no edge and in no ring. The finding itself is in hit and pointH.
bool Walk(const NeighbourShape& row, double E, double N, const HitTolerances& tol, int copyIndex,
          TArrPoly& copy, TSelObjectItem& hit, double& pointH) {
    if (!InExtent(E, N, row.ObjXMin, row.ObjYMin, row.ObjXMax, row.ObjYMax, tol.Extent))
        return false;
    if ((row.ObjType != 3 && row.ObjType != 5) || !row.Shape)
        return false;
    const auto& pts = row.Shape->Points;
    const auto& parts = row.Shape->Parts;
    if (copy.Points.size() != qsizetype(pts.size()))
        copy.Points.resize(qsizetype(pts.size()));
    for (size_t k = 0; k < parts.size(); ++k) {
        const size_t start = size_t(std::max(0, parts[k]));
        // A ring ends where the next part starts, the last one at the end of the points: parts 0
        // and 5 of 9 points give 0 to 4 and 5 to 8. Empty or overrunning rings are skipped.
        const size_t end = k + 1 < parts.size() ? size_t(std::max(0, parts[k + 1])) : pts.size();
        if (start >= end || end > pts.size())
            continue;
        RingWalk w{tol, E, N, hit, pointH};
        for (size_t j = start; j < end; ++j) {
            TArrPoint& v = copy.Points[qsizetype(j)];
            // The axes change places: the shape's X is east, while the copy keeps east in Y.
            v.Y = pts[j].X;
            v.X = pts[j].Y;
            // Numbering restarts in each ring and the closing point takes the first one's number,
            // so five points get 1, 2, 3, 4, 1.
            v.Number = j + 1 == end && end - start > 1 ? 1 : double(j - start + 1);
        }
        for (size_t j = start; j < end; ++j) {
            if (j + 1 < end) {
                const auto& a = pts[j];
                const auto& b = pts[j + 1];
                // Skipped segments take part in neither the ray count nor the edge test, but their
                // end points are still tested as vertices below if finite.
                if (!SkipSegment(a.X, a.Y, b.X, b.Y)) {
                    w.crossings(row.ObjXMin, row.ObjXMax, a.X, a.Y, b.X, b.Y);
                    w.segment(copyIndex, int(j), a.X, a.Y, 0, b.X, b.Y, 0, a.X, a.Y, b.X, b.Y);
                }
            }
            if (std::isfinite(pts[j].X) && std::isfinite(pts[j].Y))
                w.vertex(copyIndex, int(j), pts[j].X, pts[j].Y);
        }
        // Judged per ring, after all its edges and vertices, because a vertex or segment hit must
        // be known first.
        if (w.inside()) {
            hit.ObjectIndex = copyIndex;
            hit.OnObject = true;
        }
    }
    return true;
}
} // namespace NeighbourWalk
