// The area correction: the passes over the model and the stored vertices.
#include "drawing/AreaCorrection.h"
#include "DrawingFixture.h"
#include "common/VlmFunctionsGeodesy.h"
#include "drawing/EditorHost.h"
#include "testsupport/ScriptedPrompt.h"

#include <cmath>
#include <random>

using namespace VlmTypes;

namespace {
TArrPoly ring(const std::vector<std::pair<double, double>>& xy, uint8_t layer = LayerParcel) {
    TArrPoly o;
    o.LayerKind = layer;
    o.ObjectKind = ObjectPolygon;
    o.ID_Polygon = 1;
    int id = 1;
    for (auto [x, y] : xy) {
        TArrPoint p;
        p.ID = id++;
        p.X = x;
        p.Y = y;
        o.Points.append(p);
    }
    return o;
}
// A closed square from (x, y) running north, east, south, west.
TArrPoly square(double x, double y, double side, uint8_t layer = LayerParcel) {
    return ring({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}}, layer);
}

struct Model {
    EditorHost host;
    DrawingDocument doc{host};
    explicit Model(std::vector<TArrPoly> objects) {
        for (TArrPoly& o : objects)
            doc.Model.Items.append(o);
        for (int i = 0; i < doc.Model.Items.size(); ++i)
            doc.RecalcObject(i);
    }
    AreaCorrection::Outcome correct(int obj, int v0, int v1, double target, double parcelArea,
                                    const std::function<void(int)>& seen = {}) {
        return AreaCorrection::Correct(doc.Model, obj, v0, v1, target, parcelArea, [&](int i) {
            if (seen)
                seen(i);
            doc.RecalcObject(i);
        });
    }
    const TArrPoint& at(int obj, int v) const { return doc.Model.Items[obj].Points[v]; }
};
} // namespace

TEST(AreaCorrection, FirstPassMovesTenMetresAlongTheNeighbouringSides) {
    // Vertices 0 (0, 0) and 1 (20, 0) of a 20 m square: 0 slides along its
    // incoming side (west-east line y = 0 continued), 1 along its outgoing one.
    struct Case {
        const char* name;
        int v0, v1;
        double target;
        double x0, y0, x1, y1; // both picked vertices after the first pass
    };
    const Case cases[] = {
        {"above: away from the neighbours", 0, 1, 500, 0, -10, 20, -10},
        {"below: towards them", 0, 1, 300, 0, 10, 20, 10},
        {"the same vertex twice: both directions", 0, 0, 500, -10, -10, -10, -10},
    };
    for (const Case& c : cases) {
        Model m({square(0, 0, 20)});
        std::optional<std::pair<TArrPoint, TArrPoint>> first;
        m.correct(0, c.v0, c.v1, c.target, 400, [&](int) {
            if (!first)
                first = {m.at(0, c.v0), m.at(0, c.v1)};
        });
        ASSERT_TRUE(first) << c.name;
        // The direction routines keep a millimetre's offset.
        EXPECT_NEAR(first->first.X, c.x0, 0.002) << c.name;
        EXPECT_NEAR(first->first.Y, c.y0, 0.002) << c.name;
        EXPECT_NEAR(first->second.X, c.x1, 0.002) << c.name;
        EXPECT_NEAR(first->second.Y, c.y1, 0.002) << c.name;
    }
}

TEST(AreaCorrection, ReachesTheTypedAreaAndTheClosingVertexFollows) {
    for (double target : {500.0, 437.77, 123.4}) {
        Model m({square(5400000, 1300000, 20)});
        const AreaCorrection::Outcome out = m.correct(0, 0, 1, target, 400);
        EXPECT_TRUE(out.Finished) << target;
        EXPECT_LT(out.Passes, 50) << target;
        EXPECT_NEAR(m.doc.Model.Items[0].Area, target, 0.01) << target;
        EXPECT_EQ(m.at(0, 4).X, m.at(0, 0).X) << "the closing vertex moves with the first";
        EXPECT_EQ(m.at(0, 4).Y, m.at(0, 0).Y);
        EXPECT_EQ(m.at(0, 2).Y, 1300020) << "the far vertices stay";
    }
}

TEST(AreaCorrection, OtherObjectsOfTheLayerKeepTheirShapeAndAllPassesRun) {
    // 400 and 100 m² with 450 typed: the layer's total never equals the
    // target, so every pass runs; the picked contour ends at 450.
    Model m({square(0, 0, 20), square(100, 100, 10), square(200, 200, 30, LayerPlan)});
    const AreaCorrection::Outcome out = m.correct(0, 0, 1, 450, 500);
    EXPECT_TRUE(out.Finished);
    EXPECT_EQ(out.Passes, AreaCorrection::PassLimit);
    EXPECT_NEAR(m.doc.Model.Items[0].Area, 450, 1e-6);
    EXPECT_DOUBLE_EQ(m.doc.Model.Items[1].Area, 100);
    EXPECT_DOUBLE_EQ(m.doc.Model.Items[2].Area, 900);
    EXPECT_NEAR(out.Total, 550, 1e-6);
}

TEST(AreaCorrection, StopsWithoutAResultWhenTheFirstPassChangesNothing) {
    // An open two-point line has no area whatever moves.
    TArrPoly line = ring({{0, 0}, {10, 0}});
    Model m({line});
    const AreaCorrection::Outcome out = m.correct(0, 0, 1, 50, 10);
    EXPECT_FALSE(out.Finished);
    // Picks outside the object refuse.
    Model n({square(0, 0, 20)});
    EXPECT_FALSE(n.correct(0, 0, 7, 500, 400).Finished);
    EXPECT_FALSE(n.correct(3, 0, 1, 500, 400).Finished);
}

TEST(AreaCorrection, RandomRingsStayFinite) {
    std::mt19937 rng(64);
    std::uniform_real_distribution<double> radius(5, 50), area(1, 20000);
    for (int run = 0; run < 200; ++run) {
        const int n = 3 + int(rng() % 12);
        std::vector<std::pair<double, double>> xy;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            const double r = radius(rng);
            xy.push_back({5400000 + r * std::cos(a), 1300000 + r * std::sin(a)});
        }
        xy.push_back(xy.front());
        Model m({ring(xy)});
        const int v0 = int(rng() % n), v1 = int(rng() % n);
        m.correct(0, v0, v1, area(rng), m.doc.Model.Items[0].Area);
        for (const TArrPoint& p : m.doc.Model.Items[0].Points) {
            ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << run;
        }
        ASSERT_TRUE(std::isfinite(m.doc.Model.Items[0].Area)) << run;
    }
}

namespace {
double storedArea(DrawDb& t, int contour) {
    QSqlQuery q =
        t.run(QStringLiteral("Select X, Y From Point Where ID_Polygon = ? Order By SortNumber"), {contour});
    std::vector<std::pair<double, double>> v;
    while (q.next())
        v.push_back({q.value(0).toDouble(), q.value(1).toDouble()});
    long double sum = 0;
    for (size_t i = 0; i + 1 < v.size(); ++i)
        sum += (long double)(v[i].first - v[0].first) * (v[i + 1].second - v[0].second) -
               (long double)(v[i + 1].first - v[0].first) * (v[i].second - v[0].second);
    return double(std::fabs(sum / 2));
}
int parcelObject(DrawDb& t) {
    for (int i = 0; i < t.doc->Model.Items.size(); ++i)
        if (t.doc->Model.Items[i].LayerKind == LayerParcel && t.doc->Model.Items[i].ID_Polygon)
            return i;
    return -1;
}
} // namespace

VLM_BOTH_BACKENDS(AreaCorrection, StoresRoundedVerticesAndTheirFollowers, DrawDb& t) {
    const int parcel = t.addParcel();
    const int contour = t.addContour(parcel);
    t.addBoundary(contour, SquareRing(5400000, 1300000, 20));
    t.doc->CanEditPoints = [] { return true; };
    t.doc->LoadModel(true);
    const int obj = parcelObject(t);
    ASSERT_GE(obj, 0);
    ASSERT_EQ(t.doc->Model.Items[obj].Points.size(), 5);

    const AreaCorrection::Outcome out = AreaCorrection::CorrectDocument(*t.doc, obj, 0, 1, 437.77, 400);
    ASSERT_TRUE(out.Finished);
    EXPECT_NEAR(t.doc->Model.Items[obj].Area, 437.77, 0.01);
    QSqlQuery q =
        t.run(QStringLiteral("Select X, Y From Point Where ID_Polygon = ? Order By SortNumber"), {contour});
    std::vector<std::pair<double, double>> rows;
    while (q.next())
        rows.push_back({q.value(0).toDouble(), q.value(1).toDouble()});
    ASSERT_EQ(rows.size(), 5u);
    for (auto [x, y] : rows) {
        EXPECT_NEAR(x * 1000, std::round(x * 1000), 1e-4) << "rounded to the coordinate decimals";
        EXPECT_NEAR(y * 1000, std::round(y * 1000), 1e-4);
    }
    EXPECT_EQ(rows[4], rows[0]) << "the closing point row moves with the first vertex";
    EXPECT_DOUBLE_EQ(rows[2].second, 1300020);
    // The rounding of two vertices by at most half a millimetre on a 20 m side.
    EXPECT_NEAR(storedArea(t, contour), 437.77, 20 * 0.0005 * 2 + 1e-6);
    EXPECT_NEAR(t.value("Select Area From Polygon Where ID_Polygon = ?", {contour}).toDouble(),
                storedArea(t, contour), 0.01)
        << "the contour is recalculated";
}

VLM_BOTH_BACKENDS(AreaCorrection, WritesNothingOnAFailureOrForOtherLayers, DrawDb& t) {
    const int parcel = t.addParcel();
    const int contour = t.addContour(parcel);
    t.addBoundary(contour, SquareRing(5400000, 1300000, 20));
    t.soil(parcel, QStringLiteral("1"), SquareRing(5400100, 1300100, 10));
    t.doc->LoadModel(true);
    const QStringList points = t.snapshot("Point");
    const QStringList ground = t.snapshot("GroundPoint");

    // Without the right to change coordinates: the refusal, nothing written.
    {
        ScriptedPrompt prompt;
        prompt.expect(QStringLiteral("Нет прав на изменение координат и контуров"));
        t.doc->CanEditPoints = [] { return false; };
        AreaCorrection::CorrectDocument(*t.doc, parcelObject(t), 0, 1, 500, 400);
        EXPECT_EQ(prompt.pending(), 0);
        EXPECT_EQ(t.snapshot("Point"), points);
        t.doc->LoadModel(true);
    }
    t.doc->CanEditPoints = [] { return true; };

    // A failure at the second point row leaves every row.
    t.failOn("Point", "UPDATE", "NEW.SortNumber = 2");
    EXPECT_THROW(AreaCorrection::CorrectDocument(*t.doc, parcelObject(t), 0, 1, 500, 400), std::exception);
    t.stopFailing("Point", "UPDATE");
    EXPECT_EQ(t.snapshot("Point"), points);

    // A soil group is corrected in the model only.
    t.doc->LoadModel(true);
    int soil = -1;
    for (int i = 0; i < t.doc->Model.Items.size(); ++i)
        if (t.doc->Model.Items[i].LayerKind == LayerSoil)
            soil = i;
    ASSERT_GE(soil, 0);
    EXPECT_TRUE(AreaCorrection::CorrectDocument(*t.doc, soil, 0, 1, 150, 400).Finished);
    EXPECT_EQ(t.snapshot("GroundPoint"), ground);
    EXPECT_EQ(t.snapshot("Point"), points);
}
