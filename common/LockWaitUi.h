#pragma once
#include "common/GreedLockWait.h"

#include <QMetaObject>

// The program's face of a wait for another workstation's lock, for commands
// that show no progress of their own (a card's save) as for those that do:
// the progress window says what the command waits for, above any modal
// window, and Esc (or closing it) ends the wait.
class GreedWaitOnScreen : public LockWaitFace {
public:
    GreedWaitOnScreen();
    ~GreedWaitOnScreen() override;
    GreedWaitOnScreen(const GreedWaitOnScreen&) = delete;
    GreedWaitOnScreen& operator=(const GreedWaitOnScreen&) = delete;

    bool Stop() override;
    bool StopUnanswered() override;
    void Over() override;

private:
    void Begin();
    GreedLockWait m_face;
    bool m_waiting = false;
    bool m_ownView = false;
    bool m_ownPump = false;
    QMetaObject::Connection m_closed;
};
