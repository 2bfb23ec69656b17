#pragma once
#include <QString>
#include <QStringList>

class Dataset;

// The field clipboard text of the books' entries and of the cards: lines
// "Data=", "Field=" and "Value=" joined by CR LF, no line end after the
// last, so that one value is carried from record to record.
namespace FieldClipboard {

// "BookRec" (the entries of the books window) or "Cards".
inline QString BookData() {
    return QStringLiteral("BookRec");
}
inline QString CardData() {
    return QStringLiteral("Cards");
}

// The text for the grid's selected column (its field name, case aside)
// over the record: the data line, then the field and value lines when the
// column is one the data carries.
QString CopyText(const QString& data, const QString& gridColumn, const Dataset& record);

// The columns a paste into the data may set (as the copy names them).
QStringList Pastable(const QString& data);

// Reads the text (CR LF or LF) and sets the named column of the target's
// current record and posts it: an empty value clears it, text columns take
// the value, integer ones its lenient whole number, floating ones its
// lenient number (default 0), other types stay. A column the data does not
// carry, or the target does not have, changes nothing. True when posted.
bool Paste(const QString& data, const QString& text, Dataset& target);

} // namespace FieldClipboard
