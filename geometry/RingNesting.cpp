/*
 * Works out how the rings of one figure lie in one another and, from that, which contours are
 * summed together when the figure's area is taken. NestRings compares rings pairwise, first by
 * area and bounding box, then by RingInside, which puts single places to PlaceAgainstRing.
 * ContourGroups reads the nesting of each contour's first ring and follows it to the contour it
 * counts with. Those groups, with the contours' signed areas, are the input of NestedAreaSum.
 * Nothing is kept between calls.
 */
#include "geometry/RingNesting.h"

#include <algorithm>
#include <cmath>

namespace Geometry {
namespace {
struct Box {
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    bool holds(const Box& o) const {
        return XMin <= o.XMin && o.XMax <= XMax && YMin <= o.YMin && o.YMax <= YMax;
    }
};

// Reads r[0], so the ring must not be empty; NestRings calls it only for rings of three places or
// more.
Box boxOf(const PlaceRing& r) {
    Box b{r[0].X, r[0].Y, r[0].X, r[0].Y};
    for (const RingPlace& p : r) {
        b.XMin = std::min(b.XMin, p.X);
        b.XMax = std::max(b.XMax, p.X);
        b.YMin = std::min(b.YMin, p.Y);
        b.YMax = std::max(b.YMax, p.Y);
    }
    return b;
}
} // namespace

int PlaceAgainstRing(const PlaceRing& ring, double x, double y) {
    bool inside = false;
    const size_t count = ring.size();
    // j starts at the last place, so the first side tested is the one closing the ring. An empty
    // ring skips the loop and counts as outside.
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
        const RingPlace& a = ring[j];
        const RingPlace& b = ring[i];
        const double cross = (b.X - a.X) * (y - a.Y) - (b.Y - a.Y) * (x - a.X);
        if (cross == 0 && std::min(a.X, b.X) <= x && x <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= y &&
            y <= std::max(a.Y, b.Y))
            return 0;
        // A side counts when exactly one of its ends lies above y, so a vertex level with the
        // place is not counted twice, and a side of constant Y never reaches the division. For the
        // square (0,0), (0,4), (4,4), (4,0) and the place (2,2), only the side at X = 4 flips the
        // flag: inside.
        if ((a.Y > y) != (b.Y > y) && x < a.X + (b.X - a.X) * (y - a.Y) / (b.Y - a.Y))
            inside = !inside;
    }
    return inside ? 1 : -1;
}

bool RingInside(const PlaceRing& a, const PlaceRing& b) {
    if (a.empty() || b.size() < 3)
        return false;
    // The first place off b's line decides for the whole ring, which holds as long as the rings do
    // not cross.
    for (const RingPlace& p : a) {
        const int at = PlaceAgainstRing(b, p.X, p.Y);
        if (at != 0)
            return at > 0;
    }
    // Reached when all of a's places lie on b's line, as for a diamond with its corners on the
    // middles of a square's sides: (0,2) and (2,4) give the middle (1,3), which is inside the
    // square 0 to 4.
    for (size_t i = 0; i < a.size(); ++i) {
        const RingPlace& p = a[i];
        const RingPlace& q = a[(i + 1) % a.size()];
        const int at = PlaceAgainstRing(b, (p.X + q.X) / 2, (p.Y + q.Y) / 2);
        if (at != 0)
            return at > 0;
    }
    return false;
}

double SignedRingArea(const PlaceRing& ring) {
    long double s = 0;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const RingPlace& a = ring[i];
        const RingPlace& b = ring[(i + 1) % n];
        s += (long double)a.X * b.Y - (long double)b.X * a.Y;
    }
    return double(s / 2);
}

RingNest NestRings(const std::vector<PlaceRing>& rings) {
    const size_t count = rings.size();
    RingNest nest{std::vector<int>(count, 0), std::vector<int>(count, -1)};
    // Rings of fewer than three places keep area 0, which rules them out both as the inner ring
    // and as the holder.
    std::vector<double> areas(count, 0);
    std::vector<Box> boxes(count);
    for (size_t i = 0; i < count; ++i)
        if (rings[i].size() >= 3) {
            areas[i] = std::fabs(SignedRingArea(rings[i]));
            boxes[i] = boxOf(rings[i]);
        }
    for (size_t i = 0; i < count; ++i) {
        if (areas[i] == 0)
            continue;
        for (size_t j = 0; j < count; ++j) {
            // The holder must be strictly larger, so two equal rings never hold each other and
            // Around leads to a larger ring at each step. The costly RingInside comes last.
            if (i == j || areas[j] <= areas[i] || !boxes[j].holds(boxes[i]) ||
                !RingInside(rings[i], rings[j]))
                continue;
            ++nest.Depth[i];
            if (nest.Around[i] < 0 || areas[j] < areas[size_t(nest.Around[i])])
                nest.Around[i] = int(j);
        }
    }
    return nest;
}

std::vector<size_t> ContourGroups(const std::vector<PlaceRing>& rings, const std::vector<size_t>& ringContour,
                                  size_t contourCount) {
    std::vector<size_t> group(contourCount);
    for (size_t c = 0; c < contourCount; ++c)
        group[c] = c;
    if (contourCount < 2)
        return group;
    const RingNest nest = NestRings(rings);
    // The contour each cut-out contour lies in; itself for the others.
    std::vector<size_t> around(contourCount);
    std::vector<bool> seen(contourCount, false);
    for (size_t c = 0; c < contourCount; ++c)
        around[c] = c;
    // Only the first ring met for a contour decides; its later rings are skipped.
    for (size_t k = 0; k < rings.size(); ++k) {
        const size_t c = ringContour[k];
        if (seen[c])
            continue;
        seen[c] = true;
        // An odd depth is at least 1, so Around is set here and is not -1. A plot has depth 0, a
        // cut-out in it 1, an island in that cut-out 2.
        if (nest.Depth[k] % 2 == 1)
            around[c] = ringContour[size_t(nest.Around[k])];
    }
    // A cut-out contour may lie in an island ring of another cut-out
    // contour: it counts with the contour that one counts with. The smallest
    // ring around a ring lies in fewer rings, so the chain ends; the bound
    // only guards against rings that cross one another.
    for (size_t c = 0; c < contourCount; ++c) {
        size_t at = c;
        for (size_t step = 0; step < contourCount && around[at] != at; ++step)
            at = around[at];
        group[c] = at;
    }
    return group;
}

long double NestedAreaSum(const std::vector<size_t>& groups, const std::vector<long double>& contourAreas) {
    std::vector<long double> sums(contourAreas.size(), 0);
    // With areas 100, -20 and -30 and groups 0, 0 and 2, the sums are 80, 0 and -30, and the total
    // is 110.
    for (size_t c = 0; c < contourAreas.size(); ++c)
        sums[groups[c]] += contourAreas[c];
    long double total = 0;
    for (const long double s : sums)
        total += std::fabs(s);
    return total;
}

} // namespace Geometry
