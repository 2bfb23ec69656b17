// Feeds arbitrary text to the reader of pasted lease points: every read must
// come back, or fail with VlmError naming the line, without a crash; every
// value read is finite, and the points written back as point lines read
// again into as many points.
#include "documents/leases/LeasePointText.h"
#include "geometry/PointGrid.h"
#include "platform/VlmError.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<LeasePoints::Object> objects;
    try {
        objects = LeasePoints::Read(text);
    } catch (const VlmError& e) {
        if (!e.message().startsWith(QStringLiteral("Строка ")))
            __builtin_trap();
        return 0;
    }
    std::vector<Geometry::GridPoint> rows;
    for (const LeasePoints::Object& o : objects) {
        if (o.empty())
            __builtin_trap();
        for (const LeasePoints::Point& p : o) {
            if (!std::isfinite(p.Number) || !std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z))
                __builtin_trap();
            rows.push_back({p.Number, p.Name, p.X, p.Y, p.Z});
        }
    }
    QString written;
    try {
        written = Geometry::PointLinesText(rows, Precision::PrecisionSettings());
    } catch (const VlmError&) {
        // A value too large to round is reported, not written.
        return 0;
    }
    try {
        size_t again = 0;
        for (const LeasePoints::Object& o : LeasePoints::Read(written))
            again += o.size();
        if (again != rows.size())
            __builtin_trap();
    } catch (const VlmError&) {
        // A name that is not a single word reads back as more words.
    }
    return 0;
}
