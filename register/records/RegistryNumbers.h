#pragma once
#include <QString>

// Series and numbers of new state acts and registration cards: the number
// after the register's last one is proposed, the user confirms or types
// another, and a number the register holds already is refused.
namespace RegistryNumbers {

enum class Document { GosAkt, RegCard };

// The number after the one on the last row of the document's register
// (DM1.QbGosAkt's Blank_Num, DM1.QbRegCard's C_Number), in normal form;
// the register is left on that row. "000001" for an empty register.
QString Proposal(Document document);

// Whether the document's table holds the number, letter case aside (the
// number is compared in its normal form, as the table keeps it).
bool Held(Document document, const QString& number);

// Asks for the number of a new document, proposing Proposal(document).
// The number to give the document; a null text when the user cancels, when
// the answer is shorter than eight characters once trimmed (silently) or
// when the table holds it already (after HeldMessage). Null too when no
// one-line prompt is connected.
QString Ask(Document document);

// The prompt's caption.
QString Caption(Document document);
QString HeldMessage(Document document, const QString& number);
// The shortest number accepted, in characters after trimming.
constexpr int kMinimumLength = 8;

} // namespace RegistryNumbers
