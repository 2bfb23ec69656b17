#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class Dataset;

// The parcel card's own steps and the parcel list, without windows.
namespace ParcelCard {

// The farm chain's new number: oblast (two digits), district (three) and
// council (five) in front of the remembered number's characters from the
// eleventh on.
QString FarmNumber(int oblast, int district, int council, const QString& remembered);

// Shows a directory list with a mode; its answer.
using ShowList = std::function<QString(const QString& list, const QString& mode)>;
// The chain oblast, district, council, farm through the lists; on a chosen
// farm IKN and ID_KSP of the parcel are written. False when the user
// cancelled the oblast list (nothing changed).
bool PickFarm(Dataset& parcel, const ShowList& show);

// The street picker's territory: the first ten digits of the number; an
// empty text when the trimmed number is shorter than ten characters.
QString StreetTerritory(const QString& ikn);
inline QString NoTerritoryMessage() {
    return QStringLiteral(
        "Перед выбором улицы (проезда) выберите регион местонахождения или заполните ячейку "
        "\"Кадастровый номер\" !");
}

// The address: the territory text, then each part that is not blank after
// ", ".
QString ComposeAddress(const QString& territory, const QString& street, const QString& house,
                       const QString& building, const QString& flat);
inline QString ComposeQuestion() {
    return QStringLiteral("Выполнить формирование значения для поля \"Адрес земельного участка\" ?");
}

// The rounding menu's value: "0" no value, "1" to "5" that number.
QVariant RoundingValue(const QString& hint);

// A link chosen while the parcel has no key yet (a new parcel not stored):
// there is nothing to link the row by, so the card keeps it and Save writes
// it together with the parcel, in the post's transaction; Cancel drops it
// with the parcel.
struct PendingLink {
    QVariant id;
    QString ikn;
};
using PendingLinks = QList<PendingLink>;

// Whether the parcel is a new record without its key yet.
bool IsNew(const Dataset& parcel);

// The parcel's links: a link to the parcel itself is refused with its
// message; a stored parcel's link row is appended and posted at once (a
// refused post leaves no row behind; a parcel linked already is refused
// with its message); a new parcel's link is kept in pending (once for each
// parcel chosen: the table takes a pair only once).
// True when a link was added.
bool AddLink(Dataset& parcel, Dataset& links, PendingLinks& pending, const QVariant& chosenId,
             const QString& chosenIkn);
inline QString SelfLinkMessage() {
    return QStringLiteral("Зельный участок не может ссылаться на себя !");
}
// A stored parcel linked again to a parcel it links already, named by its
// cadastral number (or its address when it has none): the link stays as it is.
inline QString LinkedAlreadyMessage(const QString& other) {
    return QStringLiteral("Участок уже связан с участком ") + other;
}
// Asks, then deletes the current link: for a new parcel the pending link
// at pendingRow; nothing without links.
bool DeleteLink(const Dataset& parcel, Dataset& links, PendingLinks& pending, int pendingRow);

// Save's own steps after the tests: the state, the post with the pending
// links (written once the parcel has its key; a refused link refuses the
// save, and nothing is stored), the re-reads. The pending links are
// emptied once stored.
void Save(Dataset& parcel, int stateIndex, Dataset& links, PendingLinks& pending);

// The parcel list's orders: "PR_Object", "SE_Object_IKN", "SE_Object_Adr".
void SortBy(Dataset& list, const QString& indexName);

} // namespace ParcelCard
