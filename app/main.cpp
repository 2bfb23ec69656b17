#include "app/Program.h"
#include "platform/dialogs/WidgetPromptUi.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    WidgetPrompt prompt;
    Prompt::install(&prompt);
    return RunProgram();
}
