#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"
#include "platform/VlmError.h"

#include <gtest/gtest.h>

TEST(Prompt, ScriptedAnswersInOrderAndRecordsTheUnexpected) {
    ScriptedPrompt prompt;
    prompt.expect("выйти", MbCancel).expect("", MbYes);
    EXPECT_FALSE(Prompt::confirm("Вы уверены, что хотите выйти из программы ?"));
    EXPECT_TRUE(Prompt::yesNo("Удалить?"));
    EXPECT_TRUE(prompt.unexpected().isEmpty());
    // Nobody expected this one: it is recorded and answered with Cancel.
    EXPECT_FALSE(Prompt::confirm("Ещё вопрос"));
    EXPECT_EQ(prompt.unexpected(), QStringList({"Ещё вопрос"}));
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
    EXPECT_TRUE(Prompt::confirm("b"));
    EXPECT_EQ(outer.shown().size(), 1);
}

TEST(CommandGuard, ShowsTheErrorRunsCleanupsAndReturns) {
    ScriptedPrompt prompt;
    prompt.expect("Нет данных", MbOk);
    QStringList trail;
    const int global = CommandGuard::addGlobalCleanup([&] { trail << "progress closed"; });
    const bool ok = CommandGuard::run([&] {
        CommandGuard::Cleanup restore([&] { trail << "record restored"; });
        trail << "work";
        throw VlmError("Нет данных");
    });
    CommandGuard::removeGlobalCleanup(global);
    EXPECT_FALSE(ok);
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
