#include "common/MapFunctions.h"

#include <gtest/gtest.h>

using namespace MapFunctions;

TEST(Clip, RegionCode) {
    struct Case {
        double x, y;
        int code;
    } cases[] = {
        {50, 25, 5},  {0, 0, 5},   {100, 50, 5}, {0, 25, 5},  {-1, 51, 1}, {50, 51, 2},
        {101, 51, 3}, {-1, 25, 4}, {101, 25, 6}, {-1, -1, 7}, {50, -1, 8}, {101, -1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(RegionCode(0, 0, 100, 50, c.x, c.y), c.code);
    }
}

TEST(Clip, IntersectLinesModes) {
    TCrossResult r;
    // Crossing inside both segments.
    for (int mode : {0, 1, 2, 3}) {
        IntersectLines(mode, r, 0, 0, 10, 10, 0, 10, 10, 0);
        EXPECT_EQ(r.Status, 1) << mode;
        EXPECT_NEAR(r.X, 5, 1e-9);
        EXPECT_NEAR(r.Y, 5, 1e-9);
    }
    // Lines crossing beyond the end of B.
    const int beyondB[] = {1, 0, 0, 1};
    for (int mode : {0, 1, 2, 3}) {
        IntersectLines(mode, r, 0, 0, 10, 10, 0, 10, 4, 6);
        EXPECT_EQ(r.Status, beyondB[mode]) << mode;
        EXPECT_NEAR(r.X, 5, 1e-9); // the point is given in every case
    }
    // Lines crossing beyond the end of A: no mode accepts.
    for (int mode : {0, 1, 2, 3, 7}) {
        IntersectLines(mode, r, 0, 0, 2, 2, 0, 10, 10, 0);
        EXPECT_EQ(r.Status, 0) << mode;
    }
    IntersectLines(7, r, 0, 0, 10, 10, 0, 10, 10, 0);
    EXPECT_EQ(r.Status, 0); // unknown mode
}

TEST(Clip, IntersectionAtTheSecondEndOfA) {
    TCrossResult r;
    // A vertical B at X = 10 meets A (0, 0)-(10, 10) exactly at its end.
    IntersectLines(0, r, 0, 0, 10, 10, 10, 0, 10, 20);
    ASSERT_EQ(r.X, 10);
    ASSERT_EQ(r.Y, 10);
    EXPECT_EQ(r.Status, 0);
    IntersectLines(1, r, 0, 0, 10, 10, 10, 0, 10, 20);
    EXPECT_EQ(r.Status, 0);
    IntersectLines(2, r, 0, 0, 10, 10, 10, 0, 10, 20);
    EXPECT_EQ(r.Status, 1);
}

TEST(Clip, ParallelLinesGiveTheFirstPoint) {
    TCrossResult r;
    IntersectLines(3, r, 1, 1, 11, 11, 1, 3, 11, 13);
    EXPECT_EQ(r.X, 1);
    EXPECT_EQ(r.Y, 1);
    EXPECT_EQ(r.Status, 1); // P1 lies within A
    IntersectLines(2, r, 1, 1, 11, 11, 1, 3, 11, 13);
    EXPECT_EQ(r.Status, 0);
    // A zero-length A against a horizontal B does not divide by zero.
    IntersectLines(3, r, 4, 4, 4, 4, 0, 1, 10, 1);
    EXPECT_EQ(r.X, 4);
    EXPECT_EQ(r.Y, 4);
}

TEST(Clip, ClipSegment) {
    TClipResult r;
    // Through the rectangle from left to right.
    ClipSegment(r, 0, 0, 100, 50, -10, 20, 110, 20);
    EXPECT_TRUE(r.Visible);
    EXPECT_EQ(r.Count, 2);
    EXPECT_NEAR(r.X1, 0, 1e-2);
    EXPECT_NEAR(r.Y1, 20, 1e-9);
    EXPECT_NEAR(r.X2, 100, 1e-2);
    EXPECT_NEAR(r.Y2, 20, 1e-9);
    // From inside to outside: the inner end, then the crossing.
    ClipSegment(r, 0, 0, 100, 50, 50, 20, 150, 20);
    EXPECT_TRUE(r.Visible);
    EXPECT_EQ(r.Count, 1);
    EXPECT_EQ(r.X1, 50);
    EXPECT_EQ(r.Y1, 20);
    EXPECT_NEAR(r.X2, 100, 1e-2);
    // From outside to inside: the crossing, then the inner end.
    ClipSegment(r, 0, 0, 100, 50, 20, 80, 20, 30);
    EXPECT_TRUE(r.Visible);
    EXPECT_EQ(r.Count, 1);
    EXPECT_NEAR(r.X1, 20, 1e-2);
    EXPECT_NEAR(r.Y1, 50, 1e-2);
    EXPECT_EQ(r.X2, 20);
    EXPECT_EQ(r.Y2, 30);
    // Wholly inside, the boundary included.
    ClipSegment(r, 0, 0, 100, 50, 0, 0, 100, 50);
    EXPECT_TRUE(r.Visible);
    EXPECT_EQ(r.Count, 0);
    EXPECT_EQ(r.X2, 100);
    // Wholly outside.
    ClipSegment(r, 0, 0, 100, 50, -10, 60, 110, 60);
    EXPECT_FALSE(r.Visible);
    EXPECT_EQ(r.Count, 0);
}

// A segment through a corner from outside to outside crosses two sides at
// that point: both ends of the visible part lie on the corner (within the
// clipping's tolerance), never an unset second point.
TEST(Clip, SegmentThroughACornerCountsTwoSides) {
    struct Case {
        double x1, y1, x2, y2;
        double cx, cy; // the corner
    } cases[] = {
        {90, 60, 110, 40, 100, 50}, {110, 40, 90, 60, 100, 50}, {50, 75, 150, 25, 100, 50},
        {90, -10, 110, 10, 100, 0}, {110, 10, 90, -10, 100, 0}, {-10, 10, 10, -10, 0, 0},
        {-10, 40, 10, 60, 0, 50},   {10, 60, -10, 40, 0, 50},   {-1, 49, 1, 51, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        TClipResult r;
        r.X2 = r.Y2 = -999;
        ClipSegment(r, 0, 0, 100, 50, c.x1, c.y1, c.x2, c.y2);
        EXPECT_TRUE(r.Visible);
        EXPECT_EQ(r.Count, 2);
        EXPECT_NEAR(r.X1, c.cx, 1e-2);
        EXPECT_NEAR(r.Y1, c.cy, 1e-2);
        EXPECT_NEAR(r.X2, c.cx, 1e-2);
        EXPECT_NEAR(r.Y2, c.cy, 1e-2);
        EXPECT_TRUE(SegmentTouchesRect(0, 0, 100, 50, c.x1, c.y1, c.x2, c.y2));
    }
    // Through a corner into the rectangle: the corner, then the inner end.
    TClipResult r;
    ClipSegment(r, 0, 0, 100, 50, 110, 60, 90, 40);
    EXPECT_TRUE(r.Visible);
    EXPECT_NEAR(r.X1, 100, 1e-2);
    EXPECT_NEAR(r.Y1, 50, 1e-2);
    EXPECT_EQ(r.X2, 90);
    EXPECT_EQ(r.Y2, 40);
    // Passing just outside a corner touches nothing.
    ClipSegment(r, 0, 0, 100, 50, 90, 61, 111, 40);
    EXPECT_FALSE(r.Visible);
    EXPECT_EQ(r.Count, 0);
    EXPECT_FALSE(SegmentTouchesRect(0, 0, 100, 50, 90, 61, 111, 40));
}

TEST(Clip, SegmentTouchesRect) {
    EXPECT_TRUE(SegmentTouchesRect(0, 0, 100, 50, 50, 20, 500, 500));  // an end inside
    EXPECT_TRUE(SegmentTouchesRect(0, 0, 100, 50, 500, 500, 100, 50)); // the other end on the corner
    EXPECT_TRUE(SegmentTouchesRect(0, 0, 100, 50, -10, 20, 110, 20));  // through
    EXPECT_TRUE(SegmentTouchesRect(0, 0, 100, 50, 50, -10, 50, 60));
    EXPECT_FALSE(SegmentTouchesRect(0, 0, 100, 50, -10, 60, 110, 60));
    EXPECT_FALSE(SegmentTouchesRect(0, 0, 100, 50, 200, 0, 200, 50));
}

TEST(Clip, MakeMapPoint) {
    const TMapXYZ p = MakeMapPoint(1, 2, 0);
    EXPECT_EQ(p.X, 1);
    EXPECT_EQ(p.Y, 2);
    EXPECT_EQ(p.Z, 0);
}
