#pragma once
#include "register/records/DetailCardsUi.h"

// The pledge card: dates, registration, sum and the bank by its MFO code;
// a bank the directory lacks joins it with the pledge.
class TNewMortgage : public TDetailCard {
    Q_OBJECT
public:
    explicit TNewMortgage(QWidget* parent = nullptr);

    QLineEdit *DBEdit1, *EditBank;

    void ShowBankName();

protected:
    void refresh() override;
};
