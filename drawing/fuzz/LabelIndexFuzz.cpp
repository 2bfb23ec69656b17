// Feeds arbitrary bytes as the label index "vlm.lbl": counting, reading
// every record, reading past the end, the label under a point and the
// rectangle selection must come back (or fail with VlmError) without a
// crash, whatever the records hold (truncated files, NaN rectangles).
#include "drawing/LabelIndex.h"
#include "platform/VlmError.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("vlm.lbl"));
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const int count = LabelIndex::RecordCount(name);
    if (qint64(count) * LabelIndex::RecordSize > qint64(size))
        __builtin_trap();
    for (int k = 0; k <= count; ++k) {
        try {
            const TLabelRecord r = LabelIndex::ReadLabelRecord(name, k);
            if (k == count)
                __builtin_trap(); // past the end must fail
            // A record written back reads back the same.
            const TLabelRecord again = LabelIndex::Decode(LabelIndex::Encode(r));
            if (again.OwnerKey != r.OwnerKey || again.Kind != r.Kind)
                __builtin_trap();
        } catch (const VlmError&) {
            if (k < count)
                __builtin_trap();
        }
    }
    // The probe point and rectangle come from the first bytes.
    int32_t x = 0, y = 0;
    if (size >= 8) {
        std::memcpy(&x, data, 4);
        std::memcpy(&y, data + 4, 4);
    }
    // Reduced before negating: -INT_MIN does not exist.
    const int px = x % 5000, py = y % 5000;
    const LabelIndex::PointHit hit = LabelIndex::FindLabelAt(name, QPoint(px, py));
    if (hit.Record >= count)
        __builtin_trap();
    std::vector<int> selection;
    LabelIndex::ToggleLabelsInRect(name, QRectF(QPointF(-px, -py), QPointF(px, py)), size % 2 == 0,
                                   selection);
    for (int k : selection)
        if (k < 0 || k >= count)
            __builtin_trap();
    (void)LabelIndex::HasLabel(name, double(x), double(y), QStringLiteral("1"));
    return 0;
}
