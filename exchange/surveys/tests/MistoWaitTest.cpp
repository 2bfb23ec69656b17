// A Місто folder's import while another workstation's import holds the
// parcels: the progress window says what it waits for, and a stop there
// ends the import with nothing of its record stored.
#include "common/GreedGauges.h"
#include "common/GreedLockWait.h"
#include "data/Data2.h"
#include "exchange/surveys/Misto.h"
#include "exchange/tests/ImportModules.h"
#include "testsupport/OtherWriter.h"
#include "testsupport/TestDb.h"

#include <gtest/gtest.h>

VLM_BOTH_BACKENDS(MistoWait, StopInTheWaitStoresNothing, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    TDM9 dm9;
    Misto::Run run;
    run.Folder = QStringLiteral(VLM_TEST_DATA "/misto/MISTO");
    run.Firms = Misto::RangeOf(QStringLiteral("1"), QStringLiteral("*"));
    run.People = Misto::RangeOf(QStringLiteral("1"), QStringLiteral("*"));
    run.Fixed = {QStringLiteral("4810136900"), QStringLiteral("м. Тестовое")};
    const char* tables[] = {"Object", "UserRec", "Polygon", "Point"};
    QList<QStringList> before;
    for (const char* table : tables)
        before << tableSnapshot(m, table);
    OtherWriter other(m.conn(), m.isPg() ? m.pg->user() : QString());
    GreedGauges gauges;
    QStringList seen;
    gauges.Pump = [&] {
        if (gauges.state().Text.isEmpty())
            return;
        seen << gauges.state().Text;
        gauges.RequestStop();
    };
    const Misto::Result result = Misto::Import(*DM1, *DM2, dm9, run, gauges);
    other.finish();
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(seen, QStringList{GreedLockWait::WaitingText()});
    EXPECT_FALSE(dm9.IsOpen());
    EXPECT_FALSE(gauges.state().Visible);
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_EQ(tableSnapshot(other.conn(), tables[i]), before[i]) << tables[i];
}
