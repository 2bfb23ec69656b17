#pragma once
#include "register/DetailCardsUi.h"

// A point of a soil group, entered in series.
class TNewAgroPoint : public TDetailCard {
    Q_OBJECT
public:
    explicit TNewAgroPoint(QWidget* parent = nullptr);
};
