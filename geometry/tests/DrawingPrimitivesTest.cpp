/*
 * Draws fills, styled lines and text boxes on a canvas whose output is a list of records, then
 * compares kind, points, pen and brush of those records with worked-out values. Most tests take a
 * fresh Himetric canvas and a DrawingContext: printContext draws everything, windowContext limits
 * drawing to a picture of a given size, and library supplies the symbols for fill codes 8 and 9.
 * The canvas starts with a pen and a brush of its own, so the tests can also see whether a drawing
 * call puts them back. The last test reads the context from process-wide state, which it has to
 * reset before it ends.
 */
#include "geometry/DrawingPrimitives.h"
#include "platform/VlmError.h"
#include "shell/Settings.h"
#include "shell/StartData.h"

#include <gtest/gtest.h>

using namespace Geometry;
using VlmFunctions::MakeTextStyle;

namespace {
// The picture is declared before the canvas because members are built in declaration order and the
// canvas is constructed on the picture. The dashed blue pen and the crossed green brush differ
// from what the drawing calls set for themselves, so a pen or brush that is not restored shows up
// in a comparison.
struct Himetric {
    VectorPicture pic{96};
    Canvas c{pic};
    Himetric() {
        c.setMapMode(Gdi::MM_HIMETRIC);
        c.pen = CanvasPen{Qt::blue, Gdi::PS_DASH, 1};
        c.brush = CanvasBrush{Qt::green, Gdi::BS_CROSS};
    }
    const std::deque<PictureRecord>& records() const { return pic.records(); }
    // Gathers just the polylines, in drawing order, so dash positions can be compared as one list.
    // Ellipses, rectangles and polygons are passed over, and a test about those has to go through
    // records().
    std::vector<QPolygon> lines() const {
        std::vector<QPolygon> out;
        for (const PictureRecord& r : pic.records())
            if (r.kind == PictureRecord::Polyline)
                out.push_back(r.points);
        return out;
    }
    std::string dump() const { return pic.dump().toStdString(); }
};

// With PrintMode set no clipping to a drawing window takes place, so expected points follow from
// the input alone.
DrawingContext printContext() {
    DrawingContext c;
    c.PrintMode = true;
    return c;
}

// A drawing window whose picture runs from (0, 0) to (w, -h).
DrawingContext windowContext(double w, double h) {
    // The aspect is picture units per image pixel: a width of 1000 over an image of 100 gives 10.
    // PrintMode and ComposingPicture are left at their defaults, because either one set would
    // switch the clipping off.
    DrawingContext c;
    DrawingEditorState e;
    e.WmfWidth = w;
    e.WmfHeight = h;
    e.ImageWidth = 100;
    e.ImageHeight = 100;
    e.AspectX = w / 100;
    e.AspectY = h / 100;
    c.Editor = e;
    return c;
}

// The order of the ends matters in comparisons: seg(1000, -300, 983, -300) is a dash drawn from
// right to left and does not equal its reverse.
QPolygon seg(int x1, int y1, int x2, int y2) {
    return QPolygon({QPoint(x1, y1), QPoint(x2, y2)});
}

// A library whose symbol 8 is a tiled fill (a square of 200 in a 1000 tile)
// and symbol 9 a vertex symbol.
TVlmSymbols library() {
    TVlmSymbols lib;
    // Eight empty symbols take indices 0 to 7, so the two appended below land on 8 and 9. Fill
    // codes under 8 select plain brushes, which is why the tests never need a picture there.
    for (int i = 0; i < 8; ++i)
        lib.Symbols.append(TVlmSymbol());
    TVlmStroke square;
    square.Kind = 2;
    // The colour has red in its lowest byte, so 0x0000FF is the Qt::red that the tiling test
    // expects on the rectangles.
    square.PenColor = 0x0000FF;
    square.BrushStyle = Gdi::BS_CLEAR;
    square.Points = {QPoint(-100, -100), QPoint(100, 100)};
    square.PointCount = 2;
    // The box from the picture's top-left corner, right and bottom exclusive.
    square.Left = 400, square.Top = 400, square.Right = 601, square.Bottom = 601;
    TVlmSymbol fill;
    fill.Kind = 0;
    fill.Width = 1000;
    fill.Height = 1000;
    fill.Strokes = {square};
    fill.StrokeCount = 1;
    lib.Symbols.append(fill);
    // The mark reuses the fill's stroke but is 400 wide and 200 high. The unequal sides let the
    // vertex test notice swapped half sizes.
    TVlmSymbol mark = fill;
    mark.Kind = 1;
    mark.Width = 400;
    mark.Height = 200;
    lib.Symbols.append(mark);
    lib.Count = int(lib.Symbols.size());
    return lib;
}

bool inside(const QPolygon& poly, const QPoint& p) {
    return poly.containsPoint(p, Qt::OddEvenFill);
}
} // namespace

TEST(CalcTextBox, ExtentOfTheTurnedBox) {
    Himetric h;
    // The expected boxes grow towards larger y, so the canvas is taken out of the metric mode that
    // the fixture sets.
    h.c.setMapMode(Gdi::MM_TEXT);
    const auto style = MakeTextStyle(QStringLiteral("Arial"), 10, 0, 0, 0, 0, 204);
    QSize ext;
    VlmFunctions::MeasureStyledText(h.c, 500, style, QStringLiteral("Ділянка 12"), ext);
    // A zero width would make the comparisons below hold for a box that was never measured.
    ASSERT_GT(ext.width(), 0);
    const double w = ext.width(), ht = ext.height();

    const Db::NoteExtent flat = CalcTextBox(h.c, 10, 10, 500, style, QStringLiteral("Ділянка 12"));
    EXPECT_DOUBLE_EQ(flat.XMin, 10);
    EXPECT_DOUBLE_EQ(flat.YMin, 10);
    EXPECT_DOUBLE_EQ(flat.XMax, 10 + w);
    EXPECT_DOUBLE_EQ(flat.YMax, 10 + ht);

    // Turned by 90 degrees about (10, 10), from +x towards +y.
    auto turned = style;
    // The corner (w, 0) turns to (0, w) and (0, ht) to (-ht, 0). The box therefore reaches ht to
    // the left of the anchor and w along y, and it needs a tolerance because the cosine of 90
    // degrees is not exactly 0 in floating point.
    turned.Angle = 90;
    const Db::NoteExtent t = CalcTextBox(h.c, 10, 10, 500, turned, QStringLiteral("Ділянка 12"));
    EXPECT_NEAR(t.XMin, 10 - ht, 1e-6);
    EXPECT_NEAR(t.YMin, 10, 1e-6);
    EXPECT_NEAR(t.XMax, 10, 1e-6);
    EXPECT_NEAR(t.YMax, 10 + w, 1e-6);

    // At the origin the box starts at 0.
    const Db::NoteExtent o = CalcTextBox(h.c, 0, 0, 500, style, QStringLiteral("Ділянка 12"));
    EXPECT_DOUBLE_EQ(o.XMin, 0);
    EXPECT_DOUBLE_EQ(o.YMin, 0);
    EXPECT_DOUBLE_EQ(o.XMax, w);
    EXPECT_DOUBLE_EQ(o.YMax, ht);

    // Nothing to measure: an empty box, no failure.
    const Db::NoteExtent e = CalcTextBox(h.c, 10, 10, 500, style, QString());
    EXPECT_DOUBLE_EQ(e.XMin, 10);
    EXPECT_DOUBLE_EQ(e.XMax, 10);
    // Holds for all the calls above as well: measuring text must leave nothing in the picture.
    EXPECT_TRUE(h.records().empty());
}

TEST(FillPolygonPattern, BrushesOfTheFillCodes) {
    const QPolygon tri({QPoint(0, 0), QPoint(1000, 0), QPoint(0, -1000)});
    const TVlmSymbols lib = library();
    struct Case {
        int code;
        int brush;
    };
    // Code -3 stands for the negative codes and gives the same clear brush as 0. Each code runs
    // with and without outline on its own canvas, since records add up on a canvas.
    for (const Case& k : {Case{0, Gdi::BS_CLEAR}, Case{1, Gdi::BS_SOLID}, Case{2, Gdi::BS_BDIAGONAL},
                          Case{3, Gdi::BS_FDIAGONAL}, Case{4, Gdi::BS_CROSS}, Case{5, Gdi::BS_DIAGCROSS},
                          Case{6, Gdi::BS_HORIZONTAL}, Case{7, Gdi::BS_VERTICAL}, Case{-3, Gdi::BS_CLEAR}}) {
        for (const bool outline : {false, true}) {
            Himetric h;
            DrawingContext ctx = printContext();
            ctx.Symbols = &lib;
            FillPolygonPattern(tri, k.code, h.c, 1, 1, outline, ctx);
            ASSERT_EQ(h.records().size(), 1u) << k.code;
            const PictureRecord& r = h.records()[0];
            EXPECT_EQ(r.kind, PictureRecord::Polygon);
            EXPECT_EQ(r.points, tri);
            // The brush colour is the canvas's; without an outline the pen is clear.
            EXPECT_EQ(r.brush, (CanvasBrush{Qt::green, k.brush})) << k.code;
            EXPECT_EQ(r.pen.style, outline ? Gdi::PS_DASH : Gdi::PS_NULL) << k.code;
            // Pen and brush are compared after both outline settings, because the call without an
            // outline has to swap the pen for a clear one while it draws.
            EXPECT_EQ(h.c.pen, (CanvasPen{Qt::blue, Gdi::PS_DASH, 1}));
            EXPECT_EQ(h.c.brush, (CanvasBrush{Qt::green, Gdi::BS_CROSS}));
        }
    }
}

TEST(FillPolygonPattern, SymbolFillsOnlyWhereThereIsASymbolAndAPolygon) {
    const TVlmSymbols lib = library();
    const QPolygon tri({QPoint(0, 0), QPoint(1000, 0), QPoint(0, -1000)});
    struct Case {
        const char* what;
        QPolygon points;
        int code;
        bool outline;
        size_t records;
    };
    // The library holds symbols 0 to 9, so 10 is the first code past its end. With no usable
    // symbol or fewer than three points the outline is the one thing that can be drawn, and an
    // empty polygon gives no record even when outlined.
    const std::vector<Case> table = {
        {"code past the library, outlined", tri, 10, true, 1},
        {"code past the library, no outline", tri, 10, false, 0},
        {"two points, outlined", seg(0, 0, 1000, 0), 9, true, 1},
        {"two points, no outline", seg(0, 0, 1000, 0), 9, false, 0},
        {"no points", QPolygon(), 9, true, 0},
        {"a symbol of no picture", tri, 7 + 0 /* empty symbol 7 is below 8 */, false, 1},
    };
    for (const Case& k : table) {
        Himetric h;
        DrawingContext ctx = printContext();
        ctx.Symbols = &lib;
        FillPolygonPattern(k.points, k.code, h.c, 1, 1, k.outline, ctx);
        EXPECT_EQ(h.records().size(), k.records) << k.what << h.dump();
        // Code 7 is left out because it draws with a hatch brush; for the symbol codes a single
        // record must be the bare outline.
        if (k.records == 1 && k.code >= 8) {
            EXPECT_EQ(h.records()[0].brush.style, Gdi::BS_CLEAR) << k.what;
        }
    }
    // Without a library nothing but the outline either.
    Himetric none;
    // Symbols is not set on this context, so code 8 falls back to the outline just as a code past
    // the library does.
    DrawingContext ctx = printContext();
    FillPolygonPattern(tri, 8, none.c, 1, 1, true, ctx);
    EXPECT_EQ(none.records().size(), 1u);
}

TEST(FillPolygonPattern, VertexSymbolsAreStretchedOntoEveryPoint) {
    const TVlmSymbols lib = library();
    Himetric h;
    DrawingContext ctx = printContext();
    ctx.Symbols = &lib;
    const QPolygon tri({QPoint(0, 0), QPoint(1000, 0), QPoint(0, -1000)});
    FillPolygonPattern(tri, 9, h.c, 1, 1, false, ctx);
    ASSERT_EQ(h.records().size(), 3u) << h.dump();
    for (int i = 0; i < 3; ++i) {
        const PictureRecord& r = h.records()[size_t(i)];
        EXPECT_EQ(r.kind, PictureRecord::Picture);
        const QPoint p = tri[i];
        // Half the symbol's size goes to each side of the point, with y growing upwards: the point
        // (1000, 0) gives the box from (800, 100) to (1200, -100).
        EXPECT_EQ(r.points, QPolygon({p + QPoint(-200, 100), p + QPoint(200, -100)})) << i;
        // The three records are compared with the picture that SymbolPicture returns for the same
        // library and code, so the vertices must share one recording.
        EXPECT_EQ(r.picture, VlmFunctions::SymbolPicture(lib, 9)); // recorded once
    }
}

TEST(FillPolygonPattern, TilesOnlyWhereTheStrokeLiesInside) {
    const TVlmSymbols lib = library();
    const QPolygon tri({QPoint(0, 0), QPoint(10000, 0), QPoint(0, -10000)});
    Himetric h;
    DrawingContext ctx = printContext();
    ctx.Symbols = &lib;
    // Starting from text mode makes the check on the map mode after the call mean something.
    h.c.setMapMode(Gdi::MM_TEXT);
    FillPolygonPattern(tri, 8, h.c, 1, 1, true, ctx);
    EXPECT_EQ(h.c.mapMode(), Gdi::MM_HIMETRIC); // the tiling leaves the canvas so
    ASSERT_GT(h.records().size(), 10u);
    EXPECT_EQ(h.records()[0].kind, PictureRecord::Polygon);
    size_t squares = 0;
    // Record 0 is the outline polygon, so the squares start at 1.
    for (size_t i = 1; i < h.records().size(); ++i) {
        const PictureRecord& r = h.records()[i];
        ASSERT_EQ(r.kind, PictureRecord::Rectangle);
        for (const QPoint& corner : {r.points[0], r.points[1], QPoint(r.points[0].x(), r.points[1].y()),
                                     QPoint(r.points[1].x(), r.points[0].y())})
            EXPECT_TRUE(inside(tri, corner) || tri.containsPoint(corner, Qt::WindingFill))
                << corner.x() << "," << corner.y();
        EXPECT_EQ(r.pen, (CanvasPen{Qt::red, Gdi::PS_SOLID, 10}));
        ++squares;
    }
    // A square lies around its tile's corner (c * 1000, -r * 1000), 100 each
    // way: it stays inside for c, r >= 1 and c + r <= 9.
    EXPECT_EQ(squares, 36u);
    EXPECT_EQ(h.c.pen, (CanvasPen{Qt::blue, Gdi::PS_DASH, 1}));

    // A drawing window shows only its picture: tiles past it are not drawn.
    Himetric w;
    DrawingContext shown = windowContext(3000, 3000);
    shown.Symbols = &lib;
    FillPolygonPattern(tri, 8, w.c, 1, 1, false, shown);
    ASSERT_GT(w.records().size(), 1u);
    for (size_t i = 0; i < w.records().size(); ++i) {
        if (w.records()[i].kind == PictureRecord::Rectangle) {
            // A square around the tile corner at x = 3000 still touches the picture and reaches
            // 3100, so the limit is the picture's width plus half a square.
            EXPECT_LE(w.records()[i].points[1].x(), 3100) << w.dump();
        }
    }
    // While a picture is composed for another command it is tiled whole.
    Himetric composing;
    shown.ComposingPicture = true;
    FillPolygonPattern(tri, 8, composing.c, 1, 1, false, shown);
    // The canvas h also recorded the outline, 37 records in all, while this call draws none, so
    // one is taken off.
    EXPECT_EQ(composing.records().size(), h.records().size() - 1);
}

TEST(DrawStyledLine, DashesWalkOnAcrossSegments) {
    Himetric h;
    DrawStyledLine(h.c, QPolygon({QPoint(0, 0), QPoint(100, 0), QPoint(200, 0)}), 2, 1, 1, printContext());
    // A dash is Round(16.66) = 17 long and the next one starts 50 after it, so each segment of 100
    // holds two periods and the second segment begins with a dash of its own at 100.
    const std::vector<QPolygon> expected = {seg(0, 0, 17, 0), seg(50, 0, 67, 0), seg(100, 0, 117, 0),
                                            seg(150, 0, 167, 0)};
    EXPECT_EQ(h.lines(), expected) << h.dump();
    for (const PictureRecord& r : h.records())
        EXPECT_EQ(r.pen, (CanvasPen{Qt::blue, Gdi::PS_SOLID, 10}));
    EXPECT_EQ(h.c.pen, (CanvasPen{Qt::blue, Gdi::PS_DASH, 1}));
    EXPECT_EQ(h.c.brush, (CanvasBrush{Qt::green, Gdi::BS_CROSS}));
    EXPECT_EQ(h.c.mapMode(), Gdi::MM_HIMETRIC);
}

TEST(DrawStyledLine, ClippedToTheDrawingWindowKeepingThePhase) {
    // The picture runs from (0, 0) to (1000, -1000).
    const DrawingContext window = windowContext(1000, 1000);
    Himetric cut;
    // The 500 units left of the picture are ten whole periods of 50, so a full dash is due exactly
    // where the line enters at x = 0.
    DrawStyledLine(cut.c, seg(-500, -100, 500, -100), 2, 1, 1, window);
    ASSERT_FALSE(cut.lines().empty());
    EXPECT_EQ(cut.lines()[0], seg(0, -100, 17, -100)) << cut.dump();

    Himetric whole;
    DrawStyledLine(whole.c, seg(-500, -100, 500, -100), 2, 1, 1, printContext());
    EXPECT_EQ(whole.lines()[0], seg(-500, -100, -483, -100)) << "print mode clips nothing";
    Himetric noWindow;
    DrawStyledLine(noWindow.c, seg(-500, -100, 500, -100), 2, 1, 1, DrawingContext());
    EXPECT_EQ(noWindow.lines(), whole.lines());

    // Nothing outside the picture is drawn.
    Himetric detour;
    // The first segment leaves over the top edge, the second crosses the whole height and leaves
    // at the bottom, and the third comes back in from below, so both horizontal edges cut the
    // line.
    DrawStyledLine(detour.c,
                   QPolygon({QPoint(100, -100), QPoint(190, 500), QPoint(290, -1500), QPoint(400, -100)}), 2,
                   1, 1, window);
    ASSERT_FALSE(detour.lines().empty());
    for (const QPolygon& l : detour.lines())
        for (const QPoint& p : l)
            EXPECT_TRUE(p.x() >= 0 && p.x() <= 1000 && p.y() <= 0 && p.y() >= -1000) << detour.dump();
}

TEST(DrawStyledLine, SegmentOutsideDoesNotMoveThePhase) {
    const DrawingContext window = windowContext(1000, 1000);
    // Keeps the dashes of the last segment, the only one at y = -300 inside the picture, so the
    // two routes can be compared although their middle parts differ.
    auto bottom = [&](const QPolygon& points) {
        Himetric h;
        DrawStyledLine(h.c, points, 2, 1, 1, window);
        std::vector<QPolygon> out;
        for (const QPolygon& l : h.lines())
            if (l[0].y() == -300)
                out.push_back(l);
        return out;
    };
    // 900 visible units end a gap exactly at the picture's edge, carrying a
    // dash of 17 into the next visible part; the part outside counts nothing.
    const auto once =
        bottom(QPolygon({QPoint(100, -100), QPoint(1100, -100), QPoint(1100, -300), QPoint(100, -300)}));
    const auto twice = bottom(QPolygon(
        {QPoint(100, -100), QPoint(1100, -100), QPoint(1500, -200), QPoint(1100, -300), QPoint(100, -300)}));
    ASSERT_FALSE(once.empty());
    EXPECT_EQ(once[0], seg(1000, -300, 983, -300));
    // The second route is outside for about 100 + 412 + 412 + 100 = 1024 units, which is no
    // multiple of 50. Counting them would shift the dashes, so equal lists show that the phase
    // stands still out there.
    EXPECT_EQ(once, twice);
}

TEST(DrawStyledLine, CirclesOnlyAndPlainStyles) {
    Himetric circles;
    DrawStyledLine(circles.c, seg(0, 0, 1300, 0), 24, 2, 1, printContext());
    std::vector<QPolygon> expected;
    // Gives circles of radius 80 at 600 and 1200. There is none at the start of the line, and the
    // next at 1800 would lie past the end at 1300.
    for (int x = 600; x <= 1300; x += 600)
        expected.push_back(QPolygon({QPoint(x - 80, -80), QPoint(x + 80, 80)}));
    std::vector<QPolygon> got;
    for (const PictureRecord& r : circles.records()) {
        EXPECT_EQ(r.kind, PictureRecord::Ellipse) << circles.dump();
        EXPECT_EQ(r.brush.style, Gdi::BS_CLEAR);
        got.push_back(r.points);
    }
    EXPECT_EQ(got, expected) << circles.dump();

    struct Case {
        int code;
        size_t records;
    };
    // Codes 1 and 34 give one solid polyline through all the points; 0, 33, 35 and negative codes
    // draw nothing and do not fail.
    for (const Case& k : {Case{0, 0}, Case{33, 0}, Case{35, 0}, Case{-1, 0}, Case{1, 1}, Case{34, 1}}) {
        Himetric h;
        DrawStyledLine(h.c, QPolygon({QPoint(0, 0), QPoint(100, 0), QPoint(100, 100)}), k.code, 1, 1,
                       printContext());
        ASSERT_EQ(h.records().size(), k.records) << k.code;
        if (k.records) {
            EXPECT_EQ(h.records()[0].points, QPolygon({QPoint(0, 0), QPoint(100, 0), QPoint(100, 100)}));
            // The pen keeps the width of 1 here, while the dashes of code 2 are drawn with a width
            // of 10.
            EXPECT_EQ(h.records()[0].pen, (CanvasPen{Qt::blue, Gdi::PS_SOLID, 1}));
        }
        EXPECT_EQ(h.c.pen, (CanvasPen{Qt::blue, Gdi::PS_DASH, 1}));
    }
    Himetric empty;
    DrawStyledLine(empty.c, QPolygon(), 2, 1, 1, printContext());
    EXPECT_TRUE(empty.records().empty());
}

TEST(DrawStyledLine, ScaleFactorAndPatternsThatNeverMoveOn) {
    // The factor divides the pattern lengths. Text that is no number, and zero, are refused, while
    // 1e30 rounds a dash to 0 and a negative factor or width turns it backwards; a pattern like
    // that would never reach the end of the line, so the line is drawn solid.
    struct Case {
        const char* factor;
        int width;
        bool throws;
        bool plain; // drawn as one solid polyline
    };
    for (const Case& k :
         {Case{"abc", 1, true, false}, Case{"0", 1, true, false}, Case{"", 1, true, false},
          Case{"1e30", 1, false, true}, Case{"1", -2, false, true}, Case{"-1", 1, false, true},
          Case{"2,5", 1, false, false}, Case{"0.5", 1, false, false}}) {
        Himetric h;
        DrawingContext ctx = printContext();
        ctx.ScaleFactorText = QString::fromUtf8(k.factor);
        if (k.throws) {
            EXPECT_THROW(DrawStyledLine(h.c, seg(0, 0, 1000, 0), 2, k.width, 1, ctx), VlmError) << k.factor;
            // The canvas's pen must be back even when the call ends in an exception.
            EXPECT_EQ(h.c.pen, (CanvasPen{Qt::blue, Gdi::PS_DASH, 1}));
            continue;
        }
        DrawStyledLine(h.c, seg(0, 0, 1000, 0), 2, k.width, 1, ctx);
        if (k.plain) {
            ASSERT_EQ(h.lines().size(), 1u) << k.factor << h.dump();
            EXPECT_EQ(h.lines()[0], seg(0, 0, 1000, 0));
        } else {
            EXPECT_GT(h.lines().size(), 3u) << k.factor;
        }
    }
    // 2.5 shortens the dashes: Round(16.66 / 2.5) = 7.
    Himetric h;
    DrawingContext ctx = printContext();
    // A decimal comma is read like a point.
    ctx.ScaleFactorText = QStringLiteral("2,5");
    DrawStyledLine(h.c, seg(0, 0, 100, 0), 2, 1, 1, ctx);
    EXPECT_EQ(h.lines()[0], seg(0, 0, 7, 0));
}

TEST(DrawStyledLine, DecorationsSitOnTheElementEnds) {
    // Ticks of code 26 (D 18*16.66 = 300, M 4*16.66 = 67) on a line along +x.
    Himetric ticks;
    DrawStyledLine(ticks.c, seg(0, 0, 700, 0), 26, 1, 1, printContext());
    std::vector<QPolygon> tickLines;
    // A tick may be part of a longer polyline, so every pair of neighbouring points is examined
    // and the vertical pieces are kept. On a line along +x nothing else is vertical.
    for (const QPolygon& l : ticks.lines())
        for (int i = 0; i + 1 < l.size(); ++i)
            if (l[i].x() == l[i + 1].x())
                tickLines.push_back(seg(l[i].x(), l[i].y(), l[i + 1].x(), l[i + 1].y()));
    const std::vector<QPolygon> expected = {seg(300, 67, 300, 0), seg(600, 67, 600, 0)};
    EXPECT_EQ(tickLines, expected) << ticks.dump();

    // Filled dots of code 28 take the pen's colour; the brush comes back.
    Himetric dots;
    DrawStyledLine(dots.c, seg(0, 0, 1000, 0), 28, 1, 1, printContext());
    int ellipses = 0;
    for (const PictureRecord& r : dots.records())
        if (r.kind == PictureRecord::Ellipse) {
            ++ellipses;
            EXPECT_EQ(r.brush, (CanvasBrush{Qt::blue, Gdi::BS_SOLID}));
            // Round(3 * 16.66) = Round(49.98) = 50, so the ellipse is 100 wide.
            EXPECT_EQ(r.points[1].x() - r.points[0].x(), 100); // radius Round(3 * 16.66)
        }
    EXPECT_EQ(ellipses, 2) << dots.dump();
    EXPECT_EQ(dots.c.brush, (CanvasBrush{Qt::green, Gdi::BS_CROSS}));
}

TEST(DrawStyledLine, TextCanvasPointsAreDevicePixels) {
    VectorPicture pic(96);
    Canvas c(pic);
    DrawStyledLine(c, seg(0, 0, 96, 0), 1, 1, 1, printContext());
    DrawStyledLine(c, seg(0, 0, 960, 0), 7, 1, 1, printContext());
    // Unlike the tiled fill, which leaves the canvas in MM_HIMETRIC, line drawing puts the text
    // mode back.
    EXPECT_EQ(c.mapMode(), Gdi::MM_TEXT);
    ASSERT_GE(pic.records().size(), 2u);
    // Style 7: the first dash of 500 pixels ends at 500 * 2540 / 96 in 0.01 mm.
    const PictureRecord& dash = pic.records()[1];
    EXPECT_TRUE(dash.toPicture.isIdentity());
    EXPECT_EQ(dash.points, seg(0, 0, 13229, 0)) << pic.dump().toStdString();
}

TEST(DrawingContext, ReadsTheMainFrameTheEditorAndTheSettings) {
    // The setting is shared by the whole process, so its text is kept here and written back at the
    // end.
    const QString factor = Settings::Text(Setting::Edit89);
    DrawingContext none = DrawingContext::Current();
    EXPECT_EQ(none.Symbols, &StartData().Symbols);
    EXPECT_FALSE(none.Editor.has_value());
    EXPECT_TRUE(none.DrawsWhole()); // no drawing window: nothing is clipped

    // The link is a function that DrawingContext::Current() calls to learn the editor's state;
    // setting it to nullptr at the end takes the editor away again.
    ReportRunnerLinks::SetDrawingEditor([] {
        DrawingEditorState e;
        e.WmfWidth = 1234;
        e.ImageWidth = 640;
        return std::optional<DrawingEditorState>(e);
    });
    Settings::SetText(Setting::Edit89, QStringLiteral("2,5"));
    DrawingContext shown = DrawingContext::Current();
    ASSERT_TRUE(shown.Editor.has_value());
    EXPECT_EQ(shown.Editor->WmfWidth, 1234);
    EXPECT_EQ(shown.Editor->ImageWidth, 640);
    EXPECT_EQ(shown.ScaleFactorText, QStringLiteral("2,5"));
    EXPECT_FALSE(shown.DrawsWhole());
    // With the editor still present, PrintMode and ComposingPicture are each switched on alone, to
    // show that either is enough to draw the whole picture.
    StartData().PrintMode = 1;
    EXPECT_TRUE(DrawingContext::Current().DrawsWhole());
    StartData().PrintMode = 0;
    StartData().ComposingPicture = true;
    EXPECT_TRUE(DrawingContext::Current().DrawsWhole());
    StartData().ComposingPicture = false;

    ReportRunnerLinks::SetDrawingEditor(nullptr);
    Settings::SetText(Setting::Edit89, factor);
}
