/*
 * Keeps statements prepared so that each can run many times with new values. A SqlStatement fits
 * and prepares its text once, in the constructor; each run is then bind, exec and next, in that
 * order. SqlStatements owns the statements of one piece of work and hands out references to them.
 */
#include "platform/sql/SqlStatement.h"

#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"

#include <QSqlError>

SqlStatement::SqlStatement(const QSqlDatabase& db, const SqlDialect& dialect, const QString& sql,
                           SqlText form)
    : m_query(db), m_sql(sql) {
    m_query.setForwardOnly(true);
    if (!m_query.prepare(SqlRun::fitted(dialect, sql, form)))
        throw VlmError(SqlRun::failureMessage(m_sql, m_query.lastError()));
}

SqlStatement& SqlStatement::bind(int position, const QVariant& value) {
    m_query.bindValue(position, value);
    return *this;
}

SqlStatement& SqlStatement::bind(const QString& name, const QVariant& value) {
    m_query.bindValue(name, value);
    return *this;
}

SqlStatement& SqlStatement::exec() {
    if (!m_query.exec())
        throw VlmError(SqlRun::failureMessage(m_sql, m_query.lastError()));
    return *this;
}

double SqlStatement::number(int column) const {
    return m_query.value(column).toDouble();
}

// Tells NULL from a stored 0, which number() cannot.
std::optional<double> SqlStatement::optionalNumber(int column) const {
    const QVariant v = m_query.value(column);
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

SqlStatements::SqlStatements(DbConnection& connection)
    : SqlStatements(connection.database(), connection.dialect()) {}

SqlStatements::SqlStatements(const QSqlDatabase& db, const SqlDialect& dialect)
    : m_db(db), m_dialect(dialect) {}

// Each call adds a statement, even for a repeated text. They are held by pointer, so references
// returned earlier stay valid when the vector grows.
SqlStatement& SqlStatements::prepare(const QString& sql) {
    m_statements.push_back(std::make_unique<SqlStatement>(m_db, m_dialect, sql));
    return *m_statements.back();
}

SqlStatement& SqlStatements::run(const QString& sql, const QVariantList& binds) {
    SqlStatement& q = prepare(sql);
    // Positions count from 0, so binds[0] goes to the first "?".
    for (int i = 0; i < binds.size(); ++i)
        q.bind(i, binds[i]);
    return q.exec();
}
