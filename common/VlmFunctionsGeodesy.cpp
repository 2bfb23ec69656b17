/*
 * Turns plane coordinates, measured distances and angles into points, directions, heights and
 * degree-minute-second values. The methods that start from a line take its direction from
 * direction() or SideDirection(), add the given angle and step the distance by cosine on X and
 * sine on Y. Those two agree except for equal points, where direction() gives 90 and
 * SideDirection() gives 0, so swapping them changes the degenerate cases. Work runs in long double
 * and nothing is kept between calls.
 */
#include "common/VlmFunctionsGeodesy.h"

#include "common/VlmFunctionsText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VlmFunctions {
namespace {
using ld = long double;
constexpr ld kPi = std::numbers::pi_v<ld>;
constexpr ld kDeg = 180.0L / kPi;

ld toRad(ld deg) {
    return deg / kDeg;
}

ld roundFraction(ld v, int digits) {
    return RoundDecimals(digits, v);
}

// The arctangent covers only -90 to 90, so the signs of dX and dY choose the turn to add.
// Differences (1, -1) give -45 + 360 = 315, and (-1, -1) give 45 + 180 = 225.
ld direction(ld X1, ld Y1, ld X2, ld Y2) {
    const ld dX = X2 - X1;
    const ld dY = Y2 - Y1;
    if (dX == 0)
        return dY >= 0 ? 90.0L : 270.0L;
    const ld a = std::atan(dY / dX) * kDeg;
    // Adding 0.0 turns a negative zero into plain zero.
    if (dX > 0)
        return (dY >= 0 ? a : a + 360.0L) + 0.0L;
    return a + 180.0L;
}

// Height of a new point at (X, Y) on the line P1P2: it grows with the
// distance from P1 at the line's slope and stays between H1 and H2.
ld lineHeight(ld X1, ld Y1, ld H1, ld X2, ld Y2, ld H2, ld X, ld Y) {
    const ld len = std::hypot(X2 - X1, Y2 - Y1);
    const ld slope = len == 0 ? 0.0L : (H2 - H1) / len;
    const ld h = H1 + slope * std::hypot(X - X1, Y - Y1);
    return std::clamp(h, std::min(H1, H2), std::max(H1, H2));
}

ld backDirection(ld B) {
    return B > 180 ? B - 180 : B + 180;
}

// Signed turn from direction A to direction B, -180 to 180. For A = 350 and B = 10 the back
// direction is 190, and 190 + 360 - 350 - 180 = 20.
ld angleFromDirections(ld A, ld B) {
    const ld C = backDirection(B);
    return (A <= C ? C - A : C + 360.0L - A) - 180.0L;
}

} // namespace

void PolarPoint(TCalcPoint& R, double X0, double Y0, double H0, double Angle, double DeltaAngle,
                double Dist) {
    R.Status = 1;
    // One turn at most is taken off or added: 350 + 20 becomes 10. Cosine and sine repeat every
    // turn, so a larger sum still gives the same point.
    ld a = ld(Angle) + DeltaAngle;
    if (a > 360)
        a -= 360;
    else if (a < 0)
        a += 360;
    R.X = double(X0 + Dist * std::cos(toRad(a)));
    R.Y = double(Y0 + Dist * std::sin(toRad(a)));
    R.H = H0;
}

void PointFromLine(TCalcPoint& R, double X1, double Y1, double H1, double X2, double Y2, double H2,
                   double Angle, double Dist) {
    R.Status = 1;
    const ld w = toRad(SideDirection(X1, Y1, X2, Y2) + Angle);
    const ld x = X1 + Dist * std::cos(w);
    const ld y = Y1 + Dist * std::sin(w);
    R.X = double(x);
    R.Y = double(y);
    R.H = double(lineHeight(X1, Y1, H1, X2, Y2, H2, x, y));
}

void PointAlongLine(TMapPoint& P, double X1, double Y1, double H1, double X2, double Y2, double H2,
                    double Angle, double Dist) {
    P.Number = 1;
    P.Name = QStringLiteral("1");
    P.Extra = 0;
    ld dist = Dist;
    if (dist == 0)
        dist = std::hypot(ld(X2) - X1, ld(Y2) - Y1);
    // Equal points take 180 here, not the 90 that direction() would return.
    const ld d = (X1 == X2 && Y1 == Y2) ? 180.0L : direction(X1, Y1, X2, Y2);
    const ld w = toRad(d + Angle);
    const ld x = X1 + dist * std::cos(w);
    const ld y = Y1 + dist * std::sin(w);
    P.X = double(x);
    P.Y = double(y);
    P.H = double(lineHeight(X1, Y1, H1, X2, Y2, H2, x, y));
}

void MoveRotatePoint(TMapPoint& P, double X1, double Y1, double H1, double X2, double Y2, double H2,
                     double NewX1, double NewY1, double NewH1, double Angle) {
    // A new coordinate of 0 means "keep this axis", so its shift is 0; X1 = 100 with NewX1 = 150
    // shifts by 50.
    const ld sX = NewX1 == 0 ? 0.0L : ld(NewX1) - X1;
    const ld sY = NewY1 == 0 ? 0.0L : ld(NewY1) - Y1;
    const ld sH = NewH1 == 0 ? 0.0L : ld(NewH1) - H1;
    // A point lying on the base point has no direction to turn, so it is only shifted.
    if (X1 == X2 && Y1 == Y2) {
        P.X = double(X2 + sX);
        P.Y = double(Y2 + sY);
        P.H = double(H2 + sH);
        return;
    }
    const ld L = std::hypot(ld(X2) - X1, ld(Y2) - Y1);
    const ld w = toRad(direction(X1, Y1, X2, Y2) + Angle);
    P.X = double(X1 + sX + L * std::cos(w));
    P.Y = double(Y1 + sY + L * std::sin(w));
}

long double SideDirection(long double X1, long double Y1, long double X2, long double Y2) {
    const ld dX = X2 - X1;
    const ld dY = Y2 - Y1;
    // The axis cases are answered before any arctangent, which keeps 0, 90, 180 and 270 free of
    // rounding error.
    if (dY == 0)
        return dX < 0 ? 180.0L : 0.0L;
    if (dX == 0)
        return dY > 0 ? 90.0L : 270.0L;
    const ld a = std::fabs(std::atan(dY / dX)) * kDeg;
    if (dX < 0)
        return dY > 0 ? 180.0L - a : 180.0L + a;
    return dY < 0 ? 360.0L - a : a;
}

double DirectionAngle(double X1, double Y1, double X2, double Y2) {
    return double(direction(X1, Y1, X2, Y2));
}

double DirectionPlusAngle(double X1, double Y1, double, double X2, double Y2, double, double Angle) {
    return double(SideDirection(X1, Y1, X2, Y2) + Angle);
}

double LineSlopeAngle(double X1, double Y1, double X2, double Y2) {
    const ld dX = ld(X2) - X1;
    const ld dY = ld(Y2) - Y1;
    // When X1 and X2 agree to five decimals, the divisor is moved off zero to the negative side.
    // With dX = 0 and dY = 1 the result is atan(-100000), about -1.5708.
    if (roundFraction(ld(X1) - X2, 5) == 0)
        return double(std::atan(dY / (dX - 0.00001L)));
    if (roundFraction(ld(Y1) - Y2, 5) == 0)
        return double(std::atan((dY - 0.00001L) / dX));
    return double(std::atan(dY / dX));
}

double AngleBetweenLines(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4,
                         double Y4) {
    // A line from (0, 0) is a line like any other: local grids and the
    // drawing editor's construction points start there.
    return double(angleFromDirections(SideDirection(X1, Y1, X2, Y2), SideDirection(X3, Y3, X4, Y4)));
}

long double VertexAngle(long double X1, long double Y1, long double X2, long double Y2, long double X3,
                        long double Y3) {
    // An arm whose end coincides with P2 counts as direction 0.
    const ld F = (X1 == X2 && Y1 == Y2) ? 0.0L : direction(X2, Y2, X1, Y1);
    const ld G = (X3 == X2 && Y3 == Y2) ? 0.0L : direction(X2, Y2, X3, Y3);
    return F >= G ? F - G : F + 360.0L - G;
}

bool IsPointOnSegment(double X1, double Y1, double X2, double Y2, double X, double Y) {
    const ld a = std::hypot(ld(X) - X1, ld(Y) - Y1);
    const ld b = std::hypot(ld(X) - X2, ld(Y) - Y2);
    const ld c = std::hypot(ld(X1) - X2, ld(Y1) - Y2);
    // At either end one distance is 0, which would also make the division below fail.
    if (a * b == 0)
        return false;
    // Law of cosines for the angle at P, which is 180 degrees between the ends: a = b = 50 and c =
    // 100 give -1. Rounding pulls values just past -1 back into range. The tolerance is about a
    // quarter of a degree, so the permitted offset grows with the segment's length.
    const ld cosP = roundFraction((a * a + b * b - c * c) / (2 * a * b), 9);
    return cosP >= -1.0L && cosP <= -0.99999L;
}

double AddAngles(double A, double B) {
    ld r = ld(A) + B;
    if (r > 360)
        r -= 360;
    else if (r < 0)
        r += 360;
    return double(r);
}

void DegToDms(TDms& R, double Deg) {
    const bool negative = Deg < 0;
    const ld ip = std::trunc(ld(Deg));
    int32_t D = int32_t(std::fabs(ip));
    const ld m = (ld(Deg) - ip) * 60;
    int32_t M = int32_t(std::fabs(std::trunc(m)));
    ld S = std::fabs((m - std::trunc(m)) * 60);
    // Seconds that would show as 60.00 are carried, so 1.99999999 becomes 2 0 0 and not 1 59 60.
    if (roundFraction(S, 2) == 60) {
        ++M;
        S = 0;
        if (M == 60) {
            M = 0;
            ++D;
        }
    }
    // The minus sits on the first part that is not 0, since an integer 0 cannot hold it: -0.5
    // becomes 0 -30 0. DmsToDeg reads a minus on any part as the sign of the whole.
    if (negative) {
        if (D != 0)
            D = -D;
        else if (M != 0)
            M = -M;
        else
            S = -S;
    }
    R.D = D;
    R.M = M;
    R.S = double(S);
}

double DmsToDeg(const TDms& R) {
    const ld v = (std::fabs(ld(R.S)) / 60 + std::abs(R.M)) / 60 + std::abs(R.D);
    return double((R.D < 0 || R.M < 0 || R.S < 0) ? -v : v);
}

TDms MakeDms(int32_t D, int32_t M, double S) {
    return TDms{D, M, S};
}

double DmsTextToDegrees(const QString& Text) {
    QString s;
    for (const QChar c : Text.trimmed()) {
        if (c.isDigit() || c == u' ')
            s += c;
        else if (c == u',' || c == u'.')
            s += u',';
        else if (c == u'-' && s.isEmpty())
            s += c;
    }
    // The sign comes from the text, as the parts are summed by absolute value; "-0 30" therefore
    // gives -0.5.
    const bool negative = s.startsWith(u'-');
    const QStringList parts = s.split(u' ', Qt::SkipEmptyParts);
    ld v = 0;
    ld div = 1;
    for (int i = 0; i < std::min<qsizetype>(3, parts.size()); ++i) {
        v += std::fabs(ld(StrToFloatLenient(parts[i], 0))) / div;
        div *= 60;
    }
    return double(negative ? -v : v);
}

double AngleByKind(int Kind, double X) {
    return (Kind >= 0 && Kind <= 3) ? X : 0.0;
}

double ReduceDistance(int Kind, int AngleKind, double Dist, double Angle) {
    // An angle kind outside 0 to 3 makes the angle 0, which leaves the distance unreduced.
    const ld v = toRad(AngleByKind(AngleKind, Angle));
    const ld S = AngleByKind(Kind, Dist);
    switch (Kind) {
    case 0:
    case 2:
    case 3:
        return double(S * std::cos(v));
    case 1:
        // Kind 1 takes the cosine twice: 100 at 60 degrees gives 25, where the other kinds give
        // 50.
        return double(S * std::cos(v) * std::cos(v));
    default:
        return 0;
    }
}

double TrigHeight(int Kind, int AngleKind, double L, double V, double S, double StationHeight,
                  double InstrumentHeight, double TargetHeight) {
    const ld v = toRad(AngleByKind(AngleKind, V));
    const ld Lp = AngleByKind(AngleKind, L);
    // Correction for earth curvature and refraction; it grows with the square of S, about 0.067 at
    // 1000.
    const ld f = 0.43L * ld(S) * S / 6371000.0L;
    const ld rest = ld(StationHeight) + InstrumentHeight - TargetHeight + f;
    switch (Kind) {
    case 0:
    case 2:
    case 3:
        return double(S * std::tan(v) + rest);
    case 1:
        // Equals the kind 1 distance of ReduceDistance times the tangent: for 100 at 30 degrees
        // both ways give 43.30.
        return double(0.5L * Lp * std::sin(2 * v) + rest);
    default:
        return 0;
    }
}
} // namespace VlmFunctions
