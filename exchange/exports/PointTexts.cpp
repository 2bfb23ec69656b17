/*
 * Turns parcel contours into two coordinate texts: polygon blocks that each close with an END
 * line, and comma-separated point lines of a single parcel. Both exports read their records
 * through TextExports::ParcelSource with only the contours asked for and hand a step function to
 * TextExports::WriteSteps, which writes the file and drives the gauges. A step is a parcel in the
 * polygon text and a contour in the point text.
 */
#include "exchange/exports/PointTexts.h"

#include "common/GreedGauges.h"
#include "platform/dataset/DatasetFormat.h"

namespace PointTexts {

QString CoordText(double value, const Precision::PrecisionSettings& precision) {
    // Only the first comma is replaced, which is enough for a plain decimal number: "123,45"
    // becomes "123.45", and a text without a comma passes unchanged.
    QString text = Precision::RoundByPrecisionText(value, Precision::Coordinates, 0, precision);
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text[comma] = QLatin1Char('.');
    return text;
}

QStringList GenerateLines(const TextExports::ParcelRecord& parcel,
                          const Precision::PrecisionSettings& precision) {
    QStringList out;
    for (const TextExports::Contour& c : parcel.Contours) {
        out << QString(17, QLatin1Char(' ')) + c.Key;
        // Y goes before X here, the reverse of the order in PointLines.
        for (const TextExports::Vertex& v : c.Points)
            out << QString(6, QLatin1Char(' ')) + CoordText(v.Y, precision) + QString(3, QLatin1Char(' ')) +
                       CoordText(v.X, precision);
        out << QStringLiteral("    END");
    }
    return out;
}

QStringList PointLines(const TextExports::ParcelRecord& parcel,
                       const Precision::PrecisionSettings& precision) {
    QStringList out;
    for (const TextExports::Contour& c : parcel.Contours)
        for (const TextExports::Vertex& v : c.Points) {
            // The trimmed name serves only for the blank test; a name that is not blank is written
            // with its own spaces.
            const QString name = v.Name.trimmed().isEmpty() ? DatasetFormat::floatToText(v.Number) : v.Name;
            out << name + QLatin1Char(',') + CoordText(v.X, precision) + QLatin1Char(',') +
                       CoordText(v.Y, precision) + QLatin1Char(',') + CoordText(v.Z.value_or(0), precision) +
                       QLatin1Char(',');
        }
    return out;
}

namespace {
// With Holders off, ParcelSource skips the holder directories and the territory look-up.
TextExports::Parts contoursOnly() {
    TextExports::Parts p;
    p.Contours = true;
    p.Holders = false;
    return p;
}
} // namespace

Result ExportGenerate(DbConnection& connection, const QList<int>& keys, const QString& path,
                      const Precision::PrecisionSettings& precision, GreedGauges& gauges) {
    TextExports::ParcelSource source(connection, keys, contoursOnly(), QDate::currentDate());
    QVector<TextExports::ParcelRecord> chunk;
    qsizetype at = 0;
    const int lines = TextExports::WriteSteps(path, source.Count(), gauges,
                                              [&](int, QStringList& out) {
                                                  // Both start at zero, so the first step already
                                                  // fetches a chunk.
                                                  if (at == chunk.size()) {
                                                      chunk = source.NextChunk();
                                                      at = 0;
                                                  }
                                                  // Keys without a record leave the last steps without
                                                  // lines, as the chunk is then empty.
                                                  if (at < chunk.size())
                                                      out = GenerateLines(chunk[at++], precision);
                                              },
                                              {}, {QStringLiteral("    END")});
    return {std::max(0, lines), lines < 0};
}

Result ExportPoints(DbConnection& connection, int idObject, const QString& path,
                    const Precision::PrecisionSettings& precision, GreedGauges& gauges) {
    TextExports::ParcelSource source(connection, {idObject}, contoursOnly(), QDate::currentDate());
    const QVector<TextExports::ParcelRecord> records = source.NextChunk();
    // When nothing was read, value(0) gives a default record without contours, so no step runs.
    TextExports::ParcelRecord one = records.value(0);
    const QVector<TextExports::Contour> contours = one.Contours;
    const int lines =
        TextExports::WriteSteps(path, int(contours.size()), gauges, [&](int i, QStringList& out) {
            // One record is reused with a single contour at a time, so that each contour is a
            // gauge step.
            one.Contours = {contours[i]};
            out = PointLines(one, precision);
        });
    // WriteSteps answers a stop with -1, reported as zero lines and Stopped.
    return {std::max(0, lines), lines < 0};
}

} // namespace PointTexts
