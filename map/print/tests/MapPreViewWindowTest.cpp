// The map print preview over a parcel composed from the database.
#include "drawing/tests/PictureFixture.h"
#include "map/print/FMapPreView.h"
#include "map/print/PMap.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreviewUi.h"
#include "platform/system/IniFile.h"
#include "shell/ReportRunner.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStandardPaths>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// A square parcel of `side` metres, composed at 1:1000 for printing.
struct PreviewBench {
    Composition c;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;

    // The scale is set before the composition, which is made for it. The settings and the shared
    // print report are cleared as well, so that margins or toggles left by another test cannot
    // change the sheet counts.
    PreviewBench(DrawDb& t, double side) : c(t) {
        Settings::Reset();
        const int contour = t.addContour(c.parcel);
        t.addBoundary(contour, SquareRing(5400000, 1300000, side));
        c.recalc();
        t.doc->SetScaleIndex(12, 0);
        ComposePictureFor(*t.doc, true);
        PrnMap() = TiledMapReport{};
    }
    // The body runs before the members are destroyed, so the window is reset while the document
    // and picture it was shown with still exist.
    ~PreviewBench() {
        MapPreViewWindow::Reset();
        Settings::Reset();
    }
    // Show runs the handler queued in the modal runner before it returns, so the expectation for
    // "MapPreView" must be set before this call. The window instance outlives the modal run and
    // can still be fetched afterwards.
    TMapPreView& window() {
        MapPreViewWindow::Show(*c.t.doc, *c.pc);
        return *MapPreViewWindow::Instance();
    }
};

// setText does not emit returnPressed, so the signal is sent by hand, as if the user had typed the
// text and pressed Enter.
void enter(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->returnPressed();
}

// The caption must equal the action's text in full. A miss is recorded as a test failure and gives
// nullptr.
QAction* menuItem(QMenu* menu, const QString& caption) {
    for (QAction* a : menu->actions())
        if (a->text() == caption)
            return a;
    ADD_FAILURE() << "no item " << caption.toStdString();
    return nullptr;
}

// Qt reports the buttons still held after the event, so a release names the left button but holds
// none. sendEvent delivers at once, which lets the caller check the effect on its next line.
void mouse(QWidget* w, QEvent::Type type, QPoint at) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

VLM_BOTH_BACKENDS(MapPreView, LaysOutTurnsZoomsAndKeepsItsSettings, DrawDb& t) {
    PreviewBench b(t, 100);
    bool ran = false;
    // The handler is only stored here and runs inside b.window() further down. That is why it may
    // capture locals by reference, and why the ran flag is checked afterwards.
    b.modal.expect(QStringLiteral("MapPreView"), [&](QDialog* d) {
        auto& w = *static_cast<TMapPreView*>(d);
        ran = true;
        // At 1:1000 the 100 m parcel takes 100 mm of paper, which fits one A4 band of 180 x 267
        // mm.
        EXPECT_EQ(w.StatusPanel1->text(), QStringLiteral("1: 1x1"));
        EXPECT_EQ(w.EditScale2->text(), QStringLiteral("1:1000"));
        EXPECT_FALSE(w.MapImage->pixmap().isNull());
        // Rotation steps of ten degrees within 0 to 360.
        w.sbRotateUp->click();
        // Up takes ten degrees off, so 0 wraps to 350; down adds ten, and 360 shows as 0.
        EXPECT_EQ(w.RotateEdit->text(), QStringLiteral("350"));
        EXPECT_DOUBLE_EQ(w.Report.Angle, 350) << "the layout follows the angle";
        w.sbRotateDn->click();
        EXPECT_EQ(w.RotateEdit->text(), QStringLiteral("0"));
        // Paper: a typed width makes it custom; the large formats are custom too.
        enter(w.hEdit, QStringLiteral("300"));
        EXPECT_EQ(w.EditFormat->text(), QStringLiteral("Custom"));
        EXPECT_EQ(w.hEdit->text(), QStringLiteral("300 mm"));
        // vEdit shows the length and hEdit the width. The three large formats lie wider than long,
        // while A4 stands upright. A4 comes last, so the steps after the loop work on A4 again.
        const struct {
            const char* format;
            const char* length;
            const char* width;
        } formats[] = {{"A0", "841 mm", "1189 mm"},
                       {"A1", "594 mm", "841 mm"},
                       {"A2", "420 mm", "594 mm"},
                       {"A4", "297 mm", "210 mm"}};
        for (const auto& f : formats) {
            menuItem(w.pMenuSelFormat, QString::fromLatin1(f.format))->trigger();
            EXPECT_EQ(w.vEdit->text(), QLatin1String(f.length)) << f.format;
            EXPECT_EQ(w.hEdit->text(), QLatin1String(f.width)) << f.format;
        }
        // Zoom: the menu's values, then the wheel.
        menuItem(w.pMenuSelScale, QStringLiteral("200%"))->trigger();
        EXPECT_DOUBLE_EQ(w.Layout.Zoom, 2);
        EXPECT_EQ(w.EditScale->text(), QStringLiteral("200%"));
        // A delta of 120 is one wheel notch, positive when turned away from the user. That notch
        // divides the zoom by 1.25, from 2 to 1.6, and the opposite one multiplies it back to 2.
        // The events go to the viewport, the widget of a scroll area that receives the wheel.
        QWheelEvent away(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.ScrollBox->viewport(), &away);
        EXPECT_DOUBLE_EQ(w.Layout.Zoom, 2 / 1.25);
        QWheelEvent towards(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.ScrollBox->viewport(), &towards);
        EXPECT_DOUBLE_EQ(w.Layout.Zoom, 2);
        // The scale menu drives the editor.
        menuItem(w.PMenuScale, QStringLiteral("1:500"))->trigger();
        // The start data holds the bare denominator; the "1:" belongs to the edit's text.
        EXPECT_EQ(StartData().CurrentScale, QStringLiteral("500"));
        EXPECT_EQ(w.EditScale2->text(), QStringLiteral("1:500"));
        // A pick-pan moves the editor's centre and composes again.
        const double e0 = t.doc->CentreE, n0 = t.doc->CentreN;
        const auto before = b.c.pc->Picture;
        w.TBPick->trigger();
        // The drag is 40 pixels across and none down, so the easting must change while the
        // northing stays exactly as it was.
        mouse(w.MapImage, QEvent::MouseButtonPress, QPoint(100, 100));
        mouse(w.MapImage, QEvent::MouseButtonRelease, QPoint(140, 100));
        EXPECT_LT(t.doc->CentreE, e0) << "dragged east: the centre goes west";
        EXPECT_DOUBLE_EQ(t.doc->CentreN, n0);
        EXPECT_NE(b.c.pc->Picture, before);
        // Margins and toggles for the settings file.
        enter(w.leftEdit, QStringLiteral("21 mm"));
        enter(w.topEdit, QStringLiteral("22"));
        enter(w.rightEdit, QStringLiteral("23"));
        // The unit may be typed or left out, and the comma is the decimal mark: "21 mm" is read as
        // 21 and "24,5" as 24.5.
        enter(w.bottomEdit, QStringLiteral("24,5"));
        EXPECT_DOUBLE_EQ(w.Report.Page.LeftMargin, 21);
        EXPECT_DOUBLE_EQ(w.Report.Page.BottomMargin, 24.5);
        w.tbPageArrow->click();
        w.tbPageNumber->click();
        w.tbPageOutWhite->click();
        // The dialog ends as rejected, yet the settings are expected in the file: keeping them
        // does not depend on a confirmation.
        return int(QDialog::Rejected);
    });
    b.window();
    EXPECT_TRUE(ran);
    IniFile ini(Settings::FileName());
    const QString s = QStringLiteral("Печать карты");
    EXPECT_DOUBLE_EQ(ini.ReadFloat(s, QStringLiteral("Отступ слева"), 0), 21);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(s, QStringLiteral("Отступ снизу"), 0), 24.5);
    // Each default passed to these reads is the opposite of the expected value, so a key missing
    // from the file fails the check instead of passing by chance.
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("Метки на карте"), false));
    EXPECT_FALSE(ini.ReadBool(s, QStringLiteral("Рамка карты"), true));
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("Номера страниц"), false));
    EXPECT_FALSE(ini.ReadBool(s, QStringLiteral("Рисунок за пределами отступов"), true));

    // Shown again: read back.
    PrnMap().Page = MapPageSettings{};
    // The page has just been put back to its defaults, with margins of 15 mm, so the 21 and 22 mm
    // below can come only from the saved settings.
    b.modal.expect(QStringLiteral("MapPreView"), [&](QDialog* d) {
        auto& w = *static_cast<TMapPreView*>(d);
        EXPECT_EQ(w.leftEdit->text(), QStringLiteral("21 mm"));
        EXPECT_EQ(w.topEdit->text(), QStringLiteral("22 mm"));
        EXPECT_TRUE(w.tbPageArrow->isChecked());
        EXPECT_FALSE(w.tbPageBorder->isChecked());
        EXPECT_FALSE(w.tbPageOutWhite->isChecked());
        EXPECT_EQ(w.EditScale->text(), w.Layout.ZoomText()) << "fitted on show";
        return int(QDialog::Rejected);
    });
    b.window();
    // An expectation still pending would mean that the dialog was not run and the checks in its
    // handler were skipped.
    EXPECT_EQ(b.modal.pending(), 0);
}

// Shown at its own size, captioned as the program, the preview fits the whole
// sheet area into its view; a resize fits again until the user zooms.
VLM_BOTH_BACKENDS(MapPreView, OpensFittedToItsShownSize, DrawDb& t) {
    PreviewBench b(t, 100);
    b.modal.expect(QStringLiteral("MapPreView"), [&](QDialog* d) {
        auto& w = *static_cast<TMapPreView*>(d);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmora (Map Print PreView)"));
        // The expected zoom is worked out on a copy of the layout, so the check cannot alter the
        // window's own. Mode 0 fits the whole sheet area.
        const auto fitted = [&w] {
            MapPrintLayout l = w.Layout;
            const QSize view = w.ScrollBox->viewport()->size();
            return l.FitZoom(0, view.width(), view.height());
        };
        // A hidden widget gets its resize event only once it is shown, so the window is really
        // shown here.
        w.show();
        for (const QSize size : {QSize(1300, 900), QSize(900, 1200)}) {
            w.resize(size);
            // The events must be handled before measuring, or the viewport could still have its
            // former size.
            QApplication::processEvents();
            EXPECT_DOUBLE_EQ(w.Layout.Zoom, fitted()) << size.width();
            EXPECT_EQ(w.EditScale->text(), w.Layout.ZoomText());
        }
        // A zoom the user chose stays.
        w.N10->trigger();
        const double chosen = w.Layout.Zoom;
        w.resize(1000, 700);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(w.Layout.Zoom, chosen);
        w.hide();
        return int(QDialog::Rejected);
    });
    b.window();
    EXPECT_EQ(b.modal.pending(), 0);
}

// Drives the window's ways of printing and viewing a 2 x 2 grid through scripted dialogs, then
// counts the pages of the PDF left on disk. The print dialog asks for pages 2 to 3, and the file
// must still hold all four.
VLM_BOTH_BACKENDS(MapPreView, DirectPrintGivesEverySheetWhateverTheRange, DrawDb& t) {
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    ASSERT_FALSE(pdfinfo.isEmpty()) << "pdfinfo is not installed: scripts/setup.sh installs poppler-utils";
    // 300 m at 1:1000 on A4 bands of 180 x 267 mm: 2 x 2 sheets.
    PreviewBench b(t, 300);
    const QString pdf = b.c.dir.filePath(QStringLiteral("direct.pdf"));
    // Builds a handler for the print dialog. The flag is captured by value because the handler
    // runs after this call has returned and its parameter is gone; the path belongs to the test
    // and may be held by reference.
    auto print = [&](bool confirm) {
        return [&, confirm](QDialog* d) {
            QPrinter* p = static_cast<QPrintDialog*>(d)->printer();
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(pdf);
            p->setPrintRange(QPrinter::PageRange);
            p->setFromTo(2, 3);
            return int(confirm ? QDialog::Accepted : QDialog::Rejected);
        };
    };
    b.modal.expect(QStringLiteral("MapPreView"), [&](QDialog* d) {
        auto& w = *static_cast<TMapPreView*>(d);
        EXPECT_EQ(w.StatusPanel1->text(), QStringLiteral("4: 2x2"));
        // Modal runs nest: this expectation is queued while the preview's own handler is running,
        // and it must be in place before the action opens the dialog.
        b.modal.expect(QStringLiteral("PrintDialog"), print(false));
        w.nFastReport->trigger();
        EXPECT_FALSE(QFileInfo::exists(pdf)) << "a cancelled dialog prints nothing";
        b.modal.expect(QStringLiteral("PrintDialog"), print(true));
        w.nFastReport->trigger();
        // The sheet viewer and the print of the tiled report: a cancelled
        // print dialog prints nothing.
        int viewed = 0;
        b.modal.expect(QStringLiteral("ReportPreview"), [&](QDialog* v) {
            viewed = static_cast<ReportPreviewDialog*>(v)->pageCount();
            return int(QDialog::Rejected);
        });
        w.N19->trigger();
        EXPECT_EQ(viewed, 4);
        // Removing the file ties the next two checks to N20 alone. The PDF whose pages are counted
        // at the end is therefore the one N20 writes.
        QFile::remove(pdf);
        b.modal.expect(QStringLiteral("PrintDialog"), print(false));
        w.N20->trigger();
        EXPECT_FALSE(QFileInfo::exists(pdf));
        b.modal.expect(QStringLiteral("PrintDialog"), print(true));
        w.N20->trigger();
        EXPECT_TRUE(QFileInfo::exists(pdf));
        // The page settings dialog sets the report's paper.
        b.modal.expect(QStringLiteral("PageSettings"), [](QDialog* s) {
            // The dialog's controls are found by object name, so renaming "PageSettings" or
            // "Paper" breaks this handler.
            auto* paper = s->findChild<QComboBox*>(QStringLiteral("Paper"));
            paper->setCurrentIndex(paper->findText(QStringLiteral("A3")));
            return int(QDialog::Accepted);
        });
        w.N17->trigger();
        EXPECT_EQ(w.EditFormat->text(), QStringLiteral("A3"));
        EXPECT_EQ(w.vEdit->text(), QStringLiteral("420 mm"));
        // A3 is 297 x 420 mm, and margins of 15 mm leave 267 x 390. 300 mm then needs two columns
        // and one row; the label gives the columns first.
        EXPECT_EQ(w.StatusPanel1->text(), QStringLiteral("2: 2x1")) << "300 m on 267 x 390 mm bands";
        // Back on A4 the grid is 2 x 2 again, which the four numbered rows expected from the
        // template rely on.
        menuItem(w.pMenuSelFormat, QStringLiteral("A4"))->trigger();
        // The template gets the sheets of this layout.
        w.tbPageBorder->click();
        w.nViewReport->trigger();
        const auto prepared = ReportRunner().frReport().prepared();
        // ASSERT_TRUE returns without a value and cannot be used in a lambda returning int, so the
        // pointer is expected and then tested before use.
        EXPECT_TRUE(prepared);
        if (prepared) {
            const QString text = ReportExport::toText(*prepared);
            EXPECT_TRUE(text.contains(QStringLiteral("Масштаб 1:1000"))) << text.toStdString();
            for (const char* row : {"1 ", "2 ", "3 ", "4 "})
                EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\n\\s*") + QLatin1String(row))))
                    << row;
            // The heading "Зверху" and the top row's two frame sides.
            EXPECT_EQ(text.count(QStringLiteral("верх")), 3) << text.toStdString();
        }
        EXPECT_FALSE(ReportRunner().frReport().findDataSource(QStringLiteral("dm1.TTemp"))) << "let go after";
        return int(QDialog::Rejected);
    });
    b.window();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QProcess info;
    info.start(pdfinfo, {pdf});
    info.waitForFinished(30000);
    EXPECT_TRUE(
        QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+4\\n")));
}
