/*
 * Turns the last drawing of a map document into a vector picture, a bitmap, a file or the image
 * beside a report template. ViewPicture is the base: ViewBitmap plays its result, and
 * ExportMapPicture hands both on as callbacks. PrintMapReport stores the scale, exports the
 * picture and only then runs the template, so the document has to be drawn first.
 */
#include "map/plotvue/MapReport.h"

#include "common/VlmFunctionsText.h"
#include "drawing/PictureExport.h"
#include "map/document/MapDocument.h"
#include "platform/VlmError.h"
#include "platform/dialogs/Prompt.h"
#include "platform/picture/VectorPicture.h"
#include "shell/ReportRunner.h"
#include "shell/StartData.h"

#include <QDir>
#include <QPainter>

namespace MapReport {

std::shared_ptr<VectorPicture> ViewPicture(MapDocument& doc) {
    const std::shared_ptr<VectorPicture> main = doc.MainPicture();
    if (!main)
        throw VlmError(QStringLiteral("Карта ещё не нарисована: сохранять нечего"));
    // A copy, because the label records are appended to it; adding them to the document's own
    // picture would pile them up with each call.
    auto picture = std::make_shared<VectorPicture>(*main);
    if (const std::shared_ptr<VectorPicture> labels = doc.LabelPicture())
        for (const PictureRecord& r : labels->records())
            picture->append(PictureRecord(r));
    return picture;
}

QImage ViewBitmap(MapDocument& doc) {
    const std::shared_ptr<VectorPicture> picture = ViewPicture(doc);
    const int w = 3 * std::max(1, doc.View.PixelWidth), h = 3 * std::max(1, doc.View.PixelHeight);
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so whatever the picture leaves unpainted needs this
    // background.
    image.fill(Qt::white);
    // Three times the screen's resolution, so that the page keeps its size.
    const int dpm = qRound(3 * 100000.0 / std::max(1e-9, doc.View.UnitsPerPixelX));
    // With units of 0.01 mm, 100000 of them make a metre: at 25 units per pixel the screen has
    // 4000 pixels per metre and the image gets 12000.
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    QPainter p(&image);
    picture->play(p, QRectF(0, 0, w, h));
    return image;
}

QString ExportMapPicture(MapDocument& doc, const QString& FileName) {
    return PictureExport::WriteFormats(
        FileName, [&doc] { return std::shared_ptr<const VectorPicture>(ViewPicture(doc)); },
        [&doc] { return ViewBitmap(doc); });
}

void PrintMapReport(MapDocument& doc, const QString& TemplateFile, bool WithMergeBase) {
    // Checked before anything is changed, so a missing template leaves both the current scale and
    // the exported picture as they were.
    if (TReportRunner::TemplateFile(TemplateFile).isEmpty()) {
        Prompt::information(QStringLiteral("Не найден файл шаблона - ") + TemplateFile);
        return;
    }
    const qint64 scale = VlmFunctions::RoundHalfEven(doc.Denominator());
    const QVariantHash variables = {
        {QStringLiteral("WmfWidth"), doc.View.ViewWidth},
        {QStringLiteral("WmfHeight"), doc.View.ViewHeight},
        {QStringLiteral("Scale"), scale},
        {QStringLiteral("LinesColor"), false},
    };
    TStartData& start = StartData();
    start.CurrentScale = QString::number(scale);
    ExportMapPicture(doc, QDir(start.StartPath).filePath(QStringLiteral("tmp.svg")));
    ReportRunner().RunReportTemplate(TemplateFile, WithMergeBase, variables);
}

} // namespace MapReport
