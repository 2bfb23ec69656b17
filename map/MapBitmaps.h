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
} // namespace MapBitmaps
