/*
 * Checks drawing helpers by what they record: line end symbols, vertex marks and corners, styled
 * and centred text, text placed in device pixels, rotation and symbol pictures. Each test draws
 * through a Canvas onto a VectorPicture, then compares the recorded shapes, pens, brushes and
 * fonts with tables of exact values. The state left on the canvas is checked as well, because some
 * helpers put pen, brush or font back and others leave them changed. The line tests share a canvas
 * whose unusual pen and brush make such changes visible.
 */
#include "common/VlmFunctions.h"
#include "platform/VlmError.h"

#include <gtest/gtest.h>

using namespace VlmFunctions;

namespace {
// A canvas in 0.01 mm recording into a picture of 96 dpi.
struct Himetric {
    // Declared before the canvas, because members are built in this order and the canvas is
    // constructed on the picture.
    VectorPicture pic{96};
    Canvas c{pic};
    Himetric() {
        c.setMapMode(Gdi::MM_HIMETRIC);
        // Dashed, 3 wide and blue, with a crossed green brush: values the helpers do not choose
        // themselves, so a test can tell kept state from replaced state.
        c.pen = CanvasPen{Qt::blue, Gdi::PS_DASH, 3};
        c.brush = CanvasBrush{Qt::green, Gdi::BS_CROSS};
    }
    const std::deque<PictureRecord>& records() const { return pic.records(); }
    std::string dump() const { return pic.dump().toStdString(); }
};

// Runs along +x from the origin, so the shapes expected at the first end can be read as offsets
// from the tip.
const QPolygon line100({QPoint(0, 0), QPoint(100, 0)});

// Builds a symbol whose StrokeCount agrees with its list.
TVlmSymbol symbolOf(int w, int h, QVector<TVlmStroke> strokes) {
    TVlmSymbol s;
    s.Width = w;
    s.Height = h;
    s.Strokes = std::move(strokes);
    s.StrokeCount = int(s.Strokes.size());
    return s;
}

// Colours carry red in the lowest byte, so the default pen 0x0000FF is red and the brush 0x00FF00
// is green. PointCount is taken from the list before returning, so the two agree.
TVlmStroke strokeOf(quint8 kind, QVector<QPoint> pts, quint32 penColor = 0x0000FF, qint32 width = 5) {
    TVlmStroke t;
    t.Kind = kind;
    t.PenColor = penColor;
    t.BrushColor = 0x00FF00;
    t.BrushStyle = Gdi::BS_SOLID;
    t.PenWidth = width;
    t.Points = std::move(pts);
    t.PointCount = int(t.Points.size());
    return t;
}
} // namespace

TEST(DrawLineArrows, EndKindsAtTheFirstEnd) {
    struct Case {
        int kind;
        bool filled;
        std::vector<QPolygon> shapes;
    };
    // The arms of kinds 1 and 2 are about 150 long at 20 degrees to the line, those of 3 and 4 are
    // 150 at 30 degrees, and those of 5 and 6 are 120 at 45 degrees. Filled heads are closed
    // polygons starting at the tip; open ones are polylines with the tip in the middle. Kind 8 is
    // a bar across the line, and kind 9 opens away from it.
    const std::vector<Case> table = {
        {1, true, {QPolygon({QPoint(0, 0), QPoint(141, 51), QPoint(141, -51), QPoint(0, 0)})}},
        {2, false, {QPolygon({QPoint(141, 51), QPoint(0, 0), QPoint(141, -51)})}},
        {3, true, {QPolygon({QPoint(0, 0), QPoint(130, 75), QPoint(130, -75), QPoint(0, 0)})}},
        {4, false, {QPolygon({QPoint(130, 75), QPoint(0, 0), QPoint(130, -75)})}},
        {5, true, {QPolygon({QPoint(0, 0), QPoint(85, 85), QPoint(85, -85), QPoint(0, 0)})}},
        {6, false, {QPolygon({QPoint(85, 85), QPoint(0, 0), QPoint(85, -85)})}},
        {7,
         false,
         {QPolygon({QPoint(85, 85), QPoint(0, 0), QPoint(85, -85)}),
          QPolygon({QPoint(143, 53), QPoint(90, 0), QPoint(143, -53)})}},
        {8, false, {QPolygon({QPoint(0, 90), QPoint(0, 0), QPoint(0, -90)})}},
        {9, false, {QPolygon({QPoint(-85, 85), QPoint(0, 0), QPoint(-85, -85)})}},
    };
    for (const Case& k : table) {
        // A fresh canvas for each kind is needed because the helper leaves its pen and brush
        // changed.
        Himetric h;
        // The last argument, 0, asks for no symbol at the far end, so every record belongs to the
        // first.
        DrawLineArrows(h.c, line100, 30, 1, k.kind, 0);
        ASSERT_EQ(h.records().size(), k.shapes.size()) << k.kind << h.dump();
        for (size_t i = 0; i < k.shapes.size(); ++i) {
            const PictureRecord& r = h.records()[i];
            EXPECT_EQ(r.kind, k.filled ? PictureRecord::Polygon : PictureRecord::Polyline) << k.kind;
            EXPECT_EQ(r.points, k.shapes[i]) << k.kind << h.dump();
            EXPECT_EQ(r.pen.style, Gdi::PS_SOLID) << k.kind;
        }
        // Filled heads take the pen's colour; nothing is restored.
        if (k.filled)
            EXPECT_EQ(h.c.brush, (CanvasBrush{Qt::blue, Gdi::BS_SOLID})) << k.kind;
        else
            EXPECT_EQ(h.c.brush, (CanvasBrush{Qt::green, Gdi::BS_CROSS})) << k.kind;
        EXPECT_EQ(h.c.pen.style, Gdi::PS_SOLID) << k.kind;
    }
}

TEST(DrawLineArrows, LastEndAndKindsOutsideTheRange) {
    Himetric h;
    DrawLineArrows(h.c, line100, 30, 1, 0, 8);
    ASSERT_EQ(h.records().size(), 1u) << h.dump();
    // This is the bar of kind 8 turned by 180 degrees and moved to x = 100, which is why its
    // points run from -90 to 90 here and from 90 to -90 at the first end.
    EXPECT_EQ(h.records()[0].points, QPolygon({QPoint(100, -90), QPoint(100, 0), QPoint(100, 90)}));

    // Kinds outside 1 to 9 must leave the canvas alone entirely, whereas a valid kind changes at
    // least the pen's style.
    for (const int kind : {10, -1, 0}) {
        Himetric o;
        DrawLineArrows(o.c, line100, 30, 1, kind, kind);
        EXPECT_TRUE(o.records().empty()) << kind;
        EXPECT_EQ(o.c.pen, (CanvasPen{Qt::blue, Gdi::PS_DASH, 3})) << kind;
        EXPECT_EQ(o.c.brush, (CanvasBrush{Qt::green, Gdi::BS_CROSS})) << kind;
    }

    // One point: the first end looks along +x, the last along -x.
    Himetric one;
    DrawLineArrows(one.c, QPolygon({QPoint(0, 0)}), 30, 1, 2, 2);
    ASSERT_EQ(one.records().size(), 2u);
    EXPECT_EQ(one.records()[0].points, QPolygon({QPoint(141, 51), QPoint(0, 0), QPoint(141, -51)}));
    // The same arrow turned by half a circle: (141, 51) becomes (-141, -51).
    EXPECT_EQ(one.records()[1].points, QPolygon({QPoint(-141, -51), QPoint(0, 0), QPoint(-141, 51)}));
    Himetric none;
    // An empty line has no end to take a position from and must simply draw nothing.
    DrawLineArrows(none.c, QPolygon(), 30, 1, 2, 2);
    EXPECT_TRUE(none.records().empty());
}

TEST(DrawVertexMarks, MarkKinds) {
    const QColor white(Qt::white);
    struct Case {
        int kind;
        std::vector<std::pair<PictureRecord::Kind, QPolygon>> shapes;
        // Pen and brush as stored in the record. They differ from what the canvas holds after the
        // call, which is checked separately.
        CanvasPen pen; // as the marks are drawn
        CanvasBrush brush;
    };
    // Ellipses and rectangles are recorded by two opposite corners, so this one polygon serves as
    // the box of both. A size of 5 gives a mark reaching 10 to each side.
    const QPolygon circle({QPoint(-10, -10), QPoint(10, 10)});
    const QPolygon dot({QPoint(-1, -1), QPoint(1, 1)});
    const CanvasPen whitePen{white, Gdi::PS_SOLID, 1};
    const CanvasPen ownPen{Qt::blue, Gdi::PS_SOLID, 1};
    const CanvasBrush ownColour{Qt::blue, Gdi::BS_SOLID};
    const CanvasBrush whiteBrush{white, Gdi::BS_SOLID};
    // Kinds 0, 3, 6 and 7 are filled with the pen's colour inside a white outline; 1, 2, 4 and 5
    // are the reverse. Kinds 2 and 5 add a small dot to 1 and 4. Kind 12 still draws a circle, but
    // keeps the pen's colour and dashes.
    const std::vector<Case> table = {
        {0, {{PictureRecord::Ellipse, circle}}, whitePen, ownColour},
        {1, {{PictureRecord::Ellipse, circle}}, ownPen, whiteBrush},
        {2, {{PictureRecord::Ellipse, circle}, {PictureRecord::Ellipse, dot}}, ownPen, whiteBrush},
        {3, {{PictureRecord::Rectangle, circle}}, whitePen, ownColour},
        {4, {{PictureRecord::Rectangle, circle}}, ownPen, whiteBrush},
        {5, {{PictureRecord::Rectangle, circle}, {PictureRecord::Ellipse, dot}}, ownPen, whiteBrush},
        {6, {{PictureRecord::Rectangle, QPolygon({QPoint(-15, -10), QPoint(15, 10)})}}, whitePen, ownColour},
        {7,
         {{PictureRecord::Polygon,
           QPolygon({QPoint(10, 20), QPoint(-10, 20), QPoint(-10, -20), QPoint(10, -20)})}},
         whitePen,
         ownColour},
        {12,
         {{PictureRecord::Ellipse, circle}},
         CanvasPen{Qt::blue, Gdi::PS_DASH, 1},
         CanvasBrush{Qt::green, 6}},
    };
    for (const Case& k : table) {
        Himetric h;
        // Only the first vertex: the last is skipped.
        DrawVertexMarks(h.c, line100, 5, k.kind, 0, 1);
        ASSERT_EQ(h.records().size(), k.shapes.size()) << k.kind << h.dump();
        for (size_t i = 0; i < k.shapes.size(); ++i) {
            const PictureRecord& r = h.records()[i];
            EXPECT_EQ(r.kind, k.shapes[i].first) << k.kind;
            EXPECT_EQ(r.points, k.shapes[i].second) << k.kind << h.dump();
            EXPECT_EQ(r.pen, k.pen) << k.kind;
            EXPECT_EQ(r.brush, k.brush) << k.kind;
        }
        // Style and colours come back, the width stays 1.
        EXPECT_EQ(h.c.pen, (CanvasPen{Qt::blue, Gdi::PS_DASH, 1})) << k.kind;
        EXPECT_EQ(h.c.brush, (CanvasBrush{Qt::green, Gdi::BS_CROSS})) << k.kind;
    }
}

TEST(DrawVertexMarks, SkipsAndTheBarFollowsTheLine) {
    Himetric both;
    // The last two arguments skip the first and the last vertex. With only two vertices nothing is
    // left to mark.
    DrawVertexMarks(both.c, line100, 5, 0, 1, 1);
    EXPECT_TRUE(both.records().empty());

    Himetric all;
    // With both flags at 0 each of the three vertices gets its mark.
    DrawVertexMarks(all.c, QPolygon({QPoint(0, 0), QPoint(100, 0), QPoint(100, 100)}), 5, 1, 0, 0);
    EXPECT_EQ(all.records().size(), 3u);

    // At the last vertex the bar lies across the line coming in (here +y).
    Himetric bar;
    DrawVertexMarks(bar.c, QPolygon({QPoint(0, 0), QPoint(0, 100)}), 5, 7, 1, 0);
    ASSERT_EQ(bar.records().size(), 1u);
    // Compared with the first table the bar has turned by 90 degrees: corner (10, 20) becomes
    // (-20, 10), and moving it to the vertex at (0, 100) gives (-20, 110).
    EXPECT_EQ(bar.records()[0].points,
              QPolygon({QPoint(-20, 110), QPoint(-20, 90), QPoint(20, 90), QPoint(20, 110)}))
        << bar.dump();
}

TEST(DrawVertexCorners, ArmLengthFollowsTheScale) {
    struct Case {
        int denominator;
        QPolygon corner;
    };
    // The arm is 25 long at 1:500 and at 1:1000 and drops to 19 at 1:2000. Each corner runs from a
    // point on the incoming side through the vertex to a point on the outgoing side.
    for (const Case& k : {Case{500, QPolygon({QPoint(75, 0), QPoint(100, 0), QPoint(100, 25)})},
                          Case{1000, QPolygon({QPoint(75, 0), QPoint(100, 0), QPoint(100, 25)})},
                          Case{2000, QPolygon({QPoint(81, 0), QPoint(100, 0), QPoint(100, 19)})}}) {
        Himetric h;
        DrawVertexCorners(h.c, QPolygon({QPoint(0, 0), QPoint(100, 0), QPoint(100, 100)}), 1, 1, 0, 0,
                          k.denominator, 5);
        // The corner, then the mark of the inner vertex.
        ASSERT_EQ(h.records().size(), 2u) << k.denominator << h.dump();
        EXPECT_EQ(h.records()[0].points, k.corner) << k.denominator;
        EXPECT_EQ(h.records()[1].kind, PictureRecord::Ellipse);
        EXPECT_EQ(h.records()[1].points, QPolygon({QPoint(90, -10), QPoint(110, 10)}));
        // Unlike DrawLineArrows, this helper gives the brush and the pen's style back.
        EXPECT_EQ(h.c.brush, (CanvasBrush{Qt::green, Gdi::BS_CROSS}));
        EXPECT_EQ(h.c.pen.style, Gdi::PS_DASH);
    }
    // End symbols sit on each corner's arms.
    Himetric arrows;
    DrawVertexCorners(arrows.c, QPolygon({QPoint(0, 0), QPoint(100, 0), QPoint(100, 100)}), 1, 1, 8, 8, 500,
                      5);
    // One corner, a symbol at each of its two arm ends, and the vertex mark make four.
    EXPECT_EQ(arrows.records().size(), 4u) << arrows.dump();
    Himetric shortLine;
    // A line of two points has no inner vertex, so there is no corner to draw, even with end
    // symbols asked for.
    DrawVertexCorners(shortLine.c, line100, 1, 1, 8, 8, 500, 5);
    EXPECT_TRUE(shortLine.records().empty());
}

TEST(TextStyles, EffectiveSizeAtScales) {
    // The arguments after the name are the size, the scale that size is meant for, the angle, the
    // text colour, the background colour and the character set.
    const TTextStyle s = MakeTextStyle(QStringLiteral("Arial"), 8, 500, 0, 0, 0, 204);
    struct Case {
        int scale;
        int size;
    };
    // The size is multiplied by the style's scale and divided by the current one: 8 * 500 / 200 is
    // 20. A negative scale gives a negative size.
    for (const Case& k : {Case{500, 8}, Case{1000, 4}, Case{200, 20}, Case{2000, 2}, Case{-500, -8}})
        EXPECT_EQ(EffectiveTextSize(s, k.scale), k.size) << k.scale;
    const TTextStyle fixed = MakeTextStyle(QStringLiteral("Arial"), 9, 0, 0, 0, 0, 204);
    // A style scale of 0 means a fixed size, so the current scale is not used and may even be 0.
    // For a style with a scale, 0 throws.
    EXPECT_EQ(EffectiveTextSize(fixed, 0), 9);
    EXPECT_THROW(EffectiveTextSize(s, 0), VlmError);
    // The product does not overflow 32 bits.
    const TTextStyle big = MakeTextStyle(QStringLiteral("Arial"), 100000, 100000, 0, 0, 0, 204);
    // 100000 * 100000 is ten thousand million, far beyond 32 bits, and dividing by 1000000 gives
    // 10000.
    EXPECT_EQ(EffectiveTextSize(big, 1000000), 10000);
    // A font name of 300 letters is cut to 255.
    EXPECT_EQ(MakeTextStyle(QString(300, QLatin1Char('a')), 1, 1, 0, 0, 0, 1).FontName.size(), 255);
}

TEST(TextStyles, TooSmallAtTheScaleDrawsAndMeasuresNothing) {
    Himetric h;
    // A size of 1 at 1:500 is a quarter at 1:2000, which comes out as 0.
    const TTextStyle s = MakeTextStyle(QStringLiteral("Arial"), 1, 500, 0, 0, 0, 204);
    // Starts with a nonzero size, so the check shows that measuring writes zeros and does not just
    // return early with the old value.
    QSize ext(5, 5);
    MeasureStyledText(h.c, 2000, s, QStringLiteral("Текст"), ext);
    EXPECT_EQ(ext, QSize(0, 0));
    DrawStyledText(h.c, 0, 0, 2000, s, QStringLiteral("Текст"));
    DrawCenteredText(h.c, 0, 0, 2000, s, QStringLiteral("Текст"));
    EXPECT_TRUE(h.records().empty());
    // At 1:500 the style has a usable size, so here it is the empty text alone that gives a zero
    // extent.
    MeasureStyledText(h.c, 500, s, QString(), ext);
    EXPECT_EQ(ext, QSize(0, 0));
}

TEST(TextStyles, StyledTextRecordsItsFont) {
    VectorPicture pic(96);
    Canvas c(pic);
    c.setTextAlign(Gdi::TA_BASELINE);
    struct Case {
        quint8 style;
        bool italic, underline, strikeOut;
    };
    // Style is a choice and not a set of bits: 3 means struck out, not italic and underlined
    // together.
    for (const Case& k : {Case{0, false, false, false}, Case{1, true, false, false},
                          Case{2, false, true, false}, Case{3, false, false, true}}) {
        TTextStyle s = MakeTextStyle(QStringLiteral("Times New Roman"), 8, 500, 30, 0x0000FF, 0, 204);
        s.Style = k.style;
        // Emptied on every pass so that record 0 belongs to the current style.
        pic.clear();
        DrawStyledText(c, 10, 20, 500, s, QStringLiteral("Ділянка"));
        ASSERT_EQ(pic.records().size(), 1u);
        const PictureRecord& r = pic.records()[0];
        EXPECT_EQ(r.kind, PictureRecord::Text);
        EXPECT_EQ(r.points, QPolygon({QPoint(10, 20)}));
        // 8 points at 96 dpi are 8 * 96 / 72, about 10.67, rounded to 11. A negative height asks
        // for the character height, as in GDI.
        EXPECT_EQ(r.font.height, -11);
        // Escapement is in tenths of a degree and has the opposite sign to the style's angle, so
        // 30 becomes -300.
        EXPECT_EQ(r.font.escapement, -300);
        EXPECT_EQ(r.font.weight, Gdi::FW_NORMAL);
        EXPECT_EQ(r.font.name, QStringLiteral("Times New Roman"));
        EXPECT_EQ(r.font.charset, 204);
        EXPECT_EQ(r.font.color, QColor(Qt::red));
        EXPECT_EQ(r.font.italic, k.italic) << int(k.style);
        EXPECT_EQ(r.font.underline, k.underline) << int(k.style);
        EXPECT_EQ(r.font.strikeOut, k.strikeOut) << int(k.style);
        EXPECT_EQ(r.align, Gdi::TA_BASELINE);
        // The style's background colour is 0, which stands for no box behind the text.
        EXPECT_FALSE(r.opaque);
    }
    // The canvas keeps the colour and charset, not the styled font.
    EXPECT_EQ(c.font.color, QColor(Qt::red));
    EXPECT_EQ(c.font.height, -11);
    // The text itself was drawn with -300, so a 0 here shows that the styled font did not stay on
    // the canvas.
    EXPECT_EQ(c.font.escapement, 0);

    // A background colour writes the text on a box of that colour.
    pic.clear();
    DrawStyledText(c, 0, 0, 500, MakeTextStyle(QStringLiteral("Arial"), 8, 0, 0, 0, 0x00FFFF, 1),
                   QStringLiteral("x"));
    ASSERT_EQ(pic.records().size(), 1u);
    EXPECT_TRUE(pic.records()[0].opaque);
    EXPECT_EQ(pic.records()[0].bkColor, QColor(Qt::yellow));
    // The solid brush in the background colour stays on the canvas after the call, in contrast to
    // DrawCenteredText.
    EXPECT_EQ(c.brush, (CanvasBrush{Qt::yellow, Gdi::BS_SOLID}));
}

TEST(TextStyles, MeasuringGrowsWithTheSize) {
    VectorPicture pic(96);
    Canvas c(pic);
    QSize small, large;
    // A size of 10 meant for 1:1000 is 10 here and 20 at 1:500 below, so the second extent should
    // be twice the first, give or take rounding.
    MeasureStyledText(c, 1000, MakeTextStyle(QStringLiteral("Arial"), 10, 1000, 45, 0, 0, 1),
                      QStringLiteral("Ab"), small);
    MeasureStyledText(c, 500, MakeTextStyle(QStringLiteral("Arial"), 10, 1000, 45, 0, 0, 1),
                      QStringLiteral("Ab"), large);
    EXPECT_GT(small.width(), 0);
    EXPECT_NEAR(large.width(), 2 * small.width(), 2);
    EXPECT_NEAR(large.height(), 2 * small.height(), 2);
    // Measuring must leave no trace in the picture.
    EXPECT_TRUE(pic.records().empty());
    EXPECT_EQ(c.font.height, -11); // the measuring font is let go
}

TEST(TextStyles, CenteredText) {
    VectorPicture pic(96);
    Canvas c(pic);
    c.font.name = QStringLiteral("Courier New");
    c.brush = CanvasBrush{Qt::green, Gdi::BS_CROSS};
    // Kept for comparison: DrawCenteredText has to give back the whole font as well as the brush,
    // both after drawing and when there is nothing to draw.
    const CanvasFont font = c.font;
    // The angle of 30 is set on purpose, to show that centred text ignores it.
    const TTextStyle s = MakeTextStyle(QStringLiteral("Arial"), 8, 0, 30, 0x0000FF, 0xFF0000, 1);
    DrawCenteredText(c, 100, 100, 500, s, QString());
    EXPECT_TRUE(pic.records().empty());
    EXPECT_EQ(c.font, font);
    EXPECT_EQ(c.brush, (CanvasBrush{Qt::green, Gdi::BS_CROSS}));

    DrawCenteredText(c, 100, 100, 500, s, QStringLiteral("Centre"));
    ASSERT_EQ(pic.records().size(), 1u);
    const PictureRecord& r = pic.records()[0];
    EXPECT_EQ(r.font.escapement, 0); // unrotated
    EXPECT_EQ(r.font.name, QStringLiteral("Arial"));
    EXPECT_EQ(r.font.height, -11);
    EXPECT_TRUE(r.opaque);
    EXPECT_EQ(r.bkColor, QColor(Qt::blue));
    Canvas probe(pic);
    // Measuring with the recorded font gives the size the text really had, so the expected corner
    // is the centre minus half of it. The tolerance of 1 covers rounding.
    probe.font = r.font;
    const QSize ext = probe.textExtent(QStringLiteral("Centre"));
    EXPECT_NEAR(r.points[0].x(), 100 - ext.width() / 2.0, 1);
    EXPECT_NEAR(r.points[0].y(), 100 - ext.height() / 2.0, 1);
    EXPECT_EQ(c.font, font);
    EXPECT_EQ(c.brush, (CanvasBrush{Qt::green, Gdi::BS_CROSS}));
}

// TextOutDevice takes a logical point but writes in device pixels, and SetRotationTransform turns
// a box about its middle.
TEST(CanvasDeviceHelpers, TextOutDeviceAndRotation) {
    VectorPicture pic(96);
    Canvas c(pic);
    c.setMapMode(Gdi::MM_HIMETRIC);
    c.font.height = -20;
    // 2540 units of 0.01 mm are one inch, so 96 pixels. The y value is negative because this mode
    // counts upwards, while device pixels count down.
    TextOutDevice(c, QPoint(2540, -2540), QStringLiteral("Pt"), 0, 0);
    ASSERT_EQ(pic.records().size(), 1u);
    EXPECT_EQ(pic.records()[0].points, QPolygon({QPoint(96, 96)}));
    // The record carries the way back to logical units, and the canvas must return to its own
    // mapping mode after the call.
    EXPECT_EQ(pic.records()[0].toPicture.map(QPointF(96, 96)), QPointF(2540, -2540));
    EXPECT_EQ(c.mapMode(), Gdi::MM_HIMETRIC);
    // -0.5, -0.5 centres it on the point.
    TextOutDevice(c, QPoint(2540, -2540), QStringLiteral("Pt"), -0.5, -0.5);
    // The extent is needed in pixels, so the canvas is switched before measuring.
    c.setMapMode(Gdi::MM_TEXT);
    const QSize ext = c.textExtent(QStringLiteral("Pt"));
    EXPECT_NEAR(pic.records()[1].points[0].x(), 96 - ext.width() / 2.0, 1);
    EXPECT_NEAR(pic.records()[1].points[0].y(), 96 - ext.height() / 2.0, 1);

    Canvas r(pic);
    SetRotationTransform(r, 100, 100, 0);
    // GDI applies a world transform only in advanced graphics mode, so the mode is set even for an
    // angle of 0.
    EXPECT_EQ(r.graphicsMode(), Gdi::GM_ADVANCED);
    EXPECT_TRUE(r.worldTransform().isIdentity());
    SetRotationTransform(r, 100, 100, 90);
    // A square turns about its middle.
    EXPECT_NEAR(r.worldTransform().map(QPointF(50, 50)).x(), 50, 1e-9);
    EXPECT_NEAR(r.worldTransform().map(QPointF(50, 50)).y(), 50, 1e-9);
    // The middle of the right side moves to the bottom edge at y = 100, which fixes the direction
    // of the turn.
    EXPECT_NEAR(r.worldTransform().map(QPointF(100, 50)).y(), 100, 1e-9);
}

// Symbol pictures are built from a library's strokes and kept, so asking twice gives the same
// object. Invalid indexes give null, whereas a valid symbol without strokes gives an empty
// picture.
TEST(SymbolPictures, RecordedOnceAndStretched) {
    TVlmSymbols lib;
    lib.Symbols.append(symbolOf(1000, 600,
                                {strokeOf(0, {QPoint(-500, 0), QPoint(500, 0)}),
                                 strokeOf(1, {QPoint(-100, -100), QPoint(100, 100)}),
                                 strokeOf(1, {QPoint(0, 0), QPoint(1, 1), QPoint(2, 2)}), // wrong count
                                 strokeOf(2, {QPoint(-100, -100), QPoint(100, 100)}),
                                 strokeOf(3, {QPoint(0, 0), QPoint(100, 0), QPoint(0, 100)}),
                                 strokeOf(9, {QPoint(0, 0), QPoint(100, 0)})}));
    lib.Symbols.append(symbolOf(200, 200, {}));
    // Count is a field of its own and has to be set by hand to match the list.
    lib.Count = 2;
    const auto a = SymbolPicture(lib, 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(SymbolPicture(lib, 0), a);
    EXPECT_EQ(SymbolPicture(lib, 2), nullptr);
    EXPECT_EQ(SymbolPicture(lib, -1), nullptr);
    ASSERT_TRUE(SymbolPicture(lib, 1));
    EXPECT_TRUE(SymbolPicture(lib, 1)->isEmpty());

    EXPECT_EQ(a->width(), 1000);
    EXPECT_EQ(a->height(), 600);
    // Of the six strokes two are dropped: the ellipse with three points where two are needed, and
    // the one of unknown kind 9.
    ASSERT_EQ(a->records().size(), 4u) << a->dump().toStdString();
    // Points count from the picture's centre: (500, -300) is the origin.
    EXPECT_EQ(a->records()[0].points, QPolygon({QPoint(0, -300), QPoint(1000, -300)}));
    // The stroke's width of 5 is recorded as 15.
    EXPECT_EQ(a->records()[0].pen, (CanvasPen{Qt::red, Gdi::PS_SOLID, 15}));
    EXPECT_EQ(a->records()[1].kind, PictureRecord::Ellipse);
    EXPECT_EQ(a->records()[2].kind, PictureRecord::Rectangle);
    EXPECT_EQ(a->records()[3].kind, PictureRecord::Polygon);
    EXPECT_EQ(a->records()[3].brush, (CanvasBrush{Qt::green, Gdi::BS_SOLID}));

    // A changed library records afresh.
    TVlmSymbols other = lib;
    // The stroke removed is the one of kind 9, which draws nothing. The picture must still be a
    // new one, so the change is noticed in the library's data and not in the drawing.
    other.Symbols[0].Strokes.removeLast();
    EXPECT_NE(SymbolPicture(other, 0), a);
}
