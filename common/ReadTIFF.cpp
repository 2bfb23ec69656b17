/*
 * Draws part of a TIFF's first image onto a canvas, or reports that image's size. The two public
 * drawing functions load a file or a stream into a reader of their own and pass it to one shared
 * helper, which asks the reader for a bitmap and stretches it onto the canvas. The reader lives
 * for one call, so nothing is kept between calls.
 */
#include "common/ReadTIFF.h"
#include "common/MapFunctionsBmp.h"
#include "common/TIFFBitmap.h"
#include "platform/picture/Canvas.h"

#include <QIODevice>
#include <cstdlib>

namespace {
bool draw(TTIFFBitmap& tiff, Canvas& canvas, int SrcLeft, int SrcTop, int SrcRight, int SrcBottom,
          int DstLeft, int DstTop, int DstRight, int DstBottom, int RopCode) {
    quint32 rop = MapFunctions::RasterOpFromCode(RopCode);
    if (tiff.ImageCount() < 1)
        return false;
    // What the destination can show: its height in device pixels.
    const int rows = std::abs(canvas.logicalToDevice(QPoint(DstLeft, DstBottom)).y() -
                              canvas.logicalToDevice(QPoint(DstLeft, DstTop)).y());
    const QRect source(SrcLeft, SrcTop, SrcRight - SrcLeft, SrcBottom - SrcTop);
    // The reader gets the destination's height in device rows: device y 40 and 340 give 300,
    // whichever way the y axis runs. A destination flattened to nothing still asks for one row.
    QImage bitmap = tiff.GetBitmap(1, source, std::max(1, rows));
    if (bitmap.isNull())
        return false;
    // The final operation may depend on the brush colour and the bitmap, so it is settled here,
    // once the bitmap exists and before the blit uses it.
    rop = MapFunctions::ResolvePatternOp(rop, canvas.brush.color.rgb(), bitmap);
    canvas.stretchBlt(DstLeft, DstTop, DstRight - DstLeft, DstBottom - DstTop, bitmap, bitmap.rect(), rop);
    return true;
}
} // namespace

namespace ReadTIFF {

bool DrawTIFF(const QString& fileName, Canvas& canvas, int SrcLeft, int SrcTop, int SrcRight, int SrcBottom,
              int DstLeft, int DstTop, int DstRight, int DstBottom, int RopCode) {
    TTIFFBitmap tiff;
    tiff.LoadFromFile(fileName);
    return draw(tiff, canvas, SrcLeft, SrcTop, SrcRight, SrcBottom, DstLeft, DstTop, DstRight, DstBottom,
                RopCode);
}

bool DrawTIFF(QIODevice& stream, Canvas& canvas, int SrcLeft, int SrcTop, int SrcRight, int SrcBottom,
              int DstLeft, int DstTop, int DstRight, int DstBottom, int RopCode) {
    TTIFFBitmap tiff;
    tiff.LoadFromStream(&stream);
    return draw(tiff, canvas, SrcLeft, SrcTop, SrcRight, SrcBottom, DstLeft, DstTop, DstRight, DstBottom,
                RopCode);
}

bool GetTIFFSize(const QString& fileName, int& Width, int& Height) {
    TTIFFBitmap tiff;
    tiff.LoadFromFile(fileName);
    return tiff.GetImageSize(1, Width, Height);
}

} // namespace ReadTIFF
