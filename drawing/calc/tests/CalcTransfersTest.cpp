// The transfers of the calculation table into the register on both back
// ends: the points of the current contour, new plan contours and
// annotations, a traverse from the coordinates, the reduction of a base and
// the road of one construction into a plan contour.
#include "data/tests/WorkingRows.h"
#include "drawing/DrawingInteraction.h"
#include "drawing/DrawingLinks.h"
#include "drawing/calc/CalcTableCommands.h"
#include "drawing/tests/RecordingEditorServices.h"
#include "drawing/tests/RecordsFixture.h"
#include "geometry/GeometryDb.h"
#include "register/tests/LaterLinks.h"

#include <QSqlQuery>

#include <cmath>

namespace {
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

struct Transfers {
    RecordsDb db;
    DrawingInteraction ui{db.doc};
    CalcTableCommands calc{db.doc, ui};
    int parcel = 0;
    int contour = 0;
    // The plan and soil-group cards, recorded.
    RecordingEditorServices cards;

    explicit Transfers(DbKind kind) : db(kind) {
        parcel = db.addParcel(QStringLiteral("1"), 0);
        cards.OpenCards = {NewRowCards::TNewPlan, NewRowCards::TNewAgro};
        cards.InstallIn(db.host.Cards);
    }
    // The contour's points (number, X, Y), then the register on the parcel
    // with its first point current.
    void start(const std::vector<RowPoint>& points) {
        contour = db.build.contour({.ID_Object = parcel, .Number = 1});
        db.build.points(VertexTable::Parcel(), contour, points);
        ASSERT_TRUE(db.startOn(parcel));
        db.dm().TbPoint->first();
    }
    QString& cell(int row, int col) { return db.host.StringGrid1[size_t(row)][size_t(col)]; }
    void row(int r, double x, double y, const QString& number = QString()) {
        cell(r, 6) = CalcText::full(x);
        cell(r, 7) = CalcText::full(y);
        cell(r, 8) = QStringLiteral("0");
        cell(r, 12) = number;
    }
    void clearTable() {
        for (auto& r : db.host.StringGrid1)
            for (int col = 1; col < EditorHost::GridColumns; ++col)
                r[size_t(col)].clear();
    }
    struct Stored {
        double Number, X, Y;
    };
    std::vector<Stored> points(const char* table, const char* owner, int key) {
        std::vector<Stored> out;
        QSqlQuery q = db.m.run(QStringLiteral("Select Number, X, Y From %1 Where %2 = ? Order By SortNumber")
                                   .arg(QString::fromLatin1(table), QString::fromLatin1(owner)),
                               {key});
        while (q.next())
            out.push_back({q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble()});
        return out;
    }
    std::vector<Stored> contourPoints() { return points("Point", "ID_Polygon", contour); }
};

const std::vector<RowPoint> kFive{{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}, {5, -5, 5}};
} // namespace

// Replacing the contour's coordinates goes as far as the table's run and
// the contour's points reach; overwriting the current point takes the row
// below when the current row is empty.
VLM_BOTH_BACKENDS(CalcTransfers, ReplaceAndOverwrite, Transfers& t) {
    t.start(kFive);
    struct Case {
        int rows;
        int changed;
    };
    for (const Case& k : {Case{3, 3}, Case{7, 5}}) {
        SCOPED_TRACE(k.rows);
        t.db.m.run(QStringLiteral("Update Point Set X = 0, Y = 0"));
        t.clearTable();
        for (int r = 0; r < k.rows; ++r)
            t.row(2 + r, 100 + r, 200 + r);
        t.calc.ReplaceParcelPoints();
        const auto stored = t.contourPoints();
        ASSERT_EQ(stored.size(), 5u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(stored[size_t(i)].X, i < k.changed ? 100 + i : 0) << i;
    }

    t.clearTable();
    t.row(6, 77.5, 88.25);
    t.calc.CurrentRow = 5;
    ASSERT_TRUE(t.db.dm().TbPoint->locate(QStringLiteral("Number"), 3));
    t.calc.OverwriteCurrentPoint();
    const auto stored = t.contourPoints();
    EXPECT_EQ(stored[2].X, 77.5);
    EXPECT_EQ(stored[2].Y, 88.25);
    EXPECT_EQ(t.db.dm().TbPoint->fieldByName(QStringLiteral("Number")).AsInteger(), 3)
        << "the point stays current";
}

// Added rows are numbered from column 12 on a contour of fewer than three
// points, else as the current point's number times ten plus the row, and
// stand after the current point in row order.
VLM_BOTH_BACKENDS(CalcTransfers, AddedPointsNumbers, Transfers& t) {
    struct Case {
        std::vector<RowPoint> contour;
        int current;
        std::vector<double> numbers; // of the added points in contour order
        std::vector<double> order;   // every number in contour order
    };
    const Case cases[] = {
        {{{1, 0, 0}, {2, 10, 0}}, 1, {7, 8}, {1, 7, 8, 2}},
        {{{1, 0, 0}, {2, 10, 0}, {4, 10, 10}, {5, 0, 10}}, 4, {42, 43}, {1, 2, 4, 42, 43, 5}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.current);
        t.db.m.run(QStringLiteral("Delete From Point"));
        t.db.m.run(QStringLiteral("Delete From Polygon"));
        t.start(k.contour);
        ASSERT_TRUE(t.db.dm().TbPoint->locate(QStringLiteral("Number"), k.current));
        t.clearTable();
        t.row(2, 1, 1, QStringLiteral("7"));
        t.row(3, 2, 2, QStringLiteral(" 8 "));
        t.calc.AppendAllPoints();
        std::vector<double> order;
        for (const auto& p : t.contourPoints())
            order.push_back(p.Number);
        EXPECT_EQ(order, k.order);
    }
}

// A number that is no number stops the addition before anything is written.
VLM_BOTH_BACKENDS(CalcTransfers, AddedPointBadNumber, Transfers& t) {
    t.start({{1, 0, 0}});
    t.row(2, 1, 1, QStringLiteral("7a"));
    EXPECT_THROW(t.calc.AppendAllPoints(), VlmError);
    EXPECT_EQ(t.contourPoints().size(), 1u);
}

// Two runs make one plan contour of two closed rings, each closing point
// numbered as its ring's first; the card opens on it with "Edit". A failure
// in the middle leaves no row.
VLM_BOTH_BACKENDS(CalcTransfers, PlanContourFromTwoRuns, Transfers& t) {
    t.start(kFive);
    t.row(2, 0, 0);
    t.row(3, 10, 0);
    t.row(4, 10, 10);
    t.row(6, 20, 20);
    t.row(7, 30, 20);
    t.row(8, 30, 30);
    WorkingRows::failOn(t.db.m, QStringLiteral("LandPoint"), QStringLiteral("INSERT"));
    EXPECT_THROW(t.calc.CreatePlanFromTable(), VlmError);
    EXPECT_EQ(t.db.count("Select Count(*) From Land"), 0);
    EXPECT_TRUE(t.cards.Calls.empty());
    t.db.m.run(t.db.m.isPg() ? QStringLiteral("Drop Trigger vlm_fail_landpoint_insert On landpoint")
                             : QStringLiteral("Drop Trigger vlm_fail_landpoint_insert"));

    t.calc.CreatePlanFromTable();
    ASSERT_EQ(t.db.count("Select Count(*) From Land"), 1);
    const int plan = t.db.count("Select ID_Land From Land");
    EXPECT_EQ(t.db.m.value(QStringLiteral("Select Name From Land")).toString(),
              u8("Созданный из таблицы расчётов"));
    std::vector<double> numbers;
    for (const auto& p : t.points("LandPoint", "ID_Land", plan))
        numbers.push_back(p.Number);
    EXPECT_EQ(numbers, (std::vector<double>{1, 2, 3, 1, 5, 6, 7, 5}));
    EXPECT_EQ(t.cards.Calls, std::vector<std::string>{"TNewPlan " + std::to_string(plan) + " Edit"});
}

// With the catalogue layer active the annotation is a point annotation of
// note layer 4.
VLM_BOTH_BACKENDS(CalcTransfers, AnnotationOnTheCatalogue, Transfers& t) {
    t.start(kFive);
    t.db.host.LVLayer.Caption = u8("каталог координат");
    int cards = 0;
    Installed<bool(const QString&)> card(DrawingLinks::NoteCard, [&](const QString& hint) {
        EXPECT_EQ(hint, QStringLiteral("Edit"));
        ++cards;
        return true;
    });
    t.row(2, 0, 0);
    t.row(3, 10, 0);
    t.row(4, 10, 10);
    t.calc.CreateCosmeticObject();
    QSqlQuery q = t.db.m.run(QStringLiteral("Select ID_Type, ID_Layer, ID_Note From Note Where Note = ?"),
                             {u8("Созданный из таблицы расчётов")});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(q.value(1).toInt(), 4);
    EXPECT_EQ(t.points("NotePoint", "ID_Note", q.value(2).toInt()).size(), 4u);
    EXPECT_EQ(cards, 1);
}

// The traverse from the table's first run: two stations, the traverse
// points without the closing copy, distances and angles on the inner ones.
VLM_BOTH_BACKENDS(CalcTransfers, TraverseFromCoordinates, Transfers& t) {
    t.start(kFive);
    t.row(2, 0, 0);
    t.row(3, 10, 0);
    t.row(4, 10, 10);
    t.row(5, 0, 10);
    Installed<std::optional<int>(const QString&)> project(
        DrawingLinks::NewProject, [&](const QString& hint) -> std::optional<int> {
            EXPECT_EQ(hint, QStringLiteral("New"));
            QSqlDatabase db = t.db.m.conn().database();
            return t.db.m.conn()
                .dialect()
                .insertRow(db, QStringLiteral("Geodetic"), {"Name", "HV", "Round"},
                           {QStringLiteral("ход"), false, 2}, QStringLiteral("ID_Geodetic"))
                .toInt();
        });
    t.calc.CreateInverseTraverse();
    QSqlQuery q =
        t.db.m.run(QStringLiteral("Select NPoint, L, Lcut, Lcutg From Geoproject Order By SortNumber"));
    QStringList names;
    QList<bool> measured;
    while (q.next()) {
        names << q.value(0).toString();
        measured << !q.value(1).isNull();
        if (!q.value(1).isNull()) {
            EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 10);
            // The left angle of a right turn, up to the routines' offset of
            // a due-north side.
            EXPECT_NEAR(q.value(2).toDouble(), 270, 0.02);
        }
    }
    EXPECT_EQ(names, (QStringList{"AAAA", "BBBB", u8("т1"), u8("т2")}));
    EXPECT_EQ(measured, (QList<bool>{false, true, true, false}));
    EXPECT_EQ(t.db.count("Select Count(*) From Geostation"), 2);
}

// The reduction takes P1 to P3 and P2 to P4 over the contour's points and
// shifts heights by Z4 - Z2; the parcel is not changed.
VLM_BOTH_BACKENDS(CalcTransfers, ReductionOfABase, Transfers& t) {
    t.start({{1, 10, 0}, {2, 0, 10}});
    t.db.m.run(QStringLiteral("Update Point Set Z = 2"));
    t.db.dm().TbPoint->refresh();
    std::vector<VlmTypes::TArrPoint> answers(4);
    const double places[4][3] = {{0, 0, 1}, {10, 0, 3}, {100, 100, 0}, {100, 120, 8}};
    for (int i = 0; i < 4; ++i) {
        answers[size_t(i)].X = places[i][0];
        answers[size_t(i)].Y = places[i][1];
        answers[size_t(i)].H = places[i][2];
    }
    size_t step = 0;
    Installed<std::optional<DrawingLinks::PickedPoints>(const QString&, bool)> picker(
        DrawingLinks::ListPoint, [&](const QString&, bool) -> std::optional<DrawingLinks::PickedPoints> {
            DrawingLinks::PickedPoints p;
            p.Point = answers[step++];
            return p;
        });
    t.calc.ReduceBaseline();
    auto num = [&](int r, int c) { return CalcText::lenient(t.cell(r, c)); };
    EXPECT_NEAR(num(2, 6), 100, 1e-9);
    EXPECT_NEAR(num(2, 7), 120, 1e-9);
    EXPECT_NEAR(num(3, 6), 80, 1e-9);
    EXPECT_NEAR(num(3, 7), 100, 1e-9);
    EXPECT_NEAR(num(2, 8), 2 + 8 - 3, 1e-9);
    EXPECT_EQ(t.cell(3, 12), QStringLiteral("2"));
    EXPECT_EQ(t.contourPoints()[0].X, 10) << "the parcel is not changed";
}

// The road of one construction: a rectangle by two vertices with width 5
// lies on the right of P1 -> P2, closes on its first point, and becomes one
// closed plan contour.
VLM_BOTH_BACKENDS(CalcTransfers, RectangleIntoPlanContour, Transfers& t) {
    t.start(kFive);
    t.db.doc.LoadModel(true);
    int object = -1;
    for (int i = 0; i < t.db.doc.Model.Items.size(); ++i)
        if (t.db.doc.Model.Items[i].LayerKind == LayerParcel)
            object = i;
    ASSERT_GE(object, 0);
    const auto& vertices = t.db.doc.Model.Items[object].Points;
    auto pick = [&](int v) {
        VlmTypes::TSelObjectItem hit;
        hit.ObjectIndex = object;
        hit.VertexIndex = v;
        hit.OnObject = hit.OnVertex = true;
        t.calc.ConstructionPick(vertices[v].Y, vertices[v].X, hit);
    };
    t.calc.AskLine = [](const QString& caption, QString& text) {
        EXPECT_EQ(caption, u8("Ширина, м"));
        EXPECT_EQ(text, QStringLiteral("10"));
        text = QStringLiteral("5");
        return true;
    };
    t.calc.ChooseTool(QStringLiteral("n2PntToPoly"));
    pick(0);
    const int first = t.db.doc.LastCalcRow() + 2;
    pick(1);
    std::vector<std::pair<double, double>> rows;
    for (int r = first; !t.cell(r, 6).isEmpty(); ++r)
        rows.emplace_back(CalcText::lenient(t.cell(r, 6)), CalcText::lenient(t.cell(r, 7)));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.front(), rows.back());
    EXPECT_NEAR(rows[2].first, 10, 0.002);
    EXPECT_NEAR(rows[2].second, 5, 0.002) << "on the right (east) of the northward side";

    t.calc.CreatePlanFromTable();
    ASSERT_EQ(t.db.count("Select Count(*) From Land"), 1);
    const int plan = t.db.count("Select ID_Land From Land");
    const auto stored = t.points("LandPoint", "ID_Land", plan);
    ASSERT_EQ(stored.size(), 5u) << "the closing row is the ring's own";
    EXPECT_EQ(stored.front().Number, stored.back().Number);
    EXPECT_EQ(t.cards.Calls, std::vector<std::string>{"TNewPlan " + std::to_string(plan) + " Edit"});
}

// The current point into the row below the current row, twice: two
// successive points in two rows. The table into the import window: an
// empty height becomes "0" and each row a point line.
VLM_BOTH_BACKENDS(CalcTransfers, PointsIntoTheTableAndOut, Transfers& t) {
    t.start(kFive);
    t.calc.CurrentRow = 3;
    t.calc.AddCurrentPointToTable();
    t.calc.AddCurrentPointToTable();
    EXPECT_EQ(t.calc.CurrentRow, 5);
    EXPECT_EQ(CalcText::lenient(t.cell(4, 6)), 0);
    EXPECT_EQ(CalcText::lenient(t.cell(5, 6)), 10);
    EXPECT_EQ(CalcText::lenient(t.cell(5, 7)), 0);

    t.clearTable();
    t.row(2, 1.5, 2.25);
    t.row(3, 3, 4);
    t.cell(2, 8).clear();
    t.cell(3, 13) = QStringLiteral(" код ");
    QStringList lines;
    Installed<void(const QString&)> import(DrawingLinks::AddImportLine,
                                           [&](const QString& line) { lines << line; });
    t.calc.c1Click();
    EXPECT_EQ(t.cell(2, 8), QStringLiteral("0"));
    const Precision::PrecisionSettings p = Geometry::Db::RecalcSettingsFromSettings().Precision;
    EXPECT_EQ(lines, (QStringList{Geometry::FormatPointLine(QStringLiteral("1"), QString(), 1.5, 2.25, 0, p),
                                  Geometry::FormatPointLine(QStringLiteral("2"), u8("код"), 3, 4, 0, p)}));
}

// With a note layer open for editing, the line by two points and an offset
// becomes a line annotation "Новый объект" of that layer; the table stays.
VLM_BOTH_BACKENDS(CalcTransfers, ToolIntoLineAnnotation, Transfers& t) {
    t.start(kFive);
    t.db.host.LVLayer.Caption = u8("ситуация");
    t.db.host.LVLayer.EditImage = EditorHost::ImageEditable;
    t.db.doc.LoadModel(true);
    int object = -1;
    for (int i = 0; i < t.db.doc.Model.Items.size(); ++i)
        if (t.db.doc.Model.Items[i].LayerKind == LayerParcel)
            object = i;
    ASSERT_GE(object, 0);
    const auto vertices = t.db.doc.Model.Items[object].Points;
    t.calc.ChooseTool(QStringLiteral("n2PntToLine"));
    for (int v : {0, 1}) {
        VlmTypes::TSelObjectItem hit;
        hit.ObjectIndex = object;
        hit.VertexIndex = v;
        hit.OnObject = hit.OnVertex = true;
        t.calc.ConstructionPick(vertices[v].Y, vertices[v].X, hit);
    }
    t.calc.ConstructionPick(-2, 10, VlmTypes::TSelObjectItem());
    QSqlQuery q =
        t.db.m.run(QStringLiteral("Select ID_Type, ID_Layer, PenStyle, ID_Note From Note Where Note = ?"),
                   {u8("Новый объект")});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
    EXPECT_EQ(q.value(1).toInt(), 2);
    EXPECT_EQ(q.value(2).toInt(), 1);
    const auto stored = t.points("NotePoint", "ID_Note", q.value(3).toInt());
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_NEAR(stored[0].Y, -2, 0.002) << "the marks on the side of the free pick";
    EXPECT_LT(t.db.doc.LastCalcRow(), 2) << "no point rows";
}
