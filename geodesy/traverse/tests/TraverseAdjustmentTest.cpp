// Adjustment of theodolite traverses: closed, open with and without
// connecting angles, and clearing the corrections.
#include "geodesy/tests/GeodeticFixture.h"

namespace {

// A square of 100 m sides run clockwise from A, angles to the right.
void square(GeoProject& g, double firstAngle, bool angleAtEnd) {
    g.fixed(QStringLiteral("A"), 1000, 1000);
    g.station(1, QStringLiteral("A"), angleAtEnd ? 0 : 90, 100, 0);
    g.station(1, QStringLiteral("1"), firstAngle, 100);
    g.station(1, QStringLiteral("2"), 90, 100);
    g.station(1, QStringLiteral("3"), 90, 100);
    g.station(1, QStringLiteral("A"), angleAtEnd ? 90 : 0, 0);
}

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

VLM_BOTH_BACKENDS(TraverseAdjustment, ClosedTraverse, DbKind kind) {
    GeoProject g(kind);
    square(g, 90 + 30 * kSecond, true);
    g.calc.Recalculate(true, false);
    EXPECT_GT(std::hypot(lastValue(g, "X") - 1000, lastValue(g, "Y") - 1000), 0.01);
    g.calc.AdjustClosedTraverse();
    EXPECT_NEAR(g.moveValue(0, 1, "DifAngular").toDouble(), 30 * kSecond, 1e-12);
    EXPECT_NEAR(g.moveValue(0, 1, "NormDifAngular").toDouble(), 2.0 / 60, 1e-12);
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
    g.calc.ClearTraverseAdjustment();
    EXPECT_EQ(
        g.m.value("Select Count(*) From Geoproject Where EdLcut Is Not Null Or EdX Is Not Null").toInt(), 0);
    g.calc.Recalculate(true, false);
    EXPECT_NEAR(lastValue(g, "Y"), rawY, 1e-5);
}

VLM_BOTH_BACKENDS(TraverseAdjustment, ClosedTraverseOutOfTolerance, DbKind kind) {
    GeoProject g(kind);
    square(g, 90 + 3.0 / 60, false);
    g.prompt.expect(QStringLiteral("Решение замкнутого теодолитного хода будет рассчитано не верно !"));
    g.calc.AdjustClosedTraverse();
    EXPECT_EQ(g.prompt.pending(), 0);
    EXPECT_EQ(g.stationValue(1, "1", "EdLcut"), -45) << "still distributed";
    EXPECT_TRUE(lastRaw(g, "EdX").isNull()) << "a last station without angle gets no increment correction";
    EXPECT_FALSE(g.stationRaw(1, "3", "EdX").isNull());
}

VLM_BOTH_BACKENDS(TraverseAdjustment, OpenTraverseWithConnectingAngles, DbKind kind) {
    for (bool right : {true, false}) {
        GeoProject g(kind, right);
        g.fixed(QStringLiteral("B"), 900, 1000);
        g.fixed(QStringLiteral("A"), 1000, 1000);
        g.fixed(QStringLiteral("C"), 1000, 1300, 0, QStringLiteral("D"));
        g.fixed(QStringLiteral("D"), 1100, 1300);
        auto angle = [&](double a) { return right ? a : 360 - a; };
        g.station(1, QStringLiteral("B"), 0, 0);
        g.station(1, QStringLiteral("A"), angle(90), 100);
        g.station(1, QStringLiteral("1"), angle(180) + 20 * kSecond, 100);
        g.station(1, QStringLiteral("2"), angle(180), 100.02);
        g.station(1, QStringLiteral("C"), angle(270), 0);
        g.station(1, QStringLiteral("D"), 0, 0);
        g.calc.Recalculate(true, false);
        g.calc.AdjustOpenTraverseWithConnectingAngles();
        EXPECT_NEAR(g.moveValue(0, 1, "DifAngular").toDouble(), 20 * kSecond, 1e-9) << right;
        for (const char* name : {"A", "1", "2", "C"})
            EXPECT_NEAR(g.stationValue(1, name, "EdLcut"), -5, 1e-9) << name << right;
        EXPECT_NEAR(g.stationValue(1, "C", "X"), 1000, 1e-3) << right;
        EXPECT_NEAR(g.stationValue(1, "C", "Y"), 1300, 1e-3) << right;
        EXPECT_NEAR(g.moveValue(0, 1, "LenDif").toDouble(), 0.02, 2e-3);
        EXPECT_TRUE(g.stationRaw(1, "D", "EdX").isNull());
    }
}

VLM_BOTH_BACKENDS(TraverseAdjustment, OpenTraverseWithoutConnectingAnglesRunningWest, DbKind kind) {
    GeoProject g(kind);
    // B lies west of A, a little south: the raw start turned by 0.1°.
    g.fixed(QStringLiteral("A"), 1000, 1300);
    g.fixed(QStringLiteral("B"), 999.5, 1000);
    const double known = std::atan2(-300.0, -0.5) * 180 / M_PI + 360;
    g.station(1, QStringLiteral("A"), 0, 100, known + 0.1);
    g.station(1, QStringLiteral("1"), 180, 100);
    g.station(1, QStringLiteral("2"), 180, 100.0304);
    g.station(1, QStringLiteral("B"), 0, 0);
    g.calc.Recalculate(true, false);
    g.calc.AdjustOpenTraverseWithoutConnectingAngles();
    EXPECT_NEAR(g.stationValue(1, "A", "Dcut"), known, 1e-3) << "turned onto the known line, not round";
    EXPECT_NEAR(g.stationValue(1, "B", "X"), 999.5, 1e-3);
    EXPECT_NEAR(g.stationValue(1, "B", "Y"), 1000, 1e-3);
    // The first run turns the start by about -0.2°, the second back by +0.1°: its misclosure stays.
    EXPECT_NEAR(g.moveValue(0, 1, "DifAngular").toDouble(), 0.1, 1e-3);
    EXPECT_FALSE(g.stationRaw(1, "B", "EdY").isNull()) << "the closing point takes its share";
}

// The square of 100 m sides from A walked clockwise or counter-clockwise,
// with angles to the right or to the left, all exact but one, which is off
// by `error` seconds: interior angles of 90° or exterior ones of 270°.
VLM_BOTH_BACKENDS(TraverseAdjustment, ClosedTraverseEitherWayAndSign, DbKind kind) {
    struct Case {
        bool clockwise, right;
        double error;
    };
    const Case cases[] = {{true, true, 20},  {true, true, -20},  {false, true, 20},  {false, true, -20},
                          {true, false, 20}, {true, false, -20}, {false, false, 20}, {false, false, -20}};
    for (const Case& c : cases) {
        const QString what = QStringLiteral("%1 %2 %3\"")
                                 .arg(c.clockwise ? "clockwise" : "counter-clockwise")
                                 .arg(c.right ? "right" : "left")
                                 .arg(c.error);
        GeoProject g(kind, c.right);
        // Walking clockwise the inside lies on the right.
        const double angle = c.clockwise == c.right ? 90 : 270;
        g.fixed(QStringLiteral("A"), 1000, 1000);
        g.station(1, QStringLiteral("A"), 0, 100, c.clockwise ? 0 : 90);
        g.station(1, QStringLiteral("1"), angle + c.error * kSecond, 100);
        g.station(1, QStringLiteral("2"), angle, 100);
        g.station(1, QStringLiteral("3"), angle, 100);
        g.station(1, QStringLiteral("A"), angle, 0);
        g.calc.Recalculate(true, false);
        g.calc.AdjustClosedTraverse(); // no tolerance message: the prompt fails the test on any
        EXPECT_EQ(g.prompt.shown().size(), 0) << what.toStdString();
        EXPECT_NEAR(g.moveValue(0, 1, "DifAngular").toDouble(), c.error * kSecond, 1e-12)
            << what.toStdString();
        for (const char* name : {"1", "2", "3"})
            EXPECT_EQ(g.stationValue(1, name, "EdLcut"), -c.error / 4) << name << ' ' << what.toStdString();
        EXPECT_EQ(lastValue(g, "EdLcut"), -c.error / 4) << what.toStdString();
        // The corrected square closes on A and lies where it was laid out,
        // within what the 20" spread over the angles moves it.
        EXPECT_NEAR(lastValue(g, "X"), 1000, 1e-4) << what.toStdString();
        EXPECT_NEAR(lastValue(g, "Y"), 1000, 1e-4) << what.toStdString();
        EXPECT_NEAR(g.stationValue(1, "2", "X"), 1100, 0.02) << what.toStdString();
        EXPECT_NEAR(g.stationValue(1, "2", "Y"), 1100, 0.02) << what.toStdString();
    }
}

// The polygon observed from A oriented on B and closed on A (B, A, 1, 2, 3,
// A, B) has two connecting angles at A: the closed-traverse command refuses
// it before showing or writing anything, naming the command that adjusts it,
// and that command closes it.
VLM_BOTH_BACKENDS(TraverseAdjustment, OrientedPolygonRefusedAsClosed, DbKind kind) {
    GeoProject g(kind);
    const TruePoint B{QStringLiteral("B"), 900, 990}, A{QStringLiteral("A"), 1000, 1000},
        P1{QStringLiteral("1"), 1100, 1000}, P3{QStringLiteral("3"), 1000, 1100};
    g.fixed(B.name, B.x, B.y);
    g.fixed(A.name, A.x, A.y, 0, B.name);
    // Angles to the right: back less forward.
    g.station(1, B.name, 0, 0);
    g.station(1, A.name, trueDirection(A, B) - trueDirection(A, P1) + 40 * kSecond, 100);
    g.station(1, QStringLiteral("1"), 90, 100);
    g.station(1, QStringLiteral("2"), 90, 100);
    g.station(1, QStringLiteral("3"), 90, 100);
    g.station(1, A.name, trueDirection(A, P3) - trueDirection(A, B) + 360, 0);
    g.station(1, B.name, 0, 0);
    g.calc.Recalculate(true, false);
    // A stored adjustment, to be left as it stands.
    g.m.run("Update Geoproject Set EdLcut = 1.5 Where NPoint = '2'");
    g.m.run("Update Geomove Set DifAngular = 0.25");
    const QStringList before = g.snapshot();
    g.prompt.expect(QStringLiteral("Уравнивание замкнутого теодолитного хода не выполнено: ход 1 начинается "
                                   "примычным направлением B – A, его уравнивает команда \"Уравнивание\" → "
                                   "\"теодолитного хода\" → \"разомкнутого теодолитного хода между двумя "
                                   "твёрдыми пунктами с примычными углами\"."));
    g.calc.AdjustClosedTraverse();
    EXPECT_EQ(g.prompt.pending(), 0);
    EXPECT_EQ(g.prompt.shown().size(), 1) << "no tolerance message before the refusal";
    EXPECT_EQ(g.snapshot(), before);

    g.calc.AdjustOpenTraverseWithConnectingAngles();
    EXPECT_NEAR(g.moveValue(0, 1, "DifAngular").toDouble(), 40 * kSecond, 1e-9);
    for (const char* name : {"1", "2", "3"})
        EXPECT_EQ(g.stationValue(1, name, "EdLcut"), -8) << name;
    EXPECT_EQ(g.m.value("Select EdLcut From Geoproject Where SortNumber = 6").toDouble(), -8);
    // Back on A within the compass rule's rounding, the square within what
    // the 40" spread over the angles moves it.
    EXPECT_NEAR(g.m.value("Select X From Geoproject Where SortNumber = 6").toDouble(), 1000, 5e-4);
    EXPECT_NEAR(g.m.value("Select Y From Geoproject Where SortNumber = 6").toDouble(), 1000, 5e-4);
    EXPECT_NEAR(g.stationValue(1, "2", "X"), 1100, 0.03);
    EXPECT_NEAR(g.stationValue(1, "2", "Y"), 1100, 0.03);
}

// A local grid starts at the origin: the square from A at (0, 0) is
// computed, its misclosures found and closed like any other square; a
// traverse whose first station is neither a fixed point nor a point of
// another traverse cannot be computed, and the commands say so and write
// nothing.
VLM_BOTH_BACKENDS(TraverseAdjustment, FixedPointAtTheOrigin, DbKind kind) {
    GeoProject g(kind);
    g.fixed(QStringLiteral("A"), 0, 0);
    g.station(1, QStringLiteral("A"), 0, 100, 0);
    g.station(1, QStringLiteral("1"), 90 + 30 * kSecond, 100);
    g.station(1, QStringLiteral("2"), 90, 100);
    g.station(1, QStringLiteral("3"), 90, 100.02);
    g.station(1, QStringLiteral("A"), 90, 0);
    g.calc.Recalculate(true, false);
    EXPECT_NEAR(g.stationValue(1, "1", "X"), 100, 1e-9) << "the first side runs north from the origin";
    EXPECT_NEAR(g.stationValue(1, "1", "Y"), 0, 1e-9);
    EXPECT_NEAR(g.stationValue(1, "2", "Y"), 100, 1e-3);
    g.calc.AdjustClosedTraverse();
    EXPECT_NEAR(g.moveValue(0, 1, "DifAngular").toDouble(), 30 * kSecond, 1e-12);
    // About the 2 cm of the last side, once the angles are corrected.
    EXPECT_NEAR(g.moveValue(0, 1, "LenDif").toDouble(), 0.02, 0.008);
    for (const char* name : {"1", "2", "3"})
        EXPECT_EQ(g.stationValue(1, name, "EdLcut"), -7.5) << name;
    EXPECT_NEAR(lastValue(g, "X"), 0, 1e-3) << "closes on the origin";
    EXPECT_NEAR(lastValue(g, "Y"), 0, 1e-3);
    EXPECT_NEAR(g.stationValue(1, "2", "X"), 100, 0.02);
    EXPECT_NEAR(g.stationValue(1, "2", "Y"), 100, 0.02);

    // A second traverse from a point no one knows.
    g.station(2, QStringLiteral("Z"), 0, 50, 45);
    g.station(2, QStringLiteral("Z1"), 180, 50);
    g.station(2, QStringLiteral("Z2"), 0, 0);
    g.calc.Recalculate(true, false);
    EXPECT_TRUE(g.stationRaw(2, "Z1", "X").isNull()) << "no coordinates without a start";
    g.dm3.TGeomove->refresh();
    g.calc.FillAllTabs();
    g.calc.TraverseTab = 1;
    g.calc.FilterTraverse();
    const QStringList before = g.snapshot();
    for (auto command :
         {&CalcGeodeticData::AdjustClosedTraverse, &CalcGeodeticData::AdjustOpenTraverseWithConnectingAngles,
          &CalcGeodeticData::AdjustOpenTraverseWithoutConnectingAngles,
          &CalcGeodeticData::AdjustSingleTraverseRigorously,
          &CalcGeodeticData::AdjustTraverseSystemRigorously}) {
        g.prompt.expect(QStringLiteral("не выполнено: ход 2 не вычислен: его начальная станция Z не найдена "
                                       "среди твёрдых пунктов"));
        (g.calc.*command)();
        EXPECT_EQ(g.prompt.pending(), 0);
        EXPECT_EQ(g.snapshot(), before);
    }
}
