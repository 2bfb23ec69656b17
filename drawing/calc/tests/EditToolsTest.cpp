// The construction tools that change the drawing: side length, angle at a
// vertex, the transformations over two picks, the secant cut, the area
// correction and the centre line.
#include "CalcFixture.h"
#include "common/VlmFunctionsGeodesy.h"

#include <cmath>

using namespace VlmTypes;

namespace {
// A parcel with one 20 m contour at (5400000, 1300000) running north, east,
// south, west, loaded into the model; the parcel layer is active and open
// for editing unless said otherwise. The contour's model object.
int parcelSquare(CalcDb& c, bool editable = true) {
    const int parcel = c.t.addParcel();
    const int contour = c.t.addContour(parcel);
    c.t.addBoundary(contour, SquareRing(5400000, 1300000, 20));
    c.t.doc->RecalcParcelMeasures();
    c.t.host.LVLayer.Caption = u8("участок");
    c.t.host.LVLayer.EditImage = editable ? EditorHost::ImageEditable : EditorHost::ImageReadOnly;
    c.doc().LoadModel(true);
    for (int i = 0; i < c.doc().Model.Items.size(); ++i)
        if (c.doc().Model.Items[i].LayerKind == LayerParcel && c.doc().Model.Items[i].ID_Polygon)
            return i;
    return -1;
}

std::pair<double, double> stored(CalcDb& c, int sortNumber) {
    const QVariantList r =
        c.t.row(QStringLiteral("Select X, Y From Point Where ID_Polygon = ? And SortNumber = ?"),
                {c.t.rows.ID_Polygon, sortNumber});
    return {r[0].toDouble(), r[1].toDouble()};
}

// The angle at b clockwise from b->c to b->a, 0 to 360.
double angleAt(std::pair<double, double> a, std::pair<double, double> b, std::pair<double, double> c) {
    double d = VlmFunctions::AngleBetweenLines(c.first, c.second, b.first, b.second, a.first, a.second,
                                               b.first, b.second);
    return d < 0 ? d + 360 : d;
}
} // namespace

// The side length: the proposal keeps P1; a typed length puts P1 on the line
// from P2 towards it; P2 stays.
VLM_BOTH_BACKENDS(EditTools, SideLength, CalcDb& c) {
    const int o = parcelSquare(c);
    ASSERT_GE(o, 0);
    const auto p1 = stored(c, 1), p2 = stored(c, 2);

    c.calc.ChooseTool(QStringLiteral("NEditLength"));
    // Accept what is proposed: the prompt hands the text back unchanged.
    c.calc.AskLine = [&](const QString& caption, QString&) {
        c.asked << caption;
        return true;
    };
    c.pickVertex(o, 0);
    c.pickVertex(o, 1);
    EXPECT_EQ(c.asked, QStringList{u8("Длина, м")});
    EXPECT_TRUE(c.ui.NEditPoints) << "the tool returns to moving";
    EXPECT_NEAR(stored(c, 1).first, p1.first, 0.0005);
    EXPECT_NEAR(stored(c, 1).second, p1.second, 0.0005);

    c.calc.AskLine = [&](const QString&, QString& text) {
        text = QStringLiteral("5");
        return true;
    };
    c.calc.ChooseTool(QStringLiteral("NEditLength"));
    c.pickVertex(o, 0);
    c.pickVertex(o, 1);
    const auto moved = stored(c, 1);
    EXPECT_NEAR(std::hypot(moved.first - p2.first, moved.second - p2.second), 5, 0.001);
    EXPECT_NEAR(moved.second, p2.second, 0.0005) << "on the line towards P1";
    EXPECT_LT(moved.first, p2.first);
    EXPECT_EQ(stored(c, 2), p2) << "P2 stays";
}

// The angle: the proposal keeps P1; 90 makes the sides at P2 perpendicular,
// P1 turning clockwise from the side P2 -> P3.
VLM_BOTH_BACKENDS(EditTools, AngleAtAVertex, CalcDb& c) {
    const int o = parcelSquare(c);
    ASSERT_GE(o, 0);
    const auto p1 = stored(c, 1), p2 = stored(c, 2), p3 = stored(c, 3);
    QStringList proposals;
    QString typed;
    c.calc.AskLine = [&](const QString&, QString& text) {
        proposals << text;
        if (!typed.isEmpty())
            text = typed;
        return true;
    };
    // P1 (0, 0) about P2 (20, 0) from P3 (20, 20): 90 at first.
    c.calc.ChooseTool(QStringLiteral("NEditAngle"));
    c.pickVertex(o, 0);
    c.pickVertex(o, 1);
    c.pickVertex(o, 2);
    ASSERT_EQ(proposals.size(), 1);
    EXPECT_NEAR(CalcText::lenient(proposals[0]), 90, 1e-9);
    EXPECT_NEAR(stored(c, 1).first, p1.first, 0.0005);
    EXPECT_NEAR(stored(c, 1).second, p1.second, 0.0005);

    typed = QStringLiteral("60");
    c.calc.ChooseTool(QStringLiteral("NEditAngle"));
    c.pickVertex(o, 0);
    c.pickVertex(o, 1);
    c.pickVertex(o, 2);
    EXPECT_NEAR(angleAt(stored(c, 1), p2, p3), 60, 0.01);
    EXPECT_NEAR(std::hypot(stored(c, 1).first - p2.first, stored(c, 1).second - p2.second), 20, 0.001);
    typed = QStringLiteral("90");
    c.calc.ChooseTool(QStringLiteral("NEditAngle"));
    c.pickVertex(o, 0);
    c.pickVertex(o, 1);
    c.pickVertex(o, 2);
    EXPECT_NEAR(stored(c, 1).first, p1.first, 0.001) << "90 puts P1 back: the sides are perpendicular";
    EXPECT_NEAR(stored(c, 1).second, p1.second, 0.001);
}

// A locked layer changes no row, the picture is still reloaded.
VLM_BOTH_BACKENDS(EditTools, LockedLayerChangesNothing, CalcDb& c) {
    const int o = parcelSquare(c, false);
    const QStringList before = c.t.snapshot("Point");
    c.answers.push_back({true, QStringLiteral("5")});
    c.calc.ChooseTool(QStringLiteral("NEditLength"));
    c.pickVertex(o, 0);
    c.pickVertex(o, 1);
    EXPECT_EQ(c.t.snapshot("Point"), before);
    EXPECT_TRUE(c.ui.NEditPoints);
    EXPECT_FALSE(c.doc().Model.Items.isEmpty()) << "the model is loaded again";
}

// The adjacency vector: at a boundary point with the cut 90 and the inner
// angle 270, a pick due east gives the turn 90 under the parcel's next
// letter, and the point's letters are joined again; the tool stays chosen.
// Picks on a plan or soil-group vertex write nothing but end the pair;
// without the right to change points nothing is written either.
VLM_BOTH_BACKENDS(EditTools, AdjacencyVector, CalcDb& c) {
    const int o = parcelSquare(c);
    ASSERT_GE(o, 0);
    c.t.exec(QStringLiteral("Delete From TypeLitera"));
    for (const char* l : {"Д", "Б", "А", "Є", "В", "Е", "Г"})
        c.t.exec(QStringLiteral("Insert Into TypeLitera (Litera) Values (?)"), {u8(l)});
    const QVariantList first =
        c.t.row(QStringLiteral("Select ID_Point From Point Where ID_Polygon = ? And SortNumber = 1"),
                {c.t.rows.ID_Polygon});
    const QVariantList second =
        c.t.row(QStringLiteral("Select ID_Point From Point Where ID_Polygon = ? And SortNumber = 2"),
                {c.t.rows.ID_Polygon});
    const int point = first[0].toInt();
    c.t.exec(QStringLiteral("Update Point Set DCut = 90, CutIn = 270, Litera = ? Where ID_Point = ?"),
             {u8("Г"), point});
    c.t.exec(QStringLiteral("Insert Into Vector (ID_Point, Litera, Vector, Gradus) Values (?, ?, 1, 0)"),
             {point, u8("Г")});
    // The largest letter of the parcel sits on another point.
    c.t.exec(QStringLiteral("Insert Into Vector (ID_Point, Litera, Vector, Gradus) Values (?, ?, 1, 0)"),
             {second[0], u8("Е")});
    const auto& p = c.doc().Model.Items[o].Points[0];
    ASSERT_EQ(p.ID, point);
    const double E = p.Y + 10, N = p.X;

    c.calc.ChooseTool(QStringLiteral("nNewVector"));
    c.pickVertex(o, 0);
    c.calc.ConstructionPick(E, N, CalcDb::hit(-1, -1, false));
    const QVariantList added =
        c.t.row(QStringLiteral("Select Vector, Gradus, Litera From Vector Where ID_Point = ? And Vector = 4"),
                {point});
    ASSERT_EQ(added.size(), 3);
    EXPECT_EQ(added[0].toInt(), 4);
    EXPECT_DOUBLE_EQ(added[1].toDouble(), 90);
    EXPECT_EQ(added[2].toString(), u8("Є")) << "the letter after the parcel's largest, Е";
    EXPECT_EQ(c.t.row(QStringLiteral("Select Litera From Point Where ID_Point = ?"), {point})[0].toString(),
              u8("ГЄ"))
        << "in alphabet order, not by code";
    EXPECT_FALSE(c.ui.NEditPoints) << "the tool stays chosen";
    EXPECT_EQ(c.ui.PickedCount, 0);
    EXPECT_TRUE(c.calc.PickedHits.empty());

    // A plan vertex: no table changes, the pair ends.
    c.t.plan(c.t.rows.ID_Object, QStringLiteral("1"), SquareRing(5400100, 1300100, 10));
    c.doc().LoadModel(true);
    int plan = -1;
    for (int i = 0; i < c.doc().Model.Items.size(); ++i)
        if (c.doc().Model.Items[i].LayerKind == LayerPlan)
            plan = i;
    ASSERT_GE(plan, 0);
    const QStringList vectors = c.t.snapshot("Vector"), points = c.t.snapshot("Point");
    c.pickVertex(plan, 0);
    c.calc.ConstructionPick(E, N, CalcDb::hit(-1, -1, false));
    EXPECT_EQ(c.t.snapshot("Vector"), vectors);
    EXPECT_EQ(c.t.snapshot("Point"), points);
    EXPECT_EQ(c.ui.PickedCount, 0);
    EXPECT_FALSE(c.ui.NEditPoints);

    // Without the right: the refusal, nothing written.
    c.doc().CanEditPoints = [] { return false; };
    ScriptedPrompt prompt;
    prompt.expect(QStringLiteral("Нет прав на изменение координат и контуров"));
    const int parcelVertex = [&] {
        for (int i = 0; i < c.doc().Model.Items.size(); ++i)
            if (c.doc().Model.Items[i].LayerKind == LayerParcel && c.doc().Model.Items[i].ID_Polygon)
                return i;
        return -1;
    }();
    c.pickVertex(parcelVertex, 0);
    c.calc.ConstructionPick(E, N, CalcDb::hit(-1, -1, false));
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(c.t.snapshot("Vector"), vectors);
    EXPECT_EQ(c.t.snapshot("Point"), points);
}

// The transformation by key: cancelled in the key conversion, the rotation
// is not shown; accepted, it gets both pairs. Shift and rotate shows the
// rotation with the picks alone.
VLM_BOTH_BACKENDS(EditTools, Transformations, CalcDb& c) {
    const int o = parcelSquare(c);
    int rotations = 0;
    bool withConverted = false;
    std::optional<std::pair<TCalcPoint, TCalcPoint>> answer;
    int owner = 0;
    c.calc.ConvertByKey = [&](int id, const TCalcPoint&, const TCalcPoint&) {
        owner = id;
        return answer;
    };
    c.calc.RotateByPoints = [&](const TCalcPoint& l1, const TCalcPoint&, const TCalcPoint* e1,
                                const TCalcPoint*) {
        ++rotations;
        withConverted = e1 != nullptr;
        EXPECT_DOUBLE_EQ(l1.X, 5400000);
    };
    c.calc.ChooseTool(QStringLiteral("nEditTransform"));
    c.pickVertex(o, 0);
    c.pickVertex(o, 1);
    EXPECT_EQ(owner, c.t.rows.ID_Object);
    EXPECT_EQ(rotations, 0) << "cancelled: the rotation stays unshown";

    answer = std::pair<TCalcPoint, TCalcPoint>{};
    c.calc.ChooseTool(QStringLiteral("nEditTransform"));
    c.pickVertex(o, 0);
    c.pickVertex(o, 1);
    EXPECT_EQ(rotations, 1);
    EXPECT_TRUE(withConverted);

    c.calc.ChooseTool(QStringLiteral("NEditShiftAndRotate"));
    c.pickVertex(o, 0);
    c.pickVertex(o, 1);
    EXPECT_EQ(rotations, 2);
    EXPECT_FALSE(withConverted);
    EXPECT_TRUE(c.ui.NEditPoints);
}

// The secant line asks the width proposing 4 and starts the cut with the
// two points' keys.
VLM_BOTH_BACKENDS(EditTools, SecantLine, CalcDb& c) {
    const int o = parcelSquare(c);
    std::vector<int> keys;
    double width = 0;
    c.calc.SecantCut = [&](int k1, int k2, double w) {
        keys = {k1, k2};
        width = w;
    };
    c.answers.push_back({false, QString()});
    c.calc.ChooseTool(QStringLiteral("NEditSecantLine"));
    c.pickVertex(o, 0);
    c.pickVertex(o, 2);
    EXPECT_TRUE(keys.empty()) << "cancelled";
    EXPECT_EQ(c.shownTexts, QStringList{QStringLiteral("4")});
    c.answers.push_back({true, QStringLiteral("2,5")});
    c.calc.ChooseTool(QStringLiteral("NEditSecantLine"));
    c.pickVertex(o, 0);
    c.pickVertex(o, 2);
    const auto& pts = c.doc().Model.Items[o].Points;
    EXPECT_EQ(keys, (std::vector<int>{pts[0].ID, pts[2].ID}));
    EXPECT_DOUBLE_EQ(width, 2.5);
}

// The area correction from the tool: the parcel's area proposed; the
// refusals change nothing; 500 typed reaches 500 within the rounding.
VLM_BOTH_BACKENDS(EditTools, AreaCorrection, CalcDb& c) {
    const int o = parcelSquare(c);
    const QStringList before = c.t.snapshot("Point");
    struct Refusal {
        const char* name;
        bool ok;
        const char* text;
        int second; // vertex of the second pick, -1: another object
    };
    const Refusal refusals[] = {
        {"cancelled", false, "500", 1},
        {"zero", true, "0", 1},
        {"the current area", true, "400", 1},
    };
    for (const Refusal& r : refusals) {
        c.answers.push_back({r.ok, QString::fromUtf8(r.text)});
        c.calc.ChooseTool(QStringLiteral("nEditArea"));
        c.pickVertex(o, 0);
        c.pickVertex(o, r.second);
        EXPECT_EQ(c.t.snapshot("Point"), before) << r.name;
    }
    EXPECT_EQ(c.asked.front(), u8("Площадь, кв.м"));
    EXPECT_NEAR(CalcText::lenient(c.shownTexts.front()), 400, 1e-9);

    // Picks on two objects.
    const int other = c.object({{0, 0}, {10, 0}, {10, 10}});
    c.answers.push_back({true, QStringLiteral("500")});
    c.calc.ChooseTool(QStringLiteral("nEditArea"));
    c.pickVertex(o, 0);
    c.pickVertex(other, 1);
    EXPECT_EQ(c.t.snapshot("Point"), before) << "two objects";

    c.doc().LoadModel(true);
    c.answers.push_back({true, QStringLiteral("500")});
    c.calc.ChooseTool(QStringLiteral("nEditArea"));
    c.pickVertex(o, 0);
    c.pickVertex(o, 1);
    EXPECT_NEAR(c.t.value("Select Area From Polygon Where ID_Polygon = ?", {c.t.rows.ID_Polygon}).toDouble(),
                500, 0.05);
    EXPECT_EQ(stored(c, 5), stored(c, 1));
}

// The centre line into the table from two rows below the last one; the
// boxes of the first station and target emptied.
VLM_BOTH_BACKENDS(EditTools, CentreLine, CalcDb& c) {
    const int o = c.object({{0, 5}, {0, 0}, {50, 0}, {100, 0}, {100, 5}, {100, 10}, {50, 10}, {0, 10}});
    c.cell(1, 6) = QStringLiteral("1");
    c.calc.ChooseTool(QStringLiteral("nCentreLine"));
    c.pickVertex(o, 0);
    c.pickVertex(o, 4);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(c.calc.Boxes[size_t(i)].isEmpty()) << i;
    const auto line = c.block(3);
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[0], (std::pair<double, double>{0, 5}));
    EXPECT_EQ(line[1], (std::pair<double, double>{50, 5}));
    EXPECT_EQ(line[2], (std::pair<double, double>{100, 5}));
    EXPECT_EQ(c.cell(3, 8), QStringLiteral("0"));

    // Picks on two objects: the message, nothing written.
    const int other = c.object({{200, 0}, {210, 0}, {210, 10}});
    ScriptedPrompt prompt;
    prompt.expect(u8("Необходимо выбрать точку начала и конца центральной линии для требуемого объекта !"));
    c.calc.ChooseTool(QStringLiteral("nCentreLine"));
    c.pickVertex(o, 0);
    c.pickVertex(other, 0);
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(c.doc().LastCalcRow(), 5);
}
