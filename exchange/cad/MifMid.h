#pragma once
#include "common/PrecisionRounding.h"
#include "exchange/MarkedParcels.h"
#include "exchange/cad/ImportedRun.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include <functional>

class DbConnection;
class GreedGauges;
class TDM1;

// The MapInfo interchange pair: a ".mif" file with the header and one
// region per exported ring, and its attribute file (".mid") with one row per
// region; and the reading of a ".mif" file's objects into runs of points.
namespace MifMid {

// The two files a chosen name stands for: its ".mif" suffix (any letter
// case) with "mid" in the same case; a name without it gets ".mif". The
// rest of the path keeps its case.
struct Targets {
    QString Mif, Mid;
};
Targets TargetsOf(const QString& chosen);

// The header of the ".mif" file, up to the empty line after "Data".
QByteArray Header();
// One ring as a region with its style lines: x the easting (`Y`), y the
// northing (`X`), each rounded to the coordinate decimals with ".".
QByteArray Region(const Exchange::Ring& ring, const Precision::PrecisionSettings& precision);
// A text field of the attribute file: in double quotes, an embedded quote
// doubled.
QString Quoted(const QString& text);
// One attribute row (Windows-1251, CR LF).
QByteArray Row(int id, const QString& holder, const QString& name, const QString& document, double area);

// The rings of a contour's points: a ring ends at a later point carrying the
// ring's first number and place, and at the contour's end.
QVector<Exchange::Ring> RingsOf(const Exchange::Ring& points);

struct ExportResult {
    int Regions = 0;
    bool Stopped = false;
};
// Writes the marked parcels of keys (in that order): their contours when
// parcels is set, their soil groups and then plan contours when plans is
// set. The gauges count the parcels; a stop writes nothing, and the old
// files stay until both new ones are whole. Throws VlmError naming the file.
ExportResult Export(DbConnection& connection, const QList<int>& keys, const QString& chosen, bool parcels,
                    bool plans, const Precision::PrecisionSettings& precision, GreedGauges& gauges);

// Reads the objects of a ".mif" text after its "Data" line into runs: each
// polygon of a region, each section of a polyline, a line, and a multipoint
// is one run, closed by repeating its first point when open. Points, texts,
// arcs, rectangles, ellipses and style lines are passed over by their
// layout. Numbers in the C locale. Throws VlmError naming the file and line
// of a malformed object or of a coordinate that is no finite number.
// progress, when given, gets the offset reached and returns false to stop
// (the result is then empty and stopped is set).
QVector<ImportedRun::Run> Read(const QByteArray& text, const QString& name,
                               const std::function<bool(qint64)>& progress = {}, bool* stopped = nullptr);

// Reads the file and stores its runs as one new parcel whose address is the
// path. Throws VlmError for a missing file or one without points, and for
// what Read refuses; stores nothing then.
ImportedRun::Result Import(TDM1& dm1, DbConnection& connection, const QString& path, GreedGauges& gauges);

} // namespace MifMid
