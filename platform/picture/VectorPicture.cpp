/*
 * Replays a list of recorded drawing calls onto a QPainter, be its device an image, a printer or
 * an SVG file. The shorter play() overloads, saveSvg() and toImage() build a transform from
 * picture units and hand it to the play() that takes one, which walks the records in order. Player
 * joins that transform with the record's own and draws. On engines without raster operations a
 * raster that is not a copy goes to composeRaster(), which first replays the records beneath it
 * into an image.
 */
#include "platform/picture/VectorPicture.h"
#include "platform/picture/PictureText.h"

#include <QFile>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSvgGenerator>
#include <QTextStream>
#include <cmath>
#include <numbers>

namespace {
constexpr double HimetricPerInch = 2540.0;

bool isHatch(int style) {
    return style >= Gdi::BS_HORIZONTAL && style <= Gdi::BS_DIAGCROSS;
}

Qt::PenStyle qtPenStyle(int s) {
    switch (s) {
    case Gdi::PS_DASH:
        return Qt::DashLine;
    case Gdi::PS_DOT:
        return Qt::DotLine;
    case Gdi::PS_DASHDOT:
        return Qt::DashDotLine;
    case Gdi::PS_DASHDOTDOT:
        return Qt::DashDotDotLine;
    case Gdi::PS_NULL:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

// SRCCOPY and codes not listed end as SourceOver, so needsDestination() takes an unlisted code for
// a plain copy.
QPainter::CompositionMode compositionFor(quint32 rop) {
    switch (rop) {
    case Gdi::SRCPAINT:
        return QPainter::RasterOp_SourceOrDestination;
    case Gdi::SRCAND:
        return QPainter::RasterOp_SourceAndDestination;
    case Gdi::SRCINVERT:
        return QPainter::RasterOp_SourceXorDestination;
    case Gdi::SRCERASE:
        return QPainter::RasterOp_SourceAndNotDestination;
    case Gdi::NOTSRCCOPY:
        return QPainter::RasterOp_NotSource;
    case Gdi::NOTSRCERASE:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case Gdi::MERGEPAINT:
        return QPainter::RasterOp_NotSourceOrDestination;
    case Gdi::DSTINVERT:
        return QPainter::RasterOp_NotDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// How the records of one picture are put onto a painter.
class Player {
public:
    // The ratio is the number of device pixels that stand for one reference pixel: 600 dpi over a
    // 96 dpi reference gives 6.25. The painter is held by reference and must outlive the player.
    Player(QPainter& p, double deviceDpi, double referenceDpi)
        : m_p(p), m_pixelsPerRef(deviceDpi / referenceDpi), m_deviceDpi(deviceDpi) {}

    void play(const PictureRecord& r, const QTransform& pictureToPainter) {
        // Qt applies the left factor first: logical to picture to painter units. The root of the
        // determinant is the mean device length of one logical unit, absolute because turning y
        // over makes the determinant negative.
        const QTransform t = r.toPicture * pictureToPainter;
        const double scale = std::sqrt(std::abs(t.determinant()));
        // Negated so that NaN is refused along with zero; setPen() divides by this scale.
        if (!(scale > 0) || !std::isfinite(scale))
            return;
        // Puts the painter's state back when the record is done. It is declared before Mix, so
        // Mix's destructor runs first and the restore comes last.
        struct Clip {
            QPainter& p;
            bool on;
            ~Clip() {
                if (on)
                    p.restore();
            }
        } clip{m_p, !r.clip.isEmpty()};
        if (clip.on) {
            m_p.save();
            QPainterPath area;
            area.addPolygon(pictureToPainter.map(r.clip));
            area.closeSubpath();
            // The path is already in device coordinates, hence the identity transform.
            // Intersecting keeps a clip the painter had before.
            m_p.setTransform(QTransform());
            m_p.setClipPath(area, Qt::IntersectClip);
        }
        // Mixing modes of the pen are raster operations: exact, without
        // smoothing, on images only.
        const bool mixed = r.pen.mode != Gdi::R2_COPYPEN && r.kind != PictureRecord::Text &&
                           m_p.paintEngine() && m_p.paintEngine()->type() == QPaintEngine::Raster &&
                           (r.pen.mode == Gdi::R2_XORPEN || r.pen.mode == Gdi::R2_MASKPEN);
        // Remembers the smoothing hint before it is switched off below; without this guard the
        // raster operation would carry on into the next record.
        struct Mix {
            QPainter& p;
            bool on;
            bool smooth;
            ~Mix() {
                if (on) {
                    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                    p.setRenderHint(QPainter::Antialiasing, smooth);
                }
            }
        } mix{m_p, mixed, m_p.testRenderHint(QPainter::Antialiasing)};
        if (mixed) {
            m_p.setRenderHint(QPainter::Antialiasing, false);
            m_p.setCompositionMode(r.pen.mode == Gdi::R2_XORPEN ? QPainter::RasterOp_SourceXorDestination
                                                                : QPainter::RasterOp_SourceAndDestination);
        }
        switch (r.kind) {
        case PictureRecord::Polyline:
            setPen(r, t, scale);
            m_p.drawPolyline(r.points);
            break;
        case PictureRecord::Polygon: {
            QPainterPath path;
            // Areas covered twice stay empty, such as the centre of a five-pointed star drawn in
            // one stroke. Closing the path gives the outline its last side.
            path.setFillRule(Qt::OddEvenFill);
            path.addPolygon(QPolygonF(r.points));
            path.closeSubpath();
            fill(r, t, path);
            break;
        }
        case PictureRecord::Ellipse:
        case PictureRecord::Rectangle:
            // Anything but two corners draws nothing. The corners may come in either order, so the
            // box is normalized.
            if (r.points.size() == 2) {
                QPainterPath path;
                const QRectF box = QRectF(r.points[0], r.points[1]).normalized();
                if (r.kind == PictureRecord::Ellipse)
                    path.addEllipse(box);
                else
                    path.addRect(box);
                fill(r, t, path);
            }
            break;
        case PictureRecord::Text:
            text(r, t);
            break;
        case PictureRecord::Picture:
            picture(r, t);
            break;
        case PictureRecord::Raster:
            raster(r, t);
            break;
        }
    }

private:
    // The painter takes the transform anew only when it changes: records in
    // a row mostly share one.
    void setTransform(const QTransform& t) {
        // Asks the painter itself and not a remembered value, because hatch(), text(), raster()
        // and composeRaster() set the transform directly.
        if (m_p.transform() != t)
            m_p.setTransform(t);
    }

    void setPen(const PictureRecord& r, const QTransform& t, double scale) {
        setTransform(t);
        if (r.pen.style == Gdi::PS_NULL) {
            m_p.setPen(Qt::NoPen);
            return;
        }
        // Never thinner than one pixel of the resolution it was drawn for.
        const double minWidth = m_pixelsPerRef / scale;
        // At 600 dpi with a 96 dpi reference and units of 0.01 mm the scale is 0.236, so the least
        // width is 6.25 / 0.236, about 26 units or 1/96 inch. A recorded width of 0 takes this
        // value too.
        QPen pen(r.pen.color, std::max<double>(r.pen.width, minWidth), qtPenStyle(r.pen.style), Qt::RoundCap,
                 Qt::RoundJoin);
        m_p.setPen(pen);
    }

    // Paints the inside, then the outline over it. Hatches and patterns are painted separately in
    // device coordinates and leave no brush, so the drawPath() at the end adds just the outline;
    // with a solid brush that one call does both.
    void fill(const PictureRecord& r, const QTransform& t, const QPainterPath& path) {
        const double scale = std::sqrt(std::abs(t.determinant()));
        setTransform(t);
        if (isHatch(r.brush.style)) {
            if (r.opaque)
                m_p.fillPath(path, r.bkColor);
            hatch(r.brush, t.map(path));
            m_p.setTransform(t);
            m_p.setBrush(Qt::NoBrush);
        } else if (r.brush.style == Gdi::BS_PATTERN) {
            // Like the hatches: tiles of reference pixels laid from the
            // device's origin, never turned.
            if (!r.brush.pattern.isNull()) {
                QBrush tiles(r.brush.pattern);
                // One tile pixel covers one reference pixel: an 8-pixel tile at 600 dpi over 96
                // spans 50 device pixels.
                tiles.setTransform(QTransform::fromScale(m_pixelsPerRef, m_pixelsPerRef));
                m_p.setTransform(QTransform());
                m_p.fillPath(t.map(path), tiles);
                m_p.setTransform(t);
            }
            m_p.setBrush(Qt::NoBrush);
        } else if (r.brush.style == Gdi::BS_SOLID) {
            m_p.setBrush(r.brush.color);
        } else {
            m_p.setBrush(Qt::NoBrush);
        }
        setPen(r, t, scale);
        m_p.drawPath(path);
    }

    // Hatch lines one reference pixel wide every 8 reference pixels, laid
    // from the painter's origin and never turned, so a hatch looks the same
    // on every device. The lines are cut to the area as shapes, not by a
    // clip, which not every file format keeps.
    void hatch(const CanvasBrush& brush, const QPainterPath& area) {
        const QRectF box = area.boundingRect();
        if (box.isEmpty())
            return;
        const double w = m_pixelsPerRef;
        const double step = 8 * w;
        const double mid = 4 * w;
        QPainterPath strips;
        // Winding fill keeps the crossings of a cross hatch solid; odd-even would punch a hole
        // wherever two strips overlap.
        strips.setFillRule(Qt::WindingFill);
        const int s = brush.style;
        // Rounding the start down to a multiple of the step lets the lines of neighbouring areas
        // meet. With w = 1 and a box from y 10 to 30 they fall at 12, 20 and 28; a line above the
        // box is cut off below.
        if (s == Gdi::BS_HORIZONTAL || s == Gdi::BS_CROSS)
            for (double y = std::floor(box.top() / step) * step + mid; y < box.bottom(); y += step)
                strips.addRect(QRectF(box.left(), y, box.width(), w));
        if (s == Gdi::BS_VERTICAL || s == Gdi::BS_CROSS)
            for (double x = std::floor(box.left() / step) * step + mid; x < box.right(); x += step)
                strips.addRect(QRectF(x, box.top(), w, box.height()));
        // Diagonals: falling lines keep x - y, rising lines x + y, on the grid.
        const double t = box.top();
        const double b = box.bottom();
        // A falling line holds the points where x - y = c. Over the box that value runs from left
        // - bottom to right - top, so a box of 20 by 20 at the origin with w = 1 takes c from -24
        // to 24 in steps of 8.
        if (s == Gdi::BS_FDIAGONAL || s == Gdi::BS_DIAGCROSS)
            for (double c = std::floor((box.left() - b) / step) * step; c < box.right() - t + step; c += step)
                strips.addPolygon(QPolygonF({QPointF(t + c, t), QPointF(t + c + w, t), QPointF(b + c + w, b),
                                             QPointF(b + c, b), QPointF(t + c, t)}));
        // Here x + y = c, running from left + top to right + bottom.
        if (s == Gdi::BS_BDIAGONAL || s == Gdi::BS_DIAGCROSS)
            for (double c = std::floor((box.left() + t) / step) * step; c < box.right() + b + step; c += step)
                strips.addPolygon(QPolygonF({QPointF(c - t, t), QPointF(c - t + w, t), QPointF(c - b + w, b),
                                             QPointF(c - b, b), QPointF(c - t, t)}));
        m_p.setTransform(QTransform());
        m_p.fillPath(area.intersected(strips), brush.color);
    }

    // Glyphs are measured and drawn at a fixed reference size and scaled to the device by k, so
    // the layout keeps its proportions. The offsets dx and baseline are therefore in reference
    // pixels, inside the transform g.
    void text(const PictureRecord& r, const QTransform& t) {
        if (r.text.isEmpty() || r.points.isEmpty())
            return;
        // Character height: the logical height measured along the logical
        // vertical as the device shows it.
        const QPointF o = t.map(QPointF(0, 0));
        const QPointF up = t.map(QPointF(0, 1)) - o;
        const QPointF along = t.map(QPointF(1, 0)) - o;
        const double em = PictureText::emPixels(r.font, std::hypot(up.x(), up.y()));
        if (!(em > 0))
            return;
        const double k = em / PictureText::ReferencePixels;
        const PictureText::Metrics m = PictureText::measureReference(r.font, r.text);
        // The world turns the text with it; the escapement turns it further,
        // counter-clockwise as seen.
        const double worldAngle = std::atan2(-along.y(), along.x()) * 180.0 / std::numbers::pi;
        // Escapement counts tenths of a degree, so 900 is a quarter turn. Device y points down,
        // which is why along.y() is negated above and the rotation below takes -angle to turn
        // counter-clockwise.
        const double angle = worldAngle + r.font.escapement / 10.0;

        double dx = 0;
        // The centre and baseline flags contain the bits for right and bottom, so they are
        // compared as whole masks and tested first; a plain bit test for TA_RIGHT would also catch
        // centred text.
        if ((r.align & Gdi::TA_CENTER) == Gdi::TA_CENTER)
            dx = -m.width / 2;
        else if (r.align & Gdi::TA_RIGHT)
            dx = -m.width;
        double baseline = m.ascent; // top
        if ((r.align & Gdi::TA_BASELINE) == Gdi::TA_BASELINE)
            baseline = 0;
        else if (r.align & Gdi::TA_BOTTOM)
            baseline = -m.descent;

        QTransform g;
        // Qt puts each further step in front: a point is scaled, then turned, then moved to the
        // anchor, so the alignment offsets turn with the text.
        g.translate(t.map(QPointF(r.points[0])).x(), t.map(QPointF(r.points[0])).y());
        g.rotate(-angle);
        g.scale(k, k);
        m_p.setTransform(g);
        if (r.opaque) {
            m_p.setPen(Qt::NoPen);
            m_p.setBrush(r.bkColor);
            m_p.drawRect(QRectF(dx, baseline - m.ascent, m.width, m.height()));
        }
        m_p.setFont(PictureText::referenceFont(r.font));
        m_p.setPen(r.font.color);
        m_p.drawText(QPointF(dx, baseline), r.text);
    }

    void picture(const PictureRecord& r, const QTransform& t) {
        if (!r.picture || r.points.size() != 2)
            return;
        const int w = r.picture->width();
        const int h = r.picture->height();
        if (w <= 0 || h <= 0)
            return;
        const QPoint a = r.points[0];
        const QPoint b = r.points[1];
        // Maps (0, 0) to the first corner and (w, -h) to the second. A picture of 100 by 50
        // between (0, 0) and (200, -100) gets the factors 200 / 100 = 2 and -100 / -50 = 2.
        const QTransform frameToTarget(double(b.x() - a.x()) / w, 0, 0, double(b.y() - a.y()) / -h, a.x(),
                                       a.y());
        r.picture->play(m_p, frameToTarget * t, m_deviceDpi);
    }

    void raster(const PictureRecord& r, const QTransform& t) {
        if (r.points.size() != 2)
            return;
        const QPoint a = r.points[0];
        const QPoint b = r.points[1];
        m_p.setCompositionMode(compositionFor(r.rop));
        if (r.rop == Gdi::BLACKNESS || r.rop == Gdi::WHITENESS || r.rop == Gdi::DSTINVERT) {
            m_p.setTransform(t);
            m_p.setPen(Qt::NoPen);
            m_p.setBrush(r.rop == Gdi::BLACKNESS ? Qt::black : Qt::white);
            m_p.drawRect(QRectF(a, b).normalized());
        } else if (!r.image.isNull() && r.source.width() > 0 && r.source.height() > 0) {
            const QRect s = r.source;
            // Moves the source corner to zero, stretches the source between the two target
            // corners, then applies t. A 10 by 20 source between (0, 0) and (100, -200) gets the
            // factors 10 and -10; the negative one sets the image upright where y points up.
            const QTransform g =
                QTransform::fromTranslate(-s.x(), -s.y()) *
                QTransform::fromScale(double(b.x() - a.x()) / s.width(), double(b.y() - a.y()) / s.height()) *
                QTransform::fromTranslate(a.x(), a.y()) * t;
            m_p.setTransform(g);
            m_p.drawImage(QRectF(s), r.image, QRectF(s));
        }
        m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    QPainter& m_p;
    double m_pixelsPerRef;
    // Kept for nested pictures, which work out their own ratio from it and their own reference
    // resolution.
    double m_deviceDpi;
};

// Whether a raster record's result depends on what lies beneath it (or is
// not a plain copy), which only the raster engine computes exactly.
bool needsDestination(const PictureRecord& r) {
    return r.kind == PictureRecord::Raster && r.rop != Gdi::BLACKNESS && r.rop != Gdi::WHITENESS &&
           compositionFor(r.rop) != QPainter::CompositionMode_SourceOver;
}

// Largest resolution and size of the image a raster operation is composed in
// on a device that cannot apply it.
constexpr double ComposeDpi = 300.0;
constexpr double ComposePixels = 4096.0 * 4096.0;

// Puts the raster record `records[index]` onto a painter whose engine has no
// raster operations: the records before it are drawn into an image of the
// raster's rectangle on white paper, the operation is applied there exactly,
// and the image is drawn in its place.
void composeRaster(QPainter& painter, const std::deque<PictureRecord>& records, std::size_t index,
                   const QTransform& pictureToPainter, double deviceDpi, double referenceDpi) {
    const PictureRecord& r = records[index];
    if (r.points.size() != 2)
        return;
    const QRectF area =
        (r.toPicture * pictureToPainter).mapRect(QRectF(r.points[0], r.points[1]).normalized());
    if (!(area.width() > 0 && area.height() > 0) || !std::isfinite(area.width()) ||
        !std::isfinite(area.height()))
        return;
    double k = deviceDpi > ComposeDpi ? ComposeDpi / deviceDpi : 1.0; // image pixels per painter unit
    // The root is taken since k acts on both sides: 8000 by 8000 units at k = 1 make 64 million
    // pixels, so k drops to 0.512 and the image to about 4096 by 4096.
    const double pixels = area.width() * area.height() * k * k;
    if (pixels > ComposePixels)
        k *= std::sqrt(ComposePixels / pixels);
    const int w = std::max(1, int(std::ceil(area.width() * k)));
    const int h = std::max(1, int(std::ceil(area.height() * k)));
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing, painter.testRenderHint(QPainter::Antialiasing));
        ip.setRenderHint(QPainter::TextAntialiasing, painter.testRenderHint(QPainter::TextAntialiasing));
        const QTransform toImage = pictureToPainter * QTransform::fromTranslate(-area.left(), -area.top()) *
                                   QTransform::fromScale(k, k);
        // The resolution shrinks with k, so pens and hatches have the right size once the image is
        // stretched back.
        Player player(ip, deviceDpi * k, referenceDpi);
        // The record itself comes last, so its operation sees the ones before it. An image has the
        // raster engine, so Player can apply the operation directly. The list is replayed from its
        // start for each such raster, which costs time in long pictures.
        for (std::size_t i = 0; i <= index; ++i)
            player.play(records[i], toImage);
    }
    painter.setTransform(QTransform());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Uses w / k and not the area's width: rounding up made the image slightly larger, and this
    // keeps its scale at exactly k.
    painter.drawImage(QRectF(area.topLeft(), QSizeF(w / k, h / k)), img);
}

QString colorText(const QColor& c) {
    return c.name(QColor::HexRgb).mid(1);
}

QString pointsText(const QPolygon& pts) {
    QStringList parts;
    for (const QPoint& p : pts)
        parts << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
    return parts.join(QLatin1Char(' '));
}
} // namespace

double VectorPicture::screenDpi() {
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    const double dpi = screen ? screen->logicalDotsPerInchY() : 0;
    return dpi > 0 ? dpi : 96.0;
}

// Player divides by this resolution, so zero or less is replaced by 96.
VectorPicture::VectorPicture(double referenceDpi) : m_referenceDpi(referenceDpi > 0 ? referenceDpi : 96.0) {}

QRectF VectorPicture::drawnBounds() const {
    QRectF all;
    for (const PictureRecord& r : m_records) {
        if (r.points.isEmpty())
            continue;
        const QRectF b = r.toPicture.map(QPolygonF(r.points)).boundingRect();
        // A single point, such as a text anchor, gives a null rectangle, which united() passes
        // over.
        all = all.isNull() ? b : all.united(b);
    }
    return all;
}

// A size not set reaches from the origin to the right edge, not just across the drawing: shapes
// from x 500 to 1500 give 1500.
int VectorPicture::width() const {
    if (m_width > 0)
        return m_width;
    const QRectF b = drawnBounds();
    return int(std::ceil(std::max(0.0, b.right())));
}

// With y up the lowest point has the smallest y, which QRectF calls top(): a drawing down to y =
// -300 is 300 high. What lies above the origin does not count.
int VectorPicture::height() const {
    if (m_height > 0)
        return m_height;
    const QRectF b = drawnBounds();
    return int(std::ceil(std::max(0.0, -b.top())));
}

// Records set the painter's transform outright, so a world transform of the caller counts only if
// it is part of pictureToPainter; the other overloads multiply it in.
void VectorPicture::play(QPainter& painter, const QTransform& pictureToPainter, double deviceDpi) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Printers, PDF and SVG files have no raster operations: there a raster
    // that is not a copy is composed over what the picture drew beneath it.
    const QPaintEngine* engine = painter.paintEngine();
    const bool rasterOps = engine && engine->type() == QPaintEngine::Raster;
    Player player(painter, deviceDpi, m_referenceDpi);
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        if (!rasterOps && needsDestination(m_records[i]))
            composeRaster(painter, m_records, i, pictureToPainter, deviceDpi, m_referenceDpi);
        else
            player.play(m_records[i], pictureToPainter);
    }
    painter.restore();
}

void VectorPicture::play(QPainter& painter) const {
    const QPaintDevice* d = painter.device();
    const double dx = d ? d->logicalDpiX() : m_referenceDpi;
    const double dy = d ? d->logicalDpiY() : m_referenceDpi;
    // One inch is 2540 units, so at 96 dpi 2540 units become 96 pixels; the minus turns y down.
    // The vertical resolution serves for pens and hatches.
    play(painter,
         QTransform::fromScale(dx / HimetricPerInch, -dy / HimetricPerInch) * painter.worldTransform(), dy);
}

void VectorPicture::play(QPainter& painter, const QRectF& target) const {
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0 || target.isEmpty())
        return;
    const QPaintDevice* d = painter.device();
    const double dpi = d ? d->logicalDpiY() : m_referenceDpi;
    // Puts (0, 0) at the target's top left and (w, -h) at its bottom right: 1000 by 500 on a
    // target of 200 by 100 at (10, 20) scales by 0.2 and -0.2, and (1000, -500) lands on (210,
    // 120).
    const QTransform t(target.width() / w, 0, 0, -target.height() / h, target.left(), target.top());
    play(painter, t * painter.worldTransform(), dpi);
}

bool VectorPicture::saveSvg(const QString& fileName, const QString& title) const {
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    QSvgGenerator gen;
    gen.setFileName(fileName);
    // One SVG unit is 0.01 mm, so the size in millimetres is exact.
    gen.setResolution(int(HimetricPerInch));
    gen.setSize(QSize(w, h));
    gen.setViewBox(QRect(0, 0, w, h));
    if (!title.isEmpty())
        gen.setTitle(title);
    QPainter p;
    if (!p.begin(&gen))
        return false;
    play(p, QTransform::fromScale(1, -1), HimetricPerInch);
    // Ending the painter writes the document out, so the file is looked for after that.
    return p.end() && QFile::exists(fileName);
}

QImage VectorPicture::toImage(double dpi) const {
    // A width of 2540 at 96 dpi gives 96 pixels. An empty picture still gets one pixel, since a
    // QImage of size 0 cannot be painted on.
    const int w = std::max(1, int(std::lround(width() * dpi / HimetricPerInch)));
    const int h = std::max(1, int(std::lround(height() * dpi / HimetricPerInch)));
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    play(p, QTransform::fromScale(dpi / HimetricPerInch, -dpi / HimetricPerInch), dpi);
    p.end();
    return img;
}

// Goes straight to Player, without composeRaster() and without setting smoothing hints. An
// unclipped record leaves the painter's transform, pen and brush changed.
void VectorPicture::playRecord(QPainter& painter, const PictureRecord& record,
                               const QTransform& pictureToPainter, double deviceDpi, double referenceDpi) {
    Player(painter, deviceDpi, referenceDpi).play(record, pictureToPainter);
}

QString VectorPicture::dump() const {
    // Indexed by the record's kind, so the order must follow PictureRecord::Kind and a new kind
    // needs a name here.
    static const char* const kinds[] = {"polyline", "polygon", "ellipse", "rectangle",
                                        "text",     "picture", "raster"};
    QString out;
    QTextStream s(&out);
    s << "picture " << width() << "x" << height() << " @" << m_referenceDpi << "dpi\n";
    for (const PictureRecord& r : m_records) {
        s << kinds[r.kind];
        if (!r.toPicture.isIdentity()) {
            const QTransform& t = r.toPicture;
            s << " xf[" << t.m11() << ' ' << t.m12() << ' ' << t.m21() << ' ' << t.m22() << ' ' << t.dx()
              << ' ' << t.dy() << ']';
        }
        switch (r.kind) {
        case PictureRecord::Text:
            s << " \"" << r.text << "\" " << pointsText(r.points) << " font[" << r.font.name << ' '
              << r.font.height << " esc " << r.font.escapement << " w " << r.font.weight
              << (r.font.italic ? " i" : "") << (r.font.underline ? " u" : "")
              << (r.font.strikeOut ? " s" : "") << " cs " << r.font.charset << ' ' << colorText(r.font.color)
              << "] align " << r.align;
            break;
        case PictureRecord::Picture:
            s << ' ' << pointsText(r.points) << " of "
              << (r.picture ? QStringLiteral("%1x%2").arg(r.picture->width()).arg(r.picture->height())
                            : QStringLiteral("none"));
            break;
        case PictureRecord::Raster:
            // The stream keeps its number base, so it is set back to decimal for the numbers that
            // follow.
            s << ' ' << pointsText(r.points) << " image " << r.image.width() << 'x' << r.image.height()
              << " rop " << Qt::hex << r.rop << Qt::dec;
            break;
        default:
            s << " pen[" << colorText(r.pen.color) << ' ' << r.pen.style << ' ' << r.pen.width;
            if (r.pen.mode != Gdi::R2_COPYPEN)
                s << " mode " << r.pen.mode;
            s << ']';
            if (r.kind != PictureRecord::Polyline) {
                s << " brush[" << colorText(r.brush.color) << ' ' << r.brush.style;
                if (r.brush.style == Gdi::BS_PATTERN)
                    s << " tile " << r.brush.pattern.width() << 'x' << r.brush.pattern.height();
                s << ']';
            }
            s << ' ' << pointsText(r.points);
            break;
        }
        if (r.opaque && (r.kind == PictureRecord::Text || isHatch(r.brush.style)))
            s << " bk " << colorText(r.bkColor);
        if (!r.clip.isEmpty())
            s << " clip " << pointsText(r.clip.toPolygon());
        s << '\n';
    }
    return out;
}

namespace PictureFonts {
QString resolveFace(const QString& windowsFace) {
    QString face = windowsFace.trimmed();
    // The suffix is cut from other names too: "Tahoma Cyr" comes back as "Tahoma".
    if (face.endsWith(QLatin1String(" Cyr"), Qt::CaseInsensitive))
        face.chop(4);
    const QString lower = face.toLower();
    if (lower == QLatin1String("arial"))
        return QStringLiteral("Liberation Sans");
    if (lower == QLatin1String("times new roman"))
        return QStringLiteral("Liberation Serif");
    if (lower == QLatin1String("courier new"))
        return QStringLiteral("Liberation Mono");
    return face;
}
} // namespace PictureFonts
