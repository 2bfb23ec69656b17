#pragma once
#include "platform/picture/PictureTypes.h"
#include "platform/picture/VectorPicture.h"

#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QTransform>
#include <cstddef>
#include <memory>

class QPainter;

// The drawing surface of the drawing routines, in the manner of a Windows
// device context: pen, brush and font, text alignment, background mode, a
// current position, a mapping mode (MM_HIMETRIC: 0.01 mm with y up, or
// MM_TEXT: pixels of the device) and a world transform. Coordinates and
// sizes are integers in the current mode's logical units. A canvas either
// records into a VectorPicture (its device is then the picture's reference
// resolution) or draws straight onto a painter (its device is the painter's);
// both go through the same records, so they look alike.
class Canvas {
public:
    explicit Canvas(VectorPicture& picture);
    // The painter's current transform is taken as its device coordinates;
    // the painter's state comes back when the canvas goes.
    explicit Canvas(QPainter& painter);
    // Draws straight onto the painter what a canvas recording into a
    // picture of referenceDpi would draw, as that picture played through
    // pictureToPainter at deviceDpi would show it, record by record, without
    // keeping the records.
    Canvas(QPainter& painter, const QTransform& pictureToPainter, double deviceDpi, double referenceDpi);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    CanvasPen pen;
    CanvasBrush brush;
    CanvasFont font;

    int mapMode() const { return m_mapMode; }
    // Returns the previous mode. Unknown modes are refused (nothing changes).
    int setMapMode(int mode);
    int graphicsMode() const { return m_graphicsMode; }
    int setGraphicsMode(int mode);
    // Logical to page units (the world transform). Ignored in the compatible
    // graphics mode, as a device context ignores it.
    QTransform worldTransform() const { return m_world; }
    bool setWorldTransform(const QTransform& t);
    void resetWorldTransform() { m_world = QTransform(); }

    int textAlign() const { return m_textAlign; }
    int setTextAlign(int align);
    int bkMode() const { return m_bkMode; }
    int setBkMode(int mode);
    QColor bkColor() const { return m_bkColor; }
    QColor setBkColor(const QColor& c);

    // Device resolution: pixels per inch of the picture's reference or of
    // the painter's device.
    double dpiX() const { return m_dpiX; }
    double dpiY() const { return m_dpiY; }
    // Font size in points through the device's vertical resolution.
    int fontSize() const;
    void setFontSize(int points);

    QPoint penPos() const { return m_pos; }
    void moveTo(int x, int y) { m_pos = QPoint(x, y); }
    void moveTo(const QPoint& p) { m_pos = p; }
    void lineTo(int x, int y);
    void lineTo(const QPoint& p) { lineTo(p.x(), p.y()); }
    // An arc of the ellipse in the box (x1, y1)-(x2, y2), as a device
    // context draws it: a line from the current position to where the ray
    // from the centre through (xStart, yStart) meets the ellipse, then the
    // arc counter-clockwise to the ray through (xEnd, yEnd); the current
    // position ends at the arc's end. Counter-clockwise is the device
    // context's sense: the logical angle falls, counter-clockwise on a y-down
    // device, clockwise as seen in MM_HIMETRIC. Equal rays give a full turn.
    void arcTo(int x1, int y1, int x2, int y2, int xStart, int yStart, int xEnd, int yEnd);
    void polyline(const QPolygon& points);
    void polygon(const QPolygon& points);
    void ellipse(int x1, int y1, int x2, int y2);
    void rectangle(int x1, int y1, int x2, int y2);
    void textOut(int x, int y, const QString& text);
    // The picture's (0, 0)-(width, -height) stretched between the corners
    // (x1, y1) and (x2, y2).
    void stretchDraw(int x1, int y1, int x2, int y2, std::shared_ptr<const VectorPicture> picture);
    // The source part of the image stretched onto the logical rectangle
    // (x, y, width, height) with a raster operation code.
    void stretchBlt(int x, int y, int width, int height, const QImage& image, const QRect& source,
                    quint32 rop);

    // Width and height of the text in the current font, in logical units.
    QSize textExtent(const QString& text) const;
    int textWidth(const QString& text) const { return textExtent(text).width(); }
    int textHeight(const QString& text) const { return textExtent(text).height(); }

    // Later drawing shows only inside the logical rectangle (x1, y1)-(x2, y2)
    // and every clip set before, as a device context's IntersectClipRect;
    // the rectangle is taken through the mapping and transform of now.
    void intersectClipRect(int x1, int y1, int x2, int y2);
    // Later drawing is not clipped.
    void selectClipNone() { m_clip.clear(); }

    QPoint logicalToDevice(const QPoint& p) const;
    QPoint deviceToLogical(const QPoint& p) const;
    // Logical units to the picture's 0.01 mm (y up), as records keep them.
    QTransform toPicture() const;

    bool recording() const { return m_picture != nullptr; }

private:
    void emitRecord(PictureRecord&& r);
    PictureRecord start(PictureRecord::Kind kind) const;
    // Logical units to device pixels (no painter transform).
    QTransform toDevice() const;

    VectorPicture* m_picture = nullptr;
    QPainter* m_painter = nullptr;
    QTransform m_painterBase;
    QTransform m_pictureToPainter; // picture units to the painter's coordinates
    double m_deviceDpi = 0;        // 0: the painter's device and base transform
    double m_dpiX = 96;
    double m_dpiY = 96;
    int m_mapMode = Gdi::MM_TEXT;
    int m_graphicsMode = Gdi::GM_COMPATIBLE;
    QTransform m_world;
    int m_textAlign = Gdi::TA_LEFT | Gdi::TA_TOP;
    int m_bkMode = Gdi::OPAQUE;
    QColor m_bkColor = Qt::white;
    QPoint m_pos;
    QPolygonF m_clip;            // picture units
    std::ptrdiff_t m_chain = -1; // the record a run of lineTo calls extends
};
