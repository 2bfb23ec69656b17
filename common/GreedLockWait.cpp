#include "common/GreedLockWait.h"

QString GreedLockWait::WaitingText() {
    return QStringLiteral("Ожидание: на другой рабочей станции идёт импорт");
}

bool GreedLockWait::Stop() {
    return Wait(WaitingText());
}

bool GreedLockWait::StopUnanswered() {
    return Wait(LockWait::UnansweredText());
}

bool GreedLockWait::Wait(const QString& text) {
    if (!m_waiting) {
        m_waiting = true;
        // A command without gauges of its own (a card's save) shows them for the wait.
        if (!m_gauges.state().Visible) {
            m_gauges.Show();
            m_shown = true;
        }
    }
    m_gauges.SetText(text);
    return m_gauges.Stopped();
}

void GreedLockWait::Over() {
    if (!m_waiting)
        return;
    m_waiting = false;
    m_gauges.SetText(QString());
    if (m_shown)
        m_gauges.Close();
    m_shown = false;
}
