#pragma once
#include "drawing/DrawingInteraction.h"
#include "drawing/tools/EditorTool.h"

#include <QString>

// A tool of the drawing editor: it works on the editor's interaction (the
// document, the selection, the state the tools share) and takes the cursor
// of its mode when it goes down.
class DrawingTool : public EditorTool {
public:
    DrawingTool(DrawingInteraction& in, DrawingInteraction::Tool kind) : In(in), Kind(kind) {}

    void activate() override { In.SetObjCursor(DrawingInteraction::ToolCursor(Kind)); }

    // A number with that many decimals and a decimal comma; not a number
    // shows as 0.
    static QString DecimalText(double v, int decimals);
    // A coordinate or length rounded as the settings round coordinates.
    static QString CoordText(double v);
    static bool Held(const DrawMouseEvent& e, Qt::MouseButton b) { return e.Buttons.testFlag(b); }

protected:
    DrawingInteraction& In;
    const DrawingInteraction::Tool Kind;
};
