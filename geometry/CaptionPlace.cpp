#include "geometry/CaptionPlace.h"

#include <algorithm>

namespace Geometry {

QPointF CaptionPlace(const std::vector<CaptionRing>& rings, double x, double y) {
    struct Crossing {
        double e;  // the easting where a side crosses the centre's northing
        int north; // +1 for a side running north, -1 running south
    };
    std::vector<Crossing> crossings;
    int inside = 0, winding = 0;
    for (const CaptionRing& r : rings) {
        int beyond = 0;
        for (size_t i = 0; i < r.size(); ++i) {
            const QPointF& a = r[i];
            const QPointF& b = r[(i + 1) % r.size()];
            if ((a.x() > x) == (b.x() > x))
                continue;
            const Crossing c{a.y() + (x - a.x()) * (b.y() - a.y()) / (b.x() - a.x()), b.x() > a.x() ? 1 : -1};
            crossings.push_back(c);
            if (c.e > y) {
                ++beyond;
                winding += c.north;
            }
        }
        inside += beyond % 2;
    }
    if (inside == 0 || winding != 0)
        return QPointF(x, y);
    // Walked from the west, where no ring is around, each side crossed
    // changes the sum of the rings around by its direction.
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.e < b.e; });
    double from = 0, best = -1, bestFrom = y, bestTo = y;
    int around = 0;
    for (const Crossing& c : crossings) {
        const int before = around;
        around -= c.north;
        if (before == 0 && around != 0)
            from = c.e;
        else if (before != 0 && around == 0 && c.e - from > best) {
            best = c.e - from;
            bestFrom = from;
            bestTo = c.e;
        }
    }
    return QPointF(x, bestFrom + (bestTo - bestFrom) / 2);
}

} // namespace Geometry
