#include "documents/buildings/EdRestriction.h"

#include "data/Data2.h"

namespace {
QString S(const char* s) {
    return QString::fromUtf8(s);
}
const Cards::CardSpec& restrictionSpec() {
    static const Cards::CardSpec spec =
        EncumbranceSpec("NewRestriction", "DM4.TbRestriction", "Restriction", "Создание нового ограничения",
                        "Изменение параметров ограничения", "ID_TypeLim",
                        "Прежде чем сохранить необходимо заполнить поле \"Вид ограничения\" !");
    return spec;
}
} // namespace

TNewRestriction::TNewRestriction(QWidget* parent)
    : TBuildingEncumbrance(restrictionSpec(),
                           {QStringLiteral("ID_TypeLim"), DM2->TbTypeLimit, QStringLiteral("ID_TypeLimit"),
                            QStringLiteral("ListTypeLimit"), S("Список ограничений"), "sbListTypeLimit"},
                           {S("Вид ограничения"), S("Тип ограничения"), S("Начало действия ограничения"),
                            S("Окончание действия ограничения"), false},
                           parent) {}
