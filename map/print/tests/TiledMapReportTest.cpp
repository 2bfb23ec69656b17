// The tiled map print: the sheet grid, the sheet table and the sheets as
// they come out of a PDF.
#include "map/print/PMap.h"
#include "platform/VlmError.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportPrepared.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// A4 portrait with 15 mm margins: bands of 180 x 267 mm.
TiledMapReport a4Report() {
    TiledMapReport r;
    r.Page = MapPageSettings{};
    r.Denominator = 1000;
    return r;
}

// The drawing's extent in metres: at 1:1000 a metre is a millimetre of paper.
void setExtent(TiledMapReport& r, double minE, double minN, double maxE, double maxN) {
    r.MinE = minE, r.MinN = minN, r.MaxE = maxE, r.MaxN = maxN;
    r.CentreE = minE + (maxE - minE) / 2;
    r.CentreN = minN + (maxN - minN) / 2;
}

// A picture of w x h millimetres with filled black rectangles given in
// millimetres from its top left corner (x right, y down).
std::shared_ptr<VectorPicture> pictureWith(double w, double h, const std::vector<QRectF>& blacks) {
    auto pic = std::make_shared<VectorPicture>(96);
    pic->setSize(int(w * 100), int(h * 100));
    Canvas c(*pic);
    c.setMapMode(Gdi::MM_HIMETRIC);
    c.pen.style = Gdi::PS_NULL;
    c.brush = CanvasBrush{Qt::black, Gdi::BS_SOLID};
    for (const QRectF& b : blacks)
        c.rectangle(int(b.left() * 100), int(-b.top() * 100), int(b.right() * 100), int(-b.bottom() * 100));
    return pic;
}

QString toolPath(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

int pdfPageCount(const QString& pdf) {
    QProcess info;
    info.start(toolPath("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Every page of the PDF rasterised at dpi, in grey.
std::vector<QImage> rasterise(const QString& pdf, int dpi) {
    QTemporaryDir dir;
    QProcess ppm;
    ppm.start(toolPath("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                     QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("p"))});
    ppm.waitForFinished(60000);
    std::vector<QImage> pages;
    QStringList files = QDir(dir.path()).entryList({QStringLiteral("p-*.png")}, QDir::Files, QDir::Name);
    for (const QString& f : files)
        pages.push_back(QImage(dir.filePath(f)).convertToFormat(QImage::Format_Grayscale8));
    return pages;
}

// The report's sheets written to a PDF in the folder, then rasterised at dpi.
std::vector<QImage> printedSheets(const TiledMapReport& r, const QTemporaryDir& dir, int dpi) {
    const QString pdf = dir.filePath(QStringLiteral("sheets.pdf"));
    r.WritePdf(pdf, 300);
    return rasterise(pdf, dpi);
}

bool dark(const QImage& img, double xMm, double yMm, int dpi) {
    const int x = int(xMm * dpi / 25.4), y = int(yMm * dpi / 25.4);
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return false;
    return qGray(img.pixel(x, y)) < 128;
}

// The first dark pixel's centre along a row or a column, in pixels; -1 when none.
double firstDark(const QImage& img, int fixed, bool alongRow, bool fromEnd = false) {
    const int n = alongRow ? img.width() : img.height();
    for (int k = 0; k < n; ++k) {
        const int v = fromEnd ? n - 1 - k : k;
        const QRgb px = alongRow ? img.pixel(v, fixed) : img.pixel(fixed, v);
        if (qGray(px) < 128)
            return v + 0.5;
    }
    return -1;
}

#define REQUIRE_POPPLER()                                                                                    \
    ASSERT_FALSE(toolPath("pdfinfo").isEmpty() || toolPath("pdftoppm").isEmpty())                            \
        << "pdfinfo and pdftoppm are not installed: scripts/setup.sh installs poppler-utils"

} // namespace

TEST(TiledMapPlanner, RowsFollowTheExtentOnPaper) {
    // 267 mm bands: 534 m at 1:1000 is exactly two of them.
    struct Case {
        double height, width;
        int rows, cols;
    };
    const Case cases[] = {
        {534, 100, 2, 1}, {534.001, 100, 3, 1}, {267, 180, 1, 1}, {1, 360.5, 1, 3}, {0, 100, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " x " << c.width);
        TiledMapReport r = a4Report();
        setExtent(r, 5000, 7000, 5000 + c.width, 7000 + c.height);
        r.BuildSheets();
        EXPECT_EQ(r.SheetRows, c.rows);
        EXPECT_EQ(r.SheetCols, c.cols);
        EXPECT_EQ(r.Sheets.size(), size_t(c.rows * c.cols));
        EXPECT_EQ(r.SheetTable()->recordCount(), c.rows * c.cols);
    }
}

TEST(TiledMapPlanner, ScaleAndTurnChangeTheGrid) {
    TiledMapReport r = a4Report();
    setExtent(r, 0, 0, 400, 100); // 400 m across, 100 m up
    r.BuildSheets();
    EXPECT_EQ(r.SheetRows, 1);
    EXPECT_EQ(r.SheetCols, 3);
    r.Denominator = 2000;
    r.BuildSheets();
    EXPECT_EQ(r.SheetCols, 2) << "half the paper at 1:2000";
    EXPECT_EQ(r.PrintDenominator, 2000);
    // Turned a quarter: the long side runs down the sheets.
    r.Denominator = 1000;
    r.Angle = 90;
    r.BuildSheets();
    EXPECT_EQ(r.SheetRows, 2);
    EXPECT_EQ(r.SheetCols, 1);
    // The map window's layout is one sheet whatever the extent.
    r.SingleSheet = true;
    r.BuildSheets();
    EXPECT_EQ(r.Sheets.size(), 1u);
}

TEST(TiledMapPlanner, OneSheetIsFramedAndCentred) {
    TiledMapReport r = a4Report();
    setExtent(r, 0, 0, 100, 80);
    r.PageBorder = true;
    r.PageArrow = true;
    // A 100 x 80 mm picture whose centre is the drawing's centre.
    r.Picture = pictureWith(100, 80, {});
    r.PictureCentre = QPointF(5000, -4000);
    r.BuildSheets();
    ASSERT_EQ(r.Sheets.size(), 1u);
    const MapSheetRow& s = r.Sheets[0];
    EXPECT_DOUBLE_EQ(s.X, (267 - 80) / 2.0);
    EXPECT_DOUBLE_EQ(s.Y, (180 - 100) / 2.0);
    for (const auto* f : {&s.BorderT, &s.BorderB, &s.BorderL, &s.BorderR})
        EXPECT_EQ(*f, std::optional<bool>(true));
    for (const auto* f : {&s.ArrowT, &s.ArrowB, &s.ArrowL, &s.ArrowR})
        EXPECT_FALSE(f->has_value());
}

TEST(TiledMapPlanner, GridRowsComeRowByRowWithTheirFlags) {
    TiledMapReport r = a4Report();
    setExtent(r, 0, 0, 500, 500); // 3 columns of 180, 2 rows of 267
    r.PictureCentre = QPointF(0, 0);
    for (bool toggles : {true, false}) {
        SCOPED_TRACE(toggles);
        r.PageArrow = r.PageBorder = toggles;
        r.BuildSheets();
        ASSERT_EQ(r.SheetRows, 2);
        ASSERT_EQ(r.SheetCols, 3);
        ASSERT_EQ(r.Sheets.size(), 6u);
        // (1,1), (1,2), (1,3), (2,1) ...: each next sheet lies a band to the right or down.
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j) {
                const MapSheetRow& s = r.Sheets[size_t(i * 3 + j)];
                EXPECT_DOUBLE_EQ(s.X, 267.0 - i * 267.0);
                EXPECT_DOUBLE_EQ(s.Y, 270.0 - j * 180.0);
            }
        const MapSheetRow& top = r.Sheets[1];
        const auto want = [&](bool v) { return toggles && v ? std::optional<bool>(true) : std::nullopt; };
        EXPECT_EQ(top.ArrowL, want(true));
        EXPECT_EQ(top.ArrowR, want(true));
        EXPECT_EQ(top.ArrowB, want(true));
        EXPECT_EQ(top.ArrowT, want(false));
        EXPECT_EQ(top.BorderT, want(true));
        EXPECT_EQ(top.BorderB, want(false));
        EXPECT_EQ(top.BorderL, want(false));
        EXPECT_EQ(top.BorderR, want(false));
        // The table serves the same rows, a flag not written as null.
        auto table = r.SheetTable();
        table->first();
        table->next();
        EXPECT_DOUBLE_EQ(table->fieldValue(QStringLiteral("Y")).toDouble(), 90.0);
        EXPECT_EQ(table->fieldValue(QStringLiteral("BorderT")).isNull(), !toggles);
        EXPECT_TRUE(table->fieldValue(QStringLiteral("ArrowT")).isNull());
        EXPECT_TRUE(table->fieldValue(QStringLiteral("Note")).isNull());
    }
}

TEST(TiledMapPlanner, PageSettingsKeepPaperAndTurn) {
    MapPageSettings p;
    EXPECT_EQ(MapPageSettings::PaperSizeName(p.PaperSize), QStringLiteral("A4"));
    const std::pair<int, const char*> names[] = {{0, "Default"}, {8, "A3"},      {11, "A5"}, {16, "qr10X14"},
                                                 {26, "ESheet"}, {27, "Custom"}, {28, ""},   {-1, ""}};
    for (const auto& [code, name] : names)
        EXPECT_EQ(MapPageSettings::PaperSizeName(code), QLatin1String(name)) << code;
    p.SetOrientation(1);
    EXPECT_EQ(p.Width, 297);
    EXPECT_EQ(p.Length, 210);
    p.SetPaperSize(8);
    EXPECT_EQ(p.Width, 420) << "A3 laid landscape";
    EXPECT_EQ(p.Length, 297);
    p.SetCustomSize(841, 1189);
    EXPECT_EQ(p.PaperSize, MapPageSettings::CustomPaper);
    p.SetPaperSize(99);
    EXPECT_EQ(p.PaperSize, MapPageSettings::CustomPaper) << "an unknown code changes nothing";
    EXPECT_EQ(p.Width, 1189);
    p.LeftMargin = 20;
    EXPECT_EQ(p.BandWidth(), 1189 - 20 - 15);
}

TEST(TiledMapPdf, EverySheetShowsItsPartOfThePicture) {
    REQUIRE_POPPLER();
    QTemporaryDir dir;
    TiledMapReport r = a4Report();
    setExtent(r, 0, 0, 300, 400); // 2 columns, 2 rows
    // A 300 x 400 mm picture: a 4 mm square at (20, 30) and one at (250, 350).
    r.Picture = pictureWith(300, 400, {QRectF(20, 30, 4, 4), QRectF(250, 350, 4, 4)});
    r.PictureCentre = QPointF(15000, -20000);
    r.BuildSheets();
    ASSERT_EQ(r.Sheets.size(), 4u);
    // Each sheet replays only what can show on its paper.
    EXPECT_EQ(r.SheetPicture(0)->records().size(), 1u);
    EXPECT_EQ(r.SheetPicture(3)->records().size(), 1u);
    const QString pdf = dir.filePath(QStringLiteral("sheets.pdf"));
    r.WritePdf(pdf, 300);
    EXPECT_EQ(pdfPageCount(pdf), 4);
    const int dpi = 150;
    const std::vector<QImage> pages = rasterise(pdf, dpi);
    ASSERT_EQ(pages.size(), 4u);
    struct Mark {
        double x, y;
        size_t sheet;
    };
    // Each square on the sheet whose band holds it: the planner's offset
    // plus the square's place in the picture.
    for (const Mark& m : {Mark{20, 30, 0}, Mark{250, 350, 3}}) {
        const MapSheetRow& s = r.Sheets[m.sheet];
        const double left = (15 + s.Y + m.x) * dpi / 25.4, top = (15 + s.X + m.y) * dpi / 25.4;
        const QImage& img = pages[m.sheet];
        const int midRow = int(top + 2 * dpi / 25.4), midCol = int(left + 2 * dpi / 25.4);
        EXPECT_NEAR(firstDark(img, midRow, true), left, 1.0) << "sheet " << m.sheet;
        EXPECT_NEAR(firstDark(img, midCol, false), top, 1.0) << "sheet " << m.sheet;
    }
}

TEST(TiledMapPdf, AHundredMetreLineKeepsItsLengthAcrossTwoSheets) {
    REQUIRE_POPPLER();
    QTemporaryDir dir;
    TiledMapReport r = a4Report();
    setExtent(r, 0, 0, 300, 100); // 2 columns at 1:1000
    // 100 m at 1:1000: a 100 mm bar, its middle on the join of the sheets.
    r.Picture = pictureWith(300, 100, {QRectF(100, 49, 100, 2)});
    r.PictureCentre = QPointF(15000, -5000);
    r.BuildSheets();
    ASSERT_EQ(r.Sheets.size(), 2u);
    const int dpi = 200;
    const std::vector<QImage> pages = printedSheets(r, dir, dpi);
    ASSERT_EQ(pages.size(), 2u);
    const int row = int((15 + r.Sheets[0].X + 50) * dpi / 25.4);
    // With white margins each sheet shows only its band's piece.
    r.PageOutWhite = false;
    const std::vector<QImage> masked = printedSheets(r, dir, dpi);
    ASSERT_EQ(masked.size(), 2u);
    const double start = firstDark(masked[0], row, true) - 0.5;
    const double end = firstDark(masked[1], row, true, true) + 0.5;
    ASSERT_GT(start, 0);
    ASSERT_GT(end, 0);
    // Both ends in the grid's millimetres: the second sheet starts a band further.
    const double a = start * 25.4 / dpi - 15, b = end * 25.4 / dpi - 15 + 180;
    EXPECT_NEAR(b - a, 100.0, 0.3);
    // Across the margins the picture goes on unless they are white.
    EXPECT_TRUE(dark(pages[0], 200, (15 + r.Sheets[0].X + 50), dpi));
    EXPECT_FALSE(dark(masked[0], 200, (15 + r.Sheets[0].X + 50), dpi));
}

TEST(TiledMapPdf, FrameSidesAndMarksWhereFlagged) {
    REQUIRE_POPPLER();
    QTemporaryDir dir;
    TiledMapReport r = a4Report();
    setExtent(r, 0, 0, 300, 100); // sheets side by side
    r.Picture = pictureWith(10, 10, {});
    r.PictureCentre = QPointF(500, -500);
    r.PageBorder = true;
    r.PageArrow = true;
    r.BuildSheets();
    ASSERT_EQ(r.Sheets.size(), 2u);
    const int dpi = 150;
    const std::vector<QImage> pages = printedSheets(r, dir, dpi);
    ASSERT_EQ(pages.size(), 2u);
    // Band edges: left 15, right 195, top 15, bottom 282 mm.
    const double midY = 150, nearTop = 15 + 5;
    // The left sheet: top, bottom and left sides; the right-hand marks.
    EXPECT_TRUE(dark(pages[0], 100, 15, dpi));
    EXPECT_TRUE(dark(pages[0], 100, 282, dpi));
    EXPECT_TRUE(dark(pages[0], 15, midY, dpi));
    EXPECT_FALSE(dark(pages[0], 195, midY, dpi));
    EXPECT_TRUE(dark(pages[0], 195, nearTop, dpi)) << "the top right mark";
    EXPECT_FALSE(dark(pages[0], 195, nearTop + 30, dpi)) << "the mark is short";
    // The right sheet: the right side; the left-hand marks.
    EXPECT_TRUE(dark(pages[1], 195, midY, dpi));
    EXPECT_FALSE(dark(pages[1], 15, midY, dpi));
    EXPECT_TRUE(dark(pages[1], 15, nearTop, dpi));
    EXPECT_TRUE(dark(pages[1], 15, 282 - 5, dpi));
}

TEST(TiledMapPdf, ATurnOfNinetyDegreesPointsNorthEast) {
    REQUIRE_POPPLER();
    QTemporaryDir dir;
    TiledMapReport r = a4Report();
    setExtent(r, 0, 0, 60, 60);
    // The centre at the picture's centre; an arrow head 20 mm north of it.
    r.Picture = pictureWith(60, 60, {QRectF(28, 8, 4, 4)});
    r.PictureCentre = QPointF(3000, -3000);
    r.Angle = 90;
    r.BuildSheets();
    ASSERT_EQ(r.Sheets.size(), 1u);
    const std::vector<QImage> pages = printedSheets(r, dir, 150);
    ASSERT_EQ(pages.size(), 1u);
    // The grid's centre: 15 + 90 across, 15 + 133.5 down.
    const double cx = 105, cy = 148.5;
    EXPECT_TRUE(dark(pages[0], cx + 20, cy, 150)) << "east of the centre";
    EXPECT_FALSE(dark(pages[0], cx, cy - 20, 150)) << "not north any more";
}

TEST(TiledMapPdf, NoSheetPrintsNothingAndTheViewerGetsEverySheet) {
    TiledMapReport r = a4Report();
    setExtent(r, 0, 0, 300, 400);
    r.Picture = pictureWith(10, 10, {});
    r.BuildSheets();
    const auto prepared = r.PrepareSheets();
    ASSERT_EQ(prepared->pages.size(), 4u);
    EXPECT_EQ(prepared->pages[0].size, QSizeF(210, 297));
    ASSERT_EQ(prepared->pages[3].items.size(), 1u);
    EXPECT_TRUE(prepared->pages[3].items[0].picture->svg->isValid());

    setExtent(r, 0, 0, 0, 0);
    r.BuildSheets();
    EXPECT_TRUE(r.Sheets.empty());
    EXPECT_TRUE(r.PrepareSheets()->pages.empty());
    QTemporaryDir dir;
    EXPECT_THROW(r.WritePdf(dir.filePath(QStringLiteral("no/such/folder.pdf"))), VlmError);
}
