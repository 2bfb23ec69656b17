#pragma once
#include <QString>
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

} // namespace BuildingCard
