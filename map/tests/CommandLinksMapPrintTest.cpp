// Every item of the map's print windows (the print layout of the
// map-document window and the map print preview of the drawing editor) is
// connected or listed below as inert, with the reason; an item still listed
// once it works fails too. The print layout's items, pressed on a drawn
// map, act, but those its table of quiet items names.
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

// Every enabled item of the print layout pressed on a drawn map, as a user
// would: none throws or shows an error box, and what changes nothing
// visible is in the table, with the reason.
TEST(GuiCommandLinksMapPrint, PrintLayoutPressingWalk) {
    MapFixture f;
    ASSERT_GE(f.open(QStringLiteral("fields.shp")), 0);
    f.doc.Redraw();
    f.prompt.allowUnexpected();
    TMapPrint w(f.doc);
    w.show();
    const CommandWalk::PressResult r = CommandWalk::Press(&w, {});
    EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
    EXPECT_GT(r.Pressed.size(), 5);
    const QString quiet = r.Quiet({});
    EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();
}
