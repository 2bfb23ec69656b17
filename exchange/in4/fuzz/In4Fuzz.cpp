// Feeds arbitrary bytes to the exchange file's reader: it must return a
// model or throw VlmError, never read past the input or loop without end.
#include "exchange/in4/In4ImportGeometry.h"
#include "exchange/in4/In4Reader.h"
#include "exchange/in4/In4Rules.h"
#include "platform/VlmError.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        In4::In4File f = In4::ReadIn4Bytes(bytes, QStringLiteral("fuzz.in4"));
        for (const In4::PointGroup& g : f.Groups) {
            // The rings a group would store: every vertex finite in what it
            // was read from, every open ring closed.
            (void)In4::IsEncumberedPart(g);
            const QList<In4::RingVertex> ring = In4::RingVertices(g.Points, 0);
            if (!ring.isEmpty() && g.Points.isEmpty())
                __builtin_trap();
            try {
                (void)In4::ParcelRowOf(g, f.Path, f.Findings);
            } catch (const VlmError&) {
                // A refused row; the next group is still looked at.
            }
        }
    } catch (const VlmError&) {
    }
    return 0;
}
