// The calculation table: clearing with the archive of computed points, the
// overlay of its runs and marks, the row commands, the polar traverse and
// the computations over points chosen in the point picker.
#include "CalcFixture.h"
#include "drawing/DrawingLinks.h"
#include "drawing/calc/CalcGridModel.h"
#include "platform/picture/VectorPicture.h"
#include "register/tests/LaterLinks.h"

#include <QSqlQuery>

#include <cmath>

namespace {
void fillRow(CalcDb& c, int row, const char* x, const char* y, const char* z = "") {
    c.cell(row, 6) = QString::fromUtf8(x);
    c.cell(row, 7) = QString::fromUtf8(y);
    c.cell(row, 8) = QString::fromUtf8(z);
}

void setBoxes(CalcDb& c, const std::vector<const char*>& texts) {
    for (size_t i = 0; i < texts.size(); ++i)
        c.calc.Boxes[i] = QString::fromUtf8(texts[i]);
}

int archivePoints(CalcDb& c, int parcel) {
    return c.t.count(QStringLiteral("NotePoint"),
                     QStringLiteral("ID_Note IN (SELECT ID_Note FROM Note WHERE ID_Object = ? AND Note = ?)"),
                     {parcel, u8("Список вычисленных точек")});
}

struct Drawn {
    int lines = 0, squares = 0, circles = 0;
    QStringList texts;
};
Drawn drawn(const VectorPicture& p) {
    Drawn d;
    for (const PictureRecord& r : p.records()) {
        if (r.kind == PictureRecord::Polyline)
            ++d.lines;
        else if (r.kind == PictureRecord::Rectangle)
            ++d.squares;
        else if (r.kind == PictureRecord::Ellipse)
            ++d.circles;
        else if (r.kind == PictureRecord::Text)
            d.texts << r.text;
    }
    return d;
}
} // namespace

// Clearing stores every point with X and Y in the archive annotation once,
// empties the table and keeps the boxes only while a pick exists.
VLM_BOTH_BACKENDS(CalcTable, ClearingArchivesEachPointOnce, CalcDb& c) {
    const int parcel = c.t.addParcel();
    setBoxes(c, {"1", "2", "0", "3", "4", "0"});
    fillRow(c, 2, "10", "20", "1,5");
    fillRow(c, 3, "11,25", "21");
    fillRow(c, 5, "12", ""); // no Y: not archived
    c.calc.PickedHits.assign(1, VlmTypes::TSelObjectItem());
    c.calc.ClearTable();
    EXPECT_EQ(c.calc.Boxes[3], QStringLiteral("3")) << "a pick keeps the boxes";
    EXPECT_EQ(c.doc().LastCalcRow(), 1) << "only the station row from the boxes";
    EXPECT_EQ(archivePoints(c, parcel), 2);

    c.calc.PickedHits.clear();
    fillRow(c, 2, "10", "20");
    fillRow(c, 3, "11,25", "21");
    fillRow(c, 4, "13", "23");
    c.calc.ClearTable();
    EXPECT_EQ(archivePoints(c, parcel), 3) << "a point stored before is not repeated";
    for (const QString& box : c.calc.Boxes)
        EXPECT_TRUE(box.isEmpty());
    EXPECT_EQ(c.doc().LastCalcRow(), 0);

    QSqlQuery q = TestDb::runOn(c.t.conn,
                                QStringLiteral("SELECT ID_Layer, ID_Type, PointStyle, FontName, FontSize, "
                                               "PenColor, TextColor FROM Note WHERE ID_Object = ?"),
                                {parcel});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 4);
    EXPECT_EQ(q.value(1).toInt(), 2);
    EXPECT_EQ(q.value(2).toInt(), 2);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("Arial Cyr"));
    EXPECT_EQ(q.value(4).toInt(), 6);
    EXPECT_EQ(q.value(5).toInt(), 33023);
    EXPECT_EQ(q.value(6).toInt(), 128);
    EXPECT_FALSE(q.next()) << "one archive annotation";
}

// A run is drawn as lines between its points, a square and the row number
// at each; a run that comes back to its first point is closed and the next
// point starts anew. The boxes' circles show only without picks.
TEST(CalcTableOverlay, RunsSquaresNumbersAndCircles) {
    CalcDb c(DbKind::SQLite);
    fillRow(c, 2, "0", "0");
    fillRow(c, 3, "10", "0");
    fillRow(c, 4, "10", "10");
    fillRow(c, 5, "0", "0"); // back at the first point
    fillRow(c, 6, "20", "20");
    fillRow(c, 7, "30", "20");
    fillRow(c, 9, "40", "40"); // after an empty row
    Drawn d = drawn(*c.calc.TablePicture());
    EXPECT_EQ(d.lines, 3 + 1);
    EXPECT_EQ(d.squares, 7);
    for (const char* n : {"1", "2", "3", "4", "5", "6", "8"})
        EXPECT_TRUE(d.texts.contains(QString::fromLatin1(n))) << n;
    EXPECT_EQ(d.circles, 0);

    setBoxes(c, {"0", "0", "", "5", "5", "", "1", "1"});
    d = drawn(*c.calc.TablePicture());
    EXPECT_EQ(d.circles, 3);
    EXPECT_EQ(d.lines, 4 + 1) << "station 1 to target 1; station 2 has no target";

    const int o = c.object({{0, 0}, {1, 1}});
    c.calc.PickedHits = {CalcDb::hit(o, 0), CalcDb::hit(o, 1)};
    d = drawn(*c.calc.TablePicture());
    EXPECT_EQ(d.circles, 2) << "the picks instead of the boxes";
    EXPECT_EQ(d.lines, 4);
}

// A keystroke recomputes the table and marks the model for reloading once
// the station, the target and the first two rows are there.
TEST(CalcTableOverlay, KeystrokeRecomputes) {
    CalcDb c(DbKind::SQLite);
    setBoxes(c, {"0", "0", "", "100", "0", ""});
    c.calc.StringGrid1SetEditText(1, 1, QStringLiteral("10"));
    EXPECT_FALSE(c.ui.ReloadPending);
    c.calc.StringGrid1SetEditText(1, 2, QStringLiteral("90"));
    EXPECT_NEAR(c.num(2, 7), 10, 1e-5);
    EXPECT_TRUE(c.ui.ReloadPending);
    EXPECT_TRUE(c.ui.TableImage && !c.ui.TableImage->isEmpty());
}

// The polar traverse: each row with an angle gives the next row's point,
// oriented back on the row it came from; a row without an angle stops.
TEST(CalcTableTraverse, PolarPoints) {
    CalcDb c(DbKind::SQLite);
    setBoxes(c, {"0", "0", "0", "100", "0", "0"});
    c.cell(1, 1) = QStringLiteral("10");
    c.cell(1, 2) = QStringLiteral("90");
    c.cell(1, 3) = QStringLiteral("0");
    c.cell(1, 4) = QStringLiteral("0");
    c.cell(2, 1) = QStringLiteral("10");
    c.cell(2, 2) = QStringLiteral("270");
    c.cell(3, 1) = QStringLiteral("5"); // a distance without an angle
    c.calc.ComputeTableCoordinates();
    // Up to the point routines' offset of a due-north direction.
    EXPECT_NEAR(c.num(2, 6), 0, 1e-5);
    EXPECT_NEAR(c.num(2, 7), 10, 1e-5);
    EXPECT_NEAR(c.num(3, 6), -10, 1e-5);
    EXPECT_NEAR(c.num(3, 7), 10, 1e-5);
    EXPECT_EQ(c.cell(3, 9), c.cell(2, 6)) << "row 3 looks back on row 2";
    EXPECT_TRUE(c.cell(4, 6).isEmpty()) << "the traverse stops at the row without an angle";

    setBoxes(c, {"0", "0", "0", "3", "4", "12"});
    c.calc.ComputeStationDistances();
    EXPECT_EQ(c.calc.Label28, u8("Lнк. = 13,00"));
    EXPECT_EQ(c.calc.Label27, u8("Lпр. = 5,00"));
}

namespace {
// A picker answering from a list of points by step, or Cancel where the
// list holds nothing; the steps it was shown are kept.
struct ScriptedPicker {
    QStringList shown;
    std::vector<std::optional<VlmTypes::TArrPoint>> answers;
    std::function<void(const QString&)> onStep;
    Installed<std::optional<DrawingLinks::PickedPoints>(const QString&, bool)> link{
        DrawingLinks::ListPoint,
        [this](const QString& hint, bool) -> std::optional<DrawingLinks::PickedPoints> {
            shown << hint;
            if (onStep)
                onStep(hint);
            if (answers.empty()) {
                ADD_FAILURE() << "picker asked once too often at " << hint.toStdString();
                return std::nullopt;
            }
            const auto a = answers.front();
            answers.erase(answers.begin());
            if (!a)
                return std::nullopt;
            DrawingLinks::PickedPoints p;
            p.Point = *a;
            return p;
        }};
};
VlmTypes::TArrPoint at(double x, double y, double h = 0) {
    VlmTypes::TArrPoint p;
    p.X = x;
    p.Y = y;
    p.H = h;
    return p;
}
} // namespace

// "Cancel" goes back one step; at the first step it puts the boxes back.
TEST(CalcTableComputations, PickerStepsAndCancel) {
    CalcDb c(DbKind::SQLite);
    setBoxes(c, {"7", "7", "7"});
    ScriptedPicker picker;
    picker.answers = {at(0, 0), at(10, 0), std::nullopt, at(10, 0), at(5, -5), at(5, 5)};
    c.calc.CalcIntersectionPoint();
    EXPECT_EQ(picker.shown, (QStringList{"Cross1", "Cross2", "Cross3", "Cross2", "Cross3", "Cross4"}));
    EXPECT_NEAR(c.num(2, 6), 5, 1e-9);
    EXPECT_NEAR(c.num(2, 7), 0, 1e-9);

    picker.shown.clear();
    setBoxes(c, {"7", "7", "7", "", "", "", "", "", "", "", "", ""});
    picker.answers = {at(1, 1), std::nullopt, std::nullopt};
    c.calc.CalcIntersectionPoint();
    EXPECT_EQ(picker.shown, (QStringList{"Cross1", "Cross2", "Cross1"}));
    EXPECT_EQ(c.calc.Boxes[0], QStringLiteral("7")) << "Cancel at the first step puts the boxes back";
    EXPECT_TRUE(c.calc.Boxes[3].isEmpty());
}

// A bad box stops the reduction of a base before the table changes, and
// coincident base points are refused.
TEST(CalcTableComputations, ReductionRefusesBadBases) {
    CalcDb c(DbKind::SQLite);
    ScriptedPicker picker;
    picker.answers = {at(0, 0, 1), at(10, 0, 3), at(100, 100), at(100, 120, 8)};
    picker.onStep = [&](const QString& hint) {
        if (hint == QLatin1String("PLine4"))
            c.calc.Boxes[1] = QStringLiteral("1,2x");
    };
    fillRow(c, 2, "5", "5");
    try {
        c.calc.ReduceBaseline();
        ADD_FAILURE() << "a bad box must stop the reduction";
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().contains(u8("не является правильным числом"))) << e.message().toStdString();
    }
    EXPECT_EQ(c.cell(2, 6), QStringLiteral("5")) << "the table keeps its rows";

    // An empty box stops it the same way.
    picker.onStep = [&](const QString& hint) {
        if (hint == QLatin1String("PLine4"))
            c.calc.Boxes[7].clear();
    };
    picker.answers = {at(0, 0, 1), at(10, 0, 3), at(100, 100), at(100, 120, 8)};
    EXPECT_THROW(c.calc.ReduceBaseline(), VlmError);
    EXPECT_EQ(c.cell(2, 6), QStringLiteral("5"));

    picker.onStep = nullptr;
    picker.answers = {at(0, 0), at(0, 0), at(100, 100), at(100, 120)};
    ScriptedPrompt prompt;
    prompt.expect(u8("Вычисление невозможно при заданных значениях !"));
    c.calc.ReduceBaseline();
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(c.cell(2, 6), QStringLiteral("5"));
}

// The linear intersection: distances 6 and 8 over a base of 10 give the
// angle 53,13 at the station and the point 6 m from it; distances that
// cannot meet write no angle.
TEST(CalcTableComputations, LinearIntersection) {
    CalcDb c(DbKind::SQLite);
    ScriptedPicker picker;
    std::pair<double, double> distances{6, 8};
    int asked = 0;
    Installed<std::optional<std::pair<double, double>>(const QString&, double)> mark(
        DrawingLinks::MarkCalc,
        [&](const QString& hint, double base) -> std::optional<std::pair<double, double>> {
            EXPECT_EQ(hint, QStringLiteral("Enter"));
            EXPECT_NEAR(base, 10, 1e-9);
            // The first window is cancelled: back to the second point.
            if (asked++ == 0)
                return std::nullopt;
            return distances;
        });
    picker.answers = {at(0, 0), at(10, 0), at(10, 0)};
    c.calc.CalcLinearIntersection();
    EXPECT_EQ(picker.shown, (QStringList{"Mark1", "Mark2", "Mark2"}));
    EXPECT_NEAR(c.num(1, 2), 53.13, 0.001);
    EXPECT_NEAR(std::hypot(c.num(2, 6), c.num(2, 7)), 6, 1e-6);
    EXPECT_NEAR(c.num(2, 6), 3.6, 1e-3);
    EXPECT_NEAR(c.num(2, 7), 4.8, 1e-3);

    distances = {0, 10};
    picker.shown.clear();
    picker.answers = {at(0, 0), at(10, 0)};
    ScriptedPrompt prompt;
    prompt.expect(u8("Вычисление невозможно при заданных значениях !"));
    c.calc.CalcLinearIntersection();
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_TRUE(c.cell(1, 2).isEmpty());
    EXPECT_TRUE(c.cell(2, 6).isEmpty());
}

// Coordinates of points: "Yes" clears the table keeping the new station
// and target, "No" computes the typed traverse from them. The parallel
// line: station 2 and the station-to-target vector added to it, below the
// current row.
TEST(CalcTableComputations, StationTargetAndParallel) {
    CalcDb c(DbKind::SQLite);
    ScriptedPicker picker;
    c.cell(1, 1) = QStringLiteral("10");
    c.cell(1, 2) = QStringLiteral("90");
    for (MsgButton answer : {MbNo, MbYes}) {
        ScriptedPrompt prompt;
        prompt.expect(u8("Очистить информацию в таблице расчётов ?"), answer);
        picker.answers = {at(0, 0), at(100, 0)};
        c.calc.CalcPointCoordinates();
        EXPECT_EQ(prompt.pending(), 0);
        EXPECT_EQ(c.calc.Boxes[3], QStringLiteral("100"));
        if (answer == MbNo) {
            EXPECT_NEAR(c.num(2, 7), 10, 1e-5) << "the typed traverse from the new station";
        } else {
            EXPECT_TRUE(c.cell(1, 1).isEmpty());
            EXPECT_TRUE(c.cell(2, 6).isEmpty());
            EXPECT_EQ(c.cell(1, 6), QStringLiteral("0")) << "the station row from the kept boxes";
        }
    }

    picker.answers = {at(0, 0), at(3, 4, 1), at(10, 10, 5)};
    c.calc.CurrentRow = 4;
    c.calc.CalcParallelLine();
    EXPECT_EQ(c.cell(5, 6), QStringLiteral("10"));
    EXPECT_NEAR(c.num(6, 6), 13, 1e-9);
    EXPECT_NEAR(c.num(6, 7), 14, 1e-9);
    EXPECT_NEAR(c.num(6, 8), 6, 1e-9);
}

// Rows of the grid move with their data; the row numbers and the columns
// stay.
TEST(CalcTableOverlay, MovedRowsCarryTheirData) {
    CalcDb c(DbKind::SQLite);
    CalcGridModel model(c.calc);
    for (int r = 2; r <= 5; ++r)
        c.cell(r, 6) = QString::number(r);
    model.MoveRow(1, 3); // grid row 2 to row 4
    QStringList column;
    for (int r = 2; r <= 5; ++r)
        column << c.cell(r, 6);
    EXPECT_EQ(column, (QStringList{"3", "4", "2", "5"}));
    EXPECT_EQ(model.headerData(3, Qt::Vertical).toString(), QStringLiteral("3"));
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("        X"));
    EXPECT_EQ(model.index(3, 5).data().toString(), QStringLiteral("2")) << "model row 3 is grid row 4";
}
