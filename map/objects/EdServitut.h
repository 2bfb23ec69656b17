#pragma once
#include "register/records/EdLimination.h"

// The card of one servitude of the current parcel on DM1.TbServitut: kind,
// term, ground and its document, registration, the holder, cost, area and
// perimeter; its contour points; how it is drawn.
class TNewServitut : public TEncumbranceCard {
    Q_OBJECT
public:
    explicit TNewServitut(QWidget* parent = nullptr);
    // The primitive picker in "Servitut"; on "Ok" its name is the fill text.
    void SpeedButton13Click() override;
};
