// The condition window from the register's menu: a complete condition marks,
// an incomplete one with clearing clears every mark and says so.
#include "register/finding/FSelect.h"
#include "register/finding/ParcelMarks.h"
#include "register/main/FMain.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
// Opens the condition window twice through the N69 action of the main window and reads the
// parcels' Ok values from the database after each run. ScriptedModalRunner plays the user inside
// the dialog, and ScriptedPrompt accounts for the message that the dialog shows. The second run
// relies on the first: its choices are still in the window, and its mark is there to be cleared.
TEST(GuiSelectWindow, MarksByConditionAndClearsWhenIncomplete) {
    RegisterDb db(DbKind::SQLite, QList<int>{3});
    const int a = db.addParcel("1", 0);
    const int b = db.addParcel("2", 0);
    // Parcel a has X values 5000 and 5100, within the range 5000 to 6000 used below. All of b's
    // start at 6000.01, just above the upper bound, so one parcel is marked.
    db.addContour(a, {{5000, 7000}, {5100, 7000}, {5000, 7000}});
    db.addContour(b, {{6000.01, 7000}, {6100, 7000}, {6000.01, 7000}});
    db.start();
    QMdiArea area;
    auto* main = new TMain;
    area.addSubWindow(main)->show();
    area.show();
    ScriptedModalRunner runner;
    ScriptedPrompt prompt;
    runner.expect("Select", [&](QDialog* d) {
        auto* s = static_cast<TSelect*>(d);
        s->show();
        EXPECT_EQ(s->ComboBox2->count(), 11);
        // The table is chosen before its field is looked up in ComboBox3.
        s->ComboBox2->setCurrentText("Point");
        EXPECT_GE(s->ComboBox3->findText("X", Qt::MatchFixedString), 0);
        s->ComboBox3->setCurrentIndex(s->ComboBox3->findText("X", Qt::MatchFixedString));
        s->ComboBox1->setCurrentText("между");
        s->ComboBox4->setEditText("5000");
        s->ComboBox5->setEditText("6000");
        // Expected before the click, since the click brings up the message.
        prompt.expect("Помечено участков: 1");
        s->SpeedButton2->click();
        EXPECT_EQ(s->result(), int(QDialog::Accepted));
        // The value used is now first in the drop-down list.
        EXPECT_EQ(s->ComboBox4->findText("5000"), 0);
        return s->result();
    });
    main->Item("N69")->trigger();
    EXPECT_TRUE(ParcelMarks::IsMarked(db.m.value("Select Ok From Object Where ID_Object = ?", {a})));
    EXPECT_FALSE(ParcelMarks::IsMarked(db.m.value("Select Ok From Object Where ID_Object = ?", {b})));

    // Kept with its choices; an empty first value with clearing.
    runner.expect("Select", [&](QDialog* d) {
        auto* s = static_cast<TSelect*>(d);
        EXPECT_EQ(s->ComboBox2->currentText(), "Point");
        s->ComboBox4->setEditText("");
        s->CheckBox1->setChecked(true);
        prompt.expect("Заполнены не все параметры");
        s->SpeedButton2->click();
        return s->result();
    });
    main->Item("N69")->trigger();
    // Parcel a was marked by the first run, so two empty values show that its mark was removed.
    EXPECT_EQ(db.m.value("Select Count(*) From Object Where Ok = ''").toInt(), 2);
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(runner.pending(), 0);
}
} // namespace
