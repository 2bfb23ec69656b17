#include "map/document/MapFrameIcons.h"
#include "map/document/MapBitmaps.h"

#include "platform/picture/Canvas.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace MapFrameIcons {
namespace {
// A filled arrow head at `tip`, pointing along `angle` (radians, y down).
void head(QPainter& p, QPointF tip, double angle) {
    const double l = 4.5, w = 0.6;
    const QPointF a = tip - QPointF(l * std::cos(angle - w), l * std::sin(angle - w));
    const QPointF b = tip - QPointF(l * std::cos(angle + w), l * std::sin(angle + w));
    p.drawPolygon(QPolygonF{tip, a, b});
}

// A quarter circle about the frame's corner (cx, cy), inside the frame, with
// a head at each end: a handle turning the selection.
void cornerArc(QPainter& p, double cx, double cy) {
    const double r = 10.5;
    const double sx = cx == 0 ? 1 : -1, sy = cy == 0 ? 1 : -1; // towards the frame's inside
    QPainterPath path;
    const int n = 16;
    for (int i = 0; i <= n; ++i) {
        const double t = std::numbers::pi / 2 * i / n;
        const QPointF q(cx + sx * r * std::cos(t), cy + sy * r * std::sin(t));
        if (i == 0)
            path.moveTo(q);
        else
            path.lineTo(q);
    }
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setBrush(p.pen().color());
    // The ends run along the frame's sides: the heads point at them.
    head(p, QPointF(cx + sx * r, cy + sy * 1.0), std::atan2(-sy, 0.0));
    head(p, QPointF(cx + sx * 1.0, cy + sy * r), std::atan2(0.0, -sx));
}

// A curved double arrow across the icon: vertical for the left and right
// edges, horizontal for the top and bottom ones.
void edgeArc(QPainter& p, bool vertical) {
    QPainterPath path;
    const int n = 16;
    QPointF first, last, beforeFirst, beforeLast;
    for (int i = 0; i <= n; ++i) {
        const double t = -1 + 2.0 * i / n; // -1 .. 1 along the edge
        const double along = 7.5 + 5.5 * t, across = 5 + 3 * (1 - t * t);
        const QPointF q = vertical ? QPointF(across, along) : QPointF(along, across);
        if (i == 0)
            path.moveTo(q), first = q;
        else
            path.lineTo(q);
        if (i == 1)
            beforeFirst = q;
        if (i == n - 1)
            beforeLast = q;
        last = q;
    }
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setBrush(p.pen().color());
    head(p, first, std::atan2(first.y() - beforeFirst.y(), first.x() - beforeFirst.x()));
    head(p, last, std::atan2(last.y() - beforeLast.y(), last.x() - beforeLast.x()));
}

QImage draw(int index) {
    QImage img(Side, Side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor black(Qt::black), blue(0, 0, 0xC0);
    p.setPen(QPen(blue, 1.6));
    switch (index) {
    case 54:
        cornerArc(p, 0, Side);
        break;
    case 55:
        edgeArc(p, true);
        break;
    case 56:
        cornerArc(p, Side, Side);
        break;
    case 57:
        cornerArc(p, 0, 0);
        break;
    case 58:
        edgeArc(p, false);
        break;
    case 59:
        cornerArc(p, Side, 0);
        break;
    case 96: { // a cross of four arrows: the selection moves
        p.setPen(QPen(black, 1.4));
        p.drawLine(QPointF(2, 7.5), QPointF(13, 7.5));
        p.drawLine(QPointF(7.5, 2), QPointF(7.5, 13));
        p.setBrush(black);
        head(p, QPointF(0.5, 7.5), std::numbers::pi);
        head(p, QPointF(14.5, 7.5), 0);
        head(p, QPointF(7.5, 0.5), -std::numbers::pi / 2);
        head(p, QPointF(7.5, 14.5), std::numbers::pi / 2);
        break;
    }
    case 97: // a black square with a white rim: the side under it stretches
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(black);
        p.drawRect(QRect(3, 3, 8, 8));
        break;
    case 98: // a ring with a cross: the centre of the turn
        p.setPen(QPen(QColor(0xC0, 0, 0), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(7.5, 7.5), 5, 5);
        p.drawLine(QPointF(7.5, 0.5), QPointF(7.5, 14.5));
        p.drawLine(QPointF(0.5, 7.5), QPointF(14.5, 7.5));
        break;
    default:
        return {};
    }
    p.end();
    return img;
}
} // namespace

QImage Picture(int index) {
    static const auto cache = [] {
        QHash<int, QImage> all;
        for (int i : {54, 55, 56, 57, 58, 59, 96, 97, 98})
            all.insert(i, draw(i));
        return all;
    }();
    return cache.value(index);
}

void Draw(Canvas& canvas, const QPoint& at, QPoint offset, int index, double unitsPerPixelX,
          double unitsPerPixelY) {
    const QImage image = Picture(index);
    if (image.isNull())
        return;
    const int down = canvas.mapMode() == Gdi::MM_HIMETRIC ? -1 : 1;
    MapBitmaps::DrawImage(canvas, image,
                          QPoint(at.x() + int(std::lround(offset.x() * unitsPerPixelX)),
                                 at.y() + down * int(std::lround(offset.y() * unitsPerPixelY))),
                          unitsPerPixelX, unitsPerPixelY);
}
} // namespace MapFrameIcons
