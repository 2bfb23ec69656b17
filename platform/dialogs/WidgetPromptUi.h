#pragma once
#include "platform/dialogs/Prompt.h"

// Message boxes of the running program.
class WidgetPrompt : public PromptService {
public:
    MsgButton message(MsgType type, const QString& text, MsgButtons buttons) override;
};
