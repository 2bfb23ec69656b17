// Feeds arbitrary bytes to the shape record reader and the layer indexer as
// both the shape file and its index: the input's own words give the offsets
// and lengths asked for. Every record must read or throw VlmError, never
// read outside the input or allocate without bound.
#include "common/ShapeFile.h"
#include "platform/VlmError.h"

#include <QByteArray>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        ShapeReader reader(bytes, QStringLiteral("fuzz.shp"));
        reader.Decode = [](double v, int axis) { return axis == 0 ? v * 2 : -v; };
        QVector<int32_t> starts;
        QVector<MapTypes::TMapPoint> points;
        for (size_t at = 100; at + 8 <= size && at < 100 + 8 * 64; at += 8) {
            uint32_t offset = 0, words = 0;
            std::memcpy(&offset, data + at, 4);
            std::memcpy(&words, data + at + 4, 4);
            try {
                // The length in bytes, as the layer model keeps it (wrapping as it may).
                const int32_t length = int32_t(qint64(int32_t(qFromBigEndian(words))) * 2);
                reader.ReadHead(int(at / 8), int32_t(qFromBigEndian(offset)), length);
                reader.ReadParts(starts, points);
            } catch (const VlmError&) {
            }
        }
        // The indexer: the whole index, then the block boxes of its records.
        const QVector<MapTypes::TMapObject> objects =
            ShapeFile::ParseIndex(bytes, QStringLiteral("fuzz.shx"));
        const QVector<MapTypes::TMapBox> boxes = ShapeFile::BlockBoxes(reader, objects, 100);
        if (boxes.size() != objects.size() / 100 + 1)
            __builtin_trap();
    } catch (const VlmError&) {
    }
    return 0;
}
