#pragma once
#include "register/records/DetailCardsUi.h"

// The contour card: its number and computed measures.
class TNewPolygon : public TDetailCard {
    Q_OBJECT
public:
    explicit TNewPolygon(QWidget* parent = nullptr);
};
