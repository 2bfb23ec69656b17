// One input as the geometry files of a Місто pass: the object file's length
// (4 bytes, little endian), the object file, then the vertex file. Every
// object record's contour is walked; the walk must end on any bytes without
// reading past them.
#include "exchange/surveys/Misto.h"

#include <QBuffer>
#include <QByteArray>
#include <QtEndian>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const quint32 split = qFromLittleEndian<quint32>(data);
    const QByteArray rest(reinterpret_cast<const char*>(data) + 4, qsizetype(size - 4));
    const qsizetype at = qsizetype(std::min<quint64>(split, quint64(rest.size())));
    QByteArray objects = rest.left(at), vertices = rest.mid(at);
    QBuffer objectFile(&objects), vertexFile(&vertices);
    objectFile.open(QIODevice::ReadOnly);
    vertexFile.open(QIODevice::ReadOnly);
    for (qint64 i = 0;; ++i) {
        const std::optional<Misto::ObjectRecord> r = Misto::ReadObjectRecord(objectFile, i);
        if (!r)
            break;
        const Misto::Contour c = Misto::WalkContour(*r, &vertexFile);
        if (c.Vertices.size() > std::size_t(vertices.size() / Misto::kPairSize))
            __builtin_trap(); // each pair is read once at most
    }
    return 0;
}
