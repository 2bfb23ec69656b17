#pragma once
#include "drawing/tools/EditorTool.h"
#include "map/document/MapDocument.h"

#include <QPoint>
#include <QString>

// What a tool shows over the back buffer.
enum class MapOverlay {
    None,
    Frame,          // the selected objects with the frame and its handles
    Sketch,         // the objects as the drag of a handle would leave them
    RotationCentre, // the rotation centre being dragged
    Vertices,       // the selected objects' outlines and vertices
    VertexDrag,     // the dragged vertex with its segments' lengths
    InfoMarks,      // the marks of the information tool's selection
};

// What a mouse event asks of the map window.
struct MapMouseResult {
    int Cursor = 0;      // the map control's cursor; 0 leaves it
    int Overlay = -1;    // -1 none; 0 end the overlay; 1 the shifted picture; 2 the rubber band
    int Dx = 0, Dy = 0;  // the shift of overlay 1, pixels
    bool Redraw = false; // the view changed
    bool Info = false;   // the information tool picked at the press point
    bool Ruler = false;  // the ruler is drawn to the mouse
    // The tool's figure (its overlay) is shown over the back buffer.
    MapOverlay Show = MapOverlay::None;
    bool Written = false;    // objects were written back to their layer
    bool RulerEnded = false; // a measurement ended: the map is shown without the ruler
};

// A mouse tool of the map window. It works on the map document, keeps its
// own drag between press and release and writes what the window is to
// show into the reply of the event under way.
class MapTool : public EditorTool {
public:
    MapTool(MapDocument& doc, MapMouseResult& reply) : Doc(doc), Reply(reply) {}

    // The figure the tool keeps over the map while no drag is under way,
    // shown again after each drawing while something is selected.
    virtual MapOverlay Resting() const { return MapOverlay::None; }
    // The status text of the last overlay drawn (measures, a picture's pixel).
    const QString& StatusText() const { return Status; }

    bool Down() const { return IsDown; }
    QPoint Press() const { return PressAt; }
    QPoint Last() const { return LastAt; }

protected:
    static bool Held(const DrawMouseEvent& e, Qt::MouseButton b) { return e.Buttons.testFlag(b); }
    static QPoint At(const DrawMouseEvent& e) { return QPoint(e.X, e.Y); }
    // The press begins a drag at the event's pixel.
    void begin(const DrawMouseEvent& e);
    // Follows the mouse: the last pixel and keys.
    void follow(const DrawMouseEvent& e);
    // The picture shifted by a right-button drag from the press.
    void panBy(const DrawMouseEvent& e);

    MapDocument& Doc;
    MapMouseResult& Reply;
    bool IsDown = false;
    QPoint PressAt;
    QPoint LastAt;
    Qt::KeyboardModifiers Keys;
    QString Status;
};
