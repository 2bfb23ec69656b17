// Feeds arbitrary shape rows to the hit test's walk over the other parcels:
// the counts, extents and blob of a row and the probe point come from the
// input. Every walk comes back without a crash, never reads past the
// decoded points, and the copy holds as many vertices as the shape.
#include "drawing/NeighbourShapes.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
template <class T> T take(const uint8_t*& p, size_t& left) {
    T v{};
    if (left >= sizeof(T)) {
        std::memcpy(&v, p, sizeof(T));
        p += sizeof(T);
        left -= sizeof(T);
    }
    return v;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* p = data;
    size_t left = size;
    const int32_t type = take<uint8_t>(p, left) % 2 ? 5 : take<int32_t>(p, left);
    const double xMin = take<double>(p, left), yMin = take<double>(p, left);
    const double xMax = take<double>(p, left), yMax = take<double>(p, left);
    const int32_t parts = take<int32_t>(p, left), points = take<int32_t>(p, left);
    const double E = take<double>(p, left), N = take<double>(p, left);
    const uint8_t tolerance = take<uint8_t>(p, left);
    const QByteArray blob(reinterpret_cast<const char*>(p), qsizetype(left));

    const NeighbourShape row = NeighbourShape::FromRow(1, type, xMin, yMin, xMax, yMax, parts, points,
                                                       QVariant(blob), QStringLiteral("сусід"), 0, 0);
    if (row.Shape && (qint64(row.Shape->Points.size()) != points || qint64(row.Shape->Parts.size()) != parts))
        __builtin_trap();
    HitTolerances tol;
    tol.Extent = tolerance;
    tol.Vertex = tolerance / 2.0;
    tol.Segment = tolerance / 10.0;
    VlmTypes::TArrPoly copy = NeighbourWalk::NewCopy(row);
    VlmTypes::TSelObjectItem hit;
    double h = 0;
    // Twice: the second walk refreshes the copy the first one filled.
    for (int k = 0; k < 2; ++k) {
        NeighbourWalk::Walk(row, E, N, tol, 0, copy, hit, h);
        if (row.Shape && copy.Points.size() != qsizetype(row.Shape->Points.size()))
            __builtin_trap();
        if (hit.OnVertex && (hit.VertexIndex < 0 || hit.VertexIndex >= copy.Points.size()))
            __builtin_trap();
    }
    return 0;
}
