// Adjustment of theodolite traverses: closed, open with and without
// connecting angles, and clearing the corrections.
#include "geodesy/tests/GeodeticFixture.h"

namespace {

// A square of 100 m sides run clockwise from A, angles to the right.
void square(GeoProject& g, double firstAngle, bool angleAtEnd) {
    // The right angle at A can be kept on either of its two rows: on the closing one with
    // angleAtEnd, otherwise on the starting one. The closing row has no side, as nothing follows
    // it.
    g.fixed(QStringLiteral("A"), 1000, 1000);
    g.station(1, QStringLiteral("A"), angleAtEnd ? 0 : 90, 100, 0);
    g.station(1, QStringLiteral("1"), firstAngle, 100);
    g.station(1, QStringLiteral("2"), 90, 100);
    g.station(1, QStringLiteral("3"), 90, 100);
    g.station(1, QStringLiteral("A"), angleAtEnd ? 90 : 0, 0);
}

// A closed traverse holds A twice, so its closing row cannot be told by name. Sorting downwards
// makes it the first row returned, which is the one value() reads. A null becomes 0 here; lastRaw
// keeps it apart.
double lastValue(const GeoProject& g, const char* column) {
    return g.m
        .value(QStringLiteral("Select %1 From Geoproject Where Move = 1 Order By SortNumber Desc")
                   .arg(QString::fromLatin1(column)))
        .toDouble();
}
QVariant lastRaw(const GeoProject& g, const char* column) {
    return g.m.value(QStringLiteral("Select %1 From Geoproject Where Move = 1 Order By SortNumber Desc")
                         .arg(QString::fromLatin1(column)));
}

} // namespace

VLM_MODULES_TEST(TraverseAdjustment, ClosedTraverse) {
    GeoProject g(kind);
    // The angles sum to 360°00'30", 30" too much for a square.
    square(g, 90 + 30 * kSecond, true);
    g.calc.Recalculate(true, false);
    // The error turns the three sides after station 1, and A lies 100 m from there, so the raw
    // traverse misses A by 100 m · sin 30" ≈ 0.0145 m, just over the 0.01 asked for.
    EXPECT_GT(std::hypot(lastValue(g, "X") - 1000, lastValue(g, "Y") - 1000), 0.01);
    g.calc.N34Click();
    EXPECT_NEAR(g.moveValue(0, 1, "DifAngular").toDouble(), 30 * kSecond, 1e-12);
    // The permitted misclosure is 2' here, kept in degrees like the misclosure itself. 30" is well
    // within it, so no message is expected.
    EXPECT_NEAR(g.moveValue(0, 1, "NormDifAngular").toDouble(), 2.0 / 60, 1e-12);
    // Corrections are in seconds and take the opposite sign: 30" over four angles gives -7.5 each,
    // the fourth being on the closing A.
    for (const char* name : {"1", "2", "3"})
        EXPECT_EQ(g.stationValue(1, name, "EdLcut"), -7.5) << name;
    EXPECT_EQ(lastValue(g, "EdLcut"), -7.5);
    EXPECT_TRUE(g.stationRaw(1, "A", "EdLcut").isNull()) << "the first station has no angle";
    EXPECT_NEAR(lastValue(g, "X"), 1000, 1e-3);
    EXPECT_NEAR(lastValue(g, "Y"), 1000, 1e-3);
    // A plain recomputation keeps the adjusted coordinates.
    g.calc.Recalculate(true, false);
    EXPECT_NEAR(lastValue(g, "X"), 1000, 1e-3);
    EXPECT_NEAR(lastValue(g, "Y"), 1000, 1e-3);

    // Clearing the corrections gives the raw coordinates back.
    const double rawY = 1000 + 100 * std::sin(30 * kSecond * M_PI / 180);
    g.calc.N39Click();
    EXPECT_EQ(
        g.m.value("Select Count(*) From Geoproject Where EdLcut Is Not Null Or EdX Is Not Null").toInt(), 0);
    // N39 takes the corrections away; the coordinates are computed anew before they are compared.
    g.calc.Recalculate(true, false);
    EXPECT_NEAR(lastValue(g, "Y"), rawY, 1e-5);
}

VLM_MODULES_TEST(TraverseAdjustment, ClosedTraverseOutOfTolerance) {
    GeoProject g(kind);
    // 3' is over the 2' limit for four angles. The message only warns: 180" are still shared out
    // as -45 each.
    square(g, 90 + 3.0 / 60, false);
    g.prompt.expect(QStringLiteral("Решение замкнутого теодолитного хода будет рассчитано не верно !"));
    g.calc.N34Click();
    EXPECT_EQ(g.prompt.pending(), 0);
    EXPECT_EQ(g.stationValue(1, "1", "EdLcut"), -45) << "still distributed";
    EXPECT_TRUE(lastRaw(g, "EdX").isNull()) << "a last station without angle gets no increment correction";
    EXPECT_FALSE(g.stationRaw(1, "3", "EdX").isNull());
}

VLM_MODULES_TEST(TraverseAdjustment, OpenTraverseWithConnectingAngles) {
    for (bool right : {true, false}) {
        GeoProject g(kind, right);
        g.fixed(QStringLiteral("B"), 900, 1000);
        g.fixed(QStringLiteral("A"), 1000, 1000);
        g.fixed(QStringLiteral("C"), 1000, 1300, 0, QStringLiteral("D"));
        g.fixed(QStringLiteral("D"), 1100, 1300);
        // The left angle is 360° less the right one, so 90 becomes 270. The 20" error is added
        // after this step and keeps its sign under both rules.
        auto angle = [&](double a) { return right ? a : 360 - a; };
        // B and D serve for direction only: no side is measured from B to A or from C to D. The
        // measured angles are at A, 1, 2 and C, hence 20" / 4 = -5" each.
        g.station(1, QStringLiteral("B"), 0, 0);
        g.station(1, QStringLiteral("A"), angle(90), 100);
        g.station(1, QStringLiteral("1"), angle(180) + 20 * kSecond, 100);
        g.station(1, QStringLiteral("2"), angle(180), 100.02);
        g.station(1, QStringLiteral("C"), angle(270), 0);
        g.station(1, QStringLiteral("D"), 0, 0);
        g.calc.Recalculate(true, false);
        g.calc.N36Click();
        EXPECT_NEAR(g.moveValue(0, 1, "DifAngular").toDouble(), 20 * kSecond, 1e-9) << right;
        for (const char* name : {"A", "1", "2", "C"})
            EXPECT_NEAR(g.stationValue(1, name, "EdLcut"), -5, 1e-9) << name << right;
        EXPECT_NEAR(g.stationValue(1, "C", "X"), 1000, 1e-3) << right;
        EXPECT_NEAR(g.stationValue(1, "C", "Y"), 1300, 1e-3) << right;
        // The sides add up to 300.02 m against 300 m between A and C.
        EXPECT_NEAR(g.moveValue(0, 1, "LenDif").toDouble(), 0.02, 2e-3);
        EXPECT_TRUE(g.stationRaw(1, "D", "EdX").isNull());
    }
}

VLM_MODULES_TEST(TraverseAdjustment, OpenTraverseWithoutConnectingAnglesRunningWest) {
    GeoProject g(kind);
    // B lies west of A, a little south: the raw start turned by 0.1°.
    g.fixed(QStringLiteral("A"), 1000, 1300);
    g.fixed(QStringLiteral("B"), 999.5, 1000);
    // atan2 gives about -90.0955° for this line; adding 360 brings it to 269.9045°, the form in
    // which Dcut is expected.
    const double known = std::atan2(-300.0, -0.5) * 180 / M_PI + 360;
    g.station(1, QStringLiteral("A"), 0, 100, known + 0.1);
    // Both angles are 180°, so the traverse is a straight line and an error in the first direction
    // swings all of it about A.
    g.station(1, QStringLiteral("1"), 180, 100);
    // The sides total 300.0304 m against about 300.0004 m from A to B. Turning cannot remove these
    // 3 cm; they are left for the increment corrections.
    g.station(1, QStringLiteral("2"), 180, 100.0304);
    g.station(1, QStringLiteral("B"), 0, 0);
    g.calc.Recalculate(true, false);
    g.calc.N30Click();
    EXPECT_NEAR(g.stationValue(1, "A", "Dcut"), known, 1e-3) << "turned onto the known line, not round";
    EXPECT_NEAR(g.stationValue(1, "B", "X"), 999.5, 1e-3);
    EXPECT_NEAR(g.stationValue(1, "B", "Y"), 1000, 1e-3);
    // The first run turns the start by about -0.2°, the second back by +0.1°: its misclosure stays.
    EXPECT_NEAR(g.moveValue(0, 1, "DifAngular").toDouble(), 0.1, 1e-3);
    EXPECT_FALSE(g.stationRaw(1, "B", "EdY").isNull()) << "the closing point takes its share";
}
