// Technical levelling: line statistics, distribution of the misclosure and
// heights carried into the traverses.
#include "geodesy/tests/GeodeticFixture.h"

namespace {

// Appends rows to one levelling line. Exces is the rise in millimetres to the next point and
// support the number of set-ups on that segment, so the last point of a line carries 0 and 0.
// Because sort is pre-incremented, rows are numbered from 1 in call order, and that order is the
// course of the line.
struct Line {
    GeoProject& g;
    int sort = 0;
    void point(const char* name, double exces, int support, int move = 1) {
        g.m.run("Insert Into Geoheight (ID_Geoproject, Move, SortNumber, NPoint, Exces, Support) "
                "Values (?, ?, ?, ?, ?, ?)",
                {g.project, move, ++sort, QString::fromUtf8(name), exces, support});
    }
};

// Reads one column of the first row with this name. The column name is spliced into the SQL
// because it cannot be a bound parameter. The QVariant is returned unconverted so that callers can
// tell a null Correction from a zero one.
QVariant height(const GeoProject& g, const char* name, const char* column = "Z") {
    return g.m.value(
        QStringLiteral("Select %1 From Geoheight Where NPoint = ? Order By SortNumber").arg(column),
        {QString::fromUtf8(name)});
}

} // namespace

VLM_BOTH_BACKENDS(Levelling, LineBetweenTwoFixedPoints, DbKind kind) {
    GeoProject g(kind);
    g.fixed(QStringLiteral("A"), 0, 0, 100.0);
    // Both fixed points share the same coordinates, so the line has no length and its tolerance
    // must come from the set-ups.
    g.fixed(QStringLiteral("B"), 0, 0, 100.05);
    Line l{g};
    l.point("A", 20, 2);
    l.point("1", 15, 2);
    l.point("2", 12, 2);
    l.point("B", 0, 0);
    // A traverse station named like a levelled point takes its height.
    g.station(1, QStringLiteral("A"), 0, 10, 90);
    g.station(1, QStringLiteral("1"), 0, 0);
    g.station(2, QStringLiteral("1"), 0, 0);

    g.calc.RecalcLevelling(true);
    EXPECT_NEAR(height(g, "1").toDouble(), 100.020, 1e-9);
    EXPECT_NEAR(height(g, "2").toDouble(), 100.035, 1e-9);
    // The measured rises give 20 + 15 + 12 = 47 mm against 50 mm between the fixed heights, hence
    // a misclosure of -3 mm over 2 + 2 + 2 = 6 set-ups.
    EXPECT_EQ(g.moveValue(2, 1, "LenDif").toDouble(), 47);
    EXPECT_NEAR(g.moveValue(2, 1, "NormDifAngular").toDouble(), 50, 1e-9);
    EXPECT_NEAR(g.moveValue(2, 1, "DifAngular").toDouble(), -3, 1e-9);
    EXPECT_EQ(g.moveValue(2, 1, "ColPoints").toInt(), 6);
    EXPECT_NEAR(g.moveValue(2, 1, "DifRelative").toDouble(), 10 * std::sqrt(6.0), 1e-9)
        << "10·√N without length";

    // The missing 3 mm are shared by set-ups: 3 · 2/6 = 1 mm for each segment. They add up along
    // the line, so point 1 rises by 1 mm and point 2 by 2 mm.
    g.calc.AdjustLevellingLines();
    for (const char* p : {"A", "1", "2"})
        EXPECT_EQ(height(g, p, "Correction").toDouble(), 1) << p;
    // A correction belongs to the segment that leaves a point, and no segment leaves B.
    EXPECT_TRUE(height(g, "B", "Correction").isNull());
    EXPECT_NEAR(height(g, "1").toDouble(), 100.021, 1e-9);
    EXPECT_NEAR(height(g, "2").toDouble(), 100.037, 1e-9);
    EXPECT_NEAR(height(g, "B").toDouble(), 100.05, 1e-9);

    // The stored corrections are applied by the recomputation, and the
    // heights go to every station of the name; a fixed point gets none.
    g.calc.RecalcLevelling(true);
    // Still 100.037: recomputing starts again from the measured rises and does not add the
    // corrections a second time.
    EXPECT_NEAR(height(g, "2").toDouble(), 100.037, 1e-9);
    EXPECT_NEAR(g.stationValue(1, "1", "Z"), 100.021, 1e-9);
    EXPECT_NEAR(g.stationValue(2, "1", "Z"), 100.021, 1e-9);
    EXPECT_EQ(g.m.value("Select Z From Geostation Where NPoint = 'A'").toDouble(), 100.0);

    // Clearing must both null the corrections and bring back the heights of the plain computation.
    g.calc.ClearLevellingAdjustment();
    EXPECT_EQ(g.m.value("Select Count(*) From Geoheight Where Correction Is Not Null").toInt(), 0);
    EXPECT_NEAR(height(g, "1").toDouble(), 100.020, 1e-9);
    EXPECT_NEAR(height(g, "2").toDouble(), 100.035, 1e-9);
}

VLM_BOTH_BACKENDS(Levelling, SharesResiduesAndTolerance, DbKind kind) {
    struct Case {
        std::vector<int> supports;
        // The rises laid below always total 47 mm, so the misclosure to share is closing - 47.
        double closing; // the last point's height less the first's, mm
        std::vector<double> corrections;
    };
    // In the first case 4 mm over 7 set-ups give 0.57, 1.71 and 1.71, rounded to 1, 2 and 2. That
    // is 1 mm too much, taken from the second segment. In the second case 3 mm give 1.5 twice,
    // rounded to 2 and 2, and the first segment gives up the extra 1 mm.
    const Case cases[] = {
        // Residue to the first segment with most set-ups.
        {{1, 3, 3}, 51, {1, 1, 2}},
        // Halves go to the even neighbour.
        {{1, 1}, 50, {1, 2}},
    };
    for (const Case& c : cases) {
        GeoProject g(kind);
        g.fixed(QStringLiteral("A"), 0, 0, 100.0);
        g.fixed(QStringLiteral("B"), 4000, 0, 100.0 + c.closing / 1000);
        Line l{g};
        const char* names[] = {"A", "1", "2", "3"};
        for (size_t i = 0; i < c.supports.size(); ++i)
            l.point(names[i], 47.0 / double(c.supports.size()), c.supports[i]);
        l.point("B", 0, 0);
        g.calc.AdjustLevellingLines();
        double sum = 0;
        for (size_t i = 0; i < c.corrections.size(); ++i) {
            EXPECT_EQ(height(g, names[i], "Correction").toDouble(), c.corrections[i]) << i;
            sum += c.corrections[i];
        }
        // Whatever the rounding, the whole-millimetre corrections must total the misclosure
        // exactly, or the line would not close on B.
        EXPECT_NEAR(sum, c.closing - 47, 1e-9);
        EXPECT_NEAR(g.moveValue(2, 1, "DifRelative").toDouble(), 100, 1e-9) << "50·√L over 4 km";
    }
    // A line without set-ups gets no distribution and one message.
    GeoProject g(kind);
    g.fixed(QStringLiteral("A"), 0, 0, 100.0);
    g.fixed(QStringLiteral("B"), 0, 0, 100.01);
    Line l{g};
    // The line misses B by 5 mm, but with zero set-ups there is nothing to share that in
    // proportion to.
    l.point("A", 5, 0);
    l.point("B", 0, 0);
    g.prompt.expect(QStringLiteral("Нивелирный ход 1"));
    g.calc.AdjustLevellingLines();
    EXPECT_EQ(g.prompt.pending(), 0);
    EXPECT_TRUE(height(g, "A", "Correction").isNull());
}
