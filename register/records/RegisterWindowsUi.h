#pragma once
#include "forms/CardKitUi.h"

namespace RegisterWindows {
// The cards and lists by name ("NewDecision", "ListDecision",
// "SeekDecision", "ListEvent"), each created on first use and kept.
Forms::WindowRegistry& windows();
inline QDialog* window(const QString& name) {
    return windows().window(name);
}
inline QDialog* existing(const QString& name) {
    return windows().existing(name);
}
// Writes mode into its Hint (unless mode is null), runs its show steps,
// shows it modally; its Hint afterwards.
QString exec(const QString& name, const QString& mode);
// Destroys every window (end of a run, tests).
void reset();
} // namespace RegisterWindows
