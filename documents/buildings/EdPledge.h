#pragma once
#include "register/records/PledgeCardUi.h"

// The pledge card of the register's current building: the bank by its MFO
// code, the dates, registration, sum and comments; a bank the directory
// lacks joins it with the pledge.
class TNewPledge : public TPledgeCard {
    Q_OBJECT
public:
    explicit TNewPledge(QWidget* parent = nullptr);
};
