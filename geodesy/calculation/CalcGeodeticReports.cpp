/*
 * Maps the print commands of the calculation window to report templates and runs them. For a
 * template that shows the scheme, the picture is first written to a fixed file in the work folder
 * and its size is passed to the runner; a failed write throws, so the report is not started.
 * Unknown handlers and chosen files that do not exist end quietly.
 */
#include "geodesy/calculation/CalcGeodeticReports.h"

#include "shell/ReportTemplates.h"

#include "geodesy/scheme/TraverseSchemeData.h"
#include "platform/VlmError.h"
#include "platform/picture/VectorPicture.h"
#include "shell/ReportRunner.h"
#include "shell/StartData.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantHash>

namespace {
struct Fixed {
    const char* handler;
    const char* file;
};
const Fixed kTemplates[] = {
    {"N44", "Теодолитный ход на чистом листе.frf"},
    {"N45", "Описание теодолитного хода.frf"},
    {"N47", "Ведомость вычисления теодолитных ходов.frf"},
    {"N46", "Ведомость вычисления координат пикетов.frf"},
    {"N54", "Ведомость превышений и отметок.frf"},
};

// The scheme's size wins over the drawing editor's picture.
QVariantHash schemeSize(const TraverseSchemeData& scheme) {
    return {{QStringLiteral("WmfWidth"), scheme.W}, {QStringLiteral("WmfHeight"), scheme.H}};
}
} // namespace

namespace GeodeticReports {

QString TemplateName(const QString& handler) {
    for (const Fixed& f : kTemplates)
        if (handler == QLatin1String(f.handler))
            return QString::fromUtf8(f.file);
    return QString();
}

QString TemplatePath(const QString& handler) {
    return ReportTemplates::Path(TemplateName(handler));
}

void WriteSchemePicture(const TraverseSchemeData& scheme) {
    const QString file = QDir(StartData().WorkPath).filePath(QStringLiteral("Geodetic.svg"));
    const auto picture = scheme.Picture();
    // A scheme without a picture counts as a failed write, the same as a file that could not be
    // saved.
    const bool written = picture && picture->saveSvg(file);
    if (!written)
        throw VlmError(QStringLiteral("Не удалось записать рисунок схемы в файл ") + file);
}

void RunFixed(const QString& handler, const TraverseSchemeData& scheme) {
    const QString name = TemplateName(handler);
    if (name.isEmpty())
        return;
    const QString path = TemplatePath(handler);
    // The picture is written when the template file is found; otherwise the call below hands the
    // runner the path alone.
    if (handler == QLatin1String("N44") && !TReportRunner::TemplateFile(path).isEmpty()) {
        WriteSchemePicture(scheme);
        ReportRunner().RunReportTemplate(path, true, schemeSize(scheme));
        return;
    }
    ReportRunner().RunReportTemplate(path, true);
}

void RunChosen(const QString& file, const TraverseSchemeData& scheme) {
    // isFile is false for a folder as well as for a path that does not exist.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    WriteSchemePicture(scheme);
    ReportRunner().RunReportTemplate(file, true, schemeSize(scheme));
}

} // namespace GeodeticReports
