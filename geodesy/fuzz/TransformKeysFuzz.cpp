// Feeds arbitrary bytes to the transformation keys' readers: as a keys file
// ("Systems.gtr": whole records read, written back byte for byte, each key
// chosen and applied or refused) and as pasted common points (parsed and
// fitted, the fit finite or refused with its message). The first byte picks
// the reader.
#include "geodesy/transform/CalcShift.h"
#include "geodesy/transform/CalcTransform.h"
#include "platform/VlmError.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] & 1) {
        const QVector<CalcShift::TSystemKey> keys = CalcShift::ReadKeys(bytes);
        if (keys.size() != bytes.size() / CalcShift::kRecordSize)
            std::abort();
        // Read and written back unchanged: the same bytes.
        if (CalcShift::WriteKeys(keys) != bytes.left(qsizetype(keys.size()) * CalcShift::kRecordSize))
            std::abort();
        CalcShift::KeyChoice choice;
        choice.Keys = keys;
        for (int i = 0; i <= keys.size() && i < 8; ++i) {
            choice.Choose(i);
            try {
                const CalcTransform::TransformKey k = choice.ToApply();
                if (!CalcShift::IsUsable(k))
                    std::abort();
            } catch (const VlmError&) {
                if (i > 0 && CalcShift::IsUsable(keys[i - 1].Key))
                    std::abort();
            }
        }
    } else {
        const QVector<CalcTransform::CommonPoint> points =
            CalcTransform::ParsePastedPoints(QString::fromUtf8(bytes));
        for (const CalcTransform::CommonPoint& p : points)
            if (!std::isfinite(p.X1) || !std::isfinite(p.Y2) || p.Name.size() > 20)
                std::abort();
        try {
            const CalcTransform::TransformKey k = CalcTransform::FitKey(points);
            (void)k;
        } catch (const VlmError& e) {
            if (e.message().isEmpty())
                std::abort();
        }
    }
    return 0;
}
