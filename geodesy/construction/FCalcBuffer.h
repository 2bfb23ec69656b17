#pragma once
#include "geodesy/construction/ConstructionWidgetsUi.h"

// "Ресчёт буферной зоны": the boundary offset by the width between two
// vertices, or round a whole ring, into the calculation table.
class TCalcBuffer : public TTwoPointWindow {
public:
    TCalcBuffer();
    void Calculate() override;
};

// Shown modally over the two chosen points.
void ShowCalcBuffer(const TTwoPointWindow::Chosen& first, const TTwoPointWindow::Chosen& second,
                    std::function<ConstructionTable::Link()> table);
