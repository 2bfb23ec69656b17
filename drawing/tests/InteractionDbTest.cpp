// The editor's tools that write: finishing a drawn object, grip and vertex
// drags, and the commit of dragged labels, on both back ends.
#include "common/VlmFunctionsGeodesy.h"
#include "drawing/DrawingInteraction.h"
#include "drawing/PictureOverlays.h"
#include "drawing/tests/PictureFixture.h"
#include "drawing/tests/RecordingEditorServices.h"
#include "testsupport/ScriptedPrompt.h"

#include <cmath>

using namespace VlmTypes;

namespace {
// Puts a composer, its overlays and the interaction under test on one DrawDb. The members are
// built in declaration order, so c must stay first: ov is constructed from the composer that c
// holds, and the constructor then hands d pointers to both siblings.
struct Tools {
    Composition c;
    PictureOverlays ov;
    DrawingInteraction d;
    explicit Tools(DrawDb& t) : c(t), ov(*c.pc), d(*t.doc) {
        d.Composer = c.pc.get();
        d.Overlays = &ov;
        // The tests start with the right to edit points; the refusal test replaces this callback
        // for its own steps.
        t.doc->CanEditPoints = [] { return true; };
    }
    // Writes the active layer straight into LVLayer instead of clicking in the panel, so nothing
    // is toggled or recomposed on the way.
    void activate(const char* caption, bool editable = true) {
        c.t.host.LVLayer.Caption = QString::fromUtf8(caption);
        c.t.host.LVLayer.EditImage = editable ? EditorHost::ImageEditable : EditorHost::ImageReadOnly;
    }
    // Leaves the state of a drawing in progress without any mouse press, ready for FinishObject.
    // The pairs are northing first, whereas px below takes easting first.
    void draw(const std::vector<std::pair<double, double>>& points) { // northing, easting
        d.PickedPoints.clear();
        for (const auto& [n, e] : points)
            d.PickedPoints.push_back(TCorner{n, e, 0, 0, 0});
        d.DrawingActive = d.Tracking = true;
    }
    QPoint px(double E, double N) const { return c.t.doc->WorldToScreen(E, N); }
    // The button goes into both Button and Buttons, which suits a press or a move with the button
    // held. For a release the caller has to clear Buttons afterwards.
    DrawMouseEvent ev(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) const {
        DrawMouseEvent e;
        e.Button = b;
        e.Buttons = b;
        e.Modifiers = m;
        e.X = p.x();
        e.Y = p.y();
        return e;
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = {}) {
        d.VlmImageMouseDown(ev(from, Qt::LeftButton, m));
        d.VlmImageMouseMove(ev(to, Qt::LeftButton, m));
        // As in Qt, a release still names its button in Button while Buttons no longer holds it.
        DrawMouseEvent up = ev(to, Qt::LeftButton, m);
        up.Buttons = {};
        d.VlmImageMouseUp(up);
    }
};

// Returns the vertices under one parent in ring order, as doubles: index 0 is SortNumber, 1
// Number, 2 X (northing) and 3 Y (easting). The table and key names are pasted in because SQL
// cannot bind identifiers; only the parent's key is bound.
QList<QVariantList> pointRows(DrawDb& t, const QString& table, const QString& key, int parent) {
    QList<QVariantList> rows;
    QSqlQuery q = TestDb::runOn(
        t.conn,
        QStringLiteral("Select SortNumber, Number, X, Y From %1 Where %2 = ? Order By SortNumber")
            .arg(table, key),
        {parent});
    while (q.next())
        rows.append(
            {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble()});
    return rows;
}
} // namespace

VLM_BOTH_BACKENDS(Interaction, FinishingStoresTheDrawnContour, DrawDb& t) {
    Tools k(t);
    const int contour = t.addContour(k.c.parcel);
    k.activate("участок");
    // Three points and the closing one: a 10 x 10 m triangle's half.
    k.draw({{5000.0004, 1000}, {5010, 1000}, {5010, 1010}});
    // FinishObject gets no contour as an argument; the rows are expected under the current one,
    // which the later steps change through t.rows.
    k.d.FinishObject();
    const auto rows = pointRows(t, "Point", "ID_Polygon", contour);
    // An ASSERT, because the checks below index row 3, which exists only if finishing added the
    // closing row to the three drawn ones.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[3][1].toDouble(), rows[0][0].toDouble()) << "the last carries the first's number";
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 5000) << "rounded to the coordinate decimals";
    EXPECT_DOUBLE_EQ(rows[3][2].toDouble(), 5000);
    // The drawn points enclose 9.9996 x 10 / 2 = 49.998, and the text shows 49,99. The Area stored
    // with the parcel is checked against the 50 of the rounded vertices, with a tolerance of 0.01.
    EXPECT_EQ(k.d.Texts["StatusBar5"], "Площадь:49,99");
    EXPECT_NEAR(t.value("Select Area From Object Where ID_Object = ?", {k.c.parcel}).toDouble(), 50, 0.01);
    EXPECT_TRUE(k.d.PickedPoints.empty());
    EXPECT_FALSE(k.d.DrawingActive || k.d.Tracking);

    // A last point on the first adds no row; two points get a closing third.
    const int second = t.contour({.ID_Object = k.c.parcel, .Number = 2});
    // Makes the new contour the current one, so the first contour's four rows stay out of the next
    // check.
    t.rows.ID_Polygon = second;
    // The fourth point repeats the first, so the ring is already closed: four points give four
    // rows, not five.
    k.draw({{5100, 1000}, {5110, 1000}, {5110, 1010}, {5100, 1000}});
    k.d.FinishObject();
    auto more = pointRows(t, "Point", "ID_Polygon", second);
    ASSERT_EQ(more.size(), 4);
    EXPECT_EQ(more[3][1].toDouble(), more[0][0].toDouble());
    const int third = t.contour({.ID_Object = k.c.parcel, .Number = 3});
    t.rows.ID_Polygon = third;
    // Two points give three rows, the third leading back to the first. Such a ring encloses
    // nothing, hence the area of 0 in the status bar.
    k.draw({{5200, 1000}, {5210, 1000}});
    k.d.FinishObject();
    more = pointRows(t, "Point", "ID_Polygon", third);
    ASSERT_EQ(more.size(), 3);
    EXPECT_EQ(more[2][1].toDouble(), more[0][0].toDouble());
    EXPECT_EQ(k.d.Texts["StatusBar5"], "Площадь:0");
}

VLM_BOTH_BACKENDS(Interaction, FinishingAnnotationsAndRefusals, DrawDb& t) {
    Tools k(t);
    const int contour = t.addContour(k.c.parcel);
    // The caption of the active layer alone decides what a finished object becomes; type and
    // idLayer are the values expected in the new row's ID_Type and ID_Layer.
    struct Case {
        const char* layer;
        int type;
        int idLayer;
    };
    for (const Case& c : {Case{"каталог координат", 2, 4}, Case{"обозначения", 3, 0}, Case{"ситуация", 3, 2},
                          Case{"чертёж", 3, 3}}) {
        SCOPED_TRACE(c.layer);
        k.activate(c.layer);
        k.draw({{5000, 1000}, {5010, 1000}});
        k.d.FinishObject();
        // The key of the new note is not known beforehand, so the newest row is taken by
        // descending ID_Note; row[3] then leads to its points.
        const QVariantList row =
            t.row("Select ID_Type, ID_Layer, Note, ID_Note From Note Order By ID_Note Desc");
        EXPECT_EQ(row[0].toInt(), c.type);
        EXPECT_EQ(row[1].toInt(), c.idLayer);
        EXPECT_EQ(row[2].toString(), "Новый объект");
        EXPECT_EQ(t.count("NotePoint", "ID_Note = ?", {row[3]}), 2) << "no closing row for a note";
    }

    // Without right 22: the message and no row.
    k.activate("участок");
    // Withdraws the right after the annotation cases, which ran with it.
    t.doc->CanEditPoints = [] { return false; };
    ScriptedPrompt prompt;
    prompt.expect(QStringLiteral("Нет прав на изменение координат и контуров"));
    k.draw({{5000, 1000}, {5010, 1000}, {5010, 1010}});
    k.d.FinishObject();
    // The contour has had no vertex so far, since the annotations above went to Note and
    // NotePoint; a count of 0 therefore covers them as well as the refusal.
    EXPECT_EQ(t.count("Point", "ID_Polygon = ?", {contour}), 0);
    EXPECT_EQ(prompt.pending(), 0);

    // A layer not open for editing asks; No stores nothing and drops the points.
    t.doc->CanEditPoints = [] { return true; };
    k.activate("участок", false);
    // The right is back and only the layer's edit switch is off, so this question comes from the
    // layer state. MbNo is the scripted answer.
    prompt.expect(QStringLiteral("Редактирование текущего слоя не активизировано"), MbNo);
    k.draw({{5000, 1000}, {5010, 1000}, {5010, 1010}});
    k.d.FinishObject();
    EXPECT_EQ(t.count("Point", "ID_Polygon = ?", {contour}), 0);
    EXPECT_TRUE(k.d.PickedPoints.empty());
    EXPECT_EQ(prompt.pending(), 0);

    // Esc with the draw tool stores the object.
    k.activate("участок");
    // The cancel action depends on the tool in Down, so the draw tool has to be set before the
    // points are put in place.
    k.d.Down = DrawingInteraction::TbDraw;
    k.draw({{5000, 1000}, {5010, 1000}, {5010, 1010}});
    k.d.ActionCancelObjectExecute();
    // Three drawn points and the closing one, the same result as a direct call of FinishObject.
    EXPECT_EQ(t.count("Point", "ID_Polygon = ?", {contour}), 4);
}

VLM_BOTH_BACKENDS(Interaction, GripAndVertexDrags, DrawDb& t) {
    Tools k(t);
    const int contour = t.addContour(k.c.parcel);
    t.addBoundary(contour, SquareRing(5000, 1000, 10));
    // A 2 m square of another layer inside the parcel. It gets selected along with the parcel but
    // must not be written while the parcel layer is active.
    const int plan = t.plan(k.c.parcel, QStringLiteral("сад"), SquareRing(5002, 1002, 2));
    k.activate("участок");
    k.c.recalc();
    const QStringList planBefore = t.snapshot("LandPoint");
    int parcelObj = -1;
    // Finds the parcel by layer and contour key, not by a fixed index, because the model also
    // holds the plan's polygon.
    for (int i = 0; i < t.doc->Model.Items.size(); ++i)
        if (t.doc->Model.Items[i].LayerKind == LayerParcel && t.doc->Model.Items[i].ID_Polygon == contour)
            parcelObj = i;
    ASSERT_GE(parcelObj, 0);
    (void)plan;

    // Select everything, then move it by the centre grip.
    k.d.SelectAllObjects();
    ASSERT_EQ(t.doc->Selection.Items.size(), 2);
    k.d.Down = DrawingInteraction::TbPick;
    // The frame keeps easting at index 0 and northing at index 1, the order px expects; their
    // means give the pixel of the centre grip.
    const QPoint centre = k.px((t.doc->Selection.FrameMin[0] + t.doc->Selection.FrameMax[0]) / 2,
                               (t.doc->Selection.FrameMin[1] + t.doc->Selection.FrameMax[1]) / 2);
    const QStringList before = t.snapshot("Point");
    // Read before both drags below, so the single step expected afterwards also shows that the
    // drag without movement left none.
    const int steps = int(t.doc->History.Steps.size());
    k.drag(centre, centre);
    EXPECT_EQ(t.snapshot("Point"), before) << "released at the press point: nothing written";
    // Ten pixels to the right move the parcel east only, which is why its west edge is checked
    // further down.
    k.drag(centre, centre + QPoint(10, 0));
    EXPECT_NE(t.snapshot("Point"), before);
    EXPECT_EQ(t.snapshot("LandPoint"), planBefore) << "another layer's object stays";
    EXPECT_EQ(int(t.doc->History.Steps.size()), steps + 1) << "one undo step";
    // Y is the easting, so its minimum is the parcel's west edge, which lay at 1000 before the
    // drag.
    const double west = t.value("Select Min(Y) From Point Where ID_Polygon = ?", {contour}).toDouble();
    EXPECT_GT(west, 1000);
    // A value with three decimals becomes whole when multiplied by 1000; 1001.2345 would give
    // 1001234.5, miss the nearest whole number by 0.5 and fail.
    EXPECT_NEAR(west * 1000, std::round(west * 1000), 1e-6) << "rounded to the coordinate decimals";

    // A failing write leaves every vertex as it was.
    const QStringList moved = t.snapshot("Point");
    // The first drag moved the objects, so the centre has to be worked out again from the frame;
    // the old pixel need not lie on the grip any more.
    const QPoint centre2 = k.px((t.doc->Selection.FrameMin[0] + t.doc->Selection.FrameMax[0]) / 2,
                                (t.doc->Selection.FrameMin[1] + t.doc->Selection.FrameMax[1]) / 2);
    // Only the vertex with SortNumber 3 is made to fail. The updates of other vertices can
    // succeed, so an unchanged snapshot shows that the move is written as a whole or not at all.
    t.failOn("Point", "UPDATE", "NEW.SortNumber = 3");
    bool failed = false;
    // The error is expected to come out of the mouse handler. It is caught here so that the
    // failure can be switched off again before the vertex drag, which updates Point too.
    try {
        k.drag(centre2, centre2 + QPoint(0, 10));
    } catch (const std::exception&) {
        failed = true;
    }
    t.stopFailing("Point", "UPDATE");
    EXPECT_TRUE(failed);
    EXPECT_EQ(t.snapshot("Point"), moved) << "nothing written";

    // A dragged vertex: stored rounded, one undo step.
    k.d.Down = DrawingInteraction::TbEdit;
    t.doc->Selection.Items.clear();
    // Reloading fills the model afresh from the tables after the failed move, so the parcel's
    // index is looked up again below.
    t.doc->ReloadAndRedraw();
    parcelObj = -1;
    for (int i = 0; i < t.doc->Model.Items.size(); ++i)
        if (t.doc->Model.Items[i].LayerKind == LayerParcel && t.doc->Model.Items[i].ID_Polygon == contour)
            parcelObj = i;
    // A copy, not a reference: the drag changes the drawing, while the old easting and the vertex
    // key are still needed for the comparison. X is the northing and Y the easting, hence the
    // swapped order in px.
    const TArrPoint v = t.doc->Model.Items[parcelObj].Points[1];
    const QPoint at = k.px(v.Y, v.X);
    // The edit tool needs an object before it can drag a vertex. This click without movement makes
    // the parcel the edited object, which the ASSERT on EditHit confirms.
    k.d.VlmImageMouseDown(k.ev(at));
    DrawMouseEvent up = k.ev(at);
    up.Buttons = {};
    k.d.VlmImageMouseUp(up);
    ASSERT_TRUE(k.d.EditHit.OnObject);
    // Counted after the click that picks the object, so the one extra step belongs to the vertex
    // drag.
    const int steps2 = int(t.doc->History.Steps.size());
    // Seven pixels right and three down change both coordinates, so the rounding is tested on X as
    // well as on Y.
    k.drag(at, at + QPoint(7, 3));
    const QVariantList row = t.row("Select X, Y From Point Where ID_Point = ?", {v.ID});
    EXPECT_NE(row[1].toDouble(), v.Y);
    EXPECT_NEAR(row[0].toDouble() * 1000, std::round(row[0].toDouble() * 1000), 1e-6);
    EXPECT_NEAR(row[1].toDouble() * 1000, std::round(row[1].toDouble() * 1000), 1e-6);
    EXPECT_EQ(int(t.doc->History.Steps.size()), steps2 + 1);
}

VLM_BOTH_BACKENDS(Interaction, LabelCommits, DrawDb& t) {
    Tools k(t);
    const int contour = t.addContour(k.c.parcel);
    const std::vector<int> pts = t.addBoundary(contour, SquareRing(5000, 1000, 10));
    const int plan = t.plan(k.c.parcel, QStringLiteral("сад"), SquareRing(5002, 1002, 2));
    const int note = t.note(k.c.parcel, 0, ObjectText, QStringLiteral("напис"), {{1, 5005, 1005}});
    const int soil = t.soil(k.c.parcel, QStringLiteral("II"), SquareRing(5003, 1003, 2));
    const int line =
        t.note(k.c.parcel, 2, ObjectLine, QStringLiteral("лінія"), {{1, 5001, 1001}, {2, 5009, 1009}});
    const int notePoint =
        t.value("Select Min(ID_NotePoint) From NotePoint Where ID_Note = ?", {line}).toInt();
    const int other = t.insert("Other", {"ID_Object", "X", "Y"}, {k.c.parcel, 5004.0, 1004.0}, "ID_Other");
    const int lim = t.restriction({.ID_Object = k.c.parcel});
    k.c.recalc();
    k.d.Down = DrawingInteraction::TbLabel;
    t.doc->PixelsPerMetre = 8.3;

    // One kind of label with the row its commit has to change. owner and sub go into the record's
    // OwnerKey and VertexKey; check reads the two offset columns, the vertical one first, for the
    // row given by key.
    struct Case {
        int kind;
        int owner, sub;
        const char* check; // the changed values of the row `key`
        int key;
    };
    // Kinds 1, 2, 9 and 10 use different column pairs of one Point row, and 26 and 27 do the same
    // in NotePoint. These six are expected in pixels, the other kinds in metres.
    const Case cases[] = {
        {1, contour, pts[1], "Select Movelx, Movely From Point Where ID_Point = ?", pts[1]},
        {2, contour, pts[1], "Select Movenx, Moveny From Point Where ID_Point = ?", pts[1]},
        {9, contour, pts[1], "Select Movedx, Movedy From Point Where ID_Point = ?", pts[1]},
        {10, contour, pts[1], "Select Movecx, Movecy From Point Where ID_Point = ?", pts[1]},
        {3, 1, 0, "Select Sx, Sy From Object Where ID_Object = ?", k.c.parcel},
        {5, plan, 0, "Select Sx, Sy From Land Where ID_Land = ?", plan},
        {23, contour, 0, "Select Sx, Sy From Polygon Where ID_Polygon = ?", contour},
        {4, note, 0, "Select X, Y From Note Where ID_Note = ?", note},
        {6, soil, 0, "Select Sx, Sy From Ground Where ID_Ground = ?", soil},
        {8, other, 0, "Select X, Y From Other Where ID_Other = ?", other},
        {15, lim, 0, "Select Sx, Sy From Limination Where ID_Limination = ?", lim},
        {26, line, notePoint, "Select Movelx, Movely From NotePoint Where ID_NotePoint = ?", notePoint},
        {27, line, notePoint, "Select Movenx, Moveny From NotePoint Where ID_NotePoint = ?", notePoint},
    };
    const QPoint from(100, 100), to(112, 105); // 12 pixels right, 5 down
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TLabelRecord r;
        r.OwnerKey = c.owner;
        r.VertexKey = c.sub;
        r.Kind = c.kind;
        // Values 13 to 16 are the label's rectangle in pixels: left, top, right, bottom. The press
        // at (100, 100) falls in the middle of 90 to 110.
        r.Value(13) = 90;
        r.Value(14) = 90;
        r.Value(15) = 110;
        r.Value(16) = 110;
        // One record alone leaves no doubt which label the press hits. It has to be put in anew
        // for each case, because a commit recomposes the picture and its labels.
        k.c.pc->Labels = {r};
        const QString q = QString::fromLatin1(c.check);
        // The offsets are compared as differences, so a row may start with any value.
        const QVariantList before = t.row(q, {c.key});
        // The world positions of press and release are taken before the drag; they give the
        // expected displacement in metres.
        const QPointF w1 = t.doc->ScreenToWorld(from.x(), from.y()),
                      w2 = t.doc->ScreenToWorld(to.x(), to.y());
        k.drag(from, to);
        const QVariantList after = t.row(q, {c.key});
        // The first column takes the vertical part: from y 100 to 105 is 5, and from x 100 to 112
        // is 12 in the second column. In metres the first column takes the northing, which falls
        // when the pointer goes down.
        if (c.kind == 1 || c.kind == 2 || c.kind == 9 || c.kind == 10 || c.kind == 26 || c.kind == 27) {
            EXPECT_DOUBLE_EQ(after[0].toDouble() - before[0].toDouble(), 5) << "pixels down";
            EXPECT_DOUBLE_EQ(after[1].toDouble() - before[1].toDouble(), 12) << "pixels right";
        } else {
            EXPECT_NEAR(after[0].toDouble() - before[0].toDouble(), w2.y() - w1.y(), 1e-9) << "metres north";
            EXPECT_NEAR(after[1].toDouble() - before[1].toDouble(), w2.x() - w1.x(), 1e-9) << "metres east";
        }
        EXPECT_FALSE(k.d.LabelDragging);
    }

    // A release without movement still writes (unchanged) and recomposes;
    // CopyLabel copies a note.
    TLabelRecord r;
    r.OwnerKey = note;
    r.Kind = 4;
    r.Value(13) = r.Value(14) = 90;
    r.Value(15) = r.Value(16) = 110;
    k.c.pc->Labels = {r};
    const int notes = t.count("Note");
    k.d.VlmImageMouseDown(k.ev(from));
    // The right button is released while the left one still drags, as Buttons shows. This must not
    // end the drag; it only turns CopyLabel on.
    DrawMouseEvent right = k.ev(from, Qt::RightButton);
    right.Buttons = Qt::LeftButton | Qt::RightButton;
    k.d.VlmImageMouseUp(right);
    EXPECT_TRUE(k.d.CopyLabel);
    // No move event is sent in between: the release itself brings the new position and completes
    // the copy.
    DrawMouseEvent up = k.ev(to);
    up.Buttons = {};
    k.d.VlmImageMouseUp(up);
    EXPECT_EQ(t.count("Note"), notes + 1) << "the dragged note stays and a copy is added";
    ASSERT_FALSE(k.c.pc->Labels.empty()) << "recomposed";

    // A failure at the second label leaves the first unwritten.
    TLabelRecord a;
    a.OwnerKey = contour;
    a.VertexKey = pts[1];
    a.Kind = 2;
    a.Value(13) = a.Value(14) = 90;
    a.Value(15) = a.Value(16) = 110;
    // The second label differs only in its kind: kind 2 writes to Point and kind 23 to Polygon, so
    // a failing Polygon update hits after the first label has had its turn.
    TLabelRecord b = a;
    b.Kind = 23;
    k.c.pc->Labels = {a, b};
    const QStringList points = t.snapshot("Point");
    t.failOn("Polygon", "UPDATE");
    // The state of a drag of two labels is set by hand, in place of the press. The third field of
    // an item is its index in Labels, so it has to match the order in which a and b were stored.
    k.d.SelectedLabels.Items = {TSelLabelItem{contour, 2, 0, {}}, TSelLabelItem{contour, 23, 1, {}}};
    k.d.LabelHit = k.d.SelectedLabels.Items[0];
    k.d.LabelDragging = true;
    // The start of the drag is kept twice, in world coordinates and in pixels, since some kinds
    // store metres and others pixels. Here y goes to the northing and x to the easting.
    const QPointF start = t.doc->ScreenToWorld(from.x(), from.y());
    k.d.StartN = start.y();
    k.d.StartE = start.x();
    k.d.StartSet = true;
    k.d.DownPixelX = from.x();
    k.d.DownPixelY = from.y();
    DrawMouseEvent rel = k.ev(to);
    rel.Buttons = {};
    bool failed = false;
    try {
        k.d.VlmImageMouseUp(rel);
    } catch (const std::exception&) {
        failed = true;
    }
    EXPECT_TRUE(failed);
    // The trigger is removed before the snapshots are compared, and that comparison shows whether
    // the first label's update was undone.
    t.stopFailing("Polygon", "UPDATE");
    EXPECT_EQ(t.snapshot("Point"), points);
}

VLM_BOTH_BACKENDS(Interaction, LayerSwitchesAndDefaultScale, DrawDb& t) {
    Tools k(t);
    const int contour = t.addContour(k.c.parcel);
    t.addBoundary(contour, SquareRing(5000, 1000, 10));
    k.c.recalc();
    // The compositions recorded in front of the composer.
    RecordingEditorServices services;
    // Installed after recalc, so the counts begin at 0 and leave out the composition made while
    // setting up.
    services.InstallIn(t.host.Picture);
    // "план" toggled in LVLayer: the list follows, no redraw.
    k.d.ListLayersClick(EditorHost::RowPlan, 20);
    ASSERT_EQ(t.host.LVLayer.Caption, "план");
    k.d.LVLayerClick(140, 5);
    EXPECT_EQ(t.host.ListLayers[EditorHost::RowPlan].ShownImage, EditorHost::ImageHidden);
    EXPECT_EQ(services.count("ComposePicture"), 0);
    // In ListLayers or by Alt+4 it redraws at once.
    k.d.ListLayersClick(EditorHost::RowPlan, 140);
    EXPECT_EQ(services.count("ComposePicture"), 1);
    // The third toggle: hidden in LVLayer, shown again in the list, hidden here. Only the last two
    // redraw, which gives the count of 2.
    k.d.ActionViewPlan();
    EXPECT_EQ(services.count("ComposePicture"), 2);
    EXPECT_EQ(t.host.ListLayers[EditorHost::RowPlan].ShownImage, EditorHost::ImageHidden);
    EXPECT_FALSE(k.d.CheckBox5);

    // "без масштабирования" clears the parcel's default scale.
    t.exec(QStringLiteral("Update Object Set Scale = 500"));
    t.doc->ScaleMenuMode = QStringLiteral("ScaleDefault");
    k.d.PMenuScaleClick(QStringLiteral("&0"));
    EXPECT_TRUE(t.value("Select Scale From Object Where ID_Object = ?", {k.c.parcel}).isNull());
    // The ampersand is a menu's shortcut mark and not part of the number: "2&000" is stored as
    // 2000, and "&0" above means no scale at all.
    k.d.PMenuScaleClick(QStringLiteral("2&000"));
    EXPECT_EQ(t.value("Select Scale From Object Where ID_Object = ?", {k.c.parcel}).toInt(), 2000);
    // StoreCurrentScale takes the scale from StartData() and not from the menu, so the stored 2000
    // is replaced by 800.
    StartData().CurrentScale = QStringLiteral("800");
    k.d.StoreCurrentScale();
    EXPECT_EQ(t.value("Select Scale From Object Where ID_Object = ?", {k.c.parcel}).toInt(), 800);

    // After closing, undo restores nothing.
    k.d.FormClose();
    // The snapshot is taken after closing, so it shows what the undo call itself changes.
    const QStringList points = t.snapshot("Point");
    t.doc->UndoRedo(false);
    EXPECT_EQ(t.snapshot("Point"), points);
    EXPECT_FALSE(t.host.TbHistoryPriorEnabled);
}

VLM_BOTH_BACKENDS(Interaction, LabelReleaseWithoutMovementWritesAndRecomposes, DrawDb& t) {
    Tools k(t);
    const int contour = t.addContour(k.c.parcel);
    t.addBoundary(contour, SquareRing(5000, 1000, 10));
    // Only Sx gets a value. A drag over no distance has to keep it at 1.5 + 0.
    t.exec(QStringLiteral("Update Object Set Sx = 1.5"));
    k.c.recalc();
    k.d.Down = DrawingInteraction::TbLabel;
    TLabelRecord r;
    r.OwnerKey = k.c.parcel;
    r.Kind = 3;
    r.Value(13) = r.Value(14) = 90;
    r.Value(15) = r.Value(16) = 110;
    k.c.pc->Labels = {r};
    // The compositions recorded in front of the composer.
    RecordingEditorServices services;
    services.InstallIn(t.host.Picture);
    // Press, move and release on one pixel. Unlike the grip drag, which writes nothing in that
    // case, a label commit goes through and redraws once.
    k.drag(QPoint(100, 100), QPoint(100, 100));
    EXPECT_EQ(services.count("ComposePicture"), 1);
    EXPECT_DOUBLE_EQ(t.value("Select Sx From Object Where ID_Object = ?", {k.c.parcel}).toDouble(), 1.5);
    EXPECT_EQ(t.value("Select Sy From Object Where ID_Object = ?", {k.c.parcel}).toDouble(), 0)
        << "written: a Null offset becomes 0";
}

// The turning labels and the line caption: an adjacency letter's Gradus
// grows and the parcel's Rotate falls by the turn about their reference
// point; a line note's caption slides along its line by the distance
// dragged, backwards while it nears the caption's point.
VLM_BOTH_BACKENDS(Interaction, LabelTurnsAndLineCaption, DrawDb& t) {
    Tools k(t);
    const int contour = t.addContour(k.c.parcel);
    const std::vector<int> pts = t.addBoundary(contour, SquareRing(5000, 1000, 10));
    const int line =
        t.note(k.c.parcel, 2, ObjectLine, QStringLiteral("лінія"), {{1, 5001, 1001}, {2, 5009, 1009}});
    // Both letters hang on the same vertex and start at 10, so the commit can tell them apart only
    // by Litera.
    t.exec(QStringLiteral("Insert Into Vector (ID_Point, Litera, Vector, Gradus) Values (?, ?, 1, 10)"),
           {pts[1], QStringLiteral("Б")});
    t.exec(QStringLiteral("Insert Into Vector (ID_Point, Litera, Vector, Gradus) Values (?, ?, 1, 10)"),
           {pts[1], QStringLiteral("В")});
    t.exec(QStringLiteral("Update Object Set Rotate = 5 Where ID_Object = ?"), {k.c.parcel});
    t.exec(QStringLiteral("Update Note Set MoveLine = 0 Where ID_Note = ?"), {line});
    k.c.recalc();
    k.d.Down = DrawingInteraction::TbLabel;
    // Turns pixels into metres of the picture for the north handle, whose centre is given in
    // metres; the expected angle below divides by the same 8.3.
    t.doc->PixelsPerMetre = 8.3;
    t.doc->AspectX = 2;
    t.doc->AspectY = 2;
    const QPoint from(100, 100), to(120, 80);
    auto record = [](int kind, int owner, int sub, const QString& text) {
        TLabelRecord r;
        r.OwnerKey = owner;
        r.VertexKey = sub;
        r.Kind = kind;
        r.Text = text;
        r.Value(13) = r.Value(14) = 90;
        r.Value(15) = r.Value(16) = 110;
        return r;
    };
    // The expected turn about (cx, cy) from the press point to the release point, rounded to a
    // whole number just as the stored angle is.
    auto turn = [](double cx, double cy, QPointF p, QPointF q) {
        return std::round(VlmFunctions::AngleBetweenLines(cx, cy, p.x(), p.y(), cx, cy, q.x(), q.y()));
    };

    // The letter "В" at pixel (100, 80): the turn from straight below to the right.
    TLabelRecord letter = record(7, contour, pts[1], QStringLiteral("В"));
    letter.Value(11) = 200; // pixel 100 at 2 units a pixel
    // The page's vertical axis points up while pixels count downwards, so -160 at 2 units a pixel
    // is pixel row 80.
    letter.Value(12) = -160;
    k.c.pc->Labels = {letter};
    k.drag(from, to);
    const double a7 = turn(100, 80, from, to);
    // With a turn of 0 the next check would also pass if nothing had been written.
    ASSERT_NE(a7, 0);
    EXPECT_DOUBLE_EQ(
        t.value("Select Gradus From Vector Where ID_Point = ? And Litera = ?", {pts[1], QStringLiteral("В")})
            .toDouble(),
        10 + a7);
    EXPECT_DOUBLE_EQ(
        t.value("Select Gradus From Vector Where ID_Point = ? And Litera = ?", {pts[1], QStringLiteral("Б")})
            .toDouble(),
        10)
        << "the other letter stays";

    // The north handle at (12, 10) in metres of the picture.
    TLabelRecord north = record(20, k.c.parcel, 0, QString());
    north.Value(11) = 12;
    north.Value(12) = 10;
    k.c.pc->Labels = {north};
    k.drag(from, to);
    // The press lies at about (12.05, 12.05) and the release at (14.46, 9.64), so the pointer
    // swings from below the centre (12, 10) to its right. The turn is taken off the 5 set above,
    // whereas the letter's was added.
    const double a20 = turn(12, 10, QPointF(from) / 8.3, QPointF(to) / 8.3);
    EXPECT_NEAR(t.value("Select Rotate From Object Where ID_Object = ?", {k.c.parcel}).toDouble(), 5 - a20,
                1e-9);

    // The line caption, its reference point far from its text: the first
    // drag nears the caption's point, the second leaves it, with MoveLine
    // already below 0.
    const QPointF w1 = t.doc->ScreenToWorld(from.x(), from.y()), w2 = t.doc->ScreenToWorld(to.x(), to.y());
    // The length of the drag in metres, which is what the caption has to slide along its line,
    // whatever the direction of the line.
    const double s = std::hypot(w2.x() - w1.x(), w2.y() - w1.y());
    TLabelRecord caption = record(25, line, 0, QStringLiteral("лінія"));
    caption.Value(11) = caption.Value(12) = -1000;
    // The caption's point is placed exactly where the pointer is released, so the distance to it
    // shrinks to 0 and the slide goes backwards: 0 - s.
    caption.Value(1) = w2.y(); // northing, easting of the caption's point
    caption.Value(2) = w2.x();
    k.c.pc->Labels = {caption};
    k.drag(from, to);
    EXPECT_NEAR(t.value("Select MoveLine From Note Where ID_Note = ?", {line}).toDouble(), -s, 1e-6);
    // Now the point lies under the press and the pointer moves away from it. As MoveLine is
    // already negative, the slide goes on in that direction: -s - s = -2s.
    caption.Value(1) = w1.y();
    caption.Value(2) = w1.x();
    k.c.pc->Labels = {caption};
    k.drag(from, to);
    EXPECT_NEAR(t.value("Select MoveLine From Note Where ID_Note = ?", {line}).toDouble(), -2 * s, 1e-6);
}
