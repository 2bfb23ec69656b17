#include "geometry/BoundaryRecalc.h"

#include "common/VlmFunctionsGeodesy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Geometry;

namespace {
constexpr double X0 = 5400000, Y0 = 1300000;

std::vector<BoundaryPoint> SquareRing(double side, double firstNumber = 1, bool anticlockwise = false,
                                      double dx = 0, double dy = 0) {
    std::vector<std::pair<double, double>> c = {{0, 0}, {side, 0}, {side, side}, {0, side}};
    if (anticlockwise)
        std::reverse(c.begin() + 1, c.end());
    std::vector<BoundaryPoint> r;
    double n = firstNumber;
    for (const auto& [x, y] : c) {
        BoundaryPoint p;
        p.Number = n++;
        p.X = X0 + dx + x;
        p.Y = Y0 + dy + y;
        r.push_back(p);
    }
    BoundaryPoint closing = r.front();
    closing.Number = firstNumber;
    r.push_back(closing);
    return r;
}

BoundaryContour contourOf(std::vector<BoundaryPoint> pts) {
    BoundaryContour c;
    c.Points = std::move(pts);
    return c;
}

std::vector<BoundaryPoint> join(std::vector<BoundaryPoint> a, const std::vector<BoundaryPoint>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST(BoundaryRecalc, ClockwiseSquareOfSide20) {
    std::vector<BoundaryContour> contours = {contourOf(SquareRing(20))};
    contours[0].Points[0].LenLine = 5; // cleared on the first point
    const ParcelTotals t = RecalcBoundaryContours(contours, true, {});
    ASSERT_TRUE(t.Write);
    EXPECT_DOUBLE_EQ(t.Area, 400);
    EXPECT_DOUBLE_EQ(t.Area_Control, 400);
    EXPECT_DOUBLE_EQ(t.Perimetr, 80);
    EXPECT_DOUBLE_EQ(t.XMin, X0);
    EXPECT_DOUBLE_EQ(t.YMax, Y0 + 20);
    EXPECT_DOUBLE_EQ(t.XCenter, X0 + 10);
    EXPECT_DOUBLE_EQ(t.YCenter, Y0 + 10);

    const BoundaryContour& c = contours[0];
    EXPECT_TRUE(c.Written);
    EXPECT_DOUBLE_EQ(c.Area, 400);
    EXPECT_DOUBLE_EQ(c.Perimetr, 80);
    EXPECT_FALSE(c.Points[0].LenLine);
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(c.Points[i].LenLine, 20) << i;
    for (size_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(c.Points[i].CutIn) << i;
        // Sides along the axes: exact right angles.
        EXPECT_EQ(*c.Points[i].CutIn, 90) << i;
        EXPECT_EQ(c.Points[i].Flag.value_or("-"), i == 0 ? "-" : "") << i;
    }
    // Directions of the leaving segments; the closing point repeats the first.
    const double dcut[] = {0, 90, 180, 270, 0};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(*c.Points[i].DCut, dcut[i], 1e-12) << i;
    EXPECT_EQ(c.Points[4].DCut, c.Points[0].DCut);
}

TEST(BoundaryRecalc, AnticlockwiseSquare) {
    std::vector<BoundaryContour> contours = {contourOf(SquareRing(20, 1, true))};
    const ParcelTotals t = RecalcBoundaryContours(contours, true, {});
    EXPECT_DOUBLE_EQ(contours[0].Area, -400);
    EXPECT_DOUBLE_EQ(t.Area, 400);
    EXPECT_DOUBLE_EQ(t.Area_Control, 400);
    for (const BoundaryPoint& p : contours[0].Points)
        EXPECT_EQ(*p.CutIn, 270);
}

TEST(BoundaryRecalc, TwoContoursAndAHole) {
    std::vector<BoundaryContour> contours = {
        contourOf(join(SquareRing(20), SquareRing(10, 5, true, 5, 5))),
        contourOf(SquareRing(10, 9, false, 100, 200)),
    };
    const ParcelTotals t = RecalcBoundaryContours(contours, true, {});
    EXPECT_DOUBLE_EQ(contours[0].Area, 300);
    EXPECT_DOUBLE_EQ(contours[1].Area, 100);
    EXPECT_DOUBLE_EQ(t.Area, 400);
    EXPECT_DOUBLE_EQ(t.Perimetr, 80 + 40 + 40);
    EXPECT_DOUBLE_EQ(t.XMin, X0);
    EXPECT_DOUBLE_EQ(t.YMin, Y0);
    EXPECT_DOUBLE_EQ(t.XMax, X0 + 110);
    EXPECT_DOUBLE_EQ(t.YMax, Y0 + 210);
    EXPECT_DOUBLE_EQ(t.XCenter, X0 + 55);
    EXPECT_DOUBLE_EQ(t.YCenter, Y0 + 105);
    EXPECT_DOUBLE_EQ(contours[1].XCenter, X0 + 105);
    // The hole's first point starts its own ring.
    const BoundaryPoint& holeFirst = contours[0].Points[5];
    EXPECT_FALSE(holeFirst.LenLine);
    EXPECT_NEAR(*holeFirst.CutIn, 270, 0.02);
}

// A parcel's area is the sum of its contours' own areas, whichever way each
// runs, while a contour's rings count with their signs; the contour keeps
// its signed area unless the setting takes it absolute.
TEST(BoundaryRecalc, ParcelAddsItsContoursWhicheverWayTheyRun) {
    // A 20 m square with a 10 m cut-out drawn against it (300 m2), and a
    // separate 10 m square (100 m2); each drawn either way.
    const auto holed = [](bool anticlockwise) {
        return contourOf(join(SquareRing(20, 1, anticlockwise), SquareRing(10, 5, !anticlockwise, 5, 5)));
    };
    const struct {
        const char* name;
        bool firstAnti, secondAnti, absolute;
        double first, second;
    } cases[] = {
        {"both clockwise", false, false, false, 300, 100},
        {"the separate one anticlockwise", false, true, false, 300, -100},
        {"the holed one anticlockwise", true, false, false, -300, 100},
        {"both anticlockwise", true, true, false, -300, -100},
        {"the separate one anticlockwise, absolute", false, true, true, 300, 100},
        {"the holed one anticlockwise, absolute", true, false, true, 300, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BoundaryContour> contours = {holed(c.firstAnti),
                                                 contourOf(SquareRing(10, 9, c.secondAnti, 100, 200))};
        BoundaryOptions options;
        options.AreaAbsolute = c.absolute;
        const ParcelTotals t = RecalcBoundaryContours(contours, true, {}, options);
        EXPECT_DOUBLE_EQ(contours[0].Area, c.first);
        EXPECT_DOUBLE_EQ(contours[1].Area, c.second);
        EXPECT_DOUBLE_EQ(t.Area, 400);
        EXPECT_DOUBLE_EQ(t.Area_Control, 400);
        EXPECT_DOUBLE_EQ(t.Perimetr, 80 + 40 + 40);
    }
}

// A cut-out typed as a contour of its own, lying inside another contour,
// counts with its sign against that contour, in either setting: drawn the
// other way it subtracts. An island inside it is land again.
TEST(BoundaryRecalc, ContourInsideAnotherIsItsCutOut) {
    const struct {
        const char* name;
        bool outerAnti, cutAnti, absolute;
        double area;
    } cases[] = {
        {"drawn the other way", false, true, false, 400 - 100},
        {"drawn the other way, absolute", false, true, true, 400 - 100},
        {"the outer one anticlockwise", true, false, false, 400 - 100},
        {"the outer one anticlockwise, absolute", true, false, true, 400 - 100},
        {"drawn the same way adds, as a ring would", false, false, false, 400 + 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cut-out first: the order of the contours does not matter.
        std::vector<BoundaryContour> contours = {contourOf(SquareRing(10, 5, c.cutAnti, 5, 5)),
                                                 contourOf(SquareRing(20, 1, c.outerAnti)),
                                                 contourOf(SquareRing(10, 9, true, 100, 200))};
        BoundaryOptions options;
        options.AreaAbsolute = c.absolute;
        const ParcelTotals t = RecalcBoundaryContours(contours, true, {}, options);
        EXPECT_DOUBLE_EQ(t.Area, c.area + 100);
        EXPECT_DOUBLE_EQ(t.Area_Control, c.area + 100);
        EXPECT_DOUBLE_EQ(std::fabs(contours[0].Area), 100) << "the contour keeps its own area";
    }
    // An island of 4 m in a cut-out contour of 10 m inside a 20 m contour.
    std::vector<BoundaryContour> nested = {contourOf(SquareRing(20, 1)),
                                           contourOf(SquareRing(10, 5, true, 5, 5)),
                                           contourOf(SquareRing(4, 9, false, 8, 8))};
    EXPECT_DOUBLE_EQ(RecalcBoundaryContours(nested, true, {}).Area, 400 - 100 + 16);
}

// The rings of all contours are nested together: a contour lying in a
// cut-out ring of another is an island, land that adds whichever way it
// runs, in either setting; a contour inside the island is its cut-out.
TEST(BoundaryRecalc, ContourInACutOutRingIsAnIsland) {
    const struct {
        const char* name;
        bool outerAnti, islandAnti, absolute;
    } cases[] = {
        {"the island against the outer ring", false, true, false},
        {"the island against the outer ring, absolute", false, true, true},
        {"the island with the outer ring", false, false, false},
        {"the outer one anticlockwise, the island against it", true, false, false},
        {"the outer one anticlockwise, the island with it, absolute", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A 20 m square with a 10 m cut-out ring drawn against it, and a
        // 4 m island typed as a contour of its own in the cut-out.
        const auto parcel = [&] {
            return std::vector<BoundaryContour>{
                contourOf(join(SquareRing(20, 1, c.outerAnti), SquareRing(10, 5, !c.outerAnti, 5, 5))),
                contourOf(SquareRing(4, 9, c.islandAnti, 8, 8))};
        };
        BoundaryOptions options;
        options.AreaAbsolute = c.absolute;
        std::vector<BoundaryContour> contours = parcel();
        ParcelTotals t = RecalcBoundaryContours(contours, true, {}, options);
        EXPECT_DOUBLE_EQ(t.Area, 400 - 100 + 16);
        EXPECT_DOUBLE_EQ(t.Area_Control, 400 - 100 + 16);
        EXPECT_DOUBLE_EQ(std::fabs(contours[1].Area), 16) << "the island keeps its own area";
        // A 1 m contour inside the island drawn against it is the island's
        // cut-out; drawn with it, it adds as a ring of the island would.
        for (const bool against : {true, false}) {
            contours = parcel();
            contours.push_back(contourOf(SquareRing(1, 13, against != c.islandAnti, 9, 9)));
            t = RecalcBoundaryContours(contours, true, {}, options);
            EXPECT_DOUBLE_EQ(t.Area, against ? 400 - 100 + 16 - 1 : 400 - 100 + 16 + 1);
        }
    }
    // A cut-out contour holding an island ring, and a 1 m contour inside
    // that island drawn against it: the cut-out of a ring of a cut-out
    // contour counts, through it, with the contour around them all.
    std::vector<BoundaryContour> chain = {
        contourOf(SquareRing(20, 1)),
        contourOf(join(SquareRing(10, 5, true, 5, 5), SquareRing(4, 9, false, 8, 8))),
        contourOf(SquareRing(1, 13, true, 9, 9))};
    EXPECT_DOUBLE_EQ(RecalcBoundaryContours(chain, true, {}).Area, 400 - 100 + 16 - 1);
}

TEST(BoundaryRecalc, SteepSegmentsAreFlagged) {
    struct Case {
        double horizontal, rise;
        const char* flag;
    } cases[] = {{1.5, 1, "Y"}, {2, 1, ""}, {0, 0, "Y"}, {10, 0, ""}, {0, 3, "Y"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizontal << "/" << c.rise);
        std::vector<BoundaryPoint> pts(2);
        pts[0].Number = 1;
        pts[0].X = X0;
        pts[0].Y = Y0;
        pts[0].Z = 100;
        pts[1].Number = 2;
        pts[1].X = X0 + c.horizontal;
        pts[1].Y = Y0;
        pts[1].Z = 100 + c.rise;
        std::vector<BoundaryContour> contours = {contourOf(pts)};
        RecalcBoundaryContours(contours, false, {});
        EXPECT_EQ(contours[0].Points[1].Flag.value_or("null"), QString(c.flag));
    }
}

TEST(BoundaryRecalc, LettersFromTheVectors) {
    auto pts = join(SquareRing(20), SquareRing(10, 5, true, 5, 5));
    pts[1].VectorLiteras = {"А", "Б"};
    pts[2].VectorLiteras = {"АБВ", "ГДЕ"};
    pts[5].VectorLiteras = {"Ж"}; // a later ring's first point
    pts[3].Litera = "old";
    std::vector<BoundaryContour> contours = {contourOf(pts)};
    RecalcBoundaryContours(contours, true, {});
    EXPECT_EQ(contours[0].Points[1].Litera, "АБ");
    EXPECT_EQ(contours[0].Points[2].Litera, "АБВГД");
    EXPECT_EQ(contours[0].Points[3].Litera, "");
    EXPECT_EQ(contours[0].Points[5].Litera, "Ж");
}

TEST(BoundaryRecalc, LineParcel) {
    std::vector<BoundaryPoint> pts(3);
    const double xy[3][2] = {{0, 0}, {30, 40}, {30, 100}};
    for (int i = 0; i < 3; ++i) {
        pts[size_t(i)].Number = i + 1;
        pts[size_t(i)].X = X0 + xy[i][0];
        pts[size_t(i)].Y = Y0 + xy[i][1];
    }
    pts[2].DCut = 123;
    pts[1].CutIn = 45;
    std::vector<BoundaryContour> contours = {contourOf(pts)};
    const ParcelTotals t = RecalcBoundaryContours(contours, false, {});
    EXPECT_FALSE(t.Write); // total area 0: the parcel keeps its values
    const BoundaryContour& c = contours[0];
    EXPECT_EQ(c.Area, 0);
    EXPECT_DOUBLE_EQ(c.Perimetr, 110);
    EXPECT_EQ(c.Points[1].LenLine, 50);
    EXPECT_EQ(c.Points[2].LenLine, 60);
    EXPECT_NEAR(*c.Points[0].DCut, VlmFunctions::DirectionAngle(0, 0, 30, 40), 1e-12);
    EXPECT_EQ(c.Points[1].DCut, 90);
    EXPECT_EQ(c.Points[2].DCut, 123); // the last point keeps its stored direction
    EXPECT_EQ(c.Points[1].CutIn, 45); // no corners on lines
    EXPECT_FALSE(c.Points[0].CutIn);
}

TEST(BoundaryRecalc, LineParcelSkipsItsClosingPoint) {
    auto pts = SquareRing(20);
    pts[4].LenLine = 7;
    std::vector<BoundaryContour> contours = {contourOf(pts)};
    RecalcBoundaryContours(contours, false, {});
    EXPECT_EQ(contours[0].Points[4].LenLine, 7);
    EXPECT_DOUBLE_EQ(contours[0].Perimetr, 60);
}

TEST(BoundaryRecalc, OnePointContourHasNoArea) {
    BoundaryPoint p;
    p.Number = 1;
    p.X = X0;
    p.Y = Y0;
    std::vector<BoundaryContour> contours = {contourOf({p})};
    const ParcelTotals t = RecalcBoundaryContours(contours, true, {});
    EXPECT_TRUE(contours[0].Written);
    EXPECT_EQ(contours[0].Area, 0);
    EXPECT_FALSE(t.Write);
    EXPECT_FALSE(contours[0].Points[0].CutIn);

    // Nor does a trailing single point after a closed ring.
    auto pts = SquareRing(20);
    BoundaryPoint extra;
    extra.Number = 9;
    extra.X = X0 + 300;
    extra.Y = Y0 + 400;
    pts.push_back(extra);
    contours = {contourOf(pts)};
    const ParcelTotals t2 = RecalcBoundaryContours(contours, true, {});
    EXPECT_DOUBLE_EQ(t2.Area, 400);
    EXPECT_DOUBLE_EQ(t2.Area_Control, 400);
}

TEST(BoundaryRecalc, ContoursWithoutPointsAreSkipped) {
    std::vector<BoundaryContour> contours = {BoundaryContour{}, contourOf(SquareRing(20))};
    const ParcelTotals t = RecalcBoundaryContours(contours, true, {});
    EXPECT_FALSE(contours[0].Written);
    EXPECT_DOUBLE_EQ(t.Area, 400);
    EXPECT_DOUBLE_EQ(t.XMin, X0);
}

TEST(BoundaryRecalc, ParcelAreaRoundedByItsClass) {
    auto pts = SquareRing(10.0001);
    std::vector<BoundaryContour> contours = {contourOf(pts)};
    PrecisionSettings s;
    s.Decimals[ParcelArea] = 1;
    const ParcelTotals t = RecalcBoundaryContours(contours, true, s);
    EXPECT_NEAR(contours[0].Area, 100.00200001, 1e-6);
    EXPECT_DOUBLE_EQ(t.Area, 100.0);
}

// Off the origin the corner is the angle between the two lines as the
// common routine gives it, to the last bit; at the origin it is still a
// corner (the common routine takes a line from (0, 0) as no line).
TEST(BoundaryRecalc, CornerAngleAtAndOffTheOrigin) {
    const double places[][2] = {{3, 4}, {-2, 7}, {0, 5}, {5, 0}, {-1, -1}, {10, 10}, {0.5, -3}};
    for (const auto& n : places)
        for (const auto& p : places)
            for (const auto& q : places) {
                double expected =
                    VlmFunctions::AngleBetweenLines(n[0], n[1], p[0], p[1], q[0], q[1], p[0], p[1]);
                if (expected < 0)
                    expected += 360;
                EXPECT_EQ(CornerAngle(n[0], n[1], p[0], p[1], q[0], q[1]), expected);
            }
    // The square's corners next to its corner at the origin: exact.
    EXPECT_EQ(CornerAngle(0, 0, 50, 0, 50, 50), 270);
    EXPECT_EQ(CornerAngle(0, 0, 0, 50, 50, 50), 90);
}

// Corners against the exact angle between the two sides (atan2): sides
// along the axes at real coordinates make exact right angles and straight
// lines, whatever their length; a side of zero length gives a number.
TEST(BoundaryRecalc, CornerAnglesAgainstExactGeometry) {
    const double x0 = 5432109.876, y0 = 1309876.543;
    auto exact = [](double nx, double ny, double px, double py, double qx, double qy) {
        double a = (std::atan2(qy - py, qx - px) - std::atan2(ny - py, nx - px)) * 180 / M_PI;
        return a < 0 ? a + 360 : a;
    };
    for (double length : {0.01, 10.0, 50.0, 1000.0}) {
        SCOPED_TRACE(length);
        const double sides[][2] = {{length, 0}, {0, length}, {-length, 0}, {0, -length}};
        for (const auto& a : sides)
            for (const auto& b : sides) {
                const double nx = x0 + a[0], ny = y0 + a[1], qx = x0 + b[0], qy = y0 + b[1];
                const double corner = CornerAngle(nx, ny, x0, y0, qx, qy);
                const double want = exact(nx, ny, x0, y0, qx, qy);
                EXPECT_EQ(corner, std::round(want)) << a[0] << " " << a[1] << " / " << b[0] << " " << b[1];
            }
    }
    // Off the axes the corner is atan2's within the rounding of long doubles.
    for (double turn = 1; turn < 360; turn += 11.5) {
        const double t = turn * M_PI / 180;
        const double corner = CornerAngle(x0 + 30 * std::cos(t), y0 + 30 * std::sin(t), x0, y0, x0 + 20, y0);
        EXPECT_NEAR(corner, exact(x0 + 30 * std::cos(t), y0 + 30 * std::sin(t), x0, y0, x0 + 20, y0), 1e-7)
            << turn;
    }
    EXPECT_TRUE(std::isfinite(CornerAngle(x0, y0, x0, y0, x0 + 1, y0)));
    EXPECT_TRUE(std::isfinite(CornerAngle(x0, y0, x0, y0, x0, y0)));
}

// A 50 m square on and off the axes: both area formulas, the contour's and
// the parcel's extent.
TEST(BoundaryRecalc, SquaresOnTheAxes) {
    const double corners[][2] = {{0, 0}, {100, 0}, {0, 100}, {-25, -25}, {X0, Y0}};
    for (const auto& c : corners)
        for (bool anticlockwise : {false, true}) {
            std::vector<BoundaryPoint> pts = SquareRing(50, 1, anticlockwise, c[0] - X0, c[1] - Y0);
            std::vector<BoundaryContour> contours = {contourOf(pts)};
            const ParcelTotals t = RecalcBoundaryContours(contours, true, PrecisionSettings{});
            SCOPED_TRACE(testing::Message()
                         << c[0] << ", " << c[1] << (anticlockwise ? " anticlockwise" : ""));
            EXPECT_DOUBLE_EQ(t.Area, 2500);
            EXPECT_DOUBLE_EQ(t.Area_Control, 2500);
            EXPECT_DOUBLE_EQ(contours[0].Area, anticlockwise ? -2500 : 2500);
            EXPECT_EQ(
                std::vector<double>({contours[0].XMin, contours[0].YMin, contours[0].XMax, contours[0].YMax}),
                std::vector<double>({c[0], c[1], c[0] + 50, c[1] + 50}));
            EXPECT_EQ(std::vector<double>({t.XMin, t.YMin, t.XMax, t.YMax}),
                      std::vector<double>({c[0], c[1], c[0] + 50, c[1] + 50}));
        }
}

// The walk one point at a time holds no more than the ring's first point and
// the previous point: every point is handed over once, with the values the
// whole-contour recalculation gives it; rings closed by number, a ring
// closed by place and an open last ring alike.
TEST(BoundaryRecalc, WalkHandsEveryPointOverOnce) {
    std::vector<BoundaryPoint> open = SquareRing(8, 20, true, -40, 5);
    open.pop_back(); // left open: closed in the computation only
    std::vector<BoundaryPoint> byPlace = SquareRing(12, 30, false, 60, 60);
    byPlace.back().Number = 35; // on the first point's place under a number of its own
    const std::vector<std::vector<BoundaryPoint>> shapes = {
        join(join(SquareRing(20), SquareRing(10, 10, true, 30, 30)), open), byPlace, {SquareRing(5)[0]}};
    for (bool polygon : {true, false}) {
        SCOPED_TRACE(polygon ? "polygon" : "line");
        std::vector<BoundaryContour> whole;
        for (const auto& s : shapes)
            whole.push_back(contourOf(s));
        const ParcelTotals expected = RecalcBoundaryContours(whole, polygon, {});

        BoundaryWalk walk(polygon);
        for (size_t c = 0; c < shapes.size(); ++c) {
            std::vector<std::optional<BoundaryPoint>> handed(shapes[c].size());
            size_t added = 0;
            walk.BeginContour([&](size_t i, BoundaryPoint& p) {
                ASSERT_LT(i, added);
                EXPECT_FALSE(handed[i].has_value()) << i;
                handed[i] = p;
            });
            for (const BoundaryPoint& p : shapes[c]) {
                walk.Add(p);
                ++added;
                EXPECT_LE(std::count(handed.begin(), handed.begin() + long(added), std::nullopt), 2) << added;
            }
            BoundaryContour measures;
            walk.EndContour(measures);
            EXPECT_EQ(measures.Written, whole[c].Written);
            EXPECT_EQ(measures.Area, whole[c].Area);
            EXPECT_EQ(measures.Perimetr, whole[c].Perimetr);
            EXPECT_EQ(measures.XMin, whole[c].XMin);
            EXPECT_EQ(measures.YCenter, whole[c].YCenter);
            for (size_t i = 0; i < handed.size(); ++i) {
                SCOPED_TRACE(i);
                ASSERT_TRUE(handed[i].has_value());
                const BoundaryPoint& e = whole[c].Points[i];
                EXPECT_EQ(handed[i]->LenLine, e.LenLine);
                EXPECT_EQ(handed[i]->CutIn, e.CutIn);
                EXPECT_EQ(handed[i]->DCut, e.DCut);
                EXPECT_EQ(handed[i]->Flag, e.Flag);
            }
        }
        const ParcelTotals t = walk.Finish({});
        EXPECT_EQ(t.Write, expected.Write);
        EXPECT_EQ(t.Area, expected.Area);
        EXPECT_EQ(t.Area_Control, expected.Area_Control);
        EXPECT_EQ(t.Perimetr, expected.Perimetr);
        EXPECT_EQ(t.YMax, expected.YMax);
    }
}
