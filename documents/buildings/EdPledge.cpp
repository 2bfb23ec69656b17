#include "documents/buildings/EdPledge.h"

#include "documents/buildings/EdBuildingSrv.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace {
QString S(const char* s) {
    return QString::fromUtf8(s);
}
const Cards::CardSpec& pledgeSpec() {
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
    addEdit(S("Начало действия залога"), QStringLiteral("DateFirst"));
    addEdit(S("Окончание действия залога"), QStringLiteral("DateLast"));
    addEdit(S("Регистрационный номер"), QStringLiteral("Reg_Number"), 10);
    addEdit(S("Дата регистрации"), QStringLiteral("Reg_Date"));
    addEdit(S("Сумма залога"), QStringLiteral("Cost"));
    addMemo(S("Комментарии"), QStringLiteral("Note"));
    logic.composed = [this](const QString&) { return QVariant(EditBank->text().trimmed()); };
    saveWithBank();
    resize(480, 420);
}
