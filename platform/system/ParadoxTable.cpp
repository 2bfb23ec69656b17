/*
 * Reads Paradox tables into lists of QVariant and writes new ones block by block. Parser checks
 * the header, follows the chain of data blocks and converts the fields by type, fetching long
 * values from the .MB bytes; ParadoxTable::Read parses the header first to learn whether that file
 * is needed. ParadoxWriter writes a provisional header, fills one block buffer through append, and
 * sets the counts in finish, which must come last. Both sides store numbers big-endian with the
 * sign bit flipped, which leaves all-zero bytes free to mean Null.
 */
#include "platform/system/ParadoxTable.h"

#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Days from 1 January of year 1 (day 1) to the Julian day numbering.
constexpr qint64 kJulianOffset = 1721425;
// Offsets below this are refused as places of values in the .MB file, and a value in a shared
// block must end within this many bytes of the block's start.
constexpr int kMbBlock = 4096;

// The casts to quint8 matter where char is signed: a byte such as 0xFF would otherwise spread its
// sign into the higher bits. The bytes 0x34 0x12 give 0x1234.
quint16 le16(const char* p) {
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}
quint32 le32(const char* p) {
    return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16) |
           (quint32(quint8(p[3])) << 24);
}
// The first byte is the most significant; n may be at most 8, or the leading bytes would be
// shifted out.
quint64 be(const char* p, int n) {
    quint64 v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | quint8(p[i]);
    return v;
}
bool allZero(const char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

[[noreturn]] void damaged(const QString& name, const QString& why) {
    throw VlmError(QStringLiteral("Файл %1 не является исправной таблицей Paradox: %2").arg(name, why));
}

// Gives 0 for types whose size comes from the field description, which callers take as "no fixed
// size".
int fixedSize(ParadoxType t) {
    switch (t) {
    case ParadoxType::Short:
        return 2;
    case ParadoxType::Date:
    case ParadoxType::Long:
    case ParadoxType::Time:
    case ParadoxType::AutoIncrement:
        return 4;
    case ParadoxType::Currency:
    case ParadoxType::Number:
    case ParadoxType::Timestamp:
        return 8;
    case ParadoxType::Logical:
        return 1;
    case ParadoxType::Bcd:
        return 17;
    default:
        return 0;
    }
}

bool knownType(quint8 t) {
    switch (t) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x09:
    case 0x0C:
    case 0x0D:
    case 0x0E:
    case 0x0F:
    case 0x10:
    case 0x14:
    case 0x15:
    case 0x16:
    case 0x17:
    case 0x18:
        return true;
    default:
        return false;
    }
}

bool isBlob(ParadoxType t) {
    return t == ParadoxType::Memo || t == ParadoxType::Blob || t == ParadoxType::FormattedMemo ||
           t == ParadoxType::Ole || t == ParadoxType::Graphic;
}

bool isText(ParadoxType t) {
    return t == ParadoxType::Memo || t == ParadoxType::FormattedMemo;
}

// Undoes an encoding whose bytes sort in numeric order: non-negative values have the sign bit
// flipped, negative ones have all bits inverted. So 1.0 is stored as BF F0 and six zero bytes, and
// -1.0 as 40 0F followed by six FF bytes. putNumber is the reverse.
double number(const char* p) {
    char b[8];
    std::memcpy(b, p, 8);
    if (quint8(b[0]) & 0x80) {
        b[0] = char(quint8(b[0]) ^ 0x80);
    } else {
        for (char& c : b)
            c = char(~quint8(c));
    }
    const quint64 bits = be(b, 8);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// The top bit of the first byte is set for positive values; in negative ones each digit is stored
// as its complement to 15, so a nibble of 0xC means 3. With 2 decimals the scale grows at nibbles
// 32 and 33 to 100, and digits ending in 1234 give 12.34. A nibble above 9 counts as 9.
double bcd(const char* p, int decimals) {
    const bool negative = !(quint8(p[0]) & 0x80);
    // 34 nibbles: the first two hold the sign and the size, then the digits,
    // the last `decimals` of them after the point.
    long double value = 0;
    long double scale = 1;
    for (int i = 2; i < 34; ++i) {
        int nibble = (i % 2) ? (quint8(p[i / 2]) & 0x0F) : (quint8(p[i / 2]) >> 4);
        if (negative)
            nibble = 0x0F - nibble;
        if (nibble > 9)
            nibble = 9;
        value = value * 10 + nibble;
        if (i >= 34 - decimals)
            scale *= 10;
    }
    const double d = double(value / scale);
    return negative ? -d : d;
}

class Parser {
public:
    // Both byte arrays are kept by reference, so the caller's must outlive the parser.
    Parser(const QByteArray& bytes, const QString& name, const QByteArray& blobs, const QString& blobName)
        : m_bytes(bytes), m_name(name), m_blobs(blobs), m_blobName(blobName) {}

    // Checks each size before reading by it, in the order header, field descriptions, names,
    // blocks. With headerOnly it stops after the names, so Records stays empty and file types
    // without data blocks are accepted too.
    ParadoxTable parse(bool headerOnly) {
        ParadoxTable t;
        const char* d = m_bytes.constData();
        const qsizetype size = m_bytes.size();
        // Covers the fixed header bytes read before the header size itself has been checked.
        if (size < 0x58)
            damaged(m_name, QStringLiteral("заголовок короче 88 байт"));
        m_recordSize = le16(d);
        m_headerSize = le16(d + 2);
        t.FileType = quint8(d[4]);
        const int maxTable = quint8(d[5]);
        const quint32 numRecords = le32(d + 6);
        const int fileBlocks = le16(d + 0x0C);
        const int firstBlock = le16(d + 0x0E);
        const int numFields = le16(d + 0x21);
        t.Version = quint8(d[0x39]);
        if (t.FileType > 8)
            damaged(m_name, QStringLiteral("неизвестный тип файла %1").arg(t.FileType));
        if (m_headerSize < 0x58 || m_headerSize > size)
            damaged(m_name, QStringLiteral("размер заголовка %1 не совпадает с файлом").arg(m_headerSize));
        if (numFields < 1 || numFields > 1024)
            damaged(m_name, QStringLiteral("число полей %1").arg(numFields));
        // Among these file types, version 5 and later have a longer fixed header, so the field
        // descriptions start at 0x78 instead of 0x58.
        const bool dataFile = t.FileType == 0 || t.FileType == 2 || t.FileType == 5 || t.FileType == 8;
        const int fieldInfo = (t.Version >= 5 && dataFile) ? 0x78 : 0x58;
        // The field descriptions (and before them the code page of a
        // version 5 table) must lie inside the header.
        if (fieldInfo + qsizetype(numFields) * 2 > m_headerSize)
            damaged(m_name, QStringLiteral("описание полей выходит за заголовок"));
        if (t.Version >= 5 && dataFile) {
            // Lies inside the buffer, because the check above has already required a header longer
            // than 0x78 bytes. A page other than 866 is read as 1251.
            const int page = le16(d + 0x6A);
            t.CodePage = page == 866 ? 866 : 1251;
        }
        int pos = fieldInfo;
        // Captures pos by reference, so each call checks n bytes from the position reached by
        // then.
        auto need = [&](qsizetype n, const QString& what) {
            if (pos + n > m_headerSize)
                damaged(m_name, QStringLiteral("%1 выходит за заголовок").arg(what));
        };
        int total = 0;
        for (int i = 0; i < numFields; ++i) {
            const quint8 type = quint8(d[pos + 2 * i]);
            const int fsize = quint8(d[pos + 2 * i + 1]);
            if (!knownType(type))
                damaged(m_name, QStringLiteral("поле %1 неизвестного типа 0x%2")
                                    .arg(i + 1)
                                    .arg(type, 2, 16, QLatin1Char('0')));
            ParadoxField f;
            f.Type = ParadoxType(type);
            f.Size = fsize;
            // The size byte of a BCD field holds its decimals, while the value takes 17 bytes
            // whatever their number. With 32 digits stored, no more than 32 can be decimals.
            if (f.Type == ParadoxType::Bcd) {
                f.Decimals = fsize;
                f.Size = 17;
                if (fsize > 32)
                    damaged(m_name, QStringLiteral("поле %1: %2 знаков после запятой").arg(i + 1).arg(fsize));
            }
            const int fixed = fixedSize(f.Type);
            // A blob field needs at least 10 bytes, because its last 10 hold the offset and length
            // of the value.
            if ((fixed && f.Size != fixed) || (isBlob(f.Type) && f.Size < 10) || f.Size < 1)
                damaged(m_name, QStringLiteral("поле %1 размером %2").arg(i + 1).arg(f.Size));
            total += f.Size;
            t.Fields.append(f);
        }
        // record steps through a record by these sizes, so a sum that differs would misplace
        // values or run past the record.
        if (total != m_recordSize)
            damaged(m_name,
                    QStringLiteral("длина записи %1 не равна сумме полей %2").arg(m_recordSize).arg(total));
        pos += numFields * 2;
        // The table-name pointer and one pointer per field name, then the
        // table name in a fixed slot, then the field names.
        need(4 + qsizetype(numFields) * 4, QStringLiteral("указатели имён"));
        pos += 4 + numFields * 4;
        // With version 0x0C and 3 fields, the descriptions end at 126, the pointers at 142 and the
        // table name slot at 403, where the first field name starts.
        const int nameSlot = t.Version >= 0x0C ? 261 : 79;
        need(nameSlot, QStringLiteral("имя таблицы"));
        t.TableName = text(QByteArray(d + pos, qstrnlen(d + pos, nameSlot)), t.CodePage);
        pos += nameSlot;
        for (int i = 0; i < numFields; ++i) {
            const char* start = d + pos;
            const qsizetype left = m_headerSize - pos;
            const qsizetype len = qstrnlen(start, size_t(left));
            // The search for the closing zero stops at the header's end; reaching it means the
            // name is not terminated. This also catches a header that ends before the last name.
            if (len >= left)
                damaged(m_name, QStringLiteral("имя поля %1 выходит за заголовок").arg(i + 1));
            t.Fields[i].Name = text(QByteArray(start, len), t.CodePage);
            pos += int(len) + 1;
        }
        if (headerOnly)
            return t;
        if (t.FileType != 0 && t.FileType != 2)
            damaged(m_name, QStringLiteral("это не таблица данных"));

        static const int sizes[] = {1, 2, 3, 4, 8, 16, 32};
        if (std::find(std::begin(sizes), std::end(sizes), maxTable) == std::end(sizes))
            damaged(m_name, QStringLiteral("размер блока %1 КБ").arg(maxTable));
        const qsizetype blockSize = qsizetype(maxTable) * 1024;
        // Each block begins with 6 bytes of its own: the next block, the previous block and the
        // length of the data.
        if (m_recordSize < 1 || m_recordSize > blockSize - 6)
            damaged(m_name, QStringLiteral("длина записи %1").arg(m_recordSize));
        const qsizetype blocksInFile = (size - m_headerSize) / blockSize;
        // Bounds the count before memory is reserved for it. With 2048-byte blocks and 100-byte
        // records a block holds 2042 / 100 = 20, so 3 blocks allow at most 60 records.
        if (numRecords > quint32(blocksInFile * ((blockSize - 6) / m_recordSize)))
            damaged(m_name, QStringLiteral("%1 записей не помещаются в файл").arg(numRecords));
        t.Records.reserve(qsizetype(numRecords));
        // Marks visited blocks by their number, counted from 1, so that a chain leading back to
        // itself ends in an error and not in an endless loop.
        std::vector<bool> seen(size_t(std::max<qsizetype>(blocksInFile, fileBlocks)) + 2, false);
        // An empty table has no chain to follow, whatever first block its header names.
        int block = numRecords ? firstBlock : 0;
        int prev = 0;
        while (block) {
            if (block < 1 || block > blocksInFile)
                damaged(m_name,
                        QStringLiteral("блок %1 за концом файла (после блока %2)").arg(block).arg(prev));
            if (seen[size_t(block)])
                damaged(m_name, QStringLiteral("цепочка блоков зациклена на блоке %1").arg(block));
            seen[size_t(block)] = true;
            const char* b = d + m_headerSize + qsizetype(block - 1) * blockSize;
            const int next = le16(b);
            // A signed distance from the first record to the last, not a length. With 100-byte
            // records, 1900 means 20 records, 0 means one and -100 means none.
            const int added = qint16(le16(b + 4));
            if (added < -m_recordSize || added % m_recordSize)
                damaged(m_name, QStringLiteral("блок %1: неверная длина данных %2").arg(block).arg(added));
            const int count = added / m_recordSize + 1;
            if (6 + qsizetype(count) * m_recordSize > blockSize)
                damaged(m_name, QStringLiteral("блок %1: %2 записей не помещаются").arg(block).arg(count));
            // Checked before the block's records are added, so the list cannot grow past the
            // header's count.
            if (quint32(t.Records.size()) + quint32(count) > numRecords)
                damaged(m_name, QStringLiteral("блок %1: записей больше, чем в заголовке (%2)")
                                    .arg(block)
                                    .arg(numRecords));
            for (int r = 0; r < count; ++r)
                t.Records.append(record(t, b + 6 + qsizetype(r) * m_recordSize, block));
            prev = block;
            block = next;
        }
        if (quint32(t.Records.size()) != numRecords)
            damaged(
                m_name,
                QStringLiteral("в блоках %1 записей, в заголовке %2").arg(t.Records.size()).arg(numRecords));
        return t;
    }

private:
    static QString text(const QByteArray& bytes, int codePage) {
        return CodePage::toUnicode(bytes, codePage == 866 ? CodePage::Page::Cp866 : CodePage::Page::Cp1251);
    }

    // The values are in field order, one for each field, with an invalid QVariant for Null.
    QVariantList record(const ParadoxTable& t, const char* p, int block) {
        QVariantList values;
        values.reserve(t.Fields.size());
        for (const ParadoxField& f : t.Fields) {
            values.append(value(t, f, p, block));
            p += f.Size;
        }
        return values;
    }

    QVariant value(const ParadoxTable& t, const ParadoxField& f, const char* p, int block) {
        if (f.Type == ParadoxType::Alpha) {
            // Shorter texts are padded with zero bytes. An empty text cannot be told from Null and
            // is returned as Null.
            const qsizetype len = qstrnlen(p, size_t(f.Size));
            return len ? QVariant(text(QByteArray(p, len), t.CodePage)) : QVariant();
        }
        // Holds for the remaining types, raw bytes included. A stored number 0 has its top bit set
        // and so is not taken for Null.
        if (allZero(p, f.Size))
            return QVariant();
        switch (f.Type) {
        case ParadoxType::Short:
            // Flipping the top bit restores the sign: 0x8005 gives 5 and 0x7FFF gives -1. The
            // four-byte types below work the same way.
            return int(qint16(quint16(be(p, 2)) ^ 0x8000));
        case ParadoxType::Long:
        case ParadoxType::AutoIncrement:
            return int(qint32(quint32(be(p, 4)) ^ 0x80000000u));
        case ParadoxType::Date: {
            const qint32 days = qint32(quint32(be(p, 4)) ^ 0x80000000u);
            // Day 1 becomes Julian day 1721426, which is 1 January of year 1.
            return QDate::fromJulianDay(days + kJulianOffset);
        }
        case ParadoxType::Time: {
            const qint32 ms = qint32(quint32(be(p, 4)) ^ 0x80000000u);
            // A time of day must be less than the 86400000 milliseconds of a day; other values are
            // returned as Null.
            if (ms < 0 || ms >= 86400000)
                return QVariant();
            return QTime::fromMSecsSinceStartOfDay(ms);
        }
        case ParadoxType::Timestamp: {
            const double ms = number(p);
            // Written as a negated range so that a NaN, for which comparisons are false, is
            // refused as well. The upper bound keeps the conversion to qint64 within range.
            if (!(ms >= 0 && ms < 4e14))
                return QVariant();
            const qint64 whole = qint64(ms);
            // The value counts milliseconds in the same day numbering as dates: 90000000 is day 1
            // at 01:00.
            const qint64 days = whole / 86400000;
            return QDateTime(QDate::fromJulianDay(days + kJulianOffset),
                             QTime::fromMSecsSinceStartOfDay(int(whole % 86400000)));
        }
        case ParadoxType::Currency:
        case ParadoxType::Number:
            return number(p);
        case ParadoxType::Logical:
            // The top bit only marks the value as present: 0x80 is false and 0x81 is true.
            return (quint8(p[0]) & 0x7F) != 0;
        case ParadoxType::Bcd:
            return bcd(p, f.Decimals);
        case ParadoxType::Bytes:
            return QByteArray(p, f.Size);
        default:
            return blob(t, f, p, block);
        }
    }

    // Blames the .MB file when one was found, else the table itself, and names the table's block
    // in either case.
    [[noreturn]] void badBlob(int block, const QString& why) {
        damaged(m_blobName.isEmpty() ? m_name : m_blobName,
                QStringLiteral("%1 (запись в блоке %2 файла %3)").arg(why).arg(block).arg(m_name));
    }

    // The field starts with a leader holding the first bytes of the value, then come the offset
    // and the length, 4 bytes each, and 2 bytes not read here. A value that fits in the leader
    // needs no .MB file: in a 20-byte field that means up to 10 bytes.
    QVariant blob(const ParadoxTable& t, const ParadoxField& f, const char* p, int block) {
        const int leader = f.Size - 10;
        const quint32 offset = le32(p + leader);
        const quint32 length = le32(p + leader + 4);
        QByteArray bytes;
        if (length <= quint32(leader)) {
            bytes = QByteArray(p, length);
        } else {
            // One number holds two: 0x3005 is entry 5 of the block at 0x3000. The low byte 0xFF
            // marks a block with a single value.
            const qint64 start = qint64(offset & 0xFFFFFF00u);
            const int index = int(offset & 0xFF);
            const char* mb = m_blobs.constData();
            const qint64 mbSize = m_blobs.size();
            if (m_blobs.isEmpty())
                badBlob(block, QStringLiteral("нет файла .MB для значения поля \"%1\"").arg(f.Name));
            // Makes the type byte and the first 12 bytes of the block readable, which covers the
            // length at +3 read for a single value.
            if (start < kMbBlock || start + 12 > mbSize)
                badBlob(block, QStringLiteral("смещение %1 за концом файла .MB").arg(start));
            const quint8 type = quint8(mb[start]);
            qint64 data = 0;
            if (index == 0xFF) {
                if (type != 2)
                    badBlob(block, QStringLiteral("блок .MB по смещению %1 не одиночный").arg(start));
                if (le32(mb + start + 3) != length)
                    badBlob(block, QStringLiteral("длина значения по смещению %1 не совпадает").arg(start));
                data = start + 9;
            } else {
                // A shared block has 12 bytes of its own, then 64 entries of 5 bytes, so its
                // values cannot start before byte 332.
                if (type != 3 || index > 63 || start + 12 + 64 * 5 > mbSize)
                    badBlob(block,
                            QStringLiteral("блок .MB по смещению %1 без значения %2").arg(start).arg(index));
                const char* entry = mb + start + 12 + 5 * index;
                const int div16 = quint8(entry[1]);
                const int mod16 = quint8(entry[4]);
                // The length is kept in 16-byte units and a remainder, the units counted from 1: 4
                // and 2 give 3 * 16 + 2 = 50. It must agree with the length in the record.
                if (div16 < 1 || quint32((div16 - 1) * 16 + mod16) != length)
                    badBlob(block, QStringLiteral("длина значения %1 по смещению %2 не совпадает")
                                       .arg(index)
                                       .arg(start));
                // The position is also in 16-byte units from the block's start; 21, giving byte
                // 336, is the lowest that clears the entries.
                data = start + qint64(quint8(entry[0])) * 16;
                if (data < start + 12 + 64 * 5 || data + length > start + kMbBlock)
                    badBlob(
                        block,
                        QStringLiteral("значение %1 выходит за блок по смещению %2").arg(index).arg(start));
            }
            // Needed for both kinds of block: a single value may be longer than 4096 bytes, and a
            // shared block may be cut off by the file's end.
            if (data + qint64(length) > mbSize)
                badBlob(block, QStringLiteral("значение по смещению %1 длиной %2 за концом файла .MB")
                                   .arg(start)
                                   .arg(length));
            bytes = QByteArray(mb + data, qsizetype(length));
        }
        // Memo types are decoded in the table's code page; the other blob types are returned as
        // raw bytes.
        if (isText(f.Type))
            return text(bytes, t.CodePage);
        return bytes;
    }

    const QByteArray& m_bytes;
    QString m_name;
    const QByteArray& m_blobs;
    QString m_blobName;
    int m_recordSize = 0;
    int m_headerSize = 0;
};

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

} // namespace

// Among names that differ only in case the first field wins.
int ParadoxTable::FieldIndex(const QString& name) const {
    for (qsizetype i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

ParadoxTable ParadoxTable::Parse(const QByteArray& bytes, const QString& name, const QByteArray& blobs,
                                 const QString& blobName, bool headerOnly) {
    return Parser(bytes, name, blobs, blobName).parse(headerOnly);
}

// Loads the whole file, though only the header is parsed, so the header size can be checked
// against the file's real size.
ParadoxTable ParadoxTable::ReadHeader(const QString& path) {
    return Parse(readFile(path), path, QByteArray(), QString(), true);
}

// Parses twice: once for the fields, then with the .MB bytes if a blob field calls for them. A
// missing .MB file is no error by itself; the parse fails only at a value that does not fit in its
// record.
ParadoxTable ParadoxTable::Read(const QString& path) {
    const QByteArray bytes = readFile(path);
    const ParadoxTable header = Parse(bytes, path, QByteArray(), QString(), true);
    QByteArray blobs;
    QString blobName;
    for (const ParadoxField& f : header.Fields) {
        if (isBlob(f.Type)) {
            const QFileInfo info(path);
            // completeBaseName drops just the last suffix, so "a.b.db" looks for "a.b.MB".
            blobName =
                FindFileIgnoringCase(info.absolutePath(), info.completeBaseName() + QStringLiteral(".MB"));
            if (!blobName.isEmpty())
                blobs = readFile(blobName);
            break;
        }
    }
    return Parse(bytes, path, blobs, blobName);
}

// Tries the exact name first, so it wins over names differing in case. Returns an empty text when
// nothing matches.
QString FindFileIgnoringCase(const QString& folder, const QString& name) {
    const QDir dir(folder);
    if (dir.exists(name))
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return QString();
}

// ---- Writing ----

namespace {
// The writer's header has this fixed size, and the data blocks follow it directly; block n starts
// at 2048 + (n - 1) * block size.
constexpr int kHeaderSize = 0x800;

void putLe16(char* p, quint32 v) {
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
}
void putLe32(char* p, quint32 v) {
    putLe16(p, v & 0xFFFF);
    putLe16(p + 2, v >> 16);
}
// Fills from the last byte backwards, the counterpart of be.
void putBe(char* p, quint64 v, int n) {
    for (int i = n - 1; i >= 0; --i) {
        p[i] = char(v & 0xFF);
        v >>= 8;
    }
}
void putNumber(char* p, double d) {
    if (d == 0)
        d = 0.0; // a negative zero would read as Null
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    putBe(p, bits, 8);
    // Tests the value and not its sign bit, which is why a negative zero has to be replaced first.
    if (d >= 0) {
        p[0] = char(quint8(p[0]) ^ 0x80);
    } else {
        for (int i = 0; i < 8; ++i)
            p[i] = char(~quint8(p[i]));
    }
}
// Must list just the types that append converts: its switch leaves others as zero bytes, which
// would read back as Null.
bool writable(ParadoxType t) {
    switch (t) {
    case ParadoxType::Alpha:
    case ParadoxType::Date:
    case ParadoxType::Short:
    case ParadoxType::Long:
    case ParadoxType::AutoIncrement:
    case ParadoxType::Number:
    case ParadoxType::Currency:
    case ParadoxType::Logical:
    case ParadoxType::Time:
    case ParadoxType::Timestamp:
        return true;
    default:
        return false;
    }
}
} // namespace

// Makes its checks and builds the header in memory before opening the file, so a refused table
// does not truncate a file already there. The record and block counts remain zero until finish.
ParadoxWriter::ParadoxWriter(const QString& path, const QString& tableName, const QList<ParadoxField>& fields,
                             int codePage)
    : m_file(new QFile(path)), m_path(path), m_fields(fields), m_codePage(codePage == 866 ? 866 : 1251) {
    const CodePage::Page page = m_codePage == 866 ? CodePage::Page::Cp866 : CodePage::Page::Cp1251;
    if (m_fields.isEmpty() || m_fields.size() > 255)
        failed(QStringLiteral("число полей %1").arg(m_fields.size()));
    for (ParadoxField& f : m_fields) {
        if (!writable(f.Type))
            failed(QStringLiteral("поле %1 этого типа не записывается").arg(f.Name));
        // Replaces the size given by the caller; only text fields keep theirs.
        const int fixed = fixedSize(f.Type);
        if (fixed)
            f.Size = fixed;
        if (f.Size < 1 || f.Size > 255)
            failed(QStringLiteral("поле %1 размером %2").arg(f.Name).arg(f.Size));
        if (f.Name.isEmpty() || f.Name.size() > 25)
            failed(QStringLiteral("имя поля \"%1\"").arg(f.Name));
        m_recordSize += f.Size;
    }
    // Blocks of at least five records where they fit: the block numbers are
    // 16 bits, so small blocks of wide records would soon run out.
    for (int kb : {2, 4, 8, 16, 32}) {
        m_blockSize = kb * 1024;
        if ((m_blockSize - 6) / m_recordSize >= 5)
            break;
    }
    m_perBlock = (m_blockSize - 6) / m_recordSize;
    if (m_perBlock < 1)
        failed(QStringLiteral("длина записи %1").arg(m_recordSize));

    QByteArray h(kHeaderSize, '\0');
    char* d = h.data();
    putLe16(d, quint32(m_recordSize));
    putLe16(d + 2, kHeaderSize);
    d[4] = 2; // a table without a primary index
    d[5] = char(m_blockSize / 1024);
    putLe16(d + 0x21, quint32(m_fields.size()));
    d[0x26] = char(0xFF);
    d[0x28] = char(0xFF);
    d[0x29] = 0x62; // sort order
    d[0x2D] = 2;
    d[0x2E] = 1;
    d[0x39] = 0x0C; // Paradox 7
    d[0x3E] = 0x1F;
    d[0x3F] = 0x0F;
    d[0x56] = 0x20;
    putLe16(d + 0x58, 0x010C);
    putLe16(d + 0x5A, 0x010C);
    putLe16(d + 0x64, quint32(m_fields.size() + 1));
    putLe16(d + 0x6A, quint32(m_codePage));
    int pos = 0x78;
    for (const ParadoxField& f : std::as_const(m_fields)) {
        d[pos++] = char(f.Type);
        d[pos++] = char(f.Size);
    }
    // The table-name and field-name pointers are the reader's own.
    pos += 4 + int(m_fields.size()) * 4;
    // At 260 bytes at least one zero remains in the 261-byte slot to end the name. Even with 255
    // fields the slot ends at 1915, inside the header, so it needs no check.
    const QByteArray name = CodePage::fromUnicode(tableName, page).left(260);
    std::memcpy(d + pos, name.constData(), size_t(name.size()));
    pos += 261;
    QByteArray names;
    for (const ParadoxField& f : std::as_const(m_fields))
        names += CodePage::fromUnicode(f.Name, page) + '\0';
    // After the zero-terminated names come the field numbers from 1, two bytes each; Parser stops
    // before them.
    for (int i = 0; i < m_fields.size(); ++i) {
        char n[2];
        putLe16(n, quint32(i + 1));
        names += QByteArray(n, 2);
    }
    names += QByteArrayLiteral("ANSIINTL") + '\0';
    // Has to precede the copy, because long field names can exceed the room left in the header.
    if (pos + names.size() > kHeaderSize)
        failed(QStringLiteral("имена полей не помещаются в заголовок"));
    std::memcpy(d + pos, names.constData(), size_t(names.size()));

    // Reading is needed as well, because finish reads back the start of the header before changing
    // it.
    if (!m_file->open(QIODevice::ReadWrite | QIODevice::Truncate))
        failed(m_file->errorString());
    if (m_file->write(h) != h.size())
        failed(m_file->errorString());
    m_block = QByteArray(m_blockSize, '\0');
}

// Does not finish the table: without a call to finish, records still in the buffer are not written
// and the header says the table is empty.
ParadoxWriter::~ParadoxWriter() {
    delete m_file;
}

void ParadoxWriter::failed(const QString& why) const {
    throw VlmError(QStringLiteral("Не удалось записать таблицу Paradox %1: %2").arg(m_path, why));
}

// Takes the values in field order. Missing ones become Null and surplus ones are ignored. The
// record goes into the block buffer and reaches the file when the block is full or finish is
// called.
void ParadoxWriter::append(const QVariantList& values) {
    if (m_finished)
        failed(QStringLiteral("таблица уже закрыта"));
    // Refuses a record that would open block 65536, which the 16-bit block links cannot name; a
    // partly filled last block may still be completed.
    if (m_blocks >= 0xFFFF && m_inBlock == 0)
        failed(QStringLiteral("слишком много записей (%1)").arg(m_records));
    const CodePage::Page page = m_codePage == 866 ? CodePage::Page::Cp866 : CodePage::Page::Cp1251;
    char* p = m_block.data() + 6 + qsizetype(m_inBlock) * m_recordSize;
    // The buffer is reused from block to block, so the old record must be cleared; fields left
    // untouched below then read as Null.
    std::memset(p, 0, size_t(m_recordSize));
    for (int i = 0; i < m_fields.size(); ++i) {
        const ParadoxField& f = m_fields[i];
        const QVariant v = values.value(i);
        if (!v.isValid() || v.isNull()) {
            p += f.Size;
            continue;
        }
        switch (f.Type) {
        case ParadoxType::Alpha: {
            // Cuts after the conversion, so the limit counts bytes in the table's code page.
            const QByteArray bytes = CodePage::fromUnicode(v.toString(), page).left(f.Size);
            std::memcpy(p, bytes.constData(), size_t(bytes.size()));
            break;
        }
        case ParadoxType::Short:
            putBe(p, quint16(qint16(v.toInt())) ^ 0x8000u, 2);
            break;
        case ParadoxType::Long:
        case ParadoxType::AutoIncrement:
            putBe(p, quint32(qint32(v.toLongLong())) ^ 0x80000000u, 4);
            break;
        case ParadoxType::Date: {
            const QDate date = v.toDate();
            // An invalid date leaves the zero bytes and so is stored as Null; times and timestamps
            // below do the same.
            if (date.isValid())
                putBe(p, quint32(qint32(date.toJulianDay() - kJulianOffset)) ^ 0x80000000u, 4);
            break;
        }
        case ParadoxType::Time: {
            const QTime time = v.toTime();
            if (time.isValid())
                putBe(p, quint32(time.msecsSinceStartOfDay()) ^ 0x80000000u, 4);
            break;
        }
        case ParadoxType::Timestamp: {
            const QDateTime at = v.toDateTime();
            // Stores the date and clock time as they stand, with no conversion between time zones.
            if (at.isValid())
                putNumber(p, double((at.date().toJulianDay() - kJulianOffset) * 86400000 +
                                    at.time().msecsSinceStartOfDay()));
            break;
        }
        case ParadoxType::Number:
        case ParadoxType::Currency:
            putNumber(p, v.toDouble());
            break;
        case ParadoxType::Logical:
            // The top bit sets false (0x80) apart from Null (0).
            p[0] = char(0x80 | (v.toBool() ? 1 : 0));
            break;
        default:
            break;
        }
        p += f.Size;
    }
    ++m_records;
    if (++m_inBlock == m_perBlock)
        flushBlock();
}

// Writes the buffer as the next block and links it to the one before. The file position must be at
// the end of the blocks written so far, where the constructor and the previous flush leave it.
void ParadoxWriter::flushBlock() {
    if (m_inBlock == 0)
        return;
    // Raised first, so that m_blocks is this block's own number, counted from 1; the first block
    // then names 0 as its previous one.
    ++m_blocks;
    char* b = m_block.data();
    putLe16(b, 0); // the next block, set when it comes
    putLe16(b + 2, quint32(m_blocks - 1));
    // The distance to the last record, as Parser expects: 20 records of 100 bytes give 1900.
    putLe16(b + 4, quint32((m_inBlock - 1) * m_recordSize));
    // Clears what an earlier, fuller block left behind the last record.
    std::memset(b + 6 + qsizetype(m_inBlock) * m_recordSize, 0,
                size_t(m_blockSize - 6 - m_inBlock * m_recordSize));
    if (m_blocks > 1) {
        // Links the block before to this one.
        char next[2];
        // For block 3 of 2048 bytes the link goes to 4096, the start of block 2, and the position
        // then moves to 6144. Without that second seek the block would overwrite the one before.
        putLe16(next, quint32(m_blocks));
        if (!m_file->seek(kHeaderSize + qint64(m_blocks - 2) * m_blockSize) || m_file->write(next, 2) != 2 ||
            !m_file->seek(kHeaderSize + qint64(m_blocks - 1) * m_blockSize))
            failed(m_file->errorString());
    }
    if (m_file->write(m_block) != m_block.size())
        failed(m_file->errorString());
    m_inBlock = 0;
}

// May be called again without effect once it has succeeded. The partly filled block is written
// first, so that the counts include it.
void ParadoxWriter::finish() {
    if (m_finished)
        return;
    flushBlock();
    char h[0x40];
    // Reads back the header's first 64 bytes so that the values set by the constructor survive
    // when the counts are written among them.
    if (!m_file->seek(0) || m_file->read(h, sizeof h) != qint64(sizeof h))
        failed(m_file->errorString());
    const quint32 blocks = quint32(m_blocks);
    putLe32(h + 6, m_records);
    putLe16(h + 0x0A, blocks);
    putLe16(h + 0x0C, blocks);
    // An empty table has no first block, which is stored as 0.
    putLe16(h + 0x0E, blocks ? 1 : 0);
    putLe16(h + 0x10, blocks);
    putLe16(h + 0x3A, blocks);
    if (!m_file->seek(0) || m_file->write(h, sizeof h) != qint64(sizeof h) || !m_file->flush())
        failed(m_file->errorString());
    m_file->close();
    m_finished = true;
}
