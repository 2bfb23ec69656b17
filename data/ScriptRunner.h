#pragma once
#include "data/SchemaDdl.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// Runs SQL scripts written in the portable form of the shipped "Sql" folder
// on the connected back end (see the README's developer notes): CREATE TABLE
// and ALTER TABLE ... ADD / ALTER COLUMN are read as table definitions and
// rebuilt in this back end's DDL; every other statement goes through the
// dialect's rewrite.
class ScriptRunner {
public:
    ScriptRunner(const QSqlDatabase& db, const SqlDialect& dialect);

    // The statements of a script: split at ";" outside quotes and comments
    // and at lines that hold only "GO".
    static QStringList split(const QString& script);
    struct Statement {
        QString text;
        int line = 0; // of its first word, counted from 1
    };
    static QList<Statement> statements(const QString& script);

    // Runs the script as one batch. With ownTransaction the batch runs in a
    // transaction of its own (a savepoint inside the caller's) and a failure
    // rolls all of it back; otherwise it joins the caller's. Throws VlmError
    // naming the script, the line and the statement.
    void run(const QString& script, const QString& name, bool ownTransaction = true);
    // Runs a script file (UTF-8, or Windows-1251 from older installations).
    // A missing file does nothing and answers false.
    bool runFile(const QString& path, bool ownTransaction = true);

    // One statement of the portable form, executed.
    void execStatement(const QString& statement);

    // A CREATE TABLE statement of the portable form read as a table
    // definition; nullopt when the statement is something else. Throws
    // VlmError when it is a CREATE TABLE that cannot be read.
    static std::optional<Schema::Table> parseCreateTable(const QString& statement,
                                                         bool* ifNotExists = nullptr);

private:
    const SchemaDdl::Options& options();

    QSqlDatabase m_db;
    const SqlDialect& m_dialect;
    std::optional<SchemaDdl::Options> m_options;
};
