#include "geometry/PolygonBlob.h"
#include "geometry/ContourRecalc.h"

#include <gtest/gtest.h>

using namespace Geometry;

namespace {
std::vector<ShapeVertex> ring(double number, std::initializer_list<std::pair<double, double>> xy,
                              double closingNumber) {
    std::vector<ShapeVertex> r;
    double n = number;
    for (const auto& [x, y] : xy)
        r.push_back({n++, x, y});
    r.push_back({closingNumber, xy.begin()->first, xy.begin()->second});
    return r;
}

std::vector<ShapeVertex> join(std::vector<ShapeVertex> a, const std::vector<ShapeVertex>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const auto squareA = {std::pair{5400000.0, 1300000.0}, std::pair{5400020.0, 1300000.0},
                      std::pair{5400020.0, 1300020.0}, std::pair{5400000.0, 1300020.0}};
const auto squareB = {std::pair{5400100.0, 1300100.0}, std::pair{5400110.0, 1300100.0},
                      std::pair{5400110.0, 1300110.0}, std::pair{5400100.0, 1300110.0}};
const auto triangle = {std::pair{5400200.0, 1300200.0}, std::pair{5400210.0, 1300200.0},
                       std::pair{5400210.0, 1300210.0}};
} // namespace

TEST(PolygonBlob, LayoutIsByteExactLittleEndian) {
    const QByteArray blob = EncodePolygonBlob({0, 5}, {{1.0, -2.5}});
    const char expected[] = {0, 0, 0, 0,                                // part 0
                             5, 0, 0, 0,                                // part 5
                             0, 0, 0, 0, 0, 0, char(0xF0), 0x3F,        // easting 1.0
                             0, 0, 0, 0, 0, 0, 0x04,       char(0xC0)}; // northing -2.5
    EXPECT_EQ(blob, QByteArray(expected, sizeof expected));
}

TEST(PolygonBlob, ReadersAcceptOnlyTheExactSize) {
    PolygonShape s = ObjectShape(join(ring(1, squareA, 1), ring(5, squareB, 5)), 0);
    const QByteArray blob = EncodePolygonBlob(s);
    ASSERT_EQ(blob.size(), 4 * s.ObjParts() + 16 * s.ObjPoints());
    const auto back = DecodePolygonBlob(blob, s.ObjParts(), s.ObjPoints());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Parts, s.Parts);
    EXPECT_EQ(back->Points, s.Points);

    EXPECT_FALSE(DecodePolygonBlob(blob.left(blob.size() - 1), s.ObjParts(), s.ObjPoints()));
    EXPECT_FALSE(DecodePolygonBlob(blob + '\0', s.ObjParts(), s.ObjPoints()));
    EXPECT_FALSE(DecodePolygonBlob(blob, s.ObjParts() + 1, s.ObjPoints()));
    EXPECT_FALSE(DecodePolygonBlob(blob, -1, s.ObjPoints()));
    EXPECT_FALSE(PolygonBlobAccepted(blob.size() + 1, s.ObjParts(), s.ObjPoints()));
    EXPECT_TRUE(PolygonBlobAccepted(blob.size(), s.ObjParts(), s.ObjPoints()));
    // A count so large that 4 x parts wraps must not match a small blob.
    EXPECT_FALSE(PolygonBlobAccepted(0, qint64(1) << 62, 0));
}

TEST(PolygonBlob, PartStartsOutsideThePointsAreRejected) {
    EXPECT_FALSE(DecodePolygonBlob(EncodePolygonBlob({0, 3}, {{1, 1}, {2, 2}}), 2, 2));
    EXPECT_FALSE(DecodePolygonBlob(EncodePolygonBlob({0, -1}, {{1, 1}, {2, 2}}), 2, 2));
    EXPECT_FALSE(DecodePolygonBlob(EncodePolygonBlob({1, 0}, {{1, 1}, {2, 2}}), 2, 2));
    EXPECT_TRUE(DecodePolygonBlob(EncodePolygonBlob({0}, {}), 1, 0)); // an empty parcel's blob
}

TEST(ObjectShapeRecord, PartRules) {
    struct Case {
        const char* name;
        std::vector<ShapeVertex> rows;
        std::vector<int32_t> parts;
    } cases[] = {
        {"one closed contour", ring(1, squareA, 1), {0}},
        {"two closed contours", join(ring(1, squareA, 1), ring(5, squareB, 5)), {0, 5}},
        // The second contour's closing number differs and it does not lie on
        // the shape's first point: it runs on into the third contour.
        {"unclosed middle contour",
         join(join(ring(1, squareA, 1), ring(5, squareB, 99)), ring(9, triangle, 9)),
         {0, 5}},
        {"triangle then a contour", join(ring(1, triangle, 1), ring(4, squareA, 4)), {0, 4}},
        // A repeat of the first number at the third row does not split.
        {"number repeats at row 3", {{1, 1, 1}, {2, 2, 2}, {1, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6}}, {0}},
        // Lying on the shape's very first point splits even with another number.
        {"back on the first point", join(ring(1, squareA, 77), ring(5, squareB, 5)), {0, 5}},
        {"closing on the last row", ring(1, squareA, 1), {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PolygonShape s = ObjectShape(c.rows, 0);
        EXPECT_EQ(s.Parts, c.parts);
        EXPECT_EQ(s.ObjPoints(), int(c.rows.size()));
    }
}

TEST(ObjectShapeRecord, PartRulesDifferFromTheContourRecalculation) {
    // A ring whose number repeats at its third row, then a square: the shape
    // record needs more than 3 points before a part may end, the contour
    // tables begin a new part after every closing point. That first ring
    // ends off its first place, so its record gets the closing point too.
    std::vector<ShapeVertex> rows = {{1, 5400000, 1300000}, {2, 5400010, 1300000}, {1, 5400000, 1300001}};
    rows = join(rows, ring(3, squareB, 3));
    EXPECT_EQ(ObjectShape(rows, 0).Parts, (std::vector<int32_t>{0}));

    std::vector<ContourPoint> pts;
    for (const ShapeVertex& v : rows)
        pts.push_back({v.Number, v.X, v.Y, {}});
    const ContourResult r = RecalcContour(pts, {ContourKind::Servitut});
    EXPECT_EQ(r.Shape.Parts, (std::vector<int32_t>{0, 4}));
    EXPECT_EQ(r.Shape.Points[3], r.Shape.Points[0]);
}

TEST(ObjectShapeRecord, CoordinatesRoundedAndSwappedExtentKeepsZero) {
    const std::vector<ShapeVertex> rows = {
        {1, 5400000.000049, 2345678.123456}, {2, 5400010, 0}, {3, 5400005, 2345600}};
    const PolygonShape s = ObjectShape(rows, 0);
    ASSERT_EQ(s.ObjPoints(), 3);
    EXPECT_EQ(s.Points[0].X, 2345678.1235); // easting first, 4 decimals
    EXPECT_EQ(s.Points[0].Y, 5400000.0);
    // An easting of exactly 0 is a bound like any other.
    EXPECT_EQ(s.XMin, 0);
    EXPECT_EQ(s.XMax, 2345678.1235);
    EXPECT_EQ(s.YMin, 5400000);
    EXPECT_EQ(s.YMax, 5400010);
}

TEST(ObjectShapeRecord, EmptyParcelAndKinds) {
    const PolygonShape empty = ObjectShape({}, 0);
    EXPECT_EQ(empty.ObjParts(), 1);
    EXPECT_EQ(empty.ObjPoints(), 0);
    EXPECT_EQ(EncodePolygonBlob(empty), QByteArray(4, '\0'));
    EXPECT_EQ(empty.XMin, 0);
    EXPECT_EQ(empty.YMax, 0);

    const int types[][2] = {{0, 5}, {1, 3}, {2, 1}, {7, 5}, {-1, 5}};
    for (const auto& t : types)
        EXPECT_EQ(ObjectShape({}, t[0]).ObjType, t[1]) << t[0];
}

TEST(ObjectShapeRecord, CadastralBlockAddress) {
    EXPECT_TRUE(IsCadastralBlockAddress("Кадастровый блок 12"));
    EXPECT_TRUE(IsCadastralBlockAddress("Кадастровый блок"));
    EXPECT_FALSE(IsCadastralBlockAddress("Новый Кадастровый блок 12"));
    EXPECT_FALSE(IsCadastralBlockAddress("Блок кадастровый 12"));
    EXPECT_FALSE(IsCadastralBlockAddress("кадастровый блок 12"));
    EXPECT_FALSE(IsCadastralBlockAddress(" Кадастровый блок 12"));
}
