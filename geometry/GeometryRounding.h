#pragma once
#include "common/PrecisionRounding.h"

#include <QString>

// Rounding by precision class (common/PrecisionRounding.h, under the names
// the geometry has always used) and the fixed-column point line.
namespace Geometry {
using Precision::PrecisionClass;
using enum Precision::PrecisionClass;
using Precision::PrecisionDecimals;
using Precision::PrecisionSettings;
using Precision::Round2;
using Precision::Round4;
using Precision::RoundByPrecision;
using Precision::RoundByPrecisionText;

// Number (zero-padded to 5), X and Y (class 1, 15 wide), H (3 decimals,
// 11 wide), three blanks and the trimmed code; nothing is cut.
QString FormatPointLine(const QString& Number, const QString& Code, long double X, long double Y,
                        long double H, const PrecisionSettings& settings);
// Whether two points coincide within 0.011 m after class-1 rounding of the
// differences.
bool PointsClose(double X1, double Y1, double X2, double Y2, const PrecisionSettings& settings);
} // namespace Geometry
