/*
 * Checks the money value of land, the area comparisons and the fertility indexes, first as plain
 * calculations on literal numbers, then through the database on both backends. The database tests
 * build a parcel, link it to a farm row through ID_KSP or give it plans, attach soil groups where
 * needed, run one operation and read the stored columns back. The farm must be linked before
 * valuation or indexing, because its costs and averages are the divisors and multipliers there.
 */
#include "GeometryDbFixture.h"

#include "geometry/Valuation.h"

using namespace Geometry;

// Expected values follow from the area without its sign. Mode 0 gives 25000 * 1 = 25000; mode 1
// goes by hectares, 2.5 * 1200 = 3000; mode 2 also divides by CostPay, 0.5 * 8000 * 0.9 / 40000 =
// 0.09. Mode 3 or an absent farm gives no value and no message.
TEST(Valuation, LandCostByMode) {
    FarmValues farm;
    farm.CostPay = 40000;
    farm.CostRil = 1200;
    farm.CostSad = 8000;
    struct Case {
        std::optional<FarmValues> farm;
        int kind, mode;
        double area, coef;
        std::optional<double> value;
        bool kindMessage, substituted;
    } cases[] = {
        {farm, 1, 0, -25000, 1, 25000, false, false},
        {farm, 1, 1, -25000, 1, 3000, false, false},
        {farm, 10, 2, 5000, 0.9, 0.09, false, false},
        {farm, 13, 1, 20000, 0.5, 1, true, true}, // no pasture cost: taken as 1
        {farm, 1, 3, 1000, 1, std::nullopt, false, false},
        {std::nullopt, 1, 1, 1000, 1, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        const LandCost r = CalcLandCost(c.farm, c.kind, c.mode, c.area, c.coef);
        // Stops the test on a mismatch, so the dereference of r.Value below can't read an empty
        // optional.
        ASSERT_EQ(r.Value.has_value(), c.value.has_value()) << c.kind << " " << c.mode;
        if (c.value) {
            EXPECT_NEAR(*r.Value, *c.value, 1e-9) << c.kind << " " << c.mode;
        }
        EXPECT_EQ(r.KindMessage, c.kindMessage) << c.kind << " " << c.mode;
        EXPECT_EQ(r.Substituted, c.substituted) << c.kind << " " << c.mode;
        EXPECT_FALSE(r.ShareMessage);
    }
    // A zero share cost is replaced by 1 as a divisor: 1 ha * 1200 / 1 = 1200, with both the
    // message and the substitution reported.
    FarmValues noShare = farm;
    noShare.CostPay = 0;
    const LandCost shares = CalcLandCost(noShare, 1, 2, 10000, 1);
    EXPECT_TRUE(shares.ShareMessage);
    EXPECT_TRUE(shares.Substituted);
    EXPECT_DOUBLE_EQ(*shares.Value, 1200);
    EXPECT_TRUE(KindCostMessage(13).contains("пастбищ"));
    EXPECT_TRUE(KindCostMessage(2).contains("пашни"));
}

// The difference is the sum less the area. For soil, 49 passes and 51 is flagged, in either
// direction; for plans 0.004 passes, while 0.006 is flagged and reported rounded to 0.01.
TEST(Valuation, AreaComparisons) {
    struct Case {
        bool soil;
        double area, sum;
        bool flag;
        double difference;
    } cases[] = {
        {true, 1200, 1249, false, 0}, {true, 1200, 1251, true, 51},      {true, 40, 0, false, 0},
        {true, 60, 0, true, -60},     {false, 1000, 1000.004, false, 0}, {false, 1000, 1000.006, true, 0.01},
    };
    for (const Case& c : cases) {
        const AreaCheck r = c.soil ? CompareSoilArea(c.area, c.sum) : ComparePlanArea(c.area, c.sum);
        EXPECT_EQ(r.Flag, c.flag) << c.area << " " << c.sum;
        if (c.flag) {
            EXPECT_NEAR(r.Difference, c.difference, 1e-9) << c.area << " " << c.sum;
        }
    }
}

// Square metres become hectares, unrounded: 12345 gives 1.2345. A column whose kinds are absent
// stays 0.
TEST(Valuation, ReportAreasByKind) {
    const ValuationAreas a = ValuationAreasOf({{1, 25000}, {13, 5000}, {10, 12345}});
    EXPECT_DOUBLE_EQ(a.cArea1, 2.5);
    EXPECT_DOUBLE_EQ(a.cArea2, 0.5);
    EXPECT_DOUBLE_EQ(a.cArea3, 0);
    EXPECT_DOUBLE_EQ(a.cArea4, 1.2345);
}

namespace {
constexpr double X0 = 5400000, Y0 = 1300000;

// The costs must hold five values in the order CostPay, CostRil, CostPas, AgroRil, AgroPas, since
// they are bound by position after the new id.
int addFarm(GeoDb& t, const QVariantList& costs) {
    const int id = t.value("SELECT COALESCE(MAX(ID_Ksp), 0) + 1 FROM Ksp").toInt();
    t.exec("INSERT INTO Ksp (ID_Ksp, ID_Advice, ID_Firm, CostPay, CostRil, CostPas, AgroRil, AgroPas) "
           "VALUES (?, 1, 1, ?, ?, ?, ?, ?)",
           QVariantList{id} + costs);
    return id;
}
// Each group starts at the parcel's own corner, so groups of one parcel lie on top of each other;
// their areas are still added up in full.
int addGroup(GeoDb& t, int parcel, int kind, double kof, double agro, double side) {
    const int g = t.soil({.ID_Object = parcel, .ID_TypeLand = kind, .Agro = agro, .Kof = kof},
                         SquareRing(X0, Y0, side, true, 1));
    return g;
}
} // namespace

VLM_BOTH_BACKENDS(Valuation, CurrentParcelRecalculatedComparedAndValued, GeoDb& t) {
    const int parcel = t.parcel({});
    t.points(VertexTable::Parcel(), t.addContour(parcel), SquareRing(X0, Y0, 20, true, 1));
    t.exec("UPDATE Object SET ID_KSP = ? WHERE ID_Object = ?", {addFarm(t, {40000, 10000, 0, 0, 0}), parcel});
    // 100 square metres each: 1000.4 and 2000.2 in money.
    const int a = addGroup(t, parcel, 1, 10.004, 0, 10);
    addGroup(t, parcel, 2, 20.002, 0, 10);
    const QDate today(2026, 12, 14);
    const Db::ValuationResult r = Db::ValueParcelWithRecalc(t.conn, parcel, t.settings, today);
    EXPECT_TRUE(r.Written);
    EXPECT_TRUE(r.Messages.isEmpty());
    // The total is rounded, not its terms: 1000.4 + 2000.2 = 3000.6 gives 3001, whereas rounding
    // each group first would give 3000.
    EXPECT_EQ(t.value("SELECT CostTax FROM Object WHERE ID_Object = ?", {parcel}).toDouble(), 3001);
    EXPECT_EQ(t.value("SELECT DateTax FROM Object WHERE ID_Object = ?", {parcel}).toDate(), today);
    EXPECT_NEAR(t.value("SELECT Cost FROM Ground WHERE ID_Ground = ?", {a}).toDouble(), 1000.4, 1e-9);
    // Parcel 400, soil groups 200: flagged by the comparison.
    EXPECT_EQ(t.row("SELECT Area, Flag, Difference FROM Object WHERE ID_Object = ?", {parcel}),
              (QVariantList{400.0, "ь", -200.0}));

    // Without the pasture's cost nothing is valued; the share's message once,
    // the kind's for each group.
    const int other = t.parcel({});
    // The 5 is a marker: it must survive the refused valuation. Zero CostPay and CostPas cause the
    // two kinds of message.
    t.exec("UPDATE Object SET ID_KSP = ?, CostTax = 5 WHERE ID_Object = ?",
           {addFarm(t, {0, 10000, 0, 0, 0}), other});
    addGroup(t, other, 13, 1, 0, 10);
    addGroup(t, other, 13, 1, 0, 10);
    // This group's kind does have a cost, yet it must stay unvalued too: the parcel is valued
    // whole or not at all.
    addGroup(t, other, 1, 1, 0, 10);
    const Db::ValuationResult missing = Db::ValueParcel(t.conn, other);
    EXPECT_FALSE(missing.Written);
    EXPECT_EQ(missing.Messages, (QStringList{ShareCostMessage(), KindCostMessage(13), KindCostMessage(13)}));
    EXPECT_EQ(t.value("SELECT CostTax FROM Object WHERE ID_Object = ?", {other}).toDouble(), 5);
    EXPECT_EQ(t.count("Ground", "ID_Object = ? AND Cost IS NOT NULL", {other}), 0);
}

// An index is the group's score over the farm's average for that kind, 40 / 50 = 0.8. A group
// without a score keeps its Kof silently; one whose farm average is zero keeps it and yields a
// message.
VLM_BOTH_BACKENDS(Valuation, FertilityIndexesFromTheFarmsAverages, GeoDb& t) {
    const int parcel = t.parcel({});
    t.exec("UPDATE Object SET ID_KSP = ? WHERE ID_Object = ?", {addFarm(t, {40000, 1, 1, 0, 50}), parcel});
    const int pasture = addGroup(t, parcel, 13, 0.1, 40, 10);
    const int noScore = addGroup(t, parcel, 13, 0.3, 0, 10);
    const int arable = addGroup(t, parcel, 1, 0.7, 30, 10); // the farm has no arable average
    EXPECT_EQ(Db::FertilityIndexes(t.conn, parcel), QStringList{KindCostMessage(1)});
    EXPECT_DOUBLE_EQ(t.value("SELECT Kof FROM Ground WHERE ID_Ground = ?", {pasture}).toDouble(), 0.8);
    EXPECT_DOUBLE_EQ(t.value("SELECT Kof FROM Ground WHERE ID_Ground = ?", {noScore}).toDouble(), 0.3);
    EXPECT_DOUBLE_EQ(t.value("SELECT Kof FROM Ground WHERE ID_Ground = ?", {arable}).toDouble(), 0.7);
    const ValuationAreas areas = Db::ReadValuationAreas(t.conn, parcel);
    EXPECT_DOUBLE_EQ(areas.cArea2, 0); // areas are written by the recalculation only
}

VLM_BOTH_BACKENDS(Valuation, PlanComparisonRecalculatesAndFlags, GeoDb& t) {
    const int parcel = t.parcel({});
    t.points(VertexTable::Parcel(), t.addContour(parcel), SquareRing(X0, Y0, 10, true, 1));
    t.plan({.ID_Object = parcel}, SquareRing(X0, Y0, 10, true, 1));
    // Leftovers of an earlier comparison, which a matching plan (100 against 100) must reset to
    // null rather than to zero.
    t.exec("UPDATE Object SET Flag = 'ь', Difference = 3 WHERE ID_Object = ?", {parcel});
    Db::ComparePlan(t.conn, parcel, t.settings);
    const QVariantList cleared =
        t.row("SELECT Area, Flag, Difference FROM Object WHERE ID_Object = ?", {parcel});
    EXPECT_EQ(cleared[0].toDouble(), 100);
    EXPECT_TRUE(cleared[1].isNull());
    EXPECT_TRUE(cleared[2].isNull());
    // A second plan of 25 brings the sum to 125 against 100. The difference of 25 would pass the
    // soil comparison but is flagged here.
    t.plan({.ID_Object = parcel}, SquareRing(X0 + 20, Y0 + 20, 5, true, 1));
    Db::ComparePlan(t.conn, parcel, t.settings);
    EXPECT_EQ(t.row("SELECT Flag, Difference FROM Object WHERE ID_Object = ?", {parcel}),
              (QVariantList{"ь", 25.0}));
}
