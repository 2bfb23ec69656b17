/*
 * Decides which parcels meet a condition on one column and marks them, and supplies the operator,
 * table and column lists and the replacement rule that the bulk tools share. MarkByCondition
 * checks the request, walks the listed parcels in chunks, asks MatchAndMark about their rows and
 * writes the marks in one transaction. Comparison depends on the kind of the column and the
 * operator: as dates, as numbers or as text. Typed dates are checked before the first change,
 * because a wrong one throws.
 */
#include "register/bulk/SelectCondition.h"

#include "common/GreedGauges.h"
#include "common/GreedLockWait.h"
#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "data/Schema.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetFormat.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/LockWait.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"
#include "register/MainRoutines.h"
#include "register/bulk/SelectConditionWalk.h"
#include "register/finding/ParcelMarks.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace SelectCondition {
namespace {

// Relies on the order of Op: the comparisons come first, up to LessEq, and the text operators from
// Begins on follow.
bool comparing(Op op) {
    return op <= Op::LessEq;
}

// The typed value as a date; `day` tells that it names a day without a time.
QDateTime typedDate(const QString& text, bool* day) {
    bool ok = false;
    const QDateTime d = DatasetFormat::textToDateTime(text.trimmed(), &ok);
    if (!ok || !d.isValid())
        throw VlmError(u"Значение "_s + text + u" не является датой !"_s);
    *day = !text.contains(QLatin1Char(':'));
    return d;
}

// -1, 0, 1: the row's date against the typed one (on the day only when the
// typed value names a day).
int compareDates(const QDateTime& v, const QString& typed) {
    // A typed value without a colon names a whole day, so a row at 14:30 on that day compares as
    // equal to it. With a time typed, date and time are compared together and the same row may
    // come out as earlier or later.
    bool day = false;
    const QDateTime t = typedDate(typed, &day);
    if (day)
        return v.date() < t.date() ? -1 : (v.date() > t.date() ? 1 : 0);
    return v < t ? -1 : (v > t ? 1 : 0);
}

// Brings the column's value to a date with time: a plain date becomes midnight, and other types
// are parsed from their text. What cannot be parsed gives an invalid date, which MatchAndMark
// handles as an empty one.
QDateTime rowDate(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    bool ok = false;
    const QDateTime d = DatasetFormat::textToDateTime(value.toString(), &ok);
    return ok ? d : QDateTime();
}

long double number(const QString& text) {
    return VlmFunctions::StrToFloatLenient(text, 0);
}

} // namespace

// The position of a name is the value of its operator, as OperatorOf casts the index to Op. A name
// inserted or moved here needs the same change in the enum.
const QStringList& OperatorNames() {
    static const QStringList names{u"между"_s,
                                   u"вне"_s,
                                   u"равно"_s,
                                   u"не равно"_s,
                                   u"больше"_s,
                                   u"меньше"_s,
                                   u"больше или равно"_s,
                                   u"меньше или равно"_s,
                                   u"начинается с"_s,
                                   u"не начинается с"_s,
                                   u"заканчивается на"_s,
                                   u"не заканчивается на"_s,
                                   u"содержит"_s,
                                   u"не содержит"_s};
    return names;
}

std::optional<Op> OperatorOf(const QString& name) {
    const qsizetype i = OperatorNames().indexOf(name);
    if (i < 0)
        return std::nullopt;
    return Op(i);
}

// Parses the typed values only for the exception typedDate throws. Text operators on a date column
// work on the text and need no valid date, and the second value may be empty.
void CheckValues(const Condition& c, Kind kind) {
    if (kind != Kind::Date || !comparing(c.op))
        return;
    bool day = false;
    typedDate(c.a, &day);
    if (!c.b.isEmpty())
        typedDate(c.b, &day);
}

// Only gives the answer for one row; the marks are written by MarkByCondition.
bool MatchAndMark(const Condition& c, const QString& text, Kind kind, const QVariant& value) {
    const bool hasB = !c.b.isEmpty();
    // A range needs both ends, so without the second value no row matches.
    if ((c.op == Op::Between || c.op == Op::Outside) && !hasB)
        return false;
    if (kind == Kind::Date && comparing(c.op)) {
        // The typed value of the column is preferred, and its text is used when that value is
        // missing or null.
        const QDateTime v = rowDate(value.isValid() && !value.isNull() ? value : QVariant(text));
        if (!v.isValid()) {
            // An empty date is equal to no value and in no order.
            CheckValues(c, kind);
            return c.op == Op::NotEqual;
        }
        const int ra = compareDates(v, c.a);
        const int rb = hasB ? compareDates(v, c.b) : 0;
        // Takes the result of compareDates. The default branch stands for LessEq, as Between and
        // Outside return before this is called.
        auto holds = [&](int r) {
            switch (c.op) {
            case Op::Equal:
                return r == 0;
            case Op::NotEqual:
                return r != 0;
            case Op::Greater:
                return r > 0;
            case Op::Less:
                return r < 0;
            case Op::GreaterEq:
                return r >= 0;
            default:
                return r <= 0;
            }
        };
        // Both ends belong to the range: for 1 to 10 March, a row on 10 March is inside and one on
        // 11 March is outside.
        if (c.op == Op::Between)
            return ra >= 0 && rb <= 0;
        if (c.op == Op::Outside)
            return ra < 0 || rb > 0;
        if (!hasB)
            return holds(ra);
        // The same operator is applied to both values. With either set, "равно" 3 March or 5 March
        // matches a row on one of these days; without it the row would have to equal both, which
        // two different days rule out.
        return c.either ? holds(ra) || holds(rb) : holds(ra) && holds(rb);
    }
    // Equality goes by the kind of the column: "05" and "5" differ in a text column but are equal
    // as numbers in a numeric one. The operators for greater and less compare numbers even in a
    // text column.
    const bool asText =
        c.op >= Op::Begins || ((c.op == Op::Equal || c.op == Op::NotEqual) && kind == Kind::Text);
    if (c.op == Op::Between || c.op == Op::Outside) {
        // Ends given in reverse order are not swapped. From 20 to 10, Between matches no number,
        // while Outside matches all of them, as each number is below 20 or above 10.
        const long double v = number(text), a = number(c.a), b = number(c.b);
        return c.op == Op::Between ? (a <= v && v <= b) : (v < a || v > b);
    }
    auto holds = [&](const QString& x) {
        if (asText) {
            switch (c.op) {
            case Op::Equal:
                return text == x;
            case Op::NotEqual:
                return text != x;
            case Op::Begins:
                return text.startsWith(x, Qt::CaseSensitive);
            case Op::NotBegins:
                return !text.startsWith(x, Qt::CaseSensitive);
            case Op::Ends:
                return text.endsWith(x, Qt::CaseSensitive);
            case Op::NotEnds:
                return !text.endsWith(x, Qt::CaseSensitive);
            case Op::Contains:
                return text.contains(x, Qt::CaseSensitive);
            default:
                return !text.contains(x, Qt::CaseSensitive);
            }
        }
        const long double v = number(text), a = number(x);
        switch (c.op) {
        case Op::Equal:
            return v == a;
        case Op::NotEqual:
            return v != a;
        case Op::Greater:
            return v > a;
        case Op::Less:
            return v < a;
        case Op::GreaterEq:
            return v >= a;
        default:
            return v <= a;
        }
    };
    if (!hasB)
        return holds(c.a);
    return c.either ? holds(c.a) || holds(c.b) : holds(c.a) && holds(c.b);
}

QString NewFieldValue(const QString& current, const QString& find, Mode mode, const QString& value,
                      const QString& replacement) {
    if (mode == Mode::Assign)
        return value;
    // An empty search text is found at position 0 by indexOf, which would put the replacement in
    // front of the value; it is treated as not found instead.
    const qsizetype at = find.isEmpty() ? -1 : current.indexOf(find, 0, Qt::CaseSensitive);
    if (at < 0)
        return current;
    QString r = current;
    // Only the first occurrence changes: "12-12" with "12" replaced by "7" becomes "7-12".
    r.replace(at, find.size(), replacement);
    return r;
}

// The tables open to conditions and replacement. ColumnNames returns nothing for any other name,
// and both runs then treat the request as incomplete.
const QStringList& TableNames() {
    static const QStringList names{u"Object"_s,   u"Polygon"_s,    u"Point"_s,   u"UserRec"_s,
                                   u"Land"_s,     u"LandPoint"_s,  u"Ground"_s,  u"GroundPoint"_s,
                                   u"Servitut"_s, u"Limination"_s, u"Mortgage"_s};
    return names;
}

QStringList ColumnNames(DbConnection& connection, const QString& table) {
    QStringList r;
    if (!TableNames().contains(table))
        return r;
    // The columns come from the database itself; the schema only filters and names them. Columns
    // flagged as added are left out, a known column takes the schema's spelling, and an unknown
    // one keeps its own.
    const Schema::Table* known = Schema::table(table);
    for (const CatalogColumn& c : connection.dialect().columns(connection.database(), table)) {
        const Schema::Column* col = known ? known->column(c.name) : nullptr;
        if (col && col->added)
            continue;
        r << (col ? col->name : c.name);
    }
    return r;
}

Outcome MarkByCondition(MainRoutines& main, GreedGauges& gauges, const Request& request, int chunk,
                        int* marked) {
    if (marked)
        *marked = 0;
    DbConnection& conn = DbConnection::current();
    const std::optional<Op> op = OperatorOf(request.op);
    // The second value is not required here, since most operators work with one.
    const bool complete = op && !request.table.isEmpty() && !request.column.isEmpty() &&
                          !request.condition.a.isEmpty() &&
                          ColumnNames(conn, request.table).contains(request.column);
    Condition cond = request.condition;
    // Has a value only for a complete request, so it may be dereferenced only inside the branches
    // that test complete.
    std::optional<Walk::Column> column;
    if (complete) {
        cond.op = *op;
        column = Walk::ColumnOf(conn, request.table, request.column);
        // A typed value that is not a date stops the run before any change.
        CheckValues(cond, column->kind);
    }
    Walk::Register reg(main);
    Outcome outcome = Outcome::Incomplete;
    try {
        // A wait for another workstation's import shows on the run's gauges
        // and may be ended there, with nothing written.
        GreedWaitScope waiting(gauges);
        Transaction tr(conn);
        LockWait::LockTable(conn, QStringLiteral("Object"), LockWait::LockMode::Writing);
        // Runs for an incomplete request too and is committed with it, so such a call can still
        // clear marks while returning Incomplete. The statement has no WHERE and also reaches
        // parcels outside the list. Without clear, new marks are added to the old ones.
        if (request.clear)
            SqlRun::exec(conn, QStringLiteral("UPDATE Object SET Ok = ?"), {QString(QLatin1String(""))},
                         SqlText::Ready);
        if (complete) {
            outcome = Outcome::Done;
            // A chunk reads and marks neighbouring rows.
            const QList<int> keys = reg.keysByKey();
            gauges.Show();
            gauges.SetMax(int(keys.size()));
            // Keeps the loop moving when the caller passes 0 or a negative number.
            chunk = qMax(1, chunk);
            for (qsizetype at = 0; at < keys.size() && outcome == Outcome::Done; at += chunk) {
                const QList<int> part = keys.mid(at, chunk);
                QSet<int> hit;
                Walk::Rows(conn, *column, part, [&](int parcel, const QString& text, const QVariant& value) {
                    // One matching row is enough for a parcel, so its further rows are not tested.
                    if (!hit.contains(parcel) && MatchAndMark(cond, text, column->kind, value))
                        hit.insert(parcel);
                });
                QVariantList marks;
                for (int parcel : part) {
                    if (hit.contains(parcel))
                        marks << parcel;
                    gauges.Step();
                    // The parcel just stepped over is already in marks if it matched. A stop at
                    // the third parcel of a chunk still marks the hits among the first three; the
                    // rest of the chunk is dropped.
                    if (gauges.Stopped()) {
                        outcome = Outcome::Stopped;
                        break;
                    }
                }
                // Counts the parcels that matched, including those that carried the mark before
                // the run.
                if (marked)
                    *marked += int(marks.size());
                if (!marks.isEmpty())
                    SqlRun::exec(conn,
                                 QStringLiteral("UPDATE Object SET Ok = ? WHERE ID_Object IN (") +
                                     Walk::Placeholders(int(marks.size())) + QLatin1Char(')'),
                                 QVariantList{ParcelMarks::Mark()} + marks, SqlText::Ready);
            }
            gauges.Close();
        }
        // Reached after a stop as well, which keeps the marks written so far.
        tr.commit();
    } catch (...) {
        // The transaction object has already been destroyed here, so the register is put back only
        // after the transaction has ended.
        gauges.Close();
        reg.putBack();
        throw;
    }
    reg.putBack();
    return outcome;
}

} // namespace SelectCondition
