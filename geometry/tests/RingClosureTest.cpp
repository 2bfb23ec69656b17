// A ring typed without its closing point is computed as the closed ring,
// in every computation over a contour's points, and nothing is added to the
// points themselves.
#include "geometry/RingClosure.h"
#include "GeometryDbFixture.h"
#include "geometry/BoundaryRecalc.h"
#include "geometry/CadastralBlocks.h"
#include "geometry/ContourRecalc.h"
#include "geometry/PolygonBlob.h"
#include "testsupport/FiveCornerPlot.h"

#include <cmath>

using namespace Geometry;

namespace {
constexpr double X0 = 5400000, Y0 = 1300000;

std::vector<BoundaryContour> boundaryOf(const std::vector<BoundaryPoint>& pts) {
    BoundaryContour c;
    c.Points = pts;
    return {c};
}

std::vector<BoundaryPoint> boundaryPoints(const std::vector<std::pair<double, double>>& xy) {
    std::vector<BoundaryPoint> r;
    for (const auto& [x, y] : xy) {
        BoundaryPoint p;
        p.Number = double(r.size() + 1);
        p.X = X0 + x;
        p.Y = Y0 + y;
        r.push_back(p);
    }
    return r;
}

ContourOptions kind(ContourKind k, int typePlan = 0) {
    ContourOptions o;
    o.Kind = k;
    o.TypePlan = typePlan;
    return o;
}
} // namespace

TEST(RingClosure, LastRingStartAndOpenRing) {
    using P = PlotCorner;
    const std::vector<P> open = FiveCornerPlot(false);
    EXPECT_EQ(LastRingStart(open), 0u);
    EXPECT_TRUE(LastRingOpen(open));
    EXPECT_FALSE(LastRingOpen(FiveCornerPlot(true)));
    // Closed on the first place under another number: closed.
    std::vector<P> samePlace = open;
    samePlace.push_back({6, open[0].X, open[0].Y});
    EXPECT_FALSE(LastRingOpen(samePlace));
    // A closed ring, then an open one: only the second counts.
    std::vector<P> two = FiveCornerPlot(true);
    for (const P& p : FiveCornerPlot(false, X0 + 100, Y0))
        two.push_back({p.Number + 10, p.X, p.Y});
    EXPECT_EQ(LastRingStart(two), 6u);
    EXPECT_TRUE(LastRingOpen(two));
    // Fewer than three places enclose nothing: nothing to close.
    EXPECT_FALSE(LastRingOpen(std::vector<P>{{1, 0, 0}, {2, 5, 5}, {3, 5, 5}}));
    EXPECT_FALSE(LastRingOpen(std::vector<P>{{1, 0, 0}, {2, 5, 5}}));
}

// The rings' spans: each ends at the point repeating its first Number (or
// at the contour's end), the next point starts the next ring.
TEST(RingClosure, RingSpans) {
    using P = PlotCorner;
    using Spans = std::vector<std::pair<size_t, size_t>>;
    const struct {
        const char* name;
        std::vector<P> points;
        Spans spans;
    } cases[] = {
        {"empty", {}, {}},
        {"one point", {{1, 0, 0}}, {{0, 0}}},
        {"open ring", {{1, 0, 0}, {2, 5, 0}, {3, 5, 5}}, {{0, 2}}},
        {"closed ring", {{1, 0, 0}, {2, 5, 0}, {3, 5, 5}, {1, 0, 0}}, {{0, 3}}},
        {"closed, then open",
         {{1, 0, 0}, {2, 5, 0}, {3, 5, 5}, {1, 0, 0}, {4, 1, 1}, {5, 2, 1}, {6, 2, 2}},
         {{0, 3}, {4, 6}}},
        {"closed, then a lone point",
         {{1, 0, 0}, {2, 5, 0}, {3, 5, 5}, {1, 0, 0}, {4, 1, 1}},
         {{0, 3}, {4, 4}}},
        // Closed on the first place under another number: the ring goes on.
        {"place is no number", {{1, 0, 0}, {2, 5, 0}, {3, 5, 5}, {4, 0, 0}, {5, 1, 1}}, {{0, 4}}},
        {"first number twice at once",
         {{1, 0, 0}, {1, 0, 0}, {2, 5, 0}, {3, 5, 5}, {2, 5, 0}},
         {{0, 1}, {2, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RingSpans(c.points), c.spans);
        EXPECT_EQ(LastRingStart(c.points), c.spans.empty() ? 0u : c.spans.back().first);
    }
}

// The register's kernel and the drawing editor's way through it: the open
// ring gives what the closed one gives, and keeps its five points.
TEST(RingClosure, BoundaryRecalcClosesTheOpenRing) {
    for (const bool absolute : {false, true}) {
        SCOPED_TRACE(absolute ? "contours taken absolute" : "contours keep their sign");
        BoundaryOptions options;
        options.AreaAbsolute = absolute;
        std::vector<BoundaryContour> open = boundaryOf(FiveCornerPlotAs<BoundaryPoint>(false));
        std::vector<BoundaryContour> closed = boundaryOf(FiveCornerPlotAs<BoundaryPoint>(true));
        BoundaryRings openRings, closedRings;
        const ParcelTotals o = RecalcBoundaryContours(open, true, {}, options, &openRings);
        const ParcelTotals c = RecalcBoundaryContours(closed, true, {}, options, &closedRings);

        ASSERT_EQ(open[0].Points.size(), 5u);
        ASSERT_TRUE(o.Write);
        EXPECT_DOUBLE_EQ(o.Area, kPlotArea);
        EXPECT_DOUBLE_EQ(o.Area_Control, kPlotArea);
        EXPECT_DOUBLE_EQ(o.Perimetr, kPlotPerimeter);
        EXPECT_NEAR(open[0].Area, kPlotArea, 1e-6);
        EXPECT_NEAR(open[0].Perimetr, kPlotPerimeter, 1e-9);
        EXPECT_DOUBLE_EQ(c.Area, o.Area);
        EXPECT_DOUBLE_EQ(c.Area_Control, o.Area_Control);
        EXPECT_DOUBLE_EQ(c.Perimetr, o.Perimetr);
        EXPECT_EQ(c.XCenter, o.XCenter);
        EXPECT_EQ(c.YMax, o.YMax);
        EXPECT_EQ(closed[0].XCenter, open[0].XCenter);
        EXPECT_EQ(openRings.PartStarts, closedRings.PartStarts);
        ASSERT_EQ(openRings.Entries.size(), closedRings.Entries.size());
        ASSERT_EQ(openRings.Entries.size(), 1u);
        EXPECT_NEAR(openRings.Entries[0], closedRings.Entries[0], 1e-6);
        // Every typed point gets what the closed ring gives it: the last one
        // its direction and corner towards the first, the first its corner
        // and the closing side's length, which the closed ring gives its
        // closing point.
        for (size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const BoundaryPoint& p = open[0].Points[i];
            const BoundaryPoint& q = closed[0].Points[i];
            EXPECT_EQ(p.LenLine, i == 0 ? closed[0].Points[5].LenLine : q.LenLine);
            ASSERT_TRUE(p.CutIn && p.DCut);
            EXPECT_NEAR(*p.CutIn, *q.CutIn, 1e-9);
            EXPECT_NEAR(*p.DCut, *q.DCut, 1e-9);
        }
        EXPECT_FALSE(closed[0].Points[0].LenLine);
        ASSERT_TRUE(open[0].Points[0].LenLine);
        EXPECT_DOUBLE_EQ(*open[0].Points[0].LenLine, 25);
    }
}

// Fewer than three distinct places enclose nothing: no area, whatever the
// order, and the perimeter is the typed segments.
TEST(RingClosure, DegenerateRingsHaveNoArea) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> xy;
        double perimeter;
    } cases[] = {
        {"one point", {{0, 0}}, 0},
        {"two points", {{0, 0}, {30, 40}}, 50},
        {"two places, three points", {{0, 0}, {0, 0}, {30, 40}}, 50},
        {"there and back", {{0, 0}, {30, 40}, {0, 0}, {30, 40}}, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool absolute : {false, true}) {
            BoundaryOptions options;
            options.AreaAbsolute = absolute;
            std::vector<BoundaryContour> contours = boundaryOf(boundaryPoints(c.xy));
            const ParcelTotals t = RecalcBoundaryContours(contours, true, {}, options);
            EXPECT_EQ(contours[0].Points.size(), c.xy.size());
            EXPECT_EQ(contours[0].Area, 0);
            EXPECT_FALSE(t.Write); // a zero area leaves the parcel's values alone
            EXPECT_NEAR(contours[0].Perimetr, c.perimeter, 1e-9);
            for (const BoundaryPoint& p : contours[0].Points)
                EXPECT_TRUE(!p.CutIn || std::isfinite(*p.CutIn));
        }
        std::vector<ContourPoint> pts;
        for (const BoundaryPoint& p : boundaryPoints(c.xy))
            pts.push_back({p.Number, p.X, p.Y, {}});
        const ContourResult r = RecalcContour(pts, kind(ContourKind::Servitut));
        EXPECT_EQ(r.A, 0);
        EXPECT_NEAR(r.L, c.perimeter, 1e-9);
        EXPECT_EQ(r.Shape.ObjPoints(), int(c.xy.size()));
    }
    // A closed ring followed by a two-point ring: the first ring's area only.
    std::vector<BoundaryPoint> pts = FiveCornerPlotAs<BoundaryPoint>(true);
    for (const BoundaryPoint& p : boundaryPoints({{200, 0}, {230, 40}}))
        pts.push_back(p);
    pts[6].Number = 7;
    pts[7].Number = 8;
    std::vector<BoundaryContour> contours = boundaryOf(pts);
    EXPECT_DOUBLE_EQ(RecalcBoundaryContours(contours, true, {}).Area, kPlotArea);
}

// The kinds with their own point tables close the open ring when they are
// areas; lines and notes stay as drawn. The blob of an area is the closed
// ring's; the points stay as typed.
TEST(RingClosure, ContourKindsCloseAreas) {
    struct Case {
        const char* name;
        ContourOptions options;
        double area, perimeter;
    } cases[] = {
        {"servitude", kind(ContourKind::Servitut), kPlotArea, kPlotPerimeter},
        {"restriction", kind(ContourKind::Limitation), kPlotArea, kPlotPerimeter},
        {"soil group", kind(ContourKind::AgroGroup), kPlotArea, kPlotPerimeter},
        {"plan contour", kind(ContourKind::PlanContour), kPlotArea, kPlotPerimeter},
        {"lease polygon", kind(ContourKind::LeasePoly), kPlotArea, kPlotPerimeter},
        {"plan line", kind(ContourKind::PlanContour, 1), -1, kPlotTypedSides},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto open = FiveCornerPlotAs<ContourPoint>(false);
        auto closed = FiveCornerPlotAs<ContourPoint>(true);
        const ContourResult o = RecalcContour(open, c.options);
        const ContourResult k = RecalcContour(closed, c.options);
        ASSERT_EQ(open.size(), 5u);
        EXPECT_EQ(o.PointCount, 5);
        EXPECT_NEAR(o.Perimetr, c.perimeter, 1e-9);
        if (c.area > 0) {
            EXPECT_NEAR(o.Area, c.area, 1e-6);
            EXPECT_NEAR(k.Area, o.Area, 1e-6);
            EXPECT_NEAR(k.Perimetr, o.Perimetr, 1e-9);
        }
        EXPECT_EQ(o.XCenter, k.XCenter);
        if (c.options.Kind != ContourKind::LeasePoly) {
            EXPECT_EQ(o.Shape.ObjPoints(), c.area > 0 ? 6 : 5);
            EXPECT_EQ(o.Shape.Parts, std::vector<int32_t>{0});
            EXPECT_EQ(o.Shape.XMax, k.Shape.XMax);
            if (c.area > 0) {
                EXPECT_EQ(EncodePolygonBlob(o.Shape), EncodePolygonBlob(k.Shape));
            }
        }
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(open[i].LenLine, closed[i].LenLine) << i;
    }
}

// A cadastral block typed without its closing point contains what the closed
// block contains: a ray crossing its closing side counts.
TEST(RingClosure, BlockContainsPointOverTheClosingSide) {
    // The plot turned so that its closing side runs along the northing, at
    // easting 0 from northing 25 to 0.
    auto blockOf = [](bool closed) {
        PolygonShape s;
        for (const PlotCorner& c : FiveCornerPlot(closed, 0, 0))
            s.Points.push_back({c.X, c.Y});
        s.XMin = 0;
        s.XMax = 46.38;
        s.YMin = -6.25;
        s.YMax = 31.25;
        return s;
    };
    struct Case {
        double easting, northing;
        bool inside;
    } cases[] = {{10, 10, true}, {30, 5, true}, {-5, 10, false}, {60, 10, false}, {10, 40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.easting << ", " << c.northing);
        EXPECT_EQ(BlockContainsPoint(blockOf(true), c.northing, c.easting, {}), c.inside);
        EXPECT_EQ(BlockContainsPoint(blockOf(false), c.northing, c.easting, {}), c.inside);
    }
}

// On the rows: the parcel, its contour, the points as typed, the shape record
// and the land balance of an open soil group and plan contour. The shape
// records are the closed ring's; the first point carries the closing side.
VLM_BOTH_BACKENDS(RingClosure, RegisterRecalculationOfAnOpenRing, GeoDb& t) {
    t.settings.AutoLandBalance = true;
    std::vector<QStringList> results;
    std::vector<QByteArray> blobs;
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        const int parcel = t.parcel({});
        const int contour = t.addContour(parcel);
        const std::vector<int> keys =
            t.points(VertexTable::Parcel(), contour, FiveCornerPlotAs<GeoPoint>(closed));
        const int soil = t.soil({.ID_Object = parcel, .ID_TypeLand = 1}, FiveCornerPlotAs<GeoPoint>(closed));
        Db::RecalcAgroGroup(t.conn, soil, t.settings);
        EXPECT_TRUE(Db::RecalcContours(t.conn, parcel, t.settings).Recalculated);

        const QVariantList o = t.row("SELECT Area, Area_Control, Perimetr, Area_Ground, Area_Build "
                                     "FROM Object WHERE ID_Object = ?",
                                     {parcel});
        EXPECT_DOUBLE_EQ(o[0].toDouble(), kPlotArea);
        EXPECT_DOUBLE_EQ(o[1].toDouble(), kPlotArea);
        EXPECT_DOUBLE_EQ(o[2].toDouble(), kPlotPerimeter);
        EXPECT_NEAR(o[3].toDouble(), kPlotArea, 1e-6); // the soil group covers the parcel
        EXPECT_TRUE(o[4].isNull());
        const QVariantList c = t.row("SELECT Area, Perimetr FROM Polygon WHERE ID_Polygon = ?", {contour});
        EXPECT_NEAR(c[0].toDouble(), kPlotArea, 1e-6);
        EXPECT_NEAR(c[1].toDouble(), kPlotPerimeter, 1e-9);
        const QVariantList g = t.row("SELECT Area, Perimetr FROM Ground WHERE ID_Ground = ?", {soil});
        EXPECT_NEAR(g[0].toDouble(), kPlotArea, 1e-6);
        EXPECT_NEAR(g[1].toDouble(), kPlotPerimeter, 1e-9);
        // The points stay as typed; the shape records are closed.
        EXPECT_EQ(t.value("SELECT COUNT(*) FROM Point WHERE ID_Polygon = ?", {contour}).toInt(),
                  int(keys.size()));
        EXPECT_EQ(t.value("SELECT COUNT(*) FROM GroundPoint WHERE ID_Ground = ?", {soil}).toInt(),
                  int(keys.size()));
        const QVariantList s =
            t.row("SELECT ObjParts, ObjPoints, Polygon FROM ObjShp WHERE ID_Object = ?", {parcel});
        EXPECT_EQ(s[0].toInt(), 1);
        EXPECT_EQ(s[1].toInt(), 6);
        EXPECT_EQ(t.value("SELECT ObjPoints FROM Ground WHERE ID_Ground = ?", {soil}).toInt(), 6);
        blobs.push_back(s[2].toByteArray());
        blobs.push_back(t.value("SELECT Polygon FROM Ground WHERE ID_Ground = ?", {soil}).toByteArray());
        // Rebuilt on its own, the shape record is the same.
        Db::BuildObjectShape(t.conn, parcel, t.settings);
        EXPECT_EQ(t.value("SELECT Polygon FROM ObjShp WHERE ID_Object = ?", {parcel}).toByteArray(),
                  s[2].toByteArray());

        QStringList points;
        QSqlQuery q(t.db());
        q.prepare(t.conn.dialect().adaptSql(
            "SELECT LenLine, CutIn, DCut FROM Point WHERE ID_Polygon = ? ORDER BY SortNumber"));
        q.addBindValue(contour);
        ASSERT_TRUE(q.exec());
        for (int i = 0; i < 6 && q.next(); ++i)
            points << (q.value(0).isNull() ? QStringLiteral("NULL") : QString::number(q.value(0).toDouble()))
                   << QString::number(q.value(1).toDouble(), 'f', 6)
                   << QString::number(q.value(2).toDouble(), 'f', 6);
        // The closing side's length: on the open ring's first point, on the
        // closed ring's closing point.
        EXPECT_EQ(points[closed ? 15 : 0], QStringLiteral("25"));
        if (closed) {
            EXPECT_EQ(points[0], QStringLiteral("NULL"));
            points = points.mid(0, 15);
        }
        points[0].clear();
        results.push_back(points);
    }
    EXPECT_EQ(results[0], results[1]);
    ASSERT_EQ(blobs.size(), 4u);
    EXPECT_EQ(blobs[0], blobs[2]);
    EXPECT_EQ(blobs[1], blobs[3]);
}

// The shape records close every ring left open: a copy of the part's first
// point ends it, the later parts move on; closed parts, parts of fewer than
// three places, lines and points stay as they are. A contour left open does
// not run on into the next one.
TEST(RingClosure, ShapeRecordsCloseOpenRings) {
    using Pts = std::vector<ShpPoint>;
    const Pts square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Pts squareClosed = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const Pts tri = {{20, 20}, {30, 20}, {30, 30}};
    struct Case {
        const char* name;
        int32_t type;
        std::vector<int32_t> parts;
        Pts points;
        std::vector<int32_t> closedParts;
        Pts closedPoints;
    };
    auto cat = [](std::initializer_list<Pts> l) {
        Pts r;
        for (const Pts& p : l)
            r.insert(r.end(), p.begin(), p.end());
        return r;
    };
    const Case cases[] = {
        {"open square", 5, {0}, square, {0}, squareClosed},
        {"closed square", 5, {0}, squareClosed, {0}, squareClosed},
        {"open, then closed",
         5,
         {0, 4},
         cat({square, squareClosed}),
         {0, 5},
         cat({squareClosed, squareClosed})},
        {"closed, then open triangle",
         5,
         {0, 5},
         cat({squareClosed, tri}),
         {0, 5},
         cat({squareClosed, tri, {{20, 20}}})},
        {"two places", 5, {0}, {{0, 0}, {5, 5}, {5, 5}}, {0}, {{0, 0}, {5, 5}, {5, 5}}},
        {"polyline", 3, {0}, square, {0}, square},
        {"no points", 5, {0}, {}, {0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolygonShape s;
        s.ObjType = c.type;
        s.Parts = c.parts;
        s.Points = c.points;
        CloseOpenRings(s);
        EXPECT_EQ(s.Parts, c.closedParts);
        EXPECT_EQ(s.Points, c.closedPoints);
    }
    // The parcel's rows: an open contour, then a closed one of another
    // contour; its parts begin at each contour.
    std::vector<ShapeVertex> rows;
    for (const PlotCorner& p : FiveCornerPlot(false))
        rows.push_back({p.Number, p.X, p.Y, 1});
    for (const PlotCorner& p : FiveCornerPlot(true, X0 + 100, Y0))
        rows.push_back({p.Number + 10, p.X, p.Y, 2});
    PolygonShape shape = ObjectShape(rows, 0);
    EXPECT_EQ(shape.Parts, (std::vector<int32_t>{0, 5}));
    CloseOpenRings(shape);
    EXPECT_EQ(shape.Parts, (std::vector<int32_t>{0, 6}));
    ASSERT_EQ(shape.ObjPoints(), 12);
    EXPECT_EQ(shape.Points[5], shape.Points[0]);
    EXPECT_EQ(shape.Points[11], shape.Points[6]);
}

// Contours of fewer than three places write zero areas and leave the parcel's
// stored values; nothing absurd reaches a row.
VLM_BOTH_BACKENDS(RingClosure, DegenerateContoursOnTheRows, GeoDb& t) {
    const int parcel = t.parcel({});
    t.exec(QStringLiteral("UPDATE Object SET Area = 5, Perimetr = 9 WHERE ID_Object = %1").arg(parcel));
    const int two = t.addContour(parcel);
    t.points(VertexTable::Parcel(), two, {{1, X0, Y0}, {2, X0 + 30, Y0 + 40}});
    const int back = t.addContour(parcel);
    t.points(VertexTable::Parcel(), back, {{1, X0, Y0}, {2, X0, Y0}, {3, X0 + 30, Y0 + 40}});
    EXPECT_TRUE(Db::RecalcContours(t.conn, parcel, t.settings).Recalculated);
    for (const int contour : {two, back}) {
        const QVariantList c = t.row("SELECT Area, Perimetr FROM Polygon WHERE ID_Polygon = ?", {contour});
        EXPECT_EQ(c[0].toDouble(), 0);
        EXPECT_DOUBLE_EQ(c[1].toDouble(), 50);
    }
    const QVariantList o = t.row("SELECT Area, Perimetr FROM Object WHERE ID_Object = ?", {parcel});
    EXPECT_EQ(o[0].toDouble(), 5);
    EXPECT_EQ(o[1].toDouble(), 9);
}
