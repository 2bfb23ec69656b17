// Commands of the register window that open other windows or arrange them.
#include "platform/dataset/Dataset.h"
#include "register/CommandMap.h"
#include "register/main/FMain.h"
#include "register/tests/RegisterFixture.h"
#include "shell/Help.h"
#include "shell/StartData.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QUrl>
#include <gtest/gtest.h>

// The commands are watched through hooks that replace the real map, editor, settings and URL
// handlers with counters. FakeFrameItems supplies the wMap action on which the other two map items
// are expected to land as well.
TEST(GuiWindowCommands, DrawingMapSettingsHelpAndArrangement) {
    RegisterDb db(DbKind::SQLite);
    db.start();
    FakeFrameItems frame;
    int maps = 0;
    QObject::connect(frame.items.value("wMap"), &QAction::triggered, [&maps] { ++maps; });
    int settings = 0;
    ShellLinks::services().ShowSettings = [&settings] { ++settings; };
    int editors = 0;
    CommandMap::DrawingEditor = [&editors] { ++editors; };
    QList<QUrl> opened;
    // Returning true tells the caller that the page was opened, while the address is only
    // recorded.
    UrlOpener::SetOpener([&opened](const QUrl& u) {
        opened << u;
        return true;
    });

    // Arranging needs at least two windows in one area, so a plain widget stands beside the
    // register. The area takes both over and deletes them.
    QMdiArea area;
    auto* main = new TMain;
    QMdiSubWindow* sub = area.addSubWindow(main);
    auto* other = new QWidget;
    QMdiSubWindow* sub2 = area.addSubWindow(other);
    area.resize(1000, 600);
    area.show();
    sub->show();
    sub2->show();
    QCoreApplication::processEvents();

    struct Case {
        const char* item;
        const char* caption;
        QKeySequence key;
    } items[] = {
        {"mVlmDraw", "Камеральные функции ...", QKeySequence(Qt::Key_F6)},
        {"N63", "Установки", QKeySequence()},
        {"N36", "Каскад", QKeySequence()},
        {"N34", "Вертикально", QKeySequence()},
        {"N35", "Горизонтально", QKeySequence()},
        {"N144", "Помощь", QKeySequence(Qt::Key_F1)},
    };
    for (const Case& c : items) {
        ASSERT_NE(main->Item(c.item), nullptr) << c.item;
        EXPECT_EQ(main->Item(c.item)->text(), QString::fromUtf8(c.caption)) << c.item;
        EXPECT_EQ(main->Item(c.item)->shortcut(), c.key) << c.item;
    }

    // Each way to the drawing editor drops the scale first.
    for (const char* name : {"mVlmDraw", "tbDrawVlm"}) {
        // Set before each trigger: without it the second pass would find the "0" left by the first
        // and prove nothing.
        StartData().CurrentScale = QStringLiteral("500");
        main->Item(name)->trigger();
        EXPECT_EQ(StartData().CurrentScale, "0") << name;
    }
    EXPECT_EQ(editors, 2);
    for (const char* name : {"mMap", "tbMap", "wMap"})
        main->Item(name)->trigger();
    // Three items, one frame action: mMap and tbMap must each have triggered wMap once.
    EXPECT_EQ(maps, 3);
    main->Item("N63")->trigger();
    EXPECT_EQ(settings, 1);
    main->Item("N144")->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(".html")) << opened[0].toString().toStdString();

    // Vertically: side by side; horizontally: one above the other.
    main->Item("N34")->trigger();
    EXPECT_EQ(sub->geometry().top(), sub2->geometry().top());
    EXPECT_NE(sub->geometry().left(), sub2->geometry().left());
    main->Item("N35")->trigger();
    EXPECT_EQ(sub->geometry().left(), sub2->geometry().left());
    EXPECT_NE(sub->geometry().top(), sub2->geometry().top());
    main->Item("N36")->trigger();
    EXPECT_NE(sub->geometry().topLeft(), sub2->geometry().topLeft());

    // These hooks outlive the test, but their lambdas refer to its local variables, so they must
    // be gone before it returns.
    UrlOpener::SetOpener(nullptr);
    CommandMap::DrawingEditor = nullptr;
    ShellLinks::services().ShowSettings = nullptr;
}

// The address is changed straight in the database after the dataset was read, so only a fresh read
// can show the new one. The first parcel is there to make the place matter: a reread that fell
// back to the first row would give another ID_Object.
TEST(GuiWindowCommands, SaveReadsTheRegisterAgainOnTheSameParcel) {
    RegisterDb db(DbKind::SQLite);
    db.addParcel("1", 0, "с. Перше");
    const int second = db.addParcel("2", 0, "с. Друге");
    db.start();
    auto* main = new TMain;
    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", second));
    db.m.run("Update Object Set Address = 'с. Нове' Where ID_Object = ?", {second});
    main->Item("tbMainSave")->trigger();
    EXPECT_EQ(db.dm().QbObject->fieldByName("ID_Object").AsInteger(), second);
    EXPECT_EQ(db.dm().QbObject->fieldByName("Address").AsString(), "с. Нове");
    // No MDI area owns the window here, so the test deletes it, and does so while the database
    // still exists.
    delete main;
}
