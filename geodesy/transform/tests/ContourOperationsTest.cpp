// The operations on a contour's point list and their rows written back.
#include "data/tests/ModulesFixture.h"
#include "geodesy/transform/TransformXY.h"
#include "testsupport/RegisterBuilder.h"

#include <gtest/gtest.h>

using TransformXY::ContourPoint;
using TransformXY::Points;

namespace {
Points listOf(const QList<QPointF>& places) {
    Points r;
    for (int i = 0; i < places.size(); ++i)
        r.push_back({i + 1, double(i + 1), double(i + 1), places[i].x(), places[i].y(), 0, QString()});
    return r;
}
QList<int> keys(const Points& points) {
    QList<int> r;
    for (const ContourPoint& p : points)
        r << p.ID_Point;
    return r;
}
QList<double> numbers(const Points& points) {
    QList<double> r;
    for (const ContourPoint& p : points)
        r << p.Number;
    return r;
}
QList<double> sortNumbers(const Points& points) {
    QList<double> r;
    for (const ContourPoint& p : points)
        r << p.SortNumber;
    return r;
}
} // namespace

TEST(ContourOperations, SortAlongTheContour) {
    const struct {
        double dX, dY, angle;
    } angles[] = {{10, 10, 45},  {0, 10, 90},    {-10, 10, 135}, {-10, 0, 180}, {-10, -10, 225},
                  {0, -10, 270}, {10, -10, 315}, {10, 0, 360},   {0, 0, 0}};
    for (const auto& c : angles)
        EXPECT_NEAR(TransformXY::SortAngle(c.dX, c.dY), c.angle, 1e-12) << c.dX << " " << c.dY;

    // A square listed from its south-west corner starts at the north-east
    // one, the smallest angle from north; a vertex due east of the centre
    // sorts at 90 without an error.
    const Points square = listOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const Points sorted = TransformXY::SortPolygon(square);
    EXPECT_EQ(keys(sorted), (QList<int>{3, 4, 1, 2}));
    EXPECT_EQ(sortNumbers(sorted), (QList<double>{401, 402, 403, 404}));
    EXPECT_EQ(numbers(sorted), (QList<double>{3, 4, 1, 2}));
    const Points diamond = listOf({{10, 5}, {0, 5}, {5, 10}, {5, 0}});
    EXPECT_EQ(keys(TransformXY::SortPolygon(diamond)), (QList<int>{3, 2, 4, 1}));
}

TEST(ContourOperations, ReverseFirstPointLineAndNames) {
    // A closed ring of five points reversed: labels 1, 2, 3, 4, 1.
    Points ring = listOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    ring[4].Number = 1;
    const Points back = TransformXY::ResortBack(ring);
    EXPECT_EQ(keys(back), (QList<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(numbers(back), (QList<double>{1, 2, 3, 4, 1}));
    EXPECT_EQ(sortNumbers(back), (QList<double>{1, 2, 3, 4, 5}));

    // The third point made first: 1 ... 4 from it, the closing point on it.
    const Points up = TransformXY::PointToUp(ring, 2);
    EXPECT_EQ(keys(up), (QList<int>{3, 4, 1, 2, 5}));
    EXPECT_EQ(numbers(up), (QList<double>{1, 2, 3, 4, 1}));
    EXPECT_EQ(sortNumbers(up), (QList<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(up[4].X, 10);
    EXPECT_EQ(up[4].Y, 10);
    // An open ring gets a new closing point; a second ring follows on.
    Points two = listOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {2, 2}, {3, 2}, {3, 3}, {2, 2}});
    two[4].Number = 1;
    two[8].Number = 6;
    const Points moved = TransformXY::PointToUp(two, 1);
    EXPECT_EQ(keys(moved), (QList<int>{2, 3, 4, 1, 5, 6, 7, 8, 9}));
    EXPECT_EQ(numbers(moved), (QList<double>{1, 2, 3, 4, 1, 5, 6, 7, 5}));
    const Points open = TransformXY::PointToUp(listOf({{0, 0}, {10, 0}, {10, 10}}), 1);
    EXPECT_EQ(keys(open), (QList<int>{2, 3, 1, 0}));
    EXPECT_EQ(open[3].X, 10);
    EXPECT_EQ(open[3].Y, 0);

    // Collinear points come ordered along the line.
    const Points line = TransformXY::PointsToLine(listOf({{30, 3}, {10, 1}, {40, 4}, {20, 2}}));
    EXPECT_EQ(keys(line), (QList<int>{2, 4, 1, 3}));
    EXPECT_EQ(sortNumbers(line), (QList<double>{1, 2, 3, 4}));

    // Of two points with one name only the first is renumbered; case does
    // not matter.
    Points named = listOf({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    named[0].Name = QStringLiteral("в");
    named[1].Name = QStringLiteral("Б");
    named[2].Name = QStringLiteral("б");
    named[3].Name = QStringLiteral("а");
    named[2].SortNumber = 77;
    const Points byName = TransformXY::SortPntByName(named);
    EXPECT_EQ(keys(byName), (QList<int>{4, 2, 1, 3}));
    EXPECT_EQ(sortNumbers(byName), (QList<double>{1, 2, 3, 77}));
}

TEST(ContourOperations, TieLinesAndCutOuts) {
    // An outer square with a cut-out reached by a tie line from its first
    // vertex: the cut-out moves behind, the doubled point goes.
    const Points tied =
        listOf({{0, 0}, {5, 5}, {5, 6}, {6, 6}, {5, 5}, {0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    QVector<int> removed;
    const Points cut = TransformXY::LineToPoly(tied, &removed);
    EXPECT_EQ(keys(cut), (QList<int>{1, 7, 8, 9, 10, 2, 3, 4, 5}));
    EXPECT_EQ(removed, (QVector<int>{6}));
    EXPECT_EQ(cut[8].Number, cut[5].Number);

    // And back: the cut-out (counter-clockwise) joins its outer ring.
    Points rings =
        listOf({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}});
    const Points joined = TransformXY::PolyLine(rings);
    ASSERT_EQ(joined.size(), 11);
    // The nearest vertex is the first on equal distance: the cut-out follows
    // it, then the way back to it.
    EXPECT_EQ(keys(joined), (QList<int>{1, 6, 7, 8, 9, 10, 0, 2, 3, 4, 5}));
    EXPECT_EQ(joined[6].X, 0);
    EXPECT_EQ(joined.last().Number, 1);
    EXPECT_EQ(sortNumbers(joined).last(), 11);
}

VLM_BOTH_BACKENDS(ContourOperations, RowsWrittenBack, DbKind kind) {
    Modules m(kind);
    RegisterBuilder b(m.conn());
    const int parcel = b.parcel({});
    const int contour = b.contour({.ID_Object = parcel, .Number = 1},
                                  {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 0)});
    const TransformXY::ContourTable table = TransformXY::ContourTable::Parcel();
    Points points = table.Read(m.conn(), contour);
    ASSERT_EQ(points.size(), 4);
    const Points up = TransformXY::PointToUp(points, 1);
    table.Write(m.conn(), contour, up);
    Points again = table.Read(m.conn(), contour);
    EXPECT_EQ(keys(again), keys(up));
    EXPECT_EQ(numbers(again), (QList<double>{1, 2, 3, 1}));
    EXPECT_EQ(
        m.value("Select Count(*) From Point Where ID_Polygon = ? And X = 10 And Y = 0", {contour}).toInt(),
        2);

    // A new point inserted, a removed one deleted.
    ContourPoint added = again[0];
    added.ID_Point = 0;
    added.SortNumber = 9;
    added.X = 55;
    again.push_back(added);
    table.Write(m.conn(), contour, again, {again[1].ID_Point});
    EXPECT_EQ(table.Read(m.conn(), contour).size(), 4);
    EXPECT_EQ(m.value("Select Count(*) From Point Where ID_Polygon = ? And X = 55", {contour}).toInt(), 1);
}
