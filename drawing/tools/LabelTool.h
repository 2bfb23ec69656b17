#pragma once
#include "drawing/DrawingSql.h"
#include "drawing/tools/DrawingTool.h"

// The label tool: a click picks a label (Shift adds or removes it), a
// dragged frame picks the labels inside, a drag moves the selected labels
// (with Alt, or with text rotation on, it turns the turnable ones); a right
// click during a drag switches copying the note, otherwise it opens the
// picture's menu.
class LabelTool : public DrawingTool {
public:
    explicit LabelTool(DrawingInteraction& in) : DrawingTool(in, DrawingInteraction::TbLabel) {}

    void press(const DrawMouseEvent& e) override;
    void move(const DrawMouseEvent& e) override;
    void release(const DrawMouseEvent& e) override;
    // The selected labels where the drag has taken them.
    void overlay(Canvas& c) override;

private:
    void pickLabel(const DrawMouseEvent& e);
    void dropLabels(const DrawMouseEvent& e);
    void commitLabels(double dN, double dE, double px, double py, const DrawMouseEvent& e);
    void moveNoteLine(DrawingSql& sql, const TLabelRecord& r, const DrawMouseEvent& e);

    // The screen point of the right press, where the menu opens.
    int PopupX = 0, PopupY = 0;
    // The event the dragged labels follow.
    DrawMouseEvent Dragged;
};
