#pragma once
// One database per test on either back end, and a way to write a test once
// for both: VLM_BOTH_BACKENDS(Suite, Name) defines DbSuite.Name (SQLite) and
// PgSuite.Name (PostgreSQL, skipped without a server).
#include "platform/sql/DbConnection.h"
#include "platform/VlmError.h"
#include "testsupport/TestEnv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

struct TestDb {
    TestEnv env;
    std::unique_ptr<PgTestDatabase> pg;
    DbConnection conn;

    static std::unique_ptr<TestDb> sqlite() {
        auto t = std::make_unique<TestDb>();
        t->conn.open(ConnectionTarget::fromServer(QString(), t->env.workFolder()), QStringLiteral("sa"), QString());
        return t;
    }
    static std::unique_ptr<TestDb> postgres() {
        auto t = std::make_unique<TestDb>();
        t->pg = std::make_unique<PgTestDatabase>();
        t->conn.open(ConnectionTarget::fromServer(t->pg->serverText(), t->env.workFolder()), t->pg->user(), QString());
        return t;
    }

    bool isPg() const { return conn.target().kind == DbKind::PostgreSQL; }
    QSqlDatabase db() const { return conn.database(); }
    const SqlDialect& d() const { return conn.dialect(); }

    // Runs SQL text written in the SQL Server dialect, made fit by the dialect.
    void exec(const QString& sql) const {
        QSqlQuery q(db());
        const QString text = d().adaptSql(sql);
        if (!q.exec(text))
            throw VlmError(text + QStringLiteral(": ") + q.lastError().text());
    }
    // The first column of every row.
    QVariantList column(const QString& sql, const QVariantList& binds = {}) const {
        QSqlQuery q(db());
        const QString text = d().adaptSql(sql);
        if (!q.prepare(text))
            throw VlmError(text + QStringLiteral(": ") + q.lastError().text());
        for (const QVariant& b : binds)
            q.addBindValue(b);
        if (!q.exec())
            throw VlmError(text + QStringLiteral(": ") + q.lastError().text());
        QVariantList r;
        while (q.next())
            r << q.value(0);
        return r;
    }
    QVariant value(const QString& sql, const QVariantList& binds = {}) const {
        const QVariantList r = column(sql, binds);
        return r.isEmpty() ? QVariant() : r.first();
    }
};

#define VLM_BOTH_BACKENDS(Suite, Name)                                                                                \
    static void Suite##_##Name##_body(TestDb& t);                                                                    \
    TEST(Db##Suite, Name) {                                                                                          \
        auto t = TestDb::sqlite();                                                                                   \
        Suite##_##Name##_body(*t);                                                                                   \
    }                                                                                                                \
    TEST(Pg##Suite, Name) {                                                                                          \
        VLM_REQUIRE_PG();                                                                                            \
        auto t = TestDb::postgres();                                                                                 \
        Suite##_##Name##_body(*t);                                                                                   \
    }                                                                                                                \
    static void Suite##_##Name##_body(TestDb& t)
