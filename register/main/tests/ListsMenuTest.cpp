// The register's "Списки" menu: its lists come up modally.
#include "directories/FDirectory.h"
#include "forms/CardKitUi.h"
#include "register/CommandMap.h"
#include "register/main/FMain.h"
#include "register/records/RegisterWindowsUi.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QAction>
#include <gtest/gtest.h>

TEST(GuiListsMenu, ListsComeUpModally) {
    RegisterDb db(DbKind::SQLite);
    db.start();
    // A list not built yet shows nothing; the others come up modally (an
    // empty one may first offer its card).
    auto* main = new TMain;
    ScriptedModalRunner modal;
    modal.allowUnexpected();
    for (const char* inert : {"mListExport"}) {
        ASSERT_NE(main->Item(inert), nullptr) << inert;
        main->Item(inert)->trigger();
    }
    EXPECT_TRUE(modal.shown().isEmpty()) << modal.shown().join(' ').toStdString();
    for (const char* item : {"mListStreet", "mListDecision", "N18", "N66"})
        main->Item(item)->trigger();
    EXPECT_TRUE(modal.shown().contains("ListStreet")) << modal.shown().join(' ').toStdString();
    EXPECT_TRUE(modal.shown().contains("ListDecision"));
    EXPECT_TRUE(modal.shown().contains("ListTypeTech"));
    EXPECT_TRUE(modal.shown().contains("ListTypeLegal"));
    delete main;
    DirectoryWindows::reset();
    RegisterWindows::reset();
}
