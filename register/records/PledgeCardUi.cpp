/*
 * Gives a pledge card its bank fields: a change of the MFO code looks up the bank's name, and
 * saving stores an unknown bank along with the pledge. addBank has to run before the first refresh
 * or save, because both read the two edits it creates.
 */
#include "register/records/PledgeCardUi.h"

#include "data/Data1.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/records/DetailCardsLogic.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
void rereadBanks() {
    DM1->QbBank->close();
    DM1->QbBank->open();
}
} // namespace

void TPledgeCard::addBank() {
    DBEdit1 = addEdit(QStringLiteral("МФО банка"), QStringLiteral("ID_Bank"));
    EditBank = new QLineEdit(this);
    EditBank->setObjectName(QStringLiteral("EditBank"));
    EditBank->setMaxLength(200);
    m_form->addRow(QStringLiteral("Наименование банка"), EditBank);
    connect(DBEdit1, &QLineEdit::textChanged, this,
            [this] { CommandGuard::run([this] { ShowBankName(); }); });
}

void TPledgeCard::saveWithBank() {
    logic.beforePost = [this] { DetailCards::AddBankIfNew(DBEdit1->text(), EditBank->text().trimmed()); };
    // Drops the button's existing connections to this card, so that one click cannot also save
    // outside the transaction.
    disconnect(SpeedButton1, &QPushButton::clicked, this, nullptr);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        CommandGuard::run([this] {
            try {
                DetailCards::InTransaction([this] { save(); });
            } catch (...) {
                // Rethrown after the reread, so CommandGuard still receives the failure.
                rereadBanks();
                throw;
            }
            rereadBanks();
        });
    });
}

void TPledgeCard::refresh() {
    TDetailCard::refresh();
    ShowBankName();
}

void TPledgeCard::ShowBankName() {
    const QString name = DetailCards::BankName(DBEdit1->text());
    // A null name leaves the text typed for a new bank untouched.
    if (!name.isNull())
        EditBank->setText(name);
}
