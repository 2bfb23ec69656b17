// A Місто folder's import losing its connection at the first vertex: the
// program goes on, the record leaves nothing, and the user is told the
// folder and the record in the program's words. SQLite, which has no
// server to lose, refuses the vertex.
#include "common/GreedGauges.h"
#include "data/Data2.h"
#include "exchange/surveys/Misto.h"
#include "exchange/tests/ImportModules.h"
#include "platform/VlmError.h"
#include "platform/sql/ConnectionLost.h"
#include "testsupport/TestDb.h"

#include <gtest/gtest.h>

VLM_BOTH_BACKENDS(MistoLostConnection, TheRecordLeavesNothingAndTheErrorNamesIt, DbKind kind) {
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
    TestDb::injectOn(m.conn(), QStringLiteral("Point"), QStringLiteral("INSERT"), QString(),
                     m.isPg() ? TestDb::Injected::LostConnection : TestDb::Injected::Failure);
    QString error;
    try {
        Misto::Import(*DM1, *DM2, dm9, run, GreedGauges::instance());
        ADD_FAILURE() << "imported";
    } catch (const VlmError& e) {
        error = e.message();
    }
    EXPECT_FALSE(dm9.IsOpen());
    if (m.isPg()) {
        EXPECT_TRUE(connectionLost(m.conn()));
        EXPECT_EQ(error,
                  QStringLiteral("Импорт папки %1: потеряна связь с сервером базы данных (запись 1 таблицы "
                                 "1.obj). Записи до неё сохранены, она не записана.")
                      .arg(run.Folder));
    } else {
        EXPECT_TRUE(error.contains(QStringLiteral("injected failure"))) << error.toStdString();
    }
    DbConnection other;
    other.open(m.conn().target(), m.isPg() ? m.pg->user() : QStringLiteral("sa"), QString());
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_EQ(tableSnapshot(other, tables[i]), before[i]) << tables[i];
}
