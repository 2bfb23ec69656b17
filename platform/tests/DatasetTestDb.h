#pragma once
// A small database for the dataset tests, on SQLite or on PostgreSQL: the
// same cases run on both through a parameterised fixture.
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "testsupport/TestEnv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

class DatasetDb : public ::testing::TestWithParam<DbKind> {
protected:
    void SetUp() override {
        if (GetParam() == DbKind::PostgreSQL) {
            VLM_REQUIRE_PG();
            m_pg = std::make_unique<PgTestDatabase>();
            m_conn.open(ConnectionTarget::fromServer(m_pg->serverText(), m_env.workFolder()), m_pg->user(), "");
        } else {
            m_conn.open(ConnectionTarget::fromServer("dataset.sqlite", m_env.workFolder()), "", "");
        }
        ASSERT_TRUE(m_conn.isOpen());
        const SqlDialect& d = m_conn.dialect();
        const QString id = GetParam() == DbKind::PostgreSQL ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
        exec("CREATE TABLE Person (ID_Person " + id + ", Name " + d.columnType(SqlType::VarChar, 50) +
             " NOT NULL, Town " + d.columnType(SqlType::VarChar, 30) + ", Amount " + d.columnType(SqlType::Float, 0) +
             ", Born " + d.columnType(SqlType::DateTime, 0) + ", Active " + d.columnType(SqlType::Bit, 0) +
             ", Kind " + d.columnType(SqlType::Int, 0) + ")");
        exec("CREATE TABLE Doc (ID_Doc " + id + ", ID_Person " + d.columnType(SqlType::Int, 0) +
             " NOT NULL, Title " + d.columnType(SqlType::VarChar, 50) + ", Total " +
             d.columnType(SqlType::Float, 0) + ")");
    }

    void TearDown() override { m_conn.close(); }

    void exec(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(m_conn.database());
        if (values.isEmpty()) {
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
            return;
        }
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
        for (const QVariant& v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
    }

    QVariant scalar(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(m_conn.database());
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return QVariant();
        return q.value(0);
    }

    int count(const QString& table) { return scalar("SELECT COUNT(*) FROM " + table).toInt(); }

    // Persons in key order; the key of the first is 1.
    void addPersons(const QList<std::tuple<QString, QString, double, int>>& rows) {
        for (const auto& [name, town, amount, kind] : rows)
            exec("INSERT INTO Person (Name, Town, Amount, Kind) VALUES (?, ?, ?, ?)",
                 {name, town.isNull() ? QVariant() : QVariant(town), amount, kind});
    }

    DbConnection& conn() { return m_conn; }

private:
    TestEnv m_env;
    std::unique_ptr<PgTestDatabase> m_pg;
    DbConnection m_conn;
};

#define VLM_DATASET_BACKENDS(Suite)                                                                               \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::Values(DbKind::SQLite),                                         \
                             [](const auto&) { return std::string("SQLite"); });                                   \
    INSTANTIATE_TEST_SUITE_P(Pg, Suite, ::testing::Values(DbKind::PostgreSQL),                                     \
                             [](const auto&) { return std::string("PostgreSQL"); })
