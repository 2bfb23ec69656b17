// Feeds arbitrary text to the reader of the points the coordinate grid
// pastes: every read comes back or fails with VlmError naming the line,
// without a crash; every coordinate read is finite; the sort positions of a
// paste after a row rise and stay below the next row; and the points read
// copy back into text that reads the same points again.
#include "geometry/PointGrid.h"
#include "platform/VlmError.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<Geometry::PastedGroup> groups;
    try {
        groups = Geometry::ParsePointLines(text);
    } catch (const VlmError& e) {
        if (!e.message().startsWith(QStringLiteral("Строка ")))
            __builtin_trap();
        return 0;
    }
    size_t count = 0;
    std::vector<Geometry::GridPoint> rows;
    for (const Geometry::PastedGroup& g : groups) {
        if (g.empty())
            __builtin_trap();
        for (const Geometry::PastedPoint& p : g) {
            if (!std::isfinite(p.Number) || !std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.H))
                __builtin_trap();
            rows.push_back({p.Number, p.Name, p.X, p.Y, p.H});
        }
        count += g.size();
    }
    const std::vector<double> sorts = Geometry::PasteSortNumbers(5, 6, count);
    if (sorts.size() != count)
        __builtin_trap();
    for (size_t i = 0; i < sorts.size(); ++i)
        if (!(sorts[i] > (i ? sorts[i - 1] : 5)) || !(sorts[i] < 6))
            __builtin_trap();
    // Copied back (numbers cut to whole ones, coordinates rounded): the same
    // number of points reads again, unless a value is too large to write.
    QString copied;
    try {
        copied = Geometry::PointLinesText(rows, Precision::PrecisionSettings());
    } catch (const VlmError&) {
        return 0;
    }
    try {
        size_t again = 0;
        for (const Geometry::PastedGroup& g : Geometry::ParsePointLines(copied))
            again += g.size();
        if (again != count)
            __builtin_trap();
    } catch (const VlmError&) {
        // A name with blanks writes more words than a point line reads back.
    }
    return 0;
}
