#include "common/VlmFunctions.h"
#include "data/Data2.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "platform/VlmError.h"
#include "platform/VlmVersion.h"
#include "platform/system/Registry.h"
#include "testsupport/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace {
void setServer(const QString& server, const QString& user) {
    VlmFunctions::RegWriteString(RegRoot::CurrentUser, RegKeys::Odbc, QStringLiteral("Server"), server);
    if (!user.isEmpty())
        VlmFunctions::RegWriteString(RegRoot::CurrentUser, RegKeys::Odbc, QStringLiteral("LastUser"), user);
}

void setVersion(const QString& v) {
    VlmFunctions::RegWriteString(RegRoot::LocalMachine, RegKeys::Product, QStringLiteral("Version"), v);
}

std::unique_ptr<TDM2> start() {
    auto dm = std::make_unique<TDM2>();
    dm->Create();
    EXPECT_TRUE(dm->DatabaseConnected());
    return dm;
}

int count(TDM2& dm, const QString& sql) {
    QSqlQuery q(dm.Connection().database());
    EXPECT_TRUE(q.exec(dm.Connection().dialect().adaptSql(sql)));
    return q.next() ? q.value(0).toInt() : -1;
}

// First start, a restart, and starts after the version changed, on one database.
void startsOnOneDatabase(TestEnv& env) {
    {
        auto dm = start();
        EXPECT_EQ(dm->Connection().dialect().tableNames(dm->Connection().database()).size(),
                  Schema::tables().size());
        EXPECT_EQ(count(*dm, QStringLiteral("Select Count(*) From Access Where Login = 'sa'")), 1);
        QSqlQuery q(dm->Connection().database());
        ASSERT_TRUE(
            q.exec(dm->Connection().dialect().adaptSql(QStringLiteral("Drop Index \"SE_Object_IKN\""))));
        ASSERT_TRUE(q.exec(dm->Connection().dialect().adaptSql(QStringLiteral("Drop Table EventEdit"))));
        ASSERT_TRUE(q.exec(dm->Connection().dialect().adaptSql(
            QStringLiteral("Delete From TypeStatus Where ID_TypeStatus = 4"))));
        ASSERT_TRUE(q.exec(dm->Connection().dialect().adaptSql(
            QStringLiteral("Insert Into Object (IKN, Address) Values ('1', 'a')"))));
    }
    // Same version: no probes; the missing general table and the register's
    // missing indexes still come back.
    const QString status4 = QStringLiteral("Select Count(*) From TypeStatus Where ID_TypeStatus = 4");
    setVersion(VlmVersion::Version);
    {
        auto dm = start();
        EXPECT_EQ(count(*dm, status4), 0);
        EXPECT_TRUE(dm->IndexExists(QStringLiteral("Object"), QStringLiteral("SE_Object_IKN")));
        EXPECT_TRUE(dm->TableExists(QStringLiteral("EventEdit")));
        EXPECT_EQ(count(*dm, QStringLiteral("Select Count(*) From Object")), 1);
    }
    // Another version: the probes put the status row back.
    setVersion(QStringLiteral("6.0.0.0"));
    {
        auto dm = start();
        EXPECT_EQ(count(*dm, status4), 1);
        EXPECT_EQ(count(*dm, QStringLiteral("Select Count(*) From Object")), 1);
    }
    // A general table whose script fails stops the start with the script's message.
    {
        auto dm = start();
        QSqlQuery q(dm->Connection().database());
        ASSERT_TRUE(q.exec(dm->Connection().dialect().adaptSql(QStringLiteral("Drop Table TypeVisit"))));
    }
    QDir().mkpath(env.path(QStringLiteral("Sql")));
    QFile bad(env.path(QStringLiteral("Sql/TypeVisit.Sql")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("Create Table \"TypeVisit\" (\"ID_TypeVisit\" Int);\nInsert Into \"Nowhere\" Values (1);\n");
    bad.close();
    TDM2 dm;
    try {
        dm.Create();
        FAIL() << "started";
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("TypeVisit.Sql"))) << e.message().toStdString();
    }
    EXPECT_TRUE(dm.DatabaseConnected());
    EXPECT_FALSE(dm.TableExists(QStringLiteral("TypeVisit")));
}
} // namespace

TEST(DbConnectionModule, FirstStartCreatesTheWholeDatabaseAndLaterStartsKeepIt) {
    TestEnv env;
    startsOnOneDatabase(env);
}

TEST(PgConnectionModule, FirstStartCreatesTheWholeDatabaseAndLaterStartsKeepIt) {
    VLM_REQUIRE_PG();
    TestEnv env;
    PgTestDatabase pg;
    setServer(pg.serverText(), pg.user());
    startsOnOneDatabase(env);
}

// A server database that already holds some of the register is not created
// whole; only the general tables are added.
TEST(PgConnectionModule, ADatabaseWithRegisterTablesIsNotCreatedWhole) {
    VLM_REQUIRE_PG();
    TestEnv env;
    PgTestDatabase pg;
    setServer(pg.serverText(), pg.user());
    {
        DbConnection c;
        c.open(ConnectionTarget::fromServer(pg.serverText(), env.workFolder()), pg.user(), QString());
        QSqlQuery q(c.database());
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE object (id_object int, ikn varchar(30))")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE typeland (id_typeland int, groupe varchar(10), "
                                          "number varchar(10), name varchar(255))")));
    }
    setVersion(VlmVersion::Version);
    // The directories are opened without an existence test: the first one
    // missing stops the start with the database's error.
    TDM2 dm;
    try {
        dm.Create();
        FAIL() << "started";
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("typeworking"), Qt::CaseInsensitive))
            << e.message().toStdString();
    }
    EXPECT_TRUE(dm.DatabaseConnected());
    EXPECT_FALSE(dm.TableExists(QStringLiteral("Polygon")));
}

// A password written into the server text of the settings is never used: the
// start stops with the message to remove it, before any connection is made,
// whatever login was last used.
TEST(PgConnectionModule, APasswordInTheServerTextStopsTheStart) {
    VLM_REQUIRE_PG();
    TestEnv env;
    PgTestDatabase pg;
    const QString host = pg.serverText().section(QLatin1Char(' '), 0, 0).mid(5);
    const QString port =
        pg.serverText().contains(QStringLiteral("port="))
            ? QLatin1Char(':') + pg.serverText().section(QStringLiteral("port="), 1).section(' ', 0, 0)
            : QString();
    const QString database = pg.serverText().section(QStringLiteral("dbname="), 1).section(' ', 0, 0);
    for (const QString& server :
         {QStringLiteral("postgresql://%1:secret@%2%3/%4").arg(pg.user(), host, port, database),
          QStringLiteral("postgresql://:secret@%1%2/%3").arg(host, port, database),
          pg.serverText() + QStringLiteral(" password=secret")}) {
        SCOPED_TRACE(server.toStdString());
        for (const QString& last : {pg.user(), QString()}) {
            setServer(server, QString());
            VlmFunctions::RegWriteString(RegRoot::CurrentUser, RegKeys::Odbc, QStringLiteral("LastUser"),
                                         last);
            // No login dialog: the failed start before asks for one next time.
            VlmFunctions::RegWriteString(RegRoot::LocalMachine, RegKeys::Product,
                                         QStringLiteral("MSSQLLoginPrompt"), QStringLiteral("0"));
            TDM2 dm;
            try {
                dm.Create();
                ADD_FAILURE() << "started as " << dm.UserName.toStdString();
            } catch (const VlmError& e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(kPasswordInServerText));
            }
            EXPECT_FALSE(dm.DatabaseConnected());
        }
    }
}
