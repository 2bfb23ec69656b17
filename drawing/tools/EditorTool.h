#pragma once
#include <QPoint>
#include <Qt>

class Canvas;

// One mouse event of an editor's picture: the button that changed, the
// buttons held, Shift/Alt/Ctrl, the double-click flag, the client pixel and
// the same pixel on the screen.
struct DrawMouseEvent {
    Qt::MouseButton Button = Qt::NoButton;
    Qt::MouseButtons Buttons = Qt::NoButton;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
    bool Double = false;
    int X = 0;
    int Y = 0;
    QPoint Screen;
    // The wheel's turn in eighths of a degree: positive away from the user.
    int WheelDelta = 0;
};

// A mouse tool of an editor's picture. The editor routes the picture's
// events to the tool that is down; the tool keeps its own state between
// them and draws its figure (the rubber line, the dragged outline) over the
// picture when the editor asks for it.
class EditorTool {
public:
    virtual ~EditorTool() = default;

    // The tool's button went down: the tool sets its cursor.
    virtual void activate() {}
    virtual void press(const DrawMouseEvent& e) = 0;
    virtual void move(const DrawMouseEvent& e) = 0;
    virtual void release(const DrawMouseEvent& e) = 0;
    // The cancel command while the tool is down.
    virtual void cancel() {}
    // The tool's figure on a canvas in window pixels, over the picture.
    virtual void overlay(Canvas& c) { (void)c; }
};
