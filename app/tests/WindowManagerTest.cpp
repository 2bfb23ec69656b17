// The program on a real X screen under a window manager (ctest runs these
// through scripts/wm-run.sh under xvfb-run, with openbox; the map's
// dialogs also on the bare X screen of the GuiXvfb run): questions and
// cards open over the frame, on the monitor the frame is on, and the map
// window is in front again once its own dialogs have closed.
#include "app/tests/ProgramFixture.h"
#include "map/find/FFind.h"
#include "map/find/FFirstFind.h"
#include "map/plotvue/FFirstOpen.h"
#include "map/plotvue/FPlotvue.h"
#include "register/records/RegisterWindowsUi.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {
bool onX() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}
bool underWindowManager() {
    return onX() && !qEnvironmentVariableIsEmpty("VLM_WINDOW_MANAGER");
}

QString rect(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Shown, exposed and active.
void shown(QWidget* w) {
    w->show();
    w->raise();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w)) << w->objectName().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w)) << w->objectName().toStdString();
}

// The frame maximised on the screen, the register in it, active.
void frameOn(const QScreen* screen) {
    Start->showNormal();
    Start->setGeometry(screen->availableGeometry().adjusted(40, 60, -40, -20));
    ASSERT_NO_FATAL_FAILURE(shown(Start));
    Start->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Start->isMaximized() && Start->screen() == screen; }));
    ASSERT_TRUE(QTest::qWaitForWindowActive(Start));
    QApplication::processEvents();
}

// Where a dialog shown over the frame belongs: centred on the frame,
// inside the screen's available area, on the frame's screen.
void expectOverTheFrame(QWidget* dialog, const QString& name) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog)) << name.toStdString();
    // Once the window manager has given it the focus, it has placed it.
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog)) << name.toStdString();
    QApplication::processEvents();
    const QRect frame = Start->frameGeometry(), at = dialog->frameGeometry();
    const QRect avail = Start->screen()->availableGeometry();
    QRect wanted(QPoint(), at.size());
    wanted.moveCenter(frame.center());
    wanted.moveLeft(qBound(avail.left(), wanted.left(), avail.right() - wanted.width() + 1));
    wanted.moveTop(qBound(avail.top(), wanted.top(), avail.bottom() - wanted.height() + 1));
    const QString where = name + QStringLiteral(" at ") + rect(at) + QStringLiteral(", frame ") +
                          rect(frame) + QStringLiteral(", screen ") + rect(avail);
    EXPECT_EQ(dialog->screen(), Start->screen()) << where.toStdString();
    EXPECT_TRUE(avail.contains(at)) << where.toStdString();
    // Near the frame's centre: the window manager's frame and a card that
    // grows as its fields are shown move it a little, a dialog put in a
    // corner of the screen or on another monitor lies far off.
    EXPECT_LE(std::abs(at.left() - wanted.left()), 96) << where.toStdString();
    EXPECT_LE(std::abs(at.top() - wanted.top()), 96) << where.toStdString();
}

// A message box as the program's questions show it, and the parcel card.
void questionAndCardOverTheFrame() {
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(QStringLiteral("Подтверждение"));
    box.setText(QStringLiteral("Вы уверены, что хотите выйти из программы ?"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.show();
    expectOverTheFrame(&box, QStringLiteral("question"));
    box.hide();
    // The card opened from the frame, active again.
    Start->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Start));
    QDialog* card = RegisterWindows::window(QStringLiteral("NewUser"));
    ASSERT_NE(card, nullptr);
    card->show();
    expectOverTheFrame(card, QStringLiteral("holder card"));
    card->hide();
}

// The frame active with the map as its active window.
testing::AssertionResult mapInFront(TPlotvue* map, const char* after) {
    auto* sub = qobject_cast<QMdiSubWindow*>(map->parentWidget());
    // The window manager hands the focus back to the frame in its own time.
    const bool frameActive = QTest::qWaitFor([&] { return QApplication::activeWindow() == Start; });
    // And the register does not come forward after it.
    (void)QTest::qWaitFor([&] { return Start->mdiArea()->activeSubWindow() != sub; }, 300);
    if (!frameActive || QApplication::activeWindow() != Start)
        return testing::AssertionFailure()
               << after << ": the active window is "
               << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                                : std::string("none"));
    QMdiSubWindow* active = Start->mdiArea()->activeSubWindow();
    if (active != sub)
        return testing::AssertionFailure()
               << after << ": in front is "
               << (active && active->widget() ? active->widget()->objectName().toStdString()
                                              : std::string("none"));
    return testing::AssertionSuccess();
}

// The map's dialogs closed as a user closes them: the map is in front
// again, not the register.
void mapStaysInFront() {
    ScriptedPrompt prompt;
    prompt.allowUnexpected();
    ScriptedModalRunner modal;
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    modal.expect(QStringLiteral("Info"), [](QDialog*) { return int(QDialog::Rejected); });
    ASSERT_NO_FATAL_FAILURE(frameOn(QGuiApplication::primaryScreen()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return modal.pending() == 0; }));
    ASSERT_EQ(Start->ActiveKind(), RegisterWindowKind::Main);

    // The map's first showing brings the welcome window: "Новый проект".
    Start->wMapClick();
    auto* map = dynamic_cast<TPlotvue*>(Start->RegisterWindow(RegisterWindowKind::Plotvue));
    ASSERT_NE(map, nullptr);
    TFirstOpen* welcome = TFirstOpen::Instance();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(welcome));
    welcome->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(welcome));
    QTest::mouseClick(welcome->BtnNew, Qt::LeftButton);
    EXPECT_FALSE(welcome->isVisible());
    EXPECT_TRUE(mapInFront(map, "the welcome window's Новый проект"));

    // The quick find closed with Esc, "Найти" closed with "Закрыть".
    auto closing = [](const char* button) {
        return [button](QDialog* d) {
            d->setModal(true);
            d->show();
            d->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            if (button)
                QTest::mouseClick(d->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
            else
                QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("EditFind")), Qt::Key_Escape);
            EXPECT_FALSE(d->isVisible());
            return d->result();
        };
    };
    modal.expect(QStringLiteral("FirstFind"), closing(nullptr));
    map->N121->trigger();
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_TRUE(mapInFront(map, "the quick find closed with Esc"));
    modal.expect(QStringLiteral("FindPlotvue"), closing("BtnClose"));
    map->findChild<QAction*>(QStringLiteral("N35"))->trigger();
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_TRUE(mapInFront(map, "Найти closed with Закрыть"));

    // The plan's preview, closed.
    modal.expect(QString(), [](QDialog* d) {
        d->setModal(true);
        d->show();
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        d->reject();
        return d->result();
    });
    map->N135->trigger();
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_TRUE(mapInFront(map, "the plan's preview closed"));
}
} // namespace

TEST(GuiWindowManager, QuestionsAndCardsOpenOverTheFrame) {
    if (!underWindowManager())
        GTEST_SKIP() << "needs an X screen with a window manager (ctest runs it under scripts/wm-run.sh)";
    ScriptedPrompt prompt;
    prompt.allowUnexpected();
    ScriptedModalRunner modal;
    modal.allowUnexpected();
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    // A frame of its own size and place, not the whole screen; then the
    // frame maximised.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect place(avail.left() + avail.width() / 3, avail.top() + 40, avail.width() * 2 / 3 - 20,
                      avail.height() - 80);
    Start->setGeometry(place);
    ASSERT_NO_FATAL_FAILURE(shown(Start));
    // Placed on the screen, as the window manager tells.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Start->mapToGlobal(QPoint()) == place.topLeft(); }));
    questionAndCardOverTheFrame();
    ASSERT_NO_FATAL_FAILURE(frameOn(QGuiApplication::primaryScreen()));
    questionAndCardOverTheFrame();
}

TEST(GuiWindowManager, TheMapStaysInFrontAfterItsDialogs) {
    if (!underWindowManager())
        GTEST_SKIP() << "needs an X screen with a window manager (ctest runs it under scripts/wm-run.sh)";
    mapStaysInFront();
}

TEST(GuiXvfb, TheMapStaysInFrontAfterItsDialogs) {
    if (!onX())
        GTEST_SKIP() << "needs an X screen (ctest runs it under xvfb-run)";
    mapStaysInFront();
}

// Two monitors side by side, the frame on the second: its questions and
// cards open there, over it.
TEST(GuiTwoMonitors, QuestionsAndCardsOpenOnTheFramesMonitor) {
    if (!underWindowManager())
        GTEST_SKIP() << "needs an X screen of two monitors with a window manager (ctest runs it under "
                        "scripts/wm-run.sh)";
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    ScriptedPrompt prompt;
    prompt.allowUnexpected();
    ScriptedModalRunner modal;
    modal.allowUnexpected();
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    for (QScreen* screen : {screens[1], screens[0]}) {
        SCOPED_TRACE(screen->name().toStdString());
        ASSERT_NO_FATAL_FAILURE(frameOn(screen));
        questionAndCardOverTheFrame();
    }
}
