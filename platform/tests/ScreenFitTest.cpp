// A window comes inside the screen's available area: shrunk to it as far as
// its minimum size allows, moved so that its frame is on the screen.
#include "platform/dialogs/ScreenFitUi.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

TEST(GuiScreenFit, ALargeOrMisplacedWindowComesInside) {
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        QSize size;
        QPoint at;
    } cases[] = {
        {avail.size() + QSize(300, 200), avail.topLeft()},               // larger than the screen
        {QSize(300, 200), avail.bottomRight() - QPoint(100, 50)},        // over the lower right edge
        {QSize(300, 200), avail.topLeft() - QPoint(150, 120)},           // above and left of it
        {QSize(avail.width() / 2, avail.height() + 40), avail.center()}, // too tall, low
    };
    for (const auto& c : cases) {
        QWidget w;
        w.resize(c.size);
        w.move(c.at);
        w.show();
        ScreenFit::Fit(&w);
        QApplication::processEvents();
        EXPECT_TRUE(avail.contains(w.frameGeometry())) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(w.size(), c.size.boundedTo(ScreenFit::Room(&w).size()));
    }
    // A window that cannot shrink keeps its minimum, its title bar on the
    // screen.
    QWidget wide;
    wide.setMinimumSize(avail.width() + 100, 100);
    wide.move(avail.topLeft() + QPoint(50, -40));
    wide.show();
    ScreenFit::Fit(&wide);
    EXPECT_EQ(wide.width(), avail.width() + 100);
    EXPECT_EQ(wide.frameGeometry().left(), avail.left());
    EXPECT_GE(wide.frameGeometry().top(), avail.top());
}
