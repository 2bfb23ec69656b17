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

// A password never comes from the server text, which lives in a settings
// file: one written there is refused with the message to remove it, in every
// form libpq would take it.
TEST(ConnectionTarget, APasswordInTheServerTextIsRefused) {
    for (const char* server : {
             "host=srv dbname=vlm password=secret sslmode=require",
             "host=srv dbname=vlm PASSWORD = secret",
             "password=secret host=srv",
             "postgresql://clerk:secret@srv:5433/vlm",
             "postgres://:secret@srv/vlm",
             "postgresql://srv/vlm?sslmode=require&password=secret",
             "postgresql://srv/vlm?Pass%77ord=secret",
         }) {
        SCOPED_TRACE(server);
        try {
            ConnectionTarget::fromServer(QString::fromUtf8(server), "/w");
            ADD_FAILURE() << "accepted";
        } catch (const VlmError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(kPasswordInServerText));
            EXPECT_FALSE(e.message().contains("secret"));
        }
        EXPECT_EQ(ConnectionTarget::kindOf(QString::fromUtf8(server)), DbKind::PostgreSQL);
    }
    // Without one: the login's name, libpq's own password file and other
    // keywords pass through; a SQLite file name is only a name.
    for (const char* server : {"postgresql://clerk@srv/vlm?sslmode=require", "postgresql://clerk:@srv/vlm",
                               "host=srv dbname=vlm passfile=/home/clerk/.pgpass", "data/password=1.sqlite"})
        EXPECT_NO_THROW(ConnectionTarget::fromServer(QString::fromUtf8(server), "/w")) << server;
    EXPECT_TRUE(ConnectionTarget::fromServer("host=srv passfile=/p sslmode=require", "/w")
                    .options.contains("sslmode=require"));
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
