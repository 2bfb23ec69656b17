#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QFile;

class DbConnection;
class GreedGauges;
class TDM1;

// Points gathered by the MIF and DXF imports stored as one new parcel: the
// runs of a file (a polygon, a polyline, a line ...) one after the other in
// the parcel's first contour, each ring closed by a point that repeats its
// first point's number.
namespace ImportedRun {

// x the easting, y the northing, as the files carry them.
struct Point {
    double x = 0, y = 0, z = 0;
    bool operator==(const Point&) const = default;
};
using Run = QVector<Point>;

// Closes a run that does not end at its first point by repeating that point
// (x, y and z), so that runs do not merge into one ring.
void Close(Run& run);

// A point as stored: the register's X (northing) and Y (easting).
struct Stored {
    double X = 0, Y = 0, Z = 0;
    int Number = 0, SortNumber = 0;
};

// The points of the runs numbered for storing: a point equal to the last
// stored one is skipped (its list position stays unused in SortNumber, the
// position + 1); a point back at its ring's first place closes the ring and
// takes the ring's first number; every other point takes the next number.
// Each run starts a ring.
QVector<Stored> Numbered(const QVector<Run>& runs);
// The same numbering one point at a time, so that long runs are stored
// without a numbered copy of them. The runs must outlive it.
class Numbering {
public:
    explicit Numbering(const QVector<Run>& runs) : m_runs(runs) {}
    // The next point to store; false after the last.
    bool Next(Stored& out);

private:
    const QVector<Run>& m_runs;
    qsizetype m_run = 0, m_at = 0;
    int m_position = 0; // of the next point in the runs
    int m_counter = 1, m_ringNumber = 1, m_ringCount = 0;
    Point m_ringFirst;
    bool m_stored = false; // whether m_last holds a point
    Stored m_last;
};

// Stores each list of runs as a new parcel of dm1.QbObject (address as
// given, no cadastral number: "б/н") whose vertices go in through
// AppendVertexRun a chunk at a time, all in one transaction; the parcels are
// not recalculated.
// A stop asked for on the gauges or a failure stores nothing. Throws VlmError
// for a non-finite coordinate, naming the parcel's address and point. Returns
// how many parcels were made (0 after a stop); the parcel query stands on
// the last one.
struct Result {
    int Parcels = 0;
    bool Stopped = false;
    // The rings (runs, numbered from 1 in the file) that cross themselves
    // or enclose no area, stored as they are.
    QStringList FaultyRings;
};
// The message at the end: empty unless some ring was faulty.
QString Summary(const Result& result);
Result Save(TDM1& dm1, DbConnection& connection, const QVector<QVector<Run>>& parcels, const QString& address,
            GreedGauges& gauges);

// What a reader makes of a file's bytes: lists of runs, one parcel each.
// progress gets the offset reached and returns false to stop, which the
// reader reports through stopped.
using Reader = std::function<QVector<QVector<Run>>(
    const QByteArray& text, const std::function<bool(qint64)>& progress, bool* stopped)>;
// The bytes of an open file, read whole into one buffer. A fresh page of
// memory costs a fault at its first touch: on Linux the buffer of a large
// file is asked for in huge pages, a fault per 2 MB instead of per 4 KB.
QByteArray ReadWhole(QFile& file);

// Reads the file whole, the gauges showing the offset reached, and stores
// what read makes of it by Save with the path as the address; the file's
// bytes are let go before the runs are stored. Throws
// VlmError for a missing or unreadable file and, with noPoints, for a file
// that gives no run; what read throws stores nothing.
Result ImportFile(TDM1& dm1, DbConnection& connection, const QString& path, GreedGauges& gauges,
                  const Reader& read, const QString& noPoints);

} // namespace ImportedRun
