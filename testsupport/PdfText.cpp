#include "testsupport/PdfText.h"

#include <QStandardPaths>

QString pdftotextPath() {
    return QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
}
