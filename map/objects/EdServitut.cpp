/*
 * Supplies what is particular to servitudes to the shared card TEncumbranceCard: the table,
 * captions, checks, kind lookup and contour points. The base constructor receives all of it at
 * once, and the only behaviour added here is taking a fill name from the symbol picker.
 */
#include "map/objects/EdServitut.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "map/MapWindowsUi.h"
#include "map/symbols/FSSymbol.h"

#include <QLineEdit>

namespace {
// Built on the first call and shared by every later card, so callers get a reference that stays
// valid.
const Cards::CardSpec& servitudeSpec() {
    static const Cards::CardSpec spec = [] {
        Cards::CardSpec s;
        s.name = QStringLiteral("NewServitut");
        s.unit = QStringLiteral("EdServitut");
        s.dataset = QStringLiteral("DM1.TbServitut");
        s.table = QStringLiteral("Servitut");
        s.captionNew = QStringLiteral("Создание нового сервитута");
        s.captionEdit = QStringLiteral("Изменение сервитута");
        s.focus = QStringLiteral("ID_TypeServ");
        s.checks = {{Cards::Test::NotZero, QStringLiteral("ID_TypeServ")},
                    {Cards::Test::NotEmpty, QStringLiteral("DateFirst")}};
        s.message = QStringLiteral("Прежде чем сохранить необходимо заполнить поле \"Вид сервитута\" !");
        return s;
    }();
    return spec;
}
} // namespace

// DM1 and DM2 are dereferenced while the base arguments are built, so both must exist before the
// card is created.
TNewServitut::TNewServitut(QWidget* parent)
    : TEncumbranceCard(
          servitudeSpec(),
          {QStringLiteral("ID_TypeServ"), DM2->TbTypeServ, QStringLiteral("ID_TypeServ"),
           QStringLiteral("TypeServ"), QStringLiteral("ListTypeServitut"),
           QStringLiteral("Список сервитотов")},
          {QStringLiteral("Сервитуты"), QStringLiteral("Вид сервитута"), QStringLiteral("Тип сервитута"),
           QStringLiteral("Начало действия сервитута"), QStringLiteral("Окончание действия сервитута"), true,
           QStringLiteral("Адрес земельного участка"), QStringLiteral("Площадь земельного участка")},
          DM1->TbServPoint, "DBGridServPoint", parent) {}

void TNewServitut::SpeedButton13Click() {
    if (MapWindows::exec(QStringLiteral("SelectSymbols"), QStringLiteral("Servitut")) != QLatin1String("Ok"))
        return;
    // The picker's answer is read from its window after exec has returned. If that window cannot
    // be found, the fill text is cleared.
    auto* picker = qobject_cast<TSelectSymbols*>(MapWindows::existing(QStringLiteral("SelectSymbols")));
    EditBrushStyle->setText(picker ? picker->SymbolName : QString());
}
