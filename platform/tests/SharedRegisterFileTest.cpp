// Two programs on one embedded register file: one reads, or starts, while
// the other writes a large import.
#include "platform/sql/DriverHandles.h"
#include "platform/sql/LockWait.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/SqliteLog.h"
#include "platform/sql/Transaction.h"
#include "platform/tests/SqliteStatements.h"
#include "testsupport/TestDb.h"

#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {
void ready(DbConnection& c, const char* sql) {
    SqlRun::exec(c, QString::fromUtf8(sql), {}, SqlText::Ready);
}

qint64 deeds(DbConnection& c) {
    return SqlRun::firstRow(c, QStringLiteral("SELECT COUNT(*) FROM Deed"), {}, SqlText::Ready)
        .value(0)
        .toLongLong();
}

// `count` more deeds, one statement, numbered on from `from`.
void addDeeds(DbConnection& c, int from, int count) {
    SqlRun::exec(c,
                 QStringLiteral("WITH RECURSIVE n(k) AS (SELECT ? UNION ALL SELECT k + 1 FROM n WHERE k < ?) "
                                "INSERT INTO Deed (ID_Deed, Title) SELECT k, printf('%.100c', 'x') FROM n"),
                 {from, from + count - 1}, SqlText::Ready);
}

// A waiting window whose user presses Esc as soon as it shows.
struct EscAtOnce : LockWaitFace {
    int shown = 0;
    int over = 0;
    bool Stop() override {
        ++shown;
        return true;
    }
    void Over() override { ++over; }
};
} // namespace

// While one program's write outgrows its memory, another program's read
// returns at once with what was committed, a program started then opens and
// reads too, and its own write waits for the first one's and says so.
TEST(DbSharedFile, ReadsAndAStartGoOnBesideAnotherProgramsLargeWrite) {
    auto t = TestDb::sqlite();
    ready(t->conn, "CREATE TABLE Deed (ID_Deed int NOT NULL PRIMARY KEY, Title varchar(200))");
    addDeeds(t->conn, 1, 10);
    const auto idle = t->another();
    EXPECT_EQ(deeds(*idle), 10);
    {
        // The import's changes do not fit its page cache: they spill to the file.
        ready(t->conn, "PRAGMA cache_size = 10");
        Transaction import(t->conn);
        addDeeds(t->conn, 11, 3000);
        // Neither may wait: a read that had to fails at once.
        sqlite3_busy_timeout(DriverHandles::sqliteOf(idle->database()), 0);
        EXPECT_EQ(deeds(*idle), 10);
        const auto started = t->another();
        sqlite3_busy_timeout(DriverHandles::sqliteOf(started->database()), 0);
        EXPECT_EQ(deeds(*started), 10);

        EscAtOnce face;
        LockWait::Scope scope(face);
        EXPECT_THROW(Transaction{*started}, LockWaitStopped);
        EXPECT_EQ(face.shown, 1);
        EXPECT_EQ(face.over, 1);
        EXPECT_EQ(deeds(*idle), 10);
        import.commit();
    }
    EXPECT_EQ(deeds(*idle), 3010);
    EXPECT_TRUE(QFileInfo::exists(t->conn.target().sqliteFile + QStringLiteral("-wal")));
}

// Another program's change of a table is seen at the next read of its
// columns, and a read of unchanged columns runs no statement, however long
// the log of writes before the change (the log's index spans several
// regions past a few thousand pages).
TEST(DbSharedFile, AChangeFarDownALongLogIsSeenWithoutAStatement) {
    auto t = TestDb::sqlite();
    // Small pages: a long log from little data.
    ready(t->conn, "PRAGMA journal_mode = DELETE");
    ready(t->conn, "PRAGMA page_size = 512");
    ready(t->conn, "VACUUM");
    ready(t->conn, "PRAGMA journal_mode = WAL");
    ready(t->conn, "CREATE TABLE Deed (ID_Deed int NOT NULL PRIMARY KEY, Title varchar(200))");
    QSqlDatabase db = t->db();
    const auto columns = [&] {
        QStringList names;
        for (const CatalogColumn& c : t->d().columns(db, QStringLiteral("Deed")))
            names << c.name.toLower();
        return names.join(QLatin1Char(','));
    };
    EXPECT_EQ(columns(), "id_deed,title");

    const auto other = t->another();
    ready(*other, "PRAGMA wal_autocheckpoint = 0");
    addDeeds(*other, 1, 30000);
    ASSERT_GT(QFileInfo(t->conn.target().sqliteFile + QStringLiteral("-wal")).size(), 4100 * (512 + 24));
    EXPECT_EQ(sqliteStatements(db, [&] { EXPECT_EQ(columns(), "id_deed,title"); }), QStringList());
    // A lookup on the log as it was reads nothing of it again; after a long
    // run of changes in place it reads only the frames added.
    const auto framesRead = [&](const char* expected) {
        const quint64 before = SqliteLog::indexFramesRead();
        EXPECT_EQ(columns(), expected);
        return SqliteLog::indexFramesRead() - before;
    };
    EXPECT_EQ(framesRead("id_deed,title"), 0u);
    QFileInfo log(t->conn.target().sqliteFile + QStringLiteral("-wal"));
    const qint64 logFrames = log.size() / (512 + 24);
    ready(*other, "UPDATE Deed SET Title = printf('%.100c', 'y')");
    log.refresh();
    const qint64 added = log.size() / (512 + 24) - logFrames;
    EXPECT_GT(added, 1000);
    EXPECT_LE(framesRead("id_deed,title"), quint64(added));
    EXPECT_EQ(framesRead("id_deed,title"), 0u);

    ready(*other, "ALTER TABLE Deed ADD Pages int");
    const QStringList reread = sqliteStatements(db, [&] { EXPECT_EQ(columns(), "id_deed,title,pages"); });
    EXPECT_FALSE(reread.isEmpty());
    EXPECT_FALSE(reread.contains(QStringLiteral("PRAGMA schema_version"))) << reread.join('\n').toStdString();
    EXPECT_EQ(sqliteStatements(db, [&] { EXPECT_EQ(columns(), "id_deed,title,pages"); }), QStringList());
}
