// One ArcView polygon text read for parcels, plan contours or soil groups
// (the first byte picks, and the offset option); the rest is the text. The
// reader must refuse what it cannot read with VlmError, never crash or
// hang.
#include "exchange/gis/ArcViewPolygons.h"
#include "exchange/points/PointPane.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    PointPane pane;
    pane.Lines =
        CodePage::fromCp1251(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)))
            .split(QLatin1Char('\n'));
    pane.Offsets = (data[0] / 4) % 2 ? PointPane::Offset::Given : PointPane::Offset::NegativeOnly;
    try {
        ArcViewPolygons::Read(pane.Lines, pane, ArcViewPolygons::Target(data[0] % 3),
                              Precision::PrecisionSettings{});
    } catch (const VlmError&) {
    }
    return 0;
}
