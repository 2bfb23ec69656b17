/*
 * Loads numbered bitmaps on demand, keeps them in memory, and turns fill codes into brushes that
 * use them.
 */
#include "drawing/MapImageList.h"

#include "platform/picture/PictureTypes.h"
#include "platform/system/AppPaths.h"

#include <QHash>

namespace MapImageList {

QImage Image(int index) {
    static QHash<int, QImage> images;
    const auto it = images.constFind(index);
    if (it != images.constEnd())
        return *it;
    QImage image;
    if (index >= 0)
        image.load(AppPaths::locate(QStringLiteral("MapImageList/%1.png").arg(index)));
    // A failed load is stored as a null image too, so a missing file is tried only once; one added
    // later is not seen until the program restarts.
    images.insert(index, image);
    return image;
}

QImage FillBitmap(int code) {
    switch (code) {
    case 8:
        return Image(13);
    case 9:
        return Image(12);
    case 10:
    case 11:
    case 12:
    case 13:
        return Image(code + 4);
    default:
        return QImage();
    }
}

void SetFill(CanvasBrush& brush, int code) {
    if (code >= 0 && code <= Gdi::BS_DIAGCROSS) {
        brush.style = code;
        // Drops the bitmap a reused brush may still hold from an earlier code.
        brush.pattern = QImage();
        return;
    }
    brush.pattern = FillBitmap(code);
    brush.style = brush.pattern.isNull() ? Gdi::BS_CLEAR : Gdi::BS_PATTERN;
}

} // namespace MapImageList
