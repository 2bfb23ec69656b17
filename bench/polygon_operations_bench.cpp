// The drawing editor's polygon operations on generated rings:
//  - SplitByLine of 5,000 polygon points by a 50-point line costs at most 12
//    times that of 500 points;
//  - merging two rings of 5,000 vertices sharing an edge costs at most 120
//    times two of 500;
//  - the coordinate cross-check over 5,000 vertices costs at most 120 times
//    that over 500, with the gauges stepping per object and per vertex.
// Prints the figures; exits with 1 when a target is missed.
#include "common/GreedGauges.h"
#include "drawing/CrossCheck.h"
#include "drawing/DrawingDocument.h"
#include "drawing/PolygonOperations.h"

#include <QElapsedTimer>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

using namespace PolygonOperations;

namespace {
const PrecisionSettings kSettings;

// A wavy ring of n vertices, closed.
PointList ring(int n, double radius) {
    PointList r;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        const double k = radius * (1 + 0.05 * std::sin(7 * a));
        r.push_back(
            {std::round(k * std::cos(a) * 1000) / 1000, std::round(k * std::sin(a) * 1000) / 1000, 0});
    }
    r.push_back(r.front());
    return r;
}

// A zigzag line of m points crossing the ring.
PointList zigzag(int m, double radius) {
    PointList l;
    for (int i = 0; i < m; ++i)
        l.push_back({(i % 2 ? 0.3 : -0.3) * radius, -1.5 * radius + 3 * radius * i / (m - 1), 0});
    return l;
}

template <class F> double seconds(F&& f, int repeats) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < repeats; ++i)
        f();
    return double(t.nsecsElapsed()) / 1e9 / repeats;
}

// Two half rings of n vertices each sharing the diameter's end points.
std::vector<VlmTypes::TArrPoly> halves(int n) {
    std::vector<VlmTypes::TArrPoly> out(2);
    int key = 1;
    for (int side = 0; side < 2; ++side) {
        VlmTypes::TArrPoly& o = out[size_t(side)];
        o.ObjectKind = ObjectPolygon;
        for (int i = 0; i <= n; ++i) {
            const double a = std::numbers::pi * i / n + side * std::numbers::pi;
            VlmTypes::TArrPoint p;
            p.ID = key++;
            p.X = std::round(100 * std::cos(a) * 1000) / 1000;
            p.Y = std::round(100 * std::sin(a) * 1000) / 1000;
            o.Points.append(p);
        }
        o.Points.append(o.Points.first());
    }
    return out;
}

VlmTypes::TArrObjects layers(int n) {
    VlmTypes::TArrObjects model;
    int key = 1;
    for (int layer : {int(LayerParcel), int(LayerPlan), int(LayerSoil)}) {
        VlmTypes::TArrPoly o;
        o.LayerKind = uint8_t(layer);
        o.ObjectKind = ObjectPolygon;
        for (const OpPoint& p : ring(n / 3, 100 + layer * 0.001)) {
            VlmTypes::TArrPoint v;
            v.ID = key++;
            v.X = p.X;
            v.Y = p.Y;
            v.Name = QString::number(v.ID);
            o.Points.append(v);
        }
        model.Items.append(o);
    }
    return model;
}

bool report(const char* what, double small, double large, double limit) {
    const double ratio = large / small;
    std::printf("%-28s %10.6f s  %10.6f s  ratio %6.1f (at most %g)\n", what, small, large, ratio, limit);
    return ratio <= limit;
}
} // namespace

int main() {
    // Large blocks stay in the heap between runs: on a virtual machine the
    // page faults of fresh mappings would outweigh the work measured.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    bool ok = true;
    {
        const PointList small = ring(500, 100), large = ring(5000, 100), line = zigzag(50, 100);
        const double a = seconds([&] { SplitByLine(small, line, kSettings); }, 20);
        const double b = seconds([&] { SplitByLine(large, line, kSettings); }, 3);
        ok &= report("SplitByLine 500 / 5000", a, b, 12);
    }
    {
        const auto smallObjects = halves(500), largeObjects = halves(5000);
        auto merge = [](const std::vector<VlmTypes::TArrPoly>& objects) {
            std::vector<VlmTypes::TCalcPoly> rings;
            for (const auto& o : objects)
                AppendRings(rings, o);
            MergeRings(rings, kSettings);
            if (std::count_if(rings.begin(), rings.end(), [](const auto& r) { return !Consumed(r); }) != 1)
                std::printf("the halves did not merge into one ring\n");
        };
        merge(largeObjects);
        const double a = seconds([&] { merge(smallObjects); }, 50);
        const double b = seconds([&] { merge(largeObjects); }, 5);
        ok &= report("MergeRings 2x500 / 2x5000", a, b, 120);
    }
    {
        const VlmTypes::TArrObjects small = layers(500), large = layers(5000);
        GreedGauges& gauges = GreedGauges::instance();
        int subSteps = 0;
        gauges.View = [&subSteps](const GreedGauges::State& s) { subSteps += s.PSubBar.Progress > 0; };
        std::vector<CrossCheck::Mark> marks;
        const double a = seconds([&] { marks.clear(), CrossCheck::FindMarks(small, gauges, marks); }, 3);
        const double b = seconds([&] { marks.clear(), CrossCheck::FindMarks(large, gauges, marks); }, 1);
        ok &= report("cross-check 500 / 5000", a, b, 120);
        std::printf("cross-check: %zu marks, %d gauge steps seen\n", marks.size(), subSteps);
        ok &= subSteps > 0;
        gauges.View = nullptr;
    }
    return ok ? 0 : 1;
}
