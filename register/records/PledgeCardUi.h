#pragma once
#include "register/records/DetailCardsUi.h"

// What the pledge cards of parcels and of buildings share: the bank by its
// MFO code with its name shown beside; a bank the directory lacks joins it
// with the pledge, both stored together or not at all.
class TPledgeCard : public TDetailCard {
    Q_OBJECT
public:
    using TDetailCard::TDetailCard;

    QLineEdit *DBEdit1 = nullptr, *EditBank = nullptr;

    void ShowBankName();

protected:
    // "МФО банка" and "Наименование банка".
    void addBank();
    // Save stores a new bank with the pledge in one transaction, and the
    // banks are read again whatever the outcome.
    void saveWithBank();
    void refresh() override;
};
