#pragma once
#include "drawing/tools/DrawingTool.h"

// The zoom tool: a click zooms one step (in with the left button, out with
// the right one), a dragged frame zooms to the frame.
class ZoomTool : public DrawingTool {
public:
    explicit ZoomTool(DrawingInteraction& in) : DrawingTool(in, DrawingInteraction::TbZoom) {}

    void press(const DrawMouseEvent& e) override;
    void move(const DrawMouseEvent& e) override;
    void release(const DrawMouseEvent& e) override;

private:
    void zoomToFrame(const DrawMouseEvent& e);
};

// The hand tool: the picture follows the dragging left button.
class PanTool : public DrawingTool {
public:
    explicit PanTool(DrawingInteraction& in) : DrawingTool(in, DrawingInteraction::TbMove) {}

    void press(const DrawMouseEvent& e) override;
    void move(const DrawMouseEvent& e) override;
    void release(const DrawMouseEvent& e) override;
};
