#pragma once
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class DbConnection;
class QSqlError;
class SqlDialect;

// How a statement's text is written.
enum class SqlText {
    ServerDialect, // the SQL Server dialect; the connection's dialect adapts it
    Braced,        // tables and columns written {Name}; quoted for the back end
    Ready,         // already fit for the back end
};

// A statement built for running later, with its values in order.
struct SqlCommand {
    QString sql;
    QVariantList binds;
};

// One statement prepared, bound, run and checked in one call. A failure
// throws VlmError with failureText(sql), then the server's reason; sql is
// the text as the caller wrote it.
namespace SqlRun {

// "Не можливо виконати SQL запрос:" and the statement, on lines of their own.
QString failureText(const QString& sql);
// The message of a failed statement: failureText(sql), a new line, the reason.
QString failureMessage(const QString& sql, const QSqlError& error);

// SQL text with every {Name} replaced by the dialect's quoted name.
QString quoteNames(const SqlDialect& dialect, const QString& sql);
// The text as the back end is sent it.
QString fitted(const SqlDialect& dialect, const QString& sql, SqlText form);

// Runs sql with the values bound to its "?" in order (none: run directly);
// the query is forward-only, positioned before its first row.
QSqlQuery exec(DbConnection& connection, const QString& sql, const QVariantList& binds = {},
               SqlText form = SqlText::ServerDialect);
// The same on the program's connection (DbConnection::current()).
QSqlQuery exec(const QString& sql, const QVariantList& binds = {}, SqlText form = SqlText::ServerDialect);
// The same with values bound by name (":name" keys).
QSqlQuery execNamed(DbConnection& connection, const QString& sql, const QVariantMap& binds,
                    SqlText form = SqlText::ServerDialect);

// The columns of the first row; empty when there is none.
QVariantList firstRow(DbConnection& connection, const QString& sql, const QVariantList& binds = {},
                      SqlText form = SqlText::ServerDialect);
QVariantList firstRow(const QString& sql, const QVariantList& binds = {},
                      SqlText form = SqlText::ServerDialect);

} // namespace SqlRun
