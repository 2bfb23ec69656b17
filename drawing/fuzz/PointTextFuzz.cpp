// Feeds arbitrary text to the reader of pasted points: every read must come
// back, or fail with VlmError naming the line, without a crash; every
// coordinate read is finite, and the objects read write back as point text.
#include "drawing/DrawingClipboard.h"
#include "platform/VlmError.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    VlmTypes::TArrObjects objects;
    try {
        objects = DrawingClipboard::ReadPointText(text);
    } catch (const VlmError& e) {
        if (!e.message().startsWith(QStringLiteral("Строка ")))
            __builtin_trap();
        return 0;
    }
    for (const VlmTypes::TArrPoly& o : objects.Items)
        for (const VlmTypes::TArrPoint& v : o.Points)
            if (!std::isfinite(v.X) || !std::isfinite(v.Y) || !std::isfinite(v.H))
                __builtin_trap();
    VlmTypes::TSelObjects all;
    for (int i = 0; i < objects.Items.size(); ++i) {
        VlmTypes::TSelObjectItem s;
        s.ObjectIndex = i;
        all.Items.append(s);
    }
    try {
        (void)DrawingClipboard::PointText(objects, all, Precision::PrecisionSettings());
    } catch (const VlmError&) {
        // A coordinate too large to round is reported, not written.
    }
    return 0;
}
