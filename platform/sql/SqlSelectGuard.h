#pragma once
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

// SQL text that comes from templates and files (a report's own query, the
// saved parcel query) may only read. It reaches the server only after these
// checks: the text is one SELECT by the tokenizer's reading, and the server
// itself parses it as one statement that only reads, without running it.
// Every refusal throws VlmError whose message begins with kRefused and ends
// with the text.
namespace SqlSelectGuard {

inline constexpr const char* kRefused =
    "Запрос отклонён: допускается только один оператор SELECT, который только "
    "читает данные";

// The text without its final ";" and what follows it, when it is one SELECT
// (WITH ... SELECT too): no second statement, no word that writes or
// changes the session (INSERT, UPDATE, DELETE, INTO, COPY, ...), no call of
// a server function that acts on the server, its files or other sessions
// (pg_terminate_backend, pg_read_file, set_config, lo_import, ...).
QString checkedText(const QString& sql);

// The server parses the text as one statement and tells whether it only
// reads, nothing of it run: PostgreSQL prepares it (a second statement is
// refused), SQLite compiles it (text after the first statement is refused,
// and so is a statement that writes). On PostgreSQL the text must also
// reach the server unchanged through the SQL driver, which rewrites ":name"
// and "?" outside what it takes for quotes.
void checkOnServer(const QSqlDatabase& db, const QString& sql);

// checkedText, checkOnServer, then the columns the query yields: it runs
// wrapped to yield no row, inside a read-only transaction (PostgreSQL) or
// with writes switched off (SQLite) when no transaction is open.
QSqlRecord probe(const QSqlDatabase& db, const QString& sql);

} // namespace SqlSelectGuard
