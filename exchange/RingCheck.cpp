/*
 * Finds rings that enclose no proper area and words the summary line about them. Check drops
 * repeated places, measures the area, looks for a turn straight back and then sweeps the sides
 * from left to right for crossings. It returns the first fault met, so a flat ring is ZeroArea
 * even when its sides overlap.
 */
#include "exchange/RingCheck.h"

#include <algorithm>
#include <cmath>

namespace RingCheck {
namespace {

// Index keeps the side's position in the ring, which sorting by MinX would otherwise lose.
struct Side {
    Place A, B;
    double MinX, MaxX;
    size_t Index;
};

// The sign of the turn a, b, c: 1 to the left, -1 to the right, 0 on one line.
int turn(const Place& a, const Place& b, const Place& c) {
    const long double v = ((long double)b.X - a.X) * ((long double)c.Y - a.Y) -
                          ((long double)b.Y - a.Y) * ((long double)c.X - a.X);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Only a box test: it proves that p lies on the side a-b just when the three are already known to
// be on one line.
bool within(const Place& a, const Place& b, const Place& p) {
    return std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y &&
           p.Y <= std::max(a.Y, b.Y);
}

// Sides cross when each has its ends on opposite sides of the other. A zero turn means an end on
// the other's line, and touching there counts as meeting too.
bool meet(const Side& s, const Side& t) {
    const int d1 = turn(s.A, s.B, t.A), d2 = turn(s.A, s.B, t.B);
    const int d3 = turn(t.A, t.B, s.A), d4 = turn(t.A, t.B, s.B);
    if (d1 * d2 < 0 && d3 * d4 < 0)
        return true;
    return (d1 == 0 && within(s.A, s.B, t.A)) || (d2 == 0 && within(s.A, s.B, t.B)) ||
           (d3 == 0 && within(t.A, t.B, s.A)) || (d4 == 0 && within(t.A, t.B, s.B));
}

bool same(const Place& a, const Place& b) {
    return a.X == b.X && a.Y == b.Y;
}
} // namespace

Fault Check(const std::vector<Place>& ring) {
    std::vector<Place> p;
    p.reserve(ring.size());
    for (const Place& v : ring)
        if (p.empty() || !same(p.back(), v))
            p.push_back(v);
    while (p.size() > 1 && same(p.front(), p.back()))
        p.pop_back();
    const size_t n = p.size();
    if (n < 3)
        return Fault::ZeroArea;
    // Twice the area, and the extent it is measured against.
    long double twice = 0;
    double minX = p[0].X, maxX = p[0].X, minY = p[0].Y, maxY = p[0].Y;
    for (size_t i = 0; i < n; ++i) {
        const Place& a = p[i];
        const Place& b = p[(i + 1) % n];
        twice += (long double)a.X * b.Y - (long double)b.X * a.Y;
        minX = std::min(minX, a.X);
        maxX = std::max(maxX, a.X);
        minY = std::min(minY, a.Y);
        maxY = std::max(maxY, a.Y);
    }
    const long double extent = (long double)(maxX - minX) * (maxY - minY);
    // The limit grows with the extent: a ring 1000 by 1000 needs a doubled area above 1e-6. A ring
    // along an axis has extent 0, so equality must count.
    if (std::fabs(twice) <= 1e-12L * extent)
        return Fault::ZeroArea;

    // A ring that turns straight back runs along its own side.
    for (size_t i = 0; i < n; ++i) {
        const Place& a = p[(i + n - 1) % n];
        const Place& b = p[i];
        const Place& c = p[(i + 1) % n];
        // For (0,0), (2,0), (1,0) the turn is 0 and the product of the directions is -2, a way
        // back. The sweep below skips neighbouring sides and would miss it.
        if (turn(a, b, c) == 0 && ((long double)b.X - a.X) * ((long double)c.X - b.X) +
                                          ((long double)b.Y - a.Y) * ((long double)c.Y - b.Y) <
                                      0)
            return Fault::SelfIntersecting;
    }
    // The sides in the order of their left ends; each is tried against the
    // sides still open at that end, except its two neighbours.
    std::vector<Side> sides;
    sides.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const Place& a = p[i];
        const Place& b = p[(i + 1) % n];
        sides.push_back({a, b, std::min(a.X, b.X), std::max(a.X, b.X), i});
    }
    std::sort(sides.begin(), sides.end(), [](const Side& s, const Side& t) { return s.MinX < t.MinX; });
    std::vector<const Side*> open;
    for (const Side& s : sides) {
        // The left ends only grow from here, so a side that ends before this one starts can meet
        // none of the later ones.
        open.erase(std::remove_if(open.begin(), open.end(), [&s](const Side* o) { return o->MaxX < s.MinX; }),
                   open.end());
        for (const Side* o : open) {
            const size_t d = s.Index > o->Index ? s.Index - o->Index : o->Index - s.Index;
            // A distance of n - 1 is the first and the last side, which share the ring's starting
            // place.
            if (d == 1 || d == n - 1)
                continue;
            if (meet(s, *o))
                return Fault::SelfIntersecting;
        }
        open.push_back(&s);
    }
    return Fault::None;
}

QString Summary(const QStringList& objects) {
    if (objects.isEmpty())
        return QString();
    QString names = objects.mid(0, kSummaryNames).join(QStringLiteral(", "));
    // The count covers the whole list even when the names are cut: 25 objects show 25, twenty
    // names and the ellipsis.
    if (objects.size() > kSummaryNames)
        names += QString::fromUtf8(", …");
    return QString::fromUtf8("Контуры с самопересечением или без площади: %1 (%2)")
        .arg(objects.size())
        .arg(names);
}

} // namespace RingCheck
