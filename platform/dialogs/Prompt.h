#pragma once
#include <QList>
#include <QString>
#include <functional>

// Every message box and question of the program goes through here. The
// application installs the window version; tests install their own.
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
