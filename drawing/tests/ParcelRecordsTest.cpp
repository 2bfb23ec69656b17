// The parcel's records beside the drawing on both back ends: the contour
// tabs in the contours' order, the deletion of points (current or selected,
// all or none), the adjacency grid's double click, the questions, and the
// ways to another parcel with their common steps.
#include "RecordsFixture.h"
#include "drawing/DrawingLinks.h"

using RecordsFixture::u;

// Tabs follow the contour dataset's order (ID_Layer, Number), so the third
// tab is the third row, and a contour without an area keeps its place; a
// parcel without contours and an unsaved parcel show the single tab
// "Полигон 1".
VLM_BOTH_BACKENDS(ContourTabs, TabsInTheContoursOrder, DbKind kind) {
    RecordsDb db(kind);
    const int empty = db.addParcel(QStringLiteral("1"), 0);
    const int three = db.addParcel(QStringLiteral("2"), 0);
    for (const auto& [number, area] : {std::pair{3, 30.5}, std::pair{1, 10.0}, std::pair{2, 20.125}})
        db.build.contour({.ID_Object = three, .Number = number, .Area = area});
    db.build.contour({.ID_Object = three, .Number = 4}); // no area yet
    ASSERT_TRUE(db.startOn(empty));
    db.rec.FillContourTabs();
    EXPECT_EQ(db.tabs, QStringList{u("Полигон 1")});

    db.parcels().append();
    db.tabs.clear();
    db.rec.FillContourTabs();
    EXPECT_TRUE(db.tabs.isEmpty()) << "nothing while a parcel is being inserted";
    db.parcels().cancel();

    ASSERT_TRUE(db.parcels().locate(QStringLiteral("ID_Object"), three));
    db.rec.FillContourTabs();
    EXPECT_EQ(db.tabs, (QStringList{u("10,00"), u("20,12"), u("30,50"), u("Полигон 4")}));
    EXPECT_EQ(db.tab, 0);
    db.rec.TabControlPolygonChange(2);
    EXPECT_EQ(db.dm().TbPolygon->fieldByName(QStringLiteral("Number")).AsInteger(), 3);
    db.rec.FillContourTabs();
    EXPECT_EQ(db.tab, 2) << "the current contour's tab stays current";

    db.rec.PanelTableShown = false;
    db.tabs.clear();
    db.rec.FillContourTabs();
    EXPECT_TRUE(db.tabs.isEmpty()) << "a hidden panel is not filled";
}

// A new contour is stored at once with its tab current; deleting asks with
// the area's display text.
VLM_BOTH_BACKENDS(ContourTabs, NewAndDeletedContours, DbKind kind) {
    RecordsDb db(kind);
    const int parcel = db.addParcel(QStringLiteral("1"), 0);
    db.build.contour({.ID_Object = parcel, .Number = 1, .Area = 12.5});
    ASSERT_TRUE(db.startOn(parcel));
    db.rec.nPolygonNewClick();
    EXPECT_EQ(db.count("Select Count(*) From Polygon Where ID_Object = ?", {parcel}), 2);
    EXPECT_EQ(db.tabs.size(), 2);
    EXPECT_EQ(db.tab, 1);

    db.dm().TbPolygon->first();
    ScriptedPrompt prompt;
    prompt.expect(u("Вы уверены, что хотите удалить полигон площадью 12,50 кв.м ?"), MbCancel);
    db.rec.nPolygonDelClick();
    EXPECT_EQ(prompt.shown().value(0).text,
              u("Вы уверены, что хотите удалить полигон площадью 12,50 кв.м ?"));
    EXPECT_EQ(db.count("Select Count(*) From Polygon Where ID_Object = ?", {parcel}), 2);
    prompt.expect(QString(), MbOk);
    db.rec.nPolygonDelClick();
    EXPECT_EQ(db.count("Select Count(*) From Polygon Where ID_Object = ?", {parcel}), 1);
    EXPECT_EQ(db.tabs.size(), 1);
}

// Deleting points: the current one after its question (byte for byte, the
// fields' display texts), or the selected ones, leaving the current row
// when it is not among them; a refusal at the second of three selected
// points deletes none.
VLM_BOTH_BACKENDS(BoundaryPoints, DeleteCurrentOrSelected, DbKind kind) {
    RecordsDb db(kind);
    const int parcel = db.addParcel(QStringLiteral("1"), 0);
    const int contour = db.build.contour({.ID_Object = parcel, .Number = 1});
    const std::vector<int> keys = db.build.points(
        VertexTable::Parcel(), contour,
        {{1, 10.5, 20, 1.25}, {2, 10, 30, 0}, {3, 20, 30, 0}, {4, 20, 20, 0}, {5, 15, 15, 0}});
    ASSERT_TRUE(db.startOn(parcel));
    Dataset& points = *db.dm().TbPoint;
    const auto left = [&] { return db.count("Select Count(*) From Point Where ID_Polygon = ?", {contour}); };

    ScriptedPrompt prompt;
    prompt.expect(QString(), MbCancel);
    db.rec.DeletePoints();
    EXPECT_EQ(prompt.shown().value(0).text,
              u("Вы уверены, что хотите удалить координату участка: № ") +
                  points.fieldByName(QStringLiteral("Number")).displayText() + u("; X = ") +
                  points.fieldByName(QStringLiteral("X")).displayText() + u("; Y = ") +
                  points.fieldByName(QStringLiteral("Y")).displayText() + u("; Z = ") +
                  points.fieldByName(QStringLiteral("Z")).displayText() + u(" ?"));
    EXPECT_EQ(left(), 5);

    // Three selected, the first of them refused: none goes.
    ASSERT_TRUE(points.locate(QStringLiteral("ID_Point"), keys[4]));
    db.selected = {keys[1], keys[2], keys[3]};
    WorkingRows::failOn(db.m, QStringLiteral("Point"), QStringLiteral("DELETE"),
                        QStringLiteral("OLD.ID_Point = %1").arg(keys[2]));
    prompt.expect(u("Вы уверены, что хотите удалить выбранные координаты участка ?"), MbOk);
    EXPECT_FALSE(WorkingRows::message([&] { db.rec.DeletePoints(); }).isEmpty());
    EXPECT_EQ(left(), 5) << "all or none";
    db.m.run(db.m.isPg() ? QStringLiteral("DROP TRIGGER vlm_fail_point_delete ON point")
                         : QStringLiteral("DROP TRIGGER vlm_fail_point_delete"));

    // The current row (5) is not selected: it stays; a key gone meanwhile is skipped.
    db.m.run(QStringLiteral("Delete From Point Where ID_Point = ?"), {keys[3]});
    ASSERT_TRUE(points.locate(QStringLiteral("ID_Point"), keys[4]));
    prompt.expect(u("Вы уверены, что хотите удалить выбранные координаты участка ?"), MbOk);
    const int before = db.recalculations;
    db.rec.DeletePoints();
    EXPECT_EQ(db.count("Select Count(*) From Point Where ID_Point In (?, ?, ?)", {keys[0], keys[4], keys[1]}),
              2);
    EXPECT_EQ(left(), 2);
    EXPECT_GT(db.recalculations, before) << "the parcel is recalculated";
    EXPECT_EQ(prompt.pending(), 0);
}

// Without the right to edit geometry nothing is asked and nothing goes.
VLM_BOTH_BACKENDS(BoundaryPoints, WritesNeedTheRight, DbKind kind) {
    RecordsDb db(kind, {21});
    const int parcel = db.addParcel(QStringLiteral("1"), 0);
    db.addContour(parcel, {{10, 20}, {10, 30}, {20, 30}});
    ASSERT_TRUE(db.startOn(parcel));
    ScriptedPrompt prompt;
    for (const auto& run : std::initializer_list<std::function<void()>>{
             [&] { db.rec.DeletePoints(); }, [&] { db.rec.nPolygonDelClick(); },
             [&] { db.rec.nPolygonNewClick(); }, [&] { db.rec.NewPoint(); },
             [&] { db.rec.RenumberAndClosePoints(); }})
        EXPECT_EQ(WorkingRows::message(run), u("Нет прав на изменение координат и контуров"));
    EXPECT_TRUE(prompt.shown().isEmpty());
    EXPECT_TRUE(db.cards.isEmpty());
    EXPECT_EQ(db.count("Select Count(*) From Point"), 3);
    EXPECT_EQ(db.count("Select Count(*) From Polygon"), 1);

    // The windows that change points: refused before they open; the import
    // asks for the right to import.
    QStringList opened;
    DrawingLinks::TransformXY = [&](const QString& hint, const QString& item) { opened << hint + item; };
    DrawingLinks::CalcShift = [&](const QString& hint) { opened << hint; };
    DrawingLinks::ImportPoints = [&] { opened << QStringLiteral("import"); };
    EXPECT_EQ(WorkingRows::message([&] { db.rec.TransformContourPoints(); }),
              u("Нет прав на изменение координат и контуров"));
    EXPECT_EQ(WorkingRows::message([&] { db.rec.ShiftContourPointsByKey(); }),
              u("Нет прав на изменение координат и контуров"));
    EXPECT_EQ(WorkingRows::message([&] { db.rec.ImportContourPoints(); }), u("Нет прав на импорт данных"));
    EXPECT_TRUE(opened.isEmpty());
    DrawingLinks::TransformXY = nullptr;
    DrawingLinks::CalcShift = nullptr;
    DrawingLinks::ImportPoints = nullptr;
}

// The adjacency grid: a double click opens the adjacency card only when the
// contour has points (new without descriptions, else edit); deleting one
// asks with its four texts.
VLM_BOTH_BACKENDS(Adjacency, DoubleClickAndDelete, DbKind kind) {
    RecordsDb db(kind);
    const int bare = db.addParcel(QStringLiteral("1"), 0);
    db.build.contour({.ID_Object = bare, .Number = 1});
    const int parcel = db.addParcel(QStringLiteral("2"), 0);
    const int contour = db.build.contour({.ID_Object = parcel, .Number = 1});
    const std::vector<int> keys = db.build.boundary(
        contour, {{1, u("А"), u("Петренко"), u("ділянка"), u("вул. Лісна")}, {2, u("Б")}, {3, u("В")}});
    ASSERT_TRUE(db.startOn(bare));
    db.rec.DBGridVectorDblClick();
    EXPECT_TRUE(db.cards.isEmpty()) << "no points: nothing";

    ASSERT_TRUE(db.parcels().locate(QStringLiteral("ID_Object"), parcel));
    db.rec.DBGridVectorDblClick();
    EXPECT_EQ(db.cards, QStringList{u("NewVector Edit")});
    EXPECT_EQ(db.rec.NavigatorGrid, ParcelRecords::Focus::Points) << "the focused grid stays";

    db.rec.NavigatorGrid = ParcelRecords::Focus::Vectors;
    Dataset& vectors = *db.dm().TbVector;
    ASSERT_FALSE(vectors.isEmpty());
    ScriptedPrompt prompt;
    prompt.expect(QString(), MbOk);
    db.rec.tbMainDeleteClick();
    EXPECT_EQ(prompt.shown().value(0).text,
              u("Вы уверены, что хотите удалить смежество А Петренко ділянка вул. Лісна ?"));
    EXPECT_EQ(db.count("Select Count(*) From Vector Where ID_Point = ?", {keys[0]}), 0);
}

// Previous and next marked: without a marked parcel on that side the
// current one stays (and is still recalculated); a marked first row stays;
// a far marked parcel is reached. Every way ends with the scale "0" and
// the first view chosen again.
VLM_BOTH_BACKENDS(ParcelNavigation, MarkedParcels, DbKind kind) {
    RecordsDb db(kind);
    std::vector<int> p;
    for (int i = 0; i < 6; ++i)
        p.push_back(db.addParcel(QStringLiteral("%1").arg(i + 1), 0));
    ASSERT_TRUE(db.startOn(p[2]));
    db.doc.AutoScaleDone = true;
    StartData().CurrentScale = QStringLiteral("2000");
    int before = db.recalculations;
    db.rec.PriorMarkedParcel();
    EXPECT_EQ(db.current(), p[2]) << "no marks: the parcel stays";
    EXPECT_GT(db.recalculations, before);
    EXPECT_EQ(StartData().CurrentScale, QStringLiteral("500")) << "the first view is chosen again";

    db.mark(p[0]);
    db.mark(p[5]);
    db.parcels().refresh();
    before = db.recalculations;
    db.rec.NextMarkedParcel();
    EXPECT_EQ(db.current(), p[5]);
    db.rec.NextMarkedParcel();
    EXPECT_EQ(db.current(), p[5]) << "no marked parcel after the last";
    db.rec.PriorMarkedParcel();
    EXPECT_EQ(db.current(), p[0]);
    db.rec.PriorMarkedParcel();
    EXPECT_EQ(db.current(), p[0]) << "the first row, marked, stays";
    db.rec.NextParcel();
    EXPECT_EQ(db.current(), p[1]);
    db.rec.PriorMarkedParcel();
    EXPECT_EQ(db.current(), p[0]);
    db.rec.PriorParcel();
    EXPECT_EQ(db.current(), p[0]) << "at the first row previous stays";
    EXPECT_EQ(db.recalculations, before + 7) << "every way recalculates";

    // From the list: a blank answer changes nothing, else its row's parcel.
    ASSERT_TRUE(db.dm().QsObject->isActive() || (db.dm().QsObject->open(), true));
    ASSERT_TRUE(db.dm().QsObject->locate(QStringLiteral("ID_Object"), p[3]));
    db.cardAnswer = QStringLiteral(" ");
    before = db.recalculations;
    db.rec.ParcelFromList();
    EXPECT_EQ(db.current(), p[0]);
    EXPECT_EQ(db.recalculations, before);
    db.cardAnswer = QStringLiteral("Ok");
    db.rec.ParcelFromList();
    EXPECT_EQ(db.current(), p[3]);
    EXPECT_EQ(db.cards.last(), u("ListObject "));
}

// The unmarked first row: previous marked walks to the beginning and returns.
VLM_BOTH_BACKENDS(ParcelNavigation, UnmarkedFirstRowReturns, DbKind kind) {
    RecordsDb db(kind);
    const int first = db.addParcel(QStringLiteral("1"), 0);
    const int second = db.addParcel(QStringLiteral("2"), 0);
    db.mark(second);
    ASSERT_TRUE(db.startOn(first));
    StartData().CurrentScale = QStringLiteral("2000");
    db.rec.PriorMarkedParcel();
    EXPECT_EQ(db.current(), first);
    EXPECT_EQ(StartData().CurrentScale, QStringLiteral("500"));
}
