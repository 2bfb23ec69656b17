// The sheet layout of the map print windows, without the windows.
#include "map/print/MapPrintLayout.h"
#include "map/print/PMap.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"

#include <QPageLayout>
#include <QPageSize>
#include <gtest/gtest.h>

namespace {
// At 1:1000 a metre is a millimetre of paper, so the arguments are also the size on paper. The
// picture, 1000 hundredths of a millimetre square, is a blank 10 mm one: the grid comes from the
// extent, not from it.
TiledMapReport gridOf(double widthM, double heightM) {
    TiledMapReport r;
    r.Denominator = 1000;
    r.MaxE = widthM;
    r.MaxN = heightM;
    r.CentreE = widthM / 2;
    r.CentreN = heightM / 2;
    auto pic = std::make_shared<VectorPicture>(96);
    pic->setSize(1000, 1000);
    r.Picture = pic;
    return r;
}
} // namespace

// Joins are the lines between neighbouring sheets: (rows - 1) + (columns - 1). A row line carries
// columns + 1 marks and a column line rows + 1. For 500 x 500 that is 3 columns and 2 rows, hence
// 1 + 2 = 3 joins and 4 + 2 * 3 = 10 marks; for 100 x 600, 2 joins with 2 marks each.
TEST(MapPrintLayout, JoinsAndMarksFollowTheGrid) {
    struct Case {
        double width, height;
        const char* count;
        size_t joins, marks;
    };
    // A4 bands of 180 x 267 mm at 1:1000.
    const Case cases[] = {
        {100, 100, "1: 1x1", 0, 0},
        {500, 500, "6: 3x2", 3, 10}, // a row line of 4 strokes, two column lines of 3
        {100, 600, "3: 1x3", 2, 4},
        {0, 0, "0: 0x0", 0, 0}, // nothing to print: one empty sheet shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        TiledMapReport r = gridOf(c.width, c.height);
        MapPrintLayout l;
        l.PageArrow = true;
        l.PageNumber = true;
        l.DrawLayout(r);
        EXPECT_EQ(l.SheetCount, QLatin1String(c.count));
        EXPECT_EQ(l.Joins.size(), c.joins);
        EXPECT_EQ(l.Marks.size(), c.marks);
        // An empty grid still shows one sheet, and that sheet has its number.
        EXPECT_EQ(l.Numbers.size(), size_t(std::max(1, r.SheetRows) * std::max(1, r.SheetCols)));
        ASSERT_TRUE(l.Picture);
        // The first sheet's number shows grey around its anchor.
        const QImage shown = l.Picture->toImage(96);
        // Layout units grow upwards while image rows grow downwards, so y changes sign on the way
        // to pixels.
        const QPoint at(qRound(l.Numbers[0].x() / l.UnitsPerPixelX),
                        qRound(-l.Numbers[0].y() / l.UnitsPerPixelY));
        int grey = 0;
        for (int dy = -12; dy <= 12; ++dy)
            for (int dx = -12; dx <= 12; ++dx) {
                // Counts pixels that are dark enough and have nearly equal red and blue. The 0xEF
                // ground is too light to count, and a coloured line is not grey.
                const QRgb px = shown.pixel(at + QPoint(dx, dy));
                grey += qGray(px) < 200 && std::abs(qRed(px) - qBlue(px)) < 20;
            }
        EXPECT_GT(grey, 10) << "number 1 at " << at.x() << "," << at.y();
        // Every join runs inside the margins.
        for (const QLine& j : l.Joins) {
            EXPECT_GE(std::min(j.x1(), j.x2()), l.ML);
            EXPECT_LE(std::max(j.x1(), j.x2()), l.MR);
            // With y pointing up, the top margin is the larger value, so it bounds the maximum and
            // the bottom margin the minimum.
            EXPECT_LE(std::max(j.y1(), j.y2()), l.MT);
            EXPECT_GE(std::min(j.y1(), j.y2()), l.MB);
        }
        // Without the toggle no mark.
        l.PageArrow = false;
        // A toggle takes effect at the next DrawLayout, which must drop the marks of the previous
        // run.
        l.DrawLayout(r);
        EXPECT_TRUE(l.Marks.empty());
    }
}

TEST(MapPrintLayout, TheSheetAreaIsCentredAndFitted) {
    TiledMapReport r = gridOf(500, 500);
    MapPrintLayout l;
    l.ImageWidth = 2000;
    l.ImageHeight = 1000;
    l.DrawLayout(r);
    // Two bands and a page down, three across.
    EXPECT_EQ(l.GH, 26700 + 29700);
    // In hundredths of a millimetre, each sheet but the last adds its band and the last adds its
    // whole page: 2 * 18000 + 21000 = 57000 across, and one band plus a page, 56400, down.
    EXPECT_EQ(l.GW, 2 * 18000 + 21000);
    const int W = int(std::lround(2000 * l.UnitsPerPixelX));
    // Equal gaps on both sides make left plus right equal the full width; the tolerance of 1
    // allows for rounding.
    EXPECT_NEAR(l.Left + l.Right, W, 1);
    // Whole area: the narrower way wins; then 90 %.
    const double byWidth = 1000 / double(l.GW) * l.UnitsPerPixelX;
    const double byHeight = 500 / double(l.GH) * l.UnitsPerPixelY;
    EXPECT_DOUBLE_EQ(l.FitZoom(0, 1000, 500), std::min(byWidth, byHeight) * 0.9);
    EXPECT_DOUBLE_EQ(l.FitZoom(1, 1000, 500), byWidth * 0.9);
    EXPECT_DOUBLE_EQ(l.FitZoom(2, 1000, 500), byHeight * 0.9);
    l.Zoom = 0.756;
    EXPECT_EQ(l.ZoomText(), QStringLiteral("76%"));
}

// A drawing larger than the sheets shows on the paper only; the ground
// around it keeps its grey.
TEST(MapPrintLayout, ThePictureIsCutToThePaper) {
    TiledMapReport r = gridOf(100, 100);
    auto big = std::make_shared<VectorPicture>(96);
    big->setSize(200000, 200000); // 2 m square at 1:1000
    {
        Canvas c(*big);
        c.setMapMode(Gdi::MM_HIMETRIC);
        c.pen.style = Gdi::PS_NULL;
        c.brush = CanvasBrush{Qt::black, Gdi::BS_SOLID};
        c.rectangle(0, 0, 200000, -200000);
    }
    r.Picture = big;
    // The middle of the 200000-unit square is named as the drawing's centre, so the black reaches
    // well past every edge of the single sheet.
    r.PictureCentre = QPointF(100000, -100000);
    MapPrintLayout l;
    l.Zoom = 0.25;
    l.DrawLayout(r);
    const QImage shown = l.Picture->toImage(96);
    auto px = [&](int x, int y) {
        return shown.pixel(qRound(x / l.UnitsPerPixelX), qRound(-y / l.UnitsPerPixelY));
    };
    const int midX = (l.Left + l.Right) / 2, midY = (l.Top + l.Bottom) / 2;
    EXPECT_EQ(qGray(px(midX, midY)), 0) << "the paper shows the drawing";
    // The probe lies 300 units, or 3 mm, outside the paper. The one above it adds to the top,
    // since y grows upwards.
    EXPECT_EQ(QColor(px(l.Left - 300, midY)), QColor(0xEF, 0xEF, 0xEF)) << "left of the paper";
    EXPECT_EQ(QColor(px(midX, l.Top + 300)), QColor(0xEF, 0xEF, 0xEF)) << "above the paper";
}

TEST(MapPrintLayout, PrinterMarginsAndPageTexts) {
    // Four different margins, given as left, top, right and bottom, make a mix-up of sides
    // visible. 5 mm is read as 500 hundredths.
    QPageLayout printer(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 6, 7, 8),
                        QPageLayout::Millimeter);
    MapPrintLayout l;
    l.ReadPrinterMetrics(printer, false);
    EXPECT_EQ(l.UnprintLeft, 500);
    EXPECT_EQ(l.UnprintTop, 600);
    EXPECT_EQ(l.UnprintRight, 700);
    EXPECT_EQ(l.UnprintBottom, 800);
    l.ReadPrinterMetrics(printer, true);
    EXPECT_EQ(l.UnprintLeft + l.UnprintTop + l.UnprintRight + l.UnprintBottom, 0) << "a PDF has none";

    MapPageSettings p;
    // Letter has fractional sides, which shows the decimal comma; the untouched top margin prints
    // as "15 mm", with no decimal.
    p.SetPaperSize(1);
    p.LeftMargin = 12.5;
    const MapPageTexts t = MapPrintLayout::PageTexts(p);
    EXPECT_EQ(t.Format, QStringLiteral("Letter"));
    EXPECT_EQ(t.Length, QStringLiteral("279,4 mm"));
    EXPECT_EQ(t.Width, QStringLiteral("215,9 mm"));
    EXPECT_EQ(t.Left, QStringLiteral("12,5 mm"));
    EXPECT_EQ(t.Top, QStringLiteral("15 mm"));
    EXPECT_TRUE(t.Portrait);
}

TEST(MapPrintLayout, ZoomItemsAndRotationSteps) {
    struct Item {
        const char* caption;
        bool known;
        int mode;
        double zoom;
    };
    // Modes 0 to 2 are the fits that FitZoom takes, while -1 marks a fixed zoom given as a factor.
    // The mnemonic ampersand is ignored, so "1&0%" reads as 0.1.
    const Item items[] = {{"по &окну", true, 0, 0}, {"по ширине", true, 1, 0}, {"по высоте", true, 2, 0},
                          {"1&0%", true, -1, 0.1},  {"75%", true, -1, 0.75},   {"400%", true, -1, 4},
                          {"300%", false, 0, 0}};
    for (const Item& i : items) {
        SCOPED_TRACE(i.caption);
        // 99 is no valid mode, so a known item that failed to set it would be caught.
        int mode = 99;
        double zoom = 0;
        EXPECT_EQ(MapPrintZoom::ZoomItem(QString::fromUtf8(i.caption), mode, zoom), i.known);
        if (i.known) {
            EXPECT_EQ(mode, i.mode);
            if (i.mode < 0) {
                EXPECT_DOUBLE_EQ(zoom, i.zoom);
            }
        }
    }
    // Up subtracts ten degrees and down adds ten, wrapped into one turn: 350 + 10 gives 0, and 355
    // + 10 = 365 gives 5. Angles off the ten-degree steps are not snapped to them.
    const struct {
        double from;
        bool up;
        double to;
    } steps[] = {{0, true, 350}, {350, false, 0}, {10, true, 0}, {355, false, 5}, {180, false, 190}};
    for (const auto& s : steps)
        EXPECT_DOUBLE_EQ(MapPrintZoom::RotateStep(s.from, s.up), s.to) << s.from << (s.up ? " up" : " down");
}
