#include "platform/sql/DbConnection.h"
#include "platform/VlmError.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqliteMappings.h"
#include "testsupport/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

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

namespace {
// The file's mappings in this process and whether each is advised as read
// at random ("rr" among its flags).
std::vector<bool> mappedAtRandom(const QString& file) {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression range(QStringLiteral("^[0-9a-f]+-[0-9a-f]+ "));
    const QString path = QFileInfo(file).canonicalFilePath();
    std::vector<bool> r;
    bool inFile = false;
    for (const QByteArray& raw : smaps.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (range.match(line).hasMatch())
            inFile = line.endsWith(QLatin1Char(' ') + path);
        else if (inFile && line.startsWith(QLatin1String("VmFlags:")))
            r.push_back(line.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QLatin1String("rr")));
    }
    return r;
}
} // namespace

// A page of a list read through an index reads pages all over a cold file:
// while it is read, the file's mappings read a missing page alone, also
// once a mapping has grown with the file; otherwise the kernel reads ahead
// around it, as a run over a table wants. The rows read are those written.
TEST(DbConnection, SqliteMappingsReadScatteredPagesAlone) {
    TestEnv env;
    DbConnection c;
    c.open(ConnectionTarget::fromServer("", env.workFolder()), "sa", "");
    QSqlQuery q(c.database());
    // Every commit straight into the file: its pages are all read through
    // the mappings (a write-ahead log keeps the latest ones aside).
    ASSERT_TRUE(q.exec("PRAGMA journal_mode = DELETE"));
    ASSERT_TRUE(q.exec("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT)"));
    const QString file = env.path("vlm.sqlite");
    struct Case {
        int rows;       // added before the read
        bool scattered; // read inside SqliteScatteredReads
    };
    const Case cases[] = {{10, false}, {10, true}, {20000, true}, {0, false}, {20000, false}};
    int written = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rows << (k.scattered ? " scattered" : " whole"));
        c.database().transaction();
        q.prepare("INSERT INTO t (b) VALUES (?)");
        for (int i = 0; i < k.rows; ++i) {
            q.addBindValue(QString(100, QLatin1Char('x')) + QString::number(i));
            ASSERT_TRUE(q.exec());
        }
        c.database().commit();
        written += k.rows;
        std::optional<SqliteScatteredReads> scattered;
        if (k.scattered)
            scattered.emplace();
        ASSERT_TRUE(q.exec("SELECT Count(*), Max(Length(b)) FROM t") && q.next());
        EXPECT_EQ(q.value(0).toInt(), written);
        const std::vector<bool> maps = mappedAtRandom(file);
        ASSERT_FALSE(maps.empty());
        for (const bool atRandom : maps)
            EXPECT_EQ(atRandom, k.scattered);
        q.finish();
    }
    // Nested, the advice goes with the last one let go.
    {
        const SqliteScatteredReads outer;
        { const SqliteScatteredReads inner; }
        for (const bool atRandom : mappedAtRandom(file))
            EXPECT_TRUE(atRandom);
    }
    for (const bool atRandom : mappedAtRandom(file))
        EXPECT_FALSE(atRandom);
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
