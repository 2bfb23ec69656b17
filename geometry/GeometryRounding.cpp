/*
 * Builds a fixed-width text line for a point and tests whether two points coincide within a
 * tolerance, both on rounded coordinates.
 */
#include "geometry/GeometryRounding.h"

#include "common/VlmFunctionsText.h"

#include <cmath>

namespace Geometry {
QString FormatPointLine(const QString& Number, const QString& Code, long double X, long double Y,
                        long double H, const PrecisionSettings& settings) {
    const long double h = VlmFunctions::RoundHalfEvenValue(H * 1000) / 1000;
    // Padding does not cut: a Number longer than 5 characters shifts the columns after it.
    return Number.rightJustified(5, u'0') +
           RoundByPrecisionText(double(X), Coordinates, 0, settings).rightJustified(15, u' ') +
           RoundByPrecisionText(double(Y), Coordinates, 0, settings).rightJustified(15, u' ') +
           Precision::PaddedText(double(h), 3).rightJustified(11, u' ') + QStringLiteral("   ") +
           Code.trimmed();
}

bool PointsClose(double X1, double Y1, double X2, double Y2, const PrecisionSettings& settings) {
    // 0.011 as a four-decimal fixed-point value: a rounded difference of
    // 0.011 is within the tolerance.
    constexpr long double tolerance = 0.011L;
    // Each axis is tested alone: differences of 0.008 and 0.009 pass, though the distance is about
    // 0.012.
    if (RoundByPrecision(std::fabs(X1 - X2), Coordinates, 0, settings) > tolerance)
        return false;
    return RoundByPrecision(std::fabs(Y1 - Y2), Coordinates, 0, settings) <= tolerance;
}
} // namespace Geometry
