#include "geodesy/files/GeoFileRows.h"

#include "common/VlmFunctionsGeodesy.h"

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

void AddAngle(Values& values, const QString& column, double degrees) {
    VlmTypes::TDms r;
    VlmFunctions::DegToDms(r, degrees);
    values.append({column, degrees});
    values.append({column + QLatin1Char('g'), r.D});
    values.append({column + QLatin1Char('m'), r.M});
    values.append({column + QLatin1Char('c'), r.S});
}

} // namespace GeoFileRows
