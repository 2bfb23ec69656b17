// A contour's area kept negative (counter-clockwise, with the setting
// "Площадь против часовой стрелки" at "-") is shown with its direction named
// in the register's "Координаты" tab; the stored value stays a bare number.
#include "app/tests/ProgramFixture.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "geometry/AreaSign.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"
#include "register/main/FMain.h"
#include "register/main/RegisterMain.h"
#include "shell/FStart.h"
#include "shell/Settings.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// The leading space belongs to the text, so a number followed by this constant is compared with
// the field's whole content.
const QString kWords = QStringLiteral(" (против часовой стрелки)");

// The same steps for either database: recalculate, look at the field without focus, with it and
// without it again, then store a positive area.
void areaShownWithItsDirection(bool postgres) {
    // Declared before the program, so both scripts exist while it starts and are destroyed after
    // it.
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    RunningProgram program(postgres);
    ASSERT_TRUE(program.up());

    // A 10 m square typed counter-clockwise; the recalculation keeps its sign.
    Settings::SetChoice(Setting::RadioGroup7, 0); // "-"
    RegisterBuilder b(DbConnection::current());
    const int parcel = b.parcel({.Address = QStringLiteral("вул. Польова, 3"), .ID_State = 0});
    const int contour = b.contour({.ID_Object = parcel, .Number = 1});
    // The last argument, false, asks for the counter-clockwise ring; with a side of 10 the area
    // comes to 10 * 10 = 100, kept as -100.
    b.points(VertexTable::Parcel(), contour, SquareRing(5000, 1000, 10, false));
    DM1->QbObject->refresh();
    Start->wObjectClick();
    auto* main = qobject_cast<TMain*>(Start->RegisterWindow(RegisterWindowKind::Main));
    ASSERT_NE(main, nullptr);
    // The parcel is made current before the recalculation is triggered, so that the command finds
    // it selected.
    ASSERT_TRUE(DM1->QbObject->locate(QStringLiteral("ID_Object"), parcel));
    main->Item(QStringLiteral("ToolButton11"))->trigger(); // the recalculation
    EXPECT_DOUBLE_EQ(
        ProgramValue(QStringLiteral("Select Area From Polygon Where ID_Polygon = ?"), {contour}).toDouble(),
        -100);

    auto* area = main->findChild<QLineEdit*>(QStringLiteral("TbPolygon_Area"));
    ASSERT_NE(area, nullptr);
    DM1->TbPolygon->refresh();
    // The expected text comes from the dataset's own field, so the comparison does not depend on
    // how many decimals are shown.
    const QString number = DM1->TbPolygon->fieldByName(QStringLiteral("Area")).displayText();
    EXPECT_TRUE(number.startsWith(QLatin1Char('-'))) << number.toStdString();
    EXPECT_EQ(area->text(), number + kWords);
    // In the user's hands the field holds the bare number; the words return
    // when the focus leaves.
    QApplication::setActiveWindow(area->window());
    area->setFocus();
    // Lets the pending focus events arrive before the text is read; the same is done after the
    // focus is cleared.
    QApplication::processEvents();
    ASSERT_TRUE(area->hasFocus());
    EXPECT_EQ(area->text(), number);
    area->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(area->text(), number + kWords);
    // Entering and leaving the field must not write anything back: the words are for display, and
    // the column still holds -100.
    EXPECT_DOUBLE_EQ(
        ProgramValue(QStringLiteral("Select Area From Polygon Where ID_Polygon = ?"), {contour}).toDouble(),
        -100)
        << "the stored area keeps its sign";

    // Clockwise again: the bare number.
    ProgramValue(QStringLiteral("Update Polygon Set Area = ? Where ID_Polygon = ?"), {100.0, contour});
    // The update went straight to the table, so the dataset has to read the row again before the
    // field can show 100.
    DM1->TbPolygon->refresh();
    EXPECT_EQ(area->text(), DM1->TbPolygon->fieldByName(QStringLiteral("Area")).displayText());
    EXPECT_FALSE(area->text().contains(kWords));
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
}
} // namespace

// Checks the function alone, without window or database. Only -1250 gains the words. Negative zero
// compares equal to zero, so it counts as having no direction, and a NaN fails every ordering
// comparison, so its empty text stays empty.
TEST(AreaShown, NegativeAreasNameTheirDirection) {
    const struct {
        double area;
        const char* number;
        const char* shown;
    } cases[] = {
        {-1250, "-1250.00", "-1250.00 (против часовой стрелки)"},
        {1250, "1250.00", "1250.00"},
        {0, "0", "0"},
        {-0.0, "0", "0"},
        {std::numeric_limits<double>::quiet_NaN(), "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Geometry::AreaShown(c.area, QString::fromUtf8(c.number)), QString::fromUtf8(c.shown))
            << c.area;
}

TEST(GuiContourAreaSign, AreaShownWithItsDirectionSqlite) {
    areaShownWithItsDirection(false);
}

TEST(GuiContourAreaSign, AreaShownWithItsDirectionPostgres) {
    VLM_REQUIRE_PG();
    areaShownWithItsDirection(true);
}
