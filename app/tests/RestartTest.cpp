// What one run leaves for the next: the settings saved after the first exit
// keep the start silent.
#include "app/Program.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/system/Registry.h"
#include "register/FMain.h"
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
