#pragma once
#include "documents/RegisterBase.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QVariant>

class Dataset;

// Certificates of land shares (Certificat), their holder entries (CertUser)
// and the entries' links to other entries of the same certificate
// (CertLnk): the register's farm choice, sorts, typed find, marks and
// deletions, and the cards' checks and choices, without windows.
namespace Certificats {

// The two sort buttons; sbSortNumber (by series and number) is pressed at start.
const QList<Documents::SortOrder>& Sorts();
QString InitialOrder();
void SortBy(const QString& button);

// The certificates of one farm (a bound condition of their query, so that
// paging by key holds), or of every farm for 0.
void ShowFarm(int ksp);
// The farm the certificates are shown for; 0: every farm.
int ShownFarm();
// "Выбор хозяйства": the farm picker started from the office's oblast; a
// chosen farm filters the certificates, a cancelled picker lists them all.
// The farm key, 0 when cancelled.
int ChooseFarm(int current);

// A digit or a Cyrillic letter (Windows-1251 code 165 and above) opens the
// search; other characters do nothing.
bool StartsFind(QChar typed);
// The prefix search of Cert_Num. Empty when found, else the message.
QString FindNumber(Dataset& certificates, const QString& answer);

// Asks, then deletes the current certificate with its entries and their
// links; nothing on an empty list. True when deleted.
bool DeleteCertificat();
// The mark ("ю" in Flag, "O" in FlagPrn) toggled and posted; the list moves
// to the next certificate unless this is the last one.
void ToggleMark(const QString& column, const QString& mark);
// Asks, then deletes the current holder entry with its links.
bool DeleteEntry();

// ---- The certificate card ----
inline QString CertificatSaveMessage() {
    return QStringLiteral("Прежде чем сохранить необходимо заполнить поля \"Серия/номер\" !");
}
// The farm's name; empty below 1 or when there is none.
QString FarmName(const QVariant& ksp);
// The farm current in DM2.TbKsp into the certificate.
void TakeFarm(Dataset& certificate);

// ---- The holder entry card ----
inline QString EntrySaveMessage() {
    return QStringLiteral("Перед тем, как сохранить необходимо заполнить поле \"Возникновение права\" и "
                          "\"Субъект права\" !");
}
// The entry's start date shown and a holder chosen.
bool CanSaveEntry(const Dataset& entry);
// Entries that end or pass a right name the entries they end or pass.
bool ShowsLinks(const Dataset& entry);
// The parcel's address; empty when it is not above 0 or not found.
QString ParcelAddress(const QVariant& object);
// The person current in DM1.QbPeople as the holder.
void TakePerson(Dataset& entry);
// The decision current in DM1.QbDecision as the confirming document; an
// empty start date takes its date.
void TakeDecision(Dataset& entry);
// The chosen parcel; when the parcel's holders (DM1.TiUser) are open and
// hold the chosen holder, the holder's person and name too.
void TakeParcel(Dataset& entry, int object, int user);

// The entries a link may name: those of the same certificate
// (DM1.TsCertUser follows the current certificate).
void OfferEntries();
// A new link (append) or the current one to the entry current in TsCertUser.
void StoreLink(bool append);
bool DeleteLink();

} // namespace Certificats
