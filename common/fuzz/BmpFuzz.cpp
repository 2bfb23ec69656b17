// Feeds arbitrary bytes to the BMP reader: it must draw, return false or
// throw VlmError, never read past the input or allocate without bound.
#include "common/MapFunctionsBmp.h"
#include "platform/VlmError.h"
#include "platform/picture/Canvas.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImage target(24, 16, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    {
        Canvas canvas(painter);
        try {
            // The whole picture, then a part of it with a raster operation.
            MapFunctions::DrawBmp(buffer, QStringLiteral("fuzz.bmp"), canvas, 0, 0, 0, 0, 0, 0, 24, 16,
                                  MapFunctions::RasterOpFromCode(2));
            MapFunctions::DrawBmp(buffer, QStringLiteral("fuzz.bmp"), canvas, 1, 1, 5, 7, 2, 2, 20, 9,
                                  MapFunctions::RasterOpFromCode(int(size % 17)));
        } catch (const VlmError&) {
        }
    }
    return 0;
}
