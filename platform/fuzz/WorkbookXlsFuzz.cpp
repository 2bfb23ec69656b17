// Feeds arbitrary bytes, as a workbook file (seeds: .xls files), through
// the reader process velmora-xls and the program's side of it: every file
// must be read or refused with VlmError, never crash or hang the program,
// whatever the reader process does with it.
#include "platform/VlmError.h"
#include "platform/fuzz/FuzzFile.h"
#include "platform/workbook/WorkbookReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = writeFuzzFile(QStringLiteral("fuzz.xls"), data, size);
    if (path.isEmpty())
        return 0;
    try {
        WorkbookReader book(path);
        (void)book.activeSheet();
        for (const QString& sheet : book.sheetNames()) {
            book.selectSheet(sheet);
            for (int r = 1; r <= 20; ++r)
                for (int c = 1; c <= 20; ++c) {
                    (void)book.cellText(r, c);
                    (void)book.date(r, c);
                }
        }
    } catch (const VlmError&) {
    }
    return 0;
}
