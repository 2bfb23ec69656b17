// The program on a real X screen of 1366×768 (run under xvfb-run by ctest):
// one menu bar, and every card of the register with its Save button in sight.
#include "app/Program.h"
#include "register/records/CardBase.h"
#include "register/records/CardBaseUi.h"
#include "shell/FStart.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

namespace {
struct ProgramRun {
    ~ProgramRun() { FreeProgram(); }
};

void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The titles of the bar's visible menus, and those that would open empty.
QStringList shownMenus(QMenuBar* bar, QStringList* empty) {
    QStringList titles;
    for (QAction* a : bar->actions()) {
        if (!a->isVisible())
            continue;
        titles << a->text();
        bool hasItem = false;
        if (QMenu* m = a->menu())
            for (QAction* i : m->actions())
                hasItem = hasItem || (i->isVisible() && !i->isSeparator());
        if (!hasItem)
            *empty << a->text();
    }
    return titles;
}

QString shotFolder() {
    const QString dir = QStringLiteral(VLM_BUILD_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir;
}
} // namespace

TEST(GuiXvfb, RegisterWindowHasOneMenuBarAndCardsFitTheScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X screen of 1366x768 (ctest runs it under xvfb-run)";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screen.size(), QSize(1366, 768));

    TestEnv env;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    modal.expect(QStringLiteral("Info"), [](QDialog*) { return int(QDialog::Rejected); });
    ProgramRun run;
    ASSERT_EQ(RunProgram(false), 0);
    ASSERT_NE(Start, nullptr);
    Start->showMaximized();
    Start->FormShow();
    settle();
    QWidget* reg = Start->RegisterWindow(RegisterWindowKind::Main);
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(Start->ActiveKind(), RegisterWindowKind::Main);
    EXPECT_TRUE(Start->mdiArea()->currentSubWindow()->isMaximized());

    // One bar: the register's menus in the frame's, one "Окна", nothing empty.
    QStringList empty;
    const QStringList menus = shownMenus(Start->menuBar(), &empty);
    EXPECT_EQ(menus.count(QStringLiteral("Окна")), 1) << menus.join('|').toStdString();
    EXPECT_TRUE(empty.isEmpty()) << empty.join('|').toStdString();
    for (const char* title : {"База", "Участок", "Владелец", "Печать", "Импорт", "Экспорт", "Сервис", "?"})
        EXPECT_TRUE(menus.contains(QString::fromUtf8(title))) << title;
    for (QMenuBar* bar : reg->findChildren<QMenuBar*>())
        EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(Start->grab().save(shotFolder() + QStringLiteral("/register-1366x768.png")));

    // Every card of the register, its Save button on the screen.
    int cards = 0;
    for (const Cards::CardSpec& spec : Cards::cards()) {
        auto* card = qobject_cast<TCardWindow*>(RegisterWindows::window(spec.name));
        if (!card)
            continue;
        ++cards;
        card->show();
        settle();
        const QRect save(card->SpeedButton1->mapToGlobal(QPoint(0, 0)), card->SpeedButton1->size());
        EXPECT_TRUE(card->SpeedButton1->isVisible()) << spec.name.toStdString();
        EXPECT_TRUE(screen.contains(save))
            << spec.name.toStdString() << " Save at " << save.y() << "+" << save.height();
        EXPECT_TRUE(screen.contains(card->frameGeometry())) << spec.name.toStdString();
        if (spec.name == QLatin1String("NewObject")) {
            EXPECT_TRUE(card->grab().save(shotFolder() + QStringLiteral("/parcel-card-1366x768.png")));
        }
        card->hide();
    }
    EXPECT_GT(cards, 10);

    // Closed, the register window takes its menus along.
    Start->mdiArea()->currentSubWindow()->close();
    settle();
    empty.clear();
    const QStringList after = shownMenus(Start->menuBar(), &empty);
    EXPECT_FALSE(after.contains(QStringLiteral("Участок"))) << after.join('|').toStdString();
    EXPECT_EQ(after.count(QStringLiteral("Окна")), 1);
    EXPECT_TRUE(empty.isEmpty()) << empty.join('|').toStdString();
    RegisterWindows::reset();
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
}
