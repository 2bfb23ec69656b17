#pragma once
#include <QString>
#include <QStringList>

// The "Окна" moves: before a document register shows, its query goes to
// the current parcel's document (the current row of the parcel's list of
// that document).
namespace WindowMoves {

// The items that move a register: "wOrder", "wCertificate", "wBuilding",
// "wTechDoc", "wGosAkt", "wLease", "wBookReg", "wRegCard".
QStringList Items();
// Moves the register of that item; false for an item that moves nothing
// (or none to move to).
bool Move(const QString& item);

} // namespace WindowMoves
