#pragma once
#include <QByteArray>
#include <QString>

// Minimal BIFF8 workbooks (.xls) built from bytes, for tests that need a
// workbook of a given size or a hostile one: one sheet, number and text
// cells, in a compound file with a "Workbook" stream.
namespace XlsBytes {

// One BIFF record: type, length, data.
QByteArray record(quint16 type, const QByteArray& data);
// Cell records; row and column are 0-based.
QByteArray number(quint16 row, quint16 column, double value);
QByteArray label(quint16 row, quint16 column, const QString& text);
// A LABEL record that declares `declared` characters of UTF-16 text but
// holds only the characters of text.
QByteArray labelOverstated(quint16 row, quint16 column, const QString& text, quint16 declared);
// The "Workbook" stream of one sheet whose cells are cellRecords, with its
// dimensions given in rows and columns.
QByteArray workbookStream(const QString& sheetName, const QByteArray& cellRecords, quint32 rows,
                          quint16 columns);
// The stream in a compound file (512-byte sectors, no mini stream: short
// streams are padded to 4096 bytes with an ignored record).
QByteArray compoundFile(const QByteArray& workbookStream);
// Both of the above.
QByteArray workbook(const QString& sheetName, const QByteArray& cellRecords, quint32 rows, quint16 columns);

} // namespace XlsBytes
