// What one run leaves for the next: the settings saved after the first exit
// keep the start silent, and a note typed before the exit is there again.
#include "app/Program.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"
#include "platform/system/Registry.h"
#include "register/main/FMain.h"
#include "shell/FSetup.h"
#include "shell/FStart.h"
#include "shell/ShellLinks.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

namespace {
struct ProgramRun {
    ~ProgramRun() { FreeProgram(); }
};

// The exit confirmed; then what the test scripted after the confirmation.
void leave(ScriptedPrompt& prompt, const std::function<void()>& then = {}) {
    prompt.expect("выйти из программы", MbOk);
    if (then)
        then();
    Start->close();
    EXPECT_EQ(prompt.pending(), 0);
}
} // namespace

// The first exit writes the product key without the login value; the
// settings window reads that as the start does (no login dialog) and its Save
// keeps it so, so the next start asks nothing.
TEST(GuiRestart, SettingsSavedAfterTheFirstExitKeepTheStartSilent) {
    TestEnv env;
    {
        ScriptedPrompt prompt;
        ScriptedModalRunner modal;
        ProgramRun run;
        ASSERT_EQ(RunProgram(false), 0);
        leave(prompt);
    }
    ASSERT_TRUE(Registry::readValue(RegRoot::LocalMachine, RegKeys::Product, "Version").has_value());
    ASSERT_FALSE(Registry::valueNames(RegRoot::LocalMachine, RegKeys::Product)
                     .contains(QStringLiteral("MSSQLLoginPrompt"), Qt::CaseInsensitive));
    {
        ScriptedPrompt prompt;
        ScriptedModalRunner modal;
        ProgramRun run;
        ASSERT_EQ(RunProgram(false), 0);
        EXPECT_TRUE(DM2->DatabaseConnected());
        bool autoLogin = false;
        modal.expect("FormSetup", [&](QDialog* d) {
            auto* setup = static_cast<TFormSetup*>(d);
            autoLogin = setup->cbAutoLogin->isChecked();
            setup->SpeedButton1->click();
            return d->result();
        });
        ASSERT_TRUE(ShellLinks::services().ShowSettings);
        ShellLinks::services().ShowSettings();
        EXPECT_TRUE(autoLogin) << "no value: the start shows no dialog, and the box says so";
        EXPECT_EQ(modal.pending(), 0);
        EXPECT_EQ(
            Registry::readValue(RegRoot::LocalMachine, RegKeys::Product, "MSSQLLoginPrompt").value_or(""),
            "0");
        leave(prompt);
        EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    }
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    ProgramRun run;
    ASSERT_EQ(RunProgram(false), 0);
    EXPECT_TRUE(modal.shown().isEmpty()) << modal.shown().join('|').toStdString();
    EXPECT_TRUE(DM2->DatabaseConnected());
}

// A note typed into "Примечание" and the exit answered Да: the next start
// finds it stored.
TEST(GuiRestart, ANoteTypedBeforeTheExitIsThereAtTheNextStart) {
    TestEnv env;
    const QString note = QStringLiteral("межа по ставку");
    {
        ScriptedPrompt prompt;
        ScriptedModalRunner modal;
        ProgramRun run;
        ASSERT_EQ(RunProgram(false), 0);
        QSqlQuery q(DbConnection::current().database());
        ASSERT_TRUE(q.exec("INSERT INTO Object (IKN, Address, ID_State, ID_Type) "
                           "VALUES ('0512300456:01:001:0001', 'вул. Лісова, 1', 0, 0)"));
        Start->wObjectClick();
        DM1->QbObject->refresh();
        ASSERT_FALSE(DM1->QbObject->isEmpty());
        auto* main = qobject_cast<TMain*>(Start->RegisterWindow(RegisterWindowKind::Main));
        ASSERT_NE(main, nullptr);
        auto* memo = main->findChild<QPlainTextEdit*>("QbObject_Note");
        ASSERT_NE(memo, nullptr);
        memo->setFocus();
        for (const QChar c : note) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(memo, &press);
        }
        EXPECT_EQ(DM1->QbObject->state(), Dataset::State::Edit);
        leave(prompt, [&] { prompt.expect("Сохранить изменения?", MbYes); });
        EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    }
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    ProgramRun run;
    ASSERT_EQ(RunProgram(false), 0);
    ASSERT_FALSE(DM1->QbObject->isEmpty());
    EXPECT_EQ(DM1->QbObject->fieldByName("Note").AsString(), note);
}
