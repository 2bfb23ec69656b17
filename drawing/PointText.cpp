// The point text of the clipboard: written from and read into drawing objects.
#include "common/VlmFunctionsPoints.h"
#include "drawing/DrawingClipboard.h"
#include "drawing/DrawingDocument.h"
#include "geometry/GeometryRounding.h"
#include "platform/VlmError.h"

#include <cmath>

using namespace VlmTypes;

namespace DrawingClipboard {

// Each point line is preceded by a line break and each object after the first by one more, so two
// one-point objects give a break, the first line, two breaks and the second line. ReadPointText
// splits at that blank line.
QString PointText(const TArrObjects& model, const TSelObjects& selection,
                  const Precision::PrecisionSettings& settings) {
    QString text;
    bool first = true;
    for (const TSelObjectItem& s : selection.Items) {
        // Skipped before the separator is written, so an index out of range leaves no blank line.
        if (s.ObjectIndex < 0 || s.ObjectIndex >= model.Items.size())
            continue;
        if (!first)
            text += QStringLiteral("\r\n");
        first = false;
        for (const TArrPoint& v : model.Items[s.ObjectIndex].Points) {
            // 12.7 is written as 12. A value that isn't finite or reaches 1e15 in size becomes 0,
            // which keeps the cast to qint64 in range.
            const double whole = std::trunc(v.SortNumber);
            const QString number = std::isfinite(whole) && std::fabs(whole) < 1e15
                                       ? QString::number(qint64(whole))
                                       : QStringLiteral("0");
            text +=
                QStringLiteral("\r\n") + Geometry::FormatPointLine(number, v.Name, v.X, v.Y, v.H, settings);
        }
    }
    return text;
}

TArrObjects ReadPointText(const QString& text) {
    TArrObjects objects;
    bool open = false;
    qsizetype start = 0;
    int lineNumber = 0;
    while (start <= text.size()) {
        ++lineNumber;
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QString line = text.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        start = end + 1;
        if (line.trimmed().isEmpty()) {
            // Blank lines just close the object, so several in a row or at the start make no empty
            // ones.
            open = false;
            continue;
        }
        if (!open) {
            TArrPoly o;
            o.ObjectKind = ObjectPolygon;
            objects.Items.append(o);
            open = true;
        }
        TMapPoint p;
        try {
            VlmFunctions::ParsePointLine(line, p);
        } catch (const VlmError& e) {
            // Blank lines are counted too, so the number matches the text as pasted. One bad line
            // ends the whole read.
            throw VlmError(QStringLiteral("Строка %1: %2").arg(lineNumber).arg(e.message()));
        }
        TArrPoint v;
        v.SortNumber = v.Number = p.Number;
        v.X = p.X;
        v.Y = p.Y;
        v.H = p.H;
        v.Name = p.Name;
        objects.Items.last().Points.append(v);
    }
    return objects;
}
} // namespace DrawingClipboard
