#pragma once
#include "platform/dialogs/Prompt.h"

#include <QList>
#include <QString>
#include <QStringList>

// Answers prompts from a queue. A prompt that nobody expected fails the
// running test with its text, is recorded in unexpected() and is answered
// with Cancel/No, so a test never blocks.
class ScriptedPrompt : public PromptService {
public:
    struct Shown {
        MsgType type;
        QString text;
        MsgButtons buttons;
    };

    ScriptedPrompt();
    ~ScriptedPrompt() override;
    ScriptedPrompt(const ScriptedPrompt&) = delete;
    ScriptedPrompt& operator=(const ScriptedPrompt&) = delete;

    // Expect one prompt whose text contains `fragment` (empty matches any) and answer it.
    ScriptedPrompt& expect(const QString& fragment, MsgButton answer = MbOk);
    // Answer every further prompt with `answer` instead of treating it as unexpected.
    void answerAll(MsgButton answer) { m_answerAll = answer; }
    // Record unexpected prompts without failing the test, for a test that
    // looks at unexpected() itself.
    void allowUnexpected() { m_allowUnexpected = true; }

    MsgButton message(MsgType type, const QString& text, MsgButtons buttons) override;

    const QList<Shown>& shown() const { return m_shown; }
    const QStringList& unexpected() const { return m_unexpected; }
    int pending() const { return m_queue.size(); }

private:
    struct Expectation {
        QString fragment;
        MsgButton answer;
    };
    QList<Expectation> m_queue;
    QList<Shown> m_shown;
    QStringList m_unexpected;
    MsgButton m_answerAll = MbNone;
    bool m_allowUnexpected = false;
    PromptService* m_previous = nullptr;
};

// The answer to a prompt nobody scripted: Cancel, else No, else OK.
MsgButton refusingAnswer(MsgButtons buttons);
