/*
 * Converts text and numbers for the map side, largely by handing over to VlmFunctions and adapting
 * arguments or results. StrToIntRound builds on StrToFloatLenient, while the quoting and path
 * functions do their own work. Nothing is stored between calls.
 */
#include "common/MapFunctionsText.h"

#include "common/VlmFunctionsText.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"

#include <limits>

namespace MapFunctions {

long double StrToFloatLenient(const QString& text, long double def) {
    const QString s = VlmFunctions::detail::lenientScan(text, true);
    // Decided before parsing, so def covers only text of which the filter leaves nothing; it does
    // not replace a number that fails to parse.
    if (s.isEmpty())
        return def;
    return VlmFunctions::detail::parseCommaNumber(s);
}

qint32 StrToIntRound(const QString& text) {
    QString t = VlmFunctions::detail::trimText(text);
    if (t.isEmpty())
        t = QStringLiteral("0");
    // Decimal separators need no swap here: the lenient filter
    // treats "." and "," alike.
    const long double r = VlmFunctions::RoundHalfEvenValue(StrToFloatLenient(t, 0));
    // Checked after rounding and before the cast: 2147483647.4 passes as 2147483647. Written as a
    // negated range, the test also rejects NaN.
    if (!(r >= std::numeric_limits<qint32>::min() && r <= std::numeric_limits<qint32>::max()))
        throw VlmError(QStringLiteral("%1 не является правильным целым числом").arg(quotedText(text)));
    return static_cast<qint32>(r);
}

QString DigitsOnly(const QString& text) {
    return VlmFunctions::DigitsOnly(text);
}

QString FloatToStrDot(long double x) {
    return VlmFunctions::FloatToStrDot(x);
}

namespace {
int modeDecimals(int mode, int digits) {
    return mode == 1 ? 3 : mode == 2 ? 2 : digits;
}
} // namespace

QVariant RoundVariant(const QVariant& v, int mode, int digits, bool asText) {
    return VlmFunctions::RoundVariant(v, modeDecimals(mode, digits), asText);
}

QVariant RoundVariant(double v, int mode, int digits, bool asText) {
    return VlmFunctions::RoundVariant(v, modeDecimals(mode, digits), asText);
}

QString BoolToText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString DoubleQuotes(const QString& text) {
    if (!text.contains(QLatin1Char('"')))
        return text;
    // A run of double quotes counts once; it and every backquote are
    // written as two double quotes.
    QString out;
    // Room for the longest result, in which every character becomes two.
    out.reserve(text.size() * 2);
    bool inRun = false;
    for (QChar c : text) {
        // Only the first quote of a run writes anything. A backquote ends the run and counts on
        // its own, so two quotes followed by a backquote give four quotes.
        if (c == QLatin1Char('"')) {
            if (!inRun)
                out.append(QStringLiteral("\"\""));
            inRun = true;
            continue;
        }
        inRun = false;
        if (c == QLatin1Char('`'))
            out.append(QStringLiteral("\"\""));
        else
            out.append(c);
    }
    return out;
}

MapTypes::TTxtValues SplitTextPair(const QString& text, QChar sep) {
    const auto v = VlmFunctions::SplitTextPair(text, sep);
    return {v.Left, v.Right};
}

QString RelativePath(const QString& path, const QString& baseDir) {
    const QString base = VlmFunctions::detail::trimText(baseDir);
    if (base.isEmpty())
        return path;
    // The base may occur anywhere in path, not only at its start: C:\Maps\a.shp with c:\maps
    // leaves \a.shp, which the step below turns into a.shp.
    const qsizetype i = path.indexOf(base, 0, Qt::CaseInsensitive);
    if (i < 0)
        return path;
    QString r = path.mid(i + base.size());
    if (r.startsWith(QLatin1Char('\\')) || r.startsWith(QLatin1Char('/')))
        r.remove(0, 1);
    return r;
}

} // namespace MapFunctions
