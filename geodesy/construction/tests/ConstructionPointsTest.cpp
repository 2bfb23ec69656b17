// The construction points without their windows: the linear intersection's
// check, the base-line fitting, the secant and the buffer line over a
// parcel's rings, and the circles of points.
#include "common/VlmFunctionsText.h"
#include "data/tests/ModulesFixture.h"
#include "geodesy/construction/BaseFitting.h"
#include "geodesy/construction/PointCircle.h"
#include "geodesy/construction/SecantBuffer.h"
#include "platform/VlmError.h"
#include "testsupport/RegisterBuilder.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <gtest/gtest.h>

using BaseFitting::Point3;

namespace {
const Precision::PrecisionSettings kPrecision;

// A parcel's point list: each ring closed by a repeat of its first point,
// keys and sort numbers counted through the list.
SecantBuffer::Points ringsOf(const QList<QList<QPointF>>& rings) {
    SecantBuffer::Points points;
    int key = 0;
    for (const QList<QPointF>& ring : rings) {
        int sort = 0;
        for (int i = 0; i <= ring.size(); ++i) {
            const QPointF& p = ring[i % ring.size()];
            ++sort;
            points.push_back({++key, double(i % ring.size() + 1), double(sort), p.x(), p.y(), 0, QString()});
        }
    }
    return points;
}

void expectLine(const QVector<Point3>& got, const QList<QPointF>& want, double tolerance = 1e-6) {
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].X, want[i].x(), tolerance) << "point " << i;
        EXPECT_NEAR(got[i].Y, want[i].y(), tolerance) << "point " << i;
    }
}
} // namespace

TEST(ConstructionPoints, LinearIntersectionRefusesWhatDoesNotCross) {
    const struct {
        double base, d1, d2;
        QString refusal;
    } cases[] = {
        {10, 4, 5, BaseFitting::TooFarText()},
        {10, 6, 5, QString()},
        {10, 5, 5, QString()}, // the circles touch
        {10, 2, 15, BaseFitting::InsideText()},
        {10, 15, 2, BaseFitting::InsideText()},
        {10, 2, 12, QString()}, // touching from inside
        {0, 3, 3, BaseFitting::SameText()},
        {0, 0, 0, BaseFitting::SameText()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BaseFitting::MarkRefusal(c.base, c.d1, c.d2), c.refusal)
            << c.base << " " << c.d1 << " " << c.d2;
}

TEST(ConstructionPoints, BaseLineFitting) {
    using BaseFitting::Share;
    const Point3 a{0, 0, 0}, b{100, 0, 0};
    const struct {
        Point3 first, second;
        double target;
        Share share;
        bool heights;
        Point3 wantFirst, wantSecond;
    } cases[] = {
        {a, b, 101, Share::Middle, false, {-0.5, 0, 0}, {100.5, 0, 0}},
        {a, b, 101, Share::Right, false, a, {101, 0, 0}},
        {a, b, 101, Share::Left, false, {-1, 0, 0}, b},
        {a, b, 100, Share::Middle, false, a, b},
        {a, b, 99, Share::Left, false, {1, 0, 0}, b},
        {a, b, 98, Share::Middle, false, {1, 0, 0}, {99, 0, 0}},
        // Every quadrant of the direction.
        {{0, 0, 0}, {-60, -80, 0}, 110, Share::Right, false, {0, 0, 0}, {-66, -88, 0}},
        {{0, 0, 0}, {60, -80, 0}, 110, Share::Right, false, {0, 0, 0}, {66, -88, 0}},
        {{0, 0, 0}, {-60, 80, 0}, 90, Share::Right, false, {0, 0, 0}, {-54, 72, 0}},
        {{0, 0, 0}, {0, -50, 0}, 60, Share::Middle, false, {0, 5, 0}, {0, -55, 0}},
        {{0, 0, 0}, {30, 40, 0}, 45, Share::Left, false, {3, 4, 0}, {30, 40, 0}},
    };
    for (const auto& c : cases) {
        const BaseFitting::Fitted f = BaseFitting::Fit(c.first, c.second, c.target, c.share, c.heights);
        EXPECT_NEAR(f.First.X, c.wantFirst.X, 1e-6) << c.target;
        EXPECT_NEAR(f.First.Y, c.wantFirst.Y, 1e-6) << c.target;
        EXPECT_NEAR(f.Second.X, c.wantSecond.X, 1e-6) << c.target;
        EXPECT_NEAR(f.Second.Y, c.wantSecond.Y, 1e-6) << c.target;
    }
    // Heights: a line rising 10 m over 100 m, its slope length fitted.
    const Point3 low{0, 0, 0}, high{100, 0, 10};
    const double slope = std::hypot(100.0, 10.0);
    const BaseFitting::Fitted up = BaseFitting::Fit(low, high, slope + 2, Share::Right, true);
    // The current length is taken to 4 decimals; the point moves along the
    // line's horizontal direction.
    const double s = slope + 2 - VlmFunctions::RoundDecimals(4, slope);
    EXPECT_NEAR(up.Second.X, 100 + s, 1e-9);
    // The height interpolated towards the other point even though the point
    // moves away from it.
    EXPECT_NEAR(up.Second.Z, 10 - s * 10 / slope, 1e-9);
    EXPECT_NEAR(up.First.Z, 0, 0);

    const BaseFitting::Lengths l = BaseFitting::LineLengths(low, high);
    EXPECT_DOUBLE_EQ(l.Plan, 100);
    EXPECT_DOUBLE_EQ(l.Slope, VlmFunctions::RoundDecimals(8, slope));

    // A line of no length has no direction.
    EXPECT_THROW(BaseFitting::Fit(a, a, 10, Share::Middle, false), VlmError);
    EXPECT_THROW(BaseFitting::Fit({1, 1, 0}, {1, 1, 5}, 10, Share::Middle, true), VlmError);
}

// A rectangle 50 m north by 100 m east, clockwise on the map from its
// south-west corner: keys 1 SW, 2 NW, 3 NE, 4 SE, 5 the closing SW.
TEST(ConstructionPoints, SecantAlongTheBoundary) {
    const SecantBuffer::Points rect = ringsOf({{{0, 0}, {50, 0}, {50, 100}, {0, 100}}});
    const struct {
        int first, second;
        bool beyond;
        QList<QPointF> want;
    } cases[] = {
        // Forward along the north side: 4 m inside, ending on the short sides.
        {2, 3, false, {{46, 0}, {46, 100}}},
        {2, 3, true, {{46, -10}, {46, 110}}},
        // Backward the same line from the other end.
        {3, 2, false, {{46, 100}, {46, 0}}},
        // Round a corner; the side beyond the last vertex reached over the
        // ring's closing point.
        {2, 4, false, {{46, 0}, {46, 96}, {0, 96}}},
        // The first vertex's outer neighbour over the closing point.
        {1, 2, false, {{0, 4}, {50, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " to " << c.second << (c.beyond ? " beyond" : ""));
        expectLine(SecantBuffer::Secant(rect, c.first, rect[c.first - 1].SortNumber, c.second,
                                        rect[c.second - 1].SortNumber, 4, c.beyond, kPrecision),
                   c.want);
    }
    // The last side turns out and the boundary beyond it comes back across
    // the offset of the side before: the secant ends on that boundary.
    const SecantBuffer::Points back = ringsOf({{{0, 0}, {50, 0}, {50, 100}, {60, 105}, {0, 90}}});
    expectLine(SecantBuffer::Secant(back, 2, 2, 4, 4, 4, false, kPrecision), {{46, 0}, {46, 101.5}});

    // One vertex or a missing one gives nothing.
    EXPECT_TRUE(SecantBuffer::Secant(rect, 2, 2, 2, 2, 4, false, kPrecision).isEmpty());
    EXPECT_TRUE(SecantBuffer::Secant(rect, 2, 2, 99, 3, 4, false, kPrecision).isEmpty());

    // A narrow arm of the parcel, 2 m wide, reaching 20 m north from the
    // north side: the offset inside it crosses itself and the loop goes.
    const SecantBuffer::Points arm =
        ringsOf({{{0, 0}, {50, 0}, {50, 40}, {70, 40}, {70, 42}, {50, 42}, {50, 100}, {0, 100}}});
    expectLine(SecantBuffer::Secant(arm, 2, 2, 7, 7, 4, false, kPrecision), {{46, 0}, {46, 38}, {46, 100}});
}

TEST(ConstructionPoints, LoopsCutKeepTheCrossedLegsEnd) {
    // The first leg crosses the fourth at (5, 0); the line goes on to the
    // fourth leg's end (5, -5), then on.
    const QVector<Point3> line{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, {5, -5, 0}, {8, -10, 0}};
    expectLine(SecantBuffer::CutLoops(line, kPrecision), {{0, 0}, {5, 0}, {5, -5}, {8, -10}});
    // Two loops one after the other.
    const QVector<Point3> twice{{0, 0, 0},   {10, 0, 0}, {10, 5, 0}, {5, 5, 0},   {5, -5, 0},
                                {20, -5, 0}, {20, 0, 0}, {15, 0, 0}, {15, -10, 0}};
    expectLine(SecantBuffer::CutLoops(twice, kPrecision), {{0, 0}, {5, 0}, {5, -5}, {15, -5}, {15, -10}});
    // A line without loops stays as it is.
    const QVector<Point3> plain{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}};
    expectLine(SecantBuffer::CutLoops(plain, kPrecision), {{0, 0}, {10, 0}, {10, 10}, {20, 10}});
}

TEST(ConstructionPoints, BufferRoundARing) {
    const double r2 = std::sqrt(2.0);
    // Clockwise on the map: offset outwards; counter-clockwise: inwards. A
    // vertex at the origin counts like any other.
    const SecantBuffer::Points clockwise = ringsOf({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
    const SecantBuffer::Points anti = ringsOf({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}});
    const struct {
        const SecantBuffer::Points* ring;
        int first, second;
        QList<QPointF> want;
    } cases[] = {
        {&clockwise, 1, 1, {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}, {-1, -1}}},
        {&clockwise, 2, 2, {{11, -1}, {11, 11}, {-1, 11}, {-1, -1}, {11, -1}}},
        {&clockwise, 1, 3, {{-1, -1}, {11, -1}, {11, 11}}},
        // Past the ring's end round to its start; the closing point stands
        // for the first vertex.
        {&clockwise, 3, 5, {{11, 11}, {-1, 11}, {-1, -1}}},
        {&anti, 1, 1, {{1, 1}, {1, 9}, {9, 9}, {9, 1}, {1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " to " << c.second);
        const QVector<Point3> got = SecantBuffer::Buffer(*c.ring, c.first, c.second, 1);
        expectLine(got, c.want, 1e-9);
        for (int i = 0; i < got.size(); ++i) {
            const auto& v = (*c.ring)[(c.first - 1 + i) % 4];
            EXPECT_NEAR(std::hypot(got[i].X - v.X, got[i].Y - v.Y), r2, 1e-9);
        }
    }
    // A ring not closed in the list is walked as closed.
    SecantBuffer::Points open = clockwise;
    open.removeLast();
    expectLine(SecantBuffer::Buffer(open, 1, 1, 1), {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}, {-1, -1}}, 1e-9);
    // A spike back along itself has no angle and gives no point.
    const SecantBuffer::Points spike = ringsOf({{{0, 0}, {10, 0}, {20, 0}, {10, 0}, {10, 10}, {0, 10}}});
    for (const Point3& p : SecantBuffer::Buffer(spike, 1, 1, 1))
        EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
    EXPECT_EQ(SecantBuffer::Buffer(spike, 1, 1, 1).size(), 6);
    EXPECT_TRUE(SecantBuffer::Buffer(clockwise, 99, 1, 1).isEmpty());
}

TEST(ConstructionPoints, CircleCentres) {
    const PointCircle::Centre two = PointCircle::ByTwo({10, 20, 1}, {20.005, 30, 2});
    EXPECT_DOUBLE_EQ(two.Point.X, 15);
    EXPECT_DOUBLE_EQ(two.Point.Y, 25);
    EXPECT_DOUBLE_EQ(two.Point.Z, 1.5);
    EXPECT_NEAR(two.Radius, std::hypot(10.005, 10.0) / 2, 1e-12);

    // The diagonals of the rim's four points cross at the centre, whatever
    // the order they are given in.
    const Point3 n{110, 200, 0}, s{90, 200, 0}, e{100, 210, 0}, w{100, 190, 0};
    for (const auto& order : {std::array{n, s, e, w}, std::array{n, e, s, w}, std::array{n, e, w, s}}) {
        const std::optional<PointCircle::Centre> c =
            PointCircle::ByFour(order[0], order[1], order[2], order[3], kPrecision);
        ASSERT_TRUE(c);
        EXPECT_NEAR(c->Point.X, 100, 1e-9);
        EXPECT_NEAR(c->Point.Y, 200, 1e-9);
        EXPECT_NEAR(c->Radius, 10, 1e-9);
    }
    // One point inside the triangle of the others: no chords cross.
    EXPECT_FALSE(PointCircle::ByFour({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {2, 2, 0}, kPrecision));
}

TEST(ConstructionPoints, CirclePoints) {
    using PointCircle::Fields;
    const std::optional<QVector<Point3>> four = PointCircle::Points({"10", "4", "100", "200", "5"});
    ASSERT_TRUE(four);
    ASSERT_EQ(four->size(), 4);
    for (int i = 0; i < 4; ++i) {
        const Point3& p = (*four)[i];
        const Point3& q = (*four)[(i + 1) % 4];
        EXPECT_NEAR(std::hypot(p.X - 100, p.Y - 200), 10, 1e-9);
        EXPECT_DOUBLE_EQ(p.Z, 5);
        // Consecutive points at right angles, anticlockwise on the map.
        const double cross = (p.X - 100) * (q.Y - 200) - (p.Y - 200) * (q.X - 100);
        const double dot = (p.X - 100) * (q.X - 100) + (p.Y - 200) * (q.Y - 200);
        EXPECT_NEAR(dot, 0, 1e-9);
        EXPECT_NEAR(cross, -100, 1e-9);
    }
    // A count that does not divide 360 may give a last point next to the
    // first.
    const std::optional<QVector<Point3>> seven = PointCircle::Points({"10", "7", "100", "200", "0"});
    ASSERT_TRUE(seven);
    ASSERT_GE(seven->size(), 7);
    ASSERT_LE(seven->size(), 8);
    if (seven->size() == 8) {
        EXPECT_LT(std::hypot(seven->back().X - seven->front().X, seven->back().Y - seven->front().Y), 1e-6);
    }

    // A radius, count or centre reading "0" makes no circle.
    for (const Fields& f : {Fields{"0", "4", "1", "1", "0"}, Fields{"1", "0", "1", "1", "0"},
                            Fields{"1", "4", "0", "1", "0"}, Fields{"1", "4", "1", "0", "0"}})
        EXPECT_FALSE(PointCircle::Points(f));
    // Counts outside 1 .. 3600 and texts that are not numbers are refused.
    for (const Fields& f : {Fields{"1", "-1", "1", "1", "0"}, Fields{"1", "0,5", "1", "1", "0"},
                            Fields{"1", "3601", "1", "1", "0"}, Fields{"r", "4", "1", "1", "0"},
                            Fields{"1", "4", "1", "1", ""}})
        EXPECT_THROW(PointCircle::Points(f), VlmError) << f.Count.toStdString();
    EXPECT_EQ(PointCircle::Points({"1", "3600", "1", "1", "0"})->size(), 3600);
}

TEST(ConstructionPoints, PaneLinesMadeCircles) {
    PointCircle::ImportPane pane;
    pane.Lines = {QStringLiteral("header kept"), QStringLiteral("00001 100 200 5"), QString(),
                  QStringLiteral("00002 -100.5 200 0")};
    pane.StartLine = 1;
    pane.OnlyNegative = true;
    const QStringList circles =
        PointCircle::PaneCircles(pane, QStringLiteral("1"), QStringLiteral("4"), kPrecision);
    // Two circles of four points, each closed by its first line again.
    ASSERT_EQ(circles.size(), 10);
    EXPECT_EQ(circles[4], circles[0]);
    EXPECT_EQ(circles[9], circles[5]);
    const QStringList w = circles[5].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_GE(w.size(), 4);
    EXPECT_NEAR(VlmFunctions::StrToFloatLocal(w[1]), 999899.5, 1.0 + 1e-9);
    const QStringList all = PointCircle::PaneWithCircles(pane, circles);
    EXPECT_EQ(all.first(), QStringLiteral("header kept"));
    EXPECT_EQ(all.size(), 11);

    pane.OnlyNegative = false;
    pane.Shift = true;
    pane.ShiftX = 1000;
    pane.ShiftY = 2000;
    const QStringList shifted =
        PointCircle::PaneCircles(pane, QStringLiteral("1"), QStringLiteral("4"), kPrecision);
    const QStringList s = shifted[0].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    EXPECT_NEAR(VlmFunctions::StrToFloatLocal(s[1]), 1100, 1.0 + 1e-9);
    EXPECT_NEAR(VlmFunctions::StrToFloatLocal(s[2]), 2200, 1.0 + 1e-9);

    pane.Lines << QStringLiteral("00003 x y z");
    EXPECT_THROW(PointCircle::PaneCircles(pane, QStringLiteral("1"), QStringLiteral("4"), kPrecision),
                 VlmError);
}

namespace {
// Appending plan points fails from the one with the sort number on.
void refusePlanInsert(Modules& m, int sortNumber) {
    QSqlQuery q(m.conn().database());
    if (m.isPg()) {
        ASSERT_TRUE(q.exec("CREATE FUNCTION vlm_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE "
                           "EXCEPTION 'injected failure'; END $$"));
        ASSERT_TRUE(
            q.exec(QStringLiteral("CREATE TRIGGER vlm_refuse BEFORE INSERT ON landpoint FOR EACH ROW WHEN "
                                  "(NEW.sortnumber = %1) EXECUTE FUNCTION vlm_refuse()")
                       .arg(sortNumber)))
            << q.lastError().text().toStdString();
    } else {
        ASSERT_TRUE(
            q.exec(QStringLiteral("CREATE TRIGGER vlm_refuse BEFORE INSERT ON LandPoint WHEN NEW.SortNumber "
                                  "= %1 BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                       .arg(sortNumber)))
            << q.lastError().text().toStdString();
    }
}
} // namespace

VLM_BOTH_BACKENDS(ConstructionPoints, PlanContourReplacedByTheCircle, DbKind kind) {
    Modules m(kind);
    RegisterBuilder build{m.conn()};
    const int parcel = build.parcel({.IKN = QStringLiteral("1"), .Address = QStringLiteral("вул. 1")});
    const int land = build.plan(parcel, QStringLiteral("П"), {{1, 100, 200, 5}, {2, 110, 200, 5}});
    const std::optional<QVector<Point3>> circle = PointCircle::Points({"10", "4", "100", "200", "5"});
    ASSERT_TRUE(circle);

    // A failure on the third point leaves the old contour.
    refusePlanInsert(m, 3);
    EXPECT_THROW(PointCircle::WritePlan(m.conn(), land, *circle), VlmError);
    EXPECT_EQ(m.value("Select Count(*) From LandPoint Where ID_Land = ?", {land}).toInt(), 2);
    m.run(m.isPg() ? QStringLiteral("Drop Trigger vlm_refuse On landpoint")
                   : QStringLiteral("Drop Trigger vlm_refuse"));

    PointCircle::WritePlan(m.conn(), land, *circle);
    QSqlQuery rows = m.run(
        "Select Number, SortNumber, X, Y, Z From LandPoint Where ID_Land = ? Order By SortNumber", {land});
    QList<QList<double>> got;
    while (rows.next())
        got << QList<double>{rows.value(0).toDouble(), rows.value(1).toDouble(), rows.value(2).toDouble(),
                             rows.value(3).toDouble(), rows.value(4).toDouble()};
    ASSERT_EQ(got.size(), 5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i][0], i + 1);
        EXPECT_EQ(got[i][1], i + 1);
        EXPECT_NEAR(std::hypot(got[i][2] - 100, got[i][3] - 200), 10, 1e-6);
        EXPECT_EQ(got[i][4], 5);
    }
    EXPECT_EQ(got[4][0], 1);
    EXPECT_EQ(got[4][1], 5);
    EXPECT_EQ(got[4][2], got[0][2]);
    EXPECT_EQ(got[4][3], got[0][3]);
}
