#include "exchange/gis/Dmf.h"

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
#include <cstring>
#include <limits>
#include <memory>

namespace Dmf {
namespace {

const char kPlainSignature[] = "GeoSystem DMF, Version 1.10    \032";
static_assert(sizeof(kPlainSignature) - 1 == kSignatureSize);

// One zlib stream inflated step by step. The whole body may come to at most
// `limit` bytes: a step that goes past it throws the message naming the
// limit; a broken stream, or one that ends before its end mark, throws
// "Ошибка при распаковке файла !".
class Inflater {
public:
    Inflater(const char* data, qint64 size, qint64 limit) : m_left(size), m_limit(limit) {
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        if (inflateInit(&m_z) != Z_OK)
            throw VlmError(broken());
        m_open = true;
    }
    ~Inflater() {
        if (m_open)
            inflateEnd(&m_z);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool done() const { return m_done; }

    // Inflates at most `room` (> 0) bytes to `out`; the bytes written.
    qint64 step(unsigned char* out, qint64 room) {
        // Room up to one byte past the limit: that byte tells a body longer
        // than the limit.
        room = std::min({room, m_limit + 1 - m_total, kMaxStep});
        m_z.next_out = out;
        m_z.avail_out = uInt(room);
        if (m_z.avail_in == 0 && m_left > 0) {
            // zlib counts its input in 32 bits: a longer stream goes in parts.
            m_z.avail_in = uInt(std::min(m_left, kMaxStep));
            m_left -= m_z.avail_in;
        }
        const int rc = inflate(&m_z, Z_NO_FLUSH);
        const qint64 written = room - m_z.avail_out;
        m_total += written;
        if (m_total > m_limit) {
            const qint64 mib = 1024 * 1024;
            const QString text = m_limit % mib == 0 ? QStringLiteral("%1 МБ").arg(m_limit / mib)
                                                    : QStringLiteral("%1 байт").arg(m_limit);
            throw VlmError(QStringLiteral("Распакованный файл длиннее %1: файл не загружен.").arg(text));
        }
        if (rc == Z_STREAM_END)
            m_done = true;
        else if (rc != Z_OK || (m_z.avail_in == 0 && m_left == 0 && m_z.avail_out != 0))
            throw VlmError(broken());
        return written;
    }

private:
    static QString broken() { return QStringLiteral("Ошибка при распаковке файла !"); }
    static constexpr qint64 kMaxStep = qint64(1) << 30;

    z_stream m_z{};
    qint64 m_left;
    qint64 m_limit;
    qint64 m_total = 0;
    bool m_open = false;
    bool m_done = false;
};

// Reads little-endian fields of the plain form, each one checked against the
// bytes left; a read past the end names the section and its offset. The
// plain form is either held whole or inflated from the compressed stream a
// chunk at a time as the reading goes on: only the bytes from the current
// position on are held, and those from the point set by `keepFrom`, the
// lowest one a later `seek` may go back to.
//
// Whatever is wrong with the stream (broken, or longer than the limit) comes
// first: before a fault of the contents is reported and when the reading
// ends, the rest of the stream is inflated and checked.
class Cursor {
public:
    static constexpr qint64 kForwardOnly = std::numeric_limits<qint64>::max();

    // The plain form held whole.
    Cursor(const char* data, qint64 size)
        : m_data(reinterpret_cast<const unsigned char*>(data)), m_end(size), m_maxEnd(size) {}

    // The compressed form: the plain signature, then the body inflated from
    // `stream` at most `chunk` bytes at a time.
    Cursor(const char* stream, qint64 size, qint64 limit, qint64 chunk)
        : m_inflater(std::make_unique<Inflater>(stream, size, limit)),
          m_chunk(std::clamp<qint64>(chunk, 1, qint64(1) << 30)), m_maxEnd(kSignatureSize + limit) {
        allocate(kSignatureSize + m_chunk);
        std::memcpy(m_buffer.get(), kPlainSignature, kSignatureSize);
        m_end = kSignatureSize;
    }

    qint64 pos() const { return m_pos; }
    void keepFrom(qint64 pos) { m_keep = pos; }

    // Whether the plain form reaches `end`; what lies before it is kept only
    // from `keepFrom` on.
    bool reaches(qint64 end) { return end <= m_end || pull(end, std::min(m_keep, end)); }

    void seek(qint64 pos, const char* what) { seek(pos, what, pos); }
    // Goes to `pos`, forward or back to no earlier than `keepFrom`; a `pos`
    // past the end fails at `at`.
    void seek(qint64 pos, const char* what, qint64 at) {
        if (pos < m_base || !reaches(pos))
            fail(what, at);
        m_pos = pos;
    }
    void need(qint64 n, const char* what) {
        if (n < 0 || (n > m_end - m_pos && !pull(m_pos + n, std::min(m_keep, m_pos))))
            fail(what, m_pos);
    }
    // The next `n` bytes, valid until the next call; failing at `at`.
    const unsigned char* take(qint64 n, const char* what, qint64 at) {
        // One comparison for both: a negative `n` is a huge unsigned one.
        if (std::uint64_t(n) > std::uint64_t(m_end - m_pos) &&
            (n < 0 || !pull(m_pos + n, std::min(m_keep, m_pos))))
            fail(what, at);
        const unsigned char* p = m_data + (m_pos - m_base);
        m_pos += n;
        return p;
    }
    const unsigned char* take(qint64 n, const char* what) { return take(n, what, m_pos); }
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
    // Whether `n` bytes of `size` each can follow the current position.
    bool mayHold(qint64 n, qint64 size) const { return n <= (m_maxEnd - m_pos) / size; }

    // The end of the reading: the rest of the stream is checked.
    void finish() {
        if (!m_inflater)
            return;
        while (!m_inflater->done())
            m_inflater->step(m_buffer.get(), m_capacity);
        m_base = m_end = m_pos;
    }

    [[noreturn]] void fail(const char* what, qint64 at) {
        finish();
        throw VlmError(
            QStringLiteral("Файл DMF повреждён: %1 (смещение %2).").arg(QString::fromUtf8(what)).arg(at));
    }

private:
    void allocate(qint64 capacity) {
        auto fresh = std::make_unique_for_overwrite<unsigned char[]>(std::size_t(capacity));
        if (m_buffer)
            std::memcpy(fresh.get(), m_buffer.get(), std::size_t(m_end - m_base));
        m_buffer = std::move(fresh);
        m_capacity = capacity;
        m_data = m_buffer.get();
    }

    // Inflates until the plain form reaches `end`, dropping the bytes held
    // before `floor`; false when the stream ends first.
    bool pull(qint64 end, qint64 floor) {
        if (!m_inflater || end > m_maxEnd)
            return false;
        while (m_end < end) {
            if (m_inflater->done())
                return false;
            const qint64 drop = std::min(floor, m_end) - m_base;
            if (drop > 0) {
                std::memmove(m_buffer.get(), m_buffer.get() + drop, std::size_t(m_end - m_base - drop));
                m_base += drop;
            }
            const qint64 held = m_end - m_base;
            if (m_capacity - held < m_chunk)
                allocate(std::max(held + m_chunk, 2 * m_capacity));
            m_end += m_inflater->step(m_buffer.get() + held, m_chunk);
        }
        return true;
    }

    std::unique_ptr<Inflater> m_inflater;
    std::unique_ptr<unsigned char[]> m_buffer;
    qint64 m_capacity = 0;
    qint64 m_chunk = 0;
    const unsigned char* m_data = nullptr; // the byte at m_base
    qint64 m_base = 0;                     // the first byte held
    qint64 m_end = 0;                      // past the last byte held
    qint64 m_pos = 0;
    qint64 m_keep = 0;
    qint64 m_maxEnd = 0; // past the last byte the plain form may have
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
    c.keepFrom(start);
    c.need(21, what);
    const qint64 length = c.count(what);
    const std::int32_t n = c.i32(what);
    c.i32(what);
    const std::int32_t k = c.i32(what);
    c.seek(start + 21, what);
    const qint64 end = start + 4 + length;
    // The layer records are read from the bytes held; the properties only
    // passed over.
    c.keepFrom(layers ? std::min(end, c.pos()) : end);
    if (!c.reaches(end))
        c.fail(what, start);
    if (layers && n > 0 && qint64(n) - k >= 0) {
        // Never more entries than the section says it holds.
        const qint64 records = std::min<qint64>(qint64(n) - k + 1, n);
        for (qint64 i = 0; i < records; ++i) {
            const qint64 at = c.pos();
            const qint64 next = at + 4 + c.count(what);
            if (next > end)
                c.fail(what, at);
            c.keepFrom(next);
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

File readFrom(Cursor& c) {
    File f;
    c.keepFrom(0);
    c.need(kHeaderSize, "заголовок");
    c.seek(46, "заголовок");
    const qint64 objects = c.count("число объектов");
    c.seek(kHeaderSize, "заголовок");

    readSection(c, &f.Layers, "слои");
    readSection(c, nullptr, "свойства");

    c.keepFrom(Cursor::kForwardOnly);
    c.need(8, "параметры");
    c.i32("параметры");
    const qint64 parameters = c.count("параметры");
    for (qint64 i = 0; i < parameters; ++i) {
        const qint64 at = c.pos() + 4;
        c.seek(at + c.count("параметры"), "параметры", at);
    }

    for (qint64 i = 0; i < objects; ++i) {
        const char* what = "объекты";
        const qint64 start = c.pos();
        c.keepFrom(Cursor::kForwardOnly);
        const qint64 next = start + 4 + c.count(what);
        // Fields may run past the object's length: the next one starts at
        // its length all the same.
        c.keepFrom(next);
        c.need(54, what);
        c.take(6, what);
        const qint64 points = c.count(what);
        c.take(8, what);
        Object o;
        o.LayerCode = c.i32(what);
        c.take(28, what);
        const qint64 nameLength = c.count(what);
        const qint64 nameAt = c.pos();
        const qint64 kept = std::min<qint64>(nameLength, kMaxNameBytes);
        const unsigned char* name = c.take(kept, what);
        o.Name = text(QByteArray(reinterpret_cast<const char*>(name), kept));
        c.seek(nameAt + nameLength, what, nameAt);
        const qint64 pointsAt = c.pos();
        if (!c.mayHold(points, kPointSize))
            c.fail(what, pointsAt);
        o.Points.reserve(std::size_t(std::min<qint64>(points, 65536)));
        for (qint64 p = 0; p < points; ++p) {
            const unsigned char* b = c.take(kPointSize, what, pointsAt);
            o.Points.push_back({DecodeExtended(b + 4), DecodeExtended(b + 14), DecodeExtended(b + 24)});
        }
        f.Objects.push_back(std::move(o));
        c.seek(next, what);
    }
    c.finish();
    return f;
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
    Inflater inflater(data, size, limit);
    const qint64 base = out.size();
    out.reserve(qsizetype(base + std::min<qint64>(limit, std::max<qint64>(size * 4, 4096)) + 1));
    adviseLargePages(out);
    constexpr qint64 kChunk = qint64(1) << 20;
    while (!inflater.done()) {
        const qint64 used = out.size();
        out.resize(qsizetype(used + kChunk));
        const qint64 written = inflater.step(reinterpret_cast<unsigned char*>(out.data() + used), kChunk);
        out.resize(qsizetype(used + written));
    }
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

File Read(const QByteArray& bytes, qint64 limit, qint64 chunk) {
    if (!IsCompressed(bytes)) {
        Cursor c(bytes.constData(), bytes.size());
        return readFrom(c);
    }
    const qint64 size = std::max<qint64>(0, bytes.size() - kSignatureSize);
    Cursor c(size > 0 ? bytes.constData() + kSignatureSize : "", size, limit, chunk);
    File f = readFrom(c);
    f.Compressed = true;
    return f;
}

const Layer* FindLayer(const File& file, std::int32_t layerCode) {
    for (std::size_t i = 4; i < file.Layers.size(); ++i)
        if (file.Layers[i].Code == layerCode)
            return &file.Layers[i];
    return nullptr;
}

} // namespace Dmf
