// The current parcel's values given to every marked parcel of the list.
#include "register/bulk/EditAllPolygons.h"
#include "common/GreedGauges.h"
#include "platform/VlmError.h"
#include "register/finding/ParcelMarks.h"
#include "register/tests/ActiveMain.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedPrompt.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
using namespace EditAllPolygons;

// Checks how parcel numbers, plain fields, areas and plan rows are passed from the current parcel
// to the marked ones, and how a run is refused, cancelled or stopped. The number functions are
// tested alone first. The other tests build an EditDb, whose list stands on the source parcel with
// three marked targets and one unmarked parcel after it, call Run with chosen options and read the
// table back. Rows changed by SQL after the list is open need a refresh or a move of the list
// before Run can see them.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

TEST(EditAllPolygons, NumberTexts) {
    // The group is the last four characters of a full number, read as an integer: 0012 gives 12. A
    // number of another length has no group, while one of the right length with a letter in it
    // throws.
    EXPECT_EQ(GroupOf(U("1234567890:12:345:0012")), 12);
    EXPECT_EQ(GroupOf(U("1234567890:12:345:001")), std::nullopt);
    EXPECT_THROW(GroupOf(U("1234567890:12:345:00x2")), VlmError);
    // The number is what follows the № sign, with spaces skipped. Without the sign, or with
    // nothing but spaces after it, there is none.
    struct Case {
        const char* address;
        std::optional<QString> n;
    } cases[] = {{"вул. Лісна № 17", U("17")},
                 {"№12345", U("12345")},
                 {"вул. Лісна 17", std::nullopt},
                 {"вул. Лісна №  ", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(NumberFromAddress(U(c.address)), c.n) << c.address;
    // The last group is replaced and padded with zeros to four digits, so 17 becomes 0017; a
    // longer number such as 12345 is kept whole.
    EXPECT_EQ(NumberedIkn(U("1234567890:12:345:0012"), U("17")), U("1234567890:12:345:0017"));
    EXPECT_EQ(NumberedIkn(U("1234567890:12:345:0012"), U("12345")), U("1234567890:12:345:12345"));
    // The first part comes from the source and the remaining parts from the target. A target
    // without parts ends up with the first part alone.
    EXPECT_EQ(LocatedIkn(U("1234567890:12:345:0012"), U("99")), U("1234567890"));
    EXPECT_EQ(LocatedIkn(U("1234567890:12:345:0012"), U("5555555555:77:888:0001")),
              U("1234567890:77:888:0001"));
}

// The targets start with the short numbers 2000, 2001 and 2002, and their addresses cover a
// two-digit number, a five-digit one and none at all.
struct EditDb {
    RegisterDb db;
    ActiveMain main;
    GreedGauges gauges;
    int cur = 0;
    QList<int> targets;
    explicit EditDb(DbKind kind) : db(kind, QList<int>{21, 22}) {
        cur = db.addParcel("1234567890:12:345:0012", 0, U("вул. Лісна № 5"));
        // The empty name is deliberate: the targets are named 'old', so copying it shows whether
        // an empty value overwrites a filled one.
        db.m.run("Update Object Set Name = Null, Area_Type = 2 Where ID_Object = ?", {cur});
        const char* addresses[] = {"вул. Лісна № 17", "№ 12345", "без номера"};
        int i = 0;
        for (const char* a : addresses) {
            const int t = db.addParcel(QString::number(2000 + i++), 0, U(a));
            db.m.run("Update Object Set Ok = ?, Name = 'old', Area = 3 Where ID_Object = ?",
                     {ParcelMarks::Mark(), t});
            targets << t;
        }
        db.addParcel("3000000000:00:000:0001", 0, U("№ 99")); // not marked
        db.start();
        main.Create();
        db.dm().QbObject->locate("ID_Object", cur);
    }
    // In key order the source is first, the targets take places 1 to 3 and the unmarked parcel is
    // last.
    QStringList iknOf() {
        QStringList r;
        for (const QVariant& v : TestDb::runAll(db.m.conn(), "Select IKN From Object Order By ID_Object"))
            r << v.toString();
        return r;
    }
};

VLM_BOTH_BACKENDS(EditAllPolygons, NumbersInListOrder, DbKind kind) {
    EditDb e(kind);
    Options o;
    o.Number = true;
    o.ByOrder = true;
    EXPECT_EQ(Run(e.main, e.gauges, o), Outcome::Done);
    // Counting goes on from the source's 0012, so the three targets get 0013, 0014 and 0015.
    EXPECT_EQ(e.iknOf(),
              QStringList({"1234567890:12:345:0012", "1234567890:12:345:0013", "1234567890:12:345:0014",
                           "1234567890:12:345:0015", "3000000000:00:000:0001"}));
    EXPECT_EQ(e.db.dm().QbObject->fieldByName("ID_Object").AsInteger(), e.cur);
    // One change logged per changed parcel.
    EXPECT_EQ(e.db.m.value("Select Count(*) From EventEdit Where ID_TypeEvent = 2").toInt(), 3);

    // By the address's number; an address without one keeps its number.
    o.ByOrder = false;
    EXPECT_EQ(Run(e.main, e.gauges, o), Outcome::Done);
    // The third target's 0015 is left over from the run by order above, so this check depends on
    // that run.
    EXPECT_EQ(e.iknOf(),
              QStringList({"1234567890:12:345:0012", "1234567890:12:345:0017", "1234567890:12:345:12345",
                           "1234567890:12:345:0015", "3000000000:00:000:0001"}));
}

VLM_BOTH_BACKENDS(EditAllPolygons, CopiesValuesAndAreas, DbKind kind) {
    EditDb e(kind);
    const int t = e.targets.first();
    // Each soil kind feeds its own column: 10 goes to Area_Garden, 13 to Area_Field and 3 to
    // Area_Ground, as the checks below show.
    const struct {
        int kind;
        double area;
    } soil[] = {{10, 0.1}, {13, 0.2}, {3, 0.3}};
    for (const auto& s : soil)
        e.db.build.soil({.ID_Object = t, .ID_TypeLand = s.kind, .Area = s.area});
    // One plan row for the source and two for the target, with uses equal to the land type so that
    // each row's origin can be recognised.
    for (const auto& [parcel, kind] : {std::pair{e.cur, 1}, std::pair{t, 7}, std::pair{t, 8}})
        e.db.build.plan({.ID_Object = parcel, .ID_TypeLand = kind, .ID_TypeUses = kind});
    // The details follow the list when it moves.
    e.db.dm().QbObject->locate("ID_Object", t);
    e.db.dm().QbObject->locate("ID_Object", e.cur);
    Options o;
    o.Location = true;
    o.Name = true;
    o.AreaType = true;
    o.AreaGround = true;
    o.AreaFromSoil = true;
    o.PlanLand = true;
    EXPECT_EQ(Run(e.main, e.gauges, o), Outcome::Done);
    QSqlQuery found = e.db.m.run("Select IKN, Name, Area_Type, Area_Ground, Area_Garden, Area_Field From "
                                 "Object Where ID_Object = ?",
                                 {t});
    ASSERT_TRUE(found.next());
    QVariantList row;
    for (int i = 0; i < 6; ++i)
        row << found.value(i);
    // The target's number was the short 2000, which has no parts to keep, so only the source's
    // first part remains.
    EXPECT_EQ(row[0].toString(), U("1234567890"));
    // An empty source value reaches the targets empty.
    EXPECT_TRUE(row[1].isNull());
    EXPECT_EQ(row[2].toInt(), 2);
    EXPECT_DOUBLE_EQ(row[3].toDouble(), 0.3);
    EXPECT_DOUBLE_EQ(row[4].toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(row[5].toDouble(), 0.2);
    // Both plan rows of the target take land type 1 from the source but keep their own uses, 7 and
    // 8.
    EXPECT_EQ(
        e.db.m
            .value("Select Count(*) From Land Where ID_Object = ? And ID_TypeLand = 1 And ID_TypeUses <> 1",
                   {t})
            .toInt(),
        2);
    // Parcels without soil groups keep the three areas empty.
    EXPECT_TRUE(
        e.db.m.value("Select Area_Garden From Object Where ID_Object = ?", {e.targets.last()}).isNull());
}

// The three cases share one database, and each relies on the state the one before it left.
VLM_BOTH_BACKENDS(EditAllPolygons, FailuresStopsAndQuestions, DbKind kind) {
    EditDb e(kind);
    Options o;
    o.Number = true;
    o.ByOrder = true;
    // Non-digits in the group change nothing.
    e.db.m.run("Update Object Set IKN = '1234567890:12:345:00x2' Where ID_Object = ?", {e.cur});
    e.db.dm().QbObject->refresh();
    const QStringList before = e.iknOf();
    EXPECT_THROW(Run(e.main, e.gauges, o), VlmError);
    EXPECT_EQ(e.iknOf(), before);
    // Without a full number: Cancel changes nothing, OK goes on without numbering.
    e.db.m.run("Update Object Set IKN = '12' Where ID_Object = ?", {e.cur});
    e.db.dm().QbObject->refresh();
    // Gives the run something to do besides numbering. The source's name is empty, so the count of
    // parcels still named 'old' tells how many were not reached.
    o.Name = true;
    {
        ScriptedPrompt prompt;
        prompt.expect("отсутствием", MbCancel);
        EXPECT_EQ(Run(e.main, e.gauges, o), Outcome::Cancelled);
    }
    EXPECT_EQ(e.db.m.value("Select Count(*) From Object Where Name = 'old'").toInt(), 3);
    // A stop after the first target keeps it alone.
    int steps = 0;
    // The stop is requested at the first call of Pump and takes effect once the target in hand is
    // done, so one of the three loses its old name.
    e.gauges.Pump = [&] {
        if (++steps == 1)
            e.gauges.RequestStop();
    };
    {
        ScriptedPrompt prompt;
        prompt.expect("отсутствием", MbOk);
        EXPECT_EQ(Run(e.main, e.gauges, o), Outcome::Stopped);
    }
    EXPECT_EQ(e.db.m.value("Select Count(*) From Object Where Name = 'old'").toInt(), 2);
    // The source's own number was altered by the test and is left out of the comparison; the
    // targets keep theirs because numbering was skipped.
    EXPECT_EQ(e.iknOf().mid(1, 3), before.mid(1, 3));
}

} // namespace
