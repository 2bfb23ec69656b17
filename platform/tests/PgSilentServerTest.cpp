// A database server that stops answering in the middle of a save (not
// closed: silent): the wait shows, Esc ends it at once, nothing of the save
// is written, and the work goes on once the server answers again.
#include "platform/VlmError.h"
#include "platform/sql/LockWait.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"
#include "testsupport/SilentRelay.h"
#include "testsupport/TestDb.h"

#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {
// The user presses Esc after the wait has shown for a while.
struct EscAfterAWhile : LockWaitFace {
    int asks = 3;
    int shown = 0;
    int over = 0;
    int lockWaits = 0;
    bool Stop() override {
        ++lockWaits;
        return false;
    }
    bool StopUnanswered() override { return ++shown >= asks; }
    void Over() override { ++over; }
};

} // namespace

TEST(PgSilentServer, TheWaitShowsEscEndsItAndTheWorkGoesOnOnceTheServerAnswers) {
    VLM_REQUIRE_PG();
    auto t = TestDb::postgres();
    t->exec("CREATE TABLE Deed (ID_Deed int NOT NULL PRIMARY KEY, Title varchar(20))");
    const ConnectionTarget server = ConnectionTarget::fromServer(t->pg->serverText(), t->env.workFolder());
    SilentRelay relay(server);
    DbConnection c;
    c.open(relay.through(server), t->pg->user(), QString());
    const AnswerPatience patience(200);
    const auto insert = [&](int id) {
        SqlRun::exec(c, QStringLiteral("INSERT INTO Deed (ID_Deed, Title) VALUES (?, 'x')"), {id},
                     SqlText::Ready);
    };

    enum class Silent { AtBegin, InsideTheSave, AtCommit };
    const struct {
        const char* name;
        Silent when;
        // The commit may already lie with the server: the user is told so.
        bool unsure;
    } cases[] = {
        {"the save's start", Silent::AtBegin, false},
        {"a row of the save", Silent::InsideTheSave, false},
        {"the save's commit", Silent::AtCommit, true},
    };
    int id = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EscAfterAWhile face;
        LockWait::Scope scope(face);
        const int first = id + 1;
        QElapsedTimer silent;
        QString message;
        bool stopped = false;
        try {
            if (k.when == Silent::AtBegin) {
                relay.freeze();
                silent.start();
            }
            Transaction save(c);
            insert(++id);
            if (k.when == Silent::InsideTheSave) {
                relay.freeze();
                silent.start();
            }
            insert(++id);
            if (k.when == Silent::AtCommit) {
                relay.freeze();
                silent.start();
            }
            save.commit();
            ADD_FAILURE() << "the save went through a silent server";
        } catch (const LockWaitStopped& e) {
            stopped = true;
            message = e.message();
        } catch (const VlmError& e) {
            message = e.message();
        }
        // The patience, then three asks a quarter of a second apart.
        EXPECT_LT(silent.elapsed(), 2500);
        EXPECT_EQ(face.shown, face.asks);
        EXPECT_EQ(face.over, 1);
        EXPECT_EQ(face.lockWaits, 0);
        EXPECT_EQ(stopped, !k.unsure);
        EXPECT_EQ(message, k.unsure ? LockWait::UnansweredUnsureText() : LockWait::UnansweredStoppedText());
        if (!k.unsure) {
            EXPECT_EQ(t->count("Deed", "ID_Deed >= ? AND ID_Deed < 1000", {first}), 0);
        }

        relay.thaw();
        // The late answer is read first and what is left of the save rolled
        // back; the next statement then runs, and waits for nothing.
        insert(1000 + first);
        EXPECT_EQ(face.shown, face.asks);
        EXPECT_EQ(t->count("Deed", "ID_Deed = ?", {1000 + first}), 1);
        const int saved = t->count("Deed", "ID_Deed >= ? AND ID_Deed < 1000", {first});
        if (k.unsure) {
            EXPECT_TRUE(saved == 0 || saved == 2) << saved;
        } else {
            EXPECT_EQ(saved, 0);
        }
        id = std::max(id, first + 1);
    }
    EXPECT_FALSE(Transaction::active(c.database()));
}

// After a stopped statement inside a transaction only a rollback of the
// whole transaction runs; a rollback to a savepoint, however it is spelt,
// fails at once like every other statement of it.
TEST(PgSilentServer, OnlyAWholeRollbackEndsATransactionWhoseStatementWasStopped) {
    VLM_REQUIRE_PG();
    auto t = TestDb::postgres();
    t->exec("CREATE TABLE Deed (ID_Deed int NOT NULL PRIMARY KEY)");
    const ConnectionTarget server = ConnectionTarget::fromServer(t->pg->serverText(), t->env.workFolder());
    SilentRelay relay(server);
    DbConnection c;
    c.open(relay.through(server), t->pg->user(), QString());
    const AnswerPatience patience(200);
    const auto run = [&](const char* sql) { SqlRun::exec(c, QString::fromLatin1(sql), {}, SqlText::Ready); };
    EscAfterAWhile face;
    face.asks = 1;
    LockWait::Scope scope(face);

    run("BEGIN");
    run("SAVEPOINT a");
    run("INSERT INTO Deed (ID_Deed) VALUES (1)");
    relay.freeze();
    EXPECT_THROW(run("INSERT INTO Deed (ID_Deed) VALUES (2)"), LockWaitStopped);
    for (const char* sql : {"ROLLBACK TO SAVEPOINT a", "ROLLBACK\nTO SAVEPOINT a", "rollback\tto a",
                            "ROLLBACK WORK TO a", " Rollback Transaction\r\nTo Savepoint a"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(run(sql), LockWaitStopped);
    }
    // The whole rollback is done once the late answer comes.
    run("ROLLBACK");
    relay.thaw();
    run("INSERT INTO Deed (ID_Deed) VALUES (3)");
    EXPECT_EQ(t->count("Deed", "ID_Deed < 3"), 0);
    EXPECT_EQ(t->count("Deed", "ID_Deed = 3"), 1);
    EXPECT_EQ(face.shown, 1);
}

// A statement asked for on the same session while the wait shows (a
// window's timer, say) fails as any statement does; the wait goes on, and
// only the user ends it.
TEST(PgSilentServer, AStatementAskedForDuringTheWaitFailsAndTheWaitGoesOn) {
    VLM_REQUIRE_PG();
    auto t = TestDb::postgres();
    const ConnectionTarget server = ConnectionTarget::fromServer(t->pg->serverText(), t->env.workFolder());
    SilentRelay relay(server);
    DbConnection c;
    c.open(relay.through(server), t->pg->user(), QString());
    const AnswerPatience patience(200);
    const auto select = [&] { SqlRun::exec(c, QStringLiteral("SELECT 1"), {}, SqlText::Ready); };

    struct TimerDuringTheWait : EscAfterAWhile {
        std::function<void()> timer;
        QString message;
        bool stopped = false;
        bool StopUnanswered() override {
            if (shown == 0) {
                try {
                    timer();
                    ADD_FAILURE() << "a second statement ran while the first waited";
                } catch (const LockWaitStopped& e) {
                    stopped = true;
                    message = e.message();
                } catch (const VlmError& e) {
                    message = e.message();
                }
            }
            return EscAfterAWhile::StopUnanswered();
        }
    } face;
    face.timer = select;
    LockWait::Scope scope(face);
    relay.freeze();
    EXPECT_THROW(select(), LockWaitStopped);
    EXPECT_FALSE(face.stopped);
    EXPECT_TRUE(face.message.contains(LockWait::BusyText())) << face.message.toStdString();
    EXPECT_FALSE(face.message.contains(LockWait::UnansweredStoppedText()));
    // The wait went on to the user's third ask.
    EXPECT_EQ(face.shown, face.asks);
    EXPECT_EQ(face.over, 1);
    relay.thaw();
    select();
}
