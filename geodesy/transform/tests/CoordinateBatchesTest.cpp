// The coordinate tools' runs over marked parcels and on the current parcel:
// each parcel written with its recalculation in one transaction, the stop,
// a failure, the rights and the list put back.
#include "geodesy/transform/CoordinateCommands.h"
#include "platform/VlmError.h"
#include "register/geometry/RegisterMainCommands.h"
#include "register/tests/ActiveMain.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedPrompt.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
constexpr double X0 = 5400000, Y0 = 1300000;

struct FakeProgress : MainGeometry::BatchProgress {
    int maximum = -1, steps = 0, ends = 0, stopAfter = -1;
    void begin(int m) override { maximum = m; }
    void step() override { ++steps; }
    bool stopRequested() override { return stopAfter >= 0 && steps >= stopAfter; }
    void end() override { ++ends; }
};

// Five marked parcels of one square each, a sixth unmarked; a holder on the
// fourth, which is current.
struct Marked {
    RegisterDb db;
    QList<int> contours;
    int holder = 0;
    explicit Marked(DbKind kind, const QList<int>& rights = {1, 22}) : db(kind, rights) {
        for (int i = 0; i < 6; ++i) {
            const int p = db.addParcel(QStringLiteral("1000000%1").arg(i), 0);
            contours << db.addContour(p,
                                      {QPointF(X0 + 100 * i, Y0), QPointF(X0 + 100 * i + 10, Y0),
                                       QPointF(X0 + 100 * i + 10, Y0 + 10), QPointF(X0 + 100 * i, Y0 + 10)});
            if (i < 5)
                db.m.run("Update Object Set Ok = 'ю' Where ID_Object = ?", {p});
        }
        db.addHolder(db.parcels[3]);
        EXPECT_TRUE(db.startOn(db.parcels[3]));
        holder = db.dm().TbUser->fieldByName("ID_User").AsInteger();
    }
    // Parcels whose points moved by the shift.
    int moved() const {
        return db.count("Select Count(Distinct ID_Polygon) From Point Where Y > ?", {Y0 + 500});
    }
    int recalculated() const {
        return db.count(
            "Select Count(*) From Object o Join ObjShp s On s.ID_Object = o.ID_Object Where o.Area = 100 "
            "And s.ObjYmin > ?",
            {Y0 + 500});
    }
    void failOnContour(int contour) {
        QSqlQuery q(db.m.conn().database());
        if (db.m.isPg()) {
            ASSERT_TRUE(
                q.exec("CREATE FUNCTION vlm_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE "
                       "EXCEPTION 'injected failure'; END $$"));
            ASSERT_TRUE(
                q.exec(QStringLiteral("CREATE TRIGGER vlm_refuse BEFORE UPDATE ON point FOR EACH ROW WHEN "
                                      "(NEW.id_polygon = %1) EXECUTE FUNCTION vlm_refuse()")
                           .arg(contour)))
                << q.lastError().text().toStdString();
        } else {
            ASSERT_TRUE(
                q.exec(QStringLiteral("CREATE TRIGGER vlm_refuse BEFORE UPDATE ON Point WHEN NEW.ID_Polygon "
                                      "= %1 BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                           .arg(contour)))
                << q.lastError().text().toStdString();
        }
    }
    void expectListBack() {
        Dataset& list = *db.dm().QbObject;
        EXPECT_FALSE(list.filtered());
        EXPECT_EQ(list.fieldByName("ID_Object").AsInteger(), db.parcels[3]);
        EXPECT_EQ(db.dm().TbUser->fieldByName("ID_User").AsInteger(), holder);
    }
};

CoordinateCommands::Transform shift() {
    return [](CalcRotate::Engine& e) { e.ShiftObjects(0, 1000, 0); };
}
} // namespace

// A complete run: every marked parcel moved, its area and shape record
// recalculated, the unmarked one untouched, the list back as it was.
VLM_BOTH_BACKENDS(CoordinateBatches, CompleteRunRecalculatesEveryParcel, DbKind kind) {
    Marked t(kind);
    ActiveMain main;
    main.Create();
    FakeProgress progress;
    ScriptedPrompt prompt;
    prompt.expect("трансформировать координаты для всех отмеченных", MbOk)
        .expect("для всех отмеченных участков выполнено успешно");
    EXPECT_TRUE(CoordinateCommands::TransformMarked(main, progress, true, shift(), {}));
    EXPECT_EQ(progress.maximum, 5);
    EXPECT_EQ(t.moved(), 5);
    EXPECT_EQ(t.recalculated(), 5);
    EXPECT_EQ(
        t.db.count("Select Count(*) From Point Where ID_Polygon = ? And Y < ?", {t.contours[5], Y0 + 500}),
        4);
    t.expectListBack();

    // Under the user's own filter the rows not marked stay as they are when
    // only marked rows count, and move when every listed row does.
    Dataset& list = *t.db.dm().QbObject;
    const QString filter = QStringLiteral("ID_Object >= %1").arg(t.db.parcels[4]);
    list.setFilter(filter);
    list.setFiltered(true);
    prompt.expect("трансформировать", MbOk).expect("успешно");
    CoordinateCommands::TransformMarked(main, progress, true, shift(), {});
    EXPECT_EQ(
        t.db.count("Select Count(*) From Point Where ID_Polygon = ? And Y > ?", {t.contours[5], Y0 + 500}),
        0);
    EXPECT_EQ(
        t.db.count("Select Count(*) From Point Where ID_Polygon = ? And Y > ?", {t.contours[4], Y0 + 1500}),
        4);
    EXPECT_EQ(list.filter(), filter);
    prompt.expect("трансформировать", MbOk).expect("успешно");
    CoordinateCommands::TransformMarked(main, progress, false, shift(), {});
    EXPECT_EQ(
        t.db.count("Select Count(*) From Point Where ID_Polygon = ? And Y > ?", {t.contours[5], Y0 + 500}),
        4);
    EXPECT_EQ(prompt.pending(), 0);
}

// Esc after the third parcel keeps three; a failure on the third keeps two,
// reaches the caller and shows no success message.
VLM_BOTH_BACKENDS(CoordinateBatches, StopAndFailureKeepTheParcelsDone, DbKind kind) {
    Marked t(kind);
    ActiveMain main;
    main.Create();
    ScriptedPrompt prompt;
    FakeProgress stopped;
    stopped.stopAfter = 3;
    prompt.expect("трансформировать", MbOk);
    EXPECT_FALSE(CoordinateCommands::TransformMarked(main, stopped, true, shift(), {}));
    EXPECT_EQ(t.moved(), 3);
    EXPECT_EQ(t.recalculated(), 3);
    EXPECT_EQ(stopped.ends, 1);
    t.expectListBack();

    t.db.m.run("Update Point Set Y = Y - 1000");
    t.db.m.run("Update Object Set Area = Null");
    t.failOnContour(t.contours[2]);
    FakeProgress failing;
    prompt.expect("трансформировать", MbOk);
    EXPECT_THROW(CoordinateCommands::TransformMarked(main, failing, true, shift(), {}), VlmError);
    EXPECT_EQ(t.moved(), 2);
    EXPECT_EQ(t.db.count("Select Count(*) From Object Where Area = 100"), 2);
    EXPECT_EQ(failing.ends, 1);
    t.expectListBack();
    EXPECT_EQ(prompt.pending(), 0);
}

// Without the right to edit geometry nothing is asked or written, on the
// marked parcels or the current one.
VLM_BOTH_BACKENDS(CoordinateBatches, WithoutTheRightNothingIsWritten, DbKind kind) {
    Marked t(kind, QList<int>{1, 2, 3});
    ActiveMain main;
    main.Create();
    ScriptedPrompt prompt;
    FakeProgress progress;
    const QStringList before = [&] {
        QStringList r;
        QSqlQuery q = t.db.m.run("Select ID_Point, X, Y From Point Order By ID_Point");
        while (q.next())
            r << q.value(1).toString() + q.value(2).toString();
        return r;
    }();
    EXPECT_THROW(CoordinateCommands::TransformMarked(main, progress, true, shift(), {}), VlmError);
    CalcRotate::Engine e;
    EXPECT_THROW(CoordinateCommands::TransformCurrent(e, shift(), {}), VlmError);
    EXPECT_THROW(CoordinateCommands::RunContourOperation(
                     QStringLiteral("5"), [](const TransformXY::Points& p, int,
                                             QVector<int>*) { return TransformXY::ResortBack(p); }),
                 VlmError);
    EXPECT_EQ(t.moved(), 0);
    EXPECT_EQ(progress.maximum, -1);
    QStringList after;
    QSqlQuery q = t.db.m.run("Select ID_Point, X, Y From Point Order By ID_Point");
    while (q.next())
        after << q.value(1).toString() + q.value(2).toString();
    EXPECT_EQ(after, before);
}

// The current parcel: collected, shifted by one million metres, written
// and recalculated; the editor's recalculation instead when it exists.
VLM_BOTH_BACKENDS(CoordinateBatches, CurrentParcelAndContourOperations, DbKind kind) {
    Marked t(kind);
    CalcRotate::Engine e;
    CoordinateCommands::TransformCurrent(
        e, [](CalcRotate::Engine& en) { en.ShiftObjects(1000000, 1000000, 0); }, {});
    EXPECT_EQ(
        t.db.count("Select Count(*) From Point Where X > ? And Y > ?", {X0 + 1000000 - 1, Y0 + 1000000 - 1}),
        4);
    EXPECT_EQ(t.db.count("Select Count(*) From Object Where Area = 100"), 1);
    EXPECT_EQ(t.db.dm().TbPoint->fieldByName("X").AsFloat(), X0 + 300 + 1000000);
    int editor = 0;
    CoordinateCommands::TransformCurrent(
        e, [](CalcRotate::Engine& en) { en.SwapObjectsXY(); }, [&] { ++editor; });
    EXPECT_EQ(editor, 1);

    // The contour's points reversed through the data module's current rows.
    t.db.dm().TbPoint->last();
    const int current = t.db.dm().TbPoint->fieldByName("ID_Point").AsInteger();
    CoordinateCommands::RunContourOperation(
        QStringLiteral("5"),
        [](const TransformXY::Points& p, int, QVector<int>*) { return TransformXY::ResortBack(p); });
    EXPECT_EQ(t.db.dm().TbPoint->fieldByName("ID_Point").AsInteger(), current);
    EXPECT_EQ(t.db.dm().TbPoint->fieldByName("SortNumber").AsFloat(), 1);

    // A new point from typed texts; a text that is not a number adds none.
    const int points = t.db.count("Select Count(*) From Point");
    EXPECT_THROW(CoordinateCommands::AddClickPoint("1x", "2", "3"), VlmError);
    EXPECT_EQ(t.db.count("Select Count(*) From Point"), points);
    CoordinateCommands::AddClickPoint("12,5", "7.25", "0");
    EXPECT_EQ(t.db.count("Select Count(*) From Point Where X = 12.5 And Y = 7.25"), 1);
}
