/*
 * Builds lines parallel to a parcel's boundary from a flat point list: an open one between two
 * chosen vertices, and one that goes round a ring. Both first turn the list into ring views and
 * look up the keys there, so neighbours wrap past a ring's closing repeat. The open line offsets
 * each boundary side, joins adjacent offsets at their crossings, ends on the outer sides and is
 * then rid of its loops; the round one computes each vertex from its angle and removes no loops. X
 * runs north and Y east, so positive angles turn clockwise on the map.
 */
#include "geodesy/construction/SecantBuffer.h"

#include "common/VlmFunctionsGeodesy.h"
#include "geometry/SegmentTools.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatement.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace SecantBuffer {
namespace {
using ld = long double;
constexpr ld kPi = std::numbers::pi_v<ld>;
using TransformXY::ContourPoint;
using TransformXY::Ring;

// Where a key stands: its list index, its ring and its place among the
// ring's distinct vertices.
struct Place {
    // All three stay -1 for a key that is not in the list. Ring is set only after Index, so
    // callers need to test Ring alone.
    int Index = -1;
    int Ring = -1;
    int Vertex = -1;
};

// First and Last are inclusive indexes into the point list. Count is the modulus for every wrap
// round the ring and must not be zero; a lone point gives 1.
struct RingView {
    int First = 0;
    int Last = 0;
    int Count = 0; // distinct vertices, without the closing repeat
};

QVector<RingView> ringViews(const Points& points) {
    QVector<RingView> views;
    for (const Ring& r : TransformXY::RingsOf(points)) {
        const ContourPoint& a = points[r.First];
        const ContourPoint& b = points[r.Last];
        // The closing repeat is recognised by equal number and exactly equal X and Y; Z is not
        // compared. A square listed with its repeat as five points and one listed without it as
        // four both get Count 4. A single point is not its own repeat, hence Last > First.
        const bool closed = r.Last > r.First && a.Number == b.Number && a.X == b.X && a.Y == b.Y;
        views.push_back({r.First, r.Last, r.Last - r.First + (closed ? 0 : 1)});
    }
    return views;
}

Place placeOf(const Points& points, const QVector<RingView>& rings, int key) {
    Place p;
    for (int i = 0; i < points.size(); ++i)
        if (points[i].ID_Point == key) {
            // The first match wins should a key occur twice.
            p.Index = i;
            break;
        }
    for (int r = 0; p.Index >= 0 && r < rings.size(); ++r)
        if (p.Index >= rings[r].First && p.Index <= rings[r].Last) {
            p.Ring = r;
            // The closing repeat stands for the ring's first vertex.
            p.Vertex = (p.Index - rings[r].First) % rings[r].Count;
        }
    return p;
}

const ContourPoint& vertex(const Points& points, const RingView& ring, int k) {
    const int n = ring.Count;
    // The remainder of a negative number is negative in C++, so n is added before the second
    // remainder: k = -1 with n = 4 gives -1, then 3, the ring's last vertex.
    return points[ring.First + ((k % n) + n) % n];
}

Point3 point(const ContourPoint& p) {
    return {p.X, p.Y, p.Z};
}

Point3 crossing(int mode, const Point3& a1, const Point3& a2, const Point3& b1, const Point3& b2,
                const Precision::PrecisionSettings& settings, bool* found = nullptr) {
    const Geometry::SegmentCrossing c = Geometry::IntersectSegments(
        mode, a1.X, a1.Y, a1.Z, a2.X, a2.Y, a2.Z, b1.X, b1.Y, b1.Z, b2.X, b2.Y, b2.Z, settings);
    // Only Result 1 counts as found. A caller that passes no flag takes the returned point
    // whatever the result was.
    if (found)
        *found = c.Result == 1;
    return {c.Point.X, c.Point.Y, c.Point.H};
}

Point3 fromLine(const Point3& a, const Point3& b, double angle, double dist) {
    VlmTypes::TCalcPoint r;
    VlmFunctions::PointFromLine(r, a.X, a.Y, a.Z, b.X, b.Y, b.Z, angle, dist);
    return {r.X, r.Y, r.H};
}

// The point dist further from end, away from its neighbour on the line.
Point3 extended(const Point3& end, const Point3& neighbour, double dist) {
    const ld dX = ld(end.X) - neighbour.X, dY = ld(end.Y) - neighbour.Y;
    const ld len = std::hypot(dX, dY);
    // Two coinciding points give no direction, so the end stays where it is instead of being
    // divided by zero.
    if (len == 0)
        return end;
    return {double(end.X + dist * dX / len), double(end.Y + dist * dY / len), end.Z};
}
} // namespace

// The later legs are found through a grid of cells about a leg long, so
// that a long line is not tested leg against leg; only the cells the legs
// pass are kept.
QVector<Point3> CutLoops(const QVector<Point3>& p, const Precision::PrecisionSettings& settings) {
    // The shortest loop needs a leg, one leg between and a crossing leg, which is four points.
    const int n = p.size();
    if (n < 4)
        return p;
    double minX = p[0].X, minY = p[0].Y, length = 0;
    for (int j = 0; j < n; ++j) {
        minX = std::min(minX, p[j].X);
        minY = std::min(minY, p[j].Y);
        if (j + 1 < n)
            length += std::hypot(p[j + 1].X - p[j].X, p[j + 1].Y - p[j].Y);
    }
    // The cell is the mean leg length; the lower bound keeps the division in cellOf valid when all
    // points coincide.
    const double cell = std::max(length / (n - 1), 1e-9);
    const auto cellOf = [&](double v, double origin) { return qint64(std::floor((v - origin) / cell)); };
    // The column fills the upper 32 bits and the row the lower 32. Cells that share a key would
    // only add candidates, since each candidate is still tested by crossing.
    const auto keyOf = [](qint64 cx, qint64 cy) { return (cx << 32) ^ (cy & 0xffffffff); };
    std::unordered_map<qint64, std::vector<int>> cells;
    cells.reserve(size_t(n) * 4);
    // The cells a leg passes: a long leg is taken in pieces no longer than a
    // cell, each piece's extent touching at most four cells.
    const auto eachCell = [&](const Point3& a, const Point3& b, const auto& f) {
        // At least one piece, so that a leg of no length, as left when a cut falls on a leg's end,
        // still visits its cell.
        const int pieces = std::max(1, int(std::ceil(std::hypot(b.X - a.X, b.Y - a.Y) / cell)));
        for (int k = 0; k < pieces; ++k) {
            const double t0 = double(k) / pieces, t1 = double(k + 1) / pieces;
            const double ax = a.X + (b.X - a.X) * t0, ay = a.Y + (b.Y - a.Y) * t0;
            const double bx = a.X + (b.X - a.X) * t1, by = a.Y + (b.Y - a.Y) * t1;
            const qint64 x0 = cellOf(std::min(ax, bx), minX), x1 = cellOf(std::max(ax, bx), minX);
            const qint64 y0 = cellOf(std::min(ay, by), minY), y1 = cellOf(std::max(ay, by), minY);
            for (qint64 cx = x0; cx <= x1; ++cx)
                for (qint64 cy = y0; cy <= y1; ++cy)
                    f(keyOf(cx, cy));
        }
    };
    for (int j = 0; j + 1 < n; ++j)
        eachCell(p[j], p[j + 1], [&](qint64 key) {
            std::vector<int>& legs = cells[key];
            // Legs are entered in rising order, so comparing with the last entry is enough to keep
            // a leg from standing twice in a cell.
            if (legs.empty() || legs.back() != j)
                legs.push_back(j);
        });
    QVector<Point3> out{p[0]};
    Point3 cur = p[0];
    int i = 0;
    std::vector<int> candidates;
    // Invariant: cur lies on leg i and is the last point put out. Both branches raise i, by a cut
    // to j or by one, so the loop ends.
    while (i + 1 < n) {
        const Point3& next = p[i + 1];
        candidates.clear();
        eachCell(cur, next, [&](qint64 key) {
            const auto found = cells.find(key);
            if (found != cells.end())
                for (int j : found->second)
                    if (j >= i + 2)
                        candidates.push_back(j);
        });
        // A leg may come from several cells. Sorting removes the repeats and makes the
        // lowest-numbered crossing leg win, not the one crossed nearest to cur.
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        bool cut = false;
        for (int j : candidates) {
            bool found = false;
            const Point3 x = crossing(1, cur, next, p[j], p[j + 1], settings, &found);
            if (found) {
                out.push_back(x);
                cur = x;
                // The rest of the crossed leg becomes the current leg and is tested in its turn,
                // so further loops are found from there.
                i = j;
                cut = true;
                break;
            }
        }
        if (cut)
            continue;
        // A crossing at the crossed leg's end gives that point once.
        if (out.back().X != next.X || out.back().Y != next.Y)
            out.push_back(next);
        cur = next;
        ++i;
    }
    return out;
}

QString MissingText() {
    return QStringLiteral(
        "Перед расчётом секущей линии необходимо выбрать координаты двух точек и длинну смещения !");
}

Points ReadParcelPoints(DbConnection& connection, int parcel) {
    SqlStatements st(connection);
    // The order matters to the callers: rings are index ranges of this list, and Secant walks it
    // index by index.
    SqlStatement& q =
        st.run(QStringLiteral("SELECT p.{ID_Point}, p.{SortNumber}, p.{Number}, p.{X}, p.{Y}, p.{Z} "
                              "FROM {Polygon} l JOIN {Point} p ON p.{ID_Polygon} = l.{ID_Polygon} "
                              "WHERE l.{ID_Object} = ? ORDER BY p.{ID_Polygon}, p.{SortNumber}"),
               {parcel});
    Points points;
    while (q.next()) {
        ContourPoint p;
        p.ID_Point = q.value(0).toInt();
        p.SortNumber = q.number(1);
        p.Number = q.number(2);
        p.X = q.number(3);
        p.Y = q.number(4);
        p.Z = q.number(5);
        points.push_back(p);
    }
    return points;
}

QVector<Point3> Secant(const Points& points, int first, double firstSort, int second, double secondSort,
                       double w, bool beyond, const Precision::PrecisionSettings& settings) {
    const QVector<RingView> rings = ringViews(points);
    const Place a = placeOf(points, rings, first), b = placeOf(points, rings, second);
    // Two different keys may share a place, but only the same list index is refused here; a chain
    // without sides is refused further down.
    if (a.Ring < 0 || b.Ring < 0 || a.Index == b.Index)
        return {};
    // The sort numbers decide the direction, while the walk itself goes by list index.
    const bool backward = firstSort >= secondSort;
    const int step = backward ? -1 : 1;
    const RingView& ra = rings[a.Ring];
    const RingView& rb = rings[b.Ring];
    // The outer neighbours, one step before the first vertex and one past the second, carry the
    // boundary sides on which the line ends. They wrap within the ring: from the first vertex of a
    // rectangle forward, the one before is its fourth.
    const Point3 before = point(vertex(points, ra, a.Vertex - step));
    const Point3 after = point(vertex(points, rb, b.Vertex + step));

    // The boundary from first to second in the list's order; a repeated
    // place makes no side.
    QVector<Point3> chain;
    for (int i = a.Index; i >= 0 && i < points.size(); i += step) {
        const Point3 v = point(points[i]);
        if (chain.isEmpty() || chain.back().X != v.X || chain.back().Y != v.Y)
            chain.push_back(v);
        if (i == b.Index)
            break;
    }
    const int m = chain.size() - 1; // sides
    if (m < 1)
        return {};
    // Reversing the walk swaps left and right, so the turn changes sign and the offset stays on
    // the same side of the boundary.
    const double turn = backward ? -90 : 90;
    QVector<Point3> starts, ends;
    for (int k = 0; k < m; ++k) {
        // Each side is moved as a whole: (50, 0) to (50, 100) at w = 4 walked forward becomes (46,
        // 0) to (46, 100).
        const Point3 s = fromLine(chain[k], chain[k + 1], turn, w);
        starts.push_back(s);
        ends.push_back(
            {s.X + chain[k + 1].X - chain[k].X, s.Y + chain[k + 1].Y - chain[k].Y, chain[k + 1].Z});
    }
    QVector<Point3> line;
    line.push_back(crossing(3, starts[0], ends[0], before, chain[0], settings));
    for (int k = 1; k < m; ++k)
        line.push_back(crossing(3, starts[k], ends[k], starts[k - 1], ends[k - 1], settings));
    bool early = false;
    if (line.size() >= 2) {
        // If the last offset leg already meets the boundary beyond the second vertex, the line
        // ends there and the last side's offset is dropped. With vertices (50, 0), (50, 100), (60,
        // 105) and (0, 90) after them, the leg along X = 46 meets that boundary at Y = 105 - 14 *
        // 15 / 60 = 101.5.
        const Point3 x = crossing(2, line[line.size() - 2], line.back(), chain[m], after, settings, &early);
        if (early)
            line.back() = x;
    }
    if (!early)
        line.push_back(crossing(3, starts[m - 1], ends[m - 1], chain[m], after, settings));
    if (beyond && line.size() >= 2) {
        line.front() = extended(line.front(), line[1], 10);
        line.back() = extended(line.back(), line[line.size() - 2], 10);
    }
    return CutLoops(line, settings);
}

QVector<Point3> Buffer(const Points& points, int first, int second, double w) {
    const QVector<RingView> rings = ringViews(points);
    const Place a = placeOf(points, rings, first), b = placeOf(points, rings, second);
    if (a.Ring < 0)
        return {};
    const RingView& ring = rings[a.Ring];
    const int n = ring.Count;
    if (n < 2)
        return {};
    // Once round, back to the first vertex, unless the second ends it earlier.
    int steps = n + 1;
    // The number of vertices from first to second, both included, past the ring's end if need be:
    // places 2 to 0 of 4 give (0 - 2 + 4) % 4 + 1 = 3.
    if (b.Ring == a.Ring && b.Vertex != a.Vertex)
        steps = (b.Vertex - a.Vertex + n) % n + 1;
    QVector<Point3> out;
    for (int s = 0; s < steps; ++s) {
        const int k = a.Vertex + s;
        const ContourPoint& v = vertex(points, ring, k);
        const ContourPoint& prev = vertex(points, ring, k - 1);
        const ContourPoint& next = vertex(points, ring, k + 1);
        // A neighbour at the same place gives no direction for a side, so the vertex is left out.
        if ((prev.X == v.X && prev.Y == v.Y) || (next.X == v.X && next.Y == v.Y))
            continue;
        // Directions from north towards east, radians.
        const ld toNext = std::atan2(ld(next.Y) - v.Y, ld(next.X) - v.X);
        const ld toPrev = std::atan2(ld(prev.Y) - v.Y, ld(prev.X) - v.X);
        // The vertex's angle turned clockwise from the next side to the
        // previous one, 0 up to 2π.
        ld angle = std::fmod(toPrev - toNext, 2 * kPi);
        if (angle < 0)
            angle += 2 * kPi;
        // The distance from the vertex to the offset point is w / sin(angle / 2). Near zero the
        // sides fold onto each other and that distance grows without limit, hence the skip.
        const ld half = std::fabs(std::sin(angle / 2));
        if (half < 1e-12L)
            continue;
        // Half the angle from the next side is the bisector; minus π points the opposite way. For
        // a clockwise square at (0, 0) with next (10, 0) and previous (0, 10), the angle is 90°,
        // the direction -135° and, at w = 1, the distance 1.414, giving (-1, -1).
        const ld dir = toNext + angle / 2 - kPi;
        const ld dist = ld(w) / half;
        out.push_back({double(v.X + dist * std::cos(dir)), double(v.Y + dist * std::sin(dir)), v.Z});
    }
    return out;
}
} // namespace SecantBuffer
