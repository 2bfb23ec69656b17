#pragma once
#include <QString>

// The moves of the map window's "Окна" items: the document register of the
// item goes to the current parcel's document of its kind.
namespace MapWindowMoves {
// "wTechDoc", "wGosAkt", "wRegCard": the register to the document of the
// current row of the parcel's list of that kind. "wBookReg": the book whose
// number is the registration number of the parcel's current state act, and
// its records to the one numbered as the act's sub-number. Other items move
// nothing. False when nothing moved (a row not found leaves the register
// where it was).
bool Move(const QString& frameItem);
} // namespace MapWindowMoves
