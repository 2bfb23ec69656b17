/*
 * Builds the pledge card of a building, where the user may name a bank the directory lacks. The
 * bank's code is a field of the pledge, while its name is a separate box, filled by lookup or
 * typed. On save, beforePost hands code and name to the directory, and the save button wraps both
 * writes in one transaction, after which the list of banks is read again.
 */
#include "documents/EdPledge.h"

#include "data/Data1.h"
#include "documents/EdBuildingSrv.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/records/DetailCardsLogic.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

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
        // The bank's name is no column of the pledge, so its check reads the trimmed text of
        // EditBank through logic.composed.
        s.checks << Cards::Check{Cards::Test::NotBlank, QStringLiteral("@Bank")};
        return s;
    }();
    return spec;
}
// Closing and opening runs the query again, so QbBank shows what is really stored.
void rereadBanks() {
    DM1->QbBank->close();
    DM1->QbBank->open();
}
} // namespace

TNewPledge::TNewPledge(QWidget* parent) : TDetailCard(pledgeSpec(), parent) {
    AddBuildingPanel(this, m_top, false);
    DBEdit1 = addEdit(S("МФО банка"), QStringLiteral("ID_Bank"));
    // Made by hand and not with addEdit, because this box is not bound to a field of the pledge.
    EditBank = new QLineEdit(this);
    EditBank->setObjectName(QStringLiteral("EditBank"));
    EditBank->setMaxLength(200);
    m_form->addRow(S("Наименование банка"), EditBank);
    addEdit(S("Начало действия залога"), QStringLiteral("DateFirst"));
    addEdit(S("Окончание действия залога"), QStringLiteral("DateLast"));
    addEdit(S("Регистрационный номер"), QStringLiteral("Reg_Number"), 10);
    addEdit(S("Дата регистрации"), QStringLiteral("Reg_Date"));
    addEdit(S("Сумма залога"), QStringLiteral("Cost"));
    addMemo(S("Комментарии"), QStringLiteral("Note"));
    connect(DBEdit1, &QLineEdit::textChanged, this,
            [this] { CommandGuard::run([this] { ShowBankName(); }); });
    logic.composed = [this](const QString&) { return QVariant(EditBank->text().trimmed()); };
    // Runs as part of save, thus inside the transaction opened by the button below.
    logic.beforePost = [this] { DetailCards::AddBankIfNew(DBEdit1->text(), EditBank->text().trimmed()); };
    // A new bank and the pledge are stored together or not at all.
    disconnect(SpeedButton1, &QPushButton::clicked, this, nullptr);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        CommandGuard::run([this] {
            try {
                DetailCards::InTransaction([this] { save(); });
            } catch (...) {
                // After a failure QbBank may still show the bank that was rolled back. The
                // exception is passed on so that CommandGuard gets it.
                rereadBanks();
                throw;
            }
            rereadBanks();
        });
    });
    resize(480, 420);
}

void TNewPledge::refresh() {
    TDetailCard::refresh();
    ShowBankName();
}

void TNewPledge::ShowBankName() {
    const QString name = DetailCards::BankName(DBEdit1->text());
    // A null name means an unknown code, and what the user typed as the name stays.
    if (!name.isNull())
        EditBank->setText(name);
}
