// Every item of the traverse calculation window's menus, tool bars and
// pop-ups works in the running program, or is listed below as inert with
// its reason; an item listed here that works now fails too.
#include "app/Program.h"
#include "app/tests/ProgramFixture.h"
#include "data/Data2.h"
#include "data/Data3.h"
#include "geodesy/calculation/FCalcGeodetic.h"
#include "register/CommandMap.h"
#include "shell/FStart.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QAction>
#include <QDir>
#include <QHash>
#include <QMenuBar>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
const QHash<QString, const char*>& inert() {
    static const QHash<QString, const char*> items = {
        {"ToolButton3", "\"Изменение текущей записи\" carries no command; records are edited in place"},
        {"ToolButton13", "\"Просмотр текущего объекта\" has no action"},
        {"TBCalcGeoTable", "a switch without a command: the posts of the tables read it before recomputing"},
        {"N32", "\"Создать\" in \"Участок\" does nothing and is shown disabled"},
        {"N33", "\"Дополнить координатами\" does nothing and is shown disabled"},
        {"N37", "Popov's method (correction equations) is shown disabled"},
        {"N38", "Popov's method of polygons is shown disabled"},
        {"MenuItemEdit", "\"Изменить запись\" of the pop-up is shown disabled"},
        {"miMoveEdit", "\"Изменить ход\" / \"Изменить группу\" of the pop-up is shown disabled"},
        {"miMoveDel", "\"Удалить ход\" of the cards' pop-up is hidden: the tabs' pop-up carries it"},
        {"NMoveEdit", "\"Изменить ход\" / \"Изменить группу\" of the tabs' pop-up is shown disabled"},
    };
    return items;
}

// Items that rightly change nothing visible when pressed on the seeded
// traverse, with the reason.
const QHash<QString, const char*>& calcGeodeticQuiet() {
    static const QHash<QString, const char*> items = CommandWalk::Reasons({
        {"the seeded stations already hold the coordinates it computes", {"N40", "ToolButton4"}},
        {"the seeded project has no levelling to adjust or clear", {"N52", "N51"}},
        {"draws the same scheme again", {"N10", "N14", "ToolButton12", "nbRefresh"}},
        {"no current object to find on the scheme", {"N17"}},
        {"the import pane is not open", {"N6"}},
        {"opens the help in the system's viewer", {"nHelp"}},
        {"chooses the tool for the next drag on the scheme", {"TBMove"}},
        {"has no action, as the window's inert table says", {"ToolButton13", "ToolButton3"}},
        {"acts on the traverse tables, hidden while the scheme fills the window",
         {"miRotateWay", "miMoveAdd", "NMoveDel", "ToolButtonDel"}},
        {"holds a box of the tool bar, which is pressed on its own", {"ToolBar1/", "ToolBarZoom/"}},
    });
    return items;
}

// The open-file dialogs' fixture files by default suffix: the geodetic
// readers' own sample files.
QHash<QString, QString> fixtureFiles() {
    const QString seeds = QDir::cleanPath(QStringLiteral(VLM_TEST_DATA "/../../../geodesy/fuzz/seeds"));
    return {{QStringLiteral("equ"), seeds + QStringLiteral("/equ/project.equ")},
            {QStringLiteral("ics"), seeds + QStringLiteral("/ics/measures.ics")},
            {QStringLiteral("r02"), seeds + QStringLiteral("/inventgrad_survey/points.r02")},
            {QStringLiteral("txt"), seeds + QStringLiteral("/totalstation/topcon.txt")}};
}

struct ProgramRun {
    ~ProgramRun() { FreeProgram(); }
};
} // namespace

TEST(GuiCommandLinks, CalcGeodeticItemsConnectedOrListedInert) {
    TestEnv env;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    ProgramRun run;
    ASSERT_EQ(RunProgram(false), 0);
    ASSERT_TRUE(DM2 && DM2->DatabaseConnected() && Start);
    bool walked = false;
    modal.expect("CalcGeodetic", [&](QDialog* d) {
        auto* w = static_cast<TCalcGeodetic*>(d);
        QList<QAction*> items = CommandWalk::Items(w);
        // The menu bar's own commands ("Расчёт", "?") stand on the bar
        // itself, which the walk of menus and tool bars does not reach, and
        // the probe of CommandWalk::HasCommand miscounts what a menu bar
        // adds: each is measured against an item on a bar of its own.
        QMenuBar bar;
        QAction probe;
        bar.addAction(&probe);
        const int own = CommandWalk::Receivers::of(&probe, SIGNAL(triggered(bool)));
        for (QAction* a : w->MainMenu1->actions()) {
            if (a->menu() || a->isSeparator())
                continue;
            EXPECT_GT(CommandWalk::Receivers::of(a, SIGNAL(triggered(bool))), own) << a->text().toStdString();
            EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
            items.removeAll(a);
        }
        EXPECT_TRUE(w->MainMenu1->actions().contains(w->N1));
        EXPECT_TRUE(items.contains(w->MenuItemAdd));
        EXPECT_TRUE(items.contains(w->NMoveDel));
        const CommandWalk::Result r = CommandWalk::Check(items, inert(), true);
        EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
        walked = true;
        return 0;
    });
    CommandMap::CalcGeodetic();
    EXPECT_TRUE(walked);
    EXPECT_EQ(modal.pending(), 0);
}

// Every enabled item of the geodetic window, pressed on a register holding a
// closed traverse between two stations: none throws, shows an error box or
// opens a window past the scripted services.
TEST(GuiCommandLinks, CalcGeodeticPressingWalk) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    RegisterBuilder b(DbConnection::current());
    const int traverse = b.traverse({.Name = QStringLiteral("Хід 1"), .HV = 0});
    b.station(
        {.ID_Geodetic = traverse, .SortNumber = 1, .NPoint = QStringLiteral("Т1"), .X = 5000.0, .Y = 1000.0});
    b.station(
        {.ID_Geodetic = traverse, .SortNumber = 2, .NPoint = QStringLiteral("Т2"), .X = 5100.0, .Y = 1000.0});
    b.insert(QStringLiteral("Geomove"),
             {QStringLiteral("ID_Geodetic"), QStringLiteral("Type"), QStringLiteral("Number")},
             {traverse, 0, 1});
    const struct {
        const char* point;
        double x, y, l, cut;
    } course[] = {{"Т1", 5000, 1000, 0, 90}, {"1", 5050, 1000.02, 50.0, 180}, {"Т2", 5100, 1000, 50.0, 90}};
    int n = 0;
    for (const auto& c : course)
        b.coursePoint({.ID_Geodetic = traverse,
                       .Move = 1,
                       .SortNumber = ++n,
                       .NPoint = QString::fromUtf8(c.point),
                       .X = c.x,
                       .Y = c.y,
                       .L = c.l,
                       .Dcut = c.cut});
    ASSERT_NE(DM3, nullptr);
    DM3->TGeodetic->refresh();
    ASSERT_EQ(DM3->ProjectKey(), traverse);
    bool walked = false;
    ScriptedModalRunner modal;
    modal.expect("CalcGeodetic", [&](QDialog* d) {
        d->show();
        const CommandWalk::PressResult r = CommandWalk::Press(d, {}, {}, nullptr, fixtureFiles());
        EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
        EXPECT_GT(r.Pressed.size(), 20);
        // Each reader is given its file: the exchange project, the PowerSet
        // measures, the survey program's points and a total station's record.
        for (const char* file : {"project.equ", "measures.ics", "points.r02", "topcon.txt"})
            EXPECT_TRUE(r.Answered.contains(QLatin1String(file))) << file;
        RecordProperty("pressed", int(r.Pressed.size()));
        const QString quiet = r.Quiet(calcGeodeticQuiet());
        EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();
        d->hide();
        walked = true;
        return 0;
    });
    CommandMap::CalcGeodetic();
    EXPECT_TRUE(walked);
    // The readers added to the project what their files hold.
    QSqlQuery rows(DbConnection::current().database());
    rows.prepare(QStringLiteral("Select Count(*) From Geoproject Where ID_Geodetic = ?"));
    rows.addBindValue(traverse);
    ASSERT_TRUE(rows.exec() && rows.next());
    EXPECT_GT(rows.value(0).toInt(), 3);
}
