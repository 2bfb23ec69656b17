#include "geometry/BoundaryRecalc.h"
#include "geometry/ContourRecalc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

using namespace Geometry;

namespace {
struct Ring {
    std::vector<double> x, y; // open ring, X north, Y east
};

// A star-shaped ring around a random centre far from the origin: angles
// sorted, radii random, so the ring is simple. Increasing angles run
// clockwise on the map; half the rings are reversed.
Ring randomRing(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> centre(-20000, 20000), radius(5, 500),
        angle(0, 2 * std::numbers::pi);
    std::uniform_int_distribution<int> count(3, 60), coin(0, 1);
    const double cx = 5400000 + centre(rng), cy = 1300000 + centre(rng);
    const int m = count(rng);
    std::vector<double> a(size_t(m), 0.0);
    for (double& v : a)
        v = angle(rng);
    std::sort(a.begin(), a.end());
    Ring r;
    for (double t : a) {
        const double rad = radius(rng);
        r.x.push_back(cx + rad * std::cos(t));
        r.y.push_back(cy + rad * std::sin(t));
    }
    if (coin(rng)) {
        std::reverse(r.x.begin(), r.x.end());
        std::reverse(r.y.begin(), r.y.end());
    }
    return r;
}

// The second implementation: the cross-product form of the shoelace sum
// about the ring's first vertex, and the perimeter as the sum of lengths
// rounded to centimetres.
double referenceArea(const Ring& r) {
    const size_t n = r.x.size();
    double s = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const double xi = r.x[i] - r.x[0], yi = r.y[i] - r.y[0];
        const double xj = r.x[j] - r.x[0], yj = r.y[j] - r.y[0];
        s += xi * yj - xj * yi;
    }
    return s / 2;
}

double referencePerimeter(const Ring& r) {
    const size_t n = r.x.size();
    double p = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        p += std::round(std::hypot(r.x[j] - r.x[i], r.y[j] - r.y[i]) * 100) / 100;
    }
    return p;
}

::testing::AssertionResult relativelyNear(double actual, double expected, double rel) {
    if (std::fabs(actual - expected) <= rel * std::fabs(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " vs " << expected;
}
} // namespace

TEST(RandomRings, AreasAndPerimetersAgreeWithASecondImplementation) {
    std::mt19937_64 rng(20240611);
    for (int k = 0; k < 1000; ++k) {
        SCOPED_TRACE(k);
        const Ring ring = randomRing(rng);
        const double area = referenceArea(ring);
        const double perimeter = referencePerimeter(ring);
        const size_t n = ring.x.size();

        std::vector<BoundaryPoint> bp;
        std::vector<ContourPoint> cp;
        for (size_t i = 0; i <= n; ++i) { // the closing point repeats the first
            const size_t j = i % n;
            BoundaryPoint p;
            p.Number = double(j + 1);
            p.X = ring.x[j];
            p.Y = ring.y[j];
            bp.push_back(p);
            cp.push_back({double(j + 1), ring.x[j], ring.y[j], {}});
        }
        std::vector<BoundaryContour> contours(1);
        contours[0].Points = bp;
        const ParcelTotals t = RecalcBoundaryContours(contours, true, {});
        EXPECT_TRUE(relativelyNear(contours[0].Area, area, 1e-6));
        EXPECT_TRUE(relativelyNear(contours[0].Perimetr, perimeter, 1e-6));
        // The parcel's areas are rounded to hundredths.
        EXPECT_NEAR(t.Area, std::fabs(area), 0.005 + 1e-6 * std::fabs(area));
        EXPECT_NEAR(t.Area_Control, std::fabs(area), 0.005 + 1e-6 * std::fabs(area));
        EXPECT_TRUE(relativelyNear(t.Perimetr, perimeter, 1e-6));

        ContourOptions signedSoil;
        signedSoil.Kind = ContourKind::AgroGroup;
        signedSoil.AreaAbsolute = false;
        const ContourResult r = RecalcContour(cp, signedSoil);
        EXPECT_TRUE(relativelyNear(r.Area, area, 1e-6));
        EXPECT_TRUE(relativelyNear(r.Perimetr, perimeter, 1e-6));
        EXPECT_EQ(r.Shape.ObjParts(), 1);
    }
}
