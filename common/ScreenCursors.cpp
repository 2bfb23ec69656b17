#include "common/ScreenCursors.h"

#include <QHash>
#include <QPixmap>

namespace {
QHash<int, QCursor>& table() {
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
void clear() {
    table().clear();
}

bool loadFile(int number, const QString& fileName) {
    const QPixmap pic(fileName);
    if (pic.isNull())
        return false;
    install(number, QCursor(pic, pic.width() / 2, pic.height() / 2));
    return true;
}
} // namespace ScreenCursors
