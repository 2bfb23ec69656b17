// Feeds arbitrary bytes to the layer table sandbox as a ".dbf": a table
// must load or be refused with a message, and what loads must read back
// row for row, grouped by each of its fields.
#include "map/layers/LayerSql.h"
#include "platform/VlmError.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "vlm_fuzz_layersql";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        LayerSql sql(bytes, QStringLiteral("fuzz.dbf"));
        const LayerSql::Rows rows = sql.Select(QStringLiteral("Select * From \"fuzz.Dbf\""));
        if (rows.Values.size() != sql.RowCount() || rows.RowIds.size() != rows.Values.size())
            __builtin_trap();
        for (const DbaseField& f : sql.Fields()) {
            QString field = f.Name;
            field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            sql.Select(QStringLiteral("Select \"%1\" From \"fuzz.Dbf\" Group By \"%1\"").arg(field));
        }
    } catch (const VlmError&) {
        // Refused with a message: what a damaged table should get.
    }
    return 0;
}
