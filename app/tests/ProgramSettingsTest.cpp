// The user settings of "VLM.INI" are read once at start, before anything
// that depends on them.
#include "app/Program.h"
#include "data/Data1.h"
#include "geometry/GeometryDb.h"
#include "geometry/GeometryRounding.h"
#include "platform/dataset/Dataset.h"
#include "platform/system/IniFile.h"
#include "shell/FInfo.h"
#include "shell/FStart.h"
#include "shell/Settings.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(GuiProgramSettings, SettingsFileIsReadAtTheFirstStart) {
    TestEnv env;
    {
        // The block ends the IniFile before the program starts; the values have to be in place by
        // then, since a start reads them.
        IniFile ini(env.path("VLM.INI"));
        ini.WriteString("Координаты", "Округление до знака", "5");
        ini.WriteString("Информационное окно", "Адрес сайта 1", "https://example.org/vlm");
    }
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    struct Run {
        // Declared ahead of the ASSERT, so the program is freed even when that check leaves the
        // test early, and before the modal runner, the prompt and the environment go.
        ~Run() { FreeProgram(); }
    } run;
    ASSERT_EQ(RunProgram(false), 0);
    EXPECT_EQ(Settings::Text(Setting::Edit35), "5");

    // Rounding by precision class.
    const Geometry::PrecisionSettings precision = Geometry::Db::RecalcSettingsFromSettings().Precision;
    EXPECT_EQ(precision.Decimals[Geometry::Coordinates], 5);
    // Five decimals cut 1.2345678 after 1.23456, and the following 7 rounds the last digit up to
    // 1.23457; the text has a decimal comma.
    EXPECT_EQ(Geometry::RoundByPrecisionText(1.2345678, Geometry::Coordinates, 0, precision), "1,23457");

    // The working module's coordinate formats.
    ASSERT_NE(DM1, nullptr);
    EXPECT_EQ(DM1->TbPoint->fieldByName("X").editFormat(), "0.00000");

    // The information window of the frame's first show links the site.
    QString shownSite;
    // The handler has to be in place before the frame is shown, because the dialog opens from
    // that. If the label is missing or hidden, shownSite stays empty and the check below fails.
    modal.expect("Info", [&](QDialog* d) {
        auto* info = static_cast<TInfo*>(d);
        if (InfoLabel* web = info->findChild<InfoLabel*>("Label3"); web && !web->isHidden())
            shownSite = web->toolTip();
        return int(QDialog::Rejected);
    });
    Start->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(modal.shown(), QStringList({"Info"}));
    EXPECT_EQ(shownSite, "https://example.org/vlm");
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
}
