// The servitude card on both back ends, windows offscreen, driven through
// the scripted modal runner and prompt.
#include "directories/FDirectory.h"
#include "forms/CardKitUi.h"
#include "map/MapWindowsUi.h"
#include "map/objects/EdServitut.h"
#include "map/symbols/FSSymbol.h"
#include "map/tests/SymbolLibrary.h"
#include "platform/dataset/DatasetField.h"
#include "register/records/RegisterWindowsUi.h"
#include "register/tests/RegisterFixture.h"
#include "register/tests/WindowFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// The Cyrillic texts are plain UTF-8 literals, so they have to be decoded before they can be
// compared with captions and field texts.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Closes what a test opened when the test ends. Each test declares it after its database, and
// locals are destroyed in reverse order, so the windows are reset while the database still exists.
struct Windows {
    ~Windows() {
        MapWindows::reset();
        RegisterWindows::reset();
        DirectoryWindows::reset();
    }
};

// A parcel with one servitude, the servitude kinds and the holder kinds.
struct ServitudeDb : RegisterDb {
    int parcel = 0, servitude = 0;
    // The parcel is added first because the servitude row needs its key for ID_Object. The kinds
    // follow, and startOn comes last, once the rows it starts from are stored.
    explicit ServitudeDb(DbKind kind) : RegisterDb(kind, QList<int>{21, 22}) {
        parcel = addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
        // This row has a kind and a start date but no decision and no holder; the term test relies
        // on that start date being there to clear.
        servitude = build.servitude(
            {.ID_Object = parcel, .ID_TypeServ = 1, .DateFirst = QDateTime(QDate(2020, 1, 1), QTime())});
        for (int k = 1; k <= 2; ++k)
            m.run("Insert Into TypeServ (ID_TypeServ, Name) Values (?, ?)", {k, u("Прохід %1").arg(k)});
        // Four holder kinds put two on each side of the border between 2 and 3, where the card
        // changes from people to firms.
        for (int k = 1; k <= 4; ++k)
            m.run("Insert Into TypeUser (ID_TypeUser, Name) Values (?, ?)", {k, u("Вид %1").arg(k)});
        // The kinds went in by plain SQL, past these datasets, so both are read again here; the
        // lists and name lookups work on what the datasets hold.
        m.dm2->TbTypeServ->refresh();
        m.dm2->TbTypeUser->refresh();
        startOn(parcel);
    }
    // Counts in the database, not in the dataset, so a row that is still being inserted is left
    // out. The fixture alone gives 1.
    int rows() const { return count("Select Count(*) From Servitut"); }
    Dataset& serv() { return *dm().TbServitut; }
    // Puts TbServitut on the fixture's servitude. Opening the card with "Edit" passes no key, so
    // the tests that do so assert this first.
    bool onServitude() {
        serv().refresh();
        return serv().locate("ID_Servitut", servitude);
    }
};

// The cast is unchecked, so this may be used only inside a step queued for "NewServitut".
TNewServitut* card(QDialog* d) {
    return static_cast<TNewServitut*>(d);
}

// The server refuses to insert servitudes.
void refuseInserts(RegisterDb& db) {
    QSqlQuery q(db.m.conn().database());
    bool ok;
    // PostgreSQL needs a function before the trigger that runs it, while the other back end takes
    // the body inside the trigger. The && stops at the first failed statement, so lastError below
    // belongs to that one.
    if (db.m.isPg())
        ok = q.exec(QStringLiteral(
                 "CREATE OR REPLACE FUNCTION refuse_servitut() RETURNS trigger LANGUAGE plpgsql "
                 "AS $$ BEGIN RAISE EXCEPTION 'injected failure'; END $$")) &&
             q.exec(QStringLiteral("CREATE TRIGGER refuse_servitut BEFORE INSERT ON servitut FOR EACH ROW "
                                   "EXECUTE FUNCTION refuse_servitut()"));
    else
        ok = q.exec(QStringLiteral("CREATE TRIGGER refuse_servitut BEFORE INSERT ON Servitut BEGIN SELECT "
                                   "RAISE(ABORT, 'injected failure'); END"));
    ASSERT_TRUE(ok) << q.lastError().text().toStdString();
}
} // namespace

// A new servitude: without a kind, and with a kind but no start date,
// Save shows the message naming "Вид сервитута" and the row stays new; the
// kind from the kind list and a start date store it.
VLM_BOTH_BACKENDS(ServitudeCard, KindAndStartDateRequired, DbKind kind) {
    ServitudeDb db(kind);
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    const QString message = u("Прежде чем сохранить необходимо заполнить поле \"Вид сервитута\" !");
    // The step is queued here but runs inside the exec call further down, while the card is open.
    // It can capture locals by reference because exec returns before they go out of scope.
    runner.expect("NewServitut", [&](QDialog* d) {
        TNewServitut* c = card(d);
        EXPECT_EQ(d->windowTitle(), u("Создание нового сервитута"));
        // The new row already exists in the dataset when the card appears; Save only has to post
        // it.
        EXPECT_EQ(db.serv().state(), Dataset::State::Insert);
        EXPECT_EQ(c->PageControl1->currentIndex(), 0);
        // The parcel above the pages, as this card names it.
        for (const auto& [name, label] : {std::pair{"PanelAddress", "Адрес земельного участка"},
                                          {"PanelArea", "Площадь земельного участка"},
                                          {"PanelPerimetr", "Периметр"}}) {
            auto* field = c->findChild<QLineEdit*>(QString::fromLatin1(name));
            QString caption;
            // A label is tied to its field as its buddy. If the field or such a label is missing,
            // the caption stays empty and the comparison fails with the field's name.
            for (QLabel* l : c->findChildren<QLabel*>())
                if (field && l->buddy() == field)
                    caption = l->text();
            EXPECT_EQ(caption, u(label)) << name;
        }
        // The first pass leaves the kind empty, the second picks kind 2 but still has no start
        // date. Both passes must end in the same message.
        for (const char* kindText : {"", "2"}) {
            if (*kindText) {
                // The step has to be queued before the click, because the click opens the list and
                // comes back only when the list has closed.
                runner.expect("ListTypeServitut", [&](QDialog* l) {
                    // The list hands over the row its dataset stands on, so the step moves to kind
                    // 2 before it triggers the selection.
                    EXPECT_TRUE(db.m.dm2->TbTypeServ->locate("ID_TypeServ", 2));
                    static_cast<TDirectoryList*>(l)->tbSelect->trigger();
                    return l->result();
                });
                c->sbListTypeServitut->click();
            }
            // The message is answered with OK from the script; it too must be queued before the
            // Save click that raises it.
            prompt.expect(message, MbOk);
            c->SpeedButton1->click();
            EXPECT_EQ(db.serv().state(), Dataset::State::Insert) << kindText;
            EXPECT_EQ(c->Hint(), QStringLiteral("New"));
        }
        // The refused saves must not lose the kind already chosen.
        EXPECT_EQ(db.serv().fieldByName("ID_TypeServ").AsInteger(), 2);
        // Dates are typed day first, so this is 1 February 2021. It was the last value missing,
        // and the next Save closes the card.
        retype(child<QLineEdit>(d, "DateFirst"), QStringLiteral("01.02.2021"));
        c->SpeedButton1->click();
        return d->result();
    });
    EXPECT_EQ(MapWindows::exec(QStringLiteral("NewServitut"), QStringLiteral("New")), QStringLiteral("Ok"));
    // One row from the fixture and one from the card.
    EXPECT_EQ(db.rows(), 2);
    // The card was never told the parcel; ID_Object has to come from the parcel the fixture
    // started on.
    EXPECT_EQ(db.count("Select Count(*) From Servitut Where ID_TypeServ = 2 And ID_Object = ?", {db.parcel}),
              1);
    // A window or message that never appeared would leave its step in the queue, so zero here
    // proves that each one was used.
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// The end date shows only for "временный"; a decision fills an empty start
// date but never a typed one; holder kinds 1 and 2 open the person list and
// show the person, 3 and above the legal-entity list and its name.
VLM_BOTH_BACKENDS(ServitudeCard, TermDecisionAndHolder, DbKind kind) {
    ServitudeDb db(kind);
    // These values make up the text checked later: name, number 7 and 6 May 2019 give "Рішення № 7
    // від 06.05.2019". The date is also the one the card copies into an empty start date.
    const int decision = db.build.decision({.ID_Kuatu = QStringLiteral("0512300456"),
                                            .Name = u("Рішення"),
                                            .Dec_Date = QDateTime(QDate(2019, 5, 6), QTime()),
                                            .Dec_Num = QStringLiteral("7")});
    const int person = db.build.person({.Family = u("Коваленко")});
    const int firm = db.build.firm({.Name_Who = u("ТОВ \"Колос\"")});
    // The decision, the person and the firm were stored after the fixture had set up its datasets,
    // so these are read again before the lists look for the new keys.
    for (Dataset* ds :
         {db.dm().QbDecision, db.dm().QbPeople, db.dm().QsPeople, db.dm().QbFirm, db.dm().QsFirm})
        ds->refresh();
    ASSERT_TRUE(db.onServitude());
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    Dataset& s = db.serv();
    // Queues one opening of the decision list. A step serves a single opening, so this is called
    // again before each click on the button.
    const auto chooseDecision = [&] {
        runner.expect("ListDecision", [&](QDialog* l) {
            EXPECT_TRUE(db.dm().QbDecision->locate("ID_Decision", decision));
            static_cast<TListWindow*>(l)->buttons.value(QStringLiteral("ToolButton2"))->trigger();
            return l->result();
        });
    };
    // One case: the holder kind to set, the list window the button must then open and the name the
    // card must show afterwards.
    struct Holder {
        int kind;
        const char* list;
        const char* shown;
    };
    const Holder holders[] = {
        {1, "ListPeople", "Коваленко"},
        {2, "ListPeople", "Коваленко"},
        {3, "ListFirm", "ТОВ \"Колос\""},
        {4, "ListFirm", "ТОВ \"Колос\""},
    };
    runner.expect("NewServitut", [&](QDialog* d) {
        TNewServitut* c = card(d);
        EXPECT_EQ(d->windowTitle(), u("Изменение сервитута"));
        // Button 1 of the group is the temporary term and button 0 the other. isHidden reads the
        // field's own flag, so the answer does not depend on which page of the card is in front.
        c->radios.value(QStringLiteral("ID_TypeTermin"))->button(1)->click();
        EXPECT_FALSE(c->DateLastEdit->isHidden());
        c->radios.value(QStringLiteral("ID_TypeTermin"))->button(0)->click();
        EXPECT_TRUE(c->DateLastEdit->isHidden());

        // The fixture gave this servitude 1 January 2020, so the date is cleared first; otherwise
        // the decision would have nothing to fill.
        s.fieldByName("DateFirst").setValue(QVariant());
        chooseDecision();
        c->sbListDecisuion->click();
        EXPECT_EQ(s.fieldByName("ID_Decision").AsInteger(), decision);
        EXPECT_EQ(s.fieldByName("DateFirst").AsDateTime().date(), QDate(2019, 5, 6));
        EXPECT_EQ(c->EditDecision->text(), u("Рішення № 7 від 06.05.2019"));
        // The typed date differs from the decision's 6 May 2019, so choosing the same decision
        // again would show if it overwrote the field.
        retype(child<QLineEdit>(d, "DateFirst"), QStringLiteral("03.04.2022"));
        chooseDecision();
        c->sbListDecisuion->click();
        EXPECT_EQ(s.fieldByName("DateFirst").AsDateTime().date(), QDate(2022, 4, 3));

        for (const Holder& h : holders) {
            // The kind is written straight to the dataset and not through the card's controls, so
            // ShowLinkedNames is called by hand to bring the card in step.
            s.fieldByName("ID_TypeUser").setValue(h.kind);
            c->ShowLinkedNames();
            // Capturing h by reference is sound because the click below runs this step within the
            // same pass of the loop.
            runner.expect(QString::fromLatin1(h.list), [&](QDialog* l) {
                Dataset* list =
                    QLatin1String(h.list) == QLatin1String("ListPeople") ? db.dm().QbPeople : db.dm().QbFirm;
                // Kinds 1 and 2 look the person up by ID_People, kinds 3 and 4 the firm by
                // ID_Firm.
                EXPECT_TRUE(list->locate(h.kind < 3 ? "ID_People" : "ID_Firm", h.kind < 3 ? person : firm));
                static_cast<TDirectoryList*>(l)->tbSelect->trigger();
                return l->result();
            });
            c->sbListUsers->click();
            EXPECT_EQ(c->EditUser->text(), u(h.shown)) << h.kind;
        }
        // The stored holder's name follows the kind as it changes.
        s.fieldByName("ID_People").setValue(person);
        // No list opens from here on. The row holds both a person and a firm, and only the kind
        // changes, so the name shown must be picked by the kind.
        s.fieldByName("ID_TypeUser").setValue(2);
        c->ShowLinkedNames();
        EXPECT_EQ(c->EditUser->text(), u("Коваленко"));
        s.fieldByName("ID_TypeUser").setValue(3);
        c->ShowLinkedNames();
        EXPECT_EQ(c->EditUser->text(), u("ТОВ \"Колос\""));
        c->SpeedButton1->click();
        return d->result();
    });
    EXPECT_EQ(MapWindows::exec(QStringLiteral("NewServitut"), QStringLiteral("Edit")), QStringLiteral("Ok"));
    // Read back by SQL, so these check the posted row and not the card's fields. The last kind set
    // was 3, whose holder is the firm.
    EXPECT_EQ(db.count("Select ID_Decision From Servitut Where ID_Servitut = ?", {db.servitude}), decision);
    EXPECT_EQ(db.count("Select ID_Firm From Servitut Where ID_Servitut = ?", {db.servitude}), firm);
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// The fill text is the primitive's name for an index inside the library
// and empty outside it; the picker in "Servitut" writes BrushStyle and the
// card shows the chosen name. Colours chosen are stored as 0xBBGGRR.
VLM_BOTH_BACKENDS(ServitudeCard, FillAndColours, DbKind kind) {
    ServitudeDb db(kind);
    // Three primitives have the indexes 0 to 2. The cases below take 1 inside, 3 as the first past
    // the end, -1 before the start, and null for no fill at all.
    LoadedLibrary lib(makeLibrary(3));
    ASSERT_TRUE(db.onServitude());
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    Dataset& s = db.serv();
    runner.expect("NewServitut", [&](QDialog* d) {
        TNewServitut* c = card(d);
        for (const auto& [index, shown] :
             {std::pair{QVariant(1), u("Знак 1")}, std::pair{QVariant(3), QString()},
              std::pair{QVariant(-1), QString()}, std::pair{QVariant(), QString()}}) {
            s.fieldByName("BrushStyle").setValue(index);
            c->ShowLinkedNames();
            EXPECT_EQ(c->EditBrushStyle->text(), shown) << index.toString().toStdString();
        }
        runner.expect("SelectSymbols", [&](QDialog* p) {
            auto* picker = static_cast<TSelectSymbols*>(p);
            EXPECT_EQ(picker->Hint, QStringLiteral("Servitut"));
            // The double click is called directly with cell 0, 2 and not sent as a mouse event; it
            // has to arrive in BrushStyle as 2.
            picker->DrawGrid1DblClick(0, 2);
            return p->result();
        });
        c->SpeedButton13->click();
        EXPECT_EQ(s.fieldByName("BrushStyle").AsInteger(), 2);
        EXPECT_EQ(c->EditBrushStyle->text(), u("Знак 2"));
        // The colour is set on the dialog, and the returned Accepted stands for its OK button.
        runner.expect("ColorDialog1", [](QDialog* p) {
            static_cast<QColorDialog*>(p)->setCurrentColor(QColor(0x11, 0x22, 0x33));
            return int(QDialog::Accepted);
        });
        c->SpeedButton88->click();
        // Red 0x11 goes to the lowest byte and blue 0x33 to the highest, which gives 0x332211.
        // Three different parts make a swap of red and blue visible; the shape must turn the
        // number back into the same colour.
        EXPECT_EQ(s.fieldByName("BrushColor").AsInteger(), 0x332211);
        EXPECT_EQ(c->ShapeBrush->property("colour").value<QColor>(), QColor(0x11, 0x22, 0x33));
        c->SpeedButton1->click();
        return d->result();
    });
    EXPECT_EQ(MapWindows::exec(QStringLiteral("NewServitut"), QStringLiteral("Edit")), QStringLiteral("Ok"));
    EXPECT_EQ(db.count("Select BrushStyle From Servitut Where ID_Servitut = ?", {db.servitude}), 2);
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// The close box on a new card leaves no row; a post the server refuses
// shows its error, stores nothing and keeps the card open on its new row.
VLM_BOTH_BACKENDS(ServitudeCard, NothingLeftBehind, DbKind kind) {
    ServitudeDb db(kind);
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    runner.expect("NewServitut", [&](QDialog* d) {
        // reject is what closing a QDialog by its close box comes down to.
        d->reject();
        return d->result();
    });
    EXPECT_EQ(MapWindows::exec(QStringLiteral("NewServitut"), QStringLiteral("New")),
              QStringLiteral("Cancel"));
    EXPECT_EQ(db.rows(), 1);
    // Browse shows that the pending insert was cancelled and not merely left unposted.
    EXPECT_EQ(db.serv().state(), Dataset::State::Browse);

    // Installed only now, since the trigger would also have refused the fixture's own row.
    refuseInserts(db);
    runner.expect("NewServitut", [&](QDialog* d) {
        TNewServitut* c = card(d);
        // Both required fields are filled so that Save gets past the card's own check and reaches
        // the server.
        db.serv().fieldByName("ID_TypeServ").setValue(1);
        retype(child<QLineEdit>(d, "DateFirst"), QStringLiteral("01.02.2021"));
        prompt.expect(QStringLiteral("injected failure"), MbOk);
        c->SpeedButton1->click();
        EXPECT_EQ(c->Hint(), QStringLiteral("New"));
        EXPECT_EQ(db.serv().state(), Dataset::State::Insert);
        // A QDialog that was not accepted has the result 0, so this shows that the failed Save did
        // not close the card as done.
        EXPECT_EQ(d->result(), 0);
        // Leaving by this button must drop the refused row as well, so the count below is still 1.
        c->SpeedButton2->click();
        return d->result();
    });
    EXPECT_EQ(MapWindows::exec(QStringLiteral("NewServitut"), QStringLiteral("New")),
              QStringLiteral("Cancel"));
    EXPECT_EQ(db.rows(), 1);
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// The drawing editor's way in: the servitude of a key, also one stored
// after the servitudes were read, opens in its card; an unknown key opens
// nothing.
VLM_BOTH_BACKENDS(ServitudeCard, OpenedByKey, DbKind kind) {
    ServitudeDb db(kind);
    // Stored after the fixture read its datasets and deliberately not followed by a refresh, so
    // opening it by key has to find a row not read before.
    const int later = db.build.servitude({.ID_Object = db.parcel, .ID_TypeServ = 2});
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    for (const int key : {db.servitude, later}) {
        // The key is captured by value, the rest by reference.
        runner.expect("NewServitut", [&, key](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), u("Изменение сервитута"));
            EXPECT_EQ(db.serv().fieldByName("ID_Servitut").AsInteger(), key);
            card(d)->SpeedButton2->click();
            return d->result();
        });
        EXPECT_EQ(MapWindows::EditServitude(key, QStringLiteral("Edit")), QStringLiteral("Cancel"));
    }
    // Only two servitudes exist, so this key matches no row. The empty result differs from both
    // "Ok" and "Cancel", and no step is queued because no card may open.
    EXPECT_EQ(MapWindows::EditServitude(later + 100, QStringLiteral("Edit")), QString());
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}
