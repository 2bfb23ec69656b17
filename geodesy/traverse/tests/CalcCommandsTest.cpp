// The editing commands of the calculation window without the window: rows
// and their questions, traverses made and removed, angles turned,
// horizontal lengths from slope lengths, and parcel vertices taken as
// stations or pickets, on both back ends.
#include "geodesy/tests/GeodeticFixture.h"
#include "platform/dataset/DatasetField.h"

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
// The helpers insert rows by SQL behind the open datasets, so this must run after them and before
// a command that reads the datasets.
void refreshAll(GeoProject& g) {
    for (Dataset* ds : {g.dm3.TGeoStation, g.dm3.SGeoStation, g.dm3.TGeomove, g.dm3.PGeomove, g.dm3.HGeomove,
                        g.dm3.TGeoProj, g.dm3.SGeoProj, g.dm3.CGeoProj, g.dm3.TmGeoProj, g.dm3.TGeoPoint,
                        g.dm3.SGeoPoint, g.dm3.TmGeoPoint, g.dm3.TGeoHeight, g.dm3.TmGeoHeight})
        ds->refresh();
}
void addMove(GeoProject& g, int type, int number) {
    g.m.run("Insert Into Geomove (ID_Geodetic, Type, Number) Values (?, ?, ?)", {g.project, type, number});
}
void picket(GeoProject& g, int group, const QString& name, const QString& sub = QString()) {
    // The count runs over the pickets of the whole project, not of one group, so numbers keep
    // rising across groups.
    const int sort =
        g.m.value("Select Count(*) + 1 From Geopoint Where ID_Geoproject = ?", {g.project}).toInt();
    // An empty orientation name is stored as a typed NULL, not as an empty string.
    g.m.run("Insert Into Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint, NSubPoint) Values (?, ?, ?, "
            "?, ?)",
            {g.project, group, sort, name,
             sub.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(sub)});
}
void level(GeoProject& g, int line, const QString& name) {
    // SortNumber is fixed at 1, which suits one point per line; a second point on a line would tie
    // with the first.
    g.m.run("Insert Into Geoheight (ID_Geoproject, Move, SortNumber, NPoint) Values (?, ?, 1, ?)",
            {g.project, line, name});
}
QStringList stationNames(GeoProject& g, int traverse) {
    QStringList r;
    // Sorting by SortNumber lets a test check where a station was inserted, not merely that it
    // exists.
    QSqlQuery q =
        g.m.run("Select NPoint From Geoproject Where ID_Geodetic = ? And Move = ? Order By SortNumber",
                {g.project, traverse});
    while (q.next())
        r << q.value(0).toString();
    return r;
}
VlmTypes::TArrPoint vertex(const QString& name, double number, double x, double y, double cutIn, double len) {
    VlmTypes::TArrPoint p;
    p.Name = name;
    p.Number = number;
    p.X = x;
    p.Y = y;
    p.CutIn = cutIn;
    p.LenLine = len;
    return p;
}
} // namespace

// The record commands ask their own question, byte for byte, and delete
// only on OK; an empty dataset asks nothing.
VLM_BOTH_BACKENDS(CalcCommands, RecordDeletionQuestions, DbKind kind) {
    GeoProject g(kind);
    g.fixed(u("Р1"), 100, 100);
    g.station(1, u("С1"), 0, 0);
    picket(g, 1, u("П1"));
    level(g, 1, u("Н1"));
    refreshAll(g);
    // Automatic recomputation is off, so the counts below reflect the deletion alone.
    g.dm3.TBCalcGeoTable = [] { return false; };
    const struct {
        Dataset* ds;
        const char* table;
        const char* question;
    } cases[] = {
        {g.dm3.TGeoStation, "Geostation", "Вы уверены, что хотите удалить пункт Р1 ?"},
        {g.dm3.TGeoProj, "Geoproject", "Вы уверены, что хотите удалить ход С1 ?"},
        {g.dm3.TGeoPoint, "Geopoint", "Вы уверены, что хотите удалить пикет П1 ?"},
        {g.dm3.TGeoHeight, "Geoheight",
         "Вы уверены, что хотите удалить пункт технического нивелирования Н1 ?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        // The empty text leaves the wording open for this first click; the full question is
        // compared from shown() below.
        g.prompt.expect(QString(), MbCancel);
        g.calc.ToolButtonDelClick(c.ds);
        // An assertion that stops the test, because last() on an empty list must not be reached.
        ASSERT_EQ(g.prompt.shown().size() > 0, true);
        EXPECT_EQ(g.prompt.shown().last().text, u(c.question));
        EXPECT_EQ(g.m.value(QStringLiteral("Select Count(*) From %1").arg(table)).toInt(), 1) << "cancelled";
        g.prompt.expect(u(c.question), MbOk);
        g.calc.ToolButtonDelClick(c.ds);
        EXPECT_EQ(g.m.value(QStringLiteral("Select Count(*) From %1").arg(table)).toInt(), 0);
        // Nothing left: no question, nothing deleted.
        g.calc.ToolButtonDelClick(c.ds);
        // Both prepared answers are used up by the first two clicks, so a question from the third
        // would find no answer waiting.
        EXPECT_EQ(g.prompt.pending(), 0);
    }
    EXPECT_TRUE(g.prompt.unexpected().isEmpty());
}

// With the automatic recomputation on, a deletion recomputes the project in
// its transaction; a deletion the server refuses leaves every row.
VLM_BOTH_BACKENDS(CalcCommands, RecordDeletionRecomputesOnce, DbKind kind) {
    GeoProject g(kind);
    g.fixed(u("A"), 1000, 2000);
    // No station refers to this point, so its deletion leaves the traverse computable from A.
    g.fixed(u("Лишний"), 1, 1);
    g.station(1, u("A"), 0, 100, 90);
    g.station(1, u("1"), 0, 0);
    refreshAll(g);
    g.dm3.TBCalcGeoTable = [] { return true; };
    g.dm3.TGeoStation->locate(QStringLiteral("NPoint"), u("Лишний"));
    // The condition holds for any row, so the server refuses the deletion itself, after the
    // question was answered with OK.
    g.failOn("Geostation", "DELETE", QStringLiteral("1 = 1"));
    const QStringList before = g.snapshot();
    g.prompt.expect(u("Лишний"), MbOk);
    EXPECT_THROW(g.calc.ToolButtonDelClick(g.dm3.TGeoStation), VlmError);
    EXPECT_EQ(g.snapshot(), before);
    // The flag must be cleared even when the command is left by an exception.
    EXPECT_FALSE(g.calc.Calculating);
    // PostgreSQL wants the table named when a trigger is dropped; the other back end takes the
    // trigger name alone.
    g.m.run(g.m.isPg() ? "Drop Trigger vlm_fail On \"Geostation\"" : "Drop Trigger vlm_fail");
    // The row is read and located afresh, so the second attempt does not depend on where the
    // failed one left the cursor.
    g.dm3.TGeoStation->refresh();
    g.dm3.TGeoStation->locate(QStringLiteral("NPoint"), u("Лишний"));
    g.prompt.expect(u("Лишний"), MbOk);
    g.calc.ToolButtonDelClick(g.dm3.TGeoStation);
    EXPECT_EQ(g.m.value("Select Count(*) From Geostation").toInt(), 1);
    // From A at Y 2000, a side of 100 in direction 90 adds 100 to Y. The value can appear only if
    // the deletion also ran the computation.
    EXPECT_NEAR(g.stationValue(1, u("1"), "Y"), 2100, 1e-6) << "the project was recomputed";
}

// A new traverse, group or line takes the number after the last one and
// its tab; deleting the last tab's traverse selects the tab before, an empty
// one goes without a question, a cancelled one stays.
VLM_BOTH_BACKENDS(CalcCommands, TraversesMadeAndRemoved, DbKind kind) {
    GeoProject g(kind);
    // The gap between 1 and 4 tells "last number plus one", which is 5, from "count plus one",
    // which would be 3.
    addMove(g, 0, 1);
    addMove(g, 0, 4);
    addMove(g, 1, 2);
    g.station(4, u("1"), 0, 10);
    refreshAll(g);
    g.calc.FillAllTabs();
    g.calc.NMoveAddClick(CalcGeodeticData::PageTraverses);
    EXPECT_EQ(g.moveValue(0, 5, "Number").toInt(), 5);
    EXPECT_EQ(g.calc.TraverseTabs, (QStringList{u("Ход 1"), u("Ход 4"), u("Ход 5")}));
    EXPECT_EQ(g.calc.TraverseTab, 1) << "the tab after the current one";
    g.calc.NMoveAddClick(CalcGeodeticData::PagePickets);
    EXPECT_EQ(g.moveValue(1, 3, "Number").toInt(), 3);
    g.calc.NMoveAddClick(CalcGeodeticData::PageLevelling);
    EXPECT_EQ(g.moveValue(2, 1, "Number").toInt(), 1) << "the first line of an empty view";
    g.calc.NMoveAddClick(CalcGeodeticData::PageFixed);
    // Three rows were inserted above and three added by the traverse, picket and levelling pages,
    // so a seventh would come from the fixed points.
    EXPECT_EQ(g.m.value("Select Count(*) From Geomove").toInt(), 6) << "nothing on the fixed points";

    // The last tab's empty traverse: no question, the tab before selected.
    g.calc.TraverseTab = 2;
    g.calc.NMoveDelClick(CalcGeodeticData::PageTraverses);
    EXPECT_FALSE(g.moveValue(0, 5, "Number").isValid());
    EXPECT_EQ(g.calc.TraverseTab, 1);
    // Selecting the tab before must also refilter the card: "Ход 4" becomes "Move = 4", as
    // FilterTraverse builds it.
    EXPECT_EQ(g.dm3.TGeoProj->filter(), QStringLiteral("Move = 4"));
    // Traverse 4 has a station: asked, cancelled, kept.
    g.prompt.expect(u("Удалить Ход 4 ?"), MbCancel);
    g.calc.NMoveDelClick(CalcGeodeticData::PageTraverses);
    EXPECT_EQ(g.moveValue(0, 4, "Number").toInt(), 4);
    EXPECT_EQ(g.prompt.shown().last().type, MsgType::Warning);
    g.prompt.expect(u("Удалить Ход 4 ?"), MbOk);
    g.calc.NMoveDelClick(CalcGeodeticData::PageTraverses);
    EXPECT_FALSE(g.moveValue(0, 4, "Number").isValid());
    // Traverse 4 held the single station of this project, so none may remain.
    EXPECT_EQ(g.m.value("Select Count(*) From Geoproject").toInt(), 0) << "its stations went with it";
    EXPECT_EQ(g.calc.TraverseTab, 0);
    EXPECT_TRUE(g.prompt.unexpected().isEmpty());
}

// The menu state depends on the page and on the rows its view holds at the time of the call. It is
// asked for again after each change, first with an empty project and then with one traverse and
// one station.
VLM_BOTH_BACKENDS(CalcCommands, PopupFollowsPageAndRows, DbKind kind) {
    GeoProject g(kind);
    refreshAll(g);
    auto s = g.calc.PopupMenuPopup(CalcGeodeticData::PageTraverses);
    EXPECT_FALSE(s.rotate);
    EXPECT_FALSE(s.deleteRecord);
    EXPECT_FALSE(s.deleteGroup);
    // The caption is filled in even though there is nothing to remove.
    EXPECT_EQ(s.remove, u("Удалить ход"));
    addMove(g, 0, 1);
    g.station(1, u("1"), 10, 10);
    refreshAll(g);
    s = g.calc.PopupMenuPopup(CalcGeodeticData::PageTraverses);
    EXPECT_TRUE(s.rotate && s.deleteRecord && s.deleteGroup);
    // The rows added above belong to the traverses, so the picket page still has nothing to act on
    // while its captions change to groups.
    s = g.calc.PopupMenuPopup(CalcGeodeticData::PagePickets);
    EXPECT_FALSE(s.rotate || s.deleteRecord || s.deleteGroup);
    EXPECT_EQ(QStringList({s.create, s.change, s.remove}),
              QStringList({u("Создать группу"), u("Изменить группу"), u("Удалить группу")}));
}

// Angles turn to the other side of the traverse and back; only the rows of
// the traverse current in the traverse view and of the card's traverse.
VLM_BOTH_BACKENDS(CalcCommands, AnglesTurned, DbKind kind) {
    GeoProject g(kind);
    g.fixed(u("A"), 1000, 2000);
    addMove(g, 0, 1);
    addMove(g, 0, 2);
    // The rows cover the separate cases: a start with angle 0 and a side, an angle above a full
    // circle, an ordinary angle, and a last station with neither angle nor side.
    g.station(1, u("A"), 0, 100, 90);
    g.station(1, u("1"), 400, 100);
    g.station(1, u("2"), 91.5, 0);
    g.station(1, u("3"), 0, 0);
    g.station(2, u("A"), 0, 50, 0);
    g.station(2, u("7"), 30, 0);
    refreshAll(g);
    // Both cursors are put on traverse 1, since a turn needs the view and the card to agree on the
    // traverse.
    g.dm3.TGeomove->locate(QStringLiteral("Number"), 1);
    g.dm3.TGeoProj->locate(QStringLiteral("NPoint"), u("2"));
    g.calc.nRotateWayClick(CalcGeodeticData::PageTraverses);
    EXPECT_NEAR(g.stationValue(1, u("1"), "Lcut"), 40, 1e-9);
    // 360 - 91.5 = 268.5, and the stored parts must follow: 268 whole degrees and 0.5 · 60 = 30
    // minutes.
    EXPECT_NEAR(g.stationValue(1, u("2"), "Lcut"), 268.5, 1e-9);
    EXPECT_EQ(g.stationValue(1, u("2"), "Lcutg"), 268);
    EXPECT_EQ(g.stationValue(1, u("2"), "Lcutm"), 30);
    EXPECT_NEAR(g.stationValue(1, u("A"), "Lcut"), 360, 1e-9) << "a start with a side turns too";
    EXPECT_EQ(g.stationValue(1, u("3"), "Lcut"), 0) << "no angle, no side: left";
    EXPECT_NEAR(g.stationValue(2, u("7"), "Lcut"), 30, 1e-9) << "another traverse";
    EXPECT_EQ(g.dm3.TmGeoProj->fieldByName(QStringLiteral("NPoint")).AsString(), u("A"))
        << "back on the remembered row";
    g.calc.nRotateWayClick(CalcGeodeticData::PageTraverses);
    // The first turn brought 400 to 40, so the second gives 360 - 40 = 320 and not the 400
    // entered. Angles within the circle, such as 91.5, do come back.
    EXPECT_NEAR(g.stationValue(1, u("1"), "Lcut"), 320, 1e-9);
    EXPECT_NEAR(g.stationValue(1, u("2"), "Lcut"), 91.5, 1e-9) << "twice restores";
    g.calc.nRotateWayClick(CalcGeodeticData::PagePickets);
    EXPECT_NEAR(g.stationValue(1, u("2"), "Lcut"), 91.5, 1e-9) << "only on the traverses";

    // The card on traverse 2 while the view is on 1: no row changes, the
    // project is recomputed all the same.
    g.m.run("Update Geoproject Set X = 0, Y = 0 Where NPoint = '7'");
    refreshAll(g);
    g.dm3.TGeomove->locate(QStringLiteral("Number"), 1);
    g.dm3.TGeoProj->locate(QStringLiteral("NPoint"), u("7"));
    // Raw values are kept so that the comparison is exact, without a tolerance that could hide a
    // small change.
    const QVariant lcut7 = g.stationRaw(2, u("7"), "Lcut"), lcut1 = g.stationRaw(1, u("1"), "Lcut");
    g.calc.nRotateWayClick(CalcGeodeticData::PageTraverses);
    EXPECT_EQ(g.stationRaw(2, u("7"), "Lcut"), lcut7);
    EXPECT_EQ(g.stationRaw(1, u("1"), "Lcut"), lcut1);
    // X was set to 0 above, so 1050 has to come from a new computation: A at 1000 plus the side of
    // 50 in direction 0.
    EXPECT_NEAR(g.stationValue(2, u("7"), "X"), 1050, 1e-6) << "recomputed";
}

// Horizontal lengths and heights from slope lengths: V·cos ν and V·sin ν
// at any angle, stadia V·cos² ν and ½V·sin 2ν; unrounded, then 2 decimals.
VLM_BOTH_BACKENDS(CalcCommands, HorizontalLengthsAndHeights, DbKind kind) {
    // Lens 1 takes the stadia formulas, 2 and 3 the plain ones. For 3, 2° and 100: 100·cos 2° =
    // 99.94 and 100 + 100·sin 2° = 103.49. For 1, 10° and 100: 100·cos² 10° = 96.98 and 100 +
    // 50·sin 20° = 117.10. The case of lens 2 at 1° separates the two, as cos² would give 99.97
    // instead of 99.98.
    const struct {
        int lens;
        double vcut, v, l, z;
    } cases[] = {
        {3, 2, 100, 99.94, 103.49},  {3, -10, 100, 98.48, 82.64}, {2, 1, 100, 99.98, 101.75},
        {1, 10, 100, 96.98, 117.10}, {1, -2, 100, 99.88, 96.51},  {3, 0, 50, 50, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vcut);
        SCOPED_TRACE(c.lens);
        GeoProject g(kind);
        g.m.run("Update Geodetic Set Lens = ?", {c.lens});
        g.station(1, u("1"), 0, 0);
        g.station(1, u("2"), 0, 0);
        g.station(1, u("3"), 0, 0);
        g.station(2, u("9"), 0, 0);
        g.m.run("Update Geoproject Set Z = 100, V = ?, Vcut = ? Where NPoint = '1'", {c.v, c.vcut});
        // This station has a slope length and an angle of its own, so its L staying 0 shows that
        // the command keeps to the current traverse.
        g.m.run("Update Geoproject Set Z = 7, V = 10, Vcut = 5 Where NPoint = '9'");
        // Lens was changed by SQL and refreshAll does not cover the project dataset, so it is
        // refreshed separately.
        g.dm3.TGeodetic->refresh();
        refreshAll(g);
        // The cursor stands on the second station, yet the first must be computed too: the command
        // works through the traverse from its start.
        g.dm3.TGeoProj->locate(QStringLiteral("NPoint"), u("2"));
        g.prompt.expect(u("Вы уверены, что хотите выполнить расчёт горизонтального расстояния и высоты по "
                          "введённому вертикальному углу и наклонному расстоянию ?"),
                        MbOk);
        g.calc.nCalcHorLClick();
        EXPECT_DOUBLE_EQ(g.stationValue(1, u("1"), "L"), c.l);
        // The height difference measured at station 1 is added to its Z and written to the next
        // station, 2. Station 3 then repeats that height.
        EXPECT_DOUBLE_EQ(g.stationValue(1, u("2"), "Z"), c.z);
        EXPECT_DOUBLE_EQ(g.stationValue(1, u("3"), "Z"), c.z) << "carried on without a slope length";
        EXPECT_EQ(g.stationValue(2, u("9"), "L"), 0) << "another traverse";
    }
    GeoProject g(kind);
    g.station(1, u("1"), 0, 0);
    // A slope length and an angle are present, so a calculation run in spite of the cancel would
    // show up in the snapshot.
    g.m.run("Update Geoproject Set Z = 100, V = 100, Vcut = 2");
    refreshAll(g);
    const QStringList before = g.snapshot();
    g.prompt.expect(QString(), MbCancel);
    g.calc.nCalcHorLClick();
    EXPECT_EQ(g.snapshot(), before);
}

// Marked vertices after the current station: it takes the first vertex's
// angle and the second's length, and each vertex becomes a station.
VLM_BOTH_BACKENDS(CalcCommands, StationsFromParcel, DbKind kind) {
    GeoProject g(kind);
    g.fixed(u("A"), 1000, 2000);
    g.station(1, u("A"), 0, 100, 90);
    g.station(1, u("5"), 0, 0);
    g.m.run("Update Geoproject Set hh = 1.5 Where NPoint = '5'");
    refreshAll(g);
    g.calc.FillAllTabs();
    g.dm3.TGeoProj->locate(QStringLiteral("NPoint"), u("5"));
    // The names cover three cases: one with spaces around it that must be trimmed, an empty one
    // replaced by the number 7, and one used as given.
    const QVector<VlmTypes::TArrPoint> marked{vertex(u(" В1 "), 1, 0, 0, 90, 10),
                                              vertex(QString(), 7, 0, 0, 180.5, 20),
                                              vertex(u("В3"), 3, 0, 0, 270, 30)};
    int asked = 0;
    // Not confirmed: nothing.
    const QStringList before = g.snapshot();
    // An empty optional stands for a choice that was not confirmed. Only this callback counts its
    // calls, so the final check of 1 concerns this import alone.
    g.calc.ImportTraverseFromParcel([&] {
        ++asked;
        return std::optional<QVector<VlmTypes::TArrPoint>>();
    });
    EXPECT_EQ(g.snapshot(), before);
    // A refusal on the third new station leaves the traverse as it was.
    g.failOn("Geoproject", "INSERT", QStringLiteral("NEW.\"NPoint\" = 'В3'"));
    // The trigger refuses only В3, the last vertex, so whatever was already written for station 5
    // and the earlier vertices has to be rolled back.
    EXPECT_THROW(g.calc.ImportTraverseFromParcel([&] { return std::optional(marked); }), VlmError);
    EXPECT_EQ(g.snapshot(), before);
    EXPECT_FALSE(g.calc.Calculating);
    g.m.run(g.m.isPg() ? "Drop Trigger vlm_fail On \"Geoproject\"" : "Drop Trigger vlm_fail");
    refreshAll(g);
    // New stations go in after the current one, so the cursor must be back on 5 before the import
    // is repeated.
    g.dm3.TGeoProj->locate(QStringLiteral("NPoint"), u("5"));

    g.calc.ImportTraverseFromParcel([&] { return std::optional(marked); });
    EXPECT_EQ(stationNames(g, 1), (QStringList{u("A"), u("5"), u("В1"), u("7"), u("В3")}));
    // Angles shift back by one station and lengths by two vertices: 5 gets 90 from В1 and 20 from
    // the second vertex, В1 gets 180.5 and 30, and 7 gets 270. The first vertex's own length, 10,
    // is not used.
    EXPECT_DOUBLE_EQ(g.stationValue(1, u("5"), "Lcut"), 90);
    EXPECT_DOUBLE_EQ(g.stationValue(1, u("5"), "L"), 20);
    EXPECT_DOUBLE_EQ(g.stationValue(1, u("В1"), "Lcut"), 180.5);
    EXPECT_EQ(g.stationValue(1, u("В1"), "Lcutm"), 30);
    EXPECT_DOUBLE_EQ(g.stationValue(1, u("В1"), "L"), 30);
    EXPECT_DOUBLE_EQ(g.stationValue(1, u("7"), "Lcut"), 270);
    EXPECT_TRUE(g.stationRaw(1, u("7"), "L").isNull()) << "no vertex follows the last";
    EXPECT_TRUE(g.stationRaw(1, u("В3"), "Lcut").isNull());
    EXPECT_DOUBLE_EQ(g.stationValue(1, u("В3"), "hh"), 1.5) << "the instrument height carried";
    // A at Y 2000 plus its side of 100 in direction 90 gives 2100 for station 5.
    EXPECT_DOUBLE_EQ(g.stationValue(1, u("5"), "Y"), 2100) << "recomputed once at the end";
    EXPECT_EQ(asked, 1);
}

// Marked vertices as pickets of the current group, observed from its
// station and oriented on its orientation point.
VLM_BOTH_BACKENDS(CalcCommands, PicketsFromParcel, DbKind kind) {
    GeoProject g(kind);
    g.fixed(u("S"), 0, 0);
    g.fixed(u("O"), 100, 0);
    addMove(g, 1, 1);
    // The picket row writes the names in lower case while the fixed points are "S" and "O", so
    // finding them relies on a comparison that ignores case.
    picket(g, 1, u("s"), u("o"));
    refreshAll(g);
    g.dm3.TBCalcGeoTable = [] { return false; };
    g.calc.FillAllTabs();
    g.calc.ImportPicketsFromParcel([&] {
        // Seen from S at the origin, O lies along X in direction 0. The vertex at Y 100 is
        // therefore at 90 and 100 away, and the one at Y -50 is at -90 and 50 away. The second has
        // no name and becomes "2" from its number.
        return std::optional(QVector<VlmTypes::TArrPoint>{vertex(u("П1"), 1, 0, 100, 0, 0),
                                                          vertex(QString(), 2, 0, -50, 0, 0)});
    });
    // A missing row would read as 0 here, which the expected lengths and angles, none of them 0,
    // would expose.
    auto value = [&](const QString& name, const char* column) {
        return g.m
            .value(QStringLiteral("Select %1 From Geopoint Where NChildPoint = ?").arg(QLatin1String(column)),
                   {name})
            .toDouble();
    };
    // Directions along the axes are exact.
    EXPECT_NEAR(value(u("П1"), "L"), 100, 1e-9);
    EXPECT_EQ(value(u("П1"), "Lcut"), 90) << "right of the orientation";
    EXPECT_EQ(value(u("П1"), "Lcutg"), 90);
    EXPECT_NEAR(value(u("2"), "L"), 50, 1e-9);
    EXPECT_EQ(value(u("2"), "Lcut"), -90) << "not reduced into 0..360";
    // The row that names the station and orientation point stays, and the two new pickets continue
    // its numbering with 2 and 3.
    EXPECT_EQ(g.m.value("Select Count(*) From Geopoint Where Move = 1").toInt(), 3);
    EXPECT_EQ(g.m.value("Select Max(SortNumber) From Geopoint").toInt(), 3);
}
