#pragma once
#include "data/Data1.h"
#include "exchange/points/PointPane.h"

#include <QList>
#include <QString>
#include <QVariantHash>
#include <QVector>

class Dataset;
class DbConnection;
class GreedGauges;

// The import pane's lines written into the current parcel: as vertices of
// its current contour, plan contour, soil group or restriction, or as a new
// annotation of the cosmetic layer. Every line from the start line is read
// and the offset fields checked before anything is written; then all rows
// go in one transaction, read again and written a chunk at a time.
namespace PointSave {

enum class Target {
    Parcel,      // N8
    Plan,        // N26
    Agro,        // N23
    Restriction, // N40
    Note,        // N38
};
// The question each command asks first (OK and Cancel).
QString Question(Target target);

// One pane line read: its index in the pane, the place with the window's
// offsets (the vertex commands) and the fifth word.
struct Line {
    int Index = 0;
    long double X = 0, Y = 0, H = 0;
    QString Name;
};
// The lines from the start line on; blank lines are passed over. The
// start line and both offset fields must be integers (VlmError naming the
// field); a line that cannot be read throws VlmError "Строка N: …" (N from
// 1).
QVector<Line> ParseLines(const PointPane& pane, bool withOffsets, GreedGauges* gauges = nullptr);

// The sort number and number the new vertices follow.
struct Base {
    double Sort = 0, Number = 0;
};
// From the table's last row and the row before it (the larger number: a
// closed ring's last row repeats the first number), or, for the other two
// orders, the current row; 0 and 0 for an empty table.
Base BaseOf(Dataset* points, PointPane::SaveOrder order);
// The vertex row of a line: after the last row, numbers base + i + 1 by
// the line's index i; between, base × 10 + i sharing the base sort number;
// after the current row, no numbers (the table's own).
TDM1::VertexValues VertexRow(const Line& line, PointPane::SaveOrder order, const Base& base, bool withName);

struct Result {
    int Points = 0;
    bool Stopped = false; // stopped on the gauges: nothing written
};
// Runs a save command after its question. Needs the right to edit
// geometry; a restriction save needs a current restriction.
Result Save(TDM1& dm1, DbConnection& connection, const PointPane& pane, Target target, GreedGauges& gauges);

} // namespace PointSave
