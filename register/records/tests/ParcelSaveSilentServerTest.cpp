// A new parcel saved on its card while the database server has stopped
// answering (its connection open, nothing coming back): the progress window
// says the save waits for the server, Esc there keeps the card open with
// its input and stores nothing, and once the server answers again the same
// save goes through.
#include "common/FGreed.h"
#include "common/LockWaitUi.h"
#include "common/tests/WaitOnScreen.h"
#include "directories/FDirectory.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/LockWait.h"
#include "platform/sql/SqlRun.h"
#include "register/records/RegisterWindowsUi.h"
#include "register/tests/RegisterFixture.h"
#include "register/tests/WindowFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/SilentRelay.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

struct Windows {
    ~Windows() {
        RegisterWindows::reset();
        DirectoryWindows::reset();
    }
};

} // namespace

TEST(PgParcelSaveSilentServer, EscInTheWaitKeepsTheCardOpenAndTheSaveGoesThroughLater) {
    VLM_REQUIRE_PG();
    // The program reaches the server through a relay that can go silent.
    std::unique_ptr<SilentRelay> relay;
    ConnectionTarget server;
    RegisterDb db(DbKind::PostgreSQL, std::nullopt, [&](Modules& m) {
        server = ConnectionTarget::fromServer(m.pg->serverText(), m.env.workFolder());
        relay = std::make_unique<SilentRelay>(server);
        const ConnectionTarget through = relay->through(server);
        Modules::reg(RegRoot::CurrentUser, RegKeys::Odbc, "Server",
                     QStringLiteral("host=%1 port=%2 dbname=%3")
                         .arg(through.host)
                         .arg(through.port)
                         .arg(through.database));
    });
    // The server answers again whatever the test finds.
    struct Thaw {
        SilentRelay& relay;
        ~Thaw() { relay.thaw(); }
    } thaw{*relay};
    db.start();
    // What the server holds, asked past the relay.
    DbConnection direct;
    direct.open(server, db.m.pg->user(), QString());
    const auto stored = [&] {
        return SqlRun::firstRow(direct, QStringLiteral("Select Count(*) From Object Where IKN = ?"),
                                {QStringLiteral("0512300456:01:001:0001")})
            .value(0)
            .toInt();
    };
    Dataset& parcels = *db.dm().QbObject;
    if (!parcels.isActive())
        parcels.open();
    Windows w;
    ProgramWaitFace program;
    const AnswerPatience patience(200);
    ScriptedPrompt prompt;
    prompt.answerAll(MbOk);
    ScriptedModalRunner runner;

    QStringList titles;
    int prompts = 0;
    runner.expect("NewObject", [&](QDialog* d) {
        typeInto(child<QLineEdit>(d, "Address"), u("вул. Садова, 1"));
        typeInto(child<QLineEdit>(d, "IKN"), QStringLiteral("0512300456:01:001:0001"));
        // A wait that shows is ended by Esc.
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!Greed || !Greed->isVisible())
                return;
            titles << Greed->windowTitle();
            watch.stop();
            QTest::keyClick(Greed, Qt::Key_Escape);
        });
        watch.start();
        relay->freeze();
        child<QPushButton>(d, "SpeedButton1")->click();
        watch.stop();
        EXPECT_FALSE(Greed && Greed->isVisible());
        EXPECT_EQ(titles, QStringList{LockWait::UnansweredText()});
        EXPECT_EQ(parcels.state(), Dataset::State::Insert);
        EXPECT_EQ(child<QLineEdit>(d, "Address")->text(), u("вул. Садова, 1"));
        EXPECT_EQ(stored(), 0);
        EXPECT_FALSE(prompt.shown().isEmpty());
        EXPECT_EQ(prompt.shown().value(0).text, LockWait::UnansweredStoppedText());
        EXPECT_EQ(Greed->windowModality(), Qt::NonModal);
        prompts = int(prompt.shown().size());

        // The server answers again: the same save on the same card goes
        // through without a wait.
        relay->thaw();
        watch.start();
        child<QPushButton>(d, "SpeedButton1")->click();
        watch.stop();
        return d->result();
    });
    parcels.append();
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewObject"), QStringLiteral("New")),
              QStringLiteral("Ok"));
    EXPECT_EQ(titles, QStringList{LockWait::UnansweredText()});
    EXPECT_EQ(prompt.shown().size(), prompts);
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(runner.pending(), 0);
}
