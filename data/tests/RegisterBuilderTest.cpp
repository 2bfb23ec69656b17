// The tests' register builder: points numbered as the working tables number
// them, a contour's number the next of its parcel, and every build whole or
// not at all.
#include "testsupport/RegisterBuilder.h"
#include "data/tests/WholeSchema.h"
#include "platform/VlmError.h"
#include "testsupport/TestDb.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Keeps just the numbers, so that a whole ring can be compared with a plain list.
std::vector<double> numbers(const std::vector<RowPoint>& points) {
    std::vector<double> r;
    for (const RowPoint& p : points)
        r.push_back(p.Number);
    return r;
}

// The register's whole schema on the shared two-back-end fixture.
struct BuilderDb : TestDb {
    // The constructor is private, which std::make_unique couldn't reach, so the object is made
    // with new and handed at once to the pointer. The schema is started before the caller gets it.
    static std::unique_ptr<BuilderDb> open(DbKind kind) {
        std::unique_ptr<BuilderDb> t(new BuilderDb);
        WholeSchema::start(*t, kind);
        return t;
    }

private:
    BuilderDb() = default;
};
} // namespace

// Numbers run on from the first one given. A place equal to the first place of its ring takes that
// place's number and closes the ring; the next place opens another ring with the next unused
// number. So two closed squares give 1, 2, 3, 1 and then 4, 5, 6, 4.
TEST(RegisterBuilder, NumbersPointsAsTheWorkingTablesDo) {
    const struct {
        const char* what;
        QList<QPointF> places;
        // The number of the first place, not an offset: with 7 a closed ring of three corners
        // gives 7, 8, 9, 7.
        double first;
        std::vector<double> expected;
    } cases[] = {
        {"open ring", {{0, 0}, {0, 1}, {1, 1}}, 1, {1, 2, 3}},
        {"closed ring", {{0, 0}, {0, 1}, {1, 1}, {0, 0}}, 1, {1, 2, 3, 1}},
        {"from another first number", {{0, 0}, {0, 1}, {1, 1}, {0, 0}}, 7, {7, 8, 9, 7}},
        {"a second ring after a closed one",
         {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {5, 5}, {5, 6}, {6, 6}, {5, 5}},
         1,
         {1, 2, 3, 1, 4, 5, 6, 4}},
        {"the first place again only closes after it", {{0, 0}, {0, 0}, {1, 1}}, 1, {1, 1, 2}},
        {"no places", {}, 1, {}},
    };
    // Where the first place comes twice in a row, the second already closes the ring with number
    // 1, and (1, 1) goes on with 2.
    for (const auto& c : cases)
        EXPECT_EQ(numbers(NumberedPoints(c.places, c.first)), c.expected) << c.what;

    const std::vector<RowPoint> ring = SquareRing(10, 20, 5, false, 3);
    // Stops the test here if the ring is too short, as ring[1] is read below. Five points are the
    // four corners and the first one again.
    ASSERT_EQ(ring.size(), 5u);
    EXPECT_EQ(numbers(ring), (std::vector<double>{3, 4, 5, 6, 3}));
    // The second corner lies one side along Y from the first: X stays 10, Y is 20 + 5.
    EXPECT_EQ(ring[1].X, 10);
    EXPECT_EQ(ring[1].Y, 25);
}

VLM_BOTH_BACKENDS(RegisterBuilder, ContourTakesTheNextNumberOfItsParcel, BuilderDb& t) {
    RegisterBuilder b(t.conn);
    const int parcel = b.parcel({});
    const int other = b.parcel({.IKN = "2"});
    // A contour numbered 5 on another parcel. If the next number were counted over the whole
    // table, the contours below would get 6 and 7, not 1 and 2.
    b.contour({.ID_Object = other, .Number = 5});
    const int first = b.contour({.ID_Object = parcel});
    const int second = b.contour({.ID_Object = parcel}, {{0, 0}, {0, 1}, {1, 1}, {0, 0}});
    EXPECT_EQ(t.value("Select Number From Polygon Where ID_Polygon = ?", {first}).toInt(), 1);
    EXPECT_EQ(t.value("Select Number From Polygon Where ID_Polygon = ?", {second}).toInt(), 2);
    // Sorted by SortNumber because Number repeats: the closing point is 1 again and could not be
    // told from the first.
    EXPECT_EQ(t.column("Select Number From Point Where ID_Polygon = ? Order By SortNumber", {second}),
              (QVariantList{1.0, 2.0, 3.0, 1.0}));
    // Places typed without a height leave it empty.
    EXPECT_EQ(t.count("Point", "ID_Polygon = ? And Z Is Null", {second}), 4);
    // The parcel was built without an address, so this is the builder's default.
    EXPECT_EQ(t.value("Select Address From Object Where ID_Object = ?", {parcel}).toString(),
              QStringLiteral("вул. Садова, 1"));
}

VLM_BOTH_BACKENDS(RegisterBuilder, FailedBuildLeavesNothing, BuilderDb& t) {
    RegisterBuilder b(t.conn);
    const int parcel = b.parcel({});
    // Refuses just the third point, so the build breaks off in the middle of its points and not at
    // the first statement.
    t.failOn("Point", "INSERT", "NEW.SortNumber = 3");
    EXPECT_THROW(b.contour({.ID_Object = parcel}, {{0, 0}, {0, 1}, {1, 1}, {0, 0}}), VlmError);
    // The whole table can be counted, since no contour was built before the failing one.
    EXPECT_EQ(t.count("Polygon"), 0);
    EXPECT_EQ(t.count("Point"), 0);
    t.stopFailing("Point", "INSERT");
    // The same builder and connection have to go on working after the failed build.
    const int holder = b.holder({.ID_Object = parcel,
                                 .NameUser = "Петренко",
                                 .DateFirst = QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
    b.card({.Reg_Number = "К-1", .ID_User = holder, .ID_Object = parcel});
    // Giving the card a holder and a parcel is enough to get its link row written.
    EXPECT_EQ(t.count("RegCardLnk", "ID_User = ?", {holder}), 1);
}

namespace {
// The row's columns as text, nulls as "-".
QString row(BuilderDb& t, const QString& sql, int key) {
    // The query is run directly on the database, so the statement is first put through the dialect
    // of the back end in use.
    QSqlQuery q(t.conn.database());
    q.prepare(t.conn.dialect().adaptSql(sql));
    q.addBindValue(key);
    // A failed query and a missing row both give this text. It equals none of the expected values,
    // so the case fails with its name instead of stopping the test.
    if (!q.exec() || !q.next())
        return QStringLiteral("no row");
    QStringList r;
    // Nulls are asked for by isNull(), as text alone would not tell them from empty strings. A
    // stored 0 stays "0", as in "7|12.5|1|ю|0|-".
    for (int i = 0; i < q.record().count(); ++i)
        r << (q.isNull(i) ? QStringLiteral("-") : q.value(i).toString());
    return r.join(QLatin1Char('|'));
}
} // namespace

// Each kind writes the columns given, leaves the others empty and writes its
// link rows; its key is the new row's (an ownership form's the one given).
VLM_BOTH_BACKENDS(RegisterBuilder, EachKindWritesItsRowAndLinks, BuilderDb& t) {
    RegisterBuilder b(t.conn);
    const QDateTime day(QDate(2020, 1, 1), QTime(0, 0));
    const int parcel = b.parcel({.IKN = "7", .Area = 12.5, .Area_Type = 1, .Ok = "ю"});
    // A null given on purpose replaces the default: this parcel's ID_Type reads "-", while the
    // parcel above, which names none, reads 0.
    const int other = b.parcel({.IKN = "8", .ID_Type = QVariant()});
    const int contour = b.contour({.ID_Object = parcel, .Area = 50});
    const int holder = b.holder({.ID_Object = parcel, .DateFirst = day});
    const struct {
        const char* what;
        // Makes the row and returns the key that is bound to the case's query. It runs when its
        // case comes up, not when the table is filled.
        std::function<int()> build;
        const char* sql;
        QString expected;
    } cases[] = {
        {"parcel", [&] { return parcel; },
         "Select IKN, Area, Area_Type, Ok, ID_Type, Name From Object Where ID_Object = ?", "7|12.5|1|ю|0|-"},
        {"parcel without a kind", [&] { return other; },
         "Select IKN, ID_Type From Object Where ID_Object = ?", "8|-"},
        {"contour", [&] { return contour; }, "Select Number, Area, Ox From Polygon Where ID_Polygon = ?",
         "1|50|-"},
        {"person", [&] { return b.person({.Family = "Петренко", .Address = "Київ", .Taxcode = "123"}); },
         "Select Family, Address, Taxcode, Family2 From People Where ID_People = ?", "Петренко|Київ|123|-"},
        {"legal entity", [&] { return b.firm({.Name_Who = "Агрофірма", .ID_Code = "777"}); },
         "Select Name_Who, ID_Code, Address From Firm Where ID_Firm = ?", "Агрофірма|777|-"},
        {"ownership form",
         [&] { return b.ownership({.ID_TypeOwner = 4, .Number = "4", .Name = "юр", .ID_TypeRight = 1}); },
         "Select Number, Name, ID_TypeRight From TypeOwner Where ID_TypeOwner = ?", "4|юр|1"},
        {"decision", [&] { return b.decision({.Name = "Рішення", .Dec_Num = "17"}); },
         "Select ID_Kuatu, Name, Dec_Num, Blank_Num From Decision Where ID_Decision = ?", "1|Рішення|17|-"},
        {"plan", [&] { return b.plan({.ID_Object = parcel, .Name = "Сад", .Number = 1, .Area = 12.5}); },
         "Select Name, Number, Area, ID_TypeLand From Land Where ID_Land = ?", "Сад|1|12.5|-"},
        {"soil group",
         [&] { return b.soil({.ID_Object = parcel, .Name = "Чорнозем", .ID_TypeLand = 7, .Agro = 60}); },
         "Select Name, ID_TypeLand, Agro, Road From Ground Where ID_Ground = ?", "Чорнозем|7|60|-"},
        {"servitude", [&] { return b.servitude({.ID_Object = parcel}); },
         "Select ID_TypeServ, ID_TypeTermin From Servitut Where ID_Servitut = ?", "-|-"},
        {"restriction",
         [&] { return b.restriction({.ID_Object = parcel, .ID_TypeLim = 1, .DateFirst = day}); },
         "Select ID_TypeLim, ID_TypeTermin From Limination Where ID_Limination = ?", "1|-"},
        {"neighbour",
         [&] {
             // points() returns the keys in ring order, so [1] is the second point. That is the 2
             // expected as SortNumber.
             const int point = b.points(VertexTable::Parcel(), contour, SquareRing(0, 0, 1))[1];
             return b.neighbour({.ID_Point = point, .Litera = "Б", .Opismej = "Землі"});
         },
         "Select V.Litera, V.Opismej, V.OpisDel, P.SortNumber From Vector V Join Point P On P.ID_Point = "
         "V.ID_Point Where ID_Vector = ?",
         "Б|Землі|-|2"},
        {"lettered boundary",
         [&] {
             // Again the second point's key. The boundary is given numbers and letters but no
             // coordinates, so X is expected empty.
             return b.boundary(contour, {{1, "А", "Іванов"}, {2, "Б", "Петров", "д", "а"}})[1];
         },
         "Select P.Number, P.Litera, P.X, V.Opismej, V.OpisDel, V.OpisAdr From Point P Join Vector V On "
         "V.ID_Point = P.ID_Point Where P.ID_Point = ?",
         "2|Б|-|Петров|д|а"},
        {"act with its link",
         [&] {
             // Link holds the holder first and the parcel second, which become ID_User and
             // ID_Object of the link row.
             return b.act({.Blank_Num = "ЯЯ 1", .ID_TypeLegal = 3, .Link = {holder, parcel}});
         },
         "Select A.Blank_Num, A.ID_TypeLegal, L.ID_User, L.ID_Object From GosAkt A Join GosaktLnk L On "
         "L.ID_Gosakt = A.ID_Gosakt Where A.ID_Gosakt = ?",
         QStringLiteral("ЯЯ 1|3|%1|%2").arg(holder).arg(parcel)},
        {"act without a link", [&] { return b.act({.Blank_Num = "АБ000100"}); },
         "Select Count(*) From GosaktLnk Where ID_Gosakt = ?", "0"},
        {"card without a link", [&] { return b.card({.C_Number = "КВ000010"}); },
         "Select Count(*) From RegCardLnk Where ID_RegCard = ?", "0"},
        {"lease of two parcels",
         [&] {
             // Each parcel listed gets its own LeasePoly row, so two are counted.
             return b.lease({.Reg_Number = "Д-7", .Cost = 100, .Parcels = {parcel, other}});
         },
         "Select Count(*) From LeasePoly Where ID_Lease = ?", "2"},
        {"lease with its own key", [&] { return b.lease({.ID_Lease = 70, .LeaserName = "Орендар"}); },
         "Select LeaserName, Reg_Number From Lease Where ID_Lease = ?", "Орендар|-"},
    };
    // The build runs first, as an argument, and row() then looks up its key. Rows of earlier cases
    // stay in the database, so the queries select by key.
    for (const auto& c : cases)
        EXPECT_EQ(row(t, QString::fromUtf8(c.sql), c.build()), c.expected) << c.what;
    // The ownership form named no ID_TypeUser; it has to be stored as false, not left null.
    EXPECT_EQ(t.count("TypeOwner", "ID_TypeOwner = 4 And ID_TypeUser = ?", {false}), 1);
}

// A build that fails part way leaves none of its rows.
VLM_BOTH_BACKENDS(RegisterBuilder, FailedKindsLeaveNothing, BuilderDb& t) {
    RegisterBuilder b(t.conn);
    const int parcel = b.parcel({});
    const int other = b.parcel({.IKN = "2"});
    // Built without places, so it leaves Point empty, which the first case below counts on.
    const int contour = b.contour({.ID_Object = parcel});
    const int holder =
        b.holder({.ID_Object = parcel, .DateFirst = QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
    const struct {
        const char* what;
        const char* failing;
        // The condition on the refused row. Left empty, it refuses every insert into the table.
        QString when;
        std::function<void()> build;
        // The tables that must hold no rows after the failure. The parcels, contour and holder
        // built above put nothing into them.
        QStringList empty;
    } cases[] = {
        {"the second point's neighbour",
         "Vector",
         "NEW.Litera = 'Б'",
         [&] {
             // The first neighbour goes in and the second is refused, so a point and a neighbour
             // already written have to be taken back.
             b.boundary(contour, {{1, "А", "Іванов"}, {2, "Б", "Петров"}});
         },
         {"Point", "Vector"}},
        {"the act's link",
         "GosaktLnk",
         "",
         [&] {
             b.act({.Blank_Num = "ЯЯ 1", .Link = {holder, parcel}});
         },
         {"GosAkt", "GosaktLnk"}},
        {"the second leased parcel",
         "LeasePoly",
         QStringLiteral("NEW.ID_Object = %1").arg(other),
         [&] {
             // The link to the first parcel passes and the one to the other parcel is refused, so
             // the lease and its first link must both go.
             b.lease({.Reg_Number = "Д-7", .Parcels = {parcel, other}});
         },
         {"Lease", "LeasePoly"}},
        {"a soil group's point",
         "GroundPoint",
         "NEW.SortNumber = 2",
         [&] { b.soil({.ID_Object = parcel, .Name = "I"}, SquareRing(0, 0, 1)); },
         {"Ground", "GroundPoint"}},
    };
    for (const auto& c : cases) {
        t.failOn(QString::fromLatin1(c.failing), "INSERT", c.when);
        EXPECT_THROW(c.build(), VlmError) << c.what;
        // Lifted before the next case, so that each one fails on its own table alone. EXPECT_THROW
        // doesn't leave the test, so this runs even when nothing was thrown.
        t.stopFailing(QString::fromLatin1(c.failing), "INSERT");
        for (const QString& table : c.empty)
            EXPECT_EQ(t.count(table), 0) << c.what << " " << table.toStdString();
    }
}
