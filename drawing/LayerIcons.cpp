/*
 * Paints the state icons of the layer lists in code and hands them out by image number. Image
 * prepares a transparent square, picks one of three figures and passes it the state, which changes
 * the colours and adds a stroke for the "off" case. The figures use fixed coordinates on that 16
 * by 16 square and leave their pen and brush set, so each icon gets its own painter. Finished
 * icons are kept in a static hash and drawn once.
 */
#include "drawing/LayerIcons.h"

#include "drawing/EditorHost.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {
// An eye: open and dark when shown, closed and grey when hidden.
void eye(QPainter& p, bool open) {
    const QColor ink = open ? QColor(0, 0, 128) : QColor(128, 128, 128);
    p.setPen(QPen(ink, 1.2));
    QPainterPath lid;
    lid.moveTo(1.5, 8);
    // A quadratic curve reaches only halfway to its control point: from the corners at 8, control
    // 1.5 puts the top of the open lid at 4.75, and control 4 puts the closed one at 6.
    lid.quadTo(8, open ? 1.5 : 4, 14.5, 8);
    if (open) {
        lid.quadTo(8, 14.5, 1.5, 8);
        p.drawPath(lid);
        p.setBrush(ink);
        p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
    } else {
        lid.quadTo(8, 12, 1.5, 8);
        p.drawPath(lid);
        p.drawLine(QPointF(3, 13), QPointF(13, 3));
    }
}

// The arrow of a pointer; fixed layers get a red bar across it.
void arrow(QPainter& p, bool fixed) {
    const QPolygonF shape{{3, 1}, {3, 13}, {6, 10}, {8.5, 15}, {10.5, 14}, {8, 9}, {12, 9}};
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(fixed ? QColor(192, 192, 192) : QColor(255, 255, 255));
    p.drawPolygon(shape);
    if (fixed) {
        p.setPen(QPen(QColor(200, 0, 0), 2));
        p.drawLine(QPointF(1, 15), QPointF(15, 1));
    }
}

// A pencil; read-only layers get it grey and struck out.
void pencil(QPainter& p, bool editable) {
    const QColor body = editable ? QColor(230, 160, 0) : QColor(170, 170, 170);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(body);
    p.drawPolygon(QPolygonF{{11, 1.5}, {14.5, 5}, {5, 14.5}, {1.5, 14.5}, {1.5, 11}});
    // Joins two corners of the outline to set the pencil's tip off from its body.
    p.drawLine(QPointF(1.5, 11), QPointF(5, 14.5));
    if (!editable) {
        p.setPen(QPen(QColor(200, 0, 0), 2));
        p.drawLine(QPointF(1, 1), QPointF(15, 15));
    }
}
} // namespace

namespace LayerIcons {
QImage Image(int image) {
    static QHash<int, QImage> made;
    if (const auto it = made.constFind(image); it != made.constEnd())
        return *it;
    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before painting.
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    switch (image) {
    case EditorHost::ImageShown:
    case EditorHost::ImageHidden:
        eye(p, image == EditorHost::ImageShown);
        break;
    case EditorHost::ImageSelectable:
    case EditorHost::ImageFixed:
        arrow(p, image == EditorHost::ImageFixed);
        break;
    case EditorHost::ImageEditable:
    case EditorHost::ImageReadOnly:
        pencil(p, image == EditorHost::ImageEditable);
        break;
    default:
        // Leaves before the insert, so unknown numbers take no place in the cache.
        return QImage();
    }
    // Painting is finished before the image is shared with the cache.
    p.end();
    made.insert(image, icon);
    return icon;
}
} // namespace LayerIcons
