// The assignment window from the register's service menu: Esc on the
// progress window keeps the parcels done, a refusal of the server undoes the
// run, and the list stands on its parcel and holder either way.
#include "common/FGreed.h"
#include "data/Data1Handlers.h"
#include "data/tests/WorkingRows.h"
#include "register/bulk/EditAll.h"
#include "register/finding/ParcelMarks.h"
#include "register/main/FMain.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {
// Runs the assignment window from the menu item of a shown main window and follows a run that is
// interrupted and one that fails. WindowDb prepares the rows, opens the register and puts the list
// and its holder detail on the remembered rows. Its assign() queues a handler that ticks two boxes
// and presses the button, then triggers the menu item, so everything including the closing message
// happens inside that call. Prompts, hooks and injected failures must therefore be in place before
// assign() is called.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Five marked parcels after the current one, each with a holder.
struct WindowDb {
    RegisterDb db{DbKind::SQLite, QList<int>{3, 21, 22}};
    int cur = 0, curHolder = 0;
    QList<int> targets;
    QMdiArea area;
    TMain* main = nullptr;
    ScriptedModalRunner runner;

    WindowDb() {
        cur = db.addParcel("1234567890:12:345:0001", 0, U("джерело"));
        db.addHolder(cur);
        db.addHolder(cur);
        // The later of the two holders is remembered, so standing on it afterwards cannot be
        // mistaken for simply standing on the first row.
        curHolder = db.m.value("Select Max(ID_User) From UserRec").toInt();
        for (int i = 0; i < 5; ++i) {
            const int t = db.addParcel(QStringLiteral("1234567890:12:345:01%1").arg(i), 0, U("стара"));
            db.addHolder(t);
            targets << t;
        }
        db.m.run("Update Object Set Ok = ? Where ID_Object <> ?", {ParcelMarks::Mark(), cur});
        db.start();
        main = new TMain;
        area.addSubWindow(main)->show();
        area.show();
        db.dm().QbObject->locate("ID_Object", cur);
        // The holder is located after the parcel, because the detail rows follow the list.
        db.dm().TbUser->locate("ID_User", curHolder);
    }
    // Ticks the address and the holder's part, presses "Присвоить".
    void assign(const std::function<void()>& duringRun = {}) {
        // The callback is invoked after the boxes are ticked and just before the button is
        // pressed.
        runner.expect("EditAllPoligons", [duringRun](QDialog* d) {
            auto* w = static_cast<TEditAllPoligons*>(d);
            w->show();
            EXPECT_EQ(w->PageControl1->count(), 7);
            w->CheckBox14->setChecked(true);
            w->CheckBox58->setChecked(true);
            if (duringRun)
                duringRun();
            w->SpeedButton2->click();
            return w->result();
        });
        main->Item("nServisFill")->trigger();
    }
    int changed() {
        // The source parcel has this address itself, so the result is one more than the number of
        // parcels changed.
        return db.m.value("Select Count(*) From Object Where Address = ?", {U("джерело")}).toInt();
    }
    // Reads whole rows, so a difference in any column shows when two snapshots are compared.
    QVariantList rows(const char* table, const char* key) {
        return TestDb::runAll(db.m.conn(), QStringLiteral("Select * From %1 Order By %2").arg(table, key));
    }
    void standsOnRemembered() {
        EXPECT_EQ(db.dm().QbObject->fieldByName("ID_Object").AsInteger(), cur);
        EXPECT_EQ(db.dm().TbUser->fieldByName("ID_User").AsInteger(), curHolder);
    }
};

TEST(GuiEditAllWindow, EscAfterTheThirdParcelKeepsThree) {
    WindowDb w;
    w.db.m.run("Update UserRec Set Part = '1/3' Where ID_User = ?", {w.curHolder});
    // The part was written by SQL, so the holders are read again and the remembered one is located
    // anew before its value is assigned.
    w.db.dm().TbUser->refresh();
    w.db.dm().TbUser->locate("ID_User", w.curHolder);
    int saved = 0;
    // The hook counts the saves of the list's dataset, one for each parcel done.
    Data1Handlers::chain(w.db.dm().QbObject->AfterPost, [&](Dataset&) {
        // Esc reaches the progress window while the third parcel is saved.
        if (++saved == 3 && Greed) {
            // The key events are posted, not sent, so they wait in the queue until the run next
            // processes events, and the third save is completed first.
            QCoreApplication::postEvent(Greed,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            QCoreApplication::postEvent(Greed,
                                        new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
        }
    });
    ScriptedPrompt prompt;
    prompt.expect(U("Изменено участков: 3"));
    w.assign();
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(w.changed(), 1 + 3);
    // Three targets and the source holder; the source's second holder and the two targets not
    // reached keep their old part.
    EXPECT_EQ(w.db.m.value("Select Count(*) From UserRec Where Part = '1/3'").toInt(), 1 + 3);
    w.standsOnRemembered();
    EXPECT_EQ(w.runner.pending(), 0);
}

TEST(GuiEditAllWindow, ARefusalHalfwayLeavesRowsAndLogAsBefore) {
    WindowDb w;
    w.db.m.run("Update UserRec Set Part = '1/3' Where ID_User = ?", {w.curHolder});
    w.db.dm().TbUser->refresh();
    w.db.dm().TbUser->locate("ID_User", w.curHolder);
    // The snapshots are taken after the part is changed, so the comparison covers the run alone.
    const QVariantList before = w.rows("Object", "ID_Object");
    const QVariantList holders = w.rows("UserRec", "ID_User");
    const int logged = w.db.m.value("Select Count(*) From EventEdit").toInt();
    // Makes the update of the third target fail, at a point where two parcels have already been
    // written and have to be taken back.
    WorkingRows::failOn(w.db.m, "Object", "UPDATE", QStringLiteral("NEW.ID_Object = %1").arg(w.targets[2]));
    ScriptedPrompt prompt;
    prompt.expect("injected failure");
    w.assign();
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(w.rows("Object", "ID_Object"), before);
    EXPECT_EQ(w.rows("UserRec", "ID_User"), holders);
    // The log entries of the first two parcels must go together with their changes.
    EXPECT_EQ(w.db.m.value("Select Count(*) From EventEdit").toInt(), logged);
    w.standsOnRemembered();
    // The window stays open with its ticks for another try.
    auto* window = w.main->findChild<TEditAllPoligons*>("EditAllPoligons");
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->CheckBox14->isChecked());
}

} // namespace
