// The register's commands that open the point-symbol list, the symbol
// picker and the servitude card, through the connections the program makes,
// on both back ends.
#include "forms/CardKitUi.h"
#include "map/MapWindowsUi.h"
#include "map/symbols/FSSymbol.h"
#include "map/symbols/LstTypePoint.h"
#include "map/tests/SymbolLibrary.h"
#include "platform/dataset/DatasetField.h"
#include "register/records/EdLimination.h"
#include "register/records/EdPlan.h"
#include "register/records/EdPoint.h"
#include "register/records/RegisterWindowsUi.h"
#include "register/tests/MainWindowFixture.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Ties the window connections to the test's scope: the destructor also runs when an ASSERT leaves
// the body early, so no registration reaches the next test.
struct Connected {
    Connected() { MapWindows::install(); }
    ~Connected() {
        MapWindows::reset();
        RegisterWindows::reset();
    }
};

// Only queues the script, so it has to be called before the click that opens the picker. The
// lambda keeps the mode as a bare pointer, which is fine for the string literals passed here.
void pickSymbol(ScriptedModalRunner& runner, const char* mode, int row, int column) {
    runner.expect("SelectSymbols", [mode, row, column](QDialog* d) {
        auto* p = static_cast<TSelectSymbols*>(d);
        EXPECT_EQ(p->Hint, QString::fromLatin1(mode));
        p->DrawGrid1DblClick(row, column);
        return d->result();
    });
}
} // namespace

// Walks one database and one main window through all the links in turn. The sections are not
// independent: the menu step expects the Hint left by the point card's step, and the servitude
// edit works on the record created just before it.
VLM_BOTH_BACKENDS(RegisterMapLinks, CardsAndMenuReachTheMapWindows, DbKind kind) {
    RegisterDb db(kind, QList<int>{21, 22});
    const int parcel = db.addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
    db.addContour(parcel, {{10, 10}, {10, 20}, {20, 20}});
    db.build.plan({.ID_Object = parcel, .Name = u("Сад"), .Number = 1});
    db.build.restriction(
        {.ID_Object = parcel, .ID_TypeLim = 1, .DateFirst = QDateTime(QDate(2020, 1, 1), QTime())});
    // Written with plain SQL behind the datasets' backs, which is why both directories are
    // refreshed below.
    db.m.run("Insert Into TypePoint (ID_TypePoint, Name) Values (4, ?)", {u("Межовий знак")});
    db.m.run("Insert Into TypeServ (ID_TypeServ, Name) Values (1, ?)", {u("Прохід")});
    db.m.dm2->TbTypePoint->refresh();
    db.m.dm2->TbTypeServ->refresh();
    db.startOn(parcel);
    // Ten primitives have indexes 0 to 9, so the plan's pick below is the last one.
    LoadedLibrary lib(makeLibrary(10));
    ActiveMainWindow window;
    // Declared after the database, library and main window, so it is destroyed before them and the
    // windows are reset while those still exist.
    Connected links;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    TMain& m = *window.main;

    // The plan card's fill.
    db.dm().TbPlan->first();
    runner.expect("NewPlan", [&](QDialog* d) {
        auto* c = static_cast<TNewPlan*>(d);
        // Cell (1, 1) is 1 * 8 + 1 = 9. The script is queued inside the card's own script because
        // the picker opens while the card is still running.
        pickSymbol(runner, "Plan", 1, 1);
        c->SpeedButton4->click();
        // The picker stores just an index, so the name shown proves that the card looked it up
        // again.
        EXPECT_EQ(c->EditTypeFill->text(), u("Знак 9"));
        c->SpeedButton1->click();
        return d->result();
    });
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewPlan"), QStringLiteral("Edit")), QStringLiteral("Ok"));
    // Read back from the table, so the index has gone through the card's saving and not only into
    // the dataset.
    EXPECT_EQ(db.count("Select ID_TypeFill From Land"), 9);

    // The restriction card's fill.
    db.dm().TbLimination->first();
    runner.expect("NewLimination", [&](QDialog* d) {
        auto* c = static_cast<TNewLimination*>(d);
        // Cell (0, 3) is index 3, which goes to BrushStyle here instead of ID_TypeFill.
        pickSymbol(runner, "Limination", 0, 3);
        c->SpeedButton13->click();
        EXPECT_EQ(c->EditBrushStyle->text(), u("Знак 3"));
        c->SpeedButton1->click();
        return d->result();
    });
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewLimination"), QStringLiteral("Edit")),
              QStringLiteral("Ok"));
    EXPECT_EQ(db.count("Select BrushStyle From Limination"), 3);

    // The point card's symbol.
    db.dm().TbPoint->first();
    runner.expect("NewPoints", [&](QDialog* d) {
        auto* c = static_cast<TNewPoints*>(d);
        runner.expect("ListTypePoint", [](QDialog* l) {
            auto* list = static_cast<TListTypePoint*>(l);
            EXPECT_EQ(list->Hint(), QStringLiteral("Select"));
            // Triggers the toolbar action, so its connection to ChooseClick() is covered too.
            list->tbSelect->trigger();
            return l->result();
        });
        c->SpeedButton5->click();
        EXPECT_EQ(c->EditTypePoint->text(), u("Межовий знак"));
        c->SpeedButton1->click();
        return d->result();
    });
    RegisterWindows::exec(QStringLiteral("NewPoints"), QStringLiteral("Edit"));
    // The contour has three points; a count of one shows that only the current point received the
    // symbol.
    EXPECT_EQ(db.count("Select Count(*) From Point Where ID_TypePoint = 4"), 1);

    // The menu's directory, in the mode its last caller left.
    runner.expect("ListTypePoint", [](QDialog* l) {
        // ChooseClick() left "Ok" in the previous section, and the menu command writes no mode of
        // its own. Running this section earlier would change the expected value.
        EXPECT_EQ(static_cast<TListTypePoint*>(l)->Hint(), QStringLiteral("Ok"));
        l->reject();
        return l->result();
    });
    m.Item(QStringLiteral("N1"))->trigger();

    // The servitude grid's create and edit, once the user works in it.
    QFocusEvent into(QEvent::FocusIn);
    // The event is sent straight to the grid, so the test does not depend on the platform giving
    // the window real focus.
    QCoreApplication::sendEvent(m.Grid(QStringLiteral("DBGridServitut")), &into);
    // An ASSERT, because the servitude steps below make no sense if the navigator still points at
    // another dataset.
    ASSERT_EQ(m.NavigatorSource, db.dm().TbServitut);
    runner.expect("NewServitut", [&](QDialog* d) {
        auto* c = static_cast<TCardWindow*>(d);
        EXPECT_EQ(c->Hint(), QStringLiteral("New"));
        // The values go directly into the dataset the card edits; what is tested is the command
        // and the saving, not the card's boxes.
        db.dm().TbServitut->fieldByName("ID_TypeServ").setValue(1);
        db.dm().TbServitut->fieldByName("DateFirst").setValue(QDateTime(QDate(2021, 3, 4), QTime()));
        c->SpeedButton1->click();
        return d->result();
    });
    m.Item(QStringLiteral("nServitutNew"))->trigger();
    // The script never sets ID_Object, so finding the row by parcel shows that it was filled in
    // along the way.
    EXPECT_EQ(db.count("Select Count(*) From Servitut Where ID_Object = ?", {parcel}), 1);
    runner.expect("NewServitut", [&](QDialog* d) {
        auto* c = static_cast<TCardWindow*>(d);
        // The same card serves both commands, and Hint alone tells them apart here.
        EXPECT_EQ(c->Hint(), QStringLiteral("Edit"));
        db.dm().TbServitut->fieldByName("Reg_Number").setValue(QStringLiteral("С-1"));
        c->SpeedButton1->click();
        return d->result();
    });
    m.Item(QStringLiteral("nServitutEdit"))->trigger();
    EXPECT_EQ(db.m.value("Select Reg_Number From Servitut").toString(), u("С-1"));
    // A command that failed to open its window would leave its script in the queue, so zero shows
    // that every expected window appeared.
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}
