// The main frame's one menu bar with a document register active: one
// "Окна" menu, the register's own, whose items open the windows; each,
// pressed from the register, changes what the frame shows, but the
// register's own.
#include "app/tests/ProgramFixture.h"
#include "register/main/FMain.h"
#include "shell/FStart.h"
#include "shell/ShellLinks.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedPrompt.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {
// The shown menus of the frame's bar titled so.
QList<QMenu*> barMenus(const QString& title) {
    QList<QMenu*> out;
    for (QAction* a : Start->menuBar()->actions()) {
        QString text = a->text();
        text.remove(QLatin1Char('&'));
        if (a->isVisible() && a->menu() && text == title)
            out << a->menu();
    }
    return out;
}

bool ownedBy(const QObject* o, const QObject* owner) {
    for (; o; o = o->parent())
        if (o == owner)
            return true;
    return false;
}

QAction* item(QMenu* menu, const char* name) {
    Q_EMIT menu->aboutToShow();
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String(name))
            return a;
    return nullptr;
}
} // namespace

TEST(GuiWindowMenus, DocumentRegistersShowOneWindowsMenuThatOpensTheWindows) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    ScriptedPrompt prompt;
    prompt.allowUnexpected();
    CommandWalk::ClosingRunner modal;
    Start->show();
    const struct {
        void (TStart::*open)();
        RegisterWindowKind kind;
    } registers[] = {
        {&TStart::wRegCardClick, RegisterWindowKind::RegCard},
        {&TStart::wCertificateClick, RegisterWindowKind::Certificat},
        {&TStart::wBuildingClick, RegisterWindowKind::Building},
    };
    for (const auto& r : registers) {
        (Start->*r.open)();
        QApplication::processEvents();
        ASSERT_EQ(Start->ActiveKind(), r.kind);
        const QList<QMenu*> windows = barMenus(QStringLiteral("Окна"));
        ASSERT_EQ(windows.size(), 1) << int(r.kind);
        // The register's own menu, standing in for the frame's.
        EXPECT_TRUE(ownedBy(windows[0], Start->RegisterWindow(r.kind))) << int(r.kind);
        QAction* parcels = item(windows[0], "wObject");
        ASSERT_NE(parcels, nullptr);
        parcels->trigger();
        QApplication::processEvents();
        EXPECT_EQ(Start->ActiveKind(), RegisterWindowKind::Main) << int(r.kind);
        // From the parcel register's "Окна" back to the register.
        const QList<QMenu*> own = barMenus(QStringLiteral("Окна"));
        ASSERT_EQ(own.size(), 1);
        const char* back = r.kind == RegisterWindowKind::RegCard      ? "wRegCard"
                           : r.kind == RegisterWindowKind::Certificat ? "wCertificate"
                                                                      : "wBuilding";
        QAction* again = item(own[0], back);
        ASSERT_NE(again, nullptr);
        again->trigger();
        QApplication::processEvents();
        EXPECT_EQ(Start->ActiveKind(), r.kind);
    }
}

// Every item of a document register's "Окна", pressed from that register,
// changes what the frame shows, but those its table of quiet items names.
TEST(GuiWindowMenus, EveryItemOfARegistersWindowsMenuActs) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    ScriptedPrompt prompt;
    prompt.allowUnexpected();
    CommandWalk::ClosingRunner modal;
    Start->show();
    const CommandWalk::SteadyCaret caret;
    const struct {
        void (TStart::*open)();
        RegisterWindowKind kind;
        const char* own;
    } registers[] = {
        {&TStart::wRegCardClick, RegisterWindowKind::RegCard, "wRegCard"},
        {&TStart::wCertificateClick, RegisterWindowKind::Certificat, "wCertificate"},
        {&TStart::wBuildingClick, RegisterWindowKind::Building, "wBuilding"},
    };
    for (const auto& r : registers) {
        (Start->*r.open)();
        QApplication::processEvents();
        const QList<QMenu*> windows = barMenus(QStringLiteral("Окна"));
        ASSERT_EQ(windows.size(), 1) << int(r.kind);
        Q_EMIT windows[0]->aboutToShow();
        const QList<QAction*> items = windows[0]->actions();
        CommandWalk::PressResult walk;
        for (QAction* a : items) {
            if (a->isSeparator() || a->menu() || !a->isEnabled())
                continue;
            (Start->*r.open)();
            QApplication::processEvents();
            const CommandWalk::View was = CommandWalk::Seen(Start, Start);
            const qsizetype shown = modal.Shown.size(), asked = prompt.shown().size();
            a->trigger();
            const bool same = CommandWalk::Changed(was, CommandWalk::Seen(Start, Start)).isEmpty();
            // An unnamed item by its caption.
            const QString key =
                a->objectName().isEmpty() ? QStringLiteral("Окна/") + a->text() : a->objectName();
            walk.Pressed << key;
            if (same && modal.Shown.size() == shown && prompt.shown().size() == asked)
                walk.Unchanged << key;
        }
        EXPECT_GT(walk.Pressed.size(), 5) << int(r.kind);
        QHash<QString, const char*> quiet = CommandWalk::Reasons(
            {{"lines up the minimised windows along the bottom: none is minimised", {"Окна/Мозаика"}}});
        quiet.insert(QString::fromLatin1(r.own), "names the register the frame shows already");
        const QString unlisted = walk.Quiet(quiet);
        EXPECT_TRUE(unlisted.isEmpty()) << int(r.kind) << "\n" << unlisted.toStdString();
    }
}

namespace {
// Where the frame's windows stand: each one's place and state.
QString arrangement() {
    QApplication::processEvents();
    QStringList out;
    for (QMdiSubWindow* s : Start->findChild<QMdiArea*>()->subWindowList())
        out << s->widget()->objectName() + QLatin1Char(' ') + QString::number(s->x()) + QLatin1Char(',') +
                   QString::number(s->y()) + QLatin1Char(' ') + QString::number(s->width()) +
                   QLatin1Char('x') + QString::number(s->height()) +
                   (s->isMinimized() ? QStringLiteral(" minimised") : QString());
    return out.join(QLatin1Char('\n'));
}

// Lays the frame's windows out from one start (each in a place of its own,
// the certificates' and buildings' windows minimised away from the bottom
// line), presses the frame's item and, from the same start, the window's
// own: the own item leaves the windows where the frame's does, which is not
// where they started.
void expectArrangedAsByTheFrame(QAction* own, QAction* frame) {
    ASSERT_NE(own, nullptr);
    ASSERT_NE(frame, nullptr);
    const auto start = [] {
        int n = 0;
        for (QMdiSubWindow* s : Start->findChild<QMdiArea*>()->subWindowList()) {
            s->showNormal();
            s->setGeometry(20 * n, 10 * n, 300 + 10 * n, 200);
            ++n;
        }
        for (RegisterWindowKind kind : {RegisterWindowKind::Certificat, RegisterWindowKind::Building}) {
            auto* sub = qobject_cast<QMdiSubWindow*>(Start->RegisterWindow(kind)->parentWidget());
            sub->showMinimized();
            QApplication::processEvents();
            sub->move(40, 30);
        }
        return arrangement();
    };
    const QString before = start();
    frame->trigger();
    const QString byFrame = arrangement();
    EXPECT_NE(byFrame, before);
    start();
    own->trigger();
    EXPECT_EQ(arrangement().toStdString(), byFrame.toStdString());
}
} // namespace

// The arrangement items of a register's "Окна" lay the frame's windows out
// as the frame's own items do: cascaded, the minimised ones lined up along
// the bottom, tiled side by side or one above the other.
TEST(GuiWindowMenus, RegistersArrangeTheWindowsAsTheFrameDoes) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    ScriptedPrompt prompt;
    prompt.allowUnexpected();
    CommandWalk::ClosingRunner modal;
    Start->show();
    Start->wCertificateClick();
    Start->wBuildingClick();
    Start->wRegCardClick();
    QApplication::processEvents();
    const QList<QMenu*> windows = barMenus(QStringLiteral("Окна"));
    ASSERT_EQ(windows.size(), 1);
    const struct {
        const char* caption;
        const char* frameItem;
    } items[] = {{"Каскад", "N18"}, {"Мозаика", "N19"}, {"Вертикально", "N20"}, {"Горизонтально", "N9"}};
    for (const auto& i : items) {
        SCOPED_TRACE(i.caption);
        QAction* own = nullptr;
        for (QAction* a : windows[0]->actions())
            if (a->text() == QString::fromUtf8(i.caption))
                own = a;
        expectArrangedAsByTheFrame(own, ShellLinks::MainFrameItem(QString::fromLatin1(i.frameItem)));
    }
}

// The register window's "Мозаика" lines up the minimised windows along the
// bottom as the frame's own item does.
TEST(GuiWindowMenus, RegisterMosaicArrangesAsTheFrameDoes) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    ScriptedPrompt prompt;
    prompt.allowUnexpected();
    CommandWalk::ClosingRunner modal;
    Start->show();
    Start->wObjectClick();
    Start->wCertificateClick();
    Start->wBuildingClick();
    QApplication::processEvents();
    auto* main = qobject_cast<TMain*>(Start->RegisterWindow(RegisterWindowKind::Main));
    ASSERT_NE(main, nullptr);
    expectArrangedAsByTheFrame(main->Item(QStringLiteral("N55")),
                               ShellLinks::MainFrameItem(QStringLiteral("N19")));
}
