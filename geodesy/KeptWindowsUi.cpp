/*
 * Remembers windows as guarded pointers, so one already deleted elsewhere reads as null, and
 * empties the shared list before deleting what is left.
 */
#include "geodesy/KeptWindowsUi.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace KeptWindows {
namespace {
QList<QPointer<QWidget>>& kept() {
    static QList<QPointer<QWidget>> windows;
    return windows;
}
} // namespace

void Keep(QWidget* window) {
    kept().append(window);
}

void Reset() {
    const QList<QPointer<QWidget>> windows = std::exchange(kept(), {});
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
}
} // namespace KeptWindows
