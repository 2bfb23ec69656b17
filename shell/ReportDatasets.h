#pragma once
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class Dataset;
class ReportDataSource;

// The data modules' datasets as report templates reach them by name: a
// module part "dm1.", "dm2." or "dm3." and the dataset's name, compared
// without regard to case ("dm1.TbUser"). A name without a module part, or
// with another one, finds nothing. These serve the dataset functions of the
// report function library (frVlmLib.h).
namespace ReportDatasets {

// The dataset of such a name; null for any other name.
Dataset* FindDatasetByName(const QString& name);

// Runs a template's own query in the working module's query "dm1.QuerySQL"
// (which templates then print): closes it, switches its filter off and
// opens it on the text. Only one SELECT is accepted, and it runs on a
// read-only connection (a read-only transaction), so templates cannot
// change data; anything else throws VlmError with the database-error text.
// The query may run for QueryTimeLimitSeconds() at most: the limit ends it
// with VlmError saying so. Whether the query is open afterwards; false when
// there is no such query.
bool RunReportQuery(const QString& sql);

// The registry value under the product key that holds that limit.
inline const QString kQueryTimeLimitName = QStringLiteral("ReportQueryTimeout");
// Its seconds; 60 when it is missing or not a whole number above 0.
int QueryTimeLimitSeconds();

// Sets the dataset's filter (the filter syntax of DatasetFilter, applied to
// the rows already read, never sent to the server); an empty (blank) text
// switches filtering off. A text the filter parser rejects throws VlmError
// and leaves the dataset as it was. Only tables and queries of the working
// database are filtered: datasets of the connection module's own connection
// (dm2.TbArea, dm1.QbObject, ...), datasets registered as not filterable
// and report datasets (dm1.frQuerySQL) are left alone. Always false.
bool FilterDatasetByName(const QString& name, const QString& filter);

// The dataset's record count; 0 when no dataset has that name.
int RecordCountByName(const QString& name);

// Actions of MoveDatasetByName.
enum MoveAction { MoveNext = 1, MovePrior = 2, TestEof = 3, TestBof = 4 };
// Next and prior give false; the tests whether the dataset is past its
// last (before its first) record. False when no dataset has that name.
bool MoveDatasetByName(const QString& name, int action);

// Moves to the first record whose field equals the value, texts compared
// without regard to case; whether one was found. An unknown field throws
// VlmError. False when no dataset has that name.
bool LocateInDatasetByName(const QString& name, const QString& field, const QVariant& value);

// One vertex of a boundary contour in its order: its number, northing,
// easting and the stored length of the side arriving at it (LenLine).
struct SideVertex {
    double Number = 0;
    double X = 0;
    double Y = 0;
    std::optional<double> LenLine;
};

// The length of the side that starts at vertex `at`, in metres to 2
// decimals: the next vertex's LenLine, or the distance to it while that is
// empty; the last vertex of an open ring has the closing side back to the
// ring's first vertex. A ring closes where a vertex repeats the number of
// its first one; such a closing vertex, and a ring of one vertex, start no
// side (nullopt).
std::optional<double> SideLength(const std::vector<SideVertex>& vertices, int at);

// SideLength of the current record of a vertex dataset (fields Number, X,
// Y, LenLine); null when it starts no side, when it has no such fields or
// no current record, and when no dataset has that name. On the closing row
// that a printed catalogue adds (ReportSource) it is null too.
QVariant SideLengthByName(const QString& name);

// The report data source of a name, for ReportEngine::setDataSourceResolver:
// the registered dataset (ReportDatasetSource::fromRegistry), except that
// the boundary points of the current parcel ("dm1.TbPoint") print as a
// catalogue reads, ring by ring: a side's length (LenLine, the side arriving
// at the row's point) stands on the row of the point it reaches, so a
// ring's first row shows none; and a polygon parcel's ring typed open, which
// the recalculation closes back to its first point, gets that point's row
// again after its last, with the closing side's length. The stored rows are
// not touched.
std::shared_ptr<ReportDataSource> ReportSource(const QString& name);

} // namespace ReportDatasets
