/*
 * Pins the segment crossing, the segment and rectangle test and the renumbering of ring points
 * with small figures that can be worked by hand. For a crossing, Result or Touches gives the
 * verdict and Stored tells whether Point was filled in; the two can differ, so the tables read
 * Point only after Stored. Coordinates are compared exactly.
 */
#include "geometry/SegmentTools.h"

#include <gtest/gtest.h>

using namespace Geometry;

namespace {
// B's heights are fixed at 0 and the settings are the defaults, so a test of other decimals has to
// call IntersectSegments itself.
SegmentCrossing cross(int mode, double x1, double y1, double h1, double x2, double y2, double h2, double x3,
                      double y3, double x4, double y4) {
    return IntersectSegments(mode, x1, y1, h1, x2, y2, h2, x3, y3, 0, x4, y4, 0, {});
}
} // namespace

// Modes 0 and 1 leave out A's end point, modes 2 and 3 take it in. Modes 1 and 2 also want the
// point on B, while 0 and 3 treat B as an endless line. Mode 3 stores the point even when it lies
// off A and Result is 0; mode 4 reports and stores nothing.
TEST(IntersectSegments, AllModes) {
    struct Case {
        const char* name;
        double a[4], b[4];
        int result[5];  // modes 0..4
        bool stored[5]; // whether the crossing point is stored
        double x, y;
    } cases[] = {
        {"crossing inside both", {0, 0, 10, 0}, {5, -5, 5, 5}, {1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}, 5, 0},
        {"A ends on B", {0, 0, 5, 0}, {5, -5, 5, 5}, {0, 0, 1, 1, 0}, {0, 0, 1, 1, 0}, 5, 0},
        {"beyond the end of B", {0, 0, 10, 0}, {5, 1, 5, 5}, {1, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, 5, 0},
        {"beyond the end of A", {0, 0, 4, 0}, {5, -5, 5, 5}, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, 5, 0},
        {"A starts on B", {5, 0, 15, 0}, {5, -5, 5, 5}, {1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}, 5, 0},
        {"oblique",
         {5400000, 1300000, 5400010, 1300010},
         {5400000, 1300010, 5400010, 1300000},
         {1, 1, 1, 1, 0},
         {1, 1, 1, 1, 0},
         5400005,
         1300005},
        // Both of no length: P is B's X with A's Y, on A only when the X agree.
        {"both points, apart", {0, 0, 0, 0}, {5, 5, 5, 5}, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, 5, 0},
        {"both points, X apart", {2, 7, 2, 7}, {6, 7, 6, 7}, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, 6, 7},
        {"both points, one X", {3, 3, 3, 3}, {3, 8, 3, 8}, {0, 0, 0, 1, 0}, {0, 0, 0, 1, 0}, 3, 3},
        {"both on one spot", {3, 3, 3, 3}, {3, 3, 3, 3}, {0, 0, 1, 1, 0}, {0, 0, 1, 1, 0}, 3, 3},
    };
    for (const Case& c : cases) {
        for (int mode = 0; mode < 5; ++mode) {
            SCOPED_TRACE(testing::Message() << c.name << ", mode " << mode);
            const SegmentCrossing r =
                cross(mode, c.a[0], c.a[1], 0, c.a[2], c.a[3], 0, c.b[0], c.b[1], c.b[2], c.b[3]);
            EXPECT_EQ(r.Result, c.result[mode]);
            EXPECT_EQ(r.Stored, c.stored[mode]);
            if (r.Stored) {
                EXPECT_EQ(r.Point.X, c.x);
                EXPECT_EQ(r.Point.Y, c.y);
                EXPECT_EQ(r.Point.H, 0);
            }
        }
    }
}

TEST(IntersectSegments, HeightRunsAlongA) {
    // The height follows the share of A covered: halfway from 100 to 110 gives 105, a quarter
    // gives 102.5.
    SegmentCrossing r = cross(2, 0, 0, 100, 10, 0, 110, 5, -5, 5, 5);
    EXPECT_EQ(r.Point.H, 105);
    r = cross(2, 0, 0, 100, 10, 0, 110, 2.5, -5, 2.5, 5);
    EXPECT_EQ(r.Point.H, 102.5);
    // A height of 0 at A's start is a real height, not a missing one, so halfway to 7 gives 3.5.
    r = cross(2, 0, 0, 0, 10, 0, 7, 5, -5, 5, 5);
    EXPECT_EQ(r.Point.H, 3.5);
    // A of zero length: no division, the height is 0.
    r = cross(3, 3, 3, 100, 3, 3, 110, 3, -5, 3, 5);
    EXPECT_EQ(r.Point.H, 0);
}

TEST(IntersectSegments, ZeroLengthBGivesThePointOfAAtItsX) {
    // B's own Y of 7 plays no part: A climbs 20 over 10, so at X 3 the point has Y 6. It lies on
    // A, which is enough for mode 3.
    const SegmentCrossing r = cross(3, 0, 0, 0, 10, 20, 0, 3, 7, 3, 7);
    EXPECT_EQ(r.Result, 1);
    EXPECT_EQ(r.Point.X, 3);
    EXPECT_EQ(r.Point.Y, 6);
}

TEST(IntersectSegments, ParallelLinesFallOnP1) {
    // In mode 3 a Result of 1 doesn't prove that the lines meet: the fallback point is A's start,
    // which lies on A.
    const SegmentCrossing r = cross(3, 1, 1, 0, 11, 11, 0, 1, 3, 11, 13);
    EXPECT_EQ(r.Result, 1);
    EXPECT_EQ(r.Point.X, 1);
    EXPECT_EQ(r.Point.Y, 1);
}

TEST(IntersectSegments, CrossingRoundedByTheCoordinateClass) {
    PrecisionSettings s;
    s.Decimals[Coordinates] = 1;
    const SegmentCrossing r = IntersectSegments(2, 0, 0, 0, 10, 0, 0, 3.33, -5, 0, 3.33, 5, 0, s);
    EXPECT_EQ(r.Point.X, 3.3);
}

// An end inside the rectangle or on its edge touches without storing a point. A segment passing
// right through stores one of its two edge points: (0, 5) here, not (10, 5).
TEST(SegmentCrossesRect, EndsEdgesAndCorner) {
    struct Case {
        const char* name;
        double seg[4];
        bool touches, stored;
        double x, y;
    } cases[] = {
        {"inside", {2, 2, 8, 8}, true, false, 0, 0},
        {"one end inside", {5, 5, 50, 50}, true, false, 0, 0},
        {"end on the boundary", {10, 5, 50, 5}, true, false, 0, 0},
        {"through", {-5, 5, 15, 5}, true, true, 0, 5},
        {"through top to bottom", {5, 15, 5, -5}, true, true, 5, 10},
        {"through the corner (XMin, YMax)", {-5, 5, 5, 15}, true, true, 0, 10},
        {"outside", {-5, 20, 15, 20}, false, false, 0, 0},
        {"beside", {12, -5, 12, 15}, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RectCrossing r = SegmentCrossesRect(0, 0, 10, 10, c.seg[0], c.seg[1], c.seg[2], c.seg[3], {});
        EXPECT_EQ(r.Touches, c.touches);
        EXPECT_EQ(r.Stored, c.stored);
        if (r.Stored) {
            EXPECT_EQ(r.Point.X, c.x);
            EXPECT_EQ(r.Point.Y, c.y);
        }
    }
}

TEST(RenumberPoints, ClosesRingsAndRenumbers) {
    // Numbers 7, 9, 12, 7' (on the first), 20, 21, 22, 20' (on the fifth).
    const std::vector<RenumberPoint> rows = {{1, 1}, {2, 1}, {2, 2}, {1, 1}, {5, 5}, {6, 5}, {6, 6}, {5, 5}};
    // A closing point takes its ring's first number again and the next ring counts on, so the
    // second ring starts at 4 and not 5. SortNumbers run straight through, which keeps the two
    // points numbered 1 apart.
    const Renumbering r = RenumberPoints(rows);
    EXPECT_EQ(r.Numbers, (std::vector<double>{1, 2, 3, 1, 4, 5, 6, 4}));
    EXPECT_EQ(r.SortNumbers, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(RenumberPoints, EdgeCases) {
    EXPECT_TRUE(RenumberPoints({}).Numbers.empty());
    EXPECT_EQ(RenumberPoints({{1, 1}}).Numbers, (std::vector<double>{1}));
    // A point on the first point at once closes a ring of one; the next begins a new ring.
    EXPECT_EQ(RenumberPoints({{1, 1}, {1, 1}, {3, 3}, {4, 4}, {3, 3}}).Numbers,
              (std::vector<double>{1, 1, 2, 3, 2}));
    // Only an exact match closes: a point a micrometre off does not.
    EXPECT_EQ(RenumberPoints({{1, 1}, {2, 2}, {1.000001, 1}}).Numbers, (std::vector<double>{1, 2, 3}));
}
