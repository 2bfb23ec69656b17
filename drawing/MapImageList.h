#pragma once
#include <QImage>

struct CanvasBrush;

// The drawing editor's image list: the handles of the selection frame in
// rotate mode (images 0 to 6) and the bitmaps of the servitude and
// restriction fill codes (images 12 to 17), read once from
// "MapImageList/<index>.png" among the resources.
namespace MapImageList {
// The image; null when the list has none of that index.
QImage Image(int index);
// The bitmap of a servitude's or restriction's fill code: 8 image 13, 9
// image 12, 10 to 13 images 14 to 17; null (an empty bitmap) for any other
// code.
QImage FillBitmap(int code);
// The brush of a fill code: codes 0 to 7 are brush styles (solid, clear,
// hatches); codes 8 to 13 fill with their bitmap, and a code without one
// (any other code above 7) outlines only.
void SetFill(CanvasBrush& brush, int code);
} // namespace MapImageList
