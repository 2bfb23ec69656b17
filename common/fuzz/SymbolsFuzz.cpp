// Feeds arbitrary bytes to the graphic-primitive library reader: it must
// either return a library or throw VlmError, never read past the input.
#include "common/VlmSymbols.h"
#include "platform/VlmError.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const TVlmSymbols lib = VlmSymbols::Parse(bytes, QStringLiteral("fuzz.glb"));
        (void)lib;
    } catch (const VlmError&) {
    }
    return 0;
}
