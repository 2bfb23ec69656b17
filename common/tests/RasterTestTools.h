#pragma once
// Shared by the raster reader tests: ImageMagick and libtiff's tools make the
// files and give the pixels to compare with.
#include "platform/picture/Canvas.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace RasterTest {

inline bool haveTool(const QString& name) {
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// Runs a tool and returns its standard output; empty on failure.
inline QByteArray run(const QString& tool, const QStringList& args, QString* error = nullptr) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    return p.readAllStandardOutput();
}

// A plasma picture ImageMagick makes from a fixed seed.
inline bool makeSource(const QString& png, int width, int height) {
    QString err;
    run(QStringLiteral("convert"),
        {QStringLiteral("-seed"), QStringLiteral("7"), QStringLiteral("-size"),
         QStringLiteral("%1x%2").arg(width).arg(height), QStringLiteral("plasma:fractal"), png},
        &err);
    return QImage(png).width() == width;
}

// The file's pixels as ImageMagick reads them: 8-bit RGB triples.
inline QByteArray referenceRgb(const QString& file) {
    return run(QStringLiteral("convert"),
               {file, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgb:-")});
}

// A white image drawn on through a canvas in device pixels.
struct Target {
    QImage image;
    explicit Target(int w, int h, QRgb fill = qRgb(255, 255, 255)) : image(w, h, QImage::Format_RGB32) {
        image.fill(fill);
    }
};

// The largest difference of a channel between the image and RGB triples.
inline int maxDifference(const QImage& image, const QByteArray& rgb) {
    if (rgb.size() != qsizetype(image.width()) * image.height() * 3)
        return 256;
    int worst = 0;
    const auto* p = reinterpret_cast<const uchar*>(rgb.constData());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x, p += 3) {
            const QRgb c = image.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(c) - p[0]), std::abs(qGreen(c) - p[1]), std::abs(qBlue(c) - p[2])});
        }
    return worst;
}

// A raster operation of three operands as GDI computes it, bit by bit.
inline QRgb rop3(quint32 rop, QRgb p, QRgb s, QRgb d) {
    const quint32 table = (rop >> 16) & 0xFF;
    quint32 out = 0;
    for (int bit = 0; bit < 24; ++bit) {
        const int idx = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
        out |= ((table >> idx) & 1u) << bit;
    }
    return 0xFF000000u | out;
}

} // namespace RasterTest
