// The program on a real X screen of 1366×768 (run under xvfb-run by ctest):
// one menu bar, every card of the register with its Save button in sight,
// and the drawing editor, the map window and the geodetic calculation
// window on the screen.
#include "app/Program.h"
#include "app/tests/ProgramFixture.h"
#include "forms/CardKit.h"
#include "forms/CardKitUi.h"
#include "map/plotvue/FPlotvue.h"
#include "register/CommandMap.h"
#include "register/records/RegisterCards.h"
#include "register/records/RegisterWindowsUi.h"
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
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Frees the program on every way out of the test, a failed ASSERT included.
struct ProgramRun {
    ~ProgramRun() { FreeProgram(); }
};

// Several rounds, because handling one event may post others, such as a layout request followed by
// a repaint.
void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The titles of the bar's visible menus, and those that would open empty.
QStringList shownMenus(QMenuBar* bar, QStringList* empty) {
    // A menu counts as empty when it holds nothing but separators and hidden actions, or when the
    // bar's action has no menu at all. Titles are appended to `empty` without clearing it, so a
    // caller that uses the list again must clear it first.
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

// The window's screenshot saved as `name`: it shows something, not one
// colour all over.
void shoot(QWidget* w, const QString& name) {
    // Every third pixel in both directions is enough to judge the picture: a 1366 by 768 image
    // gives 456 x 256 = 116736 samples. The mask drops the alpha byte so that only the visible
    // colour is counted.
    const QImage image = w->grab().toImage();
    EXPECT_TRUE(image.save(shotFolder() + QLatin1Char('/') + name)) << name.toStdString();
    QHash<QRgb, int> colours;
    int samples = 0;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3, ++samples)
            ++colours[image.pixel(x, y) & 0xFFFFFF];
    int most = 0;
    for (const int n : std::as_const(colours))
        most = std::max(most, n);
    EXPECT_GT(colours.size(), 3) << name.toStdString();
    // For those 116736 samples the limit is 110899: a single colour at or above that count means
    // the window was hardly painted.
    EXPECT_LT(most, samples * 95 / 100) << name.toStdString() << ": one colour nearly everywhere";
}

// Shown and exposed on the screen, within it.
void expose(QWidget* w, const QRect& screen) {
    // On X11 the window manager maps, activates and frames a window asynchronously. The frame's
    // geometry is therefore read only after both waits and another round of events; read earlier,
    // it could lack the frame or the final position.
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w)) << w->objectName().toStdString();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w)) << w->objectName().toStdString();
    settle();
    EXPECT_TRUE(screen.contains(w->frameGeometry())) << w->objectName().toStdString();
}
} // namespace

TEST(GuiXvfb, RegisterWindowHasOneMenuBarAndCardsFitTheScreen) {
    // On another platform, such as offscreen, there is no window manager to test against, so the
    // test is skipped rather than failed.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X screen of 1366x768 (ctest runs it under xvfb-run)";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screen.size(), QSize(1366, 768));

    TestEnv env;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    // Scripted before the program starts, so the answer is ready whichever later step opens the
    // dialog.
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
    // The register's menus are shown in the frame's bar, so a visible bar of its own would put a
    // second one on the screen.
    for (QMenuBar* bar : reg->findChildren<QMenuBar*>())
        EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(Start->grab().save(shotFolder() + QStringLiteral("/register-1366x768.png")));

    // Every card of the register, its Save button on the screen.
    int cards = 0;
    for (const Cards::CardSpec& spec : Cards::cards()) {
        auto* card = qobject_cast<TCardWindow*>(RegisterWindows::window(spec.name));
        // A listed name whose window is missing or of another type is passed over; the count after
        // the loop keeps that from emptying the test unnoticed.
        if (!card)
            continue;
        ++cards;
        card->show();
        settle();
        // A button's own position is relative to its parent, so it is mapped to screen coordinates
        // before the comparison. The whole rectangle must fit: a button 25 pixels high at y 750
        // would end below the 768 lines and fail.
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
    // `shownMenus` only appends, so findings from the first call would otherwise be reported
    // again.
    empty.clear();
    const QStringList after = shownMenus(Start->menuBar(), &empty);
    EXPECT_FALSE(after.contains(QStringLiteral("Участок"))) << after.join('|').toStdString();
    EXPECT_EQ(after.count(QStringLiteral("Окна")), 1);
    EXPECT_TRUE(empty.isEmpty()) << empty.join('|').toStdString();
    // Done while the program is still up; `run` frees it only when the test ends.
    RegisterWindows::reset();
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
}

TEST(GuiXvfb, EditorMapAndCalculationWindowsOnTheScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X screen of 1366x768 (ctest runs it under xvfb-run)";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screen.size(), QSize(1366, 768));

    // Both helpers are declared before the program, so they outlive it and can still answer while
    // it shuts down.
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    RunningProgram program(false);
    ASSERT_TRUE(program.up());

    // The drawing editor on a 10 m square parcel.
    SquareParcel square;
    TDrawVlm* editor = EditorOnSquareParcel(QStringLiteral("вул. Польова, 3"), 10, square);
    ASSERT_NE(editor, nullptr);
    expose(editor, screen);
    shoot(editor, QStringLiteral("drawing-editor-1366x768.png"));
    // Closed before the frame is exposed, which waits for the frame to become the active window.
    editor->close();
    settle();

    // The map window in the frame, in front of the register.
    expose(Start, screen);
    Start->wMapClick();
    settle();
    auto* map = dynamic_cast<TPlotvue*>(Start->RegisterWindow(RegisterWindowKind::Plotvue));
    ASSERT_NE(map, nullptr);
    // Getting the window from the frame does not show that it is in front, so the current
    // subwindow is compared as well.
    EXPECT_EQ(Start->mdiArea()->currentSubWindow()->widget()->objectName(), map->objectName());
    map->N66->trigger(); // the register's parcels
    settle();
    EXPECT_EQ(map->Doc().View.Project.Layers.size(), 1);
    shoot(Start, QStringLiteral("map-document-1366x768.png"));

    // The geodetic calculation window.
    bool shown = false;
    // The handler has to be in place before the command, and the checks run inside it because only
    // then is the dialog there to be shown and photographed. It hides the dialog and returns
    // Rejected as the modal result.
    modal.expect(QStringLiteral("CalcGeodetic"), [&](QDialog* d) {
        expose(d, screen);
        // Stricter than the check in `expose`, which a smaller window within the screen would pass
        // too.
        EXPECT_EQ(d->frameGeometry().size(), screen.size()) << "maximised";
        shoot(d, QStringLiteral("geodetic-calculation-1366x768.png"));
        d->hide();
        shown = true;
        return int(QDialog::Rejected);
    });
    CommandMap::CalcGeodetic();
    // Without this flag, a handler that never ran would take its checks with it silently.
    EXPECT_TRUE(shown);
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
}
