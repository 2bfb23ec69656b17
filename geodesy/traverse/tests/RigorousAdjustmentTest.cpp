// A system with one nodal point, a single traverse by least squares and a
// whole system of traverses by least squares.
#include "geodesy/tests/GeodeticFixture.h"

#include <array>

namespace {

double noise(int i, double scale) {
    // Fixed, sign-changing errors: the same on every run.
    static const double pattern[] = {0.7, -1.3, 0.4, 1.1, -0.6, -0.9, 1.4, -0.2};
    return pattern[size_t(i) % 8] * scale;
}

std::vector<TruePoint> line(const QString& prefix, double x0, double y0, double dx, double dy, int count) {
    std::vector<TruePoint> pts;
    for (int i = 1; i <= count; ++i)
        pts.push_back({prefix + QString::number(i), x0 + dx * i + (i % 2) * 7, y0 + dy * i});
    return pts;
}

// Three traverses between the fixed points A, B and C, D (C oriented on D)
// through the nodal points N1 and N2: the main line B, A, ..., C, D, the
// branch from t1 to N2 and the line from D to N2, with small errors.
struct ThreeTraverses {
    TruePoint A{QStringLiteral("A"), 1000, 1000}, B{QStringLiteral("B"), 900, 900},
        C{QStringLiteral("C"), 1040, 1600}, D{QStringLiteral("D"), 1140, 1700},
        N1{QStringLiteral("N1"), 1100, 1200}, N2{QStringLiteral("N2"), 1080, 1400},
        t1{QStringLiteral("t1"), 1030, 1100}, t2{QStringLiteral("t2"), 1110, 1300},
        t3{QStringLiteral("t3"), 1060, 1500}, u1{QStringLiteral("u1"), 1180, 1260},
        u2{QStringLiteral("u2"), 1170, 1360}, v1{QStringLiteral("v1"), 1000, 1500};

    // The fixed points and the three traverses under the numbers of the
    // main line, the branch and the line from D.
    void lay(GeoProject& g, const std::array<int, 3>& number) const {
        for (const TruePoint& p : {A, B, C, D})
            g.fixed(p.name, p.x, p.y, 0, p.name == QLatin1String("C") ? QStringLiteral("D") : QString());
        auto err = [](int shift) { return [shift](int i) { return noise(i + shift, 5); }; };
        auto serr = [](int shift) { return [shift](int i) { return noise(i + shift, 0.01); }; };
        for (int move = 1; move <= 3; ++move) {
            if (move == number[0])
                layTraverse(g, move, {B, A, t1, N1, t2, N2, t3, C, D}, true, true, true, err(0), serr(0));
            else if (move == number[1])
                layTraverse(g, move, {t1, N1, u1, u2, N2}, true, true, false, err(2), serr(1));
            else
                layTraverse(g, move, {D, C, v1, N2}, true, true, false, err(5), serr(3));
        }
    }
};

} // namespace

VLM_BOTH_BACKENDS(RigorousAdjustment, ThreeTraversesIntoOneNode, DbKind kind) {
    for (bool right : {true, false}) {
        GeoProject g(kind, right);
        const TruePoint node{QStringLiteral("N"), 5000, 5000}, sight{QStringLiteral("M"), 5100, 5050};
        const TruePoint starts[3][2] = {
            {{QStringLiteral("B1"), 4000, 3900}, {QStringLiteral("A1"), 4100, 4000}},
            {{QStringLiteral("B2"), 6100, 4000}, {QStringLiteral("A2"), 6000, 4100}},
            {{QStringLiteral("B3"), 5000, 6200}, {QStringLiteral("A3"), 5100, 6000}}};
        for (int t = 0; t < 3; ++t) {
            g.fixed(starts[t][0].name, starts[t][0].x, starts[t][0].y);
            g.fixed(starts[t][1].name, starts[t][1].x, starts[t][1].y);
            std::vector<TruePoint> pts{starts[t][0], starts[t][1]};
            const TruePoint& a = starts[t][1];
            for (int k = 1; k <= 3; ++k)
                pts.push_back({QStringLiteral("T%1_%2").arg(t).arg(k),
                               a.x + (node.x - a.x) * k / 4 + 9 * (k % 2), a.y + (node.y - a.y) * k / 4});
            pts.push_back(node);
            pts.push_back(sight);
            layTraverse(
                g, t + 1, pts, right, true, true, [&](int i) { return noise(i + t, 4); },
                [&](int i) { return noise(i + 3 * t, 0.01); });
        }
        g.calc.Recalculate(true, false);
        g.calc.AdjustSystemWithNodalPoint();
        std::vector<double> xs, ys, ds;
        for (int t = 1; t <= 3; ++t) {
            xs.push_back(g.stationValue(t, "N", "X"));
            ys.push_back(g.stationValue(t, "N", "Y"));
            ds.push_back(g.stationValue(t, "N", "Dcut"));
        }
        for (int t = 1; t < 3; ++t) {
            EXPECT_NEAR(xs[t], xs[0], 1e-3) << right;
            EXPECT_NEAR(ys[t], ys[0], 1e-3) << right;
            EXPECT_NEAR(ds[t], ds[0], 0.05 / 3600) << right;
        }
        EXPECT_NEAR(xs[0], node.x, 0.1);
        EXPECT_NE(g.moveValue(0, 2, "DifAngular").toDouble(), 0);
    }
}

VLM_BOTH_BACKENDS(RigorousAdjustment, SingleTraverseBeyondFiftyRows, DbKind kind) {
    GeoProject g(kind);
    std::vector<TruePoint> pts{{QStringLiteral("B"), 900, 1000}, {QStringLiteral("A"), 1000, 1000}};
    for (const TruePoint& p : line(QStringLiteral("S"), 1000, 1000, 3, 100, 60))
        pts.push_back(p);
    pts.push_back({QStringLiteral("C"), 1000 + 3 * 61, 1000 + 100 * 61});
    pts.push_back({QStringLiteral("D"), 1200 + 3 * 61, 1000 + 100 * 61});
    for (const TruePoint& p : {pts[0], pts[1], pts[pts.size() - 2]})
        g.fixed(p.name, p.x, p.y, 0, p.name == QLatin1String("C") ? QStringLiteral("D") : QString());
    g.fixed(pts.back().name, pts.back().x, pts.back().y);
    layTraverse(
        g, 1, pts, true, true, true, [](int i) { return noise(i, 3); },
        [](int i) { return noise(i, 0.005); });
    g.calc.Recalculate(true, false);
    EXPECT_GT(std::hypot(g.stationValue(1, "C", "X") - pts[pts.size() - 2].x,
                         g.stationValue(1, "C", "Y") - pts[pts.size() - 2].y),
              0.005);
    g.calc.AdjustSingleTraverseRigorously();
    EXPECT_NEAR(g.stationValue(1, "C", "X"), pts[pts.size() - 2].x, 1e-3);
    EXPECT_NEAR(g.stationValue(1, "C", "Y"), pts[pts.size() - 2].y, 1e-3);
    EXPECT_NE(g.stationValue(1, "S60", "EdLcut"), 0);

    // The whole system by least squares gives a single traverse mode 6's corrections.
    std::vector<double> angle, dx, dy;
    for (const TruePoint& p : pts) {
        angle.push_back(g.stationValue(1, p.name.toUtf8().constData(), "EdLcut"));
        dx.push_back(g.stationValue(1, p.name.toUtf8().constData(), "EdX"));
        dy.push_back(g.stationValue(1, p.name.toUtf8().constData(), "EdY"));
    }
    g.prompt.expect(QStringLiteral("3"));
    g.calc.AdjustTraverseSystemRigorously();
    for (size_t i = 0; i < pts.size(); ++i) {
        const QByteArray name = pts[i].name.toUtf8();
        EXPECT_NEAR(g.stationValue(1, name.constData(), "EdLcut"), angle[i], 0.01 + 1e-9) << name.constData();
        EXPECT_NEAR(g.stationValue(1, name.constData(), "EdX"), dx[i], 0.01 + 1e-9) << name.constData();
        EXPECT_NEAR(g.stationValue(1, name.constData(), "EdY"), dy[i], 0.01 + 1e-9) << name.constData();
    }
    EXPECT_NEAR(g.stationValue(1, "C", "X"), pts[pts.size() - 2].x, 1e-3);
}

VLM_BOTH_BACKENDS(RigorousAdjustment, RefusedWithoutAngleError, DbKind kind) {
    GeoProject g(kind);
    g.m.run("Update Geodetic Set SError = 0");
    g.fixed(QStringLiteral("B"), 900, 1000);
    g.fixed(QStringLiteral("A"), 1000, 1000);
    g.fixed(QStringLiteral("C"), 1000, 1200);
    layTraverse(g, 1,
                {{QStringLiteral("B"), 900, 1000},
                 {QStringLiteral("A"), 1000, 1000},
                 {QStringLiteral("1"), 1010, 1100},
                 {QStringLiteral("C"), 1000, 1200}},
                true, true, false, [](int) { return 5.0; });
    g.calc.Recalculate(true, false);
    const QStringList before = g.snapshot();
    g.prompt.expect(QStringLiteral("Уравнивание строгим способом не выполнено: "));
    g.calc.AdjustSingleTraverseRigorously();
    EXPECT_EQ(g.prompt.pending(), 0);
    EXPECT_EQ(g.snapshot(), before);
}

VLM_BOTH_BACKENDS(RigorousAdjustment, SystemOfTraverses, DbKind kind) {
    GeoProject g(kind);
    const ThreeTraverses sys;
    const TruePoint &C = sys.C, &N2 = sys.N2;
    sys.lay(g, {1, 2, 3});
    g.calc.Recalculate(true, false);
    g.prompt.expect(QString());
    g.calc.AdjustTraverseSystemRigorously();
    EXPECT_EQ(g.prompt.pending(), 0);
    for (const char* name : {"N1", "N2"}) {
        const double x1 = g.stationValue(1, name, "X"), y1 = g.stationValue(1, name, "Y");
        EXPECT_NEAR(g.stationValue(2, name, "X"), x1, 1e-4) << name;
        EXPECT_NEAR(g.stationValue(2, name, "Y"), y1, 1e-4) << name;
    }
    EXPECT_NEAR(g.stationValue(3, "N2", "X"), g.stationValue(1, "N2", "X"), 1e-4);
    EXPECT_NEAR(g.stationValue(1, "N2", "X"), N2.x, 0.05);
    EXPECT_NEAR(g.stationValue(1, "C", "Y"), C.y, 1e-4) << "the traverse closes on its fixed point";
    // The plain recomputation reproduces the adjustment.
    std::vector<double> before;
    for (int move : {1, 2, 3})
        for (const QVariant& v : TestDb::runAll(
                 g.m.conn(), "Select X From Geoproject Where Move = ? Order By SortNumber", {move}))
            before.push_back(v.toDouble());
    g.calc.Recalculate(true, false);
    size_t k = 0;
    for (int move : {1, 2, 3})
        for (const QVariant& v : TestDb::runAll(
                 g.m.conn(), "Select X From Geoproject Where Move = ? Order By SortNumber", {move}))
            EXPECT_NEAR(v.toDouble(), before[k++], 1e-4);

    // A traverse joined to no fixed point: nothing is adjusted.
    layTraverse(
        g, 4, {{QStringLiteral("Q1"), 0, 0}, {QStringLiteral("Q2"), 50, 50}, {QStringLiteral("Q3"), 90, 40}},
        true, false, false);
    g.m.run("Update Geoproject Set X = 7, Y = 7 Where NPoint = 'Q1'");
    g.calc.Recalculate(true, false);
    const QStringList snapshot = g.snapshot();
    g.prompt.expect(QString());
    g.prompt.expect(QStringLiteral("не связана с твёрдыми пунктами"));
    g.calc.AdjustTraverseSystemRigorously();
    EXPECT_EQ(g.snapshot(), snapshot);
}

// The system above with its traverses numbered in any order: a traverse
// that starts on a point of a later-numbered one is adjusted with the rest
// and lands where it does when numbered after it; one that starts on no
// known point makes the command refuse, naming it, and write nothing.
VLM_BOTH_BACKENDS(RigorousAdjustment, TraverseStartingOnALaterOne, DbKind kind) {
    const ThreeTraverses sys;
    // The traverses' numbers: the main line, the branch from t1, the line from D.
    const std::array<int, 3> numberings[] = {{1, 2, 3}, {2, 1, 3}, {3, 1, 2}};
    std::vector<double> first;
    for (const auto& number : numberings) {
        const std::string what = QStringLiteral("main %1, branch %2, last %3")
                                     .arg(number[0])
                                     .arg(number[1])
                                     .arg(number[2])
                                     .toStdString();
        GeoProject g(kind);
        sys.lay(g, number);
        g.calc.Recalculate(true, false);
        g.prompt.expect(QString());
        g.calc.AdjustTraverseSystemRigorously();
        EXPECT_EQ(g.prompt.pending(), 0) << what;
        std::vector<double> adjusted;
        for (const char* name : {"u1", "u2", "N1", "N2", "v1", "t2"})
            for (const char* axis : {"X", "Y"}) {
                const int move = name[0] == 'u' ? number[1] : name[0] == 'v' ? number[2] : number[0];
                adjusted.push_back(g.stationValue(move, name, axis));
            }
        for (const char* name : {"t1", "N1"})
            for (const char* axis : {"X", "Y"})
                EXPECT_NEAR(g.stationValue(number[1], name, axis), g.stationValue(number[0], name, axis),
                            1e-4)
                    << what << ' ' << name;
        EXPECT_NEAR(adjusted[0], sys.u1.x, 0.05) << what;
        if (first.empty())
            first = adjusted;
        for (size_t k = 0; k < adjusted.size(); ++k)
            EXPECT_NEAR(adjusted[k], first[k], 1e-4) << what << " coordinate " << k;

        // A fourth traverse from a point no traverse reaches.
        layTraverse(
            g, 4,
            {{QStringLiteral("Q1"), 0, 0}, {QStringLiteral("Q2"), 50, 50}, {QStringLiteral("Q3"), 90, 40}},
            true, false, false);
        g.calc.Recalculate(true, false);
        const QStringList before = g.snapshot();
        g.prompt.expect(QStringLiteral("Уравнивание строгим способом не выполнено: ход 4 не вычислен: его "
                                       "начальная станция Q1 не найдена"));
        g.calc.AdjustTraverseSystemRigorously();
        EXPECT_EQ(g.prompt.pending(), 0) << what;
        EXPECT_EQ(g.snapshot(), before) << what;
    }
}

// A polygon from the fixed point A back to it, the direction of its first
// side given and the angle at A kept on the last station: every measured
// angle is adjusted, the first station (without an angle) is not, and the
// adjusted angles close the polygon.
VLM_BOTH_BACKENDS(RigorousAdjustment, ClosedPolygonTakesEveryAngle, DbKind kind) {
    const std::vector<TruePoint> pts{{QStringLiteral("A"), 1000, 1000},  {QStringLiteral("P1"), 1150, 1020},
                                     {QStringLiteral("P2"), 1260, 1150}, {QStringLiteral("P3"), 1180, 1300},
                                     {QStringLiteral("P4"), 1010, 1280}, {QStringLiteral("P5"), 920, 1130}};
    const int m = int(pts.size());
    for (bool right : {true, false})
        for (const char* command : {"N59", "N60"}) {
            const std::string what = std::string(command) + (right ? " right" : " left");
            GeoProject g(kind, right);
            g.fixed(QStringLiteral("A"), 1000, 1000);
            double sum = 0;
            for (int i = 0; i <= m; ++i) {
                const TruePoint& p = pts[size_t(i % m)];
                double lcut = 0;
                if (i > 0) {
                    const double back = trueDirection(p, pts[size_t(i - 1)]),
                                 fwd = trueDirection(p, pts[size_t((i + 1) % m)]);
                    lcut = std::fmod((right ? back - fwd : fwd - back) + 720, 360) + noise(i, 6) / 3600;
                    sum += lcut;
                }
                const TruePoint& next = pts[size_t((i + 1) % m)];
                const double l = i < m ? std::hypot(next.x - p.x, next.y - p.y) + noise(i + 2, 0.01) : 0;
                g.station(1, p.name, lcut, l, i == 0 ? trueDirection(p, next) : 0);
            }
            g.calc.Recalculate(true, false);
            if (command == std::string("N59")) {
                g.calc.AdjustSingleTraverseRigorously();
            } else {
                g.prompt.expect(QString());
                g.calc.AdjustTraverseSystemRigorously();
            }
            EXPECT_EQ(g.prompt.pending(), 0) << what;
            EXPECT_TRUE(g.m.value("Select EdLcut From Geoproject Where SortNumber = 1").isNull()) << what;
            const double closing =
                g.m.value("Select EdLcut From Geoproject Where SortNumber = ?", {m + 1}).toDouble();
            EXPECT_NE(closing, 0) << what << ": the angle at A is adjusted";
            // The adjusted angles sum to the polygon's (m - 2)·180 or (m + 2)·180.
            double adjusted = sum;
            for (const QVariant& v : TestDb::runAll(g.m.conn(), "Select EdLcut From Geoproject"))
                adjusted += v.toDouble() / 3600;
            const double theory = std::round((adjusted - (m - 2) * 180.0) / 360) * 360 + (m - 2) * 180.0;
            EXPECT_NEAR((adjusted - theory) * 3600, 0, m * 0.005 + 1e-6) << what;
            EXPECT_NEAR(g.m.value("Select X From Geoproject Where SortNumber = ?", {m + 1}).toDouble(), 1000,
                        1e-3)
                << what;
            EXPECT_NEAR(g.m.value("Select Y From Geoproject Where SortNumber = ?", {m + 1}).toDouble(), 1000,
                        1e-3)
                << what;
        }
}

// A traverse with a side from the fixed point A to the fixed point C whose
// first direction is typed a quarter turn off: the raw computation lays it
// out across the map, and the steps of the adjustment do not settle on a
// solution. The command says so and writes nothing; typed right, the same
// traverse is adjusted.
VLM_BOTH_BACKENDS(RigorousAdjustment, RefusedWhenTheStepsDoNotSettle, DbKind kind) {
    std::vector<TruePoint> pts{{QStringLiteral("A"), 1000, 1000}};
    for (const TruePoint& p : line(QStringLiteral("S"), 1000, 1000, 10, 120, 10))
        pts.push_back(p);
    pts.push_back({QStringLiteral("C"), 1117, 2320});
    for (double off : {90.0, 0.0}) {
        GeoProject g(kind);
        g.fixed(QStringLiteral("A"), pts.front().x, pts.front().y);
        g.fixed(QStringLiteral("C"), pts.back().x, pts.back().y);
        layTraverse(
            g, 1, pts, true, false, false, [](int i) { return noise(i, 3); },
            [](int i) { return noise(i, 0.005); });
        g.m.run("Update Geoproject Set Dcut = Dcut + ? Where SortNumber = 1", {off});
        g.calc.Recalculate(true, false);
        const QStringList before = g.snapshot();
        g.prompt.expect(QString());
        if (off != 0)
            g.prompt.expect(
                QStringLiteral("Уравнивание строгим способом не выполнено: приближения не сошлись"));
        g.calc.AdjustTraverseSystemRigorously();
        EXPECT_EQ(g.prompt.pending(), 0) << off;
        if (off != 0) {
            EXPECT_EQ(g.snapshot(), before) << "nothing written";
        } else {
            EXPECT_NE(g.snapshot(), before);
            EXPECT_NEAR(g.stationValue(1, "S5", "X"), pts[5].x, 0.01);
            EXPECT_NEAR(g.stationValue(1, "S5", "Y"), pts[5].y, 0.01);
        }
    }
}
