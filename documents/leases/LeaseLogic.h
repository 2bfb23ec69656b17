#pragma once
#include "documents/RegisterBase.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

class Dataset;

// Lease contracts (Lease) with their leased contours (LeasePoly), the
// contours' points (LeasePoint) and the points' neighbours (LeaseVector):
// the register's sorts, quick find, deletions and parcel links, and the
// contract card's names, party choices and save, without windows.
namespace Leases {

// The six sort buttons; sbSortBarCode (by cadastral number) is pressed at start.
const QList<Documents::SortOrder>& Sorts();
QString InitialOrder();
// Re-reads DM1.QbLease in the order of the button, keeping the current contract.
void SortBy(const QString& button);

// The quick find's caption for the first character typed into the grid.
QString QuickFindCaption(QChar typed);
// A digit's answer: one holding ":" finds by the beginning of the cadastral
// number, any other by the beginning of the barcode. Empty when found, else
// the message.
QString FindNumber(Dataset& leases, const QString& answer);

// ---- Deleting, by the grid that has the focus ----

inline QString DeleteContractQuestion() {
    return QStringLiteral("Вы уверены, что хотите удалить договор аренды ?");
}
// Asks, then deletes the current contract (the data module logs it and
// deletes its contours, their points and neighbours); an empty list asks
// too, and the data layer's refusal reaches the caller. True when deleted.
bool DeleteContract();
// The same for the current contour with its points.
bool DeleteContour();
// Without selected points: asks about the current point and deletes it.
// With selected points (their keys): one question, then all of them with
// their neighbours in one transaction, or none.
bool DeletePoints(const std::vector<int>& selected);
// The current neighbour; an empty list asks nothing.
bool DeleteNeighbour();

// ---- Contours: links to parcels ----

bool CanLinkParcel();    // there are contracts
bool CanChangeContour(); // the contract has contours
struct ParcelPick {
    int object = 0;
    QString address;
    QVariant area;
};
// The parcel's area; null when it is gone.
QVariant ParcelArea(int object);
// The chosen parcel into a new contour (append) or the current one.
void StoreContour(bool append, const ParcelPick& pick);

// Close and reopen the contracts on the current one; contours, points and
// neighbours read again.
void Reread();

// ---- The contract card ----

inline QString SaveMessage() {
    return QStringLiteral("Прежде чем сохранить необходимо заполнить поля \"Код КУАТУ\", \"Арендодатель\" "
                          "и \"Арендатор\" !");
}
// The save's checks: each party named by its kind (a person below 3, a firm
// above 2) and a cadastral number of more than 9 characters, trimmed.
bool CanSave(const Dataset& lease);
// After the post: the contracts re-read on the saved one, the parcel's
// leases re-read.
void AfterSave(Dataset& lease);

// The two parties of a contract.
enum class Party { Lessor, Leaser };
// The party's columns: ID_<p>Type, ID_<p>Firm, ID_<p>People, ID_<p>Bank, <p>Name.
QString PartyColumn(Party party, const char* what);
// Whether the party's kind is a legal entity (above 2).
bool IsFirm(const Dataset& lease, Party party);

// The names the card shows beside the contract's codes.
struct PartyNames {
    QString name, represent, account;
};
struct Names {
    Documents::Territory territory;
    PartyNames lessor, leaser;
    QString decision;
    QString notary, notaryPeople, regFirm, regFirmPeople;
};
Names ShowNames(const Dataset& lease);

// A decision's text as shown: Name, " № ", Dec_Num, " від ", the date.
QString DecisionText(const QVariant& decision);

// The person current in DM1.QbPeople as the party (a person kind).
void TakePerson(Dataset& lease, Party party);
// The firm current in DM1.QbFirm as the party, with its current employee
// (DM1.TbWorking) and current bank account (DM1.TbBankScore) when it has any.
void TakeFirm(Dataset& lease, Party party);
// Positions DM1.QbFirm on the party's firm (its employees and accounts
// follow); false when it has none or it is gone.
bool LocatePartyFirm(const Dataset& lease, Party party);
// The employee current in DM1.TbWorking as the party's representative.
void TakeRepresentative(Dataset& lease, Party party);
// The account current in DM1.TbBankScore as the party's account.
void TakeAccount(Dataset& lease, Party party);
// The firm current in DM1.QbFirm as the notary (ID_RegNotary, ID_RegNPeople)
// or the state body (ID_RegFirm, ID_RegFPeople), with its current employee.
void TakeCertifier(Dataset& lease, bool notary);
bool LocateCertifier(const Dataset& lease, bool notary);
void TakeCertifierPeople(Dataset& lease, bool notary);
// The decision current in DM1.QbDecision; an empty start date takes its date.
void TakeDecision(Dataset& lease);

} // namespace Leases
