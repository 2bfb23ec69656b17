// Every item of the map-document window's menus, tool bars and pop-ups is
// connected or listed below as inert, with the reason; an item still listed
// once it works fails too.
#include "map/plotvue/FPlotvue.h"
#include "map/tests/MapFixture.h"
#include "shell/ShellLinks.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <gtest/gtest.h>

TEST(GuiCommandLinksPlotvue, EveryItemIsConnectedOrListedInert) {
    TestEnv env;
    MapFixture f;
    ScriptedModalRunner modal;
    QAction wMap;
    wMap.setObjectName(QStringLiteral("wMap"));
    ShellLinks::SetMainFrameItems(
        [&](const QString& n) { return n == QLatin1String("wMap") ? &wMap : nullptr; });
    {
        TPlotvue w;
        w.resize(900, 700);
        w.show();
        QApplication::processEvents();
        const QHash<QString, const char*> inert = {
            {"N27", "\"Выход\" does nothing"},
            {"nAbout", "\"О программе...\" does nothing"},
            {"N132", "\"Создать\" in \"Печать\" is disabled"},
            {"NS18", "the scale pop-up's item for 300000 does nothing"},
            {"NS19", "the scale pop-up's item for 500000 does nothing"},
            {"pnEditObjects", "\"Параметры\" of the objects pop-up does nothing"},
            {"N65", "\"Удалить\" of the objects pop-up does nothing"},
            {"N119", "\"Дублировать\" of the objects pop-up does nothing"},
        };
        const QList<QAction*> items = CommandWalk::Items(&w);
        EXPECT_GT(items.size(), 50);
        // Items shown disabled until their moment (a layer, a selection, a
        // measurement) are checked for their command only.
        const CommandWalk::Result r = CommandWalk::Check(items, inert, /*Enabled=*/false);
        EXPECT_TRUE(r.Ok()) << r.Report().toStdString();

        // What an empty document shows disabled, and why; any other item
        // shown disabled fails.
        const QHash<QString, const char*> waiting = {
            {"N132", "disabled"},
            {"pbDraw", "drawing new objects has no tool of its own"},
            {"tbSaveProject", "enabled once the document has a layer"},
            {"tbLayerDelete", "enabled once the document has a layer"},
            {"tbInfo", "enabled once the document has a layer"},
            {"PBPick", "enabled once the document has a layer"},
            {"pbEdit", "enabled once the document has a layer"},
            {"mObjectDelete", "enabled while the picking tool is down and objects are selected"},
            {"NDelPoint", "enabled while a measurement is under way"},
            {"N25", "the print layout is installed by the program at start"},
            {"pnEditObjects", "no command: shown disabled"},
            {"N65", "no command: shown disabled"},
            {"N119", "no command: shown disabled"},
        };
        QStringList disabled;
        for (QAction* a : items)
            if (!a->isEnabled() && !waiting.contains(a->objectName()))
                disabled << a->objectName();
        EXPECT_TRUE(disabled.isEmpty()) << disabled.join(QStringLiteral(", ")).toStdString();
    }
    ShellLinks::SetMainFrameItems(nullptr);
}
