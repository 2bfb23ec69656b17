#pragma once
#include "drawing/tools/DrawingTool.h"

// The draw tool: each left click enters a point of the object being drawn
// (snapped to vertices, and with the line snap to segments); a rubber line
// runs from the last point to the cursor with its length, and the info
// panel shows the side's length and angles and the drawn polygon's area.
// A right click opens the draw menu, a right drag pans.
class DrawTool : public DrawingTool {
public:
    explicit DrawTool(DrawingInteraction& in) : DrawTool(in, DrawingInteraction::TbDraw) {}

    void press(const DrawMouseEvent& e) override;
    void move(const DrawMouseEvent& e) override;
    void release(const DrawMouseEvent& e) override;
    // Cancelling finishes the drawn object.
    void cancel() override;
    // The rubber line from the last point to the cursor.
    void overlay(Canvas& c) override;

protected:
    DrawTool(DrawingInteraction& in, DrawingInteraction::Tool kind)
        : DrawingTool(in, kind), Ruler(kind == DrawingInteraction::TbLen) {}

    const bool Ruler;

private:
    void startDrawing(int X, int Y, double E, double N);
    void enterPoint(int X, int Y, double E, double N);
    void fillMeasurePanel(double E, double N);

    // The last entered point on the screen.
    int AnchorX = 0, AnchorY = 0;
};

// The ruler: the draw tool's entry that measures instead of storing; the
// status bar shows the side and the running length, a right click pans.
class RulerTool : public DrawTool {
public:
    explicit RulerTool(DrawingInteraction& in) : DrawTool(in, DrawingInteraction::TbLen) {}

    void release(const DrawMouseEvent& e) override;
    // Cancelling drops the measured points.
    void cancel() override;
};
