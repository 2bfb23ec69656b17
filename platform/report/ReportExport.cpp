/*
 * Turns a prepared report into PDF, plain text, RTF or an .xlsx workbook, with toFile choosing by
 * the file's extension. PDF pages are painted through one QPainter straight into the file. The
 * other formats are built complete in memory and then passed to writeFile, which replaces the
 * target in one step. Plain text and worksheet take memos and barcodes with shown text, and derive
 * rows and columns from positions in millimetres: pageText on a character grid, sheetXml on a
 * half-millimetre grid. ZipWriter then packs the sheet with the fixed workbook parts. Failed
 * writes end in cannotWrite, which throws VlmError.
 */
#include "platform/report/ReportExport.h"

#include "platform/VlmError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Does not return, so callers need no code after it. The message shows the path with the
// platform's own separators.
[[noreturn]] void cannotWrite(const QString& path) {
    throw VlmError(QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(path));
}

// QSaveFile collects the data in a temporary file and commit() puts it in place of the target, so
// after a failed open, a short write or a failed commit an earlier file at this path keeps its
// content. The checks run left to right: commit() is reached only when the whole array was
// accepted.
void writeFile(const QString& path, const QByteArray& data) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        cannotWrite(path);
}

// ---- text -------------------------------------------------------------------

struct TextPiece {
    // Both in millimetres on the page. For a memo y is the top of one text line, for a barcode the
    // bottom edge of its box.
    double y;
    double x;
    QString text;
};

constexpr double kColumnMm = 2.0; // one character of the text grid
// Millimetres: pieces less than this below the first piece of a row still belong to that row.
constexpr double kRowTolerance = 1.5;

// Works in three passes: collects the texts with their positions, groups them into rows by y, then
// places the pieces of a row by x. Objects other than memos and barcodes with shown text leave no
// trace, and a page without text gives an empty string.
QString pageText(const PreparedPage& page) {
    std::vector<TextPiece> pieces;
    QHash<const ReportObject*, double> lineHeights;
    for (const PreparedItem& item : page.items) {
        const ReportObject& o = *item.object;
        if (o.type == ReportObjectType::Barcode && o.showText) {
            pieces.push_back({item.rect.bottom(), item.rect.left(), item.text});
            continue;
        }
        if (o.type != ReportObjectType::Memo)
            continue;
        // Items can share one template object, so its line height is measured once and looked up
        // by the object's address afterwards.
        auto lhIt = lineHeights.find(&o);
        if (lhIt == lineHeights.end())
            lhIt = lineHeights.insert(&o, ReportRender::metrics(o.font).lineHeight);
        const double lh = lhIt.value();
        double y = item.rect.top() + ReportRender::kPadY;
        item.forEachLine([&](const PreparedLine& l) {
            const QString t = l.text.trimmed();
            if (!t.isEmpty()) {
                // The width comes from the grid and not from the font: 5 characters count as 10
                // mm, so a right-aligned text in a box ending at 100 mm starts at 90 mm less the
                // padding. Alignments other than Right and Center start at the left padding.
                const double width = static_cast<double>(t.size()) * kColumnMm;
                double x = item.rect.left() + ReportRender::kPadX;
                if (o.align == ReportHAlign::Right)
                    x = item.rect.right() - ReportRender::kPadX - width;
                else if (o.align == ReportHAlign::Center)
                    x = item.rect.center().x() - width / 2;
                // A text estimated wider than its box may start left of the page; the clamp puts
                // it at column 0.
                pieces.push_back({y, std::max(0.0, x), t});
            }
            // Blank lines add no piece but still move y down, so the lines below them keep their
            // place.
            y += lh;
        });
    }
    // The grouping below looks only at neighbours, so it depends on this order. Being stable, the
    // sort keeps pieces of equal height in item order.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const TextPiece& a, const TextPiece& b) { return a.y < b.y; });
    QStringList rows;
    size_t i = 0;
    while (i < pieces.size()) {
        // The distance is measured from the first piece of the row and not from the previous one,
        // so a row cannot creep downwards: with tops at 10, 11 and 12 mm the first two share a row
        // and the third starts a new one.
        const double rowY = pieces[i].y;
        size_t k = i;
        while (k < pieces.size() && pieces[k].y - rowY < kRowTolerance)
            ++k;
        std::vector<TextPiece> row(pieces.begin() + static_cast<std::ptrdiff_t>(i),
                                   pieces.begin() + static_cast<std::ptrdiff_t>(k));
        std::stable_sort(row.begin(), row.end(),
                         [](const TextPiece& a, const TextPiece& b) { return a.x < b.x; });
        QString line;
        for (const TextPiece& p : row) {
            // A piece at 20 mm lands in column 10.
            int col = static_cast<int>(std::lround(p.x / kColumnMm));
            // When earlier text already reaches past the wanted column, the piece moves right and
            // keeps one blank before it: after 12 characters a piece meant for column 10 goes to
            // column 13. Nothing is overwritten or cut.
            if (!line.isEmpty())
                col = std::max(col, static_cast<int>(line.size()) + 1);
            if (col > line.size())
                line += QString(col - line.size(), QLatin1Char(' '));
            line += p.text;
        }
        rows << line;
        i = k;
    }
    return rows.join(QLatin1Char('\n'));
}

// ---- zip ----------------------------------------------------------------------

quint32 crc32(const QByteArray& data) {
    // CRC-32 as zip entries carry it, one table lookup per byte. The table is filled on the first
    // call and reused later. The bytes "123456789" give 0xCBF43926, and empty data gives 0.
    static quint32 table[256];
    static bool ready = false;
    if (!ready) {
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            // Eight steps, one for each bit, turn the byte value n into its table entry.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data)
        c = table[(c ^ static_cast<quint8>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// A zip archive of stored (uncompressed) entries: all an .xlsx reader needs.
class ZipWriter {
public:
    // Appends one local header, the name and the data to m_out, and remembers the entry for
    // finish(). The name is stored as UTF-8, with forward slashes between folders.
    void add(const QString& name, const QByteArray& data) {
        const QByteArray n = name.toUtf8();
        // The offset is the size of m_out before the header goes in, so the entry has to be made
        // first. The header takes 30 bytes: after a first entry with a 19-byte name and 100 bytes
        // of data the next offset is 149.
        Entry e{n, crc32(data), static_cast<quint32>(data.size()), static_cast<quint32>(m_out.size())};
        put32(m_out, 0x04034b50);
        put16(m_out, 20);     // version needed
        put16(m_out, 0x0800); // names in UTF-8
        put16(m_out, 0);      // stored
        put16(m_out, m_time);
        put16(m_out, m_date);
        put32(m_out, e.crc);
        // Compressed and uncompressed size, equal because the data is stored as it is.
        put32(m_out, e.size);
        put32(m_out, e.size);
        put16(m_out, static_cast<quint16>(n.size()));
        put16(m_out, 0);
        m_out += n;
        m_out += data;
        m_entries.push_back(e);
    }

    // Writes the central directory, which readers use to find the entries, and the closing record.
    // It appends to the same buffer as add(), so it is called once, after the last add(); a
    // further call would append a second directory.
    QByteArray finish() {
        const quint32 dirStart = static_cast<quint32>(m_out.size());
        for (const Entry& e : m_entries) {
            put32(m_out, 0x02014b50);
            put16(m_out, 20);
            put16(m_out, 20);
            put16(m_out, 0x0800);
            put16(m_out, 0);
            put16(m_out, m_time);
            put16(m_out, m_date);
            put32(m_out, e.crc);
            put32(m_out, e.size);
            put32(m_out, e.size);
            put16(m_out, static_cast<quint16>(e.name.size()));
            put16(m_out, 0);
            put16(m_out, 0);
            put16(m_out, 0);
            put16(m_out, 0);
            put32(m_out, 0);
            // Points back to the local header that add() wrote for this entry.
            put32(m_out, e.offset);
            m_out += e.name;
        }
        // Taken before the closing record is appended, so it covers just the directory records.
        const quint32 dirSize = static_cast<quint32>(m_out.size()) - dirStart;
        put32(m_out, 0x06054b50);
        put16(m_out, 0);
        put16(m_out, 0);
        put16(m_out, static_cast<quint16>(m_entries.size()));
        put16(m_out, static_cast<quint16>(m_entries.size()));
        put32(m_out, dirSize);
        put32(m_out, dirStart);
        put16(m_out, 0);
        return m_out;
    }

    // One moment is taken for the whole archive, so local headers and directory records agree.
    // Seconds are kept in steps of two (13:45:31 becomes 13:45:30), and years count from 1980,
    // with an earlier clock raised to 1980.
    ZipWriter() {
        const QDateTime now = QDateTime::currentDateTime();
        m_time = static_cast<quint16>((now.time().hour() << 11) | (now.time().minute() << 5) |
                                      (now.time().second() / 2));
        m_date = static_cast<quint16>(((std::max(1980, now.date().year()) - 1980) << 9) |
                                      (now.date().month() << 5) | now.date().day());
    }

private:
    // What finish() needs to repeat about an entry already written.
    struct Entry {
        QByteArray name;
        quint32 crc;
        quint32 size;
        quint32 offset;
    };
    // Zip numbers are little-endian whatever the machine: 0x0800 is written as the bytes 00 08.
    static void put16(QByteArray& b, quint16 v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>(v >> 8);
    }
    static void put32(QByteArray& b, quint32 v) {
        put16(b, static_cast<quint16>(v & 0xFFFF));
        put16(b, static_cast<quint16>(v >> 16));
    }
    QByteArray m_out;
    std::vector<Entry> m_entries;
    quint16 m_time = 0, m_date = 0;
};

// ---- xlsx ---------------------------------------------------------------------

QString xmlEscape(const QString& s) {
    // The quote is escaped too, so the result also fits inside an attribute value. Carriage
    // returns are dropped with the other control characters, while line feeds and tabs stay, so a
    // memo of several lines keeps its breaks in the cell.
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            // XML 1.0 has no place for most control characters.
            if (c.unicode() >= 0x20 || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
                out += c;
        }
    }
    return out;
}

// Spreadsheet letters for an index counted from 0: 0 is A, 25 is Z, 26 is AA. The letters have no
// zero digit, which is why 1 is subtracted before each division; for 26 the loop sees 27, then 1,
// and prepends A twice.
QString columnName(int index) {
    QString s;
    ++index;
    while (index > 0) {
        const int r = (index - 1) % 26;
        s.prepend(QChar('A' + r));
        index = (index - 1) / 26;
    }
    return s;
}

// Edges that round to the same half millimetre count as one: 10.1 and 10.2 mm both give 20, while
// 10.3 mm gives 21.
long long key(double mm) {
    return std::llround(mm * 2);
} // half-millimetre grid

struct Cell {
    QString text;
    bool numeric = false;
    double number = 0;
};

// Works in two passes, because a column's index is known only after the left edges of all pages
// are collected. The first pass gathers edges and positions, the second fills the cells, and the
// XML is written from the sorted maps.
QByteArray sheetXml(const PreparedReport& report) {
    // Columns: the left edges of all texts; rows: their top edges, page after page.
    std::map<long long, double> columnEdges; // key -> mm
    // The furthest right edge of the texts starting at each column; it gives the last column its
    // width.
    std::map<long long, double> columnEnds;
    // The pointer refers into the report's pages, which outlive this call.
    struct Placed {
        long long row;
        long long col;
        const PreparedItem* item;
    };
    std::vector<Placed> placed;
    for (size_t p = 0; p < report.pages.size(); ++p) {
        for (const PreparedItem& item : report.pages[p].items) {
            const ReportObjectType t = item.object->type;
            if (t != ReportObjectType::Memo && !(t == ReportObjectType::Barcode && item.object->showText))
                continue;
            // Blank texts would only create empty rows and columns. The filter also means that a
            // filled cell has non-empty text, which the merging below relies on.
            if (item.text.trimmed().isEmpty())
                continue;
            const long long col = key(item.rect.left());
            columnEdges[col] = item.rect.left();
            columnEnds[col] = std::max(columnEnds[col], item.rect.right());
            // The page number leads the key, so later pages sort below earlier ones and their rows
            // are not mixed: a top at 250 mm on the first page gives 500, a top at 10 mm on the
            // second gives 1000020.
            placed.push_back({static_cast<long long>(p) * 1000000 + key(item.rect.top()), col, &item});
        }
    }
    std::map<long long, int> colIndex;
    for (const auto& [k, mm] : columnEdges) {
        Q_UNUSED(mm);
        // The size before insertion is the next free index; the map is walked in order, so indexes
        // rise from left to right.
        const int i = static_cast<int>(colIndex.size());
        colIndex[k] = i;
    }
    std::map<long long, std::map<int, Cell>> rows;
    std::map<long long, double> rowHeights;
    for (const Placed& pl : placed) {
        Cell& c = rows[pl.row][colIndex[pl.col]];
        // Empty text marks a cell nothing was put in yet.
        if (c.text.isEmpty()) {
            c.text = pl.item->text;
            c.numeric = pl.item->numeric;
            c.number = pl.item->number;
        } else {
            // Two texts starting at the same place share the cell, joined by a space, and the cell
            // stops being a number.
            c.text += QLatin1Char(' ') + pl.item->text;
            c.numeric = false;
        }
        rowHeights[pl.row] = std::max(rowHeights[pl.row], pl.item->rect.height());
    }

    QString xml;
    xml += QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    if (!columnEdges.empty()) {
        xml += QLatin1String("<cols>");
        auto it = columnEdges.begin();
        int i = 0;
        while (it != columnEdges.end()) {
            // A column reaches to the next column's left edge; the last one, having no neighbour,
            // reaches to the right end of its widest text. A distance of 19 mm becomes a width of
            // 10.00.
            auto next = std::next(it);
            const double widthMm =
                next != columnEdges.end() ? next->second - it->second : columnEnds[it->first] - it->second;
            // Excel measures columns in characters of about 1.9 mm.
            const double chars = std::max(1.0, widthMm / 1.9);
            xml += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\" customWidth=\"1\"/>")
                       .arg(i + 1)
                       .arg(chars, 0, 'f', 2);
            it = next;
            ++i;
        }
        xml += QLatin1String("</cols>");
    }
    xml += QLatin1String("<sheetData>");
    int r = 0;
    // Rows are numbered one after another, so vertical gaps on the page leave no empty rows.
    for (const auto& [rowKey, cells] : rows) {
        ++r;
        // Millimetres to points: 10 mm becomes 28.35. The upper bound keeps the height within what
        // Excel accepts for a row.
        const double pt = std::clamp(rowHeights[rowKey] * 72.0 / 25.4, 3.0, 409.0);
        xml += QStringLiteral("<row r=\"%1\" ht=\"%2\" customHeight=\"1\">").arg(r).arg(pt, 0, 'f', 2);
        for (const auto& [col, cell] : cells) {
            const QString ref = columnName(col) + QString::number(r);
            // Numbers are written with a point and up to 15 significant digits, independent of
            // locale. Texts refer to style 1, which wraps lines and aligns to the top; it is the
            // second entry of cellXfs in the styles part of toXlsx.
            if (cell.numeric)
                xml += QStringLiteral("<c r=\"%1\"><v>%2</v></c>")
                           .arg(ref, QString::number(cell.number, 'g', 15));
            else
                xml +=
                    QStringLiteral(
                        "<c r=\"%1\" t=\"inlineStr\" s=\"1\"><is><t xml:space=\"preserve\">%2</t></is></c>")
                        .arg(ref, xmlEscape(cell.text));
        }
        xml += QLatin1String("</row>");
    }
    xml += QLatin1String("</sheetData></worksheet>");
    return xml.toUtf8();
}

} // namespace

namespace ReportExport {

void toPdf(const PreparedReport& report, const QString& path) {
    {
        // Opening for writing shows an unusable path before any page is painted. It also creates
        // or empties the file, and the braces close it before the PDF writer opens the same path.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            cannotWrite(path);
    }
    const ReportRender::HeapKeeper keepHeap;
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setTitle(report.name);
    writer.setCreator(QStringLiteral("Velmora"));
    // Portrait takes width and height as they stand, so a wide page gets its shape from page.size
    // alone.
    auto layoutFor = [](const PreparedPage& page) {
        return QPageLayout(QPageSize(page.size, QPageSize::Millimeter), QPageLayout::Portrait,
                           QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    };
    // The first page starts with the painter, so its layout has to be set before begin().
    if (!report.pages.empty())
        writer.setPageLayout(layoutFor(report.pages.front()));
    QPainter painter;
    if (!painter.begin(&writer))
        cannotWrite(path);
    // At 600 dots per inch this is about 23.62, so a page 210 mm wide spans about 4961 dots.
    const double dotsPerMm = writer.resolution() / 25.4;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            // A layout applies to the page started after it, hence the order: layout first, then
            // newPage().
            writer.setPageLayout(layoutFor(report.pages[i]));
            writer.newPage();
        }
        ReportRender::paintPage(painter, report.pages[i], dotsPerMm);
    }
    if (!painter.end())
        cannotWrite(path);
}

QString toText(const PreparedReport& report) {
    QStringList pages;
    for (const PreparedPage& p : report.pages)
        pages << pageText(p);
    // Each page but the last ends with a line feed and a form feed; the text as a whole ends with
    // a line feed.
    return pages.join(QStringLiteral("\n\f")) + QLatin1Char('\n');
}

void toTextFile(const PreparedReport& report, const QString& path) {
    writeFile(path, toText(report).toUtf8());
}

// The document is complete before writeFile opens anything, so an error while building it leaves
// the target untouched.
void toRtfFile(const PreparedReport& report, const QString& path) {
    writeFile(path, toRtf(report));
}

// The parts refer to one another by name: the content types list the paths added here, the package
// relationship leads to the workbook, and rId1 in the workbook leads through its own relationships
// to sheet1.xml. Renaming a part means changing these references too.
void toXlsx(const PreparedReport& report, const QString& path) {
    ZipWriter zip;
    zip.add(QStringLiteral("[Content_Types].xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
            "<Override PartName=\"/xl/styles.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
            "</Types>");
    zip.add(QStringLiteral("_rels/.rels"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
            "Target=\"xl/workbook.xml\"/></Relationships>");
    // Built as a QString and converted, since the sheet name is not ASCII.
    zip.add(QStringLiteral("xl/workbook.xml"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                           "<sheets><sheet name=\"Отчёт\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")
                .toUtf8());
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId2\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"styles.xml\"/></Relationships>");
    // The order of the cellXfs entries matters: sheetXml refers to the second one by its index 1.
    zip.add(QStringLiteral("xl/styles.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>"
            "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
            "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
            "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
            "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
            "borderId=\"0\"/></cellStyleXfs>"
            "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
            "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
            "<alignment wrapText=\"1\" vertical=\"top\"/></xf></cellXfs>"
            "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
            "</styleSheet>");
    zip.add(QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml(report));
    writeFile(path, zip.finish());
}

bool toFile(const PreparedReport& report, const QString& path) {
    // Just the part after the last dot counts, in any letter case. An unknown extension returns
    // false before anything is written; a failed write still throws.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        toPdf(report, path);
    else if (suffix == QLatin1String("rtf"))
        toRtfFile(report, path);
    else if (suffix == QLatin1String("txt"))
        toTextFile(report, path);
    else if (suffix == QLatin1String("xlsx"))
        toXlsx(report, path);
    else
        return false;
    return true;
}

} // namespace ReportExport
