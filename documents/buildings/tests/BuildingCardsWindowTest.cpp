// The real-estate register's building and holder cards and the plan list,
// offscreen, reached from the register window as a user would.
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Data4.h"
#include "data/tests/ModulesFixture.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/buildings/FBuilding.h"
#include "documents/buildings/tests/BuildingWindowsFixture.h"
#include "documents/tests/CardTestSupport.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "documents/tests/TerritoryRowsCheck.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "shell/ShellLinks.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace {
// Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted by hand
// to reach the card's handlers.
void choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// The modules with the buildings module, a parcel with plan objects and a
// person who may hold a building; the windows made are dropped at the end.
struct EstateDb : BuildingWindowsDb {
    // lands[0] is "Клуня" on the lone parcel; lands[1] to lands[3] are "Будинок", "Гараж" and
    // "Сарай" on the other. The tests below pick plan objects by these indexes.
    int lone = 0, many = 0, person = 0, decision = 0;
    std::vector<int> lands;
    explicit EstateDb(DbKind kind) : BuildingWindowsDb(kind) {
        openBuildings();
        m.run("Insert Into TypeLand (ID_TypeLand, Name, ID_Type) Values (901, 'забудова', 8)");
        lone = build.parcel({.IKN = QStringLiteral("3510100000:01:001:0001"), .Address = u("с. Лука, 1")});
        many = build.parcel({.IKN = QStringLiteral("3510100000:01:001:0002"), .Address = u("с. Лука, 2")});
        lands.push_back(plan(lone, "1", "Клуня"));
        for (const char* name : {"Будинок", "Гараж", "Сарай"})
            lands.push_back(plan(many, "3", name));
        person = build.person({.Family = u("Ткаченко")});
        build.ownership({.ID_TypeOwner = 1, .Name = u("приватна"), .ID_TypeUser = false});
        decision = build.decision({.Name = u("Рішення"),
                                   .Dec_Date = QDateTime(QDate(2024, 5, 6), QTime()),
                                   .Dec_Num = QStringLiteral("7")});
        // These rows were inserted past the datasets, so each one is closed and opened again to
        // show them.
        for (Dataset* ds : {m.dm2->TbTypeOwner, m.dm1->QbDecision, m.dm1->QbPeople, m.dm1->QsPeople}) {
            ds->close();
            ds->open();
        }
        installWindows();
    }
    // "Стара, 1" on the parcel with three plan objects; the list read again.
    int oldBuilding() {
        // Only the parcel, number and address are stored. No BuildingLnk row is made, so the
        // building starts without linked plan objects although its parcel has three.
        const int b = build.insert(
            QStringLiteral("Building"),
            {QStringLiteral("ID_Object"), QStringLiteral("ID_IKN"), QStringLiteral("Address")},
            {many, QStringLiteral("3510100000:01:001:0002"), u("Стара, 1")}, QStringLiteral("ID_Building"));
        dm4.QbBuilding->close();
        dm4.QbBuilding->open();
        return b;
    }
    // Each object made here has kind 901, whose ID_Type is 8, so it counts as real estate; the
    // tests differ only in how many a parcel has.
    int plan(int parcel, const char* ikn, const char* name) {
        return build.insert(QStringLiteral("Land"),
                            {QStringLiteral("ID_Object"), QStringLiteral("IKN"), QStringLiteral("Name"),
                             QStringLiteral("ID_TypeLand"), QStringLiteral("Area")},
                            {parcel, QString::fromLatin1(ikn), u(name), 901, 10.5},
                            QStringLiteral("ID_Land"));
    }
};
} // namespace

// The card's territory rows follow the cadastral number as it is typed and
// as it is picked through the territory lists; cancelled, the building
// keeps its number.
VLM_BOTH_BACKENDS(GuiBuildingCards, TerritoryRowsFollowTheNumber, DbKind kind) {
    EstateDb db(kind);
    SeedTerritory(db.m);
    const int building = db.oldBuilding();
    auto w = db.window();
    // The edit command works on the current row, so the building is made current before the card
    // is opened.
    ASSERT_TRUE(db.dm4.QbBuilding->locate(QStringLiteral("ID_Building"), building));
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    // The expectation has to stand before the trigger: the card runs modally inside trigger(), and
    // this function plays the user meanwhile.
    runner.expect("NewBuilding", [&](QDialog* d) {
        ExpectTerritoryRows(d, child<QLineEdit>(d, "ID_IKN"));
        ExpectPickedVillage(d, child<QPushButton>(d, "sbKuatu"), child<QLineEdit>(d, "ID_IKN"));
        // The checks above have changed the number in the box, so cancelling here is what proves
        // that the edit is discarded.
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    w->mObjectEdit->trigger();
    EXPECT_EQ(runner.pending(), 0);
    // Read from the table, so an unsaved value in the dataset could not pass for the stored one.
    EXPECT_EQ(db.m.value(QStringLiteral("Select ID_IKN From Building Where ID_Building = ?"), {building}),
              QStringLiteral("3510100000:01:001:0002"));
}

// A new building is refused without its parcel, then stored on the parcel
// with one plan object, which is linked without a question; the holders
// question cancelled leaves none. The card's boxes follow the state and
// kind; the street button refuses a short number; the address button
// composes once. The editor cancelled returns to the former building.
VLM_BOTH_BACKENDS(GuiBuildingCards, NewBuildingAndItsCard, DbKind kind) {
    EstateDb db(kind);
    Modules& m = db.m;
    m.run("Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (3, 'вулиця', 'вул.')");
    m.run("Insert Into Street (ID_Street, ID_Kuatu, ID_TypeStreet, NameStreet) Values (41, '3510100000', 3, "
          "'Садова')");
    // The street type was inserted past the dataset, so it is read again before the card needs its
    // short name.
    m.dm2->TbTypeStreet->close();
    m.dm2->TbTypeStreet->open();
    const int first = db.oldBuilding();
    auto w = db.window();
    Dataset* list = db.dm4.QbBuilding;
    // The starting row is pinned because the cancelled card further down must return to this
    // building.
    ASSERT_EQ(list->fieldByName(QStringLiteral("ID_Building")).AsInteger(), first);

    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    // The three prompts are listed in the order the card raises them: the refused save, the
    // refused street button, then the holders question after the successful save. The question
    // about plan objects is absent because the parcel has just one.
    prompt.expect(u("Прежде чем сохранить необходимо заполнить поле \"Земельный участок\", \"Кадастровый "
                    "номер\" и \"Адрес объекта\" !"));
    prompt.expect(u("Перед выбором улицы (проезда) выберите регион местонахождения или заполните ячейку "
                    "\"Кадастровый номер\" !"));
    prompt.expect(
        u("Добавить собственника(ков) для созданного земельного участка с. Лука вул. Садова, 5, 12 ?"),
        MbCancel);
    runner.expect("NewBuilding", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Создание нового объекта"));
        auto* tabs = child<QTabWidget>(d, "PageControl1");
        auto* state = child<QComboBox>(d, "cbState");
        // State index 1 disables every page after the first, and index 0 must bring them back;
        // page 3 is checked for that.
        choose(state, 1);
        for (int page = 1; page < tabs->count(); ++page)
            EXPECT_FALSE(tabs->isTabEnabled(page)) << page;
        choose(state, 0);
        EXPECT_TRUE(tabs->isTabEnabled(3));
        // The flat number applies to one kind of building only: its box is hidden at first and
        // appears with kind index 1. That same index is later expected as the stored ID_Type.
        auto* flat = child<QLineEdit>(d, "Num_Flat");
        EXPECT_TRUE(flat->isHidden());
        choose(child<QComboBox>(d, "cbType"), 1);
        EXPECT_FALSE(flat->isHidden());
        // Saving while the parcel, number and address are missing raises the first prompt, and the
        // card must not end with a result.
        child<QPushButton>(d, "SpeedButton1")->click();
        EXPECT_TRUE(d->isVisible() || d->result() == 0);

        // Nine digits, one short of the ten the street list needs, so the button raises its prompt
        // and opens no list.
        setField(list, "ID_IKN", QStringLiteral("351010000"));
        child<QPushButton>(d, "sbStreet")->click();
        // With the number, parcel, street, house and flat set, only the address is still missing
        // for the save.
        setField(list, "ID_IKN", QStringLiteral("3510100000:01:001:0001"));
        setField(list, "ID_Object", db.lone);
        setField(list, "ID_Street", 41);
        setField(list, "Num_House", QStringLiteral("5"));
        setField(list, "Num_Flat", QStringLiteral("12"));
        // The place and street names are put straight into their boxes, from which the address
        // button composes "с. Лука вул. Садова, 5, 12" together with the house and flat fields.
        auto* names = child<QLineEdit>(d, "edNamePlace");
        names->setText(u("с. Лука"));
        child<QLineEdit>(d, "EditStreet")->setText(u("вул. Садова"));
        child<QPushButton>(d, "sbAddress")->click();
        EXPECT_EQ(list->fieldByName(QStringLiteral("Address")).AsString(), u("с. Лука вул. Садова, 5, 12"));
        // The house changes from 5 to 7, yet a second click must leave the address alone, because
        // a filled address is never composed again.
        setField(list, "Num_House", QStringLiteral("7"));
        child<QPushButton>(d, "sbAddress")->click();
        EXPECT_EQ(list->fieldByName(QStringLiteral("Address")).AsString(), u("с. Лука вул. Садова, 5, 12"));
        // This save passes, and the composed address then appears in the text of the holders
        // question.
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    w->mObjectNew->trigger();
    EXPECT_EQ(prompt.pending(), 0);
    // The new building has to stay current after the save, since its key is read from the list's
    // current row.
    const int created = list->fieldByName(QStringLiteral("ID_Building")).AsInteger();
    EXPECT_NE(created, first);
    EXPECT_EQ(db.count("Select ID_Type From Building Where ID_Building = ?", {created}), 1);
    // lands[0] is the parcel's only plan object, so it is linked without the plan list being
    // opened.
    EXPECT_EQ(db.count("Select Count(*) From BuildingLnk Where ID_Building = ? And ID_Land = ?",
                       {created, db.lands[0]}),
              1);
    // The holders question was cancelled, so no holder row may be left behind.
    EXPECT_EQ(db.count("Select Count(*) From Owner"), 0);

    // Cancelling a new building returns to the one that was current.
    ASSERT_TRUE(list->locate(QStringLiteral("ID_Building"), first));
    // The append moves the dataset off the first building, so a cancelled card has to find that
    // row again. The count of 2 afterwards shows that nothing was stored.
    runner.expect("NewBuilding", [&](QDialog* d) {
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    w->mObjectNew->trigger();
    EXPECT_EQ(list->fieldByName(QStringLiteral("ID_Building")).AsInteger(), first);
    EXPECT_EQ(db.count("Select Count(*) From Building"), 2);

    // The plan list closed without a choice adds no link; a choice does.
    focus(w->DBGridPlan);
    // Closing the list without selecting must add no link, even though the list stands on a row.
    runner.expect("ListPlan", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Список объектов"));
        d->reject();
        return d->result();
    });
    w->tbRecordNew->trigger();
    EXPECT_EQ(db.count("Select Count(*) From BuildingLnk Where ID_Building = ?", {first}), 0);
    runner.expect("ListPlan", [&](QDialog* d) {
        Dataset* plans = db.dm4.QsPlan;
        // The list holds the three objects of the current building's parcel, not the "Клуня" of
        // the other one.
        EXPECT_EQ(plans->recordCount(), 3);
        plans->locate(QStringLiteral("ID_Land"), db.lands[2]);
        child<QAction>(d, "ToolButton2")->trigger();
        return d->result();
    });
    w->tbRecordNew->trigger();
    EXPECT_EQ(db.count("Select ID_Land From BuildingLnk Where ID_Building = ?", {first}), db.lands[2]);
    // The first question is cancelled and the second accepted, and both name "Гараж", which is
    // lands[2] chosen above. The link is gone only after the second.
    prompt.expect(u("Вы уверены, что хотите удалить связь с объектом - Гараж ?"), MbCancel);
    w->tbRecordDel->trigger();
    prompt.expect(u("Вы уверены, что хотите удалить связь с объектом - Гараж ?"));
    w->tbRecordDel->trigger();
    EXPECT_EQ(db.count("Select Count(*) From BuildingLnk Where ID_Building = ?", {first}), 0);
    // Dialogs and questions that no expectation covers are collected in these lists, so they must
    // end empty.
    EXPECT_TRUE(runner.unexpected().isEmpty());
    EXPECT_TRUE(prompt.unexpected().isEmpty());
}

// The holders question answered opens the holder card on a row for the new
// building; a decision fills the empty start, "переход права" shows the
// links, and a link to another holder is chosen from the holders list. A
// new building on a parcel with three plan objects and "Нет" links only
// the one chosen.
VLM_BOTH_BACKENDS(GuiBuildingCards, HoldersAndChosenPlans, DbKind kind) {
    EstateDb db(kind);
    auto w = db.window();
    Dataset* list = db.dm4.QbBuilding;
    Dataset* owners = db.dm4.TbOwner;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    // Only queues the expectation; the card opens later, on the trigger. The address is therefore
    // captured by value, since the parameter is gone by then, while the datasets outlive the call.
    const auto newBuilding = [&](const char* address) {
        runner.expect("NewBuilding", [&, address](QDialog* d) {
            // Number, parcel and address are the minimum a save accepts; the rest of the card
            // stays as it opened.
            setField(list, "ID_IKN", QStringLiteral("3510100000:01:001:0002"));
            setField(list, "ID_Object", db.many);
            setField(list, "Address", u(address));
            child<QPushButton>(d, "SpeedButton1")->click();
            return d->result();
        });
    };
    // The parcel has three plan objects, so this question comes first; "Нет" leads to the plan
    // list. The holders question follows and, accepted, opens the holder card.
    prompt.expect(u("Добавить все объекты недвижимости (Да), выбрать вручную (Нет), отменить (Отмена) ?"),
                  MbNo);
    prompt.expect(u("Добавить собственника(ков) для созданного земельного участка Перший ?"), MbOk);
    newBuilding("Перший");
    // Picks lands[3], "Сарай", the last of the three, so linking all of them or just the first
    // would fail the checks below.
    runner.expect("ListPlan", [&](QDialog* d) {
        db.dm4.QsPlan->locate(QStringLiteral("ID_Land"), db.lands[3]);
        child<QAction>(d, "ToolButton2")->trigger();
        return d->result();
    });
    runner.expect("NewOwner", [&](QDialog* d) {
        // The card must open on a row already being inserted, so the fields set below go into the
        // new holder.
        EXPECT_EQ(owners->state(), Dataset::State::Insert);
        auto* panel = child<QWidget>(d, "PanelLink");
        EXPECT_TRUE(panel->isHidden());
        // The links panel belongs to the "переход права" choice: RadioType2 shows it, and going
        // back to RadioType0 hides it again.
        child<QRadioButton>(d, "RadioType2")->click();
        EXPECT_FALSE(panel->isHidden());
        child<QRadioButton>(d, "RadioType0")->click();
        EXPECT_TRUE(panel->isHidden());
        // The start date is emptied first because a decision fills it only when it is empty: the
        // pick gives 6 May 2024. Then 2 January 2025 is set by hand, and picking the same decision
        // again must leave it.
        setField(owners, "DateFirst", QVariant());
        setField(owners, "ID_People", db.person);
        setField(owners, "NameUser", u("Ткаченко"));
        child<QPushButton>(d, "sbListDecisuion")->click();
        EXPECT_EQ(owners->fieldByName(QStringLiteral("DateFirst")).AsDateTime().date(), QDate(2024, 5, 6));
        setField(owners, "DateFirst", QDateTime(QDate(2025, 1, 2), QTime()));
        child<QPushButton>(d, "sbListDecisuion")->click();
        EXPECT_EQ(owners->fieldByName(QStringLiteral("DateFirst")).AsDateTime().date(), QDate(2025, 1, 2));
        EXPECT_EQ(child<QLineEdit>(d, "EditUser")->text(), u("Ткаченко"));
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    // One run for each click on the decision button in the holder card above.
    for (int i = 0; i < 2; ++i)
        runner.expect("ListDecision", [&](QDialog* d) {
            db.m.dm1->QbDecision->locate(QStringLiteral("ID_Decision"), db.decision);
            child<QAction>(d, "ToolButton2")->trigger();
            return d->result();
        });
    // This single trigger runs the whole chain: building card, plan question and list, holders
    // question, holder card and both decision lists.
    w->mObjectNew->trigger();
    const int building = list->fieldByName(QStringLiteral("ID_Building")).AsInteger();
    EXPECT_EQ(db.count("Select Count(*) From BuildingLnk Where ID_Building = ?", {building}), 1);
    EXPECT_EQ(db.count("Select ID_Land From BuildingLnk Where ID_Building = ?", {building}), db.lands[3]);
    // The holder row must carry both the new building and the decision picked in its card.
    EXPECT_EQ(db.count("Select Count(*) From Owner Where ID_Building = ? And ID_Decision = ?",
                       {building, db.decision}),
              1);
    EXPECT_EQ(prompt.pending(), 0);

    // A second holder by duplicating, then linked to the first.
    const int holder = owners->fieldByName(QStringLiteral("ID_Owner")).AsInteger();
    // The copy opens as a new holder but already has the name of the one it was made from.
    runner.expect("NewOwner", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Создание нового субъекта права"));
        EXPECT_EQ(owners->fieldByName(QStringLiteral("NameUser")).AsString(), u("Ткаченко"));
        child<QRadioButton>(d, "RadioType2")->click();
        // The append button opens the holders list from inside this card, so that list's
        // expectation below is met before the save on the next line.
        child<QPushButton>(d, "sbAppend")->click();
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    runner.expect("ListOwner", [&](QDialog* d) {
        // The list is for choosing only, so one of its editing commands is checked to be disabled.
        EXPECT_FALSE(child<QAction>(d, "ToolButton3")->isEnabled());
        db.dm4.TsOwner->locate(QStringLiteral("ID_Owner"), holder);
        child<QAction>(d, "ToolButton2")->trigger();
        return d->result();
    });
    w->mUserClone->trigger();
    // Two holders now belong to the building, and the one link stores the first holder's key in
    // ID_Code.
    EXPECT_EQ(db.count("Select Count(*) From Owner Where ID_Building = ?", {building}), 2);
    EXPECT_EQ(db.count("Select Count(*) From OwnerLnk Where ID_Code = ?", {holder}), 1);
    EXPECT_TRUE(runner.unexpected().isEmpty());
    EXPECT_TRUE(prompt.unexpected().isEmpty());
}

// The street key typed in its box shows the street at once: its type's
// short name and name, the name alone without a type, nothing for an empty,
// zero, unknown or non-numeric key. A street chosen in the list fills the
// key box, and the key typed last is what the building keeps.
VLM_BOTH_BACKENDS(GuiBuildingCards, StreetKeyTyped, DbKind kind) {
    EstateDb db(kind);
    Modules& m = db.m;
    m.run("Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (3, 'вулиця', 'вул.')");
    m.run("Insert Into Street (ID_Street, ID_Kuatu, ID_TypeStreet, NameStreet) Values (41, '3510100000', 3, "
          "'Садова')");
    // Street 42 has no type, which gives the case where the name is shown alone, "Лісова".
    m.run("Insert Into Street (ID_Street, ID_Kuatu, NameStreet) Values (42, '3510100000', 'Лісова')");
    // Both street datasets are reopened so that the rows inserted past them can be found by key.
    m.dm2->TbTypeStreet->close();
    m.dm2->TbTypeStreet->open();
    m.dm2->TbStreet->close();
    m.dm2->TbStreet->open();
    // The building is stored with street 41, so the card must show "вул. Садова" before a key is
    // typed.
    const int building =
        db.build.insert(QStringLiteral("Building"),
                        {QStringLiteral("ID_Object"), QStringLiteral("ID_IKN"), QStringLiteral("Address"),
                         QStringLiteral("ID_Street")},
                        {db.lone, QStringLiteral("3510100000:01:001:0001"), u("с. Лука, 1"), 41},
                        QStringLiteral("ID_Building"));
    db.dm4.QbBuilding->close();
    db.dm4.QbBuilding->open();
    auto w = db.window();
    Dataset* list = db.dm4.QbBuilding;
    ASSERT_TRUE(list->locate(QStringLiteral("ID_Building"), building));

    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    runner.expect("NewBuilding", [&](QDialog* d) {
        auto* key = child<QLineEdit>(d, "ID_Street");
        auto* text = child<QLineEdit>(d, "EditStreet");
        EXPECT_EQ(key->text(), QStringLiteral("41"));
        EXPECT_EQ(text->text(), u("вул. Садова"));
        // "4" is a step on the way to 41 or 42 and matches no street, so the text must clear. "
        // 41" is trimmed and found. The last row is 42 on purpose: the refresh and the save below
        // both expect it.
        const struct {
            const char* typed;
            const char* shown;
        } cases[] = {
            {"42", "Лісова"},       {"4", ""},  {"", ""},         {"0", ""}, {"x", ""},
            {" 41", "вул. Садова"}, {"99", ""}, {"42", "Лісова"},
        };
        for (const auto& c : cases) {
            // The old text is removed first, so each case is typed into an empty box and not
            // appended to the former key.
            key->selectAll();
            key->del();
            typeInto(key, QString::fromLatin1(c.typed));
            EXPECT_EQ(text->text(), u(c.shown)) << c.typed;
        }
        // Refreshed by another box, the street follows the key typed.
        choose(child<QComboBox>(d, "cbType"), 1);
        EXPECT_EQ(text->text(), u("Лісова"));
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    w->mObjectEdit->trigger();
    // Street 42 reaches the table although it was only typed and never picked from the list.
    EXPECT_EQ(db.count("Select ID_Street From Building Where ID_Building = ?", {building}), 42);

    runner.expect("NewBuilding", [&](QDialog* d) {
        auto* key = child<QLineEdit>(d, "ID_Street");
        EXPECT_EQ(child<QLineEdit>(d, "EditStreet")->text(), u("Лісова"));
        // The street list opens on top of the card, so its expectation is added from inside the
        // card's own function, just before the click.
        runner.expect("ListStreet", [&](QDialog* l) {
            m.dm2->TbStreet->locate(QStringLiteral("ID_Street"), 41);
            child<QAction>(l, "tbSelect")->trigger();
            return l->result();
        });
        // The building's number has more than ten digits, so the button opens the list without the
        // prompt about the missing number.
        child<QPushButton>(d, "sbStreet")->click();
        // Choosing in the list must update both boxes: the key goes from 42 to 41 and the text
        // follows it.
        EXPECT_EQ(key->text(), QStringLiteral("41"));
        EXPECT_EQ(child<QLineEdit>(d, "EditStreet")->text(), u("вул. Садова"));
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    w->mObjectEdit->trigger();
    // The chosen key replaces the one stored by the first edit, so the table goes from 42 back to
    // 41.
    EXPECT_EQ(db.count("Select ID_Street From Building Where ID_Building = ?", {building}), 41);
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_TRUE(runner.unexpected().isEmpty());
    EXPECT_TRUE(prompt.unexpected().isEmpty());
}
