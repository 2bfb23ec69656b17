/*
 * Builds the pledge card's column-bound edits in display order and sets up the save that takes in
 * the bank.
 */
#include "register/records/EdMortgage.h"
#include "register/records/RegisterCards.h"

#include <QLineEdit>

TNewMortgage::TNewMortgage(QWidget* parent)
    : TPledgeCard(*Cards::card(QStringLiteral("NewMortgage")), parent) {
    addParcelPanel(false);
    addEdit(QStringLiteral("Начало действия залога"), QStringLiteral("DateFirst"));
    addEdit(QStringLiteral("Окончание действия залога"), QStringLiteral("DateLast"));
    addEdit(QStringLiteral("Дата регистрации"), QStringLiteral("Reg_Date"));
    addEdit(QStringLiteral("Регистрационный номер"), QStringLiteral("Reg_Number"), 10);
    addEdit(QStringLiteral("Сумма залога"), QStringLiteral("Cost"));
    addBank();
    addMemo(QStringLiteral("Комментарии"), QStringLiteral("Note"));
    // The column name passed in is ignored; the text is read from EditBank at call time, not now.
    logic.composed = [this](const QString&) { return QVariant(EditBank->text()); };
    saveWithBank();
}
