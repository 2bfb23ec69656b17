#pragma once
#include "register/DetailCardsUi.h"

// A point of a restriction's outline.
class TNewLimPoint : public TDetailCard {
    Q_OBJECT
public:
    explicit TNewLimPoint(QWidget* parent = nullptr);
};
