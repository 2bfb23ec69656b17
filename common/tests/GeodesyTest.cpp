#include "common/MapFunctions.h"
#include "common/VlmFunctions.h"
#include "platform/VlmError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace VlmFunctions;

namespace {
constexpr double kPi = std::numbers::pi;
double rad(double deg) {
    return deg * kPi / 180;
}
} // namespace

TEST(Geodesy, DirectionAngleByQuadrant) {
    struct Case {
        double x2, y2, expected;
    } cases[] = {
        {0, 5, 90}, {0, -5, 270}, {-5, 0, 180}, {5, -5, 315},  {0, 0, 90},
        {5, 0, 0},  {5, 5, 45},   {-5, 5, 135}, {-5, -5, 225},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x2 << "," << c.y2);
        EXPECT_NEAR(DirectionAngle(0, 0, c.x2, c.y2), c.expected, 1e-12);
        EXPECT_NEAR(MapFunctions::DirectionAngleRad(0, 0, c.x2, c.y2), rad(c.expected), 1e-12);
    }
}

// The direction routines against atan2 at real coordinates: sides along the
// axes, of every length from a millimetre to a kilometre, have their exact
// directions; a side of zero length gives a defined 0, never NaN.
TEST(Geodesy, DirectionsOnTheAxesAreExact) {
    const double x0 = 5432109.876, y0 = 1309876.543;
    for (double length : {0.001, 0.01, 10.0, 50.0, 1000.0})
        for (double axis : {0.0, 90.0, 180.0, 270.0}) {
            SCOPED_TRACE(QStringLiteral("%1 m at %2").arg(length).arg(axis).toStdString());
            const double x = axis == 0 ? x0 + length : axis == 180 ? x0 - length : x0;
            const double y = axis == 90 ? y0 + length : axis == 270 ? y0 - length : y0;
            EXPECT_EQ(DirectionPlusAngle(x0, y0, 0, x, y, 0, 0), axis);
            EXPECT_EQ(DirectionPlusAngle(x0, y0, 0, x, y, 0, 12.5), axis + 12.5);
            EXPECT_EQ(DirectionAngle(x0, y0, x, y), axis);
            TCalcPoint r;
            PointFromLine(r, x0, y0, 0, x, y, 0, 90, 20);
            EXPECT_NEAR(r.X, x0 + 20 * std::cos(rad(axis + 90)), 1e-9);
            EXPECT_NEAR(r.Y, y0 + 20 * std::sin(rad(axis + 90)), 1e-9);
            // A right angle at the far end, turned either way.
            const double ax = x + (y - y0), ay = y - (x - x0);
            const double bx = x - (y - y0), by = y + (x - x0);
            EXPECT_EQ(std::fabs(AngleBetweenLines(ax, ay, x, y, x0, y0, x, y)), 90);
            EXPECT_EQ(std::fabs(AngleBetweenLines(bx, by, x, y, x0, y0, x, y)), 90);
        }
    // Off the axes: as atan2 gives it.
    for (double deg = 0.5; deg < 360; deg += 7.25) {
        const double x = x0 + 30 * std::cos(rad(deg)), y = y0 + 30 * std::sin(rad(deg));
        const double want = std::fmod(std::atan2(y - y0, x - x0) * 180 / kPi + 360, 360);
        EXPECT_NEAR(DirectionPlusAngle(x0, y0, 0, x, y, 0, 0), want, 1e-9) << deg;
    }
    // A side of zero length has no direction: 0, and the angle it makes is
    // a number.
    EXPECT_EQ(DirectionPlusAngle(x0, y0, 0, x0, y0, 0, 0), 0);
    EXPECT_EQ(DirectionPlusAngle(x0, y0, 0, x0, y0, 0, 30), 30);
    EXPECT_TRUE(std::isfinite(AngleBetweenLines(x0, y0, x0, y0, x0 + 1, y0, x0, y0)));
    TCalcPoint r;
    PointFromLine(r, x0, y0, 0, x0, y0, 0, 0, 5);
    EXPECT_NEAR(r.X, x0 + 5, 1e-9);
    EXPECT_NEAR(r.Y, y0, 1e-9);
    // Not wrapped.
    EXPECT_NEAR(DirectionPlusAngle(0, 0, 0, 5, -5, 0, 100), 415, 1e-9);
}

TEST(Geodesy, PolarPointReducesTheAngleOnce) {
    TCalcPoint r;
    PolarPoint(r, 100, 200, 7, 350, 20, 10);
    EXPECT_EQ(r.Status, 1);
    EXPECT_NEAR(r.X, 100 + 10 * std::cos(rad(10)), 1e-9);
    EXPECT_NEAR(r.Y, 200 + 10 * std::sin(rad(10)), 1e-9);
    EXPECT_EQ(r.H, 7);
    PolarPoint(r, 0, 0, 0, 10, -30, 1); // -20 becomes 340
    EXPECT_NEAR(r.Y, std::sin(rad(340)), 1e-12);
}

TEST(Geodesy, PointFromLineHeightGrowsFromTheFirstPointAndIsClamped) {
    // P1P2 is 50 m long and rises from 100 to 110.
    struct Case {
        double dist, h;
    } cases[] = {{25, 105}, {10, 102}, {50, 110}, {75, 110}, {0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dist);
        TCalcPoint r;
        PointFromLine(r, 5000000, 1300000, 100, 5000030, 1300040, 110, 0, c.dist);
        EXPECT_EQ(r.Status, 1);
        EXPECT_NEAR(r.X, 5000000 + c.dist * 0.6, 1e-6);
        EXPECT_NEAR(r.Y, 1300000 + c.dist * 0.8, 1e-6);
        EXPECT_NEAR(r.H, c.h, 1e-6);
    }
    // A falling line clamps at its lower end.
    TCalcPoint r;
    PointFromLine(r, 5000000, 1300000, 110, 5000030, 1300040, 100, 0, 80);
    EXPECT_NEAR(r.H, 100, 1e-9);
    // Coinciding points: no slope, the height stays H1.
    PointFromLine(r, 10, 10, 3, 10, 10, 9, 90, 5);
    EXPECT_EQ(r.H, 3);
}

TEST(Geodesy, PointAlongLine) {
    TMapPoint p;
    p.Number = 7;
    p.Name = "A";
    p.Code = "kept";
    p.Extra = 42;
    PointAlongLine(p, 5000000, 1300000, 100, 5000030, 1300040, 110, 0, 0); // Dist 0: |P1P2|
    EXPECT_EQ(p.Number, 1);
    EXPECT_EQ(p.Name, "1");
    EXPECT_EQ(p.Code, "kept");
    EXPECT_EQ(p.Extra, 0);
    EXPECT_NEAR(p.X, 5000030, 1e-6);
    EXPECT_NEAR(p.Y, 1300040, 1e-6);
    EXPECT_NEAR(p.H, 110, 1e-9);

    PointAlongLine(p, 5000000, 1300000, 100, 5000030, 1300040, 110, 0, 20);
    EXPECT_NEAR(p.H, 104, 1e-6);

    // Equal points take the direction 180.
    PointAlongLine(p, 100, 200, 0, 100, 200, 0, 0, 10);
    EXPECT_NEAR(p.X, 90, 1e-9);
    EXPECT_NEAR(p.Y, 200, 1e-9);
    PointAlongLine(p, 100, 200, 0, 100, 200, 0, 90, 10);
    EXPECT_NEAR(p.X, 100, 1e-9);
    EXPECT_NEAR(p.Y, 190, 1e-9);
}

TEST(Geodesy, MoveRotatePoint) {
    TMapPoint p;
    p.H = 55;
    // Same X: the true direction 90 is used, turned by 90 to 180.
    MoveRotatePoint(p, 100, 100, 0, 100, 110, 0, 0, 0, 0, 90);
    EXPECT_NEAR(p.X, 90, 1e-9);
    EXPECT_NEAR(p.Y, 100, 1e-9);
    EXPECT_EQ(p.H, 55); // left as it was
    // Direction 270 turned by 90 is 360.
    MoveRotatePoint(p, 100, 100, 0, 100, 90, 0, 0, 0, 0, 90);
    EXPECT_NEAR(p.X, 110, 1e-9);
    EXPECT_NEAR(p.Y, 100, 1e-9);
    // The base moves in X; a zero new Y keeps that axis.
    MoveRotatePoint(p, 100, 100, 0, 100, 110, 0, 300, 0, 0, 0);
    EXPECT_NEAR(p.X, 300, 1e-9);
    EXPECT_NEAR(p.Y, 110, 1e-9);
    // Coinciding points are shifted only, heights included.
    MoveRotatePoint(p, 100, 100, 10, 100, 100, 12, 150, 160, 20, 45);
    EXPECT_EQ(p.X, 150);
    EXPECT_EQ(p.Y, 160);
    EXPECT_EQ(p.H, 22);
}

TEST(Geodesy, LineSlopeAngle) {
    EXPECT_NEAR(LineSlopeAngle(0, 0, 10, 10), kPi / 4, 1e-15);
    EXPECT_NEAR(LineSlopeAngle(0, 0, 10, 0), std::atan(-0.00001 / 10), 1e-18);
    EXPECT_NEAR(LineSlopeAngle(0, 0, 0, 10), std::atan(10 / -0.00001), 1e-15);
    EXPECT_EQ(LineSlopeAngle(3, 4, 3, 4), 0);
    // A difference below the fifth decimal counts as none.
    EXPECT_NEAR(LineSlopeAngle(0, 0, 0.000001, 10), std::atan(10 / (0.000001 - 0.00001)), 1e-12);
}

TEST(Geodesy, AngleBetweenLinesBothVariants) {
    // A right corner at (1020, 2000) between the next point (1020, 2020)
    // and the previous point (1000, 2000).
    EXPECT_DOUBLE_EQ(AngleBetweenLines(1020, 2020, 1020, 2000, 1000, 2000, 1020, 2000), 90);
    EXPECT_DOUBLE_EQ(MapFunctions::AngleBetweenLines(1020, 2020, 1020, 2000, 1000, 2000, 1020, 2000), 90);
    // Opposite turn.
    EXPECT_DOUBLE_EQ(AngleBetweenLines(1000, 2000, 1020, 2000, 1020, 2020, 1020, 2000), -90);
    EXPECT_DOUBLE_EQ(MapFunctions::AngleBetweenLines(1000, 2000, 1020, 2000, 1020, 2020, 1020, 2000), -90);
    // Equal points: the direction 0 in both variants.
    EXPECT_DOUBLE_EQ(AngleBetweenLines(5, 5, 5, 5, 10, 1, 20, 1), 0);
    EXPECT_DOUBLE_EQ(MapFunctions::AngleBetweenLines(5, 5, 5, 5, 10, 1, 20, 1), 0);
}

// Lines from the origin are lines like any other: the corner at a point
// whose neighbour or whose own place is (0, 0) (a local grid's first
// point), against atan2.
TEST(Geodesy, AngleBetweenLinesAtTheOrigin) {
    // The clockwise turn from the direction P1 -> P2 to the direction
    // P4 -> P3, less 180, in -180 .. 180.
    auto oracle = [](double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
        const double a = std::atan2(y2 - y1, x2 - x1), c = std::atan2(y3 - y4, x3 - x4);
        return std::fmod((c - a) * 180 / kPi + 720, 360) - 180;
    };
    const struct {
        const char* what;
        double p[8];
        double angle;
    } cases[] = {
        {"right corner, the previous point at the origin", {20, 20, 0, 20, 0, 0, 0, 20}, -90},
        {"right corner, the next point at the origin", {0, 0, 0, 20, 20, 20, 0, 20}, 90},
        {"right corner at the origin", {20, 0, 0, 0, 0, 20, 0, 0}, 90},
        {"from the origin at 30 degrees",
         {0, 0, 10, 5.7735026918962573, 10, 20, 10, 5.7735026918962573},
         -120},
        {"both lines from the origin", {0, 0, 0, 50, 0, 0, 30, 0}, -90},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const double got = AngleBetweenLines(k.p[0], k.p[1], k.p[2], k.p[3], k.p[4], k.p[5], k.p[6], k.p[7]);
        EXPECT_NEAR(got, k.angle, 1e-9);
        EXPECT_NEAR(got, oracle(k.p[0], k.p[1], k.p[2], k.p[3], k.p[4], k.p[5], k.p[6], k.p[7]), 1e-9);
        // Moved off the origin, the same corner.
        EXPECT_NEAR(AngleBetweenLines(k.p[0] + 500, k.p[1] + 700, k.p[2] + 500, k.p[3] + 700, k.p[4] + 500,
                                      k.p[5] + 700, k.p[6] + 500, k.p[7] + 700),
                    k.angle, 1e-9);
    }
}

TEST(Geodesy, VertexAngle) {
    // P1 north of P2, P3 east of P2.
    EXPECT_NEAR(double(VertexAngle(10, 0, 0, 0, 0, 10)), 270, 1e-12);
    EXPECT_NEAR(double(VertexAngle(0, 10, 0, 0, 10, 0)), 90, 1e-12);
    EXPECT_NEAR(double(VertexAngle(10, 0, 0, 0, -10, 0)), 180, 1e-12);
    EXPECT_NEAR(double(VertexAngle(0, 0, 0, 0, 0, 10)), 270, 1e-12); // P1 = P2: direction 0
}

TEST(Geodesy, PointOnSegmentTests) {
    EXPECT_FALSE(IsPointOnSegment(0, 0, 10, 0, 0, 0)); // an end
    EXPECT_FALSE(IsPointOnSegment(0, 0, 10, 0, 10, 0));
    EXPECT_TRUE(IsPointOnSegment(0, 0, 10, 0, 5, 0));
    EXPECT_TRUE(IsPointOnSegment(0, 0, 10, 0, 5, 0.001)); // within the cosine tolerance
    EXPECT_FALSE(IsPointOnSegment(0, 0, 10, 0, 5, 0.1));  // off the line
    EXPECT_FALSE(IsPointOnSegment(0, 0, 10, 0, 15, 0));   // beyond an end
    EXPECT_TRUE(MapFunctions::PointOnSegment(0, 0, 10, 0, 5, 0, 1e-9));
    EXPECT_FALSE(MapFunctions::PointOnSegment(0, 0, 10, 0, 5, 1, 0.1));
    EXPECT_FALSE(MapFunctions::PointOnSegment(0, 0, 10, 0, 5, 0, 0)); // strictly below Tol
    EXPECT_TRUE(MapFunctions::PointsWithin(1, 1, 1.5, 0.5, 0.5, 0.5));
    EXPECT_FALSE(MapFunctions::PointsWithin(1, 1, 1.5, 0.4, 0.5, 0.5));
}

TEST(Geodesy, AddAngles) {
    EXPECT_EQ(AddAngles(350, 20), 10);
    EXPECT_EQ(AddAngles(10, -20), 350);
    EXPECT_EQ(AddAngles(180, 180), 360); // exactly 360 stays
    EXPECT_EQ(AddAngles(700, 100), 440); // reduced once only
}

TEST(Geodesy, DegreesMinutesSeconds) {
    struct Case {
        double deg;
        int d, m;
        double s;
    } cases[] = {
        {10.999999999, 11, 0, 0}, {-0.5, 0, -30, 0}, {30.26, 30, 15, 36},    {-30.26, -30, 15, 36},
        {-0.001, 0, 0, -3.6},     {0, 0, 0, 0},      {59.9999999, 60, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deg);
        TDms r;
        DegToDms(r, c.deg);
        EXPECT_EQ(r.D, c.d);
        EXPECT_EQ(r.M, c.m);
        EXPECT_NEAR(r.S, c.s, 1e-6);
    }
    EXPECT_DOUBLE_EQ(DmsToDeg(MakeDms(0, -30, 0)), -0.5);
    EXPECT_NEAR(DmsToDeg(MakeDms(30, 15, 36)), 30.26, 1e-12);
    EXPECT_NEAR(DmsToDeg(MakeDms(0, 0, -36)), -0.01, 1e-12);
}

TEST(Geodesy, DmsTextToDegrees) {
    EXPECT_NEAR(DmsTextToDegrees("-30 15 36"), -30.26, 1e-12);
    EXPECT_NEAR(DmsTextToDegrees("30 15 36 99"), 30.26, 1e-12);
    EXPECT_NEAR(DmsTextToDegrees("  12\u00b0  30'  00\"  "), 12.5, 1e-12);
    EXPECT_NEAR(DmsTextToDegrees("30,5"), 30.5, 1e-12);
    EXPECT_NEAR(DmsTextToDegrees("10 7.5"), 10.125, 1e-12);
    EXPECT_EQ(DmsTextToDegrees(""), 0);
    EXPECT_NEAR(DmsTextToDegrees("5-30"), 530, 1e-12); // a later minus is dropped
}

TEST(Geodesy, MeasuredDistancesAndHeights) {
    EXPECT_EQ(AngleByKind(3, 7), 7);
    EXPECT_EQ(AngleByKind(4, 7), 0);
    EXPECT_NEAR(ReduceDistance(0, 0, 100, 60), 50, 1e-12);
    EXPECT_NEAR(ReduceDistance(1, 0, 100, 60), 25, 1e-12);
    EXPECT_NEAR(ReduceDistance(2, 9, 100, 60), 100, 1e-12); // angle kind 9: no angle
    EXPECT_EQ(ReduceDistance(5, 0, 100, 60), 0);

    const double f = 0.43 * 100 * 100 / 6371000.0;
    EXPECT_NEAR(TrigHeight(0, 0, 0, 45, 100, 10, 1.5, 2), 100 + 10 + 1.5 - 2 + f, 1e-9);
    EXPECT_NEAR(TrigHeight(1, 0, 200, 45, 100, 10, 1.5, 2), 0.5 * 200 + 10 + 1.5 - 2 + f, 1e-9);
    EXPECT_EQ(TrigHeight(5, 0, 200, 45, 100, 10, 1.5, 2), 0);
}
