#pragma once
// One database per test on either back end, with a few ways to look at it
// and to make it fail. VLM_BOTH_BACKENDS(Suite, Name) writes a test once for
// both: DbSuite.Name runs on SQLite, PgSuite.Name on PostgreSQL (skipped
// without a server).
#include "platform/sql/DbConnection.h"
#include "testsupport/TestEnv.h"

#include <QSqlQuery>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class TestDb {
public:
    // An empty database; prepare (the schema, say) runs on it when given.
    static std::unique_ptr<TestDb> open(DbKind kind, const std::function<void(TestDb&)>& prepare = {});
    static std::unique_ptr<TestDb> sqlite() { return open(DbKind::SQLite); }
    static std::unique_ptr<TestDb> postgres() { return open(DbKind::PostgreSQL); }
    virtual ~TestDb();

    TestEnv env;
    std::unique_ptr<PgTestDatabase> pg;
    DbConnection conn;

    bool isPg() const { return conn.target().kind == DbKind::PostgreSQL; }
    QSqlDatabase db() const { return conn.database(); }
    const SqlDialect& d() const { return conn.dialect(); }
    QString q(const QString& name) const;

    // A second connection to the same database, as another workstation.
    std::unique_ptr<DbConnection> another() const;

    // SQL in the register's portable form, made fit by the dialect; values
    // bound in order. Failures throw VlmError with the statement.
    QSqlQuery run(const QString& sql, const QVariantList& binds = {}) const;
    void exec(const QString& sql, const QVariantList& binds = {}) const { run(sql, binds); }
    QVariantList column(const QString& sql, const QVariantList& binds = {}) const;
    QVariant value(const QString& sql, const QVariantList& binds = {}) const;
    QVariantList row(const QString& sql, const QVariantList& binds = {}) const;
    int count(const QString& table, const QString& where = QString(), const QVariantList& binds = {}) const;

    // Every row of a table as text, ordered by all its columns: compare two
    // snapshots to prove that nothing changed.
    QStringList snapshot(const QString& table) const;

    // Failure injection: from now on the server refuses `operation`
    // ("INSERT", "UPDATE" or "DELETE") on `table` for the rows where `when`
    // holds (a condition over NEW./OLD. columns in the portable form; empty:
    // every row). The refusal's message holds "injected failure".
    void failOn(const QString& table, const QString& operation, const QString& when = QString());
    void stopFailing(const QString& table, const QString& operation);

    static QVariantList runAll(const DbConnection& conn, const QString& sql, const QVariantList& binds = {});
    static QSqlQuery runOn(const DbConnection& conn, const QString& sql, const QVariantList& binds = {});

    // Opens a copy of a database that `build` made once under the name
    // `recipe` (see PgTestDatabase::schemaTemplate and copySchemaFile).
    void startWithSchema(DbKind kind, const QString& recipe, const SchemaBuilder& build);

protected:
    TestDb() = default;
    // Opens the empty database; for a fixture built on this one, whose own
    // factory makes the object.
    void start(DbKind kind);
};

#define VLM_BOTH_BACKENDS_WITH(Suite, Name, Prepare)                                                         \
    static void Suite##_##Name##_body(TestDb& t);                                                            \
    TEST(Db##Suite, Name) {                                                                                  \
        auto t = TestDb::open(DbKind::SQLite, Prepare);                                                      \
        Suite##_##Name##_body(*t);                                                                           \
    }                                                                                                        \
    TEST(Pg##Suite, Name) {                                                                                  \
        VLM_REQUIRE_PG();                                                                                    \
        auto t = TestDb::open(DbKind::PostgreSQL, Prepare);                                                  \
        Suite##_##Name##_body(*t);                                                                           \
    }                                                                                                        \
    static void Suite##_##Name##_body(TestDb& t)

#define VLM_BOTH_BACKENDS(Suite, Name) VLM_BOTH_BACKENDS_WITH(Suite, Name, {})
