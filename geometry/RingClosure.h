#pragma once
#include "common/PrecisionRounding.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

// How a contour's points make rings: a ring ends at the point that carries
// its first point's Number, and the point after that starts the next ring.
// Only a contour's last ring can end without such a point. The area and
// perimeter computations count an open last ring as closed back to its
// first point (the closing side included), without adding a point to the
// contour: the stored points stay as they were typed. A ring of fewer than
// three distinct places encloses nothing and adds no area.
namespace Geometry {

// Counts the distinct places of a ring, up to three.
class RingPlaces {
public:
    void add(double x, double y) {
        for (int i = 0; i < m_count; ++i)
            if (m_x[i] == x && m_y[i] == y)
                return;
        if (m_count < 3) {
            m_x[m_count] = x;
            m_y[m_count] = y;
            ++m_count;
        }
    }
    // Three places or more: the ring can enclose an area.
    bool encloses() const { return m_count >= 3; }

private:
    double m_x[3] = {0, 0, 0};
    double m_y[3] = {0, 0, 0};
    int m_count = 0;
};

// The contour's rings as index spans (from, to), both points included: a
// ring runs from its first point to the point that carries its first
// point's Number, the next point starts the next ring, and the last ring
// runs to the contour's last point (a lone last point is a ring of its own).
template <class Points> std::vector<std::pair<size_t, size_t>> RingSpans(const Points& pts) {
    std::vector<std::pair<size_t, size_t>> spans;
    const size_t n = size_t(pts.size());
    size_t from = 0;
    while (from < n) {
        size_t to = from + 1;
        while (to + 1 < n && pts[to].Number != pts[from].Number)
            ++to;
        spans.emplace_back(from, std::min(to, n - 1));
        from = to + 1;
    }
    return spans;
}

// The index of the first point of the contour's last ring, walking the rings
// as the recalculations do (0 for an empty contour).
template <class Points> size_t LastRingStart(const Points& pts) {
    const std::vector<std::pair<size_t, size_t>> spans = RingSpans(pts);
    return spans.empty() ? 0 : spans.back().first;
}

// Whether the contour's last ring is left open and is to be closed in the
// computation: its last point neither carries the ring's first Number nor
// lies on its first point, and the ring has three distinct places or more.
template <class Points> bool LastRingOpen(const Points& pts) {
    if (pts.size() < 3)
        return false;
    const size_t start = LastRingStart(pts);
    const auto& first = pts[start];
    const auto& last = pts.back();
    if (last.Number == first.Number || (last.X == first.X && last.Y == first.Y))
        return false;
    RingPlaces places;
    for (size_t i = start; i < size_t(pts.size()) && !places.encloses(); ++i)
        places.add(pts[i].X, pts[i].Y);
    return places.encloses();
}

// The contour as pictures, labels and drawings show it: an open last ring
// (LastRingOpen) gets its closing point, a copy of the ring's first point
// that ends the ring's closing side. Its length is the closing side's,
// rounded to centimetres as the recalculation rounds every side, and is
// handed to `setLength` (the caller's length field); the copy keeps the
// first point's number, key, angles and label offsets. Returns whether the
// point was added. The contour's stored points are not touched: the caller
// passes its own copy of them.
template <class Points, class SetLength> bool AppendClosingPoint(Points& pts, SetLength setLength) {
    if (!LastRingOpen(pts))
        return false;
    auto closing = pts[LastRingStart(pts)];
    const auto& last = pts.back();
    setLength(closing, Precision::Round2(std::hypot(closing.X - last.X, closing.Y - last.Y)));
    pts.push_back(closing);
    return true;
}
} // namespace Geometry
