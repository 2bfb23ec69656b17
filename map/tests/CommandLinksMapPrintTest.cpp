// Every item of the map's print windows (the print layout of the
// map-document window and the map print preview of the drawing editor) is
// connected or listed below as inert, with the reason; an item still listed
// once it works fails too.
#include "MapFixture.h"
#include "drawing/tests/PictureFixture.h"
#include "map/FMapPrint.h"
#include "map/print/FMapPreView.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QAction>
#include <QHash>
#include <gtest/gtest.h>

namespace {
// The window's items against its table; a failure names the window.
void expectWalk(const char* window, QWidget* w, const QHash<QString, const char*>& inert) {
    const QList<QAction*> items = CommandWalk::Items(w);
    EXPECT_FALSE(items.isEmpty()) << window;
    const CommandWalk::Result r = CommandWalk::Check(items, inert);
    EXPECT_TRUE(r.Ok()) << window << ":\n" << r.Report().toStdString();
}
} // namespace

TEST(GuiCommandLinksMapPrint, PrintLayout) {
    MapFixture f;
    ScriptedModalRunner modal;
    TMapPrint w(f.doc);
    expectWalk("MapPrint", &w, {{"N17", "\"Параметры страницы\" is disabled"}});
}

VLM_BOTH_BACKENDS(GuiCommandLinksMapPrint, Preview, DrawDb& t) {
    Composition c(t);
    ScriptedModalRunner modal;
    TMapPreView w(*t.doc, *c.pc);
    expectWalk("MapPreView", &w, {});
}
