#pragma once
#include "map/tools/MapTool.h"

// The zoom tool: a click zooms one step (in with the left button, out with
// the right one), a dragged band zooms to the band.
class MapZoomTool : public MapTool {
public:
    using MapTool::MapTool;

    void press(const DrawMouseEvent& e) override;
    void move(const DrawMouseEvent& e) override;
    void release(const DrawMouseEvent& e) override;
    // The band is dropped: the release that follows zooms nowhere.
    void cancel() override;
};

// The hand tool: the map follows the dragging button.
class MapPanTool : public MapTool {
public:
    using MapTool::MapTool;

    void press(const DrawMouseEvent& e) override;
    void move(const DrawMouseEvent& e) override;
    void release(const DrawMouseEvent& e) override;
    // The drag is dropped: the map stays where it is.
    void cancel() override;
};

// A tool that acts on left clicks and pans with a right-button drag: the
// ruler and the information tool.
class MapClickTool : public MapTool {
public:
    MapClickTool(MapDocument& doc, MapMouseResult& reply, int cursor) : MapTool(doc, reply), Cursor(cursor) {}

    void move(const DrawMouseEvent& e) override;
    void release(const DrawMouseEvent& e) override;
    void cancel() override { IsDown = false; }

protected:
    // The mouse moved with no right-button drag under way.
    virtual void hover() {}
    const int Cursor;
};

// The ruler: each left click adds a measured point, a double click ends
// the measurement; its figure is the points joined up to the mouse with
// the segments' lengths.
class MapRulerTool : public MapClickTool {
public:
    MapRulerTool(MapDocument& doc, MapMouseResult& reply) : MapClickTool(doc, reply, 31) {}

    void press(const DrawMouseEvent& e) override;
    // Ends the measurement.
    void cancel() override;
    void overlay(Canvas& c) override;

    bool Measuring() const { return IsMeasuring; }
    const QVector<MapTypes::TMapPoint>& Points() const { return RulerPoints; }
    // Removes the last measured point; the measurement ends with its last
    // point. False when no measurement is under way.
    bool DeleteLastPoint();

private:
    void hover() override;
    void end();

    bool IsMeasuring = false;
    QVector<MapTypes::TMapPoint> RulerPoints;
};

// The information tool: a left click asks what lies under it; its figure
// marks the objects it selected.
class MapInfoTool : public MapClickTool {
public:
    MapInfoTool(MapDocument& doc, MapMouseResult& reply) : MapClickTool(doc, reply, 15) {}

    void press(const DrawMouseEvent& e) override;
    MapOverlay Resting() const override { return MapOverlay::InfoMarks; }
    void overlay(Canvas& c) override;
};
