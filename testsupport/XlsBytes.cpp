/*
 * Builds a small .xls workbook wholly in memory, from the bytes of a single number up to a
 * complete file. Small helpers append little-endian integers to a byte array, and record() frames
 * such bytes as one BIFF record. The cell functions return finished records, which the caller
 * joins and hands to workbookStream(); that puts the workbook globals before them and the sheet's
 * own records around them. compoundFile() then cuts the stream into sectors and adds the header,
 * allocation table and directory that lead to it. workbook() runs these last two steps in turn.
 */
#include "testsupport/XlsBytes.h"

#include <QtEndian>

#include <cstring>

namespace XlsBytes {
namespace {
void u8(QByteArray& out, quint8 v) {
    out.append(char(v));
}
void u16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void u32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
void utf16(QByteArray& out, const QString& text) {
    for (QChar c : text)
        u16(out, c.unicode());
}
QByteArray cellHead(quint16 row, quint16 column) {
    QByteArray d;
    u16(d, row);
    u16(d, column);
    u16(d, 15); // the default cell format
    return d;
}
QByteArray bof(quint16 kind) {
    QByteArray d;
    u16(d, 0x0600); // BIFF8
    u16(d, kind);
    u16(d, 0x0DBB);
    u16(d, 0x07CC);
    u32(d, 0);
    u32(d, 0x06);
    return record(0x0809, d);
}
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr int kSector = 512;
} // namespace

// The length field has 16 bits, so data must stay below 65536 bytes.
QByteArray record(quint16 type, const QByteArray& data) {
    QByteArray out;
    u16(out, type);
    u16(out, quint16(data.size()));
    return out + data;
}

QByteArray number(quint16 row, quint16 column, double value) {
    QByteArray d = cellHead(row, column);
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char b[8];
    qToLittleEndian(bits, b);
    d.append(b, 8);
    return record(0x0203, d);
}

// Only the character count is taken from declared; record() still takes the record length from the
// real bytes. With text "ab" and declared 100 the data is 6 + 2 + 1 + 4 = 13 bytes, so a reader
// can still find the next record.
QByteArray labelOverstated(quint16 row, quint16 column, const QString& text, quint16 declared) {
    QByteArray d = cellHead(row, column);
    u16(d, declared);
    u8(d, 0x01); // UTF-16
    utf16(d, text);
    return record(0x0204, d);
}

QByteArray label(quint16 row, quint16 column, const QString& text) {
    return labelOverstated(row, column, text, quint16(text.size()));
}

QByteArray workbookStream(const QString& sheetName, const QByteArray& cellRecords, quint32 rows,
                          quint16 columns) {
    QByteArray globals = bof(0x0005);
    QByteArray codePage;
    u16(codePage, 0x04B0); // UTF-16
    globals += record(0x0042, codePage);
    // Cells refer to format 15 (see cellHead), so sixteen format records, 0 to 15, must exist.
    for (int i = 0; i < 16; ++i)
        globals += record(0x00E0, QByteArray(20, '\0'));
    QByteArray sheetEntry;
    u32(sheetEntry, 0); // the sheet's offset, set below
    u8(sheetEntry, 0);
    u8(sheetEntry, 0);
    u8(sheetEntry, quint8(sheetName.size()));
    u8(sheetEntry, 0x01);
    utf16(sheetEntry, sheetName);
    // Taken before the append: the sheet offset is the first field of this record, 4 bytes past
    // its type and length.
    const qsizetype entryAt = globals.size() + 4;
    globals += record(0x0085, sheetEntry);
    // A short stream would go to the mini stream: pad it with a record
    // readers skip.
    const qsizetype sheetSize = 20 + 18 + cellRecords.size() + 4;
    // sheetSize adds the sheet's BOF (20), dimensions (18), cells and EOF (4); the other 4 is the
    // EOF of the globals. These figures must follow any change to the records written below.
    const qsizetype shortBy = 4096 - (globals.size() + 4 + sheetSize);
    if (shortBy > 0)
        globals += record(0x005C, QByteArray(qMax<qsizetype>(0, shortBy - 4) + 4, ' '));
    globals += record(0x000A, {});
    // The sheet starts right after the globals, so its offset is known only once padding and EOF
    // are in.
    qToLittleEndian(quint32(globals.size()), globals.data() + entryAt);

    QByteArray sheet = bof(0x0010);
    QByteArray dims;
    u32(dims, 0);
    u32(dims, rows);
    u16(dims, 0);
    u16(dims, columns);
    u16(dims, 0);
    sheet += record(0x0200, dims);
    sheet += cellRecords;
    sheet += record(0x000A, {});
    return globals + sheet;
}

QByteArray compoundFile(const QByteArray& stream) {
    const quint32 streamSectors = quint32((stream.size() + kSector - 1) / kSector);
    quint32 fatSectors = 1;
    // Each FAT sector holds 128 entries and must also cover itself and the directory. 126 stream
    // sectors need 1 + 1 + 126 = 128 entries and fit in one; 127 need a second.
    while (fatSectors * (kSector / 4) < fatSectors + 1 + streamSectors)
        ++fatSectors;
    // The header has room for 109 FAT sector numbers and no DIFAT sectors are written, which
    // limits the stream to 13842 sectors, about 7 MB.
    Q_ASSERT(fatSectors <= 109);
    const quint32 dirSector = fatSectors;
    const quint32 firstStream = fatSectors + 1;

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    u16(header, 0x003E);
    u16(header, 0x0003);
    u16(header, 0xFFFE);
    u16(header, 9); // 512-byte sectors
    u16(header, 6);
    header.append(QByteArray(6, '\0'));
    u32(header, 0); // directory sectors (version 3)
    u32(header, fatSectors);
    u32(header, dirSector);
    u32(header, 0);
    u32(header, 4096);
    u32(header, kEndOfChain); // no mini FAT
    u32(header, 0);
    u32(header, kEndOfChain); // no DIFAT sectors
    u32(header, 0);
    // 76 bytes precede this list and its 109 entries take 436, filling the 512-byte header
    // exactly.
    for (quint32 i = 0; i < 109; ++i)
        u32(header, i < fatSectors ? i : kFree);

    QByteArray fat;
    for (quint32 i = 0; i < fatSectors; ++i)
        u32(fat, kFatSector);
    u32(fat, kEndOfChain); // the directory
    // Each entry names the next sector of the stream. With one FAT sector and nine stream sectors,
    // entries 2 to 9 hold 3 to 10 and entry 10 ends the chain.
    for (quint32 i = 0; i < streamSectors; ++i)
        u32(fat, i + 1 < streamSectors ? firstStream + i + 1 : kEndOfChain);
    while (fat.size() < qsizetype(fatSectors) * kSector)
        u32(fat, kFree);

    // Makes one 128-byte directory entry; the stored name length counts bytes including the final
    // zero, so "Workbook" gives 18.
    auto entry = [](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        utf16(e, name);
        u16(e, 0);
        e.append(QByteArray(64 - e.size(), '\0'));
        u16(e, quint16((name.size() + 1) * 2));
        u8(e, type);
        u8(e, 1); // black
        u32(e, kFree);
        u32(e, kFree);
        u32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0')); // class, state, times
        u32(e, start);
        u32(e, size);
        u32(e, 0);
        return e;
    };
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    dir += entry(QStringLiteral("Workbook"), 2, kFree, firstStream, quint32(stream.size()));
    // Fills the sector with unused entries, whose sibling and child numbers (bytes 68 to 79) must
    // read as "none" rather than as entry 0.
    while (dir.size() < kSector) {
        QByteArray empty(128, '\0');
        std::memset(empty.data() + 68, 0xFF, 12);
        dir += empty;
    }

    QByteArray body = stream;
    body.append(QByteArray(qsizetype(streamSectors) * kSector - stream.size(), '\0'));
    return header + fat + dir + body;
}

QByteArray workbook(const QString& sheetName, const QByteArray& cellRecords, quint32 rows, quint16 columns) {
    return compoundFile(workbookStream(sheetName, cellRecords, rows, columns));
}

} // namespace XlsBytes
