/*
 * Builds the pledge card from one specification and a column of fields, and hands the typed bank
 * name to the card's logic as a composed value.
 */
#include "documents/buildings/EdPledge.h"

#include "documents/buildings/EdBuildingSrv.h"

#include <QBoxLayout>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {
const Cards::CardSpec& pledgeSpec() {
    // Built on the first call and shared by later cards; the lambda lets the extra bank check join
    // the list before the object becomes const.
    static const Cards::CardSpec spec = [] {
        Cards::CardSpec s = EncumbranceSpec(
            "NewPledge", "DM4.TbPledge", "Pledge", "Создание данных о залоге земельного участка",
            "Изменение данных о залоге земельного участка", "ID_Bank",
            "Прежде чем сохранить необходимо заполнить поля \"МФО банка\" и \"Наименование банка\" !");
        s.checks << Cards::Check{Cards::Test::NotBlank, QStringLiteral("@Bank")};
        return s;
    }();
    return spec;
}
} // namespace

TNewPledge::TNewPledge(QWidget* parent) : TPledgeCard(pledgeSpec(), parent) {
    AddBuildingPanel(this, m_top, false);
    addBank();
    addEdit(u"Начало действия залога"_s, QStringLiteral("DateFirst"));
    addEdit(u"Окончание действия залога"_s, QStringLiteral("DateLast"));
    addEdit(u"Регистрационный номер"_s, QStringLiteral("Reg_Number"), 10);
    addEdit(u"Дата регистрации"_s, QStringLiteral("Reg_Date"));
    addEdit(u"Сумма залога"_s, QStringLiteral("Cost"));
    addMemo(u"Комментарии"_s, QStringLiteral("Note"));
    // The requested name is ignored, so every composed value on this card is the bank's name;
    // trimming makes a name of spaces empty.
    logic.composed = [this](const QString&) { return QVariant(EditBank->text().trimmed()); };
    saveWithBank();
    resize(480, 420);
}
