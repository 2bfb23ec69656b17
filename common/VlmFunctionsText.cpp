/*
 * Converts between text and numbers with the decimal comma, rounds half to even, and splits,
 * recodes and counts up texts. Lenient reading filters the text with lenientScan before
 * parseCommaNumber checks it, while StrToFloatLocal accepts nothing but a complete number; both
 * finish in fromAscii. Most rounding goes through RoundHalfEvenValue, but WriteRoundedFixed does
 * its own in doubles for values that RoundedFixedFits admits. Malformed or overflowing numbers
 * mostly throw VlmError quoting the text, and no function keeps state between calls.
 */
#include "common/VlmFunctionsText.h"

#include "common/RoundedFixed.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtEndian>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

namespace {
// Only ASCII digits count. QChar::isDigit would also accept digits of other scripts, for which the
// subtraction of '0' used below gives wrong values.
bool isDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

[[noreturn]] void throwNotFloat(const QString& text) {
    throw VlmError(QStringLiteral("%1 не является правильным числом").arg(quotedText(text)));
}
[[noreturn]] void throwNotInteger(const QString& text) {
    throw VlmError(QStringLiteral("%1 не является правильным целым числом").arg(quotedText(text)));
}

// A checked ASCII number text to long double; the decimal point is '.'.
long double fromAscii(const std::string& s, const QString& original) {
    // std::from_chars ignores the locale, so the point is read the same under any LC_NUMERIC. It
    // takes no leading plus, which callers must drop first, and text left over after the number is
    // refused.
    long double v = 0;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last || !std::isfinite(v))
        throwNotFloat(original);
    return v == 0 ? 0.0L : v; // no negative zero
}

// Value of an optionally signed run of ASCII digits that must fit 32 bits.
qint64 digitsValue(const QString& digits, bool negative, const QString& original) {
    qint64 v = 0;
    // The negative side reaches one further: "-2147483648" passes and "2147483648" throws. Testing
    // after each digit also keeps v far from 64-bit overflow, however long the run is.
    const qint64 limit = negative ? qint64(std::numeric_limits<qint32>::max()) + 1
                                  : qint64(std::numeric_limits<qint32>::max());
    for (QChar c : digits) {
        v = v * 10 + (c.unicode() - '0');
        if (v > limit)
            throwNotInteger(original);
    }
    return negative ? -v : v;
}

long double powerOfTen(int digits) {
    long double p = 1.0L;
    for (int i = 0; i < digits; ++i)
        p *= 10.0L;
    for (int i = 0; i > digits; --i)
        p /= 10.0L;
    return p;
}

// A variant number: numbers as they are, texts read strictly.
long double variantNumber(const QVariant& v) {
    // An empty value is an error here, not a zero.
    if (!v.isValid() || v.isNull())
        throw VlmError(QStringLiteral("Пустое значение не является числом"));
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        // QVariant's own conversion does not understand a decimal comma, so texts go through the
        // strict parser.
        return VlmFunctions::StrToFloatLocal(v.toString());
    case QMetaType::LongLong:
        return static_cast<long double>(v.toLongLong());
    case QMetaType::ULongLong:
        return static_cast<long double>(v.toULongLong());
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            throwNotFloat(v.toString());
        return d;
    }
    }
}

// The position in this table, counted from 1, is the index ScaleToIndex returns, so inserting or
// reordering entries changes the index of the others.
const int kScales[] = {15,    20,    25,    40,     50,     75,     100,    200,   400,   500,
                       800,   1000,  2000,  2500,   5000,   10000,  15000,  20000, 25000, 30000,
                       40000, 50000, 75000, 100000, 150000, 200000, 300000, 500000};
} // namespace

namespace VlmFunctions {
namespace detail {
// Strips blanks and all control characters below them, but not a no-break space, which
// QString::trimmed would remove.
QString trimText(const QString& text) {
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text.at(b).unicode() <= ' ')
        ++b;
    while (e > b && text.at(e - 1).unicode() <= ' ')
        --e;
    return text.mid(b, e - b);
}

// Keeps digits, a minus that comes before anything else kept, and on request both separators as
// commas. " 1 234.50 m" gives "1234,50", or "123450" without separators; "5-3" gives "53".
QString lenientScan(const QString& text, bool keepSeparators) {
    const QString t = trimText(text);
    QString r;
    r.reserve(t.size());
    for (QChar c : t) {
        if (isDigit(c))
            r.append(c);
        else if (keepSeparators && (c == QLatin1Char(',') || c == QLatin1Char('.')))
            r.append(QLatin1Char(','));
        else if (c == QLatin1Char('-') && r.isEmpty())
            r.append(c);
    }
    return r;
}

long double parseCommaNumber(const QString& text) {
    // Sign, digits, at most one separator, at least one digit.
    int digits = 0;
    int seps = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isDigit(c))
            ++digits;
        else if (c == QLatin1Char(','))
            ++seps;
        else if (!(c == QLatin1Char('-') && i == 0))
            throwNotFloat(text);
    }
    // The digits may stand on one side only: "5," and ",5" pass, while "," and "1,2,3" throw.
    if (digits == 0 || seps > 1)
        throwNotFloat(text);
    std::string s = text.toStdString();
    for (char& ch : s)
        if (ch == ',')
            ch = '.';
    return fromAscii(s, text);
}
} // namespace detail

using detail::lenientScan;
using detail::parseCommaNumber;
using detail::trimText;

// ---- Rounding -------------------------------------------------------------

long double RoundHalfEvenValue(long double x) {
    // Infinity and NaN pass through, so callers that need a finite value test for it themselves.
    if (!std::isfinite(x))
        return x;
    long double f = std::floor(x);
    const long double d = x - f; // exact
    // On a tie the floor stays if it is even and moves up if it is odd: 2.5 gives 2, 3.5 gives 4
    // and -2.5, with floor -3, gives -2.
    if (d > 0.5L || (d == 0.5L && std::fmod(f, 2.0L) != 0))
        f += 1.0L;
    return f;
}

qint64 RoundHalfEven(long double x) {
    const long double r = RoundHalfEvenValue(x);
    // 2^63 is exact in long double.
    constexpr long double kLimit = 9223372036854775808.0L;
    // The range is half open because -2^63 fits a qint64 and 2^63 does not. The test precedes the
    // cast because casting an out-of-range value is undefined behaviour.
    if (!std::isfinite(r) || r >= kLimit || r < -kLimit)
        throw VlmError(QStringLiteral("Недопустимая операция с плавающей точкой"));
    return static_cast<qint64>(r);
}

// ---- Number parsing -------------------------------------------------------

long double StrToFloatLenient(const QString& text, long double def) {
    QString s = lenientScan(text, true);
    while (s.contains(QStringLiteral(",,")))
        s.remove(s.indexOf(QLatin1Char(',')), 1);
    // A lone dash reads as 0, not as def; def is only for text in which the scan found nothing to
    // keep.
    if (s == QStringLiteral("-"))
        s = QStringLiteral("-0");
    if (s.isEmpty())
        return def;
    return parseCommaNumber(s);
}

qint32 StrToIntLenient(const QString& text) {
    QString t = trimText(text);
    if (t.isEmpty())
        t = QStringLiteral("0");
    // Separators are dropped with the other strays, so "1 234" is 1234 but "12,5" is 125.
    const QString s = lenientScan(t, false);
    if (s.isEmpty() || s == QStringLiteral("-"))
        return 0;
    // digitsValue expects bare digits, so the sign is cut off and passed as a flag. Values outside
    // 32 bits throw.
    const bool negative = s.at(0) == QLatin1Char('-');
    return static_cast<qint32>(digitsValue(negative ? s.mid(1) : s, negative, s));
}

// Despite the name, a leading minus is kept, and a lone "-" is returned as it is.
QString DigitsOnly(const QString& text) {
    const QString s = lenientScan(text, false);
    return s.isEmpty() ? QStringLiteral("0") : s;
}

QString NormalizeNumberText(const QString& text, long double def) {
    // The kept text is not checked as a number: "1.2.3" comes back as "1,2,3".
    const QString s = lenientScan(text, true);
    return s.isEmpty() ? FloatToStrLocale(def) : s;
}

double StrToFloatLocal(const QString& text) {
    QString s = text;
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    // Only the first point becomes a comma. A second separator of either kind stops the scan below
    // and is refused as leftover text.
    if (dot >= 0)
        s[dot] = QLatin1Char(',');
    // Blanks inside the number go too, so "1 234,5" is 1234.5.
    s.remove(QLatin1Char(' '));
    // [sign] digits [, digits] [E [sign] digits]
    std::string a;
    qsizetype i = 0;
    const qsizetype n = s.size();
    // Copies a run of digits into the ASCII text, moves i past it and returns its length, which
    // lets the callers demand at least one digit.
    auto digitsRun = [&]() {
        const qsizetype from = i;
        while (i < n && isDigit(s.at(i)))
            a.push_back(char(s.at(i++).unicode()));
        return i - from;
    };
    if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
        // A plus is skipped without being copied, since fromAscii cannot read it; the exponent's
        // sign is handled alike.
        if (s.at(i) == QLatin1Char('-'))
            a.push_back('-');
        ++i;
    }
    qsizetype mantissa = digitsRun();
    if (i < n && s.at(i) == QLatin1Char(',')) {
        a.push_back('.');
        ++i;
        mantissa += digitsRun();
    }
    // Both sides of the comma are counted together, so "5," and ",5" pass while "," and "E5" do
    // not.
    if (mantissa == 0)
        throwNotFloat(text);
    if (i < n && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
        a.push_back('e');
        ++i;
        if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
            if (s.at(i) == QLatin1Char('-'))
                a.push_back('-');
            ++i;
        }
        if (digitsRun() == 0)
            throwNotFloat(text);
    }
    if (i != n)
        throwNotFloat(text);
    const long double v = fromAscii(a, text);
    // A long double may hold what a double cannot, such as 1e400; without this test the cast could
    // give an infinity.
    if (std::fabs(v) > std::numeric_limits<double>::max())
        throwNotFloat(text);
    return static_cast<double>(v);
}

// "1FH" and "1f" both give 31. A character that is no hex digit makes the whole result 0, which
// the caller cannot tell from a real zero. Beyond 16 digits only the low 64 bits remain, and
// sixteen F's give -1.
qint64 HexToInt64(const QString& text) {
    QString s = text.toUpper();
    if (s.endsWith(QLatin1Char('H')))
        s.chop(1);
    quint64 v = 0;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        int d;
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        else
            return 0;
        v = v * 16 + quint64(d);
    }
    return static_cast<qint64>(v);
}

// ---- Number formatting ----------------------------------------------------

QString FloatToStrGeneral(long double x, QChar sep) {
    if (std::isnan(x))
        return QStringLiteral("NAN");
    if (std::isinf(x))
        return x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Also catches negative zero, which would otherwise be written with a minus.
    if (x == 0)
        return QStringLiteral("0");
    char buf[64];
    // "-d.dddddddddddddde+XX", correctly rounded: a double's value by
    // std::to_chars, the same digits as printf's at a fraction of its cost.
    if (const double d = static_cast<double>(x); static_cast<long double>(d) == x)
        *std::to_chars(buf, buf + sizeof buf - 1, d, std::chars_format::scientific, 14).ptr = '\0';
    else
        std::snprintf(buf, sizeof buf, "%.14Le", x);
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::string digits;
    // The decimal point printf writes follows LC_NUMERIC ("," under
    // uk_UA): keep the digits alone.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    const int e = *p == 'e' ? std::atoi(p + 1) : 0;
    // One digit always stays, because the branches below read digits[0].
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    QString r;
    if (negative)
        r.append(QLatin1Char('-'));
    const int point = e + 1; // digits before the decimal point
    // Plain notation covers values from 0.0001 up to below 10^15. 1234.5 has point 4 and gives
    // "1234,5"; 0.00012 has point -3 and gives "0,00012"; 0.000012 has point -4 and gives
    // "1,2E-5"; 10^15 gives "1E15".
    if (point > 15 || point < -3) {
        r.append(QLatin1Char(digits[0]));
        if (digits.size() > 1) {
            r.append(sep);
            r.append(QString::fromLatin1(digits.data() + 1, qsizetype(digits.size() - 1)));
        }
        r.append(QLatin1Char('E'));
        r.append(QString::number(e));
    } else if (point <= 0) {
        r.append(QLatin1Char('0'));
        r.append(sep);
        r.append(QString(-point, QLatin1Char('0')));
        r.append(QString::fromLatin1(digits.data(), qsizetype(digits.size())));
    } else {
        const QString d = QString::fromLatin1(digits.data(), qsizetype(digits.size()));
        // Zeros stripped from a whole number are put back here: 1200 has digits "12" and point 4.
        if (d.size() <= point) {
            r.append(d);
            r.append(QString(point - d.size(), QLatin1Char('0')));
        } else {
            r.append(d.left(point));
            r.append(sep);
            r.append(d.mid(point));
        }
    }
    return r;
}

QString FloatToStrLocale(long double x) {
    return FloatToStrGeneral(x, QLatin1Char(','));
}
QString FloatToStrDot(long double x) {
    return FloatToStrGeneral(x, QLatin1Char('.'));
}

QString FormatMoney(const QVariant& v) {
    return FormatMoney(static_cast<double>(variantNumber(v)));
}

QString FormatMoney(double v) {
    // The product is a double, as the variant arithmetic gave it.
    const double cents = v * 100.0;
    const qint64 r = RoundHalfEven(cents);
    // Negating in unsigned arithmetic also covers the least qint64, whose positive counterpart
    // does not exist.
    const quint64 a = r < 0 ? quint64(0) - quint64(r) : quint64(r);
    // The sign is written apart from the digits so that amounts under one keep it: -0.05 is -5
    // hundredths and gives "-0,05". 0.125 is a tie at 12.5 and gives "0,12".
    return QStringLiteral("%1%2,%3")
        .arg(r < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

double RoundDecimals(int digits, long double x) {
    if (!std::isfinite(x))
        return static_cast<double>(x);
    // Scaling the fraction alone keeps large values from losing digits in the product. For two
    // digits, 2.125 splits into 2 and 12.5, which rounds to 12 and gives 2.12.
    const long double whole = std::trunc(x);
    const long double p = powerOfTen(digits);
    const long double frac = RoundHalfEvenValue((x - whole) * p);
    return static_cast<double>(whole + frac / p);
}

namespace {
// Indexed by the number of decimals: each further decimal costs one power of ten of range.
constexpr double kRoundedFixedLimit[] = {1e15, 1e14, 1e13, 1e12};
}

bool RoundedFixedFits(int digits, double x) {
    // The test of digits must come first, as it guards the table index. A NaN fails the comparison
    // and so does not fit.
    return digits >= 0 && digits <= 3 && std::fabs(x) < kRoundedFixedLimit[digits];
}

void AppendRoundedFixed(QByteArray& out, int digits, double x) {
    if (!RoundedFixedFits(digits, x)) {
        // Room for the 309 digits of the greatest double, its sign and point.
        QByteArray text(320 + std::max(digits, 0), Qt::Uninitialized);
        // Adding 0.0 turns a negative zero into a plain one, so no "-0.00" is written.
        const auto r = std::to_chars(text.data(), text.data() + text.size(), RoundDecimals(digits, x) + 0.0,
                                     std::chars_format::fixed, std::max(digits, 0));
        out.append(text.constData(), r.ptr - text.constData());
        return;
    }
    char text[kRoundedFixedRoom];
    out.append(text, WriteRoundedFixed(text, digits, x) - text);
}

// The caller must have checked RoundedFixedFits: digits indexes the power table, and x is cast to
// a 64-bit integer. The text gets no terminating zero; the returned pointer is one past its last
// character.
char* WriteRoundedFixed(char* to, int digits, double x) {
    // Up to three decimals RoundDecimals works on the exact product of the
    // fraction and 10^digits (it fits the 64 bits of a long double): the
    // same product is the sum of a double and its error here, and the digits
    // are written from the whole part and the rounded product.
    static constexpr double kPower[] = {1, 10, 100, 1000};
    const double p = kPower[digits];
    // Below 10^15 the casts are the whole part and, for the product, the
    // floor after one step down below zero.
    qint64 w = qint64(x);
    const double fraction = x - double(w); // exact
    const double product = fraction * p;
    const double error = std::fma(fraction, p, -product); // product + error is exact
    qint64 f = qint64(product);
    if (double(f) > product)
        --f;
    // The sign of the exact product's distance above f + 0.5: below a
    // quarter the subtraction may round but the error cannot turn it.
    const double above = (product - double(f) - 0.5) + error;
    // The tie rule of RoundHalfEvenValue. For -0.125 with two digits the product is -12.5 and its
    // floor -13; the distance is exactly 0 and -13 is odd, so f becomes -12 and the text "-0.12".
    if (above > 0 || (above == 0 && (f & 1) != 0))
        ++f;
    const qint64 unit = qint64(p);
    // A fraction rounded up to a full unit carries into the whole part: 1.999 with two digits
    // gives f = 100, hence "2.00". The minus case does the same below zero.
    if (f == unit || f == -unit) {
        w += f / unit;
        f = 0;
    }
    char text[40];
    char* end = text + sizeof text;
    char* at = end;
    // The text is built backwards from the end of the buffer. The loop runs once per decimal, so a
    // fraction of 5 with two digits comes out as "05".
    quint64 a = quint64(f < 0 ? -f : f);
    for (int i = 0; i < digits; ++i, a /= 10)
        *--at = char('0' + a % 10);
    if (digits > 0)
        *--at = '.';
    a = quint64(w < 0 ? -w : w);
    // Runs at least once, so a value below one still gets its leading 0.
    do {
        *--at = char('0' + a % 10);
        a /= 10;
    } while (a);
    // f is tested too because w is 0 for -0.12. A value rounded to zero, such as -0.001 with two
    // digits, carries no sign.
    if (w < 0 || f < 0)
        *--at = '-';
    std::memcpy(to, at, size_t(end - at));
    return to + (end - at);
}

QVariant RoundVariant(const QVariant& v, int digits, bool asText) {
    return RoundVariant(static_cast<double>(variantNumber(v)), digits, asText);
}

QVariant RoundVariant(double v, int digits, bool asText) {
    const double r = RoundDecimals(digits, v);
    if (!asText)
        return QVariant(r);
    QString t = trimText(FloatToStrLocale(r));
    if (digits > 0) {
        qsizetype sep = t.indexOf(QLatin1Char(','));
        if (sep < 0) {
            t.append(QLatin1Char(','));
            sep = t.size() - 1;
        }
        // Zeros fill up to the wanted number of decimals, at most 43 of them: 2.5 with three
        // digits gives "2,500" and 7 with two gives "7,00".
        const qsizetype missing = qMin<qsizetype>(digits - (t.size() - sep - 1), 43);
        if (missing > 0)
            t.append(QString(missing, QLatin1Char('0')));
    }
    return QVariant(t);
}

// ---- Text routines --------------------------------------------------------

QString EscapeQuotes(const QString& text) {
    QString r = text;
    r.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    // Blank text is replaced by a dash; other text keeps its outer blanks, as trimming serves only
    // the test.
    return trimText(r).isEmpty() ? QStringLiteral("-") : r;
}

VlmTypes::TTxtValues SplitTextPair(const QString& text, QChar sep) {
    // Splits at the first separator only: "a;b;c" gives "a" and "b;c". Without a separator the
    // text comes back untrimmed.
    const qsizetype i = text.indexOf(sep);
    if (i < 0)
        return {text, QString()};
    return {trimText(text.left(i)), trimText(text.mid(i + 1))};
}

VlmTypes::TTextArray SplitToArray(const QString& text, QChar sep) {
    const QString t = trimText(text);
    VlmTypes::TTextArray r;
    // Splitting an empty text would give one empty element, hence the early return. Empty parts
    // between separators are kept.
    if (t.isEmpty())
        return r;
    for (const QString& part : t.split(sep))
        r.append(trimText(part));
    return r;
}

VlmTypes::TTextArray SplitList(const QString& text) {
    QString t = trimText(text);
    t.remove(QLatin1Char('\\'));
    VlmTypes::TTextArray r;
    if (t.isEmpty())
        return r;
    qsizetype from = 0;
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t.at(i) == QLatin1Char(',') || t.at(i) == QLatin1Char('|')) {
            r.append(trimText(t.mid(from, i - from)));
            from = i + 1;
        }
    // The last piece has no separator after it. A text ending in one therefore yields a final
    // empty item: "a,b," gives three.
    r.append(trimText(t.mid(from)));
    return r;
}

VlmTypes::TTextArrays ParseTextArrays(const QString& text) {
    QString t = trimText(text);
    t.remove(QLatin1Char('\\'));
    VlmTypes::TTextArrays cols;
    if (t.isEmpty())
        return cols;
    const QStringList groups = t.split(QLatin1Char(','));
    // Commas separate rows and bars separate columns: "a|1,b|2" gives the columns [a, b] and [1,
    // 2]. In "a,b|2" the second column starts late and becomes [a, 2].
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QStringList items = trimText(groups.at(g)).split(QLatin1Char('|'));
        for (qsizetype k = 0; k < items.size(); ++k) {
            if (k >= cols.size()) {
                // A column that appears late repeats the first column's
                // values for the groups before this one.
                cols.append(k == 0 ? VlmTypes::TTextArray() : cols.at(0).mid(0, g));
            }
            cols[k].append(trimText(items.at(k)));
        }
        // A row with too few items is filled with its own first item, so all columns stay equally
        // long: "a|1,b" gives [a, b] and [1, b].
        const qsizetype rows = cols.at(0).size();
        for (qsizetype k = 1; k < cols.size(); ++k)
            while (cols.at(k).size() < rows)
                cols[k].append(cols.at(0).last());
    }
    return cols;
}

QByteArray AnsiToOemUkr(const QString& text) {
    // The "і" is 'i' already; a character 866 lacks becomes 'I', while a
    // question mark of the text stays one.
    QByteArray out = CodePage::toCp866(text);
    // With no question mark in the result nothing was replaced, and the pass that converts each
    // character by itself is not needed.
    if (!out.contains('?'))
        return out;
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        kept += (c != QLatin1Char('?') && CodePage::toCp866(QString(c)) == "?") ? QLatin1Char('I') : c;
    return CodePage::toCp866(kept);
}

QString OemToAnsiText(const QByteArray& oem) {
    return CodePage::oemToAnsi(oem);
}

QString CyrIToLatin(const QString& text) {
    QString r = text;
    r.replace(QChar(0x0406), QLatin1Char('I'));
    r.replace(QChar(0x0456), QLatin1Char('i'));
    return r;
}

// Changes the letter in Latin words too, so it does not undo CyrIToLatin for a text that held both
// kinds.
QString LatinIToCyr(const QString& text) {
    QString r = text;
    r.replace(QLatin1Char('I'), QChar(0x0406));
    r.replace(QLatin1Char('i'), QChar(0x0456));
    return r;
}

namespace {
// Decimal digit texts of any length, so that no number is cut to fit a
// machine integer.
QString addToDigits(QString digits, qint64 amount) {
    qsizetype i = digits.size();
    // The carry is folded into the amount. "99" plus 1 turns both nines into 0 with 1 left over,
    // and the prepended zero takes it: "100".
    while (amount > 0) {
        if (i == 0) {
            digits.prepend(QLatin1Char('0'));
            i = 1;
        }
        --i;
        const qint64 sum = (digits.at(i).unicode() - '0') + amount % 10;
        digits[i] = QChar(char16_t('0' + sum % 10));
        amount = amount / 10 + sum / 10;
    }
    return digits;
}
// digits minus amount, for digits not smaller than amount.
QString subtractFromDigits(QString digits, qint64 amount) {
    qint64 borrow = 0;
    // The width is kept, so "1000" minus 1 gives "0999".
    for (qsizetype i = digits.size() - 1; i >= 0 && (amount > 0 || borrow > 0); --i) {
        qint64 d = (digits.at(i).unicode() - '0') - amount % 10 - borrow;
        amount /= 10;
        borrow = d < 0 ? 1 : 0;
        if (d < 0)
            d += 10;
        digits[i] = QChar(char16_t('0' + d));
    }
    return digits;
}
// Whether the digit text's value is below amount (amount >= 0).
bool digitsBelow(const QString& digits, qint64 amount) {
    qsizetype first = 0;
    while (first < digits.size() && digits.at(first) == QLatin1Char('0'))
        ++first;
    const QString a = QString::number(amount);
    const qsizetype len = digits.size() - first;
    if (len != a.size())
        return len < a.size();
    // With leading zeros skipped and lengths equal, comparing the texts is the same as comparing
    // the values.
    return QStringView(digits).mid(first) < QStringView(a);
}
} // namespace

QString IncRegistryNumber(const QString& text, int step) {
    // A dash would read as a minus in the number part: carry it as '_'.
    QString s = text;
    s.replace(QLatin1Char('-'), QLatin1Char('_'));
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x2116)); // №
    qsizetype n = 0;
    for (QChar c : s)
        if (isDigit(c))
            ++n;
    // The number part is taken as the last n characters, n being the count of all digits, which
    // relies on the digits standing together at the end. "kh-000123" with step 1 has the prefix
    // "KH_" and gives "KH-000124".
    const QString prefix = trimText(s.left(s.size() - n)).toUpper();
    // Every digit of the number part counts: a number is never cut, and its
    // leading zeros keep their width.
    QString digits;
    for (QChar c : QStringView(s).mid(s.size() - n))
        if (isDigit(c))
            digits.append(c);
    // A text without digits counts from 0, so "kh-" with step 1 gives "KH-000001".
    if (digits.isEmpty())
        digits = QStringLiteral("0");
    bool negative = false;
    if (step >= 0) {
        digits = addToDigits(digits, step);
    } else if (!digitsBelow(digits, -qint64(step))) {
        digits = subtractFromDigits(digits, -qint64(step));
    } else {
        // Below zero: the value fits the step's range.
        negative = true;
        // The digits are below the step's size here, so they fit the conversion: 2 with step -5
        // gives 3 and a minus.
        digits = QString::number(-qint64(step) - digits.toLongLong());
    }
    if (digits.size() < 6)
        digits.prepend(QString(6 - digits.size(), QLatin1Char('0')));
    QString r = prefix + (negative ? QStringLiteral("-") : QString()) + digits;
    // Underscores that were in the text from the start become dashes as well.
    r.replace(QLatin1Char('_'), QLatin1Char('-'));
    return r;
}

QString IncNumberSuffix(const QString& text) {
    if (text.isEmpty())
        throwNotInteger(text);
    qsizetype i = text.size();
    while (i > 0 && isDigit(text.at(i - 1)))
        --i;
    // Text without a trailing number starts a series: "A" becomes "A01".
    if (i == text.size())
        return text + QStringLiteral("01");
    const QString run = text.mid(i);
    // The run must fit 32 bits or it throws, but the sum is 64 bits wide, so the greatest value
    // can still be raised by one.
    const qint64 next = digitsValue(run, false, run) + 1;
    QString digits = QString::number(next);
    // Padding keeps the width and lets it grow: "A009" gives "A010" and "A99" gives "A100".
    if (digits.size() < run.size())
        digits.prepend(QString(run.size() - digits.size(), QLatin1Char('0')));
    return text.left(i) + digits;
}

int ScaleToIndex(int denominator) {
    for (int i = 0; i < int(std::size(kScales)); ++i)
        if (kScales[i] == denominator)
            return i + 1;
    return 0;
}

void CopyTextToClipboard(const QString& text) {
    // The cast finds out whether a GUI application exists; a console program, or none at all, has
    // no clipboard and gets the exception.
    QClipboard* clipboard =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard)
        throw VlmError(QStringLiteral("Не удаётся открыть буфер обмена"));
    QString t = text;
    // Existing pairs are reduced first, otherwise the next step would turn "\r\n" into "\r\r\n".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    clipboard->setText(t);
}

// ---- Byte order -----------------------------------------------------------

qint32 SwapInt32(qint32 value) {
    return qbswap(value);
}

qint32 IntToEndian(qint32 value, int mode) {
    // Mode 0 swaps the bytes whatever the machine's own order, so 1 becomes 16777216; other modes
    // return the value as it is.
    return mode == 0 ? qbswap(value) : value;
}

std::array<qint32, 2> DoubleToWords(double x) {
    quint64 bits;
    std::memcpy(&bits, &x, sizeof bits);
    // The low word comes first: 1.0 gives 0 and 0x3FF00000.
    return {static_cast<qint32>(quint32(bits & 0xFFFFFFFFu)), static_cast<qint32>(quint32(bits >> 32))};
}

} // namespace VlmFunctions
