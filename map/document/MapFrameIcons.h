#pragma once
#include <QImage>
#include <QPoint>

class Canvas;

// The handle pictures of the map window's selection frame, by their index
// in the window's image list: 96 the centre (move), 97 a stretch handle,
// 54 .. 59 the rotate handles (54 bottom-left, 55 left and right edges,
// 56 bottom-right, 57 top-left, 58 top and bottom edges, 59 top-right) and
// 98 the rotation centre. Each is 15 x 15 pixels on a transparent ground.
namespace MapFrameIcons {
inline constexpr int Side = 15;
// A null image for any other index.
QImage Picture(int index);
// Draws the picture with its top-left corner `offset` pixels (y down) from
// the logical point `at`; one pixel is `unitsPerPixelX` by `unitsPerPixelY`
// logical units, y growing upwards in MM_HIMETRIC.
void Draw(Canvas& canvas, const QPoint& at, QPoint offset, int index, double unitsPerPixelX,
          double unitsPerPixelY);
} // namespace MapFrameIcons
