/*
 * Settles how many decimals a precision class calls for, rounds to that count and writes the
 * result as padded text, while Round2 and Round4 use fixed counts and ignore the settings.
 */
#include "common/PrecisionRounding.h"

#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"

namespace Precision {
// A value that the general format would write with an exponent is written
// in fixed form, so the padding never lands behind an exponent.
QString PaddedText(long double v, int decimals) {
    if (v == 0)
        v = 0; // a negative zero reads as 0
    QString text = VlmFunctions::FloatToStrGeneral(v, u',').trimmed();
    if (text.contains(u'E')) {
        // The fixed form already carries all its decimals, so it skips the padding.
        text = QString::number(double(v), 'f', decimals).replace(u'.', u',');
        return text;
    }
    if (decimals <= 0)
        return text;
    const qsizetype sep = text.indexOf(u',');
    if (sep < 0)
        return text + u',' + QString(decimals, u'0');
    // Only missing zeros are added and longer fractions are not cut: "2,5" at 3 decimals has one
    // digit and becomes "2,500".
    const qsizetype have = text.size() - sep - 1;
    if (have < decimals)
        text += QString(decimals - have, u'0');
    return text;
}

int PrecisionDecimals(int kind, int decimals, const PrecisionSettings& settings) {
    // Checked first because kind indexes the settings array.
    if (kind < 0 || kind > 8)
        throw VlmError(QStringLiteral("Unknown precision class %1").arg(kind));
    // The caller's decimals count only for AnyDecimals; the range check covers values from the
    // settings too.
    const int d = kind == AnyDecimals ? decimals : settings.Decimals[size_t(kind)];
    if (d < 0 || d > 9)
        throw VlmError(QStringLiteral("Number of decimals out of range: %1").arg(d));
    return d;
}

double RoundByPrecision(double value, int kind, int decimals, const PrecisionSettings& settings) {
    return VlmFunctions::RoundDecimals(PrecisionDecimals(kind, decimals, settings), value);
}

QString RoundByPrecisionText(double value, int kind, int decimals, const PrecisionSettings& settings) {
    const int d = PrecisionDecimals(kind, decimals, settings);
    return PaddedText(VlmFunctions::RoundDecimals(d, value), d);
}

double Round2(double value) {
    return VlmFunctions::RoundDecimals(2, value);
}
double Round4(double value) {
    return VlmFunctions::RoundDecimals(4, value);
}
} // namespace Precision
