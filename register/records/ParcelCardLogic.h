#pragma once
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

// The parcel's links: a link to the parcel itself is refused with its
// message; otherwise a link row is appended and posted at once. True when
// a link was added.
bool AddLink(Dataset& parcel, Dataset& links, const QVariant& chosenId, const QString& chosenIkn);
inline QString SelfLinkMessage() {
    return QStringLiteral("Зельный участок не может ссылаться на себя !");
}
// Asks, then deletes the current link; nothing without links.
bool DeleteLink(Dataset& links);

// Save's own steps after the tests: the state, the post, the re-reads.
void Save(Dataset& parcel, int stateIndex);

// The parcel list's orders: "PR_Object", "SE_Object_IKN", "SE_Object_Adr".
void SortBy(Dataset& list, const QString& indexName);

} // namespace ParcelCard
