// A window comes inside the screen's available area: shrunk to it as far as
// its minimum size allows, moved so that its frame is on the screen.
#include "platform/dialogs/ScreenFitUi.h"

#include <QApplication>
#include <QDialog>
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

// Fitted as they are shown, dialogs that fit stay where they place
// themselves: over their parent, or over the window they were opened from
// when they have none; one that does not fit comes inside the screen.
TEST(GuiScreenFit, ShownDialogsStayOverTheirWindow) {
    ScreenFit::Install();
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget frame;
    frame.setGeometry(avail.left() + avail.width() / 2, avail.top() + 80, avail.width() / 2 - 40,
                      avail.height() / 2);
    frame.show();
    QApplication::setActiveWindow(&frame);
    QApplication::processEvents();
    const struct {
        const char* name;
        bool parented;
        QSize size;
    } cases[] = {
        {"a question over its parent", true, QSize(260, 120)},
        {"a card without a parent", false, QSize(300, 200)},
        {"a dialog higher than the screen", true, QSize(300, avail.height() + 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog d(c.parented ? &frame : nullptr);
        d.resize(c.size);
        for (int shown = 0; shown < 2; ++shown) {
            QApplication::setActiveWindow(&frame);
            d.show();
            QApplication::processEvents();
            const QRect at = d.frameGeometry();
            EXPECT_TRUE(avail.contains(at))
                << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
            if (c.size.height() < avail.height()) {
                EXPECT_LE((at.center() - frame.frameGeometry().center()).manhattanLength(), 4)
                    << at.x() << "," << at.y();
                EXPECT_EQ(d.size(), c.size);
            } else {
                EXPECT_EQ(d.height(), ScreenFit::Room(&d).height());
                EXPECT_LE(std::abs(at.center().x() - frame.frameGeometry().center().x()), 4);
            }
            d.hide();
            // Shown again after the frame moved, it follows the frame.
            frame.move(frame.pos() - QPoint(60, 0));
            QApplication::processEvents();
        }
    }
}
