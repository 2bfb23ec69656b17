#pragma once
// One database per test on either back end, with a few ways to look at it
// and to make it fail. VLM_BOTH_BACKENDS(Suite, Name) writes a test once for
// both: DbSuite.Name runs on SQLite, PgSuite.Name on PostgreSQL (skipped
// without a server); see below for a fixture of the test's own.
#include "platform/sql/DbConnection.h"
#include "testsupport/TestEnv.h"

#include <QSqlQuery>
#include <QVariant>
#include <concepts>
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
    // The connection lost in the middle of a statement, as with a stopped
    // server or a broken network: from now on the server ends the session
    // that runs `operation` on `table` (for the rows where `when` holds).
    // Only this test's session goes; the server runs on. SQLite has no
    // server to lose: there the statement is refused as failOn does.
    void loseConnectionOn(const QString& table, const QString& operation, const QString& when = QString()) {
        injectOn(conn, table, operation, when, Injected::LostConnection);
    }
    enum class Injected { Failure, LostConnection };
    static void injectOn(const DbConnection& conn, const QString& table, const QString& operation,
                         const QString& when, Injected what);
    static void stopInjecting(const DbConnection& conn, const QString& table, const QString& operation);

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

namespace TestBackEnds {
// The test's body on a fixture made for the back end: by the fixture's
// open(kind) when it has one that makes it, else by its constructor taking
// the kind.
template <class Fixture> void run(DbKind kind, void (*body)(Fixture&)) {
    if constexpr (requires {
                      { Fixture::open(kind) } -> std::convertible_to<std::unique_ptr<Fixture>>;
                  }) {
        std::unique_ptr<Fixture> fixture = Fixture::open(kind);
        body(*fixture);
    } else {
        Fixture fixture(kind);
        body(fixture);
    }
}
// A body that makes what it needs from the back end alone.
inline void run(DbKind kind, void (*body)(DbKind)) {
    body(kind);
}
// An empty database on which prepare runs first.
inline void run(DbKind kind, void (*body)(TestDb&), const std::function<void(TestDb&)>& prepare) {
    std::unique_ptr<TestDb> t = TestDb::open(kind, prepare);
    body(*t);
}
} // namespace TestBackEnds

#define VLM_BACKENDS_PARAM_(first, ...) first
#define VLM_BACKENDS_TESTS_(Suite, Name, Param, ...)                                                         \
    static void Suite##_##Name##_body(Param);                                                                \
    TEST(Db##Suite, Name) {                                                                                  \
        TestBackEnds::run(DbKind::SQLite, &Suite##_##Name##_body __VA_OPT__(, ) __VA_ARGS__);                \
    }                                                                                                        \
    TEST(Pg##Suite, Name) {                                                                                  \
        VLM_REQUIRE_PG();                                                                                    \
        TestBackEnds::run(DbKind::PostgreSQL, &Suite##_##Name##_body __VA_OPT__(, ) __VA_ARGS__);            \
    }                                                                                                        \
    static void Suite##_##Name##_body(Param)

// VLM_BOTH_BACKENDS(Suite, Name) { ... t ... } writes a test once for both
// back ends on an empty database `TestDb& t`. A third argument names the
// body's parameter instead: a fixture of the test's own, made for the back
// end (VLM_BOTH_BACKENDS(Suite, Name, DrawDb& t)), or the back end alone
// (VLM_BOTH_BACKENDS(Suite, Name, DbKind kind)).
#define VLM_BOTH_BACKENDS(Suite, Name, ...)                                                                  \
    VLM_BACKENDS_TESTS_(Suite, Name, VLM_BACKENDS_PARAM_(__VA_ARGS__ __VA_OPT__(, ) TestDb& t))

// The same on an empty database on which Prepare (a function of TestDb&)
// runs first.
#define VLM_BOTH_BACKENDS_WITH(Suite, Name, Prepare) VLM_BACKENDS_TESTS_(Suite, Name, TestDb& t, Prepare)
