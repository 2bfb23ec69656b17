// Feeds arbitrary bytes to the Paradox table reader: the first 4 bytes give
// the length of the table's part, the rest is the ".MB" file. Every parse
// must end in a table or a VlmError, never a crash, a hang or a read outside
// the bytes.
#include "platform/VlmError.h"
#include "platform/system/ParadoxTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const size_t split = std::min<size_t>(size - 4, size_t(data[0]) | size_t(data[1]) << 8 |
                                                        size_t(data[2]) << 16 | size_t(data[3] & 0x7F) << 24);
    const QByteArray db(reinterpret_cast<const char*>(data + 4), qsizetype(split));
    const QByteArray mb(reinterpret_cast<const char*>(data + 4 + split), qsizetype(size - 4 - split));
    try {
        const ParadoxTable table = ParadoxTable::Parse(db, "fuzz.db", mb, "fuzz.mb");
        (void)table.FieldIndex(QStringLiteral("Code"));
    } catch (const VlmError&) {
    }
    return 0;
}
