// The centre line of an elongated polygon between two picked vertices.
#include "drawing/CentreLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

using CentreLine::PlanPoint;
using Line = std::vector<PlanPoint>;

namespace {
const Precision::PrecisionSettings precision;

// A strip along X from 0 to length, Y from 0 to width: S the middle of the
// south short side, then the west long side northwards, E the middle of the
// north short side, then the east long side southwards. Each long side has
// `perSide` vertices; with `staggered` the inner vertices of the east side
// lie halfway between those of the west side.
Line strip(double length, double width, int perSide, bool staggered) {
    Line ring{{0, width / 2}};
    const double step = length / (perSide - 1);
    for (int i = 0; i < perSide; ++i)
        ring.push_back({i * step, 0});
    ring.push_back({length, width / 2});
    for (int i = perSide - 1; i >= 0; --i) {
        const bool inner = i > 0 && i < perSide - 1;
        ring.push_back({i * step - (staggered && inner ? step / 2 : 0), width});
    }
    return ring;
}

// Distance from p to the segment a-b.
double segmentDistance(const PlanPoint& p, const PlanPoint& a, const PlanPoint& b) {
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    double u = len2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2 : 0;
    u = std::clamp(u, 0.0, 1.0);
    return std::hypot(p.X - (a.X + u * dx), p.Y - (a.Y + u * dy));
}

bool inside(const PlanPoint& p, const Line& ring) {
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        if ((ring[i].Y > p.Y) != (ring[j].Y > p.Y) &&
            p.X < (ring[j].X - ring[i].X) * (p.Y - ring[i].Y) / (ring[j].Y - ring[i].Y) + ring[i].X)
            in = !in;
    return in;
}
} // namespace

TEST(CentreLine, SidesBetweenTheStartAndTheEnd) {
    // A square with a repeated vertex and a closing point.
    const Line ring{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    struct Case {
        const char* name;
        int s, e;
        Line a, b;
    };
    const Case cases[] = {
        {"opposite corners", 0, 3, {{10, 0}}, {{0, 10}}},
        {"adjacent: one side empty", 0, 1, {}, {{0, 10}, {10, 10}}},
        {"the same vertex twice", 3, 3, {}, {}},
        {"start on the closing point", 5, 3, {{10, 0}}, {{0, 10}}},
    };
    for (const Case& c : cases) {
        const CentreLine::Sides sides = CentreLine::SplitOutline(ring, c.s, c.e);
        EXPECT_EQ(sides.A, c.a) << c.name;
        EXPECT_EQ(sides.B, c.b) << c.name;
    }
}

TEST(CentreLine, ShortOrMissingSidesGiveTheStartAndTheEnd) {
    const Line square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    // The same vertex picked twice: S and E, the same point.
    EXPECT_EQ(CentreLine::Build(square, 2, 2, precision), (Line{{10, 10}, {10, 10}}));
    // S and E adjacent: side B's inner vertices find no partner on the empty side A.
    const Line pentagon{{0, 0}, {10, 0}, {20, 5}, {10, 10}, {0, 10}};
    EXPECT_EQ(CentreLine::Build(pentagon, 0, 1, precision), (Line{{0, 0}, {10, 0}}));
}

TEST(CentreLine, OrderingRounds) {
    const PlanPoint s{0, 0}, e{30, 0};
    struct Case {
        const char* name;
        Line ma, mb, expected;
    };
    const Case cases[] = {
        {"an exact tie takes the forward side's candidate first",
         {{10, 5}, {20, 5}},
         {{10, -5}, {20, -5}},
         {{0, 0}, {10, 5}, {20, 5}, {20, -5}, {10, -5}, {30, 0}}},
        {"the nearer one wins each round",
         {{5, 1}, {25, 1}},
         {{15, -1}},
         {{0, 0}, {5, 1}, {15, -1}, {25, 1}, {30, 0}}},
        {"a midpoint on the last point is not appended again",
         {{10, 1}, {10, 1}},
         {},
         {{0, 0}, {10, 1}, {30, 0}}},
        {"a midpoint on S is used up with it: the line goes on through the others",
         {{0, 0}, {10, 1}},
         {},
         {{0, 0}, {10, 1}, {30, 0}}},
        {"a tie takes the forward side's copy and the other copy is used up with it",
         {{10, 0}, {20, 0}},
         {{10, 0}},
         {{0, 0}, {10, 0}, {20, 0}, {30, 0}}},
        {"a midpoint already on the line, not the last point, is not appended again",
         {{10, 0}, {20, 0}},
         {{20, 0}, {10, 0}, {10, 0}},
         {{0, 0}, {10, 0}, {20, 0}, {30, 0}}},
        {"a midpoint differing by any amount is appended", {{1e-9, 0}}, {}, {{0, 0}, {1e-9, 0}, {30, 0}}},
        {"none", {}, {}, {{0, 0}, {30, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CentreLine::OrderLine(s, c.ma, c.mb, e), c.expected) << c.name;
}

TEST(CentreLine, StaggeredStripEitherWayRound) {
    Line ring = strip(100, 10, 10, true);
    const int s = 0;
    const int e = 11;
    for (bool reversed : {false, true}) {
        Line r = ring;
        int rs = s, re = e;
        if (reversed) {
            std::reverse(r.begin(), r.end());
            rs = int(r.size()) - 1 - s;
            re = int(r.size()) - 1 - e;
        }
        const Line line = CentreLine::Build(r, rs, re, precision);
        ASSERT_EQ(line.size(), 18u) << reversed;
        EXPECT_EQ(line.front(), ring[s]);
        EXPECT_EQ(line.back(), ring[e]);
        for (size_t i = 1; i + 1 < line.size(); ++i) {
            EXPECT_TRUE(inside(line[i], ring)) << reversed << " " << i;
            EXPECT_NEAR(line[i].Y, 5, 1e-6) << "5 m from both long sides " << reversed << " " << i;
            EXPECT_GT(line[i].X, line[i - 1].X - 1e-9) << "from S towards E " << i;
        }
    }
}

TEST(CentreLine, OppositeStripStaysInside) {
    // Vertices exactly opposite: foot and vertex lie at the same distance, so
    // only the place of what is written is checked.
    const Line ring = strip(100, 10, 10, false);
    const Line line = CentreLine::Build(ring, 0, 11, precision);
    for (const PlanPoint& p : line) {
        bool onEdge = false;
        for (size_t i = 0; i < ring.size(); ++i)
            onEdge = onEdge || segmentDistance(p, ring[i], ring[(i + 1) % ring.size()]) < 1e-9;
        EXPECT_TRUE(inside(p, ring) || onEdge) << p.X << " " << p.Y;
    }
}

TEST(CentreLine, RandomStripsStayFinite) {
    std::mt19937 rng(114);
    std::uniform_real_distribution<double> jitter(-2, 2), width(2, 30);
    for (int run = 0; run < 100; ++run) {
        const int perSide = 3 + int(rng() % 20);
        Line ring = strip(50 + run, width(rng), perSide, run % 2);
        for (PlanPoint& p : ring) {
            p.X += 5400000 + jitter(rng);
            p.Y += 1300000 + jitter(rng);
        }
        const int s = int(rng() % ring.size()), e = int(rng() % ring.size());
        for (const PlanPoint& p : CentreLine::Build(ring, s, e, precision))
            ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << run;
    }
}

namespace {
// The line runs from S to E without turning back: no place twice, each
// point farther along the strip's axis (north) than the one before.
void expectForward(const Line& line, const PlanPoint& s, const PlanPoint& e, const char* name) {
    ASSERT_GE(line.size(), 2u) << name;
    EXPECT_EQ(line.front(), s) << name;
    EXPECT_EQ(line.back(), e) << name;
    for (size_t i = 1; i < line.size(); ++i)
        EXPECT_GT(line[i].X, line[i - 1].X)
            << name << ": point " << i << " (" << line[i].X << ", " << line[i].Y << ") after ("
            << line[i - 1].X << ", " << line[i - 1].Y << ")";
}
} // namespace

// Strips with their long sides exactly along the north axis, vertices
// opposite each other (every midpoint found from both sides) and
// staggered, anywhere on the plane including on the axes: S, one midpoint
// per inner place, E, always forward.
TEST(CentreLine, AxisParallelStripsReachTheFarEnd) {
    const struct {
        const char* name;
        double dx, dy;
        bool staggered;
        size_t points;
    } cases[] = {
        {"opposite, on the axes", 0, 0, false, 10},
        {"opposite, far from the axes", 5400000, 1300000, false, 10},
        {"opposite, centre line on Y = 0", 0, -5, false, 10},
        {"opposite, crossing X = 0", -50, 20, false, 10},
        {"staggered, on the axes", 0, 0, true, 18},
        {"staggered, far from the axes", 5400000, 1300000, true, 18},
    };
    for (const auto& c : cases) {
        Line ring = strip(100, 10, 10, c.staggered);
        for (PlanPoint& p : ring) {
            p.X += c.dx;
            p.Y += c.dy;
        }
        for (bool reversed : {false, true}) {
            Line r = ring;
            int s = 0, e = 11;
            if (reversed) {
                std::reverse(r.begin(), r.end());
                s = int(r.size()) - 1 - s;
                e = int(r.size()) - 1 - e;
            }
            const Line line = CentreLine::Build(r, s, e, precision);
            expectForward(line, r[size_t(s)], r[size_t(e)], c.name);
            EXPECT_EQ(line.size(), c.points) << c.name << (reversed ? " reversed" : "");
            for (size_t i = 1; i + 1 < line.size(); ++i)
                EXPECT_NEAR(line[i].Y, c.dy + 5, 1e-6) << c.name << " " << i;
        }
    }
}

// A strip bent by a right angle: its centre line runs round the bend from S
// to E, inside the strip, without a place twice.
TEST(CentreLine, BentStrip) {
    // Outer side along X from 0 to 60 then along Y to 60; inner side 10 m in.
    const Line ring{{0, 5},   {0, 0},   {20, 0},  {40, 0},  {60, 0},  {60, 20}, {60, 40}, {60, 60},
                    {55, 60}, {50, 60}, {50, 40}, {50, 20}, {50, 10}, {40, 10}, {20, 10}, {0, 10}};
    const int s = 0, e = 8;
    for (bool reversed : {false, true}) {
        Line r = ring;
        int rs = s, re = e;
        if (reversed) {
            std::reverse(r.begin(), r.end());
            rs = int(r.size()) - 1 - s;
            re = int(r.size()) - 1 - e;
        }
        const Line line = CentreLine::Build(r, rs, re, precision);
        ASSERT_GE(line.size(), 3u);
        EXPECT_EQ(line.front(), ring[s]);
        EXPECT_EQ(line.back(), ring[e]);
        for (size_t i = 0; i < line.size(); ++i)
            for (size_t j = i + 1; j < line.size(); ++j)
                EXPECT_FALSE(line[i] == line[j]) << "a place twice: " << i << " " << j;
        for (size_t i = 1; i + 1 < line.size(); ++i)
            EXPECT_TRUE(inside(line[i], ring)) << line[i].X << " " << line[i].Y;
    }
}

// The strip turned by every whole degree about S, at real coordinates stored
// in millimetres: a foot that falls on a vertex of the other side lands a
// rounding away from it and still counts, so every inner place keeps its
// midpoint, 5 m from both exact long sides.
TEST(CentreLine, StripsTurnedByEveryWholeDegree) {
    const double x0 = 5432100, y0 = 1309800;
    int wrong = 0;
    for (int degrees = 0; degrees < 360; ++degrees)
        for (bool staggered : {true, false}) {
            const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
            const Line local = strip(100, 10, 10, staggered);
            Line ring;
            for (const PlanPoint& p : local)
                ring.push_back({Precision::RoundByPrecision(x0 + p.X * c - (p.Y - 5) * s,
                                                            Precision::Coordinates, 0, precision),
                                Precision::RoundByPrecision(y0 + p.X * s + (p.Y - 5) * c,
                                                            Precision::Coordinates, 0, precision)});
            const Line line = CentreLine::Build(ring, 0, 11, precision);
            const size_t want = staggered ? 18 : 10;
            bool ok = line.size() == want;
            for (size_t i = 1; ok && i + 1 < line.size(); ++i) {
                const double along = (line[i].X - x0) * c + (line[i].Y - y0) * s;
                const double across = -(line[i].X - x0) * s + (line[i].Y - y0) * c;
                const double before = (line[i - 1].X - x0) * c + (line[i - 1].Y - y0) * s;
                ok = std::fabs(across) < 0.002 && along > before;
            }
            if (!ok && ++wrong <= 5)
                ADD_FAILURE() << degrees << "° " << (staggered ? "staggered" : "opposite") << ": "
                              << line.size() << " points";
        }
    EXPECT_EQ(wrong, 0);
}
