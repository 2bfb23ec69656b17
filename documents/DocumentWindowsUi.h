#pragma once
#include "forms/FormWindowsUi.h"

#include <QString>

// The documents' cards and lists by name ("NewGosakt", ...), each created on
// first use and kept, and the register windows the main frame creates.
namespace DocumentWindows {
Forms::WindowRegistry& windows();
inline QDialog* window(const QString& name) {
    return windows().window(name);
}
// Writes mode into its Hint (unless mode is null), runs its show steps,
// shows it modally; its Hint afterwards ("Cancel" for a window this build
// does not have).
QString exec(const QString& name, const QString& mode);
// The frame's window factories and the parcel register's document cards.
void install();
// Destroys every window and drops the connections (end of a run, tests).
void reset();
} // namespace DocumentWindows
