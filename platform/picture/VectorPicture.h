#pragma once
#include "platform/picture/PictureTypes.h"

#include <QImage>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QTransform>
#include <deque>
#include <memory>

class QPainter;
class VectorPicture;

// One drawing call as a canvas made it: its geometry in the canvas's logical
// units at the time, the transform from those units to the picture's
// (0.01 mm, y up) and the drawing state the call used.
struct PictureRecord {
    enum Kind : quint8 { Polyline, Polygon, Ellipse, Rectangle, Text, Picture, Raster };
    Kind kind = Polyline;
    QTransform toPicture;
    // Polyline, Polygon: the points. Ellipse, Rectangle, Picture: two
    // opposite corners. Text: the anchor. Raster: the corner and the far
    // corner of the target.
    QPolygon points;
    CanvasPen pen;
    CanvasBrush brush;
    bool opaque = false; // background mode: hatches and text boxes filled with bkColor
    QColor bkColor = Qt::white;
    // Text.
    QString text;
    CanvasFont font;
    int align = 0;
    // Picture: drawn stretched between the two corners.
    std::shared_ptr<const VectorPicture> picture;
    // Raster: the source rectangle of the image and the raster operation.
    QImage image;
    QRect source;
    quint32 rop = Gdi::SRCCOPY;
    // The canvas's clip at the time, in picture units; empty: none.
    QPolygonF clip;
};

// A display list in hundredths of a millimetre with y up, the picture lying
// from (0, 0) to (width, -height). It keeps the resolution it was recorded
// for (the screen's logical DPI) so that pixel-sized things (one-pixel pens,
// hatches, MM_TEXT drawings) keep their size on paper, and replays onto any
// painter: an image, a printer, a PDF or an SVG file.
class VectorPicture {
public:
    explicit VectorPicture(double referenceDpi = 96.0);
    // The screen's logical resolution, the reference of the pictures the
    // windows compose; 96 without a screen.
    static double screenDpi();

    double referenceDpi() const { return m_referenceDpi; }

    // The picture's size in 0.01 mm; a size of 0 takes the bounds of what
    // was drawn.
    void setSize(int width, int height) { m_width = width, m_height = height; }
    int width() const;
    int height() const;
    // What was drawn, in picture units (y up), pens and text not counted.
    QRectF drawnBounds() const;

    void append(PictureRecord&& record) { m_records.push_back(std::move(record)); }
    const std::deque<PictureRecord>& records() const { return m_records; }
    PictureRecord* lastRecord() { return m_records.empty() ? nullptr : &m_records.back(); }
    bool isEmpty() const { return m_records.empty(); }
    void clear() { m_records.clear(); }

    // Replays with the picture's origin at the painter's origin, at the
    // resolution of the painter's device.
    void play(QPainter& painter) const;
    // Replays the picture's (0, 0)-(width, -height) stretched onto `target`
    // (painter coordinates).
    void play(QPainter& painter, const QRectF& target) const;
    // Replays through a transform from picture units to the painter's
    // current coordinates; `deviceDpi` is the resolution the hatches and
    // one-pixel pens are laid out for.
    void play(QPainter& painter, const QTransform& pictureToPainter, double deviceDpi) const;

    // Writes an SVG file whose width and height are the picture's size in
    // millimetres. Returns false when the file cannot be written.
    bool saveSvg(const QString& fileName, const QString& title = QString()) const;
    // Renders to an image of the picture's size at `dpi`, white background.
    QImage toImage(double dpi) const;

    // Puts one record onto a painter, as play() does, for canvases that draw
    // straight onto a painter.
    static void playRecord(QPainter& painter, const PictureRecord& record, const QTransform& pictureToPainter,
                           double deviceDpi, double referenceDpi);

    // One line per record, for reading and for tests.
    QString dump() const;

private:
    double m_referenceDpi;
    int m_width = 0;
    int m_height = 0;
    std::deque<PictureRecord> m_records;
};

namespace PictureFonts {
// The installed face that stands for a Windows face: "Arial" and "Arial Cyr"
// are Liberation Sans, "Times New Roman" Liberation Serif, "Courier New"
// Liberation Mono; other names are kept.
QString resolveFace(const QString& windowsFace);
} // namespace PictureFonts
