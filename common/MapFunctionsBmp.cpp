/*
 * Draws a rectangle of an uncompressed BMP onto a canvas without loading the whole picture.
 * readHeader turns the headers into a BmpLayout; DrawBmp then plans bands of source rows, checks
 * that the rows to be read lie in the file, and only then reads, decodes and stretches band after
 * band. When the picture is shrunk, a band reads just a sample of its rows. Raster operations that
 * need the brush are first worked into the band's pixels, so the final blit combines only source
 * and destination.
 */
#include "common/MapFunctionsBmp.h"
#include "platform/VlmError.h"
#include "platform/picture/Canvas.h"

#include <QFile>
#include <QImage>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {
// Round to nearest, ties to even.
qint64 roundEven(double v) {
    return qint64(std::nearbyint(v));
}

[[noreturn]] void openError(const QString& fileName) {
    throw VlmError(QStringLiteral("Не удалось открыть файл %1").arg(fileName));
}

[[noreturn]] void readError(const QString& fileName) {
    throw VlmError(QStringLiteral("Ошибка чтения файла %1").arg(fileName));
}

// What the headers say about the rows.
struct BmpLayout {
    qint64 width = 0;
    qint64 height = 0; // absolute
    bool topDown = false;
    int bits = 0;
    qint64 rowsOffset = 0;
    qint64 stride = 0;
    std::vector<QRgb> palette;
    // Channel masks of 16- and 32-bit pixels.
    quint32 masks[3] = {0, 0, 0};
};

enum class Header { Ok, NotBmp, Unsupported };

// No bounds check here or in u16: readHeader makes sure of the 14 and 40 bytes before it reads
// fields.
quint32 u32(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 u16(const QByteArray& b, int at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// Reads the file header and the block up to the rows. Throws when the file
// ends inside them.
Header readHeader(QIODevice& dev, const QString& fileName, BmpLayout& out) {
    const qint64 fileSize = dev.size();
    if (fileSize <= 0 || !dev.seek(0))
        return Header::NotBmp;
    const QByteArray fh = dev.read(14);
    if (fh.size() < 14 || fh[0] != 'B' || fh[1] != 'M')
        return Header::NotBmp;
    const qint64 offset = u32(fh, 10);
    if (offset <= 14 || offset >= fileSize)
        return Header::NotBmp;
    // The information header, masks and colour table: never more than this.
    const qint64 blockSize = std::min<qint64>(offset - 14, 124 + 12 + 256 * 4);
    const QByteArray block = dev.read(blockSize);
    if (block.size() < blockSize)
        readError(fileName);
    if (block.size() < 40)
        return Header::NotBmp;
    const qint64 headerSize = u32(block, 0);
    if (headerSize < 40 || headerSize > block.size())
        return Header::NotBmp;
    const qint32 w = qint32(u32(block, 4));
    const qint32 h = qint32(u32(block, 8));
    const int bits = u16(block, 14);
    const quint32 compression = u32(block, 16);
    quint32 colours = u32(block, 32);
    if (compression == 1 || compression == 2)
        return Header::Unsupported; // run-length encoded rows
    if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32)))
        return Header::Unsupported;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Header::NotBmp;
    if (w <= 0 || h == 0)
        return Header::NotBmp;
    out.width = w;
    // Widened before abs, because the lowest 32-bit value has no positive counterpart in 32 bits.
    out.height = std::abs(qint64(h));
    out.topDown = h < 0;
    out.bits = bits;
    out.rowsOffset = offset;
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, 16 bytes.
    out.stride = (out.width * bits + 31) / 32 * 4;
    qint64 tableAt = headerSize;
    if (bits == 16 || bits == 32) {
        if (compression == 3) {
            // A header of 52 bytes or more holds the masks itself at offset 40; after a shorter
            // one they follow directly.
            const qint64 maskAt = headerSize >= 52 ? 40 : headerSize;
            if (maskAt + 12 > block.size())
                readError(fileName);
            for (int i = 0; i < 3; ++i)
                out.masks[i] = u32(block, int(maskAt + 4 * i));
        } else if (bits == 16) {
            out.masks[0] = 0x7C00, out.masks[1] = 0x03E0, out.masks[2] = 0x001F;
        } else {
            out.masks[0] = 0xFF0000, out.masks[1] = 0xFF00, out.masks[2] = 0xFF;
        }
    }
    if (bits <= 8) {
        const quint32 full = 1u << bits;
        if (colours == 0 || colours > full)
            colours = full;
        // The palette has an entry for every value a pixel can take, so decodeRow may index it
        // unchecked. Entries the file does not supply stay black: 16 colours at 8 bits leave 16 to
        // 255 black.
        out.palette.assign(full, qRgb(0, 0, 0));
        for (quint32 i = 0; i < colours && tableAt + 4 * (i + 1) <= block.size(); ++i) {
            const int at = int(tableAt + 4 * i);
            out.palette[i] = qRgb(quint8(block[at + 2]), quint8(block[at + 1]), quint8(block[at]));
        }
    }
    return Header::Ok;
}

// A channel of a masked pixel scaled to 8 bits.
int channel(quint32 pixel, quint32 mask) {
    if (!mask)
        return 0;
    int shift = 0;
    while (!(mask & 1u))
        mask >>= 1, ++shift;
    int width = 0;
    while (mask & 1u)
        mask >>= 1, ++width;
    // The one is 64 bits wide because a mask may cover all 32 bits, and a shift by 32 needs the
    // wider type.
    const quint32 v = quint32((pixel >> shift) & ((quint64(1) << width) - 1));
    if (width >= 8)
        return int(v >> (width - 8));
    // Narrower channels repeat their bits, as the common readers do.
    quint32 r = 0;
    int filled = 0;
    while (filled < 8)
        r = (r << width) | v, filled += width;
    return int(r >> (filled - 8));
}

// Decodes picture columns [x0, x1) of a row whose bytes from `firstByte` on
// are in `row`, into `dst` starting at column `dstX`.
void decodeRow(const BmpLayout& l, const uchar* row, qint64 firstByte, qint64 x0, qint64 x1, QRgb* dst) {
    for (qint64 x = x0; x < x1; ++x) {
        // Bits are counted from the start of the buffer, not of the row. At 4 bits, column 5
        // starts at bit 20; with firstByte 2 that is bit 4 of the buffer, the low half of its
        // first byte.
        const qint64 bit = x * l.bits - firstByte * 8;
        const uchar* p = row + bit / 8;
        QRgb c = 0;
        switch (l.bits) {
        case 1:
            // The leftmost pixel is in the highest bit; at 4 bits it is likewise in the high half.
            c = l.palette[(*p >> (7 - bit % 8)) & 1];
            break;
        case 4:
            c = l.palette[(bit % 8) ? (*p & 0x0F) : (*p >> 4)];
            break;
        case 8:
            c = l.palette[*p];
            break;
        case 16: {
            const quint32 v = quint32(p[0]) | (quint32(p[1]) << 8);
            c = qRgb(channel(v, l.masks[0]), channel(v, l.masks[1]), channel(v, l.masks[2]));
            break;
        }
        case 24:
            c = qRgb(p[2], p[1], p[0]);
            break;
        case 32: {
            const quint32 v = qFromLittleEndian<quint32>(p);
            c = qRgb(channel(v, l.masks[0]), channel(v, l.masks[1]), channel(v, l.masks[2]));
            break;
        }
        }
        *dst++ = c;
    }
}

struct Band {
    qint64 start = 0;         // first source row
    qint64 end = 0;           // one past its last
    std::vector<qint64> rows; // picture rows from the top, one per band row; -1 skipped
};
} // namespace

namespace MapFunctions {

// Codes without a case, 2 to 4 among them, mean a plain copy. The operations that use the brush
// pass through ResolvePatternOp before they reach the canvas.
quint32 RasterOpFromCode(int code) {
    switch (code) {
    case 0:
        return Gdi::BLACKNESS;
    case 1:
        return Gdi::WHITENESS;
    case 5:
        return Gdi::SRCPAINT;
    case 6:
        return Gdi::SRCAND;
    case 7:
        return Gdi::SRCINVERT;
    case 8:
        return Gdi::SRCERASE;
    case 9:
        return Gdi::NOTSRCCOPY;
    case 10:
        return Gdi::NOTSRCERASE;
    case 11:
        return MERGECOPY;
    case 12:
        return Gdi::MERGEPAINT;
    case 13:
        return PATCOPY;
    case 14:
        return PATPAINT;
    case 15:
        return PATINVERT;
    case 16:
        return Gdi::DSTINVERT;
    default:
        return Gdi::SRCCOPY;
    }
}

// Changes band in place and returns the operation left to do. MERGECOPY with pattern 0x00FF00
// turns a source pixel 0x123456 into 0x003400, which is then simply copied. The band must have
// 32-bit pixels, as its lines are accessed as QRgb.
quint32 ResolvePatternOp(quint32 rop, QRgb pattern, QImage& band) {
    const QRgb p = pattern & 0xFFFFFF;
    auto each = [&band](auto f) {
        for (int y = 0; y < band.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(band.scanLine(y));
            for (int x = 0; x < band.width(); ++x)
                line[x] = 0xFF000000u | (f(line[x] & 0xFFFFFF) & 0xFFFFFF);
        }
    };
    switch (rop) {
    case MERGECOPY:
        each([p](QRgb s) { return p & s; });
        return Gdi::SRCCOPY;
    case PATCOPY:
        each([p](QRgb) { return p; });
        return Gdi::SRCCOPY;
    case PATPAINT: // (P | ~S) | D
        each([p](QRgb s) { return p | ~s; });
        return Gdi::SRCPAINT;
    case PATINVERT: // P ^ D
        each([p](QRgb) { return p; });
        return Gdi::SRCINVERT;
    default:
        return rop;
    }
}

// Never returns false: a file that cannot be opened or whose header is not accepted throws,
// leaving Width and Height as they were.
bool GetBmpFileSize(const QString& fileName, int& Width, int& Height) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        openError(fileName);
    BmpLayout l;
    if (readHeader(f, fileName, l) != Header::Ok)
        throw VlmError(QStringLiteral("Ошибка чтения файла %1").arg(fileName));
    Width = int(l.width);
    Height = int(l.height);
    return true;
}

// Returns false when the header is not accepted and true when drawn or when the rectangle is
// empty; rows missing from the file throw. A zero SrcRight or SrcBottom stands for the picture's
// edge. DstBottom above DstTop is allowed and gives negative heights down to the blit.
bool DrawBmp(QIODevice& dev, const QString& fileName, Canvas& canvas, int SrcLeft, int SrcTop, int SrcRight,
             int SrcBottom, int DstLeft, int DstTop, int DstRight, int DstBottom, quint32 rop) {
    BmpLayout l;
    if (readHeader(dev, fileName, l) != Header::Ok)
        return false;
    const qint64 srcRight = SrcRight == 0 ? l.width : SrcRight;
    const qint64 srcBottom = SrcBottom == 0 ? l.height : SrcBottom;
    const qint64 srcTop = SrcTop;
    const qint64 srcLeft = SrcLeft;
    if (srcTop == srcBottom || DstTop == DstBottom || srcRight <= srcLeft || srcBottom < srcTop)
        return true;
    const qint64 srcH = srcBottom - srcTop;
    const qint64 dstH = qint64(DstBottom) - DstTop;
    // What the destination can show: its height in device pixels.
    const qint64 devH =
        std::max<qint64>(1, std::abs(qint64(canvas.logicalToDevice(QPoint(DstLeft, DstBottom)).y()) -
                                     canvas.logicalToDevice(QPoint(DstLeft, DstTop)).y()));
    // Rows per band, the square of the shrink ratio: 1000 rows on 250 device pixels give 4, so
    // bands of 16. When enlarging, the ratio may round to 0, and a band is then one row.
    qint64 u = roundEven(double(srcH) / double(devH));
    if (u > 1)
        u = std::min<qint64>(u * u, srcH);
    if (u <= 0)
        u = 1;

    // The plan: which picture rows each band takes.
    std::vector<Band> bands;
    for (qint64 w = srcTop; w < srcBottom; w += u) {
        Band b;
        b.start = w;
        b.end = std::min(w + u, srcBottom);
        const qint64 n = b.end - w;
        // About the square root of the band's rows is read: 4 of 16, at a step of 4. The last band
        // may be shorter; with 8 rows it reads 3, at a step of 2.
        const qint64 k = std::max<qint64>(1, n < 2 ? n : roundEven(std::sqrt(double(n))));
        const qint64 step = std::max<qint64>(1, n / k);
        for (qint64 j = 0; j < k; ++j) {
            // Each step gives its first row in a top-down file and its last in a bottom-up one: 0,
            // 4, 8, 12 or 3, 7, 11, 15 for a band of 16 from 0. Rows past the bottom repeat the
            // last one; rows above the top become -1.
            qint64 r = l.topDown ? w + j * step : w + (j + 1) * step - 1;
            if (r > l.height - 1)
                r = l.height - 1;
            b.rows.push_back(r < 0 ? -1 : r);
        }
        bands.push_back(std::move(b));
    }

    // The bytes of a row that hold the wanted columns.
    const qint64 x0 = std::max<qint64>(0, srcLeft);
    const qint64 x1 = std::min<qint64>(l.width, srcRight);
    // Rounded down here and up for endByte, so pixels sharing a byte with a neighbour are covered:
    // columns 5 to 7 at 4 bits need bytes 2 and 3.
    const qint64 firstByte = x0 * l.bits / 8;
    const qint64 endByte = x1 > x0 ? (x1 * l.bits + 7) / 8 : firstByte;
    const qint64 fileSize = dev.size();
    // Every row that is to be read must lie in the file, before anything is
    // drawn.
    for (const Band& b : bands)
        for (qint64 r : b.rows) {
            if (r < 0 || x1 <= x0)
                continue;
            // Bottom-up files store the last row first: in a picture 100 high, row 0 is file row
            // 99.
            const qint64 fileRow = l.topDown ? r : l.height - 1 - r;
            // The division comes first so that the product after it stays within the file size and
            // cannot overflow.
            if (fileRow > fileSize / l.stride || l.rowsOffset + fileRow * l.stride + endByte > fileSize)
                readError(fileName);
        }

    const qint64 bandWidth = srcRight - srcLeft;
    // With 4 bytes a pixel this keeps a band line within 1 GiB, and the casts to int below hold.
    if (bandWidth > (qint64(1) << 28))
        readError(fileName);
    QByteArray row(int(std::max<qint64>(1, endByte - firstByte)), '\0');
    const double s = double(dstH) / double(srcH);
    const QRgb pattern = canvas.brush.color.rgb();
    for (const Band& b : bands) {
        QImage band(int(bandWidth), int(b.rows.size()), QImage::Format_RGB32);
        // Skipped rows and columns outside the picture keep this black. They still take part in
        // the raster operation.
        band.fill(0);
        for (size_t j = 0; j < b.rows.size(); ++j) {
            const qint64 r = b.rows[j];
            if (r < 0 || x1 <= x0)
                continue;
            const qint64 fileRow = l.topDown ? r : l.height - 1 - r;
            if (!dev.seek(l.rowsOffset + fileRow * l.stride + firstByte) ||
                dev.read(row.data(), endByte - firstByte) != endByte - firstByte)
                readError(fileName);
            QRgb* line = reinterpret_cast<QRgb*>(band.scanLine(int(j)));
            // A rectangle starting left of the picture is indented: with srcLeft -10, x0 is 0 and
            // decoding starts at pixel 10 of the line.
            decodeRow(l, reinterpret_cast<const uchar*>(row.constData()), firstByte, x0, x1,
                      line + (x0 - srcLeft));
        }
        const quint32 op = ResolvePatternOp(rop, pattern, band);
        // Both edges are rounded from the rectangle's top, not from the band's height, so
        // neighbours meet without gap or overlap: at s = 0.25, rows 0 to 16 go to 0 to 4 and rows
        // 16 to 32 to 4 to 8.
        const qint64 g = roundEven(s * double(b.start - srcTop));
        qint64 f = roundEven(s * double(b.end - srcTop));
        if (std::abs(f) > std::abs(dstH))
            f = dstH;
        // A band that rounds to no height is left out.
        if (f == g)
            continue;
        canvas.stretchBlt(DstLeft, int(DstTop + g), DstRight - DstLeft, int(f - g), band, band.rect(), op);
    }
    return true;
}

// A file that cannot be opened throws, whereas one that is not a supported BMP gives false.
bool DrawBmpFile(const QString& fileName, Canvas& canvas, int SrcLeft, int SrcTop, int SrcRight,
                 int SrcBottom, int DstLeft, int DstTop, int DstRight, int DstBottom, int RopCode) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        openError(fileName);
    return DrawBmp(f, fileName, canvas, SrcLeft, SrcTop, SrcRight, SrcBottom, DstLeft, DstTop, DstRight,
                   DstBottom, RasterOpFromCode(RopCode));
}

} // namespace MapFunctions
