#pragma once
#include <QByteArray>
#include <QDate>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DbaseReader;
class GreedGauges;
class TDM1;
class TDM2;
class DbConnection;

// The register of the Місто program: dBASE attribute tables in
// "Data\Attrib" and parcel geometry in "Data\New_metr", one object file
// (60-byte records) and one vertex file (8-byte pairs) per pass.
namespace Misto {

// The marker value of a vertex pair (hexadecimal 80000001).
constexpr qint32 kMarker = -2147483647;
constexpr int kObjectRecordSize = 60;
constexpr int kPairSize = 8;

// One record of an object file; coordinates in centimetres.
struct ObjectRecord {
    qint32 MinY = 0, MinX = 0, MaxY = 0, MaxX = 0;
    qint32 FirstVertex = 0; // index of the first pair in the vertex file
};

// The object record of index `index` (0-based) of the file; none when the
// file holds no whole record there.
std::optional<ObjectRecord> ReadObjectRecord(QIODevice& objects, qint64 index);

// How a contour's walk ended.
enum class ContourEnd {
    EndMarker,    // the (M, M) pair
    Cycle,        // a jump to a pair already read
    HalfMarker,   // a pair (y, M)
    PastEnd,      // the vertex file ended first
    NoVertexFile, // there is no vertex file
};

struct ContourVertex {
    qint32 Y = 0, X = 0; // centimetres, as in the file
    // The index (in the contour's vertex list) of the first vertex of the
    // ring this vertex closes; -1 when it closes none.
    int Closes = -1;
};

struct Contour {
    std::vector<ContourVertex> Vertices;
    ContourEnd End = ContourEnd::EndMarker;
};

// Walks the vertex pairs from the record's first index: a pair (M, k)
// continues at |k|, (M, M) ends the contour. A ring is closed by a repeat of
// its first pair. `vertices` is null when the vertex file is missing. Never
// reads a pair twice, so a hostile file ends its walk.
Contour WalkContour(const ObjectRecord& record, QIODevice* vertices);

// The columns read from each table, by table file name ("A1.DBF" ...).
struct TableColumns {
    const char* Table;
    std::vector<const char*> Columns;
};
const std::vector<TableColumns>& RequiredColumns();

// A date column's text: read when it holds at least 8 characters, the
// year repaired; an invalid date otherwise.
QDate DateOf(const QString& text);

// The number of an ownership decision: trimmed, runs of blanks made one,
// cut to 10 characters and trimmed again.
QString DecisionNumber(const QString& text);

// The parcel's address from settlement, street and house.
QString AddressOf(const QString& settlement, const QString& street, const QString& house);

// The sub-folder or file of `folder` by its parts, each found ignoring
// letter case; the path as built where one is missing.
QString FindPath(const QString& folder, const QStringList& parts);

// The settlement the import knows: its code and name, from "VLM.INI".
struct Place {
    QString Koatuu;
    QString Name;
};
Place PlaceFromSettings();
void SavePlace(const Place& place);

// The records of a pass to import: from First to Last (none: to the end).
struct Range {
    qint64 First = 1;
    std::optional<qint64> Last;
};
// "*" (blanks around ignored) is the end; other texts read leniently.
Range RangeOf(const QString& first, const QString& last);

struct Result {
    int Parcels = 0;
    int Contours = 0;
    // Contours whose walk ended otherwise than at (M, M), by how.
    int Cycles = 0, HalfMarkers = 0, PastEnd = 0, NoVertexFile = 0;
    bool Stopped = false;
    // The parcels (their numbers, else "запись N" of the object file) with a
    // ring that crosses itself or encloses no area, stored as they are.
    QStringList FaultyRings;
};
// The closing message: the contours cut short, by kind, and the parcels
// with faulty rings; empty when none.
QString Summary(const Result& result);

} // namespace Misto

// The open tables of a Місто folder: read through DbaseReader in code page
// 866 unless a table names another. Opening checks every table and every
// column the import reads; a missing one throws VlmError naming it and
// leaves nothing open.
class TDM9 {
public:
    TDM9();
    ~TDM9();
    TDM9(const TDM9&) = delete;
    TDM9& operator=(const TDM9&) = delete;

    // Folder is the "Data\Attrib" folder.
    void OpenMistoTables(const QString& folder);
    void CloseMistoTables();
    bool IsOpen() const;

    // The pass's table of parcel records ("A1.DBF", "A2.DBF").
    DbaseReader& TbObj(int pass);
    // The row of a table ("JU", "ST", "PU", "DC") whose column A matches the
    // key ignoring case; 0 when none.
    quint32 Find(const char* table, const QString& key) const;
    // A column's text of a record of a table, trailing blanks cut.
    QString Text(const char* table, quint32 record, const char* column);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

namespace Misto {
// Imports both passes from the program folder: pass 1 the legal entities'
// parcels, pass 2 the natural persons'. Each record is one transaction;
// `onRecord` is told the pass and record before it is imported, so a failed
// run can resume there. Esc (the gauges' stop) ends the run between records.
struct Run {
    QString Folder;
    Range Firms, People;
    Place Fixed;
    std::function<void(int pass, qint64 record)> OnRecord;
};
Result Import(TDM1& dm1, TDM2& dm2, TDM9& dm9, const Run& run, GreedGauges& gauges);
} // namespace Misto
