/*
 * Prepares Qt, translations and prompts before RunProgram shows its first window.
 */
#include "app/Program.h"
#include "platform/dialogs/WidgetPromptUi.h"
#include "shell/QtTranslations.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QtTranslations::Install();
    WidgetPrompt prompt;
    // Installed by address, so the local prompt must outlive RunProgram.
    Prompt::install(&prompt);
    return RunProgram();
}
