#pragma once
#include "common/MapTypes.h"
#include "exchange/MarkedParcels.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

class DbConnection;
class GreedGauges;

// The marked parcels written into an ESRI shapefile (polygons) with its
// index, its attribute table and the ".cpg" that names the table's code
// page: the parcels themselves ("Land"), their plan contours ("Plan") or
// their soil groups ("Agro").
namespace ShapeExport {

enum class Kind { Land, Plan, Agro };

// The files a chosen name stands for: its ".shp" suffix (in any letter
// case) replaced letter by letter in the same case; a name without it gets
// ".shp". Folders and the name keep their case.
struct Targets {
    QString Shp, Shx, Dbf, Cpg;
};
Targets TargetsOf(const QString& chosen);

// The kind's empty attribute table: dBASE III, the kind's update date and
// fields, language driver byte 0x57.
QByteArray Template(Kind kind);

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

// `PURPOSE` of a parcel: the address after its first "№", trimmed; the
// whole address without "№".
QString Purpose(const QString& address);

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
