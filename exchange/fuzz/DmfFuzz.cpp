// One input as a whole Digital map file, plain or compressed. The reader
// must refuse what it cannot read with VlmError, never crash nor read past
// the bytes; the inflate limit is kept small so that a bomb stays cheap.
// A compressed body is read a second time in steps of a few bytes, so that
// records straddle them, and a plain one is compressed and read so: both
// readings must come out the same.
#include "exchange/gis/Dmf.h"
#include "platform/VlmError.h"

#include <QByteArray>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <zlib.h>

namespace {
// Everything read, or the message the bytes were refused with.
std::string outcome(const QByteArray& bytes, qint64 chunk) {
    std::string out;
    try {
        const Dmf::File f = Dmf::Read(bytes, qint64(16) * 1024 * 1024, chunk);
        for (const Dmf::Layer& l : f.Layers) {
            for (const std::int32_t v : {l.Kind, l.Code, l.PenColor, l.PenWidth, l.BrushColor, l.FontSize})
                out += std::to_string(v) + ' ';
            out += std::to_string(l.BrushStyle) + ' ' + l.Name.toStdString() + '|' +
                   l.FontName.toStdString() + '\n';
        }
        for (const Dmf::Object& o : f.Objects) {
            Dmf::FindLayer(f, o.LayerCode);
            out += std::to_string(o.LayerCode) + ' ' + o.Name.toStdString() + ':';
            for (const Dmf::Point& p : o.Points)
                for (const double v : {p.X, p.Y, p.Z})
                    out += ' ' + std::to_string(std::bit_cast<std::uint64_t>(v));
            out += '\n';
        }
    } catch (const VlmError& e) {
        out = "refused: " + e.message().toStdString();
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::string whole = outcome(bytes, Dmf::kInflateChunk);
    if (Dmf::IsCompressed(bytes)) {
        if (outcome(bytes, 7) != whole)
            std::abort();
    } else if (bytes.size() > Dmf::kSignatureSize) {
        const QByteArray body = bytes.mid(Dmf::kSignatureSize);
        uLongf n = compressBound(uLong(body.size()));
        QByteArray packed = bytes.left(Dmf::kSignatureSize);
        packed[Dmf::kCompressedFlagOffset] = 'C';
        const qsizetype head = packed.size();
        packed.resize(head + qsizetype(n));
        if (compress2(reinterpret_cast<Bytef*>(packed.data() + head), &n,
                      reinterpret_cast<const Bytef*>(body.constData()), uLong(body.size()), 1) != Z_OK)
            std::abort();
        packed.resize(head + qsizetype(n));
        if (outcome(packed, 7) != whole)
            std::abort();
    }
    return 0;
}
