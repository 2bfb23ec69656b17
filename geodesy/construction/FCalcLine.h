#pragma once
#include "geodesy/construction/ConstructionWidgetsUi.h"

class QRadioButton;

// "Ресчёт секущей линии": the secant inside the parcel along its boundary
// between two vertices, into the calculation table.
class TCalcLine : public TTwoPointWindow {
public:
    TCalcLine();
    // "Первая и последняя точки секущей на": "пересечении с контуром
    // участка" or "за пределами контура".
    QRadioButton *rbOnContour, *rbBeyond;
    void Calculate() override;
};

// Shown modally over the two chosen points.
void ShowCalcLine(const TTwoPointWindow::Chosen& first, const TTwoPointWindow::Chosen& second,
                  std::function<ConstructionTable::Link()> table);
