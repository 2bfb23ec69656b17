#pragma once
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

class CalcGeodeticData;
class Dataset;
class GreedGauges;
class TDM3;

// What the readers of geodetic files make of a file: a list of row
// operations on the current project's tables, made without a database. One
// applier runs them through the data module's datasets, so that the new
// rows get their defaults, their angle forms and the coordinates of the
// points they name.
namespace GeoFileRows {

enum class Table { Fixed, Station, Picket, Levelling, Move, Project };

struct Value {
    QString column;
    QVariant value; // a null variant clears the column
};
using Values = QVector<Value>;

struct Op {
    enum class Kind {
        // A new row with the data module's defaults, then the values.
        Append,
        // The last row this file posted into the table gets the values;
        // nothing when the file posted none there yet.
        EditLast,
        // The last row matching `match` (names trimmed, without regard to
        // case) gets the values; with none, a new row gets match and values.
        FindOrAppend,
        // As FindOrAppend, but a row is appended with `appendValues` instead.
        EditFoundOrAppend,
        // The last row matching `match` gets the values; none: nothing.
        FindEdit,
        // A new row only when the project has no row in the table yet.
        AppendIfEmpty,
        // The traverse, picket group or levelling line (Geomove of `moveType`)
        // numbered by the last posted row's Move, appended when missing.
        EnsureMoveOfLast,
    };
    Kind kind = Kind::Append;
    Table table = Table::Fixed;
    Values values;
    Values match;
    Values appendValues;
    int moveType = 0;
    // The file line (from 1) or record (from 1) that gave the operation, and
    // the bytes read up to its end.
    int line = 0;
    qint64 position = 0;
};

// A reader's answer. An error stops the file: nothing of it is stored. A
// notice is told after the operations are stored.
struct Parsed {
    QVector<Op> ops;
    QString error;
    QString notice;
    qint64 size = 0;
};

// The lines of a file without their line ends, each with its number (from
// 1) and the bytes read up to its end.
struct Line {
    QByteArray bytes;
    int number = 0;
    qint64 end = 0;
};
QVector<Line> Lines(const QByteArray& bytes);

// The reader's error at a line: the file, the line and the reason.
QString LineError(const QString& fileName, int line, const QString& reason);

// A field's number or whole number; 0 where the text holds none.
double Number(const QString& text);
int Integer(const QString& text);

// The decimal degrees and their degree, minute and second columns.
void AddAngle(Values& values, const QString& column, double degrees);

// Runs a file's operations on the current project in one transaction, with
// the recomputation held back until the end. False when the progress
// window's stop was asked for (nothing is then kept); a database error
// reaches the caller, nothing kept either.
class Applier {
public:
    Applier(TDM3& dm, CalcGeodeticData& calc) : m_dm(dm), m_calc(calc) {}
    bool Run(const Parsed& parsed, GreedGauges* gauges);
    // The module's rules look the project's points up afresh for every row
    // instead of in lists held for the file (slower; the rows come out the
    // same).
    void LookUpEachRow(bool each) { m_lookUpEachRow = each; }
    // Rows appended by the last run, per table.
    int Appended(Table table) const { return m_appended[int(table)]; }

private:
    struct Finder;
    void apply(const Op& op);
    void append(Table table, const Values& values, int moveType);
    void edit(Table table, const Values& values, int moveType);
    bool locateLast(Table table, const Values& match, int moveType);
    Finder& finder(Table table, const Values& match, int moveType);
    bool moveTo(Dataset& ds, Table table, const QVariant& key);
    void post(Table table);
    Dataset* dataset(Table table, int moveType) const;
    TDM3& m_dm;
    CalcGeodeticData& m_calc;
    QVariant m_lastKey[6];
    // The Move of the last row posted per table, and the numbers of the
    // traverses, picket groups and levelling lines the project has.
    int m_lastMove[6] = {0, 0, 0, 0, 0, 0};
    QSet<int> m_moves[3];
    int m_appended[6] = {0, 0, 0, 0, 0, 0};
    bool m_lookUpEachRow = false;
    // The rows the file's finds compare, read at the first find of a kind
    // and kept in step with the posts.
    std::vector<std::shared_ptr<Finder>> m_finders;
};

} // namespace GeoFileRows
