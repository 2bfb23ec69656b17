// The program's registration-cards window without its templates: its print
// item is disabled, and hovered in the frame's "Печать" menu it names the
// missing templates in the frame's status bar.
#include "app/tests/ProgramFixture.h"
#include "shell/FStart.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The menu opened, the mouse moved onto the item, and what follows done.
void hover(QMenu* menu, QAction* item) {
    // popup() returns at once, where exec() would hold the test in the menu's own event loop. A
    // menu that is already open is left as it stands.
    if (!menu->isVisible())
        menu->popup(QPoint(10, 40));
    QCoreApplication::processEvents();
    // The point is in the menu's own coordinates; the event also carries the same point mapped to
    // the screen.
    const QPoint at = menu->actionGeometry(item).center();
    QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(menu, &move);
    QCoreApplication::processEvents();
}

// The shipped templates hidden while it lives.
struct NoTemplates {
    QTemporaryDir dir;
    // Members are initialised before the constructor's body runs, so the old value is read before
    // the variable is pointed at the empty folder.
    QByteArray saved = qgetenv("VLM_RESOURCES");
    NoTemplates() { qputenv("VLM_RESOURCES", dir.path().toUtf8()); }
    ~NoTemplates() {
        // qgetenv gives an empty array both for an unset and for an empty variable; both end up
        // unset again.
        if (saved.isEmpty())
            qunsetenv("VLM_RESOURCES");
        else
            qputenv("VLM_RESOURCES", saved);
    }
    NoTemplates(const NoTemplates&) = delete;
    NoTemplates& operator=(const NoTemplates&) = delete;
};
} // namespace

TEST(GuiProgramMenus, RegistrationCardsPrintItemNamesItsMissingTemplatesInTheStatusBar) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    // Made after the program has started and destroyed before it is freed, so the templates are
    // hidden just for the window's part of the test.
    NoTemplates none;
    ScriptedPrompt prompt;
    prompt.allowUnexpected();
    CommandWalk::ClosingRunner closing;
    Start->resize(900, 600);
    Start->show();
    Start->wRegCardClick();
    QWidget* cards = Start->RegisterWindow(RegisterWindowKind::RegCard);
    ASSERT_NE(cards, nullptr);
    QCoreApplication::processEvents();
    auto* item = cards->findChild<QAction*>(QStringLiteral("nPrintCard"));
    ASSERT_NE(item, nullptr);

    QMenu* print = nullptr;
    // The item is looked for through the visible menus of the bar, so a menu holding it but hidden
    // does not count.
    for (QAction* a : Start->menuBar()->actions())
        if (a->isVisible() && a->menu() && a->menu()->actions().contains(item))
            print = a->menu();
    ASSERT_NE(print, nullptr) << "the window's print menu is in the frame's bar";
    EXPECT_EQ(print->title(), u("Печать"));

    hover(print, item);
    EXPECT_FALSE(item->isEnabled());
    // Read while the menu is still open: hiding it has to clear the message, as the last check
    // shows.
    const QString reason = Start->statusBar()->currentMessage();
    EXPECT_TRUE(reason.startsWith(u("Не найден файл шаблона - "))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(u("Регистрационная карточка.frf"))) << reason.toStdString();
    print->hide();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Start->statusBar()->currentMessage().isEmpty());
}
