#pragma once
#include "register/DetailCardsUi.h"

// A point of a servitude's outline.
class TNewServPoint : public TDetailCard {
    Q_OBJECT
public:
    explicit TNewServPoint(QWidget* parent = nullptr);
};
