#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

class QFile;

// A Paradox table (".DB", with its memos and BLOBs in the ".MB" beside it),
// read whole and read-only. Values come as QVariant: a Null value is an
// invalid QVariant; alpha and memo fields are QString (in the table's code
// page: 866 when its header names 866, else Windows-1251), date QDate, short,
// long and auto-increment int, number, currency and BCD double, logical
// bool, time QTime, timestamp QDateTime, BLOB, bytes, graphic and OLE fields
// QByteArray. Every count, offset and block link is checked against the
// file; a damaged table throws VlmError naming the file and the block.
enum class ParadoxType : quint8 {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Number = 0x06,
    Logical = 0x09,
    Memo = 0x0C,
    Blob = 0x0D,
    FormattedMemo = 0x0E,
    Ole = 0x0F,
    Graphic = 0x10,
    Time = 0x14,
    Timestamp = 0x15,
    AutoIncrement = 0x16,
    Bcd = 0x17,
    Bytes = 0x18,
};

struct ParadoxField {
    QString Name;
    ParadoxType Type = ParadoxType::Alpha;
    int Size = 0;     // bytes in the record
    int Decimals = 0; // BCD only
};

struct ParadoxTable {
    QString TableName; // as the header gives it (an index file's index name)
    int FileType = 0;  // 0 and 2 data tables, 1 and 3 to 8 index files
    int Version = 0;   // the header's file version byte
    int CodePage = 1251;
    QList<ParadoxField> Fields;
    QList<QVariantList> Records;

    // The field's position, names compared without regard to case; -1 when none.
    int FieldIndex(const QString& name) const;

    // Reads the table and, when it has memo or BLOB fields, the ".MB" file
    // of the same name beside it (letter case ignored). Throws VlmError
    // naming the file when it cannot be read or is damaged.
    static ParadoxTable Read(const QString& path);
    // The header and the field list only (also of index files).
    static ParadoxTable ReadHeader(const QString& path);
    // The same over bytes; names are used in messages. blobs may be empty
    // when the table has no memo or BLOB values outside its records.
    static ParadoxTable Parse(const QByteArray& bytes, const QString& name,
                              const QByteArray& blobs = QByteArray(), const QString& blobName = QString(),
                              bool headerOnly = false);
};

// Writes a data table without a primary index (".DB", Paradox 7 header,
// the given code page), record by record, so that a large table never sits
// in memory. Field types: alpha (Size bytes), date, short, long,
// auto-increment, number, currency, logical, time and timestamp; values as
// ParadoxTable::Read gives them (an invalid QVariant is Null; a text longer
// than its field is cut to the field). The file is complete only after
// finish(); a writer destroyed before leaves a file without its records
// counted, which the caller removes. Errors throw VlmError naming the file.
class ParadoxWriter {
public:
    ParadoxWriter(const QString& path, const QString& tableName, const QList<ParadoxField>& fields,
                  int codePage = 1251);
    ~ParadoxWriter();
    ParadoxWriter(const ParadoxWriter&) = delete;
    ParadoxWriter& operator=(const ParadoxWriter&) = delete;

    void append(const QVariantList& values);
    void finish();
    int recordSize() const { return m_recordSize; }
    int blockSize() const { return m_blockSize; }

private:
    void flushBlock();
    [[noreturn]] void failed(const QString& why) const;

    QFile* m_file;
    QString m_path;
    QList<ParadoxField> m_fields;
    int m_codePage;
    int m_recordSize = 0, m_blockSize = 0, m_perBlock = 0;
    QByteArray m_block;
    int m_inBlock = 0, m_blocks = 0;
    quint32 m_records = 0;
    bool m_finished = false;
};

// The file of this name in the folder, its letter case ignored; empty when
// there is none.
QString FindFileIgnoringCase(const QString& folder, const QString& name);
