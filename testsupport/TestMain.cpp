#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "testsupport/ScriptedPrompt.h"

#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

namespace {
// Lies underneath every test's own prompt service: a prompt that reaches it
// was scripted by nobody, fails the running test and is answered with
// Cancel/No.
class UnscriptedPrompt : public PromptService {
public:
    MsgButton message(MsgType, const QString& text, MsgButtons buttons) override {
        ADD_FAILURE() << "A prompt the test did not script: \"" << text.toStdString() << "\"";
        return refusingAnswer(buttons);
    }
};

// The same for modal windows: rejected, never shown.
class UnscriptedModal : public ModalRunner {
public:
    int exec(QDialog* dialog) override {
        ADD_FAILURE() << "A modal window the test did not script: \"" << dialog->objectName().toStdString()
                      << "\" (" << dialog->metaObject()->className() << ")";
        dialog->setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
};

UnscriptedPrompt g_prompt;
UnscriptedModal g_modal;

// Each test starts with the guards installed, whatever the previous test
// left behind.
class GuardListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        Prompt::install(&g_prompt);
        Modal::install(&g_modal);
    }
};
} // namespace

// Every test executable gets a QApplication (offscreen unless told
// otherwise), so window tests and painting tests run without a display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    Prompt::install(&g_prompt);
    Modal::install(&g_modal);
    ::testing::UnitTest::GetInstance()->listeners().Append(new GuardListener);
    return RUN_ALL_TESTS();
}
