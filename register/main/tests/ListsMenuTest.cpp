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
    // The lists come up modally (an empty one may first offer its card),
    // the merge base's field list among them.
    auto* main = new TMain;
    ScriptedModalRunner modal;
    modal.allowUnexpected();
    for (const char* item : {"mListExport", "mListStreet", "mListDecision", "N18", "N66"})
        main->Item(item)->trigger();
    EXPECT_TRUE(modal.shown().contains("ListExport")) << modal.shown().join(' ').toStdString();
    EXPECT_TRUE(modal.shown().contains("ListStreet")) << modal.shown().join(' ').toStdString();
    EXPECT_TRUE(modal.shown().contains("ListDecision"));
    EXPECT_TRUE(modal.shown().contains("ListTypeTech"));
    EXPECT_TRUE(modal.shown().contains("ListTypeLegal"));
    delete main;
    DirectoryWindows::reset();
    RegisterWindows::reset();
}
