// The main frame's report engine: the function library registered with it,
// templates shown in the preview, the shell's command link.
#include "common/ScreenCursors.h"
#include "shell/FStart.h"
#include "shell/Settings.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Looks for the library by a function it offers, SUMWRITE with number 1, as the registry is shared
// by the program and may hold others.
bool vlmLibRegistered() {
    for (const auto& lib : ReportFunctionLibrary::registeredLibraries())
        if (lib->functionNumber("SUMWRITE") == 1)
            return true;
    return false;
}

TEST(GuiReportFrame, TheFrameRunsTemplatesInThePreviewWithItsFunctions) {
    TestEnv env;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    Settings::Reset();
    // Must be false before the frame exists, or the check after its creation would prove nothing.
    EXPECT_FALSE(vlmLibRegistered());
    Start = new TStart;
    EXPECT_TRUE(vlmLibRegistered());
    // The frame is itself the runner, so reports started through either one use the same engine.
    EXPECT_EQ(&ReportRunner(), static_cast<TReportRunner*>(Start));

    QDir().mkpath(env.path("Reports"));
    QFile f(env.path("Reports/Проба.frf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        R"(<report name="Проба"><page size="A5"><band type="reportTitle" name="T" height="6">)"
        R"(<memo name="M" x="0" y="0" width="100" height="6">[SUMWRITE(2, FALSE)]</memo></band></page></report>)");
    f.close();
    QString shown;
    // The preview is modal: this answer closes it at once, and the recorded object name shows that
    // it was really opened.
    modal.expect("ReportPreview", [&](QDialog* d) {
        shown = d->objectName();
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(ShellLinks::services().RunReportTemplate);
    ShellLinks::services().RunReportTemplate(env.path("Reports/Проба.frf"));
    EXPECT_EQ(shown, "ReportPreview");
    ASSERT_TRUE(Start->frReport().prepared());
    // The memo's expression is worked out by the library: 2 becomes the amount in words, with a
    // space at the end.
    EXPECT_EQ(Start->frReport().prepared()->pages.at(0).items.at(0).text, "Дві гривні ");
    EXPECT_EQ(Start->frReport().variable("WorkPath").toString(), Start->WorkPath);

    // Deleting the frame must take back both the function library and the command link it set.
    delete Start;
    EXPECT_FALSE(vlmLibRegistered());
    EXPECT_FALSE(ShellLinks::services().RunReportTemplate);
    Settings::Reset();
    ScreenCursors::clear();
    EXPECT_TRUE(modal.unexpected().isEmpty());
    EXPECT_TRUE(prompt.unexpected().isEmpty());
}

} // namespace
