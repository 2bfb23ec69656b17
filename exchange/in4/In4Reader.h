#pragma once
#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>

// Reading a cadastral exchange file (IN4) into a model, without the
// database: the lines cut into coded pieces, the values each block keeps and
// the point groups with the block they follow. The values the parcel record
// converts strictly are converted here, so a bad value refuses the file with
// its name, line and code before anything is written.
namespace In4 {

// Block kinds of the openers "BL,", "SR," (or "ST,"), "CL," and "NB,".
enum BlockKind { NoBlock = 0, BlockBL = 1, BlockSR = 2, BlockCL = 3, BlockNB = 4 };

// A line longer than this, or a point group with more points, refuses the file.
inline constexpr qsizetype kMaxLineBytes = 16 * 1024 * 1024;
inline constexpr int kMaxGroupPoints = 1000000;

struct Piece {
    QString Name, Value;
};

// The line's pieces: cut at commas outside double quotes, each split at its
// first "=" into name and value, values cleaned (CleanValue). An unfinished
// quoted rest is dropped and reported through unbalanced.
QList<Piece> CutLine(const QString& line, bool* unbalanced = nullptr);
// A value as read: a quoted one loses its quotes (an escaped quote \" stays
// as a quote) and keeps its dots; in an unquoted one every "." becomes ",".
// Trimmed.
QString CleanValue(const QString& value);
// The empty marker: the value, or an item of it between "," and "|", that
// is "-" after trimming becomes empty; hyphens inside words stay.
QString BlankEmptyMarkers(const QString& value);
// The opener's kind of a line (from the first column, case-sensitive).
BlockKind OpenerKind(const QString& line);

struct Value {
    QString Text;
    int Line = 0; // 1-based line of the piece; 0 when the code was not given
};
// The kept codes of one block, by code.
using ValueTable = QHash<QString, Value>;
// The codes a block of that kind keeps.
const QStringList& KeptCodes(BlockKind kind);

// A point line's columns the storing steps use: the point's name and its
// coordinates and height, each converted strictly where the line gives it
// (N, MX, MY and MH are read and not kept).
struct PointRow {
    QString NP;
    double X = 0, Y = 0, H = 0;
    bool HasX = false, HasY = false, HasH = false;
    int Line = 0;
};

// The point rows of a group, held compactly: the numbers of each row in
// blocks that never move (no copy of the whole list while it grows) and the
// names in one text. A row is a PointRow again when it is read.
class PointRows {
public:
    PointRows() = default;
    PointRows(const QList<PointRow>& rows);
    PointRows(std::initializer_list<PointRow> rows);

    qsizetype size() const { return qsizetype(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    PointRow at(qsizetype i) const;
    PointRow operator[](qsizetype i) const { return at(i); }
    PointRow first() const { return at(0); }
    PointRow last() const { return at(size() - 1); }
    void append(const PointRow& row);
    // Whether a row gives a height.
    bool AnyHeight() const;

private:
    struct Packed {
        double X, Y, H;
        qsizetype NameEnd; // in m_names
        int Line;
        quint8 Given; // 1 X, 2 Y, 4 H
    };
    std::deque<Packed> m_rows;
    QString m_names;
};

// A vertex as a point group stores it.
struct RingVertex {
    QString Name;            // empty: none
    double Number = 0;       // NP read leniently, or one past the vertex before
    double X = 0, Y = 0;     // as the row gives them, 0 when it gives none
    std::optional<double> Z; // only when H is given
};

// The vertices the rows store, one at a time: up to the first row without X
// and Y; every ring closed by a vertex equal in number, X and Y to its first
// one, and a ring left open at the end closed by a copy of its first vertex
// (unless the last vertex already lies on it). Numbers of unnamed vertices
// follow baseNumber, the number of the vertex the rows are appended after.
class RingWalk {
public:
    explicit RingWalk(const PointRows& rows, double baseNumber = 0);
    // The next vertex; false after the last.
    bool Next(RingVertex& v);
    // Whether the rows leave their last ring open (the walk then adds its
    // closing copy).
    static bool LeftOpen(const PointRows& rows);
    // Whether the rows, up to their first row without X and Y, leave a ring
    // open with fewer than three distinct places.
    static bool CutShort(const PointRows& rows);
    // Whether the number a point name is read as can be counted on by the
    // unnamed vertices after it (finite, below 2^53 in size).
    static bool NameNumberFits(const QString& name);

private:
    const PointRows& m_rows;
    qsizetype m_at = 0;
    double m_number = 0;
    std::optional<RingVertex> m_start; // the open ring's first vertex
    std::optional<RingVertex> m_last;
    bool m_done = false;
};

// The parcel's values of an SR group, converted.
struct ParcelValues {
    QString DS, SD;
    QString SC; // a five-character number widened to "0" + 2 + "0" + 3
    QString IKN;
    int AreaType = 0; // 1 when SZ contains "га"
    std::optional<int> CoordSystem;
    std::optional<QString> CoordParam;
    std::optional<int> CoordHeight; // 0 without HS; none when HS holds no number
    std::optional<int> CoordDefinition;
    std::optional<double> Area; // square metres
    std::optional<double> Perimetr;
    QString AD; // the address list as read
    struct Valuation {
        bool Normative = true; // "Н"; false: expert "Е"
        std::optional<QDate> Date;
        std::optional<double> Cost;
    };
    std::optional<Valuation> TM;
};

// A group of point lines with the block kind current when it ended and the
// value tables as they were then.
struct PointGroup {
    BlockKind Kind = NoBlock;
    int FirstLine = 0, LastLine = 0;
    ValueTable BL, SR, CL, NB;
    PointRows Points;
    std::optional<ParcelValues> Parcel; // SR groups only
    // A row of the group gives a coordinate or height that is no number or a
    // point name whose number is too large, a row without X and Y cuts a
    // ring (rows with coordinates follow it, or the ring it ends has fewer
    // than three places), or the file ends in the middle of the group's
    // list: reported in the findings; the parcel the group belongs to is not
    // stored.
    bool Faulty = false;
    // NB groups with a description and two rows or more: X and Y of the
    // first two rows (the letter's place and the boundary point), converted
    // strictly.
    struct ArrowPlace {
        double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    };
    std::optional<ArrowPlace> Arrow;
};

// Something the check and the import report without refusing the file: a
// value cut to its column's width or not read as a number (and not stored).
struct Finding {
    int Line = 0;
    QString Text;
    QString Code; // the code whose value is meant, when one is
};

struct In4File {
    QString Path;
    QList<PointGroup> Groups;
    QList<Finding> Findings;
    QString CoordSystem; // CS of the last BL block, as read
    int ParcelCount() const;
};

// Progress while reading: bytes consumed and the file's size.
using ReadProgress = std::function<void(qint64 done, qint64 total)>;

// The file's Windows-1251 bytes, lines ended by CR LF, LF or CR. Throws
// VlmError naming the file (and the line and code where one is at fault).
// The coordinates and heights of the point lines are converted strictly: a
// value that is no number (NaN, an infinity, an exponent form, a number
// beyond the double range) and a file that ends in the middle of a point
// list (its last point line ends with a
// comma, or the file ends without a line break in a ring left open) are
// findings "Строка N, код X: ..." that mark the group Faulty.
In4File ReadIn4Bytes(const QByteArray& bytes, const QString& path, const ReadProgress& progress = {});
// The same for a file on disk, read a chunk at a time (its lines are never
// held whole); an unreadable file throws VlmError.
In4File ReadIn4File(const QString& path, const ReadProgress& progress = {});

// The parcel's values from the BL and SR tables (strict conversions). A
// number whose text is more than a number (the "NaN", the "1e2" or the "12 м"
// that the lenient reading would take as 0, 12 or 12) is left out and
// reported in findings.
ParcelValues ParcelFromTables(const ValueTable& bl, const ValueTable& sr, const QString& path,
                              QList<Finding>* findings = nullptr);

// The address list of a parcel taken apart: the whole address, house,
// building, flat and the street text (empty where the list has none).
struct AddressParts {
    QString Address, House, GrpHouse, Flat, Street;
};
AddressParts DecomposeAddress(const QString& ad);

// A street type of the directory (in its order).
struct StreetType {
    int Id = 0;
    QString Name, NameSmall;
};
// The street's name without its type, and the type found (0: none, and then
// no name either).
struct StrippedStreet {
    QString Name;
    int TypeId = 0;
};
StrippedStreet StripStreetType(const QString& text, const QList<StreetType>& types);

} // namespace In4
