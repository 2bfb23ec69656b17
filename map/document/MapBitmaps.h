#pragma once
#include <QImage>
#include <QPoint>

class Canvas;

// The point pictures of the map window: the symbols of picture-point
// layers (by `PntBitmap` or a legend of pictures) and the mark of a
// selection entry under the zoom-panel tool. Each is a 16 x 16 image with a
// transparent ground, drawn centred on its point.
namespace MapBitmaps {
inline constexpr int Count = 24;
inline constexpr int SelectionMark = 20;
// A null image for an index outside 0 .. Count - 1.
QImage Picture(int index);
// The picture centred on `centre`, one pixel of the image being
// `unitsPerPixel` of the canvas's logical units; nothing for an unknown index.
void Draw(Canvas& canvas, const QPoint& centre, int index, double unitsPerPixel = 1);
// An image with its top-left corner at the logical point `topLeft`, one
// pixel being `unitsPerPixelX` by `unitsPerPixelY` logical units; y grows
// upwards in MM_HIMETRIC.
void DrawImage(Canvas& canvas, const QImage& image, const QPoint& topLeft, double unitsPerPixelX,
               double unitsPerPixelY);
} // namespace MapBitmaps
