// Two workstations creating the same run of cards at once, on PostgreSQL
// and on one SQLite file: every number is stored once.
#include "data/tests/ModulesFixture.h"
#include "documents/CardBatches.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "platform/system/AppPaths.h"
#include "testsupport/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace {
// These variables carry the settings from the parent test to its child processes. The login is set
// on both backends and so also marks a process as a child; server and folder are each set on one
// backend only.
const char* const kServer = "VLM_TEST_GROUP_SERVER";
const char* const kFolder = "VLM_TEST_GROUP_FOLDER";
const char* const kLogin = "VLM_TEST_GROUP_LOGIN";

void workstation() {
    TestEnv env;
    // On SQLite both children take the parent's work folder, which makes them share one database
    // file.
    const QString folder = qEnvironmentVariable(kFolder);
    if (!folder.isEmpty())
        AppPaths::setWorkFolder(folder);
    if (qEnvironmentVariableIsSet(kServer))
        Modules::reg(RegRoot::CurrentUser, RegKeys::Odbc, "Server", qEnvironmentVariable(kServer));
    Modules::reg(RegRoot::CurrentUser, RegKeys::Odbc, "LastUser", qEnvironmentVariable(kLogin));
    ScriptedPrompt prompt;
    prompt.answerAll(MbOk);
    TDM2 dm2;
    DM2 = &dm2;
    try {
        dm2.Create();
        TDM1 dm1;
        DM1 = &dm1;
        dm1.Create();
        const CardBatches::GroupResult r = CardBatches::CreateGroup(u("ABC"), u("1"), u("100"));
        // The split depends on timing: one process may create 60 and meet 40, the other the
        // reverse. Only the sum is fixed.
        EXPECT_EQ(r.created + r.existing, 100);
        DM1 = nullptr;
    } catch (const VlmError& e) {
        // A recorded failure reaches the parent through the exit code and the printed output.
        ADD_FAILURE() << e.message().toStdString();
    }
    DM2 = nullptr;
}

// testName must be the full name of the calling test, since each child runs only what this filter
// selects.
void twoWorkstations(DbKind kind, const QString& testName) {
    Modules m(kind);
    if (m.isPg())
        m.grant(m.login(), 1, {21, 22, 51});
    m.run(QStringLiteral("Delete From RegCard"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (m.isPg())
        environment.insert(QString::fromLatin1(kServer), m.pg->serverText());
    else
        environment.insert(QString::fromLatin1(kFolder), m.env.workFolder());
    environment.insert(QString::fromLatin1(kLogin), m.isPg() ? m.login() : QStringLiteral("sa"));
    QProcess programs[2];
    // Both are started before either is waited for; otherwise they would run in turn and never
    // compete.
    for (QProcess& p : programs) {
        p.setProcessEnvironment(environment);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
    }
    for (QProcess& p : programs) {
        // Ten minutes for each wait, in milliseconds.
        ASSERT_TRUE(p.waitForFinished(600000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    }
    const QVariantList numbers = TestDb::runAll(m.conn(), QStringLiteral("Select C_Number From RegCard"));
    EXPECT_EQ(numbers.size(), 100);
    QSet<QString> seen;
    // Upper case makes numbers that differ only in case count as duplicates. With 100 rows, 100
    // distinct values mean no number is stored twice.
    for (const QVariant& v : numbers)
        seen.insert(v.toString().toUpper());
    EXPECT_EQ(seen.size(), 100);
}
} // namespace

TEST(PgCardGroupWorkstations, StoreEachNumberOnce) {
    // Must come before anything else: a child that went on would start two more processes, and
    // they two more each.
    if (qEnvironmentVariableIsSet(kLogin))
        return workstation();
    VLM_REQUIRE_PG();
    twoWorkstations(DbKind::PostgreSQL, QStringLiteral("PgCardGroupWorkstations.StoreEachNumberOnce"));
}

TEST(DbCardGroupWorkstations, StoreEachNumberOnce) {
    // The same branch for a child, which runs this very test by name.
    if (qEnvironmentVariableIsSet(kLogin))
        return workstation();
    twoWorkstations(DbKind::SQLite, QStringLiteral("DbCardGroupWorkstations.StoreEachNumberOnce"));
}
