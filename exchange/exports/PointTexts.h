#pragma once
#include "common/PrecisionRounding.h"
#include "exchange/exports/TextExports.h"

#include <QList>
#include <QString>
#include <QStringList>

class DbConnection;
class GreedGauges;

// Two texts of boundary coordinates: the contours of the marked parcels as
// polygon text for ArcInfo's GENERATE, and the vertices of one parcel as a
// comma-separated point list of a tacheometric survey (TopCon) file.
namespace PointTexts {

// A coordinate rounded to the settings' coordinate decimals, "." as the
// separator.
QString CoordText(double value, const Precision::PrecisionSettings& precision);
// The GENERATE lines of one parcel's contours (the closing "    END" of the
// file not included).
QStringList GenerateLines(const TextExports::ParcelRecord& parcel,
                          const Precision::PrecisionSettings& precision);
// One line per vertex: name (its number when blank), X, Y, height, each
// followed by ",".
QStringList PointLines(const TextExports::ParcelRecord& parcel,
                       const Precision::PrecisionSettings& precision);

struct Result {
    int Lines = 0;
    bool Stopped = false;
};

// The ArcInfo text of the parcels of keys; the gauges count the parcels.
Result ExportGenerate(DbConnection& connection, const QList<int>& keys, const QString& path,
                      const Precision::PrecisionSettings& precision, GreedGauges& gauges);
// The point text of one parcel; the gauges count its contours.
Result ExportPoints(DbConnection& connection, int idObject, const QString& path,
                    const Precision::PrecisionSettings& precision, GreedGauges& gauges);

} // namespace PointTexts
