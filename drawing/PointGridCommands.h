#pragma once
#include "geometry/PointGrid.h"

#include <functional>
#include <vector>

class ParcelRecords;

// The point grid DBGrid4 of the drawing editor without the window: its keys
// and clipboard commands (the register's point-grid commands, so the same
// text crosses both windows), the duplication of a point by its number,
// closing the contour with the current point and moving the current point
// to the head of the ring. Each command that changes points recalculates
// the parcel.
class PointGridCommands {
public:
    explicit PointGridCommands(ParcelRecords& records);

    ParcelRecords& Records;

    // The keys of the selected rows, in their table order; the current row
    // alone when nothing else is selected.
    std::function<std::vector<int>()> RowsToCopy;

    // A key of the grid with Ctrl held (DBGrid4KeyDown); whether it was one
    // of the grid's commands.
    bool DBGrid4KeyDown(int key, bool ctrl);
    void nTableCopyClick();
    void nTableCutClick();
    void nTablePasteClick();
    void DBGrid4DblClick();
    void CloseWithCurrentPoint();
    void nPointToUpClick();
    // The current point's line (with its first adjacency's OpisDel as code)
    // appended to the point import window.
    void AddPointToImport();
};
