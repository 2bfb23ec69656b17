// The construction lines over generated rings, in memory:
// - the buffer line once round a ring of 100 and of 10,000 vertices: the
//   larger at most twice the smaller's cost per vertex;
// - the secant along 100 and 1,000 vertices of a ring with narrow bumps,
//   whose offset makes a small loop at every bump to be cut out: the larger
//   at most 12 times the smaller's cost.
// Exits with 1 when a target is missed.
#include "geodesy/construction/SecantBuffer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

// A closed ring of n vertices round a centre, clockwise on the map; with
// bumps every four vertices make a square 1 m bump outwards, too narrow
// for an offset of 4 m, so that the secant's offset crosses itself there.
SecantBuffer::Points ring(int n, bool bumps) {
    std::vector<std::pair<double, double>> places;
    if (!bumps) {
        const double r = 10.0 * n;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * std::numbers::pi * i / n;
            places.push_back({r * std::cos(a), r * std::sin(a)});
        }
    } else {
        const int m = n / 4;
        const double r = 10.0 * m / (2 * std::numbers::pi), d = 1 / r;
        for (int i = 0; i < m; ++i) {
            const double a = 2 * std::numbers::pi * i / m;
            for (const auto& [radius, angle] :
                 {std::pair{r, a}, std::pair{r + 1, a}, std::pair{r + 1, a + d}, std::pair{r, a + d}})
                places.push_back({radius * std::cos(angle), radius * std::sin(angle)});
        }
    }
    SecantBuffer::Points points;
    const int count = int(places.size());
    for (int i = 0; i <= count; ++i) {
        const auto& p = places[size_t(i % count)];
        points.push_back({i + 1, double(i % count + 1), double(i + 1), 5400000 + p.first, 1300000 + p.second,
                          0, QString()});
    }
    return points;
}

// Seconds of one run of f: the quickest of several, so that other work on
// the machine weighs least.
template <typename F> double timed(int repeats, F f) {
    double best = 0;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        const double s = t.nsecsElapsed() / 1e9;
        best = i == 0 ? s : std::min(best, s);
    }
    return best;
}
} // namespace

int main() {
    int failed = 0;
    size_t sink = 0;

    const SecantBuffer::Points small = ring(100, false), large = ring(10000, false);
    const double bufferSmall = timed(501, [&] { sink += SecantBuffer::Buffer(small, 1, 1, 2).size(); }) / 100;
    const double bufferLarge =
        timed(21, [&] { sink += SecantBuffer::Buffer(large, 1, 1, 2).size(); }) / 10000;
    const double bufferRatio = bufferLarge / bufferSmall;
    std::printf("buffer: %.3f us per vertex at 100, %.3f us at 10000 (x%.2f, target <= 2)\n",
                bufferSmall * 1e6, bufferLarge * 1e6, bufferRatio);
    failed += bufferRatio > 2;

    const Precision::PrecisionSettings precision;
    const SecantBuffer::Points zigSmall = ring(104, true), zigLarge = ring(1004, true);
    size_t cutSmall = 0, cutLarge = 0;
    const double secantSmall = timed(
        101, [&] { cutSmall = SecantBuffer::Secant(zigSmall, 2, 2, 102, 102, 4, false, precision).size(); });
    const double secantLarge = timed(
        21, [&] { cutLarge = SecantBuffer::Secant(zigLarge, 2, 2, 1002, 1002, 4, false, precision).size(); });
    const double secantRatio = secantLarge / secantSmall;
    std::printf("secant: %.3f ms over 100 vertices (%zu points), %.3f ms over 1000 (%zu points) "
                "(x%.2f, target <= 12)\n",
                secantSmall * 1e3, cutSmall, secantLarge * 1e3, cutLarge, secantRatio);
    failed += secantRatio > 12;
    std::printf("%s\n", sink ? "" : " ");
    return failed ? 1 : 0;
}
