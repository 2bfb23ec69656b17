// Feeds arbitrary bytes to the TIFF reader: it must draw, return false or
// throw VlmError, never hang on a directory chain, read past the input or
// allocate without bound.
#include "common/ReadTIFF.h"
#include "common/TIFFBitmap.h"
#include "platform/VlmError.h"
#include "platform/picture/Canvas.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <algorithm>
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
            TTIFFBitmap tiff;
            tiff.LoadFromStream(&buffer);
            int w = 0, h = 0;
            if (tiff.GetImageSize(1, w, h)) {
                // The source rectangle is the caller's: keep it to what a
                // window would ask of such a file.
                w = std::min(w, 4096);
                h = std::min(h, 4096);
                ReadTIFF::DrawTIFF(buffer, canvas, 0, 0, w, h, 0, 0, 24, 16, int(size % 17));
                ReadTIFF::DrawTIFF(buffer, canvas, w / 3, h / 4, w, h, 0, 0, 24, 16, 2);
            }
        } catch (const VlmError&) {
        }
    }
    return 0;
}
