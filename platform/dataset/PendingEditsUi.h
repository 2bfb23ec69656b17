#pragma once
#include <QList>

class Dataset;
class QWidget;

// The window side of PendingEdits: the datasets a window edits through its
// bound edits and grids.
namespace PendingEdits {

// Writes what the window's bound edits still hold into their fields, as
// leaving each box would.
void commitTyping(QWidget* window);
// The datasets of the window's bound edits and grids, each once.
QList<Dataset*> boundDatasets(QWidget* window);
// What a closing window does: the typing committed, then its records
// settled (PendingEdits::settle). True when it may close.
bool settleWindow(QWidget* window);

} // namespace PendingEdits
