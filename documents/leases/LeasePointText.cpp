/*
 * Turns pasted text into contours of points in one pass, with a flag telling whether the next
 * point line continues the last contour.
 */
#include "documents/leases/LeasePointText.h"

#include "common/VlmFunctionsPoints.h"
#include "platform/VlmError.h"

#include <QRegularExpression>

namespace LeasePoints {

std::vector<Object> Read(const QString& text) {
    static const QRegularExpression lineEnd(QStringLiteral("\r?\n"));
    std::vector<Object> objects;
    bool open = false;
    int lineNumber = 0;
    for (const QString& raw : text.split(lineEnd)) {
        // Empty lines are counted too, so the number in an error matches the text.
        ++lineNumber;
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            open = false;
            continue;
        }
        // Created only when a point arrives, so repeated or trailing empty lines add no empty
        // contour.
        if (!open)
            objects.emplace_back();
        open = true;
        VlmTypes::TMapPoint p{};
        try {
            VlmFunctions::ParsePointLine(line, p);
        } catch (const VlmError& e) {
            throw VlmError(QStringLiteral("Строка %1: %2").arg(lineNumber).arg(e.message()));
        }
        objects.back().push_back({double(p.Number), p.X, p.Y, p.H, p.Name});
    }
    return objects;
}

} // namespace LeasePoints
