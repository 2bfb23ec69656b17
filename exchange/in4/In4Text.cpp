/*
 * Builds the pieces an exchange file is made of, from single values up to whole lines, their
 * encoded bytes and the file's name. Value functions return bare text, and the line functions only
 * wrap it with a code and a trailing comma, so escaping has to happen before a value reaches them.
 * Two classes carry state between calls: ListBuilder grows its items record by record, and
 * In4PointRegister remembers the places already numbered until it is cleared. The naming functions
 * share one fallback for short texts and one separator rule, applied last so that nothing added
 * earlier escapes it.
 */
#include "exchange/in4/In4Text.h"

#include "common/VlmFunctionsText.h"
#include "platform/dataset/DatasetFormat.h"
#include "platform/system/CodePage.h"

#include <QDateTime>
#include <QDir>

namespace In4 {
namespace {
QString firstCommaToDot(QString text) {
    const qsizetype i = text.indexOf(QLatin1Char(','));
    if (i >= 0)
        text[i] = QLatin1Char('.');
    return text;
}

// The padding only widens: ordinal 7 gives "0000000000:00:000:0007", while 12345 keeps all its
// digits.
QString stem(const QString& text, int ordinal) {
    if (text.size() >= 2)
        return text;
    return QStringLiteral("0000000000:00:000:") +
           QString::number(ordinal).rightJustified(4, QLatin1Char('0'));
}

QString applySeparatorRule(const QString& text, bool separator) {
    if (!separator)
        return VlmFunctions::DigitsOnly(text);
    QString r = text;
    // Letters of any alphabet pass, not just Latin ones. Replacement is one for one, so the length
    // stays the same: "12:34 a" becomes "12_34_a".
    for (QChar& c : r) {
        const bool keep =
            c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.');
        if (!keep)
            c = QLatin1Char('_');
    }
    return r;
}
} // namespace

QString FileFilter() {
    return QStringLiteral("Файл обмена земельно-кадастровими даними (*.in4)|*.in4");
}

QString Escaped(const QString& text) {
    return VlmFunctions::EscapeQuotes(text);
}

QString TextLine(const QString& code, const QString& value) {
    return code + QStringLiteral("=\"") + value + QStringLiteral("\",");
}

QString NumberLine(const QString& code, const QString& value) {
    return code + QLatin1Char('=') + value + QLatin1Char(',');
}

QString CommentLine(const QString& caption) {
    return QStringLiteral("# ") + caption;
}

QString AreaText(double areaM2, int areaType, int areaDecimals) {
    if (areaType == 1) {
        // Rounding to whole square metres before the division limits the result to four decimals:
        // 2500.4 becomes 2500, then 0.25.
        const long double whole = VlmFunctions::RoundHalfEvenValue(areaM2);
        return VlmFunctions::FloatToStrDot(whole / 10000.0L);
    }
    // Three decimals give "0.000"; two or fewer, negative numbers included, fall back to "0.00".
    const QString format = areaDecimals > 2 ? QStringLiteral("0.") + QString(areaDecimals, QLatin1Char('0'))
                                            : QStringLiteral("0.00");
    return firstCommaToDot(DatasetFormat::formatFloat(areaM2, format));
}

QString TwoDecimals(double value) {
    return firstCommaToDot(VlmFunctions::FormatMoney(value));
}

QString PlainNumber(double value) {
    return VlmFunctions::FloatToStrDot(value);
}

QString CoordinateText(double value, const Geometry::PrecisionSettings& precision) {
    return firstCommaToDot(Geometry::RoundByPrecisionText(value, Geometry::Coordinates, 0, precision));
}

QString DateText(const QVariant& value) {
    if (value.isNull())
        return QString();
    const QDateTime dt = value.toDateTime();
    return dt.isValid() ? DatasetFormat::dateTimeToText(dt) : QString();
}

QString IntegerText(const QVariant& value) {
    if (value.isNull())
        return QString();
    return QString::number(value.toLongLong());
}

void ListBuilder::AddRecord(const QStringList& parts) {
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const QString part = i < parts.size() ? parts[i] : QString();
        // The first record is told by the counter, not by an empty item, so that an empty first
        // part still gets its bar. Parts {"", "b"} and then {"x"} give the items "|x" and "b|".
        m_items[i] = m_records == 0 ? part : m_items[i] + QLatin1Char('|') + part;
    }
    ++m_records;
}

QString ListBuilder::Text() const {
    QStringList out;
    // The dash replaces an item blank as a whole. Two empty parts make "|", which is not blank and
    // stays. Without any record every item is a dash.
    for (const QString& item : m_items)
        out.append(VlmFunctions::detail::trimText(item).isEmpty() ? QStringLiteral("-") : item);
    return out.join(QLatin1Char(','));
}

QString PointLine(int n, int np, double x, double y, double h, bool comma,
                  const Geometry::PrecisionSettings& precision) {
    QString line =
        QStringLiteral("N=%1,NP=\"%2\",X=%3,Y=%4,H=%5,MX=0.00,MY=0.00,MH=0.00")
            .arg(n)
            .arg(np)
            .arg(CoordinateText(x, precision), CoordinateText(y, precision), CoordinateText(h, precision));
    if (comma)
        line += QLatin1Char(',');
    return line;
}

void In4PointRegister::Clear() {
    m_byPlace.clear();
    m_numbers.clear();
    m_largest = 0;
}

// The numbers depend on the order of calls. If key 10 comes with two different places, the second
// gets 11; a new place with key 11 then finds it taken and gets 12. The largest number plus one is
// always free, because no number given exceeds the largest.
int In4PointRegister::NumberPoint(qint64 key, double x, double y, double h) {
    Q_UNUSED(h); // heights do not tell points apart
    // 0.0 and -0.0 are the same place; adding 0.0 makes both +0.0 for the hash.
    const std::pair<double, double> place{x + 0.0, y + 0.0};
    const auto found = m_byPlace.constFind(place);
    if (found != m_byPlace.constEnd())
        return found.value();
    const qint64 number = m_numbers.contains(key) ? m_largest + 1 : key;
    m_numbers.insert(number);
    m_largest = qMax(m_largest, number);
    m_byPlace.insert(place, int(number));
    return int(number);
}

QByteArray EncodeLines(const QStringList& lines) {
    QByteArray out;
    for (const QString& line : lines) {
        out += CodePage::toCp1251(line);
        out += "\r\n";
    }
    return out;
}

QByteArray EncodeLinesDos(const QStringList& lines) {
    QByteArray out;
    for (const QString& line : lines) {
        // Through Windows-1251 first; every "?" of the DOS form, what either
        // code page lacks included, is written as "I".
        out += VlmFunctions::AnsiToOemUkr(CodePage::fromCp1251(CodePage::toCp1251(line))).replace('?', 'I');
        out += "\r\n";
    }
    return out;
}

QString FileBaseName(const QString& text, int ordinal, bool separator) {
    return applySeparatorRule(stem(text, ordinal), separator);
}

QString UniqueBaseName(const QString& base, int ordinal, QSet<QString>& taken) {
    // Compared without letter case: the folder may be on a disk that does not tell them apart.
    auto take = [&taken](const QString& name) {
        const QString key = name.toLower();
        if (taken.contains(key))
            return false;
        taken.insert(key);
        return true;
    };
    if (take(base))
        return base;
    const QString numbered =
        base + QLatin1Char('_') + QString::number(ordinal).rightJustified(4, QLatin1Char('0'));
    QString name = numbered;
    // The loop condition both tests and records the name, so the name that ends the loop is
    // already in the set. For base "12" and ordinal 5 the tries are "12", "12_0005", "12_0005_2".
    for (int n = 2; !take(name); ++n)
        name = numbered + QLatin1Char('_') + QString::number(n);
    return name;
}

QString TypedBaseName(const QString& typed, bool separator) {
    QString name = stem(typed, 1);
    // The suffix has to go before the separator rule: reduced to digits, "12.in4" would otherwise
    // become "124".
    const qsizetype cut = name.indexOf(QStringLiteral(".in4"), 0, Qt::CaseInsensitive);
    if (cut >= 0)
        name.truncate(cut);
    return applySeparatorRule(name, separator);
}

QString ProposedFileName(const QString& ikn, bool separator) {
    return applySeparatorRule(ikn, separator) + QStringLiteral(".In4");
}

QString FilePath(const QString& folder, const QString& base) {
    // The suffix is added without looking for one, so base must come without it.
    return QDir(folder).filePath(base + QStringLiteral(".In4"));
}

} // namespace In4
