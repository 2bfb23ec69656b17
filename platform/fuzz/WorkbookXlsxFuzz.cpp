// Feeds arbitrary bytes to the .xlsx side of the workbook reader: every
// archive must be read or refused with VlmError, never crash or hang.
#include "platform/VlmError.h"
#include "platform/workbook/WorkbookReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto book =
            WorkbookReader::fromXlsxBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        (void)book->activeSheet();
        for (const QString& sheet : book->sheetNames()) {
            book->selectSheet(sheet);
            for (int r = 1; r <= 20; ++r)
                for (int c = 1; c <= 20; ++c) {
                    (void)book->cellText(r, c);
                    (void)book->date(r, c);
                }
        }
    } catch (const VlmError&) {
    }
    return 0;
}
