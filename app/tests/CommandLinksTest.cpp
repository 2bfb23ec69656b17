// Every item of the register window's command map and of the main frame is
// either connected all the way at start-up (a command behind it, and every
// window or service of a later module it goes through installed) or listed
// below as inert, with the reason. A window that lands without being
// connected fails here, and so does an item still listed once it works.
#include "app/Program.h"
#include "common/LaterLink.h"
#include "data/Data2.h"
#include "register/CommandMap.h"
#include "register/main/FMain.h"
#include "shell/FStart.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
using CommandWalk::HasCommand;
using CommandWalk::Missing;
const auto walk = CommandWalk::Walk;

// What is left inert on purpose: the register's items by objectName, the
// frame's as "frame/<objectName>", links no item goes through as
// "link/<what it reaches>"; each with its reason.
const QHash<QString, const char*>& inert() {
    static const QHash<QString, const char*> items = {
        // Kept so by the register window and the main frame themselves.
        {"wObject", "the register's own window item does nothing"},
        {"N55", "arranging icons: minimised windows already keep their places"},
        {"frame/nNew", "carries no command"},
        {"frame/nOpen", "carries no command"},
        {"frame/nReopenVlm", "carries no command"},
        {"frame/nSave", "carries no command"},
        {"frame/nClose", "carries no command"},
        {"frame/tbOpenSql", "a drop-down without a command"},
        // Windows of later steps, until their issues land.
        // Import and export of outside formats, until their issues land.
        // Links no item goes through.
        {"link/StandardAliases", "optional: without it the settings window lists the local aliases itself"},
    };
    return items;
}

bool ownedBy(const QObject* o, const QObject* owner) {
    for (; o; o = o->parent())
        if (o == owner)
            return true;
    return false;
}

struct ProgramRun {
    ~ProgramRun() { FreeProgram(); }
};
} // namespace

TEST(GuiCommandLinks, EveryItemIsConnectedOrListedInert) {
    TestEnv env;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    ProgramRun run;
    ASSERT_EQ(RunProgram(false), 0);
    ASSERT_TRUE(DM2 && DM2->DatabaseConnected() && Start);
    Start->wObjectClick();
    auto* main = qobject_cast<TMain*>(Start->RegisterWindow(RegisterWindowKind::Main));
    ASSERT_NE(main, nullptr);

    QStringList unlisted, stale;
    QSet<QString> seen;
    QSet<const LaterLinkBase*> carried;
    const auto check = [&](const QString& key, QAction* a) {
        if (seen.contains(key))
            return;
        seen.insert(key);
        if (a)
            for (const LaterLinkBase* link : LaterLinkBase::linksOf(a))
                carried.insert(link);
        const QString lack = Missing(a);
        if (!lack.isEmpty() && !inert().contains(key))
            unlisted << key + QStringLiteral(" (") + lack + QLatin1Char(')');
        if (lack.isEmpty() && inert().contains(key))
            stale << key;
    };
    for (const CommandMap::MapItem& m : CommandMap::Items()) {
        // Shown permanently disabled: the map itself says so.
        if (m.Disabled)
            continue;
        const QString name = QString::fromLatin1(m.Item);
        check(name, main->Item(name));
    }
    for (const CommandMap::ListCommand& l : CommandMap::ListCommands()) {
        const QString name = QString::fromLatin1(l.Item);
        check(name, main->Item(name));
    }
    // The frame's own menus (an active register window's menus stand in for
    // some of them on the bar) and its toolbar.
    QList<QAction*> frame;
    for (QMenu* menu : Start->findChildren<QMenu*>())
        if (!ownedBy(menu, main))
            walk(menu->actions(), frame);
    if (auto* bar = Start->findChild<QToolBar*>(QStringLiteral("ToolBar1")))
        walk(bar->actions(), frame);
    ASSERT_TRUE(frame.contains(Start->findChild<QAction*>(QStringLiteral("nQuit"))));
    for (QAction* a : frame)
        check(QStringLiteral("frame/") + a->objectName(), a);
    // Links that no walked item goes through (card buttons, windows' own
    // services) are listed by what they reach.
    for (const LaterLinkBase* link : LaterLinkBase::all()) {
        if (carried.contains(link))
            continue;
        const QString key = QStringLiteral("link/") + QString::fromLatin1(link->label());
        if (!link->connected() && !inert().contains(key))
            unlisted << key + QStringLiteral(" (not connected)");
        if (link->connected() && inert().contains(key))
            stale << key;
    }

    EXPECT_TRUE(unlisted.isEmpty()) << "neither connected nor listed inert:\n"
                                    << unlisted.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(stale.isEmpty()) << "connected now, drop them from the inert list: "
                                 << stale.join(QStringLiteral(", ")).toStdString();
}
