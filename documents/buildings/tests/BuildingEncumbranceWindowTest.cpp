// The servitude, restriction and pledge cards of a building, offscreen,
// reached from the register window's detail grids.
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/Data4.h"
#include "data/tests/ModulesFixture.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/buildings/FBuilding.h"
#include "documents/buildings/tests/BuildingWindowsFixture.h"
#include "documents/tests/CardTestSupport.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "register/records/DetailCardsUi.h"
#include "shell/ShellLinks.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Works the building's encumbrance cards as a user would: focus one detail grid, trigger the
// window's New or Delete action, and fill the card by script. The fixture supplies one building,
// one person and one firm, then opens the register and installs the windows. A card runs modally
// inside the trigger call, so its script and the expected questions are queued beforehand. The
// results are then read back from the tables by SQL, apart from the datasets the cards edit.
struct EncumbranceDb : BuildingWindowsDb {
    int building = 0;
    explicit EncumbranceDb(DbKind kind) : BuildingWindowsDb(kind) {
        building = build.insert(
            QStringLiteral("Building"), {QStringLiteral("ID_IKN"), QStringLiteral("Address")},
            {QStringLiteral("3510100000:01:001:0001"), u("вул. Лісова, 1")}, QStringLiteral("ID_Building"));
        build.person({.Family = u("Ткаченко")});
        build.firm({.Name_Who = u("Агрофірма")});
        // The person and the firm went in through the builder, not through these datasets, so both
        // are reopened to read the new rows.
        for (Dataset* ds : {m.dm1->QbPeople, m.dm1->QbFirm}) {
            ds->close();
            ds->open();
        }
        openBuildings();
        installWindows();
    }
};
} // namespace

// The term shows or hides the end date; the subject kind picks the persons
// or the firms list; no kind, no save; a cancelled new servitude leaves no
// row, a saved one belongs to the building; a restriction likewise.
VLM_BOTH_BACKENDS(GuiBuildingEncumbrances, ServitudesAndRestrictions, DbKind kind) {
    EncumbranceDb db(kind);
    auto w = db.window();
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    Dataset* srv = db.dm4.TbBuildingSrv;
    // The focused grid decides what the shared New and Delete actions work on: the same
    // tbRecordNew opens the servitude card here and the restriction card once DBGridRestriction
    // has the focus.
    focus(w->DBGridServitut);
    runner.expect("NewBuildingSrv", [&](QDialog* d) {
        auto* card = qobject_cast<TDetailCard*>(d);
        EXPECT_EQ(d->windowTitle(), u("Создание нового сервитута"));
        EXPECT_EQ(child<QLineEdit>(d, "PanelAddress")->text(), u("вул. Лісова, 1"));
        QButtonGroup* term = card->radios.value(QStringLiteral("ID_TypeTermin"));
        auto* last = child<QLineEdit>(d, "DateLast");
        // Clicking 0, 1, 0 starts from a known state and checks the change both ways. isHidden()
        // reads the field's own flag, so the answer does not depend on whether the card around it
        // is on screen.
        term->button(0)->click();
        EXPECT_TRUE(last->isHidden());
        term->button(1)->click();
        EXPECT_FALSE(last->isHidden());
        term->button(0)->click();
        EXPECT_TRUE(last->isHidden());
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    w->tbRecordNew->trigger();
    EXPECT_EQ(db.count("Select Count(*) From BuildingSrv"), 0);

    const struct {
        int subjectKind;
        // Kinds 1 and 2 must open the persons, 3 and 5 the firms; the list that opens is the only
        // thing that tells them apart here.
        const char* list;
    } subjects[] = {{1, "ListPeople"}, {2, "ListPeople"}, {3, "ListFirm"}, {5, "ListFirm"}};
    // Answers the first save in the script below, which is tried while ID_TypeServ is still unset.
    prompt.expect(u("Прежде чем сохранить необходимо заполнить поле \"Вид сервитута\" !"));
    runner.expect("NewBuildingSrv", [&](QDialog* d) {
        for (const auto& s : subjects) {
            setField(srv, "ID_TypeUser", s.subjectKind);
            // Queued from inside the running card script, because the list opens as a second modal
            // dialog during the click. Rejecting it lets the click return, and the loop goes on to
            // the next kind.
            runner.expect(s.list, [](QDialog* list) {
                list->reject();
                return list->result();
            });
            child<QPushButton>(d, "sbListUsers")->click();
        }
        child<QPushButton>(d, "SpeedButton1")->click();
        // A refused save leaves the result at 0 and the card usable: the same dialog is completed
        // and saved by the next lines.
        EXPECT_TRUE(d->result() == 0);
        setField(srv, "ID_TypeServ", 2);
        setField(srv, "Reg_Number", QStringLiteral("С-1"));
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    w->tbRecordNew->trigger();
    // The script never sets ID_Building, so finding the row by it shows that the key came from the
    // building the card was opened on.
    EXPECT_EQ(
        db.count("Select Count(*) From BuildingSrv Where ID_Building = ? And ID_TypeServ = 2", {db.building}),
        1);

    focus(w->DBGridRestriction);
    runner.expect("NewRestriction", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Создание нового ограничения"));
        setField(db.dm4.TbRestriction, "ID_TypeLim", 4);
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    w->tbRecordNew->trigger();
    EXPECT_EQ(db.count("Select Count(*) From Restriction Where ID_Building = ?", {db.building}), 1);
    // No answer is given, so the prompt's default applies; the empty table afterwards shows that
    // it confirms the deletion.
    prompt.expect(u("Вы уверены, что хотите удалить ограничение ?"));
    w->tbRecordDel->trigger();
    EXPECT_EQ(db.count("Select Count(*) From Restriction"), 0);
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_TRUE(runner.unexpected().isEmpty());
    EXPECT_TRUE(prompt.unexpected().isEmpty());
}

// A new six-digit MFO with a name adds its bank once; five characters are
// stored in the pledge without a bank; no bank name is refused.
VLM_BOTH_BACKENDS(GuiBuildingEncumbrances, PledgesAndBanks, DbKind kind) {
    EncumbranceDb db(kind);
    auto w = db.window();
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    Dataset* pledges = db.dm4.TbPledge;
    focus(w->DBGridPledge);
    // Queues the script and opens the card in one call. The script ends before trigger() returns,
    // so what it captures by reference is still alive.
    const auto pledge = [&](const char* mfo, const char* bank, const char* number) {
        runner.expect("NewPledge", [&, mfo, bank, number](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), u("Создание данных о залоге земельного участка"));
            // The MFO goes in before the name: a known MFO fills in the bank's name, and the
            // setText that follows must have the last word, notably when it empties the name for
            // pledge 2.
            typeInto(child<QLineEdit>(d, "ID_Bank"), QString::fromLatin1(mfo));
            child<QLineEdit>(d, "EditBank")->setText(u(bank));
            setField(pledges, "Reg_Number", QString::fromLatin1(number));
            child<QPushButton>(d, "SpeedButton1")->click();
            // Only a refused save gets here with 0. The card is then cancelled, otherwise the
            // modal call would not return.
            if (d->result() == 0)
                child<QPushButton>(d, "SpeedButton2")->click();
            return d->result();
        });
        w->tbRecordNew->trigger();
    };
    pledge("300001", "Ощадбанк", "1");
    prompt.expect(
        u("Прежде чем сохранить необходимо заполнить поля \"МФО банка\" и \"Наименование банка\" !"));
    pledge("300001", "", "2");
    // Of the three calls, pledge 1 adds bank 300001, pledge 2 is refused, and pledge 3 keeps its
    // five-digit code without adding a bank. That leaves one bank and two pledges.
    pledge("30000", "Малий", "3");
    EXPECT_EQ(db.count("Select Count(*) From Bank Where ID_Bank = 300001"), 1);
    EXPECT_EQ(db.count("Select Count(*) From Bank"), 1);
    EXPECT_EQ(db.count("Select Count(*) From Pledge Where ID_Building = ?", {db.building}), 2);
    // The helper returns the first value of the result as a number, so this compares the stored
    // code itself, not a count of rows.
    EXPECT_EQ(db.count("Select ID_Bank From Pledge Where Reg_Number = '3'"), 30000);
    EXPECT_EQ(db.count("Select Count(*) From Pledge Where Reg_Number = '2'"), 0);

    // The second pledge's bank name comes from the directory.
    runner.expect("NewPledge", [&](QDialog* d) {
        // Only the MFO is typed; the name has to appear by itself from the bank that pledge 1
        // added.
        typeInto(child<QLineEdit>(d, "ID_Bank"), QStringLiteral("300001"));
        EXPECT_EQ(child<QLineEdit>(d, "EditBank")->text(), u("Ощадбанк"));
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    w->tbRecordNew->trigger();
    EXPECT_EQ(db.count("Select Count(*) From Bank"), 1);
    EXPECT_EQ(db.count("Select Count(*) From Pledge"), 3);
    // Deletion takes the current row, so the dataset is moved to pledge 3 first; the question must
    // then quote that number, and three pledges become two.
    ASSERT_TRUE(pledges->locate(QStringLiteral("Reg_Number"), QStringLiteral("3")));
    prompt.expect(u("Вы уверены, что хотите удалить залог номер 3 ?"));
    w->tbRecordDel->trigger();
    EXPECT_EQ(db.count("Select Count(*) From Pledge"), 2);
    EXPECT_TRUE(runner.unexpected().isEmpty());
    EXPECT_TRUE(prompt.unexpected().isEmpty());
}
