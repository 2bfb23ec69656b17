#pragma once
#include <QString>

class Dataset;

// What the pickers of the registration form and of the document cards
// write once the user has chosen in a directory list, without the window:
// each puts its row in edit first, so a choice joins the rest of the
// registration or card and is posted (or cancelled) with it.
namespace RegistrationPickers {

// A code composed through the territory lists, starting from the row's
// own, into the row's column.
void PickCode(Dataset& row, const char* column);
// The kind of state current in DM2.TbTypeStatus into the row's ID_TypeStatus.
void TakeStatus(Dataset& row);

// ---- The registration card ----
// The replication current in DM1.QbReplication (its ID_RepCard).
void TakeReplication(Dataset& card);
// The firm current in DM1.QbFirm into the card's column: ID_Firm (the
// registration body) or ID_Performer (the performer of the works).
void TakeFirm(Dataset& card, const char* column);
// Positions DM1.QbFirm on the card's registration body, so its employees
// can be listed; false when the card names none or it is gone.
bool LocateFirm(const Dataset& card);
// The employee current in DM1.TbWorking becomes the card's registrar.
void TakeWorking(Dataset& card);

// ---- The parcel's mark ----
// Sets the mark ("ю") unless the parcel has it; false when it had.
bool MarkLand(Dataset& parcel);
// Clears the mark when the parcel has it; other texts stay. False when
// there was no mark.
bool UnMarkLand(Dataset& parcel);

} // namespace RegistrationPickers
