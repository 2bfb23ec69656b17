#pragma once
// A grid cell being typed in, written into its row as leaving the cell does.

class QWidget;

namespace CellEditor {
// When the focus is in the editor of a cell of a grid within `within` (or of
// `within` itself), what was typed is written into the cell's row through
// the grid's delegate, as leaving the cell does; with `close` the editor is
// then closed. False when no cell of such a grid is being typed in.
bool CommitFocused(QWidget* within, bool close);
} // namespace CellEditor
