// Traverses, pickets and the project counts computed from the observations.
#include "common/GreedGauges.h"
#include "geodesy/tests/GeodeticFixture.h"

// Checks how typed observations become stored coordinates, directions, heights and counts. Each
// test fills a fresh project with points and observations, lets the calculator run over it and
// reads the results back from the tables. Missing coordinates are checked through raw reads, since
// a null read as a number could pass for 0. The last two tests break a run off, by a refused write
// or a stop request, and compare snapshots of the project from before and after.
VLM_BOTH_BACKENDS(TraverseComputation, SidesAnglesAndStartingPoints, DbKind kind) {
    for (bool right : {true, false}) {
        GeoProject g(kind, right);
        g.fixed(QStringLiteral("A"), 1000, 2000, 50);
        // 100 m east, straight on (180° under either rule), then a turn.
        g.station(1, QStringLiteral("A"), 0, 100, 90);
        g.station(1, QStringLiteral("1"), 180, 100);
        // Angles to the right give the next direction as previous + 180 - angle, angles to the
        // left as previous + angle - 180. Arriving on 90, that is 90 + 180 - 90 = 180 and 90 + 270
        // - 180 = 180, so one set of expected values serves both passes.
        g.station(1, QStringLiteral("2"), right ? 90 : 270, 50);
        g.station(1, QStringLiteral("3"), 0, 0);
        g.calc.Recalculate(true, false);
        EXPECT_NEAR(g.stationValue(1, "1", "X"), 1000, 1e-9);
        EXPECT_NEAR(g.stationValue(1, "1", "Y"), 2100, 1e-9);
        EXPECT_NEAR(g.stationValue(1, "1", "Dcut"), 90, 1e-12) << right;
        EXPECT_NEAR(g.stationValue(1, "2", "Y"), 2200, 1e-9);
        EXPECT_NEAR(g.stationValue(1, "2", "Dcut"), 180, 1e-12) << "the turn runs south under both rules";
        // X grows northward and Y eastward: 50 m on direction 180 takes X from 1000 to 950 and
        // leaves Y at 2200.
        EXPECT_NEAR(g.stationValue(1, "3", "X"), 950, 1e-9);
        EXPECT_NEAR(g.stationValue(1, "3", "Y"), 2200, 1e-9);
        EXPECT_EQ(g.stationValue(1, "A", "Z"), 50);
        // The counts of the project.
        QSqlQuery counts =
            g.m.run("Select ColInitPt, ColCourse, ColPoints, LenCourse, ColNodalPt From Geodetic");
        ASSERT_TRUE(counts.next());
        EXPECT_EQ(counts.value(0).toInt(), 1);
        EXPECT_EQ(counts.value(1).toInt(), 1);
        // The fixed start A is not counted, leaving stations 1, 2 and 3; the length below is 100 +
        // 100 + 50.
        EXPECT_EQ(counts.value(2).toInt(), 3);
        EXPECT_EQ(counts.value(3).toDouble(), 250);
        EXPECT_EQ(counts.value(4).toInt(), 0);
        EXPECT_EQ(g.moveValue(0, 1, "Number").toInt(), 1) << "the traverse's row is made";
    }
}

// Three traverses share one run: the first is tied to fixed points at both ends, the second starts
// without a length, the third from an unknown point. One that cannot be computed must not hold up
// the others.
VLM_BOTH_BACKENDS(TraverseComputation, EdgesOfTheTraverse, DbKind kind) {
    GeoProject g(kind);
    // Two fixed points start the traverse: orientation point, then the start.
    g.fixed(QStringLiteral("B"), 900, 2000);
    g.fixed(QStringLiteral("A"), 1000, 2000);
    g.fixed(QStringLiteral("C"), 1000, 2200);
    g.fixed(QStringLiteral("D"), 1100, 2200);
    // No direction is typed for this traverse: B to A is due north, 0, from the fixed coordinates.
    // The angles then give 0 + 180 - 90 = 90 at A, 90 at station 1 and 90 + 180 - 270 = 0 at C,
    // which agrees with the true direction from C to D.
    g.station(1, QStringLiteral("B"), 0, 0);
    g.station(1, QStringLiteral("A"), 90, 100);
    g.station(1, QStringLiteral("1"), 180, 100);
    g.station(1, QStringLiteral("C"), 270, 0);
    g.station(1, QStringLiteral("D"), 0, 0);
    // This row arrives holding 7 and 8, and the run has to empty them, whereas K in traverse 2
    // keeps its 5 and 6.
    g.station(1, QStringLiteral("X"), 0, 0, 0, 7, 8);
    // A station whose previous station has no length keeps what it holds.
    g.station(2, QStringLiteral("A"), 0, 0, 90);
    g.station(2, QStringLiteral("K"), 0, 0, 0, 5, 6);
    // The station at (0, 0) has no coordinates: nothing follows from it.
    g.station(3, QStringLiteral("Z"), 0, 10, 90);
    g.station(3, QStringLiteral("Z1"), 0, 0);
    g.calc.Recalculate(true, false);
    EXPECT_NEAR(g.stationValue(1, "B", "Dcut"), 0, 1e-3) << "the direction B to A";
    EXPECT_NEAR(g.stationValue(1, "A", "Dcut"), 90, 1e-3);
    EXPECT_NEAR(g.stationValue(1, "1", "Y"), 2100, 1e-3);
    EXPECT_NEAR(g.stationValue(1, "C", "Y"), 2200, 1e-3);
    EXPECT_NEAR(g.stationValue(1, "C", "X"), 1000, 1e-3);
    EXPECT_NEAR(g.stationValue(1, "C", "Dcut"), 0, 1e-3);
    EXPECT_EQ(g.stationValue(1, "D", "Dcut"), 0) << "a sighted closing point";
    EXPECT_TRUE(g.stationRaw(1, "D", "X").isNull());
    EXPECT_TRUE(g.stationRaw(1, "X", "X").isNull()) << "after a closing fixed point nothing is computed";
    EXPECT_TRUE(g.stationRaw(1, "X", "Dcut").isNull());
    EXPECT_EQ(g.stationValue(2, "K", "X"), 5);
    EXPECT_EQ(g.stationValue(2, "K", "Y"), 6);
    EXPECT_TRUE(g.stationRaw(3, "Z1", "X").isNull());
}

// The second traverse starts on a point that is not fixed, so the first must be computed before
// it. The name differs in letter case and has a trailing space: the lookup must match it all the
// same, while the row keeps its own spelling.
VLM_BOTH_BACKENDS(TraverseComputation, SecondTraverseStartsFromTheFirst, DbKind kind) {
    GeoProject g(kind);
    g.fixed(QStringLiteral("A"), 0.5, 0.5);
    g.station(1, QStringLiteral("A"), 0, 100, 0);
    g.station(1, QStringLiteral("П1"), 0, 0);
    g.station(2, QStringLiteral("п1 "), 0, 30, 90);
    g.station(2, QStringLiteral("П2"), 0, 0);
    g.calc.Recalculate(true, false);
    EXPECT_NEAR(g.stationValue(2, "п1 ", "X"), 100.5, 1e-9) << "computed in the same run";
    EXPECT_NEAR(g.stationValue(2, "П2", "Y"), 30.5, 1e-9);
}

// A traverse sighted from one point of another traverse onto a second one,
// neither of them fixed, starts in the direction between the two, however
// its first direction was typed: with exact observations its stations land
// on the true points and the direction written is the true one.
VLM_BOTH_BACKENDS(TraverseComputation, BranchTurnedByTheTwoPointsItStartsOn, DbKind kind) {
    const TruePoint B{QStringLiteral("B"), 900, 900}, A{QStringLiteral("A"), 1000, 1000},
        t1{QStringLiteral("t1"), 1030, 1100}, n1{QStringLiteral("N1"), 1100, 1200},
        t2{QStringLiteral("t2"), 1110, 1300}, u1{QStringLiteral("u1"), 1180, 1260},
        u2{QStringLiteral("u2"), 1170, 1360};
    // The true direction is atan2(100, 70), about 55°, so the typed values are roughly 55, 0, 56
    // and 35.
    const struct {
        const char* typed;
        double dcut;
    } typings[] = {{"exactly", trueDirection(t1, n1)},
                   {"not at all", 0},
                   {"1 degree off", trueDirection(t1, n1) + 1},
                   {"20 degrees off", trueDirection(t1, n1) - 20}};
    for (bool right : {true, false})
        for (const auto& t : typings) {
            const std::string what = std::string(t.typed) + (right ? ", right" : ", left");
            GeoProject g(kind, right);
            g.fixed(B.name, B.x, B.y);
            g.fixed(A.name, A.x, A.y);
            layTraverse(g, 1, {B, A, t1, n1, t2}, right, true, false);
            layTraverse(g, 2, {t1, n1, u1, u2}, right, true, false);
            // Must follow layTraverse, which creates the row, and precede the run that is to
            // replace the value.
            g.m.run("Update Geoproject Set Dcut = ? Where Move = 2 And SortNumber = 1", {t.dcut});
            g.calc.Recalculate(true, false);
            EXPECT_NEAR(g.stationValue(2, "t1", "Dcut"), trueDirection(t1, n1), 1e-9) << what;
            for (const TruePoint& p : {u1, u2}) {
                // u1 lies 100 m from N1, so even 1° left in the starting direction would shift it
                // by more than a metre.
                EXPECT_NEAR(g.stationValue(2, p.name, "X"), p.x, 1e-6) << what << ' ' << p.name.toStdString();
                EXPECT_NEAR(g.stationValue(2, p.name, "Y"), p.y, 1e-6) << what << ' ' << p.name.toStdString();
            }
        }
}

// Pickets depend on SortNumber order: the row for S, sighted on O, sets the position and zero
// direction for the picket after it, while the row before it has no set-up to use.
VLM_BOTH_BACKENDS(TraverseComputation, Pickets, DbKind kind) {
    for (int round : {3, 0}) {
        GeoProject g(kind, true, round);
        g.fixed(QStringLiteral("S"), 1000, 1000, 100);
        g.fixed(QStringLiteral("O"), 1100, 1000, 0);
        auto picket = [&](int sort, const char* child, const char* sub, double lcut, double l, double hp,
                          double hh) {
            g.m.run("Insert Into Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint, NSubPoint, Lcut, L, "
                    "hp, hh, "
                    "Vcut) Values (?, 1, ?, ?, ?, ?, ?, ?, ?, 0)",
                    {g.project, sort, QString::fromUtf8(child), QString::fromUtf8(sub), lcut, l, hp, hh});
        };
        picket(1, "0", "", 90, 10, 0, 0);
        picket(2, "S", "O", 0, 0, 1.5, 0);
        // O is due north of S, so a reading of 0 at 100 m lands on (1100, 1000). The 1.5 in hh
        // cancels the 1.5 in hp of the set-up.
        picket(3, "1", "", 0, 100, 0, 1.5);
        g.calc.Recalculate(true, false);
        auto value = [&](const char* name, const char* col) {
            return g.m.value(QStringLiteral("Select %1 From Geopoint Where NChildPoint = ?").arg(col),
                             {QString::fromUtf8(name)});
        };
        EXPECT_NEAR(value("0", "X").toDouble(), 0, 1e-3) << "before any set-up: the origin, direction 0";
        EXPECT_NEAR(value("0", "Y").toDouble(), 10, 1e-3);
        EXPECT_NEAR(value("S", "X").toDouble(), 1000, 1e-9);
        EXPECT_NEAR(value("1", "X").toDouble(), 1100, 1e-3);
        EXPECT_NEAR(value("1", "Y").toDouble(), 1000, 1e-3);
        // The unrounded height is 100.000675; three decimals make it 100.001, and a setting of 0
        // leaves it unrounded.
        if (round == 3)
            EXPECT_DOUBLE_EQ(value("1", "Z").toDouble(), 100.001);
        else
            EXPECT_NEAR(value("1", "Z").toDouble(), 100.000675, 1e-6);
        EXPECT_EQ(g.moveValue(1, 1, "Number").toInt(), 1);
    }
}

VLM_BOTH_BACKENDS(TraverseComputation, PostsRecomputeInOneTransaction, DbKind kind) {
    GeoProject g(kind);
    g.fixed(QStringLiteral("A"), 1000, 2000);
    for (const char* name : {"A", "1", "2", "3"})
        g.station(1, QString::fromUtf8(name), 180, 100, 90);
    g.dm3.TGeoProj->refresh();
    // A post writes only what changed: here, every computed station.
    ASSERT_TRUE(g.dm3.TGeoProj->locate(QStringLiteral("NPoint"), QStringLiteral("A")));
    g.dm3.TGeoProj->edit();
    // The length is the same 100 as before, so the post itself has to trigger the computation.
    g.dm3.TGeoProj->fieldByName(QStringLiteral("L")).setAsFloat(100);
    g.dm3.TGeoProj->post();
    EXPECT_NEAR(g.stationValue(1, "3", "Y"), 2300, 1e-9);
    EXPECT_EQ(g.dm3.TGeoProj->fieldByName(QStringLiteral("Y")).AsFloat(), 2000) << "the grid is re-read";
    g.dm3.TGeoProj->last();
    EXPECT_NEAR(g.dm3.TGeoProj->fieldByName(QStringLiteral("Y")).AsFloat(), 2300, 1e-9);
    g.calc.Recalculate(true, false);
    EXPECT_EQ(g.calc.WriteStatements(), 0) << "nothing changed, nothing written";

    // The third write of the recomputation is refused: the post is undone whole.
    const QStringList before = g.snapshot();
    QSqlQuery raw(g.m.conn().database());
    if (g.m.isPg()) {
        ASSERT_TRUE(raw.exec("CREATE OR REPLACE FUNCTION vlm_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                             "$$ BEGIN RAISE EXCEPTION 'injected failure'; END $$"));
        // The function must exist before the trigger that names it. Unquoted names fold to lower
        // case in PostgreSQL, hence geoproject and npoint.
        ASSERT_TRUE(raw.exec("CREATE TRIGGER vlm_refuse BEFORE UPDATE ON geoproject FOR EACH ROW "
                             "WHEN (NEW.npoint = '3') EXECUTE FUNCTION vlm_refuse()"));
    } else {
        // In SQLite, RAISE(ABORT) undoes only the failing statement; writes made earlier in the
        // post disappear only if the surrounding transaction is rolled back, which the final
        // snapshot proves.
        ASSERT_TRUE(raw.exec("CREATE TRIGGER vlm_refuse BEFORE UPDATE ON Geoproject FOR EACH ROW "
                             "WHEN NEW.NPoint = '3' BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    }
    ASSERT_TRUE(g.dm3.TGeoProj->locate(QStringLiteral("NPoint"), QStringLiteral("A")));
    g.dm3.TGeoProj->edit();
    // Shortening the first side by 10 m moves stations 1, 2 and 3, so the run has to update the
    // row the trigger guards.
    g.dm3.TGeoProj->fieldByName(QStringLiteral("L")).setAsFloat(90);
    EXPECT_THROW(g.dm3.TGeoProj->post(), VlmError);
    EXPECT_EQ(g.dm3.TGeoProj->state(), Dataset::State::Edit);
    EXPECT_EQ(g.dm3.TGeoProj->fieldByName(QStringLiteral("L")).AsFloat(), 90) << "the user's value stays";
    g.dm3.TGeoProj->cancel();
    EXPECT_EQ(g.snapshot(), before);
}

// The snapshot is taken before anything is computed, so a completed run must differ from it and a
// stopped one must not.
VLM_BOTH_BACKENDS(TraverseComputation, StoppedRunLeavesTheProject, DbKind kind) {
    GeoProject g(kind);
    g.fixed(QStringLiteral("S"), 1000, 1000, 100);
    g.station(1, QStringLiteral("S"), 0, 100, 90);
    g.station(1, QStringLiteral("1"), 180, 0);
    for (int i = 0; i < 3; ++i)
        g.m.run("Insert Into Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint, Lcut, L) Values (?, 1, "
                "?, ?, 0, 10)",
                {g.project, i + 1, QStringLiteral("K%1").arg(i)});
    const QStringList before = g.snapshot();
    GreedGauges& gauges = GreedGauges::instance();
    // Requests the stop from inside the run, when the gauge calls Pump; the second argument of
    // Recalculate is true here, unlike in the other tests.
    gauges.Pump = [&] { gauges.RequestStop(); };
    g.calc.Recalculate(true, true);
    // The gauge is a shared instance that outlives this test, and the callback refers to a local;
    // left in place, it would also stop the second run.
    gauges.Pump = nullptr;
    EXPECT_FALSE(gauges.state().Visible);
    EXPECT_EQ(g.snapshot(), before) << "a stop takes the whole run back";
    // The earlier stop request must not carry over into this run.
    g.calc.Recalculate(true, true);
    EXPECT_NE(g.snapshot(), before);
    // The maximum matches the three pickets inserted above.
    EXPECT_EQ(gauges.state().PBar.MaxValue, 3);
}
