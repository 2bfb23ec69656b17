/*
 * Keeps cursors in one table shared by the whole program, looked up by number. Installing under a
 * number already taken replaces the old cursor, and a lookup that finds nothing gives the arrow.
 */
#include "common/ScreenCursors.h"

#include <QHash>
#include <QPixmap>

namespace {
QHash<int, QCursor>& table() {
    // Built at the first call, so a cursor can be installed before other static objects exist.
    static QHash<int, QCursor> t;
    return t;
}
} // namespace

namespace ScreenCursors {
void install(int number, const QCursor& cursor) {
    table().insert(number, cursor);
}
bool has(int number) {
    return table().contains(number);
}
QCursor cursor(int number) {
    return table().value(number, QCursor(Qt::ArrowCursor));
}
QCursor toolCursor(int number) {
    switch (number) {
    case -6:
        return Qt::SizeBDiagCursor;
    case -7:
        return Qt::SizeVerCursor;
    case -8:
        return Qt::SizeFDiagCursor;
    case -9:
        return Qt::SizeHorCursor;
    case -21:
        return Qt::PointingHandCursor;
    case -22:
        return Qt::SizeAllCursor;
    default:
        return number > 0 ? cursor(number) : QCursor(Qt::ArrowCursor);
    }
}
void clear() {
    table().clear();
}

bool loadFile(int number, const QString& fileName) {
    const QPixmap pic(fileName);
    if (pic.isNull())
        return false;
    // A picture of 32 by 24 pixels gets its hot spot at 16, 12.
    install(number, QCursor(pic, pic.width() / 2, pic.height() / 2));
    return true;
}
} // namespace ScreenCursors
