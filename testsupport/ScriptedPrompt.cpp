/*
 * Takes over as the current prompt service for its lifetime and answers each message from a queue
 * of expectations. Every prompt is logged before the queue, the blanket answer and finally the
 * refusal are tried in that order.
 */
#include "testsupport/ScriptedPrompt.h"

#include <gtest/gtest.h>

MsgButton refusingAnswer(MsgButtons buttons) {
    return (buttons & MbCancel) ? MbCancel : (buttons & MbNo) ? MbNo : MbOk;
}

ScriptedPrompt::ScriptedPrompt() : m_previous(Prompt::current()) {
    Prompt::install(this);
}

ScriptedPrompt::~ScriptedPrompt() {
    // Leaves a service installed after this one in place.
    if (Prompt::current() == this)
        Prompt::install(m_previous);
}

ScriptedPrompt& ScriptedPrompt::expect(const QString& fragment, MsgButton answer) {
    m_queue.append({fragment, answer});
    return *this;
}

MsgButton ScriptedPrompt::message(MsgType type, const QString& text, MsgButtons buttons) {
    m_shown.append({type, text, buttons});
    // Only the front expectation is tried, so prompts must come in the scripted order; one that
    // does not match stays queued for the next prompt.
    if (!m_queue.isEmpty() && (m_queue.front().fragment.isEmpty() || text.contains(m_queue.front().fragment)))
        return m_queue.takeFirst().answer;
    if (m_answerAll != MbNone)
        return m_answerAll;
    m_unexpected.append(text);
    if (!m_allowUnexpected) {
        const QString next = m_queue.isEmpty() ? QStringLiteral("nothing")
                                               : QStringLiteral("\"%1\"").arg(m_queue.front().fragment);
        ADD_FAILURE() << "A prompt the test did not script: \"" << text.toStdString() << "\" (expected "
                      << next.toStdString() << ")";
    }
    return refusingAnswer(buttons);
}
