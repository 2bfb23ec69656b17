#pragma once

class QWidget;

// The coordinate and construction windows are created on first use and kept
// for the program's run. They read the data modules' datasets, so they go
// when the program frees those modules: the next start makes them anew.
namespace KeptWindows {
// Remembers a window kept for the run.
void Keep(QWidget* window);
// Deletes every kept window that still exists.
void Reset();
} // namespace KeptWindows
