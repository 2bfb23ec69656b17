// The contact sheet of the conventional signs: line styles, fill codes, end
// symbols, vertex marks and styled texts, composed once into a picture and
// put out as PNG, PDF and SVG, each compared with one golden image.
//
// The golden image changes only by running, from the build folder:
//   VLM_UPDATE_GOLDEN=1 geometry/vlm_geometry_tests --gtest_filter=RenderContactSheet.Png
// which rewrites geometry/tests/data/golden/contact_sheet.png; look at it
// before committing it.
#include "common/VlmFunctionsDraw.h"
#include "geometry/DrawingPrimitives.h"
#include "platform/picture/PictureText.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Geometry;
using namespace VlmFunctions;

namespace {
// The sheet is 200 x 150 mm. At 96 dots per inch that is 200 / 25.4 * 96 = 755.9 by 566.9, hence
// the 756 x 567 pixels expected below.
constexpr int SheetWidth = 20000; // 0.01 mm
constexpr int SheetHeight = 15000;
constexpr double Dpi = 96;

// The folder is compiled in, so an updating run writes the same file that later runs read,
// whatever the working folder.
QString goldenPath() {
    return QStringLiteral(VLM_TEST_DATA "/golden/contact_sheet.png");
}

// A file that cannot be opened gives an empty library; SetUp turns that into a failure by checking
// the number of symbols.
TVlmSymbols shippedSymbols() {
    QFile f(QStringLiteral(VLM_RESOURCE_DIR "/Symbols.glb"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    TVlmSymbols lib = VlmSymbols::Parse(f.readAll(), f.fileName());
    // The shipped fill patterns sit below 8, where no fill code reaches
    // them; the sheet tiles the first of them as fill code 16.
    if (!lib.Symbols.isEmpty()) {
        lib.Symbols.append(lib.Symbols[0]);
        // Count is kept apart from the list and must follow the append.
        lib.Count = int(lib.Symbols.size());
    }
    return lib;
}

// Records the whole sheet once, and the tests then replay that picture to their own output. Lines
// and fills are placed in MM_HIMETRIC, where y grows upwards and the sheet lies at negative y;
// texts are placed in MM_TEXT pixels, where y grows downwards. Each block sets the mode it needs.
std::shared_ptr<VectorPicture> contactSheet(const TVlmSymbols& lib) {
    auto pic = std::make_shared<VectorPicture>(Dpi);
    pic->setSize(SheetWidth, SheetHeight);
    Canvas c(*pic);
    DrawingContext ctx;
    ctx.PrintMode = true;
    ctx.Symbols = &lib;

    // Line styles 0 to 34 in two columns; their numbers in MM_TEXT.
    TTextStyle label = MakeTextStyle(QStringLiteral("Arial"), 7, 0, 0, 0x000000, 0, 204);
    // Codes 0 to 17 fill the left column and 18 to 34 the right. Code 20 gets column 1 and row 2,
    // so x = 10400 and y = -1100.
    for (int code = 0; code <= 34; ++code) {
        const int col = code / 18;
        const int row = code % 18;
        const int x = 600 + col * 9800;
        const int y = -300 - row * 400;
        c.setMapMode(Gdi::MM_TEXT);
        c.setTextAlign(Gdi::TA_LEFT | Gdi::TA_BASELINE);
        // Turns hundredths of a millimetre into pixels and flips the sign of y. For code 0 this
        // gives x = 100 * 96 / 2540, rounded to 4, and y = 11 + 4 = 15; the 4 extra pixels set the
        // baseline a little below the line.
        DrawStyledText(c, int(std::lround((x - 500) * Dpi / 2540.0)), int(std::lround(-y * Dpi / 2540.0)) + 4,
                       500, label, QString::number(code));
        c.setMapMode(Gdi::MM_HIMETRIC);
        c.pen = CanvasPen{code % 2 ? QColor(Qt::darkBlue) : QColor(Qt::black), Gdi::PS_SOLID, 1};
        const QPolygon line({QPoint(x, y), QPoint(x + 5000, y), QPoint(x + 8500, y - 150)});
        // Code 33 is drawn by its own function, on a line with two inner vertices instead of one.
        if (code == 33)
            DrawVertexCorners(c,
                              QPolygon({QPoint(x, y), QPoint(x + 2500, y), QPoint(x + 5000, y - 150),
                                        QPoint(x + 8500, y - 150)}),
                              1, 1, 8, 8, 500, 25);
        else
            DrawStyledLine(c, line, code, 1, 1, ctx);
    }

    // Fill codes 0 to 7, a vertex symbol and a shipped pattern.
    c.setMapMode(Gdi::MM_HIMETRIC);
    c.pen = CanvasPen{Qt::black, Gdi::PS_SOLID, 10};
    c.brush = CanvasBrush{QColor(0, 128, 0), Gdi::BS_SOLID};
    c.setBkMode(Gdi::TRANSPARENT);
    const int fills[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 16};
    for (int i = 0; i < 10; ++i) {
        // Shapes 1600 wide at steps of 1900 leave gaps of 3 mm. The last one ends at 19300, inside
        // the sheet's 20000.
        const int x = 600 + i * 1900;
        // The fourth corner is pulled inwards, so the patterns also meet slanting edges.
        const QPolygon square(
            {QPoint(x, -7800), QPoint(x + 1600, -7800), QPoint(x + 1600, -9800), QPoint(x + 200, -9600)});
        FillPolygonPattern(square, fills[i], c, 1, 1, true, ctx);
    }

    // End kinds 1 to 9 at both ends, then the marks 0 to 7.
    c.pen = CanvasPen{Qt::darkRed, Gdi::PS_SOLID, 10};
    c.brush = CanvasBrush{Qt::white, Gdi::BS_SOLID};
    for (int kind = 1; kind <= 9; ++kind) {
        const int x = 600 + (kind - 1) * 2100;
        const QPolygon line({QPoint(x + 300, -10400), QPoint(x + 1500, -10400)});
        c.polyline(line);
        // The same kind is passed for both ends, so one short line shows it in both directions.
        DrawLineArrows(c, line, 25, 1, kind, kind);
    }
    c.pen = CanvasPen{Qt::darkMagenta, Gdi::PS_SOLID, 10};
    for (int kind = 0; kind <= 7; ++kind) {
        const int x = 600 + kind * 2400;
        // The middle vertex lies 4 mm higher than the ends, which gives the marks a real bend to
        // sit on.
        const QPolygon line({QPoint(x, -11400), QPoint(x + 900, -11000), QPoint(x + 1800, -11400)});
        c.polyline(line);
        DrawVertexMarks(c, line, 30, kind, 0, 0);
    }

    // Texts: turned, styled, with and without a background box.
    c.setMapMode(Gdi::MM_TEXT);
    c.setTextAlign(Gdi::TA_LEFT | Gdi::TA_TOP);
    struct Sample {
        const char* face;
        double angle;
        quint8 style;
        quint32 back;
        const char* text;
    };
    const Sample samples[] = {
        {"Arial", 0, 0, 0x00FFFF, "Земельна ділянка 12"}, {"Times New Roman", 30, 1, 0, "Кадастровий № 0001"},
        {"Arial Cyr", -20, 2, 0xFFE0C0, "Межа угідь"},    {"Courier New", 90, 3, 0, "X 5450,45"},
        {"Arial", 180, 0, 0xC0FFC0, "Перевернуто"},
    };
    for (int i = 0; i < 5; ++i) {
        const Sample& s = samples[i];
        TTextStyle st = MakeTextStyle(QString::fromUtf8(s.face), 10, 500, s.angle, 0x800000, s.back, 204);
        // The style is set on the finished text style, since the call above is given none.
        st.Style = s.style;
        // The positions are laid out in hundredths of a millimetre and converted here, because the
        // mode is now MM_TEXT. The last sample starts at 16000, which is pixel 605.
        const int x = int(std::lround((800 + i * 3800) * Dpi / 2540.0));
        const int y = int(std::lround(13200 * Dpi / 2540.0));
        DrawStyledText(c, x, y, 500, st, QString::fromUtf8(s.text));
    }
    DrawCenteredText(c, 700, 545, 500, MakeTextStyle(QStringLiteral("Arial"), 8, 0, 0, 0, 0xFFFFFF, 204),
                     QStringLiteral("Центр"));
    return pic;
}

// Result of compare: the number of differing pixels, the number compared, and a picture of the
// golden image's size that shows where they lie.
struct Comparison {
    int differing = 0;
    int total = 0;
    QImage diff;
};

// Pixels whose grey level differs by more than `level` from every pixel
// within one pixel of the same place in the other image (renderers may put
// a line on the neighbouring row); the diff image shows them red on the
// golden image faded.
Comparison compare(const QImage& golden, const QImage& image, int level) {
    Comparison c;
    const QImage a = golden.convertToFormat(QImage::Format_RGB32);
    // Scaling to the golden size lets the loops below use the same coordinates in both images. A
    // wrong size is reported separately by expectLikeGolden.
    const QImage b = image.convertToFormat(QImage::Format_RGB32).scaled(a.size());
    c.diff = QImage(a.size(), QImage::Format_RGB32);
    c.total = a.width() * a.height();
    // Gives the smallest grey difference between one pixel and the 3 x 3 block around the same
    // place in the other image. Places beyond the border are skipped, and 255 is the greatest
    // difference possible.
    auto near = [&](const QImage& from, const QImage& in, int x, int y) {
        const int g = qGray(from.pixel(x, y));
        int best = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int xx = x + dx, yy = y + dy;
                if (xx >= 0 && yy >= 0 && xx < in.width() && yy < in.height())
                    best = std::min(best, std::abs(g - qGray(in.pixel(xx, yy))));
            }
        return best;
    };
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // Both directions are needed. Where the image has a thin extra line, the white golden
            // pixel still finds white beside it, and the fault shows only when the image's dark
            // pixel looks for a partner in the golden one.
            if (near(a, b, x, y) > level || near(b, a, x, y) > level) {
                ++c.differing;
                c.diff.setPixel(x, y, qRgb(255, 0, 0));
            } else {
                // Compresses the greys into 192 to 255, black becoming 192, so that the red marks
                // stand out.
                const int g = 192 + qGray(a.pixel(x, y)) / 4;
                c.diff.setPixel(x, y, qRgb(g, g, g));
            }
        }
    }
    return c;
}

// The ASSERT checks leave this function early, before a missing image reaches the comparison.
void expectLikeGolden(const QImage& image, const char* name, double allowedShare) {
    ASSERT_FALSE(image.isNull()) << name;
    const QImage golden(goldenPath());
    ASSERT_FALSE(golden.isNull()) << "no golden image " << goldenPath().toStdString();
    EXPECT_EQ(image.size(), golden.size()) << name;
    const Comparison c = compare(golden, image, 64);
    // The share is taken of 756 x 567 = 428652 pixels, so 0.001 allows 428 differing pixels and
    // 0.02 allows 8573.
    if (c.differing > c.total * allowedShare) {
        // The pictures are written only on failure, into the working folder of the test run.
        QDir().mkpath(QStringLiteral("render-diffs"));
        const QString base = QDir::current().absoluteFilePath(QStringLiteral("render-diffs/%1").arg(name));
        image.save(base + QStringLiteral("-actual.png"));
        c.diff.save(base + QStringLiteral("-diff.png"));
        ADD_FAILURE() << name << ": " << c.differing << " of " << c.total << " pixels differ; see "
                      << base.toStdString() << "-diff.png";
    }
}

// GoogleTest builds a new fixture for each test, so each one composes its own sheet and can run
// alone.
class RenderContactSheet : public ::testing::Test {
protected:
    void SetUp() override {
        lib = shippedSymbols();
        ASSERT_GT(lib.Symbols.size(), 16) << "the shipped Symbols.glb is missing";
        // The sheet is drawn with the metric-compatible faces.
        for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
            CanvasFont f;
            f.name = QString::fromLatin1(face);
            // Asks which family is really used. Another face would change glyph shapes and text
            // widths, and the images would differ for a reason unrelated to the drawing code.
            const QString got = QFontInfo(PictureText::referenceFont(f)).family();
            ASSERT_EQ(got, PictureFonts::resolveFace(f.name))
                << face << " resolves to " << got.toStdString() << ": install fonts-liberation2";
        }
        sheet = contactSheet(lib);
    }
    TVlmSymbols lib;
    std::shared_ptr<VectorPicture> sheet;
};
} // namespace

TEST_F(RenderContactSheet, Png) {
    const QImage image = sheet->toImage(Dpi);
    EXPECT_EQ(image.size(), QSize(756, 567));
    if (qEnvironmentVariableIntValue("VLM_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(goldenPath()).absolutePath());
        ASSERT_TRUE(image.save(goldenPath()));
        // Skipping leaves the test here, so the image is not compared with the file just made from
        // it.
        GTEST_SKIP() << "golden image written to " << goldenPath().toStdString();
    }
    expectLikeGolden(image, "png", 0.001);
}

TEST_F(RenderContactSheet, Pdf) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        FAIL() << "pdftoppm is not installed (poppler-utils): scripts/setup.sh installs it";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    {
        // The block ends the painter and then the writer, so the PDF is complete before the tools
        // below open it.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QSizeF(SheetWidth / 100.0, SheetHeight / 100.0), QPageSize::Millimeter));
        // Without margins the sheet starts at the corner of the page, as it does in the golden
        // image.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(1200);
        QPainter p(&writer);
        sheet->play(p);
    }
    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {pdf});
    // The font check runs only if pdffonts can be started. It shows that the text went into the
    // PDF with the Liberation faces that replace Arial and Times New Roman.
    if (fonts.waitForFinished()) {
        const QString list = QString::fromUtf8(fonts.readAllStandardOutput());
        EXPECT_TRUE(list.contains(QStringLiteral("LiberationSans"))) << list.toStdString();
        EXPECT_TRUE(list.contains(QStringLiteral("LiberationSerif"))) << list.toStdString();
    }
    QProcess raster;
    // 96 dots per inch gives the golden image's scale, and -singlefile keeps the page number out
    // of the name, so the result is sheet.png.
    raster.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                  QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("sheet"))});
    ASSERT_TRUE(raster.waitForFinished(60000));
    const QImage image(dir.filePath(QStringLiteral("sheet.png")));
    // The widest allowance of the three outputs, as pdftoppm draws lines and letters with a
    // renderer of its own.
    expectLikeGolden(image, "pdf", 0.02);
}

TEST_F(RenderContactSheet, Svg) {
    QTemporaryDir dir;
    const QString svg = dir.filePath(QStringLiteral("Tmp.svg"));
    ASSERT_TRUE(sheet->saveSvg(svg));
    // The size check is left out where identify is not installed; the comparison with the golden
    // image still runs.
    if (!QStandardPaths::findExecutable(QStringLiteral("identify")).isEmpty()) {
        // At 254 dots per inch one pixel is 0.1 mm.
        QProcess identify;
        identify.start(QStringLiteral("identify"), {QStringLiteral("-density"), QStringLiteral("254"),
                                                    QStringLiteral("-format"), QStringLiteral("%w %h"), svg});
        ASSERT_TRUE(identify.waitForFinished(60000));
        // 200 x 150 mm at 0.1 mm per pixel gives 2000 x 1500, so the SVG must carry its physical
        // size and not just a ratio.
        EXPECT_EQ(QString::fromUtf8(identify.readAllStandardOutput()).trimmed(), QStringLiteral("2000 1500"))
            << identify.readAllStandardError().toStdString();
    }
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    QImage image(756, 567, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the picture need not paint its background, so the
    // paper is laid down first.
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p);
    }
    expectLikeGolden(image, "svg", 0.002);
}

TEST_F(RenderContactSheet, HigherResolutionKeepsThePaperGeometry) {
    // The whole sheet at 300 dpi is the same paper size.
    const QImage image = sheet->toImage(300);
    // 200 mm at 300 dots per inch is 2362.2 pixels and 150 mm is 1771.7; the tolerance of 1 covers
    // rounding to whole pixels.
    EXPECT_NEAR(image.width(), 200 / 25.4 * 300, 1);
    EXPECT_NEAR(image.height(), 150 / 25.4 * 300, 1);
}
