#pragma once
// A small database for the dataset tests, on SQLite or on PostgreSQL: the
// same cases run on both through a parameterised fixture.
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "testsupport/TestDb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

class DatasetDb : public ::testing::TestWithParam<DbKind> {
protected:
    void SetUp() override {
        if (GetParam() == DbKind::PostgreSQL)
            VLM_REQUIRE_PG();
        m_db = TestDb::open(GetParam());
        ASSERT_TRUE(m_db->conn.isOpen());
        const SqlDialect& d = m_db->d();
        const QString id =
            GetParam() == DbKind::PostgreSQL ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
        exec("CREATE TABLE Person (ID_Person " + id + ", Name " + d.columnType(SqlType::VarChar, 50) +
             " NOT NULL, Town " + d.columnType(SqlType::VarChar, 30) + ", Amount " +
             d.columnType(SqlType::Float, 0) + ", Born " + d.columnType(SqlType::DateTime, 0) + ", Active " +
             d.columnType(SqlType::Bit, 0) + ", Kind " + d.columnType(SqlType::Int, 0) + ")");
        exec("CREATE TABLE Doc (ID_Doc " + id + ", ID_Person " + d.columnType(SqlType::Int, 0) +
             " NOT NULL, Title " + d.columnType(SqlType::VarChar, 50) + ", Total " +
             d.columnType(SqlType::Float, 0) + ")");
    }

    void TearDown() override { m_db.reset(); }

    // SQL as the server takes it (not adapted), values bound in order.
    void exec(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(m_db->db());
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
        QSqlQuery q(m_db->db());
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

    DbConnection& conn() { return m_db->conn; }
    // The whole fixture: snapshots, failure injection, a second connection.
    TestDb& testDb() { return *m_db; }

private:
    std::unique_ptr<TestDb> m_db;
};

#define VLM_DATASET_BACKENDS(Suite)                                                                          \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::Values(DbKind::SQLite),                                   \
                             [](const auto&) { return std::string("SQLite"); });                             \
    INSTANTIATE_TEST_SUITE_P(Pg, Suite, ::testing::Values(DbKind::PostgreSQL),                               \
                             [](const auto&) { return std::string("PostgreSQL"); })
