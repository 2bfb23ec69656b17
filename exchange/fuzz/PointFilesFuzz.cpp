// One input read by one of the point-file readers or total-station parsers:
// the first byte picks which (modulo their number), the rest is the file.
// Every pane option is tried in turn. A reader must refuse what it cannot
// read with VlmError, never crash or hang.
#include "exchange/points/PointFiles.h"
#include "exchange/points/Tacheometry.h"
#include "platform/VlmError.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int pick = data[0] % (PointFiles::kKinds + 3);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        if (pick < PointFiles::kKinds) {
            PointPane pane;
            pane.Offsets = (data[0] / 32) % 2 ? PointPane::Offset::Given : PointPane::Offset::NegativeOnly;
            PointFiles::Options o;
            o.Pane = &pane;
            o.MapInfoYX = data[0] >= 128;
            PointFiles::Apply(pane, PointFiles::Read(PointFiles::Kind(pick), bytes, o));
            // What a reader gives, the pane's commands take.
            pane.Edit4 = QStringLiteral("A");
            PointPane byName = pane;
            byName.SelectByName();
            pane.SelectByLetter();
            pane.Reverse();
        } else {
            Tacheometry::Parse(Tacheometry::Kind(pick - PointFiles::kKinds), bytes,
                               Precision::PrecisionSettings{});
        }
    } catch (const VlmError&) {
    }
    return 0;
}
