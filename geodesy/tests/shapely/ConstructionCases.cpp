// Writes generated construction cases with this program's answers as JSON,
// for check_construction_with_shapely.py to compare with its own
// computations and python3-shapely:
//  - linear intersections: a base and two distances, and whether the
//    distances window refuses them;
//  - secants of rectangles along a long side (axis-parallel ones on the
//    millimetre grid, and turned ones);
//  - buffer lines once round squares and convex rings, clockwise and
//    counter-clockwise.
// X is the northing and Y the easting. Usage:
// vlm_geodesy_construction_cases <output.json>. The seed is fixed.
#include "geodesy/construction/BaseFitting.h"
#include "geodesy/construction/SecantBuffer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

namespace {
constexpr int kMarkCases = 1000;
constexpr int kSecantCases = 200;
constexpr int kBufferCases = 200;
constexpr double kPi = std::numbers::pi;

std::mt19937_64 rng(20261215);

double uniform(double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(rng);
}
// A value on the millimetre grid.
double mm(double a, double b) {
    return std::round(uniform(a, b) * 1000) / 1000;
}

QJsonArray xy(double x, double y) {
    return QJsonArray{x, y};
}
QJsonArray line(const QVector<BaseFitting::Point3>& points) {
    QJsonArray a;
    for (const BaseFitting::Point3& p : points)
        a.append(xy(p.X, p.Y));
    return a;
}

// A closed ring's point list, keys and sort numbers from 1.
SecantBuffer::Points ringOf(const std::vector<std::pair<double, double>>& places) {
    SecantBuffer::Points points;
    for (size_t i = 0; i <= places.size(); ++i) {
        const auto& p = places[i % places.size()];
        points.push_back(
            {int(i + 1), double(i % places.size() + 1), double(i + 1), p.first, p.second, 0, QString()});
    }
    return points;
}
QJsonArray ringJson(const std::vector<std::pair<double, double>>& places) {
    QJsonArray a;
    for (const auto& p : places)
        a.append(xy(p.first, p.second));
    return a;
}

QJsonArray markCases() {
    QJsonArray cases;
    for (int i = 0; i < kMarkCases; ++i) {
        const double base = i % 50 == 0 ? 0 : uniform(0.5, 200);
        double d1 = uniform(0.1, 250), d2 = uniform(0.1, 250);
        // Circles touching from outside and from inside, on whole numbers.
        const double whole = std::round(base) + 4;
        if (i % 10 == 1)
            d1 = whole - 3, d2 = 3;
        if (i % 10 == 2)
            d1 = whole + 3, d2 = 3;
        const double b = i % 10 == 1 || i % 10 == 2 ? whole : base;
        cases.append(QJsonObject{{"base", b},
                                 {"d1", d1},
                                 {"d2", d2},
                                 {"refused", !BaseFitting::MarkRefusal(b, d1, d2).isEmpty()}});
    }
    return cases;
}

QJsonArray secantCases() {
    const Precision::PrecisionSettings precision;
    QJsonArray cases;
    for (int i = 0; i < kSecantCases; ++i) {
        const bool turned = i % 2 == 1;
        const double x0 = mm(-1000, 1000), y0 = mm(-1000, 1000);
        const double across = mm(20, 80), along = mm(across + 10, 300);
        const double w = mm(0.5, across / 3);
        const double a = turned ? uniform(0, 2 * kPi) : 0;
        // Clockwise on the map from the south-west corner: the west side
        // north, the north side east, and so on; the north side is long.
        const auto at = [&](double north, double east) {
            return std::make_pair(x0 + north * std::cos(a) - east * std::sin(a),
                                  y0 + north * std::sin(a) + east * std::cos(a));
        };
        const std::vector<std::pair<double, double>> ring{at(0, 0), at(across, 0), at(across, along),
                                                          at(0, along)};
        const SecantBuffer::Points points = ringOf(ring);
        const bool backward = i % 4 >= 2;
        const int first = backward ? 3 : 2, second = backward ? 2 : 3;
        const bool beyond = i % 8 >= 4;
        const QVector<BaseFitting::Point3> secant =
            SecantBuffer::Secant(points, first, first, second, second, w, beyond, precision);
        cases.append(QJsonObject{
            {"ring", ringJson(ring)},
            {"side", QJsonArray{xy(ring[size_t(first - 1)].first, ring[size_t(first - 1)].second),
                                xy(ring[size_t(second - 1)].first, ring[size_t(second - 1)].second)}},
            {"width", w},
            {"beyond", beyond},
            {"exact", !turned},
            {"secant", line(secant)}});
    }
    return cases;
}

QJsonArray bufferCases() {
    QJsonArray cases;
    for (int i = 0; i < kBufferCases; ++i) {
        const double cx = uniform(-1000, 1000), cy = uniform(-1000, 1000);
        std::vector<std::pair<double, double>> ring;
        if (i % 2 == 0) {
            const double side = uniform(5, 100);
            ring = {{cx, cy}, {cx + side, cy}, {cx + side, cy + side}, {cx, cy + side}};
        } else {
            // A convex ring: corners at growing bearings round a centre,
            // no angle sharper than the mitre limit allows.
            const int n = 4 + int(uniform(0, 7));
            std::vector<double> bearings;
            for (int k = 0; k < n; ++k)
                bearings.push_back((k + uniform(0.35, 0.65)) * 2 * kPi / n);
            const double r = uniform(20, 100);
            for (double b : bearings)
                ring.push_back({cx + r * std::cos(b), cy + r * std::sin(b)});
        }
        // Bearings growing from north towards east run clockwise on the map.
        const bool clockwise = i % 4 < 2;
        if (!clockwise)
            std::reverse(ring.begin(), ring.end());
        const double w = uniform(0.1, 2);
        const SecantBuffer::Points points = ringOf(ring);
        cases.append(QJsonObject{{"ring", ringJson(ring)},
                                 {"clockwise", clockwise},
                                 {"width", w},
                                 {"buffer", line(SecantBuffer::Buffer(points, 1, 1, w))}});
    }
    return cases;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.json>\n", argv[0]);
        return 2;
    }
    const QJsonObject all{{"marks", markCases()}, {"secants", secantCases()}, {"buffers", bufferCases()}};
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(all).toJson()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
