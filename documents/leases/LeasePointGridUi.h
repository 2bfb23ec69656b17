#pragma once
#include <vector>

class QTableView;

// What both lease point grids (the register's and the contract card's) do
// alike: several rows selectable, the mark and letter columns read-only,
// and the clipboard keys (copy, cut, paste of the points as text).
namespace LeasePointGrid {
void Attach(QTableView* grid);
// The keys of the selected rows, in the order they were selected.
std::vector<int> SelectedKeys(QTableView* grid);
} // namespace LeasePointGrid
