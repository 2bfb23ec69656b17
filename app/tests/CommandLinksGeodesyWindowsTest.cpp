// Every enabled item of the geodesy windows the drawing editor and the
// register open (the construction windows, the coordinate windows, the
// point picker, the project list and card), pressed as a user would on a
// square parcel: none throws, shows an error box or opens a window past the
// scripted services. Each window first carries the commands and keys it is
// given.
#include "app/Program.h"
#include "app/tests/ProgramFixture.h"
#include "data/Data1.h"
#include "data/Data3.h"
#include "drawing/DrawingLinks.h"
#include "drawing/FDrawVlm.h"
#include "geodesy/construction/FCalcLine.h"
#include "platform/dataset/Dataset.h"
#include "register/CommandMap.h"
#include "shell/StartData.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>

namespace {
// The walk of one modal window: its given commands compared, then every
// enabled item pressed.
struct WindowWalk {
    const char* Name;
    // An initializer_list does not own its elements: they live only as long as the braces or the
    // named list they came from. A walk therefore has to be used within the function that declares
    // it, and must not be returned or stored.
    std::initializer_list<CommandWalk::Given> Given;
    // Keyed by item name, or by "menu/caption" for a pop-up item without a name of its own. The
    // fields are filled by position, so the empty braces in the walks below keep the later tables
    // in their places.
    QHash<QString, const char*> Skip = {};
    // The part of the error text that the item is expected to bring up, as against the other
    // tables, whose values are reasons for the reader.
    QHash<QString, const char*> Errors = {};
    // Items that are expected to be disabled when the window is walked, with the reason.
    QHash<QString, const char*> Disabled = {};
    // The items that rightly change nothing visible, with the reason.
    QHash<QString, const char*> Quiet = {};
};

// The windows' captions.
const QHash<QString, std::string>& windowTitles() {
    // Held as std::string so that a mismatch is printed readably by the test library. A window
    // without a row, such as NewProject, is walked without its caption being compared.
    static const QHash<QString, std::string> titles = {
        {QStringLiteral("MarkCalc"), "Вычисление прямой линейной засечки"},
        {QStringLiteral("CalcBazis"), "Сведение расстояния между базисами"},
        {QStringLiteral("CalcLine"), "Ресчёт секущей линии"},
        {QStringLiteral("CalcBuffer"), "Ресчёт буферной зоны"},
        {QStringLiteral("PutToRound"), "Преобразование точки в окружность"},
        {QStringLiteral("CalcRotate"), "Преобразование прямоугольной системы координат"},
        {QStringLiteral("CalcShift"),
         "Перевод из одной прямоугольной системы координат в другую по ключу перехода на плоскости"},
        {QStringLiteral("CalcTransform"),
         "Вычисление ключа перевода из одной прямоугольной системы координат в другую на плоскости"},
        {QStringLiteral("TransformXY"), "Перобразование координат"},
        {QStringLiteral("ClickPoint"), "Создание новой точки"},
        {QStringLiteral("ListPoint"), "Выбор координат из списка"},
        {QStringLiteral("ListProject"), "Список проектов геодезических расчётов"},
    };
    return titles;
}

// Why an item changes nothing visible, for the reasons several windows share.
const char* const helpViewer = "opens the help in the system's viewer";
const char* const toolBarBox = "holds a box of the tool bar, which is pressed on its own";

// The handler that walks the window it is given, then hides it.
ScriptedModalRunner::Handler walking(const WindowWalk& w, QStringList& walked,
                                     QHash<QString, CommandWalk::PressResult>* results = nullptr) {
    // The handler runs later, when the window opens, and holds the walk and the list by reference
    // and the results by pointer. All three must outlive the runner, which is why the tests
    // declare them before the block that holds it.
    return [&w, &walked, results](QDialog* d) {
        const std::string name = d->objectName().toStdString();
        if (const auto title = windowTitles().constFind(d->objectName()); title != windowTitles().cend()) {
            EXPECT_EQ(d->windowTitle().toStdString(), *title) << name;
        }
        // The arguments do not follow the order of WindowWalk's fields: Quiet comes right after
        // Given here. These tables share one type, so a swap would compile.
        const CommandWalk::WindowResult r =
            CommandWalk::WalkWindow(d, w.Given, w.Quiet, w.Skip, w.Errors, {}, w.Disabled);
        // Problems gathers what went wrong in the whole walk, so one failure lists it all under
        // the window's name instead of stopping at the first item.
        EXPECT_TRUE(r.Problems.isEmpty()) << name << ":\n"
                                          << r.Problems.join(QLatin1Char('\n')).toStdString();
        ::testing::Test::RecordProperty(name + "_unchanged",
                                        r.Press.Unchanged.join(QLatin1Char(' ')).toStdString());
        // Added after the walk, so a window walked from inside another one's handler stands before
        // it in the list.
        walked << d->objectName();
        // Kept under the window's name, so a second walk of the same window with the same table
        // would replace the first. TransformXY is walked twice, and only its plan walk hands in a
        // table.
        if (results)
            results->insert(d->objectName(), r.Press);
        // The opener sees the window as cancelled, whatever was pressed in it during the walk.
        return int(QDialog::Rejected);
    };
}

// The point picker's answer: the parcel's vertex of that key.
ScriptedModalRunner::Handler pick(int key) {
    // Answers the picker instead of walking it, so it adds nothing to the walked list. The key is
    // captured by value because the handler outlives the call that made it.
    return [key](QDialog* d) {
        d->show();
        // Moves the dataset's current row to the wanted vertex first, since the button clicked
        // next takes the current point.
        EXPECT_TRUE(DM1->QiPoint->locate(QStringLiteral("ID_Point"), key));
        d->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
        // Passes on the result that the click gave the dialog, so the opener sees a real choice
        // and not a cancelled window.
        return d->result();
    };
}

// The points of a point table in its order, "X Y" each.
std::string pointsOf(Dataset* points) {
    QStringList out;
    // Refreshed first because the commands under test change the tables. The loop then leaves the
    // dataset past its last row, so a caller that needs a certain row has to locate it again.
    points->refresh();
    for (points->first(); !points->eof(); points->next())
        out << points->fieldByName(QStringLiteral("X")).AsString() + QLatin1Char(' ') +
                   points->fieldByName(QStringLiteral("Y")).AsString();
    return out.join(QStringLiteral("; ")).toStdString();
}

// Stands in for a point picked in the drawing. The coordinates are given apart from the key, and
// nothing here checks that the key exists.
DrawingLinks::ChosenPoint chosen(double x, double y, int key) {
    DrawingLinks::ChosenPoint p;
    p.ID_Point = key;
    p.X = x;
    p.Y = y;
    return p;
}
} // namespace

// The construction windows of the editor's calculation table and of its
// "Вычисления" menu.
TEST(GuiCommandLinks, ConstructionWindowsPressingWalk) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    // Filled by EditorOnSquareParcel with the keys of the parcel and its vertices. The callback
    // can use p.parcel, so it runs once the parcel has been made.
    SquareParcel square;
    // A plan contour of four points: the circle window takes its points.
    TDrawVlm* editor = EditorOnSquareParcel(
        QStringLiteral("вул. Польова, 7"), 10, square, [](RegisterBuilder& b, const SquareParcel& p) {
            // A 2 by 2 square well inside the parcel's 10 by 10 one. Its fourth point, 5004 1006,
            // is the one the circle window's checks below look for.
            b.plan(p.parcel, QStringLiteral("Колодязь"),
                   {{1, 5004, 1004, 0}, {2, 5006, 1004, 0}, {3, 5006, 1006, 0}, {4, 5004, 1006, 0}});
        });
    ASSERT_NE(editor, nullptr);
    // The blocks below index the vertices up to points[2], so a shorter list has to end the test
    // here.
    ASSERT_GE(square.points.size(), 4u);
    const WindowWalk mark{"MarkCalc", {{"btnCalc", "Просчитать", ""}, {"btnCancel", "Отменить", ""}}};
    // No table of reasons is given, so none of this window's items is excused for leaving it
    // unchanged.
    const WindowWalk bazis{"CalcBazis",
                           {{"SpeedButton1", "Выбор из списка первой координаты приводимого базиса", ""},
                            {"SpeedButton2", "Выбор из списка второй координаты приводимого базиса", ""},
                            {"SpeedButton3", "Выбор из списка первой координаты линии", ""},
                            {"SpeedButton4", "Выбор из списка второй координаты линии", ""},
                            {"btnCalc", "Просчитать", ""},
                            {"btnRewrite", "Перезаписать", ""},
                            {"btnClose", "Закрыть", ""}}};
    // Named because two windows share it: both walks refer to these same elements, so the list has
    // to stay in scope until the last of them is done.
    const std::initializer_list<CommandWalk::Given> twoPoints = {
        {"SpeedButton1", "Выбор из списка первой координаты линии", ""},
        {"SpeedButton2", "Выбор из списка второй координаты линии", ""},
        {"btnCalc", "Просчитать", ""},
        {"btnCancel", "Отменить", ""}};
    const WindowWalk line{"CalcLine",
                          twoPoints,
                          {},
                          {},
                          {},
                          CommandWalk::Reasons({{"the window's default choice, checked already",
                                                 {"button/пересечении с контуром участка"}}})};
    // The buffer window stays open after computing: what it computes is
    // seen in the editor's calculation table (checked below).
    const WindowWalk buffer{
        "CalcBuffer",
        twoPoints,
        {},
        {},
        {},
        CommandWalk::Reasons(
            {{"its points go into the editor's calculation table; the window stays as it was",
              {"btnCalc"}}})};
    // Filled by the circle window's walk alone; its point buttons are checked against it after the
    // window has closed.
    QHash<QString, CommandWalk::PressResult> results;
    // The reasons here depend on the order of pressing. The navigator starts on the first point,
    // so two of its buttons are disabled, and the walk leaves it on the last, from where the point
    // buttons take their values. Reordering the items would make the reasons untrue.
    const WindowWalk round{
        "PutToRound",
        {{"SpeedButton4", "Точка № 1", ""},
         {"SpeedButton5", "Точка № 2", ""},
         {"SpeedButton6", "Точка № 3", ""},
         {"SpeedButton7", "Точка № 4", ""},
         {"SpeedButton8", "Выбор", ""},
         {"SpeedButton9", "Просчитать по 2-м выбранным точкам", ""},
         {"SpeedButton10", "Просчитать по 4-м выбранным точкам", ""},
         {"SpeedButton1", "Просчитать", ""},
         {"SpeedButton3", "Преобразовать", ""},
         {"SpeedButton2", "Отменить", ""}},
        {},
        {},
        {{"nbFirst", "the navigator stands on the plan's first point"},
         {"nbPrior", "the navigator stands on the plan's first point"}},
        CommandWalk::Reasons(
            {{"the fourth row holds the plan's fourth point from the start, the one the "
              "navigator was left on",
              {"SpeedButton7"}},
             {"the radius reads \"0\": \"по 2-м\" was pressed with rows 1 and 2 holding the same "
              "point, so the circle stops at once",
              {"SpeedButton1"}}})};
    QStringList walked;
    {
        // Each block has its own runner. The pending() check at the end matters because the walks'
        // expectations sit inside the handlers: a window that never opened would otherwise pass
        // unnoticed.
        ScriptedModalRunner modal;
        modal.expect("MarkCalc", walking(mark, walked));
        DrawingLinks::MarkCalc(QStringLiteral("Enter"), 10.0);
        EXPECT_EQ(modal.pending(), 0);
    }
    {
        ScriptedModalRunner modal;
        modal.expect("CalcLine", walking(line, walked));
        modal.expect("CalcBuffer", walking(buffer, walked));
        // Both windows get the side from 5000 1000 to 5010 1000, with the keys of its real
        // vertices.
        DrawingLinks::CalcLine(chosen(5000, 1000, square.points[0]), chosen(5010, 1000, square.points[1]));
        DrawingLinks::CalcBuffer(chosen(5000, 1000, square.points[0]), chosen(5010, 1000, square.points[1]));
        EXPECT_EQ(modal.pending(), 0);
    }
    // The buffer of the square's side from its first to its second vertex,
    // 4 m wide: each vertex offset outwards along its angle's bisector, 4 m
    // from both sides.
    {
        // Column 6 holds X and column 7 holds Y; the computed points begin at row 2.
        const auto& grid = editor->Host.StringGrid1;
        const auto number = [](const QString& t) {
            return QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        };
        // Worked from the side 5000 1000 to 5010 1000: X is 5000 - 4 = 4996 at one end and 5010 +
        // 4 = 5014 at the other, and Y is 1000 - 4 = 996 at both.
        EXPECT_DOUBLE_EQ(number(grid[2][6]), 4996);
        EXPECT_DOUBLE_EQ(number(grid[2][7]), 996);
        EXPECT_DOUBLE_EQ(number(grid[3][6]), 5014);
        EXPECT_DOUBLE_EQ(number(grid[3][7]), 996);
        // Two points and no more: the row after them has stayed empty.
        EXPECT_TRUE(grid[4][6].isEmpty());
    }
    // The line to fit is the square's first side, 10 m; the base its
    // diagonal: the window opens with the side fitted to the diagonal's
    // length, both ends moved, and its "Просчитать" after "в право" moves
    // the second end only.
    {
        ScriptedModalRunner modal;
        // The picks are asked for before the window itself opens: vertices 0 and 1 give the side
        // to fit, 0 and 2 the diagonal used as the base. Their order decides which line is fitted
        // to which.
        for (const size_t i : {0u, 1u, 0u, 2u})
            modal.expect("ListPoint", pick(square.points[i]));
        modal.expect("CalcBazis", walking(bazis, walked));
        DrawingLinks::CalcBazis(QStringLiteral("Bazis1"));
        EXPECT_EQ(modal.pending(), 0);
    }
    // Its "Перезаписать" wrote the fit of "в право": the side's second end
    // moved along it to the diagonal's length, the first end kept.
    {
        Dataset* points = DM1->TbPoint;
        // The reads that follow take the current row, so a failed locate must stop the test
        // instead of letting another point be compared.
        ASSERT_TRUE(points->locate(QStringLiteral("ID_Point"), square.points[1]));
        // The diagonal of a 10 m square is 10 * sqrt(2), about 14.142, so X is expected near
        // 5014.142. That has no exact decimal form, hence the tolerance, while the coordinates
        // that were not moved are compared as they are.
        EXPECT_NEAR(points->fieldByName(QStringLiteral("X")).AsFloat(), 5000 + 10 * std::sqrt(2.0), 0.01);
        EXPECT_DOUBLE_EQ(points->fieldByName(QStringLiteral("Y")).AsFloat(), 1000);
        ASSERT_TRUE(points->locate(QStringLiteral("ID_Point"), square.points[0]));
        EXPECT_DOUBLE_EQ(points->fieldByName(QStringLiteral("X")).AsFloat(), 5000);
        EXPECT_DOUBLE_EQ(points->fieldByName(QStringLiteral("Y")).AsFloat(), 1000);
    }
    {
        ScriptedModalRunner modal;
        // Wraps the usual walk because the edit boxes have to be read after the pressing but
        // before the handler returns, while the dialog is certainly still there.
        modal.expect("PutToRound", [&](QDialog* d) {
            const int r = walking(round, walked, &results)(d);
            // What its quiet items found: the radius "0", the plan's
            // fourth point in the fourth row.
            const auto field = [d](const char* name) {
                return d->findChild<QLineEdit*>(QLatin1String(name))->text().toStdString();
            };
            EXPECT_EQ(field("Edit1"), "0");
            // The last of the plan's four points, X and Y joined so that a mismatch shows both.
            EXPECT_EQ(field("Edit12") + " " + field("Edit13"), "5004 1006");
            return r;
        });
        CommandMap::PutToRound();
        EXPECT_EQ(modal.pending(), 0);
    }
    // The point buttons of the circle window took the plan's point the
    // navigator was left on, its last, into their rows (the fourth row holds
    // it from the start).
    for (const char* button : {"SpeedButton4", "SpeedButton5", "SpeedButton6", "SpeedButton8"})
        EXPECT_FALSE(results.value(QStringLiteral("PutToRound")).Unchanged.contains(QLatin1String(button)))
            << button;
    // ListPoint is missing although it was opened four times: pick() answers it without recording
    // a walk.
    EXPECT_EQ(walked, (QStringList{"MarkCalc", "CalcLine", "CalcBuffer", "CalcBazis", "PutToRound"}));
    editor->close();
}

// The coordinate windows, the point picker and the new point's card.
TEST(GuiCommandLinks, CoordinateWindowsPressingWalk) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    SquareParcel square;
    TDrawVlm* editor = EditorOnSquareParcel(
        QStringLiteral("вул. Польова, 8"), 10, square, [](RegisterBuilder& b, const SquareParcel& p) {
            // Three points forming an open line. The check at the end of the test follows them
            // through a shift and a reversal.
            b.plan(p.parcel, QStringLiteral("Сарай"),
                   {{1, 5002, 1002, 0}, {2, 5004, 1002, 0}, {3, 5004, 1004, 0}});
        });
    ASSERT_NE(editor, nullptr);
    QHash<QString, CommandWalk::PressResult> results;
    // With no rotation entered the computing items only copy the contour into the editor's table.
    // Nothing of that shows in this window, so they are excused here and the table is read in the
    // handler below.
    const WindowWalk rotate{
        "CalcRotate",
        {{"SpeedButton5", "Выбор координаты точки стояния из списка", ""},
         {"SpeedButton6", "Выбор координаты точки наведения из списка", ""},
         {"SpeedButton3", "Выбор координаты точки стояния из списка", ""},
         {"SpeedButton4", "Выбор координаты точки наведения из списка", ""},
         {"SpeedButton2", "Просчитать", ""},
         {"SpeedButton7", "Перезаписать", ""},
         {"N2", "Просчитать", ""},
         {"N3", "Перезаписать", ""},
         {"N4", "Пересчёт и преобразование всех отмеченных участков", ""},
         {"N5", "Отменить", ""},
         {"N6", "?", "F1"},
         {"PopupRound/без округления", "без округления", ""},
         {"PopupRound/5", "5", ""}},
        {},
        {},
        {},
        CommandWalk::Reasons({{"turns the parcel into the editor's calculation table, outside this window",
                               {"N2", "SpeedButton2"}},
                              {helpViewer, {"N6"}}})};
    const WindowWalk shift{
        "CalcShift",
        {{"SpeedButton2", "Сохранение параметров", ""},
         {"SpeedButton3", "Вычисление параметров", ""},
         {"SpeedButton4", "Рассчитать", ""},
         {"SpeedButton7", "Пеобразовать", ""},
         {"N2", "Преобразовать", ""},
         {"N3", "Преобразовать для всех отмеченных участков", ""},
         {"N4", "Отменить", ""},
         {"PopupRound/без округления", "без округления", ""},
         {"PopupRound/5", "5", ""}},
        {},
        {},
        {{"SpeedButton4", "\"Рассчитать\" is enabled only for the editor's \"Combi\""}},
        CommandWalk::Reasons({{"writes the key into \"Systems.gtr\"; the list of keys shows it "
                               "when the window opens next",
                               {"SpeedButton2"}}})};
    // The reason for "X, Y -> U,V" rests on the order of pressing: the clearing button comes
    // before it and leaves no points to convert. The rows pasted in the handler serve the items
    // pressed earlier.
    const WindowWalk key{
        "CalcTransform",
        {{"N1", "Создать", "Ctrl+N"},
         {"N2", "Удалить", "Ctrl+D"},
         {"N3", "Пометить", "Ctrl+M"},
         {"SpeedButton1", "Расчёт", ""},
         {"SpeedButton2", "Да", ""},
         {"SpeedButton3", "Нет", ""},
         {"SpeedButton4", "Очистка", ""},
         {"SpeedButton5", "X, Y -> U,V", ""},
         {"SpeedButton6", "Помощь", ""},
         {"SpeedButton7", "Отчёт", ""}},
        {},
        {},
        {{"SpeedButton6", "\"Помощь\" is present and disabled"},
         {"SpeedButton7", "\"Отчёт\" is present and disabled"}},
        CommandWalk::Reasons(
            {{"the table of common points is empty: \"Очистка\" emptied it just before", {"SpeedButton5"}}})};
    // Shared by the contour's and the plan's walk: the captions are the same for both, and only
    // what is enabled differs. Commands found in the menu and on the tool bar have a row for each,
    // as with mSortPolygon and tbSortPolygon.
    const std::initializer_list<CommandWalk::Given> transformItems = {
        {"mShiftPoints", "Преобразование координат на заданную величину по X и Y", ""},
        {"tbShiftPoints", "Преобразование координат на заданную величину по X и Y", ""},
        {"mShiftPointsForAll", "Преобразование координат для всех отмеченных участков", ""},
        {"mSortPolygon", "Сортировка координат по контуру участка", ""},
        {"tbSortPolygon", "Сортировка координат по контуру участка", ""},
        {"mResortBack", "Упорядочить координаты по часовой стрелке и наоборот", ""},
        {"tbResortBack", "Упорядочить координаты по часовой стрелке и наоборот", ""},
        {"mPointToUp", "Установить текущую координату - первой", ""},
        {"tbPointToUp", "Установить текущую координату - первой", ""},
        {"mChangeXtoY", "Поменять местами координаты X с Y", ""},
        {"tbChangeXtoY", "Поменять местами координаты X с Y", ""},
        {"mAddPlanMinPoly", "Увеличение координат плана на точки минимума участка", ""},
        {"mLineToPoly", "Преобразование привязок в вырезки", ""},
        {"mPolyLine", "Преобразование вырезок в привязки", ""},
        {"mPointsToLine", "Пересортировать точки участка в линию по наименьшим расстояниям", ""},
        {"mSortPntByName", "Пересортировка точек участка по наименованиям точек", ""},
        {"mTransToWgs", "Преобразование в географическую систему координат", ""},
        {"mTransToKras", "Преобразование в прямоугольную систему координат", ""},
        {"N2", "?", "F1"}};
    // Several reasons hold only for this square opened on its first vertex. The handler checks
    // that vertex before walking, since "mPointToUp" would have something to move from another
    // one.
    const WindowWalk transform{
        "TransformXY",
        transformItems,
        {},
        {},
        {{"mAddPlanMinPoly", "the plan's items are enabled on the plan's points only"}},
        CommandWalk::Reasons(
            {{"reverses the contour's points in the parcel's tables; the window shows none of them",
              {"mResortBack"}},
             {"the current vertex, made the ring's closing point by the reversal, stands at its start "
              "already",
              {"mPointToUp"}},
             {"the square's one ring has no tie lines to turn into cut-outs", {"mLineToPoly"}},
             {"the square's one ring holds no cut-outs to turn into tie lines", {"mPolyLine"}},
             {"the vertices' names run in the points' order already", {"mSortPntByName"}},
             {helpViewer, {"N2"}},
             {toolBarBox, {"ToolBar1/"}}})};
    const char* const onlyVertices = "the contour's items are enabled on the contour's vertices only";
    // The mirror of the contour's walk: the contour's own items must be disabled here, and
    // mAddPlanMinPoly, disabled there, must be enabled and is pressed.
    const WindowWalk transformPlan{
        "TransformXY",
        transformItems,
        {},
        {},
        {{"mShiftPoints", onlyVertices},
         {"mShiftPointsForAll", onlyVertices},
         {"mSortPolygon", onlyVertices},
         {"mPointToUp", onlyVertices},
         {"mChangeXtoY", onlyVertices},
         {"mLineToPoly", onlyVertices},
         {"mPointsToLine", onlyVertices},
         {"mSortPntByName", onlyVertices},
         {"mTransToWgs", onlyVertices},
         {"mTransToKras", onlyVertices},
         {"tbShiftPoints", onlyVertices},
         {"tbSortPolygon", onlyVertices},
         {"tbPointToUp", onlyVertices},
         {"tbChangeXtoY", onlyVertices}},
        CommandWalk::Reasons(
            {{"reverses the plan's points in the parcel's tables; the window shows "
              "none of them",
              {"mResortBack"}},
             {"moves the plan's points by the parcel's least X and Y in the parcel's "
              "tables; the window shows none of them",
              {"mAddPlanMinPoly"}},
             {"the plan's one open ring holds no cut-outs to turn into tie lines", {"mPolyLine"}},
             {helpViewer, {"N2"}},
             {toolBarBox, {"ToolBar1/"}}})};
    const WindowWalk click{"ClickPoint",
                           {{"SpeedButton1", "Сохранить", ""}, {"SpeedButton2", "Отменить", ""}},
                           {},
                           // Opened without the pointer over the picture: the
                           // boxes of the cursor's position are empty.
                           {{"SpeedButton1", "'' не является правильным числом"}}};
    // Walked like the other windows this time, not answered by pick(), so it does appear in the
    // walked list.
    const WindowWalk points{"ListPoint",
                            {{"SpeedButton1", "Выбор точки из списка координат", ""},
                             {"SpeedButton2", "Выбор списка координат другого земельного участка", ""}},
                            {},
                            {},
                            {{"nbFirst", "the list stands on the parcel's first vertex"},
                             {"nbPrior", "the list stands on the parcel's first vertex"}}};
    const QString keys = QDir(StartData().WorkPath).filePath(QStringLiteral("Systems.gtr"));
    // Taken before the walk because the check at the end is on growth: the file may already hold
    // keys. QFileInfo gives 0 for a file that does not exist, so the sum holds in that case too.
    const qint64 keysBefore = QFileInfo(keys).size();
    QStringList walked;
    {
        ScriptedModalRunner modal;
        modal.expect("CalcRotate", [&](QDialog* d) {
            const int r = walking(rotate, walked)(d);
            // "Просчитать" with no rotation given put the contour's points,
            // unmoved, into the editor's calculation table from row 2 on.
            const auto& grid = editor->Host.StringGrid1;
            QStringList rows;
            // Six rows for five points: the ring repeats its first vertex at the end, and the
            // sixth row must be empty. An empty row still gives the single space between X and Y,
            // so the expected text ends with "; " and one more space.
            for (int row = 2; row < 8; ++row)
                rows << grid[row][6] + QLatin1Char(' ') + grid[row][7];
            EXPECT_EQ(rows.join(QStringLiteral("; ")).toStdString(),
                      "5000 1000; 5010 1000; 5010 1010; 5000 1010; 5000 1000;  ");
            return r;
        });
        // The key's window is walked from the shift's "...", then the shift.
        modal.expect("CalcShift", [&](QDialog* d) {
            d->show();
            // The click opens the key's window, whose handler runs to its end before click()
            // returns. CalcTransform therefore comes before CalcShift in the walked list, although
            // its expectation is registered later.
            d->findChild<QToolButton*>(QStringLiteral("SpeedButton3"))->click();
            return walking(shift, walked)(d);
        });
        // Two common points pasted into the key's table first, as a user
        // pastes them from a sheet.
        modal.expect("CalcTransform", [&](QDialog* d) {
            d->show();
            // Tabs part the cells and line ends the rows, seven cells to a row. Both points move
            // by 1000 in each coordinate, from 100 200 to 1100 1200 and from 200 300 to 1200 1300,
            // so the two pairs agree with each other.
            QApplication::clipboard()->setText(
                QStringLiteral("1\t100\t200\t0\t1100\t1200\t0\r\n2\t200\t300\t0\t1200\t1300\t0\r\n"));
            auto* grid = d->findChild<QTableWidget*>(QStringLiteral("DBGrid1"));
            QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
            // The line end after the second point must not make a third, empty row.
            EXPECT_EQ(grid->rowCount(), 2);
            return walking(key, walked, &results)(d);
        });
        // The contour's window opens on the square's first vertex, which the
        // reversal makes the ring's closing point.
        modal.expect("TransformXY", [&](QDialog* d) {
            // The reason given for the quiet "mPointToUp" depends on this starting vertex.
            EXPECT_EQ(DM1->TbPoint->fieldByName(QStringLiteral("ID_Point")).AsInteger(), square.points[0]);
            return walking(transform, walked)(d);
        });
        modal.expect("ClickPoint", walking(click, walked));
        modal.expect("ListPoint", walking(points, walked));
        // These calls come after the expectations because each window is handled within the call
        // that opens it. CalcTransform has no call of its own here: it is opened from CalcShift.
        DrawingLinks::CalcRotate();
        // Opened with "Full", so the walk expects "Рассчитать" to be disabled, as it is enabled
        // only for "Combi".
        DrawingLinks::CalcShift(QStringLiteral("Full"));
        DrawingLinks::TransformXY(QStringLiteral("5"), QString());
        DrawingLinks::ClickPoint();
        DrawingLinks::ListPoint(QStringLiteral("CalcXY1"), false);
        EXPECT_EQ(modal.pending(), 0);
    }
    // The register's plan command: the same window on the plan's points.
    {
        ScriptedModalRunner modal;
        // Has its own block and runner because the same window name is expected again with other
        // tables. This walk passes the results on, so that the check below can look for the plan's
        // command.
        modal.expect("TransformXY", walking(transformPlan, walked, &results));
        CommandMap::TransformXY(CommandMap::TransformOf::PlanPoints);
        EXPECT_EQ(modal.pending(), 0);
    }
    // Asked for directly because the item is among the quiet ones: the walk's own result would not
    // show that it was pressed.
    EXPECT_TRUE(
        results.value(QStringLiteral("TransformXY")).Pressed.contains(QStringLiteral("mAddPlanMinPoly")));
    // The key's table pop-up items acted on its pasted rows: a row made,
    // then removed, then one marked.
    for (const char* item : {"N1", "N2", "N3"}) {
        // Both checks are needed: an item that was never pressed would not be in Unchanged either,
        // so its absence there proves nothing alone.
        EXPECT_TRUE(results.value(QStringLiteral("CalcTransform")).Pressed.contains(QLatin1String(item)))
            << item;
        EXPECT_FALSE(results.value(QStringLiteral("CalcTransform")).Unchanged.contains(QLatin1String(item)))
            << item;
    }
    // The last TransformXY is the plan's walk from the second block; ListPoint is here because
    // this test walks it.
    EXPECT_EQ(walked, (QStringList{"CalcRotate", "CalcTransform", "CalcShift", "TransformXY", "ClickPoint",
                                   "ListPoint", "TransformXY"}));
    // What the quiet items did where the windows do not show it: the key
    // saved, the contour reversed, the plan reversed and moved by the
    // parcel's least X and Y.
    EXPECT_EQ(QFileInfo(keys).size(), keysBefore + 296);
    // The same five points as in the calculation table above, now run the other way: 5000 1010
    // follows the first vertex where 5010 1000 did before. The ring still starts and ends at 5000
    // 1000.
    EXPECT_EQ(pointsOf(DM1->TbPoint), "5000 1000; 5000 1010; 5010 1010; 5010 1000; 5000 1000");
    // The parcel's least X and Y are 5000 and 1000, so 5002 1002 becomes 10002 2002, and 5004 1004
    // becomes 10004 2004. Reversed, the last point comes first. The exact sums also show that the
    // shift was applied once, not twice.
    EXPECT_EQ(pointsOf(DM1->TbPlanPoint), "10004 2004; 10004 2002; 10002 2002");
    editor->close();
}

// The project list and the project card.
TEST(GuiCommandLinks, ProjectWindowsPressingWalk) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    RegisterBuilder b(DbConnection::current());
    // Two projects: the navigator's steps have a row to go to.
    b.traverse({.Name = QStringLiteral("Хід 1"), .HV = 0});
    b.traverse({.Name = QStringLiteral("Хід 2"), .HV = 0});
    // DM3 is a global that exists only while the program runs; without it the next line could not
    // be executed.
    ASSERT_NE(DM3, nullptr);
    // The two projects were written by the builder, past this dataset, so it has to be read again
    // before the list opens.
    DM3->TGeodetic->refresh();
    QHash<QString, CommandWalk::PressResult> results;
    // With two rows the navigator's steps are easy to follow: going to the first leaves the step
    // back nothing to do, and going to the next reaches the last row, so the step to the last does
    // nothing either. A third project would make that last reason untrue.
    const WindowWalk list{
        "ListProject",
        {{"ToolButton3", "Создать новую запись", ""},
         {"ToolButton26", "Изменить текущую запись", ""},
         {"ToolButton1", "Удалить текущую запись", ""},
         {"ToolButton2", "Выбор проекта", ""},
         {"PopupMenu1/Создать", "Создать", "Ctrl+N"},
         {"PopupMenu1/Изменить", "Изменить", "Ctrl+E"},
         {"PopupMenu1/Удалить", "Удалить", "Ctrl+D"},
         {"PopupMenu1/Пометить", "Пометить", "Ctrl+M"},
         {"PopupMenu1/Выбрать", "Выбрать", "Return"},
         {"SpeedButton1", "Сортировка по наименованию проекта", ""},
         {"SpeedButton2", "Сортировка по дате создания", ""},
         {"SpeedButton3", "Сортировка по коду проекта", ""}},
        {},
        {},
        {},
        // "Пометить" has moved to the second project before
        // the navigator is pressed.
        CommandWalk::Reasons(
            {{"the list stands on its first project: the step to the first went there", {"ToolButton5"}},
             {"the list stands on its last project: the step to the next went there", {"ToolButton7"}},
             {"the list is sorted by name already: its button is down from the start", {"SpeedButton1"}}})};
    // Saving is expected to be refused, because the walk enters no name. The disabled items have
    // no names of their own and are given by menu and caption.
    const WindowWalk card{
        "NewProject",
        {{"SpeedButton1", "Сохранить", ""}, {"SpeedButton2", "Отменить", ""}},
        {},
        // The new project's card is pressed with its name empty.
        {{"SpeedButton1", "необходимо заполнить поле \"Наименование проекта\""}},
        {{"PSelectMeter/электронным тахеометром", "the item is disabled"},
         {"PSelectMeter/лазерным тахеометром (рулеткой)", "the item is disabled"},
         {"PSelectDegree/лазетным теодолитом (тахеометром)", "the item is disabled"}},
        CommandWalk::Reasons({{"a new project's survey method is \"тахеометрическая съёмка\" "
                               "already",
                               {"PSelectType/тахеометрическая съёмка"}}})};
    QStringList walked;
    {
        ScriptedModalRunner modal;
        // Only the list's results are kept: they are searched below for find commands.
        modal.expect("ListProject", walking(list, walked, &results));
        modal.expect("NewProject", walking(card, walked));
        CommandMap::ListProject();
        // Called only after the list has been closed, so the two windows are walked one after the
        // other and the order checked below is fixed.
        DrawingLinks::NewProject(QStringLiteral("New"));
        EXPECT_EQ(modal.pending(), 0);
    }
    EXPECT_EQ(walked, (QStringList{"ListProject", "NewProject"}));
    // The projects are not searched: no item offers it.
    for (const QString& pressed : results.value(QStringLiteral("ListProject")).Pressed)
        EXPECT_FALSE(pressed.contains(QStringLiteral("поиск")) || pressed.contains(QStringLiteral("Найти")))
            << pressed.toStdString();
}

// The calculation table's commands in the drawing editor: its menus "Таблица
// расчётов" and "Вычисления", its pop-up and the coordinate grid's items.
TEST(GuiCommandLinks, CalculationTableCommands) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    SquareParcel square;
    TDrawVlm* editor = EditorOnSquareParcel(QStringLiteral("вул. Польова, 9"), 10, square);
    ASSERT_NE(editor, nullptr);
    // Captions and keys are compared and nothing is pressed. An empty third field expects no key.
    // Where two items share a caption, as N69 and N83 do, only one carries the key: Qt treats a
    // shortcut held by two enabled actions of a window as ambiguous and triggers neither.
    const QStringList differ = CommandWalk::Compare(
        editor, {{"N66", "Вычисление координат в таблице расчётов", ""},
                 {"N77", "Просчитать расстояния между точками стояния и наведения", ""},
                 {"N58", "Координат точек", ""},
                 {"N75", "Точки пересечения", ""},
                 {"N28", "Паралельной линии", ""},
                 {"N74", "Прямой линейной засечки", ""},
                 {"N87", "Сведение растояния между точками", ""},
                 {"N56", "Редуцирование базиса", ""},
                 {"N147", "Преобразование прямоугольной системы координат", ""},
                 {"N69", "Прорисовка просчитаных координат", "Ctrl+D"},
                 {"N83", "Прорисовка просчитаных координат", ""},
                 {"N68", "Очистка списка углов и расстояний", ""},
                 {"N82", "Очистка таблицы расчётов", ""},
                 {"N152", "Удалить координату", ""},
                 {"N26", "Добавление текущей координаты в таблицу расчётов", "Ctrl+M"},
                 {"N59", "Добавить текущую координату в таблицу расчётов", ""},
                 {"N78", "Добавить координаты от текущей позиции в таблицу расчётов", ""},
                 {"c1", "Добавить координаты из таблицы расчётов в окно импорта данных", ""},
                 {"N133", "Добавить координаты из таблицы расчётов в окно импорта данных", ""},
                 {"N72", "Перезаписать в участке текущую координату", ""},
                 {"N89", "Перезаписать в участке текущую координату", ""},
                 {"N165", "Перезаписать координаты участка от текущей позиции", ""},
                 {"N163", "Перезаписать координаты участка от текущей позиции", ""},
                 {"N57", "Заменить координаты участка координатами из таблицы расчётов", ""},
                 {"N164", "Заменить координаты участка координатами из таблицы расчётов", ""},
                 {"N71", "Добавить к участку текущую координату", ""},
                 {"N91", "Добавить к участку текущую координату", ""},
                 {"N70", "Добавить к участку все координаты ", ""},
                 {"N90", "Добавить к участку все координаты ", ""},
                 {"N161", "Создание агрогруппы с координатами из таблицы расчётов", ""},
                 {"N162", "Создание плана с координатами из таблицы расчётов", ""},
                 {"N122", "Создание объекта в косметическом слое", ""},
                 {"N55", "Создание теодолитного хода (обратная задача)", ""}});
    EXPECT_TRUE(differ.isEmpty()) << differ.join(QLatin1Char('\n')).toStdString();
    editor->close();
}

// The kept windows go with the program that made them: after a new start
// the secant's window opens anew, not with what was chosen before.
TEST(GuiCommandLinks, KeptWindowsGoWithTheProgram) {
    // Declared outside the loop to outlive both programs. QPointer turns null by itself when the
    // dialog is destroyed, which a plain pointer could not show.
    QPointer<QDialog> first;
    // The program is a local of the loop's body, so the first one is torn down completely before
    // the second is started.
    for (const bool again : {false, true}) {
        RunningProgram program(false);
        ASSERT_TRUE(program.up());
        ScriptedModalRunner modal;
        modal.expect("CalcLine", [&](QDialog* d) {
            // A plain static_cast: it relies on the window registered under this name being a
            // TCalcLine.
            auto* line = static_cast<TCalcLine*>(d);
            EXPECT_FALSE(line->rbBeyond->isChecked()) << (again ? "after a new start" : "at first");
            // Leaves a mark on the window. If it outlived its program, the second pass would find
            // the button still checked and the expectation above would fail.
            line->rbBeyond->setChecked(true);
            if (!again)
                first = d;
            return int(QDialog::Rejected);
        });
        // No parcel is seeded in this test, so the keys 1 and 2 are mere fillers; the handler
        // looks at the radio button alone.
        DrawingLinks::CalcLine(chosen(5000, 1000, 1), chosen(5010, 1000, 2));
        // Also backs the check after the loop: had the window never opened, the pointer would be
        // null from the start and prove nothing.
        EXPECT_EQ(modal.pending(), 0);
    }
    EXPECT_TRUE(first.isNull());
}

// The traverse scheme's tools, the point and measurement files and the
// editing commands of the calculation window carry their captions and keys.
TEST(GuiCommandLinks, CalcGeodeticSchemeAndFileCommands) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    // Set by the handler as its last step. Without it the test would pass even if the window never
    // opened, since the comparison stands inside the handler.
    bool compared = false;
    ScriptedModalRunner modal;
    modal.expect("CalcGeodetic", [&](QDialog* d) {
        // Compared while the window is open, as the handler is the one place where the test has
        // hold of the dialog. Nothing is pressed, and returning 0, the value of QDialog::Rejected,
        // ends it as cancelled.
        const QStringList differ = CommandWalk::Compare(
            d, {{"TBZoom", "Масштабирование", ""},
                {"TBMove", "Смещение", ""},
                {"TbLabel", "Смещение обозначений", ""},
                {"ToolButton11", "Увеличение", ""},
                {"ToolButton10", "Уменьшение", ""},
                {"TBShowGeoTable", "Отображение таблицы расчётов", ""},
                {"TBCalcGeoTable", "Автоматический пересчёт при корректировании записей", ""},
                {"ToolButton12", "Просмотр всех объектов", ""},
                {"ToolButton13", "Просмотр текущего объекта", ""},
                {"ToolButton15", "Позиционирование на объект", ""},
                {"ToolButton17", "Предшествующий масштаб", ""},
                {"ToolButton18", "Следующий масштаб", ""},
                {"N10", "Обновить экран", "F5"},
                {"N11", "Предшествующий масштаб", ""},
                {"N12", "Следующий масштаб", ""},
                {"N14", "Все объекты", ""},
                {"N15", "Текущий объект", ""},
                {"N17", "Позиционирование на объект", ""},
                {"N19", "Увеличить", "F4"},
                {"N20", "Уменьшить", "F3"},
                {"NS1", "1:1", ""},
                {"NS2", "1:50", ""},
                {"NM1", "1:1", ""},
                {"NM2", "1:50", ""},
                {"nViewPoints", "пикетов", ""},
                {"nViewColor", "рисунка в цвете", ""},
                {"N23", "координат", ""},
                {"N24", "измерений", ""},
                {"N25", "обменного файла", ""},
                {"N6", "координат в окно импорта", ""},
                {"N26", "измерений", ""},
                {"N27", "обменного файла", ""},
                {"N28", "исходных пунктов из участка", ""},
                {"N42", "данных из Инвент-Град", ""},
                {"N3", "теодолитного хода", ""},
                {"MenuItemAdd", "Создать запись", ""},
                {"MenuItemDel", "Удалить запись", ""},
                {"NMoveAdd", "Создать ход", ""},
                {"miMoveAdd", "Создать ход", ""},
                {"NMoveDel", "Удалить ход", ""},
                {"nRotateWay", "Изменить направление хода", ""},
                {"nCalcHorL", "Рассчитать горизонтальное расстояние", ""},
                {"N55", "теодолитного хода из участка", ""},
                {"N71", "пикетов/засечек из участка", ""}});
        EXPECT_TRUE(differ.isEmpty()) << differ.join(QLatin1Char('\n')).toStdString();
        compared = true;
        return 0;
    });
    CommandMap::CalcGeodetic();
    EXPECT_TRUE(compared);
}
