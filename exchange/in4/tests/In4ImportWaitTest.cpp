// An exchange-file import among other workstations: one that loses its
// connection is told by its step and file and leaves nothing, and one that
// waits for another workstation's import says so and can stop waiting.
#include "In4DbFixture.h"
#include "In4ImportFixture.h"
#include "common/GreedGauges.h"
#include "exchange/in4/ImportSupport.h"
#include "exchange/in4/In4Import.h"
#include "platform/sql/ConnectionLost.h"
#include "platform/sql/DbConnection.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestDb.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace in4test;

namespace {
// Another workstation's connection to the test's database.
std::unique_ptr<DbConnection> another(Modules& m) {
    auto c = std::make_unique<DbConnection>();
    c->open(m.conn().target(), m.isPg() ? m.pg->user() : u("sa"), QString());
    return c;
}

int countOn(DbConnection& c, const char* table) {
    return TestDb::runAll(c, QStringLiteral("Select Count(*) From %1").arg(QString::fromLatin1(table)))
        .value(0)
        .toInt();
}
} // namespace

// The server ends the import's session at its first vertex (SQLite, which
// has no server to lose, refuses the vertex): the file is not imported, the
// run goes no further, and on PostgreSQL the reason is the import's step in
// the program's words.
VLM_BOTH_BACKENDS(In4ImportConnection, LostConnectionIsToldByTheFilesStep, DbKind kind) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    prompt.answerAll(MbNo);
    Files files;
    const QStringList paths = {files.add(geometryFile("0010009", QString())),
                               files.add(geometryFile("0010010", QString()))};
    const int parcels = count(m, "Object"), points = count(m, "Point");
    TestDb::injectOn(m.conn(), u("Point"), u("INSERT"), QString(),
                     m.isPg() ? TestDb::Injected::LostConnection : TestDb::Injected::Failure);
    GreedGauges gauges;
    const QList<In4::FileResult> results = In4::ImportFiles(*DM1, *DM2, paths, {}, gauges);
    ASSERT_EQ(results.size(), 1);
    EXPECT_FALSE(results[0].Stored);
    const QString error = results[0].Error;
    if (m.isPg()) {
        EXPECT_TRUE(connectionLost(m.conn()));
        EXPECT_TRUE(error.startsWith(u("потеряна связь с сервером базы данных (запись участка "
                                       "4810136901:01:001:0009, строка ")))
            << error.toStdString();
        EXPECT_TRUE(error.endsWith(u("). Из файла ничего не записано."))) << error.toStdString();
        const QString summary = In4::RunSummary(results, int(paths.size()));
        EXPECT_TRUE(summary.contains(u("Файл f1.in4 не импортирован: потеряна связь с сервером базы данных")))
            << summary.toStdString();
        for (const char* word : {"SELECT", "INSERT", "server", "connection", "SQL"})
            EXPECT_FALSE(summary.contains(QString::fromLatin1(word), Qt::CaseInsensitive))
                << summary.toStdString();
    } else {
        EXPECT_TRUE(error.contains(u("injected failure"))) << error.toStdString();
    }
    EXPECT_FALSE(gauges.state().Visible);
    const std::unique_ptr<DbConnection> other = another(m);
    EXPECT_EQ(countOn(*other, "Object"), parcels);
    EXPECT_EQ(countOn(*other, "Point"), points);
}

namespace {
// Another workstation's import holding the parcel numbers' lock in its
// open transaction.
struct OtherImport {
    std::unique_ptr<DbConnection> c;
    explicit OtherImport(Modules& m) : c(another(m)) {
        QSqlDatabase db = c->database();
        EXPECT_TRUE(db.transaction());
        EXPECT_TRUE(ImportSupport::LockParcelNumbers(*c));
    }
    void finish() { c->database().commit(); }
};
} // namespace

// While another workstation's import holds the lock, the progress window
// says so; the import goes on when that one ends, and a stop ends the wait
// with nothing stored.
TEST(PgIn4Import, WaitsForAnotherWorkstationsImportAndSaysSo) {
    VLM_REQUIRE_PG();
    Modules m(DbKind::PostgreSQL);
    startEmpty(m);
    ScriptedPrompt prompt;
    prompt.answerAll(MbNo);
    Files files;
    const int parcels = count(m, "Object");
    GreedGauges gauges;
    QStringList seen;
    {
        OtherImport other(m);
        int pumps = 0;
        gauges.Pump = [&] {
            seen << gauges.state().Text;
            if (++pumps == 2)
                other.finish();
        };
        const QList<In4::FileResult> results =
            In4::ImportFiles(*DM1, *DM2, {files.add(geometryFile("0010011", QString()))}, {}, gauges);
        ASSERT_EQ(results.size(), 1);
        EXPECT_TRUE(results[0].Stored) << results[0].Error.toStdString();
        EXPECT_EQ(seen, (QStringList{ImportSupport::WaitingText(), ImportSupport::WaitingText()}));
        EXPECT_TRUE(gauges.state().Text.isEmpty());
        EXPECT_EQ(count(m, "Object"), parcels + 1);
    }
    {
        OtherImport other(m);
        seen.clear();
        gauges.Pump = [&] {
            seen << gauges.state().Text;
            gauges.RequestStop();
        };
        const QList<In4::FileResult> results =
            In4::ImportFiles(*DM1, *DM2, {files.add(geometryFile("0010012", QString()))}, {}, gauges);
        ASSERT_EQ(results.size(), 1);
        EXPECT_FALSE(results[0].Stored);
        EXPECT_EQ(results[0].Error, ImportSupport::WaitStoppedText());
        EXPECT_EQ(seen, QStringList{ImportSupport::WaitingText()});
        EXPECT_TRUE(gauges.state().Text.isEmpty());
        other.finish();
        EXPECT_EQ(count(m, "Object"), parcels + 1);
    }
    // Without another import the lock is taken at once: no wait, nothing said.
    seen.clear();
    gauges.Pump = [&] { seen << gauges.state().Text; };
    EXPECT_TRUE(
        In4::ImportFiles(*DM1, *DM2, {files.add(geometryFile("0010013", QString()))}, {}, gauges)[0].Stored);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(count(m, "Object"), parcels + 2);
}
