// What the map window paints over its last complete drawing: the selection
// frame with its handles, the rotation centre, the marks of the
// information tool, and the overlays of a drag under way.
#include "map/document/MapDocument.h"
#include "map/document/MapFrameIcons.h"

#include "platform/picture/Canvas.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// Whether the logical point lies on the view of W x H pixels.
bool inView(const MapVlmView& v, QPoint p) {
    const double x = p.x() / v.UnitsPerPixelX, y = -p.y() / v.UnitsPerPixelY;
    return x >= 0 && x <= v.PixelWidth && y >= 0 && y <= v.PixelHeight;
}

void icon(Canvas& c, const MapVlmView& v, QPoint at, QPoint offset, int index) {
    if (inView(v, at))
        MapFrameIcons::Draw(c, at, offset, index, v.UnitsPerPixelX, v.UnitsPerPixelY);
}
} // namespace

void MapDocument::DrawSelectionFrame(Canvas& canvas) {
    const MapTypes::TSelObjects& e = View.Extents;
    const bool rotate = e.Flag == 1;
    if (!rotate)
        drawSelectedObjects(
            canvas, [this](double x, double y) { return View.MapToScreen(x, y); }, true);
    if (Selection.isEmpty())
        return;
    const QPoint mn = View.MapToScreen(e.MinPoint.X, e.MinPoint.Y);
    const QPoint mx = View.MapToScreen(e.MaxPoint.X, e.MaxPoint.Y);
    const QPoint mid((mn.x() + mx.x()) / 2, (mn.y() + mx.y()) / 2);
    const QPoint bl = mn, tl(mn.x(), mx.y()), tr = mx, br(mx.x(), mn.y());
    const QPoint left(mn.x(), mid.y()), right(mx.x(), mid.y()), bottom(mid.x(), mn.y()), top(mid.x(), mx.y());
    const QPoint centred(-7, -7);
    if (!rotate) {
        for (const QPoint& p : {bl, left, tl, top, tr, right, br, bottom})
            icon(canvas, View, p, centred, 97);
        icon(canvas, View, mid, centred, 96);
        return;
    }
    // The rotate handles lie inside the frame's corners.
    icon(canvas, View, bl, QPoint(0, -15), 54);
    icon(canvas, View, br, QPoint(-15, -15), 56);
    icon(canvas, View, tr, QPoint(-15, 0), 59);
    icon(canvas, View, tl, QPoint(0, 0), 57);
    icon(canvas, View, left, centred, 55);
    icon(canvas, View, right, centred, 55);
    icon(canvas, View, bottom, centred, 58);
    icon(canvas, View, top, centred, 58);
    DrawRotationCentre(canvas);
}

void MapDocument::DrawRotationCentre(Canvas& canvas) const {
    const MapTypes::TMapPoint& c = View.Extents.MarkPoint;
    icon(canvas, View, View.MapToScreen(c.X, c.Y), QPoint(-7, -7), 98);
}

void MapDocument::DrawInfoMarks(Canvas& canvas) {
    drawSelectedObjects(
        canvas, [this](double x, double y) { return View.MapToScreen(x, y); }, true);
}

QImage MapDocument::PaintOver(const QImage& Base, const std::function<void(Canvas&)>& Draw) const {
    QImage img = Base.isNull() ? QImage(std::max(1, View.PixelWidth), std::max(1, View.PixelHeight),
                                        QImage::Format_RGB32)
                               : Base.convertToFormat(QImage::Format_RGB32);
    if (Base.isNull())
        img.fill(Qt::white);
    if (View.UnitsPerPixelX <= 0)
        return img;
    // One pixel of the picture is the view's units per pixel.
    const int dpm = int(std::lround(100000.0 / View.UnitsPerPixelX));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(int(std::lround(100000.0 / View.UnitsPerPixelY)));
    QPainter p(&img);
    Canvas c(p);
    c.setMapMode(Gdi::MM_HIMETRIC);
    Draw(c);
    return img;
}
