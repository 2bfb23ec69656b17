// Bitmap brushes of the canvas: tiles of the brush's image in pixels of the
// reference resolution, laid from the device's origin.
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"

#include <gtest/gtest.h>

TEST(PictureCanvas, PatternBrushTilesItsImageFromTheOrigin) {
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.setPixelColor(0, 0, Qt::red);
    tile.setPixelColor(1, 0, Qt::blue);
    tile.setPixelColor(0, 1, Qt::blue);
    tile.setPixelColor(1, 1, Qt::red);
    VectorPicture pic(96);
    pic.setSize(2540, 2540); // 96 x 96 reference pixels
    Canvas c(pic);
    c.setMapMode(Gdi::MM_HIMETRIC);
    c.pen.style = Gdi::PS_NULL;
    c.brush = CanvasBrush{Qt::green, Gdi::BS_PATTERN, tile};
    // From 5 reference pixels right and down to the end.
    c.rectangle(132, -132, 2540, -2540);
    // A pattern brush without an image fills nothing.
    c.brush = CanvasBrush{Qt::green, Gdi::BS_PATTERN, QImage()};
    c.rectangle(0, 0, 100, -100);
    EXPECT_NE(pic.dump().indexOf(QStringLiteral(" 8 tile 2x2]")), -1) << pic.dump().toStdString();

    for (const double dpi : {96.0, 192.0}) {
        SCOPED_TRACE(dpi);
        const QImage img = pic.toImage(dpi);
        const int k = int(dpi / 96);
        // The tile's colours by their reference pixel, whatever the rectangle's corner.
        const struct {
            int x, y;
            QColor color;
        } cases[] = {
            {6, 6, Qt::red}, {7, 6, Qt::blue}, {6, 7, Qt::blue}, {11, 9, Qt::red}, {50, 51, Qt::blue}};
        for (const auto& p : cases)
            EXPECT_EQ(img.pixelColor(p.x * k + k / 2, p.y * k + k / 2), p.color) << p.x << ' ' << p.y;
        EXPECT_EQ(img.pixelColor(1, 1), QColor(Qt::white)) << "outside, and under the empty brush";
    }
}
