#pragma once
#include <cstddef>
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

// The index of the first point of the contour's last ring, walking the rings
// as the recalculations do (0 for an empty contour).
template <class Point> size_t LastRingStart(const std::vector<Point>& pts) {
    const size_t n = pts.size();
    if (n == 0)
        return 0;
    size_t start = 0;
    size_t i = 1;
    while (i < n) {
        if (i + 1 < n && pts[i].Number == pts[start].Number) {
            start = i + 1;
            i = start + 1;
        } else {
            ++i;
        }
    }
    return start;
}

// Whether the contour's last ring is left open and is to be closed in the
// computation: its last point neither carries the ring's first Number nor
// lies on its first point, and the ring has three distinct places or more.
template <class Point> bool LastRingOpen(const std::vector<Point>& pts) {
    if (pts.size() < 3)
        return false;
    const size_t start = LastRingStart(pts);
    const Point& first = pts[start];
    const Point& last = pts.back();
    if (last.Number == first.Number || (last.X == first.X && last.Y == first.Y))
        return false;
    RingPlaces places;
    for (size_t i = start; i < pts.size() && !places.encloses(); ++i)
        places.add(pts[i].X, pts[i].Y);
    return places.encloses();
}
} // namespace Geometry
