/*
 * Splits a decimal angle into signed degrees, minutes and seconds by integer arithmetic, then
 * joins the parts with the caller's marks.
 */
#include "common/DmsText.h"

#include "common/PrecisionRounding.h"
#include "common/VlmFunctionsText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace DmsText {

VlmTypes::TDms Rounded(double Deg, int Decimals) {
    if (!std::isfinite(Deg))
        return VlmTypes::TDms{0, 0, 0};
    const int decimals = std::clamp(Decimals, 0, 9);
    // The whole angle in units of the last shown decimal of a second.
    const long double unit = std::pow(10.0L, decimals);
    // Rounding before the split lets carries reach minutes and degrees: 29.99999 at 0 decimals
    // becomes 108000 units, so 30 0 0, not 29 59 60.
    const long double seconds = VlmFunctions::RoundDecimals(decimals, std::fabs((long double)Deg) * 3600);
    const auto units = int64_t(std::llround(seconds * unit));
    const auto perMinute = int64_t(60 * unit);
    const auto perDegree = 60 * perMinute;
    int32_t D = int32_t(units / perDegree);
    int32_t M = int32_t(units % perDegree / perMinute);
    double S = double((long double)(units % perMinute) / unit);
    // Only the first nonzero part carries the minus, since an integer 0 cannot: -0.5 gives 0, -30,
    // 0.
    if (Deg < 0) {
        if (D != 0)
            D = -D;
        else if (M != 0)
            M = -M;
        else
            S = -S;
    }
    return VlmTypes::TDms{D, M, S};
}

QString Text(double Deg, int Decimals, const QString& DegreeMark, const QString& MinuteMark,
             const QString& SecondMark) {
    const VlmTypes::TDms r = Rounded(Deg, Decimals);
    // The same clamp as in Rounded keeps the printed decimals equal to the rounded ones.
    return QString::number(r.D) + DegreeMark + QString::number(r.M) + MinuteMark +
           Precision::PaddedText(r.S, std::clamp(Decimals, 0, 9)) + SecondMark;
}

} // namespace DmsText
