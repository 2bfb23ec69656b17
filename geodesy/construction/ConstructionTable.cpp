/*
 * Gives the construction windows guarded access to the editor's calculation table. Clear and Draw
 * prefer the link's own callback and fall back on the host; with neither they do nothing.
 */
#include "geodesy/construction/ConstructionTable.h"

#include "drawing/EditorHost.h"
#include "geodesy/transform/CoordinateCommands.h"

namespace ConstructionTable {
namespace {
// Row 0 is refused as well: a grid of 5 rows accepts rows 1 to 4.
bool inside(const Link& link, int row, int col) {
    return link.Host && row >= 1 && row < int(link.Host->StringGrid1.size()) && col >= 0 &&
           col < EditorHost::GridColumns;
}
} // namespace

void Clear(const Link& link) {
    if (link.Clear)
        link.Clear();
    else if (link.Host)
        CoordinateCommands::ClearCalcTable(*link.Host);
}

void Draw(const Link& link) {
    if (link.Draw)
        link.Draw();
    else if (link.Host)
        link.Host->Table->RedrawTableOverlay();
}

QString Cell(const Link& link, int row, int col) {
    return inside(link, row, col) ? link.Host->StringGrid1[size_t(row)][size_t(col)] : QString();
}

void SetCell(const Link& link, int row, int col, const QString& text) {
    if (inside(link, row, col))
        link.Host->StringGrid1[size_t(row)][size_t(col)] = text;
}

// The row advances even when SetCell drops a point outside the grid, so later points keep their
// places. Two points from row 2 fill rows 2 and 3.
void PutPoints(const Link& link, int row, const QVector<BaseFitting::Point3>& points,
               const std::function<QString(double)>& text) {
    for (const BaseFitting::Point3& p : points) {
        SetCell(link, row, 6, text(p.X));
        SetCell(link, row, 7, text(p.Y));
        SetCell(link, row, 8, text(p.Z));
        ++row;
    }
}
} // namespace ConstructionTable
