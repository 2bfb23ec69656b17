#pragma once
#include "register/DetailCardsUi.h"

// A point of a plan contour, entered in series.
class TNewPlanPoint : public TDetailCard {
    Q_OBJECT
public:
    explicit TNewPlanPoint(QWidget* parent = nullptr);
};
