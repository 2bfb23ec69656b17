// Every item of the traverse calculation window's menus, tool bars and
// pop-ups works in the running program, or is listed below as inert with
// its reason; an item listed here that works now fails too.
#include "app/Program.h"
#include "data/Data2.h"
#include "geodesy/calculation/FCalcGeodetic.h"
#include "register/CommandMap.h"
#include "shell/FStart.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QAction>
#include <QHash>
#include <QMenuBar>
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
