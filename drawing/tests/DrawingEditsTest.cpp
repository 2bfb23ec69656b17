// Vertex edits and edits of selected objects on the parcel's tables and the
// calculation table.
#include "DrawingFixture.h"
#include "RecordingEditorServices.h"
#include "testsupport/ScriptedPrompt.h"

using namespace VlmTypes;

namespace {
// The tables of one layer kind as the tests read them.
struct LayerCase {
    const char* caption;
    int kind;
    const char* record;
    // The same column name serves in both tables: it is the key of the record and the reference to
    // it in the points.
    const char* key;
    const char* points;
    // Not the same in every table: NotePoint, ServPoint and LimPoint have names of their own for
    // it, so statements must take it from here.
    const char* pointKey;
    bool recalculated; // the layer's recalculation writes the parent's Area
};

// Tests also pick entries by position, kLayers[0] for the parcel and kLayers[2] for the plan, so a
// new entry belongs at the end.
const LayerCase kLayers[] = {
    {"участок", LayerParcel, "Polygon", "ID_Polygon", "Point", "ID_Point", true},
    {"агрогруппы", LayerSoil, "Ground", "ID_Ground", "GroundPoint", "ID_Point", true},
    {"план", LayerPlan, "Land", "ID_Land", "LandPoint", "ID_Point", true},
    {"ситуация", LayerSituation, "Note", "ID_Note", "NotePoint", "ID_NotePoint", false},
    {"сервитуты", LayerServitude, "Servitut", "ID_Servitut", "ServPoint", "ID_ServPoint", true},
    {"ограничения", LayerRestriction, "Limination", "ID_Limination", "LimPoint", "ID_LimPoint", true},
};

// Makes the layer the active one, open for editing and with right 22.
void activate(DrawDb& t, const char* caption, int image = EditorHost::ImageEditable) {
    t.host.LVLayer.Caption = QString::fromUtf8(caption);
    t.host.LVLayer.EditImage = image;
    t.doc->CanEditPoints = [] { return true; };
}

// One closed square object of the case's layer; returns its parent key.
int addObject(DrawDb& t, const LayerCase& c, int parcel, const std::vector<DrawPoint>& points) {
    const QString record = QString::fromLatin1(c.record);
    int id = 0;
    switch (c.kind) {
    case LayerParcel:
        id = t.addContour(parcel);
        t.addBoundary(id, points);
        return id;
    case LayerSoil:
        return t.soil(parcel, QStringLiteral("II"), points);
    case LayerPlan:
        return t.plan(parcel, QStringLiteral("будинок"), points);
    case LayerSituation:
        return t.note(parcel, 2, ObjectLine, QStringLiteral("лінія"), points);
    default:
        id = t.insert(record, {"ID_Object", "Note"}, {parcel, QStringLiteral("смуга")},
                      QString::fromLatin1(c.key));
        t.points({QString::fromLatin1(c.points), QString::fromLatin1(c.key), QString::fromLatin1(c.pointKey)},
                 id, points);
        return id;
    }
}

// n counts the objects of this kind from 0; -1 means there is none. The index holds until the
// model is next loaded, so the tests ask for it again after an edit that reloads.
int indexOf(DrawDb& t, int layerKind, int n = 0) {
    const TArrPoly* o = t.find(layerKind, n);
    return o ? int(o - t.doc->Model.Items.data()) : -1;
}

// Fills in the table and column names, which cannot be bound as parameters; values stay as ? for
// the caller. For the plan, "Select X From @points Where @key = ?" becomes "Select X From
// LandPoint Where ID_Land = ?".
QString sql(const LayerCase& c, const char* text) {
    QString s = QString::fromLatin1(text);
    s.replace(QLatin1String("@record"), QLatin1String(c.record));
    s.replace(QLatin1String("@pointKey"), QLatin1String(c.pointKey));
    s.replace(QLatin1String("@points"), QLatin1String(c.points));
    s.replace(QLatin1String("@key"), QLatin1String(c.key));
    return s;
}

// SortNumber, Number pairs of the parent's points in order.
QList<std::pair<double, double>> numbers(DrawDb& t, const LayerCase& c, int parent) {
    QList<std::pair<double, double>> r;
    QSqlQuery q = TestDb::runOn(
        t.conn, sql(c, "Select SortNumber, Number From @points Where @key = ? Order By SortNumber"),
        {parent});
    while (q.next())
        r.append({q.value(0).toDouble(), q.value(1).toDouble()});
    return r;
}

} // namespace

// The caption must match exactly, including its case: "План" is not "план" and gives 3, the kind
// of the calculation table, just as an unknown or an empty caption does.
TEST(DrawingEdits, ActiveLayerKindByCaption) {
    EditorHost host;
    DrawingDocument doc(host);
    const std::pair<const char*, int> cases[] = {
        {"участок", 0},     {"агрогруппы", 1},
        {"план", 2},        {"таблица расчётов", 3},
        {"обозначения", 4}, {"ситуация", 5},
        {"чертёж", 6},      {"каталог координат", 7},
        {"сервитуты", 9},   {"ограничения", 10},
        {"аренда", 11},     {"План", 3},
        {"карта", 3},       {"", 3},
    };
    for (const auto& [caption, kind] : cases) {
        host.LVLayer.Caption = QString::fromUtf8(caption);
        EXPECT_EQ(doc.GetActiveLayerKind(), kind) << caption;
    }
}

// Runs insert, move and delete over the six layers with tables of their own. The edit calls take Y
// before X, so 1234.5, 5432.12345 is stored as X = 5432.12345. Insert stores the coordinates in
// full, while move rounds them.
VLM_BOTH_BACKENDS(DrawingEdits, VertexEditsOnEveryLayer, DrawDb& t) {
    const int parcel = t.addParcel();
    for (const LayerCase& c : kLayers) {
        SCOPED_TRACE(c.caption);
        // Order numbers 1 to 5, point numbers 1, 2, 3, 4, 1.
        const int parent = addObject(t, c, parcel, SquareRing(5430, 1230, 10));
        activate(t, c.caption);
        // Empties the history left by the previous layer, so that the step counts below start from
        // nothing each time round.
        t.doc->FormClose();
        t.doc->LoadModel(true);
        int obj = indexOf(t, c.kind);
        ASSERT_GE(obj, 0);

        // Between 3 and 4: halfway; before the first: half of it.
        t.doc->InsertVertex(obj, 2, 1234.5, 5432.12345, 7, true, false);
        obj = indexOf(t, c.kind);
        t.doc->InsertVertex(obj, 0, 1232, 5432, 0, false, true);
        // Number is halved in the same way as SortNumber. The closing row keeps Number 1 and so
        // still refers to the first numbered point, although 0.5 now stands before it.
        EXPECT_EQ(numbers(t, c, parent),
                  (QList<std::pair<double, double>>{
                      {0.5, 0.5}, {1, 1}, {2, 2}, {3, 3}, {3.5, 3.5}, {4, 4}, {5, 1}}));
        EXPECT_DOUBLE_EQ(
            t.value(sql(c, "Select X From @points Where @key = ? And SortNumber = 3.5"), {parent}).toDouble(),
            5432.12345);
        // The insert was given height 7, yet Z stays Null: a height passed to an insert into these
        // tables is not stored.
        EXPECT_TRUE(
            t.value(sql(c, "Select Z From @points Where @key = ? And SortNumber = 3.5"), {parent}).isNull());
        const QVariant area = t.value(sql(c, "Select Area From @record Where @key = ?"), {parent});
        if (c.recalculated) {
            EXPECT_GT(area.toDouble(), 0);
        }
        // The recomposed insert is one step; the other left it to the caller.
        EXPECT_EQ(t.doc->History.Steps.size(), 1);

        // Moves round to the coordinate decimals; height 0 keeps Z.
        t.doc->LoadModel(true);
        obj = indexOf(t, c.kind);
        // With 0.5 now in front, index 2 is the vertex with order number 2. The key is kept
        // because it still finds the row after the model changes.
        const int key = t.doc->Model.Items[obj].Points[2].ID;
        // Written past the model, so that the check below reads the Z of the table: height 0 in a
        // move means that no height was given, not that the height is zero.
        t.exec(sql(c, "Update @points Set Z = 1 Where @pointKey = ?"), {key});
        t.doc->MoveVertex(obj, 2, 1234.5, 5432.12345, 0, true);
        const QVariantList row = t.row(sql(c, "Select X, Y, Z From @points Where @pointKey = ?"), {key});
        EXPECT_DOUBLE_EQ(row[0].toDouble(), 5432.123);
        EXPECT_DOUBLE_EQ(row[1].toDouble(), 1234.5);
        EXPECT_DOUBLE_EQ(row[2].toDouble(), 1);
        EXPECT_DOUBLE_EQ(t.doc->Model.Items[obj].Points[2].X, 5432.12345); // the model as given
        t.doc->MoveVertex(obj, 2, 1234.5, 5432.12345, 2.5, false);
        EXPECT_DOUBLE_EQ(t.value(sql(c, "Select Z From @points Where @pointKey = ?"), {key}).toDouble(), 2.5);
        // The insert and the first move make two steps. The second move passed false for composing
        // and adds none.
        EXPECT_EQ(t.doc->History.Steps.size(), 2);

        // Delete: the row goes, the model is reloaded, the stored area stays.
        const QVariant areaBefore = t.value(sql(c, "Select Area From @record Where @key = ?"), {parent});
        t.doc->DeleteVertex(obj, 2);
        EXPECT_EQ(t.count(QString::fromLatin1(c.points), sql(c, "@pointKey = ?"), {key}), 0);
        EXPECT_EQ(t.value(sql(c, "Select Area From @record Where @key = ?"), {parent}), areaBefore);
        // Five points, plus two inserted, less this one. The index is looked up again because the
        // delete has reloaded the model.
        EXPECT_EQ(t.doc->Model.Items[indexOf(t, c.kind)].Points.size(), 6);
        EXPECT_EQ(t.doc->History.Steps.size(), 3);
    }
}

// After the last vertex there is no next number to meet halfway, so the new one is the last plus
// one: 12 gives 13, for SortNumber as well as Number.
VLM_BOTH_BACKENDS(DrawingEdits, InsertAfterTheLastVertexNumbersOn, DrawDb& t) {
    const int parcel = t.addParcel();
    const int plan = t.plan(parcel, QStringLiteral("тин"), {{10, 0, 0}, {11, 10, 0}, {12, 10, 10}});
    // Sets the order numbers to 10, 11 and 12 too, so the expected 13 cannot come from counting
    // the rows.
    t.exec(QStringLiteral("Update LandPoint Set SortNumber = Number"));
    activate(t, "план");
    t.doc->LoadModel(true);
    t.doc->InsertVertex(indexOf(t, LayerPlan), 2, 20, 20, 0, true, false);
    EXPECT_EQ(numbers(t, kLayers[2], plan),
              (QList<std::pair<double, double>>{{10, 10}, {11, 11}, {12, 12}, {13, 13}}));
}

// Three reasons to refuse, each tried with all three vertex edits: the object belongs to another
// layer, the layer is locked, the right is missing. Only the last one tells the user.
VLM_BOTH_BACKENDS(DrawingEdits, RefusedVertexEditsChangeNothing, DrawDb& t) {
    const int parcel = t.addParcel();
    const int plan = t.plan(parcel, QStringLiteral("сад"), SquareRing(10, 10, 5));
    t.soil(parcel, QStringLiteral("I"), SquareRing(20, 20, 5));
    activate(t, "план");
    t.doc->LoadModel(true);
    t.doc->ComposeParcelPicture();
    const QStringList before =
        t.snapshot(QStringLiteral("LandPoint")) + t.snapshot(QStringLiteral("GroundPoint"));
    const int steps = int(t.doc->History.Steps.size());
    // Compares both point tables and the number of undo steps with the state at the start. It is
    // called after each group of edits, so a failure points to the group that caused it.
    auto unchanged = [&] {
        EXPECT_EQ(t.snapshot(QStringLiteral("LandPoint")) + t.snapshot(QStringLiteral("GroundPoint")),
                  before);
        EXPECT_EQ(int(t.doc->History.Steps.size()), steps);
    };

    // Another layer's object, whatever its index.
    const int soil = indexOf(t, LayerSoil);
    t.doc->InsertVertex(soil, 0, 1, 1, 0, true, false);
    t.doc->MoveVertex(soil, 0, 1, 1, 0, true);
    t.doc->DeleteVertex(soil, 0);
    unchanged();

    // A locked layer; delete does not even reload.
    activate(t, "план", EditorHost::ImageReadOnly);
    // An empty object that exists in the model alone. Loading from the tables would drop it, so an
    // unchanged count shows that the refused calls did not reload.
    t.doc->Model.Items.append(TArrPoly());
    const int count = int(t.doc->Model.Items.size());
    const int obj = indexOf(t, LayerPlan);
    t.doc->InsertVertex(obj, 0, 1, 1, 0, true, false);
    t.doc->MoveVertex(obj, 0, 1, 1, 0, true);
    t.doc->DeleteVertex(obj, 0);
    EXPECT_EQ(int(t.doc->Model.Items.size()), count);
    unchanged();

    // Without right 22: told so, nothing written.
    activate(t, "план");
    t.doc->CanEditPoints = [] { return false; };
    ScriptedPrompt prompt;
    // One message for each of the three calls below; pending() is 0 when all of them were shown.
    for (int i = 0; i < 3; ++i)
        prompt.expect(QStringLiteral("Нет прав на изменение координат и контуров"));
    t.doc->InsertVertex(obj, 0, 1, 1, 0, true, false);
    t.doc->MoveVertex(obj, 0, 1, 1, 0, true);
    t.doc->DeleteVertex(obj, 0);
    EXPECT_EQ(prompt.pending(), 0);
    unchanged();
    EXPECT_EQ(t.count(QStringLiteral("Land"), QStringLiteral("ID_Land = ?"), {plan}), 1);
}

// Rows of Vector hang on a contour's point and must go with it, or they would refer to a point
// that is gone. The descriptions of the neighbouring points stay.
VLM_BOTH_BACKENDS(DrawingEdits, ContourVertexDeleteTakesItsDescriptions, DrawDb& t) {
    const int parcel = t.addParcel();
    const int contour = t.addContour(parcel);
    const std::vector<int> keys = t.addBoundary(contour, SquareRing(5430, 1230, 10));
    // The point to be deleted gets two descriptions, so removing just one of them would be
    // noticed; keys[2] gets the one that must survive.
    for (int key : {keys[1], keys[1], keys[2]})
        t.neighbour({.ID_Point = key, .Litera = QStringLiteral("А")});
    // A value that the ring cannot have, as a square with side 10 measures 100. If deleting
    // recalculated the area, 77 would be gone.
    t.exec(QStringLiteral("Update Polygon Set Area = 77 Where ID_Polygon = ?"), {contour});
    activate(t, "участок");
    t.doc->LoadModel(true);
    t.doc->DeleteVertex(indexOf(t, LayerParcel), 1);
    EXPECT_EQ(t.count(QStringLiteral("Vector"), QStringLiteral("ID_Point = ?"), {keys[1]}), 0);
    EXPECT_EQ(t.count(QStringLiteral("Vector"), QStringLiteral("ID_Point = ?"), {keys[2]}), 1);
    EXPECT_EQ(t.count(QStringLiteral("Point"), QStringLiteral("ID_Polygon = ?"), {contour}), 4);
    EXPECT_DOUBLE_EQ(
        t.value(QStringLiteral("Select Area From Polygon Where ID_Polygon = ?"), {contour}).toDouble(), 77);
}

// The table's vertices are grid rows: vertex 0 is row 2, with X in column 6, Y in column 7 and the
// height in column 8. Inserting shifts the later rows down, and deleting pulls them up again.
VLM_BOTH_BACKENDS(DrawingEdits, TableVertexEdits, DrawDb& t) {
    t.addParcel();
    activate(t, "таблица расчётов");
    auto& grid = t.host.StringGrid1;
    for (int r = 2; r <= 4; ++r) {
        grid[size_t(r)][6] = QString::number(r * 10);
        grid[size_t(r)][7] = QString::number(r * 100);
    }
    RecordingEditorServices services;
    services.InstallIn(t.host.Table);
    t.doc->LoadModel(true);
    const int steps = int(t.doc->History.Steps.size());

    // Inserted before vertex 0, so it takes row 2 and the old 20 moves to row 3. Unlike in the
    // database layers, an insert here rounds: 5432.12345 becomes 5432,123.
    t.doc->InsertVertex(indexOf(t, LayerCalcTable), 0, 1234.5, 5432.12345, 0, true, true);
    EXPECT_EQ(grid[2][6], QStringLiteral("5432,123"));
    EXPECT_EQ(grid[2][7], QStringLiteral("1234,5"));
    EXPECT_EQ(grid[3][6], QStringLiteral("20"));
    EXPECT_EQ(services.count("RedrawTableOverlay"), 1);
    EXPECT_EQ(t.doc->Model.Items[indexOf(t, LayerCalcTable)].Points.size(), 4);

    // Vertex 1 is now the old first row, in grid row 3. The height is not 0, so it is written too.
    t.doc->MoveVertex(indexOf(t, LayerCalcTable), 1, 7.25, 8.123456, 2.5, true);
    EXPECT_EQ(grid[3][6], QStringLiteral("8,123"));
    EXPECT_EQ(grid[3][7], QStringLiteral("7,25"));
    EXPECT_EQ(grid[3][8], QStringLiteral("2,5"));
    EXPECT_EQ(services.count("RedrawTableOverlay"), 2);
    EXPECT_EQ(int(t.doc->History.Steps.size()), steps + 2);

    t.doc->DeleteVertex(indexOf(t, LayerCalcTable), 0);
    EXPECT_EQ(grid[2][6], QStringLiteral("8,123"));
    // Four points filled rows 2 to 5. After the delete three are left, and the row that became
    // free at the end must be cleared, or it would still count as a point.
    EXPECT_EQ(grid[5][6], QString());
    EXPECT_EQ(int(t.doc->History.Steps.size()), steps + 3);
}

// A picture's reference point ties a world position to a pixel. The pixel is the share of the
// extent times the picture's size: Y 40 of 0 to 100 on 1000 pixels gives 400, X 25 of 0 to 50 on
// 500 pixels gives 250.
VLM_BOTH_BACKENDS(DrawingEdits, PicturePixels, DrawDb& t) {
    const int parcel = t.addParcel();
    const int note = t.note(parcel, 2, ObjectPicture, QStringLiteral("план.bmp"), {{1, 0, 0}, {2, 50, 100}});
    // Start values unlike any expected result, so that 400 and 250 can only come from the edit.
    t.exec(QStringLiteral("Update NotePoint Set Xpt = 1, Ypt = 2 Where ID_Note = ?"), {note});
    // The picture's fit gives it the extent of its reference points.
    struct Pictures : RecordingEditorServices {
        DrawDb& T;
        explicit Pictures(DrawDb& t) : T(t) {}
        bool FitPicture(int obj) override {
            RecordingEditorServices::FitPicture(obj);
            TArrPoly& o = T.doc->Model.Items[obj];
            // Starts with the extent inside out, so the first point already sets both ends.
            // Element 0 is Y and element 1 is X, the order of the picture's width and height.
            o.Min = TCorner{1e9, 1e9, 0, 0, 0};
            o.Max = TCorner{-1e9, -1e9, 0, 0, 0};
            for (const TArrPoint& p : o.Points) {
                o.Min[0] = std::min(o.Min[0], p.Y);
                o.Min[1] = std::min(o.Min[1], p.X);
                o.Max[0] = std::max(o.Max[0], p.Y);
                o.Max[1] = std::max(o.Max[1], p.X);
            }
            return true;
        }
    } pictures(t);
    // The size that the editor is told the picture has. With an extent of 100 by 50 it makes ten
    // pixels to one unit both ways.
    pictures.Size = QSize(1000, 500);
    pictures.InstallIn(t.host.Notes);
    activate(t, "ситуация");
    t.doc->LoadModel(true);
    const int obj = indexOf(t, LayerSituation);
    const int key = t.doc->Model.Items[obj].Points[0].ID;

    // Ctrl-drop: the pixel under the drop point, the world position stays.
    pictures.Calls.clear();
    t.doc->MoveVertex(obj, 0, 40, 25, 0, true, Qt::ControlModifier);
    EXPECT_EQ(t.row(QStringLiteral("Select X, Y, Xpt, Ypt From NotePoint Where ID_NotePoint = ?"), {key}),
              (QVariantList{0.0, 0.0, 400, 250}));
    EXPECT_EQ(t.doc->Model.Items[obj].Points[0].Xpt, 400);
    EXPECT_EQ(pictures.count("FitPicture " + std::to_string(obj)), 1);

    // An insert stores the pixel of its world point.
    t.doc->InsertVertex(obj, 1, 40, 25, 0, false, false);
    EXPECT_EQ(
        t.row(QStringLiteral("Select Xpt, Ypt From NotePoint Where ID_Note = ? And SortNumber = 3"), {note}),
        (QVariantList{400, 250}));

    // No width: no pixel; a Ctrl-move changes nothing, an insert leaves them Null.
    t.exec(QStringLiteral("Delete From NotePoint Where ID_Note = ? And SortNumber = 3"), {note});
    // Both points now have the same Y and the extent has no width, so a pixel cannot be worked out
    // from it. The world position of an insert is stored all the same, as the last check shows.
    t.exec(QStringLiteral("Update NotePoint Set Y = 0 Where ID_Note = ?"), {note});
    t.doc->LoadModel(true);
    const QStringList before = t.snapshot(QStringLiteral("NotePoint"));
    t.doc->MoveVertex(obj, 0, 40, 25, 0, true, Qt::ControlModifier);
    EXPECT_EQ(t.snapshot(QStringLiteral("NotePoint")), before);
    t.doc->InsertVertex(obj, 1, 40, 25, 0, false, false);
    const QVariantList degenerate = t.row(
        QStringLiteral("Select Xpt, Ypt, X From NotePoint Where ID_Note = ? And SortNumber = 3"), {note});
    ASSERT_EQ(degenerate.size(), 3);
    EXPECT_TRUE(degenerate[0].isNull());
    EXPECT_TRUE(degenerate[1].isNull());
    EXPECT_DOUBLE_EQ(degenerate[2].toDouble(), 25);
}

// ---- selected objects ----

namespace {
// Replaces the whole selection with the given objects. Vertex indices keep their default; a test
// that needs one sets it afterwards.
void select(DrawDb& t, std::initializer_list<int> objects) {
    t.doc->Selection.Items.clear();
    for (int o : objects) {
        TSelObjectItem s;
        s.ObjectIndex = o;
        t.doc->Selection.Items.append(s);
    }
}
} // namespace

// Reversing a closed ring keeps its start and end and turns the points between them: Number by
// order goes from 1, 2, 3, 1 to 1, 3, 2, 1. However many objects are selected, a single undo must
// bring all of them back.
VLM_BOTH_BACKENDS(DrawingEdits, ReverseEveryLayerOneStep, DrawDb& t) {
    const int parcel = t.addParcel();
    for (const LayerCase& c : kLayers) {
        SCOPED_TRACE(c.caption);
        // Three objects of the layer: one reversal of all, one undo step.
        const int a = addObject(t, c, parcel, {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {1, 0, 0}});
        const int b = addObject(t, c, parcel, {{1, 20, 0}, {2, 30, 0}, {3, 30, 10}, {1, 20, 0}});
        const int d = addObject(t, c, parcel, {{1, 40, 0}, {2, 50, 0}, {3, 50, 10}, {1, 40, 0}});
        activate(t, c.caption);
        // Clears the history, which holds ten steps at most. Were it full after some layers, the
        // check for one more step could not hold.
        t.doc->FormClose();
        t.doc->LoadModel(true);
        t.doc->ComposeParcelPicture();
        const int steps = int(t.doc->History.Steps.size());
        // The position in the history before the edit; one undo must lead back exactly here.
        const int top = t.doc->History.Top;
        select(t, {indexOf(t, c.kind, 0), indexOf(t, c.kind, 1), indexOf(t, c.kind, 2)});
        t.doc->ReverseSelected();
        for (int parent : {a, b, d}) {
            QList<double> numbersBySort;
            QSqlQuery q = TestDb::runOn(
                t.conn, sql(c, "Select Number, X From @points Where @key = ? Order By SortNumber, @pointKey"),
                {parent});
            while (q.next())
                numbersBySort << q.value(0).toDouble();
            EXPECT_EQ(numbersBySort, (QList<double>{1, 3, 2, 1}));
        }
        // The selection survives a reversal, unlike a delete, so the user can go on working with
        // the same objects.
        EXPECT_EQ(t.doc->Selection.Items.size(), 3);
        EXPECT_EQ(int(t.doc->History.Steps.size()), steps + 1);
        t.doc->UndoRedo(false);
        EXPECT_EQ(t.doc->History.Top, top);
        for (int parent : {a, b, d})
            EXPECT_EQ(numbers(t, c, parent),
                      (QList<std::pair<double, double>>{{1, 1}, {2, 2}, {3, 3}, {4, 1}}));
        // Removes the objects of this layer, points before the records they refer to, so that the
        // next layer starts with no leftovers.
        t.exec(sql(c, "Delete From @points Where @key In (?, ?, ?)"), {a, b, d});
        t.exec(sql(c, "Delete From @record Where @key In (?, ?, ?)"), {a, b, d});
    }
}

// Selected items are not the same as selected objects. If each item were reversed, the second pass
// would undo the first and the numbers would read 1, 2, 3, 1 again.
VLM_BOTH_BACKENDS(DrawingEdits, AnObjectSelectedTwiceIsReversedOnce, DrawDb& t) {
    const int parcel = t.addParcel();
    const LayerCase& c = kLayers[0];
    const int a = addObject(t, c, parcel, {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {1, 0, 0}});
    activate(t, c.caption);
    t.doc->FormClose();
    t.doc->LoadModel(true);
    t.doc->ComposeParcelPicture();
    // The object and one of its vertices: two items, one object.
    select(t, {indexOf(t, c.kind, 0), indexOf(t, c.kind, 0)});
    t.doc->Selection.Items[1].VertexIndex = 1;
    t.doc->ReverseSelected();
    QList<double> numbersBySort;
    QSqlQuery q = TestDb::runOn(
        t.conn, sql(c, "Select Number From @points Where @key = ? Order By SortNumber, @pointKey"), {a});
    while (q.next())
        numbersBySort << q.value(0).toDouble();
    EXPECT_EQ(numbersBySort, (QList<double>{1, 3, 2, 1}));
}

// A reversal swaps the cells of X, Y and height without rounding: 5432,12345678 moves from row 2
// to row 4 with all its digits, where a move would leave 5432,123.
VLM_BOTH_BACKENDS(DrawingEdits, ReverseTableObjectsInFullPrecision, DrawDb& t) {
    t.addParcel();
    activate(t, "таблица расчётов");
    RecordingEditorServices services;
    services.InstallIn(t.host.Table);
    auto& grid = t.host.StringGrid1;
    const char* rows[][3] = {{"5432,12345678", "1", "0,5"}, {"2", "2", ""}, {"3", "3,25", "1"}};
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            grid[size_t(r + 2)][size_t(col + 6)] = QString::fromLatin1(rows[r][col]);
    grid[2][12] = QStringLiteral("7");
    t.doc->LoadModel(true);
    t.doc->ComposeParcelPicture();
    const int steps = int(t.doc->History.Steps.size());
    select(t, {indexOf(t, LayerCalcTable)});
    t.doc->ReverseSelected();
    EXPECT_EQ(grid[2][6], QStringLiteral("3"));
    EXPECT_EQ(grid[2][7], QStringLiteral("3,25"));
    EXPECT_EQ(grid[4][6], QStringLiteral("5432,12345678"));
    EXPECT_EQ(grid[4][8], QStringLiteral("0,5"));
    // The middle of three rows keeps its place, yet it is written again too: its empty height
    // comes back as 0.
    EXPECT_EQ(grid[3][8], QStringLiteral("0"));
    EXPECT_EQ(grid[2][12], QStringLiteral("7")); // names stay
    EXPECT_EQ(services.count("RedrawTableOverlay"), 1);
    EXPECT_EQ(int(t.doc->History.Steps.size()), steps + 1);
}

// An edit must follow the contour of the selected object and not the current one. With two
// contours in the same tables, a statement using the wrong key would change the first ring.
VLM_BOTH_BACKENDS(DrawingEdits, ReverseAndDeleteOfAContourNotCurrent, DrawDb& t) {
    const int parcel = t.addParcel();
    const int current = t.addContour(parcel, 1);
    t.addBoundary(current, SquareRing(0, 0, 10));
    const int other = t.addContour(parcel, 2);
    t.addBoundary(other, SquareRing(100, 100, 10));
    activate(t, "участок");
    t.doc->LoadModel(true);
    t.host.TbPick = true;
    // Both contours have the same layer kind, so the key has to tell them apart.
    int otherIndex = -1;
    for (int i = 0; i < t.doc->Model.Items.size(); ++i)
        if (t.doc->Model.Items[i].ID_Polygon == other)
            otherIndex = i;
    ASSERT_GE(otherIndex, 0);
    select(t, {otherIndex});
    t.doc->ReverseSelected();
    EXPECT_EQ(
        t.value(QStringLiteral("Select Number From Point Where ID_Polygon = ? Order By SortNumber"), {other}),
        QVariant(1.0));
    // The second point of the ring was X 110, Y 100. Reversed, it is the former fourth, X 100, Y
    // 110, while the current contour still has X 10 there.
    EXPECT_DOUBLE_EQ(
        t.value(QStringLiteral("Select X From Point Where ID_Polygon = ? And SortNumber = 2"), {other})
            .toDouble(),
        100);
    EXPECT_DOUBLE_EQ(
        t.value(QStringLiteral("Select Y From Point Where ID_Polygon = ? And SortNumber = 2"), {other})
            .toDouble(),
        110);
    EXPECT_DOUBLE_EQ(
        t.value(QStringLiteral("Select X From Point Where ID_Polygon = ? And SortNumber = 2"), {current})
            .toDouble(),
        10);

    // The reversal may have loaded the model again, so the index is looked up once more before the
    // delete.
    for (int i = 0; i < t.doc->Model.Items.size(); ++i)
        if (t.doc->Model.Items[i].ID_Polygon == other)
            otherIndex = i;
    select(t, {otherIndex});
    t.doc->DeleteSelected();
    EXPECT_EQ(t.count(QStringLiteral("Point"), QStringLiteral("ID_Polygon = ?"), {other}), 0);
    EXPECT_EQ(t.count(QStringLiteral("Point"), QStringLiteral("ID_Polygon = ?"), {current}), 5);
    // A parcel's contour loses its points but keeps its Polygon row. In the layers of the next
    // test the record goes as well.
    EXPECT_EQ(t.count(QStringLiteral("Polygon"), QStringLiteral("ID_Polygon = ?"), {other}), 1);
    EXPECT_TRUE(t.doc->Selection.Items.isEmpty());
}

// Deleting takes the record together with the rows that hang on it, and clears the selection,
// whose indices would otherwise point at other objects in the reloaded model.
VLM_BOTH_BACKENDS(DrawingEdits, DeleteSelectedObjects, DrawDb& t) {
    const int parcel = t.addParcel();
    const int soil = t.soil(parcel, QStringLiteral("I"), SquareRing(0, 0, 10));
    const int plan = t.plan(parcel, QStringLiteral("сад"), SquareRing(0, 0, 10));
    // Floor refers to the plan through a column named ID_Polygon, so the delete has to look for
    // the Land key there.
    t.insert(QStringLiteral("Floor"), {"ID_Polygon", "Floor"}, {plan, QStringLiteral("1")},
             QStringLiteral("ID_Floor"));
    const int note = t.note(parcel, 2, ObjectLine, QStringLiteral("лінія"), {{1, 0, 0}, {2, 5, 5}});
    // A text has no points at all; it must be deletable by its own row alone.
    const int text = t.note(parcel, 2, ObjectText, QStringLiteral("напис"), {}, 3, 3);
    t.host.TbPick = true;

    // With the pick tool up nothing happens.
    activate(t, "агрогруппы");
    t.doc->LoadModel(true);
    t.host.TbPick = false;
    select(t, {indexOf(t, LayerSoil)});
    t.doc->DeleteSelected();
    EXPECT_EQ(t.count(QStringLiteral("GroundPoint")), 5);
    EXPECT_EQ(t.doc->Selection.Items.size(), 1);
    t.host.TbPick = true;

    const struct {
        const char* caption;
        int kind;
        const char* record;
        const char* where;
        int key;
    } cases[] = {
        {"агрогруппы", LayerSoil, "Ground", "ID_Ground = ?", soil},
        {"план", LayerPlan, "Land", "ID_Land = ?", plan},
        {"ситуация", LayerSituation, "Note", "ID_Note = ?", note},
        {"ситуация", LayerSituation, "Note", "ID_Note = ?", text},
    };
    // The two annotations are of one kind, and indexOf takes the first it finds. The line goes in
    // the third round, which leaves the text as the first one in the fourth.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        activate(t, c.caption);
        t.doc->LoadModel(true);
        select(t, {indexOf(t, c.kind)});
        t.doc->DeleteSelected();
        EXPECT_EQ(t.count(QString::fromLatin1(c.record), QString::fromLatin1(c.where), {c.key}), 0);
        EXPECT_TRUE(t.doc->Selection.Items.isEmpty());
    }
    // Nothing else was in these tables, so zero rows means that no dependent row was left behind.
    EXPECT_EQ(t.count(QStringLiteral("GroundPoint")), 0);
    EXPECT_EQ(t.count(QStringLiteral("LandPoint")), 0);
    EXPECT_EQ(t.count(QStringLiteral("Floor")), 0);
    EXPECT_EQ(t.count(QStringLiteral("NotePoint")), 0);
}

// Rows 2 to 5 are one object and rows 7 to 9 another, divided by the blank row 6. When the first
// is deleted, the second moves up to rows 2 to 4 and the rows below it are cleared.
VLM_BOTH_BACKENDS(DrawingEdits, DeleteTableObjectsRepacks, DrawDb& t) {
    t.addParcel();
    activate(t, "таблица расчётов");
    t.host.TbPick = true;
    auto& grid = t.host.StringGrid1;
    for (int r : {2, 3, 4, 5, 7, 8, 9}) {
        grid[size_t(r)][6] = QString::number(r);
        grid[size_t(r)][7] = QString::number(r);
    }
    // Repeats the X of row 7, so the expected column 7, 8, 7 also shows that the last row moved up
    // with the others.
    grid[9][6] = QStringLiteral("7");
    t.doc->LoadModel(true);
    select(t, {indexOf(t, LayerCalcTable, 0)});
    t.doc->DeleteSelected();
    QStringList col;
    for (int r = 2; r <= 6; ++r)
        col << grid[size_t(r)][6];
    EXPECT_EQ(col, (QStringList{"7", "8", "7", "", ""}));
    EXPECT_EQ(t.countOf(LayerCalcTable), 1);
}

// The active layer decides what a copy becomes: a new contour in the plan, a further ring of the
// current contour in the parcel, a new note in the drawing's annotations. In all three the points
// are numbered afresh and not copied with their old numbers.
VLM_BOTH_BACKENDS(DrawingEdits, DuplicateIntoEachLayer, DrawDb& t) {
    const int parcel = t.addParcel();
    const int contour = t.addContour(parcel);
    t.addBoundary(contour, SquareRing(0, 0, 10));
    const int plan =
        t.plan(parcel, QStringLiteral("сад"), {{1, 100, 100}, {2, 110, 100}, {3, 110, 110}, {1, 100, 100}});
    const int note = t.note(parcel, 0, ObjectLine, QStringLiteral("межа"), {{4, 1, 1}, {9, 2, 2}});
    // Values that differ from what a new note would likely hold, so a field left out of the copy
    // is noticed.
    t.exec(QStringLiteral(
               "Update Note Set PenColor = 255, FontName = 'Arial', SortNumber = 3 Where ID_Note = ?"),
           {note});
    t.host.TbPick = true;

    // Plan: a new contour; order numbers 1 to 4, point numbers 1, 2, 3, 1.
    activate(t, "план");
    t.doc->LoadModel(true);
    select(t, {indexOf(t, LayerPlan)});
    t.doc->DuplicateSelected();
    const int copy = t.value(QStringLiteral("Select Max(ID_Land) From Land")).toInt();
    ASSERT_NE(copy, plan);
    const LayerCase& planCase = kLayers[2];
    EXPECT_EQ(numbers(t, planCase, copy), (QList<std::pair<double, double>>{{1, 1}, {2, 2}, {3, 3}, {4, 1}}));
    EXPECT_EQ(t.value(QStringLiteral("Select Name From Land Where ID_Land = ?"), {copy}).toString(),
              QStringLiteral("сад"));
    // The source was stored without a recalculation, so an area above 0 shows that duplicating
    // worked it out for the new contour.
    EXPECT_GT(t.value(QStringLiteral("Select Area From Land Where ID_Land = ?"), {copy}).toDouble(), 0);
    EXPECT_EQ(t.doc->Selection.Items.size(), 1);

    // The parcel: a further ring of the current contour, numbered on.
    activate(t, "участок");
    t.doc->LoadModel(true);
    select(t, {indexOf(t, LayerParcel)});
    t.doc->DuplicateSelected();
    const LayerCase& parcelCase = kLayers[0];
    const auto ring = numbers(t, parcelCase, contour);
    // Five rows plus five copies. The new ring goes on from order number 5, so its first point is
    // 6 and its closing row has order number 10 and Number 6 again.
    ASSERT_EQ(ring.size(), 10);
    EXPECT_EQ(ring[5], (std::pair<double, double>{6, 6}));
    EXPECT_EQ(ring[9], (std::pair<double, double>{10, 6}));

    // A note: every field but its key, ID_Layer by the active kind.
    activate(t, "чертёж");
    t.doc->LoadModel(true);
    int source = -1;
    // The key alone is not enough, because other layers can hold an object with the same ID; the
    // layer kind makes it certain.
    for (int i = 0; i < t.doc->Model.Items.size(); ++i)
        if (t.doc->Model.Items[i].ID == note && t.doc->Model.Items[i].LayerKind == LayerNotes)
            source = i;
    ASSERT_GE(source, 0);
    select(t, {source});
    t.doc->DuplicateSelected();
    const int noteCopy = t.value(QStringLiteral("Select Max(ID_Note) From Note")).toInt();
    ASSERT_NE(noteCopy, note);
    // The source has ID_Layer 0 and the copy 3: the active kind is 6 here, just as kind 5 gives
    // ID_Layer 2 to a pasted annotation.
    EXPECT_EQ(t.row(QStringLiteral(
                        "Select ID_Layer, Note, PenColor, FontName, ID_Type From Note Where ID_Note = ?"),
                    {noteCopy}),
              (QVariantList{3, QStringLiteral("межа"), 255, QStringLiteral("Arial"), int(ObjectLine)}));
    EXPECT_EQ(t.value(QStringLiteral("Select SortNumber From Note Where ID_Note = ?"), {noteCopy}).toDouble(),
              4);
    // The source points are numbered 4 and 9, yet the copy starts at 1.
    EXPECT_EQ(t.row(QStringLiteral("Select Number, X From NotePoint Where ID_Note = ? Order By SortNumber"),
                    {noteCopy}),
              (QVariantList{1.0, 1.0}));
    EXPECT_EQ(t.count(QStringLiteral("NotePoint"), QStringLiteral("ID_Note = ?"), {noteCopy}), 2);

    // Pick tool up, or a locked layer: nothing.
    const QStringList before = t.snapshot(QStringLiteral("Land")) + t.snapshot(QStringLiteral("LandPoint"));
    activate(t, "план");
    t.doc->LoadModel(true);
    select(t, {indexOf(t, LayerPlan)});
    // The pick tool is up while the layer is open; below it is the other way round, so each
    // condition is tested by itself.
    t.host.TbPick = false;
    t.doc->DuplicateSelected();
    t.host.TbPick = true;
    activate(t, "план", EditorHost::ImageReadOnly);
    t.doc->DuplicateSelected();
    EXPECT_EQ(t.snapshot(QStringLiteral("Land")) + t.snapshot(QStringLiteral("LandPoint")), before);
}

// The source is a plan object while the table is the active layer, so an object can be duplicated
// out of another layer. The coordinates are rounded on the way: 5432.12345 is written as 5432,123.
VLM_BOTH_BACKENDS(DrawingEdits, DuplicateIntoTheTable, DrawDb& t) {
    const int parcel = t.addParcel();
    t.plan(parcel, QStringLiteral("сад"), {{1, 5432.12345, 0, 2.5}, {2, 10, 0}, {1, 5432.12345, 0, 2.5}});
    t.host.TbPick = true;
    RecordingEditorServices services;
    services.InstallIn(t.host.Table);
    auto& grid = t.host.StringGrid1;
    // The first run starts with an empty table, the second with rows 2 to 9 in use.
    for (const int lastUsed : {0, 9}) {
        SCOPED_TRACE(lastUsed);
        for (auto& row : grid)
            for (int col = 1; col < EditorHost::GridColumns; ++col)
                row[size_t(col)].clear();
        for (int r = 2; r <= lastUsed; ++r)
            grid[size_t(r)][6] = QStringLiteral("1");
        activate(t, "таблица расчётов");
        t.doc->LoadModel(true);
        select(t, {indexOf(t, LayerPlan)});
        const int steps = int(t.doc->History.Steps.size());
        t.doc->DuplicateSelected();
        // With 9 as the last used row, row 10 stays blank to divide the objects and the copy
        // starts at 11; an empty table is filled from row 2.
        const size_t first = lastUsed ? 11 : 2;
        EXPECT_EQ(grid[first - 1][6], QString());
        EXPECT_EQ(grid[first][6], QStringLiteral("5432,123"));
        EXPECT_EQ(grid[first][8], QStringLiteral("2,5"));
        EXPECT_EQ(grid[first + 1][9], QStringLiteral("5432,123"));
        EXPECT_EQ(grid[first + 2][6], QStringLiteral("5432,123"));
        EXPECT_EQ(grid[first + 3][6], QString());
        EXPECT_EQ(int(t.doc->History.Steps.size()), std::min(steps + 1, 10));
    }
    EXPECT_EQ(services.count("RedrawTableOverlay"), 2);
}

// Reverse, delete and duplicate are refused first for a locked layer, silently, and then for the
// missing right, with a message each. In both cases the rows, the history and the selection stay
// as they were.
VLM_BOTH_BACKENDS(DrawingEdits, RefusedSelectionEditsAddNoStep, DrawDb& t) {
    const int parcel = t.addParcel();
    t.soil(parcel, QStringLiteral("I"), SquareRing(0, 0, 10));
    t.host.TbPick = true;
    activate(t, "агрогруппы", EditorHost::ImageReadOnly);
    t.doc->LoadModel(true);
    t.doc->ComposeParcelPicture();
    select(t, {indexOf(t, LayerSoil)});
    const QStringList pointsBefore = t.snapshot(QStringLiteral("GroundPoint"));
    const QStringList before = pointsBefore + t.snapshot(QStringLiteral("Ground"));
    const int steps = int(t.doc->History.Steps.size());
    t.doc->ReverseSelected();
    t.doc->DeleteSelected();
    t.doc->DuplicateSelected();
    activate(t, "агрогруппы");
    t.doc->CanEditPoints = [] { return false; };
    ScriptedPrompt prompt;
    for (int i = 0; i < 3; ++i)
        prompt.expect(QStringLiteral("Нет прав на изменение координат и контуров"));
    t.doc->ReverseSelected();
    t.doc->DeleteSelected();
    t.doc->DuplicateSelected();
    EXPECT_EQ(t.snapshot(QStringLiteral("GroundPoint")) + t.snapshot(QStringLiteral("Ground")), before);
    EXPECT_EQ(int(t.doc->History.Steps.size()), steps);
    EXPECT_EQ(t.doc->Selection.Items.size(), 1);

    // Reverse does not look at the pick tool.
    t.doc->CanEditPoints = [] { return true; };
    // With the layer open and the right given, only the pick tool is missing, and the points must
    // change all the same. Delete and duplicate do nothing in that state.
    t.host.TbPick = false;
    t.doc->ReverseSelected();
    EXPECT_NE(t.snapshot(QStringLiteral("GroundPoint")), pointsBefore);
}

// Each edit covers two objects and fails on the second, so a transaction for each object would
// leave the first one changed. The rows, the selection and the history must all come back.
VLM_BOTH_BACKENDS(DrawingEdits, FailedEditLeavesEverythingAsItWas, DrawDb& t) {
    const int parcel = t.addParcel();
    t.soil(parcel, QStringLiteral("I"), SquareRing(0, 0, 10));
    t.soil(parcel, QStringLiteral("II"), SquareRing(20, 0, 10));
    t.host.TbPick = true;
    activate(t, "агрогруппы");
    t.doc->LoadModel(true);
    t.doc->ComposeParcelPicture();
    select(t, {indexOf(t, LayerSoil, 0), indexOf(t, LayerSoil, 1)});
    const QStringList points = t.snapshot(QStringLiteral("GroundPoint"));
    const QStringList groups = t.snapshot(QStringLiteral("Ground"));
    const TArrObjects model = t.doc->Model;
    // A copy of the steps themselves and not just their number, so a step that was replaced would
    // also be noticed.
    const auto history = t.doc->History.Steps;

    // The second group's last point refuses: the first group's rows come back too.
    t.failOn(QStringLiteral("GroundPoint"), QStringLiteral("DELETE"), QStringLiteral("OLD.X = 20"));
    EXPECT_THROW(t.doc->DeleteSelected(), VlmError);
    t.failOn(QStringLiteral("GroundPoint"), QStringLiteral("UPDATE"), QStringLiteral("OLD.X = 20"));
    EXPECT_THROW(t.doc->ReverseSelected(), VlmError);
    // A copy keeps its coordinates, so X 30 comes up when the second group is being inserted,
    // after the whole first copy was written.
    t.failOn(QStringLiteral("GroundPoint"), QStringLiteral("INSERT"), QStringLiteral("NEW.X = 30"));
    EXPECT_THROW(t.doc->DuplicateSelected(), VlmError);
    EXPECT_EQ(t.snapshot(QStringLiteral("GroundPoint")), points);
    EXPECT_EQ(t.snapshot(QStringLiteral("Ground")), groups);
    EXPECT_EQ(t.doc->Model.Items.size(), model.Items.size());
    EXPECT_EQ(t.doc->Selection.Items.size(), 2);
    EXPECT_EQ(t.doc->History.Steps, history);
}
