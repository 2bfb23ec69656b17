#pragma once
#include "common/VlmTypes.h"
#include "data/Schema.h"
#include "platform/sql/DbConnection.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

// The schema probes, the script look-up and the upgrades of an older
// database, and the creation of a new one. Works on one open connection;
// every answer comes from the back end's own catalogue.
class SchemaUpgrade {
public:
    explicit SchemaUpgrade(DbConnection& connection);

    // Probes. Names match case-insensitively and exactly.
    // True when the column exists, its type is named typeName (as the
    // catalogue names types: "int", "float", "varchar", "datetime", "bit",
    // "text", "image"; compared exactly) and its length is at least width.
    bool ColumnHasType(const QString& table, const QString& column, int width, const QString& typeName) const;
    bool ColumnExists(const QString& table, const QString& column) const;
    bool TableExists(const QString& table) const;
    bool IndexExists(const QString& table, const QString& indexName) const;
    // The names of the database's indexes, in lower case (indexes of
    // expressions too, which the catalogue's index list leaves out).
    QSet<QString> IndexNames() const;
    // Whether the statement yields a row; throws VlmError when it fails.
    bool SqlHasRows(const QString& sql) const;

    // The first existing of working folder + fileName, "Sql\" + fileName and
    // "Sql\Table\" + fileName (each looked up in the working folder, then in
    // the shipped resources); the last candidate when none exists.
    static QString FindUpdateScript(const QString& fileName);
    void RunUpdateScript(const QString& fileName);
    // The scripts of one upgrade step, in order, in one transaction: a failing
    // script undoes the step's earlier ones, so the next start runs them all.
    void RunUpdateStep(const QStringList& fileNames);
    // Runs a script file as one batch in one transaction; a missing file does nothing.
    void RunSqlScript(const QString& path);

    // Adds each listed column the table lacks, and re-types a varchar column
    // whose width differs from the number in the list's type text.
    void UpdateTableColumns(const QString& table, const QList<VlmTypes::TUpdateDb>& columns);

    // The ten probes of an older database, each running its script when its
    // feature is missing. A probe on a row of a missing table counts as missing.
    void RunVersionProbes();

    // Creates a missing table from "Sql\" + table + ".Sql" (working folder,
    // then shipped); a missing script is skipped.
    void CreateTableIfMissing(const QString& table);

    // The general tables (logins and roles, the run log, the small
    // directories) that are missing, each from its script, under the schema's
    // write lock.
    void CreateMissingGeneralTables();
    // A register without any login gets its first administrator: the login,
    // active, in a role holding the administration right (a new role with
    // every right when none does). False when there are logins already.
    bool SeedFirstAdministrator(const QString& login);
    // The login that created a new register becomes one of its administrators
    // (on the office server the login is the server's own, not the seeded
    // "sa"); nothing when the login is already there.
    bool GrantCreatorAdministration(const QString& login);

    // The register's secondary indexes that a database made by an earlier
    // version lacks, created on the tables it has (an index whose columns the
    // table does not all have is left out). One catalogue read when none is
    // missing. The substring indexes below come with them. Returns how many
    // were made.
    int CreateMissingIndexes();
    // The substring indexes of the searched names that are missing or
    // incomplete, made again on the tables that have their columns: on
    // SQLite a full-text table and its triggers (one lost is made again and
    // filled from the rows), on PostgreSQL a trigram index. A database that
    // cannot make them keeps searching without them. Returns how many were made.
    int CreateMissingTextIndexes();
    // The indexes of the documents' numbers by value (RegisterNumberValue)
    // that are missing, made on the tables that have their columns; a
    // database that cannot make them sorts without them. Returns how many
    // were made.
    int CreateMissingValueIndexes();
    // Whether the substring index is there (on SQLite with all its triggers),
    // so that it holds every row of its table.
    bool TextIndexWhole(const Schema::TextIndex& index) const;

    // Whether the database holds any table of the register.
    bool HasRegisterTables() const;
    // Creates every missing table of the register, each from its script
    // ("Sql\", then "Sql\Table\") or, without one, from the built-in
    // definition, and runs the probes, all in one transaction under one write
    // lock: a second program starting at the same time waits, then finds
    // everything done. With Classifiers::Seeded a database that held no table
    // of the register also gets the classifier rows of "Classifiers.Sql" in
    // the same transaction; a database that held any never does.
    enum class Classifiers { Empty, Seeded };
    void CreateWholeSchema(Classifiers classifiers = Classifiers::Empty);

private:
    // Inside a transaction: waits for any other program changing the schema.
    // SQLite's transactions hold the write lock already.
    void lockSchema();
    bool addAdministrator(const QString& login, const QString& existing, const QVariantList& binds);
    void changeColumn(const QString& table, const QString& column, const QString& type, bool add);

    DbConnection& m_connection;
};
