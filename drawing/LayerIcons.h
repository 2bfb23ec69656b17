#pragma once
#include <QImage>

// The icons of the layer lists' columns, by image number of EditorHost:
// 98 selectable, 99 fixed, 100 editable, 101 read-only, 102 shown, 103
// hidden; 16 by 16 pixels on a transparent ground. Any other number gives
// a null image.
namespace LayerIcons {
QImage Image(int image);
} // namespace LayerIcons
