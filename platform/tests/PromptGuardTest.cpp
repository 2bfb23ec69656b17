/*
 * Drives the prompt, modal window and command services through scripted doubles. A ScriptedPrompt
 * or ScriptedModalRunner on the stack answers calls made through Prompt and Modal while it is in
 * scope; with none, the guard underneath answers. The guard tests pass the offered buttons in, and
 * the answer or dialog result out, through globals shared with two small helpers. The last tests
 * follow CommandGuard::run when its work throws and when it succeeds.
 */
#include "platform/VlmError.h"
#include "platform/dialogs/CommandGuard.h"
#include "testsupport/ScriptedPrompt.h"

#include "testsupport/ScriptedModalRunner.h"

#include <QDialog>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(Prompt, ScriptedAnswersInOrderAndRecordsTheUnexpected) {
    ScriptedPrompt prompt;
    // Without this the third question below, which has no script entry, would fail the test.
    prompt.allowUnexpected();
    // An entry matches on a fragment: the question contains this word but doesn't equal it.
    prompt.expect("выйти", MbCancel).expect("", MbYes);
    EXPECT_FALSE(Prompt::confirm("Вы уверены, что хотите выйти из программы ?"));
    EXPECT_TRUE(Prompt::yesNo("Удалить?"));
    EXPECT_TRUE(prompt.unexpected().isEmpty());
    // Nobody expected this one: it is recorded and answered with Cancel.
    EXPECT_FALSE(Prompt::confirm("Ещё вопрос"));
    EXPECT_EQ(prompt.unexpected(), QStringList({"Ещё вопрос"}));
    // An assertion, not an expectation, because the next line indexes the list. The unexpected
    // question counts too, hence three.
    ASSERT_EQ(prompt.shown().size(), 3);
    EXPECT_EQ(prompt.shown()[0].buttons, MbOk | MbCancel);
}

TEST(Prompt, NestedScriptsRestoreThePreviousService) {
    ScriptedPrompt outer;
    outer.answerAll(MbOk);
    {
        ScriptedPrompt inner;
        inner.expect("", MbCancel);
        EXPECT_FALSE(Prompt::confirm("a"));
    }
    // The inner script has gone with its block, so the outer one answers, and it has seen only
    // this question.
    EXPECT_TRUE(Prompt::confirm("b"));
    EXPECT_EQ(outer.shown().size(), 1);
}

// Underneath every test lies a guard: a prompt or modal window the test did
// not script fails it, naming the text or the window, and is answered with
// Cancel/No so that nothing waits for a user.
namespace {
MsgButtons g_buttons = MbOk;
MsgButton g_answer = MbNone;
// Neither Rejected (0) nor Accepted (1), so a dialog that never ran can't pass for one that did.
int g_result = -1;
void askUnscripted() {
    g_answer = Prompt::message(MsgType::Confirmation, "Удалить объект?", g_buttons);
}
void showUnscripted(const char* objectName) {
    QDialog dialog;
    dialog.setObjectName(objectName);
    g_result = Modal::exec(&dialog);
}
} // namespace

TEST(PromptGuard, AnUnscriptedPromptFailsTheTestAndIsRefused) {
    const struct {
        MsgButtons buttons;
        MsgButton answer;
    } cases[] = {
        {MbOk | MbCancel, MbCancel}, {MbYes | MbNo, MbNo}, {MbYes | MbNo | MbCancel, MbCancel}, {MbOk, MbOk}};
    // Cancel wins over No when both are offered; a lone OK is answered OK, as there is nothing to
    // refuse with.
    for (const auto& c : cases) {
        g_buttons = c.buttons;
        EXPECT_NONFATAL_FAILURE(askUnscripted(), "Удалить объект?");
        EXPECT_EQ(g_answer, c.answer);
    }
    // A scripted double that meets a prompt it was not told of fails the test the same way.
    ScriptedPrompt prompt;
    prompt.expect("Сохранить", MbYes);
    g_buttons = MbYes | MbNo;
    EXPECT_NONFATAL_FAILURE(askUnscripted(), "Удалить объект?");
    EXPECT_EQ(g_answer, MbNo);
    // The entry that didn't match is kept, not used up.
    EXPECT_EQ(prompt.pending(), 1);
}

TEST(PromptGuard, AnUnscriptedModalWindowFailsTheTestAndIsRejected) {
    EXPECT_NONFATAL_FAILURE(showUnscripted("FPassword"), "FPassword");
    EXPECT_EQ(g_result, int(QDialog::Rejected));
    ScriptedModalRunner modal;
    modal.expect("FAbout", [](QDialog*) { return int(QDialog::Accepted); });
    // The unmatched window leaves the FAbout entry in place for the call below.
    EXPECT_NONFATAL_FAILURE(showUnscripted("FPassword"), "FPassword");
    EXPECT_EQ(g_result, int(QDialog::Rejected));
    showUnscripted("FAbout");
    EXPECT_EQ(g_result, int(QDialog::Accepted));
    EXPECT_EQ(modal.shown(), QStringList({"FPassword", "FAbout"}));
}

TEST(CommandGuard, ShowsTheErrorRunsCleanupsAndReturns) {
    ScriptedPrompt prompt;
    prompt.expect("Нет данных", MbOk);
    QStringList trail;
    // The cleanup captures the local trail by reference, so it has to be removed by its id before
    // the test ends.
    const int global = CommandGuard::addGlobalCleanup([&] { trail << "progress closed"; });
    const bool ok = CommandGuard::run([&] {
        CommandGuard::Cleanup restore([&] { trail << "record restored"; });
        trail << "work";
        throw VlmError("Нет данных");
    });
    CommandGuard::removeGlobalCleanup(global);
    EXPECT_FALSE(ok);
    // The local cleanup runs before the global one.
    EXPECT_EQ(trail, QStringList({"work", "record restored", "progress closed"}));
    EXPECT_TRUE(prompt.unexpected().isEmpty());
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].type, MsgType::Error);
}

TEST(CommandGuard, SuccessRunsNoCleanup) {
    ScriptedPrompt prompt;
    bool cleaned = false;
    EXPECT_TRUE(CommandGuard::run([&] { CommandGuard::Cleanup c([&] { cleaned = true; }); }));
    EXPECT_FALSE(cleaned);
    EXPECT_TRUE(prompt.shown().isEmpty());
}
