// One input cut into the three files of a shapefile: two little-endian
// 16-bit lengths, then the main file, the index and the attribute table.
// The reader must refuse what it cannot read with VlmError, never crash.
#include "exchange/gis/ShapeImport.h"
#include "platform/VlmError.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const size_t shpSize = data[0] | data[1] << 8;
    const size_t shxSize = data[2] | data[3] << 8;
    const char* rest = reinterpret_cast<const char*>(data + 4);
    const size_t left = size - 4;
    const size_t a = shpSize < left ? shpSize : left;
    const size_t b = shxSize < left - a ? shxSize : left - a;
    const QByteArray shp(rest, qsizetype(a));
    const QByteArray shx(rest + a, qsizetype(b));
    const QByteArray dbf(rest + a + b, qsizetype(left - a - b));
    try {
        const ShapeImport::Contents c = ShapeImport::Parse(
            shp, shx, dbf, {QStringLiteral("f.shp"), QStringLiteral("f.shx"), QStringLiteral("f.dbf")});
        for (const ShapeImport::Record& r : c.Records)
            ShapeImport::Vertices(r, Precision::PrecisionSettings{});
    } catch (const VlmError&) {
    }
    return 0;
}
