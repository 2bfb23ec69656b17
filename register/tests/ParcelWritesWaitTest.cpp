// Writes to the parcel rows from the register's commands while another
// workstation's import holds the parcel table (on SQLite the database's
// write lock): the progress window says what they wait for, Esc there ends
// the wait, and nothing of the write is stored, then or at the next action.
#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "common/GreedLockWait.h"
#include "common/LockWaitUi.h"
#include "common/tests/WaitOnScreen.h"
#include "geometry/Valuation.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/LockWait.h"
#include "register/finding/ParcelMarks.h"
#include "register/tests/ActiveMain.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/OtherWriter.h"
#include "testsupport/ScriptedPrompt.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {
// The program's face of a wait, as the program installs it; Esc is pressed
// on the progress window as soon as it shows, and what it said is kept.
struct EscOnTheWait : ProgramWaitFace, EscWhenTheWaitShows {};

// Every row of the tables a parcel's writes reach, as text.
QStringList rowsOf(RegisterDb& db) {
    QStringList rows;
    for (const char* table : {"Object", "Polygon", "Point", "ObjShp", "Ground"}) {
        QSqlQuery q = TestDb::runOn(db.m.conn(), QStringLiteral("Select * From ") + QLatin1String(table));
        QStringList part;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            part << QLatin1String(table) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
        part.sort();
        rows << part;
    }
    return rows;
}

OtherWriter otherWriter(RegisterDb& db) {
    return OtherWriter(db.m.conn(), db.m.isPg() ? db.m.pg->user() : QString());
}

// A write that, failing the fix, would wait inside its statement: on the
// server for as long as a test may take, not for ever.
void boundServerWaits(RegisterDb& db) {
    if (db.m.isPg())
        QSqlQuery(db.m.conn().database()).exec(QStringLiteral("SET lock_timeout = '30s'"));
}
} // namespace

// The mark and the flag of the current parcel: a stopped wait leaves the
// parcel as it was, in the database and in the list, and the next action
// stores nothing of it.
VLM_BOTH_BACKENDS(ParcelWritesWait, AStoppedMarkIsNotStoredByTheNextAction, DbKind kind) {
    RegisterDb db(kind);
    const int a = db.addParcel("1", 0);
    db.addParcel("2", 0);
    db.start();
    ActiveMain main;
    main.Create();
    boundServerWaits(db);
    Dataset& q = *db.dm().QbObject;
    ScriptedPrompt prompt;
    const struct {
        const char* name;
        const char* column;
        std::function<void()> run;
    } commands[] = {
        {"mark", "Ok", [] { ParcelMarks::MarkCurrent(ParcelMarks::MarkMode::Toggle); }},
        {"flag", "Flag", [] { ParcelMarks::FlagCurrent(); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        const QString column = QString::fromLatin1(c.column);
        const QString stored = QStringLiteral("Select %1 From Object Where ID_Object = ?").arg(column);
        ASSERT_TRUE(q.locate("ID_Object", a));
        {
            EscOnTheWait esc;
            OtherWriter other = otherWriter(db);
            EXPECT_THROW(c.run(), LockWaitStopped);
            EXPECT_EQ(esc.said, QStringList{GreedLockWait::WaitingText()});
        }
        EXPECT_EQ(q.state(), Dataset::State::Browse);
        EXPECT_TRUE(q.fieldByName(column).Value().isNull());
        // The next action: another row, and back.
        q.next();
        q.checkBrowseMode();
        ASSERT_TRUE(q.locate("ID_Object", a));
        EXPECT_TRUE(db.m.value(stored, {a}).isNull());
        // Without another workstation the command stores its mark.
        c.run();
        EXPECT_FALSE(db.m.value(stored, {a}).isNull());
    }
}

// Writes straight to the parcel rows outside the parcel list: each shows
// the wait, Esc ends it, and every table is as it was; without another
// workstation the same command changes them.
VLM_BOTH_BACKENDS(ParcelWritesWait, WritesBehindAnotherWorkstationShowTheWaitAndStopWithNothingWritten,
                  DbKind kind) {
    RegisterDb db(kind);
    const int parcel = db.addParcel("1", 0);
    db.addParcel("2", 0);
    db.addContour(parcel, {{5000, 1000}, {5000, 1020}, {5020, 1020}, {5020, 1000}, {5000, 1000}});
    db.m.run("Insert Into Ground (ID_Object, Name, Number, Area) Values (?, 'рілля', 1, 0.5)", {parcel});
    ASSERT_TRUE(db.startOn(parcel));
    ActiveMain main;
    main.Create();
    boundServerWaits(db);
    ScriptedPrompt prompt;
    prompt.answerAll(MbOk);
    DbConnection& c = db.m.conn();
    const struct {
        const char* name;
        std::function<void()> run;
    } commands[] = {
        {"contour recalculation", [&] { main.RecalcContours(); }},
        {"whole register marked", [&] { ParcelMarks::UpdateWhole(main, ParcelMarks::Whole::Mark); }},
        {"marks inverted",
         [&] {
             // The register runs its stepped walks on the progress window.
             GreedOnScreen screen;
             ParcelMarks::Invert(main, GreedGauges::instance());
         }},
        {"soil groups compared", [&] { Geometry::Db::CompareSoilGroups(c, parcel); }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        const QStringList before = rowsOf(db);
        {
            EscOnTheWait esc;
            OtherWriter other = otherWriter(db);
            EXPECT_THROW(command.run(), LockWaitStopped);
            EXPECT_EQ(esc.said, QStringList{GreedLockWait::WaitingText()});
        }
        EXPECT_EQ(rowsOf(db), before);
        command.run();
        EXPECT_NE(rowsOf(db), before);
    }
}
