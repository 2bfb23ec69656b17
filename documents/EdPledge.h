#pragma once
#include "register/records/DetailCardsUi.h"

// The pledge card of the register's current building: the bank by its MFO
// code, the dates, registration, sum and comments; a bank the directory
// lacks joins it with the pledge.
class TNewPledge : public TDetailCard {
    Q_OBJECT
public:
    explicit TNewPledge(QWidget* parent = nullptr);

    QLineEdit *DBEdit1, *EditBank;

    void ShowBankName();

protected:
    void refresh() override;
};
