/*
 * Forwards BMP size queries and drawing to MapFunctions, with the raster operation fixed to code
 * 2.
 */
#include "common/VlmFunctionsBmp.h"
#include "common/MapFunctionsBmp.h"
#include "platform/VlmError.h"

#include <QFile>

namespace VlmFunctions {

bool GetBmpFileSize(const QString& fileName, int& Width, int& Height) {
    return MapFunctions::GetBmpFileSize(fileName, Width, Height);
}

bool DrawBmpFile(const QString& fileName, Canvas& canvas, int SrcLeft, int SrcTop, int SrcRight,
                 int SrcBottom, int DstLeft, int DstTop, int DstRight, int DstBottom) {
    // Opened before the rectangles are looked at, so a file that cannot be opened throws even for
    // an empty destination. The local QFile closes itself on return.
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не удалось открыть файл %1").arg(fileName));
    return MapFunctions::DrawBmp(f, fileName, canvas, SrcLeft, SrcTop, SrcRight, SrcBottom, DstLeft, DstTop,
                                 DstRight, DstBottom, MapFunctions::RasterOpFromCode(2));
}

} // namespace VlmFunctions
