// The register's find and mark commands on an offscreen screen: typing in
// the parcel grid, "Продолжить поиск", the search window and its marks.
#include "directories/FDirectory.h"
#include "register/finding/FSeekObject.h"
#include "register/finding/ParcelMarks.h"
#include "register/finding/SeekObjectLogic.h"
#include "register/main/FMain.h"
#include "register/tests/MainWindowFixture.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {
using Window = ActiveMainWindow;

int current(RegisterDb& db) {
    return db.dm().QbObject->fieldByName("ID_Object").AsInteger();
}

TEST(GuiFindWindow, TypingInTheGridAndTheSearchWindow) {
    RegisterDb db(DbKind::SQLite, QList<int>{3});
    db.build.ownership({.ID_TypeOwner = 1, .Name = "фіз"});
    const int person = db.build.person({.Family = "Мельник"});
    const int a = db.addParcel("12", 0);
    const int b = db.addParcel("71", 0);
    const int c = db.addParcel("72", 0);
    db.addHolder(b, 1, person);
    db.addHolder(c, 1, person);
    db.start();
    DirectoryWindows::install();
    int beeps = 0;
    {
        // The window lives in a block of its own, so it is gone before DirectoryWindows::reset is
        // called.
        Window w;
        // The hook holds a reference to the local beeps, which is why it is cleared at the end of
        // the block.
        SeekObject::Beep = [&] { ++beeps; };
        TMain& m = *w.main;
        ScriptedModalRunner runner;
        ScriptedPrompt prompt;
        ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", a));

        // "7" typed into the grid: the line dialog holds it; confirmed, the
        // first number beginning with 7.
        runner.expect("NewForAll", [](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Найти кадастровый номер");
            EXPECT_EQ(d->findChild<QLineEdit*>("Edit")->text(), "7");
            // Hint and the result code together stand for pressing OK. The handler runs while
            // keyClicks is still waiting on the dialog, so it has to be queued before the key is
            // sent.
            static_cast<TNewForAll*>(d)->Hint = "Ok";
            return int(QDialog::Accepted);
        });
        QTest::keyClicks(m.DBGridObject, "7");
        EXPECT_EQ(current(db), b);
        // A miss beeps and says so; the row stays.
        runner.expect("NewForAll", [](QDialog* d) {
            // The 9 that opened the dialog is replaced by 99, and the message names 99: the text
            // confirmed is what counts, not the key typed.
            d->findChild<QLineEdit*>("Edit")->setText("99");
            static_cast<TNewForAll*>(d)->Hint = "Ok";
            return int(QDialog::Accepted);
        });
        prompt.expect("Кадастровый номер 99 не найден в базе !");
        QTest::keyClicks(m.DBGridObject, "9");
        EXPECT_EQ(current(db), b);
        EXPECT_EQ(beeps, 1);
        // A letter asks for the address; cancel shows nothing.
        runner.expect("NewForAll", [](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Найти адрес участка");
            return int(QDialog::Rejected);
        });
        QTest::keyClicks(m.DBGridObject, "q");
        EXPECT_EQ(current(db), b);
        EXPECT_EQ(prompt.pending(), 0);

        // F3 before any search opens the search window; nothing found: narrow.
        runner.expect("SeekObject", [](QDialog* d) {
            auto* s = static_cast<TSeekObject*>(d);
            // A window opened anew starts on the first criterion with the next button off; 445 is
            // the narrow width, kept while there are no rows to show.
            EXPECT_TRUE(s->Radio[0]->isChecked());
            EXPECT_FALSE(s->FindNext->isEnabled());
            EXPECT_EQ(s->width(), 445);
            s->Edit[0]->setText("нема");
            s->SpeedButton3->click();
            EXPECT_EQ(s->width(), 445);
            return int(QDialog::Rejected);
        });
        m.Item("mNextFind")->trigger();
        EXPECT_EQ(current(db), b);
        ASSERT_EQ(runner.pending(), 0);

        // A search with rows: wide, the register on the first match.
        ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", a));
        runner.expect("SeekObject", [&](QDialog* d) {
            auto* s = static_cast<TSeekObject*>(d);
            // Part of the surname in small letters finds Мельник, who holds b and c, so two rows
            // come. Return in the edit starts the search as the button does.
            s->Edit[0]->setText("мель");
            QTest::keyClick(s->Edit[0], Qt::Key_Return);
            EXPECT_EQ(s->width(), 773);
            EXPECT_TRUE(s->FindNext->isEnabled());
            EXPECT_EQ(s->DBGridSelect->rowCount(), 2);
            EXPECT_EQ(s->DBGridSelect->horizontalHeaderItem(0)->text(), "Физическое лицо");
            EXPECT_EQ(current(db), b);
            // Row 1 is current while the register shows the match of row 0: the list points at the
            // match the next step will show.
            EXPECT_EQ(s->DBGridSelect->currentRow(), 1);
            // Ctrl+M on the last parcel marks it and stays there.
            db.dm().QbObject->last();
            // A mark steps one row down; on the last row there is nowhere to go and c stays
            // current. The search outlives the window: the two triggers below go on from row 1 and
            // then row 0 without opening it again.
            s->MarkPolygon->trigger();
            EXPECT_EQ(current(db), c);
            EXPECT_TRUE(ParcelMarks::IsMarked(db.m.value("Select Ok From Object Where ID_Object = ?", {c})));
            return int(QDialog::Rejected);
        });
        m.Item("mFind")->trigger();
        // F3 steps on to the second match, then wraps to the first.
        m.Item("mNextFind")->trigger();
        EXPECT_EQ(current(db), c);
        m.Item("mNextFind")->trigger();
        EXPECT_EQ(current(db), b);
        EXPECT_EQ(runner.pending(), 0);
        SeekObject::Beep = nullptr;
    }
    DirectoryWindows::reset();
}

TEST(GuiFindWindow, MarkCommandsOfTheRegister) {
    // Right 21 is needed for the deletion at the end of the test.
    RegisterDb db(DbKind::SQLite, QList<int>{3, 21});
    const int a = db.addParcel("1", 0);
    const int b = db.addParcel("2", 0);
    db.start();
    Window w;
    TMain& m = *w.main;
    ScriptedPrompt prompt;
    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", a));
    m.Item("nObjectMark")->trigger();
    EXPECT_EQ(current(db), b);
    // Marking a moved the register to b. The inversion takes the mark off a, puts it on b and
    // returns to b, so the one mark left is b's.
    prompt.expect("проинветировать", MbOk);
    m.Item("N79")->trigger();
    EXPECT_EQ(current(db), b);
    EXPECT_EQ(db.m.value("Select Count(*) From Object Where Ok = ?", {ParcelMarks::Mark()}).toInt(), 1);
    EXPECT_TRUE(ParcelMarks::IsMarked(db.m.value("Select Ok From Object Where ID_Object = ?", {b})));
    // Two prompts in the order they come up: the question, then the count. Parcel b was current,
    // so its deletion leaves the register on a.
    prompt.expect("удалить отмеченные", MbOk).expect("Удалено участков: 1");
    m.Item("mObjectMarkDel")->trigger();
    EXPECT_EQ(db.m.value("Select Count(*) From Object").toInt(), 1);
    EXPECT_EQ(current(db), a);
    EXPECT_EQ(prompt.pending(), 0);
}
} // namespace
