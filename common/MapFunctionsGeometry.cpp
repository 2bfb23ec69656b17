/*
 * Computes directions, tolerance tests and clipping, with long double for the intermediate steps.
 * No state is kept between calls. Clipping builds on two functions: RegionCode tells whether an
 * end lies inside (code 5), and IntersectLines in mode 1 meets the segment with a side of the
 * rectangle. ClipSegment collects the points found on the four sides, while SegmentTouchesRect
 * stops at the first.
 */
#include "common/MapFunctionsGeometry.h"

#include <cmath>
#include <numbers>

namespace MapFunctions {
namespace {
using ld = long double;
constexpr ld kDeg = 180.0L / std::numbers::pi_v<ld>;

// Degrees from 0 up to 360, from the X axis towards positive Y. Off the axes, a is an angle under
// 90 that the signs of dX and dY put in its quadrant: (1, 1) to (0, 0) gives a = 45 and the result
// 225.
ld lineDirection(ld X1, ld Y1, ld X2, ld Y2) {
    if (X1 == 0 && Y1 == 0)
        return 0; // a line that is not given
    const ld dX = X2 - X1;
    const ld dY = Y2 - Y1;
    if (dX == 0 && dY == 0)
        return 0;
    if (dY == 0)
        return dX > 0 ? 0 : 180;
    if (dX == 0)
        return dY > 0 ? 90 : 270;
    const ld a = std::fabs(std::atan(dY / dX)) * kDeg;
    if (dX < 0)
        return dY >= 0 ? 180.0L - a : 180.0L + a;
    return dY < 0 ? 360.0L - a : a;
}

struct Side {
    double X1, Y1, X2, Y2;
};

// The rectangle's sides in the order the clipping tries them.
void sides(Side (&s)[4], double MinX, double MinY, double MaxX, double MaxY) {
    // Each side starts where the one before ends, so a corner left out as the P2 of one side is
    // still the P1 of the next.
    s[0] = {MinX, MinY, MinX, MaxY};
    s[1] = {MinX, MaxY, MaxX, MaxY};
    s[2] = {MaxX, MaxY, MaxX, MinY};
    s[3] = {MaxX, MinY, MinX, MinY};
}
} // namespace

TMapXYZ MakeMapPoint(double X, double Y, double Z) {
    return TMapXYZ{X, Y, Z};
}

// Works in degrees and converts at the end. atan gives only -90 to 90, so dX < 0 adds 180, and dX
// > 0 with a negative dY adds 360: dX 1, dY -1 gives -45, then 315.
double DirectionAngleRad(double X1, double Y1, double X2, double Y2) {
    const ld dX = ld(X2) - X1;
    const ld dY = ld(Y2) - Y1;
    ld d;
    if (dX == 0) {
        d = dY >= 0 ? 90 : 270;
    } else {
        const ld a = std::atan(dY / dX) * kDeg;
        if (dX > 0)
            d = (dY >= 0 ? a : a + 360) + 0.0L;
        else
            d = a + 180;
    }
    return double(d / kDeg);
}

// C is the reverse of direction B; the turn from A to C, 0 to 360, less 180 gives the signed
// angle. With A 0 and B 90, C is 270 and the result 90; swapped, C is 180 and the result -90.
double AngleBetweenLines(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4,
                         double Y4) {
    const ld A = lineDirection(X1, Y1, X2, Y2);
    const ld B = lineDirection(X3, Y3, X4, Y4);
    const ld C = B > 180 ? B - 180 : B + 180;
    return double((A <= C ? C - A : C + 360 - A) - 180);
}

// Tol bounds the detour through the point, not its distance from the segment: for (0, 0) to (10,
// 0) the point (5, 1) makes a detour of about 0.198. The test is strict, so a Tol of 0 accepts
// nothing.
bool PointOnSegment(double X1, double Y1, double X2, double Y2, double X, double Y, double Tol) {
    const ld whole = std::hypot(ld(X2) - X1, ld(Y2) - Y1);
    const ld parts = std::hypot(ld(X) - X1, ld(Y) - Y1) + std::hypot(ld(X2) - X, ld(Y2) - Y);
    return std::fabs(whole - parts) < Tol;
}

bool PointsWithin(double X1, double Y1, double X2, double Y2, double TolX, double TolY) {
    return std::fabs(X1 - X2) <= TolX && std::fabs(Y1 - Y2) <= TolY;
}

int RegionCode(double MinX, double MinY, double MaxX, double MaxY, double X, double Y) {
    const int row = Y > MaxY ? 1 : (Y < MinY ? 3 : 2);
    const int column = X < MinX ? 1 : (X > MaxX ? 3 : 2);
    return 3 * (row - 1) + column;
}

void IntersectLines(int Mode, TCrossResult& R, long double X1, long double Y1, long double X2, long double Y2,
                    long double X3, long double Y3, long double X4, long double Y4) {
    const ld dXA = X2 - X1;
    const ld dYA = Y2 - Y1;
    ld a;
    if (dXA != 0 && dYA != 0)
        a = std::atan(dYA / dXA);
    else if (dXA != 0)
        a = std::atan(-0.001L / dXA);
    else
        a = std::atan(dYA / -0.001L);
    const ld ca = std::cos(a);
    const ld sa = std::sin(a);

    // I = P1 + w (ca, sa); w stays 0 (I = P1) when the lines do not meet.
    const ld dXB = X4 - X3;
    const ld dYB = Y4 - Y3;
    ld w = 0;
    if (dXB == 0) {
        if (ca != 0)
            w = (X3 - X1) / ca;
    } else if (dYB == 0) {
        if (sa != 0)
            w = (Y3 - Y1) / sa;
    } else if (dXA * dYB != dYA * dXB) { // parallel lines do not meet: I = P1
        const ld m = dYB / dXB;
        const ld den = sa - m * ca;
        if (den != 0)
            w = (m * (X1 - X3) - (Y1 - Y3)) / den;
    }
    R.X = double(X1 + w * ca);
    R.Y = double(Y1 + w * sa);
    // The tests below see the point as the result holds it.
    const ld X = R.X;
    const ld Y = R.Y;

    const ld lenA = std::hypot(dXA, dYA);
    const ld lenB = std::hypot(dXB, dYB);
    // For a point on the line, being no farther from either end than the length means lying
    // between the ends, whatever the direction.
    const bool onA = std::hypot(X - X1, Y - Y1) <= lenA && std::hypot(X - X2, Y - Y2) <= lenA;
    const bool onB = std::hypot(X - X3, Y - Y3) <= lenB && std::hypot(X - X4, Y - Y4) <= lenB;
    const bool atP2 = X == X2 && Y == Y2;
    bool ok = false;
    if (onA) {
        switch (Mode) {
        case 0:
            ok = !atP2;
            break;
        case 1:
            ok = !atP2 && onB;
            break;
        case 2:
            ok = onB;
            break;
        case 3:
            ok = true;
            break;
        default:
            break;
        }
    }
    R.Status = ok ? 1 : 0;
}

void ClipSegment(TClipResult& R, double MinX, double MinY, double MaxX, double MaxY, double X1, double Y1,
                 double X2, double Y2) {
    R.Visible = false;
    R.Count = 0;
    const bool in1 = RegionCode(MinX, MinY, MaxX, MaxY, X1, Y1) == 5;
    const bool in2 = RegionCode(MinX, MinY, MaxX, MaxY, X2, Y2) == 5;
    if (in1 && in2) {
        R.Visible = true;
        R.X1 = X1;
        R.Y1 = Y1;
        R.X2 = X2;
        R.Y2 = Y2;
        return;
    }
    bool firstSet = false;
    if (in1) {
        R.X1 = X1;
        R.Y1 = Y1;
        firstSet = true;
    }
    Side s[4];
    sides(s, MinX, MinY, MaxX, MaxY);
    // With both ends outside, the points come in the order of the sides, not of the segment: (15,
    // 5) to (-5, 5) against a 0..10 square meets the left side first, so X1 is about 0 and X2
    // about 10.
    for (const Side& side : s) {
        TCrossResult c;
        IntersectLines(1, c, side.X1, side.Y1, side.X2, side.Y2, X1, Y1, X2, Y2);
        if (c.Status != 1)
            continue;
        R.Visible = true;
        if (!firstSet) {
            R.X1 = c.X;
            R.Y1 = c.Y;
            firstSet = true;
        } else {
            R.X2 = c.X;
            R.Y2 = c.Y;
        }
        ++R.Count;
    }
    // A segment from outside to outside that meets the rectangle once passes
    // through a corner: the corner counts on both sides that meet there, so
    // the visible part is that point and never an unset second point.
    if (!in1 && !in2 && R.Count == 1) {
        R.X2 = R.X1;
        R.Y2 = R.Y1;
        R.Count = 2;
    }
    if (in2) {
        R.X2 = X2;
        R.Y2 = Y2;
    }
}

bool SegmentTouchesRect(double MinX, double MinY, double MaxX, double MaxY, double X1, double Y1, double X2,
                        double Y2) {
    if (RegionCode(MinX, MinY, MaxX, MaxY, X1, Y1) == 5)
        return true;
    if (RegionCode(MinX, MinY, MaxX, MaxY, X2, Y2) == 5)
        return true;
    Side s[4];
    sides(s, MinX, MinY, MaxX, MaxY);
    for (const Side& side : s) {
        TCrossResult c;
        IntersectLines(1, c, side.X1, side.Y1, side.X2, side.Y2, X1, Y1, X2, Y2);
        if (c.Status == 1)
            return true;
    }
    return false;
}
} // namespace MapFunctions
