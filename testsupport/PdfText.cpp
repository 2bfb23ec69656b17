/*
 * Turns PDFs into values a test can compare, using the poppler programs as child processes: text
 * as one string per page, and ink as a pixel count with its bounding box. Reports reach the PDF
 * either directly from the prepared engine or through the scripted preview and export dialogs, and
 * both ways read the file back through the same page reader.
 */
#include "testsupport/PdfText.h"

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreviewUi.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

QString pdftotextPath() {
    return QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
}

QStringList pdfPages(const QString& pdftotext, const QString& pdf) {
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    QStringList result;
    // A form feed ends each page, so the split leaves an empty last piece, dropped below like a
    // blank page. A list index is therefore not always a page number.
    for (const QString& page : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'))) {
        QStringList lines;
        for (const QString& l : page.split(QLatin1Char('\n')))
            if (!l.trimmed().isEmpty())
                lines << l.simplified();
        if (!lines.isEmpty())
            result << lines.join(QLatin1Char('|'));
    }
    return result;
}

QStringList pdfThroughPreview(ReportEngine& engine, const QString& pdftotext, const QString& pdf) {
    ScriptedModalRunner modal;
    // The answers are set up before show(), and the export dialog's only once the preview is up,
    // since exportReport() is what opens it.
    modal.expect(QStringLiteral("ReportPreview"), [&modal, &pdf](QDialog* preview) {
        modal.expect(QStringLiteral("ExportDialog"), [&pdf](QDialog* dialog) {
            qobject_cast<QFileDialog*>(dialog)->selectFile(pdf);
            return int(QDialog::Accepted);
        });
        qobject_cast<ReportPreviewDialog*>(preview)->exportReport();
        return int(QDialog::Rejected);
    });
    ReportPreview::show(engine);
    EXPECT_EQ(modal.pending(), 0) << "the preview or its export dialog was not shown";
    return QFileInfo::exists(pdf) ? pdfPages(pdftotext, pdf) : QStringList();
}

PdfInk pdfInk(const QString& pdf) {
    PdfInk ink;
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    QTemporaryDir dir;
    if (pdftoppm.isEmpty() || !dir.isValid()) {
        ADD_FAILURE() << "pdftoppm is not installed: install poppler-utils (scripts/setup.sh does)";
        return ink;
    }
    const int dpi = 30;
    QProcess p;
    p.start(pdftoppm, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                       QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                       QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    p.waitForFinished(30000);
    const QImage image(dir.filePath(QStringLiteral("page.png")));
    // Page stays invalid here, which tells a page that was not rendered from a blank one, where
    // Page is set and Pixels is 0.
    if (image.isNull())
        return ink;
    // One pixel is 25.4 / 30 = 0.847 mm, so an image 248 pixels wide gives a page of 209.97 mm.
    const double mm = 25.4 / dpi;
    ink.Page = QSizeF(image.width() * mm, image.height() * mm);
    // The bounds start inside out, so the first dark pixel sets all four.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) {
                ++ink.Pixels;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Right and bottom are the last dark pixels themselves, hence the + 1: columns 10 to 19 are 10
    // pixels, 8.47 mm. Without ink the bounds are still inside out and the rectangle stays empty.
    if (ink.Pixels)
        ink.Millimetres = QRectF(left * mm, top * mm, (right - left + 1) * mm, (bottom - top + 1) * mm);
    return ink;
}

PrintedReport printedReport(ReportEngine& engine, const QString& pdftotext, const QString& pdf) {
    PrintedReport printed{QFileInfo(engine.fileName()).fileName(), QString()};
    if (!engine.prepare()) {
        ADD_FAILURE() << "the report " << printed.File.toStdString() << " did not prepare";
        return printed;
    }
    ReportExport::toPdf(*engine.prepared(), pdf);
    // Only the page breaks become spaces: pages "A|B" and "C" read "A|B C".
    printed.Text = pdfPages(pdftotext, pdf).join(QLatin1Char(' ')).simplified();
    return printed;
}
