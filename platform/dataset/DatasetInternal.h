#pragma once
// Helpers shared by the dataset's source files (statement building, the
// page cache, states and events); not for use outside platform/dataset.
#include "platform/dataset/DatasetField.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <vector>

class Dataset;
class QSqlField;
class QSqlQuery;
class SqlDialect;

namespace DatasetInternal {

// The first page is small so that a list opens at once; later pages grow so
// that walking a long list needs few statements.
constexpr int kFirstChunk = 50;
// The least first page while a grid shows the rows (two screens of a short grid).
constexpr int kScreenChunk = 20;
constexpr int kMaxChunk = 20000;
// Rows a jump reads from a far record on while no grid follows (half as many before it).
constexpr int kQuietJump = 2;
// The rows after the current one a "next" search looks at before it asks
// for the matches themselves.
constexpr int kNextRows = 100;
// A page statement's limit under another name, for a statement that reads
// pages of several lengths (only the placeholders spell ":vlm_limit").
inline QString limitNamed(QString sql, const QString& name) {
    return sql.replace(QStringLiteral(":vlm_limit"), QLatin1Char(':') + name);
}
// Values held at most (rows times fields) before far rows let theirs go,
// and rows read back at once by key.
constexpr int kLoadedValues = 2000000;
constexpr int kReloadBlock = 500;

QString msgNotFound(const QString& name);
// An edit or delete of a row that is no longer there.
inline QString msgRowGone() {
    return QStringLiteral("Запись не найдена: её удалил или изменил другой пользователь");
}
QString sqlErrorText(const QSqlQuery& q, const QString& sql);
inline bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}
// Whether rows after the values in an order of several columns are also
// after them as a row value: every value known, one direction and no NULL
// sorted after a value. Such a bound lets an index on the columns answer a
// page or a count from its start rather than from the first column only.
// With nullsAfter, columns whose NULLs sort after the values may be among
// them: a row value leaves those rows out (its comparison stops at the
// first NULL it meets), so they are asked for apart.
template <class Sorts>
bool rowValueBounds(const Sorts& order, const QVariantList& values, bool nullsAfter = false) {
    if (order.size() < 2)
        return false;
    for (size_t i = 0; i < order.size(); ++i) {
        const auto& s = order[i];
        if (s.imprecise || s.desc != order.front().desc || (!nullsAfter && s.nullable && s.nullsLast) ||
            isNull(values.value(int(i))))
            return false;
    }
    return true;
}
// Rows after (s1, ..., key) = (v1, ..., k) in an order (with inclusive, that
// row too): for some i, the columns before i equal and column i after. NULLs
// sort where the order puts them, so "after" and "equal" say so for a NULL
// value. Rows before a row are the rows after it in the reversed order. Each
// term is a conjunction (no OR), and no two terms share a row: each is one
// range of an index on the order's columns. columns (when given) receives
// each term's column: the one it reads after the value, order.size() for
// the row itself.
template <class Sorts, class Quote>
QStringList keysetTerms(const Sorts& order, const QVariantList& values, QHash<QString, QVariant>& params,
                        bool inclusive, const Quote& q, std::vector<size_t>* columns = nullptr) {
    QStringList terms;
    QStringList equal;
    size_t column = 0;
    const auto add = [&](const QString& last) {
        terms << QStringList(equal + QStringList{last}).join(QStringLiteral(" AND "));
        if (columns)
            columns->push_back(column);
    };
    for (size_t i = 0; i < order.size(); ++i) {
        column = i;
        const auto& s = order[i];
        const QString c = QStringLiteral("vlm_q.") + q(s.column);
        const QVariant v = values.value(int(i));
        const QString p = QStringLiteral(":vlm_a%1").arg(i);
        if (s.imprecise && !isNull(v)) {
            // The value read is the stored one rounded: every row from a
            // little before it on is asked for, and those read already are
            // skipped as they come again (the page's tail).
            params.insert(p.mid(1), v.toDateTime().addMSecs(s.desc ? 2 : -2));
            add(c + (s.desc ? QStringLiteral(" <= ") : QStringLiteral(" >= ")) + p);
            if (s.nullable && s.nullsLast)
                add(c + QStringLiteral(" IS NULL"));
            equal.clear();
            break;
        }
        if (isNull(v)) {
            if (!s.nullsLast)
                add(c + QStringLiteral(" IS NOT NULL"));
        } else {
            params.insert(p.mid(1), v);
            add(c + (s.desc ? QStringLiteral(" < ") : QStringLiteral(" > ")) + p);
            if (s.nullable && s.nullsLast)
                add(c + QStringLiteral(" IS NULL"));
        }
        equal << (isNull(v) ? c + QStringLiteral(" IS NULL") : c + QStringLiteral(" = ") + p);
    }
    if (inclusive && !equal.isEmpty()) {
        terms << equal.join(QStringLiteral(" AND "));
        if (columns)
            columns->push_back(order.size());
    }
    return terms;
}

QStringList splitNames(const QString& names);
// The names of ":Name" placeholders, outside quotes and comments; "::" casts are not placeholders.
QStringList placeholders(const QString& sql);
// Whether pages may be read with a LIMIT: a SELECT without its own limit.
bool pageable(const QString& sql);
// The table of a query over one table ("Select * From Object Where ..."),
// empty for joins, groups and unions.
QString singleTable(const QString& sql);
FieldType typeFromDecl(const QString& declared, int& size);
FieldType typeFromMeta(const QSqlField& f, int& size);
// Declared types of the result columns on SQLite, where the driver reports
// most of them as text.
std::vector<QString> sqliteDeclTypes(const QSqlQuery& q);
inline bool isDateType(FieldType t) {
    return t == FieldType::Date || t == FieldType::DateTime || t == FieldType::Time;
}
// One column of an ORDER BY: its name as the result gives it, the direction
// and where NULLs go (0: the server's default for the direction, 1: first, 2: last).
struct OrderItem {
    QString column;
    bool desc = false;
    int nulls = 0;
};
// Splits a query at its final ORDER BY: body is the text before it. False
// when an item is not a plain column (an expression, a position, a
// collation): such an order cannot be continued by key.
bool splitOrderBy(const QString& sql, QString& body, QList<OrderItem>& items);
// "ID_Object;DateFirst DESC": the fields and directions of setIndexFieldNames.
QList<OrderItem> indexOrder(const QString& fields);
// A field's value as the dialect binds it.
QVariant toDb(const SqlDialect& d, const DatasetField& f, const QVariant& v);
// A value read from a column as the field holds it (the field's type; a
// value the type cannot hold stays as read). Texts in the fixed ISO form
// SQLite stores dates in are read without the general date parser.
QVariant fromDb(const DatasetField& f, QVariant v);

// --- A detail's changed record as its master leaves its record ---
// Before the master leaves its record (checkBrowseMode): the details'
// changed records are posted (theirs first), an untouched one cancelled.
// Refused, the detail keeps its record in edit and a RefusedRowError goes
// on, so the master does not move.
void postDetailsFirst(Dataset& master);
// A post or delete of the dataset is under way (its handlers run).
bool writing(const Dataset& dataset);
// What the grids show of a dataset: the texts of a row's cells in the first
// grid showing it (marks, fields one character wide, and empty cells left
// out), the title of a field's column (a grid's own title first); empty
// when no grid shows it.
QStringList shownCells(const Dataset& dataset, int row);
QString shownTitle(const Dataset& dataset, const QString& fieldName);
// A refusal of a detail's changed record, told in the words of the grid
// that shows it: which row (its cells as shown before) and why (the column
// under its title).
class RefusedRowError : public VlmError {
public:
    using VlmError::VlmError;
};
// Throws the refusal as a RefusedRowError; a refusal told so already, and
// what is no VlmError, go on as they are. kept: the record stays in edit
// for the user; else its changes were dropped.
[[noreturn]] void throwRefusal(const Dataset& detail, const std::exception_ptr& refusal,
                               const QStringList& shownRow, bool kept);

} // namespace DatasetInternal
