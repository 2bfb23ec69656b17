/*
 * Turns numbers and dates into the text a user sees and reads typed or stored text back. For a
 * number format, formatFloat picks the section that suits the value and formatSection carries it
 * out: analyse counts the placeholders, fixedDigits rounds the value as a string of decimal
 * digits, and render walks the same section again to place them. analyse and render must read
 * quotes, the point and the exponent alike, because the counts of one steer the other. Reading
 * dates goes from the strict to the lenient: textToDateTime tries isoDateTime with plainLocalTime
 * first and only then patterns. The one changing state kept between calls is plainLocalTime's
 * remembered span, held per thread.
 */
#include "platform/dataset/DatasetFormat.h"

#include <QRegularExpression>
#include <QStringList>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <locale.h>

namespace DatasetFormat {
namespace {

// Fixed characters rather than the locale's; textToFloat accepts both, turning the comma into a
// point and dropping the blank.
const QChar kDecimal = QLatin1Char(',');
const QChar kThousands = QLatin1Char(' ');

// Splits at ';' outside quotes.
QStringList sections(const QString& format) {
    // Quotes stay in the pieces, since analyse and render each need them to tell literal text from
    // placeholders. The last piece is added even when empty, so the list has at least one entry
    // and "0.00;;" gives three.
    QStringList r;
    QString cur;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            r << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    r << cur;
    return r;
}

// What analyse learns of one section. For "#,##0.00" it holds intPlaces 4, intZeros 1, fracMin 2,
// fracMax 2, with point and thousands set.
struct Layout {
    int intPlaces = 0; // digit placeholders before the point
    int intZeros = 0;  // of them, those from the first '0' on
    int fracMin = 0;   // decimals always shown
    int fracMax = 0;   // decimals shown at most
    bool point = false;
    bool thousands = false;
    bool scientific = false;
    int expDigits = 0;
    bool expPlus = false;
};

// Only measures the section and writes no output; quoted characters are passed over so that a '0'
// or '.' inside literal text isn't counted.
Layout analyse(const QString& s) {
    Layout l;
    // Index, among the integer placeholders, of the first '0'. Every later placeholder then shows
    // a digit too, even a '#': "#0#" has firstZero 1 and so intZeros 2.
    int firstZero = -1;
    QChar quote;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < s.size() &&
                   (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'))) {
            if (l.scientific)
                continue;
            l.scientific = true;
            l.expPlus = s[i + 1] == QLatin1Char('+');
            int j = i + 2;
            while (j < s.size() && s[j] == QLatin1Char('0')) {
                ++l.expDigits;
                ++j;
            }
            i = j - 1;
        } else if (l.scientific) {
            // Past the exponent nothing counts as a placeholder any more, but the quote tracking
            // above still runs.
            continue;
        } else if (c == QLatin1Char('.')) {
            if (!l.point)
                l.point = true;
        } else if (c == QLatin1Char(',')) {
            if (!l.point)
                l.thousands = true;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!l.point) {
                if (c == QLatin1Char('0') && firstZero < 0)
                    firstZero = l.intPlaces;
                ++l.intPlaces;
            } else {
                // fracMin follows the last '0', not the number of zeros: "0.0#" gives 1 of 2
                // decimals, "0.#0" gives 2 of 2.
                ++l.fracMax;
                if (c == QLatin1Char('0'))
                    l.fracMin = l.fracMax;
            }
        }
    }
    l.intZeros = firstZero < 0 ? 0 : l.intPlaces - firstZero;
    return l;
}

// Fixed notation of a non-negative value with the given decimals.
// Digits of |v| with `decimals` places: the value is first cut to 15
// significant digits (the binary noise of a double: 2.675 is 2.675, not
// 2.67499...), then rounded half to even.
void fixedDigits(long double v, int decimals, QString& intPart, QString& fracPart) {
    // Works on decimal text instead of arithmetic so that ties are decided on the digits as people
    // read them. For 2.675 and two decimals the digits are 2675 and zeros; the cut falls on an
    // exact 5 after an odd 7, which gives 2,68, while 2.665 stays at 2,66.
    v = std::fabs(v);
    if (v == 0 || !std::isfinite(v)) {
        intPart = QStringLiteral("0");
        fracPart = QString(decimals, QLatin1Char('0'));
        return;
    }
    char buf[64];
    // One digit before the point and 14 after it make the 15 significant digits.
    std::snprintf(buf, sizeof buf, "%.14Le", v); // d.dddddddddddddde+XX
    const QString e = QString::fromLatin1(buf);
    const int ePos = e.indexOf(QLatin1Char('e'));
    // printf's decimal point follows LC_NUMERIC ("," under uk_UA): keep the digits alone.
    QString digits;
    for (const QChar c : e.left(ePos))
        if (c.isDigit())
            digits += c;
    int point = e.mid(ePos + 1).toInt() + 1; // position of the decimal point in digits
    // A value below 0.1 needs zeros between the point and its first digit: 0.00123 is 1.23e-03, so
    // point is -2, two zeros go in front and point becomes 0.
    if (point < 0) {
        digits.prepend(QString(-point, QLatin1Char('0')));
        point = 0;
    }
    if (point > digits.size())
        digits.append(QString(point - digits.size(), QLatin1Char('0')));
    // Number of digits that survive. It is 0 for a value below 1 shown without decimals, which is
    // why lastOdd and the carry loop have to cope with no kept digit: 0.5 becomes 0 and 0.7
    // becomes 1.
    const int keep = point + decimals;
    if (keep < digits.size()) {
        const QChar first = digits[keep];
        bool restZero = true;
        for (int i = keep + 1; i < digits.size(); ++i)
            restZero = restZero && digits[i] == QLatin1Char('0');
        const bool lastOdd = keep > 0 && (digits[keep - 1].unicode() - '0') % 2 == 1;
        const bool up = first > QLatin1Char('5') || (first == QLatin1Char('5') && (!restZero || lastOdd));
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[i] == QLatin1Char('9')) {
                    digits[i] = QLatin1Char('0');
                } else {
                    digits[i] = QChar(digits[i].unicode() + 1);
                    break;
                }
            }
            // The carry ran off the front, so the number gained a digit: 9.99 to one decimal goes
            // from "99" to "00" to "100", and point moves from 1 to 2 to give 10,0.
            if (i < 0) {
                digits.prepend(QLatin1Char('1'));
                ++point;
            }
        }
    } else {
        digits.append(QString(keep - digits.size(), QLatin1Char('0')));
    }
    intPart = digits.left(point);
    fracPart = digits.mid(point, decimals);
    while (intPart.size() > 1 && intPart[0] == QLatin1Char('0'))
        intPart.remove(0, 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
}

// Second walk over the section, now writing. Digits are matched to placeholders from the right, so
// literals between them keep their place: 1234.5 in "0 000.000" gives "1 234,500". It expects
// intDigits and fracDigits already trimmed and padded to the layout by formatSection.
QString render(const QString& s, const Layout& l, const QString& intDigits, const QString& fracDigits,
               const QString& expText) {
    QString out;
    const int len = int(intDigits.size());
    int placeIndex = 0;
    int fracIndex = 0;
    bool afterPoint = false;
    bool intDone = false;
    auto emitInt = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            out += intDigits[i];
            const int rest = len - 1 - i;
            // The blank depends on how many digits remain, not on where the comma stood: in
            // 1234567 it follows the digits with 6 and 3 still to come, giving "1 234 567".
            if (l.thousands && rest > 0 && rest % 3 == 0)
                out += kThousands;
        }
    };
    // Writes the integer digits where no placeholder took them, as in ".00"; intDone keeps them
    // from appearing twice.
    auto flushInt = [&]() {
        if (!intDone) {
            emitInt(0, len);
            intDone = true;
        }
    };
    QChar quote;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && l.scientific && i + 1 < s.size() &&
                   (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'))) {
            flushInt();
            out += QLatin1Char('E') + expText;
            int j = i + 2;
            while (j < s.size() && s[j] == QLatin1Char('0'))
                ++j;
            i = j - 1;
        } else if (c == QLatin1Char('.') && !afterPoint) {
            flushInt();
            afterPoint = true;
            // No separator once every decimal has been trimmed: 5 in "0.##" is "5", not "5,".
            if (!fracDigits.isEmpty())
                out += kDecimal;
        } else if (c == QLatin1Char(',')) {
            // grouping flag only
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!afterPoint) {
                if (intDone)
                    continue;
                // The first placeholder takes the digits the format has no room for.
                const int first = len - l.intPlaces + placeIndex;
                // With 1234567 and four placeholders, first is 3, so digits 0 to 2 go out ahead of
                // the placeholder's own digit. With fewer digits than placeholders first is
                // negative, and the leading placeholders write nothing.
                if (placeIndex == 0 && first > 0)
                    emitInt(0, first);
                if (first >= 0)
                    emitInt(first, first + 1);
                ++placeIndex;
                if (placeIndex == l.intPlaces)
                    intDone = true;
            } else {
                if (fracIndex < fracDigits.size())
                    out += fracDigits[fracIndex];
                ++fracIndex;
            }
        } else {
            out += c;
        }
    }
    // A section without placeholders or point gets its integer digits after its text; for zero
    // there are none, as formatSection has cleared them.
    flushInt();
    return out;
}

// withSign is false when the section belongs to negative or zero values and carries its own
// notation, such as brackets.
QString formatSection(long double v, const QString& s, bool withSign) {
    const Layout l = analyse(s);
    QString intDigits, fracDigits, expText;
    const bool negative = v < 0;
    long double a = std::fabs(v);
    if (l.scientific) {
        int exp = 0;
        if (a != 0) {
            // The exponent leaves as many integer digits as there are placeholders: 12345 in
            // "0.00E+00" gives exponent 4 and "1,23E+04", in "00.0E+0" exponent 3 and "12,3E+3".
            // Zero has no logarithm and keeps exponent 0.
            exp = int(std::floor(std::log10(a))) - (std::max(l.intPlaces, 1) - 1);
            a = a / std::pow(10.0L, exp);
        }
        fixedDigits(a, l.fracMax, intDigits, fracDigits);
        // Rounding may carry into another digit (9,99 -> 10,0).
        if (intDigits.size() > std::max(l.intPlaces, 1)) {
            ++exp;
            fixedDigits(a / 10, l.fracMax, intDigits, fracDigits);
        }
        QString e = QString::number(std::abs(exp));
        while (e.size() < l.expDigits)
            e.prepend(QLatin1Char('0'));
        expText = (exp < 0 ? QStringLiteral("-") : (l.expPlus ? QStringLiteral("+") : QString())) + e;
    } else {
        fixedDigits(a, l.fracMax, intDigits, fracDigits);
    }
    // fixedDigits produced fracMax decimals; the optional ones go only while they are trailing
    // zeros, so 1.5 in "0.0##" shows "1,5".
    while (fracDigits.size() > l.fracMin && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);
    // Without a '0' before the point a lone zero isn't shown: 0.5 in "#.00" is ",50".
    if (intDigits == QLatin1String("0") && l.intZeros == 0)
        intDigits.clear();
    while (intDigits.size() < l.intZeros)
        intDigits.prepend(QLatin1Char('0'));
    // The sign is judged on the rounded digits, so -0.001 in "0.00" gives "0,00" and not "-0,00".
    bool zero = true;
    for (const QChar c : intDigits + fracDigits)
        if (c != QLatin1Char('0'))
            zero = false;
    QString out = render(s, l, intDigits, fracDigits, expText);
    if (withSign && negative && !zero)
        out.prepend(QLatin1Char('-'));
    return out;
}

} // namespace

namespace {
// Degrees as degrees, minutes and seconds: the seconds rounded (ties to
// even) to the decimals first, so that 60 seconds carry into the minutes
// and 60 minutes into the degrees.
QString angleText(long double value, int decimals) {
    // Rounding the whole angle once, in its smallest shown unit, is what lets the carry happen:
    // 1.99999 degrees is 7199.964 seconds, rounds to 7200 and reads 2°00'00".
    const bool negative = value < 0;
    long double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // The angle in units of the last shown decimal of a second.
    const long double units = std::nearbyint(std::fabs(value) * 3600 * scale);
    const long double perMinute = 60 * scale, perDegree = 3600 * scale;
    const long double degrees = std::floor(units / perDegree);
    const long double minutes = std::floor((units - degrees * perDegree) / perMinute);
    const long double rest = units - degrees * perDegree - minutes * perMinute;
    QString seconds = QString::number(double(std::floor(rest / scale)));
    if (seconds.size() < 2)
        seconds.prepend(QLatin1Char('0'));
    if (decimals > 0) {
        // The remainder is a whole number of units, so its leading zeros have to be put back: 1205
        // units at two decimals are 12 seconds and 5, shown as "12,05".
        QString fraction = QString::number(double(rest - std::floor(rest / scale) * scale));
        while (fraction.size() < decimals)
            fraction.prepend(QLatin1Char('0'));
        seconds += kDecimal + fraction;
    }
    QString minuteText = QString::number(double(minutes));
    if (minuteText.size() < 2)
        minuteText.prepend(QLatin1Char('0'));
    // An angle that rounds to nothing loses its minus sign.
    const bool shownNegative = negative && units != 0;
    return (shownNegative ? QStringLiteral("-") : QString()) + QString::number(double(degrees)) +
           QChar(0x00B0) + minuteText + QLatin1Char('\'') + seconds + QLatin1Char('"');
}
} // namespace

QString formatFloat(long double value, const QString& format) {
    if (format.isEmpty())
        return floatToText(value);
    // Checked before any section is used, because fixedDigits would show these values as zero.
    if (std::isnan(value) || std::isinf(value))
        return floatToText(value);
    if (format.startsWith(QLatin1String("dms"))) {
        // "dms", "dms.0", "dms.00": seconds with as many decimals as zeros.
        const int dot = format.indexOf(QLatin1Char('.'));
        // Counts the characters after the dot. Six is the limit because QString::number gives a
        // double six significant digits, just enough for angleText's fraction.
        return angleText(value, dot < 0 ? 0 : std::min(int(format.size()) - dot - 1, 6));
    }
    const QStringList sec = sections(format);
    // The value before rounding picks the section. An empty or absent section falls back to the
    // first, which then adds the minus sign itself.
    if (value < 0 && sec.size() >= 2 && !sec[1].isEmpty())
        return formatSection(-value, sec[1], false);
    if (value == 0 && sec.size() >= 3 && !sec[2].isEmpty())
        return formatSection(value, sec[2], false);
    return formatSection(value, sec[0], true);
}

QString floatToText(long double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Through double: values read from the database are doubles, and their
    // long double widening must not show extra digits.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", double(value));
    QString s = QString::fromLatin1(buf);
    // %g switches to an exponent below 0.0001 or from 1e15 up. Passing it through an int drops the
    // plus sign and the leading zeros: "1e+20" becomes "1E20", "1e-05" becomes "1E-5".
    const int e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString mant = s.left(e);
        int exp = s.mid(e + 1).toInt();
        s = mant + QLatin1Char('E') + QString::number(exp);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    // Where LC_NUMERIC already gave a comma there is nothing to replace, so the result is the same
    // under either locale.
    s.replace(QLatin1Char('.'), kDecimal);
    return s;
}

// Normalises the text, then lets the pattern decide: "1 234,5" becomes "1234.5", while "1,234.5"
// ends up with two points and is refused. The pattern also keeps out forms strtold would take,
// such as "inf" or hexadecimal. On refusal the result is 0, and only ok tells it from a typed
// zero; ok may be null.
long double textToFloat(const QString& text, bool* ok) {
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!re.match(t).hasMatch()) {
        if (ok)
            *ok = false;
        return 0;
    }
    if (ok)
        *ok = true;
    // strtold reads the decimal point of LC_NUMERIC: read in the C locale.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const QByteArray b = t.toLatin1();
    return strtold_l(b.constData(), nullptr, c);
}

// Reads the format as runs of one letter, upper or lower case alike, where the length of the run
// chooses padding. Months are written as numbers even for "mmm".
QString formatDateTime(const QDateTime& value, const QString& format) {
    if (!value.isValid())
        return QString();
    if (format.isEmpty())
        return dateTimeToText(value);
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    // Tells minutes from months: 'm' means minutes when the last field written was the hour.
    // Separators and quoted text leave the flag alone, so "hh:mm" works, and any other field
    // clears it.
    bool lastWasHour = false;
    int i = 0;
    auto run = [&](QChar c) {
        int n = 0;
        while (i + n < format.size() && format[i + n].toLower() == c)
            ++n;
        return n;
    };
    auto pad = [](int v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); };
    while (i < format.size()) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A quote that is never closed takes the rest of the format as literal text.
            const int end = format.indexOf(c, i + 1);
            const int stop = end < 0 ? int(format.size()) : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const int n = run(lc);
        if (lc == QLatin1Char('d')) {
            out += n >= 2 ? pad(d.day(), 2) : QString::number(d.day());
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            if (lastWasHour)
                out += n >= 2 ? pad(t.minute(), 2) : QString::number(t.minute());
            else
                out += n >= 2 ? pad(d.month(), 2) : QString::number(d.month());
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
            // Up to two letters give the last two digits of the year, three or more give four.
            out += n <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            out += n >= 2 ? pad(t.hour(), 2) : QString::number(t.hour());
            lastWasHour = true;
        } else if (lc == QLatin1Char('n')) {
            out += n >= 2 ? pad(t.minute(), 2) : QString::number(t.minute());
            lastWasHour = false;
        } else if (lc == QLatin1Char('s')) {
            out += n >= 2 ? pad(t.second(), 2) : QString::number(t.second());
            lastWasHour = false;
        } else if (lc == QLatin1Char('z')) {
            out += n >= 3 ? pad(t.msec(), 3) : QString::number(t.msec());
            lastWasHour = false;
        } else if (c == QLatin1Char('/')) {
            out += QLatin1Char('.');
        } else {
            out += QString(n, c);
        }
        i += std::max(n, 1);
    }
    return out;
}

QString dateToText(const QDate& value) {
    return value.isValid() ? value.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString timeToText(const QTime& value) {
    return value.isValid() ? value.toString(QStringLiteral("H:mm:ss")) : QString();
}

// textToDateTime reads either form back, taking a date alone as midnight.
QString dateTimeToText(const QDateTime& value) {
    if (!value.isValid())
        return QString();
    if (value.time() == QTime(0, 0))
        return dateToText(value.date());
    return dateToText(value.date()) + QLatin1Char(' ') + timeToText(value.time());
}

bool isoDateTime(QStringView text, QDate& date, QTime& time) {
    const qsizetype n = text.size();
    // Settles the length first, as the fixed positions read below rely on it. date and time are
    // written only when the whole text has passed.
    if (n != 10 && n != 19 && n != 23)
        return false;
    const auto number = [&](qsizetype from, qsizetype width, int& value) {
        // Only the digits 0 to 9 count, so a sign or a blank inside a field fails the text.
        value = 0;
        for (qsizetype i = from; i < from + width; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, s = 0, ms = 0;
    if (!number(0, 4, y) || text[4] != u'-' || !number(5, 2, mo) || text[7] != u'-' || !number(8, 2, d))
        return false;
    if (n > 10) {
        if ((text[10] != u' ' && text[10] != u'T') || !number(11, 2, h) || text[13] != u':' ||
            !number(14, 2, mi) || text[16] != u':' || !number(17, 2, s))
            return false;
        if (n == 23 && (text[19] != u'.' || !number(20, 3, ms)))
            return false;
    }
    // Year 0 and hour 24 are no values here.
    if (y < 1 || !QDate::isValid(y, mo, d) || !QTime::isValid(h, mi, s, ms))
        return false;
    date = QDate(y, mo, d);
    time = QTime(h, mi, s, ms);
    return true;
}

bool plainLocalTime(const QDate& date, const QTime& time, QDateTime& value) {
    // Years the C library's zone rules are read for as they stand.
    if (date.year() < 1971 || date.year() > 2036)
        return false;
    // value is set before the checks are over, so a caller may use it only after true. For a wall
    // time the zone skips, the date or time read back differs from the one asked for, or the value
    // is invalid.
    value = QDateTime(date, time);
    if (!value.isValid() || value.date() != date || value.time() != time)
        return false;
    // One offset from four days before the wall time to four days after:
    // no change of the zone's offset moves the clock that far, so the wall
    // time names one moment. A span found so is remembered: wall times
    // within two and a half days of its middle are looked at once.
    constexpr qint64 reach = 100 * 3600;
    // Starts as an empty span (from above to), so the first call on each thread has to look up the
    // offsets.
    static thread_local qint64 steadyFrom = 1, steadyTo = 0;
    // The wall time counted in seconds as if it were UTC; milliseconds are dropped.
    const qint64 wall =
        (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 + time.msecsSinceStartOfDay() / 1000;
    if (wall >= steadyFrom && wall <= steadyTo)
        return true;
    const time_t before = time_t(wall - reach), after = time_t(wall + reach);
    tm b{}, a{};
    if (!localtime_r(&before, &b) || !localtime_r(&after, &a) || b.tm_gmtoff != a.tm_gmtoff)
        return false;
    // Keeps 61 of the 100 hours on each side of this wall time. Rows with nearby dates then skip
    // both localtime_r calls.
    steadyFrom = wall - reach + 39 * 3600;
    steadyTo = wall + reach - 39 * 3600;
    return true;
}

// Day comes before month in the dotted forms. ISO text whose wall time is skipped or doubled by
// the zone isn't refused here but goes on to QDateTime::fromString below. ok may be null.
QDateTime textToDateTime(const QString& text, bool* ok) {
    const QString t = text.trimmed();
    QDate isoDate;
    QTime isoTime;
    QDateTime iso;
    if (isoDateTime(t, isoDate, isoTime) && plainLocalTime(isoDate, isoTime, iso)) {
        if (ok)
            *ok = true;
        return iso;
    }
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{1,2})[./-](\\d{1,2})[./-](\\d{2}|\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const auto m = re.match(t);
    QDateTime r;
    if (m.hasMatch()) {
        int year = m.captured(3).toInt();
        // Two-digit years span 1950 to 2049: 49 is 2049, 50 is 1950.
        if (m.captured(3).size() == 2)
            year += year < 50 ? 2000 : 1900;
        const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
        QTime tm(0, 0);
        if (!m.captured(4).isEmpty())
            tm = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                       m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
        // The time is checked on its own because QDateTime turns an invalid time into midnight,
        // and "01.02.2024 25:00" would pass as a date. A text that matched the pattern but names
        // no real date isn't tried as ISO.
        if (d.isValid() && tm.isValid())
            r = QDateTime(d, tm);
    } else {
        for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                              "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd"}) {
            r = QDateTime::fromString(t, QLatin1String(f));
            if (r.isValid())
                break;
        }
    }
    if (ok)
        *ok = r.isValid();
    return r;
}

} // namespace DatasetFormat
