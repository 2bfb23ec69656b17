#pragma once
#include "register/records/PledgeCardUi.h"

// The pledge card: dates, registration, sum and the bank by its MFO code;
// a bank the directory lacks joins it with the pledge.
class TNewMortgage : public TPledgeCard {
    Q_OBJECT
public:
    explicit TNewMortgage(QWidget* parent = nullptr);
};
