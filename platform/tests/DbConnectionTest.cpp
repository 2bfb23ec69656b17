#include "platform/sql/DbConnection.h"
#include "platform/VlmError.h"
#include "testsupport/TestEnv.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(ConnectionTarget, ServerTextChoosesTheBackEnd) {
    struct Case {
        const char* server;
        DbKind kind;
        const char* file;
        const char* host;
        int port;
        const char* db;
    };
    const Case cases[] = {
        {"", DbKind::SQLite, "/w/vlm.sqlite", "", 0, ""},
        {"(local)", DbKind::SQLite, "/w/vlm.sqlite", "", 0, ""},
        {"(LOCAL)", DbKind::SQLite, "/w/vlm.sqlite", "", 0, ""},
        {"data/office.sqlite", DbKind::SQLite, "/w/data/office.sqlite", "", 0, ""},
        {"/srv/vlm.db", DbKind::SQLite, "/srv/vlm.db", "", 0, ""},
        {"postgresql://cadastre:5433/vlm6", DbKind::PostgreSQL, "", "cadastre", 5433, "vlm6"},
        {"postgres://10.0.0.5/reg", DbKind::PostgreSQL, "", "10.0.0.5", 0, "reg"},
        {"host=srv dbname=vlm port=6000", DbKind::PostgreSQL, "", "srv", 6000, "vlm"},
        {"host=srv", DbKind::PostgreSQL, "", "srv", 0, "vlm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        const auto t = ConnectionTarget::fromServer(QString::fromUtf8(c.server), "/w");
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.sqliteFile, QString::fromUtf8(c.file));
        EXPECT_EQ(t.host, QString::fromUtf8(c.host));
        EXPECT_EQ(t.port, c.port);
        if (c.kind == DbKind::PostgreSQL) {
            EXPECT_EQ(t.database, QString::fromUtf8(c.db));
        }
    }
}

TEST(ConnectionTarget, APasswordInTheServerTextIsDropped) {
    const auto t = ConnectionTarget::fromServer("host=srv dbname=vlm password=secret sslmode=require", "/w");
    EXPECT_FALSE(t.options.contains("secret"));
    EXPECT_TRUE(t.options.contains("sslmode=require"));
    EXPECT_FALSE(t.describe().contains("secret"));
}

TEST(DbConnection, SqliteFileIsCreatedOnOpen) {
    TestEnv env;
    DbConnection c;
    c.open(ConnectionTarget::fromServer("", env.workFolder()), "sa", "");
    EXPECT_TRUE(c.isOpen());
    EXPECT_TRUE(QFileInfo::exists(env.path("vlm.sqlite")));
    EXPECT_TRUE(c.serverVersion().startsWith("SQLite 3."));
    QSqlQuery q(c.database());
    ASSERT_TRUE(q.exec("CREATE TABLE t (a INTEGER)"));
    EXPECT_TRUE(c.dialect().tableExists(c.database(), "dbo.T"));
    c.close();
    EXPECT_FALSE(c.isOpen());
}

TEST(DbConnection, DriverVersionNamesTheClientLibrary) {
    EXPECT_TRUE(DbConnection::driverVersion(DbKind::SQLite).startsWith("SQLite 3."));
    EXPECT_TRUE(DbConnection::driverVersion(DbKind::PostgreSQL).startsWith("PostgreSQL "));
}

TEST(PgConnection, OpensAndRefusesAnUnknownLogin) {
    VLM_REQUIRE_PG();
    PgTestDatabase db;
    DbConnection c;
    c.open(ConnectionTarget::fromServer(db.serverText(), "/w"), db.user(), "");
    EXPECT_TRUE(c.serverVersion().startsWith("PostgreSQL "));
    DbConnection refused;
    try {
        refused.open(ConnectionTarget::fromServer(db.serverText(), "/w"), "no_such_login", "pw-never-shown");
        FAIL() << "login accepted";
    } catch (const VlmError& e) {
        EXPECT_FALSE(e.message().contains("pw-never-shown"));
    }
    EXPECT_FALSE(refused.isOpen());
}
