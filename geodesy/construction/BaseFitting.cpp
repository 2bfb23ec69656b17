/*
 * Judges whether two distances can meet over a base, and fits a line to a wanted length by moving
 * one or both of its ends along it. Fit measures the line with LineLengths, splits the difference
 * by Share and gives each end its part through moved, which returns a new point and leaves its
 * inputs alone. MarkRefusal hands a refusal back as text, while Fit throws it as VlmError. Nothing
 * is kept between calls.
 */
#include "geodesy/construction/BaseFitting.h"

#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"

#include <cmath>
#include <numbers>

namespace BaseFitting {
namespace {
using ld = long double;
constexpr ld kPi = std::numbers::pi_v<ld>;

// Direction angle from q to p in radians, 0 up to 2π.
ld direction(const Point3& q, const Point3& p) {
    ld a = std::atan2(ld(p.Y) - q.Y, ld(p.X) - q.X);
    if (a < 0)
        a += 2 * kPi;
    return a;
}

Point3 moved(const Point3& p, const Point3& q, ld s, bool lengthen) {
    if (!(s > 0))
        return p;
    // The angle points from q to p, so a step along it leads away from q and lengthens the line;
    // the half turn below brings p nearer to q instead.
    ld alpha = direction(q, p);
    if (!lengthen)
        alpha += kPi;
    // The curvature term of the shift, taken off it.
    const ld right = kPi / 2;
    const ld h =
        s * (std::cos(right) / std::sin(right)) + 7.89448e-8L * s * s / (std::sin(right) * std::sin(right));
    // The max keeps the root real should h exceed s. For s = 100, h is about 0.0008, so s1 is
    // almost s.
    const ld s1 = std::sqrt(std::max<ld>(0, s * s - h * h));
    const ld D = std::sqrt((ld(p.X) - q.X) * (ld(p.X) - q.X) + (ld(p.Y) - q.Y) * (ld(p.Y) - q.Y) +
                           (ld(p.Z) - q.Z) * (ld(p.Z) - q.Z));
    Point3 r;
    r.X = double(p.X + s1 * std::cos(alpha));
    r.Y = double(p.Y + s1 * std::sin(alpha));
    r.Z = double(p.Z + s * (ld(q.Z) - p.Z) / D);
    return r;
}
} // namespace

QString TooFarText() {
    return QStringLiteral("Операция расчёта прямой линейной засечки не может быть выполнена, т.к. расстояние "
                          "между выбранными точками больше суммарного расстояния линейных засечек ?");
}
QString InsideText() {
    return QStringLiteral("Операция расчёта прямой линейной засечки не может быть выполнена, т.к. расстояние "
                          "между выбранными точками меньше разности расстояний линейных засечек !");
}
QString SameText() {
    return QStringLiteral("Точки совпадают, вычисление невозможно !");
}
QString ZeroLineText() {
    return QStringLiteral("Точки трансформируемой линии совпадают, вычисление невозможно !");
}

QString MarkRefusal(double base, double d1, double d2) {
    const ld b = std::fabs(ld(base)), a1 = std::fabs(ld(d1)), a2 = std::fabs(ld(d2));
    // Tested first, since a zero base with unequal distances would otherwise come out as
    // InsideText. Base 10 with 3 and 4 gives TooFarText (10 > 7), base 2 with 9 and 4 gives
    // InsideText (2 < 5); circles that just touch pass.
    if (b == 0)
        return SameText();
    if (b > a1 + a2)
        return TooFarText();
    if (b < std::fabs(a1 - a2))
        return InsideText();
    return QString();
}

Lengths LineLengths(const Point3& a, const Point3& b) {
    const ld dX = ld(b.X) - a.X, dY = ld(b.Y) - a.Y, dZ = ld(b.Z) - a.Z;
    return {VlmFunctions::RoundDecimals(8, std::sqrt(dX * dX + dY * dY + dZ * dZ)),
            VlmFunctions::RoundDecimals(8, std::sqrt(dX * dX + dY * dY))};
}

QString LengthText(double length) {
    return VlmFunctions::FloatToStrLocale(length);
}

Fitted Fit(const Point3& first, const Point3& second, double target, Share share, bool heights) {
    const Lengths now = LineLengths(first, second);
    // A line without horizontal length has no direction to move along (and
    // its height interpolation would divide by zero).
    if (now.Plan == 0)
        throw VlmError(ZeroLineText());
    const ld L = VlmFunctions::RoundDecimals(4, heights ? now.Slope : now.Plan);
    const ld T = target;
    const bool lengthen = T > L;
    // Only the size goes on to the ends, the sense being in lengthen. From (0,0)-(10,0) to target
    // 12 the change is 2: Middle gives (-1,0)-(11,0), Left gives (-2,0)-(10,0).
    const ld change = std::fabs(T - L);
    ld s1 = 0, s2 = 0;
    switch (share) {
    case Share::Left:
        s1 = change;
        break;
    case Share::Middle:
        s1 = s2 = change / 2;
        break;
    case Share::Right:
        s2 = change;
        break;
    }
    return {moved(first, second, s1, lengthen), moved(second, first, s2, lengthen)};
}
} // namespace BaseFitting
