/*
 * Loads a picture file and stretches it to the requested size, or paints a substitute with
 * QPainter when none can be loaded. The painted version is built from back to front: gradient,
 * parcels, title, caption and an optional version line.
 */
#include "shell/BrandPicture.h"

#include "platform/system/AppPaths.h"

#include <QLinearGradient>
#include <QPainter>

QPixmap BrandPicture(const QString& file, const QSize& size, const QString& versionLine) {
    // The pixmap is null both when the file is missing and when it cannot be decoded, so either
    // case falls through to the drawing. A loaded picture is returned without the version line.
    QPixmap pic(AppPaths::locate(file));
    if (!pic.isNull())
        return pic.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Drawn on a 640 x 480 plan and scaled to the size asked for.
    QPixmap p(size);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are plan units. A size of 361 x 300 scales by about 0.564 across
    // and 0.625 down, so text is squeezed along with the shapes.
    g.scale(size.width() / 640.0, size.height() / 480.0);
    QLinearGradient sky(0, 0, 0, 480);
    sky.setColorAt(0, QColor(0xF4, 0xF7, 0xEC));
    sky.setColorAt(1, QColor(0xC9, 0xDB, 0xA8));
    g.fillRect(QRect(0, 0, 640, 480), sky);
    g.setPen(QPen(QColor(0x6B, 0x8E, 0x23), 2));
    // Neighbouring parcels share their corner points, so they meet without gaps.
    const QPolygon parcels[] = {
        QPolygon({QPoint(0, 360), QPoint(180, 310), QPoint(230, 480), QPoint(0, 480)}),
        QPolygon({QPoint(180, 310), QPoint(400, 340), QPoint(380, 480), QPoint(230, 480)}),
        QPolygon({QPoint(400, 340), QPoint(640, 300), QPoint(640, 480), QPoint(380, 480)}),
    };
    for (const auto& poly : parcels) {
        g.setBrush(QColor(0xA8, 0xC6, 0x6C, 140));
        g.drawPolygon(poly);
    }
    QFont f = g.font();
    f.setPointSize(40);
    f.setBold(true);
    g.setFont(f);
    g.setPen(QColor(0x2F, 0x4F, 0x2F));
    g.drawText(QRect(0, 40, 640, 80), Qt::AlignCenter, QStringLiteral("Velmora"));
    f.setPointSize(14);
    f.setBold(false);
    g.setFont(f);
    g.drawText(QRect(0, 120, 640, 30), Qt::AlignCenter, QStringLiteral("Земельный кадастр"));
    if (!versionLine.isEmpty())
        g.drawText(QRect(0, 150, 640, 30), Qt::AlignCenter, versionLine);
    return p;
}
