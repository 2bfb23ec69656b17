#include "ShellFakes.h"

#include "common/ScreenCursors.h"
#include "shell/FStart.h"
#include "shell/MdiMenuMergeUi.h"
#include "shell/Settings.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// The titles the bar shows (visible entries only).
QStringList shown(const QMenuBar* bar) {
    QStringList r;
    for (QAction* a : bar->actions())
        if (a->isVisible())
            r << a->text();
    return r;
}

QMenu* menu(QMenuBar* bar, const QString& title, int group = -1, const QStringList& items = {}) {
    QMenu* m = bar->addMenu(title);
    if (group >= 0)
        MdiMenuMerge::SetGroup(m, group);
    for (const QString& i : items)
        m->addAction(i);
    return m;
}

// A frame with "Файл", an empty "Вид", "Окна" and "Помощь" (F1), and an
// MDI child whose own bar has two command menus, "Окна" and "?" (F1).
struct MergeFrame {
    QMainWindow frame;
    QMdiArea* area = new QMdiArea;
    QMenu* frameWindows = nullptr;
    QAction* frameHelp = nullptr;
    QWidget* child = new QWidget;
    QMenuBar* childBar = new QMenuBar(child);
    QMenu* childWindows = nullptr;
    QAction* childHelp = nullptr;
    QMdiSubWindow* childSub = nullptr;
    QMdiSubWindow* plainSub = nullptr;
    MdiMenuMerge* merge = nullptr;

    MergeFrame() {
        frame.setCentralWidget(area);
        QMenuBar* bar = frame.menuBar();
        menu(bar, "Файл", MdiMenuMerge::FileGroup, {"Выход"});
        menu(bar, "Вид", MdiMenuMerge::CommandGroup);
        frameWindows = menu(bar, "Окна", MdiMenuMerge::WindowGroup, {"Каскад"});
        frameHelp = menu(bar, "Помощь", MdiMenuMerge::FrameHelpGroup)->addAction("Помощь");
        frameHelp->setShortcut(QKeySequence(Qt::Key_F1));

        auto* layout = new QVBoxLayout(child);
        layout->setMenuBar(childBar);
        menu(childBar, "Участок", -1, {"Создать"});
        menu(childBar, "Владелец", -1, {"Изменить"});
        childWindows = menu(childBar, "Окна", MdiMenuMerge::WindowGroup, {"Заказы", "Каскад"});
        childHelp = menu(childBar, "?", MdiMenuMerge::ChildHelpGroup)->addAction("Помощь");
        childHelp->setShortcut(QKeySequence(Qt::Key_F1));

        merge = new MdiMenuMerge(bar, area);
        childSub = area->addSubWindow(child);
        plainSub = area->addSubWindow(new QWidget);
        frame.resize(900, 600);
        frame.show();
        childSub->show();
        plainSub->show();
        QCoreApplication::processEvents();
    }
    void activate(QMdiSubWindow* sub) {
        area->setActiveSubWindow(sub);
        QCoreApplication::processEvents();
    }
};

const QStringList kFrameOnly = {"Файл", "Окна", "Помощь"};
const QStringList kMerged = {"Файл", "Участок", "Владелец", "Окна", "?", "Помощь"};
} // namespace

TEST(GuiMdiMenuMerge, ActiveChildMenusJoinTheFrameBarInGroupOrderAndLeaveWithIt) {
    MergeFrame f;
    QMenuBar* bar = f.frame.menuBar();

    f.activate(f.childSub);
    EXPECT_EQ(shown(bar), kMerged);
    // One window menu: the child's takes the frame's place.
    EXPECT_TRUE(bar->actions().contains(f.childWindows->menuAction()));
    EXPECT_FALSE(bar->actions().contains(f.frameWindows->menuAction()));
    EXPECT_TRUE(f.childBar->isHidden());
    // The child's F1 is the one that works while it is active.
    EXPECT_TRUE(f.frameHelp->shortcut().isEmpty());
    EXPECT_EQ(f.childHelp->shortcut(), QKeySequence(Qt::Key_F1));

    // Another child without menus: the frame's own bar, the empty menu hidden.
    f.activate(f.plainSub);
    EXPECT_EQ(shown(bar), kFrameOnly);
    EXPECT_TRUE(bar->actions().contains(f.frameWindows->menuAction()));
    EXPECT_EQ(f.frameHelp->shortcut(), QKeySequence(Qt::Key_F1));

    // Back, then minimised (which is how the frame closes a register window).
    f.activate(f.childSub);
    EXPECT_EQ(shown(bar), kMerged);
    f.childSub->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(bar), kFrameOnly);
    f.childSub->showNormal();
    f.activate(f.childSub);
    EXPECT_EQ(shown(bar), kMerged);

    // A menu the child adds while active shows up at once.
    menu(f.childBar, "Печать", -1, {"Открыть"});
    EXPECT_EQ(shown(bar), QStringList({"Файл", "Участок", "Владелец", "Печать", "Окна", "?", "Помощь"}));

    // Destroyed: the frame's menus come back.
    delete f.childSub;
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(bar), kFrameOnly);
    EXPECT_EQ(f.frameHelp->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST(GuiMdiMenuMerge, ChildBarIsFoundInItsLayoutOrAmongItsChildren) {
    QWidget byLayout;
    auto* l = new QVBoxLayout(&byLayout);
    auto* bar = new QMenuBar;
    l->setMenuBar(bar);
    EXPECT_EQ(MdiMenuMerge::ChildBar(&byLayout), bar);
    QWidget byChild;
    auto* direct = new QMenuBar(&byChild);
    EXPECT_EQ(MdiMenuMerge::ChildBar(&byChild), direct);
    QWidget none;
    EXPECT_EQ(MdiMenuMerge::ChildBar(&none), nullptr);
    EXPECT_EQ(MdiMenuMerge::ChildBar(nullptr), nullptr);
}

// The main frame merges a register window's menus: one "Окна", no empty "Просмотр".
TEST(GuiMdiMenuMerge, MainFrameShowsOneBarForARegisterWindowWithMenus) {
    TestEnv env;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    modal.expect("Info", [](QDialog*) { return int(QDialog::Rejected); });
    Settings::Reset();
    Start = new TStart;
    {
        WindowFactories windows;
        Start->show();
        EXPECT_EQ(shown(Start->menuBar()), QStringList({"База", "Окна", "Помощь"}));
        Start->wObjectClick();
        auto* bar = new QMenuBar(windows.main);
        menu(bar, "Участок", -1, {"Создать"});
        MdiMenuMerge::SetGroup(menu(bar, "Окна", -1, {"Заказы"}), MdiMenuMerge::WindowGroup);
        // The bar came after the window was shown: the next activation finds it.
        Start->wOrderClick();
        Start->wObjectClick();
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(Start->menuBar()), QStringList({"База", "Участок", "Окна", "Помощь"}));
        EXPECT_EQ(Start->menuBar()->actions().count(Start->mWindows->menuAction()), 0);
        // Closing a register window minimises it: its menus leave.
        Start->mdiArea()->currentSubWindow()->close();
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(Start->menuBar()), QStringList({"База", "Окна", "Помощь"}));
    }
    delete Start;
    Settings::Reset();
    ScreenCursors::clear();
}
