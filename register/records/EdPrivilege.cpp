/*
 * Builds the privilege card and handles the choice of the decision behind it. The record keeps the
 * decision's key in ID_Decision, and refresh turns that key into readable text. Choosing another
 * decision changes the record first and then redraws the card from it.
 */
#include "register/records/EdPrivilege.h"
#include "register/records/RegisterCards.h"
#include "register/records/RegisterWindowsUi.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/records/DetailCardsLogic.h"

#include <QLineEdit>
#include <QPushButton>

TNewPrivilege::TNewPrivilege(QWidget* parent)
    : TDetailCard(*Cards::card(QStringLiteral("NewPrivilege")), parent) {
    addParcelPanel(true);
    // Captions and stored values are parallel lists, and here the values run backwards: the first
    // button stands for 1 and the second for 0. Reordering one list without the other would change
    // the meaning of stored records.
    addRadio(
        QStringLiteral("Тип льготы"), QStringLiteral("ID_TypeDec"),
        {QStringLiteral("в соответствии с законодательством"), QStringLiteral("согласно решения советов")},
        {1, 0});
    addRadio(QStringLiteral("Реализация льготы"), QStringLiteral("ID_TypePriv"),
             {QStringLiteral("наличие"), QStringLiteral("отменена"), QStringLiteral("уменьшено")}, {0, 1, 2});
    addEdit(QStringLiteral("Дата регистрации льготы"), QStringLiteral("Reg_Date"));
    addEdit(QStringLiteral("Регистрационный номер"), QStringLiteral("Reg_Number"), 50);
    addEdit(QStringLiteral("Часть льготы"), QStringLiteral("Part"), 10);
    addEdit(QStringLiteral("Дата начала действия льготы"), QStringLiteral("Date_First"));
    addEdit(QStringLiteral("Дата окончания действия"), QStringLiteral("Date_Last"));
    EditDecision = addPicked(QStringLiteral("Документ"), QStringLiteral("EditDecision"), sbListDecisuion,
                             QStringLiteral("sbListDecisuion"), QStringLiteral("Список решений"));
    connect(sbListDecisuion, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { sbListDecisuionClick(); }); });
}

void TNewPrivilege::refresh() {
    TDetailCard::refresh();
    EditDecision->clear();
    EditDecision->setText(
        DetailCards::DecisionTextOf(logic.dataset()->fieldByName(QStringLiteral("ID_Decision")).Value()));
}

void TNewPrivilege::sbListDecisuionClick() {
    // Typed text goes to the record before the list opens, because the refresh at the end reloads
    // the card from the record.
    commitTyping();
    if (RegisterWindows::exec(QStringLiteral("ListDecision"), QStringLiteral("Select")) !=
        QLatin1String("Ok"))
        return;
    DetailCards::TakeDecision(*logic.dataset(), QStringLiteral("Date_First"));
    // TakeDecision is given the Date_First column as well, so the whole card is reloaded, not just
    // the decision's text.
    refresh();
}
