// The DXF pair reader over any bytes: it must refuse what it cannot read
// with VlmError, never crash, hang or run away with memory.
#include "exchange/cad/Dxf.h"
#include "platform/VlmError.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        for (const QVector<ImportedRun::Run>& runs : Dxf::Read(text, QStringLiteral("f.dxf")))
            ImportedRun::Numbered(runs);
    } catch (const VlmError&) {
    }
    return 0;
}
