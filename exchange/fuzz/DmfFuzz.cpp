// One input as a whole Digital map file, plain or compressed. The reader
// must refuse what it cannot read with VlmError, never crash nor read past
// the bytes; the inflate limit is kept small so that a bomb stays cheap.
#include "exchange/Dmf.h"
#include "platform/VlmError.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const Dmf::File f = Dmf::Read(bytes, qint64(16) * 1024 * 1024);
        for (const Dmf::Object& o : f.Objects)
            Dmf::FindLayer(f, o.LayerCode);
    } catch (const VlmError&) {
    }
    return 0;
}
