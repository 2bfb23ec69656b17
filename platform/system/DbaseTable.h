#pragma once
#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

#include <optional>

// A dBASE III+ table, such as the one-record merge base that document
// templates read or the attribute table of a map layer. Every field is read
// as text: numbers (N, F) with "," before the fraction, dates (D) as
// "dd.MM.yyyy", logicals (L) as "True" or "False", blanks and overflows
// ("****") as empty texts; character (C) and other fields as they stand,
// trailing blanks cut. Texts are read in the code page that the ".cpg"
// beside the file names ("866", "1251", "UTF-8" and their variants), else
// the one its language driver (header byte 29: 0x26 and 0x65 for 866, 0xC9
// for 1251) names, else Windows-1251. Written tables are all character
// fields in code page 866, declared in the header (language driver 0x65)
// and in a ".cpg" holding "866".
struct DbaseField {
    QString Name;  // at most 10 characters
    int Width = 0; // 1 to 254
    char Type = 'C';
    int Decimals = 0;
};

enum class DbaseCodePage { Cp866, Cp1251, Utf8 };

// The code page a ".cpg" text names ("866", "CP1251", "UTF-8", ...); none
// for another text.
std::optional<DbaseCodePage> DbaseCodePageOfCpg(const QByteArray& text);
// The code page of a language driver byte; none for an unknown one.
std::optional<DbaseCodePage> DbaseCodePageOfDriver(quint8 driver);
// The ".cpg" beside a table, its name's letter case ignored; empty when none.
QString DbaseCpgFile(const QString& path);

struct DbaseTable {
    QList<DbaseField> Fields;
    // One list of texts per record, in field order; deleted records are left out.
    QList<QStringList> Records;

    // The field's position, names compared without regard to case; -1 when none.
    int FieldIndex(const QString& name) const;

    // Reads a file; throws VlmError naming the file when it cannot be read,
    // is not a dBASE III+ table or its counts and offsets disagree with its size.
    static DbaseTable Read(const QString& path);
    // The same over the file's bytes; name is used in messages. cpg is the
    // code page named beside the file, when there is one.
    static DbaseTable Parse(const QByteArray& bytes, const QString& name,
                            std::optional<DbaseCodePage> cpg = std::nullopt);

    // The table's bytes: every field as a character field, values cut to
    // their field's width. Throws VlmError for a field name that is empty,
    // longer than 10 characters or given twice (ignoring case), and for a
    // width outside 1 to 254.
    QByteArray Bytes() const;
    // Writes the file whole and puts it in place by renaming, so that a
    // reader never sees half a table; the ".cpg" beside it follows. Throws
    // VlmError naming the path when it cannot be written.
    void Write(const QString& path) const;
};

// A table read record by record: the header is read and checked when it is
// opened, a record's values when they are asked for. The file stays open
// until the reader is closed or goes.
class DbaseReader {
public:
    // Throws VlmError naming the file when it cannot be opened or its
    // header is damaged or disagrees with the file's size. `fallback` is
    // the code page of a table that names none (no ".cpg", no known
    // language driver).
    explicit DbaseReader(const QString& path, DbaseCodePage fallback = DbaseCodePage::Cp1251);
    DbaseReader(const DbaseReader&) = delete;
    DbaseReader& operator=(const DbaseReader&) = delete;

    const QList<DbaseField>& Fields() const { return m_fields; }
    int FieldIndex(const QString& name) const;
    quint32 RecordCount() const { return m_records; }
    DbaseCodePage CodePage() const { return m_codePage; }
    bool IsOpen() const { return m_file.isOpen(); }
    void Close() { m_file.close(); }

    // The value of the field in record `number` (1-based, deleted records
    // counted), as text; empty for a record past the end or a field out of
    // range. Throws VlmError naming the file when the record cannot be read.
    QString Value(quint32 number, int field);
    // The bytes the reader has read from the file so far.
    qint64 BytesRead() const { return m_bytesRead; }

private:
    QFile m_file;
    QString m_name;
    QList<DbaseField> m_fields;
    QList<int> m_offsets;
    quint32 m_records = 0;
    int m_headerLength = 0;
    int m_recordLength = 0;
    DbaseCodePage m_codePage = DbaseCodePage::Cp1251;
    qint64 m_bytesRead = 0;
    quint32 m_cached = 0; // the record in m_record, 0 for none
    QByteArray m_record;
};

// A table edited as it stands: the header, field types, widths, decimals
// and code page are kept, values are set by their field's type, and the
// table is written to a copy that is renamed into place.
class DbaseEditor {
public:
    // Reads the whole file; throws VlmError naming it when it cannot be
    // read or is damaged.
    explicit DbaseEditor(const QString& path);
    // The same over bytes; Save() then needs a path.
    DbaseEditor(const QByteArray& bytes, const QString& name,
                std::optional<DbaseCodePage> cpg = std::nullopt);

    const QList<DbaseField>& Fields() const { return m_fields; }
    int FieldIndex(const QString& name) const;
    quint32 RecordCount() const { return m_records; }
    DbaseCodePage CodePage() const { return m_codePage; }
    // As DbaseReader reads it; empty out of range.
    QString Value(quint32 number, int field) const;
    // Whether record `number` (1-based) carries the deletion mark; false out of range.
    bool Deleted(quint32 number) const;

    // Sets the value of record `number` (1-based) by its field's type:
    // C the text; N and F a number with "," or "." before the fraction,
    // written with the field's decimals; D a date "dd.MM.yyyy" or
    // "yyyyMMdd"; L "true", "1", "t", "y" or "false", "0", "f", "n" in any
    // case, blanks around ignored; an empty text blanks the value. A value
    // that is no number, no date or too wide for its field throws VlmError
    // naming the field, and nothing changes. True when the value changed.
    bool SetValue(quint32 number, int field, const QString& text);
    bool SetDate(quint32 number, int field, const QDate& date);
    // Appends a blank record; returns its number.
    quint32 AppendRecord();
    // Removes the records of these numbers (1-based; numbers past the end
    // and repeats ignored) physically: the records after them move up.
    // Returns how many were removed.
    quint32 RemoveRecords(QList<quint32> numbers);

    QByteArray Bytes() const { return m_bytes; }
    // Writes the table whole under a temporary name and renames it into
    // place. Throws VlmError naming the path when it cannot be written.
    void Save(const QString& path = QString()) const;

private:
    QByteArray encoded(const QString& text) const;
    qint64 at(quint32 number, int field) const;

    QString m_name;
    QByteArray m_bytes;
    QList<DbaseField> m_fields;
    QList<int> m_offsets;
    quint32 m_records = 0;
    int m_headerLength = 0;
    int m_recordLength = 0;
    DbaseCodePage m_codePage = DbaseCodePage::Cp1251;
};

// An empty table of these fields (types, widths and decimals as given):
// the level byte 0x03, the update date, no records, the language driver
// byte, the descriptors, then 0x0D and the end-of-file byte 0x1A.
QByteArray DbaseEmptyTable(const QList<DbaseField>& fields, const QDate& updated, quint8 driver);

// The text of the ".cpg" that declares a code page: "866", "1251", "UTF-8".
QByteArray DbaseCpgText(DbaseCodePage page);

// A new table written front to back on a device, record by record, with
// typed values: its header comes from a template (the template's level,
// update date, language driver and fields kept; the record count set when
// Finish writes it again). Texts go in the code page chosen; a text wider
// than its field is cut there.
class DbaseWriter {
public:
    // Throws VlmError naming `name` when the template is no dBASE III
    // header. Writes the header at once.
    DbaseWriter(QIODevice& out, const QByteArray& templateBytes, DbaseCodePage page, const QString& name);

    const QList<DbaseField>& Fields() const { return m_fields; }
    // By name without regard to case; -1 when the table has no such field.
    int FieldIndex(const QString& name) const;
    DbaseCodePage CodePage() const { return m_page; }
    quint32 Records() const { return m_records; }

    // A blank record to fill; Post writes it.
    void Append();
    // C: the text in the table's code page; another type: refused naming
    // the field. A field of -1 is ignored.
    void SetText(int field, const QString& text);
    // The bytes as they stand (a text already in another code page).
    void SetBytes(int field, const QByteArray& bytes);
    // N and F: right-aligned with the field's decimals. A value too wide
    // for the field is written as asterisks, as dBASE does, and false is
    // returned; a value that is not finite is refused naming the field.
    bool SetNumber(int field, double value);
    // D: yyyyMMdd; an invalid date leaves the value blank.
    void SetDate(int field, const QDate& date);
    void Post();
    // Writes the end-of-file byte and the record count into the header.
    void Finish();

private:
    [[noreturn]] void refuse(int field, const QString& why) const;
    void put(const QByteArray& bytes);

    QIODevice& m_out;
    QString m_name;
    QByteArray m_header;
    QList<DbaseField> m_fields;
    QList<int> m_offsets;
    DbaseCodePage m_page;
    QByteArray m_record;
    quint32 m_records = 0;
};
