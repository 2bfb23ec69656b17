#pragma once
#include "data/Schema.h"

#include <QSqlDatabase>
#include <QStringList>

// Table definitions turned into each back end's DDL, and read back from a
// database's catalogue in the same terms.
namespace SchemaDdl {

struct Options {
    // Text columns carry the Ukrainian collation (always on SQLite, where the
    // connection registers it; on PostgreSQL when the collation exists).
    bool collate = true;
    // PostgreSQL: a trigger keeps each identity ahead of keys written
    // explicitly (rows inserted with their own key, as scripts do).
    bool identityTrigger = true;
};

// PostgreSQL: creates the collation and the identity trigger's function when
// they are missing and the login may; answers what is available. SQLite:
// nothing to do.
Options prepareDatabase(QSqlDatabase& db, const SqlDialect& dialect);

// One column's definition ("\"Name\" varchar(100) COLLATE vlm_uk NOT NULL").
QString columnDefinition(const Schema::Table& table, const Schema::Column& column, const SqlDialect& dialect,
                         const Options& options);
// CREATE TABLE with its primary key (no secondary indexes).
QStringList createTableOnly(const Schema::Table& table, const SqlDialect& dialect, const Options& options,
                            const QString& asName = QString());
QString createIndex(const Schema::Table& table, const Schema::Index& index, const SqlDialect& dialect);
// SQLite: the substring index, its triggers and its first filling from the
// rows the table holds, after dropping whatever part of it is left.
// PostgreSQL: a trigram index of the column (pg_trgm added when missing).
QStringList createTextIndex(const Schema::TextIndex& index, const SqlDialect& dialect);
// The table and its secondary indexes.
QStringList createTable(const Schema::Table& table, const SqlDialect& dialect, const Options& options);

// The table as the database holds it, in the same terms (a table with no
// columns when it does not exist). Names are as the database gives them.
Schema::Table readTable(const QSqlDatabase& db, const SqlDialect& dialect, const QString& table);

// Runs the statements in order; throws VlmError with the failing statement
// and the server's reason.
void exec(QSqlDatabase& db, const QStringList& statements);

// Adds a column / changes a column's type, width and NOT NULL on this back
// end. SQLite cannot change a column in place: the table is rebuilt with its
// rows, indexes and identity counter. Run inside the caller's transaction.
// PostgreSQL would cut stored texts longer than a new varchar width: such a
// change is refused with the table, the column and the longest stored length.
void addColumn(QSqlDatabase& db, const SqlDialect& dialect, const QString& table,
               const Schema::Column& column);
void alterColumn(QSqlDatabase& db, const SqlDialect& dialect, const QString& table,
                 const Schema::Column& column);

// A column type text of the scripts and the column lists ("VarChar(250) Not
// Null", "Integer", "DateTime", "Int Identity Not Null", "Int Constraint
// PR_X Primary Key"). parseColumnType answers false, with the reason, when
// the text names none of the register's types or holds what the schema
// cannot keep (a default value, a check).
struct ColumnSpec {
    Schema::Column column; // type, width and required (NOT NULL) filled in
    bool identity = false;
    bool primaryKey = false;
    QString constraintName;
};
bool parseColumnType(const QString& text, ColumnSpec& spec, QString* why = nullptr);

// The table's creation script in the portable form of the shipped scripts.
QString portableScript(const Schema::Table& table);
} // namespace SchemaDdl
