#pragma once
#include "common/PrecisionRounding.h"
#include "exchange/cad/ImportedRun.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>

class DbConnection;
class GreedGauges;
class TDM1;

// AutoCAD DXF: the marked parcels written as closed polylines with the
// drafting marks of a parcel plan, and the coordinates of the line and
// polyline entities of a DXF file read into runs of points.
namespace Dxf {

// The options of an export, as the export window keeps them.
struct DxfOptions {
    bool FlagExp = false;   // soil groups and plan contours too
    bool FlagLabel = false; // the marks below
    bool FlagScale = false; // sizes by EditScale, else by the parcel's extent
    QString EditScale = QStringLiteral("10000");
    bool FlagArea = false, FlagPerimetr = false, FlagArrow = false, FlagPoints = false;
    bool FlagNumbers = false, FlagNumbersIn = false; // numbers inside the ring, else outside
    bool FlagLength = false, FlagLengthPar = true;   // lengths along the segment, else level
};

// The one writer of an export's group-code pairs: each call appends its
// entity or section to out, Windows-1251, lines ended by CR LF; numbers by
// their shortest text with ".". X is the northing and Y the easting of the
// register: the file's x is Y.
class DxfWriter {
public:
    explicit DxfWriter(QByteArray& out) : m_out(out) {}
    void DxfWriteText(const QString& text, double angle, double height, double X, double Y, double z);
    void DxfWriteLine(double X1, double Y1, double z1, double X2, double Y2, double z2);
    void DxfWriteCircle(double X, double Y, double z, double radius);
    void DxfWriteTables(double centreX, double centreY, double viewHeight, double aspect);
    // One pair of lines as given.
    void pair(const char* code, const QByteArray& value);
    void pair(const char* code, double value);

private:
    QByteArray& m_out;
};

// The segments already labelled with their length in a run: true when the
// same two end points (exactly, in either order) were seen; otherwise
// remembers them and returns false.
class DxfSegments {
public:
    bool DxfSegmentSeen(double length, double X1, double Y1, double X2, double Y2);
    void clear() { m_seen.clear(); }

    struct Key {
        double a[4];
        bool operator==(const Key& o) const;
    };

private:
    QSet<Key> m_seen;
};

// The factor G that sizes the marks (10 / G the label offset, 8 / G the
// area text): 500 / scale with FlagScale (a scale text that is empty, no
// number or not above 0 counts as 500), else 500 / the larger extent of
// the parcel's box (0 counts as 1 m).
double ScaleFactor(const DxfOptions& options, double extentX, double extentY);
// The angle of a length label along a segment whose start has direction dcut.
double ParallelAngle(double dcut);

struct ExportResult {
    int Parcels = 0;
    bool Stopped = false;
};
// Writes the parcels of keys (in that order) into path: the entities, the
// view table when there was a contour point, and the end of file. Parcels,
// points and vectors are read in chunks of keys. A stop on the gauges or a
// failure leaves the previous file. Throws VlmError naming the file, or the
// parcel with a coordinate that is no finite number.
ExportResult ExportDxf(DbConnection& connection, const QList<int>& keys, const QString& path,
                       const DxfOptions& options, const Precision::PrecisionSettings& precision,
                       GreedGauges& gauges);

// Reads the group-code pairs of a DXF text: the points of its LINE,
// POLYLINE (VERTEX entities up to SEQEND), LWPOLYLINE, XLINE, MLINE and
// SPLINE entities of the ENTITIES section, each entity one run closed by
// repeating its first point. The runs gathered up to an ENDSEC or EOF make
// one list (one parcel); an empty list is left out. Throws VlmError naming
// the file and line for a code or number that cannot be read and for a file
// that ends with runs not followed by ENDSEC or EOF. progress as in
// MifMid::Read.
QVector<QVector<ImportedRun::Run>> Read(const QByteArray& text, const QString& name,
                                        const std::function<bool(qint64)>& progress = {},
                                        bool* stopped = nullptr);

// Reads the file and stores each list as a new parcel whose address is the
// path, all in one transaction. Throws VlmError for a missing file or one
// without points, and for what Read refuses; stores nothing then.
ImportedRun::Result ImportDxf(TDM1& dm1, DbConnection& connection, const QString& path, GreedGauges& gauges);

} // namespace Dxf
