/*
 * Turns a list of sheets into one byte string and back. encode writes a mark, a version and the
 * sheets, then an end mark and a hash of all that precedes it; decode walks the same layout
 * through Input and accepts it only when marks, version, hash and length all agree. The two must
 * change together, and a changed layout needs a new kVersion. A failed decode leaves the list
 * empty.
 */
#include "platform/workbook/XlsCellStream.h"

#include <cstring>

namespace XlsCellStream {
namespace {
constexpr std::uint32_t kVersion = 1;
constexpr char kMagic[4] = {'V', 'X', 'L', 'S'};
constexpr char kEnd[4] = {'E', 'N', 'D', '.'};
enum : std::uint8_t { kNumber = 1, kText = 2, kDate = 3 };
// Row, column and kind: the least a cell takes.
constexpr std::size_t kMinCell = 9;

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Unsigned, so that bytes above 127 hash alike whether or not char is signed.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// The lowest byte goes first whatever the machine's own order: 0x01020304 is written as 04 03 02
// 01.
void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}
void putU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}
void putText(std::string& out, const std::string& text) {
    putU32(out, std::uint32_t(text.size()));
    out += text;
}

// A cursor over borrowed bytes, which must outlive it. Every read goes through bytes(), which
// checks the length first.
class Input {
public:
    explicit Input(std::string_view bytes) : m_bytes(bytes) {}
    std::size_t left() const { return m_bytes.size() - m_at; }
    bool bytes(std::size_t n, std::string_view& out) {
        // Compared with what is left rather than by adding to m_at, so a huge n cannot wrap
        // around.
        if (n > left())
            return false;
        out = m_bytes.substr(m_at, n);
        m_at += n;
        return true;
    }
    // A little-endian unsigned number.
    template <class T> bool number(T& v) {
        std::string_view b;
        if (!bytes(sizeof(T), b))
            return false;
        // Built from the last byte to the first, the reverse of putU32: 04 03 02 01 gives
        // 0x01020304 again.
        v = 0;
        for (std::size_t i = sizeof(T); i-- > 0;)
            v = T((v << 8) | std::uint8_t(b[i]));
        return true;
    }
    bool u8(std::uint8_t& v) { return number(v); }
    bool u32(std::uint32_t& v) { return number(v); }
    bool u64(std::uint64_t& v) { return number(v); }
    bool text(std::string& out) {
        std::uint32_t n = 0;
        std::string_view b;
        if (!u32(n) || !bytes(n, b))
            return false;
        out.assign(b);
        return true;
    }
    std::size_t at() const { return m_at; }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

bool decodeSheets(Input& in, std::vector<Sheet>& sheets) {
    std::string_view magic;
    std::uint32_t version = 0, sheetCount = 0;
    if (!in.bytes(4, magic) || magic != std::string_view(kMagic, 4) || !in.u32(version) ||
        version != kVersion || !in.u32(sheetCount) || sheetCount > in.left() / 8)
        return false;
    // The count was tested before this allocation: a sheet takes at least 8 bytes, its name's
    // length and its cell count, so 80 bytes left allow at most 10 sheets. Cells are bounded by
    // kMinCell in the same way.
    sheets.resize(sheetCount);
    for (Sheet& sheet : sheets) {
        std::uint32_t cellCount = 0;
        if (!in.text(sheet.name) || !in.u32(cellCount) || cellCount > in.left() / kMinCell)
            return false;
        sheet.cells.resize(cellCount);
        for (Cell& cell : sheet.cells) {
            std::uint8_t kind = 0;
            if (!in.u32(cell.row) || !in.u32(cell.column) || !in.u8(kind) || cell.row < 1 ||
                cell.row > kMaxRow || cell.column < 1 || cell.column > kMaxColumn)
                return false;
            if (kind == kNumber) {
                std::uint64_t bits = 0;
                if (!in.u64(bits))
                    return false;
                // A number travels as the bit pattern of its double, so it comes back exactly.
                std::memcpy(&cell.number, &bits, sizeof bits);
            } else if (kind == kText || kind == kDate) {
                cell.isText = true;
                cell.isDate = kind == kDate;
                if (!in.text(cell.text))
                    return false;
            } else {
                return false;
            }
        }
    }
    return true;
}
} // namespace

std::string encode(const std::vector<Sheet>& sheets) {
    std::string out(kMagic, 4);
    putU32(out, kVersion);
    putU32(out, std::uint32_t(sheets.size()));
    for (const Sheet& sheet : sheets) {
        putText(out, sheet.name);
        putU32(out, std::uint32_t(sheet.cells.size()));
        for (const Cell& cell : sheet.cells) {
            putU32(out, cell.row);
            putU32(out, cell.column);
            if (cell.isText) {
                out.push_back(char(cell.isDate ? kDate : kText));
                putText(out, cell.text);
            } else {
                out.push_back(char(kNumber));
                std::uint64_t bits = 0;
                std::memcpy(&bits, &cell.number, sizeof bits);
                putU64(out, bits);
            }
        }
    }
    // Taken before the end mark is added, as decode hashes only the body.
    const std::uint64_t hash = fnv1a(out);
    out.append(kEnd, 4);
    putU64(out, hash);
    return out;
}

bool decode(std::string_view bytes, std::vector<Sheet>& sheets) {
    sheets.clear();
    Input in(bytes);
    std::string_view end;
    std::uint64_t hash = 0;
    bool ok = decodeSheets(in, sheets);
    // decodeSheets stops right behind the last cell, so this is the length of the hashed body.
    const std::size_t body = in.at();
    ok = ok && in.bytes(4, end) && end == std::string_view(kEnd, 4) && in.u64(hash) && in.left() == 0 &&
         hash == fnv1a(bytes.substr(0, body));
    // The sheets read before the failure must not reach the caller.
    if (!ok)
        sheets.clear();
    return ok;
}

} // namespace XlsCellStream
