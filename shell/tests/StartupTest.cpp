#include "platform/VlmError.h"
#include "shell/StartupLog.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
QString okEngine() {
    return QStringLiteral("SQLite 3.40.1");
}
} // namespace

TEST(StartChecks, PathLengthAndCharacters) {
    EXPECT_TRUE(StartupLog::PathLengthOk(QString(100, 'a')));
    EXPECT_FALSE(StartupLog::PathLengthOk(QString(101, 'a')));
    struct Case {
        const char* path;
        bool ok;
    };
    const Case cases[] = {
        {"C:\\Земля\\Кадастр", true}, {"/home/user/Земля", true}, {"C:\\Дані", false},
        {"C:\\ЇЖАК", false},          {"C:\\O'Neil", false},      {"/srv/ІНДЕКС", false},
        {"/srv/їжак", false},         {"/srv/Європа", true},      {"/srv/plain", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartupLog::PathCharactersOk(QString::fromUtf8(c.path)), c.ok) << c.path;
}

TEST(StartupLog, LogHeadStepsAndClose) {
    TestEnv env;
    ScriptedPrompt prompt;
    StartupLog log;
    QStringList shown;
    log.onStep = [&](const QString& s) { shown << s; };
    log.Activate(env.workFolder(), okEngine);
    EXPECT_FALSE(log.StartFailed);
    EXPECT_TRUE(log.LogOpen);
    EXPECT_EQ(log.ShowLoadStep("dbo.Region"), QStringLiteral("Открытие таблицы Region"));
    EXPECT_EQ(log.ShowLoadStep("Открытие таблиц общего назначения:"),
              QStringLiteral("Открытие таблиц общего назначения:"));
    EXPECT_EQ(log.ShowLoadStep(""), QStringLiteral("Открытие таблицы "));
    log.CloseLog();
    EXPECT_FALSE(log.LogOpen);
    log.ShowLoadStep("After"); // nothing is logged once closed
    EXPECT_EQ(shown.size(), 4);

    const QStringList lines = readText(env.path("vlm.log")).split('\n');
    ASSERT_GE(lines.size(), 12);
    EXPECT_EQ(lines[0], "!Velmora version 6.0.3.5 QZ");
    EXPECT_FALSE(lines[1].isEmpty());
    EXPECT_TRUE(lines[3].startsWith("Screen ") && lines[3].contains(QChar(0x0445))) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].startsWith("Computer "));
    EXPECT_EQ(lines[5], "BDE SQLite 3.40.1");
    EXPECT_EQ(lines[6], "Path " + env.workFolder());
    EXPECT_EQ(lines[7], " ");
    EXPECT_EQ(lines[8], "Region");
    EXPECT_EQ(lines[9], "Открытие таблиц общего назначения:");
    EXPECT_EQ(lines[10], "");
    EXPECT_EQ(lines[11], " ");
    EXPECT_FALSE(readText(env.path("vlm.log")).contains("After"));
    EXPECT_TRUE(prompt.shown().isEmpty());
}

TEST(StartupLog, TwoStartsAppendTwoBlocks) {
    TestEnv env;
    ScriptedPrompt prompt;
    for (int i = 0; i < 2; ++i) {
        StartupLog log;
        log.Activate(env.workFolder(), okEngine);
        log.CloseLog();
    }
    EXPECT_EQ(readText(env.path("vlm.log")).count("!Velmora version"), 2);
}

TEST(StartupLog, FailedChecksAllRunAndTheLogIsStillWritten) {
    TestEnv env;
    // A folder longer than 100 characters whose name also holds the apostrophe.
    const QString deep = env.workFolder() + "/" + QString(60, 'x') + "/O'Neil" + QString(40, 'y');
    ASSERT_TRUE(QDir().mkpath(deep));
    ScriptedPrompt prompt;
    prompt.expect("модуль BDE не установлен").expect("более 100 символов").expect("недопустимые символы");
    StartupLog log;
    log.Activate(deep, []() -> QString { throw VlmError("no driver"); });
    EXPECT_TRUE(log.StartFailed);
    EXPECT_TRUE(prompt.unexpected().isEmpty());
    EXPECT_EQ(prompt.pending(), 0);
    ASSERT_EQ(prompt.shown().size(), 3);
    EXPECT_EQ(prompt.shown()[0].type, MsgType::Error);
    EXPECT_EQ(prompt.shown()[1].type, MsgType::Warning);
    const QString text = readText(deep + "/vlm.log");
    EXPECT_TRUE(text.contains("\nBDE 0\n"));
    EXPECT_TRUE(text.contains("Path " + deep));
}
