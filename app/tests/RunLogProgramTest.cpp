// The run log over whole runs of the program: one row each, completed at a
// normal end.
#include "app/Program.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QDateTime>
#include <QSqlQuery>
#include <gtest/gtest.h>

// Runs the program twice in one environment, then reads the run log through a connection of its
// own. Each run starts and frees the program completely, so the rows are examined only after both
// have ended. Reading them in key order lets each row be compared with the one before.
TEST(GuiRunLog, EveryRunLeavesOneRowCompletedAtTheEnd) {
    TestEnv env;
    // One second of slack for times stored without fractions: a start at 12:00:05.7 could be
    // logged as 12:00:05, which would otherwise count as earlier than the test.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    for (int run = 0; run < 2; ++run) {
        ScriptedPrompt prompt;
        ScriptedModalRunner modal;
        ASSERT_EQ(RunProgram(false), 0);
        ASSERT_NE(DM1, nullptr);
        EXPECT_TRUE(DM1->CanEditPoints) << "the first administrator has every right";
        EXPECT_TRUE(DM1->SeeAllParcels);
        EXPECT_GT(DM2->RunId, 0);
        FreeProgram();
        EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    }
    DbConnection c;
    c.open(ConnectionTarget::fromServer(QString(), env.workFolder()), "sa", QString());
    QSqlQuery q(c.database());
    ASSERT_TRUE(q.exec("SELECT ID_Access, OS, Computer, Screen, Login, Name, DateIn, DateOut FROM EventUser "
                       "ORDER BY ID_EventUser"));
    int rows = 0;
    QDateTime previousOut;
    while (q.next()) {
        ++rows;
        EXPECT_EQ(q.value(0).toInt(), 1);
        EXPECT_FALSE(q.value(1).toString().isEmpty());
        EXPECT_FALSE(q.value(2).toString().isEmpty());
        EXPECT_TRUE(q.value(3).toString().contains(QStringLiteral("х")))
            << q.value(3).toString().toStdString();
        EXPECT_EQ(q.value(4).toString(), "sa");
        EXPECT_EQ(q.value(5).toString(), "Администратор");
        const QDateTime in = SqlDialect::dateFromDb(q.value(6));
        const QDateTime out = SqlDialect::dateFromDb(q.value(7));
        EXPECT_GE(in, start);
        EXPECT_GE(out, in);
        // The first row has no predecessor to compare with. Equal times pass, since the second run
        // may begin within the same stored instant.
        if (previousOut.isValid()) {
            EXPECT_GE(in, previousOut);
        }
        previousOut = out;
    }
    // Also guards the loop above, which would check nothing if the table were empty.
    EXPECT_EQ(rows, 2);
}
