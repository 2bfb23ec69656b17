/*
 * Computes plane geometry on plain point lists and keeps no state between calls; X runs north and
 * Y east. A split walks the polygon, tags each point with a part number, groups the points by part
 * and then measures and assigns each part. Merging and subtraction need all objects turned into
 * rings first, because the unique point numbers given there are what links shared vertices.
 * Matching then records links and counts in the rings themselves, and one ring's free points are
 * spliced into the other. Buffers, intersections and evenly spaced points are independent
 * calculations, though splitting and intersections share the same checked segment crossing.
 */
#include "drawing/PolygonOperations.h"

#include "common/VlmFunctionsGeodesy.h"
#include "geometry/GeometryRounding.h"
#include "geometry/SegmentTools.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace VlmTypes;

namespace PolygonOperations {

namespace {
// Distance of p from the line through a and b (from a when they coincide).
double lineDistance(double px, double py, const OpPoint& a, const OpPoint& b) {
    // The cross product divided by the length gives the perpendicular distance. For a = (0, 0), b
    // = (10, 0) and p = (5, 3) it is |10 * 3 - 0 * 5| / 10 = 3.
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len = std::hypot(dx, dy);
    if (len == 0)
        return std::hypot(px - a.X, py - a.Y);
    return std::fabs(dx * (py - a.Y) - dy * (px - a.X)) / len;
}
} // namespace

Geometry::SegmentCrossing Crossing(int mode, const OpPoint& a0, const OpPoint& a1, const OpPoint& b0,
                                   const OpPoint& b1, const PrecisionSettings& settings) {
    Geometry::SegmentCrossing x = Geometry::IntersectSegments(mode, a0.X, a0.Y, a0.H, a1.X, a1.Y, a1.H, b0.X,
                                                              b0.Y, b0.H, b1.X, b1.Y, b1.H, settings);
    // The crossing point is rounded to the coordinates' decimals.
    const double tolerance =
        2 * std::pow(10.0, -Precision::PrecisionDecimals(Precision::Coordinates, 0, settings));
    // A reported crossing must lie near both lines, or it is turned into no crossing. The
    // tolerance is two units of the last coordinate decimal, 0.002 at three decimals, to leave
    // room for rounding. Mode 3 is exempt.
    if (mode != 3 && x.Result == 1 &&
        (lineDistance(x.Point.X, x.Point.Y, a0, a1) > tolerance ||
         lineDistance(x.Point.X, x.Point.Y, b0, b1) > tolerance))
        x.Result = 0;
    return x;
}

// ---- split by a secant line ---------------------------------------------------------

namespace {
enum EntryKind { KindVertex = 0, KindCrossing = 1, KindLine = 2 };

// One point of the walk with the part it belongs to. A place shared by two parts is stored once
// for each; Part becomes -1 when a piece is dropped.
struct Entry {
    double X = 0;
    double Y = 0;
    double H = 0;
    int Part = 0;
    int Kind = KindVertex;
};

// Exact comparison, heights ignored. It suits stored vertices, where a ring's closing point
// repeats the coordinates of its first.
bool samePlace(const OpPoint& a, const OpPoint& b) {
    return a.X == b.X && a.Y == b.Y;
}

Entry entry(const OpPoint& p, int part, int kind) {
    return {p.X, p.Y, p.H, part, kind};
}

// The annotated walk of the polygon's rings with the crossings and the line
// points that close each cut-off stretch.
std::vector<Entry> walkRings(const PointList& A, const PointList& B, int& g,
                             const PrecisionSettings& settings) {
    std::vector<Entry> C;
    const size_t nA = A.size();
    const size_t nB = B.size();
    if (nA == 0)
        return C;
    // The walk starts in part 0, the first ring's main part. `base` is the current ring's main
    // part, `current` the part being written and g the next free number.
    C.push_back(entry(A[0], 0, KindVertex));
    int current = 0;
    int base = 0;
    g = 1;
    bool inside = false;
    size_t k1 = 0;
    OpPoint P1;
    OpPoint ringStart = A[0];
    // B's points from index `from` to `to` (1-based, inclusive, either way).
    auto appendLine = [&](size_t from, size_t to, int part) {
        // Both limits are at least 2 in the calls below, so the unsigned downward loop ends before
        // it could wrap past zero.
        if (from <= to)
            for (size_t i = from; i <= to; ++i)
                C.push_back(entry(B[i - 1], part, KindLine));
        else
            for (size_t i = from; i >= to; --i)
                C.push_back(entry(B[i - 1], part, KindLine));
    };
    size_t i = 2;
    while (i <= nA) {
        const OpPoint& a0 = A[i - 2];
        const OpPoint& a1 = A[i - 1];
        for (size_t k = 2; k <= nB; ++k) {
            const OpPoint& b0 = B[k - 2];
            const OpPoint& b1 = B[k - 1];
            const Geometry::SegmentCrossing x = Crossing(2, a0, a1, b0, b1, settings);
            if (x.Result != 1)
                continue;
            const OpPoint P{x.Point.X, x.Point.Y, x.Point.H};
            // The first crossing of a pair ends the main stretch and opens cut-off part g, so P is
            // written to both. k1 and P1 are remembered for closing the piece later.
            if (!inside) {
                C.push_back(entry(P, current, KindCrossing));
                current = g;
                inside = true;
                k1 = k;
                P1 = P;
                C.push_back(entry(P, current, KindCrossing));
                continue;
            }
            const size_t k2 = k;
            // The second crossing closes the piece by following the line back from P to P1. With
            // k1 = 2 and k2 = 4 the piece gets line points 3, 2 and then P1.
            C.push_back(entry(P, current, KindCrossing));
            if (k1 > k2)
                appendLine(k2, k1 - 1, current);
            else if (k1 < k2)
                appendLine(k2 - 1, k1, current);
            C.push_back(entry(P1, current, KindLine));
            current = base;
            inside = false;
            ++g;
            // The main part gets the same stretch the other way, from P1 to P: line points 2, 3
            // and then P in that example. Both sides thus share one border.
            if (k1 > k2)
                appendLine(k1 - 1, k2, base);
            else if (k1 < k2)
                appendLine(k1, k2 - 1, base);
            C.push_back(entry(P, base, KindCrossing));
        }
        C.push_back(entry(a1, current, KindVertex));
        // The ring is closed and at least two more points follow, so another ring begins. No edge
        // is walked between the two rings.
        if (samePlace(a1, ringStart) && i + 1 < nA) {
            // g was not advanced for the unpaired piece, so the next ring is about to take the
            // same number. Marking the piece's entries -1 keeps them from mixing with that ring.
            if (inside) {
                // The ring's last crossing found no pair: its piece stays out,
                // and the next ring starts with a crossing of its own.
                for (Entry& e : C)
                    if (e.Part == current)
                        e.Part = -1;
                inside = false;
            }
            base = g;
            ++g;
            current = base;
            ringStart = A[i];
            C.push_back(entry(A[i], current, KindVertex));
            // A[i] has just been written as the new ring's start, so the next edge to examine is
            // the one ending a point further on.
            i += 2;
        } else {
            ++i;
        }
    }
    return C;
}

// In the side test a tiny angle rounds to 0 and fails the "greater than 0" check, so a point
// practically on the segment's line does not count as left of it.
double roundTenth(long double angle, const PrecisionSettings& settings) {
    return Precision::RoundByPrecision(double(angle), Precision::AnyDecimals, 1, settings);
}

// Whether the segment from P to the line vertex `end` meets another segment
// of the line (those ending at `end` or at P are skipped).
bool sightBlocked(const OpPoint& P, const PointList& B, size_t end, const PrecisionSettings& settings) {
    const OpPoint& e = B[end];
    for (size_t k = 1; k < B.size(); ++k) {
        const OpPoint& b0 = B[k - 1];
        const OpPoint& b1 = B[k];
        // Segments touching either end of the sight line would meet it there and block every view.
        // Comparing places as well as indexes covers line vertices that repeat a position.
        if (k - 1 == end || k == end || samePlace(b0, e) || samePlace(b1, e) || samePlace(b0, P) ||
            samePlace(b1, P))
            continue;
        if (Crossing(1, {P.X, P.Y, 0}, {e.X, e.Y, 0}, b0, b1, settings).Result == 1)
            return true;
    }
    return false;
}

} // namespace

// True when P sees some segment of the line from its left side. At each end of the segment, the
// angle to P must be above 0 and below half the line's own angle there. At a 90 degree corner the
// limit is 45; beyond it the neighbouring segment has to answer. Free ends use 179. A line with
// fewer than two points gives false.
bool LeftOfLine(const OpPoint& P, const PointList& B, const PrecisionSettings& settings) {
    const size_t nB = B.size();
    double prevHalf = 179;
    double curHalf = 179;
    for (size_t f = 1; f < nB; ++f) {
        // The corner at the start of this segment was the end of the previous one, so its half
        // angle is carried over.
        prevHalf = f == 1 ? 179 : curHalf;
        const OpPoint& bf = B[f];
        const OpPoint& bp = B[f - 1];
        curHalf = f + 1 == nB
                      ? 179
                      : double(VlmFunctions::VertexAngle(B[f + 1].X, B[f + 1].Y, bf.X, bf.Y, bp.X, bp.Y)) / 2;
        const double a1 = roundTenth(VlmFunctions::VertexAngle(P.X, P.Y, bf.X, bf.Y, bp.X, bp.Y), settings);
        const double a2 = roundTenth(VlmFunctions::VertexAngle(bf.X, bf.Y, bp.X, bp.Y, P.X, P.Y), settings);
        if (a1 > 0 && a2 > 0 && prevHalf > a2 && curHalf > a1 && !sightBlocked(P, B, f, settings) &&
            !sightBlocked(P, B, f - 1, settings))
            return true;
    }
    return false;
}

SplitResult SplitByLine(const PointList& polygon, const PointList& line, const PrecisionSettings& settings) {
    SplitResult r;
    int g = 0;
    const std::vector<Entry> C = walkRings(polygon, line, g, settings);
    std::vector<Entry> D;
    D.reserve(C.size());
    // Drops marked pieces, and also a piece left open at the very end of the walk: its number
    // equals g, because g only advances when a piece is closed.
    for (const Entry& e : C)
        if (e.Part >= 0 && e.Part < g)
            D.push_back(e);
    // Must be stable: a part's points lie scattered through the walk, and only their original
    // order forms its outline.
    std::stable_sort(D.begin(), D.end(), [](const Entry& a, const Entry& b) { return a.Part < b.Part; });

    bool leftFlag = false;
    auto write = [&](size_t from, size_t to) {
        SplitPart part;
        part.Part = D[from].Part;
        part.Left = leftFlag;
        QStringList& memo = r.PartMemos[leftFlag ? 0 : 1];
        long double sum = 0;
        for (size_t k = from; k <= to; ++k) {
            const Entry& e = D[k];
            // The first number is the position in the whole sorted list, so it runs on through all
            // parts.
            memo.append(Geometry::FormatPointLine(QString::number(k + 1), QString::number(e.Part), e.X, e.Y,
                                                  e.H, settings));
            part.Points.push_back({e.X, e.Y, e.H});
            if (k > from) {
                // The area formula needs both neighbours' Y. A part ends on a repeat of its first
                // point, so the neighbour after the last is the second point. For (0, 0), (10, 0),
                // (10, 10), (0, 10), (0, 0) the sum is 100 + 100 + 0 + 0 and the area 100; the
                // opposite direction gives -100.
                const double next = k == to ? D[std::min(from + 1, to)].Y : D[k + 1].Y;
                sum += (long double)e.X * ((long double)next - D[k - 1].Y);
            }
        }
        part.Area = double(sum / 2);
        if (leftFlag)
            r.LeftArea += part.Area;
        else
            r.RightArea += part.Area;
        leftFlag = !leftFlag;
        r.Parts.push_back(std::move(part));
    };
    size_t runStart = 0;
    for (size_t l = 0; l < D.size(); ++l) {
        // The finished run is written before the new point is tested, because the side flag
        // belongs to a whole run.
        if (D[l].Part != D[runStart].Part) {
            write(runStart, l - 1);
            runStart = l;
        }
        if (l + 1 == D.size())
            write(runStart, l);
        else if (!leftFlag && LeftOfLine({D[l].X, D[l].Y, D[l].H}, line, settings))
            leftFlag = true;
    }
    return r;
}

// ---- merge and subtraction ----------------------------------------------------------

void AppendRings(std::vector<TCalcPoly>& rings, const TArrPoly& object) {
    // Numbers continue from the highest used in any ring, so a link names exactly one point. They
    // start at 1 because a LinkID of 0 means unlinked.
    int nextId = 1;
    for (const TCalcPoly& ring : rings)
        for (const TCalcPolyPoint& p : ring.Points)
            nextId = std::max(nextId, p.ID + 1);
    rings.emplace_back();
    const int n = int(object.Points.size());
    rings.back().Points.reserve(n);
    for (int i = 0; i < n; ++i) {
        const TArrPoint& v = object.Points[i];
        // Fetched again on each pass, since adding a ring below may move the vector's elements.
        TCalcPoly& ring = rings.back();
        // A vertex back at the ring's first place ends that ring. A B C A D E F D gives two rings;
        // the final D opens no third, because no vertex follows it. The size test also keeps
        // front() off an empty ring.
        const bool closes = ring.Points.size() >= 2 && i + 1 < n && v.Y == ring.Points.front().Y &&
                            v.X == ring.Points.front().X;
        TCalcPolyPoint p;
        p.Label = v.Label;
        p.ID_Point = v.ID;
        p.ID = nextId++;
        p.SortNumber = v.SortNumber;
        p.Number = v.Number;
        p.Y = v.Y;
        p.X = v.X;
        p.H = v.H;
        ring.Points.append(p);
        if (closes)
            rings.emplace_back();
    }
}

namespace {
// PointsClose, with the pairs too far apart for any rounding of the
// differences turned away first.
struct Sharing {
    const PrecisionSettings& settings;
    // This box must not be tighter than PointsClose, or it would reject pairs that PointsClose
    // accepts. At two decimals it is a little over 0.011 + 0.005 = 0.016.
    double reach = 0.011 +
                   0.5 * std::pow(10.0, -Precision::PrecisionDecimals(Precision::Coordinates, 0, settings)) +
                   1e-9;
    bool operator()(const TCalcPolyPoint& a, const TCalcPolyPoint& b) const {
        if (std::fabs(a.X - b.X) > reach || std::fabs(a.Y - b.Y) > reach)
            return false;
        return Geometry::PointsClose(a.Y, a.X, b.Y, b.X, settings);
    }
};

void clearLinks(TCalcPoly& ring) {
    for (TCalcPolyPoint& p : ring.Points)
        p.LinkID = 0;
}

// R's outline with S's points not shared inserted at R's first shared point.
void join(TCalcPoly& R, const TCalcPoly& S) {
    QVector<TCalcPolyPoint>& a = R.Points;
    const QVector<TCalcPolyPoint>& b = S.Points;
    const auto unlinked =
        std::find_if(a.begin(), a.end(), [](const TCalcPolyPoint& p) { return p.LinkID == 0; });
    // Starting at an unlinked point keeps a shared stretch from being split between the end and
    // the start of the list. The closing duplicate may end up in the middle, where the filter
    // below removes it.
    if (unlinked != a.end())
        std::rotate(a.begin(), unlinked, a.end());
    const int n = int(b.size());
    auto isShared = [&b](int j) { return b[j].LinkID != 0; };
    // On a closed ring the first and last points are one vertex. When that vertex is shared,
    // wrapping steps past its duplicate, which would otherwise end the walk at once.
    auto forward = [&](int j) { return j + 1 < n ? j + 1 : (isShared(0) ? std::min(1, n - 1) : 0); };
    auto backward = [&](int j) { return j > 0 ? j - 1 : (isShared(n - 1) ? std::max(n - 2, 0) : n - 1); };

    QVector<TCalcPolyPoint> walk;
    walk.reserve(a.size() + b.size());
    bool switched = false;
    for (int m = 0; m < a.size(); ++m) {
        const TCalcPolyPoint& p = a[m];
        const bool isLast = m + 1 == a.size();
        // Free points stay, and so do the first shared point and the last one of each shared
        // stretch; those between are dropped. R = u1 s1 s2 s3 u2 with S = s1 a b s3 s2 s1 becomes
        // u1 s1 a b s3 u2, then u1 to close.
        if (p.LinkID == 0 || !switched || isLast || a[m + 1].LinkID == 0)
            walk.append(p);
        if (p.LinkID == 0 || switched)
            continue;
        switched = true;
        int gi = -1;
        for (int j = 0; j < n; ++j)
            if (b[j].ID == p.LinkID) {
                gi = j;
                break;
            }
        if (gi < 0)
            continue;
        bool backwards;
        // Walks S away from the shared stretch: if the next point is shared it goes backwards,
        // otherwise forwards. At the end of the list the previous point decides instead.
        if (gi + 1 < n)
            backwards = isShared(gi + 1);
        else
            backwards = !(n > 1 && isShared(gi - 1));
        int j = gi;
        // Stops at the next shared point, which R's own walk writes. The limit of n steps ends the
        // loop even when no such point turns up.
        for (int walked = 0; walked < n; ++walked) {
            j = backwards ? backward(j) : forward(j);
            if (isShared(j))
                break;
            walk.append(b[j]);
        }
    }
    QVector<TCalcPolyPoint> out;
    out.reserve(walk.size() + 1);
    // Removes neighbours at the same place and then closes the outline again, so the result
    // repeats its first point whatever the rotation did.
    for (const TCalcPolyPoint& p : walk)
        if (out.isEmpty() || out.last().X != p.X || out.last().Y != p.Y)
            out.append(p);
    if (!out.isEmpty() && (out.last().X != out.first().X || out.last().Y != out.first().Y))
        out.append(out.first());
    a = std::move(out);
    // Links are valid for one pair of rings only; R must be unlinked before it meets the next one.
    clearLinks(R);
}

// Matches R with S; true when a new shared vertex was found.
bool match(TCalcPoly& R, TCalcPoly& S, const PrecisionSettings& settings) {
    const int nR = int(R.Points.size());
    const int nS = int(S.Points.size());
    // The count may hold matches from an earlier ring, so only its growth shows that this call
    // found something.
    const double before = S.MatchCount;
    const Sharing shared{settings};
    // Every pair is examined in the order of R's points and, for each, of
    // S's; only the points of S within reach of R's point along X can be
    // shared, so they are looked up in S sorted by X.
    std::vector<std::pair<double, int>> byX;
    byX.reserve(size_t(nS));
    // NaN would break the ordering that the sort and the search rely on, and such a point cannot
    // be shared anyway.
    for (int b = 0; b < nS; ++b)
        if (std::isfinite(S.Points[b].X))
            byX.push_back({S.Points[b].X, b});
    std::sort(byX.begin(), byX.end());
    std::vector<int> near;
    for (int m = 0; m < nR; ++m) {
        TCalcPolyPoint& rp = R.Points[m];
        near.clear();
        // The index -1 sorts before every real one, so the search lands on the first point at that
        // X.
        for (auto it = std::lower_bound(byX.begin(), byX.end(), std::pair{rp.X - shared.reach, -1});
             it != byX.end() && it->first <= rp.X + shared.reach; ++it)
            near.push_back(it->second);
        // Back to S's own order, because a later partner overwrites R's link and the order
        // therefore decides which one remains.
        std::sort(near.begin(), near.end());
        for (int b : near) {
            TCalcPolyPoint& sp = S.Points[b];
            if (!shared(rp, sp))
                continue;
            rp.LinkID = sp.ID;
            // A point of S is counted once, even if several points of R lie close to it.
            if (sp.LinkID != 0)
                continue;
            sp.LinkID = rp.ID;
            S.MatchCount += 1;
            if (m + 1 < nR) {
                const TCalcPolyPoint& next = R.Points[m + 1];
                // The pair also shares a side when R's next point coincides with either neighbour
                // of S's point; S may run in the opposite direction.
                if ((b > 0 && shared(next, S.Points[b - 1])) || (b + 1 < nS && shared(next, S.Points[b + 1])))
                    S.EdgeCount += 1;
            }
        }
    }
    const bool found = S.MatchCount != before;
    // The same ring twice: S is consumed and R stays, so that the outline is
    // written once. A ring without shared vertices, or one whose every edge
    // lies on R, is not joined.
    const bool same = S.MatchCount == nS && nR == nS;
    if (same || S.MatchCount == 0 || S.EdgeCount == nS - 1) {
        clearLinks(R);
        return found;
    }
    join(R, S);
    return found;
}

// Matches R with the rings from `from` on, skipping R and the consumed
// ones, until one of them shares a new vertex with it.
void matchOnwards(std::vector<TCalcPoly>& rings, size_t r, size_t from, const PrecisionSettings& settings) {
    // Stops after the first ring that yields a new shared vertex; the callers' loops provide the
    // further attempts against the changed outline.
    for (size_t s = from; s < rings.size(); ++s) {
        if (s == r || Consumed(rings[s]))
            continue;
        if (match(rings[r], rings[s], settings))
            break;
    }
}
} // namespace

void MergeRings(std::vector<TCalcPoly>& rings, const PrecisionSettings& settings) {
    for (size_t r = 0; r < rings.size(); ++r) {
        if (Consumed(rings[r]))
            continue;
        // Starts at 0 rather than after r. If ring 0 touches 2 and 2 touches 1, ring 0 passes 1 by
        // and takes in 2; when 1 has its turn it can still find 0.
        for (size_t s = 0; s < rings.size(); ++s)
            if (s != r && !Consumed(rings[s]))
                matchOnwards(rings, r, s, settings);
    }
}

void SubtractRings(std::vector<TCalcPoly>& rings, const PrecisionSettings& settings) {
    // Ring 0 is the only one being cut; the others are not matched among themselves. The splice is
    // the same as in merging, since free points replace the shared stretch whether they lie inside
    // or outside. An empty list does nothing.
    for (size_t s = 1; s < rings.size(); ++s)
        if (!Consumed(rings[s]))
            matchOnwards(rings, 0, s, settings);
}

// ---- buffers, intersections, points on a line ---------------------------------------

namespace {
constexpr double kDegree = std::numbers::pi / 180;

// Two equal neighbours give no direction between them, so they are reduced to one before offsets
// are computed.
PointList withoutRepeats(const PointList& points) {
    PointList out;
    for (const OpPoint& p : points)
        if (out.empty() || !samePlace(out.back(), p))
            out.push_back(p);
    return out;
}

// The point on the bisector left of the walk P -> V -> Q at distance W from
// both offset edges; false when P and Q lie in one direction from V.
bool bufferPoint(const OpPoint& P, const OpPoint& V, const OpPoint& Q, double W, OpPoint& out) {
    const double toQ = VlmFunctions::DirectionAngle(V.X, V.Y, Q.X, Q.Y);
    const double toP = VlmFunctions::DirectionAngle(V.X, V.Y, P.X, P.Y);
    // fmod keeps the sign of its first argument, hence the added 360. Walking north, toQ = 0 and
    // toP = 180 give -180, which becomes 180.
    double sweep = std::fmod(toQ - toP, 360.0);
    if (sweep < 0)
        sweep += 360;
    const double h = sweep / 2;
    const double s = std::fabs(std::sin(h * kDegree));
    // A zero sine means the path folds back on itself, and the distance W / s below would be
    // infinite.
    if (s < 1e-12 || !std::isfinite(s))
        return false;
    const double dir = (toQ - h) * kDegree;
    // The distance along the bisector grows as the corner sharpens. A straight vertex has h = 90
    // and d = W; a right-angle turn has a sine of about 0.707 and d of about 1.414 W, which leaves
    // both edges exactly W away.
    const double d = W / s;
    out = {V.X + d * std::cos(dir), V.Y + d * std::sin(dir), V.H};
    return std::isfinite(out.X) && std::isfinite(out.Y);
}

OpPoint mirror(const OpPoint& through, const OpPoint& p) {
    return {2 * through.X - p.X, 2 * through.Y - p.Y, through.H};
}
} // namespace

// Goes along the left side, then back with the neighbours exchanged, which gives the other side,
// and closes the outline. For (0, 0) to (10, 0) and W = 2 the corners are (0, -2), (10, -2), (10,
// 2), (0, 2).
PointList LineBuffer(const PointList& line, double W) {
    const PointList V = withoutRepeats(line);
    PointList out;
    const size_t n = V.size();
    if (n < 2)
        return out;
    // A free end gets a mirrored neighbour, so the line seems to run straight on and the offset
    // there is square to it.
    auto prevOf = [&](size_t i) { return i == 0 ? mirror(V[0], V[1]) : V[i - 1]; };
    auto nextOf = [&](size_t i) { return i + 1 == n ? mirror(V[n - 1], V[n - 2]) : V[i + 1]; };
    OpPoint b;
    for (size_t i = 0; i < n; ++i)
        if (bufferPoint(prevOf(i), V[i], nextOf(i), W, b))
            out.push_back(b);
    for (size_t i = n; i-- > 0;)
        if (bufferPoint(nextOf(i), V[i], prevOf(i), W, b))
            out.push_back(b);
    if (!out.empty())
        out.push_back(out.front());
    return out;
}

PointList PolygonBuffer(const PointList& ring, double W) {
    // Gives a single outline to the left of the walk. With a positive W a clockwise ring therefore
    // grows and an anticlockwise one shrinks.
    const PointList V = withoutRepeats(ring);
    PointList out;
    const size_t n = V.size();
    if (n == 0)
        return out;
    auto prevOf = [&](size_t i) -> const OpPoint& {
        if (i > 0)
            return V[i - 1];
        if (n < 3)
            return V[0];
        // If the ring stores its closing vertex, that duplicate is passed over as a neighbour. The
        // first and last vertices then get the same offset point, and the result is closed too.
        return samePlace(V[n - 1], V[0]) ? V[n - 2] : V[n - 1];
    };
    auto nextOf = [&](size_t i) -> const OpPoint& {
        if (i + 1 < n)
            return V[i + 1];
        if (n < 3)
            return V[i];
        return samePlace(V[i], V[0]) ? V[1] : V[0];
    };
    OpPoint b;
    for (size_t i = 0; i < n; ++i)
        if (bufferPoint(prevOf(i), V[i], nextOf(i), W, b))
            out.push_back(b);
    return out;
}

std::vector<PointList> PointBuffers(const PointList& points, double R, int N) {
    std::vector<PointList> out;
    const size_t n = points.size();
    if (n == 0 || N < 1 || !(R > 0))
        return out;
    // A closing vertex repeats the first one and would only draw the same circle twice.
    const size_t count = n > 1 && samePlace(points[n - 1], points[0]) ? n - 1 : n;
    for (size_t i = 0; i < count; ++i) {
        const OpPoint& V = points[i];
        // The first vertex has no predecessor, so the second is mirrored through it; its circle
        // then starts in the direction of the first side.
        const OpPoint prev = i > 0 ? points[i - 1] : (n > 1 ? mirror(V, points[1]) : V);
        double a = VlmFunctions::DirectionAngle(prev.X, prev.Y, V.X, V.Y);
        // Four points form a square; the 45 degree turn sets its sides, not its corners, across
        // the line's direction.
        if (N == 4)
            a += 45;
        PointList circle;
        const double step = 360.0 / N;
        for (int j = 0; j < N; ++j) {
            const double t = step * j;
            const double w = (a - t) * kDegree;
            circle.push_back({V.X + R * std::cos(w), V.Y + R * std::sin(w), V.H});
        }
        circle.push_back(circle.front());
        out.push_back(std::move(circle));
    }
    return out;
}

PointList IntersectionPoints(const std::vector<PointList>& objects, const PrecisionSettings& settings) {
    PointList kept;
    // Every segment meets every other in both orders, including those of its own object, so
    // self-crossings are found and an ordinary crossing turns up twice.
    for (const PointList& A : objects)
        for (size_t b = 0; b + 1 < A.size(); ++b)
            for (const PointList& B : objects)
                for (size_t d = 0; d + 1 < B.size(); ++d) {
                    const OpPoint &a0 = A[b], &a1 = A[b + 1], &b0 = B[d], &b1 = B[d + 1];
                    // Skips a segment paired with itself, and pairs that start or end at the same
                    // place.
                    if (samePlace(a0, b0) || samePlace(a1, b1))
                        continue;
                    const Geometry::SegmentCrossing x = Crossing(1, a0, a1, b0, b1, settings);
                    if (x.Result != 1)
                        continue;
                    const OpPoint P{x.Point.X, x.Point.Y, x.Point.H};
                    // A crossing that falls on a segment's end is only a touch and is dropped,
                    // which also covers consecutive sides of one object.
                    if (!std::isfinite(P.X) || !std::isfinite(P.Y) || samePlace(P, a0) || samePlace(P, a1) ||
                        samePlace(P, b0) || samePlace(P, b1))
                        continue;
                    // The first find at a place is kept with its height; later ones there are
                    // ignored.
                    if (std::none_of(kept.begin(), kept.end(),
                                     [&P](const OpPoint& k) { return samePlace(k, P); }))
                        kept.push_back(P);
                }
    return kept;
}

PointList PointsOnLine(const PointList& line, const std::vector<double>& Lengths, double S) {
    PointList out;
    if (!(S > 0) || !std::isfinite(S))
        return out;
    // c is the distance walked since the last point placed. With sides 7 and 8 and S = 5, the
    // first side gets a point at 5 and leaves c = 2; the second gets points at 3 and 8, so the
    // spacing runs on across the corner.
    double c = 0;
    for (size_t k = 1; k < line.size() && k < Lengths.size(); ++k) {
        const double L = Lengths[k];
        // An unusable length skips the side and leaves c unchanged, so spacing resumes on the next
        // one.
        if (!std::isfinite(L) || L < 0)
            continue;
        // A hair over the exact multiple so that 0.3 / 0.1 gives 3 points.
        const long m = long(std::floor((c + L) / S + 1e-9));
        const OpPoint& a = line[k - 1];
        const OpPoint& b = line[k];
        for (long j = 1; j <= m; ++j) {
            VlmTypes::TCalcPoint p;
            VlmFunctions::PointFromLine(p, a.X, a.Y, a.H, b.X, b.Y, b.H, 0, S * double(j) - c);
            if (std::isfinite(p.X) && std::isfinite(p.Y))
                out.push_back({p.X, p.Y, std::isfinite(p.H) ? p.H : 0});
        }
        c = c + L - S * double(m);
    }
    return out;
}
} // namespace PolygonOperations
