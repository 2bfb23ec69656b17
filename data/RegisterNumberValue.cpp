/*
 * Orders document numbers by the value of their trailing digits instead of as plain text, both in
 * memory and in SQL. A number is split into a series and its final digits, and leading zeros are
 * ignored when values are compared. The SQL sort key expresses the same split, and the indexes are
 * built from that very expression so that queries using it can be served by them.
 */
#include "data/RegisterNumberValue.h"

#include "platform/sql/SqlDialect.h"

namespace RegisterNumberValue {

// "AB007" gives "AB" and "007"; "A12B" has no digits at its end and is all series. Only ASCII
// digits count.
Parts Split(const QString& number) {
    qsizetype i = number.size();
    while (i > 0 && number.at(i - 1) >= QLatin1Char('0') && number.at(i - 1) <= QLatin1Char('9'))
        --i;
    return {number.left(i), number.mid(i)};
}

// A run of zeros alone gives an empty text, which stands for the value zero.
QString Significant(const QString& digits) {
    qsizetype i = 0;
    while (i < digits.size() && digits.at(i) == QLatin1Char('0'))
        ++i;
    return digits.mid(i);
}

// Compares without converting to an integer, so long numbers cannot overflow. "0100" exceeds "99"
// because three significant digits beat two; equal lengths compare as text.
bool Greater(const QString& b, const QString& a) {
    const QString x = Significant(b), y = Significant(a);
    return x.size() != y.size() ? x.size() > y.size() : x > y;
}

QStringList ZeroForms(const QString& number, int width) {
    const Parts p = Split(number);
    if (p.Digits.isEmpty())
        return {number};
    const QString value = Significant(p.Digits);
    QStringList out;
    // Starts at one digit so that zero still has a form. "AB007" with width 5 gives "AB7", "AB07"
    // and "AB007".
    for (qsizetype digits = std::max<qsizetype>(value.size(), 1); p.Series.size() + digits <= width; ++digits)
        out << p.Series + QString(digits - value.size(), QLatin1Char('0')) + value;
    // A number already longer than the width produces no forms in the loop, yet the result still
    // contains it.
    if (!out.contains(number))
        out << number;
    return out;
}

QString SortKeySql(const QString& column) {
    const QString series = QStringLiteral("RTrim(%1, '0123456789')").arg(column);
    const QString value = QStringLiteral("LTrim(Substr(%1, Length(%2) + 1), '0')").arg(column, series);
    // Zeros are put before the value and as many characters cut from the front as the value has,
    // which leaves a fixed width. With six zeros, "7" becomes "0000007" and then "000007", so text
    // order equals numeric order within a series.
    return QStringLiteral("(%1 || Substr('%2' || %3, Length(%3) + 1)) COLLATE %4")
        .arg(series, QString(kWidth, QLatin1Char('0')), value, SqlDialect::collationName());
}

QString SelectWithKey(const QString& column, const QString& name) {
    return QStringLiteral("Select *, %1 As %2").arg(SortKeySql(column), name);
}

const QList<ValueIndex>& ValueIndexes() {
    const QString act = QStringLiteral("GosAkt"), card = QStringLiteral("RegCard");
    const QString blank = QStringLiteral("Blank_Num"), number = QStringLiteral("C_Number");
    static const QList<ValueIndex> indexes = {
        {QStringLiteral("SE_GosAkt_BlankValue"), act, {}, blank, kActKey},
        {QStringLiteral("SE_GosAkt_LegalValue"), act, {QStringLiteral("ID_TypeLegal")}, blank, kActKey},
        {QStringLiteral("SE_RegCard_NumberValue"), card, {}, number, kCardKey},
        {QStringLiteral("SE_RegCard_PerformerValue"),
         card,
         {QStringLiteral("ID_Performer")},
         number,
         kCardKey},
    };
    return indexes;
}

QString CreateIndexSql(const ValueIndex& index, const SqlDialect& dialect) {
    QStringList parts;
    // The leading columns come first, so rows sharing such a value lie together, already sorted by
    // number.
    for (const QString& c : index.Leading)
        parts << dialect.quoteIdentifier(c);
    // PostgreSQL requires an index expression of this kind to stand in its own parentheses.
    parts << QLatin1Char('(') + dialect.adaptSql(SortKeySql(dialect.quoteIdentifier(index.Column))) +
                 QLatin1Char(')');
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(dialect.quoteIdentifier(index.Name), dialect.quoteIdentifier(index.Table),
             parts.join(QStringLiteral(", ")));
}

} // namespace RegisterNumberValue
