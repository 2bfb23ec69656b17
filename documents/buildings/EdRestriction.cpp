/*
 * Sets up the restriction card wholly through its base class, from one specification and the
 * directory and captions given to the constructor.
 */
#include "documents/buildings/EdRestriction.h"

#include "data/Data2.h"

using namespace Qt::StringLiterals;

namespace {
const Cards::CardSpec& restrictionSpec() {
    static const Cards::CardSpec spec =
        EncumbranceSpec("NewRestriction", "DM4.TbRestriction", "Restriction", "Создание нового ограничения",
                        "Изменение параметров ограничения", "ID_TypeLim",
                        "Прежде чем сохранить необходимо заполнить поле \"Вид ограничения\" !");
    return spec;
}
} // namespace

// The record's key ID_TypeLim and the directory's ID_TypeLimit are spelled differently and have to
// be given in this order. DM2 is read here, so it must exist before the card.
TNewRestriction::TNewRestriction(QWidget* parent)
    : TBuildingEncumbrance(restrictionSpec(),
                           {QStringLiteral("ID_TypeLim"), DM2->TbTypeLimit, QStringLiteral("ID_TypeLimit"),
                            QStringLiteral("ListTypeLimit"), u"Список ограничений"_s, "sbListTypeLimit"},
                           {u"Вид ограничения"_s, u"Тип ограничения"_s, u"Начало действия ограничения"_s,
                            u"Окончание действия ограничения"_s, false},
                           parent) {}
