#pragma once
// A wait for another workstation as the program shows it, for tests of the
// commands that wait: the program's face installed, and Esc pressed on the
// progress window once it shows.
#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "common/LockWaitUi.h"
#include "platform/sql/LockWait.h"

#include <QStringList>
#include <QTest>
#include <QTimer>

// The program's face of a wait, as the program installs it.
struct ProgramWaitFace {
    GreedWaitOnScreen face;
    ProgramWaitFace() { LockWait::setProgramFace(&face); }
    ~ProgramWaitFace() {
        LockWait::setProgramFace(nullptr);
        delete Greed;
    }
    ProgramWaitFace(const ProgramWaitFace&) = delete;
    ProgramWaitFace& operator=(const ProgramWaitFace&) = delete;
};

// Esc on the progress window as soon as it shows a text; the text is kept.
struct EscWhenTheWaitShows {
    QTimer watch;
    QStringList said;
    EscWhenTheWaitShows() {
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [this] {
            const QString text = GreedGauges::instance().state().Text;
            if (!Greed || !Greed->isVisible() || text.isEmpty())
                return;
            said << text;
            watch.stop();
            QTest::keyClick(Greed, Qt::Key_Escape);
        });
        watch.start();
    }
    ~EscWhenTheWaitShows() { watch.stop(); }
    EscWhenTheWaitShows(const EscWhenTheWaitShows&) = delete;
    EscWhenTheWaitShows& operator=(const EscWhenTheWaitShows&) = delete;
};
