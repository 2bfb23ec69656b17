// The cuts, merges, buffers and points on a line of the drawing editor as
// the user runs them: questions, rows of the calculation table and rows
// stored in the register.
#include "drawing/DrawingLinks.h"
#include "drawing/PolygonCommands.h"
#include "drawing/tests/DrawingFixture.h"
#include "drawing/tests/RecordingEditorServices.h"
#include "platform/sql/LockWait.h"
#include "testsupport/OtherWriter.h"
#include "testsupport/ScriptedPrompt.h"

#include <QSqlQuery>

#include <cmath>

namespace {
// A 10 m square parcel at (100, 100): the recalculation takes a coordinate
// of 0 for "no point".
struct Cuts {
    DrawDb& t;
    PolygonCommands ops{*t.doc};
    int parcel = 0;
    std::vector<int> keys;

    explicit Cuts(DrawDb& db) : t(db) {
        t.doc->CanEditPoints = [] { return true; };
        parcel = t.addParcel(QStringLiteral("вул. Садова, 1"));
        keys = t.addBoundary(t.addContour(parcel), SquareRing(100, 100, 10));
        t.doc->ReloadAndRedraw();
    }
    // Rows of the calculation table from row 2 on, (X, Y) until an empty one.
    std::vector<std::pair<double, double>> tableRun(int from = 2) const {
        std::vector<std::pair<double, double>> out;
        for (size_t r = size_t(from); r < t.host.StringGrid1.size() && !t.host.StringGrid1[r][6].isEmpty();
             ++r)
            out.push_back({QString(t.host.StringGrid1[r][6]).replace(',', '.').toDouble(),
                           QString(t.host.StringGrid1[r][7]).replace(',', '.').toDouble()});
        return out;
    }
    void select(std::initializer_list<int> objects) {
        t.doc->Selection.Items.clear();
        for (int o : objects) {
            VlmTypes::TSelObjectItem item;
            item.ObjectIndex = o;
            t.doc->Selection.Items.append(item);
        }
    }
    int indexOf(int layerKind, int n = 0) const {
        for (int i = 0; i < t.doc->Model.Items.size(); ++i)
            if (t.doc->Model.Items[i].LayerKind == layerKind && n-- == 0)
                return i;
        return -1;
    }
    // A line of the calculation table from row 2.
    void tableLine(const std::vector<std::pair<double, double>>& points) {
        int r = 2;
        for (const auto& [x, y] : points) {
            t.host.StringGrid1[size_t(r)][6] = QString::number(x);
            t.host.StringGrid1[size_t(r)][7] = QString::number(y);
            t.host.StringGrid1[size_t(r)][8] = QStringLiteral("0");
            ++r;
        }
        t.doc->LoadModel(true);
    }
};
} // namespace

VLM_BOTH_BACKENDS(StripCut, OneSegmentStretchReachesPastBothEdges, DrawDb& t) {
    Cuts c(t);
    // The northern edge picked west to east, then east to west: the strip
    // lies inside the contour both ways.
    for (const auto& [first, second] : {std::pair{c.keys[1], c.keys[2]}, std::pair{c.keys[2], c.keys[1]}}) {
        c.ops.BuildSecantGuide(first, second);
        ASSERT_EQ(c.ops.SecantLine.size(), 4u);
        c.ops.OffsetSecantLine(first, second, 2);
        ASSERT_EQ(c.ops.SecantLine.size(), 2u);
        for (const auto& p : c.ops.SecantLine)
            EXPECT_NEAR(p.X, 108, 1e-9);
        const double from = c.ops.SecantLine[0].Y, to = c.ops.SecantLine[1].Y;
        EXPECT_NEAR(std::min(from, to), 90, 1e-6);
        EXPECT_NEAR(std::max(from, to), 120, 1e-6);
        EXPECT_EQ(c.tableRun().size(), 2u);
        c.ops.SplitParcelBySecant();
        const double strip = first == c.keys[1] ? c.ops.LeftArea : c.ops.RightArea;
        const double rest = first == c.keys[1] ? c.ops.RightArea : c.ops.LeftArea;
        EXPECT_NEAR(std::fabs(strip), 20, 1e-6);
        EXPECT_NEAR(std::fabs(rest), 80, 1e-6);
    }
}

VLM_BOTH_BACKENDS(StripCut, StretchOfTwoSegmentsTurnsItsCorner, DrawDb& t) {
    // North-west corner to south-east corner over the north-east one: an
    // L-shaped strip 2 m wide inside the north and east edges.
    Cuts c(t);
    c.ops.BuildSecantGuide(c.keys[1], c.keys[3]);
    ASSERT_EQ(c.ops.SecantLine.size(), 5u);
    c.ops.OffsetSecantLine(c.keys[1], c.keys[3], 2);
    ASSERT_EQ(c.ops.SecantLine.size(), 3u);
    const double expected[3][2] = {{108, 90}, {108, 108}, {90, 108}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(c.ops.SecantLine[i].X, expected[i][0], 1e-6) << i;
        EXPECT_NEAR(c.ops.SecantLine[i].Y, expected[i][1], 1e-6) << i;
    }
    c.ops.SplitParcelBySecant();
    EXPECT_NEAR(std::fabs(c.ops.LeftArea) + std::fabs(c.ops.RightArea), 100, 1e-6);
    EXPECT_NEAR(std::min(std::fabs(c.ops.LeftArea), std::fabs(c.ops.RightArea)), 36, 1e-6);
}

VLM_BOTH_BACKENDS(StripCut, QuestionsAndTheStoredPart, DrawDb& t) {
    Cuts c(t);
    const int parcels = t.count(QStringLiteral("Object"));
    {
        ScriptedPrompt prompt;
        prompt.expect(QStringLiteral("Сохранить левую(верхнюю) часть площадью 20,000 ?"), MbCancel);
        prompt.expect(QStringLiteral("Сохранить правую(нижнюю) часть площадью 80,000 ?"), MbOk);
        c.ops.SecantCut(c.keys[1], c.keys[2], 2);
        EXPECT_EQ(prompt.pending(), 0);
    }
    EXPECT_TRUE(c.ops.SecantLine.empty());
    ASSERT_EQ(t.count(QStringLiteral("Object")), parcels + 1);
    EXPECT_EQ(t.rows.ID_Object, c.parcel);
    const int stored = t.value(QStringLiteral("SELECT MAX(ID_Object) FROM Object")).toInt();
    EXPECT_EQ(t.value(QStringLiteral("SELECT Address FROM Object WHERE ID_Object = ?"), {stored}).toString(),
              QStringLiteral("вул. Садова, 1 002"));
    EXPECT_EQ(t.count(QStringLiteral("Polygon"), QStringLiteral("ID_Object = ?"), {stored}), 1);
    // The southern part: five points of one closed ring, recalculated.
    const int contour =
        t.value(QStringLiteral("SELECT ID_Polygon FROM Polygon WHERE ID_Object = ?"), {stored}).toInt();
    EXPECT_EQ(t.count(QStringLiteral("Point"), QStringLiteral("ID_Polygon = ?"), {contour}), 5);
    EXPECT_NEAR(t.value(QStringLiteral("SELECT Area FROM Object WHERE ID_Object = ?"), {stored}).toDouble(),
                80, 1e-6);
    EXPECT_NEAR(
        t.value(QStringLiteral("SELECT MAX(X) FROM Point WHERE ID_Polygon = ?"), {contour}).toDouble(), 108,
        1e-9);

    // The left part stored, the right one not.
    {
        ScriptedPrompt prompt;
        prompt.expect(QStringLiteral("Сохранить левую(верхнюю)"), MbOk);
        prompt.expect(QStringLiteral("Сохранить правую(нижнюю)"), MbCancel);
        c.ops.SecantCut(c.keys[1], c.keys[2], 2);
    }
    ASSERT_EQ(t.count(QStringLiteral("Object")), parcels + 2);
    const int left = t.value(QStringLiteral("SELECT MAX(ID_Object) FROM Object")).toInt();
    EXPECT_EQ(t.value(QStringLiteral("SELECT Address FROM Object WHERE ID_Object = ?"), {left}).toString(),
              QStringLiteral("вул. Садова, 1 001"));
    EXPECT_NEAR(t.value(QStringLiteral("SELECT Area FROM Object WHERE ID_Object = ?"), {left}).toDouble(), 20,
                1e-6);
}

VLM_BOTH_BACKENDS(StripCut, AFailureLeavesNoNewParcel, DrawDb& t) {
    Cuts c(t);
    const QStringList parcels = t.snapshot(QStringLiteral("Object"));
    const QStringList contours = t.snapshot(QStringLiteral("Polygon"));
    c.ops.BuildSecantGuide(c.keys[1], c.keys[2]);
    c.ops.OffsetSecantLine(c.keys[1], c.keys[2], 2);
    c.ops.SplitParcelBySecant();
    t.failOn(QStringLiteral("Point"), QStringLiteral("INSERT"), QStringLiteral("NEW.SortNumber = 3"));
    EXPECT_THROW(c.ops.SavePartAsParcel(1), VlmError);
    t.stopFailing(QStringLiteral("Point"), QStringLiteral("INSERT"));
    EXPECT_EQ(t.snapshot(QStringLiteral("Object")), parcels);
    EXPECT_EQ(t.snapshot(QStringLiteral("Polygon")), contours);
    // Without right 22 nothing is stored either.
    t.doc->CanEditPoints = [] { return false; };
    ScriptedPrompt prompt;
    prompt.expect(QStringLiteral("Нет прав"));
    c.ops.SavePartAsParcel(1);
    EXPECT_EQ(t.snapshot(QStringLiteral("Object")), parcels);
}

VLM_BOTH_BACKENDS(Secant, CutsOfSelectedObjects, DrawDb& t) {
    Cuts c(t);
    // "Разрезание участка линией" with two objects: the message only.
    c.tableLine({{105, 95}, {105, 115}});
    c.select({c.indexOf(LayerParcel), c.indexOf(LayerCalcTable)});
    const auto grid = t.host.StringGrid1;
    {
        ScriptedPrompt prompt;
        prompt.expect(QStringLiteral("необходимо выбрать только один объект"));
        c.ops.nSecantPolygonClick();
    }
    EXPECT_EQ(t.host.StringGrid1, grid);
    // With the line alone: both parts after the table.
    c.select({c.indexOf(LayerCalcTable)});
    c.ops.nSecantPolygonClick();
    EXPECT_EQ(c.tableRun(5).size(), 5u);
    EXPECT_EQ(c.tableRun(11).size(), 5u);
    EXPECT_TRUE(c.ops.SecantLine.empty());

    // "Разрезание" of the parcel ring by the line into the table.
    c.tableLine({{105, 95}, {105, 115}});
    for (size_t r = 4; r < 20; ++r)
        t.host.StringGrid1[r] = {};
    t.doc->LoadModel(true);
    c.select({c.indexOf(LayerParcel), c.indexOf(LayerCalcTable)});
    c.ops.nSecantClick();
    EXPECT_EQ(c.tableRun(2).size(), 5u);
    EXPECT_EQ(c.tableRun(8).size(), 5u);
    // A line crossing nothing: parts of fewer than four lines change nothing.
    c.tableLine({{150, 95}, {150, 115}});
    for (size_t r = 4; r < 20; ++r)
        t.host.StringGrid1[r] = {};
    t.doc->LoadModel(true);
    c.select({c.indexOf(LayerParcel), c.indexOf(LayerCalcTable)});
    const auto before = t.host.StringGrid1;
    RecordingEditorServices services;
    services.InstallIn(t.host.Table);
    c.ops.nSecantClick();
    EXPECT_EQ(t.host.StringGrid1, before);
    EXPECT_EQ(services.count("RedrawTableOverlay"), 1);
}

VLM_BOTH_BACKENDS(Secant, PlanContourCutInTwo, DrawDb& t) {
    Cuts c(t);
    const int plan = t.plan(c.parcel, QStringLiteral("план"), SquareRing(100, 100, 10));
    c.tableLine({{105, 95}, {105, 115}});
    c.select({c.indexOf(LayerPlan), c.indexOf(LayerCalcTable)});
    {
        ScriptedPrompt prompt;
        prompt.expect(QStringLiteral("Выполнить сохранение первый части"), MbYes);
        c.ops.nSecantClick();
    }
    ASSERT_EQ(t.count(QStringLiteral("Land"), QStringLiteral("ID_Object = ?"), {c.parcel}), 2);
    EXPECT_EQ(t.count(QStringLiteral("LandPoint"), QStringLiteral("ID_Land = ?"), {plan}), 5);
    const int second = t.value(QStringLiteral("SELECT MAX(ID_Land) FROM Land")).toInt();
    EXPECT_EQ(t.count(QStringLiteral("LandPoint"), QStringLiteral("ID_Land = ?"), {second}), 5);
    // The first part (left of the line in the model's easting-first order:
    // south of a line running east) stays in the plan, the other is new.
    const double a =
        t.value(QStringLiteral("SELECT MAX(X) FROM LandPoint WHERE ID_Land = ?"), {plan}).toDouble();
    const double b =
        t.value(QStringLiteral("SELECT MIN(X) FROM LandPoint WHERE ID_Land = ?"), {second}).toDouble();
    EXPECT_EQ(a, 105);
    EXPECT_EQ(b, 105);
}

VLM_BOTH_BACKENDS(PickCommands, MergeBuffersAndPointsOnALine, DrawDb& t) {
    Cuts c(t);
    t.plan(c.parcel, QStringLiteral("a"), SquareRing(100, 100, 10));
    t.plan(c.parcel, QStringLiteral("b"), SquareRing(100, 110, 10));
    t.doc->LoadModel(true);
    c.select({c.indexOf(LayerPlan, 0), c.indexOf(LayerPlan, 1)});
    c.ops.nSplitClick();
    EXPECT_EQ(c.tableRun(2).size(), 7u);
    EXPECT_TRUE(t.host.StringGrid1[9][6].isEmpty());

    // The checks come before any question.
    c.select({});
    std::vector<QString> asked;
    c.ops.AskLine = [&asked](const QString& caption, QString& text) {
        asked.push_back(caption);
        text = QStringLiteral("10");
        return true;
    };
    {
        ScriptedPrompt prompt;
        prompt.expect(QStringLiteral("Нет выбранных объектов !"));
        prompt.expect(QStringLiteral("Нет выбранных объектов !"));
        prompt.expect(QStringLiteral("Нет выбранных объектов !"));
        prompt.expect(QStringLiteral("Нет выбранных объектов."));
        prompt.expect(QStringLiteral("не мение двух объектов"));
        c.ops.NPickBufferForLineClick();
        c.ops.NPickBufferForPointClick();
        c.ops.nPointsOnLineClick();
        c.ops.NPickDirectionClick();
        c.ops.NPickIntersectClick();
    }
    EXPECT_TRUE(asked.empty());

    // Points on a line of 25 m into the table, then as an annotation.
    for (size_t r = 1; r < t.host.StringGrid1.size(); ++r)
        t.host.StringGrid1[r] = {};
    c.tableLine({{100, 100}, {100, 125}});
    c.select({c.indexOf(LayerCalcTable)});
    c.ops.nPointsOnLineClick();
    const auto run = c.tableRun(5);
    ASSERT_EQ(run.size(), 2u);
    EXPECT_EQ(run[0].second, 110);
    EXPECT_EQ(run[1].second, 120);
    t.host.LVLayer.Caption = QStringLiteral("обозначения");
    t.host.LVLayer.EditImage = EditorHost::ImageEditable;
    t.doc->LoadModel(true);
    c.select({c.indexOf(LayerCalcTable)});
    const auto grid = t.host.StringGrid1;
    c.ops.nPointsOnLineClick();
    EXPECT_EQ(t.host.StringGrid1, grid);
    QSqlQuery q = TestDb::runOn(
        t.conn,
        QStringLiteral("SELECT ID_Note, ID_Type, ID_Layer, TextSymbol, FontName, Note FROM Note "
                       "WHERE ID_Object = ?"),
        {c.parcel});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(q.value(2).toInt(), 0);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("l"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("Wingdings"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("Новый объект"));
    EXPECT_EQ(t.count(QStringLiteral("NotePoint"), QStringLiteral("ID_Note = ?"), {q.value(0)}), 2);
    EXPECT_FALSE(q.next());

    // A cancelled question changes nothing.
    c.ops.AskLine = [](const QString&, QString&) { return false; };
    const auto untouched = t.host.StringGrid1;
    c.ops.NPickBufferForLineClick();
    c.ops.NPickBufferForPointClick();
    EXPECT_EQ(t.host.StringGrid1, untouched);
}

TEST(CalculationPicks, TwoPointsThenTheWindow) {
    // The picker's answers in turn: a first pick not confirmed ends it; a
    // second pick not confirmed starts again from the first.
    struct Case {
        const char* name;
        QStringList answers;
        int windows;
        QStringList hints;
    } cases[] = {
        {"both Ok", {"Ok", "Ok"}, 1, {"Line1", "Line2"}},
        {"second Cancel starts over", {"Ok", "Cancel", "Ok", "Ok"}, 1, {"Line1", "Line2", "Line1", "Line2"}},
        {"first Cancel", {"Cancel"}, 0, {"Line1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int next = 0, windows = 0;
        QStringList hints;
        DrawingLinks::ListPoint = [&](const QString& hint,
                                      bool) -> std::optional<DrawingLinks::PickedPoints> {
            hints << hint;
            DrawingLinks::PickedPoints p;
            p.Point.ID = next + 1;
            const QString answer = next < c.answers.size() ? c.answers[next++] : QStringLiteral("Cancel");
            if (answer != QLatin1String("Ok"))
                return std::nullopt;
            return p;
        };
        DrawingLinks::CalcLine = [&](const DrawingLinks::ChosenPoint& a, const DrawingLinks::ChosenPoint& b) {
            ++windows;
            EXPECT_EQ(b.ID_Point, a.ID_Point + 1);
        };
        EditorHost host;
        DrawingDocument doc(host);
        PolygonCommands(doc).CutBySecantLine();
        EXPECT_EQ(windows, c.windows);
        EXPECT_EQ(hints, c.hints);
    }
    DrawingLinks::ListPoint = nullptr;
    DrawingLinks::CalcLine = nullptr;
}

namespace {
// Esc on the wait as soon as it shows; how many prompts had been shown
// when it first showed.
struct EscOnTheWait : LockWaitFace {
    const ScriptedPrompt& prompt;
    int waits = 0;
    qsizetype promptsBefore = -1;
    explicit EscOnTheWait(const ScriptedPrompt& p) : prompt(p) {}
    bool Stop() override {
        if (waits++ == 0)
            promptsBefore = prompt.shown().size();
        return true;
    }
    void Over() override {}
};
} // namespace

// A part stored as a parcel while another workstation's import holds the
// parcel table: the question about a cadastral number found elsewhere is
// asked before anything waits, the wait then shows, and Esc there stores
// nothing; once the import is over the same part is stored.
VLM_BOTH_BACKENDS(StripCut, APartBehindAnotherWorkstationAsksFirstThenWaits, DrawDb& t) {
    Cuts c(t);
    const QString ikn = QStringLiteral("0512300456:01:001:0001");
    t.value(QStringLiteral("UPDATE Object SET IKN = ? WHERE ID_Object = ?"), {ikn, c.parcel});
    t.parcel({.IKN = ikn, .Address = QStringLiteral("вул. Садова, 5")});
    c.ops.BuildSecantGuide(c.keys[1], c.keys[2]);
    c.ops.OffsetSecantLine(c.keys[1], c.keys[2], 2);
    c.ops.SplitParcelBySecant();
    const QStringList parcels = t.snapshot(QStringLiteral("Object"));
    const QStringList contours = t.snapshot(QStringLiteral("Polygon"));
    ScriptedPrompt prompt;
    {
        EscOnTheWait esc(prompt);
        LockWait::Scope scope(esc);
        OtherWriter other(t.conn, t.isPg() ? t.pg->user() : QString());
        prompt.expect(QStringLiteral("найден в земельных участках"), MbNo);
        EXPECT_THROW(c.ops.SavePartAsParcel(1), LockWaitStopped);
        EXPECT_EQ(prompt.pending(), 0);
        EXPECT_GT(esc.waits, 0);
        EXPECT_EQ(esc.promptsBefore, 1);
    }
    EXPECT_EQ(t.snapshot(QStringLiteral("Object")), parcels);
    EXPECT_EQ(t.snapshot(QStringLiteral("Polygon")), contours);

    prompt.expect(QStringLiteral("найден в земельных участках"), MbNo);
    c.ops.SavePartAsParcel(1);
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(t.count(QStringLiteral("Object")), parcels.size() + 1);
}
