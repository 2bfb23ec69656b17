/*
 * Starts and ends the whole program inside a temporary environment and checks what each start
 * leaves behind: connection, global modules, registry values, log and files. A test first prepares
 * the registry, then scripts the prompts and dialogs, and then calls RunProgram, which runs the
 * login dialog before it returns. The outcome is read from globals such as DM2 and Start, since
 * RunProgram gives 0 here for a cancelled or refused login too. A guard object calls FreeProgram
 * at the end of its scope, so several starts can follow one another on the same register.
 */
#include "app/Program.h"
#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "common/GreedLockWait.h"
#include "common/tests/WaitOnScreen.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Data4.h"
#include "data/FPassword.h"
#include "platform/sql/DbConnection.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Registry.h"
#include "register/ExchangeCommands.h"
#include "shell/FAbout.h"
#include "shell/FStart.h"
#include "testsupport/OtherWriter.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestDb.h"
#include "testsupport/TestEnv.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
QString reg(RegRoot root, const QString& key, const QString& name) {
    // The marker text keeps a value that could not be read apart from one that is there but empty.
    return Registry::readValue(root, key, name).value_or(QStringLiteral("<no key>"));
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the login dialog with the given values.
ScriptedModalRunner::Handler login(const QString& user, const QString& password, const QString& server,
                                   QStringList* seen = nullptr) {
    // Captured by copy, because the handler runs after this function has returned. The list behind
    // seen is copied as a pointer only and has to outlive the dialog.
    return [=](QDialog* d) {
        auto* dlg = static_cast<TPasswordDlg*>(d);
        // The fields are noted before they are overwritten, so the list holds what the dialog
        // offered by itself.
        if (seen)
            *seen << dlg->edUserName->text() << dlg->edPassword->text() << dlg->edServerName->text();
        dlg->edUserName->setText(user);
        dlg->edPassword->setText(password);
        // A null server leaves the field as the program filled it; an empty but non-null text
        // would replace it.
        if (!server.isNull())
            dlg->edServerName->setText(server);
        return int(QDialog::Accepted);
    };
}

// Frees the program however the test ends, also after a start that stopped early. Declared after
// the prompt and the modal runner, it is destroyed before them, so both are still there while the
// program shuts down.
struct ProgramRun {
    ~ProgramRun() { FreeProgram(); }
};
} // namespace

TEST(GuiProgram, FirstStartOpensTheEmbeddedDatabaseWithoutADialog) {
    TestEnv env;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    ProgramRun run;
    EXPECT_EQ(RunProgram(false), 0);
    ASSERT_NE(DM2, nullptr);
    EXPECT_TRUE(DM2->DatabaseConnected());
    EXPECT_EQ(DM2->UserName, "sa");
    EXPECT_EQ(DM2->RegistryVersion, "6.0.0.0");
    EXPECT_NE(Start, nullptr);
    EXPECT_EQ(About, nullptr); // the splash is freed before the message loop
    EXPECT_TRUE(modal.shown().isEmpty());
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(env.path("vlm.sqlite")));
    EXPECT_EQ(reg(RegRoot::CurrentUser, RegKeys::Odbc, "LastUser"), "sa");
    const QString log = QString::fromUtf8(readBytes(env.path("vlm.log")));
    EXPECT_TRUE(log.contains("Связь MS SQL 2000 базой VLM\n"));
    EXPECT_TRUE(log.contains("Запуск программы успешно выполнен\n\n \n")) << log.toStdString();
}

TEST(GuiProgram, PromptShowsTheDialogAndCancelWritesNothing) {
    TestEnv env;
    // The value "1" makes the start ask for the login, even on the embedded database.
    Registry::writeValue(RegRoot::LocalMachine, RegKeys::Product, "MSSQLLoginPrompt", "1");
    Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, "LastUser", "operator");
    // Taken after the test's own writes, so the comparison below shows just what the start itself
    // changed in the registry file.
    const QByteArray before = readBytes(env.registryFile());
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    QStringList seen;
    modal.expect("PasswordDlg", [&](QDialog* d) {
        auto* dlg = static_cast<TPasswordDlg*>(d);
        seen << dlg->edUserName->text() << dlg->edServerName->text();
        return int(QDialog::Rejected);
    });
    ProgramRun run;
    // Cancelling the login is no failed start: the result is 0 and the main frame is made, but
    // without a connection and without a database file.
    EXPECT_EQ(RunProgram(false), 0);
    // The key exists without `Server`: an empty text, which means the embedded database.
    EXPECT_EQ(seen, QStringList({"operator", ""}));
    EXPECT_FALSE(DM2->DatabaseConnected());
    EXPECT_EQ(Start != nullptr, true);
    EXPECT_EQ(readBytes(env.registryFile()), before);
    EXPECT_FALSE(QFileInfo::exists(env.path("vlm.sqlite")));
    EXPECT_TRUE(prompt.shown().isEmpty());
}

TEST(GuiProgram, FailedStartCheckEndsBeforeTheMainFrame) {
    TestEnv env;
    // The apostrophe is what the start check refuses. The folder is really created, so a missing
    // folder cannot be the cause.
    const QString bad = env.workFolder() + "/O'Neil";
    QDir().mkpath(bad);
    AppPaths::setWorkFolder(bad);
    ScriptedPrompt prompt;
    prompt.expect("недопустимые символы");
    ScriptedModalRunner modal;
    ProgramRun run;
    // The result is 0 here as well, so the pointers below are what tells that the start ended
    // before the main frame.
    EXPECT_EQ(RunProgram(false), 0);
    EXPECT_EQ(Start, nullptr);
    EXPECT_EQ(DM2, nullptr);
    EXPECT_EQ(About, nullptr);
    EXPECT_TRUE(prompt.unexpected().isEmpty());
}

TEST(PgProgram, RefusedLoginPreparesTheNextStartAndKeepsNoPassword) {
    VLM_REQUIRE_PG();
    PgTestDatabase db;
    TestEnv env;
    Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, "Server", db.serverText());
    Registry::writeValue(RegRoot::LocalMachine, RegKeys::Product, "MSSQLLoginPrompt", "1");
    ScriptedPrompt prompt;
    prompt.expect("Не удалось соединиться");
    ScriptedModalRunner modal;
    // The null server keeps the address that the dialog took from the registry, so the refusal
    // comes from the login and not from a wrong server.
    modal.expect("PasswordDlg", login("intruder", "Secret-Pw-4711", QString()));
    ProgramRun run;
    EXPECT_EQ(RunProgram(false), 0);
    EXPECT_FALSE(DM2->DatabaseConnected());
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    // The flag stays set, so the next start asks again, and the refused name is kept as the last
    // user for it.
    EXPECT_EQ(reg(RegRoot::LocalMachine, RegKeys::Product, "MSSQLLoginPrompt"), "1");
    EXPECT_EQ(reg(RegRoot::LocalMachine, RegKeys::Product, "MSSQLPassword"), "");
    EXPECT_EQ(reg(RegRoot::CurrentUser, RegKeys::Odbc, "LastUser"), "intruder");
    // The typed password is searched for in every file of the environment, not just in the
    // registry file, so a trace in the log would be found too.
    for (const QString& f : env.allFiles())
        EXPECT_FALSE(readBytes(f).contains("Secret-Pw-4711")) << f.toStdString();
    // The dialog object is still alive after the start, so its field is checked as well as the
    // files.
    EXPECT_FALSE(PasswordDlg->edPassword->text().contains("Secret"));
}

TEST(PgProgram, AcceptedLoginConnectsAndKeepsNoPassword) {
    VLM_REQUIRE_PG();
    PgTestDatabase db;
    TestEnv env;
    Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, "Server", db.serverText());
    Registry::writeValue(RegRoot::LocalMachine, RegKeys::Product, "MSSQLLoginPrompt", "1");
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    modal.expect("PasswordDlg", login(db.user(), "Typed-Pw-0815", QString()));
    ProgramRun run;
    EXPECT_EQ(RunProgram(false), 0);
    EXPECT_TRUE(DM2->DatabaseConnected());
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    EXPECT_EQ(reg(RegRoot::CurrentUser, RegKeys::Odbc, "LastUser"), db.user());
    for (const QString& f : env.allFiles())
        EXPECT_FALSE(readBytes(f).contains("Typed-Pw-0815")) << f.toStdString();
}

namespace {
// The first start, without the dialog, creates the embedded database and its
// first administrator; the starts after it ask for the login.
void FirstStartThenLoginDialog() {
    {
        // The block frees the first program before the caller starts another one on the same
        // register.
        ScriptedPrompt prompt;
        ScriptedModalRunner modal;
        ProgramRun run;
        ASSERT_EQ(RunProgram(false), 0);
        ASSERT_TRUE(DM2->DatabaseConnected());
    }
    // Written after the first start, which has to run without the dialog to create the register.
    Registry::writeValue(RegRoot::LocalMachine, RegKeys::Product, "MSSQLLoginPrompt", "1");
}
} // namespace

TEST(GuiProgram, EmbeddedLoginChecksTheSaltedHash) {
    TestEnv env;
    // A failed ASSERT in the helper leaves the helper alone; this wrapper makes it end the test
    // too.
    ASSERT_NO_FATAL_FAILURE(FirstStartThenLoginDialog());
    {
        ScriptedPrompt prompt;
        prompt.expect("Неверное имя пользователя или пароль");
        ScriptedModalRunner modal;
        modal.expect("PasswordDlg", login("sa", "wrong-pw", QString()));
        ProgramRun run;
        EXPECT_EQ(RunProgram(false), 0);
        EXPECT_FALSE(DM2->DatabaseConnected());
        EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
        EXPECT_EQ(reg(RegRoot::LocalMachine, RegKeys::Product, "MSSQLLoginPrompt"), "1");
    }
    {
        ScriptedPrompt prompt;
        ScriptedModalRunner modal;
        // The name is typed in capitals although the administrator is stored as "sa": the login
        // ignores the case of the name, and the password alone decides.
        modal.expect("PasswordDlg", login("SA", "mvopa", QString()));
        ProgramRun run;
        EXPECT_EQ(RunProgram(false), 0);
        EXPECT_TRUE(DM2->DatabaseConnected());
        EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    }
    // Neither the default nor a typed password is kept in any file, the database included.
    for (const QString& f : env.allFiles()) {
        const QByteArray bytes = readBytes(f);
        EXPECT_FALSE(bytes.contains("mvopa")) << f.toStdString();
        EXPECT_FALSE(bytes.contains("wrong-pw")) << f.toStdString();
    }
}

// A start on the embedded register while another program writes to it. A
// wrong password ends the start before anything waits; with the right one
// the start waits, says so, and Esc on the wait ends the start: neither
// leaves a connection, a working module or a run's row behind.
TEST(GuiProgram, AStartBehindAnotherWriterEndsOnAWrongPasswordOrAStoppedWait) {
    TestEnv env;
    ASSERT_NO_FATAL_FAILURE(FirstStartThenLoginDialog());
    DbConnection look;
    // A connection of the test's own to the same register, apart from the program's, to count rows
    // while no program is connected.
    look.open(ConnectionTarget::fromServer(QString(), env.workFolder()), "sa", QString());
    const auto runs = [&] { return TestDb::runAll(look, "Select Count(*) From EventUser").value(0).toInt(); };
    // Counted after the first start, so the row of that start, if it left one, is already part of
    // the baseline.
    const int runsBefore = runs();
    const struct {
        const char* password;
        const char* told;
        // Whether the start is expected to get as far as waiting for the other writer.
        bool waited;
    } cases[] = {
        {"wrong-pw", "Неверное имя пользователя или пароль", false},
        {"mvopa", "Запуск программы прерван во время ожидания", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        // Lives for one round of the loop. It is declared first and so goes last, after the
        // program is freed; once the loop is over nothing holds up the final start.
        OtherWriter other(look, QString());
        ScriptedPrompt prompt;
        prompt.expect(QString::fromUtf8(c.told));
        ScriptedModalRunner modal;
        modal.expect("PasswordDlg", login("sa", QString::fromLatin1(c.password), QString()));
        // Esc on the progress window once it says what the start waits for.
        EscWhenTheWaitShows esc;
        ProgramRun run;
        EXPECT_EQ(RunProgram(false), 0);
        // Stopped as soon as the start is over, so that it cannot act on a later window.
        esc.watch.stop();
        // The wrong password is refused before any wait, so nothing was said; the right one gives
        // the waiting text exactly once.
        EXPECT_EQ(esc.said, c.waited ? QStringList{GreedLockWait::WaitingText()} : QStringList());
        ASSERT_NE(DM2, nullptr);
        EXPECT_FALSE(DM2->DatabaseConnected());
        // DM2 is there because the login goes through it, but the other two modules must not
        // remain after a start that was broken off.
        EXPECT_EQ(DM1, nullptr);
        EXPECT_EQ(DM4, nullptr);
        EXPECT_EQ(prompt.pending(), 0);
        EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    }
    // Compared after both rounds: with 1 row before, two broken-off starts still leave 1, and the
    // successful start below makes it 2.
    EXPECT_EQ(runs(), runsBefore);
    // With the other program done the same login starts.
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    modal.expect("PasswordDlg", login("sa", "mvopa", QString()));
    ProgramRun run;
    EXPECT_EQ(RunProgram(false), 0);
    EXPECT_TRUE(DM2->DatabaseConnected());
    EXPECT_NE(DM4, nullptr);
    EXPECT_EQ(runs(), runsBefore + 1);
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
}

TEST(GuiProgram, WiringFillsEveryExchangeCommandAndTheEndEmptiesThem) {
    TestEnv env;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    {
        ProgramRun run;
        ASSERT_EQ(RunProgram(false), 0);
        EXPECT_TRUE(ExchangeCommands::Unfilled().isEmpty())
            << ExchangeCommands::Unfilled().join(' ').toStdString();
    }
    // The guard has freed the program by now, so the list of unfilled commands has to be as long
    // as the list of all of them. The cast brings both sizes to one signed type for the
    // comparison.
    EXPECT_EQ(ExchangeCommands::Unfilled().size(), qsizetype(ExchangeCommands::Items().size()));
}
