#pragma once
#include <QString>
#include <QVariant>
#include <functional>

class Dataset;

// The building card's rules without windows: the composed address, the
// street list's settlement, the save's check and the plan objects linked to
// a new building.
namespace BuildingCard {

// The parts the address is composed of: the territory boxes, the street box
// and the house, block and flat numbers.
struct AddressParts {
    QString oblast, raion, council, settlement, street, house, block, flat;
};
// An empty (trimmed) address becomes the most specific territory name, the
// street and the numbers each after ","; a filled address stays as it is.
QString ComposeAddress(const QString& address, const AddressParts& parts);

inline QString StreetMessage() {
    return QStringLiteral(
        "Перед выбором улицы (проезда) выберите регион местонахождения или заполните ячейку "
        "\"Кадастровый номер\" !");
}
// The streets of the cadastral number's settlement (its first ten digits)
// made the street list's choice; false when the trimmed number is shorter
// than ten characters (the caller shows StreetMessage).
bool FilterStreets(const QString& ikn);

inline QString SaveMessage() {
    return QStringLiteral(
        "Прежде чем сохранить необходимо заполнить поле \"Земельный участок\", \"Кадастровый "
        "номер\" и \"Адрес объекта\" !");
}
// Whether the building may be saved: an address, a parcel and a number.
bool CanSave(const Dataset& building);

inline QString PlansQuestion() {
    return QStringLiteral(
        "Добавить все объекты недвижимости (Да), выбрать вручную (Нет), отменить (Отмена) ?");
}
// After a new building is saved (the current row of DM4.QbBuilding): its
// parcel's plan objects (DM4.QsPlan) linked; one is linked without a question, of several all on "Да", the
// one chosen in the plan list on "Нет" (choose answers its ID_Land, 0 for
// none), none on "Отмена". All links are written in one transaction. The
// links made.
int LinkPlans(const std::function<int()>& choose);

// The parcel chosen for the building: its key and number; an empty address
// takes the parcel's, and when the parcel is found a zero street and each
// empty house, block and flat number take the parcel's.
void TakeParcel(Dataset& building, int object, const QString& ikn, const QString& address);

// The parcel register (DM1.QbObject) stood on the building's parcel; the
// parcel's address, empty when it is not found.
QString ShowParcel(const Dataset& building);

// The street list's choice (DM2.TbStreet) as the building's street; the
// street box's text.
QString TakeStreet(Dataset& building);
// The street box's text for the key as typed: the street's type and name;
// empty for an empty or zero key and for text that is no key.
QString StreetText(const QString& typedKey);

// The plan object chosen in the plan list: its key, the parcel and plan
// number, name and area.
struct PlanChoice {
    int land = 0;
    QString ikn, name;
    QVariant area;
};
// A link of the current building to the plan object appended and posted,
// or the current link changed to it.
void AppendLink(const PlanChoice& plan);
void ChangeLink(const PlanChoice& plan);

// The holder's links to other holders of the building: the entry chosen in
// DM4.TsOwner appended, or put in place of the current link.
void AppendOwnerLink();
void ChangeOwnerLink();
// Asks, then deletes the current link.
bool DeleteOwnerLink();

} // namespace BuildingCard
