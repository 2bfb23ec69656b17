#pragma once
#include "drawing/tools/DrawingTool.h"

// The pick tool: a click picks an object (Shift adds or removes it, a second
// click on the selection turns between resizing and rotating), a dragged
// frame picks the objects inside, the grips of the selection frame resize,
// rotate or move the selected objects of the active layer. The offset tool
// is the same tool on the parcel's own contour only: its centre grip shifts
// the contours' offsets.
class PickTool : public DrawingTool {
public:
    PickTool(DrawingInteraction& in, bool offset)
        : DrawingTool(in, offset ? DrawingInteraction::TbOffset : DrawingInteraction::TbPick),
          Offset(offset) {}

    void press(const DrawMouseEvent& e) override;
    void move(const DrawMouseEvent& e) override;
    void release(const DrawMouseEvent& e) override;
    void cancel() override;
    // The selected objects' outlines moved by the dragged grip.
    void overlay(Canvas& c) override;

private:
    void pickObject(const DrawMouseEvent& e);
    void fillObjectPanel();
    void setHoverCursor(bool shift, bool right, int grip);
    void applyGripDrag(const DrawMouseEvent& e);
    void shiftOffsets(const DrawMouseEvent& e);

    const bool Offset;
    // The drag the outlines follow: the pixel and the grip.
    int DragX = 0, DragY = 0, DragGrip = 0;
    // The contour offset of the outline being drawn.
    double OffsetE = 0, OffsetN = 0;
};
