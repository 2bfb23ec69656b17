// Writes generated cases of the drawing editor's polygon operations with this
// program's results as JSON, for check_polygon_ops.py to compare with
// python3-shapely. Every coordinate is written as (easting, northing), the
// map's (x, y). Usage: vlm_drawing_shapely_cases <output.json>. Seeds fixed.
#include "drawing/DrawingDocument.h"
#include "drawing/PolygonOperations.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

using namespace PolygonOperations;

namespace {
// Cases per operation; main runs six operations, so the file holds 900 cases in all.
constexpr int kCases = 150;
const PrecisionSettings kSettings;
using Rng = std::mt19937_64;

// Rounds to whole millimetres for coordinates in metres: 12.3456 becomes 12345.6, then 12346, then
// 12.346.
double mm(double v) {
    return std::round(v * 1000) / 1000;
}

// (northing, easting) points as [[east, north], ...].
QJsonArray json(const PointList& points) {
    QJsonArray out;
    for (const OpPoint& p : points)
        out.append(QJsonArray{p.Y, p.X});
    return out;
}

// A convex ring of n vertices round (cn, ce), closed, clockwise on the map
// unless asked otherwise; vertices on whole millimetres.
PointList convexRing(Rng& rng, int n, double cn, double ce, double radius, bool clockwise = true) {
    // The jitter stays under half a sector, so vertex i falls between i + 0.2 and i + 0.8 sectors
    // and neighbours keep at least 0.4 of a sector between them. The angles therefore rise from
    // vertex to vertex and, with one radius for all, the ring is convex. A jitter of 0.5 or more
    // could swap neighbours.
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    PointList ring;
    for (int i = 0; i < n; ++i) {
        // Counter-clockwise in (north, east) is clockwise on the map.
        const double a = 2 * std::numbers::pi * (i + 0.5 + jitter(rng)) / n;
        ring.push_back({mm(cn + radius * std::cos(a)), mm(ce + radius * std::sin(a)), 0});
    }
    if (!clockwise)
        std::reverse(ring.begin(), ring.end());
    // The closing copy makes n + 1 points; code that indexes the ring modulo n never reaches it.
    ring.push_back(ring.front());
    return ring;
}

// Numbers the points from key and leaves key at the next free number, so a second object built
// with the same counter gets different IDs. A closed triangle takes 1 to 4, its closing point
// included, and the next object starts at 5.
VlmTypes::TArrPoly object(const PointList& points, int& key) {
    VlmTypes::TArrPoly o;
    o.ObjectKind = ObjectPolygon;
    for (const OpPoint& p : points) {
        VlmTypes::TArrPoint v;
        v.ID = key++;
        v.X = p.X;
        v.Y = p.Y;
        o.Points.append(v);
    }
    return o;
}

QJsonArray written(const std::vector<VlmTypes::TCalcPoly>& rings) {
    QJsonArray out;
    for (const VlmTypes::TCalcPoly& r : rings) {
        // Rings that the operation marked as consumed are no part of its result and must not reach
        // the comparison.
        if (Consumed(r))
            continue;
        PointList p;
        for (const VlmTypes::TCalcPolyPoint& q : r.Points)
            p.push_back({q.X, q.Y, q.H});
        out.append(json(p));
    }
    return out;
}

// Cuts a ring of 3 to 12 vertices, of either winding, with a two-point line. The parts go out with
// their side flag next to the areas reported for each side, so both can be checked.
QJsonObject splitCase(Rng& rng, int i) {
    std::uniform_real_distribution<double> u(0, 1);
    const PointList polygon =
        convexRing(rng, 3 + int(rng() % 10), 1000, 2000, 20 + 80 * u(rng), u(rng) < 0.5);
    // A straight secant through a point near the centre, reaching past the ring.
    const double a = 2 * std::numbers::pi * u(rng);
    // The line's middle is at most 2.5 off the centre in each direction. With 300 to either side
    // and a radius of at most 100, both ends lie outside the ring.
    const double cn = 1000 + 5 * (u(rng) - 0.5), ce = 2000 + 5 * (u(rng) - 0.5);
    const PointList line{{cn - 300 * std::cos(a), ce - 300 * std::sin(a), 0},
                         {cn + 300 * std::cos(a), ce + 300 * std::sin(a), 0}};
    const SplitResult r = SplitByLine(polygon, line, kSettings);
    QJsonArray parts;
    for (const SplitPart& p : r.Parts)
        parts.append(QJsonObject{{"left", p.Left}, {"points", json(p.Points)}});
    return QJsonObject{{"name", QStringLiteral("split %1").arg(i)},
                       {"polygon", json(polygon)},
                       {"line", json(line)},
                       {"parts", parts},
                       {"leftArea", r.LeftArea},
                       {"rightArea", r.RightArea}};
}

// A convex ring cut along a chord between two of its vertices: two rings
// sharing that edge, or the ring and the piece on one side of the chord.
struct Chord {
    PointList whole, first, second;
};
// Picks vertices i and j of a ring with 5 to 12 vertices and walks from i to j for one piece and
// from j on to i for the other. Both walks include both ends, so each piece holds the chord, and
// the two run along it in opposite directions.
Chord chord(Rng& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    const int n = 5 + int(rng() % 8);
    PointList ring = convexRing(rng, n, 500, 700, 30 + 50 * u(rng));
    const int i = int(rng() % n);
    // The offset from i runs from 2 to n - 2, so i and j are never neighbours and each piece has
    // at least three vertices. With n = 5, i = 4 and an offset of 2, j is 1: the pieces are 4, 0,
    // 1 and 1, 2, 3, 4.
    const int j = (i + 2 + int(rng() % (n - 3))) % n;
    Chord c;
    c.whole = ring;
    for (int k = i;; k = (k + 1) % n) {
        c.first.push_back(ring[size_t(k)]);
        if (k == j)
            break;
    }
    c.first.push_back(c.first.front());
    for (int k = j;; k = (k + 1) % n) {
        c.second.push_back(ring[size_t(k)]);
        if (k == i)
            break;
    }
    c.second.push_back(c.second.front());
    return c;
}

// The two pieces share the chord and together cover the ring they were cut from. One key counter
// serves both, so no ID appears twice.
QJsonObject mergeCase(Rng& rng, int i) {
    const Chord c = chord(rng);
    int key = 1;
    std::vector<VlmTypes::TCalcPoly> rings;
    AppendRings(rings, object(c.first, key));
    AppendRings(rings, object(c.second, key));
    MergeRings(rings, kSettings);
    return QJsonObject{{"name", QStringLiteral("merge %1").arg(i)},
                       {"operands", QJsonArray{json(c.first), json(c.second)}},
                       {"result", written(rings)}};
}

QJsonObject subtractCase(Rng& rng, int i) {
    // The piece on one side of the chord, pulled in at its middle so that it
    // lies inside the ring and shares the chord's stretch of the boundary.
    const Chord c = chord(rng);
    PointList cut = c.second;
    const OpPoint& a = cut.front();
    // The last entry repeats the first, so the one before it is the chord's other end.
    const OpPoint& b = cut[cut.size() - 2];
    double cn = 0, ce = 0;
    // The mean of the vertices leaves out the closing copy, which would count the first vertex
    // twice.
    for (size_t k = 0; k + 1 < c.whole.size(); ++k) {
        cn += c.whole[k].X;
        ce += c.whole[k].Y;
    }
    cn /= double(c.whole.size() - 1);
    ce /= double(c.whole.size() - 1);
    // The point halfway between the chord's midpoint and the mean: with a.X = 480, b.X = 520 and
    // cn = 510 it is 250 + 255 = 505. Both lie in the convex ring, so this point does too.
    const OpPoint inner{mm((a.X + b.X) / 4 + cn / 2), mm((a.Y + b.Y) / 4 + ce / 2), 0};
    // Goes in before the closing copy, which keeps the ring closed. The insertion may move the
    // vector's storage, so a and b must not be used after it.
    cut.insert(cut.end() - 1, inner);
    int key = 1;
    std::vector<VlmTypes::TCalcPoly> rings;
    // The ring goes in first and the piece second, the order in which the operands are written.
    AppendRings(rings, object(c.whole, key));
    AppendRings(rings, object(cut, key));
    SubtractRings(rings, kSettings);
    return QJsonObject{{"name", QStringLiteral("subtraction %1").arg(i)},
                       {"operands", QJsonArray{json(c.whole), json(cut)}},
                       {"result", written(rings)}};
}

QJsonObject bufferCase(Rng& rng, int i) {
    std::uniform_real_distribution<double> u(0, 1);
    const double w = 0.5 + 5 * u(rng);
    // A line of two or three long segments with moderate turns.
    PointList line{{mm(100 * u(rng)), mm(100 * u(rng)), 0}};
    double dir = 2 * std::numbers::pi * u(rng);
    // One or two segments, each 30 to 80 long, which is well above the largest width of 5.5.
    for (int k = 0, n = 1 + int(rng() % 2); k < n; ++k) {
        const double len = 30 + 50 * u(rng);
        line.push_back({mm(line.back().X + len * std::cos(dir)), mm(line.back().Y + len * std::sin(dir)), 0});
        // Turns by at most 30 degrees to either side.
        dir += (u(rng) - 0.5) * std::numbers::pi / 3;
    }
    const PointList ring = convexRing(rng, 3 + int(rng() % 9), 300, 400, 20 + 30 * u(rng));
    return QJsonObject{{"name", QStringLiteral("buffer %1").arg(i)},
                       {"width", w},
                       {"line", json(line)},
                       {"lineBuffer", json(LineBuffer(line, w))},
                       {"ring", json(ring)},
                       {"ringBuffer", json(PolygonBuffer(ring, w))}};
}

QJsonObject crossingCase(Rng& rng, int i) {
    std::uniform_real_distribution<double> u(0, 100);
    std::vector<PointList> lines;
    QJsonArray in;
    for (int k = 0, n = 2 + int(rng() % 3); k < n; ++k) {
        PointList l;
        for (int m = 0, points = 2 + int(rng() % 4); m < points; ++m)
            l.push_back({u(rng), u(rng), 0});
        // Written out before the move below, which leaves l without its points.
        in.append(json(l));
        lines.push_back(std::move(l));
    }
    return QJsonObject{{"name", QStringLiteral("crossings %1").arg(i)},
                       {"lines", in},
                       {"points", json(IntersectionPoints(lines, kSettings))}};
}

QJsonObject spacingCase(Rng& rng, int i) {
    std::uniform_real_distribution<double> u(0, 100);
    PointList l;
    // Runs parallel to the points: entry m is the length of the side that ends at point m, not a
    // running total, and entry 0 is 0. Points (0, 0), (3, 4), (3, 10) give 0, 5, 6.
    std::vector<double> lengths{0};
    for (int m = 0, points = 2 + int(rng() % 5); m < points; ++m) {
        l.push_back({u(rng), u(rng), 0});
        if (m > 0)
            lengths.push_back(
                std::hypot(l[size_t(m)].X - l[size_t(m) - 1].X, l[size_t(m)].Y - l[size_t(m) - 1].Y));
    }
    // A spacing from 1 to 21.
    const double s = 1 + u(rng) / 5;
    return QJsonObject{{"name", QStringLiteral("spacing %1").arg(i)},
                       {"line", json(l)},
                       {"spacing", s},
                       {"points", json(PointsOnLine(l, lengths, s))}};
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.json>\n", argv[0]);
        return 2;
    }
    // One generator feeds every case in turn, so one more or one fewer draw in any of the
    // functions changes all the cases after it.
    Rng rng(20261215);
    QJsonArray splits, merges, subtractions, buffers, crossings, spacings;
    for (int i = 0; i < kCases; ++i) {
        splits.append(splitCase(rng, i));
        merges.append(mergeCase(rng, i));
        subtractions.append(subtractCase(rng, i));
        buffers.append(bufferCase(rng, i));
        crossings.append(crossingCase(rng, i));
        spacings.append(spacingCase(rng, i));
    }
    // Opened after the cases are computed, so a run that stops earlier leaves an existing file as
    // it was. A wrong argument count returns 2, a file that does not open returns 1.
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    out.write(QJsonDocument(QJsonObject{{"splits", splits},
                                        {"merges", merges},
                                        {"subtractions", subtractions},
                                        {"buffers", buffers},
                                        {"crossings", crossings},
                                        {"spacings", spacings}})
                  .toJson(QJsonDocument::Compact));
    return 0;
}
