/*
 * Checks the map view apart from its widget: the way between map and screen coordinates, the ring
 * of stored views, extents, legend classes, and the drawing of clipped lines, polygons, marks and
 * labels. Drawing goes through a Canvas into a VectorPicture, whose records are then read back, or
 * into a QImage compared pixel by pixel. The drawing methods take their limits from PixelWidth and
 * PixelHeight, and labels may take their denominator from Scale, so a test sets these before it
 * draws.
 */
#include "common/MapVlmView.h"
#include "platform/VlmError.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <gtest/gtest.h>

namespace {
// The height is odd on purpose of the rounding check: its half is 7500.5, so the centre falls on a
// tie. The map centre lands at half the width and at minus half the height.
MapVlmView viewOf(double scale, double cx, double cy) {
    MapVlmView v;
    v.Scale = scale;
    v.CentreX = cx;
    v.CentreY = cy;
    v.ViewWidth = 20000;
    v.ViewHeight = 15001;
    return v;
}
} // namespace

TEST(MapVlmView, TransformsAndScales) {
    const MapVlmView v = viewOf(2.5, 6500000, 5500000);
    const QPoint centre = v.MapToScreen(6500000, 5500000);
    EXPECT_EQ(centre, QPoint(10000, -7500)); // -7500.5 rounds to the even -7500
    const MapTypes::TMapPoint back = v.ScreenToMap(centre.x(), centre.y());
    EXPECT_NEAR(back.X, 6500000, 1e-6);
    EXPECT_NEAR(back.Y, 5500000, 0.5 / 2.5 + 1e-6); // the half unit rounded away
    // 10 map units right are 25 screen units, 10000 + 25; 4 up are 10, and -7500.5 + 10 = -7490.5
    // goes to the even -7490.
    EXPECT_EQ(v.MapToScreen(6500010, 5500004), QPoint(10025, -7490));
    // Far outside the view the coordinates saturate instead of wrapping.
    EXPECT_EQ(v.MapToScreen(1e12, -1e12), QPoint(2147483647, -2147483647 - 1));
    // Halves go to the even neighbour whatever rounding the processor was
    // left in; a hair past a half goes past it.
    const MapVlmView unit = viewOf(1, 0, 0);
    // Half the width, 10000, is added before rounding: 0.5 becomes 10000.5 and goes to 10000, 1.5
    // becomes 10001.5 and goes to 10002.
    const struct {
        double x;
        int expected;
    } halves[] = {{0.5, 10000}, {1.5, 10002},       {2.5, 10002},       {-0.5, 10000},          {-1.5, 9998},
                  {-2.5, 9998}, {2.5000001, 10003}, {-2.5000001, 9997}, {1e9 + 0.5, 1000010000}};
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        for (const auto& h : halves)
            EXPECT_EQ(unit.MapToScreen(h.x, 0).x(), h.expected) << h.x << " in mode " << mode;
    }
    // The rounding mode belongs to the whole thread and would otherwise carry over into the tests
    // that follow.
    std::fesetround(FE_TONEAREST);
    // No view yet: the point stays as given.
    const MapVlmView none;
    const MapTypes::TMapPoint same = none.ScreenToMap(12, 34);
    EXPECT_EQ(same.X, 12);
    EXPECT_EQ(same.Y, 34);
    // Both conversions divide 100000 by the value, so each undoes the other: 100000 / 200 = 500.
    // Zero gives 0 instead of a division by zero.
    EXPECT_EQ(MapVlmView::ScaleToDenominator(200), 500);
    EXPECT_EQ(MapVlmView::DenominatorToScale(500), 200);
    EXPECT_EQ(MapVlmView::DenominatorToScale(0), 0);
    EXPECT_EQ(MapVlmView::ScaleToDenominator(0), 0);
}

TEST(MapVlmView, ViewRing) {
    // ZoomHistory(0) stores the current view in the next entry unless nothing changed, 1 goes back
    // and 2 goes forward. A step to an empty entry, one whose scale is 0, leaves the view and the
    // index alone.
    MapVlmView v = viewOf(1, 100, 200);
    v.ZoomHistory(0);
    v.ZoomHistory(0); // unchanged: stored once
    EXPECT_EQ(v.HistoryIndex, 1);
    EXPECT_EQ(v.History[2][0], 0);
    v.Scale = 2;
    v.ZoomHistory(0);
    EXPECT_EQ(v.HistoryIndex, 2);
    // Back from 1 finds entry 20 empty; forward goes to 2.
    v.ZoomHistory(1);
    EXPECT_EQ(v.HistoryIndex, 1);
    EXPECT_EQ(v.Scale, 1);
    v.ZoomHistory(1);
    EXPECT_EQ(v.HistoryIndex, 1);
    v.ZoomHistory(2);
    EXPECT_EQ(v.HistoryIndex, 2);
    EXPECT_EQ(v.Scale, 2);
    v.ZoomHistory(2); // entry 3 empty
    EXPECT_EQ(v.HistoryIndex, 2);

    // 21 views: the 21st overwrites entry 1; the ring has no start.
    MapVlmView r = viewOf(1, 100, 200);
    for (int i = 1; i <= 21; ++i) {
        r.Scale = i;
        r.ZoomHistory(0);
    }
    EXPECT_EQ(r.HistoryIndex, 1);
    // Element 0 of an entry is the scale, elements 4 and 5 are the centre.
    EXPECT_EQ(r.History[1][0], 21);
    EXPECT_EQ(r.History[1][4], 100);
    EXPECT_EQ(r.History[1][5], 200);
    // Back from entry 1 wraps to entry 20, which still holds the 20th view.
    r.ZoomHistory(1);
    EXPECT_EQ(r.HistoryIndex, 20);
    EXPECT_EQ(r.Scale, 20);
    // Forward from 20 comes first to entry 1 with scale 21, then to entry 2, which the 21st view
    // did not overwrite.
    r.ZoomHistory(2);
    r.ZoomHistory(2);
    EXPECT_EQ(r.HistoryIndex, 2);
    EXPECT_EQ(r.Scale, 2);
}

TEST(MapVlmView, FullExtentTakesZeroAsUnset) {
    MapVlmView v;
    v.ResetExtents();
    MapTypes::TSelItem a;
    // The zero minimum of this item counts as no value, so the result takes 5 and 6 from the other
    // item; the maximum is 20 from one and 10 from the other.
    a.MinX = 0, a.MinY = 0, a.MaxX = 10, a.MaxY = 10;
    MapTypes::TSelItem b;
    b.MinX = 5, b.MinY = 6, b.MaxX = 20, b.MaxY = 8;
    v.Extents.Items = {a, b};
    v.CalcFullExtent();
    EXPECT_EQ(v.Extents.MinPoint, (MapTypes::TMapPoint{5, 6, 0}));
    EXPECT_EQ(v.Extents.MaxPoint, (MapTypes::TMapPoint{20, 10, 0}));
    EXPECT_EQ(v.Extents.CentrePoint, (MapTypes::TMapPoint{12.5, 8, 0}));
    // An unset mark takes the centre, (5 + 20) / 2 and (6 + 10) / 2. Once set, it survives the
    // next calculation, until ResetExtents clears it.
    EXPECT_EQ(v.Extents.MarkPoint, v.Extents.CentrePoint);
    v.Extents.MarkPoint = MapTypes::TMapPoint{1, 2, 0};
    v.CalcFullExtent();
    EXPECT_EQ(v.Extents.MarkPoint, (MapTypes::TMapPoint{1, 2, 0}));
    v.ResetExtents();
    EXPECT_TRUE(v.Extents.Items.isEmpty());
    EXPECT_EQ(v.Extents.MarkPoint, MapTypes::TMapPoint());
}

TEST(MapVlmView, LegendClassification) {
    MapVlmView v;
    MapTypes::TMapLayer layer;
    layer.Legend = {{0, "10", 101}, {0, "20", 102}, {0, "30", 103}};
    v.Project.Layers = {layer};
    MapTypes::TMapLayer withNull;
    withNull.Legend = {{0, "null", 7}, {0, "10", 101}, {0, "not null", 8}};
    v.Project.Layers.append(withNull);
    struct Case {
        int layer;
        const char* value;
        int fieldType;
        int expected;
    };
    // An equal class text wins first. Otherwise types 3, 6 and 7 are compared as numbers: 15 lies
    // between 10 and 20 and takes the class of 10, while 35 takes the last class. A range leaves
    // out its own start, so "020" matches neither the text "20" nor a range. Empty or blank values
    // go to "null", and others that find no class go to "not null", if the layer has them; -1
    // means no class, which a layer number out of range gives too.
    const Case cases[] = {
        {0, "15", 3, 101},   {0, "25", 3, 102},   {0, "35", 3, 103}, {0, "20", 3, 102},
        {0, "020", 3, -1},   {0, "5", 3, -1},     {0, "15", 1, -1},  {0, "25", 6, 102},
        {0, "15,5", 7, 101}, {0, "15.5", 6, 101}, {0, "abc", 3, -1}, {0, "", 3, -1},
        {1, "", 3, 7},       {1, "  ", 3, 7},     {1, "12", 3, 8}, // the next class is no number: no range
        {1, "xyz", 3, 8},    {5, "15", 3, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(v.GetLegendIndex(c.layer, QString::fromUtf8(c.value), uint8_t(c.fieldType)), c.expected)
            << c.layer << " '" << c.value << "' type " << c.fieldType;
    // A class text that is no number matches no range, the others still do.
    MapTypes::TMapLayer broken;
    broken.Legend = {{0, "10", 1}, {0, "x", 2}, {0, "30", 3}};
    v.Project.Layers.append(broken);
    // The range from 10 would end at "x", so 15 has no class; 35 is past the last class, which
    // needs no end.
    EXPECT_EQ(v.GetLegendIndex(2, "15", 3), -1);
    EXPECT_EQ(v.GetLegendIndex(2, "35", 3), 3);
}

TEST(MapVlmView, RotatePoint) {
    struct Case {
        double cx, cy, x, y, ncx, ncy, angle, ex, ey;
    };
    // A zero coordinate of the new centre keeps the old one. In the last case the new centre is
    // therefore (3, 1): the offset (0, 10) turned by 180 degrees is (0, -10), which gives (3, -9).
    // Positive angles turn X towards Y.
    const Case cases[] = {
        {0, 0, 0, 10, 0, 0, 90, -10, 0},
        {0, 0, 10, 0, 0, 0, 90, 0, 10},
        {5, 5, 5, 5, 0, 0, 45, 5, 5},    // the centre itself
        {1, 1, 1, 11, 3, 0, 180, 3, -9}, // moved to a new centre first
    };
    for (const Case& c : cases) {
        const MapTypes::TMapPoint p =
            MapVlmView::RotatePoint(c.cx, c.cy, 0, c.x, c.y, 0, c.ncx, c.ncy, 0, c.angle);
        EXPECT_NEAR(p.X, c.ex, 1e-9) << c.x << "," << c.y;
        EXPECT_NEAR(p.Y, c.ey, 1e-9) << c.x << "," << c.y;
    }
}

TEST(MapVlmView, PolylineKindsChooseThePenStyle) {
    MapVlmView v;
    v.PixelWidth = 100, v.PixelHeight = 100;
    struct Case {
        int kind, width, expected;
    };
    // The style depends on the width too: kind 5 is dashed at width 1 but not at width 2.
    // PS_DASHDOT is also the style the canvas starts with, so a kind that leaves the style alone
    // gives it as well.
    const Case cases[] = {
        {5, 1, Gdi::PS_DASH},     {5, 2, Gdi::PS_DASHDOT},     {2, 0, Gdi::PS_DOT},
        {16, 1, Gdi::PS_DASHDOT}, {18, 1, Gdi::PS_DASHDOTDOT}, {1, 5, Gdi::PS_SOLID},
        {34, 1, Gdi::PS_SOLID},   {7, 1, Gdi::PS_DASHDOT},
    };
    for (const Case& c : cases) {
        VectorPicture picture;
        Canvas canvas(picture);
        canvas.pen.style = Gdi::PS_DASHDOT;
        canvas.pen.width = 3;
        v.DrawPolylineClipped(canvas, QPolygon({QPoint(10, 10), QPoint(50, 60), QPoint(90, 10)}), c.kind,
                              c.width);
        ASSERT_FALSE(picture.isEmpty()) << c.kind;
        EXPECT_EQ(picture.records().front().pen.style, c.expected) << c.kind << " width " << c.width;
        // The canvas's pen comes back.
        EXPECT_EQ(canvas.pen.style, Gdi::PS_DASHDOT);
        EXPECT_EQ(canvas.pen.width, 3);
    }
    VectorPicture none;
    Canvas canvas(none);
    // Kind 0 draws nothing, even for a line wholly inside the view.
    v.DrawPolylineClipped(canvas, QPolygon({QPoint(10, 10), QPoint(50, 60)}), 0, 1);
    EXPECT_TRUE(none.isEmpty());
}

// The view of 100 x 100 pixels (MM_TEXT): a line wholly inside, its edges
// included, is one run of its own points; a line that leaves the view is
// cut at its edges into the runs that lie inside.
TEST(MapVlmView, PolylineRunsInsideTheView) {
    MapVlmView v;
    v.PixelWidth = 100, v.PixelHeight = 100;
    struct Case {
        const char* name;
        QPolygon line;
        std::vector<QPolygon> runs;
    };
    // The repeated last point has to come through: a line that is not cut keeps its points as they
    // are.
    const QPolygon inside({QPoint(10, 10), QPoint(50, 60), QPoint(90, 10), QPoint(90, 10)});
    // The far edges lie at 100, not 99, and still count as inside.
    const QPolygon edges({QPoint(0, 0), QPoint(100, 0), QPoint(100, 100), QPoint(0, 100), QPoint(0, 0)});
    const Case cases[] = {
        {"inside", inside, {inside}},
        {"on the edges", edges, {edges}},
        {"crossing",
         QPolygon({QPoint(50, 50), QPoint(150, 50)}),
         {QPolygon({QPoint(50, 50), QPoint(100, 50)})}},
        {"out and back",
         QPolygon({QPoint(50, 20), QPoint(150, 20), QPoint(150, 80), QPoint(50, 80)}),
         {QPolygon({QPoint(50, 20), QPoint(100, 20)}), QPolygon({QPoint(100, 80), QPoint(50, 80)})}},
        {"one point", QPolygon({QPoint(50, 50)}), {}},
    };
    for (const Case& c : cases) {
        VectorPicture picture;
        Canvas canvas(picture);
        v.DrawPolylineClipped(canvas, c.line, 1, 1);
        // Each run is one record, in drawing order, so a line that leaves and comes back gives
        // two; the part between (150, 20) and (150, 80) leaves nothing.
        std::vector<QPolygon> runs;
        for (const PictureRecord& r : picture.records())
            runs.push_back(r.points);
        EXPECT_EQ(runs, c.runs) << c.name;
    }
}

TEST(MapVlmView, ClippedPolygonsDrawWhatUnclippedOnesDrawInsideTheView) {
    MapVlmView v;
    v.PixelWidth = 120, v.PixelHeight = 90;
    // Paints the polygon in black on white, either through the view's clipping or straight to the
    // canvas, where the image's own bounds cut it. The second picture is the measure for the
    // first.
    auto render = [&](const QPolygon& poly, bool clipped) {
        QImage img(v.PixelWidth, v.PixelHeight, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        Canvas canvas(painter);
        canvas.brush.color = Qt::black;
        canvas.brush.style = Gdi::BS_SOLID;
        if (clipped) {
            v.DrawPolygonClipped(canvas, poly, 5, 1);
        } else {
            // Without an outline only the filled area is compared.
            canvas.pen.style = Gdi::PS_NULL;
            canvas.polygon(poly);
        }
        return img;
    };
    // Pixels may differ only next to an edge: the clipped ring's crossings
    // are rounded to whole units, which moves an edge by up to a pixel and
    // can close a sliver thinner than one.
    auto mismatches = [](const QImage& a, const QImage& b, const QPolygon& poly) {
        auto nearEdge = [&poly](double x, double y) {
            for (qsizetype i = 0; i < poly.size(); ++i) {
                // The modulo joins the last vertex to the first, so the closing edge is measured
                // too.
                const QPointF p = poly[i], q = poly[(i + 1) % poly.size()];
                const QPointF d = q - p;
                const double len2 = d.x() * d.x() + d.y() * d.y();
                // Places the nearest point along the edge, 0 at p and 1 at q; held to that range
                // below, it gives the distance to an end for pixels beyond it. An edge of zero
                // length takes t = 0, which avoids a division by zero.
                double t = len2 > 0 ? ((x - p.x()) * d.x() + (y - p.y()) * d.y()) / len2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                if (std::hypot(p.x() + t * d.x() - x, p.y() + t * d.y() - y) <= 1.5)
                    return true;
            }
            return false;
        };
        // Pixels are measured from their centres, hence the halves added to x and y.
        int bad = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y) && !nearEdge(x + 0.5, y + 0.5))
                    ++bad;
        return bad;
    };
    std::vector<QPolygon> polys = {
        // Around the view's corners and across it.
        QPolygon({QPoint(-50, -40), QPoint(200, -30), QPoint(180, 150), QPoint(-60, 140)}),
        QPolygon({QPoint(-30, 45), QPoint(60, -50), QPoint(150, 45), QPoint(60, 140)}),
        QPolygon({QPoint(-100, -100), QPoint(300, 300), QPoint(-100, 300)}),
        QPolygon({QPoint(200, -100), QPoint(-100, 200), QPoint(300, 300)}),
        QPolygon({QPoint(30, 30), QPoint(90, 30), QPoint(90, 60), QPoint(30, 60)}),
        // Vertices on the view's sides, an edge through two of its corners.
        QPolygon({QPoint(0, 45), QPoint(60, -20), QPoint(120, 45), QPoint(60, 90)}),
        QPolygon({QPoint(-40, -30), QPoint(160, 120), QPoint(-40, 120)}),
    };
    // A fixed seed, so the polygon number printed with a failure names the same polygon on the
    // next run.
    QRandomGenerator rng(42);
    for (int n = 0; n < 500; ++n) {
        QPolygon p;
        // Three to nine vertices, with x from -190 to 309 and y from -155 to 244, so they fall
        // inside the 120 x 90 view and beyond each of its sides. The edges may cross one another.
        const int count = 3 + int(rng.bounded(7));
        for (int i = 0; i < count; ++i)
            p << QPoint(int(rng.bounded(500)) - 190, int(rng.bounded(400)) - 155);
        polys.push_back(p);
    }
    for (size_t i = 0; i < polys.size(); ++i)
        EXPECT_EQ(mismatches(render(polys[i], false), render(polys[i], true), polys[i]), 0)
            << "polygon " << i;
}

TEST(MapVlmView, VertexMarksOnlyInsideTheView) {
    MapVlmView v;
    v.PixelWidth = 100, v.PixelHeight = 80;
    // Hundredths of a millimetre per pixel at 96 dpi, 2540 / 96. The view is then 2645.83 by
    // 2116.66 units, rounded to 2646 and 2117.
    v.UnitsPerPixelX = v.UnitsPerPixelY = 26.4583;
    VectorPicture picture;
    Canvas canvas(picture);
    canvas.setMapMode(Gdi::MM_HIMETRIC);
    // In MM_HIMETRIC y grows upwards, so the view reaches down to -2117. The first two vertices
    // lie on its corners and are marked; the others are one unit too far right, above the top and
    // one unit below the bottom.
    v.DrawVertexMarks(canvas, QPolygon({QPoint(0, 0), QPoint(2646, -2117), QPoint(2647, -10), QPoint(10, 5),
                                        QPoint(100, -2118)}));
    ASSERT_EQ(picture.records().size(), 2u);
    // The mark begins 40 units left of and below its vertex: 2646 - 40 and -2117 - 40.
    EXPECT_EQ(picture.records()[1].points[0], QPoint(2606, -2157));
    EXPECT_EQ(picture.records()[0].brush.color, QColor(0, 0, 255));
}

TEST(MapVlmView, LabelsAnchorAndScale) {
    MapVlmView v;
    MapTypes::TMapFont font;
    font.FontName = QStringLiteral("Arial");
    font.FontSize = 10;
    font.TextColor = 0x0000FF; // red in Windows order
    font.TextRotate = 30;
    font.TextStyle = MapTypes::TextBold | MapTypes::TextItalic;
    struct Case {
        int align;
        int expectedAlign;
        bool movedUp;
    };
    // Alignments 0 and 1 both centre the text and differ in height: 1 is raised so that it starts
    // above the anchor. Alignment 2 starts at the anchor, on the baseline.
    const Case cases[] = {
        {0, Gdi::TA_CENTER | Gdi::TA_TOP, false},
        {1, Gdi::TA_CENTER | Gdi::TA_TOP, true},
        {2, Gdi::TA_LEFT | Gdi::TA_BASELINE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        VectorPicture picture;
        Canvas canvas(picture);
        canvas.setMapMode(Gdi::MM_HIMETRIC);
        font.Align = uint8_t(c.align);
        v.DrawLabelText(canvas, 2540, -2540, 500, font, QStringLiteral("Подпись"));
        ASSERT_EQ(picture.records().size(), 1u);
        const PictureRecord& r = picture.records().front();
        EXPECT_EQ(r.align, c.expectedAlign);
        // The map mode is put back after drawing, though the record itself is in pixels; the text
        // alignment is not.
        EXPECT_EQ(canvas.mapMode(), Gdi::MM_HIMETRIC);
        EXPECT_EQ(canvas.textAlign(), c.expectedAlign); // stays on the canvas
        // 10 * 96 / 72 = 13.3, rounded to 13; by the Windows convention a negative height means
        // the character height.
        EXPECT_EQ(r.font.height, -13);                  // 10 pt at 96 dpi
        // Tenths of a degree, with the sign turned round.
        EXPECT_EQ(r.font.escapement, -300);
        EXPECT_EQ(r.font.weight, Gdi::FW_BOLD);
        EXPECT_TRUE(r.font.italic);
        EXPECT_EQ(r.font.color, QColor(255, 0, 0));
        // One inch from the corner is 96 pixels; the centred label's middle
        // lies on the anchor.
        EXPECT_EQ(r.points[0].x(), 96);
        if (c.movedUp)
            EXPECT_LT(r.points[0].y(), 96);
        else
            EXPECT_EQ(r.points[0].y(), 96);
    }
    // The size follows TextScale / denominator, the denominator defaulting
    // to the view's.
    font.Align = 2;
    // With the denominator 500 the factor is 1000 / 500 = 2, so 10 pt becomes 20 pt.
    font.TextScale = 1000;
    {
        VectorPicture picture;
        Canvas canvas(picture);
        v.DrawLabelText(canvas, 0, 0, 500, font, QStringLiteral("x"));
        EXPECT_EQ(picture.records().front().font.height, -27); // 20 pt
        MapVlmView scaled;
        scaled.Scale = 100; // 1:1000
        // The 0 makes the label use the view's own denominator, 100000 / 100 = 1000, so the factor
        // is 1.
        scaled.DrawLabelText(canvas, 0, 0, 0, font, QStringLiteral("x"));
        EXPECT_EQ(picture.records().back().font.height, -13); // 10 pt
        // No denominator and no scale: an error, not a division by zero.
        EXPECT_THROW(v.DrawLabelText(canvas, 0, 0, 0, font, QStringLiteral("x")), VlmError);
        EXPECT_THROW(v.DrawCentredLabel(canvas, 0, 0, 0, font, QStringLiteral("x")), VlmError);
        // The two failed calls leave the map mode as it was before them.
        EXPECT_EQ(canvas.mapMode(), Gdi::MM_TEXT);
        // Empty texts draw nothing and need no scale.
        const size_t before = picture.records().size();
        v.DrawLabelText(canvas, 0, 0, 0, font, QString());
        v.DrawCentredLabel(canvas, 0, 0, 0, font, QString());
        EXPECT_EQ(picture.records().size(), before);
    }
}

TEST(MapVlmView, CentredLabelIsCentredAndRestoresTheCanvas) {
    MapVlmView v;
    MapTypes::TMapFont font;
    font.FontName = QStringLiteral("Arial");
    font.FontSize = 12;
    VectorPicture picture;
    Canvas canvas(picture);
    canvas.setMapMode(Gdi::MM_HIMETRIC);
    canvas.setTextAlign(Gdi::TA_CENTER | Gdi::TA_BASELINE);
    canvas.font.name = QStringLiteral("Times New Roman");
    canvas.brush.style = Gdi::BS_CLEAR;
    // The denominator is 0 and the view has no scale, yet nothing is thrown: this font is given no
    // TextScale, so there is nothing to scale.
    v.DrawCentredLabel(canvas, 2540, -2540, 0, font, QStringLiteral("ABC"));
    ASSERT_EQ(picture.records().size(), 1u);
    const PictureRecord& r = picture.records().front();
    // The label is placed by its top left corner, so centring shows as a point left of and above
    // the anchor at (96, 96).
    EXPECT_EQ(r.align, Gdi::TA_LEFT | Gdi::TA_TOP);
    EXPECT_FALSE(r.opaque);
    EXPECT_EQ(r.font.name, QStringLiteral("Arial"));
    EXPECT_LT(r.points[0].x(), 96);
    EXPECT_LT(r.points[0].y(), 96);
    // Unlike DrawLabelText, this method puts back the text alignment as well as the map mode and
    // the font.
    EXPECT_EQ(canvas.mapMode(), Gdi::MM_HIMETRIC);
    EXPECT_EQ(canvas.font.name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(canvas.textAlign(), Gdi::TA_CENTER | Gdi::TA_BASELINE);
}

TEST(MapVlmView, SetMapFontTakesDatasetValues) {
    MapTypes::TMapFont font;
    // SetMapFont has no argument for the symbol, so it has to outlast the call.
    font.TextSymbol = QLatin1Char('#');
    MapVlmView::SetMapFont(QStringLiteral("Arial"), 8, QStringLiteral("12,5"), 0, QStringLiteral("  "),
                           MapTypes::TextBold, 204, QStringLiteral("2"), font);
    EXPECT_EQ(font.FontName, QStringLiteral("Arial"));
    EXPECT_EQ(font.FontSize, 8);
    // Text is accepted where a number is meant, with a decimal comma; the blank colour becomes 0.
    EXPECT_EQ(font.TextRotate, 12.5);
    EXPECT_EQ(font.TextScale, 0);
    EXPECT_EQ(font.TextColor, 0u);
    EXPECT_EQ(font.TextStyle, MapTypes::TextBold);
    EXPECT_EQ(font.Charset, 204);
    EXPECT_EQ(font.Align, 2);
    EXPECT_EQ(font.TextSymbol, QLatin1Char('#'));
    // The same font is filled again: a null name replaces "Arial" with an empty string instead of
    // keeping it.
    MapVlmView::SetMapFont(QVariant(), QStringLiteral("10"), QVariant(), 2000, 255, 0, QVariant(), 1, font);
    EXPECT_EQ(font.FontName, QString());
    EXPECT_EQ(font.FontSize, 10);
    EXPECT_EQ(font.TextScale, 2000);
    EXPECT_EQ(font.TextColor, 255u);
    EXPECT_EQ(font.Align, 1);
}

// An edge through a corner of the view, from outside to outside, meets the
// view in that corner only: the cut polygon keeps nothing but the corner.
TEST(MapVlmView, EdgeThroughACornerAddsOnlyTheCorner) {
    // ClipPolygon is given its rectangle as arguments, so a view with nothing set will do.
    const MapVlmView v;
    struct Case {
        QPolygon polygon;
        QPoint corner;
    } cases[] = {
        {QPolygon({QPoint(90, 60), QPoint(110, 40), QPoint(150, 100)}), QPoint(100, 50)},
        {QPolygon({QPoint(90, -10), QPoint(110, 10), QPoint(150, -100)}), QPoint(100, 0)},
        {QPolygon({QPoint(-10, 10), QPoint(10, -10), QPoint(-50, -50)}), QPoint(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.corner.x() << "," << c.corner.y());
        // The first edge of each polygon runs through the corner, as from (90, 60) to (110, 40) by
        // way of (100, 50). An empty result passes too; a point that does come back may be off by
        // one unit of rounding.
        const QPolygon out = v.ClipPolygon(c.polygon, 0, 0, 100, 50);
        for (const QPoint& p : out)
            EXPECT_LE((p - c.corner).manhattanLength(), 1) << p.x() << "," << p.y();
    }
}
