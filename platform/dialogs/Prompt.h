#pragma once
#include <QList>
#include <QString>
#include <functional>

// Every message box and question of the program goes through here. The
// application installs the window version; tests install ScriptedPrompt.
enum class MsgType { Error, Warning, Information, Confirmation };

enum MsgButton : int {
    MbNone = 0,
    MbOk = 1,
    MbCancel = 2,
    MbYes = 4,
    MbNo = 8,
    MbAbort = 16,
    MbRetry = 32,
    MbIgnore = 64,
};
using MsgButtons = int;

class PromptService {
public:
    virtual ~PromptService() = default;
    // Shows Text with the given buttons and returns the button pressed.
    virtual MsgButton message(MsgType type, const QString& text, MsgButtons buttons) = 0;
};

namespace Prompt {
void install(PromptService* service);
PromptService* current();

MsgButton message(MsgType type, const QString& text, MsgButtons buttons = MbOk);
void error(const QString& text);
void warning(const QString& text);
void information(const QString& text);
// OK/Cancel question: true on OK.
bool confirm(const QString& text);
// Yes/No question: true on Yes.
bool yesNo(const QString& text);
} // namespace Prompt

// Answers prompts from a queue. A prompt that nobody expected is recorded in
// unexpected() and answered with Cancel/No, so a test never blocks.
class ScriptedPrompt : public PromptService {
public:
    struct Shown {
        MsgType type;
        QString text;
        MsgButtons buttons;
    };

    ScriptedPrompt();
    ~ScriptedPrompt() override;

    // Expect one prompt whose text contains `fragment` (empty matches any) and answer it.
    ScriptedPrompt& expect(const QString& fragment, MsgButton answer = MbOk);
    // Answer every further prompt with `answer` instead of recording it as unexpected.
    void answerAll(MsgButton answer) { m_answerAll = answer; }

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
    PromptService* m_previous = nullptr;
};
