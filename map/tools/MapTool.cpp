/*
 * Records the press, last pixel and keys; a pan's shift is press minus mouse, so dragging right
 * gives negative Dx.
 */
#include "map/tools/MapTool.h"

void MapTool::begin(const DrawMouseEvent& e) {
    Keys = e.Modifiers;
    IsDown = true;
    PressAt = LastAt = At(e);
}

void MapTool::follow(const DrawMouseEvent& e) {
    Keys = e.Modifiers;
    LastAt = At(e);
}

void MapTool::panBy(const DrawMouseEvent& e) {
    Reply.Overlay = 1;
    Reply.Dx = PressAt.x() - e.X;
    Reply.Dy = PressAt.y() - e.Y;
}
