/*
 * Computes where two segments cross, whether a segment touches a rectangle, and new numbers for a
 * contour's points. IntersectSegments finds the crossing of the two lines, rounds it, and only
 * then tests by distances whether it lies on the segments. SegmentCrossesRect runs that test with
 * each edge in turn, while RenumberPoints works on its own and compares coordinates exactly.
 */
#include "geometry/SegmentTools.h"

#include "common/VlmFunctionsGeodesy.h"

#include <cmath>

namespace Geometry {
SegmentCrossing IntersectSegments(int Mode, long double X1, long double Y1, long double H1, long double X2,
                                  long double Y2, long double H2, long double X3, long double Y3, long double,
                                  long double X4, long double Y4, long double,
                                  const PrecisionSettings& settings) {
    using ld = long double;
    const ld thA = VlmFunctions::LineSlopeAngle(double(X1), double(Y1), double(X2), double(Y2));
    const ld thB = VlmFunctions::LineSlopeAngle(double(X3), double(Y3), double(X4), double(Y4));
    const ld cA = std::cos(thA), sA = std::sin(thA);
    const ld cB = std::cos(thB), sB = std::sin(thB);

    // The parameter t of the crossing along A.
    ld t = 0;
    if (cB * sB != 0) {
        // Lines of one inclination are parallel (k is 0 and the crossing falls
        // on P1); k is not computed for them, as it might come out a rounding
        // error away from 0.
        if (thA != thB) {
            // Follows from putting P1 + t * (cA, sA) on B's line: X1 + cA * t = X3 + (Y1 + sA * t
            // - Y3) * cB / sB, solved for t.
            const ld k = cB * sA / sB - cA;
            if (k != 0)
                t = (X1 - X3 + cB * (Y3 - Y1) / sB) / k;
        }
    } else if (cA != 0) {
        // B's inclination is 0 or a right angle (a B of no length gives 0):
        // P takes B's X, also when A has no length either.
        t = (X3 - X1) / cA;
    }
    const double pX = RoundByPrecision(double(X1 + cA * t), Coordinates, 0, settings);
    const double pY = RoundByPrecision(double(Y1 + sA * t), Coordinates, 0, settings);

    const ld D = std::hypot(X2 - X1, Y2 - Y1);
    double h = 0;
    if ((H1 != 0 || H2 != 0) && D != 0) {
        // The height is taken back from P2 by the share of A's length between P and P2. With H1 =
        // 10, H2 = 20, D = 100 and P 25 from P2, it is 20 - 10 * 25 / 100 = 17.5.
        const ld toP2 = std::hypot(pX - X2, pY - Y2);
        h = RoundByPrecision(double(H2 - (H2 - H1) * toP2 / D), Coordinates, 0, settings);
    }

    const ld lenB = std::hypot(X4 - X3, Y4 - Y3);
    // P is on A's line apart from rounding, so being no farther from either end than the segment's
    // length means lying between the ends.
    const bool onA = std::hypot(pX - X1, pY - Y1) <= D && std::hypot(pX - X2, pY - Y2) <= D;
    const bool onB = std::hypot(pX - X3, pY - Y3) <= lenB && std::hypot(pX - X4, pY - Y4) <= lenB;
    // Leaving out P2 in modes 0 and 1 makes a crossing at the joint of two successive segments
    // count only for the one that starts there.
    const bool notP2 = pX != X2 || pY != Y2;

    SegmentCrossing r;
    if (onA) {
        switch (Mode) {
        case 0:
            r.Result = notP2 ? 1 : 0;
            break;
        case 1:
            r.Result = (notP2 && onB) ? 1 : 0;
            break;
        case 2:
            r.Result = onB ? 1 : 0;
            break;
        case 3:
            r.Result = 1;
            break;
        default:
            break;
        }
    }
    // In mode 3 the point is stored even when it lies off A. Otherwise a failed test leaves Point
    // at zeros, so Stored has to be checked before Point is used.
    if (r.Result == 1 || Mode == 3) {
        r.Stored = true;
        r.Point = {pX, pY, h};
    }
    return r;
}

RectCrossing SegmentCrossesRect(double XMin, double YMin, double XMax, double YMax, double X1, double Y1,
                                double X2, double Y2, const PrecisionSettings& settings) {
    RectCrossing r;
    auto inside = [&](double x, double y) { return XMin <= x && x <= XMax && YMin <= y && y <= YMax; };
    // An end inside settles the answer without computing a crossing: Touches is set, but Stored
    // stays false.
    if (inside(X1, Y1) || inside(X2, Y2)) {
        r.Touches = true;
        return r;
    }
    // Each edge starts where the one before it ends. As mode 1 leaves out an edge's end point,
    // each corner belongs to the edge starting there.
    const double edges[4][4] = {{XMin, YMin, XMin, YMax},
                                {XMin, YMax, XMax, YMax},
                                {XMax, YMax, XMax, YMin},
                                {XMax, YMin, XMin, YMin}};
    for (const auto& e : edges) {
        const SegmentCrossing c =
            IntersectSegments(1, e[0], e[1], 0, e[2], e[3], 0, X1, Y1, 0, X2, Y2, 0, settings);
        if (c.Result == 1) {
            r.Touches = true;
            r.Stored = true;
            r.Point = c.Point;
            break;
        }
    }
    return r;
}

Renumbering RenumberPoints(const std::vector<RenumberPoint>& rows) {
    Renumbering r;
    const size_t n = rows.size();
    r.Numbers.resize(n);
    r.SortNumbers.resize(n);
    for (size_t i = 0; i < n; ++i)
        r.SortNumbers[i] = double(i + 1);
    if (n == 0)
        return r;
    // `first` is the row that began the current ring. Rows at places A B C A D E D get the numbers
    // 1 2 3 1 4 5 4: the second A closes the first ring without using up a number, and D begins
    // the next.
    size_t first = 0;
    double next = 2;
    r.Numbers[0] = 1;
    size_t i = 1;
    while (i < n) {
        // The comparison is exact, and a row repeating the ring's first place directly after it
        // already closes the ring: A A B gives 1 1 2.
        if (rows[i].X != rows[first].X || rows[i].Y != rows[first].Y) {
            r.Numbers[i++] = next++;
            continue;
        }
        r.Numbers[i++] = r.Numbers[first];
        if (i < n) {
            first = i;
            r.Numbers[i++] = next++;
        }
    }
    return r;
}
} // namespace Geometry
