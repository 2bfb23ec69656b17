#pragma once
#include <QString>

#include <optional>

// The code tables of the previous-version import: the previous version's
// codes and texts to the register's codes. No value means the new row's
// default stands.
namespace PrevVersionCodes {

// The state act's rights text ("ACT_PRAVO"), compared whole and
// case-sensitively, to `ID_TypeLegal`.
std::optional<int> TypeLegalOfActRight(const QString& actPravo);

// The registration's "ID_TypeRight" to the card's `ID_TypeLegal`.
std::optional<int> TypeLegalOfTypeRight(int typeRight);

// The holder's "Personal" to the card's `ID_TypeRight`.
std::optional<int> TypeRightOfPersonal(int personal);

// The holder kind ("Flag3": a legal entity) and "Citizenship" to the card's
// `ID_TypeUser`: 804 is Ukrainian.
int TypeUserOf(bool entity, int citizenship);

} // namespace PrevVersionCodes
