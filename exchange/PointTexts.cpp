/*
 * Writes parcel contours as text in two forms: blocks of coordinates closed by END, for many
 * parcels, or one comma-separated line per point, for a single parcel. Both exports gather all
 * lines in memory and write the file only after the last contour, so a stop returns before
 * anything is written.
 */
#include "exchange/PointTexts.h"

#include "common/GreedGauges.h"
#include "platform/dataset/DatasetFormat.h"

namespace PointTexts {

// The decimal comma becomes a point, as PointLines separates its fields by commas.
QString CoordText(double value, const Precision::PrecisionSettings& precision) {
    QString text = Precision::RoundByPrecisionText(value, Precision::Coordinates, 0, precision);
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text[comma] = QLatin1Char('.');
    return text;
}

// Each contour gives a line with its key, its points with Y before X, and an END. The END that
// closes the whole file is added by ExportGenerate.
QStringList GenerateLines(const TextExports::ParcelRecord& parcel,
                          const Precision::PrecisionSettings& precision) {
    QStringList out;
    for (const TextExports::Contour& c : parcel.Contours) {
        out << QString(17, QLatin1Char(' ')) + c.Key;
        for (const TextExports::Vertex& v : c.Points)
            out << QString(6, QLatin1Char(' ')) + CoordText(v.Y, precision) + QString(3, QLatin1Char(' ')) +
                       CoordText(v.X, precision);
        out << QStringLiteral("    END");
    }
    return out;
}

// Here X stands before Y, the reverse of GenerateLines. A blank name is replaced by the vertex
// number, a missing height is written as 0, and each line ends with a comma.
QStringList PointLines(const TextExports::ParcelRecord& parcel,
                       const Precision::PrecisionSettings& precision) {
    QStringList out;
    for (const TextExports::Contour& c : parcel.Contours)
        for (const TextExports::Vertex& v : c.Points) {
            const QString name = v.Name.trimmed().isEmpty() ? DatasetFormat::floatToText(v.Number) : v.Name;
            out << name + QLatin1Char(',') + CoordText(v.X, precision) + QLatin1Char(',') +
                       CoordText(v.Y, precision) + QLatin1Char(',') + CoordText(v.Z.value_or(0), precision) +
                       QLatin1Char(',');
        }
    return out;
}

namespace {
TextExports::Parts contoursOnly() {
    TextExports::Parts p;
    p.Contours = true;
    p.Holders = false;
    return p;
}
struct Closer {
    GreedGauges& g;
    ~Closer() { g.Close(); }
};
} // namespace

Result ExportGenerate(DbConnection& connection, const QList<int>& keys, const QString& path,
                      const Precision::PrecisionSettings& precision, GreedGauges& gauges) {
    Result result;
    TextExports::ParcelSource source(connection, keys, contoursOnly(), QDate::currentDate());
    QStringList lines;
    {
        gauges.Show();
        gauges.SetMax(source.Count());
        // Lives until the end of the block, so the gauges are closed before the file is written
        // and also on a stop.
        Closer closer{gauges};
        // An empty chunk marks the end of the source.
        for (auto chunk = source.NextChunk(); !chunk.isEmpty(); chunk = source.NextChunk())
            for (const TextExports::ParcelRecord& p : chunk) {
                if (gauges.Stopped()) {
                    result.Stopped = true;
                    return result;
                }
                lines << GenerateLines(p, precision);
                gauges.Step();
            }
    }
    // Follows the END of the last contour, so the file finishes with two; without contours it is
    // the only line.
    lines << QStringLiteral("    END");
    TextExports::WriteLines(path, lines);
    result.Lines = int(lines.size());
    return result;
}

Result ExportPoints(DbConnection& connection, int idObject, const QString& path,
                    const Precision::PrecisionSettings& precision, GreedGauges& gauges) {
    Result result;
    TextExports::ParcelSource source(connection, {idObject}, contoursOnly(), QDate::currentDate());
    // One key is asked for, so one chunk is enough. When it brings no record, the list of lines
    // stays empty.
    const QVector<TextExports::ParcelRecord> records = source.NextChunk();
    QStringList lines;
    {
        gauges.Show();
        gauges.SetMax(records.isEmpty() ? 0 : int(records.first().Contours.size()));
        Closer closer{gauges};
        if (!records.isEmpty()) {
            // A copy of the record is given one contour at a time, which lets PointLines serve
            // unchanged while the gauges step and a stop is noticed between contours.
            TextExports::ParcelRecord one = records.first();
            const QVector<TextExports::Contour> contours = one.Contours;
            for (const TextExports::Contour& c : contours) {
                if (gauges.Stopped()) {
                    result.Stopped = true;
                    return result;
                }
                one.Contours = {c};
                lines << PointLines(one, precision);
                gauges.Step();
            }
        }
    }
    TextExports::WriteLines(path, lines);
    result.Lines = int(lines.size());
    return result;
}

} // namespace PointTexts
