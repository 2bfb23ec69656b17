/*
 * Helpers shared by the file readers: they cut raw bytes into numbered lines, read numbers
 * leniently so that bad text becomes 0 instead of an error, and spread an angle over its columns.
 */
#include "geodesy/files/GeoFileRows.h"

#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"

namespace GeoFileRows {

QVector<Line> Lines(const QByteArray& bytes) {
    QVector<Line> lines;
    qsizetype at = 0;
    int number = 0;
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        Line line;
        // For "A\r\nB" the first line is "A" with end 3, the second "B" with end 4. A final line
        // break adds no empty line.
        line.bytes = bytes.mid(at, end - at);
        if (line.bytes.endsWith('\r'))
            line.bytes.chop(1);
        line.number = ++number;
        line.end = next;
        lines.append(line);
        at = next;
    }
    return lines;
}

QString LineError(const QString& fileName, int line, const QString& reason) {
    return QStringLiteral("Файл \"%1\", строка %2: %3").arg(fileName).arg(line).arg(reason);
}

double Number(const QString& text) {
    try {
        return double(VlmFunctions::StrToFloatLenient(text, 0));
    } catch (const VlmError&) {
        return 0;
    }
}

int Integer(const QString& text) {
    try {
        return VlmFunctions::StrToIntLenient(text);
    } catch (const VlmError&) {
        return 0;
    }
}

// For column "Dcut" this fills Dcut with the decimal degrees and Dcutg, Dcutm and Dcutc with the
// parts.
void AddAngle(Values& values, const QString& column, double degrees) {
    VlmTypes::TDms r;
    VlmFunctions::DegToDms(r, degrees);
    values.append({column, degrees});
    values.append({column + QLatin1Char('g'), r.D});
    values.append({column + QLatin1Char('m'), r.M});
    values.append({column + QLatin1Char('c'), r.S});
}

} // namespace GeoFileRows
