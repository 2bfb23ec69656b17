#pragma once
#include "common/MapTypes.h"
#include "common/PrecisionRounding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class DbConnection;
class GreedGauges;
class TDM1;

// Parcels from the polygon or polyline records of an ESRI shapefile: the
// three files are read and checked whole first, into records; then the
// records are stored, in one transaction, each as a new parcel whose first
// contour holds every ring of the record.
namespace ShapeImport {

// The index and attribute files beside a main file, found ignoring case.
// Throws VlmError naming the one that is missing.
struct Files {
    QString Shp, Shx, Dbf;
};
Files FilesOf(const QString& shp);

// One record: the address, the cadastral number and the rings (x the
// easting, y the northing, as in the file).
struct Record {
    QString Address, IKN;
    QVector<QVector<MapTypes::TMapPoint>> Parts;
};

struct Contents {
    QVector<Record> Records;
    int NullRecords = 0; // records without a shape, skipped
    QString File;        // the main file's name, for messages
};

// Reads and checks the file set: the main file's records by the index's
// offsets (every offset and count checked), each record of the file's
// shape type or null, an attribute row for every index entry, finite
// coordinates. Texts by the ".cpg", else the language driver, else
// Windows-1251. Throws VlmError naming the file and record at fault, and
// for a file without polygon or polyline records.
Contents Read(const Files& files);
// The same over the files' bytes; names are used in messages.
Contents Parse(const QByteArray& shp, const QByteArray& shx, const QByteArray& dbf, const Files& names,
               const QByteArray& cpg = QByteArray());

// The vertices of a record as the register stores them: the northing as X
// and the easting as Y rounded to the coordinate decimals; each ring closed
// by a point that repeats its first point's number and place (a last point
// already at the first's place becomes that point); numbers run on from one
// ring to the next.
struct Vertex {
    double X = 0, Y = 0;
    int Number = 0;
};
QVector<Vertex> Vertices(const Record& record, const Precision::PrecisionSettings& precision);
// The same vertices one at a time, so that a long record is stored without
// a copy of its vertices. The record must outlive it.
class VertexWalk {
public:
    VertexWalk(const Record& record, const Precision::PrecisionSettings& precision)
        : m_record(record), m_precision(precision) {}
    // The next vertex; false after the last.
    bool Next(Vertex& out);

private:
    const Record& m_record;
    Precision::PrecisionSettings m_precision;
    qsizetype m_part = 0, m_at = 0;
    int m_number = 0;
    Vertex m_start;         // the part's first vertex
    bool m_closing = false; // the part's closing vertex comes next
};

struct Result {
    int Parcels = 0;
    int NullRecords = 0;
    bool Stopped = false;
    // The parcels (their numbers, else "б/н" and the address) with a ring
    // that crosses itself or encloses no area, stored as they are.
    QStringList FaultyRings;
};
// Stores the records in one transaction: each a new parcel of dm1.QbObject
// (its defaults and edit log; "б/н" for a record without a cadastral number), its vertices through
// AppendVertexRun a chunk at a time, its contours recalculated. A failure or a stop on the gauges stores
// nothing.
Result Apply(TDM1& dm1, DbConnection& connection, const Contents& contents, GreedGauges& gauges);

// The message at the end: how many parcels were made and records skipped,
// and the parcels with faulty rings; empty when there is nothing to say.
QString Summary(const Result& result);

} // namespace ShapeImport
