#pragma once
#include "register/records/DetailCardsUi.h"

// The soil-group card: name, fertility, valuation, land kind and whether
// the group is cut out of the parcel.
class TNewAgro : public TDetailCard {
    Q_OBJECT
public:
    explicit TNewAgro(QWidget* parent = nullptr);
};
