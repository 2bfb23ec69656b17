/*
 * Shows, closes and deletes the progress window with its two gauges and checks what is left
 * behind. The tests share one window through the global Greed, which TGreed::instance makes on
 * demand, so a test has to end with the window deleted to give the next one a fresh start. A
 * failing command run by CommandGuard also closes the window, and the last test drives it through
 * GreedGauges.
 */
#include "common/FGreed.h"
#include "platform/VlmError.h"
#include "platform/dialogs/CommandGuard.h"
#include "testsupport/ScriptedPrompt.h"

#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct GreedFixture {
    // Runs however the test ends, so titles and gauge values do not reach the next one; deleting a
    // null Greed does nothing.
    ~GreedFixture() { delete Greed; }
};
} // namespace

TEST(GuiGreed, EscHidesAndTheNextShowStartsBothGaugesAtZero) {
    GreedFixture fixture;
    TGreed* g = TGreed::instance();
    EXPECT_EQ(g, Greed);
    EXPECT_EQ(TGreed::instance(), g); // one instance
    EXPECT_EQ(g->windowTitle(), QStringLiteral("Градусник процесса"));
    g->show();
    // Both gauges get a value other than zero, 7 of 10 and 2 of 3, or the reset on the next show
    // could not be seen.
    g->PBar->setMaximum(10);
    g->PBar->setValue(7);
    g->PSubBar->setMaximum(3);
    g->PSubBar->setValue(2);

    QTest::keyClick(g, Qt::Key_Escape);
    EXPECT_FALSE(g->isVisible());
    EXPECT_EQ(g->PBar->value(), 7); // hiding keeps the gauges as they were

    g->show();
    EXPECT_TRUE(g->isVisible());
    EXPECT_EQ(g->PBar->value(), 0);
    EXPECT_EQ(g->PSubBar->value(), 0);
    EXPECT_EQ(g->PBar->maximum(), 10); // callers set the maximum themselves
}

TEST(GuiGreed, TheExitActionAndAFailedCommandCloseIt) {
    GreedFixture fixture;
    ScriptedPrompt prompt;
    // The message has to be expected before the command fails.
    prompt.expect("сбой");
    TGreed* g = TGreed::instance();
    g->show();
    g->aExit->trigger();
    EXPECT_FALSE(g->isVisible());
    EXPECT_EQ(g->aExit->shortcut(), QKeySequence(Qt::Key_Escape));

    g->show();
    EXPECT_FALSE(CommandGuard::run([] { throw VlmError("сбой"); }));
    EXPECT_FALSE(g->isVisible());
    EXPECT_TRUE(prompt.unexpected().isEmpty());
}

TEST(GuiGreed, DestroyedWindowLeavesNoCleanupBehind) {
    ScriptedPrompt prompt;
    prompt.expect("сбой");
    delete TGreed::instance();
    EXPECT_EQ(Greed, nullptr);
    // The failed command must not touch the freed window.
    EXPECT_FALSE(CommandGuard::run([] { throw VlmError("сбой"); }));
}

// A run that waits says for what, in the title and over the step's gauge,
// until it works again; closing the window then asks it to stop.
TEST(GuiGreed, AWaitingRunSaysWhatItWaitsForAndEscStopsIt) {
    GreedFixture fixture;
    GreedGauges& gauges = GreedGauges::instance();
    // Declared after the fixture, so it is destroyed before the window is deleted.
    GreedOnScreen onScreen;
    TGreed* g = TGreed::instance();
    gauges.Show();
    EXPECT_TRUE(g->isVisible());
    gauges.SetText(QStringLiteral("Ожидание: на другой рабочей станции идёт импорт"));
    EXPECT_EQ(g->windowTitle(), QStringLiteral("Ожидание: на другой рабочей станции идёт импорт"));
    EXPECT_EQ(g->PSubBar->text(), QStringLiteral("Ожидание: на другой рабочей станции идёт импорт"));
    QTest::keyClick(g, Qt::Key_Escape);
    EXPECT_TRUE(gauges.Stopped());
    // Showing again begins a new run: the request to stop, the waiting text and the title all go
    // back.
    gauges.Show();
    EXPECT_FALSE(gauges.Stopped());
    EXPECT_TRUE(gauges.state().Text.isEmpty());
    EXPECT_EQ(g->windowTitle(), QStringLiteral("Градусник процесса"));
    EXPECT_NE(g->PSubBar->text(), QStringLiteral("Ожидание: на другой рабочей станции идёт импорт"));
    gauges.Close();
    EXPECT_FALSE(g->isVisible());
}
