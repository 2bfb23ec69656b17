// The polygon operations on plain point lists: split by a secant line,
// merge and subtraction by shared vertices, buffers, intersections and
// points on a line.
#include "drawing/PolygonOperations.h"
#include "common/VlmFunctionsPoints.h"
#include "drawing/DrawingDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace PolygonOperations;
using VlmTypes::TArrPoly;
using VlmTypes::TCalcPoly;

namespace {
const PrecisionSettings kSettings;

// (northing, easting) rings; the last point repeats the first.
PointList rect(double n0, double e0, double n1, double e1) {
    return {{n0, e0, 0}, {n1, e0, 0}, {n1, e1, 0}, {n0, e1, 0}, {n0, e0, 0}};
}

PointList concat(PointList a, const PointList& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

double shoelace(const PointList& ring) {
    double s = 0;
    for (size_t i = 0; i + 1 < ring.size(); ++i)
        s += ring[i].X * ring[i + 1].Y - ring[i + 1].X * ring[i].Y;
    return std::fabs(s) / 2;
}

VlmTypes::TMapPoint parsed(const QString& line) {
    VlmTypes::TMapPoint p;
    VlmFunctions::ParsePointLine(line, p);
    return p;
}

bool holds(const QStringList& memo, double x, double y) {
    for (const QString& line : memo) {
        const VlmTypes::TMapPoint p = parsed(line);
        if (std::fabs(p.X - x) < 1e-9 && std::fabs(p.Y - y) < 1e-9)
            return true;
    }
    return false;
}
} // namespace

// ---- split ----

TEST(SplitByLine, RectangleCrossedOnceByALineRunningEast) {
    const SplitResult r = SplitByLine(rect(0, 0, 10, 10), {{5, -5, 0}, {5, 15, 0}}, kSettings);
    ASSERT_EQ(r.Parts.size(), 2u);
    EXPECT_DOUBLE_EQ(r.LeftArea, 50);
    EXPECT_DOUBLE_EQ(r.RightArea, 50);
    ASSERT_EQ(r.PartMemos[0].size(), 5);
    ASSERT_EQ(r.PartMemos[1].size(), 5);
    EXPECT_TRUE(r.PartMemos[2].isEmpty());
    // The northern part is on the left: every point at or above the line.
    for (const QString& line : r.PartMemos[0])
        EXPECT_GE(parsed(line).X, 5) << line.toStdString();
    for (const QString& line : r.PartMemos[1])
        EXPECT_LE(parsed(line).X, 5) << line.toStdString();
    // Numbers run over both parts; the code is the part number.
    EXPECT_TRUE(r.PartMemos[1].first().startsWith(QStringLiteral("00001")));
    EXPECT_TRUE(r.PartMemos[0].first().startsWith(QStringLiteral("00006")));
    EXPECT_TRUE(r.PartMemos[0].first().trimmed().endsWith(QStringLiteral(" 1")));
}

TEST(SplitByLine, LinesThatEndInsideOrBendStayOnTheirStretch) {
    // One crossing: the piece after it is not written.
    {
        const SplitResult r = SplitByLine(rect(0, 0, 10, 10), {{5, -5, 0}, {5, 5, 0}}, kSettings);
        EXPECT_TRUE(r.PartMemos[0].isEmpty());
        EXPECT_FALSE(holds(r.PartMemos[1], 10, 10));
        EXPECT_FALSE(holds(r.PartMemos[1], 10, 0));
    }
    // ... also when another ring follows: its part holds its own points only.
    {
        const SplitResult r =
            SplitByLine(concat(rect(0, 0, 10, 10), rect(20, 0, 30, 10)), {{5, -5, 0}, {5, 5, 0}}, kSettings);
        ASSERT_EQ(r.Parts.size(), 2u);
        EXPECT_EQ(r.Parts[1].Points.size(), 5u);
        for (const SplitPart& part : r.Parts)
            for (const OpPoint& p : part.Points)
                EXPECT_FALSE(p.X == 10 && p.Y == 10);
    }
    // Both crossings on one segment of a longer line: no line points between.
    {
        const SplitResult r =
            SplitByLine(rect(0, 0, 10, 10), {{5, -5, 0}, {5, 15, 0}, {20, 15, 0}}, kSettings);
        ASSERT_EQ(r.PartMemos[0].size(), 5);
        EXPECT_FALSE(holds(r.PartMemos[0], 5, 15));
        EXPECT_FALSE(holds(r.PartMemos[0], 5, -5));
        EXPECT_DOUBLE_EQ(r.LeftArea + r.RightArea, 100);
    }
    // A bend inside the polygon joins both parts.
    {
        const SplitResult r = SplitByLine(rect(0, 0, 10, 10), {{5, -5, 0}, {5, 5, 0}, {7, 15, 0}}, kSettings);
        EXPECT_TRUE(holds(r.PartMemos[0], 5, 5));
        EXPECT_TRUE(holds(r.PartMemos[1], 5, 5));
        EXPECT_NEAR(std::fabs(r.LeftArea) + std::fabs(r.RightArea), 100, 1e-6);
    }
}

TEST(SplitByLine, AContourNotCrossedIsAPartOfItsOwn) {
    const PointList polygon = concat(rect(0, 0, 10, 10), rect(20, 0, 30, 10));
    const SplitResult r = SplitByLine(polygon, {{25, -5, 0}, {25, 15, 0}}, kSettings);
    ASSERT_EQ(r.Parts.size(), 3u);
    const SplitPart& first = r.Parts[0];
    EXPECT_EQ(first.Part, 0);
    ASSERT_EQ(first.Points.size(), 5u);
    EXPECT_DOUBLE_EQ(std::fabs(first.Area), 100);
    EXPECT_EQ(r.Parts[1].Points.size(), 5u);
    EXPECT_EQ(r.Parts[2].Points.size(), 5u);
    EXPECT_NEAR(std::fabs(r.LeftArea) + std::fabs(r.RightArea), 200, 1e-9);
}

TEST(SplitByLine, EmptySourcesAndALineMissingThePolygon) {
    const SplitResult none = SplitByLine({}, {{5, -5, 0}, {5, 15, 0}}, kSettings);
    EXPECT_TRUE(none.Parts.empty());
    EXPECT_EQ(none.LeftArea, 0);
    const SplitResult noLine = SplitByLine(rect(0, 0, 10, 10), {}, kSettings);
    ASSERT_EQ(noLine.Parts.size(), 1u);
    EXPECT_EQ(noLine.PartMemos[1].size(), 5);
    EXPECT_DOUBLE_EQ(noLine.RightArea, 100);
}

TEST(SplitByLine, SideTestOfSinglePoints) {
    const PointList east{{0, 0, 0}, {0, 10, 0}, {0, 20, 0}};
    struct Case {
        OpPoint p;
        bool left;
    } cases[] = {
        {{5, 5, 0}, true},   // north of the first segment
        {{5, 15, 0}, true},  // north of the second
        {{-5, 5, 0}, false}, // south
        {{0, 5, 0}, false},  // on the line inside a segment
        {{0, 10, 0}, false}, // on the line's inner vertex
        {{0, 0, 0}, false},  // on its first point
        {{0, 30, 0}, false}, // on its extension
        {{5, -20, 0}, true}, // north, before its start
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeftOfLine(c.p, east, kSettings), c.left) << c.p.X << " " << c.p.Y;
    // A sight line across another segment of the line does not count.
    const PointList hook{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 2, 0}};
    EXPECT_TRUE(LeftOfLine({1, 5, 0}, hook, kSettings));
    EXPECT_FALSE(LeftOfLine({20, 5, 0}, {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}, kSettings));
}

TEST(SplitByLine, SeededRandomPolygonsGiveFiniteParts) {
    std::mt19937 rng(59);
    std::uniform_real_distribution<double> u(-100, 100);
    for (int c = 0; c < 200; ++c) {
        PointList polygon;
        const int n = 3 + int(rng() % 12);
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            const double r = 20 + std::fabs(u(rng)) / 4;
            polygon.push_back({r * std::cos(a), r * std::sin(a), u(rng)});
        }
        polygon.push_back(polygon.front());
        PointList line;
        for (int i = 0, m = 2 + int(rng() % 5); i < m; ++i)
            line.push_back({u(rng) / 2, u(rng) / 2, 0});
        const SplitResult r = SplitByLine(polygon, line, kSettings);
        EXPECT_TRUE(std::isfinite(r.LeftArea) && std::isfinite(r.RightArea));
        for (const SplitPart& p : r.Parts)
            for (const OpPoint& q : p.Points)
                ASSERT_TRUE(std::isfinite(q.X) && std::isfinite(q.Y) && std::isfinite(q.H));
    }
}

// ---- merge and subtraction ----

namespace {
// A model object of (easting, northing) vertices with keys from `key`.
TArrPoly object(const std::vector<std::pair<double, double>>& en, int key = 1) {
    TArrPoly o;
    o.ObjectKind = ObjectPolygon;
    for (const auto& [e, n] : en) {
        VlmTypes::TArrPoint p;
        p.ID = key++;
        p.Y = e;
        p.X = n;
        p.Label = QStringLiteral("t%1").arg(p.ID);
        o.Points.append(p);
    }
    return o;
}

TArrPoly square(double e, double n, double side, int key = 1) {
    return object({{e, n}, {e, n + side}, {e + side, n + side}, {e + side, n}, {e, n}}, key);
}

std::vector<TCalcPoly> rings(const std::vector<TArrPoly>& objects) {
    std::vector<TCalcPoly> out;
    for (const TArrPoly& o : objects)
        AppendRings(out, o);
    return out;
}

std::vector<const TCalcPoly*> written(const std::vector<TCalcPoly>& rs) {
    std::vector<const TCalcPoly*> out;
    for (const TCalcPoly& r : rs)
        if (!Consumed(r))
            out.push_back(&r);
    return out;
}

double area(const TCalcPoly& r) {
    PointList p;
    for (const auto& q : r.Points)
        p.push_back({q.X, q.Y, 0});
    return shoelace(p);
}
} // namespace

TEST(MergeRings, SquaresSharingAnEdgeBecomeOneOutline) {
    // The same keys in both objects: the matching must not mix them up.
    std::vector<TCalcPoly> rs = rings({square(0, 0, 10), square(10, 0, 10)});
    MergeRings(rs, kSettings);
    const auto out = written(rs);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], &rs[0]);
    EXPECT_DOUBLE_EQ(area(*out[0]), 200);
    // Closed, no point twice in a row, the shared edge's inner side gone.
    const auto& p = out[0]->Points;
    EXPECT_EQ(p.first().X, p.last().X);
    EXPECT_EQ(p.first().Y, p.last().Y);
    EXPECT_EQ(p.size(), 7);
    EXPECT_EQ(p.first().Label.left(1), QStringLiteral("t"));
}

TEST(MergeRings, SharingRulesOfTheTable) {
    struct Case {
        const char* name;
        std::vector<TArrPoly> objects;
        size_t written;
        double firstArea;
    } cases[] = {
        {"no shared vertex", {square(0, 0, 10), square(20, 0, 10)}, 2, 100},
        {"identical", {square(0, 0, 10), square(0, 0, 10, 20)}, 1, 100},
        {"0.01 m apart", {square(0, 0, 10), square(10.01, 0, 10)}, 1, 200.1},
        {"0.02 m apart", {square(0, 0, 10), square(10.02, 0, 10)}, 2, 100},
    };
    for (Case& c : cases) {
        std::vector<TCalcPoly> rs = rings(c.objects);
        MergeRings(rs, kSettings);
        const auto out = written(rs);
        ASSERT_EQ(out.size(), c.written) << c.name;
        EXPECT_NEAR(area(*out[0]), c.firstArea, 0.05) << c.name;
    }
}

TEST(MergeRings, AnObjectOfTwoContoursGivesTwoRings) {
    // Two contours in one object; only the second shares an edge with the
    // other object.
    TArrPoly two = square(0, 0, 10);
    for (const auto& p : square(30, 0, 10, 10).Points)
        two.Points.append(p);
    std::vector<TCalcPoly> rs = rings({two, square(40, 0, 10, 20)});
    ASSERT_EQ(rs.size(), 3u);
    MergeRings(rs, kSettings);
    const auto out = written(rs);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_DOUBLE_EQ(area(*out[0]), 100);
    EXPECT_DOUBLE_EQ(area(*out[1]), 200);
}

TEST(SubtractRings, ASquareOnTheRingsVerticesIsCutOut) {
    // A 10 x 10 square on the south-west corner of a 20 x 20 ring that holds
    // the square's outer vertices.
    const TArrPoly outer = object({{0, 0}, {0, 20}, {20, 20}, {20, 0}, {10, 0}, {0, 0}}, 1);
    const TArrPoly cut = object({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, 1);
    std::vector<TCalcPoly> rs = rings({outer, cut});
    SubtractRings(rs, kSettings);
    const auto out = written(rs);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(area(*out[0]), 300, 1e-4);
}

// ---- buffers, intersections, points on a line ----

TEST(Buffers, LineRunningEastWidthOne) {
    const PointList out = LineBuffer({{0, 0, 1}, {0, 10, 2}}, 1);
    const PointList expected{{1, 0, 1}, {1, 10, 2}, {-1, 10, 2}, {-1, 0, 1}, {1, 0, 1}};
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_NEAR(out[i].X, expected[i].X, 1e-9) << i;
        EXPECT_NEAR(out[i].Y, expected[i].Y, 1e-9) << i;
        EXPECT_EQ(out[i].H, expected[i].H) << i;
    }
}

TEST(Buffers, ClockwiseSquareGrowsAndCounterClockwiseShrinks) {
    // Clockwise on the map: south-west, north-west, north-east, south-east.
    const PointList cw = rect(0, 0, 10, 10);
    const PointList grown = PolygonBuffer(cw, 1);
    ASSERT_EQ(grown.size(), 5u);
    EXPECT_NEAR(shoelace(grown), 144, 1e-9);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(std::hypot(grown[i].X - cw[i].X, grown[i].Y - cw[i].Y), std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(grown[4].X, grown[0].X, 1e-9);
    const PointList ccw(cw.rbegin(), cw.rend());
    EXPECT_NEAR(shoelace(PolygonBuffer(ccw, 1)), 64, 1e-9);
}

TEST(Buffers, RepeatsAndStraightVerticesAreSkipped) {
    // A repeated vertex is dropped; the straight one in the middle gives its
    // perpendicular point.
    const PointList out = LineBuffer({{0, 0, 0}, {0, 0, 0}, {0, 5, 0}, {0, 10, 0}}, 2);
    ASSERT_EQ(out.size(), 7u);
    EXPECT_NEAR(out[1].X, 2, 1e-9);
    EXPECT_NEAR(out[1].Y, 5, 1e-9);
    // A spike (both neighbours in one direction) gets no point.
    const PointList spike = PolygonBuffer({{0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {10, 0, 0}}, 1);
    for (const OpPoint& p : spike)
        EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
    EXPECT_TRUE(LineBuffer({{1, 1, 0}}, 1).empty());
}

TEST(Buffers, PointCirclesStartNorthEastForFour) {
    const std::vector<PointList> circles = PointBuffers({{0, 0, 3}, {10, 0, 4}}, 2, 4);
    ASSERT_EQ(circles.size(), 2u);
    const PointList& c = circles[0];
    ASSERT_EQ(c.size(), 5u);
    EXPECT_NEAR(c[0].X, std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(c[0].Y, std::sqrt(2.0), 1e-9);
    EXPECT_EQ(c[0].H, 3);
    EXPECT_EQ(c[4].X, c[0].X);
    // A closed ring's repeated last point gets no circle of its own.
    EXPECT_EQ(PointBuffers(rect(0, 0, 10, 10), 1, 6).size(), 4u);
    EXPECT_EQ(PointBuffers(rect(0, 0, 10, 10), 1, 6)[0].size(), 7u);
    EXPECT_TRUE(PointBuffers({{0, 0, 0}}, 0, 4).empty());
    EXPECT_TRUE(PointBuffers({{0, 0, 0}}, 1, 0).empty());
}

TEST(Intersections, CrossingsOfLinesAndLoops) {
    const PointList a{{0, 0, 0}, {10, 10, 0}};
    const PointList b{{0, 10, 0}, {10, 0, 0}};
    const PointList one = IntersectionPoints({a, b}, kSettings);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0].X, 5, 1e-9);
    EXPECT_NEAR(one[0].Y, 5, 1e-9);
    // A line crossing itself.
    const PointList loop{{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}};
    const PointList self = IntersectionPoints({loop}, kSettings);
    ASSERT_EQ(self.size(), 1u);
    EXPECT_NEAR(self[0].Y, 5, 1e-9);
    // Touching at a shared end is no crossing.
    EXPECT_TRUE(IntersectionPoints({{{0, 0, 0}, {5, 5, 0}}, {{5, 5, 0}, {0, 10, 0}}}, kSettings).empty());
}

TEST(PointsOnLine, SpacingCarriesOverTheVertices) {
    auto lengths = [](const PointList& l) {
        std::vector<double> out{0};
        for (size_t k = 1; k < l.size(); ++k)
            out.push_back(std::hypot(l[k].X - l[k - 1].X, l[k].Y - l[k - 1].Y));
        return out;
    };
    const PointList straight{{0, 0, 0}, {0, 25, 10}};
    const PointList a = PointsOnLine(straight, lengths(straight), 10);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_NEAR(a[0].Y, 10, 1e-9);
    EXPECT_NEAR(a[1].Y, 20, 1e-9);
    EXPECT_NEAR(a[0].H, 4, 1e-9);
    const PointList bent{{0, 0, 0}, {6, 0, 0}, {6, 6, 0}};
    const PointList b = PointsOnLine(bent, lengths(bent), 5);
    ASSERT_EQ(b.size(), 2u);
    // Directions along an axis are exact.
    EXPECT_NEAR(b[0].X, 5, 1e-12);
    EXPECT_NEAR(b[0].Y, 0, 1e-12);
    EXPECT_NEAR(b[1].X, 6, 1e-12);
    EXPECT_NEAR(b[1].Y, 4, 1e-12);
    const PointList tenths{{0, 0, 0}, {0, 0.3, 0}};
    EXPECT_EQ(PointsOnLine(tenths, lengths(tenths), 0.1).size(), 3u);
    EXPECT_TRUE(PointsOnLine(straight, lengths(straight), 0).empty());
}

TEST(Buffers, SeededRandomLinesGiveFinitePoints) {
    std::mt19937 rng(124);
    std::uniform_real_distribution<double> u(-50, 50);
    for (int c = 0; c < 200; ++c) {
        PointList line;
        for (int i = 0, n = 1 + int(rng() % 8); i < n; ++i) {
            line.push_back({u(rng), u(rng), u(rng)});
            if (rng() % 4 == 0)
                line.push_back(line.back()); // repeats and spikes
            if (rng() % 6 == 0 && line.size() > 1)
                line.push_back(line[line.size() - 2]);
        }
        const double w = std::fabs(u(rng)) / 10 + 0.01;
        std::vector<PointList> all{LineBuffer(line, w), PolygonBuffer(line, w),
                                   IntersectionPoints({line}, kSettings)};
        for (const PointList& c2 : PointBuffers(line, w, 1 + int(rng() % 12)))
            all.push_back(c2);
        for (const PointList& pts : all)
            for (const OpPoint& p : pts)
                ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.H));
    }
}

TEST(MergeRings, SeededRandomRingsGiveFinitePoints) {
    // Rings on a coarse grid, so that many of them share vertices.
    std::mt19937 rng(123);
    for (int c = 0; c < 300; ++c) {
        std::vector<TArrPoly> objects;
        int key = 1;
        for (int k = 0, n = 2 + int(rng() % 4); k < n; ++k) {
            std::vector<std::pair<double, double>> en;
            for (int i = 0, m = 2 + int(rng() % 6); i < m; ++i)
                en.push_back({double(rng() % 5) * 10, double(rng() % 5) * 10});
            en.push_back(en.front());
            objects.push_back(object(en, key));
            key += 20;
        }
        for (bool subtract : {false, true}) {
            std::vector<TCalcPoly> rs = rings(objects);
            if (subtract)
                SubtractRings(rs, kSettings);
            else
                MergeRings(rs, kSettings);
            for (const TCalcPoly* r : written(rs))
                for (const auto& p : r->Points)
                    ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.H));
        }
    }
}
