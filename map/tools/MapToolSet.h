#pragma once
#include "map/tools/MapSelectTools.h"
#include "map/tools/MapViewTools.h"

#include <QImage>

// The map window's tools over one document, without the window: the window
// chooses the tool its buttons name and hands the map control's events to
// it as plain records; each event answers what the window is to show.
class MapToolSet {
public:
    explicit MapToolSet(MapDocument& doc);
    MapToolSet(const MapToolSet&) = delete;
    MapToolSet& operator=(const MapToolSet&) = delete;

private:
    MapDocument& Doc;
    MapMouseResult Reply; // of the event under way; the tools write into it

public:
    MapZoomTool Zoom;
    MapPanTool Pan;
    MapRulerTool Ruler;
    MapInfoTool Info;
    MapPickTool Pick;
    MapEditTool Edit;

    // The tool the events go to; none (a tool of no map action) takes none.
    void Use(MapTool* tool);
    MapTool* Active() const { return Current; }

    MapMouseResult Press(const DrawMouseEvent& e);
    MapMouseResult Move(const DrawMouseEvent& e);
    MapMouseResult Release(const DrawMouseEvent& e);
    // The cancel command: the active tool drops what it was doing.
    MapMouseResult Cancel();
    // The tool's figure over Base, one pixel being the view's units per pixel.
    QImage Overlay(MapTool& tool, const QImage& Base) const;

    // A mouse event of the map control: the button that changed (the buttons
    // held for a move), the keys and the pixel.
    static DrawMouseEvent Event(Qt::MouseButton Button, Qt::MouseButtons Held, QPoint P,
                                Qt::KeyboardModifiers Keys = {}, bool Double = false);

private:
    MapMouseResult route(void (EditorTool::*step)(const DrawMouseEvent&), const DrawMouseEvent& e);

    MapTool* Current = nullptr;
};
