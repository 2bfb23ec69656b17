#pragma once
#include "common/PrecisionRounding.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class DbConnection;
class GreedGauges;
class PointPane;
class TDM1;

// The polygon text of ArcView: a "NewPolygon" line, the polygon's names,
// a shape line, the number of parts, the point count of the first part and
// the coordinate lines ("easting,northing"), each further part opened by
// its own count line. Read whole first; then stored as new parcels with a
// holder, or as plan contours or soil groups of existing parcels.
namespace ArcViewPolygons {

enum class Target {
    Parcels, // "Участки из ArcView"
    Plans,   // "Внутрихозяйственный план из ArcView"
    Soils,   // "Почвенную характеристику из ArcView"
};

struct Vertex {
    double X = 0, Y = 0; // northing, easting
    double Number = 0;
};

struct Polygon {
    int Line = 0;         // of its "NewPolygon", from 1
    QString Name;         // holder, plan contour or soil group
    QString Address, IKN; // parcels
    QString Key;          // plans and soil groups: the parcel's key or address
    std::optional<double> Kof, Agro;
    std::optional<int> ID_TypeLand;
    QVector<Vertex> Points;
};

// The polygons from the pane's start line, coordinates rounded to the
// coordinate decimals and given the window's offsets, vertices numbered:
// each ring's last vertex takes its first one's number; for parcels and
// soil groups a vertex at the place of the one before it in its polygon is
// dropped. A "Null" shape is passed over. A count or number that is not one,
// or counts that do not match the lines, throw VlmError "Строка N: ...".
QVector<Polygon> Read(const QStringList& lines, const PointPane& pane, Target target,
                      const Precision::PrecisionSettings& precision);

struct Result {
    int Stored = 0;
    int NotFound = 0; // plans and soil groups whose parcel is not in the list
    bool Stopped = false;
    // The stored polygons (cadastral numbers, else "строка N" of their
    // "NewPolygon") with a ring that crosses itself or encloses no area.
    QStringList FaultyRings;
};
// Stores the polygons in one transaction (needs the right to edit geometry):
// parcels through dm1.QbObject with a holder found or added among the
// persons (a name without quotes) or legal entities; plan contours and soil
// groups on the parcel found by key (a number: `ID_Object`; else the
// address, ignoring case) and shown in the register's list. A failure or a
// stop stores nothing.
Result Store(TDM1& dm1, DbConnection& connection, const QVector<Polygon>& polygons, Target target,
             GreedGauges& gauges);
QString Summary(const Result& result);

} // namespace ArcViewPolygons
