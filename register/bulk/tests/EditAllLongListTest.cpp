// The marked parcels of a list longer than its first pages, with few rows
// held at a time: every one is reached once, in the list's order.
#include "common/GreedGauges.h"
#include "platform/dataset/Dataset.h"
#include "register/bulk/EditAllPolygons.h"
#include "register/finding/ParcelMarks.h"
#include "register/tests/ActiveMain.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedPrompt.h"

#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace {
using namespace EditAllPolygons;

// Numbers the marked parcels of a 701-row list while the dataset may hold 150 rows at a time. The
// expected numbers are worked out as the rows are inserted, then compared with the whole table in
// key order, so a skipped, repeated or misplaced parcel shows up as a difference.
VLM_BOTH_BACKENDS(EditAllLongList, NumbersEveryMarkedParcelOnceInListOrder, DbKind kind) {
    RegisterDb db(kind, QList<int>{21, 22});
    const int cur = db.addParcel("1234567890:12:345:0012", 0);
    QSqlDatabase c = db.m.conn().database();
    c.transaction();
    QStringList expected{"1234567890:12:345:0012"};
    int next = 12;
    for (int i = 1; i <= 700; ++i) {
        const QString ikn = QStringLiteral("2%1").arg(i, 5, 10, QLatin1Char('0'));
        // Every 30th row is marked, which gives 23 targets from row 30 to row 690, spread over
        // more rows than are held at once.
        const bool marked = i % 30 == 0;
        db.m.run("Insert Into Object (IKN, Address, ID_State, ID_Type, Ok) Values (?, 'вул. Лісна', 0, 0, ?)",
                 {ikn, marked ? QVariant(ParcelMarks::Mark()) : QVariant(QString())});
        // Marked rows continue from the current parcel's 0012: row 30 expects 0013 and row 690
        // expects 0035. Unmarked rows must keep the short number they were inserted with, such as
        // 200030 would have been for row 30.
        expected << (marked ? QStringLiteral("1234567890:12:345:%1").arg(++next, 4, 10, QLatin1Char('0'))
                            : ikn);
    }
    c.commit();
    db.start();
    ActiveMain main;
    main.Create();
    Dataset& q = *db.dm().QbObject;
    q.setMaxLoadedRows(150);
    ASSERT_TRUE(q.locate("ID_Object", cur));
    GreedGauges gauges;
    Options o;
    o.Number = true;
    o.ByOrder = true;
    EXPECT_EQ(Run(main, gauges, o), Outcome::Done);
    QStringList ikns;
    for (const QVariant& v : TestDb::runAll(db.m.conn(), "Select IKN From Object Order By ID_Object"))
        ikns << v.toString();
    EXPECT_EQ(ikns, expected);
    // The last target lies 690 rows past the starting parcel, and the run still has to bring the
    // list back to it.
    EXPECT_EQ(q.fieldByName("ID_Object").AsInteger(), cur);
}

} // namespace
