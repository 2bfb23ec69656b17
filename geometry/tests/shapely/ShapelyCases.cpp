// Writes generated geometry cases with this program's results as JSON, for
// check_with_shapely.py to compare with python3-shapely:
//  - parcels with cut-outs sharing a stretch of the outer ring, converted and
//    joined on an SQLite register (the joined ring must enclose the outer
//    ring less the cut-outs);
//  - cadastral blocks with points, and whether the block's ray test holds
//    each point.
//  - rings on and off the axes (a vertex at the origin, sides on either
//    axis, rings around the origin) with the area and extent of the
//    boundary and of the contour recalculation.
//  - parcels whose contour holds cut-outs inside its outer ring, drawn the
//    other way (the last one sometimes typed without its closing point),
//    beside a second contour, with the areas, perimeters and extents of the
//    register's boundary recalculation and of the drawing editor's in both
//    area settings.
// Usage: vlm_geometry_shapely_cases <output.json>. The seed is fixed.
#include "data/SchemaUpgrade.h"
#include "geometry/BoundaryRecalc.h"
#include "geometry/CadastralBlocks.h"
#include "geometry/ContourRecalc.h"
#include "geometry/CutOuts.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/Transaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

using namespace Geometry;

namespace {
constexpr int kCutOutCases = 200;
constexpr int kBlockCases = 200;
constexpr int kPointsPerBlock = 40;

struct Pt {
    double x = 0; // north (rows) or east (blobs), as the case says
    double y = 0;
};
using Ring = std::vector<Pt>; // open: the closing point is not repeated

Pt lerp(Pt a, Pt b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

double cross(Pt o, Pt a, Pt b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The cosine of the angle p-n-c.
double cosineAt(Pt p, Pt n, Pt c) {
    const double a = std::hypot(p.x - n.x, p.y - n.y);
    const double b = std::hypot(c.x - n.x, c.y - n.y);
    const double d = std::hypot(p.x - c.x, p.y - c.y);
    return (a * a + b * b - d * d) / (2 * a * b);
}

// Whether segments ab and cd cross at a point inside both (touching at an
// end or running along each other does not count).
bool segmentsCross(Pt a, Pt b, Pt c, Pt d) {
    const double scale = 1e-6 * (std::hypot(b.x - a.x, b.y - a.y) + std::hypot(d.x - c.x, d.y - c.y));
    const auto side = [&](Pt o, Pt p, Pt q) {
        const double v = cross(o, p, q) / std::max(std::hypot(p.x - o.x, p.y - o.y), 1e-9);
        return std::fabs(v) < scale ? 0 : (v > 0 ? 1 : -1);
    };
    return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

QJsonArray ringJson(const Ring& r) {
    QJsonArray out;
    for (const Pt& p : r)
        out.append(QJsonArray{p.x, p.y});
    return out;
}

// ---- Cut-outs ---------------------------------------------------------------

struct CutOutCase {
    Ring outer;
    std::vector<Ring> cuts;
    // Which points of a cut-out are meant to lie on the outer ring: its
    // first two.
};

// A convex outer ring: points on an ellipse at random angles, far from the
// origin like real coordinates.
Ring convexRing(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> centre(-20000, 20000), axis(150, 400),
        turn(0, 2 * std::numbers::pi);
    std::uniform_int_distribution<int> count(4, 10);
    const double cx = 5400000 + centre(rng), cy = 1300000 + centre(rng);
    const double a = axis(rng), b = axis(rng), rot = turn(rng);
    std::vector<double> angles(size_t(count(rng)));
    for (double& t : angles)
        t = turn(rng);
    std::sort(angles.begin(), angles.end());
    Ring r;
    for (double t : angles) {
        const double u = a * std::cos(t), v = b * std::sin(t);
        r.push_back({cx + u * std::cos(rot) - v * std::sin(rot), cy + u * std::sin(rot) + v * std::cos(rot)});
    }
    return r;
}

// Every point of the parcel lies clearly off every segment it is not meant
// to lie on, clearly apart from every other point, and no two edges cross:
// the conversion's own tolerances then decide nothing by chance.
bool wellSeparated(const CutOutCase& c) {
    std::vector<Ring> rings{c.outer};
    rings.insert(rings.end(), c.cuts.begin(), c.cuts.end());
    std::vector<Pt> all;
    for (const Ring& r : rings)
        all.insert(all.end(), r.begin(), r.end());
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            if (std::hypot(all[i].x - all[j].x, all[i].y - all[j].y) < 1)
                return false;
    for (size_t ri = 0; ri < rings.size(); ++ri) {
        const Ring& r = rings[ri];
        for (size_t k = 0; k < r.size(); ++k) {
            const Pt p = r[k], q = r[(k + 1) % r.size()];
            for (size_t rj = 0; rj < rings.size(); ++rj) {
                const Ring& s = rings[rj];
                for (size_t m = 0; m < s.size(); ++m) {
                    const Pt n = s[m];
                    const bool end = (n.x == p.x && n.y == p.y) || (n.x == q.x && n.y == q.y);
                    const bool meantOn = ri == 0 && rj > 0 && m < 2 && std::fabs(cross(p, q, n)) < 1e-3;
                    if (!end && !meantOn && cosineAt(p, n, q) < -0.99)
                        return false;
                    const Pt u = s[m], v = s[(m + 1) % s.size()];
                    if (segmentsCross(p, q, u, v))
                        return false;
                }
            }
        }
    }
    return true;
}

// One to three cut-outs, each with its first two points on an edge of the
// outer ring and one to four more inside it.
CutOutCase cutOutCase(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> cuts(1, 3), inner(1, 4), coin(0, 1);
    for (;;) {
        CutOutCase c;
        c.outer = convexRing(rng);
        const size_t n = c.outer.size();
        Pt centroid;
        for (const Pt& p : c.outer)
            centroid = {centroid.x + p.x / double(n), centroid.y + p.y / double(n)};
        const int k = cuts(rng);
        for (int i = 0; i < k; ++i) {
            const size_t e = size_t(unit(rng) * double(n)) % n;
            const Pt p = c.outer[e], q = c.outer[(e + 1) % n];
            const double length = std::hypot(q.x - p.x, q.y - p.y);
            const double t1 = 0.1 + 0.5 * unit(rng), t2 = t1 + 0.1 + (0.85 - t1 - 0.1) * unit(rng);
            // The inward normal: towards the centroid of the convex ring.
            Pt normal{-(q.y - p.y) / length, (q.x - p.x) / length};
            if (cross(p, q, centroid) * cross(p, q, {p.x + normal.x, p.y + normal.y}) < 0)
                normal = {-normal.x, -normal.y};
            const double depth = length * (0.08 + 0.25 * unit(rng));
            Ring cut{lerp(p, q, t1), lerp(p, q, t2)};
            const int m = inner(rng);
            for (int j = 0; j < m; ++j) {
                // From t2's end back towards t1's, at varying depths.
                const double s = t2 - (t2 - t1) * (double(j) + 0.2 + 0.6 * unit(rng)) / double(m);
                const Pt base = lerp(p, q, s);
                const double h = depth * (0.5 + 0.5 * unit(rng));
                cut.push_back({base.x + normal.x * h, base.y + normal.y * h});
            }
            if (coin(rng)) { // the other way round, still starting on the edge
                std::swap(cut[0], cut[1]);
                std::reverse(cut.begin() + 2, cut.end());
            }
            c.cuts.push_back(cut);
        }
        if (coin(rng))
            std::reverse(c.outer.begin(), c.outer.end());
        if (wellSeparated(c))
            return c;
    }
}

class Register {
public:
    Register() {
        if (!m_dir.isValid())
            throw VlmError(QStringLiteral("no temporary folder"));
        m_conn.open(ConnectionTarget::fromServer(QString(), m_dir.path()), QStringLiteral("sa"), QString());
        // A throw-away file: no need to wait for the disk.
        QSqlQuery(m_conn.database()).exec(QStringLiteral("PRAGMA synchronous = OFF"));
        SchemaUpgrade(m_conn).CreateWholeSchema();
    }
    ~Register() { m_conn.close(); }

    int insert(const QString& table, const QStringList& columns, const QVariantList& values,
               const QString& key) {
        QSqlDatabase db = m_conn.database();
        return m_conn.dialect().insertRow(db, table, columns, values, key).toInt();
    }

    // The parcel's rings as rows, converted and joined; its points after,
    // ring by ring as the rows close them.
    std::vector<Ring> convertAndJoin(const CutOutCase& c) {
        const int parcel =
            insert(QStringLiteral("Object"), {"IKN", "Address", "ID_Type"},
                   {QStringLiteral("1"), QStringLiteral("вул. Садова, 1"), 0}, QStringLiteral("ID_Object"));
        std::vector<Ring> rings{c.outer};
        rings.insert(rings.end(), c.cuts.begin(), c.cuts.end());
        Transaction rows(m_conn);
        int number = 1;
        for (const Ring& r : rings) {
            const int contour = insert(QStringLiteral("Polygon"), {"ID_Object", "ID_Layer"}, {parcel, 1},
                                       QStringLiteral("ID_Polygon"));
            const int first = number;
            for (size_t i = 0; i <= r.size(); ++i) {
                const Pt& p = r[i % r.size()];
                insert(QStringLiteral("Point"), {"ID_Polygon", "SortNumber", "Number", "X", "Y", "Z"},
                       {contour, int(i + 1), i < r.size() ? number++ : first, p.x, p.y, 0.0},
                       QStringLiteral("ID_Point"));
            }
        }
        rows.commit();
        Db::ConvertAndJoinCutOuts(m_conn, parcel, kCutOutTolerance, PrecisionSettings{});

        QSqlQuery q(m_conn.database());
        q.prepare(m_conn.dialect().adaptSql(
            QStringLiteral("SELECT P.ID_Polygon, P.Number, P.X, P.Y FROM Polygon L JOIN Point P ON "
                           "P.ID_Polygon = L.ID_Polygon WHERE L.ID_Object = ? ORDER BY P.ID_Polygon, "
                           "P.SortNumber, P.ID_Point")));
        q.addBindValue(parcel);
        if (!q.exec())
            throw VlmError(q.lastError().text());
        std::vector<Ring> out;
        int contour = 0;
        double firstNumber = 0;
        bool open = false;
        while (q.next()) {
            const Pt p{q.value(2).toDouble(), q.value(3).toDouble()};
            const double num = q.value(1).toDouble();
            if (!open || q.value(0).toInt() != contour) {
                out.push_back({p});
                contour = q.value(0).toInt();
                firstNumber = num;
                open = true;
                continue;
            }
            const Pt f = out.back().front();
            if (out.back().size() >= 3 && num == firstNumber && p.x == f.x && p.y == f.y)
                open = false; // closed: the next row starts a ring
            else
                out.back().push_back(p);
        }
        return out;
    }

private:
    QTemporaryDir m_dir;
    DbConnection m_conn;
};

// ---- Blocks -------------------------------------------------------------------

// A star-shaped ring around (cx, cy) in blob coordinates: n vertices at
// radii in [lo, hi], one in each of n equal sectors, so that with 8 or more
// the ring holds the disc of 0.7 lo around the centre.
Ring starRing(std::mt19937_64& rng, double cx, double cy, double lo, double hi, int minCount, int maxCount) {
    std::uniform_real_distribution<double> unit(0, 1), radius(lo, hi);
    const int n = std::uniform_int_distribution<int>(minCount, maxCount)(rng);
    Ring r;
    for (int k = 0; k < n; ++k) {
        const double t = 2 * std::numbers::pi * (double(k) + 0.9 * unit(rng)) / double(n);
        const double rad = radius(rng);
        r.push_back({cx + rad * std::cos(t), cy + rad * std::sin(t)});
    }
    return r;
}

// A block: one star ring, sometimes with a hole inside it and sometimes with
// a second ring of its own beside it.
std::vector<Ring> blockParts(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> centre(-20000, 20000);
    std::uniform_int_distribution<int> coin(0, 1);
    const double cx = 1300000 + centre(rng), cy = 5400000 + centre(rng); // easting, northing
    std::vector<Ring> parts{starRing(rng, cx, cy, 200, 500, 8, 40)};
    if (coin(rng))
        parts.push_back(starRing(rng, cx, cy, 30, 100, 3, 12)); // a hole
    if (coin(rng))
        parts.push_back(starRing(rng, cx + 1100, cy + 300, 100, 400, 3, 30)); // a ring beside it
    for (Ring& r : parts)
        if (coin(rng))
            std::reverse(r.begin(), r.end());
    return parts;
}

PolygonShape shapeOf(const std::vector<Ring>& parts) {
    PolygonShape s;
    s.Parts.clear();
    for (const Ring& r : parts) {
        s.Parts.push_back(int32_t(s.Points.size()));
        for (size_t i = 0; i <= r.size(); ++i)
            s.Points.push_back({r[i % r.size()].x, r[i % r.size()].y});
    }
    s.XMin = s.XMax = s.Points.front().X;
    s.YMin = s.YMax = s.Points.front().Y;
    for (const ShpPoint& p : s.Points) {
        s.XMin = std::min(s.XMin, p.X);
        s.XMax = std::max(s.XMax, p.X);
        s.YMin = std::min(s.YMin, p.Y);
        s.YMax = std::max(s.YMax, p.Y);
    }
    return s;
}
// ---- Rings on the axes ------------------------------------------------------

constexpr int kAxisCases = 200;

// A ring around a centre on or near the axes, its vertices at increasing
// angles (so it does not cross itself), some of them put on an axis or on
// the origin; X north, Y east.
Ring axisRing(std::mt19937_64& rng, int n) {
    std::uniform_real_distribution<double> unit(0, 1);
    static const Pt centres[] = {{0, 0}, {0, 40}, {40, 0}, {-30, 25}, {5400000, 1300000}};
    const Pt c = centres[n % 5];
    const int count = 3 + int(unit(rng) * 9);
    Ring r;
    for (int k = 0; k < count; ++k) {
        const double a = 2 * std::numbers::pi * (k + 0.2 + 0.6 * unit(rng)) / count;
        const double radius = 10 + 60 * unit(rng);
        Pt p{c.x + std::round(radius * std::cos(a) * 100) / 100,
             c.y + std::round(radius * std::sin(a) * 100) / 100};
        const double pick = unit(rng);
        if (pick < 0.2 && std::fabs(p.x) < 80)
            p.x = 0;
        else if (pick < 0.4 && std::fabs(p.y) < 80)
            p.y = 0;
        r.push_back(p);
    }
    if (n % 3 == 0 && c.x == 0 && c.y == 0)
        r[0] = {0, 0};
    return r;
}

// Clockwise with north up (the order of increasing angle from north to
// east): the boundary recalculation gives the ring a positive area.
QJsonObject axisCase(const Ring& r, int n) {
    std::vector<BoundaryPoint> pts;
    std::vector<ContourPoint> contour;
    for (size_t i = 0; i <= r.size(); ++i) {
        const Pt& p = r[i % r.size()];
        BoundaryPoint b;
        b.Number = double(i % r.size() + 1);
        b.X = p.x;
        b.Y = p.y;
        pts.push_back(b);
        contour.push_back({b.Number, p.x, p.y, {}});
    }
    std::vector<BoundaryContour> contours(1);
    contours[0].Points = pts;
    const ParcelTotals t = RecalcBoundaryContours(contours, true, PrecisionSettings{});
    ContourOptions o;
    o.Kind = ContourKind::Servitut;
    const ContourResult c = RecalcContour(contour, o);
    QJsonArray ring;
    for (const Pt& p : r)
        ring.append(QJsonArray{p.y, p.x}); // (east, north)
    return QJsonObject{
        {"name", QStringLiteral("axis case %1").arg(n)},
        {"ring", ring},
        {"contourArea", contours[0].Area},
        {"parcelArea", t.Area},
        {"controlArea", t.Area_Control},
        {"servitudeArea", c.Area},
        // (min east, min north, max east, max north), as shapely's bounds
        {"parcelBox", QJsonArray{t.YMin, t.XMin, t.YMax, t.XMax}},
        {"contourBox", QJsonArray{contours[0].YMin, contours[0].XMin, contours[0].YMax, contours[0].XMax}},
        {"servitudeBox", QJsonArray{c.Shape.XMin, c.Shape.YMin, c.Shape.XMax, c.Shape.YMax}}};
}

// ---- Cut-outs inside the outer ring ---------------------------------------

constexpr int kHoleCases = 200;

// The rings as one contour's points (X north, Y east), each ring closed by
// its first point's number, numbered on over the rings; the last ring is
// left open when openLast.
std::vector<BoundaryPoint> contourPoints(const std::vector<Ring>& rings, bool openLast) {
    std::vector<BoundaryPoint> pts;
    double number = 1;
    for (size_t k = 0; k < rings.size(); ++k) {
        const Ring& r = rings[k];
        const double first = number;
        const bool closed = !(openLast && k + 1 == rings.size());
        for (size_t i = 0; i < r.size() + (closed ? 1 : 0); ++i) {
            BoundaryPoint b;
            b.Number = i < r.size() ? number++ : first;
            b.X = r[i % r.size()].x;
            b.Y = r[i % r.size()].y;
            pts.push_back(b);
        }
    }
    return pts;
}

QJsonObject measures(const std::vector<BoundaryContour>& contours, const ParcelTotals& t) {
    const BoundaryContour& c = contours.front();
    return QJsonObject{
        {"contourArea", c.Area},
        {"contourPerimeter", c.Perimetr},
        {"contourBox", QJsonArray{c.YMin, c.XMin, c.YMax, c.XMax}},
        {"secondArea", contours[1].Area},
        {"parcelArea", t.Area},
        {"controlArea", t.Area_Control},
        {"parcelPerimeter", t.Perimetr},
    };
}

// An outer ring, clockwise or not, with one to three cut-outs inside it
// drawn the other way, and a second contour of one ring beside it drawn
// either way; in half of the cases an island in the first cut-out, typed
// as a third contour, drawn either way.
QJsonObject holeCase(std::mt19937_64& rng, int n) {
    std::uniform_real_distribution<double> centre(-20000, 20000), unit(0, 1);
    std::uniform_int_distribution<int> holes(1, 3), coin(0, 1);
    const double cx = 5400000 + centre(rng), cy = 1300000 + centre(rng); // north, east
    std::vector<Ring> rings{starRing(rng, cx, cy, 200, 500, 8, 40)};
    const int count = holes(rng);
    const double turn = 2 * std::numbers::pi * unit(rng);
    for (int k = 0; k < count; ++k) {
        // Cut-outs 80 m from the centre, 120 degrees apart, at most 35 m across:
        // inside the outer ring's disc of 140 m and apart from each other.
        const double a = turn + 2 * std::numbers::pi * k / 3;
        // The first one has six corners or more, each at least 10 m from
        // its centre and at most 114 degrees apart: it holds the disc of
        // 5 m about its centre, where the island lies.
        Ring hole = starRing(rng, cx + 80 * std::cos(a), cy + 80 * std::sin(a), 10, 35, k == 0 ? 6 : 3, 12);
        std::reverse(hole.begin(), hole.end());
        rings.push_back(hole);
    }
    const bool clockwise = coin(rng);
    if (!clockwise)
        for (Ring& r : rings)
            std::reverse(r.begin(), r.end());
    const bool openLast = coin(rng);
    Ring beside = starRing(rng, cx + 1200, cy, 50, 150, 3, 20);
    const bool besideClockwise = coin(rng);
    if (!besideClockwise)
        std::reverse(beside.begin(), beside.end());
    Ring island = starRing(rng, cx + 80 * std::cos(turn), cy + 80 * std::sin(turn), 1, 4, 3, 8);
    if (coin(rng))
        std::reverse(island.begin(), island.end());
    const bool withIsland = coin(rng);

    auto contours = [&] {
        std::vector<BoundaryContour> c(withIsland ? 3 : 2);
        c[0].Points = contourPoints(rings, openLast);
        c[1].Points = contourPoints({beside}, false);
        if (withIsland)
            c[2].Points = contourPoints({island}, false);
        return c;
    };
    std::vector<BoundaryContour> reg = contours(), plus = contours(), minus = contours();
    BoundaryOptions plusOptions, minusOptions;
    plusOptions.AreaAbsolute = true;
    const ParcelTotals r = RecalcBoundaryContours(reg, true, PrecisionSettings{});
    const ParcelTotals p = RecalcBoundaryContours(plus, true, PrecisionSettings{}, plusOptions);
    const ParcelTotals m = RecalcBoundaryContours(minus, true, PrecisionSettings{}, minusOptions);

    auto eastNorth = [](const Ring& ring) {
        QJsonArray out;
        for (const Pt& q : ring)
            out.append(QJsonArray{q.y, q.x});
        return out;
    };
    QJsonArray cuts;
    for (size_t k = 1; k < rings.size(); ++k)
        cuts.append(eastNorth(rings[k]));
    return QJsonObject{{"name", QStringLiteral("hole case %1").arg(n)},
                       {"outer", eastNorth(rings[0])},
                       {"holes", cuts},
                       {"beside", eastNorth(beside)},
                       {"island", withIsland ? eastNorth(island) : QJsonArray()},
                       {"clockwise", clockwise},
                       {"besideClockwise", besideClockwise},
                       {"register", measures(reg, r)},
                       {"editorPlus", measures(plus, p)},
                       {"editorMinus", measures(minus, m)}};
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.json>\n", argv[0]);
        return 2;
    }
    try {
        std::mt19937_64 rng(20261214);
        QJsonArray cutOuts;
        Register reg;
        for (int i = 0; i < kCutOutCases; ++i) {
            const CutOutCase c = cutOutCase(rng);
            QJsonArray cuts, joined;
            for (const Ring& r : c.cuts)
                cuts.append(ringJson(r));
            for (const Ring& r : reg.convertAndJoin(c))
                joined.append(ringJson(r));
            cutOuts.append(QJsonObject{{"name", QStringLiteral("cut-out case %1").arg(i)},
                                       {"outer", ringJson(c.outer)},
                                       {"cuts", cuts},
                                       {"joined", joined}});
        }

        QJsonArray blocks;
        std::uniform_real_distribution<double> unit(0, 1);
        for (int i = 0; i < kBlockCases; ++i) {
            const std::vector<Ring> parts = blockParts(rng);
            const PolygonShape shape = shapeOf(parts);
            QJsonArray rings, points;
            for (const Ring& r : parts)
                rings.append(ringJson(r));
            const double w = shape.XMax - shape.XMin, h = shape.YMax - shape.YMin;
            for (int k = 0; k < kPointsPerBlock; ++k) {
                const double east = shape.XMin - 0.1 * w + 1.2 * w * unit(rng);
                const double north = shape.YMin - 0.1 * h + 1.2 * h * unit(rng);
                const bool inside = BlockContainsPoint(shape, north, east, PrecisionSettings{});
                points.append(QJsonArray{east, north, inside});
            }
            blocks.append(QJsonObject{
                {"name", QStringLiteral("block case %1").arg(i)}, {"rings", rings}, {"points", points}});
        }

        QJsonArray axisRings;
        for (int i = 0; i < kAxisCases; ++i)
            axisRings.append(axisCase(axisRing(rng, i), i));

        QJsonArray holeParcels;
        for (int i = 0; i < kHoleCases; ++i)
            holeParcels.append(holeCase(rng, i));

        QFile out(QString::fromLocal8Bit(argv[1]));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw VlmError(QStringLiteral("cannot write ") + out.fileName());
        out.write(QJsonDocument(QJsonObject{{"cutOuts", cutOuts},
                                            {"blocks", blocks},
                                            {"axisRings", axisRings},
                                            {"holeParcels", holeParcels}})
                      .toJson());
    } catch (const VlmError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
