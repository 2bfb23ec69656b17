// Calibration of the picture scale coefficients, and the editor view's
// picture commands that run it and the export.
#include "drawing/PictureCalibration.h"
#include "drawing/EditorViewUi.h"
#include "drawing/PictureExport.h"
#include "drawing/tests/PictureFixture.h"
#include "platform/system/IniFile.h"
#include "platform/system/Registry.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace {
// One line that the scan test paints across the whole photo. The lines are painted in the order
// listed, so where two of them cross or coincide the later colour stays.
struct Line {
    bool column; // a vertical line at x = at, else a horizontal one at y = at
    int at;
    QRgb colour;
};

// Opaque, with blue at 0x80: what an even blend of plain yellow and white gives. The scan must not
// take it for Yellow.
constexpr QRgb kPaleYellow = 0xFFFFFF80;

// An unreadable file gives an empty array, so two failed reads compare equal. A test that compares
// two readings has to make sure the first one is not empty.
QByteArray bytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// The coefficient of an axis is the red position divided by the yellow one: 250 / 240 = 1.0416...,
// and 150 / 200 = 0.75. It falls back to 1 when either line is missing or lies at 0.
TEST(PictureCalibration, ScanOfThePhotograph) {
    using namespace PictureCalibration;
    const struct {
        const char* what;
        std::vector<Line> lines;
        // The control's width as given to the scan, apart from the photo's own width. The scan
        // includes the column equal to it: red at 250 is found with a width of 250 and missed with
        // 245.
        int width;
        // The texts carry a decimal comma and 15 significant digits, without trailing zeros.
        const char* kx;
        const char* ky;
    } cases[] = {
        {"yellow column 240, red 250", {{true, 240, Yellow}, {true, 250, Red}}, 400, "1,04166666666667", "1"},
        {"yellow row 200, red row 150", {{false, 200, Yellow}, {false, 150, Red}}, 400, "1", "0,75"},
        {"both axes",
         {{true, 200, Yellow}, {true, 250, Red}, {false, 120, Yellow}, {false, 150, Red}},
         400,
         "1,25",
         "1,25"},
        {"yellow on column 0", {{true, 0, Yellow}, {true, 250, Red}}, 400, "1", "1"},
        {"red on row 0", {{false, 150, Yellow}, {false, 0, Red}}, 400, "1", "1"},
        {"yellow only", {{true, 240, Yellow}, {false, 150, Yellow}}, 400, "1", "1"},
        {"red only", {{true, 240, Red}, {false, 150, Red}}, 400, "1", "1"},
        {"red over yellow",
         {{true, 200, Yellow}, {true, 200, Red}, {false, 150, Yellow}, {false, 150, Red}},
         400,
         "1",
         "1"},
        {"smoothed yellow is no yellow", {{true, 240, kPaleYellow}, {true, 250, Red}}, 400, "1", "1"},
        {"red past the control's width", {{true, 240, Yellow}, {true, 250, Red}}, 245, "1", "1"},
        {"the control's last column counts",
         {{true, 240, Yellow}, {true, 250, Red}},
         250,
         "1,04166666666667",
         "1"},
    };
    for (const auto& c : cases) {
        // Larger than the 400 by 300 control, so that there are pixels beyond its edges for the
        // scan to leave alone.
        QImage photo(420, 320, QImage::Format_RGB32);
        photo.fill(Qt::white);
        for (const Line& l : c.lines)
            for (int i = 0; i < (l.column ? photo.height() : photo.width()); ++i)
                photo.setPixel(l.column ? l.at : i, l.column ? i : l.at, l.colour);
        const Scan s = ScanPhotograph(photo, c.width, 300);
        EXPECT_EQ(CoefficientText(Coefficient(s.Xr, s.Xy)).toStdString(), c.kx) << c.what;
        EXPECT_EQ(CoefficientText(Coefficient(s.Yr, s.Yy)).toStdString(), c.ky) << c.what;
    }
}

// Page sizes are in 0.01 mm: side * 2540 / dpi / coefficient, rounded. 500 px at 96 dpi make
// 13229.17; divided by 1.25 that is 10583, divided by 2 it is 6615. A coefficient of 0 counts as
// 1.
TEST(PictureCalibration, TestPageIsTheViewSizeDividedByTheCoefficients) {
    const struct {
        // The vertical coefficient stands first, as in the call, although the width depends on kx
        // and the height on ky.
        double dpi, side, ky, kx;
        int width, height;
    } cases[] = {
        {96, 500, 1, 1, 13229, 13229},  {96, 500, 0, 0, 13229, 13229},  {96, 500, 2, 1.25, 10583, 6615},
        {120, 500, 1, 1, 10583, 10583}, {96, 1000, 1, 1, 26458, 26458},
    };
    for (const auto& c : cases) {
        const auto page = PictureCalibration::TestPage(c.dpi, c.side, c.ky, c.kx);
        EXPECT_EQ(page->width(), c.width) << c.dpi << " " << c.kx;
        EXPECT_EQ(page->height(), c.height) << c.dpi << " " << c.ky;
    }
    // The cross through the middle of the view, in pixels of the reference.
    const auto page = PictureCalibration::TestPage(96, 500, 1, 1);
    // Fatal, because the next lines index both records.
    ASSERT_EQ(page->records().size(), 2u);
    EXPECT_EQ(page->records()[0].points, QPolygon({QPoint(0, 250), QPoint(500, 250)}));
    EXPECT_EQ(page->records()[1].points, QPolygon({QPoint(250, 0), QPoint(250, 500)}));
    for (const PictureRecord& r : page->records())
        EXPECT_EQ(r.pen.color, QColor(Qt::yellow));
}

// The view shows the crosses one pixel wide in their plain colours, where
// the scan of its photograph finds them.
TEST(GuiEditorView, PhotographShowsTheCrossesWhereTheyFall) {
    EditorHost host;
    DrawingDocument doc(host);
    PictureComposer composer(doc);
    host.VlmImageWidth = 400;
    host.VlmImageHeight = 300;
    EditorView view(doc, composer);
    view.resize(400, 300);
    view.show();
    const double dpi = VectorPicture::screenDpi();
    // A page narrowed by 1.25: its cross lands at 250 of 400, the control's
    // centre at 200.
    view.VlmImage->setPicture(PictureCalibration::TestPage(dpi, 500, 1, 1.25));
    // This control lies above VlmImage, so where both crosses fall on the same pixels the photo
    // shows red.
    view.OBJImage->setPicture(PictureCalibration::CentreCross(400, 300, dpi));
    const QImage photo = view.ScrollBox1->grab().toImage();
    const PictureCalibration::Scan s = PictureCalibration::ScanPhotograph(photo, 400, 300);
    // The page measures 500 / 1.25 = 400 by 500 px and is stretched to 400 by 300. Its cross at
    // 250, 250 therefore lands at x = 250 * 400 / 400 = 250 and y = 250 * 300 / 500 = 150.
    EXPECT_EQ(s.Xy, 250);
    EXPECT_EQ(s.Xr, 200);
    // 0 stands for no yellow found. It leads to a coefficient of 1, which is right here because
    // the two lines coincide.
    EXPECT_EQ(s.Yy, 0) << "the red line covers the yellow one";
    EXPECT_EQ(s.Yr, 150);
    // One pixel wide: the columns beside them are white.
    for (int x : {199, 201, 249, 251})
        EXPECT_EQ(photo.pixel(x, 100) | 0xFF000000u, 0xFFFFFFFFu) << x;
}

namespace {
// A composition with the editor's view on it, the settings file and the
// registry in a private folder.
struct ViewFixture {
    // The order of the members matters: the composition needs the database, and the view needs the
    // document and the composer. They are destroyed in reverse, the view first.
    std::unique_ptr<DrawDb> db = DrawDb::open(DbKind::SQLite);
    TestEnv env;
    Composition c{*db};
    EditorView view{*db->doc, *c.pc};

    ViewFixture() {
        db->addBoundary(db->addContour(c.parcel), SquareRing(5400000, 1300000, 20));
        Settings::LoadOrSaveSettings(0);
        view.resize(400, 300);
        view.show();
    }
    // Runs before the members are destroyed, so the settings are reset while the test environment
    // still exists.
    ~ViewFixture() { Settings::Reset(); }

    QString ini() const { return Settings::FileName(); }
    // The default text tells a missing key from one stored empty.
    QString iniValue(Setting id) const {
        const SettingDef& d = Settings::Definition(id);
        return IniFile(ini()).ReadString(d.Section(), d.Key(), QStringLiteral("<none>"));
    }
    static QString regValue(const char* name) {
        return Registry::readValue(RegRoot::LocalMachine, RegKeys::Product, QString::fromLatin1(name))
            .value_or(QStringLiteral("<no key>"));
    }
};
} // namespace

// The starting values differ from 1 on both axes, so the 1 expected afterwards can only come from
// the calibration.
TEST(GuiEditorView, CalibrationSavesTheCoefficientsAndRecomposes) {
    ViewFixture f;
    Settings::SetText(Setting::Edit89, QStringLiteral("1,5"));
    Settings::SetText(Setting::Edit90, QStringLiteral("0,5"));
    Settings::LoadOrSaveSettings(1);
    // Shows that the call with 1 has stored the texts; without it the later registry checks could
    // pass on a value that was never replaced.
    ASSERT_EQ(f.regValue("ScaleHorizontal"), QStringLiteral("1,5"));

    f.view.nAutoCorectKof->trigger();

    // The display puts the test page's centre on the control's centre.
    EXPECT_EQ(Settings::Text(Setting::Edit89), QStringLiteral("1"));
    EXPECT_EQ(Settings::Text(Setting::Edit90), QStringLiteral("1"));
    EXPECT_EQ(f.iniValue(Setting::Edit89), QStringLiteral("1"));
    EXPECT_EQ(f.iniValue(Setting::Edit90), QStringLiteral("1"));
    EXPECT_EQ(f.regValue("ScaleHorizontal"), QStringLiteral("1"));
    EXPECT_EQ(f.regValue("ScaleVertical"), QStringLiteral("1"));
    // The parcel's picture again, in the control and in "Tmp.svg".
    ASSERT_TRUE(f.c.pc->Picture);
    EXPECT_EQ(f.view.VlmImage->picture(), f.c.pc->Picture);
    // The red cross must be gone, or it would stay drawn over the parcel.
    EXPECT_FALSE(f.view.OBJImage->picture());
    QTemporaryDir out;
    // Saving the composer's picture a second time gives the bytes to compare with, which proves
    // that "Tmp.svg" no longer holds the test page.
    ASSERT_TRUE(f.c.pc->Picture->saveSvg(out.filePath(QStringLiteral("p.svg"))));
    EXPECT_EQ(f.c.tmp(), bytes(out.filePath(QStringLiteral("p.svg"))));
}

TEST(GuiEditorView, CalibrationThatCannotWriteThePictureSavesNothing) {
    ViewFixture f;
    Settings::SetText(Setting::Edit89, QStringLiteral("1,5"));
    Settings::LoadOrSaveSettings(1);
    // Both stores are kept byte for byte, so a change to any setting shows, not just to the
    // coefficients.
    const QByteArray ini = bytes(f.ini());
    const QByteArray reg = bytes(f.env.registryFile());
    ASSERT_FALSE(ini.isEmpty());
    ASSERT_FALSE(reg.isEmpty());
    // A folder in the way of "Tmp.svg".
    ASSERT_TRUE(QDir(StartData().StartPath).mkdir(QStringLiteral("Tmp.svg")));

    ScriptedPrompt prompt;
    prompt.expect(QStringLiteral("Tmp.svg"));
    f.view.nAutoCorectKof->trigger();
    // Nothing pending means that the message naming the file did appear.
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(bytes(f.ini()), ini);
    EXPECT_EQ(bytes(f.env.registryFile()), reg);
    EXPECT_EQ(f.regValue("ScaleHorizontal"), QStringLiteral("1,5"));
    // The setup's text was set to 1 before the failure, unsaved.
    EXPECT_EQ(Settings::Text(Setting::Edit89), QStringLiteral("1"));
}

// The last extension decides the format, in either case of letters: "plan.bmp.jpg" stays as it is,
// "plan.wmf" is written as "plan.svg", and "plan.png" is refused with a message.
TEST(GuiEditorView, ExportCommandAsksForTheFileAndWritesIt) {
    ViewFixture f;
    QTemporaryDir out;
    const struct {
        const char* chosen;
        const char* written; // null: nothing, a message instead
    } cases[] = {
        {"PLAN.BMP", "PLAN.BMP"},
        {"plan.wmf", "plan.svg"},
        {"plan.bmp.jpg", "plan.bmp.jpg"},
        {"plan.png", nullptr},
    };
    for (const auto& c : cases) {
        const QString chosen = out.filePath(QString::fromUtf8(c.chosen));
        ScriptedModalRunner modal;
        // The path is captured by value, and the cast relies on the export command opening a
        // QFileDialog under this name.
        modal.expect(QStringLiteral("ExportImageDialog"), [chosen](QDialog* d) {
            static_cast<QFileDialog*>(d)->selectFile(chosen);
            return int(QDialog::Accepted);
        });
        // One message is expected either way: a refusal naming the chosen file, or a report with
        // the full native path of the file written.
        ScriptedPrompt prompt;
        if (!c.written)
            prompt.expect(QString::fromUtf8(c.chosen));
        else
            prompt.expect(QString::fromUtf8("Записан файл ") +
                          QDir::toNativeSeparators(out.filePath(QString::fromUtf8(c.written))));
        f.view.NExportImage->trigger();
        EXPECT_EQ(modal.pending(), 0) << c.chosen;
        EXPECT_EQ(prompt.pending(), 0) << c.chosen;
        EXPECT_EQ(StartData().PrintMode, 0) << c.chosen;
        if (c.written) {
            const QString written = out.filePath(QString::fromUtf8(c.written));
            ASSERT_TRUE(QFile::exists(written)) << c.written;
            // The picture was composed for the export and is shown.
            EXPECT_EQ(f.view.VlmImage->picture(), f.c.pc->Picture);
            // Removed so that the listing below must be empty in both outcomes. Anything left is a
            // stray file, such as a "plan.wmf" beside the "plan.svg".
            QFile::remove(written);
        }
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList()) << c.chosen;
    }
    // A cancelled dialog does nothing.
    ScriptedModalRunner modal;
    modal.expect(QStringLiteral("ExportImageDialog"), [](QDialog*) { return int(QDialog::Rejected); });
    f.view.NExportImage->trigger();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList());
}
