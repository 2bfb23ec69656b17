#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class GreedGauges;
class MainRoutines;
class DbConnection;

// Marking parcels by a condition on one column of one of their tables, and
// assigning or replacing that column's values over the marked parcels. Both
// walk the same rows of a parcel: the parcel row, its contours, the vertices
// of its contours, its holders, plan contours and their points, soil groups
// and their points, servitudes, restrictions and pledges.
namespace SelectCondition {

// The fourteen operators in the order the window lists them.
enum class Op {
    Between,
    Outside,
    Equal,
    NotEqual,
    Greater,
    Less,
    GreaterEq,
    LessEq,
    Begins,
    NotBegins,
    Ends,
    NotEnds,
    Contains,
    NotContains
};
const QStringList& OperatorNames();
std::optional<Op> OperatorOf(const QString& name);

// How a column's values compare: text (string and memo), date (date, time,
// date-time), numeric (everything else).
enum class Kind { Text, Date, Numeric };

struct Condition {
    Op op = Op::Equal;
    QString a;           // the first value
    QString b;           // the second value; given when not empty
    bool either = false; // "ИЛИ" rather than "И"
};

// Throws VlmError ("Значение ... не является датой !") when the condition
// compares a date column and a typed value is not a date.
void CheckValues(const Condition& c, Kind kind);
// Whether a row's value satisfies the condition. `text` is the value as the
// field shows it as text; `value` is the value itself (read for dates only).
bool MatchAndMark(const Condition& c, const QString& text, Kind kind, const QVariant& value = QVariant());

enum class Mode { Assign, Replace };
// The new value of a column: in assign mode `value`; in replace mode the
// current value with the first occurrence of `find` replaced, exact and
// case-sensitive (unchanged when it does not occur).
QString NewFieldValue(const QString& current, const QString& find, Mode mode, const QString& value,
                      const QString& replacement);

// The eleven tables whose rows a parcel has, in the order of the list.
const QStringList& TableNames();
// The columns of a table as the database stores them (register spelling),
// without the columns the program keeps for itself; empty for a table not in
// the list or not in the database.
QStringList ColumnNames(DbConnection& connection, const QString& table);

struct Request {
    QString table;
    QString column;
    QString op; // one of OperatorNames(), or empty
    Condition condition;
    bool clear = false; // "Очистка пометок"
};

enum class Outcome { Incomplete, Done, Stopped };
// Clears every mark when asked, then (when the request is complete) marks
// every parcel the register's list shows that has a row satisfying the
// condition; earlier marks stay. One transaction; a stop keeps the parcels
// marked so far. The register's list is re-read and stands on its parcel and
// holder afterwards. marked, when given, gets the number of parcels the
// condition marked.
Outcome MarkByCondition(MainRoutines& main, GreedGauges& gauges, const Request& request, int chunk = 500,
                        int* marked = nullptr);

} // namespace SelectCondition
