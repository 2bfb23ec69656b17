/*
 * Changes the document's view by mouse: one tool by scale, the other by centre. Both keep the
 * press point in In.DownX and In.DownY and mark the drag with In.Tracking. Moves only show
 * feedback through ShowFrameShapes, and the view itself changes on release.
 */
#include "drawing/tools/ViewTools.h"

#include "shell/StartData.h"

#include <algorithm>
#include <cmath>

// ---- zoom ----

void ZoomTool::press(const DrawMouseEvent& e) {
    In.SetObjCursor(Held(e, Qt::LeftButton) || e.Button == Qt::LeftButton ? 10 : 11);
    In.DownX = e.X;
    In.DownY = e.Y;
    In.Tracking = true;
}

void ZoomTool::move(const DrawMouseEvent& e) {
    const bool left = Held(e, Qt::LeftButton), right = Held(e, Qt::RightButton);
    if (In.Tracking && (left || right)) {
        In.SetObjCursor(left ? 10 : 11);
        In.ShowFrameShapes(e.X, e.Y, 2);
    }
}

void ZoomTool::release(const DrawMouseEvent& e) {
    if (In.Tracking && (e.Button == Qt::LeftButton || e.Button == Qt::RightButton)) {
        zoomToFrame(e);
        In.Tracking = false;
        In.SetObjCursor(10);
    }
}

// A frame larger than 3 pixels both ways fills the picture at the largest
// scale that shows it whole (with the right button, the drawing's extent is
// added to the frame); a click zooms one step.
void ZoomTool::zoomToFrame(const DrawMouseEvent& e) {
    DrawingDocument& doc = In.Doc;
    const int downX = In.DownX, downY = In.DownY;
    In.ShowFrameShapes(0, 0, 0);
    // Both corners become world points before the view changes, because the same pixels stand for
    // other places afterwards.
    const QPointF p1 = doc.ScreenToWorld(downX, downY);
    const QPointF p2 = doc.ScreenToWorld(e.X, e.Y);
    // A drag that is long one way and at most 3 pixels the other, such as 50 by 2, is neither a
    // frame nor a click and leaves the view alone.
    if (std::abs(downY - e.Y) > 3 && std::abs(downX - e.X) > 3) {
        double sE = std::fabs(p2.x() - p1.x()), sN = std::fabs(p2.y() - p1.y());
        if (e.Button == Qt::RightButton) {
            sE += std::fabs(doc.ExtentMaxE - doc.ExtentMinE);
            sN += std::fabs(doc.ExtentMaxN - doc.ExtentMinN);
        }
        const double C = StartData().CurrentScale.trimmed().toInt();
        // The larger of the two denominators is taken so that both sides of the frame fit. A size
        // of zero counts as 0 instead of dividing by it.
        const double D = std::max(doc.WmfHeight > 0 ? sE * C * doc.ViewScale / doc.WmfHeight : 0.0,
                                  doc.WmfWidth > 0 ? sN * C * doc.ViewScale / doc.WmfWidth : 0.0);
        const long double want = std::isfinite(D) ? std::fabs((long double)RoundPixel(D)) : 1e18L;
        // Index 28 stands when the wanted denominator is above 300000 or no index from 0 to 27
        // reaches it; a result that is not finite becomes 1e18 and ends here too.
        int i = 28;
        if (want <= 10) {
            i = 0;
        } else if (want <= 300000) {
            for (int k = 0; k <= 27; ++k)
                if (DrawingDocument::ScaleDenominator(k) >= want) {
                    i = k;
                    break;
                }
        }
        doc.SetViewCentre(false, (p1.x() + p2.x()) / 2, (p1.y() + p2.y()) / 2);
        doc.SetScaleIndex(i, 0);
        // Steps the scale on until the corner test passes or the index leaves 0 to 27: from 26 it
        // can try 27 and then 28, where it stops.
        for (;;) {
            const QPoint a = doc.WorldToScreen(p1.x(), p1.y());
            const QPoint b = doc.WorldToScreen(p2.x(), p2.y());
            if ((a.x() > 0 && a.y() > 0 && b.x() < In.Host.OBJImageWidth && b.y() < In.Host.OBJImageHeight) ||
                i < 0 || i > 27)
                break;
            doc.SetScaleIndex(++i, 0);
        }
        doc.SetScaleIndex(i, 1);
    } else if (std::abs(downX - e.X) <= 3 && std::abs(downY - e.Y) <= 3) {
        if (e.Button == Qt::RightButton)
            In.ZoomOut();
        else
            In.ZoomIn();
    }
}

// ---- hand ----

void PanTool::press(const DrawMouseEvent& e) {
    // The second press of a double click starts no drag.
    if (e.Button == Qt::LeftButton && !e.Double) {
        In.SetObjCursor(12);
        In.DownX = e.X;
        In.DownY = e.Y;
        In.Tracking = true;
    }
}

void PanTool::move(const DrawMouseEvent& e) {
    if (In.Tracking && Held(e, Qt::LeftButton)) {
        In.SetObjCursor(12);
        In.ShowFrameShapes(In.DownX - e.X, In.DownY - e.Y, 1);
    }
}

void PanTool::release(const DrawMouseEvent& e) {
    if (In.Tracking && e.Button == Qt::LeftButton) {
        In.ShowFrameShapes(0, 0, 0);
        // The new centre lies opposite to the drag: in an image 800 wide, a drag from 300 to 350
        // takes the point at 400 + 300 - 350 = 350, so the picture moves 50 pixels right.
        const QPointF c = In.Doc.ScreenToWorld(In.Host.OBJImageWidth / 2 + In.DownX - e.X,
                                               In.Host.OBJImageHeight / 2 + In.DownY - e.Y);
        In.Tracking = false;
        In.Doc.SetViewCentre(true, c.x(), c.y());
    }
}
