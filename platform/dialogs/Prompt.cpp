/*
 * Routes notices and questions through message() to the installed service, or to a console
 * fallback while none is installed.
 */
#include "platform/dialogs/Prompt.h"

#include <cstdio>

namespace {
// Used when nothing is installed (tools, early start-up without a display):
// print the message and answer with the first button offered.
class ConsolePrompt : public PromptService {
public:
    MsgButton message(MsgType, const QString& text, MsgButtons buttons) override {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        // Each button is one bit, so doubling b tries them from the lowest value up: for MbYes |
        // MbNo (12) b goes 1, 2, 4 and MbYes is returned, which makes yesNo() true.
        for (int b = MbOk; b <= MbIgnore; b <<= 1)
            if (buttons & b)
                return MsgButton(b);
        return MbOk;
    }
};

ConsolePrompt g_console;
PromptService* g_service = nullptr;
} // namespace

namespace Prompt {
void install(PromptService* service) {
    // Only the pointer is kept, so the service must outlive its use; null brings the console back.
    g_service = service;
}
PromptService* current() {
    return g_service ? g_service : &g_console;
}

MsgButton message(MsgType type, const QString& text, MsgButtons buttons) {
    return current()->message(type, text, buttons);
}
void error(const QString& text) {
    message(MsgType::Error, text, MbOk);
}
void warning(const QString& text) {
    message(MsgType::Warning, text, MbOk);
}
void information(const QString& text) {
    message(MsgType::Information, text, MbOk);
}
bool confirm(const QString& text) {
    return message(MsgType::Confirmation, text, MbOk | MbCancel) == MbOk;
}
bool yesNo(const QString& text) {
    return message(MsgType::Confirmation, text, MbYes | MbNo) == MbYes;
}
} // namespace Prompt
