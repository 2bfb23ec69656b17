#pragma once
#include <QImage>
#include <QString>

#include <memory>

class MapDocument;
class VectorPicture;

// The map window's view as a picture file and in report templates.
namespace MapReport {

// The last drawing of the view (the map and its labels) at the control's
// size: ViewWidth x ViewHeight hundredths of a millimetre.
std::shared_ptr<VectorPicture> ViewPicture(MapDocument& doc);
// The view as a 32-bit bitmap three times the control's pixels each way.
QImage ViewBitmap(MapDocument& doc);

// Writes the view by the name's suffix: ".bmp" the bitmap, ".jpg" the same
// as a JPEG of quality 100, ".svg" (and ".wmf" or ".emf" names, written as
// ".svg") the picture. Any other suffix writes nothing and throws VlmError
// saying so. Returns the name written.
QString ExportMapPicture(MapDocument& doc, const QString& FileName);

// Shows a report template over the view: a missing template says
// "Не найден файл шаблона - <path>" and nothing else happens. Otherwise
// sets "StartPath", "WorkPath", "WmfWidth", "WmfHeight" (the view, 0.01 mm),
// "Scale" (the rounded denominator) and "LinesColor" (False) and the
// current scale, writes the view as "tmp.svg" in the program folder, and
// runs the template, with the merge base refilled when asked.
void PrintMapReport(MapDocument& doc, const QString& TemplateFile, bool WithMergeBase);

} // namespace MapReport
