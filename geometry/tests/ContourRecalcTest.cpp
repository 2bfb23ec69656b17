/*
 * Checks RecalcContour, which works out area, perimeter, extent, centre and shape from a contour's
 * rows, and the lease helpers that build on its results. Tests make their points by hand or with
 * square and join, choose the kind and settings through opts, and compare the returned
 * ContourResult. The rows go in as a modifiable vector because the call also fills LenLine in
 * them, so rows needed again are copied first. The Write and Clear flags are checked apart from
 * the values, since a value can be filled in while its flag is off.
 */
#include "geometry/ContourRecalc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Geometry;

namespace {
// Whole numbers whose product is about 7e12, well below 2^53, so products of whole coordinates
// stay exact in a double.
constexpr double X0 = 5400000, Y0 = 1300000;

// A closed square ring of the given side, clockwise with north up (X north,
// Y east) unless anticlockwise.
std::vector<ContourPoint> square(double side, double firstNumber = 1, bool anticlockwise = false,
                                 double dx = 0, double dy = 0) {
    std::vector<std::pair<double, double>> c = {{0, 0}, {side, 0}, {side, side}, {0, side}};
    // The first corner stays in front, so both directions start at the same place: anticlockwise
    // gives (0,0), (0,side), (side,side), (side,0).
    if (anticlockwise)
        std::reverse(c.begin() + 1, c.end());
    std::vector<ContourPoint> r;
    double n = firstNumber;
    for (const auto& [x, y] : c)
        r.push_back({n++, X0 + dx + x, Y0 + dy + y, {}});
    // The closing row repeats both the number and the place of the first: square(4, 5) is numbered
    // 5, 6, 7, 8, 5. The returning number is what ends a ring.
    r.push_back({firstNumber, r.front().X, r.front().Y, {}});
    return r;
}

// Rows are appended without renumbering, so the caller gives the second ring its own numbers, such
// as 5 onwards after a ring numbered 1 to 4.
std::vector<ContourPoint> join(std::vector<ContourPoint> a, const std::vector<ContourPoint>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The defaults are the "+" setting, which takes the area as an absolute value, an ordinary area
// that is not a cut-out, and plan type 0.
ContourOptions opts(ContourKind kind, bool absolute = true, bool negative = false, int plan = 0) {
    ContourOptions o;
    o.Kind = kind;
    o.AreaAbsolute = absolute;
    o.TypeAreaNegative = negative;
    o.TypePlan = plan;
    return o;
}
} // namespace

// Only the soil group follows the "-" setting here: its anticlockwise square gives -100, while the
// other kinds tried give 100 either way. A cut-out soil group turns both area and perimeter
// negative, even with "+".
TEST(ContourRecalc, SquareAreaBySettingAndKind) {
    struct Case {
        const char* name;
        bool anticlockwise;
        ContourKind kind;
        bool absolute;
        bool negative;
        double area;
        double perimeter;
    } cases[] = {
        {"cw servitude +", false, ContourKind::Servitut, true, false, 100, 40},
        {"cw servitude -", false, ContourKind::Servitut, false, false, 100, 40},
        {"acw servitude -", true, ContourKind::Servitut, false, false, 100, 40},
        {"acw restriction +", true, ContourKind::Limitation, true, false, 100, 40},
        {"acw soil group -", true, ContourKind::AgroGroup, false, false, -100, 40},
        {"acw soil group +", true, ContourKind::AgroGroup, true, false, 100, 40},
        {"cut-out soil group", false, ContourKind::AgroGroup, true, true, -100, -40},
        {"acw plan -", true, ContourKind::PlanContour, false, false, 100, 40},
        {"acw note -", true, ContourKind::Note, false, false, 100, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pts = square(10, 1, c.anticlockwise);
        const ContourResult r = RecalcContour(pts, opts(c.kind, c.absolute, c.negative));
        EXPECT_TRUE(r.WriteArea);
        EXPECT_DOUBLE_EQ(r.Area, c.area);
        EXPECT_TRUE(r.WritePerimetr);
        EXPECT_DOUBLE_EQ(r.Perimetr, c.perimeter);
        // A note gets area and perimeter but neither centre nor shape.
        EXPECT_EQ(r.WriteCentre, c.kind != ContourKind::Note);
        if (r.WriteCentre) {
            EXPECT_DOUBLE_EQ(r.XCenter, X0 + 5);
            EXPECT_DOUBLE_EQ(r.YCenter, Y0 + 5);
        }
        EXPECT_EQ(r.WriteShape, c.kind != ContourKind::Note);
    }
}

// LenLine holds the length of the segment that ends at the point. A ring's first point ends none,
// so the 99 and 77 put there beforehand must survive. Indexes 0 and 5 are the first points of the
// two five-row rings.
TEST(ContourRecalc, LengthsOnEveryPointButTheRingsFirst) {
    auto pts = join(square(10), square(4, 5, false, 100, 100));
    pts[0].LenLine = 99;
    pts[5].LenLine = 77;
    const ContourResult r = RecalcContour(pts, opts(ContourKind::Servitut));
    EXPECT_EQ(pts[0].LenLine, 99);
    EXPECT_EQ(pts[5].LenLine, 77);
    for (int i : {1, 2, 3, 4})
        EXPECT_EQ(pts[size_t(i)].LenLine, 10) << i;
    for (int i : {6, 7, 8, 9})
        EXPECT_EQ(pts[size_t(i)].LenLine, 4) << i;
    // Both rings count: 4 x 10 + 4 x 4 = 56 for the perimeter and 100 + 16 = 116 for the area.
    EXPECT_DOUBLE_EQ(r.Perimetr, 56);
    EXPECT_DOUBLE_EQ(r.Area, 116);
    // Second ring's first point is not in the extent, but its closing point is.
    EXPECT_EQ(r.XMax, X0 + 104);
    EXPECT_EQ(r.Shape.Parts, (std::vector<int32_t>{0, 5}));
}

// The sign of each ring is kept while summing, and the absolute value is taken once, of the total.
// Taking it ring by ring would turn 100 - 16 = 84 into 116 and lose the hole.
TEST(ContourRecalc, RingsAddWithTheirSigns) {
    // Outer clockwise, inner anticlockwise: the difference.
    auto holed = join(square(10), square(4, 5, true, 3, 3));
    EXPECT_DOUBLE_EQ(RecalcContour(holed, opts(ContourKind::AgroGroup, false)).Area, 84);
    // Both clockwise: the sum, also when the setting takes the absolute value.
    auto two = join(square(10), square(4, 5, false, 3, 3));
    EXPECT_DOUBLE_EQ(RecalcContour(two, opts(ContourKind::AgroGroup, true)).Area, 116);
    // Both anticlockwise with "+": the absolute value of the sum.
    auto twoAcw = join(square(10, 1, true), square(4, 5, true, 3, 3));
    EXPECT_DOUBLE_EQ(RecalcContour(twoAcw, opts(ContourKind::Servitut, true)).Area, 116);
}

// Two rows give a length but no area. The offsets 3 and 4 make a segment of 5, and the centre is
// its middle.
TEST(ContourRecalc, TwoPointSegment) {
    std::vector<ContourPoint> pts = {{1, X0, Y0, {}}, {2, X0 + 3, Y0 + 4, {}}};
    const ContourResult r = RecalcContour(pts, opts(ContourKind::PlanContour, true, false, 1));
    EXPECT_FALSE(r.WriteArea); // fewer than 3 rows
    EXPECT_TRUE(r.WritePerimetr);
    EXPECT_DOUBLE_EQ(r.Perimetr, 5);
    EXPECT_TRUE(r.WriteCentre);
    EXPECT_DOUBLE_EQ(r.XCenter, X0 + 1.5);
    EXPECT_EQ(r.Shape.ObjType, 3);
    EXPECT_EQ(r.Shape.Parts, (std::vector<int32_t>{0}));
    EXPECT_EQ(r.Shape.ObjPoints(), 2);
}

// An area of exactly 0 is written as 0, with the perimeter and the centre as
// computed, so that the record does not keep the values of earlier points.
TEST(ContourRecalc, ZeroAreaIsWritten) {
    // Each segment is rounded to hundredths before summing: 14.14 + 14.14 + 28.28 = 56.56, where
    // the unrounded sum would round to 56.57.
    const std::vector<ContourPoint> collinear = {
        {1, 10, 10, {}}, {2, 20, 20, {}}, {3, 30, 30, {}}, {1, 10, 10, {}}};
    const std::vector<ContourPoint> spot = {{1, 7, 8, {}}, {2, 7, 8, {}}, {1, 7, 8, {}}};
    struct Case {
        const char* name;
        // A reference, so the two point lists must outlive the table; the loop copies the rows
        // before recalculating them.
        const std::vector<ContourPoint>& points;
        ContourOptions options;
        double perimeter;
        bool centre;
        double xCenter, yCenter;
    } cases[] = {
        {"plan contour on one line", collinear, opts(ContourKind::PlanContour), 56.56, true, 20, 20},
        {"servitude on one spot", spot, opts(ContourKind::Servitut), 0, true, 7, 8},
        {"restriction with the setting -", collinear, opts(ContourKind::Limitation, false), 56.56, true, 20,
         20},
        {"cut-out soil group", collinear, opts(ContourKind::AgroGroup, true, true), -56.56, true, 20, 20},
        {"cut-out soil group on one spot", spot, opts(ContourKind::AgroGroup, false, true), 0, true, 7, 8},
        {"note", collinear, opts(ContourKind::Note), 56.56, false, 0, 0},
        {"lease polygon", collinear, opts(ContourKind::LeasePoly), 56.56, true, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pts = c.points;
        const ContourResult r = RecalcContour(pts, c.options);
        EXPECT_EQ(r.A, 0);
        EXPECT_TRUE(r.WriteArea);
        EXPECT_EQ(r.Area, 0);
        // EXPECT_EQ treats -0 and 0 as equal, so the sign bit is checked by itself. The cut-out
        // rows matter most here, because negating a zero would give -0.
        EXPECT_FALSE(std::signbit(r.Area)); // never -0
        EXPECT_TRUE(r.WritePerimetr);
        EXPECT_NEAR(r.Perimetr, c.perimeter, 1e-9);
        // The sign is checked only where 0 is expected, since a cut-out's perimeter of -56.56 is
        // rightly negative.
        EXPECT_FALSE(std::signbit(r.Perimetr) && c.perimeter == 0);
        EXPECT_EQ(r.WriteCentre, c.centre);
        if (c.centre) {
            EXPECT_EQ(r.XCenter, c.xCenter);
            EXPECT_EQ(r.YCenter, c.yCenter);
        }
        EXPECT_EQ(r.WriteShape,
                  c.options.Kind != ContourKind::Note && c.options.Kind != ContourKind::LeasePoly);
    }
    auto pts = collinear;
    const ContourResult r = RecalcContour(pts, opts(ContourKind::PlanContour));
    EXPECT_EQ(pts[3].LenLine, 28.28);
    EXPECT_EQ(r.Shape.ObjPoints(), 4);
}

// The plan type chooses the shape type, and a value outside the known ones, such as 9, falls back
// to 5 like plan type 0. The second half checks that the shape swaps the axes: its X is the
// contour's Y.
TEST(ContourRecalc, PlanShapeTypeAndExtentInShapeOrder) {
    for (const auto& [plan, type] : {std::pair{0, 5}, {1, 3}, {2, 1}, {9, 5}}) {
        auto pts = square(10);
        const ContourResult r = RecalcContour(pts, opts(ContourKind::PlanContour, true, false, plan));
        EXPECT_EQ(r.Shape.ObjType, type) << plan;
    }
    auto pts = square(10);
    pts[2].Y += 0.000049; // the extent keeps unrounded coordinates, the blob rounds
    const ContourResult r = RecalcContour(pts, opts(ContourKind::Servitut));
    EXPECT_EQ(r.Shape.ObjType, 5);
    EXPECT_EQ(r.Shape.XMin, Y0);
    EXPECT_EQ(r.Shape.XMax, pts[2].Y);
    EXPECT_EQ(r.Shape.YMin, X0);
    EXPECT_EQ(r.Shape.YMax, X0 + 10);
    EXPECT_EQ(r.Shape.Points[2].X, Y0 + 10);
    EXPECT_EQ(r.Shape.Points[2].Y, X0 + 10);
}

// Rings are told apart by number, not by place: the fifth row still lies on the first corner, but
// 50 is not 1, so the ring goes on and only one part is made.
TEST(ContourRecalc, UnclosedRingRunsIntoTheNext) {
    auto first = square(10);
    first.back().Number = 50; // closing number differs from the first point's
    auto pts = join(first, square(4, 5, false, 100, 100));
    const ContourResult r = RecalcContour(pts, opts(ContourKind::Servitut));
    EXPECT_EQ(r.Shape.Parts, (std::vector<int32_t>{0}));
    // From (0, 0) to (100, 100), relative to the origin, is 141.42 after rounding.
    EXPECT_NEAR(*pts[5].LenLine, 141.42, 1e-9); // the joining segment
}

// The extra row after a closed ring starts a part of its own at index 5, yet adds no area and gets
// no length because no segment ends at it.
TEST(ContourRecalc, TrailingSinglePointAddsNoArea) {
    auto pts = square(10);
    pts.push_back({9, X0 + 500, Y0 + 700, {}});
    const ContourResult r = RecalcContour(pts, opts(ContourKind::Servitut, false));
    EXPECT_DOUBLE_EQ(r.Area, 100);
    EXPECT_EQ(r.Shape.Parts, (std::vector<int32_t>{0, 5}));
    EXPECT_FALSE(pts[5].LenLine);
}

// A single row has no segment, so neither area nor perimeter is written, but the centre and a
// one-point shape still are.
TEST(ContourRecalc, SinglePointContour) {
    std::vector<ContourPoint> pts = {{1, X0, Y0, {}}};
    const ContourResult r = RecalcContour(pts, opts(ContourKind::PlanContour, true, false, 2));
    EXPECT_FALSE(r.WriteArea);
    EXPECT_FALSE(r.WritePerimetr);
    EXPECT_TRUE(r.WriteCentre); // a point object's centre is the point
    EXPECT_EQ(r.XCenter, X0);
    EXPECT_EQ(r.Shape.ObjType, 1);
    EXPECT_EQ(r.Shape.ObjPoints(), 1);
}

// With no rows the kinds listed ask for the stored shape to be cleared and write nothing new. A
// note has no shape to clear, and its extent comes back as 0.
TEST(ContourRecalc, NoPoints) {
    for (ContourKind k :
         {ContourKind::Servitut, ContourKind::Limitation, ContourKind::AgroGroup, ContourKind::PlanContour}) {
        std::vector<ContourPoint> none;
        const ContourResult r = RecalcContour(none, opts(k));
        EXPECT_TRUE(r.ClearShape);
        EXPECT_FALSE(r.WriteShape);
        EXPECT_FALSE(r.WriteArea);
        EXPECT_FALSE(r.WriteCentre);
    }
    std::vector<ContourPoint> none;
    const ContourResult note = RecalcContour(none, opts(ContourKind::Note));
    EXPECT_FALSE(note.ClearShape);
    EXPECT_EQ(note.XMax, 0);
}

// The square is anticlockwise and the setting is "-", yet a note's area is still positive.
TEST(ContourRecalc, NoteKeepsItsExtentAndNoShape) {
    auto pts = square(10, 1, true);
    const ContourResult r = RecalcContour(pts, opts(ContourKind::Note, false));
    EXPECT_DOUBLE_EQ(r.Area, 100);
    EXPECT_FALSE(r.WriteShape);
    EXPECT_FALSE(r.WriteCentre);
    EXPECT_EQ(r.XMin, X0);
    EXPECT_EQ(r.YMax, Y0 + 10);
}

// Each polygon is written with an absolute area, but the lease total adds the signed ones. The
// zero polygons stand first and last so that a minimum of 0 would show if they were counted in the
// extent.
TEST(ContourRecalc, LeaseTotals) {
    auto a = square(10);
    auto b = square(20, 1, true, 100, 100);
    std::vector<ContourResult> polys;
    polys.push_back(LeasePolygonFromParcel({})); // parcel of area 0: zeros
    polys.push_back(RecalcContour(a, opts(ContourKind::LeasePoly, false)));
    polys.push_back(RecalcContour(b, opts(ContourKind::LeasePoly, false)));
    polys.push_back(LeasePolygonFromParcel({})); // a zero polygon last keeps the minimum
    EXPECT_FALSE(polys[1].WriteShape);
    EXPECT_TRUE(polys[2].WriteArea);
    EXPECT_DOUBLE_EQ(polys[2].Area, 400); // written as an absolute value
    const LeaseTotals t = SumLeasePolygons(polys);
    EXPECT_EQ(t.XMin, X0);
    EXPECT_EQ(t.YMin, Y0);
    EXPECT_EQ(t.XMax, X0 + 120);
    EXPECT_EQ(t.YMax, Y0 + 120);
    EXPECT_DOUBLE_EQ(t.Area, 100 - 400); // signed with the setting "-"
    EXPECT_DOUBLE_EQ(t.Perimetr, 40 + 80);

    ParcelValues parcel;
    parcel.Area = 2500;
    parcel.Perimetr = 200;
    parcel.XMin = 10;
    parcel.XMax = 60;
    parcel.YMin = 20;
    parcel.YMax = 70;
    // The parcel's own figures are not written to the polygon, only the centre, the middle of the
    // extent: (10 + 60) / 2 = 35 and (20 + 70) / 2 = 45.
    const ContourResult fromParcel = LeasePolygonFromParcel(parcel);
    EXPECT_FALSE(fromParcel.WriteArea);
    EXPECT_FALSE(fromParcel.WritePerimetr);
    EXPECT_TRUE(fromParcel.WriteCentre);
    EXPECT_EQ(fromParcel.XCenter, 35);
    EXPECT_EQ(fromParcel.YCenter, 45);
    // The area and perimeter still reach the lease total although their write flags are off.
    const LeaseTotals t2 = SumLeasePolygons({fromParcel});
    EXPECT_EQ(t2.Area, 2500);
    EXPECT_EQ(t2.Perimetr, 200);
}
