#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class SqlDialect;

// Register numbers of documents compared by value within their series: the
// series is the text before the trailing run of digits, the value that run
// without its leading zeros. "К0000011" and "К000011" are one number, and
// "К1000000" follows "К999999". The stored texts stay as they are.
namespace RegisterNumberValue {

// Widest number a register column holds (Blank_Num, C_Number), in characters.
constexpr int kWidth = 20;

struct Parts {
    QString Series; // the text before the trailing digits
    QString Digits; // the trailing digits, zeros included
};
Parts Split(const QString& number);
// The digits without their leading zeros ("" for a value of 0).
QString Significant(const QString& digits);
// Whether b is a greater value than a; both digit runs.
bool Greater(const QString& b, const QString& a);

// Every text of the number's value in its series written with leading
// zeros, from the fewest digits up to width characters in all; the number
// itself when it has no digits.
QStringList ZeroForms(const QString& number, int width = kWidth);

// The sort key of a number column as SQL (both back ends): the series, then
// the value's digits right-aligned in kWidth places, in the register's
// collation (named; on PostgreSQL the column's own).
QString SortKeySql(const QString& column);

// "Select *, <sort key> As name": the first line of a list's query whose
// rows carry the key of their number column under that name.
QString SelectWithKey(const QString& column, const QString& name);
// The key columns of the state acts' and the registration cards' lists.
inline const QString kActKey = QStringLiteral("Blank_Num_Value");
inline const QString kCardKey = QStringLiteral("C_Number_Value");

// An index of a table's numbers by value, after its leading columns; Key
// names the key's column in the lists (kActKey, kCardKey).
struct ValueIndex {
    QString Name;
    QString Table;
    QStringList Leading;
    QString Column;
    QString Key;
};
// The state acts' form numbers (alone and after the act's form) and the
// registration cards' numbers (alone and after the card's performer): the
// sorts of their lists.
const QList<ValueIndex>& ValueIndexes();
// The index's CREATE statement on this back end.
QString CreateIndexSql(const ValueIndex& index, const SqlDialect& dialect);

} // namespace RegisterNumberValue
