// The replacement and assignment windows driven from the
// register window on an offscreen screen.
#include "register/bulk/EditAll.h"
#include "register/bulk/FReplace.h"
#include "register/finding/ParcelMarks.h"
#include "register/main/FMain.h"
#include "register/tests/RegisterFixture.h"
#include "register/tests/WindowFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {
// Drives the replacement window and then the assignment window from the menu items of a real main
// window. The main window sits in an MDI area and is shown, activated and given its pending events
// before the test goes on. For each window a handler is queued in the modal runner, which sets
// widgets by object name and presses the button. The resulting message is matched by the scripted
// prompt, and the database is queried for the effect. The second half reuses the mark set for the
// first, so the order of the steps matters.
struct Window {
    QMdiArea area;
    TMain* main = nullptr;
    Window() {
        main = new TMain;
        QMdiSubWindow* sub = area.addSubWindow(main);
        area.resize(1200, 800);
        area.show();
        sub->show();
        area.setActiveSubWindow(sub);
        QCoreApplication::processEvents();
    }
};

TEST(GuiConditionWindows, ReplaceAndAssign) {
    RegisterDb db(DbKind::SQLite, QList<int>{21, 22});
    const int a = db.addParcel("1", 0, "ab-ab");
    const int b = db.addParcel("2", 0, "zz");
    db.addContour(a, {{5000, 1}});
    db.addContour(b, {{7000, 1}});
    db.start();
    Window w;
    TMain& m = *w.main;
    ScriptedModalRunner runner;
    ScriptedPrompt prompt;
    // The list stands on the unmarked parcel b while a is the one to change, so the target is
    // found by its mark and not by being current.
    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", b));

    db.m.run("Update Object Set Ok = ? Where ID_Object = ?", {ParcelMarks::Mark(), a});
    runner.expect("Replace", [](QDialog* d) {
        choose(d, "ComboBox1", "заменить");
        EXPECT_FALSE(d->findChild<QWidget*>("Panel5")->isVisibleTo(d));
        choose(d, "ComboBox2", "Object");
        choose(d, "ComboBox3", "Address");
        choose(d, "ComboBox4", "ab");
        // Only the first match is replaced: "ab-ab" becomes "XY-ab", not "XY-XY".
        choose(d, "ComboBox5", "XY");
        d->findChild<QPushButton*>("SpeedButton2")->click();
        return d->result();
    });
    // Queued before the trigger, because the dialog and its message both come up inside that call.
    prompt.expect(QString::fromUtf8("Изменено участков: 1"));
    m.Item("nServisSet")->trigger();
    EXPECT_EQ(db.m.value("Select Address From Object Where ID_Object = ?", {a}).toString(), "XY-ab");

    runner.expect("EditAllPoligons", [](QDialog* d) {
        d->findChild<QCheckBox*>("CheckBox5")->setChecked(true);
        auto* c12 = d->findChild<QCheckBox*>("CheckBox12");
        auto* c16 = d->findChild<QCheckBox*>("CheckBox16");
        // A click, unlike setChecked, also emits clicked. Ticking CheckBox16 clears CheckBox12,
        // and the last click takes CheckBox16 off again, so CheckBox5 is the tick meant for the
        // run.
        c12->click();
        c16->click();
        EXPECT_FALSE(c12->isChecked());
        EXPECT_TRUE(c16->isChecked());
        c16->click();
        d->findChild<QPushButton*>("SpeedButton2")->click();
        return d->result();
    });
    db.m.run("Update Object Set Name = 'cur' Where ID_Object = ?", {b});
    // The name was written by SQL behind the dataset, so the current record has to be read again
    // before its value can be given to a.
    db.dm().QbObject->refresh();
    prompt.expect(QString::fromUtf8("Изменено участков: 1"));
    m.Item("nServisFill")->trigger();
    EXPECT_EQ(db.m.value("Select Name From Object Where ID_Object = ?", {a}).toString(), "cur");
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

} // namespace
