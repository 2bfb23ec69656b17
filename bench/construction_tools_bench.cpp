// The construction tools that change the drawing, on generated rings:
//  - one pass of the area correction on a ring of 10,000 vertices costs at
//    most 2 times per vertex a pass on 100;
//  - the centre line of a strip of 2,000 vertices costs at most 120 times
//    that of 200 (its pairing and ordering are quadratic).
// Prints the figures; exits with 1 when a target is missed.
#include "drawing/AreaCorrection.h"
#include "drawing/CentreLine.h"
#include "drawing/DrawingDocument.h"
#include "drawing/EditorHost.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

using namespace VlmTypes;

namespace {
// A closed wavy ring of n vertices.
TArrPoly ring(int n) {
    TArrPoly o;
    o.LayerKind = LayerParcel;
    o.ObjectKind = ObjectPolygon;
    o.ID_Polygon = 1;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * std::numbers::pi * (i % n) / n;
        const double r = 100 * (1 + 0.05 * std::sin(7 * a));
        TArrPoint p;
        p.X = 5400000 + r * std::cos(a);
        p.Y = 1300000 + r * std::sin(a);
        o.Points.append(p);
    }
    return o;
}

// Seconds per pass and vertex of the correction, best of a few runs.
double correctionPerVertex(int n) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        EditorHost host;
        DrawingDocument doc(host);
        doc.Model.Items.append(ring(n));
        doc.RecalcObject(0);
        const double area = doc.Model.Items[0].Area;
        QElapsedTimer t;
        t.start();
        const AreaCorrection::Outcome out = AreaCorrection::Correct(doc.Model, 0, 0, 1, area * 1.01, area,
                                                                    [&doc](int i) { doc.RecalcObject(i); });
        const double s = double(t.nsecsElapsed()) / 1e9;
        best = std::min(best, s / std::max(out.Passes, 1) / n);
    }
    return best;
}

// A strip 10 m wide with n vertices, the two long sides staggered.
std::vector<CentreLine::PlanPoint> strip(int n) {
    const int perSide = (n - 2) / 2;
    const double length = perSide * 2.0;
    std::vector<CentreLine::PlanPoint> r{{0, 5}};
    for (int i = 0; i < perSide; ++i)
        r.push_back({length * i / (perSide - 1), 0});
    r.push_back({length, 5});
    for (int i = perSide - 1; i >= 0; --i)
        r.push_back({length * i / (perSide - 1) - (i > 0 && i < perSide - 1 ? 1 : 0), 10});
    return r;
}

double centreLine(int n) {
    const std::vector<CentreLine::PlanPoint> r = strip(n);
    const int e = (n - 2) / 2 + 1;
    const Precision::PrecisionSettings settings;
    double best = 1e9;
    for (int run = 0; run < (n > 1000 ? 1 : 3); ++run) {
        QElapsedTimer t;
        t.start();
        const auto line = CentreLine::Build(r, 0, e, settings);
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
        if (line.size() < 3)
            std::printf("the centre line of %d vertices has no midpoints\n", n);
    }
    return best;
}

bool report(const char* what, double small, double large, double limit) {
    const double ratio = large / small;
    std::printf("%-36s %12.9f s  %12.9f s  ratio %6.1f (at most %g)\n", what, small, large, ratio, limit);
    return ratio <= limit;
}
} // namespace

int main() {
    bool ok = true;
    ok &= report("area correction pass per vertex", correctionPerVertex(100), correctionPerVertex(10000), 2);
    ok &= report("centre line 200 / 2,000 vertices", centreLine(200), centreLine(2000), 120);
    return ok ? 0 : 1;
}
