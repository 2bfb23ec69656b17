// Rings for check_rings.py: small random rings on a grid (many of them
// crossing or touching themselves, some on one line) and a few shapes of
// real size, each with the verdict of RingCheck, as JSON lines.
#include "exchange/RingCheck.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {
void print(const std::vector<RingCheck::Place>& ring) {
    const RingCheck::Fault f = RingCheck::Check(ring);
    std::printf("{\"ring\": [");
    for (size_t i = 0; i < ring.size(); ++i)
        std::printf("%s[%.17g, %.17g]", i ? ", " : "", ring[i].X, ring[i].Y);
    std::printf("], \"fault\": \"%s\"}\n", f == RingCheck::Fault::None       ? "none"
                                           : f == RingCheck::Fault::ZeroArea ? "zero"
                                                                             : "crossing");
}
} // namespace

int main() {
    std::mt19937 random(20261216);
    for (int size = 3; size <= 8; ++size)
        for (int k = 0; k < 400; ++k) {
            std::uniform_int_distribution<int> grid(0, size <= 4 ? 3 : 6);
            std::vector<RingCheck::Place> ring;
            for (int i = 0; i < size; ++i)
                ring.push_back({double(grid(random)), double(grid(random))});
            print(ring);
        }
    // Survey coordinates: a parcel, the same with two corners swapped, a
    // ring closed by its first point again, points on one slanted line.
    const double x = 5432100.25, y = 1234500.75;
    print({{x, y}, {x + 30.5, y}, {x + 30.5, y + 20.25}, {x, y + 20.25}});
    print({{x, y}, {x + 30.5, y}, {x, y + 20.25}, {x + 30.5, y + 20.25}});
    print({{x, y}, {x + 30.5, y}, {x + 30.5, y + 20.25}, {x, y + 20.25}, {x, y}});
    print({{x, y}, {x + 1, y + 2}, {x + 3, y + 6}, {x + 2, y + 4}});
    // A circle of many sides.
    std::vector<RingCheck::Place> circle;
    for (int i = 0; i < 2000; ++i)
        circle.push_back({x + 100 * std::cos(i * 0.00314159), y + 100 * std::sin(i * 0.00314159)});
    print(circle);
    return 0;
}
