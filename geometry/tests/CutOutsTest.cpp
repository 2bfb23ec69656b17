#include "GeometryDbFixture.h"

#include "geometry/CutOuts.h"

#include <cmath>
#include <numbers>

using namespace Geometry;

namespace {
// Rings from rows given as (number, x, y); keys are the row positions from 1.
std::vector<CutOutPoint> rows(const std::vector<std::array<double, 3>>& r, int firstKey = 1) {
    std::vector<CutOutPoint> out;
    for (const auto& [n, x, y] : r) {
        CutOutPoint p;
        p.Key = firstKey++;
        p.Number = n;
        p.X = x;
        p.Y = y;
        p.SortNumber = double(out.size() + 1);
        out.push_back(p);
    }
    return out;
}

std::vector<std::array<double, 3>> ring(double x, double y, double side, double firstNumber) {
    std::vector<std::array<double, 3>> r;
    for (const GeoPoint& p : SquareRing(x, y, side, true, firstNumber))
        r.push_back({p.Number, p.X, p.Y});
    return r;
}

std::vector<std::pair<double, double>> places(const CutOutRing& r) {
    std::vector<std::pair<double, double>> out;
    for (const CutOutPoint& p : r.Points)
        out.emplace_back(p.X, p.Y);
    return out;
}

using Places = std::vector<std::pair<double, double>>;
} // namespace

TEST(CutOuts, CosineTestAgainstTheTolerance) {
    // N at the apex of an isosceles angle P-N-C over the segment (0,0)-(100,0).
    const auto apex = [](double degrees) {
        return 50 * std::tan((180 - degrees) / 2 * std::numbers::pi / 180);
    };
    struct Case {
        double y;
        bool on;
    } cases[] = {
        {apex(177), false}, // cosine -0.9986
        {apex(178), true},  // cosine -0.9994
        {0, true},          // on the segment itself
        {-apex(178), true}, // either side
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiesOnSegment(0, 0, 50, c.y, 100, 0, kCutOutTolerance), c.on) << c.y;
    // The ends of the segment and points beyond them never lie on it.
    EXPECT_FALSE(LiesOnSegment(0, 0, 0, 0, 100, 0, kCutOutTolerance));
    EXPECT_FALSE(LiesOnSegment(0, 0, 100, 0, 100, 0, kCutOutTolerance));
    EXPECT_FALSE(LiesOnSegment(0, 0, 150, 0, 100, 0, kCutOutTolerance));
}

TEST(CutOuts, InsertionsOncePerSegmentBetweenTheEnds) {
    // The cut-out's first and closing rows are the same place: inserted once.
    const auto outer = rows(ring(0, 0, 100, 1));
    const auto source = rows(ring(40, 0, 20, 5));
    const std::vector<CutOutInsertion> ins = CutOutInsertions(outer, source, kCutOutTolerance);
    ASSERT_EQ(ins.size(), 2u);
    EXPECT_EQ(ins[0].After, 0u);
    EXPECT_EQ(ins[0].X, 40);
    EXPECT_DOUBLE_EQ(ins[0].SortNumber, 1.004);
    EXPECT_EQ(ins[0].Number, 11); // 1 x 10 + row 1
    EXPECT_EQ(ins[1].X, 60);
    EXPECT_DOUBLE_EQ(ins[1].SortNumber, 1.006);
    EXPECT_EQ(ins[1].Number, 12);
}

TEST(CutOuts, RingsCloseFromTheThirdPointAndNotOnTheLastRow) {
    std::vector<CutOutRing> rings;
    // 1, 1 (second point on the first), 2, 1 closes; then 5, 6, 5 to the end.
    AppendCutOutRings(rings, 7,
                      rows({{1, 0, 0}, {1, 0, 0}, {2, 5, 5}, {1, 0, 0}, {5, 9, 9}, {6, 8, 8}, {5, 9, 9}}));
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0].Points.size(), 4u);
    EXPECT_EQ(rings[1].Points.size(), 3u);
    EXPECT_EQ(rings[1].IdObject, 7);
}

TEST(CutOuts, JoiningCases) {
    const PrecisionSettings s;
    struct Case {
        const char* name;
        std::vector<std::vector<std::array<double, 3>>> rings;
        std::vector<Places> expected; // the rings not joined, in order
    } cases[] = {
        {"shared side",
         {{{1, 0, 0}, {11, 40, 0}, {12, 60, 0}, {2, 100, 0}, {3, 100, 100}, {4, 0, 100}, {1, 0, 0}},
          ring(40, 0, 20, 5)},
         {{{0, 0}, {40, 0}, {40, 20}, {60, 20}, {60, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}}},
        {"corner touch",
         {{{1, 0, 0}, {11, 50, 0}, {2, 100, 0}, {3, 100, 100}, {4, 0, 100}, {1, 0, 0}},
          {{5, 50, 0}, {6, 60, 10}, {7, 50, 20}, {8, 40, 10}, {5, 50, 0}}},
         {{{0, 0}, {50, 0}, {40, 10}, {50, 20}, {60, 10}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}}},
        {"free cut-out",
         {ring(0, 0, 100, 1), ring(40, 40, 20, 5)},
         {places({0, 0, rows(ring(0, 0, 100, 1))}), places({0, 0, rows(ring(40, 40, 20, 5))})}},
        {"chained",
         // Ring 1 touches ring 0 at (100, 50); ring 2 touches only ring 1 at (120, 50).
         {{{1, 0, 0}, {2, 100, 0}, {21, 100, 50}, {3, 100, 100}, {4, 0, 100}, {1, 0, 0}},
          {{5, 100, 50}, {6, 110, 40}, {7, 120, 50}, {8, 110, 60}, {5, 100, 50}},
          {{9, 120, 50}, {10, 130, 40}, {11, 140, 50}, {9, 120, 50}}},
         // A single shared corner is left straight for the outer ring's next point.
         {{{0, 0},
           {100, 0},
           {100, 50},
           {110, 60},
           {120, 50},
           {140, 50},
           {130, 40},
           {110, 40},
           {100, 100},
           {0, 100},
           {0, 0}}}},
        {"swapped",
         // Ring 1 touches only ring 2, ring 2 touches ring 0: ring 1 stays.
         {{{1, 0, 0}, {2, 100, 0}, {21, 100, 50}, {3, 100, 100}, {4, 0, 100}, {1, 0, 0}},
          {{9, 120, 50}, {10, 130, 40}, {11, 140, 50}, {9, 120, 50}},
          {{5, 100, 50}, {6, 110, 40}, {7, 120, 50}, {8, 110, 60}, {5, 100, 50}}},
         {{{0, 0}, {100, 0}, {100, 50}, {110, 60}, {120, 50}, {110, 40}, {100, 100}, {0, 100}, {0, 0}},
          {{120, 50}, {130, 40}, {140, 50}, {120, 50}}}},
    };
    for (const Case& c : cases) {
        std::vector<CutOutRing> rs;
        int key = 1;
        for (const auto& r : c.rings) {
            rs.push_back({1, 0, rows(r, key)});
            key += 100;
        }
        JoinCutOutRings(rs, s);
        std::vector<Places> left;
        for (const CutOutRing& r : rs)
            if (r.Matched == 0)
                left.push_back(places(r));
        EXPECT_EQ(left, c.expected) << c.name;
    }
}

TEST(CutOuts, WrittenRingsAreNumberedOnFromRingToRing) {
    std::vector<CutOutRing> rs{
        {1, 0, rows(ring(0, 0, 100, 1))}, {1, 3, rows(ring(1, 1, 1, 1))}, {1, 0, rows(ring(40, 40, 20, 1))}};
    std::vector<double> numbers;
    for (const JoinedPoint& p : JoinedContourPoints(rs))
        numbers.push_back(p.Number);
    EXPECT_EQ(numbers, (std::vector<double>{1, 2, 3, 4, 1, 5, 6, 7, 8, 5}));
}

// A ring left open gets a copy of its first point only when it can enclose
// an area: three distinct places or more, its last point not on its first.
TEST(CutOuts, OnlyAnOpenRingOfThreePlacesGetsAClosingPoint) {
    const struct {
        const char* name;
        std::vector<std::array<double, 3>> rows;
        Places written;
    } cases[] = {
        {"three places, open", {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}}, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
        {"two places in three rows", {{1, 0, 0}, {2, 10, 0}, {3, 10, 0}}, {{0, 0}, {10, 0}, {10, 0}}},
        {"closed on its first place",
         {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 0}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<JoinedPoint> points = JoinedContourPoints({{1, 0, rows(c.rows)}});
        Places written;
        for (const JoinedPoint& p : points)
            written.emplace_back(p.X, p.Y);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(points.back().Number, 1) << "the last point repeats the first number";
    }
}

namespace {
double shoelace(const std::vector<std::pair<double, double>>& r) {
    double s = 0;
    for (size_t i = 0; i + 1 < r.size(); ++i)
        s += r[i].first * r[i + 1].second - r[i + 1].first * r[i].second;
    return std::abs(s) / 2;
}
} // namespace

VLM_BOTH_BACKENDS(CutOuts, SquareWithCutOutOnItsFirstSideBecomesOneRing, GeoDb& t) {
    const int parcel = t.parcel({});
    const int outer = t.addContour(parcel);
    const std::vector<int> outerKeys = t.points(VertexTable::Parcel(), outer, SquareRing(0, 0, 100, true, 1));
    const int inner = t.addContour(parcel);
    t.points(VertexTable::Parcel(), inner, SquareRing(40, 0, 20, true, 5));
    t.exec("INSERT INTO Vector (ID_Point, Litera) VALUES (?, 'А')", {outerKeys[0]});

    Db::ConvertAndJoinCutOuts(t.conn, parcel, kCutOutTolerance, t.settings.Precision);

    EXPECT_EQ(t.count("Polygon"), 1);
    EXPECT_EQ(t.count("Vector"), 0);
    EXPECT_EQ(t.value("SELECT Area FROM Polygon").toDouble(), 0);
    const int contour = t.value("SELECT ID_Polygon FROM Polygon WHERE ID_Object = ?", {parcel}).toInt();
    QSqlQuery q = t.run("SELECT Number, X, Y FROM Point WHERE ID_Polygon = ? ORDER BY SortNumber", {contour});
    std::vector<double> numbers;
    Places pts;
    while (q.next()) {
        numbers.push_back(q.value(0).toDouble());
        pts.emplace_back(q.value(1).toDouble(), q.value(2).toDouble());
    }
    EXPECT_EQ(numbers, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 1}));
    EXPECT_EQ(pts,
              (Places{{0, 0}, {40, 0}, {40, 20}, {60, 20}, {60, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}));
    EXPECT_DOUBLE_EQ(shoelace(pts), 10000 - 400);
}

VLM_BOTH_BACKENDS(CutOuts, FailureAfterTheDeletionLeavesEveryRow, GeoDb& t) {
    const int parcel = t.parcel({});
    const int outer = t.addContour(parcel);
    const std::vector<int> keys = t.points(VertexTable::Parcel(), outer, SquareRing(0, 0, 100, true, 1));
    t.points(VertexTable::Parcel(), t.addContour(parcel), SquareRing(40, 0, 20, true, 5));
    t.exec("INSERT INTO Vector (ID_Point, Litera) VALUES (?, 'А')", {keys[1]});
    const QString before = t.snapshot({"Polygon", "Point", "Vector"});
    // The new contour is refused once the old ones are gone.
    t.TestDb::failOn("Polygon", "INSERT");
    EXPECT_THROW(Db::ConvertAndJoinCutOuts(t.conn, parcel, kCutOutTolerance, t.settings.Precision), VlmError);
    EXPECT_EQ(t.snapshot({"Polygon", "Point", "Vector"}), before);
}

// A parcel whose cut-out was typed as a contour of its own, beside a
// separate plot left open, sometimes with an island typed as a contour in
// the cut-out: joined into one contour, where every ring counts with its
// sign, the parcel keeps the area the register gave it. The cut-out keeps
// its direction against the outer ring (drawn the same way it added, and
// still adds); the plot and the island are turned to run with the outer
// ring when they ran against it. The open plot stays a ring of its own.
VLM_BOTH_BACKENDS(CutOuts, JoinKeepsTheParcelsRegisteredArea, GeoDb& t) {
    const struct {
        const char* name;
        bool cutClockwise, plotClockwise, island, islandClockwise;
        double area;
    } cases[] = {
        {"cut-out against, plot anticlockwise", false, false, false, false, 10000 - 400 + 900},
        {"cut-out the same way, plot anticlockwise", true, false, false, false, 10000 + 400 + 900},
        {"cut-out against, plot clockwise", false, true, false, false, 10000 - 400 + 900},
        {"island anticlockwise in the cut-out", false, true, true, false, 10000 - 400 + 100 + 900},
        {"island clockwise in the cut-out", false, false, true, true, 10000 - 400 + 100 + 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int parcel = t.parcel({});
        t.points(VertexTable::Parcel(), t.addContour(parcel), SquareRing(0, 0, 100, true, 1));
        t.points(VertexTable::Parcel(), t.addContour(parcel), SquareRing(40, 40, 20, c.cutClockwise, 5));
        std::vector<RowPoint> plot = SquareRing(0, 300, 30, c.plotClockwise, 9);
        plot.pop_back(); // typed open
        t.points(VertexTable::Parcel(), t.addContour(parcel), plot);
        if (c.island)
            t.points(VertexTable::Parcel(), t.addContour(parcel),
                     SquareRing(45, 45, 10, c.islandClockwise, 13));
        Db::RecalcContours(t.conn, parcel, t.settings);
        const double before = t.value("SELECT Area FROM Object WHERE ID_Object = ?", {parcel}).toDouble();
        // A contour inside another counts with its sign against it.
        EXPECT_DOUBLE_EQ(before, c.area);

        Db::ConvertAndJoinCutOuts(t.conn, parcel, kCutOutTolerance, t.settings.Precision);
        EXPECT_EQ(t.value("SELECT COUNT(*) FROM Polygon WHERE ID_Object = ?", {parcel}).toInt(), 1);
        Db::RecalcContours(t.conn, parcel, t.settings);
        EXPECT_DOUBLE_EQ(t.value("SELECT Area FROM Object WHERE ID_Object = ?", {parcel}).toDouble(), c.area);
        // Rings of four corners, each closed: 5 points a ring.
        EXPECT_EQ(t.value("SELECT COUNT(*) FROM Point P JOIN Polygon L ON L.ID_Polygon = P.ID_Polygon "
                          "WHERE L.ID_Object = ?",
                          {parcel})
                      .toInt(),
                  c.island ? 20 : 15);
    }
}
