/*
 * Reads the wanted rows straight from uncompressed strips. For each picked row it computes the
 * file offset from the strip's start, reads just the requested columns and passes them to the
 * callback in a buffer that the next row reuses. A failed seek or a short read ends the reading
 * and leaves later output rows as they were.
 */
#include "common/TIFFNoCompression.h"

#include <QByteArray>
#include <QIODevice>

namespace TIFFNoCompression {

void ReadRows(const TIFFImageLayout& image, const QRect& source, int outRows,
              const std::function<void(int, const uchar*, int)>& decode) {
    const qint64 firstByte = qint64(source.left()) * image.bits / 8;
    const int firstBit = int(qint64(source.left()) * image.bits % 8);
    // The requested part and two spare bytes, which read as zero past the
    // file's end.
    const qint64 bytes = (qint64(source.width()) * image.bits + firstBit + 7) / 8 + 2;
    // For 10 one-bit pixels from column 3, firstBit is 3 and the size is (10 + 3 + 7) / 8 + 2 = 4.
    QByteArray row(bytes, '\0');
    const qint64 rowBytes = image.rowBytes();
    TIFFVisitRows(source.height(), outRows, [&](qint64 j, qint64 i) {
        const qint64 r = source.top() + j;
        if (r < 0)
            return true;
        const qint64 strip = r / image.rowsPerStrip;
        if (r >= image.length || strip >= qint64(image.stripOffsets.size()))
            return false;
        const qint64 at =
            qint64(image.stripOffsets[size_t(strip)]) + (r % image.rowsPerStrip) * rowBytes + firstByte;
        row.fill('\0');
        if (!image.stream->seek(at))
            return false;
        const qint64 got = image.stream->read(row.data(), bytes);
        if (got < bytes - 2)
            return false;
        decode(int(i), reinterpret_cast<const uchar*>(row.constData()), firstBit);
        return true;
    });
}

} // namespace TIFFNoCompression
