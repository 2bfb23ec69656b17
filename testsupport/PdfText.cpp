#include "testsupport/PdfText.h"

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
