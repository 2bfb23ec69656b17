/*
 * Parses one directory of a TIFF file and turns a rectangle of its image into a QImage. The
 * constructor reads the next-directory offset and settles the pixel format; the remaining tags are
 * looked up in the stream when a bitmap is made. CreateBitmap builds the palette, has layout()
 * check the strip geometry against the file size, then lets the plain or LZW row reader call back
 * with each row's bytes. All of this moves the position of one shared stream, so nothing may rely
 * on the position left behind, and the stream must outlive the object.
 */
#include "common/TIFFIFD.h"
#include "common/TIFFConst.h"
#include "common/TIFFLZWCompression.h"
#include "common/TIFFNoCompression.h"
#include "platform/VlmError.h"

#include <QIODevice>
#include <QtEndian>
#include <cmath>

namespace {
[[noreturn]] void fail(const QString& message) {
    throw VlmError(message);
}

// Bytes per value for the field types 1 to 5; 0 marks a type the reader does not handle, which
// ReadTag reports like a missing tag.
int typeSize(quint16 type) {
    switch (type) {
    case 1:
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 4;
    case 5:
        return 8;
    default:
        return 0;
    }
}

// Widens one file value to 32 bits. Sizes other than 1 and 2 read four bytes, so p must have that
// many left.
quint32 value(const uchar* p, int size) {
    switch (size) {
    case 1:
        return *p;
    case 2:
        return qFromLittleEndian<quint16>(p);
    default:
        return qFromLittleEndian<quint32>(p);
    }
}
} // namespace

TTIFFIFD::TTIFFIFD(QIODevice* stream) : m_stream(stream), m_position(stream->pos()) {
    uchar count[2];
    if (m_stream->read(reinterpret_cast<char*>(count), 2) != 2)
        fail(TIFFConst::FileReadError());
    const qint64 entries = qFromLittleEndian<quint16>(count);
    uchar next[4];
    // An entry takes 12 bytes and the next-directory offset follows the last one: with 10 entries
    // it lies 122 bytes after the directory's start.
    if (m_position + 2 + entries * 12 + 4 > m_stream->size() ||
        !m_stream->seek(m_position + 2 + entries * 12) ||
        m_stream->read(reinterpret_cast<char*>(next), 4) != 4)
        fail(TIFFConst::FileReadError());
    m_next = qFromLittleEndian<quint32>(next);

    std::vector<quint32> v;
    if (!ReadTag(TIFFTag::PhotometricInterpretation, v) || !ReadTag(TIFFTag::Compression, v))
        fail(TIFFConst::FileStructureError());
    // Both tags went through the same vector above, so v now holds the compression and the
    // photometric value has to be read again.
    ReadTag(TIFFTag::PhotometricInterpretation, v);
    m_photometric = int(v[0]);
    ReadTag(TIFFTag::Compression, v);
    m_compression = int(v[0]);
    switch (m_photometric) {
    case 0:
    case 1:
        // A missing BitsPerSample means 1 bit here; palette() relies on 1, 4 or 8 for its table
        // size.
        m_bits = ReadTag(TIFFTag::BitsPerSample, v) ? int(v[0]) : 1;
        if (m_bits != 1 && m_bits != 4 && m_bits != 8)
            fail(TIFFConst::UnsupportedImageFormat());
        break;
    case 2:
        // ReadTag returns the number of values, so three must be there before v[2] can be read.
        // They must be equal whole bytes: 8, 8, 8 gives 24 bits per pixel.
        if (ReadTag(TIFFTag::BitsPerSample, v) < 3)
            fail(TIFFConst::FileStructureError());
        if (v[0] != v[1] || v[1] != v[2] || v[0] % 8 != 0 || v[0] == 0 || v[0] > 32)
            fail(TIFFConst::UnsupportedImageFormat());
        m_bits = int(v[0] * 3);
        break;
    case 3:
        if (!ReadTag(TIFFTag::BitsPerSample, v))
            fail(TIFFConst::FileStructureError());
        if (v[0] != 4 && v[0] != 8)
            fail(TIFFConst::UnsupportedImageFormat());
        m_bits = int(v[0]);
        break;
    default:
        break; // refused when a bitmap is made
    }
}

// Reads the entry table afresh, without the count and the next offset. The length is compared with
// the file size before the read allocates memory for it.
QByteArray TTIFFIFD::readDirectory() const {
    uchar count[2];
    if (!m_stream->seek(m_position) || m_stream->read(reinterpret_cast<char*>(count), 2) != 2)
        fail(TIFFConst::FileReadError());
    const qint64 bytes = qint64(qFromLittleEndian<quint16>(count)) * 12;
    if (m_position + 2 + bytes > m_stream->size())
        fail(TIFFConst::FileReadError());
    const QByteArray table = m_stream->read(bytes);
    if (table.size() != bytes)
        fail(TIFFConst::FileReadError());
    return table;
}

// Scans 12-byte entries: tag at 0, type at 2, count at 4, value or offset at 8. The vector is
// emptied first, so a result of 0 leaves nothing from an earlier query in it. Data that lies
// outside the file throws instead of giving 0.
int TTIFFIFD::ReadTag(quint16 tag, std::vector<quint32>& values) const {
    values.clear();
    const QByteArray table = readDirectory();
    const auto* p = reinterpret_cast<const uchar*>(table.constData());
    for (qsizetype at = 0; at + 12 <= table.size(); at += 12) {
        if (qFromLittleEndian<quint16>(p + at) != tag)
            continue;
        const quint16 type = qFromLittleEndian<quint16>(p + at + 2);
        const qint64 count = qFromLittleEndian<quint32>(p + at + 4);
        const int size = typeSize(type);
        if (!size || count == 0)
            return 0;
        const qint64 bytes = count * size;
        // Data of up to four bytes sits in the entry itself: two 16-bit values do, while the three
        // sample sizes of an RGB image take 6 bytes and are reached through the offset.
        if (bytes <= 4) {
            for (qint64 i = 0; i < count; ++i)
                values.push_back(value(p + at + 8 + i * size, size));
            return int(count);
        }
        const qint64 offset = qFromLittleEndian<quint32>(p + at + 8);
        // Checked against the file before anything is allocated.
        if (offset + bytes > m_stream->size())
            fail(TIFFConst::FileReadError());
        if (!m_stream->seek(offset))
            fail(TIFFConst::FileReadError());
        const QByteArray data = m_stream->read(bytes);
        if (data.size() != bytes)
            fail(TIFFConst::FileReadError());
        const auto* d = reinterpret_cast<const uchar*>(data.constData());
        // A type 5 value is two 32-bit numbers, so it adds two elements to the vector while the
        // return value still counts it as one.
        const int step = type == 5 ? 4 : size;
        values.reserve(size_t(bytes / step));
        for (qint64 i = 0; i < bytes / step; ++i)
            values.push_back(value(d + i * step, step));
        return int(count);
    }
    return 0;
}

void TTIFFIFD::SetResolution(int& xPerMetre, int& yPerMetre) const {
    xPerMetre = yPerMetre = 0;
    std::vector<quint32> x, y, unit;
    if (!ReadTag(TIFFTag::XResolution, x) || !ReadTag(TIFFTag::YResolution, y) || x.size() < 2 ||
        y.size() < 2)
        return;
    // Unit 2 (inch) is assumed without a ResolutionUnit; 72/1 then gives floor(72 * 39.37) = 2834
    // pixels per metre. Unit 3 is the centimetre.
    const int u = ReadTag(TIFFTag::ResolutionUnit, unit) ? int(unit[0]) : 2;
    const double factor = u == 2 ? 39.37 : u == 3 ? 100.0 : 0.0;
    auto perMetre = [factor](const std::vector<quint32>& r) {
        // A zero denominator gives 0, and the cap keeps the result within int.
        return r[1] ? int(std::min(2147483647.0, std::floor(double(r[0]) * factor / double(r[1])))) : 0;
    };
    if (factor > 0)
        xPerMetre = perMetre(x), yPerMetre = perMetre(y);
}

std::vector<QRgb> TTIFFIFD::palette() const {
    std::vector<QRgb> pal;
    if (m_photometric == 0 || m_photometric == 1) {
        // Grey levels are spread over 0 to 255: with 4 bits, entry 5 is 5 * 255 / 15 = 85, or 170
        // when photometric 0 counts down from white.
        const int n = 1 << m_bits;
        for (int i = 0; i < n; ++i) {
            const int g = i * 255 / (n - 1);
            const int v = m_photometric == 1 ? g : 255 - g;
            pal.push_back(qRgb(v, v, v));
        }
    } else if (m_photometric == 3) {
        std::vector<quint32> map;
        const int count = ReadTag(TIFFTag::ColorMap, map);
        const int n = 1 << m_bits;
        // The map holds all reds, then all greens, then all blues, 768 values for 8 bits. This
        // check keeps the index 2 * n + i inside it.
        if (count / 3 != n || count % 3 != 0 || int(map.size()) != count)
            fail(TIFFConst::FileStructureError());
        for (int i = 0; i < n; ++i)
            pal.push_back(qRgb(int(map[i] >> 8), int(map[n + i] >> 8), int(map[2 * n + i] >> 8)));
    }
    return pal;
}

// Collects and checks the geometry, so that the row readers can divide by rowsPerStrip and index
// both strip arrays for any row of the picture.
TIFFImageLayout TTIFFIFD::layout() const {
    TIFFImageLayout l;
    l.stream = m_stream;
    l.fileSize = m_stream->size();
    l.bits = m_bits;
    l.rgb = m_photometric == 2;
    std::vector<quint32> v;
    if (!ReadTag(TIFFTag::ImageWidth, v))
        fail(TIFFConst::FileStructureError());
    l.width = v[0];
    if (!ReadTag(TIFFTag::ImageLength, v))
        fail(TIFFConst::FileStructureError());
    l.length = v[0];
    // One plane of one pixel's samples: RGB with three, the others with one.
    const int samples = ReadTag(TIFFTag::SamplesPerPixel, v) ? int(v[0]) : l.rgb ? 3 : 1;
    if (samples != (l.rgb ? 3 : 1))
        fail(TIFFConst::UnsupportedImageFormat());
    if (ReadTag(TIFFTag::PlanarConfiguration, v) && v[0] != 1 && samples > 1)
        fail(TIFFConst::UnsupportedImageFormat());
    if (ReadTag(TIFFTag::RowsPerStrip, v) != 1 || v[0] == 0)
        fail(TIFFConst::FileStructureError());
    l.rowsPerStrip = v[0];
    const int strips = ReadTag(TIFFTag::StripOffsets, l.stripOffsets);
    if (!strips || ReadTag(TIFFTag::StripByteCounts, l.stripByteCounts) != strips)
        fail(TIFFConst::FileStructureError());
    if (l.width == 0 || l.length == 0)
        fail(TIFFConst::FileStructureError());
    // Enough strips for the picture, each inside the file.
    const qint64 needed = (l.length + l.rowsPerStrip - 1) / l.rowsPerStrip;
    // The number needed is rounded up: 100 rows at 30 per strip take 4 strips. Extra strips are
    // accepted.
    if (qint64(strips) < needed)
        fail(TIFFConst::FileStructureError());
    for (qint64 s = 0; s < needed; ++s) {
        const qint64 end = qint64(l.stripOffsets[size_t(s)]) + l.stripByteCounts[size_t(s)];
        if (end > l.fileSize)
            fail(TIFFConst::FileStructureError());
        // Plain rows lie where the strip's offset says, whatever its count.
        if (m_compression == 1 &&
            qint64(l.stripOffsets[size_t(s)]) + l.rowsInStrip(s) * l.rowBytes() > l.fileSize)
            fail(TIFFConst::FileStructureError());
    }
    // For 9 packed bytes the limit below is (72 / 9 + 1) * 4096 = 36,864 bytes. It ties the buffer
    // that the LZW reader allocates to the packed size.
    if (m_compression == 5) {
        // A strip cannot decode to more than its codes can carry: each code of
        // at least 9 bits gives at most 4,096 bytes.
        for (qint64 s = 0; s < needed; ++s)
            if (l.rowsInStrip(s) * l.rowBytes() > (qint64(l.stripByteCounts[size_t(s)]) * 8 / 9 + 1) * 4096)
                fail(TIFFConst::FileStructureError());
        if (ReadTag(TIFFTag::Predictor, v))
            l.predictor = int(v[0]);
        // Differencing works on whole bytes, so predictor 2 needs at least 8 bits per pixel.
        if (l.predictor != 1 && !(l.predictor == 2 && l.bits >= 8))
            fail(TIFFConst::UnsupportedCompression());
    }
    return l;
}

QImage TTIFFIFD::CreateBitmap(const QRect& source, int rows) const {
    // Catches the formats the constructor let through with m_bits still 0, before palette() or
    // layout() uses it.
    if (m_photometric < 0 || m_photometric > 3)
        fail(TIFFConst::UnsupportedImageFormat());
    const std::vector<QRgb> pal = palette();
    if (m_compression != 1 && m_compression != 5)
        fail(TIFFConst::UnsupportedCompression());
    if (m_compression == 5 && m_photometric == 2 && m_bits != 24 && m_bits != 48)
        fail(TIFFConst::UnsupportedImageFormat());
    const TIFFImageLayout l = layout();
    // The output never has more rows than the rectangle. With fewer, rows are picked in
    // proportion: 2 rows out of 4 take source rows 0 and 2.
    const int outRows = std::min(rows, source.height());
    if (source.width() <= 0 || outRows <= 0)
        return QImage();
    QImage out(source.width(), outRows, QImage::Format_RGB32);
    if (out.isNull())
        fail(TIFFConst::FileStructureError());
    // Black is what remains where the rectangle leaves the picture or reading stops early.
    out.fill(qRgb(0, 0, 0));
    const qint64 left = source.left();
    // Columns of the picture in the rectangle.
    const qint64 x0 = std::max<qint64>(0, left);
    const qint64 x1 = std::min<qint64>(l.width, qint64(left) + source.width());
    const int sampleBytes = l.rgb ? l.bits / 24 : 0;
    auto decode = [&](int i, const uchar* row, int firstBit) {
        // `row` starts at the byte of column `left` (or 0 when left < 0).
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(i));
        for (qint64 x = x0; x < x1; ++x) {
            // With 4 bits and x0 = 3 the readers start at byte 1 with firstBit 4, so the first
            // pixel is that byte's low nibble and the next one, at bit 8, is the high nibble of
            // the following byte.
            const qint64 bit = (x - x0) * l.bits + firstBit;
            const uchar* p = row + bit / 8;
            QRgb c;
            if (l.rgb) // the most significant byte of each little-endian sample
                c = qRgb(p[sampleBytes - 1], p[2 * sampleBytes - 1], p[3 * sampleBytes - 1]);
            else if (l.bits == 8)
                c = pal[*p];
            else if (l.bits == 4)
                c = pal[(bit % 8) ? (*p & 0x0F) : (*p >> 4)];
            else
                c = pal[(*p >> (7 - bit % 8)) & 1];
            line[x - left] = c;
        }
    };
    if (x1 <= x0)
        return out;
    // Only the columns are clipped. The rows keep their full height, since the choice of output
    // rows depends on it; the readers pass over rows above the picture and stop below it.
    const QRect clipped(int(x0), source.top(), int(x1 - x0), source.height());
    if (m_compression == 1)
        TIFFNoCompression::ReadRows(l, clipped, outRows, decode);
    else
        TIFFLZWCompression::ReadRows(l, clipped, outRows, decode);
    int xpm = 0, ypm = 0;
    SetResolution(xpm, ypm);
    if (xpm > 0 && ypm > 0)
        out.setDotsPerMeterX(xpm), out.setDotsPerMeterY(ypm);
    return out;
}
