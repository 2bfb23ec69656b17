// The previous version's import losing its connection at the second
// parcel's vertices: the program goes on, the first parcel stays, the second
// leaves nothing, and the user is told the import's step and folder in the
// program's words. SQLite, which has no server to lose, refuses the vertex.
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/tests/ModulesFixture.h"
#include "exchange/prevversion/PrevVersionImport.h"
#include "exchange/prevversion/tests/PrevVersionFixture.h"
#include "exchange/prevversion/tests/Vlm5Folder.h"
#include "platform/sql/ConnectionLost.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestDb.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace PrevVersionFixture;

VLM_BOTH_BACKENDS(PrevVersionLostConnection, FirstParcelStaysAndTheErrorNamesTheStep, DbKind kind) {
    Modules m(kind);
    startRegister(m, false);
    QTemporaryDir dir;
    // Two parcels, the second's square 1000 m north of the first's.
    ASSERT_TRUE(Vlm5Folder::Write(
        dir.path(),
        parcelWith(R"({"Code": 1, "OK": "ю", "IdentificationCode": "4810136900:01:001:0001", "House": "1"},
                      {"Code": 2, "OK": "ю", "IdentificationCode": "4810136900:01:001:0002", "House": "2"})",
                   R"({"Code": 10, "SubVlm": 1, "PutNumber": "1.00", "Number": "1.00", "X": 100, "Y": 200},
                      {"Code": 11, "SubVlm": 1, "PutNumber": "2.00", "Number": "2.00", "X": 110, "Y": 200},
                      {"Code": 12, "SubVlm": 1, "PutNumber": "3.00", "Number": "3.00", "X": 110, "Y": 210},
                      {"Code": 20, "SubVlm": 2, "PutNumber": "1.00", "Number": "1.00", "X": 1100, "Y": 200},
                      {"Code": 21, "SubVlm": 2, "PutNumber": "2.00", "Number": "2.00", "X": 1110, "Y": 200},
                      {"Code": 22, "SubVlm": 2, "PutNumber": "3.00", "Number": "3.00", "X": 1110, "Y": 210})")));
    TestDb::injectOn(m.conn(), u("Point"), u("INSERT"), u("NEW.X >= 1000"),
                     m.isPg() ? TestDb::Injected::LostConnection : TestDb::Injected::Failure);
    GreedGauges gauges;
    ScriptedPrompt prompt;
    const PrevVersion::Result r = PrevVersion::ImportFolder(*DM1, *DM2, dir.path(), gauges);
    EXPECT_FALSE(r.Finished);
    EXPECT_FALSE(gauges.state().Visible);
    if (m.isPg()) {
        EXPECT_TRUE(connectionLost(m.conn()));
        EXPECT_EQ(r.Error,
                  u("Земельный участок 4810136900:01:001:0002: потеряна связь с сервером базы данных "
                    "(импорт из папки %1). Участки до него записаны, он не записан.")
                      .arg(QDir::toNativeSeparators(dir.path())));
    } else {
        EXPECT_TRUE(r.Error.contains(u("injected failure"))) << r.Error.toStdString();
    }
    DbConnection other;
    other.open(m.conn().target(), m.isPg() ? m.pg->user() : u("sa"), QString());
    const QVariantList codes = TestDb::runAll(other, u("Select IKN From Object Order By IKN"));
    EXPECT_EQ(codes, QVariantList{u("4810136900:01:001:0001")});
    EXPECT_EQ(TestDb::runAll(other, u("Select Count(*) From Point")).value(0).toInt(), 3);
}
