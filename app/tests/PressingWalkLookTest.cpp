// The pressing walk's look at a window: what a press changed is told from
// what changes by itself (a counter ticking on every pass of the event
// loop, a caret), late work of a press counts as its own, and the items that
// changed nothing visible are checked against a table of reasons, so that a
// command that lost its connection or throws fails the walk.
#include "testsupport/CommandWalk.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {
struct Window {
    QMainWindow main;
    QLabel* label = nullptr;
    QLabel* hidden = nullptr;
    QLabel* ticking = nullptr;
    QMenu* menu = nullptr;
    QTimer tick;
    int ticks = 0;

    Window() {
        auto* area = new QWidget;
        auto* layout = new QVBoxLayout(area);
        label = new QLabel(QStringLiteral("один"));
        hidden = new QLabel(QStringLiteral("скрыт"));
        hidden->hide();
        ticking = new QLabel;
        auto* edit = new QLineEdit(QStringLiteral("каретка"));
        for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(hidden),
                           static_cast<QWidget*>(ticking), static_cast<QWidget*>(edit)})
            layout->addWidget(w);
        main.setCentralWidget(area);
        main.resize(400, 300);
        edit->setFocus();
        menu = new QMenu(&main);
        menu->setObjectName(QStringLiteral("menu"));
        menu->addAction(QStringLiteral("пункт"))->setObjectName(QStringLiteral("inMenu"));
        // Changes by itself on every pass of the event loop.
        QObject::connect(&tick, &QTimer::timeout, &main,
                         [this] { ticking->setText(QString::number(++ticks)); });
        tick.start(0);
        QToolBar* bar = main.addToolBar(QStringLiteral("bar"));
        const auto item = [&](const char* name, std::function<void()> f, bool checkable = false) {
            QAction* a = bar->addAction(QString::fromLatin1(name));
            a->setObjectName(QString::fromLatin1(name));
            a->setCheckable(checkable);
            QObject::connect(a, &QAction::triggered, &main, f);
        };
        item("nothing", [] {});
        item("text", [this] { label->setText(label->text() + QLatin1Char('!')); });
        item("later", [this] {
            QTimer::singleShot(0, label, [this] { label->setText(label->text() + QLatin1Char('?')); });
        });
        item("unseen", [this] { hidden->setText(hidden->text() + QLatin1Char('!')); });
        item("status", [this] { main.statusBar()->showMessage(QStringLiteral("готово")); });
        item(
            "switch", [] {}, true);
        item("popup", [this] { menu->popup(main.mapToGlobal(QPoint(10, 10))); });
    }
};
} // namespace

TEST(PressingWalkLook, TellsWhatAPressChangedFromWhatChangesByItself) {
    Window w;
    const CommandWalk::PressResult r = CommandWalk::Press(&w.main, {});
    EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
    EXPECT_GT(w.ticks, 2);
    for (const char* name : {"nothing", "text", "later", "unseen", "status", "switch", "popup"})
        EXPECT_TRUE(r.Pressed.contains(QLatin1String(name))) << name;
    // Only the items without a command and the one whose change is hidden
    // changed nothing visible: the ticking counter and the caret are no
    // press's change, the late text is its press's, the status line and a
    // switch's mark are seen, a pop-up is what the press showed.
    EXPECT_EQ(r.Unchanged.join(QLatin1Char(' ')).toStdString(), "inMenu nothing unseen");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Pressed again: the status line already says so, the rest as before.
    EXPECT_EQ(CommandWalk::Press(&w.main, {}).Unchanged.join(QLatin1Char(' ')).toStdString(),
              "inMenu nothing unseen status");
}

TEST(PressingWalkLook, QuietItemsAreCheckedAgainstTheirTable) {
    CommandWalk::PressResult r;
    r.Pressed = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    r.Unchanged = {QStringLiteral("a"), QStringLiteral("b")};
    const struct {
        QHash<QString, const char*> table;
        QStringList unlisted; // reported as changing nothing
        QStringList stale;    // reported as acting or not pressed
    } cases[] = {
        {CommandWalk::Reasons({{"why", {"a", "b"}}}), {}, {}},
        {CommandWalk::Reasons({{"why", {"a"}}}), {"b"}, {}},
        {CommandWalk::Reasons({{"why", {"a", "b", "c"}}}), {}, {"c"}},
        {CommandWalk::Reasons({{"why", {"a", "b", "d"}}}), {}, {"d (not pressed)"}},
    };
    for (const auto& c : cases) {
        const QString report = r.Quiet(c.table);
        EXPECT_EQ(report.isEmpty(), c.unlisted.isEmpty() && c.stale.isEmpty()) << report.toStdString();
        for (const QString& key : c.unlisted)
            EXPECT_TRUE(report.contains(QStringLiteral("changed nothing visible:\n") + key))
                << report.toStdString();
        for (const QString& key : c.stale)
            EXPECT_TRUE(report.contains(QStringLiteral("drop them from the quiet list: ") + key))
                << report.toStdString();
    }
}

namespace {
// A small settings window: two tool bar items and a button that each change
// its text, one item that rightly does nothing, and a list whose pop-up is
// made of its own items, one named and one not, each changing the list; a
// box with a clear button, whose inner item is no command of the window.
// Broken disconnects one command, Throwing makes one throw (both by the
// walk's key).
struct SmallWindow {
    QDialog dialog;
    QLabel* label = nullptr;
    QListWidget* list = nullptr;

    SmallWindow(const char* Broken, const char* Throwing) {
        dialog.setObjectName(QStringLiteral("small"));
        auto* layout = new QVBoxLayout(&dialog);
        auto* bar = new QToolBar(&dialog);
        bar->setObjectName(QStringLiteral("bar"));
        label = new QLabel(QStringLiteral("0"));
        auto* save = new QPushButton(QStringLiteral("Сохранить "));
        save->setObjectName(QStringLiteral("save"));
        list = new QListWidget;
        list->setObjectName(QStringLiteral("list"));
        list->addItem(QStringLiteral("первая"));
        list->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto* find = new QLineEdit;
        find->setObjectName(QStringLiteral("find"));
        find->setClearButtonEnabled(true);
        for (QWidget* w :
             {static_cast<QWidget*>(bar), static_cast<QWidget*>(label), static_cast<QWidget*>(save),
              static_cast<QWidget*>(list), static_cast<QWidget*>(find)})
            layout->addWidget(w);
        QHash<QString, QMetaObject::Connection> commands;
        const auto command = [&](const QString& key, auto* sender, auto signal, std::function<void()> f) {
            commands.insert(key, QObject::connect(sender, signal, &dialog, [key, f, Throwing] {
                                if (key == QString::fromUtf8(Throwing))
                                    throw std::runtime_error("the command failed");
                                f();
                            }));
        };
        const auto count = [this] { label->setText(QString::number(label->text().toInt() + 1)); };
        for (const char* name : {"add", "more"}) {
            QAction* a = bar->addAction(QString::fromLatin1(name));
            a->setObjectName(QString::fromLatin1(name));
            command(a->objectName(), a, &QAction::triggered, count);
        }
        bar->addAction(QStringLiteral("idle"))->setObjectName(QStringLiteral("idle"));
        command(QStringLiteral("save"), save, &QPushButton::clicked, count);
        auto* insert = new QAction(QStringLiteral("Создать"), &dialog);
        insert->setObjectName(QStringLiteral("insert"));
        list->addAction(insert);
        command(QStringLiteral("insert"), insert, &QAction::triggered,
                [this] { list->addItem(QStringLiteral("новая")); });
        auto* clear = new QAction(QStringLiteral("Очистить"), &dialog);
        list->addAction(clear);
        command(QStringLiteral("list/Очистить"), clear, &QAction::triggered, [this] { list->clear(); });
        QObject::disconnect(commands.value(QString::fromUtf8(Broken)));
        dialog.resize(300, 300);
    }
};
} // namespace

// The walk of a window fails when a command lost its connection (its item
// now changes nothing, which the table of quiet items does not list) or
// throws, and passes the window whose commands all act.
TEST(PressingWalkLook, CatchesADisconnectedOrThrowingCommand) {
    const QHash<QString, const char*> quiet = CommandWalk::Reasons({{"has no command by design", {"idle"}}});
    const struct {
        const char* broken;
        const char* throwing;
        const char* problem; // a fragment of the walk's problems, none when empty
    } cases[] = {
        {"", "", ""},
        {"more", "", "changed nothing visible:\nmore"},
        {"save", "", "changed nothing visible:\nsave"},
        {"", "add", "add: threw: the command failed"},
        {"", "save", "save: threw: the command failed"},
        {"insert", "", "changed nothing visible:\ninsert"},
        {"list/Очистить", "", "changed nothing visible:\nlist/Очистить"},
        {"", "insert", "insert: threw: the command failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("broken ") + c.broken + ", throwing " + c.throwing);
        SmallWindow w(c.broken, c.throwing);
        const CommandWalk::WindowResult r = CommandWalk::WalkWindow(&w.dialog, {}, quiet);
        const QString problems = r.Problems.join(QLatin1Char('\n'));
        // The list's pop-up items are pressed with the rest; the clear
        // button's inner item of the box is not the window's command.
        EXPECT_EQ(r.Press.Pressed.join(QLatin1Char(' ')).toStdString(),
                  "add more idle insert list/Очистить save");
        if (*c.problem == 0) {
            EXPECT_TRUE(problems.isEmpty()) << problems.toStdString();
        } else {
            EXPECT_TRUE(problems.contains(QString::fromUtf8(c.problem))) << problems.toStdString();
            // Only the faulty item is reported.
            EXPECT_EQ(r.Problems.size(), 1) << problems.toStdString();
        }
    }
}
