#pragma once
#include "platform/sql/SqlRun.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class DbConnection;
class SqlDialect;

// One prepared statement, run as often as needed with new values. A
// failure throws VlmError as SqlRun does.
class SqlStatement {
public:
    SqlStatement(const QSqlDatabase& db, const SqlDialect& dialect, const QString& sql,
                 SqlText form = SqlText::Braced);
    SqlStatement& bind(int position, const QVariant& value);
    SqlStatement& bind(const QString& name, const QVariant& value);
    // Runs the statement with the values bound.
    SqlStatement& exec();
    bool next() { return m_query.next(); }
    QVariant value(int column) const { return m_query.value(column); }
    double number(int column) const; // Null reads as 0
    std::optional<double> optionalNumber(int column) const;
    int rowsAffected() const { return m_query.numRowsAffected(); }
    QSqlQuery& query() { return m_query; }

private:
    QSqlQuery m_query;
    QString m_sql; // as the caller wrote it
};

// The statements of one piece of work, kept until it ends. Declared before
// the work's transaction, so that its statements outlive it: on PostgreSQL
// a prepared statement is freed only after the rollback.
class SqlStatements {
public:
    explicit SqlStatements(DbConnection& connection);
    SqlStatements(const QSqlDatabase& db, const SqlDialect& dialect);
    SqlStatements(const SqlStatements&) = delete;
    SqlStatements& operator=(const SqlStatements&) = delete;

    // sql names tables and columns as {Name}.
    SqlStatement& prepare(const QString& sql);
    // Prepared, bound in order and run.
    SqlStatement& run(const QString& sql, const QVariantList& binds = {});
    QSqlDatabase database() const { return m_db; }
    const SqlDialect& dialect() const { return m_dialect; }

private:
    QSqlDatabase m_db;
    const SqlDialect& m_dialect;
    std::vector<std::unique_ptr<SqlStatement>> m_statements;
};
