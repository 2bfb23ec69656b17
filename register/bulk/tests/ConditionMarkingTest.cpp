// The condition marking over the shown parcels on both back ends.
#include "common/GreedGauges.h"
#include "platform/sql/DbConnection.h"
#include "register/bulk/SelectCondition.h"
#include "register/finding/ParcelMarks.h"
#include "register/tests/ActiveMain.h"
#include "register/tests/RegisterFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {
using SelectCondition::Condition;
using enum SelectCondition::Op;

// The run as the condition window asks it; false when the condition is
// incomplete.
bool mark(TMainData& main, GreedGauges& gauges, const char* table, const char* column, const Condition& c,
          bool clear, int chunk = 500) {
    SelectCondition::Request r;
    r.table = QString::fromUtf8(table);
    r.column = QString::fromUtf8(column);
    r.op = SelectCondition::OperatorNames().value(int(c.op));
    r.condition = c;
    r.clear = clear;
    return SelectCondition::MarkByCondition(main, gauges, r, chunk) != SelectCondition::Outcome::Incomplete;
}

QStringList marked(RegisterDb& db) {
    QStringList r;
    for (const QVariant& v : TestDb::runAll(db.m.conn(), "Select IKN From Object Where Ok = ? Order By IKN",
                                            {ParcelMarks::Mark()}))
        r << v.toString();
    return r;
}

VLM_BOTH_BACKENDS(ConditionMarking, WalksShownParcelsKeepsMarksAndBindsNothing, DbKind kind) {
    RegisterDb db(kind, QList<int>{3});
    const int a = db.addParcel("1", 0, "вул. 1'; DELETE FROM Object; --");
    const int b = db.addParcel("2", 0, "вул. 50% знижки");
    const int c = db.addParcel("3", 0, "вул. a_b\\c");
    const int hidden = db.addParcel("4", 1, "вул. 50% знижки");
    db.addContour(a, {{5000, 7000}, {5100, 7000}, {5000, 7000}});
    db.addContour(b, {{6000.01, 7000}, {6100, 7000}, {6000.01, 7000}});
    db.addContour(c, {{6000, 7000}, {4000, 7000}, {6000, 7000}});
    db.addContour(hidden, {{5500, 7000}, {5600, 7000}, {5500, 7000}});
    db.start();
    ActiveMain main;
    main.Create();
    EXPECT_EQ(SelectCondition::TableNames().size(), 11);
    EXPECT_TRUE(
        SelectCondition::ColumnNames(*DbConnection::main(), "Point").contains("X", Qt::CaseInsensitive));
    GreedGauges gauges;
    struct Case {
        const char* table;
        const char* column;
        Condition cond;
        QStringList marked;
    } cases[] = {
        {"Point", "X", {Between, "5000", "6000", false}, {"1", "3"}},
        {"Point", "X", {Between, "5000", "", false}, {}},
        {"Object", "Address", {Contains, "1'; DELETE FROM Object; --", "", false}, {"1"}},
        {"Object", "Address", {Contains, "%", "", false}, {"2"}},
        {"Object", "Address", {Contains, "_", "", false}, {"3"}},
        {"Object", "Address", {Contains, "\\", "", false}, {"3"}},
    };
    for (const Case& k : cases) {
        db.m.run("Update Object Set Ok = Null");
        EXPECT_TRUE(mark(main, gauges, k.table, k.column, k.cond, false, 2)) << k.column;
        EXPECT_EQ(marked(db), k.marked) << k.cond.a.toStdString();
    }
    EXPECT_EQ(db.m.value("Select Count(*) From Object").toInt(), 4);
    EXPECT_EQ(db.m.value("Select Count(*) From EventEdit").toInt(), 0);

    // Earlier marks stay; a filter limits the walk.
    db.m.run("Update Object Set Ok = Null");
    db.m.run("Update Object Set Ok = ? Where ID_Object = ?", {ParcelMarks::Mark(), b});
    db.dm().QbObject->refresh();
    db.dm().QbObject->setFilter("IKN = '1'");
    db.dm().QbObject->setFiltered(true);
    mark(main, gauges, "Point", "X", {Between, "5000", "6000", false}, false);
    EXPECT_EQ(marked(db), QStringList({"1", "2"}));

    // A stop after the first chunk keeps what that chunk marked.
    db.dm().QbObject->setFiltered(false);
    db.m.run("Update Object Set Ok = Null");
    gauges.Pump = [&] { gauges.RequestStop(); };
    mark(main, gauges, "Object", "Address", {Begins, "вул", "", false}, false, 1);
    gauges.Pump = nullptr;
    EXPECT_EQ(marked(db), QStringList({"1"}));
    EXPECT_FALSE(gauges.state().Visible);

    // An incomplete condition with clearing: every mark goes, nothing is marked.
    EXPECT_FALSE(mark(main, gauges, "Point", "X", {Between, "", "", false}, true));
    EXPECT_EQ(db.m.value("Select Count(*) From Object Where Ok = ''").toInt(), 4);
    // A refused date changes nothing, not even the clearing.
    db.m.run("Update Object Set Ok = ?", {ParcelMarks::Mark()});
    EXPECT_THROW(mark(main, gauges, "UserRec", "DateFirst", {Equal, "32.13.2020", "", false}, true),
                 VlmError);
    EXPECT_EQ(marked(db).size(), 4);
}
// The list shows the parcels by cadastral number, here against the order of
// their keys; the marking reads and marks them in key order, so a stop at
// the first parcel leaves the lowest key marked, not the top of the list.
VLM_BOTH_BACKENDS(ConditionMarking, StepsInKeyOrderNotListOrder, DbKind kind) {
    RegisterDb db(kind, QList<int>{3});
    QList<int> ids;
    for (const char* ikn : {"5", "4", "3", "2", "1"})
        ids << db.addParcel(QString::fromLatin1(ikn), 0, QStringLiteral("вул. Садова"));
    db.start();
    ActiveMain main;
    main.Create();
    ASSERT_EQ(columnOf(*db.dm().QbObject, "IKN"), QStringList({"1", "2", "3", "4", "5"}));
    GreedGauges gauges;
    gauges.Pump = [&] { gauges.RequestStop(); };
    mark(main, gauges, "Object", "Address", {Contains, "Садова", "", false}, false, 2);
    EXPECT_EQ(marked(db), QStringList({"5"}));
    EXPECT_EQ(TestDb::runAll(db.m.conn(), "Select ID_Object From Object Where Ok = ?", {ParcelMarks::Mark()}),
              QVariantList({*std::min_element(ids.begin(), ids.end())}));
}
} // namespace
