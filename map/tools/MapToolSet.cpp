/*
 * Sends each mouse event to the active tool and returns what it wrote into the one Reply that all
 * the tools share by reference. Reply is therefore reset before every event and returned as a
 * copy.
 */
#include "map/tools/MapToolSet.h"

MapToolSet::MapToolSet(MapDocument& doc)
    : Doc(doc), Zoom(doc, Reply), Pan(doc, Reply), Ruler(doc, Reply), Info(doc, Reply), Pick(doc, Reply),
      Edit(doc, Reply) {}

void MapToolSet::Use(MapTool* tool) {
    // Choosing the current tool again must not run activate() a second time.
    if (tool == Current)
        return;
    Current = tool;
    if (Current)
        Current->activate();
}

MapMouseResult MapToolSet::route(void (EditorTool::*step)(const DrawMouseEvent&), const DrawMouseEvent& e) {
    Reply = MapMouseResult();
    // With no active tool the default reply goes back, where Cursor 0 and Overlay -1 ask for
    // nothing.
    if (Current)
        (Current->*step)(e);
    return Reply;
}

MapMouseResult MapToolSet::Press(const DrawMouseEvent& e) {
    return route(&EditorTool::press, e);
}

MapMouseResult MapToolSet::Move(const DrawMouseEvent& e) {
    return route(&EditorTool::move, e);
}

MapMouseResult MapToolSet::Release(const DrawMouseEvent& e) {
    return route(&EditorTool::release, e);
}

MapMouseResult MapToolSet::Cancel() {
    Reply = MapMouseResult();
    if (Current)
        Current->cancel();
    return Reply;
}

QImage MapToolSet::Overlay(MapTool& tool, const QImage& Base) const {
    // The tool is a parameter, so its figure can be drawn while another tool is active.
    return Doc.PaintOver(Base, [&tool](Canvas& c) { tool.overlay(c); });
}

DrawMouseEvent MapToolSet::Event(Qt::MouseButton Button, Qt::MouseButtons Held, QPoint P,
                                 Qt::KeyboardModifiers Keys, bool Double) {
    DrawMouseEvent e;
    e.Button = Button;
    e.Buttons = Held;
    e.Modifiers = Keys;
    e.Double = Double;
    e.X = P.x();
    e.Y = P.y();
    return e;
}
