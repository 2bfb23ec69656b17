#pragma once
#include "map/print/MapPrintWindowUi.h"

class MapDocument;

// The print layout of the map-document window: the map as last drawn, at
// its natural size (so at the map's scale), centred on one sheet and
// printed through the shared tiled report with this window's frame and
// sheet-number options.
class TMapPrint : public MapPrintWindow {
public:
    explicit TMapPrint(MapDocument& doc, QWidget* parent = nullptr);

    MapDocument& Doc;

    // The show steps, then modally.
    void Execute();

protected:
    void FillReport() override;
    QString ScaleText() const override;
    void ScaleMenuClick(int index, int denominator) override;
};

namespace MapPrintWindows {
// The layout window on the map document, made on first use and kept;
// shown modally.
void Show(MapDocument& doc);
TMapPrint* Instance();
void Reset();
} // namespace MapPrintWindows
