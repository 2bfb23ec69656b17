// The editor's mouse tools, hit test, selections, view and layer commands
// on a drawing model without a database.
#include "drawing/DrawingInteraction.h"
#include "drawing/DrawingLinks.h"
#include "drawing/PictureCompose.h"
#include "drawing/PictureOverlays.h"
#include "drawing/RubberFigures.h"
#include "drawing/tests/RecordingEditorServices.h"
#include "platform/picture/VectorPicture.h"
#include "shell/StartData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace VlmTypes;

namespace {
// A 400 x 300 picture at 1:1000 centred on (E 1000, N 500): pixel (X, Y)
// is easting 980 + X / 10 and northing 515 - Y / 10.
struct Editor {
    // The order of the members matters: the document is built on the host, the composer on the
    // document and the overlays on the composer, while the interaction refers to the same
    // document.
    EditorHost host;
    DrawingDocument doc{host};
    PictureComposer pc{doc};
    PictureOverlays ov{pc};
    DrawingInteraction d{doc};
    // The model's compositions counted, none drawn.
    RecordingEditorServices services;

    Editor() {
        // Stands in for the database: the current rows are empty and no query is needed.
        doc.Current = [] { return DrawingDocument::CurrentRows{}; };
        host.VlmImageWidth = host.OBJImageWidth = 400;
        host.VlmImageHeight = host.OBJImageHeight = 300;
        services.Held = {"ComposePicture"};
        services.InstallIn(host.Picture);
        // 4000 by 3000 units over 400 by 300 pixels give the 10 units a pixel set in AspectX and
        // AspectY.
        doc.WmfWidth = 4000;
        doc.WmfHeight = 3000;
        doc.AspectX = doc.AspectY = 10;
        // StartData() outlives an Editor, so the scale left by an earlier test has to be reset
        // here.
        StartData().CurrentScale = QStringLiteral("1000");
        doc.SetScaleIndex(12, 0);
        // Tolerances in whole pixels of this view.
        doc.PixelsPerMetre = 10;
        doc.CentreE = 1000;
        doc.CentreN = 500;
        d.Composer = &pc;
        d.Overlays = &ov;
    }
    static double E(double X) { return 980 + X / 10; }
    static double N(double Y) { return 515 - Y / 10; }
    // An object of (easting, northing) points; its extent is computed.
    int add(int layer, int kind, const std::vector<QPointF>& pts) {
        TArrPoly o;
        o.LayerKind = uint8_t(layer);
        o.ObjectKind = uint8_t(kind);
        for (const QPointF& p : pts) {
            TArrPoint v;
            // The points come as (easting, northing), but a vertex keeps the northing in X and the
            // easting in Y.
            v.Y = p.x();
            v.X = p.y();
            o.Points.append(v);
        }
        doc.Model.Items.append(o);
        const int i = int(doc.Model.Items.size()) - 1;
        // The hit test looks at the extent before anything else, so an object must not be left
        // without one.
        doc.RecalcObject(i);
        doc.OwnObjectCount = i + 1;
        return i;
    }
    // A closed square from (e, n) of the given side.
    int square(int layer, double e, double n, double side) {
        // The fifth point repeats the first; the rings in the model are stored closed.
        return add(layer, ObjectPolygon,
                   {{e, n}, {e + side, n}, {e + side, n + side}, {e, n + side}, {e, n}});
    }
    DrawMouseEvent ev(int X, int Y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
        DrawMouseEvent e;
        e.Button = b;
        e.Buttons = b;
        e.Modifiers = m;
        e.X = X;
        e.Y = Y;
        // The screen position is 1000 off the picture position, so code that takes one for the
        // other lands somewhere else.
        e.Screen = QPoint(X + 1000, Y + 1000);
        return e;
    }
    // Press and release on one pixel with no move between them; Buttons is cleared for the release
    // as Qt does.
    void click(int X, int Y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
        d.VlmImageMouseDown(ev(X, Y, b, m));
        DrawMouseEvent up = ev(X, Y, b, m);
        up.Buttons = Qt::NoButton;
        d.VlmImageMouseUp(up);
    }
    // A single move event goes straight to the end point, so handlers cannot rely on a trail of
    // small steps.
    void drag(int x1, int y1, int x2, int y2, Qt::MouseButton b = Qt::LeftButton,
              Qt::KeyboardModifiers m = {}) {
        d.VlmImageMouseDown(ev(x1, y1, b, m));
        d.VlmImageMouseMove(ev(x2, y2, b, m));
        DrawMouseEvent up = ev(x2, y2, b, m);
        up.Buttons = Qt::NoButton;
        d.VlmImageMouseUp(up);
    }
    void activate(const char* caption) {
        host.LVLayer.Caption = QString::fromUtf8(caption);
        host.LVLayer.EditImage = EditorHost::ImageEditable;
    }
};

// Values 13 to 16 hold the rectangle in picture pixels, which is all LabelAt and
// SelectLabelsInRect need besides the key and the kind.
TLabelRecord label(int owner, int kind, double l, double t, double r, double b) {
    TLabelRecord rec;
    rec.OwnerKey = owner;
    rec.Kind = kind;
    rec.Value(13) = l;
    rec.Value(14) = t;
    rec.Value(15) = r;
    rec.Value(16) = b;
    return rec;
}
} // namespace

// ---- hit test ----

TEST(Interaction, ExtentPretestAllowsFourteenPixels) {
    Editor t;
    const int pic = t.square(LayerNotes, 990, 500, 10);
    // As a picture the object answers within its widened extent, so the reach of the pretest
    // itself can be measured.
    t.doc.Model.Items[pic].ObjectKind = ObjectPicture;
    // The notes row starts hidden, and a hidden layer does not answer.
    t.host.ListLayers[EditorHost::RowNotes].ShownImage = EditorHost::ImageShown;
    // 14 pixels at 10 a metre are 1.4 m: easting 988.6 still answers, 988.59 does not.
    const double tol = 14 / t.doc.PixelsPerMetre;
    EXPECT_TRUE(t.d.HitTest(990 - tol, 505).OnObject);
    EXPECT_FALSE(t.d.HitTest(990 - tol - 0.01, 505).OnObject);
}

TEST(Interaction, ClosingSegmentCountsForContainment) {
    Editor t;
    // The west side is the closing segment.
    const int o =
        t.add(LayerParcel, ObjectPolygon, {{990, 500}, {1000, 500}, {1000, 510}, {990, 510}, {990, 500}});
    // The point is 2 m, or 20 pixels, from the west side, too far to catch a vertex or a segment.
    // Only containment is left, and that needs the ring to be closed.
    const TSelObjectItem hit = t.d.HitTest(992, 505);
    EXPECT_TRUE(hit.OnObject);
    EXPECT_EQ(hit.ObjectIndex, o);
    EXPECT_FALSE(hit.OnVertex || hit.OnSegment);
}

TEST(Interaction, WinnerOrder) {
    struct Case {
        const char* what;
        const char* active;
        int expected; // index of the object that wins
    };
    // Object 0: parcel polygon around the point; 1: plan polygon with a
    // vertex 0.3 m away; 2: soil polygon with a vertex 0.2 m away; 3: a
    // nested parcel polygon.
    {
        Editor t;
        t.activate("участок");
        t.square(LayerParcel, 990, 500, 20);
        // The parcel spans 990 to 1010 and contains (995, 505); the plan's corner lies 0.3 m or 3
        // pixels to the east, within the snap radius.
        const int plan = t.square(LayerPlan, 995.3, 505, 2);
        const TSelObjectItem h = t.d.HitTest(995, 505);
        EXPECT_EQ(h.ObjectIndex, plan) << "another layer's vertex beats the active layer's containment";
        EXPECT_TRUE(h.OnVertex);
        // The hit carries the vertex's own easting and not the cursor's 995.
        EXPECT_DOUBLE_EQ(h.PointE, 995.3);
    }
    {
        Editor t;
        t.activate("план");
        t.host.ListLayers[EditorHost::RowSoil].ShownImage = EditorHost::ImageShown;
        // The soil corner is nearer, 0.2 m against 0.3 m, and comes first in the model. The plan
        // still wins while its layer is active, so neither distance nor order decides there.
        t.square(LayerSoil, 995.2, 505, 2);
        const int plan = t.square(LayerPlan, 995.3, 505, 2);
        EXPECT_EQ(t.d.HitTest(995, 505).ObjectIndex, plan) << "the active layer's vertex wins";
        t.activate("участок");
        EXPECT_EQ(t.d.HitTest(995, 505).ObjectIndex, 0) << "of two other layers' vertices, the first";
    }
    {
        Editor t;
        t.square(LayerParcel, 980, 490, 40);
        // Both squares contain (1000, 505), and no corner is near enough to decide.
        const int inner = t.square(LayerParcel, 990, 500, 20);
        EXPECT_EQ(t.d.HitTest(1000, 505).ObjectIndex, inner) << "nested: the last";
    }
    {
        Editor t;
        // The corner of a is 0.1 m away and that of b 0.5 m, both within reach. Without an edited
        // object a wins; once EditHit names b, b goes first in spite of the distance.
        const int a = t.square(LayerParcel, 995.1, 505, 2);
        const int b = t.square(LayerParcel, 994.5, 505, 3);
        EXPECT_EQ(t.d.HitTest(995, 505).ObjectIndex, a);
        t.d.EditHit.ObjectIndex = b;
        t.d.EditHit.OnObject = true;
        EXPECT_EQ(t.d.HitTest(995, 505).ObjectIndex, b) << "the edited object's vertex beats a nearer one";
    }
}

TEST(Interaction, VertexSnapRadius) {
    Editor t;
    t.square(LayerParcel, 990, 500, 10);
    // R = 1 at 8 pixels a metre: 7 pixels are 0.875 m.
    t.doc.PixelsPerMetre = 8;
    EXPECT_TRUE(t.d.HitTest(990 - 0.875, 500).OnVertex);
    // 0.9375 m are 7.5 pixels, just past the limit of 7.
    EXPECT_FALSE(t.d.HitTest(990 - 0.9375, 500).OnVertex);
    // The snap setting multiplies the radius: 2 x 7 pixels at 8 a metre are 1.75 m.
    t.d.TrackBarSnap = 2;
    EXPECT_TRUE(t.d.HitTest(990 - 1.75, 500).OnVertex);
}

TEST(Interaction, HiddenOrFixedLayersDoNotAnswer) {
    Editor t;
    t.square(LayerParcel, 990, 500, 10);
    t.host.ListLayers[EditorHost::RowParcel].SelectImage = EditorHost::ImageFixed;
    EXPECT_FALSE(t.d.HitTest(995, 505).OnObject);
    // The first switch is put back so that the hidden layer alone is responsible for the second
    // refusal.
    t.host.ListLayers[EditorHost::RowParcel].SelectImage = EditorHost::ImageSelectable;
    t.host.ListLayers[EditorHost::RowParcel].ShownImage = EditorHost::ImageHidden;
    EXPECT_FALSE(t.d.HitTest(995, 505).OnObject);
}

TEST(Interaction, NeighbourCopyIsAppendedOnceAndReused) {
    Editor t;
    // The own parcel lies far from the tested point, so only a neighbour can answer there.
    t.square(LayerParcel, 1100, 600, 10);
    const Geometry::PolygonShape s{
        5, 990, 500, 1000, 510, {0}, {{990, 500}, {990, 510}, {1000, 510}, {1000, 500}, {990, 500}}};
    const QByteArray blob = Geometry::EncodePolygonBlob(s);
    // Both rows share one blob of five points, but the second one gives their number as 4. Its
    // contradiction must make the hit test skip it and not append it.
    t.pc.Neighbours = {NeighbourShape::FromRow(77, 5, 990, 500, 1000, 510, 1, 5, blob, "сусід", 100, 40),
                       NeighbourShape::FromRow(78, 5, 990, 500, 1000, 510, 1, 4, blob, "поганий", 0, 0)};
    EXPECT_FALSE(t.d.HitTest(995, 505).OnObject) << "without the neighbour switches";
    t.host.NViewAll = true;
    // The hit test itself puts the neighbour into the model, behind the own parcel at index 0,
    // hence the index 1.
    const TSelObjectItem h = t.d.HitTest(995, 505);
    ASSERT_EQ(t.doc.Model.Items.size(), 2);
    EXPECT_EQ(h.ObjectIndex, 1);
    // Refers into the list, so it may be used only until something is appended to Items.
    const TArrPoly& copy = t.doc.Model.Items[1];
    EXPECT_EQ(copy.LayerKind, LayerNeighbour);
    EXPECT_EQ(copy.ID, 77);
    EXPECT_EQ(copy.Points.size(), 5);
    // The closing point carries the number of the first, as in the own rings.
    EXPECT_EQ(copy.Points[4].Number, 1);
    EXPECT_TRUE(t.d.HitTest(990, 510).OnVertex);
    EXPECT_EQ(t.doc.Model.Items.size(), 2) << "reused, not appended again; the bad blob is passed over";
}

// ---- rectangle selections ----

TEST(Interaction, RectangleSelectionToggleAndTouch) {
    Editor t;
    t.d.Down = DrawingInteraction::TbPick;
    const int a = t.square(LayerParcel, 990, 500, 5);   // pixels 100-150, 100-150
    const int b = t.square(LayerParcel, 1000, 500, 5);  // pixels 200-250, 100-150
    const int big = t.square(LayerPlan, 1010, 480, 30); // pixels 300-600, -150-350
    // The rectangle covers pixels 90 to 260 across and 90 to 160 down. It encloses both small
    // squares, while the large one begins at 300 and stays out.
    t.drag(90, 90, 260, 160);
    ASSERT_EQ(t.doc.Selection.Items.size(), 2);
    // This one encloses only b. With Shift an enclosed object changes its state, so b leaves the
    // selection and a stays.
    t.drag(190, 90, 260, 160, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(t.doc.Selection.Items.size(), 1) << "Shift takes the object off again";
    EXPECT_EQ(t.doc.Selection.Items[0].ObjectIndex, a);
    (void)b;
    // The rectangle lies wholly inside the large polygon and meets none of its sides. With Ctrl
    // that is enough, and the earlier selection is replaced.
    t.drag(350, 100, 380, 130, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(t.doc.Selection.Items.size(), 1) << "Ctrl: a rectangle inside the polygon selects it";
    EXPECT_EQ(t.doc.Selection.Items[0].ObjectIndex, big);
    // The same rectangle without Ctrl encloses nothing, which leaves the selection empty.
    t.drag(350, 100, 380, 130);
    EXPECT_TRUE(t.doc.Selection.Items.isEmpty());
    // It is 170 pixels wide but only 2 high; both directions have to pass the threshold before a
    // drag counts as a rectangle.
    t.drag(90, 90, 260, 92);
    EXPECT_TRUE(t.doc.Selection.Items.isEmpty()) << "two pixels down is no rubber band";
}

TEST(Interaction, LabelsAnswerFromTheComposedRecords) {
    Editor t;
    EXPECT_EQ(t.d.LabelAt(10, 10).ID, 0) << "before any composition";
    // The first two rectangles both contain (10, 10); the later record lies on top and wins. The
    // third is clear of them and serves the rectangle selection.
    t.pc.Labels = {label(5, 2, 0, 0, 20, 20), label(6, 3, 5, 5, 30, 30), label(7, 4, 100, 100, 120, 110)};
    const TSelLabelItem hit = t.d.LabelAt(10, 10);
    EXPECT_EQ(hit.ID, 6) << "the last record drawn";
    EXPECT_EQ(hit.Index, 1);
    t.services.Calls.clear();
    // DownPixelX and DownPixelY are the corner where the press happened, and the call passes the
    // opposite one: 95 to 125 by 95 to 115 encloses only the third label.
    t.d.DownPixelX = 95;
    t.d.DownPixelY = 95;
    t.d.SelectLabelsInRect(125, 115, {});
    ASSERT_EQ(t.d.SelectedLabels.Items.size(), 1);
    EXPECT_EQ(t.d.SelectedLabels.Items[0].ID, 7);
    EXPECT_EQ(t.services.count("DrawVertexMarkers -1 -1"), 1) << "one label: no highlight";
}

// ---- pick tool ----

TEST(Interaction, PickPresses) {
    Editor t;
    t.d.Down = DrawingInteraction::TbPick;
    const int o = t.square(LayerParcel, 990, 500, 10); // pixels 100-200, 50-150
    // (130, 80) is inside the polygon but 20 pixels off the centre grip at (150, 100) in both
    // directions, so the press counts for the object and not for a grip.
    t.click(130, 80);
    ASSERT_EQ(t.doc.Selection.Items.size(), 1);
    EXPECT_EQ(t.doc.Selection.RotateMode, 0);
    t.click(130, 80);
    EXPECT_EQ(t.doc.Selection.RotateMode, 1) << "a second press switches to rotating";
    t.click(130, 80);
    EXPECT_EQ(t.doc.Selection.RotateMode, 0);
    // A press on a grip (the lower left corner) changes neither.
    t.d.VlmImageMouseDown(t.ev(100, 150));
    EXPECT_EQ(t.d.DownGrip, 1);
    EXPECT_TRUE(t.d.Tracking);
    EXPECT_EQ(t.doc.Selection.Items.size(), 1);
    EXPECT_EQ(t.doc.Selection.RotateMode, 0);
    DrawMouseEvent up = t.ev(100, 150);
    up.Buttons = {};
    t.d.VlmImageMouseUp(up);
    EXPECT_FALSE(t.d.Tracking);
    // Shift on the only selected object empties the selection.
    t.click(130, 80, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(t.doc.Selection.Items.isEmpty());
    // The same press with Shift puts the object back, so Shift works both ways.
    t.click(130, 80, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(t.doc.Selection.Items.size(), 1);
    EXPECT_EQ(t.doc.Selection.Items[0].ObjectIndex, o);
    // Pixel (300, 250) lies outside the square and its grips.
    t.click(300, 250);
    EXPECT_TRUE(t.doc.Selection.Items.isEmpty()) << "a press on empty space";
}

TEST(Interaction, SelectAllTakesPolygonsOnly) {
    Editor t;
    t.add(LayerNotes, ObjectLine, {{990, 500}, {995, 505}});
    t.d.SelectAllObjects();
    EXPECT_TRUE(t.doc.Selection.Items.isEmpty());
    // The frame still has its starting value, so an empty selection computes none. Index 0 is the
    // easting, which becomes 1000 once the square is selected.
    EXPECT_EQ(t.doc.Selection.FrameMax[0], 0) << "no frame drawn";
    t.square(LayerParcel, 990, 500, 10);
    t.d.SelectAllObjects();
    ASSERT_EQ(t.doc.Selection.Items.size(), 1);
    EXPECT_EQ(t.doc.Selection.FrameMax[0], 1000);
}

// ---- grips, transforms and the drawn polygon ----

TEST(Interaction, Grips) {
    Editor t;
    // The frame covers pixels 100 to 104 and 146 to 150, so the pointer is within reach of the
    // corner grips as well as the centre.
    t.square(LayerParcel, 990, 500, 0.4); // a frame 4 pixels wide
    t.doc.Selection.Items = {TSelObjectItem{0, -1, 0, true, false, false, 0, 0}};
    // GripAt reads the frame that this call computes from the selected objects; it has to run
    // after the selection is set and before any grip is asked for.
    t.ov.DrawSelectionFrame();
    EXPECT_EQ(t.d.GripAt(102, 148), 9) << "the centre wins on a tiny frame";
    Editor r;
    r.square(LayerParcel, 990, 500, 10); // pixels 100-200, 50-150
    r.doc.Selection.Items = {TSelObjectItem{0, -1, 0, true, false, false, 0, 0}};
    // The reach of a corner depends on the mode. When rotating, a point 10 pixels inside still
    // belongs to it, but one 5 pixels outside does not.
    r.doc.Selection.RotateMode = 1;
    r.ov.DrawSelectionFrame();
    EXPECT_EQ(r.d.GripAt(110, 140), 1) << "10 pixels inside the lower left corner";
    EXPECT_EQ(r.d.GripAt(95, 155), 0) << "5 pixels outside";
    r.doc.Selection.RotateMode = 0;
    EXPECT_EQ(r.d.GripAt(103, 147), 1);
    // (200, 50) is the upper right corner, grip 5, opposite grip 1 at (100, 150).
    EXPECT_EQ(r.d.GripAt(200, 50), 5);
}

TEST(Interaction, GripTransforms) {
    Editor t;
    t.square(LayerParcel, 990, 500, 10);
    t.doc.Selection.Items = {TSelObjectItem{0, -1, 0, true, false, false, 0, 0}};
    t.ov.DrawSelectionFrame();
    // Grip 9 with Rotate moves by the pointer's displacement.
    QPointF p = t.d.TransformByGrip(160, 90, 150, 100, 9, true, false, false, 505, 995);
    EXPECT_DOUBLE_EQ(p.x(), 996);
    EXPECT_DOUBLE_EQ(p.y(), 506);
    // Grip 5 (upper right) stretches from the lower left corner.
    p = t.d.TransformByGrip(210, 40, 200, 50, 5, false, false, false, 505, 995);
    EXPECT_DOUBLE_EQ(p.x(), 995.5);
    EXPECT_DOUBLE_EQ(p.y(), 505.5);
    // A frame without height keeps the northings.
    t.doc.Selection.FrameMax[1] = t.doc.Selection.FrameMin[1];
    p = t.d.TransformByGrip(210, 40, 200, 50, 5, false, false, false, 505, 995);
    EXPECT_DOUBLE_EQ(p.y(), 505);
    EXPECT_TRUE(std::isfinite(p.x()));
}

TEST(Interaction, DrawnPolygonMeasures) {
    Editor t;
    t.d.PickedPoints = {TCorner{0, 0, 0, 0, 0}, TCorner{0, 10, 0, 0, 0}};
    // Two entered points with the cursor as a third still measure nothing: the figure needs three
    // entered points.
    t.d.CalcDrawnPolygon(true, 10, 10);
    EXPECT_EQ(t.d.DrawnArea, 0);
    EXPECT_EQ(t.d.DrawnPerimeter, 0);
    t.d.PickedPoints.push_back(TCorner{10, 10, 0, 0, 0});
    // The cursor is left out, and the three points make a triangle of 10 x 10 / 2.
    t.d.CalcDrawnPolygon(false, 0, 0);
    EXPECT_DOUBLE_EQ(t.d.DrawnArea, 50);
    // The cursor joins as a fourth corner at northing 10, easting 0, which completes the 10 m
    // square with an area of 100 and a perimeter of 40.
    t.d.CalcDrawnPolygon(true, 10, 0);
    EXPECT_DOUBLE_EQ(t.d.DrawnArea, 100);
    EXPECT_DOUBLE_EQ(t.d.DrawnPerimeter, 40);
}

// ---- zoom, pan and scale commands ----

TEST(Interaction, ZoomBoxAndClicks) {
    Editor t;
    // Too small for a zoom box, yet not a click either, so nothing zooms and nothing is composed.
    t.drag(100, 100, 104, 102);
    EXPECT_EQ(StartData().CurrentScale, "1000") << "4 across and 2 down: nothing";
    EXPECT_EQ(t.services.count("ComposePicture"), 0);
    t.click(200, 150);
    EXPECT_EQ(StartData().CurrentScale, "800") << "a click zooms in";
    t.click(200, 150, Qt::RightButton);
    EXPECT_EQ(StartData().CurrentScale, "1000");
    // The wanted denominator is 667 (the box's width over the picture's
    // height); 1:800 shows the box.
    t.drag(100, 100, 300, 200);
    EXPECT_EQ(StartData().CurrentScale, "800");
    EXPECT_DOUBLE_EQ(t.doc.CentreE, 1000);
    // A box wanting more than 1:300000 starts at index 28 and stays there.
    StartData().CurrentScale = QStringLiteral("1000000");
    t.doc.SetScaleIndex(29, 0);
    // 390 pixels over a height of 300 at 1:1000000 would want 1:1300000, so the limit applies.
    t.drag(0, 0, 390, 290);
    EXPECT_EQ(StartData().CurrentScale, "500000");
    EXPECT_FALSE(t.d.Tracking);
    EXPECT_EQ(t.d.Cursor, 10);
}

TEST(Interaction, PanDragMovesTheCentre) {
    Editor t;
    t.d.SetTool(DrawingInteraction::TbMove);
    // The picture follows the pointer and the centre goes the other way: 10 pixels right take 1 m
    // off the easting, 10 pixels up take 1 m off the northing.
    t.drag(200, 150, 210, 140);
    EXPECT_DOUBLE_EQ(t.doc.CentreE, 999);
    EXPECT_DOUBLE_EQ(t.doc.CentreN, 499);
    EXPECT_FALSE(t.d.FrameShapesVisible);
}

TEST(Interaction, ScaleSteps) {
    struct Case {
        const char* from;
        bool out;
        const char* to;
    };
    // The ends of the list hold: 5000000 does not grow and 1 does not shrink. A value between two
    // steps goes to the neighbour on the side asked for, 15 to 10, and 0 goes to 10 either way.
    const Case cases[] = {{"5000000", true, "5000000"}, {"10", false, "1"},  {"1", false, "1"},
                          {"15", false, "10"},          {"1", true, "10"},   {"0", true, "10"},
                          {"0", false, "10"},           {"500", true, "800"}};
    for (const Case& c : cases) {
        // A new Editor for each case starts the call count at 0. Its constructor sets the scale to
        // 1000, so the case's value has to be assigned afterwards.
        Editor t;
        StartData().CurrentScale = QString::fromLatin1(c.from);
        if (c.out)
            t.d.ZoomOut();
        else
            t.d.ZoomIn();
        EXPECT_EQ(StartData().CurrentScale, QString::fromLatin1(c.to)) << c.from << (c.out ? " out" : " in");
        // Holds for the ends of the list too: the picture is composed even where the scale stays
        // the same.
        EXPECT_EQ(t.services.count("ComposePicture"), 1);
    }
}

TEST(Interaction, ActivationTrimsTheScale) {
    Editor t;
    StartData().CurrentScale = QStringLiteral("   ");
    QString seen;
    // Records the scale at the moment FormActivate asks for the current rows, which shows that the
    // blanks have been replaced by then.
    t.doc.Current = [&] {
        seen = StartData().CurrentScale;
        return DrawingDocument::CurrentRows{};
    };
    // Activation may fail further on without a database; the value has been recorded before that,
    // so the exception does not matter.
    try {
        t.d.FormActivate();
    } catch (...) {
    }
    EXPECT_EQ(seen, "0");
}

// ---- ruler and drawing ----

TEST(Interaction, RulerLengths) {
    Editor t;
    t.d.SetTool(DrawingInteraction::TbLen);
    t.click(100, 100);
    // 30 pixels across and 40 down are 3 m and 4 m, which makes 5 m.
    t.click(130, 140); // 5 m
    EXPECT_DOUBLE_EQ(t.d.RulerLength, 5);
    // No button is held, so this only previews the next side: 40 pixels down are 4 m to the south,
    // X being the northing. P adds the preview to the finished length, 5 + 4 = 9.
    t.d.VlmImageMouseMove(t.ev(130, 180, Qt::NoButton));
    EXPECT_EQ(t.d.Texts["StatusBar4"], "X= -4,00 Y= 0,00 L= 4,00 P= 9,00");
    // One point remains, and a ruler with one point has no length.
    t.d.RemoveLastPoint();
    EXPECT_DOUBLE_EQ(t.d.RulerLength, 0) << "Del on a two-point ruler";
    EXPECT_EQ(t.d.PickedPoints.size(), 1);
    t.d.ActionCancelObjectExecute();
    EXPECT_TRUE(t.d.PickedPoints.empty());
    EXPECT_FALSE(t.d.DrawingActive);
}

// A ruler started at the origin of the plane measures like any other.
TEST(Interaction, RulerFromTheOrigin) {
    Editor t;
    // With the centre at 0, 0 the middle pixel (200, 150) is the origin itself. A start at zero is
    // thus a real point and must not be read as a start that was never set.
    t.doc.CentreE = 0;
    t.doc.CentreN = 0;
    t.d.SetTool(DrawingInteraction::TbLen);
    t.click(200, 150);
    ASSERT_EQ(t.d.StartN, 0);
    ASSERT_EQ(t.d.StartE, 0);
    t.d.VlmImageMouseMove(t.ev(200, 190, Qt::NoButton));
    EXPECT_TRUE(t.d.Texts["StatusBar4"].startsWith("X= -4,00 Y= 0,00 L= 4,00"))
        << t.d.Texts["StatusBar4"].toStdString();
}

TEST(Interaction, PopupClosingPressAddsNoPoint) {
    Editor t;
    t.d.SetTool(DrawingInteraction::TbDraw);
    QStringList menus;
    // Plays the menu: it notes which one was asked for and, while still inside the call, sends the
    // press that closes it. The mouse handler is therefore entered a second time from its own
    // right click.
    t.d.Popup = [&](const QString& menu, const QPoint&) {
        menus << menu;
        // The press that closes the popup reaches the picture here.
        t.d.VlmImageMouseDown(t.ev(300, 250));
        return QString();
    };
    t.click(100, 100);
    t.click(150, 100);
    EXPECT_TRUE(t.d.N154Enabled);
    t.click(160, 110, Qt::RightButton);
    EXPECT_EQ(menus, QStringList{"PMenuDraw"});
    EXPECT_EQ(t.d.PickedPoints.size(), 2) << "the press closing the popup adds no point";
    // The flag has to be down again once the menu has closed, or later presses would be swallowed
    // like the closing one.
    EXPECT_FALSE(t.d.MenuShown);
    ASSERT_TRUE(t.d.TableImage);
    EXPECT_FALSE(t.d.TableImage->isEmpty()) << "the entered points show in TableImage";
    // Compares pointers: both sides must hold the same image, not two equal ones.
    EXPECT_EQ(t.ov.TableImage, t.d.TableImage) << "the window's saved image keeps them";
}

// ---- layers panel ----

TEST(Interaction, LayerListClicks) {
    Editor t;
    auto& plan = t.host.ListLayers[EditorHost::RowPlan];
    t.doc.Connection = nullptr;
    // A click at x = 130 on another layer's row neither toggles nor activates.
    const EditorHost::LayerRow before = plan;
    t.d.ListLayersClick(EditorHost::RowPlan, 130);
    EXPECT_EQ(plan.ShownImage, before.ShownImage);
    EXPECT_EQ(plan.SelectImage, before.SelectImage);
    EXPECT_EQ(t.host.LVLayer.Caption, "таблица расчётов");
    // At x = 20 the click falls on the caption and makes the row the active layer, with both its
    // caption and its key carried into LVLayer.
    t.d.ListLayersClick(EditorHost::RowPlan, 20);
    EXPECT_EQ(t.host.LVLayer.Caption, "план");
    EXPECT_EQ(t.host.LVLayer.Key, EditorHost::RowPlan);
    // "план" toggled in LVLayer: the list follows, nothing is redrawn.
    t.d.LVLayerClick(140, 5);
    EXPECT_EQ(plan.ShownImage, EditorHost::ImageHidden);
    EXPECT_EQ(t.services.count("ComposePicture"), 0);
    // In LVLayer x = 200 switches editing, as x = 140 switches visibility. The list's row takes it
    // over, again without a redraw.
    t.d.LVLayerClick(200, 5);
    EXPECT_EQ(plan.EditImage, EditorHost::ImageEditable);
    EXPECT_EQ(t.services.count("ComposePicture"), 0);
}

TEST(Interaction, NoteLayersToggleIndependently) {
    Editor t;
    // The situation layer starts shown and the notes hidden. One command turns both round, so each
    // layer flips its own state and none is copied from another.
    t.host.ListLayers[EditorHost::RowSituation].ShownImage = EditorHost::ImageShown;
    t.doc.Connection = nullptr;
    // Only the switches are checked; an exception from the work that follows without a connection
    // is ignored.
    try {
        t.d.ActionViewNote();
    } catch (...) {
    }
    EXPECT_EQ(t.host.ListLayers[EditorHost::RowNotes].ShownImage, EditorHost::ImageShown);
    EXPECT_EQ(t.host.ListLayers[EditorHost::RowSituation].ShownImage, EditorHost::ImageHidden);
    EXPECT_EQ(t.host.ListLayers[EditorHost::RowDrawing].ShownImage, EditorHost::ImageShown);
    EXPECT_TRUE(t.d.N119);
}

TEST(Interaction, PointerOverTheLayerList) {
    Editor t;
    t.d.LVLayerRect = QRect(10, 10, 200, 17);
    t.d.ListLayersRect = QRect(10, 28, 200, 220);
    t.d.MapLayersPanelRect = QRect(6, 26, 210, 230);
    // One pixel past the rectangle by Qt's own count, which ends at (209, 26), but the far edges
    // are meant to belong to it. The panel below also covers this point, yet it is not visible at
    // this stage.
    EXPECT_TRUE(t.d.PointOverLayerList(QPoint(210, 27)));
    EXPECT_FALSE(t.d.PointOverLayerList(QPoint(50, 100))) << "the hidden list does not count";
    t.d.MapLayersPanelVisible = true;
    EXPECT_TRUE(t.d.PointOverLayerList(QPoint(50, 100)));
}

TEST(Interaction, CancelledProjectListLeavesTheTraverseHiddenButRecalculates) {
    Editor t;
    int recalculated = 0;
    t.doc.Current = [&] {
        ++recalculated;
        return DrawingDocument::CurrentRows{};
    };
    QStringList hints;
    DrawingLinks::ListProject = [&](const QString& hint) {
        hints << hint;
        // False means that the project list was cancelled.
        return false;
    };
    try {
        t.d.ListLayersDblClick(EditorHost::RowTraverse, 20);
    } catch (...) {
        // No database behind the recalculation here.
    }
    // The hook is shared by the whole program and the lambda holds references to locals of this
    // test, so it must not outlive it.
    DrawingLinks::ListProject = nullptr;
    EXPECT_EQ(hints, QStringList{"New"});
    EXPECT_EQ(t.host.ListLayers[EditorHost::RowTraverse].ShownImage, EditorHost::ImageHidden);
    EXPECT_GT(recalculated, 0);
    t.d.ListLayersDblClick(EditorHost::RowTraverse, 140);
    EXPECT_EQ(hints.size(), 1) << "a double click right of the caption does nothing";
}

// ---- rubber figures ----

// Measurement texts turn along their segment and stay upright.
TEST(Interaction, MeasurementTextTurn) {
    // Reversing a level segment or a 45 degree one leaves the text as it was, while a vertical one
    // reads 90 or 270 by its direction. The angles 315 and -45 are the same turn, but the
    // comparison does not reduce full circles, so the table gives the exact value returned.
    const struct {
        QPoint a, b;
        double turn;
    } cases[] = {
        {{0, 0}, {10, 0}, 0},   {{10, 0}, {0, 0}, 0},   {{0, 0}, {0, 10}, 90},   {{0, 10}, {0, 0}, 270},
        {{0, 0}, {10, 10}, 45}, {{10, 10}, {0, 0}, 45}, {{0, 10}, {10, 0}, 315}, {{10, 0}, {0, 10}, -45},
    };
    for (const auto& k : cases)
        EXPECT_NEAR(RubberFigures::TextTurn(k.a, k.b), k.turn, 1e-9)
            << k.a.x() << "," << k.a.y() << " -> " << k.b.x() << "," << k.b.y();
}

// A dragged vertex shows its sides with the lengths from its neighbours to
// the cursor; with Alt the side from the vertex itself and the next one.
TEST(Interaction, VertexDragShowsTheSideLengths) {
    Editor t;
    t.activate("участок");
    // (990, 500) .. (995, 505): pixels (100, 150), (150, 150), (150, 100), (100, 100).
    const int o = t.square(LayerParcel, 990, 500, 5);
    t.d.SetTool(DrawingInteraction::TbEdit);
    const auto texts = [&](Qt::KeyboardModifiers m) {
        // The edited object is set directly, in place of the first click that would pick it, so
        // the press at once takes hold of the vertex (995, 500).
        t.d.EditHit = TSelObjectItem();
        t.d.EditHit.ObjectIndex = o;
        t.d.EditHit.OnObject = true;
        t.d.VlmImageMouseDown(t.ev(150, 150, Qt::LeftButton, m));
        EXPECT_TRUE(t.d.Tracking);
        // The cursor's world point is (996, 498).
        t.d.VlmImageMouseMove(t.ev(160, 170, Qt::LeftButton, m));
        QStringList out;
        int rectangles = 0;
        // The figures shown during a drag are read from the transient picture, not from the
        // composed one.
        for (const PictureRecord& r : t.ov.Transient->records()) {
            if (r.kind == PictureRecord::Text)
                out << r.text;
            rectangles += r.kind == PictureRecord::Rectangle;
        }
        EXPECT_EQ(rectangles, 1);
        // No release is sent, so the drag is ended by hand and the second call starts from a clean
        // state.
        t.d.Tracking = false;
        return out;
    };
    // From (990, 500) to the cursor at (996, 498) it is the root of 36 + 4, or 6.32, and from
    // (995, 505) the root of 1 + 49, or 7.07. With Alt the first side starts at the vertex (995,
    // 500): the root of 1 + 4, or 2.24.
    EXPECT_EQ(texts({}), (QStringList{QStringLiteral("6,32"), QStringLiteral("7,07")}));
    EXPECT_EQ(texts(Qt::AltModifier), (QStringList{QStringLiteral("2,24"), QStringLiteral("7,07")}));
}

// Dragged adjacency letters and north handles show their direction stroke
// from their centre, 40 pixels in the drawing's orange.
TEST(Interaction, LabelDragStrokes) {
    Editor t;
    TLabelRecord letter = label(5, LabelKind::AdjacencyLetter, 0, 0, 10, 10);
    // The angle decides where the stroke points: a quarter turn leads right, from (30, 20) to (70,
    // 20), and the 0 of the north handle leads down, from (100, 50) to (100, 90).
    letter.Value(8) = std::numbers::pi / 2;
    letter.Value(11) = 300; // page units: pixel (30, 20) with 10 units a pixel
    letter.Value(12) = -200;
    TLabelRecord north = label(6, LabelKind::NorthHandle, 0, 0, 10, 10);
    north.Value(8) = 0;
    // The two kinds keep their centre in different units: the letter in page units with the
    // vertical axis up, the handle in metres, here 10 and 5 times 10 pixels.
    north.Value(11) = 10; // metres: pixel (100, 50)
    north.Value(12) = 5;
    t.pc.Labels = {letter, north};
    t.d.SetTool(DrawingInteraction::TbLabel);
    // Selection and drag state are set by hand so that both labels are dragged at once; the third
    // field is the index in Labels.
    t.d.SelectedLabels.Items = {TSelLabelItem{5, letter.Kind, 0, {}}, TSelLabelItem{6, north.Kind, 1, {}}};
    t.d.LabelDragging = true;
    t.d.StartE = 1000;
    t.d.StartN = 500;
    t.d.StartSet = true;
    t.d.DownX = t.d.DownY = 200;
    // Without a turn of the cursor about the centres.
    t.d.VlmImageMouseMove(t.ev(200, 200));
    QList<QPolygon> strokes;
    // The colour sorts the direction strokes out from other polylines that the drag may draw.
    for (const PictureRecord& r : t.ov.Transient->records())
        if (r.kind == PictureRecord::Polyline && r.pen.color == Gdi::colorFromRef(33023))
            strokes << r.points;
    ASSERT_EQ(strokes.size(), 2);
    EXPECT_EQ(strokes[0], (QPolygon{QPoint(30, 20), QPoint(70, 20)}));
    EXPECT_EQ(strokes[1], (QPolygon{QPoint(100, 50), QPoint(100, 90)}));
}
