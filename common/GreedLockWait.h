#pragma once
// A wait for another workstation's lock shown on a run's gauges: the
// progress window says what the run waits for, and a stop asked on it (Esc,
// the window closed) ends the wait.
#include "common/GreedGauges.h"
#include "platform/sql/LockWait.h"

class GreedLockWait : public LockWaitFace {
public:
    explicit GreedLockWait(GreedGauges& gauges) : m_gauges(gauges) {}

    // What the progress window says while the wait lasts.
    static QString WaitingText();

    bool Stop() override;
    // The same, saying that the database server does not answer.
    bool StopUnanswered() override;
    void Over() override;

private:
    bool Wait(const QString& text);
    GreedGauges& m_gauges;
    bool m_waiting = false;
    bool m_shown = false; // the gauges were shown for the wait alone
};

// While it lives, the waits of the run show on its gauges.
class GreedWaitScope {
public:
    explicit GreedWaitScope(GreedGauges& gauges) : m_face(gauges), m_scope(m_face) {}

private:
    GreedLockWait m_face;
    LockWait::Scope m_scope;
};
