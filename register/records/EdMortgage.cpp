#include "register/records/EdMortgage.h"

#include "data/Data1.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/records/DetailCardsLogic.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TNewMortgage::TNewMortgage(QWidget* parent)
    : TDetailCard(*Cards::card(QStringLiteral("NewMortgage")), parent) {
    addParcelPanel(false);
    addEdit(QStringLiteral("Начало действия залога"), QStringLiteral("DateFirst"));
    addEdit(QStringLiteral("Окончание действия залога"), QStringLiteral("DateLast"));
    addEdit(QStringLiteral("Дата регистрации"), QStringLiteral("Reg_Date"));
    addEdit(QStringLiteral("Регистрационный номер"), QStringLiteral("Reg_Number"), 10);
    addEdit(QStringLiteral("Сумма залога"), QStringLiteral("Cost"));
    DBEdit1 = addEdit(QStringLiteral("МФО банка"), QStringLiteral("ID_Bank"));
    EditBank = new QLineEdit(this);
    EditBank->setObjectName(QStringLiteral("EditBank"));
    EditBank->setMaxLength(200);
    m_form->addRow(QStringLiteral("Наименование банка"), EditBank);
    addMemo(QStringLiteral("Комментарии"), QStringLiteral("Note"));
    connect(DBEdit1, &QLineEdit::textChanged, this,
            [this] { CommandGuard::run([this] { ShowBankName(); }); });
    logic.composed = [this](const QString&) { return QVariant(EditBank->text()); };
    logic.beforePost = [this] { DetailCards::AddBankIfNew(DBEdit1->text(), EditBank->text().trimmed()); };
    // A new bank and the pledge are stored together or not at all.
    disconnect(SpeedButton1, &QPushButton::clicked, this, nullptr);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        CommandGuard::run([this] {
            try {
                DetailCards::InTransaction([this] { save(); });
            } catch (...) {
                DM1->QbBank->close();
                DM1->QbBank->open();
                throw;
            }
            DM1->QbBank->close();
            DM1->QbBank->open();
        });
    });
}

void TNewMortgage::refresh() {
    TDetailCard::refresh();
    ShowBankName();
}

void TNewMortgage::ShowBankName() {
    const QString name = DetailCards::BankName(DBEdit1->text());
    if (!name.isNull())
        EditBank->setText(name);
}
