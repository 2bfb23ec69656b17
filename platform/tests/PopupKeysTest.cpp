// A pop-up's item keys act where the menu pops up, without the menu open:
// ahead of the window's own key, with the enabling the menu runs as it
// opens, for items added later and those of sub-menus; a child that takes
// the key itself keeps it.
#include "platform/dialogs/PopupKeysUi.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// A window with a list, a text box and a button, the list's pop-up and a
// window-wide item; every item counts its presses.
struct Window {
    QWidget top;
    QTableView* list = new QTableView(&top);
    QLineEdit* edit = new QLineEdit(&top);
    QPushButton* button = new QPushButton(QStringLiteral("OK"), &top);
    QMenu* popup = new QMenu(&top);
    QAction* own = new QAction(QStringLiteral("Удалить"), &top);
    QHash<QAction*, int> pressed;

    Window() {
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(list);
        layout->addWidget(edit);
        layout->addWidget(button);
        own->setShortcut(QKeySequence(QStringLiteral("Ctrl+Del")));
        top.addAction(own);
        count(own);
        top.show();
        QApplication::setActiveWindow(&top);
    }
    QAction* item(const char* text, const char* key, QMenu* menu = nullptr) {
        QAction* a = (menu ? menu : popup)->addAction(QString::fromUtf8(text));
        a->setShortcut(QKeySequence(QString::fromLatin1(key)));
        count(a);
        return a;
    }
    void count(QAction* a) {
        QObject::connect(a, &QAction::triggered, &top, [this, a] { ++pressed[a]; });
    }
    void press(QWidget* w, const char* key) {
        w->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w);
        const QKeyCombination c = QKeySequence(QString::fromLatin1(key))[0];
        QTest::keyClick(w, c.key(), c.keyboardModifiers());
    }
};
} // namespace

TEST(GuiPopupKeys, TheListsItemComesBeforeTheWindowsOwnKey) {
    Window w;
    QAction* del = w.item("Удалить запись", "Ctrl+Del");
    PopupKeys::PopUpOn(w.popup, w.list);
    EXPECT_EQ(PopupKeys::Owners(w.popup), QList<QWidget*>{w.list});
    EXPECT_EQ(PopupKeys::KeyedItems(w.popup, w.list), QList<QAction*>{del});

    w.press(w.list, "Ctrl+Del");
    EXPECT_EQ(w.pressed.value(del), 1);
    EXPECT_EQ(w.pressed.value(w.own), 0);
    // Elsewhere in the window the window's item has the key.
    w.press(w.button, "Ctrl+Del");
    EXPECT_EQ(w.pressed.value(del), 1);
    EXPECT_EQ(w.pressed.value(w.own), 1);

    // A list that searches as letters are typed still gives Shift+M to its
    // menu, and searches with the plain letter.
    QAction* all = w.item("Пометить все", "Shift+M");
    struct Typing : QObject {
        QString typed;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->text().isEmpty())
                return false;
            typed += static_cast<QKeyEvent*>(e)->text();
            return true;
        }
    } typing;
    w.list->installEventFilter(&typing);
    w.press(w.list, "Shift+M");
    EXPECT_EQ(w.pressed.value(all), 1);
    EXPECT_TRUE(typing.typed.isEmpty());
    w.press(w.list, "M");
    EXPECT_EQ(w.pressed.value(all), 1);
    EXPECT_EQ(typing.typed, QStringLiteral("m"));
}

TEST(GuiPopupKeys, TheMenusEnablingRunsBeforeTheKeyActs) {
    Window w;
    QAction* mark = w.item("Пометить", "Ctrl+M");
    bool rows = false;
    int opened = 0;
    QObject::connect(w.popup, &QMenu::aboutToShow, &w.top, [&] {
        ++opened;
        mark->setEnabled(rows);
    });
    PopupKeys::Attach(w.popup, w.list);
    w.press(w.list, "Ctrl+M");
    EXPECT_EQ(w.pressed.value(mark), 0);
    EXPECT_FALSE(mark->isEnabled());
    rows = true;
    opened = 0;
    w.press(w.list, "Ctrl+M");
    EXPECT_EQ(w.pressed.value(mark), 1);
    // One enabling a press, not one at the override and one at the key.
    EXPECT_EQ(opened, 1);
    // A disabled item leaves the key to the window.
    rows = false;
    QAction* del = w.item("Удалить запись", "Ctrl+Del");
    del->setEnabled(false);
    QObject::connect(w.popup, &QMenu::aboutToShow, &w.top, [&] { del->setEnabled(false); });
    w.press(w.list, "Ctrl+Del");
    EXPECT_EQ(w.pressed.value(del), 0);
    EXPECT_EQ(w.pressed.value(w.own), 1);
}

TEST(GuiPopupKeys, LaterItemsSubMenusAndExceptions) {
    Window w;
    PopupKeys::Attach(w.popup, w.list);
    QMenu* sub = w.popup->addMenu(QStringLiteral("Пометки"));
    QAction* all = w.item("Пометить все координаты", "Shift+B", sub);
    QAction* one = w.item("Пометить текущую", "Ctrl+B", sub);
    QAction* none = w.item("Убрать все пометки", "Alt+B", sub);
    QAction* select = w.item("Выбрать", "Return");
    for (const char* key : {"Shift+B", "Ctrl+B", "Ctrl+B", "Alt+B", "Return"})
        w.press(w.list, key);
    EXPECT_EQ(w.pressed.value(all), 1);
    EXPECT_EQ(w.pressed.value(one), 2);
    EXPECT_EQ(w.pressed.value(none), 1);
    EXPECT_EQ(w.pressed.value(select), 1);
    // A keypad Enter is Return.
    w.list->setFocus();
    QTest::keyClick(w.list, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(w.pressed.value(select), 2);

    // Enter kept for the list's own use: the item keeps its key for the menu.
    PopupKeys::Attach(w.popup, w.list, {select});
    EXPECT_EQ(PopupKeys::Owners(w.popup).size(), 1);
    w.press(w.list, "Return");
    EXPECT_EQ(w.pressed.value(select), 2);
    EXPECT_EQ(w.pressed.value(one), 2);
    w.press(w.list, "Ctrl+B");
    EXPECT_EQ(w.pressed.value(one), 3);
}

TEST(GuiPopupKeys, AChildTakingTheKeyKeepsIt) {
    Window w;
    QAction* all = w.item("Пометить все", "Shift+B");
    QAction* mark = w.item("Пометить", "Ctrl+M");
    w.item("Удалить запись", "Ctrl+Del");
    // The keys act anywhere in the window but where a child takes them.
    PopupKeys::Attach(w.popup, &w.top);
    w.press(w.edit, "Shift+B");
    EXPECT_EQ(w.edit->text().toUpper(), QStringLiteral("B"));
    EXPECT_EQ(w.pressed.value(all), 0);
    w.press(w.button, "Shift+B");
    EXPECT_EQ(w.pressed.value(all), 1);
    w.press(w.edit, "Ctrl+M");
    EXPECT_EQ(w.pressed.value(mark), 1);
    w.press(w.button, "Ctrl+Del");
    EXPECT_EQ(w.pressed.value(w.own), 0);
    // Gone with its menu.
    delete w.popup;
    w.press(w.button, "Ctrl+Del");
    EXPECT_EQ(w.pressed.value(w.own), 1);
}

// A key the cell editor leaves writes what was typed into the cell, closes
// the editor as leaving the cell does, and then acts: the command sees the
// typed value and nothing is lost when it moves on. A letter stays the
// editor's.
TEST(GuiPopupKeys, ACellBeingTypedInIsStoredBeforeTheKeyActs) {
    Window w;
    QStandardItemModel model(3, 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("%1.%2").arg(r).arg(c)));
    w.list->setModel(&model);
    QAction* mark = w.item("Пометить текущую", "Ctrl+B");
    QString seen;
    QObject::connect(mark, &QAction::triggered, &w.top, [&] {
        seen = model.item(0, 1)->text();
        // Moves on and reads the rows anew, as the marking commands do.
        w.list->setCurrentIndex(model.index(1, 1));
        model.setItem(2, 0, new QStandardItem(QStringLiteral("новий")));
    });
    PopupKeys::PopUpOn(w.popup, w.list);

    const QModelIndex cell = model.index(0, 1);
    w.list->setCurrentIndex(cell);
    w.list->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(w.list->viewport()->isAncestorOf(editor));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("5001,5"));
    QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(w.pressed.value(mark), 1);
    EXPECT_EQ(seen, QStringLiteral("5001,5"));
    EXPECT_EQ(model.item(0, 1)->text(), QStringLiteral("5001,5"));
    QApplication::processEvents();
    EXPECT_EQ(w.list->currentIndex(), model.index(1, 1));
    EXPECT_FALSE(qobject_cast<QLineEdit*>(QApplication::focusWidget()));

    // A plain letter is typing.
    w.list->edit(model.index(1, 1));
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_B);
    EXPECT_EQ(editor->text(), QStringLiteral("b"));
    EXPECT_EQ(w.pressed.value(mark), 1);
    QTest::keyClick(editor, Qt::Key_Escape);
    w.list->setModel(nullptr);
}
