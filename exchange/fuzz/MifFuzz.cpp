// The MIF reader over any bytes: it must refuse what it cannot read with
// VlmError, never crash, hang or run away with memory.
#include "exchange/cad/MifMid.h"
#include "platform/VlmError.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QVector<ImportedRun::Run> runs = MifMid::Read(text, QStringLiteral("f.mif"));
        ImportedRun::Numbered(runs);
    } catch (const VlmError&) {
    }
    return 0;
}
