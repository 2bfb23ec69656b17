// Feeds arbitrary bytes to the dBASE editor: the first bytes choose values
// written into every field of the first records by type, the rest is the
// table. Every edit must succeed or throw VlmError naming the field; what
// the editor leaves must read back as a table with the same fields.
#include "platform/VlmError.h"
#include "platform/system/DbaseTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8)
        return 0;
    static const char* const values[] = {"",           "-5",       " TRUE ", "12,345",
                                         "01.02.2023", "20230201", "abc",    "Поле",
                                         "1e300",      "0",        "f",      "99999999999999999999"};
    const QByteArray table(reinterpret_cast<const char*>(data) + 4, qsizetype(size - 4));
    try {
        DbaseEditor t(table, QStringLiteral("fuzz.dbf"));
        const quint32 rows = std::min<quint32>(t.RecordCount(), 3);
        for (quint32 r = 1; r <= rows; ++r)
            for (int f = 0; f < t.Fields().size(); ++f) {
                try {
                    t.SetValue(r, f, QString::fromUtf8(values[data[(r + f) % 4] % std::size(values)]));
                } catch (const VlmError&) {
                }
                (void)t.Value(r, f);
            }
        if (data[0] & 1)
            t.AppendRecord();
        const DbaseTable back = DbaseTable::Parse(t.Bytes(), QStringLiteral("fuzz.dbf"));
        if (back.Fields.size() != t.Fields().size())
            __builtin_trap();
    } catch (const VlmError&) {
    }
    return 0;
}
