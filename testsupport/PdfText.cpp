#include "testsupport/PdfText.h"

#include "platform/report/ReportPreviewUi.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

QString pdftotextPath() {
    return QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
}

QStringList pdfPages(const QString& pdftotext, const QString& pdf) {
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    QStringList result;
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
