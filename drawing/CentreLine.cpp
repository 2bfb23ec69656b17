#include "drawing/CentreLine.h"

#include "common/VlmFunctionsGeodesy.h"
#include "geometry/SegmentTools.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace CentreLine {

namespace {
double pointDistance(const PlanPoint& a, const PlanPoint& b) {
    return std::hypot(b.X - a.X, b.Y - a.Y);
}

PlanPoint plan(const VlmTypes::TCalcPoint& p) {
    return {p.X, p.Y};
}

// The midpoint of P1 and P2, the same whichever of the two comes first, so
// that the two sides find one place for one pair.
PlanPoint midpoint(const PlanPoint& p1, const PlanPoint& p2) {
    return {(p1.X + p2.X) / 2, (p1.Y + p2.Y) / 2};
}

// The end of the perpendicular dropped from Q of length Dist, turned by Turn
// from the direction From -> To.
PlanPoint perpendicular(const PlanPoint& q, const PlanPoint& from, const PlanPoint& to, double turn,
                        double dist) {
    const double d = VlmFunctions::DirectionPlusAngle(from.X, from.Y, 0, to.X, to.Y, 0, 0);
    VlmTypes::TCalcPoint r;
    VlmFunctions::PolarPoint(r, q.X, q.Y, 0, d, turn, dist);
    return plan(r);
}

// Whether P lies on the segment A -> B within tol: no farther from either
// end than the segment is long, give or take tol.
bool onSegment(const PlanPoint& p, const PlanPoint& a, const PlanPoint& b, double tol) {
    const double length = pointDistance(a, b);
    return pointDistance(p, a) <= length + tol && pointDistance(p, b) <= length + tol;
}

// The crossing of segment From -> To with Q -> R when it lies on both (the
// crossing point rounded by class 1). The crossing is rounded to the
// coordinates' precision, so it counts as on a segment within one unit of
// the last decimal: a foot that falls on a vertex of the other side is on
// that side whichever way the rounding takes it.
std::optional<PlanPoint> cross(const PlanPoint& from, const PlanPoint& to, const PlanPoint& q,
                               const PlanPoint& r, const Precision::PrecisionSettings& settings) {
    const Geometry::SegmentCrossing c =
        Geometry::IntersectSegments(3, from.X, from.Y, 0, to.X, to.Y, 0, q.X, q.Y, 0, r.X, r.Y, 0, settings);
    if (!c.Stored)
        return std::nullopt;
    const PlanPoint p{c.Point.X, c.Point.Y};
    const double tol = std::pow(10.0, -Precision::PrecisionDecimals(Precision::Coordinates, 0, settings));
    if (!onSegment(p, from, to, tol) || !onSegment(p, q, r, tol))
        return std::nullopt;
    return p;
}

// The angle at O between the directions to Neighbour and to Q, 0 to 180
// degrees, exact also for sides along an axis (a right angle there is 90,
// not a little less or more) and for points at (0, 0).
double angleAt(const PlanPoint& neighbour, const PlanPoint& o, const PlanPoint& q) {
    const long double ax = (long double)neighbour.X - o.X, ay = (long double)neighbour.Y - o.Y;
    const long double bx = (long double)q.X - o.X, by = (long double)q.Y - o.Y;
    const long double cross = ax * by - ay * bx;
    const long double dot = ax * bx + ay * by;
    if (cross == 0 && dot == 0)
        return 0;
    if (dot == 0)
        return 90;
    return double(std::atan2(std::fabs(cross), dot) * 180.0L / std::numbers::pi_v<long double>);
}

std::optional<PlanPoint> centreOf(const PlanPoint& q, const std::vector<PlanPoint>& o, bool forwardSide,
                                  const PlanPoint& e, const Precision::PrecisionSettings& settings) {
    const int n = int(o.size());
    if (n < 2)
        return std::nullopt;
    int c = -1;
    double dv = 0;
    std::optional<PlanPoint> foot;
    double df = 0;
    for (int k = 1; k < n; ++k) {
        const double d = pointDistance(q, o[k]);
        if (c < 0 || d < dv) {
            c = k;
            dv = d;
        }
        for (double turn : {90.0, -90.0}) {
            const PlanPoint r = perpendicular(q, o[k], o[k - 1], turn, d);
            if (const std::optional<PlanPoint> f = cross(o[k], o[k - 1], q, r, settings)) {
                const double dist = pointDistance(q, *f);
                if (!foot || dist < df) {
                    foot = f;
                    df = dist;
                }
            }
        }
    }
    if (foot && df < dv)
        return midpoint(q, *foot);
    // c starts at 1, so o[c - 1] always exists; past the end E stands in.
    const PlanPoint& before = o[c - 1];
    const PlanPoint& after = c + 1 < n ? o[c + 1] : e;
    const double a1 = angleAt(before, o[c], q);
    const double a2 = angleAt(after, o[c], q);
    if (a1 >= 90 && a2 >= 90)
        return midpoint(q, o[c]);
    const double turn = forwardSide ? 90 : -90;
    std::optional<PlanPoint> p;
    if (a1 >= a2)
        p = cross(o[c], after, q, perpendicular(q, o[c], after, turn, dv), settings);
    else
        p = cross(o[c], before, q, perpendicular(q, o[c], before, -turn, dv), settings);
    if (!p)
        return std::nullopt;
    return midpoint(q, *p);
}

struct Nearest {
    int Index = -1;
    double Distance = 0;
};
Nearest nearest(const std::vector<PlanPoint>& points, const std::vector<bool>& used, const PlanPoint& from) {
    Nearest best;
    for (int i = 0; i < int(points.size()); ++i) {
        if (used[size_t(i)])
            continue;
        const double d = pointDistance(from, points[size_t(i)]);
        if (best.Index < 0 || d < best.Distance)
            best = {i, d};
    }
    return best;
}
} // namespace

Sides SplitOutline(const std::vector<PlanPoint>& Ring, int S, int E) {
    Sides sides;
    const int n = int(Ring.size());
    if (S < 0 || S >= n || E < 0 || E >= n || S == E)
        return sides;
    auto walk = [&](int step, std::vector<PlanPoint>& side) {
        PlanPoint last = Ring[size_t(S)];
        for (int i = (S + step + n) % n; i != E; i = (i + step + n) % n) {
            const PlanPoint& p = Ring[size_t(i)];
            if (p == last)
                continue;
            side.push_back(p);
            last = p;
        }
        // A closing point lying on E is E itself.
        while (!side.empty() && side.back() == Ring[size_t(E)])
            side.pop_back();
    };
    walk(1, sides.A);
    walk(-1, sides.B);
    return sides;
}

std::vector<PlanPoint> PairSide(const std::vector<PlanPoint>& Side, const std::vector<PlanPoint>& Other,
                                bool ForwardSide, const PlanPoint& E,
                                const Precision::PrecisionSettings& Settings) {
    std::vector<PlanPoint> centres;
    for (size_t j = 1; j + 1 < Side.size(); ++j)
        if (const std::optional<PlanPoint> m = centreOf(Side[j], Other, ForwardSide, E, Settings))
            centres.push_back(*m);
    return centres;
}

std::vector<PlanPoint> OrderLine(const PlanPoint& S, std::vector<PlanPoint> MA, std::vector<PlanPoint> MB,
                                 const PlanPoint& E, double Tolerance) {
    std::vector<PlanPoint> line;
    std::vector<bool> usedA(MA.size(), false), usedB(MB.size(), false);
    auto same = [Tolerance](const PlanPoint& a, const PlanPoint& b) {
        return a == b || pointDistance(a, b) <= Tolerance;
    };
    // A point joins the line once: every midpoint lying on it is used up
    // with it, so that the same place (the two sides' copies of one midpoint,
    // or a midpoint on S) is never reached a second time.
    auto append = [&](const PlanPoint& p) {
        line.push_back(p);
        for (size_t i = 0; i < MA.size(); ++i)
            if (same(MA[i], p))
                usedA[i] = true;
        for (size_t i = 0; i < MB.size(); ++i)
            if (same(MB[i], p))
                usedB[i] = true;
    };
    append(S);
    const size_t rounds = MA.size() + MB.size();
    for (size_t round = 0; round < rounds; ++round) {
        const PlanPoint last = line.back();
        const Nearest a = nearest(MA, usedA, last);
        const Nearest b = nearest(MB, usedB, last);
        const double va = a.Distance, vb = b.Distance;
        const bool aOff = a.Index >= 0 && !same(MA[size_t(a.Index)], last);
        const bool bOff = b.Index >= 0 && !same(MB[size_t(b.Index)], last);
        if (aOff && (va <= vb || !bOff)) {
            append(MA[size_t(a.Index)]);
            usedA[size_t(a.Index)] = true;
        }
        if (bOff && (va > vb || !aOff)) {
            if (!same(MB[size_t(b.Index)], line.back()))
                append(MB[size_t(b.Index)]);
            usedB[size_t(b.Index)] = true;
        }
    }
    line.push_back(E);
    return line;
}

std::vector<PlanPoint> Build(const std::vector<PlanPoint>& Ring, int S, int E,
                             const Precision::PrecisionSettings& Settings) {
    if (S < 0 || S >= int(Ring.size()) || E < 0 || E >= int(Ring.size()))
        return {};
    const PlanPoint s = Ring[size_t(S)];
    const PlanPoint e = Ring[size_t(E)];
    const Sides sides = SplitOutline(Ring, S, E);
    // The two sides' copies of one midpoint differ by the rounding of the
    // vertices and the feet, each coordinate by up to a unit of the last
    // decimal: one place within one and a half units.
    const double tolerance =
        1.5 * std::pow(10.0, -Precision::PrecisionDecimals(Precision::Coordinates, 0, Settings));
    return OrderLine(s, PairSide(sides.A, sides.B, true, e, Settings),
                     PairSide(sides.B, sides.A, false, e, Settings), e, tolerance);
}

} // namespace CentreLine
