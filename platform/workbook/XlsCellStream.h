#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The cells of an .xls as the reader process hands them to the program over
// a pipe. All numbers are little-endian:
//   "VXLS" u32 version
//   u32 sheet count, then per sheet: u32 name length, name (UTF-8),
//     u32 cell count, then per cell: u32 row, u32 column (both 1-based),
//     u8 kind (1 number: f64; 2 text: u32 length, UTF-8 bytes; 3 a date
//     cell's text "yyyy-mm-dd[ hh:mm:ss]", as text)
//   "END." u64 FNV-1a hash of every byte before it
// A stream that breaks any of these rules, is cut short or carries bytes
// after the hash is refused as a whole.
namespace XlsCellStream {

struct Cell {
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    bool isText = false;
    double number = 0;
    std::string text;
    bool isDate = false; // a date or date-time cell, its text as FreeXL gives it
};

struct Sheet {
    std::string name;
    std::vector<Cell> cells;
};

// Exit codes of the reader process besides 0 (the cells were written): the
// file is no workbook; the workbook is damaged; wrong use or no memory.
constexpr int kExitNotWorkbook = 2;
constexpr int kExitDamaged = 3;
constexpr int kExitFailure = 4;

// The largest row and column a workbook can address.
constexpr std::uint32_t kMaxRow = 1048576;
constexpr std::uint32_t kMaxColumn = 16384;

std::string encode(const std::vector<Sheet>& sheets);
// False, with sheets left empty, for a stream that is not exactly one
// well-formed encoding.
bool decode(std::string_view bytes, std::vector<Sheet>& sheets);

} // namespace XlsCellStream
