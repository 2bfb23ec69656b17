// The calculation table StringGrid1 as rows of points: its end, its objects,
// its re-pack and the row maintenance of the vertex edits. Column 0 holds the
// row number and never moves.
#include "common/VlmFunctionsText.h"
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingEditRows.h"

using namespace VlmTypes;

namespace {
using Row = std::array<QString, EditorHost::GridColumns>;

// Column 6 holds X, and it alone decides: a row with an empty X separates objects even if its
// other cells have text.
bool filled(const Row& row) {
    return !row[6].isEmpty();
}

void clearRow(Row& row) {
    for (int col = 1; col < EditorHost::GridColumns; ++col)
        row[size_t(col)].clear();
}

void copyRow(Row& to, const Row& from) {
    for (int col = 1; col < EditorHost::GridColumns; ++col)
        to[size_t(col)] = from[size_t(col)];
}

double cellValue(const QString& text, const Precision::PrecisionSettings& settings) {
    return Precision::RoundByPrecision(double(VlmFunctions::StrToFloatLenient(text, 0)),
                                       Precision::Coordinates, 0, settings);
}
} // namespace

// Finds the last filled row by scanning until five empty rows in a row or the end of the grid,
// then taking those empties off again. With rows 2 to 4 filled the scan stops at i = 10 with 5
// empties, giving 10 - 5 - 1 = 4. An empty table gives 0, and rows beyond a gap of five are not
// seen.
int DrawingDocument::LastCalcRow() const {
    const auto& grid = Host.StringGrid1;
    int empties = 0;
    int i = 1;
    while (i < int(grid.size()) && empties < 5) {
        empties = filled(grid[size_t(i)]) ? 0 : empties + 1;
        ++i;
    }
    return i - empties - 1;
}

// Each unbroken run of filled rows from row 2 on becomes one object. A run is finished, that is
// closed and measured, when the next one begins; the last run is finished only if Close is set,
// and otherwise stays open with no measures.
void DrawingDocument::CalcTableToObjects(bool Close, TArrObjects& Objects) const {
    const Precision::PrecisionSettings precision = Geometry::Db::RecalcSettingsFromSettings().Precision;
    Objects = TArrObjects();
    auto finish = [](TArrPoly& o) {
        // Copied by value, since the append below may move the points in memory. An object gets
        // its first point right after it is created, so the list is never empty here.
        const TArrPoint first = o.Points.first();
        const TArrPoint& last = o.Points.last();
        if (last.X != first.X || last.Y != first.Y) {
            TArrPoint copy = first;
            // The closing point continues the numbering: after 4 points it becomes number 5.
            copy.SortNumber = copy.Number = double(o.Points.size() + 1);
            o.Points.append(copy);
        }
        TPolyMeasures m;
        CalcPolyMeasures(o, true, m);
        o.Area = m.Area;
        o.Perimeter = m.Perimeter;
        o.Max = m.Max;
        o.Min = m.Min;
        o.Center = m.Center;
    };
    bool inRun = false;
    const auto& grid = Host.StringGrid1;
    for (size_t r = 2; r < grid.size(); ++r) {
        const Row& row = grid[r];
        if (!filled(row)) {
            inRun = false;
            continue;
        }
        if (!inRun) {
            if (!Objects.Items.isEmpty())
                finish(Objects.Items.last());
            TArrPoly o;
            o.Name = QString::number(Objects.Items.size() + 1);
            o.LayerKind = LayerCalcTable;
            o.ObjectKind = ObjectPolygon;
            Objects.Items.append(o);
            inRun = true;
        }
        TArrPoly& o = Objects.Items.last();
        TArrPoint p;
        p.SortNumber = p.Number = double(o.Points.size() + 1);
        p.X = cellValue(row[6], precision);
        p.Y = cellValue(row[7], precision);
        p.H = cellValue(row[8], precision);
        p.Name = row[12].trimmed().left(255);
        o.Points.append(p);
    }
    if (Close && !Objects.Items.isEmpty())
        finish(Objects.Items.last());
}

void DrawingDocument::FillCalcTable() {
    const Precision::PrecisionSettings precision = Geometry::Db::RecalcSettingsFromSettings().Precision;
    TArrObjects objects;
    // The rows have to be read into objects before the grid is cleared below. False leaves the
    // last run as the user has it, without a closing point.
    CalcTableToObjects(false, objects);
    auto& grid = Host.StringGrid1;
    for (size_t r = 1; r < grid.size(); ++r)
        clearRow(grid[r]);
    size_t r = 2;
    for (const TArrPoly& o : objects.Items) {
        for (const TArrPoint& p : o.Points) {
            // Closing points added to earlier runs can make the content longer than it was, so
            // writing stops at the end of the grid.
            if (r >= grid.size())
                return;
            Row& row = grid[r];
            row[6] = DrawingEditRows::cellText(p.X, precision);
            row[7] = DrawingEditRows::cellText(p.Y, precision);
            row[8] = DrawingEditRows::cellText(p.H, precision);
            // Columns 9 to 11 repeat X, Y and H of the row above: row 3 shows the point of row 2.
            // The first row of a run gets empty cells from the blank row before it.
            for (size_t col = 9; col <= 11; ++col)
                row[col] = grid[r - 1][col - 3];
            ++r;
        }
        // Leaves one blank row between objects, without which the next reading would join them
        // into one.
        ++r;
    }
}

void DrawingDocument::InsertCalcRow(int Row, bool Before, double X, double Y, double Z) {
    auto& grid = Host.StringGrid1;
    const int rows = int(grid.size());
    if (Row < 2 || Row >= rows)
        return;
    // Runs from the bottom up so that no row is overwritten before it has been copied; the content
    // of the last row drops out.
    for (int r = rows - 1; r > Row; --r)
        copyRow(grid[size_t(r)], grid[size_t(r - 1)]);
    // After the shift, Row and Row + 1 hold the same content, so either can take the new point.
    // For Row 5, Before overwrites row 5 and the old point stays in row 6; otherwise it stays in
    // row 5.
    const int target = Before ? Row : Row + 1;
    if (target >= rows)
        return;
    const Precision::PrecisionSettings precision = Geometry::Db::RecalcSettingsFromSettings().Precision;
    auto& row = grid[size_t(target)];
    // The new point takes nothing of the row it was copied over.
    clearRow(row);
    row[6] = DrawingEditRows::cellText(X, precision);
    row[7] = DrawingEditRows::cellText(Y, precision);
    row[8] = DrawingEditRows::cellText(Z, precision);
    row[9] = row[6];
    row[10] = row[7];
    row[11] = row[8];
}

void DrawingDocument::DeleteCalcRows(int FromRow, int Count) {
    auto& grid = Host.StringGrid1;
    const int rows = int(grid.size());
    if (rows <= 1 || Count <= 0)
        return;
    // Moves rows up from the top down, so each source is still unchanged when read. With 10 rows,
    // FromRow 4 and Count 2, rows 4 to 7 take rows 6 to 9, and rows 8 and 9 are cleared. A FromRow
    // below 2 counts as 2.
    for (int r = std::max(FromRow, 2); r < rows; ++r) {
        if (r + Count < rows)
            copyRow(grid[size_t(r)], grid[size_t(r + Count)]);
        else
            clearRow(grid[size_t(r)]);
    }
}
