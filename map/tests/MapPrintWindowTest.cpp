// The print layout of the map-document window.
#include "MapFixture.h"
#include "map/FMapPrint.h"
#include "map/plotvue/MapReport.h"
#include "map/print/PMap.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/picture/VectorPicture.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// The dark pixels' bounding box; null when there are none.
QRect darkBox(const QImage& img) {
    // Starts null, and uniting a null QRect with another gives that other one, so the first dark
    // pixel sets the box and later ones only stretch it. An image with no pixel below mid-grey
    // returns the null box.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}
} // namespace

// The fixture's document is never given a Redraw, so Show must fail with the scripted message,
// CommandGuard::run must report false, and no dialog may have been shown.
TEST(MapPrintWindow, AMapNotYetDrawnIsNotLaidOut) {
    MapFixture f;
    ScriptedModalRunner modal;
    f.prompt.expect(QStringLiteral("Карта ещё не нарисована: печатать нечего"));
    EXPECT_FALSE(CommandGuard::run([&] { MapPrintWindows::Show(f.doc); }));
    MapPrintWindows::Reset();
    EXPECT_TRUE(modal.shown().isEmpty());
}

TEST(MapPrintWindow, LaysTheMapOnOneSheetAndPrintsIt) {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    ASSERT_FALSE(pdftoppm.isEmpty()) << "pdftoppm is not installed: scripts/setup.sh installs poppler-utils";
    MapFixture f;
    ASSERT_GE(f.open(QStringLiteral("fields.shp")), 0);
    f.doc.Redraw();
    ScriptedModalRunner modal;
    // A fresh report goes in before the window opens, so the sheet and margin checks don't depend
    // on what an earlier test left there.
    PrnMap() = TiledMapReport{};
    const QString pdf = f.path(QStringLiteral("map.pdf"));
    // The window checks sit in a callback; without this flag the test could not tell that they
    // were skipped.
    bool ran = false;
    modal.expect(QStringLiteral("MapPrint"), [&](QDialog* d) {
        auto& w = *static_cast<TMapPrint*>(d);
        ran = true;
        EXPECT_EQ(w.StatusPanel1->text(), QStringLiteral("1: 1x1"));
        EXPECT_EQ(w.EditScale2->text(), QStringLiteral("1:1000"));
        EXPECT_FALSE(w.N17->isEnabled());
        // A margin typed with its unit.
        w.leftEdit->setText(QStringLiteral("20 mm"));
        // setText doesn't emit returnPressed, so the Enter key is imitated by hand.
        emit w.leftEdit->returnPressed();
        EXPECT_DOUBLE_EQ(w.Report.Page.LeftMargin, 20);
        EXPECT_EQ(w.leftEdit->text(), QStringLiteral("20 mm"));
        // Any extent stays one sheet.
        for (QAction* a : w.PMenuScale->actions())
            if (a->text() == QStringLiteral("1:2000"))
                a->trigger();
        // The menu changes the document's own scale, so the picture taken from f.doc further down
        // is also at 1:2000.
        EXPECT_DOUBLE_EQ(f.doc.Denominator(), 2000);
        EXPECT_EQ(w.EditScale2->text(), QStringLiteral("1:2000"));
        EXPECT_EQ(w.StatusPanel1->text(), QStringLiteral("1: 1x1"));
        // Landscape: the 200 x 150 mm view fits the band.
        w.tbLandscape->click();
        EXPECT_EQ(w.vEdit->text(), QStringLiteral("210 mm"));
        // Queued before N20 is triggered, because the print dialog opens inside that call; the
        // printer is turned to a PDF file there.
        modal.expect(QStringLiteral("PrintDialog"), [&](QDialog* pd) {
            QPrinter* p = static_cast<QPrintDialog*>(pd)->printer();
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
        w.N20->trigger();
        return int(QDialog::Rejected);
    });
    MapPrintWindows::Show(f.doc);
    MapPrintWindows::Reset();
    ASSERT_TRUE(ran);
    ASSERT_TRUE(QFileInfo::exists(pdf));

    // The page shows the map's own picture, centred on the band.
    const int dpi = 100;
    QProcess ppm;
    ppm.start(pdftoppm,
              {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
               QStringLiteral("-singlefile"), pdf, f.path(QStringLiteral("page"))});
    // The exit code isn't looked at: a failed or timed-out conversion shows up as a null page
    // image.
    ppm.waitForFinished(60000);
    const QImage page(f.path(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 297 * dpi / 25.4, 1) << "landscape";
    const std::shared_ptr<VectorPicture> view = MapReport::ViewPicture(f.doc);
    // Drawn at the page's resolution, so both dark boxes compare pixel for pixel.
    const QImage own = view->toImage(dpi);
    const QRect want = darkBox(own), got = darkBox(page);
    ASSERT_FALSE(want.isNull());
    // Band: 20 + (297 - 20 - 15) across, 15 + (210 - 30) down.
    const double left = (20 + (262 - view->width() / 100.0) / 2) * dpi / 25.4;
    // Picture sizes are in hundredths of a millimetre. For a 200 x 150 mm view, left is 20 + 62 /
    // 2 = 51 mm, about 201 pixels, and top is 15 + 30 / 2 = 30 mm, about 118.
    const double top = (15 + (180 - view->height() / 100.0) / 2) * dpi / 25.4;
    EXPECT_NEAR(got.left(), want.left() + left, 2);
    EXPECT_NEAR(got.top(), want.top() + top, 2);
    // Equal sizes show that the picture was printed unscaled, which position alone would not
    // prove.
    EXPECT_NEAR(got.width(), want.width(), 2);
    EXPECT_NEAR(got.height(), want.height(), 2);
}
