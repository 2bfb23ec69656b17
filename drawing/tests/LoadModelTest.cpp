// Loading the drawing model from the parcel's tables, the calculation table
// and the geodetic project.
#include "DrawingFixture.h"

using namespace VlmTypes;

// Both rings are stored one after the other under a single contour, with nothing between them but
// the repeated key. Each becomes an object of its own, sharing the parcel's name and key and the
// contour's key and offsets.
VLM_BOTH_BACKENDS(LoadModel, ARepeatedFirstPointSplitsRings, DrawDb& t) {
    const int parcel = t.addParcel(QStringLiteral("вул. Лісова, 3"));
    const int contour = t.addContour(parcel, 1, 5399000, 1299000);
    // Two rings in one contour: the first point comes back with its own key.
    std::vector<DrawPoint> pts = SquareRing(5400000, 1300000, 10);
    const std::vector<DrawPoint> inner = SquareRing(5400002, 1300002, 6, true, 5);
    pts.insert(pts.end(), inner.begin(), inner.end());
    t.addBoundary(contour, pts);
    t.doc->LoadModel(true);

    ASSERT_EQ(t.countOf(LayerParcel), 2);
    const TArrPoly& a = *t.find(LayerParcel, 0);
    const TArrPoly& b = *t.find(LayerParcel, 1);
    // Four corners and the repeated first point, which stays in the ring.
    EXPECT_EQ(a.Points.size(), 5);
    EXPECT_EQ(b.Points.size(), 5);
    for (const TArrPoly* o : {&a, &b}) {
        EXPECT_EQ(o->Name, QStringLiteral("вул. Лісова, 3"));
        EXPECT_EQ(o->ID, parcel);
        EXPECT_EQ(o->ID_Polygon, contour);
        EXPECT_EQ(o->ObjectKind, ObjectPolygon);
        EXPECT_EQ(o->Ox, 5399000);
        EXPECT_EQ(o->Oy, 1299000);
    }
    EXPECT_DOUBLE_EQ(a.Area, 100);
    EXPECT_DOUBLE_EQ(b.Area, 36);
    // Index 0 of an extent is Y, the easting, and index 1 is X, the northing. So Min[1] is 5400000
    // - 5399000 = 1000, and Max[0] of the inner ring is 1300002 + 6 - 1299000 = 1008.
    EXPECT_DOUBLE_EQ(a.Min[1], 1000) << "extent relative to the contour's offsets";
    EXPECT_DOUBLE_EQ(b.Max[0], 1008);
    EXPECT_EQ(t.doc->OwnObjectCount, 2);

    // A single point is its own first point: it never closes a ring.
    const int lone = t.addContour(parcel, 2);
    t.addBoundary(lone, {{1, 100, 200}});
    t.doc->ClearModel();
    t.doc->LoadModel(true);
    // The two rings from before and the lone point, which is kept as an object although it never
    // closes.
    ASSERT_EQ(t.countOf(LayerParcel), 3);
    EXPECT_EQ(t.find(LayerParcel, 2)->Points.size(), 1);
}

// A contour without points yields no object, neither alone nor beside a drawn one. The second load
// therefore finds one ring and not two, and it must belong to the second contour.
VLM_BOTH_BACKENDS(LoadModel, RingsNeedPointsOrSeveralContours, DrawDb& t) {
    const int parcel = t.addParcel();
    const int empty = t.addContour(parcel, 1); // the current contour, without points
    t.doc->LoadModel(true);
    EXPECT_EQ(t.countOf(LayerParcel), 0);

    const int second = t.addContour(parcel, 2);
    t.addBoundary(second, SquareRing(100, 200, 10));
    t.doc->LoadModel(true);
    ASSERT_EQ(t.countOf(LayerParcel), 1);
    EXPECT_EQ(t.find(LayerParcel)->ID_Polygon, second);
    EXPECT_NE(second, empty);

    // Without reload no ring at all, the other layers as ever.
    t.soil(parcel, QStringLiteral("агрогруппа"), SquareRing(100, 200, 5));
    // The flag governs the parcel rings only. The ring from the previous load is gone too, so each
    // load replaces the model and does not add to it.
    t.doc->LoadModel(false);
    EXPECT_EQ(t.countOf(LayerParcel), 0);
    EXPECT_EQ(t.countOf(LayerSoil), 1);
}

VLM_BOTH_BACKENDS(LoadModel, LayersNotesAndTheirKinds, DrawDb& t) {
    const int parcel = t.addParcel();
    t.addContour(parcel);
    const int soil = t.soil(parcel, QStringLiteral("II"), SquareRing(100, 200, 5));
    const int plan = t.plan(parcel, QStringLiteral("будинок"), SquareRing(101, 201, 2));
    t.servitude({.ID_Object = parcel, .Note = QStringLiteral("прохід")});
    // The stored layer number picks the layer and the stored type picks the object kind,
    // independently of each other. Layers 1 and 7 both land on the parcel layer, and types 9 and 0
    // both give text.
    const struct {
        int layer, type;
        int layerKind, objectKind;
    } notes[] = {
        {0, 3, LayerNotes, ObjectLine},       {1, 4, LayerParcel, ObjectPolygon},
        {2, 2, LayerSituation, ObjectPoints}, {3, 9, LayerDrawing, ObjectText},
        {4, 0, LayerCatalogue, ObjectText},   {7, 1, LayerParcel, ObjectSymbols},
    };
    for (const auto& n : notes)
        t.note(parcel, n.layer, n.type, QStringLiteral("знак %1").arg(n.layer),
               {{1, 100, 200, 1.5}, {2, 110, 210, 2.5}}, 150, 250);
    t.doc->LoadModel(true);

    const TArrPoly& s = *t.find(LayerSoil);
    EXPECT_EQ(s.ID, soil);
    EXPECT_EQ(s.Name, QStringLiteral("II"));
    EXPECT_EQ(s.Points[1].Name, QStringLiteral("2")) << "a soil-group vertex is named by its number";
    EXPECT_DOUBLE_EQ(s.Area, 25);
    EXPECT_EQ(t.find(LayerPlan)->ID, plan);
    EXPECT_EQ(t.find(LayerServitude)->Name, QStringLiteral("прохід"));
    EXPECT_EQ(t.countOf(LayerLease), 0);

    // Counts the notes already met on each layer, so that the second note on the parcel layer is
    // looked up as object 1. The contour above has no points, so no ring takes a place in that
    // numbering.
    int seen[13] = {};
    for (const auto& n : notes) {
        const TArrPoly* o = t.find(n.layerKind, seen[n.layerKind]++);
        ASSERT_NE(o, nullptr) << n.layer;
        EXPECT_EQ(o->ObjectKind, n.objectKind) << n.layer;
        // Only type 0 gets the anchor point, from the 150 and 250 passed as X and Y, which makes 1
        // + 2 = 3 points. Type 9 is text as well but keeps its two points and their heights.
        if (n.type == 0) {
            // The text's anchor point comes first, then the note's points.
            ASSERT_EQ(o->Points.size(), 3);
            EXPECT_EQ(o->Points[0].Name, o->Name);
            EXPECT_EQ(o->Points[0].Y, 250);
            EXPECT_EQ(o->Points[0].X, 150);
            EXPECT_EQ(o->Points[1].H, 0) << "text points carry no height";
        } else {
            ASSERT_EQ(o->Points.size(), 2) << n.layer;
            EXPECT_EQ(o->Points[0].H, 1.5) << "type " << n.type << " keeps its heights";
        }
    }
}

// Rows of the host's grid become objects, one for each unbroken run of filled rows. The points
// come from the grid and not from tables, so one backend is enough.
TEST(DrawingLoadModel, CalculationTableRuns) {
    auto t = DrawDb::open(DbKind::SQLite);
    // Columns 6, 7 and 8 hold X, Y and height. The height is typed with a decimal comma and must
    // still read as 1.5.
    auto fill = [&](int row, double x, double y) {
        t->host.StringGrid1[size_t(row)][6] = QString::number(x);
        t->host.StringGrid1[size_t(row)][7] = QString::number(y);
        t->host.StringGrid1[size_t(row)][8] = QStringLiteral("1,5");
    };
    // The header rows are given valid numbers on purpose: if they were read, the first run would
    // have five points and not three.
    fill(0, 1, 1); // rows 0 and 1 are headers
    fill(1, 1, 1);
    fill(2, 100, 200);
    fill(3, 110, 200);
    fill(4, 110, 210);
    // The empty row 5 ends the first run, so this row starts a second one, of a single point.
    fill(6, 50, 60);
    fill(12, 70, 80); // after five empty rows: never read
    t->doc->LoadModel(true);
    ASSERT_EQ(t->countOf(LayerCalcTable), 2);
    const TArrPoly& a = *t->find(LayerCalcTable, 0);
    ASSERT_EQ(a.Points.size(), 3);
    // The point's key is its grid row, while its name counts from 1 within the run.
    EXPECT_EQ(a.Points[0].ID, 2);
    EXPECT_EQ(a.Points[0].Name, QStringLiteral("1"));
    EXPECT_EQ(a.Points[0].X, 100);
    EXPECT_EQ(a.Points[0].Y, 200);
    EXPECT_EQ(a.Points[0].H, 1.5);
    EXPECT_EQ(a.ID, 0);
    // Two sides of 10. The run stays open, so the way back from the last point to the first is not
    // counted.
    EXPECT_DOUBLE_EQ(a.Perimeter, 20);
    EXPECT_EQ(t->find(LayerCalcTable, 1)->Points.size(), 1);
}

VLM_BOTH_BACKENDS(LoadModel, TraversePointsOfTheCurrentProject, DrawDb& t) {
    t.addParcel();
    const int project = t.traverse({.Name = QStringLiteral("хід 1")});
    const struct {
        const char* table;
        const char* name;
        const char* link;
    } tables[] = {{"Geostation", "NPoint", "ID_Geodetic"},
                  {"Geoproject", "NPoint", "ID_Geodetic"},
                  {"Geopoint", "NChildPoint", "ID_Geoproject"}};
    // Each table gets a row at (0, 0) and a real one, both tied to the same project. The tables
    // differ in the column that names the point and in the one that links it, and each gives one
    // object, in the order listed.
    for (const auto& tb : tables) {
        const QString key = QStringLiteral("ID_") + QString::fromLatin1(tb.table);
        t.insert(QString::fromLatin1(tb.table), {tb.link, "SortNumber", tb.name, "X", "Y", "Z"},
                 {project, 1, QStringLiteral("A"), 0, 0, 0}, key);
        t.insert(QString::fromLatin1(tb.table), {tb.link, "SortNumber", tb.name, "X", "Y", "Z"},
                 {project, 2, QStringLiteral("B"), 5000, 3000, 12}, key);
    }
    // The points load for the current project while its row in the layer list is marked as shown.
    // Both are set before loading, because the model is filled at that moment; hiding the row
    // takes effect with the next load.
    t.rows.ID_Geodetic = project;
    t.host.ListLayers[EditorHost::RowTraverse].ShownImage = EditorHost::ImageShown;
    t.doc->LoadModel(true);
    ASSERT_EQ(t.countOf(LayerTraverse), 3);
    const char* names[] = {"Исходные пункты", "Теодолитный ход", "Пикеты"};
    const int styles[] = {0, 1, 6};
    for (int i = 0; i < 3; ++i) {
        const TArrPoly& o = *t.find(LayerTraverse, i);
        EXPECT_EQ(o.Name, QString::fromUtf8(names[i]));
        EXPECT_EQ(o.PointStyle, styles[i]);
        EXPECT_EQ(o.ID, project);
        ASSERT_EQ(o.Points.size(), 1) << "the row at (0, 0) is left out";
        EXPECT_EQ(o.Points[0].Name, QStringLiteral("B"));
        EXPECT_EQ(o.Points[0].Number, 2) << "numbered by its record number";
        EXPECT_EQ(o.Points[0].H, 12);
    }
    t.host.ListLayers[EditorHost::RowTraverse].ShownImage = EditorHost::ImageHidden;
    t.doc->LoadModel(true);
    EXPECT_EQ(t.countOf(LayerTraverse), 0);
}

VLM_BOTH_BACKENDS(LoadModel, ModelExtent, DrawDb& t) {
    const int parcel = t.addParcel();
    t.soil(parcel, QStringLiteral("a"), SquareRing(100, 0, 10)); // lies on easting 0
    t.plan(parcel, QStringLiteral("b"), SquareRing(120, 30, 5));
    t.doc->LoadModel(true);
    // The soil square covers X 100 to 110 and Y 0 to 10, the plan square X 120 to 125 and Y 30 to
    // 35. A zero bound must count as a real coordinate and not as one still unset, or Min[0] would
    // come out as 30.
    EXPECT_EQ(t.doc->Model.Min[0], 0) << "an object on easting 0 bounds the model like any other";
    EXPECT_EQ(t.doc->Model.Min[1], 100);
    EXPECT_EQ(t.doc->Model.Max[0], 35);
    EXPECT_EQ(t.doc->Model.Max[1], 125);

    // With all parcels shown the shapes of every parcel seed it.
    t.insert(QStringLiteral("ObjShp"), {"ID_Object", "ObjXmin", "ObjYmin", "ObjXmax", "ObjYmax"},
             {parcel + 1, 5, 50, 500, 90}, QString());
    // The stored shape belongs to another parcel and counts only once all are shown. It widens the
    // extent without replacing it: Min[1] drops to 50 and Max[0] grows to 500, while Min[0] stays
    // 0 against its 5 and Max[1] stays 125 against its 90.
    t.host.NViewAll = true;
    t.doc->LoadModel(true);
    EXPECT_EQ(t.doc->Model.Min[0], 0);
    EXPECT_EQ(t.doc->Model.Min[1], 50);
    EXPECT_EQ(t.doc->Model.Max[0], 500);
    EXPECT_EQ(t.doc->Model.Max[1], 125);
    // Halfway between 0 and 500, so the centre follows the widened extent.
    EXPECT_EQ(t.doc->Model.Center[0], 250);
}
