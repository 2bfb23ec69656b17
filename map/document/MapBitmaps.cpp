/*
 * Paints a fixed set of 16 x 16 point symbols in memory and puts them on a canvas, so no picture
 * files are needed. draw paints one symbol; Picture runs it for every index on the first valid
 * request and serves the kept images from then on. Draw works out the top-left corner that centres
 * a symbol on its point and hands over to DrawImage, which scales the image and fits its height to
 * the canvas's mapping mode.
 */
#include "map/document/MapBitmaps.h"

#include "platform/picture/Canvas.h"

#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>
#include <numbers>

namespace MapBitmaps {
namespace {
constexpr int Side = 16;

// Corners run clockwise around the middle (8, 8), the first one straight up when turn is 0:
// regular(4, 6.5, 0) starts at (8, 1.5) and goes on to (14.5, 8), a square standing on its tip. A
// positive inner doubles the corners and puts the odd ones on that smaller radius, so regular(5,
// 7, 0, 3) is a five-pointed star of ten corners.
QPolygonF regular(int corners, double radius, double turn, double inner = 0) {
    QPolygonF p;
    const int n = inner > 0 ? corners * 2 : corners;
    for (int i = 0; i < n; ++i) {
        const double r = inner > 0 && i % 2 ? inner : radius;
        const double a = turn + 2 * std::numbers::pi * i / n;
        p << QPointF(8 + r * std::sin(a), 8 - r * std::cos(a));
    }
    return p;
}

QImage draw(int index) {
    QImage img(Side, Side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor black(Qt::black), red(0xC0, 0, 0), green(0, 0x80, 0), blue(0, 0, 0xC0);
    auto outline = [&](const QColor& c, double w = 1.5) {
        p.setPen(QPen(c, w));
        p.setBrush(Qt::NoBrush);
    };
    auto filled = [&](const QColor& c) {
        p.setPen(QPen(c, 1));
        p.setBrush(c);
    };
    const QRectF box(2.5, 2.5, 11, 11);
    // Each index below Count needs a case, since one without would be kept by Picture as a null
    // image. The helpers change the painter's pen and brush, so they must run before the shapes
    // they are meant for.
    switch (index) {
    case 0:
        filled(black), p.drawEllipse(box);
        break;
    case 1:
        outline(black), p.drawEllipse(box);
        break;
    case 2:
        filled(black), p.drawRect(box);
        break;
    case 3:
        outline(black), p.drawRect(box);
        break;
    case 4:
        filled(black), p.drawPolygon(regular(3, 6.5, 0));
        break;
    case 5:
        outline(black), p.drawPolygon(regular(3, 6.5, 0));
        break;
    case 6:
        filled(black), p.drawPolygon(regular(4, 6.5, 0));
        break;
    case 7:
        outline(black), p.drawPolygon(regular(4, 6.5, 0));
        break;
    case 8:
        outline(black, 2), p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5)),
            p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        break;
    case 9:
        outline(black, 2), p.drawLine(QPointF(3, 3), QPointF(13, 13)),
            p.drawLine(QPointF(3, 13), QPointF(13, 3));
        break;
    case 10:
        filled(black), p.drawPolygon(regular(5, 7, 0, 3));
        break;
    case 11:
        outline(black), p.drawEllipse(box), filled(black), p.drawEllipse(QRectF(6.5, 6.5, 3, 3));
        break;
    case 12: // a survey mark: a circle crossed
        outline(black), p.drawEllipse(box), p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5)),
            p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
        break;
    case 13: // a tree
        filled(green), p.drawPolygon(regular(3, 6, 0).translated(0, -1.5)), outline(black),
            p.drawLine(QPointF(8, 11), QPointF(8, 15));
        break;
    case 14: // a flag
        outline(black), p.drawLine(QPointF(4, 15), QPointF(4, 1.5)), filled(red),
            p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(13, 4.5), QPointF(4, 7.5)}));
        break;
    case 15:
        filled(red), p.drawEllipse(box);
        break;
    case 16:
        filled(blue), p.drawEllipse(box);
        break;
    case 17:
        filled(green), p.drawEllipse(box);
        break;
    case 18:
        filled(red), p.drawRect(box);
        break;
    case 19:
        filled(blue), p.drawRect(box);
        break;
    case SelectionMark: { // four red corners around the point
        outline(red, 2);
        for (const auto& [x, y] :
             std::array<std::pair<double, double>, 4>{{{1, 1}, {15, 1}, {15, 15}, {1, 15}}}) {
            // The strokes run inwards from each corner: at (15, 1) sx is -1 and sy is 1, which
            // gives lines to (10, 1) and (15, 6).
            const double sx = x < 8 ? 1 : -1, sy = y < 8 ? 1 : -1;
            p.drawLine(QPointF(x, y), QPointF(x + 5 * sx, y));
            p.drawLine(QPointF(x, y), QPointF(x, y + 5 * sy));
        }
        filled(red), p.drawEllipse(QRectF(6.5, 6.5, 3, 3));
        break;
    }
    case 21:
        filled(blue), p.drawPolygon(regular(3, 6.5, 0));
        break;
    case 22:
        filled(red), p.drawPolygon(regular(4, 6.5, 0));
        break;
    case 23:
        filled(red), p.drawPolygon(regular(5, 7, 0, 3));
        break;
    default:
        return {};
    }
    // Painting ends first, as the painter would otherwise still be active on img while it is
    // returned.
    p.end();
    return img;
}
} // namespace

QImage Picture(int index) {
    if (index < 0 || index >= Count)
        return {};
    static const std::array<QImage, Count> pictures = [] {
        std::array<QImage, Count> all;
        for (int i = 0; i < Count; ++i)
            all[size_t(i)] = draw(i);
        return all;
    }();
    return pictures[size_t(index)];
}

void Draw(Canvas& canvas, const QPoint& centre, int index, double unitsPerPixel) {
    const QImage image = Picture(index);
    if (image.isNull())
        return;
    const int w = int(std::lround(image.width() * unitsPerPixel));
    const int h = int(std::lround(image.height() * unitsPerPixel));
    // In MM_HIMETRIC the top edge has the larger y: for a centre at y = 100 and h = 16 it is 108
    // there and 92 in other modes.
    const int down = canvas.mapMode() == Gdi::MM_HIMETRIC ? -1 : 1;
    DrawImage(canvas, image, QPoint(centre.x() - w / 2, centre.y() - down * h / 2), unitsPerPixel,
              unitsPerPixel);
}

void DrawImage(Canvas& canvas, const QImage& image, const QPoint& topLeft, double unitsPerPixelX,
               double unitsPerPixelY) {
    // y grows downwards in pixels and upwards in 0.01 mm: the sign follows the canvas.
    const int w = int(std::lround(image.width() * unitsPerPixelX));
    const int h = int(std::lround(image.height() * unitsPerPixelY));
    const int down = canvas.mapMode() == Gdi::MM_HIMETRIC ? -1 : 1;
    // With y growing upwards the negative height lets the image extend downwards from topLeft.
    canvas.stretchBlt(topLeft.x(), topLeft.y(), w, down * h, image, image.rect(), Gdi::SRCCOPY);
}
} // namespace MapBitmaps
