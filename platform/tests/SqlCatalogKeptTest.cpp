// Columns and indexes are read once per connection and kept: a second read
// runs no statement, and every change of a table's shape is seen at the next
// read, on each back end.
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DriverHandles.h"
#include "platform/sql/PgDriver.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlStatementCounter.h"
#include "platform/tests/SqliteStatements.h"
#include "testsupport/TestDb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {
// A table's shape as the dialect answers it, names in lower case: its
// columns, then its indexes (the primary key as "pk") with their columns.
QString shape(const DbConnection& c, const QString& table) {
    const QSqlDatabase db = c.database();
    QStringList columns;
    for (const CatalogColumn& col : c.dialect().columns(db, table))
        columns << col.name.toLower() + (col.nullable ? QString() : QStringLiteral("!"));
    QStringList indexes;
    for (const CatalogIndex& ix : c.dialect().indexes(db, table))
        indexes << (ix.primary ? QStringLiteral("pk") : ix.name.toLower()) + QLatin1Char('(') +
                       ix.columns.join(QLatin1Char(',')).toLower() + QLatin1Char(')');
    std::sort(indexes.begin(), indexes.end());
    const QString exists = c.dialect().tableExists(db, table) ? QString() : QStringLiteral("absent ");
    return exists + columns.join(QLatin1Char(',')) + QStringLiteral(" / ") + indexes.join(QLatin1Char(' '));
}

const char* const kDeed = "CREATE TABLE Deed (ID_Deed int NOT NULL PRIMARY KEY, Title varchar(20))";
const QString kDeedShape = QStringLiteral("id_deed!,title / pk(id_deed)");
} // namespace

// Each change the program makes through its connection is seen at the next
// read; between changes the answers are kept (on SQLite, counted: no
// statement).
VLM_BOTH_BACKENDS(CatalogKept, ChangesMadeByTheProgramAreSeenAtTheNextRead) {
    t.exec(QString::fromLatin1(kDeed));
    const struct {
        const char* sql;
        const char* shape;
    } steps[] = {
        {"ALTER TABLE Deed ADD Pages int", "id_deed!,title,pages / pk(id_deed)"},
        {"CREATE INDEX Deed_Title ON Deed (Title, Pages)",
         "id_deed!,title,pages / deed_title(title,pages) pk(id_deed)"},
        {"CREATE UNIQUE INDEX Deed_Pages ON Deed (Pages)",
         "id_deed!,title,pages / deed_pages(pages) deed_title(title,pages) pk(id_deed)"},
        {"DROP INDEX Deed_Title", "id_deed!,title,pages / deed_pages(pages) pk(id_deed)"},
        {"DROP TABLE Deed", "absent  / "},
        {"CREATE TABLE Deed (Code varchar(10) NOT NULL PRIMARY KEY, Note int)", "code!,note / pk(code)"},
    };
    EXPECT_EQ(shape(t.conn, "Deed"), kDeedShape);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.sql);
        t.exec(QString::fromLatin1(step.sql));
        EXPECT_EQ(shape(t.conn, "Deed"), QString::fromLatin1(step.shape));
        EXPECT_EQ(shape(t.conn, "DEED"), QString::fromLatin1(step.shape));
        if (!t.isPg()) {
            ASSERT_TRUE(SqlStatementCounter::start(t.db()));
            EXPECT_EQ(shape(t.conn, "deed"), QString::fromLatin1(step.shape));
            EXPECT_EQ(SqlStatementCounter::count(t.db()), 0u);
            SqlStatementCounter::stop(t.db());
        }
    }
}

// Each connection keeps its own answers: a change inside an open
// transaction is seen by that connection only, and a rollback undoes it
// for that connection too; once committed, every connection sees it.
VLM_BOTH_BACKENDS(CatalogKept, ConnectionsKeepTheirOwnAnswers) {
    t.exec(QString::fromLatin1(kDeed));
    const std::unique_ptr<DbConnection> other = t.another();
    EXPECT_EQ(shape(t.conn, "Deed"), kDeedShape);
    EXPECT_EQ(shape(*other, "Deed"), kDeedShape);

    QSqlDatabase db = t.db();
    ASSERT_TRUE(db.transaction());
    t.exec("ALTER TABLE Deed ADD Draft int");
    t.exec("CREATE INDEX Deed_Draft ON Deed (Draft)");
    const QString drafted = QStringLiteral("id_deed!,title,draft / deed_draft(draft) pk(id_deed)");
    EXPECT_EQ(shape(t.conn, "Deed"), drafted);
    EXPECT_EQ(shape(t.conn, "Deed"), drafted);
    EXPECT_EQ(shape(*other, "Deed"), kDeedShape);
    ASSERT_TRUE(db.rollback());
    EXPECT_EQ(shape(t.conn, "Deed"), kDeedShape);
    EXPECT_EQ(shape(*other, "Deed"), kDeedShape);

    ASSERT_TRUE(db.transaction());
    t.exec("ALTER TABLE Deed ADD Pages int");
    EXPECT_EQ(shape(t.conn, "Deed"), "id_deed!,title,pages / pk(id_deed)");
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(shape(*other, "Deed"), "id_deed!,title,pages / pk(id_deed)");
    EXPECT_EQ(shape(t.conn, "Deed"), "id_deed!,title,pages / pk(id_deed)");

    // The other connection's change, seen by this one.
    TestDb::runOn(*other, "CREATE INDEX Deed_Pages ON Deed (Pages)");
    EXPECT_EQ(shape(t.conn, "Deed"), "id_deed!,title,pages / deed_pages(pages) pk(id_deed)");
}

// Another program's change of the file (a connection without the program's
// watch on its statements) is seen at the next read, whether the file keeps
// a rollback journal or a write-ahead log.
TEST(DbCatalogKept, ChangesMadeByAnotherProgramAreSeenAtTheNextRead) {
    for (const char* journal : {"DELETE", "WAL"}) {
        SCOPED_TRACE(journal);
        auto t = TestDb::sqlite();
        t->exec(QString::fromLatin1(kDeed));
        t->exec(QStringLiteral("PRAGMA journal_mode = ") + QLatin1String(journal));
        sqlite3* outside = nullptr;
        ASSERT_EQ(sqlite3_open_v2(t->conn.target().sqliteFile.toUtf8().constData(), &outside,
                                  SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        const auto run = [&](const char* sql) {
            char* error = nullptr;
            EXPECT_EQ(sqlite3_exec(outside, sql, nullptr, nullptr, &error), SQLITE_OK)
                << sql << ": " << error;
            sqlite3_free(error);
        };
        EXPECT_EQ(shape(t->conn, "Deed"), kDeedShape);
        const struct {
            const char* sql;
            const char* shape;
        } steps[] = {
            {"ALTER TABLE Deed ADD Pages int", "id_deed!,title,pages / pk(id_deed)"},
            {"CREATE INDEX Deed_Title ON Deed (Title)",
             "id_deed!,title,pages / deed_title(title) pk(id_deed)"},
            {"DROP INDEX Deed_Title", "id_deed!,title,pages / pk(id_deed)"},
            {"DROP TABLE Deed; CREATE TABLE Deed (Code varchar(10) NOT NULL PRIMARY KEY)",
             "code! / pk(code)"},
            {"BEGIN; DROP TABLE Deed; ROLLBACK", "code! / pk(code)"},
            {"DROP TABLE Deed", "absent  / "},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.sql);
            run(step.sql);
            EXPECT_EQ(shape(t->conn, "Deed"), QString::fromLatin1(step.shape));
        }
        // Writes of rows leave the kept answers alone.
        run("CREATE TABLE Seal (Code int)");
        EXPECT_EQ(shape(t->conn, "Seal"), "code / ");
        run("INSERT INTO Seal VALUES (1)");
        EXPECT_EQ(sqliteStatements(t->db(), [&] { shape(t->conn, "Seal"); }), QStringList());
        sqlite3_close(outside);
    }
}

// A data set opened again, or sorted otherwise, reads no catalog.
VLM_BOTH_BACKENDS(CatalogKept, ADataSetOpenedAgainReadsNoCatalog) {
    t.exec("CREATE TABLE Deed (ID_Deed int NOT NULL PRIMARY KEY, Title varchar(20), Town varchar(20))");
    t.exec("CREATE INDEX Deed_Title ON Deed (Title)");
    t.exec("INSERT INTO Deed (ID_Deed, Title, Town) VALUES (1, 'Акт', 'Київ'), (2, 'Витяг', NULL)");
    Dataset ds;
    ds.setConnection(&t.conn);
    ds.setTableName("Deed");
    ds.open();
    EXPECT_FALSE(ds.fieldByName("Town").required());
    if (!t.isPg()) {
        const QStringList texts = sqliteStatements(t.db(), [&] {
            ds.close();
            ds.open();
            ds.setIndexFieldNames("Title");
            ds.close();
            ds.open();
        });
        ASSERT_FALSE(texts.isEmpty());
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains("sqlite_master") || text.contains("pragma_")) << text.toStdString();
        EXPECT_EQ(ds.fieldByName("Title").AsString(), "Акт");
    } else {
        // A change made outside the program is not read: the kept answer serves.
        if (PGconn* pg = DriverHandles::postgresOf(t.db());
            pg && dynamic_cast<const PgDriver*>(t.db().driver())) {
            PQclear(PQexec(pg, "UPDATE Deed SET Town = '' WHERE Town IS NULL"));
            PQclear(PQexec(pg, "ALTER TABLE Deed ALTER COLUMN Town SET NOT NULL"));
            ds.close();
            ds.setIndexFieldNames("Title");
            ds.open();
            EXPECT_FALSE(ds.fieldByName("Town").required());
        }
    }
    // The program's own change is read at the next open.
    t.exec("ALTER TABLE Deed ADD Pages int NOT NULL DEFAULT 0");
    ds.close();
    ds.open();
    ASSERT_NE(ds.findField("Pages"), nullptr);
    EXPECT_TRUE(ds.fieldByName("Pages").required());
    EXPECT_EQ(ds.fieldByName("Town").required(), t.isPg());
}
