#pragma once
#include "common/MapTypes.h"
#include "exchange/MarkedParcels.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

#include <optional>

class DbConnection;
class GreedGauges;

// The marked parcels written into an ESRI shapefile (polygons) with its
// index, its attribute table, the ".cpg" that names the table's code page
// and, when the parcels' coordinate system is known, the ".prj" that
// describes it: the parcels themselves ("Land"), their plan contours
// ("Plan") or their soil groups ("Agro").
namespace ShapeExport {

enum class Kind { Land, Plan, Agro };

// The files a chosen name stands for: its ".shp" suffix (in any letter
// case) replaced letter by letter in the same case; a name without it gets
// ".shp". Folders and the name keep their case.
struct Targets {
    QString Shp, Shx, Dbf, Cpg, Prj;
};
Targets TargetsOf(const QString& chosen);

// The kind's empty attribute table: dBASE III, the date of its last update
// (the export's), the kind's fields, language driver byte 0x57.
QByteArray Template(Kind kind, const QDate& updated);

// A parcel's contours as closed rings: a contour's points run until one
// repeats the ring's first point, which closes it; what is left at the
// contour's end is closed by repeating its first point.
QVector<Exchange::Ring> ParcelRings(const QVector<Exchange::Ring>& contours);
// A plan contour's or soil group's points in parts: a new part starts after
// a point that carries the ring-start number once the part holds more than
// three points; an unclosed last part is closed.
QVector<Exchange::Ring> ContourRings(const Exchange::Ring& points);
// The rings of one record as shapefile parts over points (x the easting,
// y the northing): each ring clockwise unless another ring of the record
// contains it, then counter-clockwise.
void RecordGeometry(const QVector<Exchange::Ring>& rings, QVector<int32_t>& starts,
                    QVector<MapTypes::TMapPoint>& points);

// The address after its first "№", trimmed; the whole address without "№".
QString Purpose(const QString& address);

// The coordinate system of a parcel as the name of a CRS in PROJ's EPSG
// database: SK-42 in 6° or 3° Gauss-Krüger zones (`Coord_System` 0 and 1),
// by the zone number the eastings carry in their millions or else by the
// central meridian in degrees in `Coord_Param`; WGS 84 (4) when the values
// are degrees of longitude and latitude. Empty when it cannot be told
// (SK-63 and local systems, a missing or contradicting parameter). The box
// is that of the points written, x the easting and y the northing.
QString CrsName(const std::optional<int>& system, const QString& param, double xMin, double yMin, double xMax,
                double yMax);
// The ".prj" text of that CRS: its ESRI WKT from PROJ; empty when PROJ does
// not know the name.
QByteArray PrjText(const QString& crsName);

// The performer written where no technical document names one: the
// office's short name from the settings, else its full name.
QString OfficeExecutor();

struct Result {
    int Records = 0;
    int Overflows = 0; // keys and numbers too wide for their field, written as asterisks
    bool Stopped = false;
};

// Writes the parcels of keys (in that order) into the files of chosen; the
// gauges count the parcels, and a stop asked for on them writes nothing.
// The old files stay until the new ones are whole. Throws VlmError naming
// the file or the field at fault.
Result Export(DbConnection& connection, const QList<int>& keys, Kind kind, const QString& chosen,
              GreedGauges& gauges);

// What the end of an export says: nothing, or how many values were too wide.
QString ClosingNote(const Result& result);
// The summary of an export into the files of chosen: the records written
// (none after a stop), then the closing note.
QString Summary(const Result& result, const QString& chosen);

} // namespace ShapeExport
