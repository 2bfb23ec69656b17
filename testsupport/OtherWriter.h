#pragma once
// Another workstation in the middle of an import of parcels, on its own
// connection to the test's database: on PostgreSQL its open transaction
// holds the parcel table and the tables whose rows it numbers, on SQLite
// the database's write lock. The locks go when it finishes.
#include "platform/sql/DbConnection.h"
#include "platform/sql/LockWait.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

class OtherWriter {
public:
    // `user`: the server's login of the test (PostgreSQL).
    OtherWriter(const DbConnection& c, const QString& user) {
        const bool pg = c.target().kind == DbKind::PostgreSQL;
        m_c.open(c.target(), pg ? user : QStringLiteral("sa"), QString());
        if (!pg) {
            EXPECT_TRUE(QSqlQuery(m_c.database()).exec(QStringLiteral("BEGIN IMMEDIATE")));
            return;
        }
        EXPECT_TRUE(m_c.database().transaction());
        for (const char* table : {"Object", "Polygon", "Land", "Ground", "Note"})
            LockWait::LockTable(m_c, QString::fromLatin1(table));
    }
    ~OtherWriter() { finish(); }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;

    void finish() {
        if (m_open)
            QSqlQuery(m_c.database()).exec(QStringLiteral("COMMIT"));
        m_open = false;
    }
    DbConnection& conn() { return m_c; }

private:
    DbConnection m_c;
    bool m_open = true;
};
