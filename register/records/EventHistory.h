#pragma once
#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// The change history of one record: the edit log rows of the record that
// is current in its register's dataset.
namespace EventHistory {

struct Register {
    QString word;    // "object": the log's TableName and the caller's Hint
    QString dataset; // "DM1.QbObject"
    QString key;     // "ID_Object"
    QString name;    // "земельные участки"
};
const QList<Register>& registers();
const Register* registerOf(const QString& word);

// Closes DM2.QbEvent and opens it on the log rows of the current record of
// the word's register, by DateEdit. The register name; an empty text (the
// query left closed) for an unknown word or a register without a record.
QString Open(const QString& word);
void Close();

// The background of a grid row: the selected row's colour whatever its
// number, light grey (228, 228, 228) for even record numbers, none (the
// grid's own) for odd ones.
std::optional<QColor> RowColour(int recNo, bool selected, const QColor& selectedColour);

} // namespace EventHistory
