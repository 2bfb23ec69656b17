/*
 * Unpacks LZW strips and hands their rows to a callback. ReadRows maps each wanted row to its
 * strip, loads and decodes the whole strip when it differs from the last one, undoes the predictor
 * and passes a pointer into the decoded buffer. That pointer is good only during the call, because
 * the next strip overwrites the buffer. Decode reports corrupt codes by throwing; ReadRows catches
 * this and stops, leaving the remaining output rows untouched.
 */
#include "common/TIFFLZWCompression.h"
#include "common/TIFFConst.h"
#include "platform/VlmError.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <vector>

namespace {
constexpr int ClearCode = 256;
constexpr int EndCode = 257;
constexpr int FirstFree = 258;
constexpr int TableSize = 4096;

// Undoes horizontal differencing in place: each sample adds the one
// `stride` samples before it.
void undifference(uchar* row, qint64 rowBytes, int bits) {
    // 16-bit samples are added as whole little-endian numbers, or the carry from the low byte
    // would be lost. The same sample of the previous pixel lies 6 bytes back.
    if (bits == 48) {
        for (qint64 at = 6; at + 1 < rowBytes; at += 2) {
            const quint16 v =
                quint16(qFromLittleEndian<quint16>(row + at) + qFromLittleEndian<quint16>(row + at - 6));
            qToLittleEndian<quint16>(v, row + at);
        }
        return;
    }
    const int stride = bits == 24 ? 3 : 1;
    // Runs left to right because each sum needs the finished sample before it, and wraps at 256:
    // with a stride of 1, the bytes 10, 5, 250 become 10, 15, 9.
    for (qint64 at = stride; at < rowBytes; ++at)
        row[at] = uchar(row[at] + row[at - stride]);
}
} // namespace

namespace TIFFLZWCompression {

qint64 Decode(const uchar* in, qint64 inSize, uchar* out, qint64 outSize) {
    // A table entry is a string kept as the code of its beginning plus its last byte. Length and
    // first byte are stored too, so neither needs a walk along the chain.
    std::vector<quint16> prefix(TableSize);
    std::vector<uchar> suffix(TableSize);
    std::vector<quint16> length(TableSize);
    std::vector<uchar> first(TableSize);
    for (int c = 0; c < 256; ++c)
        suffix[size_t(c)] = uchar(c), length[size_t(c)] = 1, first[size_t(c)] = uchar(c);
    int next = FirstFree;
    int width = 9;
    int old = -1;
    qint64 written = 0;
    quint64 bitPos = 0;
    const quint64 totalBits = quint64(inSize) * 8;
    auto readCode = [&]() -> int {
        // Input that runs out acts like an end code, so a truncated strip gives the bytes decoded
        // so far instead of an error.
        if (bitPos + quint64(width) > totalBits)
            return EndCode;
        int code = 0;
        for (int b = 0; b < width; ++b, ++bitPos)
            code = (code << 1) | ((in[bitPos / 8] >> (7 - bitPos % 8)) & 1);
        return code;
    };
    // Writes the string of a code; returns false when the output is full.
    auto put = [&](int code) {
        // The chain yields the last byte first, so the string is filled from its end. Bytes beyond
        // the room are walked over but not stored: with n = 5 and room = 2 only k = 1 and k = 0
        // are written.
        const qint64 n = length[size_t(code)];
        const qint64 room = std::min(n, outSize - written);
        int c = code;
        for (qint64 k = n - 1; k >= 0; --k) {
            if (k < room)
                out[written + k] = suffix[size_t(c)];
            c = prefix[size_t(c)];
        }
        written += room;
        return written < outSize;
    };
    while (written < outSize) {
        const int code = readCode();
        if (code == EndCode)
            break;
        // Without an old code the next one adds no entry and has to be a single byte.
        if (code == ClearCode) {
            next = FirstFree;
            width = 9;
            old = -1;
            continue;
        }
        if (old < 0) {
            if (code > 255)
                throw VlmError(TIFFConst::UnsupportedCompression());
            old = code;
            if (!put(code))
                break;
            continue;
        }
        // A code may name at most the entry about to be made, and a full table takes no further
        // string code until it is cleared.
        if (code > next || next >= TableSize)
            throw VlmError(TIFFConst::UnsupportedCompression());
        // The new entry: the previous string and the first byte of this one
        // (of the previous one when the code is the entry being made).
        prefix[size_t(next)] = quint16(old);
        // Codes 256, 65, 258 show the first case: 258 is not in the table yet, becomes byte 65
        // twice, and the output is three bytes of 65.
        suffix[size_t(next)] = code == next ? first[size_t(old)] : first[size_t(code)];
        length[size_t(next)] = quint16(length[size_t(old)] + 1);
        first[size_t(next)] = first[size_t(old)];
        ++next;
        // The width grows one entry early: 10-bit codes begin once entry 510 is filled, not 511. A
        // switch at any other point would misread every later code.
        if (next == 511)
            width = 10;
        else if (next == 1023)
            width = 11;
        else if (next == 2047)
            width = 12;
        old = code;
        if (!put(code))
            break;
    }
    return written;
}

void ReadRows(const TIFFImageLayout& image, const QRect& source, int outRows,
              const std::function<void(int, const uchar*, int)>& decode) {
    const qint64 rowBytes = image.rowBytes();
    const qint64 stripRows = std::min(image.rowsPerStrip, image.length);
    const qint64 firstByte = qint64(source.left()) * image.bits / 8;
    const int firstBit = int(qint64(source.left()) * image.bits % 8);
    const qint64 strips = std::min<qint64>(qint64(image.stripOffsets.size()),
                                           (image.length + image.rowsPerStrip - 1) / image.rowsPerStrip);
    qint64 largest = 0;
    for (qint64 s = 0; s < strips; ++s)
        largest = std::max<qint64>(largest, image.stripByteCounts[size_t(s)]);
    std::vector<uchar> packed(size_t(largest) + 1);
    std::vector<uchar> rows(size_t(stripRows * rowBytes + 1));
    qint64 decoded = -1;
    TIFFVisitRows(source.height(), outRows, [&](qint64 j, qint64 i) {
        const qint64 r = source.top() + j;
        // A row above the picture still uses up its output row, which stays as the caller filled
        // it.
        if (r < 0)
            return true;
        const qint64 strip = r / image.rowsPerStrip;
        if (r >= image.length || strip >= strips)
            return false;
        // Source rows only move forward, so remembering one strip is enough.
        if (strip != decoded) {
            const qint64 count = image.stripByteCounts[size_t(strip)];
            if (!image.stream->seek(image.stripOffsets[size_t(strip)]) ||
                image.stream->read(reinterpret_cast<char*>(packed.data()), count) != count)
                return false;
            // Clearing first keeps a strip that decodes short from showing rows of the previous
            // one.
            std::fill(rows.begin(), rows.end(), uchar(0));
            try {
                Decode(packed.data(), count, rows.data(), qint64(rows.size()) - 1);
            } catch (const VlmError&) {
                // A corrupt stream ends the reading; the rows so far stay.
                return false;
            }
            // Differencing restarts at each row, so rows are undone one by one; the last strip may
            // hold fewer than rowsPerStrip.
            if (image.predictor == 2)
                for (qint64 k = 0; k < image.rowsInStrip(strip); ++k)
                    undifference(rows.data() + k * rowBytes, rowBytes, image.bits);
            decoded = strip;
        }
        // With 4 rows per strip, row 10 is row 2 of strip 2.
        decode(int(i), rows.data() + (r % image.rowsPerStrip) * rowBytes + firstByte, firstBit);
        return true;
    });
}

} // namespace TIFFLZWCompression
