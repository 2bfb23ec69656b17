/*
 * Reads, edits and writes dBASE III tables, turning fixed-width record bytes into display text and
 * back. Existing bytes are first taken through parseHeader, which checks the layout once so that
 * later offset arithmetic stays inside the data; valueText then converts single values. DbaseTable
 * holds the live records as text, DbaseReader fetches one record at a time from an open file, and
 * DbaseEditor patches a byte image in memory that reaches the disk only on Save. DbaseWriter
 * streams records behind a template header, and its output needs Finish to get a true record
 * count. A broken layout throws VlmError.
 */
#include "platform/system/DbaseTable.h"
#include "platform/QuotedText.h"

#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr char kLevel = 0x03;       // dBASE III+ without memo
constexpr quint8 kLevelMemo = 0x83; // dBASE III+ with a memo file (memo fields read as their block numbers)
constexpr char kCodePage866 = 0x65; // language driver: DOS Russian, 866
constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr int kMaxWidth = 254;
constexpr int kMaxNameBytes = 10;

quint32 le32(const QByteArray& b, int at) {
    // Bytes pass through quint8 first because char may be signed, and 0xFF would then widen to
    // 0xFFFFFFFF and swamp the higher bytes. The bytes 2C 01 00 00 give 44 + 256 = 300. The caller
    // guarantees that at + 3 lies inside b.
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 3])) << 24;
}
quint16 le16(const QByteArray& b, int at) {
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}
void put32(QByteArray& b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void put16(QByteArray& b, int at, quint16 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

[[noreturn]] void fail(const QString& name, const QString& why) {
    throw VlmError(QStringLiteral("Файл %1 не является таблицей dBASE III: %2").arg(name, why));
}

QString cpgPath(const QString& path) {
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".cpg");
}

void writeWhole(const QString& path, const QByteArray& bytes) {
    // QSaveFile replaces the target only in commit(), so a failed write leaves an existing file at
    // this path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw VlmError(QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString()));
}

QString decode(const QByteArray& bytes, DbaseCodePage page) {
    switch (page) {
    case DbaseCodePage::Cp866:
        return CodePage::fromCp866(bytes);
    case DbaseCodePage::Utf8: {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        return utf8.decode(bytes);
    }
    case DbaseCodePage::Cp1251:
        break;
    }
    return CodePage::fromCp1251(bytes);
}

// NUL bytes count as padding just like blanks, and both ends are cleared. Text fields do not come
// through here: valueText trims only their right end, so their leading blanks survive.
QByteArray stripped(QByteArray raw) {
    while (!raw.isEmpty() && (raw.endsWith(' ') || raw.endsWith('\0')))
        raw.chop(1);
    while (!raw.isEmpty() && (raw.startsWith(' ') || raw.startsWith('\0')))
        raw.remove(0, 1);
    return raw;
}

// A number as users read it: "," before the fraction, no leading zeros in
// the whole part, no trailing zeros in the fraction; empty for a blank or
// overflowed ("****") value.
QString numberText(const QByteArray& raw) {
    const QString t = QString::fromLatin1(stripped(raw));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (t.isEmpty() || !ok || !std::isfinite(v))
        return QString();
    QString s = t;
    // An exponent form is returned as written but for the comma. The zero trimming below would
    // damage it: "1.5E10" would lose the last digit of its exponent.
    if (s.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return s.replace(QLatin1Char('.'), QLatin1Char(','));
    QString sign;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        if (s.startsWith(QLatin1Char('-')))
            sign = QStringLiteral("-");
        s.remove(0, 1);
    }
    // For "-007.50" the sign is already set aside, "007" shrinks to "7" and "50" to "5", giving
    // "-7,5". ".50" has an empty whole part and becomes "0,5"; "-0.00" loses its sign and becomes
    // "0".
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? s : s.left(dot);
    QString fraction = dot < 0 ? QString() : s.mid(dot + 1);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (whole == QLatin1String("0") && fraction.isEmpty())
        sign.clear();
    return sign + whole + (fraction.isEmpty() ? QString() : QLatin1Char(',') + fraction);
}

// Blank or impossible dates and flags give an empty string, not an error: "20240131" becomes
// "31.01.2024", while "20240231" and a flag of "?" come out empty. Types without a case of their
// own, memo block numbers among them, are treated as text.
QString valueText(const QByteArray& raw, const DbaseField& field, DbaseCodePage page) {
    switch (field.Type) {
    case 'N':
    case 'F':
        return numberText(raw);
    case 'D': {
        const QDate d = QDate::fromString(QString::fromLatin1(stripped(raw)), QStringLiteral("yyyyMMdd"));
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    case 'L': {
        const QByteArray t = stripped(raw);
        if (t.size() != 1)
            return QString();
        if (QByteArray("TtYy").contains(t[0]))
            return QStringLiteral("True");
        if (QByteArray("FfNn").contains(t[0]))
            return QStringLiteral("False");
        return QString();
    }
    default:
        break;
    }
    QByteArray text = raw;
    while (!text.isEmpty() && (text.endsWith(' ') || text.endsWith('\0')))
        text.chop(1);
    return decode(text, page);
}

// The header of a table whose file is `size` bytes long: `bytes` hold at
// least the header's length.
struct Header {
    QList<DbaseField> fields;
    QList<int> offsets;
    quint32 records = 0;
    int headerLength = 0;
    int recordLength = 0;
    DbaseCodePage page = DbaseCodePage::Cp1251;
};

// Needs only the first 32 bytes, so DbaseReader can call it before it knows how much header to
// read. The size is that of the whole file; the length returned is at least 33 and does not pass
// the file's end.
int headerLengthOf(const QByteArray& bytes, qint64 size, const QString& name) {
    if (size < kHeaderSize + 1 || bytes.size() < kHeaderSize)
        fail(name, QStringLiteral("файл короче заголовка"));
    if (bytes[0] != kLevel && quint8(bytes[0]) != kLevelMemo)
        fail(name,
             QStringLiteral("другой уровень dBASE (0x%1)").arg(quint8(bytes[0]), 2, 16, QLatin1Char('0')));
    const int headerLength = le16(bytes, 8);
    if (headerLength < kHeaderSize + 1 || headerLength > size)
        fail(name, QStringLiteral("длина заголовка %1 вне файла").arg(headerLength));
    return headerLength;
}

Header parseHeader(const QByteArray& bytes, qint64 size, const QString& name,
                   std::optional<DbaseCodePage> cpg, DbaseCodePage fallback = DbaseCodePage::Cp1251) {
    Header h;
    h.headerLength = headerLengthOf(bytes, size, name);
    if (bytes.size() < h.headerLength)
        fail(name, QStringLiteral("файл короче заголовка"));
    h.records = le32(bytes, 4);
    h.recordLength = le16(bytes, 10);
    // A .cpg page outranks the header's language driver byte, and the fallback counts only when
    // neither names a known page. This must be settled before the loop, which decodes the field
    // names with it.
    h.page = cpg ? *cpg : DbaseCodePageOfDriver(quint8(bytes[29])).value_or(fallback);
    int at = kHeaderSize;
    int width = 1; // the deletion flag
    bool terminated = false;
    while (at < h.headerLength) {
        if (bytes[at] == '\r') {
            terminated = true;
            break;
        }
        if (at + kDescriptorSize > h.headerLength)
            fail(name, QStringLiteral("описание поля %1 выходит за заголовок").arg(h.fields.size() + 1));
        QByteArray rawName = bytes.mid(at, 11);
        // The name ends at the first NUL of its 11-byte area; bytes after that NUL are not part of
        // it.
        const qsizetype zero = rawName.indexOf('\0');
        if (zero >= 0)
            rawName.truncate(zero);
        const int fieldWidth = quint8(bytes[at + 16]);
        if (fieldWidth == 0)
            fail(name, QStringLiteral("поле %1 нулевой длины").arg(h.fields.size() + 1));
        h.fields.append(
            {decode(rawName, h.page).trimmed(), fieldWidth, bytes[at + 11], quint8(bytes[at + 17])});
        // Offsets start at 1 because byte 0 of a record is the deletion flag. Fields of width 10
        // and 8 get offsets 1 and 11 and leave the width at 19, which must equal the header's
        // record length further down.
        h.offsets.append(width);
        width += fieldWidth;
        at += kDescriptorSize;
    }
    if (!terminated)
        fail(name, QStringLiteral("заголовок без завершающего байта"));
    if (h.fields.isEmpty())
        fail(name, QStringLiteral("нет полей"));
    if (width != h.recordLength)
        fail(name,
             QStringLiteral("длина записи %1 не равна сумме длин полей %2").arg(h.recordLength).arg(width));
    // The product needs 64 bits, as the record count alone can fill 32. This check is what lets
    // Parse index records without bounds tests of its own. Bytes after the last record, such as
    // the end mark, are accepted.
    if (qint64(h.headerLength) + qint64(h.records) * h.recordLength > size)
        fail(name, QStringLiteral("%1 записей не помещаются в файл").arg(h.records));
    return h;
}

// The -1 for an unknown name may be passed on as a field index: both Value methods answer it with
// an empty string and DbaseWriter's setters skip it, but DbaseEditor::SetValue throws.
int fieldIndexOf(const QList<DbaseField>& fields, const QString& name) {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A .cpg file that is absent, cannot be opened or names an unknown page is not an error;
// parseHeader then goes by the driver byte.
std::optional<DbaseCodePage> cpgOf(const QString& path) {
    const QString cpg = DbaseCpgFile(path);
    if (cpg.isEmpty())
        return std::nullopt;
    QFile file(cpg);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return DbaseCodePageOfCpg(file.read(256));
}
} // namespace

std::optional<DbaseCodePage> DbaseCodePageOfCpg(const QByteArray& text) {
    QString t = QString::fromLatin1(text).trimmed().toUpper();
    if (t.startsWith(QChar(0xEF)))
        t = QString::fromLatin1(text.mid(3)).trimmed().toUpper(); // a BOM before the name
    if (t == QLatin1String("UTF-8") || t == QLatin1String("UTF8"))
        return DbaseCodePage::Utf8;
    // The whole run of digits at the end of the name decides, so "CP1251" and "ANSI 1251" both
    // give 1251, while "11251" matches neither known number and gives no page.
    static const QRegularExpression digits(QStringLiteral("(?:^|[^0-9])([0-9]+)$"));
    const QRegularExpressionMatch m = digits.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    if (m.captured(1) == QLatin1String("866"))
        return DbaseCodePage::Cp866;
    if (m.captured(1) == QLatin1String("1251"))
        return DbaseCodePage::Cp1251;
    return std::nullopt;
}

std::optional<DbaseCodePage> DbaseCodePageOfDriver(quint8 driver) {
    switch (driver) {
    case 0x26: // Russian OEM
    case 0x65: // Russian MS-DOS
        return DbaseCodePage::Cp866;
    case 0xC9: // Russian Windows
        return DbaseCodePage::Cp1251;
    default:
        return std::nullopt;
    }
}

QString DbaseCpgFile(const QString& path) {
    const QString exact = cpgPath(path);
    if (QFileInfo(exact).isFile())
        return exact;
    const QFileInfo info(exact);
    // On a case-sensitive file system "data.dbf" may lie beside "DATA.CPG", which the exact test
    // misses. Sorting by name keeps the choice stable when several spellings exist.
    const QStringList names = QDir(info.path()).entryList(QDir::Files, QDir::Name);
    for (const QString& n : names)
        if (n.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return info.path() + QLatin1Char('/') + n;
    return QString();
}

int DbaseTable::FieldIndex(const QString& name) const {
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

DbaseTable DbaseTable::Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
    return Parse(file.readAll(), path, cpgOf(path));
}

// Deleted records are left out, so a position in Records is not the record number DbaseReader and
// DbaseEditor use: with record 2 of 3 deleted, Records[1] holds record 3.
DbaseTable DbaseTable::Parse(const QByteArray& bytes, const QString& name, std::optional<DbaseCodePage> cpg) {
    const Header h = parseHeader(bytes, bytes.size(), name, cpg);
    DbaseTable table;
    table.Fields = h.fields;
    for (quint32 r = 0; r < h.records; ++r) {
        const qint64 start = h.headerLength + qint64(r) * h.recordLength;
        if (bytes[start] == '*')
            continue;
        QStringList values;
        for (int f = 0; f < table.Fields.size(); ++f)
            values.append(
                valueText(bytes.mid(start + h.offsets[f], table.Fields[f].Width), table.Fields[f], h.page));
        table.Records.append(values);
    }
    return table;
}

QByteArray DbaseTable::Bytes() const {
    if (Fields.isEmpty())
        throw VlmError(QStringLiteral("Таблица dBASE без полей"));
    QSet<QString> seen;
    int recordLength = 1;
    for (const DbaseField& f : Fields) {
        const QByteArray name = CodePage::toCp866(f.Name);
        // The limit applies to the encoded bytes. Ten at most leaves the eleventh byte of the name
        // area zero, and that zero ends the name when parseHeader reads it back.
        if (name.isEmpty() || name.size() > kMaxNameBytes)
            throw VlmError(QStringLiteral("Имя поля \"%1\" должно иметь от 1 до %2 символов")
                               .arg(f.Name)
                               .arg(kMaxNameBytes));
        if (f.Width < 1 || f.Width > kMaxWidth)
            throw VlmError(QStringLiteral("Размер поля \"%1\" (%2) должен быть от 1 до %3")
                               .arg(f.Name)
                               .arg(f.Width)
                               .arg(kMaxWidth));
        // Compared in upper case because FieldIndex ignores case: of "Code" and "CODE" it could
        // only ever find the first.
        if (seen.contains(f.Name.toUpper()))
            throw VlmError(QStringLiteral("Поле \"%1\" задано дважды").arg(f.Name));
        seen.insert(f.Name.toUpper());
        recordLength += f.Width;
    }
    // Both lengths are stored in 16 bits. At 32 bytes a field the header has room for 2046 fields,
    // 32 + 65472 + 1 = 65505 bytes; one more would make 65537.
    const int headerLength = kHeaderSize + kDescriptorSize * int(Fields.size()) + 1;
    if (headerLength > 0xFFFF || recordLength > 0xFFFF)
        throw VlmError(QStringLiteral("Слишком много полей для таблицы dBASE"));

    QByteArray out(headerLength, '\0');
    out[0] = kLevel;
    const QDate today = QDate::currentDate();
    // The year is kept in one byte as a count from 1900, so 2024 is stored as 124.
    out[1] = char(today.year() - 1900);
    out[2] = char(today.month());
    out[3] = char(today.day());
    put32(out, 4, quint32(Records.size()));
    put16(out, 8, quint16(headerLength));
    put16(out, 10, quint16(recordLength));
    out[29] = kCodePage866;
    int at = kHeaderSize;
    for (const DbaseField& f : Fields) {
        const QByteArray name = CodePage::toCp866(f.Name);
        out.replace(at, int(name.size()), name);
        // Fields go out as character fields whatever their Type, so the display text in Records,
        // such as "7,5", is stored as it stands.
        out[at + 11] = 'C';
        out[at + 16] = char(f.Width);
        at += kDescriptorSize;
    }
    out[at] = '\r';
    for (const QStringList& record : Records) {
        out.append(' ');
        for (int i = 0; i < Fields.size(); ++i) {
            // A record with too few values is padded with blanks, surplus values are ignored, and
            // long text is cut without an error. The cut cannot split a character, since 866 uses
            // one byte for each.
            QByteArray value = CodePage::toCp866(record.value(i)).left(Fields[i].Width);
            value.append(QByteArray(Fields[i].Width - value.size(), ' '));
            out.append(value);
        }
    }
    out.append('\x1A');
    return out;
}

void DbaseTable::Write(const QString& path) const {
    const QByteArray bytes = Bytes();
    writeWhole(path, bytes);
    // A .cpg outranks the driver byte on reading, so one left over from a table in another
    // encoding would make this 866 text unreadable. It is written after the table, as a separate
    // step.
    writeWhole(cpgPath(path), QByteArrayLiteral("866"));
}

DbaseReader::DbaseReader(const QString& path, DbaseCodePage fallback) : m_file(path), m_name(path) {
    if (!m_file.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, m_file.errorString()));
    const qint64 size = m_file.size();
    // The header is read in two steps, because its first 32 bytes tell how long the rest is. No
    // record is read here; the file stays open for Value.
    QByteArray head = m_file.read(kHeaderSize);
    const int headerLength = headerLengthOf(head, size, path);
    head += m_file.read(headerLength - head.size());
    m_bytesRead = head.size();
    const Header h = parseHeader(head, size, path, cpgOf(path), fallback);
    m_fields = h.fields;
    m_offsets = h.offsets;
    m_records = h.records;
    m_headerLength = h.headerLength;
    m_recordLength = h.recordLength;
    m_codePage = h.page;
}

int DbaseReader::FieldIndex(const QString& name) const {
    return fieldIndexOf(m_fields, name);
}

// Record numbers start at 1. A number or field out of range gives an empty string, which looks the
// same as a blank value, and the deletion flag is not consulted, so deleted records can be read
// too.
QString DbaseReader::Value(quint32 number, int field) {
    if (number < 1 || number > m_records || field < 0 || field >= m_fields.size())
        return QString();
    if (m_cached != number) {
        // Zero matches no valid number. Clearing the mark before reading means that a failed seek
        // or short read cannot leave a damaged buffer passing for a cached record; repeated calls
        // for one record read the file once.
        m_cached = 0;
        if (!m_file.isOpen() || !m_file.seek(m_headerLength + qint64(number - 1) * m_recordLength))
            throw VlmError(QStringLiteral("Не удалось прочитать запись %1 файла %2").arg(number).arg(m_name));
        m_record = m_file.read(m_recordLength);
        m_bytesRead += m_record.size();
        if (m_record.size() != m_recordLength)
            throw VlmError(QStringLiteral("Не удалось прочитать запись %1 файла %2").arg(number).arg(m_name));
        m_cached = number;
    }
    return valueText(m_record.mid(m_offsets[field], m_fields[field].Width), m_fields[field], m_codePage);
}

DbaseEditor::DbaseEditor(const QString& path) : m_name(path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
    *this = DbaseEditor(file.readAll(), path, cpgOf(path));
}

// The image keeps the whole file, deleted records included, so record numbers here are physical
// positions.
DbaseEditor::DbaseEditor(const QByteArray& bytes, const QString& name, std::optional<DbaseCodePage> cpg)
    : m_name(name), m_bytes(bytes) {
    const Header h = parseHeader(bytes, bytes.size(), name, cpg);
    m_fields = h.fields;
    m_offsets = h.offsets;
    m_records = h.records;
    m_headerLength = h.headerLength;
    m_recordLength = h.recordLength;
    m_codePage = h.page;
}

int DbaseEditor::FieldIndex(const QString& name) const {
    return fieldIndexOf(m_fields, name);
}

// Does no range check; callers test number and field first. With a 97-byte header, 19-byte records
// and a field at offset 11, record 3 puts that field at 97 + 2 * 19 + 11 = 146.
qint64 DbaseEditor::at(quint32 number, int field) const {
    return m_headerLength + qint64(number - 1) * m_recordLength + m_offsets[field];
}

QString DbaseEditor::Value(quint32 number, int field) const {
    if (number < 1 || number > m_records || field < 0 || field >= m_fields.size())
        return QString();
    return valueText(m_bytes.mid(at(number, field), m_fields[field].Width), m_fields[field], m_codePage);
}

bool DbaseEditor::Deleted(quint32 number) const {
    if (number < 1 || number > m_records)
        return false;
    const qint64 at = m_headerLength + qint64(number - 1) * m_recordLength;
    return at < m_bytes.size() && m_bytes[at] == '*';
}

// Must stay the counterpart of decode, or text stored by SetValue would read back differently
// through Value.
QByteArray DbaseEditor::encoded(const QString& text) const {
    switch (m_codePage) {
    case DbaseCodePage::Cp866:
        return CodePage::toCp866(text);
    case DbaseCodePage::Utf8:
        return text.toUtf8();
    case DbaseCodePage::Cp1251:
        break;
    }
    return CodePage::toCp1251(text);
}

// Returns whether the stored bytes changed. Refusals throw before the image is touched, so a
// failed call leaves the record as it was. Each branch must build exactly f.Width bytes, because a
// longer or shorter replacement would shift all the data behind it.
bool DbaseEditor::SetValue(quint32 number, int field, const QString& text) {
    if (number < 1 || number > m_records || field < 0 || field >= m_fields.size())
        throw VlmError(QStringLiteral("Файл %1: нет записи %2").arg(m_name).arg(number));
    const DbaseField& f = m_fields[field];
    auto refuse = [&](const QString& why) { throw VlmError(QStringLiteral("Поле %1: %2").arg(f.Name, why)); };
    const QString t = text.trimmed();
    QByteArray raw;
    switch (f.Type) {
    case 'N':
    case 'F': {
        if (!t.isEmpty()) {
            bool ok = false;
            // Accepts the decimal comma that Value produces. "12,5" in a field of width 8 with 2
            // decimals becomes "12.50" and is then padded on the left to "   12.50".
            const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (!ok || !std::isfinite(v))
                refuse(QStringLiteral("значение %1 не число").arg(quotedText(text, u'"', u'"')));
            raw = QByteArray::number(v, 'f', f.Decimals);
            // Rounding can leave a negative zero: -0.001 with 2 decimals prints as "-0.00", whose
            // three zeros equal its size 5 minus 2, so the sign goes. "-0.05" has only two zeros
            // and keeps it.
            if (raw == "-0" || (raw.startsWith("-0.") && raw.count('0') == raw.size() - 2))
                raw.remove(0, 1);
        }
        if (raw.size() > f.Width)
            refuse(
                QStringLiteral("значение %1 шире поля (%2)").arg(quotedText(text, u'"', u'"')).arg(f.Width));
        raw = raw.rightJustified(f.Width, ' ');
        break;
    }
    case 'D': {
        if (!t.isEmpty()) {
            QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
            if (!d.isValid())
                d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
            if (!d.isValid())
                refuse(QStringLiteral("значение %1 не дата").arg(quotedText(text, u'"', u'"')));
            raw = d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        }
        raw = raw.leftJustified(f.Width, ' ', true);
        break;
    }
    case 'L': {
        const QString l = t.toLower();
        if (l.isEmpty())
            raw = "?";
        else if (l == QLatin1String("true") || l == QLatin1String("1") || l == QLatin1String("t") ||
                 l == QLatin1String("y"))
            raw = "T";
        else if (l == QLatin1String("false") || l == QLatin1String("0") || l == QLatin1String("f") ||
                 l == QLatin1String("n"))
            raw = "F";
        else
            refuse(QStringLiteral("значение %1 не логическое").arg(quotedText(text, u'"', u'"')));
        raw = raw.leftJustified(f.Width, ' ', true);
        break;
    }
    default: {
        // Uses the untrimmed text, so leading blanks are stored. The width is counted in encoded
        // bytes: in UTF-8 a Cyrillic letter takes two, and a field of width 10 holds five. Text
        // that is too wide is refused here, whereas DbaseWriter cuts it.
        raw = encoded(text);
        while (raw.endsWith(' '))
            raw.chop(1);
        if (raw.size() > f.Width)
            refuse(
                QStringLiteral("значение %1 шире поля (%2)").arg(quotedText(text, u'"', u'"')).arg(f.Width));
        raw = raw.leftJustified(f.Width, ' ');
        break;
    }
    }
    const qint64 pos = at(number, field);
    if (m_bytes.mid(pos, f.Width) == raw)
        return false;
    m_bytes.replace(pos, f.Width, raw);
    return true;
}

// An invalid date formats as an empty string, so passing one blanks the field.
bool DbaseEditor::SetDate(quint32 number, int field, const QDate& date) {
    return SetValue(number, field, date.toString(QStringLiteral("dd.MM.yyyy")));
}

quint32 DbaseEditor::AppendRecord() {
    // Everything behind the last record, the old end mark included, is cut off so that the new
    // record follows directly. Its blanks also fill the deletion flag, which makes it a live
    // record; the count at byte 4 must grow with it.
    const qint64 end = m_headerLength + qint64(m_records) * m_recordLength;
    m_bytes.truncate(end);
    m_bytes.append(QByteArray(m_recordLength, ' '));
    m_bytes.append('\x1A');
    ++m_records;
    const quint32 n = qToLittleEndian(m_records);
    std::memcpy(m_bytes.data() + 4, &n, 4);
    const QDate today = QDate::currentDate();
    m_bytes[1] = char(today.year() - 1900);
    m_bytes[2] = char(today.month());
    m_bytes[3] = char(today.day());
    return m_records;
}

// Removes records physically, so later ones move up and numbers held by the caller go stale. With
// 4 records, {3, 1, 3, 9} becomes {1, 3, 9}: records 2 and 4 stay as 1 and 2, and the result is 2.
// Numbers that do not exist are ignored, and records merely flagged as deleted stay unless listed.
quint32 DbaseEditor::RemoveRecords(QList<quint32> numbers) {
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QByteArray out = m_bytes.left(m_headerLength);
    out.reserve(m_headerLength + qint64(m_records) * m_recordLength + 1);
    quint32 kept = 0;
    auto next = numbers.cbegin();
    for (quint32 n = 1; n <= m_records; ++n) {
        // Both sequences ascend, so one pass is enough; this step passes over a 0 and the numbers
        // already dealt with.
        while (next != numbers.cend() && *next < n)
            ++next;
        if (next != numbers.cend() && *next == n)
            continue;
        out.append(m_bytes.constData() + m_headerLength + qint64(n - 1) * m_recordLength, m_recordLength);
        ++kept;
    }
    out.append('\x1A');
    const quint32 removed = m_records - kept;
    m_records = kept;
    const quint32 count = qToLittleEndian(kept);
    std::memcpy(out.data() + 4, &count, 4);
    m_bytes = out;
    return removed;
}

// Without a path the file goes back under the name given to the constructor. No .cpg file is
// written.
void DbaseEditor::Save(const QString& path) const {
    writeWhole(path.isEmpty() ? m_name : path, m_bytes);
}

// The extra byte holds the end mark, and the zeroed count means no records. With at least one
// field and no zero widths, the result passes parseHeader and can serve as DbaseWriter's template.
// Names are cut to ten bytes; unlike DbaseTable::Bytes, nothing is checked here.
QByteArray DbaseEmptyTable(const QList<DbaseField>& fields, const QDate& updated, quint8 driver) {
    const int headerLength = kHeaderSize + kDescriptorSize * int(fields.size()) + 1;
    QByteArray out(headerLength + 1, '\0');
    out[0] = kLevel;
    out[1] = char(updated.year() - 1900);
    out[2] = char(updated.month());
    out[3] = char(updated.day());
    int recordLength = 1;
    int at = kHeaderSize;
    for (const DbaseField& f : fields) {
        const QByteArray name = f.Name.toLatin1().left(kMaxNameBytes);
        out.replace(at, name.size(), name);
        out[at + 11] = f.Type;
        out[at + 16] = char(f.Width);
        out[at + 17] = char(f.Decimals);
        recordLength += f.Width;
        at += kDescriptorSize;
    }
    put16(out, 8, quint16(headerLength));
    put16(out, 10, quint16(recordLength));
    out[29] = char(driver);
    out[at] = '\r';
    out[at + 1] = '\x1A';
    return out;
}

// These spellings are ones DbaseCodePageOfCpg recognises, so a page written this way is found
// again on reading.
QByteArray DbaseCpgText(DbaseCodePage page) {
    switch (page) {
    case DbaseCodePage::Cp866:
        return QByteArrayLiteral("866");
    case DbaseCodePage::Utf8:
        return QByteArrayLiteral("UTF-8");
    case DbaseCodePage::Cp1251:
        break;
    }
    return QByteArrayLiteral("1251");
}

// Only the template's header is used; its records are dropped. The page given here overrides the
// driver byte for decoding names and encoding text, but that byte is copied to the output
// unchanged. The header goes out at once with a count of 0, so the device must already be open and
// must outlive the writer.
DbaseWriter::DbaseWriter(QIODevice& out, const QByteArray& templateBytes, DbaseCodePage page,
                         const QString& name)
    : m_out(out), m_name(name), m_page(page) {
    const Header h = parseHeader(templateBytes, templateBytes.size(), name, page);
    m_header = templateBytes.left(h.headerLength);
    put32(m_header, 4, 0);
    m_fields = h.fields;
    m_offsets = h.offsets;
    m_record = QByteArray(h.recordLength, ' ');
    put(m_header);
}

int DbaseWriter::FieldIndex(const QString& name) const {
    return fieldIndexOf(m_fields, name);
}

void DbaseWriter::refuse(int field, const QString& why) const {
    throw VlmError(QStringLiteral("Файл %1, поле %2: %3").arg(m_name, m_fields[field].Name, why));
}

void DbaseWriter::put(const QByteArray& bytes) {
    if (m_out.write(bytes) != bytes.size())
        throw VlmError(QStringLiteral("Не удалось записать файл %1: %2").arg(m_name, m_out.errorString()));
}

// Discards values set since the last Post.
void DbaseWriter::Append() {
    m_record.fill(' ');
}

void DbaseWriter::SetBytes(int field, const QByteArray& bytes) {
    if (field < 0 || field >= m_fields.size())
        return;
    const int width = m_fields[field].Width;
    // Cutting and padding keep the record at its fixed length, so neighbouring fields are
    // untouched.
    m_record.replace(m_offsets[field], width, bytes.left(width).leftJustified(width, ' '));
}

void DbaseWriter::SetText(int field, const QString& text) {
    if (field < 0 || field >= m_fields.size())
        return;
    if (m_fields[field].Type != 'C')
        refuse(field, QStringLiteral("текст в поле типа %1").arg(QLatin1Char(m_fields[field].Type)));
    QByteArray raw;
    switch (m_page) {
    case DbaseCodePage::Cp866:
        raw = CodePage::toCp866(text);
        break;
    case DbaseCodePage::Cp1251:
        raw = CodePage::toCp1251(text);
        break;
    case DbaseCodePage::Utf8: {
        // Cut at a character's boundary.
        raw = text.toUtf8();
        // The cut moves back while it points at a continuation byte. "Дом" takes 6 bytes; at width
        // 5 the byte at index 5 is the second half of "м", so the cut drops to 4 and "До" remains.
        qsizetype cut = m_fields[field].Width;
        if (raw.size() > cut) {
            while (cut > 0 && (quint8(raw[cut]) & 0xC0) == 0x80)
                --cut;
            raw.truncate(cut);
        }
        break;
    }
    }
    SetBytes(field, raw);
}

bool DbaseWriter::SetNumber(int field, double value) {
    if (field < 0 || field >= m_fields.size())
        return true;
    const DbaseField& f = m_fields[field];
    if (f.Type != 'N' && f.Type != 'F')
        refuse(field, QStringLiteral("число в поле типа %1").arg(QLatin1Char(f.Type)));
    if (!std::isfinite(value))
        refuse(field, QStringLiteral("значение не является конечным числом"));
    QByteArray raw = QByteArray::number(value, 'f', f.Decimals);
    if (raw.startsWith('-') && raw.count('0') + raw.count('.') == raw.size() - 1)
        raw.remove(0, 1); // no "-0.00"
    // A number too wide fills the field with asterisks, since cut digits would read as a different
    // number. With width 5 and 2 decimals, 1234.5 prints as "1234.50", 7 bytes, so "*****" is
    // stored and false returned; numberText later reads that as empty.
    if (raw.size() > f.Width) {
        SetBytes(field, QByteArray(f.Width, '*'));
        return false;
    }
    SetBytes(field, raw.rightJustified(f.Width, ' '));
    return true;
}

void DbaseWriter::SetDate(int field, const QDate& date) {
    if (field < 0 || field >= m_fields.size())
        return;
    if (m_fields[field].Type != 'D')
        refuse(field, QStringLiteral("дата в поле типа %1").arg(QLatin1Char(m_fields[field].Type)));
    // An invalid date becomes a blank field.
    SetBytes(field, date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")).toLatin1() : QByteArray());
}

void DbaseWriter::Post() {
    put(m_record);
    // Counted only after the write succeeded. The buffer is then blanked, so no value carries over
    // into the next record.
    ++m_records;
    m_record.fill(' ');
}

// Call it once, after the last Post; until then the header on the device still says 0 records. The
// device must be seekable and the table must begin at its position 0.
void DbaseWriter::Finish() {
    put(QByteArray(1, '\x1A'));
    put32(m_header, 4, m_records);
    const qint64 end = m_out.pos();
    if (!m_out.seek(0))
        throw VlmError(QStringLiteral("Не удалось записать файл %1: %2").arg(m_name, m_out.errorString()));
    // The first 8 bytes end with the record count, so nothing beyond them needs rewriting. The
    // update date among them stays the template's.
    put(m_header.left(8));
    m_out.seek(end);
}
