// A disabled menu item says why in the status bar of its window: the main
// frame's for a register's menus merged into the frame's bar, a dialog's own
// bar for its menus; the message goes with the mouse and with the menu.
#include "shell/FStart.h"
#include "shell/MenuStatusTipsUi.h"
#include "shell/ReportTemplates.h"
#include "shell/Settings.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The menu opened under the bar, the mouse moved onto the item (or off every
// item), and what follows the move done.
void hover(QMenu* menu, QAction* item) {
    if (!menu->isVisible())
        menu->popup(QPoint(10, 40));
    QCoreApplication::processEvents();
    const QPoint at = item ? menu->actionGeometry(item).center() : QPoint(-5, -5);
    QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(menu, &move);
    QCoreApplication::processEvents();
}

QMenu* barMenu(QMenuBar* bar, const QString& title) {
    for (QAction* a : bar->actions())
        if (a->text() == title && a->isVisible())
            return a->menu();
    return nullptr;
}
} // namespace

TEST(MenuStatusTips, AReasonIsTheStatusTipElseAToolTipGivenAndOnlyWhileDisabled) {
    QAction a(u("&Карточки..."));
    const struct {
        bool enabled;
        const char* toolTip;
        const char* statusTip;
        const char* reason;
    } cases[] = {
        {false, "", "", ""},
        {false, "Нет шаблона", "", "Нет шаблона"},
        {false, "Нет шаблона", "Не найден файл шаблона - А.frf", "Не найден файл шаблона - А.frf"},
        // A tool tip that is the caption says nothing more.
        {false, "Карточки", "", ""},
        {true, "Нет шаблона", "Не найден файл шаблона - А.frf", ""},
    };
    for (const auto& c : cases) {
        a.setEnabled(c.enabled);
        a.setToolTip(u(c.toolTip));
        a.setStatusTip(u(c.statusTip));
        EXPECT_EQ(MenuStatusTips::Reason(&a), u(c.reason)) << c.toolTip << " / " << c.statusTip;
    }
}

// A register's print menu in the main frame, its item's template missing:
// hovered, the item names the template in the frame's status bar.
TEST(GuiMenuStatusTips, DisabledItemOfAMergedMenuSaysWhyInTheFramesStatusBar) {
    TestEnv env;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    Settings::Reset();
    Start = new TStart;
    // The frame is up; from here on no template is shipped.
    QTemporaryDir shipped;
    const QByteArray resources = qgetenv("VLM_RESOURCES");
    qputenv("VLM_RESOURCES", shipped.path().toUtf8());
    modal.expect("Info", [](QDialog*) { return int(QDialog::Rejected); });
    {
        auto* child = new QWidget;
        auto* bar = new QMenuBar(child);
        (new QVBoxLayout(child))->setMenuBar(bar);
        QMenu* print = bar->addMenu(u("Печать"));
        QAction* card = print->addAction(u("Регистрационной карточки"));
        QAction* other = print->addAction(u("Списка"));
        other->setStatusTip(u("Список участков"));
        const QString file = u("Регистрационная карточка.frf");
        ReportTemplates::MarkAction(card, {file});
        ASSERT_FALSE(card->isEnabled());
        EXPECT_EQ(card->statusTip(), u("Не найден файл шаблона - ") + file);

        QMdiSubWindow* sub = Start->mdiArea()->addSubWindow(child);
        Start->resize(900, 600);
        Start->show();
        sub->show();
        Start->mdiArea()->setActiveSubWindow(sub);
        QCoreApplication::processEvents();
        QMenu* merged = barMenu(Start->menuBar(), u("Печать"));
        ASSERT_EQ(merged, print);
        QStatusBar* status = Start->statusBar();

        hover(merged, card);
        EXPECT_EQ(status->currentMessage(), u("Не найден файл шаблона - ") + file);
        // Off the item: gone; back and the menu closed: gone too.
        hover(merged, nullptr);
        EXPECT_TRUE(status->currentMessage().isEmpty());
        hover(merged, card);
        EXPECT_FALSE(status->currentMessage().isEmpty());
        merged->hide();
        QCoreApplication::processEvents();
        EXPECT_TRUE(status->currentMessage().isEmpty());

        // Found again, the item is enabled and says nothing of a template.
        QDir().mkpath(shipped.filePath(QStringLiteral("Reports")));
        QFile f(shipped.filePath(u("Reports/") + file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ReportTemplates::MarkAction(card, {file});
        EXPECT_TRUE(card->isEnabled());
        EXPECT_TRUE(card->statusTip().isEmpty());
        EXPECT_TRUE(MenuStatusTips::Reason(card).isEmpty());
    }
    delete Start;
    Start = nullptr;
    Settings::Reset();
    if (resources.isEmpty())
        qunsetenv("VLM_RESOURCES");
    else
        qputenv("VLM_RESOURCES", resources);
}

// A dialog's own menu bar and status bar (a modal window such as the parcel
// view): the reason shows in that window's bar.
TEST(GuiMenuStatusTips, DisabledItemOfADialogSaysWhyInTheDialogsStatusBar) {
    MenuStatusTips::Install();
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* bar = new QMenuBar(&dialog);
    layout->setMenuBar(bar);
    auto* status = new QStatusBar(&dialog);
    layout->addWidget(status);
    QMenu* print = bar->addMenu(u("Печать"));
    QAction* sheet = print->addAction(u("Рисунка на чистом листе"));
    sheet->setToolTip(u("Участок на чистом листе.frf"));
    sheet->setEnabled(false);
    QMenu* more = print->addMenu(u("Ещё"));
    QAction* nested = more->addAction(u("Плана"));
    nested->setStatusTip(u("Не найден файл шаблона - План.frf"));
    nested->setEnabled(false);
    dialog.resize(400, 300);
    dialog.show();
    QCoreApplication::processEvents();

    hover(print, sheet);
    EXPECT_EQ(status->currentMessage(), u("Участок на чистом листе.frf"));
    hover(more, nested);
    EXPECT_EQ(status->currentMessage(), u("Не найден файл шаблона - План.frf"));
    more->hide();
    print->hide();
    QCoreApplication::processEvents();
    EXPECT_TRUE(status->currentMessage().isEmpty());
}
