#include "exchange/Dmf.h"

#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <zlib.h>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace Dmf {
namespace {

const char kPlainSignature[] = "GeoSystem DMF, Version 1.10    \032";
static_assert(sizeof(kPlainSignature) - 1 == kSignatureSize);

// Reads little-endian fields from the plain bytes, each one checked against
// the bytes left; a read past the end names the section and its offset.
class Cursor {
public:
    explicit Cursor(const QByteArray& bytes) : m_bytes(bytes) {}

    qint64 pos() const { return m_pos; }
    qint64 size() const { return m_bytes.size(); }
    void seek(qint64 pos, const char* what) {
        if (pos < 0 || pos > size())
            fail(what, pos);
        m_pos = pos;
    }
    void need(qint64 n, const char* what) const {
        if (n < 0 || n > size() - m_pos)
            fail(what, m_pos);
    }
    const unsigned char* take(qint64 n, const char* what) {
        need(n, what);
        const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.constData()) + m_pos;
        m_pos += n;
        return p;
    }
    std::int32_t i32(const char* what) {
        const unsigned char* p = take(4, what);
        return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                            std::uint32_t(p[3]) << 24);
    }
    int u8(const char* what) { return *take(1, what); }
    QByteArray bytes(qint64 n, const char* what) {
        const unsigned char* p = take(n, what);
        return QByteArray(reinterpret_cast<const char*>(p), n);
    }
    // A count or length read from the file: never negative.
    qint64 count(const char* what) {
        const qint64 at = m_pos;
        const std::int32_t v = i32(what);
        if (v < 0)
            fail(what, at);
        return v;
    }

    [[noreturn]] static void fail(const char* what, qint64 at) {
        throw VlmError(
            QStringLiteral("Файл DMF повреждён: %1 (смещение %2).").arg(QString::fromUtf8(what)).arg(at));
    }

private:
    const QByteArray& m_bytes;
    qint64 m_pos = 0;
};

QString text(const QByteArray& raw) {
    const qsizetype zero = raw.indexOf('\0');
    return CodePage::fromCp1251(zero < 0 ? raw : raw.left(zero)).trimmed();
}

QString shortText(Cursor& c, const char* what) {
    const int n = c.u8(what);
    return text(c.bytes(n, what));
}

// A layer or property section: its head, then the records read (layers
// only), then on at the section start + 4 + its length.
void readSection(Cursor& c, std::vector<Layer>* layers, const char* what) {
    const qint64 start = c.pos();
    c.need(21, what);
    const qint64 length = c.count(what);
    const std::int32_t n = c.i32(what);
    c.i32(what);
    const std::int32_t k = c.i32(what);
    c.seek(start + 21, what);
    const qint64 end = start + 4 + length;
    if (end > c.size())
        Cursor::fail(what, start);
    if (layers && n > 0 && qint64(n) - k >= 0) {
        // Never more entries than the section says it holds.
        const qint64 records = std::min<qint64>(qint64(n) - k + 1, n);
        for (qint64 i = 0; i < records; ++i) {
            const qint64 at = c.pos();
            const qint64 next = at + 4 + c.count(what);
            if (next > end)
                Cursor::fail(what, at);
            Layer l;
            l.Kind = c.i32(what);
            l.Code = c.i32(what);
            c.take(8, what);
            l.PenColor = c.i32(what);
            l.PenWidth = c.i32(what);
            l.BrushColor = c.i32(what);
            c.take(4, what);
            l.FontSize = c.i32(what);
            c.take(1, what);
            l.BrushStyle = c.u8(what);
            c.take(1, what);
            l.Name = shortText(c, what);
            l.FontName = shortText(c, what);
            c.take(13, what);
            const int third = c.u8(what);
            c.take(third + 12, what);
            layers->push_back(std::move(l));
            c.seek(next, what);
        }
    }
    c.seek(end, what);
}

} // namespace

double DecodeExtended(const unsigned char* b) {
    std::uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = mantissa << 8 | b[i];
    const int top = b[8] | b[9] << 8;
    const bool negative = (top & 0x8000) != 0;
    const int exponent = top & 0x7FFF;
    double v;
    if (exponent == 0x7FFF) {
        // The integer bit aside, an all-zero fraction is an infinity.
        v = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::quiet_NaN();
    } else {
        // mantissa × 2^(exponent − bias − 63); denormals use the exponent 1.
        const int e = (exponent == 0 ? 1 : exponent) - 16383 - 63;
        if (e >= -1013 && e <= 937) {
            // The scale is a normal power of two and so is the product of
            // any mantissa: the same value as ldexp, without its call.
            v = double(mantissa) * std::bit_cast<double>(std::uint64_t(1023 + e) << 52);
        } else {
            v = std::ldexp(double(mantissa), e);
        }
    }
    return negative ? -v : v;
}

bool IsCompressed(const QByteArray& bytes) {
    return bytes.size() > kCompressedFlagOffset && bytes.at(kCompressedFlagOffset) == 'C';
}

namespace {
// Asks for large pages under the room reserved for a large body: one page
// fault for each 2 MiB written instead of one for each 4 KiB. Only a hint;
// nothing changes where the system declines it.
void adviseLargePages(QByteArray& out) {
#ifdef __linux__
    constexpr qint64 kLarge = qint64(2) << 20;
    if (out.capacity() < 2 * kLarge)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(out.data());
    const std::uintptr_t first = (begin + kLarge - 1) & ~std::uintptr_t(kLarge - 1);
    const std::uintptr_t end = (begin + std::uintptr_t(out.capacity())) & ~std::uintptr_t(kLarge - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(out);
#endif
}

// Inflates `size` bytes at `data`, appending to `out`; the body may add at
// most `limit` bytes.
void inflateInto(const char* data, qint64 size, qint64 limit, QByteArray& out) {
    const QString broken = QStringLiteral("Ошибка при распаковке файла !");
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw VlmError(broken);
    const qint64 base = out.size();
    out.reserve(qsizetype(base + std::min<qint64>(limit, std::max<qint64>(size * 4, 4096)) + 1));
    adviseLargePages(out);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    // zlib counts its input in 32 bits: a longer stream goes in parts.
    constexpr qint64 kMaxIn = qint64(1) << 30;
    qint64 left = size;
    z.avail_in = uInt(std::min(left, kMaxIn));
    left -= z.avail_in;
    constexpr qint64 kChunk = qint64(1) << 20;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const qint64 used = out.size();
        // Room up to one byte past the limit: that byte tells a body longer
        // than the limit.
        const qint64 room = std::min<qint64>(kChunk, limit + 1 - (used - base));
        out.resize(qsizetype(used + room));
        z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        z.avail_out = uInt(room);
        if (z.avail_in == 0 && left > 0) {
            z.avail_in = uInt(std::min(left, kMaxIn));
            left -= z.avail_in;
        }
        rc = inflate(&z, Z_NO_FLUSH);
        out.resize(qsizetype(used + room - z.avail_out));
        if (out.size() - base > limit) {
            inflateEnd(&z);
            const qint64 mib = 1024 * 1024;
            const QString text = limit % mib == 0 ? QStringLiteral("%1 МБ").arg(limit / mib)
                                                  : QStringLiteral("%1 байт").arg(limit);
            throw VlmError(QStringLiteral("Распакованный файл длиннее %1: файл не загружен.").arg(text));
        }
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK || (z.avail_in == 0 && left == 0 && z.avail_out != 0)) {
            // A broken stream, or one that ends before its end mark.
            inflateEnd(&z);
            throw VlmError(broken);
        }
    }
    inflateEnd(&z);
}
} // namespace

QByteArray Inflate(const QByteArray& stream, qint64 limit) {
    QByteArray out;
    inflateInto(stream.constData(), stream.size(), limit, out);
    return out;
}

QByteArray Unpack(const QByteArray& bytes, qint64 limit) {
    if (!IsCompressed(bytes))
        return bytes;
    // Inflated in place after the plain signature: no copy of either part.
    QByteArray plain(kPlainSignature, kSignatureSize);
    const qint64 size = std::max<qint64>(0, bytes.size() - kSignatureSize);
    inflateInto(size > 0 ? bytes.constData() + kSignatureSize : "", size, limit, plain);
    return plain;
}

File Read(const QByteArray& bytes, qint64 limit) {
    File f;
    f.Compressed = IsCompressed(bytes);
    const QByteArray plain = Unpack(bytes, limit);
    Cursor c(plain);
    c.need(kHeaderSize, "заголовок");
    c.seek(46, "заголовок");
    const qint64 objects = c.count("число объектов");
    c.seek(kHeaderSize, "заголовок");

    readSection(c, &f.Layers, "слои");
    readSection(c, nullptr, "свойства");

    c.need(8, "параметры");
    c.i32("параметры");
    const qint64 parameters = c.count("параметры");
    for (qint64 i = 0; i < parameters; ++i)
        c.take(c.count("параметры"), "параметры");

    for (qint64 i = 0; i < objects; ++i) {
        const char* what = "объекты";
        const qint64 start = c.pos();
        const qint64 next = start + 4 + c.count(what);
        c.need(54, what);
        c.take(6, what);
        const qint64 points = c.count(what);
        c.take(8, what);
        Object o;
        o.LayerCode = c.i32(what);
        c.take(28, what);
        const qint64 nameLength = c.count(what);
        const QByteArray name = c.bytes(nameLength, what);
        o.Name = text(name.left(kMaxNameBytes));
        c.need(points * kPointSize, what);
        o.Points.reserve(std::size_t(points));
        for (qint64 p = 0; p < points; ++p) {
            const unsigned char* b = c.take(kPointSize, what);
            o.Points.push_back({DecodeExtended(b + 4), DecodeExtended(b + 14), DecodeExtended(b + 24)});
        }
        f.Objects.push_back(std::move(o));
        c.seek(next, what);
    }
    return f;
}

const Layer* FindLayer(const File& file, std::int32_t layerCode) {
    for (std::size_t i = 4; i < file.Layers.size(); ++i)
        if (file.Layers[i].Code == layerCode)
            return &file.Layers[i];
    return nullptr;
}

} // namespace Dmf
