// velmora-xls: reads every sheet of one .xls through FreeXL and writes its
// cells to standard output in the XlsCellStream form. The program starts it
// for each .xls it reads, so that a workbook that upsets the library ends
// this short-lived process and never the program itself.
#include "platform/workbook/XlsCellStream.h"

#include <freexl.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {
using XlsCellStream::kExitDamaged;
using XlsCellStream::kExitFailure;
using XlsCellStream::kExitNotWorkbook;

// Copies the number, text and date cells of every sheet into sheets and returns 0 or kExitDamaged.
// One failed call gives up the whole workbook; sheets may then hold those read so far, which
// main() does not write.
int readSheets(const void* handle, std::vector<XlsCellStream::Sheet>& sheets) {
    unsigned int count = 0;
    // FreeXL takes the sheet index as unsigned short; with this limit i is at most 65534 and
    // survives the cast.
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count > 65535)
        return kExitDamaged;
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, (unsigned short)i, &name) != FREEXL_OK)
            return kExitDamaged;
        XlsCellStream::Sheet sheet;
        sheet.name = name ? name : "";
        unsigned int rows = 0;
        unsigned short columns = 0;
        // FreeXL gives dimensions and cell values for the active sheet, so each sheet is selected
        // before it is measured. The column limit also keeps c well inside its unsigned short.
        if (freexl_select_active_worksheet(handle, (unsigned short)i) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK ||
            rows > XlsCellStream::kMaxRow || columns > XlsCellStream::kMaxColumn)
            return kExitDamaged;
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                    return kExitDamaged;
                XlsCellStream::Cell cell;
                // FreeXL counts from 0 and the stream from 1: r 0, c 2 becomes row 1, column 3.
                cell.row = r + 1;
                cell.column = c + 1u;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.number = double(v.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.number = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    // A time without a date stays plain text, since isDate is set only for the two
                    // kinds that carry a date.
                    cell.isText = true;
                    cell.isDate = v.type == FREEXL_CELL_DATE || v.type == FREEXL_CELL_DATETIME;
                    // The string is copied, so the cell stays valid after main() closes the
                    // handle.
                    cell.text = v.value.text_value ? v.value.text_value : "";
                    break;
                default:
                    // Goes on with the next column, so a cell of another type, such as an empty
                    // one, is left out of the stream.
                    continue;
                }
                sheet.cells.push_back(std::move(cell));
            }
        sheets.push_back(std::move(sheet));
    }
    return 0;
}
} // namespace

// Takes the workbook's path as its one argument. Standard output stays untouched until every sheet
// is read and encoded, so a failed read leaves no partial stream there.
int main(int argc, char** argv) {
    if (argc != 2)
        return kExitFailure;
    try {
        const void* handle = nullptr;
        const int opened = freexl_open(argv[1], &handle);
        if (opened != FREEXL_OK || !handle) {
            if (handle)
                freexl_close(handle);
            std::fprintf(stderr, "velmora-xls: FreeXL error %d\n", opened);
            // Only a file without the compound-file header is foreign; any
            // later failure means a workbook that is damaged.
            return opened == FREEXL_INVALID_CFBF_HEADER || opened == FREEXL_CFBF_INVALID_SIGNATURE
                       ? kExitNotWorkbook
                       : kExitDamaged;
        }
        std::vector<XlsCellStream::Sheet> sheets;
        const int result = readSheets(handle, sheets);
        freexl_close(handle);
        if (result != 0)
            return result;
        const std::string out = XlsCellStream::encode(sheets);
        // The flush is checked too, because a failed write of buffered bytes may show only there.
        if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
            return kExitFailure;
    } catch (const std::bad_alloc&) {
        return kExitFailure;
    }
    return 0;
}
