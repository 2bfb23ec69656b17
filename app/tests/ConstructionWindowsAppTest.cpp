// The construction windows reached from the drawing editor through the
// whole program: a 10 m square parcel, F6 opens the editor; "Прямой
// линейной засечки" picks two vertices and takes the distances 6 and 5;
// "Секущей линии" picks the ends of a side and puts the secant into the
// calculation table.
#include "app/Program.h"
#include "app/tests/ProgramFixture.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "drawing/FDrawVlm.h"
#include "geodesy/construction/FCalcLine.h"
#include "geodesy/construction/FMarkCalc.h"
#include "geodesy/points/LstPoint.h"
#include "platform/dataset/Dataset.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestDb.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// The picker answers with the parcel's vertex of the sort number.
ScriptedModalRunner::Handler pickSort(int sortNumber) {
    return [sortNumber](QDialog* d) {
        auto* w = static_cast<TListPoint*>(d);
        w->show();
        EXPECT_TRUE(DM1->QiPoint->locate(QStringLiteral("SortNumber"), sortNumber));
        w->SpeedButton1->click();
        return w->result();
    };
}

double number(const QString& text) {
    return QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

void constructionWindows(bool postgres) {
    RunningProgram program(postgres);
    ASSERT_TRUE(program.up());
    SquareParcel square;
    TDrawVlm* editor = EditorOnSquareParcel(QStringLiteral("вул. Польова, 3"), 10, square);
    ASSERT_NE(editor, nullptr);
    auto& grid = editor->Host.StringGrid1;

    ScriptedModalRunner runner;
    ScriptedPrompt prompt;
    runner.expect("ListPoint", pickSort(1)).expect("ListPoint", pickSort(2));
    runner.expect("MarkCalc", [](QDialog* d) {
        auto* w = static_cast<TMarkCalc*>(d);
        w->Edit1->setText(QStringLiteral("6"));
        w->Edit2->setText(QStringLiteral("5"));
        w->btnCalc->click();
        return w->result();
    });
    editor->findChild<QAction*>(QStringLiteral("N74"))->trigger();
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(number(grid[1][1]), 6);
    // The station's angle towards the unknown point: 180° less the angle
    // of the triangle 10, 6, 5 at the station.
    EXPECT_NEAR(number(grid[1][2]), 180 - std::acos((25.0 - 100 - 36) / 120) * 180 / M_PI, 0.001);

    // The secant 2 m inside the square's side from its first to its second
    // vertex, ending on the neighbouring sides.
    runner.expect("ListPoint", pickSort(1)).expect("ListPoint", pickSort(2));
    runner.expect("CalcLine", [](QDialog* d) {
        auto* w = static_cast<TCalcLine*>(d);
        w->Edit1->setText(QStringLiteral("2"));
        w->btnCalc->click();
        return w->result();
    });
    editor->findChild<QAction*>(QStringLiteral("N10"))->trigger();
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(number(grid[2][6]), 5000);
    EXPECT_EQ(number(grid[2][7]), 1002);
    EXPECT_EQ(number(grid[3][6]), 5010);
    EXPECT_EQ(number(grid[3][7]), 1002);
    editor->close();
}
} // namespace

TEST(GuiConstructionWindows, FromTheEditorSqlite) {
    constructionWindows(false);
}

TEST(GuiConstructionWindows, FromTheEditorPostgres) {
    VLM_REQUIRE_PG();
    constructionWindows(true);
}
