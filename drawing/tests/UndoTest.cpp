// The undo store of the drawing editor: steps, slots and the write-back.
#include "DrawingFixture.h"

using namespace VlmTypes;

namespace {
// A parcel of one 10 m contour, composed once: the store's first step.
int startParcel(DrawDb& t, int& contour) {
    // The parcel's key is returned and the contour's key comes back through the reference.
    // Composing is what records a step, so the rows must be complete and the model loaded before
    // it.
    const int parcel = t.addParcel();
    contour = t.addContour(parcel);
    t.addBoundary(contour, SquareRing(5400000, 1300000, 10));
    t.doc->LoadModel(true);
    t.doc->ComposeParcelPicture();
    return parcel;
}
// An edit written to the tables, then the model reloaded and composed.
void edit(DrawDb& t, const QString& sql, const QVariantList& binds = {}, const QString& andThen = {}) {
    // Both statements receive the same bound values, so each needs the same question marks in the
    // same order.
    t.exec(sql, binds);
    if (!andThen.isEmpty())
        t.exec(andThen, binds);
    // The SQL goes past the document, so the model has to be read again before composing, or the
    // change would not be noticed as a step.
    t.doc->LoadModel(true);
    t.doc->ComposeParcelPicture();
}
// The ring is closed by repeating its first point as number 5. Both rows move together; moving one
// alone would open the ring.
void moveFirstCorner(DrawDb& t, int contour, double x) {
    edit(t, QStringLiteral("Update Point Set X = ? Where ID_Polygon = ? And SortNumber In (1, 5)"),
         {x, contour});
}
// Reads the table, not the model, so it shows what undo really wrote back.
double firstX(DrawDb& t, int contour) {
    return t.value(QStringLiteral("Select X From Point Where ID_Polygon = ? And SortNumber = 1"), {contour})
        .toDouble();
}
// The call's parentheses protect the commas, which in a bare braced list would split the arguments
// of EXPECT_EQ.
QVector<int32_t> steps(std::initializer_list<int32_t> s) {
    return QVector<int32_t>(s);
}
} // namespace

VLM_BOTH_BACKENDS(Undo, StepsSlotsAndButtons, DrawDb& t) {
    int contour = 0;
    startParcel(t, contour);
    // Steps lists, oldest first, the slot that holds each step's snapshot. Top is the zero-based
    // position of the current step in that list.
    EXPECT_EQ(t.doc->History.Steps, steps({1}));
    // Step i, counted from 0, has its corner at 5400000 - i, so a coordinate tells which step is
    // in force.
    for (int i = 1; i <= 3; ++i)
        moveFirstCorner(t, contour, 5400000 - i);
    EXPECT_EQ(t.doc->History.Steps, steps({1, 2, 3, 4}));
    EXPECT_EQ(t.doc->History.Top, 3);
    EXPECT_TRUE(t.host.TbHistoryPriorEnabled);
    EXPECT_FALSE(t.host.TbHistoryNextEnabled);

    // One step back restores slot 3; the composition that follows rewrites it.
    t.doc->UndoRedo(false);
    // Top went from 3 to 2. Steps[2] is slot 3, saved with the corner at 5400000 - 2, and the step
    // ahead stays in the list for redo.
    EXPECT_EQ(firstX(t, contour), 5400000 - 2);
    EXPECT_EQ(t.doc->History.Top, 2);
    EXPECT_EQ(t.doc->History.Steps, steps({1, 2, 3, 4}));
    EXPECT_EQ(t.doc->CurrentSlot, 3);
    EXPECT_TRUE(t.host.TbHistoryPriorEnabled);
    EXPECT_TRUE(t.host.TbHistoryNextEnabled);
    // Area and totals come back recalculated.
    EXPECT_NEAR(
        t.value(QStringLiteral("Select Perimetr From Polygon Where ID_Polygon = ?"), {contour}).toDouble(),
        t.doc->Model.Items[0].Perimeter, 0.01);

    // Forward again, and back; a new change then replaces the step ahead.
    t.doc->UndoRedo(true);
    EXPECT_EQ(firstX(t, contour), 5400000 - 3);
    t.doc->UndoRedo(false);
    // Made at Top 2 with one step ahead. That step is dropped and its slot 4 is used again, so the
    // list looks the same while slot 4 now holds 5399990.
    moveFirstCorner(t, contour, 5399990);
    EXPECT_EQ(t.doc->History.Steps, steps({1, 2, 3, 4}));
    EXPECT_EQ(t.doc->History.Top, 3);
    EXPECT_FALSE(t.host.TbHistoryNextEnabled);
    t.doc->UndoRedo(true); // past the end: nothing
    EXPECT_EQ(firstX(t, contour), 5399990);
}

VLM_BOTH_BACKENDS(Undo, TenStepsAtMost, DrawDb& t) {
    int contour = 0;
    startParcel(t, contour);
    for (int i = 1; i <= 12; ++i)
        moveFirstCorner(t, contour, 5400000 - i);
    // Five slots are used in turn, so snapshot k goes to slot (k - 1) % 5 + 1. Of the 13 snapshots
    // the list drops the first three, and the oldest left is snapshot 4 in slot 4. Ten steps can
    // thus name the same slot twice.
    EXPECT_EQ(t.doc->History.Steps.size(), 10);
    EXPECT_EQ(t.doc->History.Top, 9);
    // Twelve changes after slot 1: the last went to slot 3 (13 snapshots).
    EXPECT_EQ(t.doc->History.Steps, steps({4, 5, 1, 2, 3, 4, 5, 1, 2, 3}));
}

VLM_BOTH_BACKENDS(Undo, WhatRecordsAStep, DrawDb& t) {
    int contour = 0;
    const int parcel = startParcel(t, contour);
    // Recomposing, zooming and a neighbour picked in the drawing: nothing.
    t.doc->ComposeParcelPicture();
    t.doc->SetScaleIndex(12, 1);
    TArrPoly neighbour;
    neighbour.ID = parcel + 100;
    neighbour.LayerKind = LayerNeighbour;
    neighbour.Area = 50;
    // Put straight into the model with an ID other than the parcel's and no table row behind it. A
    // store that compared all items would take this for an edit.
    t.doc->Model.Items.append(neighbour);
    t.doc->ComposeParcelPicture();
    EXPECT_EQ(t.doc->History.Steps, steps({1}));

    // Moving the whole contour keeps its area and perimeter, yet is a change.
    edit(t, QStringLiteral("Update Point Set X = X + 5 Where ID_Polygon = ?"), {contour});
    EXPECT_EQ(t.doc->History.Steps, steps({1, 2}));
    t.doc->UndoRedo(false);
    // The corner went to 5400005 with the shift and is back at its old place.
    EXPECT_EQ(firstX(t, contour), 5400000);

    // Another parcel starts the store anew.
    const int other = t.addParcel(QStringLiteral("вул. Інша, 2"));
    // These still point at the first parcel's contour, and the new parcel has none.
    t.rows.ID_Polygon = t.rows.TsPolygon = 0;
    t.doc->LoadModel(true);
    t.doc->ComposeParcelPicture();
    EXPECT_EQ(t.doc->History.ID_Object, other);
    // Even a parcel without a contour gets a first step. The old parcel's steps are gone, so undo
    // cannot write them into this one.
    EXPECT_EQ(t.doc->History.Steps, steps({1}));
    EXPECT_EQ(t.doc->History.Top, 0);
    EXPECT_FALSE(t.host.TbHistoryPriorEnabled);
}

VLM_BOTH_BACKENDS(Undo, DeletedRowsComeBackWithTheirPoints, DrawDb& t) {
    const struct {
        const char* table;
        const char* key;
        const char* points;
        const char* pointKey;
        const char* name;
        int row; // of the layer list
        int layer;
    } cases[] = {
        {"Ground", "ID_Ground", "GroundPoint", "ID_Point", "Name", EditorHost::RowSoil, 0},
        {"Land", "ID_Land", "LandPoint", "ID_Point", "Name", EditorHost::RowPlan, 0},
        {"Servitut", "ID_Servitut", "ServPoint", "ID_ServPoint", "Note", EditorHost::RowServitudes, 0},
        {"Limination", "ID_Limination", "LimPoint", "ID_LimPoint", "Note", EditorHost::RowRestrictions, 0},
        {"Note", "ID_Note", "NotePoint", "ID_NotePoint", "Note", EditorHost::RowSituation, 2},
    };
    // The cases share one database, so parcels pile up. The current rows are cleared for each
    // round, and the queries below filter by the new parcel or by key.
    for (const auto& c : cases) {
        const QString table = QString::fromLatin1(c.table), points = QString::fromLatin1(c.points);
        t.rows = {};
        int contour = 0;
        const int parcel = startParcel(t, contour);
        // The layer is shown in each case; the next test covers what a hidden layer changes.
        t.host.ListLayers[size_t(c.row)].ShownImage = EditorHost::ImageShown;
        QStringList columns{"ID_Object", c.name};
        QVariantList values{parcel, QStringLiteral("IIб")};
        // Note rows also need a layer and a type. The layer is read back after the loop to show
        // that undo restores it.
        if (table == QLatin1String("Note")) {
            columns << QStringLiteral("ID_Layer") << QStringLiteral("ID_Type");
            values << c.layer << 4;
        }
        const int id = t.insert(table, columns, values, QString::fromLatin1(c.key));
        t.points({points, QString::fromLatin1(c.key), QString::fromLatin1(c.pointKey)}, id,
                 SquareRing(5400001, 1300001, 4));
        // Composing here records a step that contains the row. The deletion below makes the next
        // step, so a single undo has this one to return to.
        t.doc->LoadModel(true);
        t.doc->ComposeParcelPicture();
        edit(t, QStringLiteral("Delete From %1 Where %2 = ?").arg(points, QString::fromLatin1(c.key)), {id},
             QStringLiteral("Delete From %1 Where %2 = ?").arg(table, QString::fromLatin1(c.key)));
        t.doc->UndoRedo(false);
        const QVariantList back = t.column(
            QStringLiteral("Select %1 From %2 Where ID_Object = ?").arg(QString::fromLatin1(c.key), table),
            {parcel});
        ASSERT_EQ(back.size(), 1) << c.table;
        // Undo inserts the row anew, so it gets another key, and its points must be attached to
        // that key and not to the deleted one.
        EXPECT_NE(back[0].toInt(), id) << c.table << ": a new row";
        const QVariantList row =
            t.row(QStringLiteral("Select %1, Area From %2 Where %3 = ?")
                      .arg(QString::fromLatin1(c.name), table, QString::fromLatin1(c.key)),
                  {back[0]});
        EXPECT_EQ(row[0].toString(), QStringLiteral("IIб")) << c.table;
        // No area was given when the row was inserted, so 4 x 4 = 16 was computed from the ring.
        EXPECT_DOUBLE_EQ(row[1].toDouble(), 16) << c.table;
        // Four corners and the repeated first point.
        EXPECT_EQ(t.count(points, QString::fromLatin1(c.key) + QStringLiteral(" = ?"), {back[0]}), 5)
            << c.table;
    }
    // Needs no filter: the last case alone adds a Note, and its original row was deleted.
    EXPECT_EQ(t.value(QStringLiteral("Select ID_Layer From Note")).toInt(), 2);
}

VLM_BOTH_BACKENDS(Undo, PlanRowsNotInTheSnapshotGoOnlyWhenShown, DrawDb& t) {
    for (bool shown : {false, true}) {
        t.rows = {};
        int contour = 0;
        const int parcel = startParcel(t, contour);
        t.host.ListLayers[EditorHost::RowPlan].ShownImage =
            shown ? EditorHost::ImageShown : EditorHost::ImageHidden;
        // Gives undo a second step to leave. The plan row is added afterwards without composing,
        // so neither snapshot knows it.
        moveFirstCorner(t, contour, 5399999);
        t.plan(parcel, QStringLiteral("сарай"), SquareRing(5400002, 1300002, 3)); // after the snapshot
        t.doc->UndoRedo(false);
        // Undo brings a shown layer back to the snapshot and so removes the extra row. A hidden
        // layer's rows are left alone, or work the user cannot see would vanish.
        EXPECT_EQ(t.count(QStringLiteral("Land"), QStringLiteral("ID_Object = ?"), {parcel}), shown ? 0 : 1)
            << shown;
        EXPECT_EQ(firstX(t, contour), 5400000);
    }
}

VLM_BOTH_BACKENDS(Undo, RingsGoBackIntoTheirOwnContours, DrawDb& t) {
    const int parcel = t.addParcel();
    const int a = t.addContour(parcel, 1);
    const int b = t.addContour(parcel, 2);
    t.addBoundary(a, SquareRing(5400000, 1300000, 10));
    t.addBoundary(b, SquareRing(5400100, 1300000, 20));
    t.doc->LoadModel(true);
    t.doc->ComposeParcelPicture();
    // Both contours change; one loses a point, the other's row goes.
    edit(t, QStringLiteral("Update Point Set Y = Y + 1 Where ID_Polygon = ? And SortNumber = 2"), {a});
    edit(t, QStringLiteral("Delete From Point Where ID_Polygon = ?"), {b},
         QStringLiteral("Delete From Polygon Where ID_Polygon = ?"));
    // The first undo creates contour b again under a new key, the second takes back the shift in
    // a. The oldest snapshot was taken under b's old key, yet its ring must land in the new row
    // and not make a third contour.
    t.doc->UndoRedo(false);
    t.doc->UndoRedo(false);
    EXPECT_EQ(t.count(QStringLiteral("Point"), QStringLiteral("ID_Polygon = ?"), {a}), 5);
    EXPECT_EQ(t.value(QStringLiteral("Select Y From Point Where ID_Polygon = ? And SortNumber = 2"), {a})
                  .toDouble(),
              1300000);
    const QVariantList contours =
        t.column(QStringLiteral("Select ID_Polygon From Polygon Where ID_Object = ? "
                                "Order By ID_Polygon"),
                 {parcel});
    ASSERT_EQ(contours.size(), 2);
    // Contour a kept its key and sorts first; the row created again has a later one.
    const int again = contours[1].toInt();
    EXPECT_NE(again, b);
    EXPECT_EQ(t.count(QStringLiteral("Point"), QStringLiteral("ID_Polygon = ?"), {again}), 5);
    EXPECT_DOUBLE_EQ(
        t.value(QStringLiteral("Select Area From Polygon Where ID_Polygon = ?"), {again}).toDouble(), 400);
    // The parcel's total is 10 x 10 + 20 x 20 = 500, so it was recalculated after b came back.
    EXPECT_DOUBLE_EQ(
        t.value(QStringLiteral("Select Area From Object Where ID_Object = ?"), {parcel}).toDouble(), 500);
}

VLM_BOTH_BACKENDS(Undo, AnOverwrittenSlotIsNotRestored, DrawDb& t) {
    int contour = 0;
    startParcel(t, contour);
    for (int i = 1; i <= 5; ++i)
        moveFirstCorner(t, contour, 5400000 - i);
    // The sixth snapshot wraps round to slot 1 and overwrites what step 0 had stored there, though
    // step 0 is still listed.
    EXPECT_EQ(t.doc->History.Steps, steps({1, 2, 3, 4, 5, 1}));
    for (int i = 0; i < 4; ++i)
        t.doc->UndoRedo(false);
    // Four undos take Top from 5 to 1. Slots 5, 4, 3 and 2 still hold their own steps.
    EXPECT_EQ(t.doc->History.Top, 1);
    EXPECT_EQ(firstX(t, contour), 5400000 - 1);
    // Step 0's slot holds the newest snapshot now.
    EXPECT_FALSE(t.host.TbHistoryPriorEnabled);
    // Called despite the disabled button: it must do nothing, since slot 1 would bring back the
    // newest state, 5400000 - 5, in place of the oldest.
    t.doc->UndoRedo(false);
    EXPECT_EQ(t.doc->History.Top, 1);
    EXPECT_EQ(firstX(t, contour), 5400000 - 1);
}

VLM_BOTH_BACKENDS(Undo, AFailedWriteChangesNothing, DrawDb& t) {
    int contour = 0;
    const int parcel = startParcel(t, contour);
    t.host.ListLayers[EditorHost::RowSoil].ShownImage = EditorHost::ImageShown;
    const int soil = t.soil(parcel, QStringLiteral("I"), SquareRing(5400001, 1300001, 4));
    // Filled in before composing, so the grid texts belong to the snapshot that the undo at the
    // end restores.
    t.host.StringGrid1[2][6] = QStringLiteral("5400003");
    t.host.StringGrid1[2][7] = QStringLiteral("1300003");
    t.doc->LoadModel(true);
    t.doc->ComposeParcelPicture();
    // The move is a step of its own that still has the soil group. The deletion follows it, so one
    // undo has to insert the soil row and its points again.
    moveFirstCorner(t, contour, 5399999);
    edit(t, QStringLiteral("Delete From GroundPoint Where ID_Ground = ?"), {soil},
         QStringLiteral("Delete From Ground Where ID_Ground = ?"));
    // Changed after the last snapshot, so the grid now differs from what undo would write, and a
    // restore that went too far would show.
    t.host.StringGrid1[2][6] = QStringLiteral("1");
    // A soil point needs the key of its new Ground row, so the failure strikes in the middle of
    // the write-back, when other changes have been made already.
    t.failOn(QStringLiteral("GroundPoint"), QStringLiteral("INSERT"));
    const QStringList tables = {"Point", "Polygon", "Object", "Ground", "GroundPoint", "ObjShp"};
    QStringList before;
    for (const QString& table : tables)
        before << t.snapshot(table);
    // A copy taken before the attempt, as are the step and slot below, to compare with after the
    // throw.
    const auto grid = t.host.StringGrid1;
    const int top = t.doc->History.Top;
    const int slot = t.doc->CurrentSlot;
    EXPECT_THROW(t.doc->UndoRedo(false), VlmError);
    QStringList after;
    for (const QString& table : tables)
        after << t.snapshot(table);
    // Rows written before the failure must have been rolled back in all six tables.
    EXPECT_EQ(after, before);
    EXPECT_TRUE(t.host.StringGrid1 == grid);
    EXPECT_EQ(t.doc->History.Top, top);
    EXPECT_EQ(t.doc->CurrentSlot, slot);
    // With the failure lifted the same undo goes through, which shows that the failed attempt did
    // not use up the step.
    t.stopFailing(QStringLiteral("GroundPoint"), QStringLiteral("INSERT"));
    t.doc->UndoRedo(false);
    EXPECT_EQ(t.count(QStringLiteral("Ground")), 1);
    EXPECT_EQ(t.host.StringGrid1[2][6], QStringLiteral("5400003"));
}
