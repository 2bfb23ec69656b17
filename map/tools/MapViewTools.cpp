/*
 * Turns clicks and drags into zooms, pans, measured points and information requests. Each press
 * stores its pixel through begin(), and later events are compared with it. During a drag only the
 * reply or the band changes; the document is zoomed or panned once, on release. IsDown ties a
 * release to its press, so a release after cancel() leaves the view alone. The ruler's points
 * outlive single presses and last until the measurement ends.
 */
#include "map/tools/MapViewTools.h"

// ---- zoom

void MapZoomTool::press(const DrawMouseEvent& e) {
    begin(e);
    Reply.Cursor = e.Button == Qt::LeftButton ? 10 : 11;
}

void MapZoomTool::move(const DrawMouseEvent& e) {
    follow(e);
    const bool left = Held(e, Qt::LeftButton), right = Held(e, Qt::RightButton);
    // True for exactly one of the two buttons: with both or neither held, no band is shown.
    if (left != right && At(e) != PressAt && IsDown) {
        Doc.View.BandStart = PressAt;
        Doc.View.BandEnd = At(e);
        Reply.Overlay = 2;
    }
    Reply.Cursor = left ? 11 : 10;
}

void MapZoomTool::release(const DrawMouseEvent& e) {
    follow(e);
    Reply.Overlay = 0;
    if (!IsDown)
        return;
    IsDown = false;
    // A band that moved one way only counts as a click.
    const bool both = e.X != PressAt.x() && e.Y != PressAt.y();
    if (e.Button == Qt::LeftButton) {
        // From (10, 10) to (60, 10) only x changes, so the view zooms by one step; ending at (60,
        // 40) zooms to the rectangle.
        if (both)
            Doc.ZoomToRect(4, PressAt, At(e));
        else
            Doc.ZoomByFactor(1, 0);
    } else if (e.Button == Qt::RightButton) {
        if (both)
            Doc.ZoomToRect(5, PressAt, At(e));
        else
            Doc.ZoomByFactor(2, 0);
    }
    Reply.Redraw = true;
    Reply.Cursor = 10;
}

void MapZoomTool::cancel() {
    IsDown = false;
    Reply.Overlay = 0;
}

// ---- hand

void MapPanTool::press(const DrawMouseEvent& e) {
    begin(e);
}

void MapPanTool::move(const DrawMouseEvent& e) {
    follow(e);
    const bool left = Held(e, Qt::LeftButton), right = Held(e, Qt::RightButton);
    if (left != right && At(e) != PressAt && IsDown)
        panBy(e);
    Reply.Cursor = 12;
}

void MapPanTool::release(const DrawMouseEvent& e) {
    follow(e);
    Reply.Overlay = 0;
    // A click without movement leaves the view as it was and asks for no redraw.
    if (IsDown && At(e) != PressAt) {
        Doc.Pan(PressAt, At(e));
        Reply.Redraw = true;
    }
    IsDown = false;
}

void MapPanTool::cancel() {
    IsDown = false;
    Reply.Overlay = 0;
}

// ---- ruler and information

void MapClickTool::move(const DrawMouseEvent& e) {
    follow(e);
    if (Held(e, Qt::RightButton) && IsDown) {
        Reply.Cursor = 12;
        if (At(e) != PressAt)
            panBy(e);
        return;
    }
    Reply.Cursor = Cursor;
    // Reached with the left button held or with none, so the ruler keeps following the mouse
    // between clicks.
    hover();
}

void MapClickTool::release(const DrawMouseEvent& e) {
    follow(e);
    if (e.Button == Qt::RightButton) {
        Reply.Overlay = 0;
        if (IsDown && At(e) != PressAt) {
            Doc.Pan(PressAt, At(e));
            Reply.Redraw = true;
        }
    }
    Reply.Cursor = Cursor;
    IsDown = false;
}

void MapRulerTool::press(const DrawMouseEvent& e) {
    begin(e);
    if (e.Button == Qt::LeftButton && e.Double) {
        // A double press adds no point of its own, and does nothing when no measurement is under
        // way.
        if (IsMeasuring) {
            end();
            Reply.RulerEnded = true;
        }
    } else if (e.Button == Qt::LeftButton) {
        if (!IsMeasuring) {
            IsMeasuring = true;
            RulerPoints.clear();
        }
        // Stored in map coordinates, so the points keep their place on the ground when the view is
        // panned between clicks.
        RulerPoints.append(Doc.PixelToMap(At(e)));
    } else if (e.Button == Qt::RightButton) {
        Reply.Cursor = 12;
    }
}

void MapRulerTool::hover() {
    Reply.Ruler = IsMeasuring;
}

void MapRulerTool::end() {
    IsMeasuring = false;
    RulerPoints.clear();
}

void MapRulerTool::cancel() {
    MapClickTool::cancel();
    end();
}

void MapRulerTool::overlay(Canvas& c) {
    Status = Doc.DrawRuler(c, RulerPoints, Doc.PixelToMap(LastAt));
}

bool MapRulerTool::DeleteLastPoint() {
    if (!IsMeasuring)
        return false;
    if (!RulerPoints.isEmpty())
        RulerPoints.removeLast();
    // Removing the only point ends the measurement and returns false. With three points, two
    // remain, the second becomes the press pixel and the answer is true.
    if (RulerPoints.isEmpty()) {
        end();
        return false;
    }
    // The ruler goes on from the last point that remains.
    PressAt = Doc.MapToPixel(RulerPoints.last().X, RulerPoints.last().Y);
    return true;
}

void MapInfoTool::press(const DrawMouseEvent& e) {
    begin(e);
    if (e.Button == Qt::LeftButton)
        Reply.Info = true;
    else if (e.Button == Qt::RightButton)
        Reply.Cursor = 12;
}

void MapInfoTool::overlay(Canvas& c) {
    Doc.DrawInfoMarks(c);
}
