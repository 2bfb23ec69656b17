// The object engine of the coordinate tools: the angles from the window's
// inputs, the rotation about the station, keys, shifts and swaps, and the
// parcel's ten kinds of objects collected and written back.
#include "geodesy/transform/CalcRotate.h"
#include "data/tests/ModulesFixture.h"
#include "platform/VlmError.h"
#include "testsupport/RegisterBuilder.h"

#include <QSqlError>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <cmath>

using CalcRotate::RotateAngles;
using CalcRotate::RotateInputs;
using VlmTypes::TVlmObjPoint;

namespace {
RotateInputs inputs(double lx1, double ly1, double lx2, double ly2, double ex1, double ey1, double ex2,
                    double ey2) {
    auto t = [](double v) { return QString::number(v, 'g', 17); };
    RotateInputs in;
    in.LX1 = t(lx1);
    in.LY1 = t(ly1);
    in.LX2 = t(lx2);
    in.LY2 = t(ly2);
    in.EX1 = t(ex1);
    in.EY1 = t(ey1);
    in.EX2 = t(ex2);
    in.EY2 = t(ey2);
    return in;
}
} // namespace

TEST(CalcRotateAngles, RotationsFromStationsAndTypedAngles) {
    // Both pairs coinciding: no rotation, points unchanged.
    RotateAngles same = CalcRotate::CalcAngles(inputs(100, 200, 150, 260, 100, 200, 150, 260));
    EXPECT_NEAR(same.RotAngle, 0, 1e-12);
    const TVlmObjPoint p = CalcRotate::RotatePoint({1, 123.456, 789.012, 5}, same, 0);
    EXPECT_NEAR(p.X, 123.456, 1e-9);
    EXPECT_NEAR(p.Y, 789.012, 1e-9);
    EXPECT_EQ(p.Z, 5);

    // All reduced coordinates 0 and a typed rotation of 90: a point 10 m
    // north of the station ends 10 m east of it, its height unchanged.
    RotateInputs typed = inputs(100, 200, 100, 200, 0, 0, 0, 0);
    typed.ED2 = QStringLiteral("90");
    const RotateAngles turn = CalcRotate::CalcAngles(typed);
    EXPECT_EQ(turn.RotAngle, 90);
    EXPECT_FALSE(turn.ED2.has_value());
    const TVlmObjPoint north = CalcRotate::RotatePoint({1, 110, 200, 7}, turn, 0);
    EXPECT_NEAR(north.X, 100, 1e-9);
    EXPECT_NEAR(north.Y, 210, 1e-9);
    EXPECT_EQ(north.Z, 7);

    // A reduced direction typed into ED1 gives the rotation against the
    // conditional direction (north-east: 45).
    RotateInputs byDirection = inputs(0, 0, 10, 10, 0, 0, 0, 0);
    byDirection.ED1 = QStringLiteral("135");
    const RotateAngles d = CalcRotate::CalcAngles(byDirection);
    EXPECT_NEAR(d.CondAngle, 45, 1e-9);
    EXPECT_NEAR(d.RotAngle, 90, 1e-9);
    EXPECT_EQ(*d.ED2, QStringLiteral("90"));

    // Conditional coordinates are read strictly.
    RotateInputs bad = inputs(0, 0, 1, 1, 0, 0, 0, 0);
    bad.LX1 = QStringLiteral("12a");
    EXPECT_THROW(CalcRotate::CalcAngles(bad), VlmError);
}

TEST(CalcRotateAngles, ShiftsAxesStationAndRounding) {
    // EX1 0 with EY1 set: X keeps the conditional system, Y shifts.
    RotateAngles a = CalcRotate::CalcAngles(inputs(100, 200, 100, 200, 0, 500, 0, 0));
    a.EZ1 = 0;
    TVlmObjPoint q = CalcRotate::RotatePoint({1, 130, 240, 1}, a, 0);
    EXPECT_NEAR(q.X, 130, 1e-9);
    EXPECT_NEAR(q.Y, 540, 1e-9);

    // A point on the station keeps its place; its height shifts with the
    // station's.
    RotateInputs in = inputs(100, 200, 100, 300, 1000, 2000, 0, 0);
    in.ED2 = QStringLiteral("33");
    in.LZ1 = QStringLiteral("10");
    in.EZ1 = QStringLiteral("12,5");
    const RotateAngles s = CalcRotate::CalcAngles(in);
    const TVlmObjPoint onStation = CalcRotate::RotatePoint({1, 100, 200, 3}, s, 0);
    EXPECT_EQ(onStation.X, 1000);
    EXPECT_EQ(onStation.Y, 2000);
    EXPECT_EQ(onStation.Z, 5.5);

    // Rounding: 0 leaves the result, 2 rounds X, Y and the height.
    RotateInputs r = inputs(0, 0, 0, 0, 0, 0, 0, 0);
    r.ED2 = QStringLiteral("30");
    const RotateAngles ra = CalcRotate::CalcAngles(r);
    const TVlmObjPoint raw = CalcRotate::RotatePoint({1, 10, 0, 1.23456}, ra, 0);
    EXPECT_NEAR(raw.X, 10 * std::sqrt(3.0) / 2, 1e-12);
    const TVlmObjPoint hundredths = CalcRotate::RotatePoint({1, 10, 0, 1.23456}, ra, 2);
    EXPECT_EQ(hundredths.X, 8.66);
    EXPECT_EQ(hundredths.Y, 5);
    EXPECT_EQ(hundredths.Z, 1.23);
}

namespace {
struct Parcel {
    Modules m;
    RegisterBuilder b{m.conn()};
    int parcel = 0, contour = 0, note = 0, other = 0, soil = 0, plan = 0, serv = 0, lim = 0, road = 0;

    explicit Parcel(DbKind kind) : m(kind) {
        parcel = b.parcel({.IKN = QStringLiteral("1")});
        contour = b.contour({.ID_Object = parcel, .Number = 1},
                            {QPointF(100, 200), QPointF(110, 200), QPointF(110, 210), QPointF(100, 210)});
        b.contour({.ID_Object = parcel, .Number = 2}); // a contour without points
        note = b.note(parcel, 1, 1, QStringLiteral("Н"), {{1, 101, 201, 0}, {2, 102, 202, 0}}, 105, 205);
        b.note(parcel, 1, 1, QStringLiteral("без точек"), {}, 106, 206);
        other = b.insert(QStringLiteral("Other"), {"ID_Object", "X", "Y"}, {parcel, 120, 220}, "ID_Other");
        b.points(VertexTable{"OtherPoint", "ID_Other", "ID_OtherPoint"}, other, {{1, 121, 221, 0}});
        road = b.insert(QStringLiteral("Road"), {"ID_Object", "X1", "Y1", "X2", "Y2"}, {parcel, 1, 2, 3, 4},
                        "ID_Road");
        soil = b.soil(parcel, QStringLiteral("Р"), {{1, 130, 230, 3}});
        plan = b.plan(parcel, QStringLiteral("П"), {{1, 140, 240, 4}});
        serv = b.servitude({.ID_Object = parcel});
        b.points(VertexTable::Servitude(), serv, {{1, 150, 250, 5}});
        lim = b.restriction({.ID_Object = parcel});
        b.points(VertexTable::Restriction(), lim, {{1, 160, 260, 6}});
    }
};

QList<double> rowOf(const Modules& m, const char* sql) {
    QSqlQuery q = m.run(QString::fromUtf8(sql));
    QList<double> r;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i).toDouble();
    return r;
}

QStringList kindsOf(const QVector<VlmTypes::TVlmObj>& objects) {
    QStringList r;
    for (const auto& o : objects)
        r << QStringLiteral("%1:%2").arg(o.Kind).arg(o.Points.size());
    return r;
}
} // namespace

// Collect, shift, write and collect again over all ten kinds; roads keep
// their two ends apart.
VLM_BOTH_BACKENDS(CalcRotateEngine, EveryKindCollectedShiftedAndWritten, DbKind kind) {
    Parcel t(kind);
    CalcRotate::Engine e;
    e.CollectObjects(t.m.conn(), t.parcel);
    EXPECT_EQ(kindsOf(e.SourceObjects),
              (QStringList{"0:4", "0:0", "1:2", "7:2", "6:1", "10:1", "2:2", "3:1", "4:1", "8:1", "9:1"}));
    e.ShiftObjects(1000000, 2000000, 1);
    e.WriteObjects(t.m.conn());

    CalcRotate::Engine again;
    again.CollectObjects(t.m.conn(), t.parcel);
    ASSERT_EQ(again.SourceObjects.size(), e.TargetObjects.size());
    for (int i = 0; i < e.TargetObjects.size(); ++i) {
        const auto& a = e.TargetObjects[i];
        const auto& b = again.SourceObjects[i];
        ASSERT_EQ(a.Points.size(), b.Points.size()) << i;
        const bool hasZ = a.Kind == 0 || (a.Kind >= 3 && a.Kind <= 4) || a.Kind == 8 || a.Kind == 9;
        for (int k = 0; k < a.Points.size(); ++k) {
            EXPECT_EQ(a.Points[k].X, b.Points[k].X);
            EXPECT_EQ(a.Points[k].Y, b.Points[k].Y);
            if (hasZ) {
                EXPECT_EQ(a.Points[k].Z, b.Points[k].Z);
            }
        }
    }
    EXPECT_EQ(rowOf(t.m, "Select X1, Y1, X2, Y2 From Road"),
              (QList<double>{1000001.0, 2000002.0, 1000003.0, 2000004.0}));
    EXPECT_EQ(t.m.value("Select X From Note Where ID_Note = ?", {t.note}).toDouble(), 1000105.0);
    EXPECT_EQ(t.m.value("Select Z From GroundPoint").toDouble(), 4.0);
    EXPECT_EQ(t.m.value("Select Count(*) From Point Where X > 1000000").toInt(), 4);

    // Swap: X and Y exchanged, heights kept.
    again.SwapObjectsXY();
    again.WriteObjects(t.m.conn());
    EXPECT_EQ(rowOf(t.m, "Select X, Y, Z From LimPoint"), (QList<double>{2000260.0, 1000160.0, 7.0}));
    EXPECT_EQ(rowOf(t.m, "Select X1, Y1, X2, Y2 From Road"),
              (QList<double>{2000002.0, 1000001.0, 2000004.0, 1000003.0}));
}

// A failing row rolls the whole parcel back; rows gone meanwhile are skipped.
VLM_BOTH_BACKENDS(CalcRotateEngine, FailureRollsTheParcelBack, DbKind kind) {
    Parcel t(kind);
    CalcRotate::Engine e;
    e.CollectObjects(t.m.conn(), t.parcel);
    t.m.run("Delete From NotePoint Where Number = 2");
    e.ShiftObjects(10, 10, 0);
    e.WriteObjects(t.m.conn());
    EXPECT_EQ(t.m.value("Select Count(*) From NotePoint").toInt(), 1);
    EXPECT_EQ(t.m.value("Select X From NotePoint").toDouble(), 111.0);

    e.CollectObjects(t.m.conn(), t.parcel);
    const QList<double> before = rowOf(t.m, "Select Sum(X), Sum(Y) From Point");
    const QList<double> roadBefore = rowOf(t.m, "Select X1, Y1 From Road");
    // A trigger refusing the servitude's points, which are written late.
    auto exec = [&](const QString& sql) {
        QSqlQuery q(t.m.conn().database());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    };
    if (t.m.isPg()) {
        exec(QStringLiteral("CREATE FUNCTION vlm_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE "
                            "EXCEPTION 'injected failure'; END $$"));
        exec(QStringLiteral(
            "CREATE TRIGGER vlm_refuse BEFORE UPDATE ON servpoint FOR EACH ROW EXECUTE FUNCTION "
            "vlm_refuse()"));
    } else {
        exec(QStringLiteral("CREATE TRIGGER vlm_refuse BEFORE UPDATE ON ServPoint BEGIN SELECT RAISE(ABORT, "
                            "'injected failure'); END"));
    }
    e.ShiftObjects(5, 5, 0);
    EXPECT_THROW(e.WriteObjects(t.m.conn()), VlmError);
    EXPECT_EQ(rowOf(t.m, "Select Sum(X), Sum(Y) From Point"), before);
    EXPECT_EQ(rowOf(t.m, "Select X1, Y1 From Road"), roadBefore);
}

TEST(CalcRotateEngine, KeyRotationAndRounding) {
    CalcRotate::Engine e;
    e.SourceObjects = {{1, CalcRotate::KindContour, {{1, 1, 0, 9}, {2, 0, 1, 9}}}};
    // A 90° key maps (1, 0) to (Cx, Cy + 1).
    e.ApplyKey(0, 1, 100, 200, 0, 1);
    EXPECT_NEAR(e.TargetObjects[0].Points[0].X, 100, 1e-12);
    EXPECT_NEAR(e.TargetObjects[0].Points[0].Y, 201, 1e-12);
    EXPECT_EQ(e.TargetObjects[0].Points[0].Z, 9);
    const double a = 30 * M_PI / 180;
    e.SourceObjects[0].Points[0] = {1, 1.23456, 2.34567, 0};
    e.ApplyKey(0, 1.0002, 10, 20, std::cos(a), std::sin(a));
    const double x = e.TargetObjects[0].Points[0].X;
    e.ApplyKey(3, 1.0002, 10, 20, std::cos(a), std::sin(a));
    EXPECT_NE(x, std::round(x * 1000) / 1000);
    EXPECT_NEAR(e.TargetObjects[0].Points[0].X, std::round(x * 1000) / 1000, 1e-12);
    // The source stays as collected.
    EXPECT_EQ(e.SourceObjects[0].Points[0].X, 1.23456);
}

// Every object reaches the target with its owner, kind and keys, heights
// unchanged and each point carried as KeyPoint carries it; an object without
// points stays one. The large object (megabytes of points) is written the
// same way as the small ones.
TEST(CalcRotateEngine, KeyCarriesEveryObjectWhole) {
    VlmTypes::TVlmObj large{7, CalcRotate::KindSoil, {}};
    large.Points.resize(200000);
    for (int i = 0; i < large.Points.size(); ++i)
        large.Points[i] = {i, 0.5 * i, -0.25 * i, double(i % 7)};
    CalcRotate::Engine e;
    e.SourceObjects = {
        {1, CalcRotate::KindContour, {}}, {2, CalcRotate::KindNotePolygon, {{5, 1, 2, 3}}}, large};
    const double a = 123.456 * M_PI / 180, c = std::cos(a), s = std::sin(a);
    e.ApplyKey(0, 0.9998, 5400000.5, 1300000.25, c, s);
    ASSERT_EQ(e.TargetObjects.size(), 3);
    for (int k = 0; k < 3; ++k) {
        const VlmTypes::TVlmObj &from = e.SourceObjects[k], &to = e.TargetObjects[k];
        EXPECT_EQ(to.Owner, from.Owner);
        EXPECT_EQ(to.Kind, from.Kind);
        ASSERT_EQ(to.Points.size(), from.Points.size());
        for (int i = 0; i < from.Points.size(); ++i) {
            double x = from.Points[i].X, y = from.Points[i].Y;
            CalcRotate::KeyPoint(x, y, 0.9998, 5400000.5, 1300000.25, c, s);
            const VlmTypes::TVlmObjPoint& p = to.Points[i];
            ASSERT_TRUE(p.Key == from.Points[i].Key && p.X == x && p.Y == y && p.Z == from.Points[i].Z)
                << k << ' ' << i;
        }
    }
    EXPECT_EQ(e.SourceObjects[2].Points[123].X, 61.5);
}

// A source given up is carried where it lies into the same target a kept
// one gives; a target the engine writes again, held elsewhere too, stays as
// it was for its other holder.
TEST(CalcRotateEngine, SourceGivenUpCarriedWhereItLies) {
    const QVector<VlmTypes::TVlmObj> source = {{1, CalcRotate::KindContour, {{1, 10, 20, 3}, {2, -5, 7, 4}}},
                                               {2, CalcRotate::KindRoads, {}},
                                               {3, CalcRotate::KindPlan, {{9, 0.5, 0.25, 0}}}};
    const double a = 42 * M_PI / 180;
    CalcRotate::Engine kept;
    kept.SourceObjects = source;
    kept.ApplyKey(2, 1.0001, 100, 200, std::cos(a), std::sin(a));

    CalcRotate::Engine given;
    given.KeepSource = false;
    given.SourceObjects = source;
    // Its own points, no longer shared with the caller's copy.
    const VlmTypes::TVlmObjPoint* storage = given.SourceObjects[0].Points.data();
    given.ApplyKey(2, 1.0001, 100, 200, std::cos(a), std::sin(a));
    EXPECT_TRUE(given.SourceObjects.isEmpty());
    EXPECT_EQ(given.TargetObjects[0].Points.constData(), storage);
    ASSERT_EQ(given.TargetObjects.size(), kept.TargetObjects.size());
    for (int k = 0; k < source.size(); ++k) {
        EXPECT_EQ(given.TargetObjects[k].Owner, source[k].Owner);
        EXPECT_EQ(given.TargetObjects[k].Kind, source[k].Kind);
        ASSERT_EQ(given.TargetObjects[k].Points.size(), kept.TargetObjects[k].Points.size());
        for (int i = 0; i < source[k].Points.size(); ++i) {
            const VlmTypes::TVlmObjPoint &p = given.TargetObjects[k].Points[i],
                                         &q = kept.TargetObjects[k].Points[i];
            EXPECT_TRUE(p.Key == q.Key && p.X == q.X && p.Y == q.Y && p.Z == q.Z) << k << ' ' << i;
        }
    }
    // The caller's own copy of the source is untouched.
    EXPECT_EQ(source[0].Points[0].X, 10);

    const QVector<VlmTypes::TVlmObj> held = kept.TargetObjects;
    const double x = held[0].Points[0].X;
    kept.ShiftObjects(1, 1, 1);
    EXPECT_EQ(held[0].Points[0].X, x);
    EXPECT_EQ(kept.TargetObjects[0].Points[0].X, 11);
    EXPECT_EQ(kept.TargetObjects[0].Points[0].Z, 4);
}
