// A new parcel saved on its card while another workstation's import holds
// the parcel table (on SQLite the database's write lock): the progress
// window says what the save waits for, above the card; Esc there keeps the
// card open with its input and stores nothing, and the save goes through
// once the other import ends.
#include "common/FGreed.h"
#include "common/GreedLockWait.h"
#include "common/LockWaitUi.h"
#include "common/tests/WaitOnScreen.h"
#include "directories/FDirectory.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/LockWait.h"
#include "register/records/RegisterWindowsUi.h"
#include "register/tests/RegisterFixture.h"
#include "register/tests/WindowFixture.h"
#include "testsupport/OtherWriter.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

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

VLM_BOTH_BACKENDS(ParcelSaveWait, EscInTheWaitKeepsTheCardOpenAndStoresNothing, DbKind kind) {
    RegisterDb db(kind);
    db.start();
    Dataset& parcels = *db.dm().QbObject;
    if (!parcels.isActive())
        parcels.open();
    Windows w;
    ProgramWaitFace program;
    ScriptedPrompt prompt;
    prompt.answerAll(MbOk);
    ScriptedModalRunner runner;

    // Saves a new parcel on its card; `inWait` runs once the progress window
    // shows, whose titles are kept. The card's answer.
    QStringList titles;
    const auto save = [&](const std::function<void()>& inWait, bool expectStored) {
        runner.expect("NewObject", [&, expectStored](QDialog* d) {
            typeInto(child<QLineEdit>(d, "Address"), u("вул. Садова, 1"));
            typeInto(child<QLineEdit>(d, "IKN"), QStringLiteral("0512300456:01:001:0001"));
            QTimer watch;
            watch.setInterval(0);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (!Greed || !Greed->isVisible())
                    return;
                titles << Greed->windowTitle();
                EXPECT_EQ(Greed->windowModality(), Qt::ApplicationModal);
                watch.stop();
                inWait();
            });
            watch.start();
            child<QPushButton>(d, "SpeedButton1")->click();
            watch.stop();
            EXPECT_FALSE(Greed && Greed->isVisible());
            if (!expectStored) {
                EXPECT_EQ(parcels.state(), Dataset::State::Insert);
                EXPECT_EQ(child<QLineEdit>(d, "Address")->text(), u("вул. Садова, 1"));
                child<QPushButton>(d, "SpeedButton2")->click();
            }
            return d->result();
        });
        parcels.append();
        return RegisterWindows::exec(QStringLiteral("NewObject"), QStringLiteral("New"));
    };

    {
        OtherWriter other(db.m.conn(), db.m.isPg() ? db.m.pg->user() : QString());
        EXPECT_EQ(save([] { QTest::keyClick(Greed, Qt::Key_Escape); }, false), QStringLiteral("Cancel"));
        EXPECT_EQ(titles, QStringList{GreedLockWait::WaitingText()});
        ASSERT_FALSE(prompt.shown().isEmpty());
        EXPECT_EQ(prompt.shown().first().text, LockWait::StoppedText());
    }
    EXPECT_EQ(db.m.value("Select Count(*) From Object").toInt(), 0);
    EXPECT_EQ(Greed->windowModality(), Qt::NonModal);

    titles.clear();
    const int prompts = int(prompt.shown().size());
    {
        OtherWriter other(db.m.conn(), db.m.isPg() ? db.m.pg->user() : QString());
        EXPECT_EQ(save([&] { other.finish(); }, true), QStringLiteral("Ok"));
        EXPECT_EQ(titles, QStringList{GreedLockWait::WaitingText()});
    }
    EXPECT_EQ(prompt.shown().size(), prompts);
    EXPECT_EQ(db.m.value("Select Count(*) From Object Where IKN = '0512300456:01:001:0001'").toInt(), 1);
    EXPECT_EQ(runner.pending(), 0);
}
