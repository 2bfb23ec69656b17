// Feeds arbitrary bytes to the dBASE table reader: every parse must end in a
// table or a VlmError, never a crash or a read outside the bytes.
#include "platform/VlmError.h"
#include "platform/system/DbaseTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const DbaseTable table =
            DbaseTable::Parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), "fuzz.dbf");
        (void)table.FieldIndex(QStringLiteral("name"));
    } catch (const VlmError&) {
    }
    return 0;
}
