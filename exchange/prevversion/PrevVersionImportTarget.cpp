/*
 * Reads source values of mixed types into the forms the register takes, then builds and runs the
 * SQL that finds and stores rows. Values pass the Null-aware helpers first; Target then binds
 * them, turning date-times into the dialect's stored form. Table and column names become part of
 * the statement text, while values travel only as binds. A lookup by name lets the database narrow
 * the rows by prefix and decides equality in memory.
 */
#include "exchange/prevversion/PrevVersionImportSteps.h"

#include "common/VlmFunctionsWords.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlStatement.h"

#include <QDateTime>

namespace PrevVersion {

bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

QString text(const QVariant& v) {
    return isNull(v) ? QStringLiteral("") : v.toString();
}

double number(const QVariant& v) {
    return isNull(v) ? 0.0 : v.toDouble();
}

bool truth(const QVariant& v) {
    return !isNull(v) && v.toBool();
}

QVariant repairedDate(const QVariant& v) {
    if (isNull(v))
        return QVariant();
    // A date-time loses its time of day here; a value that toDate() cannot convert becomes an
    // invalid date.
    const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    // A VlmError from the repair ends as Null, just like an invalid result, so one bad date does
    // not stop the caller.
    try {
        const QDate fixed = VlmFunctions::FixDateYear(d);
        if (fixed.isValid())
            return QDateTime(fixed, QTime(0, 0));
    } catch (const VlmError&) {
    }
    return QVariant();
}

QVariant targetValue(const QVariant& v) {
    if (isNull(v))
        return QVariant();
    // bindable() converts only QDateTime values, so a plain date is raised to midnight of its day
    // to get the stored form too.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QTime)
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    return v;
}

namespace {
// A code kept as text in one table and as a number in another compares by value.
QString codeKey(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        // Text " 12 " is trimmed and parsed to 12.0 and so gets the key of the number 12; text
        // such as "12a" does not parse and is keyed as it stands.
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return Data5Key(d);
    }
    return Data5Key(v);
}
} // namespace

Row FirstRowWhere(const TDM5& dm5, const QString& component, const QString& column, const QVariant& value) {
    // A Null link finds nothing, even when some row holds Null in that column.
    if (isNull(value))
        return {};
    const Data5Table& table = dm5.Table(component);
    const QString key = codeKey(value);
    // A linear scan in the table's own order, so the earliest of several equal codes wins. The Row
    // returned points into the table and must not outlive it.
    for (int r : table.Rows)
        if (codeKey(table.Value(r, column)) == key)
            return {&table, r};
    return {};
}

Target::Target(DbConnection& conn) : m_conn(conn), m_dialect(conn.dialect()) {}

QVariant Target::bindable(const QVariant& v) const {
    // Dates in the form the register stores and compares them.
    return v.typeId() == QMetaType::QDateTime ? m_dialect.dateValue(v.toDateTime()) : v;
}

QVariantList Target::bindable(const QVariantList& values) const {
    QVariantList out;
    out.reserve(values.size());
    for (const QVariant& v : values)
        out.append(bindable(v));
    return out;
}

QVariant Target::value(const QString& sql, const QVariantList& binds) {
    SqlStatements st(m_conn);
    SqlStatement& s = st.run(sql, bindable(binds));
    return s.next() ? s.value(0) : QVariant();
}

QVariant Target::insert(const QString& table, const QVariantHash& values, const QString& key) {
    QStringList columns = values.keys();
    // QVariantHash has no fixed order; one sorted list gives both the columns and their binds, so
    // the two stay aligned.
    columns.sort();
    QVariantList binds;
    for (const QString& c : columns)
        binds.append(bindable(values.value(c)));
    QSqlDatabase d = m_conn.database();
    return m_dialect.insertRow(d, table, columns, binds, key);
}

void Target::update(const QString& table, const QVariantHash& values, const QString& key,
                    const QVariant& id) {
    // Without this an empty hash would give an UPDATE with nothing after SET.
    if (values.isEmpty())
        return;
    QStringList columns = values.keys();
    columns.sort();
    QStringList sets;
    QVariantList binds;
    for (const QString& c : columns) {
        sets.append(QStringLiteral("{%1} = ?").arg(c));
        binds.append(bindable(values.value(c)));
    }
    // The key's placeholder stands last, in WHERE: columns A and B bind as A, B, id.
    binds.append(id);
    SqlStatements st(m_conn);
    st.run(
        QStringLiteral("UPDATE {%1} SET %2 WHERE {%3} = ?").arg(table, sets.join(QStringLiteral(", ")), key),
        binds);
}

QList<QVariantList> Target::rowsNamed(const QString& table, const QString& column, const QString& name,
                                      const QStringList& columns) {
    QStringList braced;
    for (const QString& c : columns)
        braced.append(QStringLiteral("{%1}").arg(c));
    SqlStatements st(m_conn);
    // The searched column is selected after the requested ones, at index columns.size(), for the
    // check below. The list of columns must not be empty, since its first entry sets the order.
    SqlStatement& s = st.run(QStringLiteral("SELECT %1, {%2} FROM {%3} WHERE %4 ORDER BY %5")
                                 .arg(braced.join(QStringLiteral(", ")), column, table,
                                      m_dialect.prefixCondition(column), braced.first()),
                             m_dialect.prefixValues(name));
    QList<QVariantList> rows;
    while (s.next()) {
        // The prefix condition may let longer names through; Qt's comparison keeps only whole
        // matches and folds Cyrillic case.
        if (s.value(int(columns.size())).toString().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QVariantList row;
        for (qsizetype i = 0; i < columns.size(); ++i)
            row.append(s.value(int(i)));
        rows.append(row);
    }
    return rows;
}

QVariant Target::findNamed(const QString& table, const QString& column, const QString& name,
                           const QString& key) {
    // The key is also the sort column, so among duplicate names the smallest key is returned.
    const QList<QVariantList> rows = rowsNamed(table, column, name, {key});
    return rows.isEmpty() ? QVariant() : rows.first().first();
}

} // namespace PrevVersion
