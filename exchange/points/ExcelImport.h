#pragma once
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <optional>

class TDM1;

// Vertex rows of a worksheet: one vertex per row from row 1 down to the
// first row whose first cell is empty; columns 1 to 6 are the number, the
// letter, X, Y, Z and the surveyed distance to the previous point.
namespace ExcelImport {

struct VertexRow {
    int Row = 0; // 1-based row of the sheet
    double Number = 0;
    QString Litera;
    double X = 0;
    double Y = 0;
    double Z = 0;
    double OldLine = 0;
};

// The rows of a sheet, held without a copy as they grow.
using VertexRows = std::deque<VertexRow>;

// A cell of the sheet by 1-based row and column: a number cell as its
// value, a text cell as its text, an empty cell as an invalid value.
using CellSource = std::function<QVariant(int row, int column)>;
// Told the 1-based row being read.
using RowProgress = std::function<void(int row)>;

// Every row read and checked before any is stored: a cell of columns 1, 3,
// 4, 5 or 6 that holds no number (an empty one included) throws VlmError
// naming its row and column. A number cell is taken as its value; a text
// cell is read as a number with "," (or ".") as separator.
VertexRows ReadVertexRows(const CellSource& cell, const RowProgress& progress = {});
// The row of a sheet by its cells from column 1 on, checked as above; none
// when its first cell is empty.
std::optional<VertexRow> ReadVertexRow(int row, const std::function<QVariant(int column)>& cell);

// Appends the rows to the current contour of the current parcel (TbPoint),
// after the vertex the table stands on, in one transaction, written a chunk
// at a time; each keeps its number from column 1. Contour values are not
// recalculated. Returns the vertices stored.
int StoreVertices(TDM1& dm1, const VertexRows& rows);

// The vertex rows of the named sheet (exact name) of a workbook file
// (".xls" or ".xlsx"), read and checked whole (the sheet itself is not held:
// only its rows' values), then stored as above. Needs the right to edit
// geometry and a current parcel; a file or sheet that cannot be read throws
// VlmError naming it, and nothing is stored.
int ImportVertexSheet(TDM1& dm1, const QString& path, const QString& sheet, const RowProgress& progress = {});

} // namespace ExcelImport
