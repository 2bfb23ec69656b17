/*
 * These tests check a canvas that draws with GDI-like state (mapping mode, pen, brush, font, clip,
 * raster operation) either into a recorded picture or straight onto a QPainter. A test draws
 * through a Canvas and then looks at the picture's records and dump, or at the pixels after
 * toImage or play. Some run one drawing by both routes and compare the images, and one goes
 * through a PDF and pdftoppm. Picture units are 0.01 mm with y pointing up, so 2540 units are an
 * inch, 96 pixels at 96 dpi, and points further down the page have a more negative y.
 */
#include "platform/picture/Canvas.h"
#include "platform/picture/PictureText.h"
#include "platform/picture/VectorPicture.h"

#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// qGray weighs the three channels into 0 to 255, so a black line smoothed over white counts only
// where it covers about half the pixel or more.
bool dark(QRgb c) {
    return qGray(c) < 128;
}

// Mean x of the dark pixels of row y between x0 and x1.
double darkCentre(const QImage& img, int y, int x0, int x1) {
    // x0 is included and x1 is not. Both are cut to the image's width, but y is not checked, so
    // the caller must pass a row that exists.
    double sum = 0;
    int n = 0;
    for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
        if (dark(img.pixel(x, y)))
            sum += x, ++n;
    // No real mean is negative, so -1 tells the caller that the stretch held no dark pixel.
    return n ? sum / n : -1;
}
} // namespace

// Each call that draws something leaves one record, which keeps the pen and brush in force and the
// points as they were given.
TEST(PictureCanvas, RecordsEachPrimitiveWithItsStateInLogicalUnits) {
    VectorPicture pic;
    Canvas c(pic);
    c.setMapMode(Gdi::MM_HIMETRIC);
    c.pen = CanvasPen{Qt::red, Gdi::PS_DASH, 3};
    c.brush = CanvasBrush{Qt::blue, Gdi::BS_CROSS};
    c.polyline(QPolygon({QPoint(0, 0), QPoint(100, -50)}));
    c.polygon(QPolygon({QPoint(0, 0), QPoint(10, 0), QPoint(10, -10)}));
    // Ellipse and rectangle take two corners, and the record holds just those two points, in the
    // order given.
    c.ellipse(-5, 5, 5, -5);
    c.rectangle(1, 2, 3, 4);
    c.textOut(7, 8, QStringLiteral("ab"));
    c.polyline(QPolygon({QPoint(1, 1)})); // one point draws nothing
    c.textOut(7, 8, QString());           // nor does an empty text

    struct Expected {
        PictureRecord::Kind kind;
        QPolygon points;
    };
    // One row for each drawing call above, in call order. The last two calls have no row because
    // they must record nothing.
    const std::vector<Expected> table = {
        {PictureRecord::Polyline, QPolygon({QPoint(0, 0), QPoint(100, -50)})},
        {PictureRecord::Polygon, QPolygon({QPoint(0, 0), QPoint(10, 0), QPoint(10, -10)})},
        {PictureRecord::Ellipse, QPolygon({QPoint(-5, 5), QPoint(5, -5)})},
        {PictureRecord::Rectangle, QPolygon({QPoint(1, 2), QPoint(3, 4)})},
        {PictureRecord::Text, QPolygon({QPoint(7, 8)})},
    };
    // This must stop the test on a mismatch, since the loop below indexes the records by the
    // table's size.
    ASSERT_EQ(pic.records().size(), table.size()) << pic.dump().toStdString();
    for (size_t i = 0; i < table.size(); ++i) {
        const PictureRecord& r = pic.records()[i];
        EXPECT_EQ(r.kind, table[i].kind) << i;
        EXPECT_EQ(r.points, table[i].points) << i;
        // In MM_HIMETRIC the logical units are already the picture's own, 0.01 mm with y up, so
        // nothing is left to convert.
        EXPECT_TRUE(r.toPicture.isIdentity()) << i;
        EXPECT_EQ(r.pen, (CanvasPen{Qt::red, Gdi::PS_DASH, 3})) << i;
        EXPECT_EQ(r.brush, (CanvasBrush{Qt::blue, Gdi::BS_CROSS})) << i;
    }
    EXPECT_EQ(pic.records()[4].text, QStringLiteral("ab"));
    // The dump writes a pen as its colour in hex, its style and its width, so the dashed red pen
    // of width 3 reads ff0000 1 3.
    EXPECT_TRUE(pic.dump().contains(QStringLiteral("polyline pen[ff0000 1 3] (0,0) (100,-50)")))
        << pic.dump().toStdString();
}

// Connected lineTo calls gather into one polyline: the first two give a single record of three
// points. A move or a changed pen starts a new record.
TEST(PictureCanvas, LinesFromTheCurrentPositionJoinUntilAMove) {
    VectorPicture pic;
    Canvas c(pic);
    c.moveTo(0, 0);
    c.lineTo(10, 0);
    c.lineTo(10, 10);
    c.moveTo(50, 50);
    c.lineTo(60, 50);
    // The pen is a plain field, so the canvas gets no call when it changes. The next line must
    // still open a new record, starting at the current position (60,50).
    c.pen.color = Qt::green;
    c.lineTo(70, 50); // another pen, another record
    c.lineTo(70, 50); // no length, nothing
    ASSERT_EQ(pic.records().size(), 3u) << pic.dump().toStdString();
    EXPECT_EQ(pic.records()[0].points, QPolygon({QPoint(0, 0), QPoint(10, 0), QPoint(10, 10)}));
    EXPECT_EQ(pic.records()[1].points, QPolygon({QPoint(50, 50), QPoint(60, 50)}));
    EXPECT_EQ(pic.records()[2].points, QPolygon({QPoint(60, 50), QPoint(70, 50)}));
    // The line of no length leaves the position where it was.
    EXPECT_EQ(c.penPos(), QPoint(70, 50));
}

TEST(PictureCanvas, MappingModesAndWorldTransform) {
    VectorPicture pic(96);
    Canvas c(pic);
    EXPECT_EQ(c.mapMode(), Gdi::MM_TEXT);
    EXPECT_EQ(c.logicalToDevice(QPoint(12, 34)), QPoint(12, 34));
    EXPECT_EQ(c.setMapMode(Gdi::MM_HIMETRIC), Gdi::MM_TEXT);
    // At 96 dpi 2540 units are one inch, 96 pixels. y changes sign as device rows grow downwards,
    // so -5080 becomes 192.
    EXPECT_EQ(c.logicalToDevice(QPoint(2540, -5080)), QPoint(96, 192));
    EXPECT_EQ(c.deviceToLogical(QPoint(96, 192)), QPoint(2540, -5080));
    // 42 is no mapping mode: the call returns the mode in force and changes nothing.
    EXPECT_EQ(c.setMapMode(42), Gdi::MM_HIMETRIC);
    EXPECT_EQ(c.mapMode(), Gdi::MM_HIMETRIC);

    // A world transform takes effect only in the advanced graphics mode.
    const QTransform shift = QTransform::fromTranslate(2540, 0);
    // The refused transform must leave no trace, so the origin still maps to (0,0).
    EXPECT_FALSE(c.setWorldTransform(shift));
    EXPECT_EQ(c.logicalToDevice(QPoint(0, 0)), QPoint(0, 0));
    c.setGraphicsMode(Gdi::GM_ADVANCED);
    EXPECT_TRUE(c.setWorldTransform(shift));
    // The shift is in logical units and comes before the mapping mode: 2540 units of 0.01 mm make
    // 96 pixels.
    EXPECT_EQ(c.logicalToDevice(QPoint(0, 0)), QPoint(96, 0));

    // Records keep logical points and the way to picture units.
    c.polyline(QPolygon({QPoint(0, 0), QPoint(10, 0)}));
    // Resetting the transform and the mode here must not touch the record already made, which is
    // checked below.
    c.resetWorldTransform();
    c.setMapMode(Gdi::MM_TEXT);
    c.polyline(QPolygon({QPoint(0, 0), QPoint(96, 96)}));
    ASSERT_EQ(pic.records().size(), 2u);
    // The first record still carries the shift that was set when it was drawn.
    EXPECT_EQ(pic.records()[0].toPicture.map(QPointF(0, 0)), QPointF(2540, 0));
    // In MM_TEXT a unit is a pixel of the 96 dpi reference with y down, so 96 pixels become 2540
    // picture units and y turns negative.
    EXPECT_EQ(pic.records()[1].toPicture.map(QPointF(96, 96)), QPointF(2540, -2540));
}

TEST(PictureCanvas, FontSizeAndTextExtentFollowTheDevice) {
    VectorPicture pic(96);
    Canvas c(pic);
    struct Case {
        int points;
        int height;
    };
    // The height is points * 96 / 72, rounded and negated: 8 points give 10.67, so -11, and 10
    // points give 13.33, so -13. Reading back must round to the same size: 11 * 72 / 96 is 8.25,
    // so 8.
    for (const Case& k : {Case{8, -11}, Case{10, -13}, Case{12, -16}, Case{72, -96}}) {
        c.setFontSize(k.points);
        EXPECT_EQ(c.font.height, k.height) << k.points;
        EXPECT_EQ(c.fontSize(), k.points) << k.points;
    }
    // An empty text has no height either, not the height of a line.
    EXPECT_EQ(c.textExtent(QString()), QSize(0, 0));

    c.font.name = QStringLiteral("Arial");
    c.font.height = -20;
    const QSize px = c.textExtent(QStringLiteral("Земельна ділянка"));
    EXPECT_GT(px.width(), 100);
    EXPECT_GE(px.height(), 20);
    c.font.height = -40;
    const QSize px2 = c.textExtent(QStringLiteral("Земельна ділянка"));
    // Twice the font height gives twice the width, give or take the rounding to whole pixels.
    EXPECT_NEAR(px2.width(), 2 * px.width(), 2);

    // The same text in 0.01 mm: the font height and the extent scale alike.
    c.setMapMode(Gdi::MM_HIMETRIC);
    // The same 20 pixels in 0.01 mm; integer division gives -529.
    c.font.height = -20 * 2540 / 96;
    const QSize him = c.textExtent(QStringLiteral("Земельна ділянка"));
    // One pixel is about 26.5 units here, so a tolerance of 30 allows for roughly one pixel of
    // rounding.
    EXPECT_NEAR(him.width(), px.width() * 2540.0 / 96, 30);
    EXPECT_NEAR(him.height(), px.height() * 2540.0 / 96, 30);
}

TEST(PictureCanvas, WindowsFacesResolveToTheMetricCompatibleFaces) {
    struct Case {
        const char* windows;
        const char* face;
    };
    // A name with the Cyr suffix resolves like the plain one, and a face that needs no substitute
    // comes back as it is.
    for (const Case& k : {Case{"Arial", "Liberation Sans"}, Case{"Arial Cyr", "Liberation Sans"},
                          Case{"Times New Roman", "Liberation Serif"}, Case{"Courier New", "Liberation Mono"},
                          Case{"DejaVu Sans", "DejaVu Sans"}}) {
        EXPECT_EQ(PictureFonts::resolveFace(QString::fromUtf8(k.windows)), QString::fromUtf8(k.face))
            << k.windows;
    }
    CanvasFont f;
    f.name = QStringLiteral("Arial Cyr");
    // QFontInfo reports the font really used, not the one asked for, so this also finds a machine
    // where the substitute is not installed.
    const QFontInfo info(PictureText::referenceFont(f));
    if (info.family() != QStringLiteral("Liberation Sans"))
        FAIL() << "fonts-liberation2 is not installed (got " << info.family().toStdString()
               << "): scripts/setup.sh installs it";
    EXPECT_EQ(info.family(), QStringLiteral("Liberation Sans"));
}

// The distance on paper must not depend on the resolution of the replay.
TEST(PictureCanvas, ReplayAtAnotherResolutionKeepsThePaperGeometry) {
    VectorPicture pic(96);
    // The size is in 0.01 mm: 102 mm by 11 mm. The ticks run from 1 mm to 10 mm down, so the
    // middle row crosses both.
    pic.setSize(10200, 1100);
    Canvas c(pic);
    c.setMapMode(Gdi::MM_HIMETRIC);
    c.pen.width = 0;
    // Two ticks 10 cm apart.
    c.polyline(QPolygon({QPoint(100, -100), QPoint(100, -1000)}));
    c.polyline(QPolygon({QPoint(10100, -100), QPoint(10100, -1000)}));
    for (const double dpi : {96.0, 300.0, 600.0}) {
        const QImage img = pic.toImage(dpi);
        const int y = img.height() / 2;
        // The ticks stand at 1 mm and 101 mm, one in each half of the image, so each half is
        // searched on its own.
        const double a = darkCentre(img, y, 0, img.width() / 2);
        const double b = darkCentre(img, y, img.width() / 2, img.width());
        // darkCentre gives -1 when a tick is missing, and the distance below would then mean
        // nothing.
        ASSERT_GE(a, 0) << dpi;
        ASSERT_GE(b, 0) << dpi;
        // 100 mm are about 378 pixels at 96 dpi and 2362 at 600 dpi; the error may be one pixel at
        // either.
        EXPECT_NEAR(b - a, 100.0 / 25.4 * dpi, 1.0) << dpi;
    }
}

TEST(PictureCanvas, HatchesAreLaidOutInPixelsOfTheReferenceResolution) {
    VectorPicture pic(96);
    pic.setSize(2540, 2540);
    Canvas c(pic);
    c.setMapMode(Gdi::MM_HIMETRIC);
    // Without an outline the dark rows found below are hatch lines only.
    c.pen.style = Gdi::PS_NULL;
    c.brush = CanvasBrush{Qt::black, Gdi::BS_HORIZONTAL};
    // With a transparent background the gaps between hatch lines keep the white of the page.
    c.setBkMode(Gdi::TRANSPARENT);
    c.rectangle(0, 0, 2540, -2540);
    for (const double dpi : {96.0, 192.0}) {
        const QImage img = pic.toImage(dpi);
        std::vector<int> rows;
        for (int y = 0; y < img.height(); ++y)
            if (dark(img.pixel(img.width() / 2, y)))
                rows.push_back(y);
        ASSERT_GE(rows.size(), 4u) << dpi;
        // One hatch line every 8 reference pixels; a line may be several device rows thick.
        std::vector<int> starts;
        // A row starts a line unless the row just above it is dark too, so a thick line counts
        // once.
        for (size_t i = 0; i < rows.size(); ++i)
            if (i == 0 || rows[i] != rows[i - 1] + 1)
                starts.push_back(rows[i]);
        ASSERT_GE(starts.size(), 3u);
        // The step is 8 rows at 96 dpi and 16 at 192. It is taken between the second and third
        // line, so a line cut by the top edge does not matter.
        EXPECT_EQ(starts[2] - starts[1], int(8 * dpi / 96)) << dpi;
    }
}

// Given the transform and the resolutions a picture would be played with, a
// canvas drawing straight onto the painter gives that picture's pixels
// exactly: here a picture of 101.6 dpi stretched onto an image of 96 dpi.
TEST(PictureCanvas, StraightOntoAPainterAsItsPicturePlayedIsExact) {
    // The drawing mixes dashes, a hatch, a clip, an XOR pen, text and a change of mapping mode,
    // since a difference in any of them would show in the pixels.
    auto draw = [](Canvas& c) {
        c.setMapMode(Gdi::MM_HIMETRIC);
        c.setGraphicsMode(Gdi::GM_ADVANCED);
        c.pen = CanvasPen{Qt::darkGreen, Gdi::PS_DASH, 0};
        c.brush = CanvasBrush{Qt::yellow, Gdi::BS_SOLID};
        c.polygon(QPolygon({QPoint(100, -100), QPoint(2000, -300), QPoint(900, -1800)}));
        c.brush = CanvasBrush{Qt::blue, Gdi::BS_DIAGCROSS};
        c.ellipse(1000, -1000, 2400, -2400);
        c.intersectClipRect(0, 0, 1800, -1800);
        c.pen = CanvasPen{Qt::red, Gdi::PS_SOLID, 45};
        c.pen.mode = Gdi::R2_XORPEN;
        c.moveTo(0, -2500);
        c.lineTo(2500, 0);
        c.selectClipNone();
        c.font.height = -400;
        c.textOut(200, -2000, QStringLiteral("Текст"));
        // From here the units are reference pixels. At 101.6 dpi one is 25 picture units, so the
        // 15 pixel side of the rectangle is 375 units, about 13.7 pixels of the image's width.
        c.setMapMode(Gdi::MM_TEXT);
        c.pen.mode = Gdi::R2_COPYPEN;
        c.rectangle(5, 5, 20, 20);
    };
    const double referenceDpi = 101.6;
    VectorPicture pic(referenceDpi);
    pic.setSize(2540, 2540);
    {
        Canvas c(pic);
        draw(c);
    }
    auto image = [] {
        // Width and height differ, so the square picture is stretched unevenly and a mix-up of the
        // two scales would show.
        QImage img(93, 97, QImage::Format_RGB32);
        img.fill(Qt::white);
        return img;
    };
    QImage played = image(), direct = image();
    {
        QPainter p(&played);
        pic.play(p, QRectF(0, 0, played.width(), played.height()));
    }
    {
        QPainter p(&direct);
        // Only this painter is given the hints by the test; the one handed to play() is left at
        // its defaults.
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The transform takes picture units to the image: x 2540 to 93 and y -2540 to 97, the same
        // rectangle play() fills above. The last two arguments are the image's resolution and the
        // one to measure with.
        Canvas c(p, QTransform(93.0 / 2540, 0, 0, -97.0 / 2540, 0, 0), direct.logicalDpiY(), referenceDpi);
        EXPECT_EQ(c.dpiY(), referenceDpi) << "measures as the recording canvas does";
        draw(c);
    }
    EXPECT_EQ(direct, played);
}

TEST(PictureCanvas, StraightOntoAPainterLooksLikeRecordedAndReplayed) {
    auto draw = [](Canvas& c) {
        c.setMapMode(Gdi::MM_HIMETRIC);
        c.pen = CanvasPen{Qt::darkGreen, Gdi::PS_SOLID, 30};
        c.brush = CanvasBrush{Qt::yellow, Gdi::BS_SOLID};
        c.polygon(QPolygon({QPoint(100, -100), QPoint(2000, -300), QPoint(900, -1800)}));
        c.brush = CanvasBrush{Qt::blue, Gdi::BS_DIAGCROSS};
        c.ellipse(1000, -1000, 2400, -2400);
        c.moveTo(0, -2500);
        c.lineTo(2500, 0);
        c.font.height = -400;
        // GDI counts escapement in tenths of a degree, so the text is turned by 30 degrees.
        c.font.escapement = 300;
        c.textOut(200, -2000, QStringLiteral("Текст"));
    };
    VectorPicture pic(96);
    pic.setSize(2540, 2540);
    {
        Canvas c(pic);
        draw(c);
    }
    const QImage replayed = pic.toImage(96);

    // This canvas gets no transform or resolution of its own, so the image takes the replay's size
    // and dots per metre to make the two comparable.
    QImage direct(replayed.size(), QImage::Format_ARGB32_Premultiplied);
    direct.setDotsPerMeterX(replayed.dotsPerMeterX());
    direct.setDotsPerMeterY(replayed.dotsPerMeterY());
    direct.fill(Qt::white);
    {
        QPainter p(&direct);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        {
            // The canvas lives in a block of its own so that it is gone, and has put the painter's
            // state back, before the painter is checked.
            Canvas c(p);
            draw(c);
        }
        // The painter is the caller's again.
        EXPECT_TRUE(p.worldTransform().isIdentity());
        // The drawing used yellow and blue brushes; NoBrush is what a new QPainter starts with.
        EXPECT_EQ(p.brush().style(), Qt::NoBrush);
    }
    int differing = 0;
    for (int y = 0; y < direct.height(); ++y)
        for (int x = 0; x < direct.width(); ++x)
            if (std::abs(qGray(direct.pixel(x, y)) - qGray(replayed.pixel(x, y))) > 40)
                ++differing;
    // Edges may be smoothed differently on the two routes, so a few pixels may be off: 9216 / 200,
    // that is fewer than 46 in a 96 x 96 image.
    EXPECT_LT(differing, direct.width() * direct.height() / 200);
}

TEST(PictureCanvas, StretchedPictureAndRasterOperations) {
    // The symbol is held by a shared pointer because stretchDraw takes the nested picture that
    // way.
    auto symbol = std::make_shared<VectorPicture>();
    symbol->setSize(1000, 1000);
    {
        Canvas s(*symbol);
        s.setMapMode(Gdi::MM_HIMETRIC);
        s.pen.style = Gdi::PS_NULL;
        s.brush = CanvasBrush{Qt::black, Gdi::BS_SOLID};
        s.rectangle(0, 0, 1000, -1000);
    }
    VectorPicture pic(96);
    pic.setSize(2540, 2540);
    Canvas c(pic);
    c.setMapMode(Gdi::MM_HIMETRIC);
    c.stretchDraw(0, 0, 1270, -635, symbol); // the left half, a quarter high
    QImage white(4, 4, QImage::Format_RGB32);
    white.fill(Qt::white);
    // AND with white leaves what is there; NOTSRCCOPY of white paints black.
    c.stretchBlt(1270, -1270, 1270, -1270, white, QRect(0, 0, 4, 4), Gdi::SRCAND);
    // The lower left quarter: white inverted is black, whatever lies beneath.
    c.stretchBlt(0, -1270, 1270, -1270, white, QRect(0, 0, 4, 4), Gdi::NOTSRCCOPY);
    const QImage img = pic.toImage(96);
    // The symbol covers 48 x 24 pixels. (10,10) is inside it, (60,10) is to its right and (10,30)
    // is below it.
    EXPECT_TRUE(dark(img.pixel(10, 10)));
    EXPECT_FALSE(dark(img.pixel(60, 10)));
    EXPECT_FALSE(dark(img.pixel(10, 30)));
    EXPECT_TRUE(dark(img.pixel(10, 70)));
    // This pixel lies under the AND raster, which must leave the white page white.
    EXPECT_FALSE(dark(img.pixel(70, 70)));
    EXPECT_TRUE(pic.dump().contains(QStringLiteral("picture (0,0) (1270,-635) of 1000x1000")))
        << pic.dump().toStdString();
}

// A clip cuts what is drawn after it, nested pictures included, whether the
// canvas records or paints; clips set one after another intersect.
TEST(PictureCanvas, ClipRectangleCutsLaterDrawing) {
    auto black = std::make_shared<VectorPicture>();
    black->setSize(1000, 1000);
    {
        Canvas s(*black);
        s.setMapMode(Gdi::MM_HIMETRIC);
        s.pen.style = Gdi::PS_NULL;
        s.brush = CanvasBrush{Qt::black, Gdi::BS_SOLID};
        s.rectangle(0, 0, 1000, -1000);
    }
    // 1 inch square at 96 dpi: 96 pixels; the clip keeps the middle 48.
    auto draw = [&](Canvas& c) {
        c.setMapMode(Gdi::MM_HIMETRIC);
        // 635 units are 24 pixels and 1905 are 72. Neither rectangle alone gives the middle
        // square: this one sets its left and top edges, the next its right and bottom.
        c.intersectClipRect(635, -635, 2540, -2540);
        c.intersectClipRect(0, 0, 1905, -1905);
        c.setGraphicsMode(Gdi::GM_ADVANCED);
        c.setWorldTransform(QTransform::fromTranslate(10, -10)); // the clip stays where it was set
        // The world shift of (10,-10) brings the corner (-10,10) back to the page's origin, so the
        // black picture reaches well beyond the clip on every side.
        c.stretchDraw(-10, 10, 2530, -2530, black);
        c.resetWorldTransform();
        c.selectClipNone();
        c.pen = CanvasPen{Qt::black, Gdi::PS_SOLID, 0};
        // 2500 units down is about row 94, below the clip's last row, so the line shows only if
        // the clip is really gone.
        c.moveTo(0, -2500);
        c.lineTo(2540, -2500); // after the clip: drawn whole
    };
    VectorPicture pic(96);
    pic.setSize(2540, 2540);
    {
        Canvas c(pic);
        draw(c);
    }
    QImage painted(96, 96, QImage::Format_RGB32);
    painted.fill(Qt::white);
    {
        QPainter p(&painted);
        Canvas c(p);
        draw(c);
    }
    for (const QImage& img : {pic.toImage(96), painted}) {
        // The clip keeps pixels 24 to 72 both ways: 20, 76 and 85 lie outside, while 26 and 69 lie
        // just inside two of its corners.
        EXPECT_FALSE(dark(img.pixel(10, 10)));
        EXPECT_FALSE(dark(img.pixel(20, 48)));
        EXPECT_TRUE(dark(img.pixel(26, 26)));
        EXPECT_TRUE(dark(img.pixel(48, 48)));
        EXPECT_TRUE(dark(img.pixel(69, 69)));
        EXPECT_FALSE(dark(img.pixel(76, 48)));
        EXPECT_FALSE(dark(img.pixel(48, 85)));
        EXPECT_TRUE(dark(img.pixel(5, 94)));
        EXPECT_TRUE(dark(img.pixel(90, 94)));
    }
    // The clip is dumped as the four corners of the intersection, in picture units.
    EXPECT_TRUE(pic.dump().contains(QStringLiteral("clip (635,-1905) (1905,-1905) (1905,-635) (635,-635)")))
        << pic.dump().toStdString();
}

// A PDF has no raster operations: there the raster is composed over what the
// picture drew beneath it, and the page shows what an image shows.
TEST(RenderPictureCanvas, RasterOperationsOnPdfGiveTheColoursOfAnImage) {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        FAIL() << "pdftoppm is not installed: scripts/setup.sh installs it";
    const QColor left(200, 60, 30), right(40, 160, 220);
    // The cells mix full, empty and half channels, so XOR and AND give clearly different colours
    // over the two backgrounds.
    const QRgb cells[2][2] = {{qRgb(255, 255, 0), qRgb(0, 255, 255)},
                              {qRgb(128, 128, 128), qRgb(255, 0, 255)}};
    QImage source(2, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            source.setPixel(x, y, cells[y][x]);

    // One inch square: two background halves, then XOR above and AND below,
    // each raster cell over one background colour.
    VectorPicture pic(96);
    pic.setSize(2540, 2540);
    {
        Canvas c(pic);
        c.setMapMode(Gdi::MM_HIMETRIC);
        c.pen.style = Gdi::PS_NULL;
        c.brush = CanvasBrush{left, Gdi::BS_SOLID};
        c.rectangle(0, 0, 1270, -2540);
        c.brush = CanvasBrush{right, Gdi::BS_SOLID};
        c.rectangle(1270, 0, 2540, -2540);
        // The raster spans x 635 to 1905, centred on the border at 1270, so its left column lies
        // over the left colour and its right column over the right. A cell is 24 pixels wide and
        // 19.2 high.
        c.stretchBlt(635, -127, 1270, -1016, source, QRect(0, 0, 2, 2), Gdi::SRCINVERT);
        c.stretchBlt(635, -1397, 1270, -1016, source, QRect(0, 0, 2, 2), Gdi::SRCAND);
    }
    const QImage onImage = pic.toImage(96);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("rop.pdf"));
    {
        // The block ends the painter first and then the writer, so the PDF is complete before
        // pdftoppm reads it.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QSizeF(25.4, 25.4), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // The page is one inch square, so at 1200 dpi the 1200 x 1200 rectangle below fills it
        // exactly.
        writer.setResolution(1200);
        QPainter p(&writer);
        pic.play(p, QRectF(0, 0, 1200, 1200));
    }
    QProcess proc;
    // At 96 dpi the page comes out at 96 x 96 pixels, like onImage. With -singlefile the output
    // name gets no page number, only .png.
    proc.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                          QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("rop"))});
    ASSERT_TRUE(proc.waitForFinished(30000));
    ASSERT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
    const QImage onPdf(dir.filePath(QStringLiteral("rop.png")));
    // The loops below read both images at the same coordinates, so the sizes must agree first.
    ASSERT_EQ(onPdf.size(), QSize(96, 96));

    auto near = [](QRgb a, QRgb b, int tolerance) {
        return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
               std::abs(qBlue(a) - qBlue(b)) <= tolerance;
    };
    struct Op {
        const char* name;
        // The tops are 127 and 1397 units down, 4.8 and 52.8 pixels, rounded to 5 and 53.
        int top; // pixel row of the raster's top
        QRgb (*apply)(QRgb src, QRgb dst);
    } ops[] = {
        {"xor", 5,
         [](QRgb s, QRgb d) { return qRgb(qRed(s) ^ qRed(d), qGreen(s) ^ qGreen(d), qBlue(s) ^ qBlue(d)); }},
        {"and", 53,
         [](QRgb s, QRgb d) { return qRgb(qRed(s) & qRed(d), qGreen(s) & qGreen(d), qBlue(s) & qBlue(d)); }},
    };
    for (const Op& op : ops)
        for (int cy = 0; cy < 2; ++cy)
            for (int cx = 0; cx < 2; ++cx) {
                // For example, XOR of the yellow cell (255,255,0) with the left background
                // (200,60,30) gives (55,195,30); AND gives (200,60,0).
                const QRgb expected = op.apply(cells[cy][cx], (cx == 0 ? left : right).rgb());
                // The inside of the cell, 24 x 19 pixels, two pixels in from its edges.
                for (int y = op.top + 19 * cy + 2; y < op.top + 19 * (cy + 1) - 2; y += 3)
                    for (int x = 24 + 24 * cx + 2; x < 24 + 24 * (cx + 1) - 2; x += 3) {
                        SCOPED_TRACE(testing::Message()
                                     << op.name << " cell " << cx << "," << cy << " at " << x << "," << y);
                        EXPECT_TRUE(near(onImage.pixel(x, y), expected, 2))
                            << std::hex << onImage.pixel(x, y) << " " << expected;
                        // The PDF is turned into pixels by another program, so its colours may be
                        // off by more than those of the image.
                        EXPECT_TRUE(near(onPdf.pixel(x, y), expected, 8))
                            << std::hex << onPdf.pixel(x, y) << " " << expected;
                    }
            }
    // Outside the rasters the page keeps the background.
    EXPECT_TRUE(near(onPdf.pixel(10, 48), left.rgb(), 8));
    // Columns 10 and 85 lie left and right of the rasters, which cover 24 to 72.
    EXPECT_TRUE(near(onPdf.pixel(85, 48), right.rgb(), 8));
}

TEST(PictureCanvas, SvgCarriesThePhysicalSizeInMillimetres) {
    QTemporaryDir dir;
    VectorPicture pic;
    // 210 mm by 148.5 mm in units of 0.01 mm; the half millimetre shows whether fractions survive.
    pic.setSize(21000, 14850);
    Canvas c(pic);
    c.setMapMode(Gdi::MM_HIMETRIC);
    c.polyline(QPolygon({QPoint(0, 0), QPoint(21000, -14850)}));
    const QString file = dir.filePath(QStringLiteral("Tmp.svg"));
    ASSERT_TRUE(pic.saveSvg(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(f.readAll());
    // The pattern accepts 210mm with or without zeros after the point, since only the value and
    // the unit matter.
    EXPECT_TRUE(svg.contains(QRegularExpression(QStringLiteral("width=\"210(\\.0+)?mm\""))))
        << svg.left(400).toStdString();
    EXPECT_TRUE(svg.contains(QRegularExpression(QStringLiteral("height=\"148\\.50*mm\""))))
        << svg.left(400).toStdString();
    // A folder that does not exist makes the save return false, so the caller has to check the
    // result.
    EXPECT_FALSE(pic.saveSvg(dir.filePath(QStringLiteral("no/such/folder/x.svg"))));
}
