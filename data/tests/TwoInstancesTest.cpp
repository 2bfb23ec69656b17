// Two programs starting at once on a register file that does not exist yet.
#include "data/Data2.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/system/Registry.h"
#include "testsupport/TestDb.h"
#include "testsupport/TestEnv.h"
#include "testsupport/Workstations.h"

#include <QProcessEnvironment>
#include <latch>
#include <thread>

namespace {
const char* const kSharedFile = "VLM_TEST_SHARED_REGISTER";

// One of the two programs: its own working folder and registry, the shared
// register file. Runs in a process of its own, started by the test below.
void startOneProgram(const QString& file) {
    TestEnv env;
    Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, QStringLiteral("Server"), file);
    Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, QStringLiteral("LastUser"),
                         QStringLiteral("sa"));
    TDM2 dm;
    DM2 = &dm;
    try {
        dm.Create();
    } catch (const VlmError& e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    EXPECT_GT(dm.RunId, 0);
    DM2 = nullptr;
}
} // namespace

// The second program waits for the first one's schema and then finds it
// made; each writes its run-log row.
TEST(DbTwoInstances, BothEndWithTheWholeSchemaAndARunRow) {
    if (qEnvironmentVariableIsSet(kSharedFile)) {
        startOneProgram(qEnvironmentVariable(kSharedFile));
        return;
    }
    TestEnv env;
    const QString file = env.path(QStringLiteral("shared/vlm.sqlite"));
    const QStringList outputs = runTwoWorkstations(
        QStringLiteral("DbTwoInstances.BothEndWithTheWholeSchemaAndARunRow"),
        [&](int, QProcessEnvironment& environment) {
            environment.insert(QString::fromLatin1(kSharedFile), file);
        },
        180000);
    for (const QString& output : outputs)
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    DbConnection c;
    c.open(ConnectionTarget::fromServer(file, env.workFolder()), QStringLiteral("sa"), QString());
    EXPECT_EQ(c.dialect().tableNames(c.database()).size(), Schema::tables().size());
    EXPECT_EQ(TestDb::runAll(c, QStringLiteral("Select Count(*) From EventUser")).value(0).toInt(), 2);
    EXPECT_EQ(TestDb::runAll(c, QStringLiteral("Select Count(*) From Access")).value(0).toInt(), 1);
    EXPECT_EQ(TestDb::runAll(c, QStringLiteral("Select Count(*) From TypeRole")).value(0).toInt(), 18);
}

// The same on either back end with two connections of one program: the
// schema is made once, under one lock, and both find it whole.
VLM_BOTH_BACKENDS(TwoInstances, SchemaMadeOnceWhenTwoConnectionsStartAtOnce) {
    const ConnectionTarget target = t.conn.target();
    const QString user = t.isPg() ? t.pg->user() : QStringLiteral("sa");
    QString errors[2];
    std::latch ready(2);
    // A thread's connection belongs to that thread.
    auto start = [&](int i) {
        try {
            DbConnection own;
            own.open(target, user, QString());
            ready.arrive_and_wait(); // both connected: the two starts overlap
            SchemaUpgrade upgrade(own);
            if (!upgrade.HasRegisterTables())
                upgrade.CreateWholeSchema();
        } catch (const VlmError& e) {
            errors[i] = e.message();
        }
    };
    std::thread a(start, 0), b(start, 1);
    a.join();
    b.join();
    for (const QString& e : errors)
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    EXPECT_EQ(t.d().tableNames(t.db()).size(), Schema::tables().size());
    EXPECT_EQ(t.count(QStringLiteral("TypeRole")), 18);
    EXPECT_EQ(t.count(QStringLiteral("Access")), 1);
}
