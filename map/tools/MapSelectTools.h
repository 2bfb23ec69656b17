#pragma once
#include "map/tools/MapTool.h"

// The selection tool and the edit tool: a press picks the object under the
// mouse or grips a handle of the frame (a vertex of a selected object), a
// move shows the drag over the last drawing, a release writes the moved,
// stretched or turned objects (the moved vertex) back. A right-button drag
// pans.
class MapSelectTool : public MapTool {
public:
    using MapTool::MapTool;

    void press(const DrawMouseEvent& e) override;
    void move(const DrawMouseEvent& e) override;
    void release(const DrawMouseEvent& e) override;
    // The drag is dropped: nothing is written.
    void cancel() override;

    // A drag of a frame handle or of a vertex is under way.
    bool Tracking() const { return IsTracking; }

protected:
    // Whether the press grips what the tool drags.
    virtual bool grip(QPoint P, bool Add) = 0;
    // What a left-button drag shows.
    virtual MapOverlay dragged(QPoint P) = 0;
    // The cursor over the pixel while no drag is under way.
    virtual int hoverCursor(QPoint P) const = 0;
    // The drag let go at the pixel; true when objects were written.
    virtual bool apply(QPoint P, uint8_t Grip) = 0;
    bool dragging() const { return IsDown && IsTracking; }

    bool IsTracking = false;
    uint8_t Grip = 0;
};

// The selection tool: the frame's handles stretch and move the selected
// objects, or in rotate mode turn them about the rotation centre, which its
// own handle moves.
class MapPickTool : public MapSelectTool {
public:
    using MapSelectTool::MapSelectTool;

    MapOverlay Resting() const override { return MapOverlay::Frame; }
    // The frame with its handles, or the drag under way.
    void overlay(Canvas& c) override;
    // The cursor over the pixel while no drag is under way: by the handle
    // under it and the mode (negative numbers are the system's sizing
    // cursors).
    int Cursor(QPoint P) const;
    // The handle pressed.
    uint8_t DownGrip() const { return Grip; }

private:
    bool grip(QPoint P, bool Add) override;
    MapOverlay dragged(QPoint P) override;
    int hoverCursor(QPoint P) const override { return Cursor(P); }
    bool apply(QPoint P, uint8_t Grip) override;
};

// The edit tool: a press on a vertex of a selected object grips it, the
// release moves it there.
class MapEditTool : public MapSelectTool {
public:
    using MapSelectTool::MapSelectTool;

    MapOverlay Resting() const override { return MapOverlay::Vertices; }
    // The selected objects' vertices, or the dragged vertex with the
    // lengths of its segments.
    void overlay(Canvas& c) override;

private:
    bool grip(QPoint P, bool Add) override;
    MapOverlay dragged(QPoint P) override;
    int hoverCursor(QPoint) const override { return 32; }
    bool apply(QPoint P, uint8_t Grip) override;
};
