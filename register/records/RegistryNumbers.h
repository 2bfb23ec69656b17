#pragma once
#include <QString>

// Series and numbers of new state acts and registration cards: the number
// after the register's last one is proposed, the user confirms or types
// another, and a number the register holds already is refused.
namespace RegistryNumbers {

enum class Document { GosAkt, RegCard };

// The number after the one on the last row of the document's register
// (DM1.QbGosAkt's Blank_Num, DM1.QbRegCard's C_Number) in the order the
// list is in: the next value of that number's series (NextInSeries), made
// Passing(); the register is left on that row. "00000001" for an empty
// register.
QString Proposal(Document document);
// The number of the document's table with the greatest value in the series
// of number (its normal form's text before the digits), leading zeros
// aside; empty when the series has none.
QString GreatestOfSeries(Document document, const QString& number);
// The normal form of the value after the greatest of last's series (after
// last when the series has none).
QString NextInSeries(Document document, const QString& last);
// The number as it is when it has kMinimumLength characters once trimmed;
// a shorter one with zeros before its trailing digits up to that length.
QString Passing(const QString& number);

// Whether the document's table holds the number, letter case and leading
// zeros aside: a number of the same series and value in any width, or the
// text as typed.
bool Held(Document document, const QString& number);

// Asks for the number of a new document, proposing Proposal(document).
// The number to give the document; a null text when the user cancels, when
// the answer is shorter than eight characters once trimmed (after
// ShortMessage), when its normal form is longer than the column holds
// (after the data module's message) or when the table holds it already
// (after HeldMessage). Null too when no one-line prompt is connected.
QString Ask(Document document);

// The prompt's caption.
QString Caption(Document document);
QString HeldMessage(Document document, const QString& number);
QString ShortMessage(const QString& number);
// The width of the document's number column (0 when unknown).
int Width(Document document);
// The shortest number accepted, in characters after trimming.
constexpr int kMinimumLength = 8;

} // namespace RegistryNumbers
