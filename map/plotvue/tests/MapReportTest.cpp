// The map view as a picture file and in report templates.
#include "map/plotvue/MapReport.h"
#include "map/tests/MapFixture.h"
#include "platform/VlmError.h"
#include "platform/report/ReportExport.h"
#include "shell/ReportRunner.h"
#include "shell/StartData.h"
#include "testsupport/TestEnv.h"

#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <gtest/gtest.h>

// Runs one view through five target names, checking for each the path returned and the file found
// on disk, or the refusal.
TEST(MapReport, ExportWritesTheFormatTheNameAsksFor) {
    MapFixture f;
    f.open(QStringLiteral("fields.shp"));
    // The last argument is the pixel size in hundredths of a millimetre: 1000 x 600 pixels at 25
    // make the 250 x 150 mm expected of the SVG. The bitmaps hold three pixels for each view pixel
    // in both directions, hence 3000 x 1800.
    f.doc.SetupView(1000, 600, 25);
    f.doc.Redraw();
    struct Case {
        const char* name;
        const char* written; // empty: nothing
        QSize size;
    };
    // Both metafile names end up in the same view.svg, so the second export replaces the first.
    // Their default QSize is invalid, which sends them to the SVG branch below.
    const Case cases[] = {
        {"view.bmp", "view.bmp", QSize(3000, 1800)},
        {"view.JPG", "view.JPG", QSize(3000, 1800)},
        {"view.wmf", "view.svg", QSize()},
        {"view.emf", "view.svg", QSize()},
        {"view.png", "", QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = f.path(QLatin1String(c.name));
        if (!*c.written) {
            // An unsupported extension has to throw before a target file is created.
            EXPECT_THROW(MapReport::ExportMapPicture(f.doc, target), VlmError);
            EXPECT_FALSE(QFileInfo::exists(target));
            continue;
        }
        EXPECT_EQ(MapReport::ExportMapPicture(f.doc, target), f.path(QLatin1String(c.written)));
        QImageReader reader(f.path(QLatin1String(c.written)));
        if (c.size.isValid()) {
            EXPECT_EQ(reader.size(), c.size);
        } else {
            // The SVG keeps the view's size: 1000 x 600 pixels of 0.25 mm.
            QFile svg(f.path(QLatin1String(c.written)));
            ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
            // The size attributes stand on the root element, so the start of the file is enough.
            const QByteArray head = svg.read(2000);
            EXPECT_TRUE(head.contains("width=\"250mm\"") && head.contains("height=\"150mm\""))
                << head.constData();
        }
    }
    QFile bmp(f.path(QStringLiteral("view.bmp")));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    // 54 bytes cover the 14-byte file header and the 40-byte info header; the little-endian word
    // at offset 28 is the bits per pixel.
    const QByteArray head = bmp.read(54);
    EXPECT_EQ(qFromLittleEndian<quint16>(head.constData() + 28), 32);
    // The field's outline is drawn on the white page.
    const QImage image(f.path(QStringLiteral("view.bmp")));
    // Every third row and column is sampled, the same step as the enlargement, and both loops stop
    // at the first dark pixel.
    bool dark = false;
    for (int y = 0; y < image.height() && !dark; y += 3)
        for (int x = 0; x < image.width() && !dark; x += 3)
            dark = qGray(image.pixel(x, y)) < 128;
    EXPECT_TRUE(dark);
}

TEST(MapReport, ReportSetsTheViewVariablesAndScale) {
    TestEnv env;
    MapFixture f;
    f.open(QStringLiteral("fields.shp"));
    // The fraction shows that the denominator is rounded: 2000.4 reaches CurrentScale as "2000".
    f.doc.View.Scale = MapVlmView::DenominatorToScale(2000.4);
    f.doc.SetupView(800, 600, 25);
    f.doc.Redraw();
    // This picture must be absent after the failed call and present after the good one, so the
    // template check has to come before the export.
    const QString tmp = QDir(StartData().StartPath).filePath(QStringLiteral("tmp.svg"));

    // A missing template: the message and nothing else.
    StartData().CurrentScale = QStringLiteral("500");
    const QString missing = env.path(QStringLiteral("Reports/Нет.frf"));
    f.prompt.expect(QStringLiteral("Не найден файл шаблона - ") + missing);
    MapReport::PrintMapReport(f.doc, missing, false);
    EXPECT_EQ(f.prompt.pending(), 0);
    EXPECT_FALSE(QFileInfo::exists(tmp));
    EXPECT_EQ(StartData().CurrentScale, QStringLiteral("500"));

    // QFile creates a file but not its folder, so the folder comes first.
    QDir().mkpath(env.path(QStringLiteral("Reports")));
    const QString file = env.path(QStringLiteral("Reports/Вид.frf"));
    QFile t(file);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Вид"><page><band type="reportTitle" name="T" height="10">
<memo name="M" x="0" y="0" width="180" height="8">[WmfWidth]/[WmfHeight]/[Scale]/[LinesColor]</memo>
</band></page></report>)");
    t.close();
    MapReport::PrintMapReport(f.doc, file, false);
    ReportEngine& engine = ReportRunner().frReport();
    EXPECT_EQ(engine.variable(QStringLiteral("Scale")).toLongLong(), 2000);
    // Width and height are in hundredths of a millimetre: 800 x 25 = 20000 and 600 x 25 = 15000.
    EXPECT_DOUBLE_EQ(engine.variable(QStringLiteral("WmfWidth")).toDouble(), 20000);
    EXPECT_DOUBLE_EQ(engine.variable(QStringLiteral("WmfHeight")).toDouble(), 15000);
    EXPECT_FALSE(engine.variable(QStringLiteral("LinesColor")).toBool());
    EXPECT_EQ(StartData().CurrentScale, QStringLiteral("2000"));
    EXPECT_TRUE(QFileInfo(tmp).isFile());
}

// "План.frf" prints the view at its scale: the 30 m side of the road at
// 1:300 is 100 mm on paper.
TEST(MapReport, PlanPrintsTheViewAtItsScale) {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    ASSERT_FALSE(pdftoppm.isEmpty()) << "pdftoppm is not installed: install poppler-utils";
    TestEnv env;
    MapFixture f;
    f.open(QStringLiteral("lines.shp"));
    f.doc.View.CentreX = 1010;
    f.doc.View.CentreY = 2015;
    // 600 x 480 pixels of 0.25 mm are 150 x 120 mm of paper, at 1:300 a window of 45 x 36 m, so a
    // 30 m side fits whole.
    f.doc.View.Scale = MapVlmView::DenominatorToScale(300);
    f.doc.SetupView(600, 480, 25);
    f.doc.Redraw();
    MapReport::PrintMapReport(f.doc, QDir(StartData().WorkPath).filePath(QStringLiteral("Reports/План.frf")),
                              false);
    ReportEngine& engine = ReportRunner().frReport();
    // The prepared report is dereferenced for the PDF below, so the test must stop here without
    // one.
    ASSERT_TRUE(engine.prepared());
    const QString pdf = env.path(QStringLiteral("plan.pdf"));
    ReportExport::toPdf(*engine.prepared(), pdf);
    constexpr int dpi = 300;
    QProcess p;
    // Only page 1 is rendered, in grey; pdftoppm adds the page number to the given root, which
    // gives plan-1.pgm.
    p.start(pdftoppm, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                       QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                       pdf, env.path(QStringLiteral("plan"))});
    ASSERT_TRUE(p.waitForFinished());
    const QImage page =
        QImage(env.path(QStringLiteral("plan-1.pgm"))).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(page.isNull());
    // The longest dark vertical run of the page.
    std::vector<int> run(size_t(page.width()), 0);
    int longest = 0;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* row = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            // Each column keeps the count of dark pixels ending at the current row, and a light
            // pixel resets it: dark, dark, light, dark counts 1, 2, 0, 1, and the longest is 2.
            run[size_t(x)] = row[x] < 128 ? run[size_t(x)] + 1 : 0;
            longest = std::max(longest, run[size_t(x)]);
        }
    }
    // 100 mm at 300 dpi is about 1181 pixels; the tolerance of 0.3 mm allows some 3.5 pixels for
    // line ends and rounding.
    EXPECT_NEAR(longest * 25.4 / dpi, 100.0, 0.3);
}
