// Every item of the point-file import window is connected or listed below
// as inert, with the reason; an item still listed once it works fails too.
#include "data/tests/ModulesFixture.h"
#include "exchange/points/FImpPrism.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QHash>
#include <gtest/gtest.h>

TEST(GuiCommandLinksImpPrism, EveryItemIsConnectedOrListedInert) {
    Modules m{DbKind::SQLite};
    m.startWorking();
    ScriptedModalRunner modal;
    ScriptedPrompt prompt;
    TImpPrism w;
    const QHash<QString, const char*> inert = {
        {"USR2", "\"Участок из пользовательского формата\": no action"},
        {"N50", "a check item that toggles on each click; the import from Инвент-Град reads it"},
        {"nHelp", "\"?\": the item is disabled in the menu"},
    };
    const QList<QAction*> items = CommandWalk::Items(&w);
    EXPECT_FALSE(items.isEmpty());
    const CommandWalk::Result r = CommandWalk::Check(items, inert);
    EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
}
