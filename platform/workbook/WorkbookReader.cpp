/*
 * Opens an Excel workbook and answers questions about its cells. The constructor goes by the first
 * bytes of the file: a zip is taken apart by openXlsx, which reads the relationships, sheet list,
 * styles and shared strings and leaves the sheet parts for later, while an .xls goes to a child
 * process whose decoded output fills all sheets at once. selectSheet loads m_cells and m_dates, so
 * it has to come before cell, cellText, isDate and date; readRows takes a sheet by name and leaves
 * both alone. Sheet parts are parsed in eachCell, which feeds sheetCells and readRows alike.
 */
#include "platform/workbook/WorkbookReader.h"

#include "platform/VlmError.h"
#include "platform/workbook/XlsCellStream.h"
#include "platform/workbook/XlsReaderProcess.h"

#include <QDate>
#include <QFile>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {
// The row sits in the high 32 bits and the column in the low ones, so keys compared as numbers
// sort by row, then by column: row 2, column 3 gives 0x200000003, above each key of row 1.
// Cells::handOn gets the row back by shifting right by 32.
quint64 cellKey(int row, int column) {
    return (quint64(quint32(row)) << 32) | quint32(column);
}

// The largest part of a workbook we read whole; a bigger one is no sheet of ours.
constexpr zip_uint64_t kMaxPart = 256u * 1024 * 1024;
// The largest sheet part, read a block at a time: a full sheet of 1,048,576
// rows of a dozen cells.
constexpr zip_uint64_t kMaxStreamedPart = zip_uint64_t(4) * 1024 * 1024 * 1024;

// The parts of an .xlsx archive by name.
class ZipArchive {
public:
    // The zip source is made without a copy and without ownership (the 0 argument), so it reads
    // straight from m_bytes. That array must stay alive and unchanged as long as m_zip is open.
    ZipArchive(const QByteArray& bytes, const QString& file) : m_bytes(bytes), m_file(file) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* src =
            zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
        // Once opened, the archive owns the source and zip_discard releases it. ZIP_CHECKCONS
        // makes libzip refuse an archive whose directories disagree.
        if (src)
            m_zip = zip_open_from_source(src, ZIP_CHECKCONS | ZIP_RDONLY, &error);
        // A failed open leaves the source with the caller, and no destructor runs for an object
        // whose constructor throws, so source and error are both released here.
        if (!m_zip) {
            if (src)
                zip_source_free(src);
            zip_error_fini(&error);
            throw VlmError(u"Файл "_s + m_file + u" не является книгой Excel или повреждён"_s);
        }
        zip_error_fini(&error);
    }
    // Discarding closes the archive without writing anything back.
    ~ZipArchive() {
        if (m_zip)
            zip_discard(m_zip);
    }
    // A copy would discard the same zip_t a second time.
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The index of a part may be 0, and only a negative result means there is none.
    bool has(const QString& name) const { return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0; }
    // Unpacks a whole part. The stated size is held against kMaxPart before memory is taken, and a
    // short read counts as damage, so the uninitialised array is returned only when filled to the
    // end. A part that is not there throws too, which is why callers ask has() first for the
    // optional ones.
    QByteArray part(const QString& name) const {
        const QByteArray n = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPart)
            throw damaged();
        zip_file_t* f = zip_fopen(m_zip, n.constData(), 0);
        if (!f)
            throw damaged();
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = st.size ? zip_fread(f, data.data(), st.size) : 0;
        // Closed before the length check, so that the throw after it leaves no open handle.
        zip_fclose(f);
        if (got < 0 || zip_uint64_t(got) != st.size)
            throw damaged();
        return data;
    }
    VlmError damaged() const { return VlmError(u"Файл "_s + m_file + u" повреждён"_s); }

    // A part read a block at a time; its size as the archive states it.
    class Stream {
    public:
        // Keeps a reference to the archive, which must outlive the stream. If this throws, the
        // destructor does not run, so m_file is never null there.
        Stream(const ZipArchive& zip, const QString& name) : m_zip(zip) {
            const QByteArray n = name.toUtf8();
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat(zip.m_zip, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
                st.size > kMaxStreamedPart)
                throw zip.damaged();
            m_size = st.size;
            m_file = zip_fopen(zip.m_zip, n.constData(), 0);
            if (!m_file)
                throw zip.damaged();
        }
        ~Stream() { zip_fclose(m_file); }
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;
        zip_uint64_t size() const { return m_size; }
        // The next block; false at the end of the part (all its bytes read).
        bool next(QByteArray& block) {
            // Back to the full size each time, as the call before cut the block down to what it
            // had read.
            block.resize(kBlock);
            const zip_int64_t got = zip_fread(m_file, block.data(), zip_uint64_t(block.size()));
            if (got < 0)
                throw m_zip.damaged();
            // A part that unpacks to more than its stated size is stopped here, at most one block
            // beyond it.
            m_read += zip_uint64_t(got);
            if (m_read > m_size)
                throw m_zip.damaged();
            block.resize(qsizetype(got));
            // An early end is damage as well: 9 bytes of a stated 10 throw instead of passing for
            // the end of the part.
            if (got == 0 && m_read != m_size)
                throw m_zip.damaged();
            return got > 0;
        }

    private:
        static constexpr qsizetype kBlock = 1 << 20;
        const ZipArchive& m_zip;
        zip_file_t* m_file = nullptr;
        zip_uint64_t m_size = 0, m_read = 0;
    };

private:
    QByteArray m_bytes;
    QString m_file;
    zip_t* m_zip = nullptr;
};

// "B12" -> row 12, column 2; false for anything else.
bool cellRef(QStringView ref, int& row, int& column) {
    // The letters form a number in base 26 with digits 1 to 26: "AB" gives 1 * 26 + 2 = 28. Both
    // runs must be there and use up the text, so "B", "12" and "B12C" all fail.
    int i = 0;
    long long c = 0, r = 0;
    // isLetter and isDigit accept other scripts too; the limit of 128 leaves the ASCII ones, for
    // which subtracting 'A' or '0' gives the right digit.
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        // 16384 is column XFD, the last of a sheet. Testing after each letter also keeps a long
        // run from overflowing c; the row digits are held to 1048576 in the same way.
        if (c > 16384)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    for (; i < ref.size(); ++i) {
        if (!ref[i].isDigit() || ref[i].unicode() >= 128)
            return false;
        r = r * 10 + (ref[i].unicode() - '0');
        if (r > 1048576)
            return false;
    }
    // "A0" gets this far, but rows count from 1.
    if (r < 1)
        return false;
    // Written only once the whole reference has passed; on failure the caller's values stay as
    // they were.
    row = int(r);
    column = int(c);
    return true;
}

// Whether a number format shows a date: its day or year parts outside
// quoted texts, escapes and bracketed sections (colours, conditions, elapsed
// times).
bool dateFormat(const QString& code) {
    // "dd.mm.yyyy" is settled by its first letter, while the d of "[Red]0" lies in a bracket and
    // the d of 0" days" in quotes. An m decides nothing, since it stands for minutes as well as
    // months: "mm:ss" is no date.
    bool quoted = false, bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            quoted = c != QLatin1Char('"');
        } else if (bracket) {
            bracket = c != QLatin1Char(']');
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('[')) {
            bracket = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // The character after a backslash, an underscore or an asterisk is literal, a width or
            // a fill, so it is passed over even when it is a d or y.
            ++i;
        } else {
            const QChar l = c.toLower();
            if (l == QLatin1Char('d') || l == QLatin1Char('y'))
                return true;
        }
    }
    return false;
}

// The cell styles (indexes of cellXfs) whose number format shows a date.
void readDateStyles(const QByteArray& xml, QSet<int>& dates) {
    // Formats and styles are both gathered first and joined after the parse, so their order in the
    // part does not matter. The position in formats is the style index that a cell names in its s
    // attribute.
    QHash<int, QString> custom;
    QList<int> formats;
    QXmlStreamReader x(xml);
    // xf elements also stand under cellStyleXfs. Counting those would shift the index of every
    // style after them.
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
            custom.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                          x.attributes().value(QLatin1String("formatCode")).toString());
        else if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        else if (inCellXfs && x.isStartElement() && x.name() == QLatin1String("xf"))
            formats << x.attributes().value(QLatin1String("numFmtId")).toInt();
    }
    // Styles that cannot be read show no dates; the cells stay readable.
    if (x.hasError())
        return;
    for (int i = 0; i < formats.size(); ++i) {
        const int id = formats[i];
        // Built-in formats need no numFmt entry, so their ids are known here. Ids 18 to 21 show
        // only a time of day and stay out.
        const bool builtIn =
            (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
        // A format code given in the file wins over the built-in meaning of its id. If the fourth
        // xf has numFmtId 14 and the file defines no format 14, style 3 goes into dates.
        if (custom.contains(id) ? dateFormat(custom.value(id)) : builtIn)
            dates.insert(i);
    }
}

// Gives the name of a part inside the archive. A target with a leading slash counts from the
// archive's root and just loses the slash; a relative one counts from the folder of workbook.xml,
// so "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
QString resolveTarget(const QString& target) {
    QString t = target;
    if (t.startsWith(QLatin1Char('/')))
        return t.mid(1);
    while (t.startsWith(QStringLiteral("../")))
        t = t.mid(3);
    return QStringLiteral("xl/") + t;
}
} // namespace

// The state of the open workbook in either format. The flag xls tells which members are filled:
// zip stays null for an .xls, and the two xls lists stay empty for an .xlsx.
struct WorkbookReader::Impl {
    // .xlsx
    std::unique_ptr<ZipArchive> zip;
    // A sheet whose relationship was not found has an empty part here. It throws in partOf when it
    // is asked for, and the other sheets stay readable.
    QHash<QString, QString> sheetParts; // sheet name -> part
    // In the order of the file, since a cell of type "s" holds an index into this list.
    QStringList shared;
    // .xls: the cells of every sheet, read by the reader process
    bool xls = false;
    // This list and xlsDates run parallel to m_sheetNames: one index serves all three.
    QList<Cells> xlsSheets;
    QList<QSet<quint64>> xlsDates;
    // .xlsx: the active tab, the styles whose number format shows a date,
    // and the 1904 date system.
    int activeTab = 0;
    QSet<int> dateStyles;
    bool date1904 = false;

    // The part of the named sheet of an .xlsx; throws when it is missing.
    QString partOf(const QString& sheet) const {
        const QString part = sheetParts.value(sheet);
        if (part.isEmpty() || !zip->has(part))
            throw zip->damaged();
        return part;
    }
    // Each cell of a sheet part in the part's order, read a block at a time:
    // its row, column, value and whether its number is shown as a date,
    // while take returns true. A part that is no sheet throws.
    using CellTaker = std::function<bool(int row, int column, QVariant&& value, bool date)>;
    // Sets size, when given, before the first call of take, so that take can already use it.
    void eachCell(const QString& part, const CellTaker& take, zip_uint64_t* size = nullptr) const;
    // Every cell of a sheet part, and the keys of those shown as dates.
    Cells sheetCells(const QString& part, QSet<quint64>& dates) const;
};

// The XML reader starts without data and is fed a block whenever it runs dry. What a cell says is
// gathered between the start and the end of its c element, and only the end turns it into a value
// for take.
void WorkbookReader::Impl::eachCell(const QString& part, const CellTaker& take, zip_uint64_t* size) const {
    ZipArchive::Stream in(*zip, part);
    if (size)
        *size = in.size();
    QXmlStreamReader x;
    QByteArray block;
    bool inCell = false, inValue = false, inText = false, inlineText = false, dateStyle = false;
    int row = 0, column = 0;
    int depth = 0;      // elements open
    bool whole = false; // the document element has ended
    QString type, raw, value;
    for (;;) {
        switch (x.readNext()) {
        case QXmlStreamReader::Invalid:
            // The reader asks for the part's next block at the end of the one
            // it has; at the end of the part the document must be whole.
            if (x.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                // This is the one error the reader recovers from: after addData the next readNext
                // goes on where it broke off, so a tag split between two blocks is still read as
                // one.
                if (in.next(block)) {
                    x.addData(block);
                    continue;
                }
                // A complete part and a truncated one can end in the same error; whole tells them
                // apart.
                if (whole)
                    return;
            }
            throw zip->damaged();
        case QXmlStreamReader::EndDocument:
            return;
        case QXmlStreamReader::StartElement:
            ++depth;
            if (x.name() == QLatin1String("c")) {
                const QXmlStreamAttributes attributes = x.attributes();
                // A cell without a usable reference throws, so take can rely on a row from 1 to
                // 1048576 and a column from 1 to 16384. readRows indexes its row buffer on the
                // strength of this.
                if (!cellRef(attributes.value(QLatin1String("r")), row, column))
                    throw zip->damaged();
                type = attributes.value(QLatin1String("t")).toString();
                const QStringView style = attributes.value(QLatin1String("s"));
                // A cell that names no style is no date, whatever style 0 shows.
                dateStyle = !style.isEmpty() && dateStyles.contains(style.toInt());
                // Must be emptied for each cell: one that has a style but no value would otherwise
                // inherit the text of the cell before it.
                raw.clear();
                inCell = true;
                inlineText = false;
            } else if (inCell && x.name() == QLatin1String("v")) {
                value.clear();
                inValue = true;
            } else if (inCell && x.name() == QLatin1String("t")) {
                // Formatted inline text comes as several t elements, and raw collects them: "ab"
                // and "cd" give "abcd".
                inText = true;
                inlineText = true;
            }
            break;
        case QXmlStreamReader::Characters:
            // Appended rather than assigned, because the reader may deliver one text in several
            // pieces, as at the seam between two blocks.
            if (inValue)
                value += x.text();
            else if (inText)
                raw += x.text();
            break;
        case QXmlStreamReader::EndElement:
            whole = --depth == 0;
            if (inValue && x.name() == QLatin1String("v")) {
                inValue = false;
                raw = value;
            } else if (inText && x.name() == QLatin1String("t")) {
                inText = false;
            } else if (inCell && x.name() == QLatin1String("c")) {
                inCell = false;
                // Stays invalid for a cell without content, which is then not handed on. An empty
                // text is a valid value and is.
                QVariant v;
                bool date = false;
                if (type == QLatin1String("s")) {
                    bool ok = false;
                    // The value is a position counted from 0: "2" means the third shared string.
                    // Anything outside the list is damage.
                    const int i = raw.toInt(&ok);
                    if (!ok || i < 0 || i >= shared.size())
                        throw zip->damaged();
                    v = shared[i];
                } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr") || inlineText ||
                           type == QLatin1String("e")) {
                    // Error cells keep their code, such as "#N/A", as text. inlineText catches
                    // cells that hold t elements without a type that says so.
                    v = raw;
                } else if (!raw.isEmpty()) {
                    // A boolean comes out as the number 1 or 0 and is never a date. Content that
                    // is no number, such as an ISO date in a cell of type "d", stays text.
                    bool ok = false;
                    const double d = raw.toDouble(&ok);
                    v = ok ? QVariant(d) : QVariant(raw);
                    date = ok && dateStyle && type != QLatin1String("b");
                }
                // When take declines, the rest of the part is neither read nor checked.
                if (v.isValid() && !take(row, column, std::move(v), date))
                    return;
            }
            break;
        default:
            break;
        }
    }
}

WorkbookReader::Cells WorkbookReader::Impl::sheetCells(const QString& part, QSet<quint64>& dates) const {
    // Room is reserved at the first cell, when eachCell has filled in size; a sheet without cells
    // reserves nothing.
    Cells cells;
    bool reserved = false;
    zip_uint64_t size = 0;
    eachCell(
        part,
        [&](int row, int column, QVariant&& value, bool date) {
            if (!reserved) {
                // Room for as many cells as the part could hold at two dozen
                // bytes a cell: pages never written cost nothing, regrowing does.
                const std::size_t room =
                    std::size_t(std::min<zip_uint64_t>(size / 24, zip_uint64_t(1) << 22));
                // A part of 24,000,000 bytes gets room for 1,000,000 cells. The ceiling of
                // 4,194,304 limits only this reservation; more cells still fit by regrowing.
                cells.keys.reserve(room);
                cells.values.reserve(room);
                reserved = true;
            }
            if (date)
                dates.insert(cellKey(row, column));
            cells.add(cellKey(row, column), std::move(value));
            return true;
        },
        &size);
    // Has to follow the last add, as find relies on sorted keys without repeats.
    cells.finish();
    return cells;
}

WorkbookReader::WorkbookReader(const QString& path) : m_path(path), m_impl(std::make_shared<Impl>()) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VlmError(u"Не удаётся открыть файл "_s + path);
    // peek does not move the position, so readAll still starts at the first byte.
    const QByteArray head = file.peek(8);
    if (head.startsWith("PK")) {
        // Tested before readAll, so that an oversized file is refused without being loaded.
        const qint64 size = file.size();
        if (size > qint64(kMaxPart))
            throw VlmError(u"Файл "_s + path + u" слишком велик"_s);
        openXlsx(file.readAll());
    } else if (head.startsWith("\xD0\xCF\x11\xE0")) {
        // From here on only the path is needed; it goes to the reader process as its argument.
        file.close();
        openXls();
    } else {
        throw VlmError(u"Файл "_s + path + u" не является книгой Excel или повреждён"_s);
    }
}

WorkbookReader::~WorkbookReader() = default;

// The default constructor is private, hence new in place of make_unique. m_path and m_impl must be
// set before openXlsx, which names the one in its errors and fills the other.
std::unique_ptr<WorkbookReader> WorkbookReader::fromXlsxBytes(const QByteArray& bytes) {
    std::unique_ptr<WorkbookReader> r(new WorkbookReader);
    r->m_path = u"(memory)"_s;
    r->m_impl = std::make_shared<Impl>();
    r->openXlsx(bytes);
    return r;
}

std::unique_ptr<WorkbookReader> WorkbookReader::fromXlsRun(const QString& path,
                                                           const XlsReaderProcess::Run& run) {
    // Ends in the same takeXlsRun as openXls, so a run given from outside passes the same checks
    // as one started here.
    std::unique_ptr<WorkbookReader> r(new WorkbookReader);
    r->m_path = path;
    r->m_impl = std::make_shared<Impl>();
    r->takeXlsRun(run);
    return r;
}

// The relationships are read before the sheet list, which looks up each sheet's part in them. No
// sheet part is opened here: damage in one shows only when selectSheet or readRows gets to it.
void WorkbookReader::openXlsx(const QByteArray& bytes) {
    m_impl->zip = std::make_unique<ZipArchive>(bytes, m_path);
    ZipArchive& zip = *m_impl->zip;
    // Other documents are zip archives too; this part is what makes one a workbook.
    if (!zip.has(u"xl/workbook.xml"_s))
        throw VlmError(u"Файл "_s + m_path + u" не является книгой Excel или повреждён"_s);
    QHash<QString, QString> targets; // relationship id -> part
    if (zip.has(u"xl/_rels/workbook.xml.rels"_s)) {
        QXmlStreamReader x(zip.part(u"xl/_rels/workbook.xml.rels"_s));
        // Every token in turn: relationships follow one another without
        // blanks between them in some writers' files.
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship"))
                targets.insert(x.attributes().value(QLatin1String("Id")).toString(),
                               resolveTarget(x.attributes().value(QLatin1String("Target")).toString()));
        }
        if (x.hasError())
            throw zip.damaged();
    }
    {
        QXmlStreamReader x(zip.part(u"xl/workbook.xml"_s));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("workbookView"))
                m_impl->activeTab = x.attributes().value(QLatin1String("activeTab")).toInt();
            // Both spellings of an XML boolean occur.
            if (x.isStartElement() && x.name() == QLatin1String("workbookPr")) {
                const QString v = x.attributes().value(QLatin1String("date1904")).toString();
                m_impl->date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            }
            if (x.isStartElement() && x.name() == QLatin1String("sheet")) {
                const QString name = x.attributes().value(QLatin1String("name")).toString();
                QString rid;
                // name() leaves out the namespace prefix, so "r:id" is found whatever its prefix,
                // and "sheetId" does not match.
                for (const QXmlStreamAttribute& a : x.attributes())
                    if (a.name() == QLatin1String("id"))
                        rid = a.value().toString();
                // Kept in the order of the file, which is what activeTab counts in.
                m_sheetNames << name;
                m_impl->sheetParts.insert(name, targets.value(rid));
            }
        }
        if (x.hasError())
            throw zip.damaged();
    }
    if (zip.has(u"xl/styles.xml"_s))
        readDateStyles(zip.part(u"xl/styles.xml"_s), m_impl->dateStyles);
    if (zip.has(u"xl/sharedStrings.xml"_s)) {
        QXmlStreamReader x(zip.part(u"xl/sharedStrings.xml"_s));
        QString text;
        // 1 while inside an si element; a t outside one is ignored. A text in several formatted
        // runs has a t for each, joined in text.
        int depth = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                text.clear();
                depth = 1;
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && depth == 1) {
                text += x.readElementText();
            } else if (x.isStartElement() && x.name() == QLatin1String("rPh")) {
                x.skipCurrentElement(); // phonetic hints are not the cell's text
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                // Added even when empty: cells refer to strings by position, and a gap would shift
                // all that follow.
                m_impl->shared << text;
                depth = 0;
            }
        }
        if (x.hasError())
            throw zip.damaged();
    }
}

void WorkbookReader::openXls() {
    const QString program = XlsReaderProcess::program();
    if (program.isEmpty())
        throw VlmError(u"Не найдена программа чтения файлов .xls velmora-xls"_s);
    takeXlsRun(XlsReaderProcess::run(program, {m_path}));
}

void WorkbookReader::takeXlsRun(const XlsReaderProcess::Run& run) {
    using End = XlsReaderProcess::Run::End;
    // The order of the tests matters: an exit code means something only after a run that finished,
    // and the code for a foreign file must be told apart before the general test takes it for
    // damage.
    if (run.end == End::NotStarted)
        throw VlmError(u"Не удаётся запустить программу чтения файлов .xls"_s);
    if (run.end == End::Finished && run.exitCode == XlsCellStream::kExitNotWorkbook)
        throw VlmError(u"Файл "_s + m_path + u" не является книгой Excel или повреждён"_s);
    // A crash, a time-out, an error exit or output that fails its checks:
    // the workbook upset the reader, and none of its cells are taken.
    std::vector<XlsCellStream::Sheet> sheets;
    if (run.end != End::Finished || run.exitCode != 0 ||
        !XlsCellStream::decode(std::string_view(run.output.constData(), size_t(run.output.size())), sheets))
        throw VlmError(u"Файл "_s + m_path + u" повреждён"_s);
    // Set only after all checks have passed; selectSheet, readRows, activeSheet and date choose
    // their path by it.
    m_impl->xls = true;
    for (const XlsCellStream::Sheet& sheet : sheets) {
        m_sheetNames << QString::fromStdString(sheet.name);
        Cells cells;
        QSet<quint64> dates;
        cells.keys.reserve(sheet.cells.size());
        cells.values.reserve(sheet.cells.size());
        for (const XlsCellStream::Cell& c : sheet.cells) {
            const quint64 key = cellKey(int(c.row), int(c.column));
            // A date arrives as text with isDate set as well. It stays a string here, and date()
            // parses it.
            cells.add(key, c.isText ? QVariant(QString::fromStdString(c.text)) : QVariant(c.number));
            if (c.isDate)
                dates.insert(key);
        }
        cells.finish();
        m_impl->xlsSheets << cells;
        m_impl->xlsDates << dates;
    }
}

void WorkbookReader::selectSheet(const QString& name) {
    const qsizetype index = m_sheetNames.indexOf(name);
    if (index < 0)
        throw VlmError(u"В файле "_s + m_path + u" нет листа \""_s + name + u"\""_s);
    // Emptied before the new sheet is loaded: if that throws, cell does not go on answering with
    // the former sheet's values.
    m_cells = Cells();
    m_dates.clear();
    if (m_impl->xls) {
        m_cells = m_impl->xlsSheets.value(index);
        m_dates = m_impl->xlsDates.value(index);
        return;
    }
    m_cells = m_impl->sheetCells(m_impl->partOf(name), m_dates);
}

// Gathers the cells of one row in a buffer and hands it on when a cell of a later row turns up, so
// only one row is held at a time. An .xls is in memory already and goes through Cells::handOn
// instead.
void WorkbookReader::readRows(const QString& sheet, int columns, const RowTaker& take) const {
    const qsizetype index = m_sheetNames.indexOf(sheet);
    if (index < 0)
        throw VlmError(u"В файле "_s + m_path + u" нет листа \""_s + sheet + u"\""_s);
    if (m_impl->xls) {
        m_impl->xlsSheets.value(index).handOn(columns, take);
        return;
    }
    const QString part = m_impl->partOf(sheet);
    // With columns at 0 or below the buffer is empty, and take is still called for each row.
    std::vector<QVariant> cells(std::size_t(std::max(columns, 0)));
    const std::vector<QVariant> none(cells.size());
    int current = 0;     // the row whose cells are gathered; 0: none yet
    int next = 1;        // the next row to hand on
    bool taking = true;  // false once take has had enough
    bool ordered = true; // no cell found above one before it
    // The rows before the gathered one, empty, then the gathered one.
    const auto handOnGathered = [&] {
        // With next at 2 and current at 5, rows 2, 3 and 4 go out as none, then row 5 as gathered,
        // and next becomes 6.
        for (; taking && next < current; ++next)
            taking = take(next, none);
        if (taking)
            taking = take(current, cells);
        next = current + 1;
        // The buffer is used again, so a column missing from the next row must not show this row's
        // value.
        std::fill(cells.begin(), cells.end(), QVariant());
    };
    m_impl->eachCell(part, [&](int row, int column, QVariant&& value, bool) {
        // Rows already handed on cannot be taken back, so the stream is given up and the sheet
        // read whole below. Only rows count here: columns in any order within a row still land in
        // their places.
        if (row < current) {
            ordered = false;
            return false;
        }
        // Once take has had enough the rest of the part is only checked for order.
        if (!taking)
            return true;
        if (row > current) {
            // At the first cell of the sheet nothing has been gathered yet.
            if (current > 0)
                handOnGathered();
            current = row;
        }
        // handOnGathered may just have cleared taking. Cells to the right of the wanted columns
        // are dropped.
        if (taking && column <= columns)
            cells[std::size_t(column - 1)] = std::move(value);
        return true;
    });
    if (ordered) {
        // The last row has no later one to push it out.
        if (taking && current > 0)
            handOnGathered();
        return;
    }
    // Starts again from row 1, even for a take that has returned false before. The dates are
    // collected only because sheetCells asks for them.
    QSet<quint64> dates;
    m_impl->sheetCells(part, dates).handOn(columns, take);
}

// An invalid QVariant stands for an empty cell, and also for every cell before a sheet is
// selected.
QVariant WorkbookReader::cell(int row, int column) const {
    const QVariant* v = m_cells.find(cellKey(row, column));
    return v ? *v : QVariant();
}

// A repeated key clears ordered as well, since finish must then drop the earlier value. Cells that
// come in ascending order never need the sort.
void WorkbookReader::Cells::add(quint64 key, QVariant value) {
    if (!keys.empty() && key <= keys.back())
        ordered = false;
    keys.push_back(key);
    values.push_back(std::move(value));
}

void WorkbookReader::Cells::finish() {
    if (ordered)
        return;
    // Sorts positions instead of the cells themselves. The sort must be stable so that equal keys
    // keep the order they were added in: keys 7, 3, 7 give positions 1, 0, 2; position 0 is
    // skipped for its equal successor, leaving 3 and 7 with the value added last.
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<quint64> k;
    std::vector<QVariant> v;
    k.reserve(keys.size());
    v.reserve(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Of equal keys the last added stands.
        if (i + 1 < order.size() && keys[order[i + 1]] == keys[order[i]])
            continue;
        k.push_back(keys[order[i]]);
        v.push_back(std::move(values[order[i]]));
    }
    keys = std::move(k);
    values = std::move(v);
    ordered = true;
}

// Valid only after finish. The pointer leads into values and holds until the Cells object is
// changed.
const QVariant* WorkbookReader::Cells::find(quint64 key) const {
    const auto at = std::lower_bound(keys.begin(), keys.end(), key);
    if (at == keys.end() || *at != key)
        return nullptr;
    return &values[std::size_t(at - keys.begin())];
}

void WorkbookReader::Cells::handOn(int columns, const RowTaker& take) const {
    // The keys are sorted, so the high half of the last one is the last row: 0x500000002 gives 5.
    // Rows without cells before it are handed on as empty.
    const int last = keys.empty() ? 0 : int(keys.back() >> 32);
    std::vector<QVariant> cells(std::size_t(std::max(columns, 0)));
    for (int row = 1; row <= last; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const QVariant* v = find(cellKey(row, column));
            cells[std::size_t(column - 1)] = v ? *v : QVariant();
        }
        if (!take(row, cells))
            return;
    }
}

QString WorkbookReader::cellText(int row, int column) const {
    const QVariant v = cell(row, column);
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // Below 1e15 a double holds every whole number exactly and fits a qint64, so 12.0 becomes
        // "12". Larger ones take the general form, and 1e15 itself gives "1e+15".
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        // Fifteen significant digits hide the rounding of binary fractions: 0.1 + 0.2 reads "0.3".
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

QString WorkbookReader::activeSheet() const {
    const int tab = m_impl->xls ? 0 : m_impl->activeTab;
    // A tab index outside the list falls back to the first sheet; without sheets the name is
    // empty.
    return tab >= 0 && tab < m_sheetNames.size() ? m_sheetNames[tab] : m_sheetNames.value(0);
}

bool WorkbookReader::isDate(int row, int column) const {
    return m_dates.contains(cellKey(row, column));
}

QDate WorkbookReader::date(int row, int column) const {
    if (!isDate(row, column))
        return QDate();
    const QVariant v = cell(row, column);
    // The text of an .xls date starts with the day as yyyy-MM-dd; cutting it at ten characters
    // drops a time after it.
    if (m_impl->xls)
        return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    const double serial = v.toDouble();
    // 2958465 is 31 December 9999 counted from the 1899 origin. The test also keeps the conversion
    // to qint64 within range.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465)
        return QDate();
    // Serial days from 30 December 1899 (1 January 1904 in the 1904 system);
    // the fraction is the time of day.
    const QDate origin = m_impl->date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // 45292.75 is cut to 45292 and gives 1 January 2024; in the 1904 system the same day is 43830.
    return origin.addDays(qint64(std::floor(serial)));
}
