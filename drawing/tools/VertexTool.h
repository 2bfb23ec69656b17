#pragma once
#include "drawing/tools/DrawingTool.h"

// The vertex edit tool: a press on a vertex of the current object takes it,
// the drag shows it between its neighbours with the sides' lengths, the
// release moves it there (with Alt a vertex is inserted after it instead).
// With a construction tool chosen in place of moving, each left click is
// the construction tool's pick and its rubber figure follows the cursor.
class VertexTool : public DrawingTool {
public:
    explicit VertexTool(DrawingInteraction& in) : DrawingTool(in, DrawingInteraction::TbEdit) {}

    void press(const DrawMouseEvent& e) override;
    void move(const DrawMouseEvent& e) override;
    void release(const DrawMouseEvent& e) override;
    // The dragged vertex, or the construction tool's rubber figure.
    void overlay(Canvas& c) override;

private:
    void takeVertex(int X, int Y);
    void fillObjectPanel(const QPointF& w);
    DrawingInteraction::Snapped setHoverCursor(int X, int Y);
    void drawVertexDrag(Canvas& c);
    void drawConstructionRubber(Canvas& c);

    // What overlay draws, and the event it follows.
    enum class Figure { VertexDrag, Construction } Shown = Figure::VertexDrag;
    DrawMouseEvent Dragged;
};
