/*
 * Turns drawing calls in logical units into self-contained records measured in 0.01 mm, y up. The
 * setters change the shared state, start() copies it into a new record, the drawing method adds
 * its own points, and emitRecord() either appends the record to a picture or plays it at once on a
 * painter. State must therefore be set before the call it should affect. lineTo() also depends on
 * the current position and may extend the last record; arcTo() is built from it.
 */
#include "platform/picture/Canvas.h"
#include "platform/picture/PictureText.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace {
constexpr double HimetricPerInch = 2540.0;

// a * b / c rounded half away from zero, as the Windows MulDiv.
int mulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const long long n = (long long)a * b;
    // Adding half the divisor before the truncating division rounds to nearest, and absolute
    // values make negatives mirror positives. For mulDiv(8, 96, 72), 768 + 36 = 804, and 804 / 72
    // gives 11.
    const long long q = (std::llabs(n) + std::llabs((long long)c) / 2) / std::llabs((long long)c);
    return int(((n < 0) != (c < 0)) ? -q : q);
}
} // namespace

Canvas::Canvas(VectorPicture& picture)
    : m_picture(&picture), m_dpiX(picture.referenceDpi()), m_dpiY(picture.referenceDpi()) {
    font.height = -mulDiv(8, int(std::lround(m_dpiY)), 72);
}

Canvas::Canvas(QPainter& painter) : m_painter(&painter), m_painterBase(painter.worldTransform()) {
    if (const QPaintDevice* d = painter.device()) {
        m_dpiX = d->logicalDpiX();
        m_dpiY = d->logicalDpiY();
    }
    font.height = -mulDiv(8, int(std::lround(m_dpiY)), 72);
    // Matched by restore() in the destructor, so the painter must outlive the canvas.
    painter.save();
}

// The canvas measures in referenceDpi whatever the painter's device is. A deviceDpi above 0 is
// what makes emitRecord() use pictureToPainter; with 0 it would take the path of the painter's own
// device.
Canvas::Canvas(QPainter& painter, const QTransform& pictureToPainter, double deviceDpi, double referenceDpi)
    : m_painter(&painter), m_painterBase(painter.worldTransform()), m_pictureToPainter(pictureToPainter),
      m_deviceDpi(deviceDpi), m_dpiX(referenceDpi), m_dpiY(referenceDpi) {
    font.height = -mulDiv(8, int(std::lround(m_dpiY)), 72);
    painter.save();
}

Canvas::~Canvas() {
    if (m_painter)
        m_painter->restore();
}

int Canvas::setMapMode(int mode) {
    const int old = m_mapMode;
    if (mode == Gdi::MM_TEXT || mode == Gdi::MM_HIMETRIC)
        m_mapMode = mode;
    return old;
}

int Canvas::setGraphicsMode(int mode) {
    const int old = m_graphicsMode;
    if (mode == Gdi::GM_COMPATIBLE || mode == Gdi::GM_ADVANCED)
        m_graphicsMode = mode;
    return old;
}

bool Canvas::setWorldTransform(const QTransform& t) {
    // A singular transform is refused because deviceToLogical() needs the inverse; the old
    // transform then stays in force.
    if (m_graphicsMode != Gdi::GM_ADVANCED || !t.isInvertible())
        return false;
    m_world = t;
    return true;
}

int Canvas::setTextAlign(int align) {
    const int old = m_textAlign;
    m_textAlign = align;
    return old;
}

int Canvas::setBkMode(int mode) {
    const int old = m_bkMode;
    if (mode == Gdi::TRANSPARENT || mode == Gdi::OPAQUE)
        m_bkMode = mode;
    return old;
}

QColor Canvas::setBkColor(const QColor& c) {
    const QColor old = m_bkColor;
    m_bkColor = c;
    return old;
}

int Canvas::fontSize() const {
    const int dpi = int(std::lround(m_dpiY));
    return font.height < 0 ? -mulDiv(font.height, 72, dpi) : mulDiv(font.height, 72, dpi);
}

void Canvas::setFontSize(int points) {
    font.height = -mulDiv(points, int(std::lround(m_dpiY)), 72);
}

QTransform Canvas::toPicture() const {
    // QTransform products apply the left factor first: the world transform, then pixels to 0.01 mm
    // with y flipped. At 96 dpi and no world transform, (96, 96) lands on (2540, -2540).
    if (m_mapMode == Gdi::MM_TEXT)
        return m_world * QTransform::fromScale(HimetricPerInch / m_dpiX, -HimetricPerInch / m_dpiY);
    return m_world;
}

QTransform Canvas::toDevice() const {
    if (m_mapMode == Gdi::MM_TEXT)
        return m_world;
    return m_world * QTransform::fromScale(m_dpiX / HimetricPerInch, -m_dpiY / HimetricPerInch);
}

QPoint Canvas::logicalToDevice(const QPoint& p) const {
    const QPointF d = toDevice().map(QPointF(p));
    return QPoint(int(std::lround(d.x())), int(std::lround(d.y())));
}

QPoint Canvas::deviceToLogical(const QPoint& p) const {
    bool ok = false;
    const QTransform inv = toDevice().inverted(&ok);
    if (!ok)
        return p;
    const QPointF l = inv.map(QPointF(p));
    return QPoint(int(std::lround(l.x())), int(std::lround(l.y())));
}

PictureRecord Canvas::start(PictureRecord::Kind kind) const {
    PictureRecord r;
    r.kind = kind;
    r.toPicture = toPicture();
    r.pen = pen;
    r.brush = brush;
    r.opaque = m_bkMode == Gdi::OPAQUE;
    r.bkColor = m_bkColor;
    r.clip = m_clip;
    return r;
}

void Canvas::intersectClipRect(int x1, int y1, int x2, int y2) {
    // The box is mapped as a polygon, not a rectangle, so it follows a rotating world transform;
    // normalized() lets the corners come in any order.
    const QPolygonF box = toPicture().map(QPolygonF(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized()));
    // An empty m_clip means no clipping, so the first rectangle becomes the whole clip and later
    // ones can only shrink it.
    m_clip = m_clip.isEmpty() ? box : m_clip.intersected(box);
    if (m_clip.isEmpty()) // nothing left to draw into: a degenerate box keeps it so
        m_clip = QPolygonF({QPointF(), QPointF(), QPointF()});
}

void Canvas::emitRecord(PictureRecord&& r) {
    if (m_picture) {
        m_picture->append(std::move(r));
        return;
    }
    if (m_deviceDpi > 0) {
        VectorPicture::playRecord(*m_painter, r, m_pictureToPainter, m_deviceDpi, m_dpiY);
        return;
    }
    // Undoes the scale of toPicture(), turning 2540 units back into one inch of device pixels with
    // y down, then applies the transform the painter had at construction.
    const QTransform pictureToPainter =
        QTransform::fromScale(m_dpiX / HimetricPerInch, -m_dpiY / HimetricPerInch) * m_painterBase;
    VectorPicture::playRecord(*m_painter, r, pictureToPainter, m_dpiY, m_dpiY);
}

void Canvas::lineTo(int x, int y) {
    const QPoint to(x, y);
    if (to == m_pos)
        return; // a line of no length draws nothing
    // A run of lines from the current position stays one polyline.
    if (m_picture) {
        PictureRecord* last = m_picture->lastRecord();
        const std::ptrdiff_t lastIndex = std::ptrdiff_t(m_picture->records().size()) - 1;
        // Only the record that lineTo() itself left last, remembered in m_chain, may grow. Another
        // record in between, a moveTo() elsewhere, or a changed pen, mapping or clip starts a new
        // polyline.
        if (last && lastIndex == m_chain && last->kind == PictureRecord::Polyline &&
            !last->points.isEmpty() && last->points.back() == m_pos && last->pen == pen &&
            last->toPicture == toPicture() && last->clip == m_clip) {
            last->points.append(to);
            m_pos = to;
            return;
        }
    }
    PictureRecord r = start(PictureRecord::Polyline);
    r.points = QPolygon({m_pos, to});
    emitRecord(std::move(r));
    // On a painter there is no kept record to extend, so this stays -1 and each segment is played
    // by itself.
    m_chain = m_picture ? std::ptrdiff_t(m_picture->records().size()) - 1 : -1;
    m_pos = to;
}

void Canvas::polyline(const QPolygon& points) {
    if (points.size() < 2)
        return;
    PictureRecord r = start(PictureRecord::Polyline);
    r.points = points;
    emitRecord(std::move(r));
}

void Canvas::polygon(const QPolygon& points) {
    if (points.size() < 2)
        return;
    PictureRecord r = start(PictureRecord::Polygon);
    r.points = points;
    emitRecord(std::move(r));
}

void Canvas::arcTo(int x1, int y1, int x2, int y2, int xStart, int yStart, int xEnd, int yEnd) {
    const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
    const double rx = std::abs(x2 - x1) / 2.0, ry = std::abs(y2 - y1) / 2.0;
    const double a1 = std::atan2(yStart - cy, xStart - cx);
    const double a2 = std::atan2(yEnd - cy, xEnd - cx);
    double sweep = a1 - a2;
    // The angle falls from a1 to a2, so the sweep is brought above 0 and up to one full turn;
    // equal angles become the full turn. With y down, a start at the right (0) and an end at the
    // top (-pi/2) give a quarter turn.
    while (sweep <= 0)
        sweep += 2 * M_PI;
    while (sweep > 2 * M_PI)
        sweep -= 2 * M_PI;
    auto at = [&](double a) {
        return QPoint(int(std::nearbyint(cx + rx * std::cos(a))), int(std::nearbyint(cy + ry * std::sin(a))));
    };
    lineTo(at(a1));
    // Steps of at most 2 degrees.
    const int steps = std::max(1, int(std::ceil(sweep / (M_PI / 90))));
    for (int i = 1; i <= steps; ++i)
        lineTo(at(a1 - sweep * i / steps));
}

void Canvas::ellipse(int x1, int y1, int x2, int y2) {
    PictureRecord r = start(PictureRecord::Ellipse);
    r.points = QPolygon({QPoint(x1, y1), QPoint(x2, y2)});
    emitRecord(std::move(r));
}

void Canvas::rectangle(int x1, int y1, int x2, int y2) {
    PictureRecord r = start(PictureRecord::Rectangle);
    r.points = QPolygon({QPoint(x1, y1), QPoint(x2, y2)});
    emitRecord(std::move(r));
}

void Canvas::textOut(int x, int y, const QString& text) {
    if (text.isEmpty())
        return;
    PictureRecord r = start(PictureRecord::Text);
    r.points = QPolygon({QPoint(x, y)});
    r.text = text;
    r.font = font;
    // The flag is dropped because the text is placed at (x, y), and the current position is
    // neither read nor moved.
    r.align = m_textAlign & ~Gdi::TA_UPDATECP;
    emitRecord(std::move(r));
}

void Canvas::stretchDraw(int x1, int y1, int x2, int y2, std::shared_ptr<const VectorPicture> picture) {
    if (!picture)
        return;
    PictureRecord r = start(PictureRecord::Picture);
    r.points = QPolygon({QPoint(x1, y1), QPoint(x2, y2)});
    r.picture = std::move(picture);
    emitRecord(std::move(r));
}

void Canvas::stretchBlt(int x, int y, int width, int height, const QImage& image, const QRect& source,
                        quint32 rop) {
    PictureRecord r = start(PictureRecord::Raster);
    r.points = QPolygon({QPoint(x, y), QPoint(x + width, y + height)});
    r.image = image;
    r.source = source;
    r.rop = rop;
    emitRecord(std::move(r));
}

QSize Canvas::textExtent(const QString& text) const {
    if (text.isEmpty())
        return QSize(0, 0);
    // Pixels of the device per logical unit, without the world transform.
    const double px = m_mapMode == Gdi::MM_TEXT ? 1.0 : m_dpiX / HimetricPerInch;
    const double py = m_mapMode == Gdi::MM_TEXT ? 1.0 : m_dpiY / HimetricPerInch;
    // The text is measured at the reference size, scaled to device pixels by k, then divided by
    // pixels per unit to get logical units. In MM_TEXT a font height of -11 gives em 11 and k
    // 0.11, so a reference width of 500 becomes 55.
    const double em = PictureText::emPixels(font, py);
    const PictureText::Metrics m = PictureText::measureReference(font, text);
    const double k = em / PictureText::ReferencePixels;
    return QSize(int(std::lround(m.width * k / px)), int(std::lround(m.height() * k / py)));
}
