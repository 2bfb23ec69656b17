// The registration card editor and the cards window: kinds of right and
// holder derived from the title document, the state act and performer taken
// from typed text, the answers of the card, and the window's main road.
#include "data/tests/ModulesFixture.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/regcards/EdRegCard.h"
#include "documents/regcards/FRegCard.h"
#include "documents/regcards/RegCardCard.h"
#include "documents/regcards/RegCardLogic.h"
#include "documents/tests/DocumentsDb.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "register/records/ParcelDocuments.h"
#include "shell/ReportRunner.h"
#include "shell/Settings.h"
#include "shell/ShellLinks.h"
#include "testsupport/PdfText.h"
#include "testsupport/PrintedText.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/RichParcel.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
// Drives the card editor, its lookups and the cards window on each backend, with scripted answers
// in place of the user's. A window test usually inserts its rows, calls DocumentWindows::install,
// makes the window through the ShellLinks factory, triggers an action and reads the result with a
// direct Select. Expected dialogs and messages must be registered before the action that opens
// them, and pending() at 0 then shows that they came. The current card of QbRegCard, the AskLine
// service, the settings and the report callback are shared beyond a single window, so tests set
// them up or put them back.
struct CardsDb : DocumentsDb {
    explicit CardsDb(DbKind kind) : DocumentsDb(kind) {
        // Assigning another atEnd replaces this one, so a test that does so must requery the list
        // itself, as the printing test does.
        atEnd = [] { RegCards::Requery({}, RegCards::InitialOrder()); };
    }
    int insert(const char* table, const QStringList& columns, const QVariantList& values,
               const char* key = "") {
        return build.insert(QString::fromLatin1(table), columns, values, QString::fromLatin1(key));
    }
    Dataset& cards() { return *m.dm1->QbRegCard; }
    QString current() { return cards().fieldByName(QStringLiteral("C_Number")).AsString(); }
};
} // namespace

// One form of ownership for the title document fills it, then the one kind
// of holder; 22 shows the lease and hides the acts, 0 hides both.
VLM_BOTH_BACKENDS(RegCardEditor, KindsFollowTheTitleDocument, DbKind kind) {
    CardsDb db(kind);
    db.insert("TypeRight", {"ID_TypeRight", "Name"}, {2, u("Приватна")});
    db.insert("TypeRight", {"ID_TypeRight", "Name"}, {3, u("Комунальна")});
    db.insert("TypeUser", {"ID_TypeUser", "Name"}, {4, u("Громадянин")}, "ID_TypeUser");
    // Title document 5 allows one pair, right 2 with holder 4. Document 6 allows the rights 2 and
    // 3, both with holder 4, so its right cannot be derived.
    db.insert("TypeAkt", {"ID_TypeLegal", "ID_TypeRight", "ID_TypeUser"}, {5, 2, 4});
    db.insert("TypeAkt", {"ID_TypeLegal", "ID_TypeRight", "ID_TypeUser"}, {6, 2, 4});
    db.insert("TypeAkt", {"ID_TypeLegal", "ID_TypeRight", "ID_TypeUser"}, {6, 3, 4});
    // Read back from the table so that the check below compares with the key actually stored.
    const int typeUser = db.m.value(QStringLiteral("Select ID_TypeUser From TypeUser")).toInt();
    Dataset& cards = db.cards();
    RegCards::Requery({}, RegCards::InitialOrder());
    // The lookups work on a card still being entered; nothing of it has been posted.
    cards.append();
    cards.fieldByName(QStringLiteral("ID_TypeLegal")).setAsInteger(5);
    // Does two things: writes the derived right and holder into the card's fields, and returns the
    // lines and chosen positions for the editor to show.
    RegCardCard::Lookups l = RegCardCard::ShowCardLookups(cards);
    EXPECT_EQ(cards.fieldByName(QStringLiteral("ID_TypeRight")).AsInteger(), 2);
    EXPECT_EQ(cards.fieldByName(QStringLiteral("ID_TypeUser")).AsInteger(), typeUser);
    // A line is the key, a blank and the name; right and user are positions in their lists, not
    // keys.
    EXPECT_EQ(l.rights, QStringList{u("2 Приватна")});
    EXPECT_EQ(l.right, 0);
    EXPECT_EQ(l.user, 0);
    EXPECT_TRUE(l.showActs);
    EXPECT_FALSE(l.showLease);
    // Two forms: nothing chosen for the user.
    cards.fieldByName(QStringLiteral("ID_TypeLegal")).setAsInteger(6);
    // Document 5 left the right 2 here, which document 6 allows too. It is cleared so that the
    // null checked below means that nothing was chosen.
    cards.fieldByName(QStringLiteral("ID_TypeRight")).setValue(QVariant());
    l = RegCardCard::ShowCardLookups(cards);
    EXPECT_EQ(l.rights.size(), 2);
    EXPECT_TRUE(cards.fieldByName(QStringLiteral("ID_TypeRight")).IsNull());
    // The key is taken back out of the line's text, here 3 from the second line.
    EXPECT_EQ(RegCardCard::LineKey(l.rights[1]), 3);
    cards.fieldByName(QStringLiteral("ID_TypeLegal")).setAsInteger(22);
    l = RegCardCard::ShowCardLookups(cards);
    EXPECT_TRUE(l.showLease);
    EXPECT_FALSE(l.showActs);
    cards.fieldByName(QStringLiteral("ID_TypeLegal")).setAsInteger(0);
    l = RegCardCard::ShowCardLookups(cards);
    EXPECT_FALSE(l.showLease);
    EXPECT_FALSE(l.showActs);
    // Drops the appended card, so no half-filled row is posted later by a move of the cursor.
    cards.cancel();
}

// The state act by its typed number (six characters: none, however an act
// is numbered so) and the performer by its full name in any case.
VLM_BOTH_BACKENDS(RegCardEditor, ActAndPerformerFromTypedText, DbKind kind) {
    CardsDb db(kind);
    // Two letters and four digits make six characters, the length for which no act is looked up.
    const int six = db.build.act({.Blank_Num = u("АБ0001")});
    const int act = db.build.act({.Blank_Num = u("АБ000012")});
    // Proves that the act exists, so the null below comes from the length of the text and not from
    // a missing row.
    EXPECT_GT(six, 0);
    EXPECT_TRUE(RegCardCard::ActForText(u("АБ0001")).isNull());
    // Neither the small letters nor the blank matter: the text still finds АБ000012.
    EXPECT_EQ(RegCardCard::ActForText(u("аб 000012")).toInt(), act);
    // This number has the full eight characters but belongs to no act, and its answer reads as 0.
    EXPECT_EQ(RegCardCard::ActForText(u("ВГ000099")).toInt(), 0);
    const int firm = db.build.firm({.Name_Who = u("ТОВ Геодезист"), .ID_TypeFirm = 7});
    // The beginning of a name is not enough; 0 means that no performer was found.
    EXPECT_EQ(RegCardCard::PerformerForText(u("ТОВ")).first, 0);
    const auto found = RegCardCard::PerformerForText(u("тов геодезист"));
    // The pair holds the firm's key and its name as stored, not as typed.
    EXPECT_EQ(found.first, firm);
    EXPECT_EQ(found.second, u("ТОВ Геодезист"));
}

// The editor's answers: a missing number refused; after a save the close
// box keeps "Ok"; typed performer text sets the performer.
VLM_BOTH_BACKENDS(GuiRegCardEditor, SaveAndCloseBox, DbKind kind) {
    CardsDb db(kind);
    const int firm = db.build.firm({.Name_Who = u("ТОВ Геодезист"), .ID_TypeFirm = 7});
    // The firm was inserted past this dataset, which has to be read again before the editor can
    // find it.
    for (Dataset* ds : {db.m.dm1->QbFirm})
        ds->refresh();
    RegCards::Requery({}, RegCards::InitialOrder());
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    // This is only registered here; it runs when exec below opens the dialog of that name, and
    // does the user's part.
    runner.expect("NewRegCard", [&](QDialog* d) {
        auto* card = static_cast<TNewRegCard*>(d);
        EXPECT_EQ(d->windowTitle(), u("Создание новой регистрационной карточки"));
        typeInto(child<QLineEdit>(d, "DBEditKuatu"), QStringLiteral("3510100000:01:001:0001"));
        // Only the cadastral number is typed so far. Saving without a card number must bring this
        // message and leave the dialog open for the rest.
        prompt.expect(RegCardCard::SaveMessage());
        card->SpeedButton1->click();
        EXPECT_EQ(prompt.pending(), 0);
        // A small "кв", a blank and 7 are stored as КВ000007: capitals, no blank and the number
        // filled up to six digits.
        typeInto(child<QLineEdit>(d, "DBEdit1"), u("кв 7"));
        // Sets the text as typing would. "ТОВ" is only part of a firm's name, so the performer
        // stays null.
        card->ComboBoxDoing->setEditText(QStringLiteral("ТОВ"));
        EXPECT_TRUE(db.cards().fieldByName(QStringLiteral("ID_Performer")).IsNull());
        card->ComboBoxDoing->setEditText(u("тов геодезист"));
        // Once the whole name is recognised, the box shows it in its stored spelling.
        EXPECT_EQ(card->ComboBoxDoing->currentText(), u("ТОВ Геодезист"));
        card->SpeedButton1->click();
        // The dialog is left by its close box and not by a button, so the answer "Ok" can only
        // come from the save before.
        d->close();
        return d->result();
    });
    EXPECT_EQ(DocumentWindows::exec(QStringLiteral("NewRegCard"), QStringLiteral("New")),
              QStringLiteral("Ok"));
    EXPECT_EQ(runner.pending(), 0);
    // The test saves a single card, so the Select needs no condition.
    EXPECT_EQ(db.m.value(QStringLiteral("Select ID_Performer From RegCard")).toInt(), firm);
    EXPECT_EQ(db.m.value(QStringLiteral("Select C_Number From RegCard")).toString(), u("КВ000007"));
    EXPECT_EQ(db.current(), u("КВ000007"));
}

// The window's main road: defaults without "pqv.ini", a statistics sort
// pressed twice descends ("UP"), a digit typed finds by barcode, the mark
// on the last card stays there, a batch with no card selected does
// nothing, a card without a link does not print.
VLM_BOTH_BACKENDS(GuiRegCards, WindowMainRoad, DbKind kind) {
    CardsDb db(kind);
    const auto card = [&](const char* number, const char* barcode) {
        return db.build.card({.C_Number = u(number),
                              .IKN = QStringLiteral("3510100000:01:001:0001"),
                              .Barcode = QString::fromLatin1(barcode),
                              .ID_TypeStatus = 0});
    };
    // The card made first gets the higher number, so the order of keys and the order of numbers
    // differ in this test.
    const int first = card("КВ000002", "3510101000000001");
    card("КВ000001", "3510101000000002");
    db.insert("RegCardStat", {"ID_Type", "IKN", "S_Name", "S1"}, {0, QStringLiteral("35101"), u("Район"), 1});
    DocumentWindows::install();
    ASSERT_TRUE(ParcelDocuments::RegCardCard.connected());
    // The factory hands over a plain pointer; the window is owned here and closed with the test.
    std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(RegisterWindowKind::RegCard)());
    auto* cards = static_cast<TRegCard*>(w.get());
    w->show();
    // Card 1 of the defaults is the first card made.
    EXPECT_EQ(db.current(), first == 1 ? u("КВ000002") : u("КВ000001"));
    EXPECT_TRUE(child<QToolButton>(w.get(), "sbSortNumber")->isChecked());

    // Despite its name the button orders by column S1, as the end of the statement below shows.
    auto* s1 = child<QToolButton>(w.get(), "sbSortRegS0");
    s1->click();
    // "DOWN" goes with the ascending order and "UP" with the descending one.
    EXPECT_EQ(s1->property("glyph").toString(), QStringLiteral("DOWN"));
    s1->click();
    EXPECT_EQ(s1->property("glyph").toString(), QStringLiteral("UP"));
    EXPECT_TRUE(db.m.dm1->QbStatistics->sql().endsWith(QStringLiteral("Order by S1 DESC")));

    QString caption;
    // Stands in for the input box: it keeps the caption, replaces the offered text with a whole
    // barcode and answers true, as for an accepted box.
    ShellLinks::services().AskLine = [&](const QString& c, QString& text) {
        caption = c;
        text = QStringLiteral("3510101000000002");
        return true;
    };
    // КВ000002 is last by number, so the search has to move the list to reach КВ000001.
    db.cards().last();
    // A digit typed in the grid opens the quick find. The answer has no colon, so it is searched
    // as a barcode.
    typeInto(cards->DBGridCard, QStringLiteral("3"));
    EXPECT_EQ(caption, u("Найти кад.номер/штрих-код"));
    EXPECT_EQ(db.current(), u("КВ000001"));

    db.cards().last();
    const QString last = db.current();
    // The list is on its last card, so the mark has no next card to move to and must be stored in
    // place.
    cards->N39->trigger();
    EXPECT_EQ(db.current(), last);
    EXPECT_EQ(db.m.value(QStringLiteral("Select Flag From RegCard Where C_Number = ?"), {last}).toString(),
              u("ю"));

    // Without selected rows the command still lets the user choose a state, but has no card to
    // give it to.
    cards->DBGridCard->clearSelection();
    ScriptedModalRunner runner;
    runner.expect("ListTypeStatus", [&](QDialog* l) {
        child<QAction>(l, "tbSelect")->trigger();
        return l->result();
    });
    ASSERT_TRUE(db.m.dm2->TbTypeStatus->isActive());
    // The list's select action needs a row to take, so a state is added where the backend's table
    // has none. The handler above runs only at the command below, after this.
    if (db.m.dm2->TbTypeStatus->isEmpty()) {
        db.insert("TypeStatus", {"ID_TypeStatus", "Name"}, {3, u("Брак")});
        db.m.dm2->TbTypeStatus->refresh();
    }
    // Command 2 opens the list of states, which the pending check confirms.
    cards->setValuesCommand(2);
    EXPECT_EQ(runner.pending(), 0);
    // Both cards were made in state 0, so a single changed card would show here.
    EXPECT_EQ(db.m.value(QStringLiteral("Select Count(*) From RegCard Where ID_TypeStatus <> 0")).toInt(), 0);

    ScriptedPrompt prompt;
    // Neither card is linked to a parcel, so printing ends in this message and no report.
    prompt.expect(RegCards::NoParcelMessage());
    cards->nPrintCard->trigger();
    EXPECT_EQ(prompt.pending(), 0);
}

// The states, statistics and replications grids have their pop-ups: create
// opens the grid's editor, change and delete are enabled while the grid
// has rows, delete asks first.
VLM_BOTH_BACKENDS(GuiRegCards, SideGridsHaveTheirPopups, DbKind kind) {
    CardsDb db(kind);
    // Leaves the statistics with exactly the row inserted next, so the counts checked at the end
    // are 1 and 0.
    db.m.run(QStringLiteral("Delete From RegCardStat"));
    db.insert("RegCardStat", {"ID_Type", "IKN", "S_Name", "S1"}, {0, QStringLiteral("35101"), u("Район"), 1});
    db.m.dm1->QbStatistics->refresh();
    // The replications are emptied so that their menu shows the case without rows, beside the
    // statistics with one.
    db.m.run(QStringLiteral("Delete From RepCard"));
    db.m.dm1->QbReplication->refresh();
    DocumentWindows::install();
    std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(RegisterWindowKind::RegCard)());
    w->show();
    // Invokes the menu's signal by name, as opening it would, so the enabled states are brought up
    // to date without a pop-up on the screen.
    const auto items = [&](const char* menu) {
        auto* m = child<QMenu>(w.get(), menu);
        QMetaObject::invokeMethod(m, "aboutToShow");
        return m->actions();
    };
    const QList<QAction*> stats = items("PopupMenuStatistics");
    // The items stand in the order create, change, delete; asserted because the test takes them by
    // position.
    ASSERT_EQ(stats.size(), 3);
    EXPECT_EQ(stats[0]->text(), u("Создать"));
    EXPECT_TRUE(stats[1]->isEnabled());
    EXPECT_TRUE(stats[2]->isEnabled());
    const QList<QAction*> replications = items("PopupMenuReplication");
    ASSERT_EQ(replications.size(), 3);
    // Creating needs no current row, so it stays enabled on an empty grid while change and delete
    // do not.
    EXPECT_TRUE(replications[0]->isEnabled());
    EXPECT_FALSE(replications[1]->isEnabled());
    EXPECT_FALSE(replications[2]->isEnabled());
    for (const char* menu : {"PopupMenuStatus", "PopupMenuStatFirms"})
        EXPECT_EQ(items(menu).size(), 3) << menu;

    ScriptedModalRunner runner;
    // Rejects at once: only the opening of the editor matters here, and the single row stays for
    // the deletion below.
    runner.expect("NewStatistics", [](QDialog* d) {
        d->reject();
        return d->result();
    });
    stats[0]->trigger();
    EXPECT_EQ(runner.pending(), 0);

    ScriptedPrompt prompt;
    // The question names the row by its S_Name, "Район". Cancel must leave the row; the same
    // question answered with OK removes it.
    prompt.expect(u("Вы уверены, что хотите удалить статиску по району - Район ?"), MbCancel);
    stats[2]->trigger();
    EXPECT_EQ(db.m.value(QStringLiteral("Select Count(*) From RegCardStat")).toInt(), 1);
    prompt.expect(u("Вы уверены, что хотите удалить статиску по району - Район ?"), MbOk);
    stats[2]->trigger();
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(db.m.value(QStringLiteral("Select Count(*) From RegCardStat")).toInt(), 0);
}

// The "КУАТУ" value offered to the marked cards is the office's oblast code,
// the district chosen and five zeros; an empty setting keeps "35".
VLM_BOTH_BACKENDS(GuiRegCards, KuatuValueFollowsTheOblastSetting, DbKind kind) {
    CardsDb db(kind);
    db.build.card({.C_Number = u("КВ000001"),
                   .IKN = QStringLiteral("3510100000:01:001:0001"),
                   .Barcode = QStringLiteral("3510101000000001"),
                   .ID_TypeStatus = 0});
    // Both oblasts get a district 101, so the codes offered below differ only in their first two
    // digits.
    for (const int area : {35, 46}) {
        db.m.run(QStringLiteral("Insert Into Area (ID_Area, Name) Values (?, ?)"), {area, u("Область")});
        db.m.run(QStringLiteral("Insert Into Region (ID_Area, ID_Region, Name) Values (?, ?, ?)"),
                 {area, 101, u("Район")});
    }
    // The areas were inserted past this dataset, so it is read again before the window uses it.
    db.m.dm2->TbArea->refresh();
    DocumentWindows::install();
    std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(RegisterWindowKind::RegCard)());
    auto* cards = static_cast<TRegCard*>(w.get());
    w->show();

    // The code is put together from oblast, district and five zeros: 46, 101 and 00000 give
    // 4610100000. Blanks around the setting are ignored, and an empty one counts as 35.
    const struct {
        const char* setting;
        const char* offered;
    } cases[] = {{"46", "4610100000"}, {" 46 ", "4610100000"}, {"", "3510100000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        // The window already exists when the setting changes, so the code has to be composed anew
        // for each command and not once at the start.
        Settings::SetText(Setting::edOblastCode, QString::fromLatin1(c.setting));
        ScriptedModalRunner runner;
        runner.expect("ListRegion", [&](QDialog* l) {
            child<QAction>(l, "tbSelect")->trigger();
            return l->result();
        });
        QString offered;
        // The text arrives holding the value offered. It is noted, and false answers as a
        // cancelled box, so no card is changed.
        ShellLinks::services().AskLine = [&](const QString&, QString& text) {
            offered = text;
            return false;
        };
        // Command 3 first lets the user choose the district and then offers the code composed from
        // it.
        cards->setValuesCommand(3);
        EXPECT_EQ(runner.pending(), 0);
        EXPECT_EQ(offered, QString::fromLatin1(c.offered));
    }
    // The setting does not belong to the window and would reach later tests, so its default is put
    // back.
    Settings::SetText(Setting::edOblastCode, Settings::Definition(Setting::edOblastCode).Default());
    // The card still has its 35 code, which shows that a cancelled box assigns nothing.
    EXPECT_EQ(db.m.value(QStringLiteral("Select Count(*) From RegCard Where IKN Like '46%'")).toInt(), 0);
}

// The menus "Объекты и субъекты", "Поиск" and "Отбор" hold the very actions
// of the links popup and of the toolbar, with their captions and keys: a
// link is appended and deleted, the find and selection dialogs open; each
// item of "Списки" opens its list for maintenance.
VLM_BOTH_BACKENDS(GuiRegCards, MenusShareTheToolbarAndLinkActions, DbKind kind) {
    CardsDb db(kind);
    const int parcel =
        db.build.parcel({.IKN = QStringLiteral("3510100000:01:001:0001"), .Address = u("вул. Садова, 1")});
    // Gives the parcel a subject, so that the list of objects and subjects has a row to link to
    // the card.
    db.build.holder({.ID_Object = parcel,
                     .NameUser = u("Коваль"),
                     .DateFirst = QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
    const int card =
        db.build.card({.C_Number = u("КВ000001"), .IKN = QStringLiteral("3510100000"), .ID_TypeStatus = 0});
    db.insert("RepCard", {"Rep_Number", "Rep_Name"}, {1, u("Перша")}, "ID_RepCard");
    // Only a dataset that is already open has to be read again to show the new replication.
    if (db.m.dm1->QbReplication->isActive())
        db.m.dm1->QbReplication->refresh();
    DocumentWindows::install();
    std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(RegisterWindowKind::RegCard)());
    auto* cards = static_cast<TRegCard*>(w.get());
    w->show();
    // Finds a top menu by its title. A missing one is reported without ending the test and gives
    // an empty list, so the size is asserted before items are taken by position.
    const auto menu = [&](const char* title) {
        for (QAction* m : cards->MainMenu1->actions())
            if (m->text() == u(title) && m->menu())
                return m->menu()->actions();
        ADD_FAILURE() << title;
        return QList<QAction*>();
    };
    const QList<QAction*> links = menu("Объекты и субъекты");
    // Compares pointers: the menu must hold the same QAction objects as the pop-up, not copies, so
    // that enabling or changing one serves both.
    EXPECT_EQ(links, cards->PopupMenuLinks->actions());
    EXPECT_EQ(menu("Поиск"), (QList<QAction*>{cards->tbFind, cards->tbFindNext}));
    EXPECT_EQ(menu("Отбор"), QList<QAction*>{cards->tbSelect});
    for (QAction* a : {cards->tbFind, cards->tbFindNext, cards->tbSelect})
        EXPECT_TRUE(cards->ToolBar1->actions().contains(a)) << a->objectName().toStdString();
    const struct {
        QAction* item;
        const char *caption, *key;
    } captions[] = {{cards->tbFind, "Найти ...", "Ctrl+F"},
                    {cards->tbFindNext, "Продолжить поиск", "F3"},
                    {cards->tbSelect, "Отбор записей ...", "Ctrl+A"}};
    for (const auto& c : captions) {
        EXPECT_EQ(c.item->text(), u(c.caption));
        EXPECT_EQ(c.item->shortcut(), QKeySequence(QString::fromLatin1(c.key)));
    }
    // The tooltip is a text of its own and does not repeat the caption.
    EXPECT_EQ(cards->tbFind->toolTip(), u("Поиск ..."));

    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    // Counts in the table, so a link that was appended but not posted would not be seen.
    const auto linkCount = [&] {
        return db.m.value(QStringLiteral("Select Count(*) From RegCardLnk Where ID_RegCard = ?"), {card})
            .toInt();
    };
    // Plays the user in the list: goes to the parcel's row and takes it with the toolbar action.
    // Without the move, whichever row was current would be linked.
    runner.expect("ListObjUser", [&](QDialog* d) {
        EXPECT_TRUE(db.m.dm1->QbObjUser->locate(QStringLiteral("ID_Object"), parcel));
        child<QAction>(d, "ToolButton2")->trigger();
        return d->result();
    });
    ASSERT_EQ(links.size(), 3);
    // The first item appends a link to the current card, by way of the list scripted above.
    links[0]->trigger();
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(linkCount(), 1);
    // The link keeps the holder's name itself, copied from the chosen row.
    EXPECT_EQ(db.m.value(QStringLiteral("Select NameUser From RegCardLnk Where ID_Object = ?"), {parcel})
                  .toString(),
              u("Коваль"));
    // Cancel keeps the link; OK deletes it.
    prompt.expect(u("удалить текущую связь"), MbCancel);
    links[2]->trigger();
    EXPECT_EQ(linkCount(), 1);
    prompt.expect(u("удалить текущую связь"), MbOk);
    links[2]->trigger();
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(linkCount(), 0);

    // The first pair is spelled out so that the loop can deduce the type of the whole list.
    for (const auto& [item, dialog] :
         {std::pair{cards->tbFind, "SeekCard"}, {cards->tbSelect, "SelectCards"}}) {
        // Answers as if the dialog had been cancelled, so the check is only that the item opens it
        // and no search or selection is run.
        runner.expect(dialog, [](QDialog*) { return int(QDialog::Rejected); });
        item->trigger();
        EXPECT_EQ(runner.pending(), 0) << dialog;
    }

    // The names below follow the order of the menu's items; whoever adds or moves an item has to
    // change both.
    const QList<QAction*> lists = menu("Списки");
    const char* const names[] = {"ListArea",     "ListRegion",      "ListPlace",      "ListPeople",
                                 "ListFirm",     "ListReplication", "ListTypeStatus", "ListTypeDoc",
                                 "ListTypeUses", "ListTypeLegal"};
    // Asserted because the loop takes names[i] for each item of the menu.
    ASSERT_EQ(lists.size(), int(std::size(names)));
    // Relaxed only here, so the link, find and selection checks above ran with strict scripts.
    runner.allowUnexpected();
    prompt.allowUnexpected();
    for (int i = 0; i < lists.size(); ++i) {
        SCOPED_TRACE(names[i]);
        QString hint;
        runner.expect(names[i], [&](QDialog* d) {
            // The lists come from two window classes, each with its own Hint. A cast to the wrong
            // class gives null, and a dialog of neither class leaves the hint empty.
            if (auto* l = qobject_cast<TDirectoryList*>(d))
                hint = l->Hint();
            else if (auto* r = qobject_cast<TListWindow*>(d))
                hint = r->Hint();
            return int(QDialog::Rejected);
        });
        lists[i]->trigger();
        EXPECT_EQ(runner.pending(), 0);
        // Some lists clear their answer when shown; the others keep the mode.
        if (!hint.isEmpty()) {
            EXPECT_EQ(hint, QStringLiteral("Edit"));
        }
    }
}

// The cards window prints the card chosen in its list, with the parcel, its
// holders in force and the card's number, whichever card of the parcel is
// the newest.
VLM_BOTH_BACKENDS(GuiRegCards, PrintsTheChosenCardOfTheRichParcel, DbKind kind) {
    // Comes first because pdftotext, used by the report callback below, is set up here.
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    CardsDb db(kind);
    const RichParcel rich = RichParcel::Seed(db.m.conn());
    // The dialect makes the date, so the same card can be inserted on either backend.
    const QVariant day = db.m.conn().dialect().dateValue(QDate(2021, 3, 15));
    // Both cards belong to one parcel: this one to a co-owner and an act, the next to the firm.
    // The firm's card is the newer, so printing this one shows that the newest is not simply
    // taken.
    const int owners = db.build.card({.C_Number = QStringLiteral("РК-0001"),
                                      .Reg_Date = day,
                                      .ID_Gosakt = rich.Act,
                                      .ID_TypeLegal = 1,
                                      .ID_TypeUser = 1,
                                      .ID_User = rich.Holder1,
                                      .ID_Object = rich.Parcel});
    const int firm = db.build.card({.C_Number = QStringLiteral("РК-0002"),
                                    .Reg_Date = day,
                                    .ID_TypeLegal = 1,
                                    .ID_TypeUser = 3,
                                    .ID_User = rich.FirmHolder,
                                    .ID_Object = rich.Parcel});
    // The register's parcels, as a session that starts on them sees them.
    db.dm().QbObject->close();
    db.dm().QbObject->open();
    RegCards::Requery({}, RegCards::InitialOrder());
    QTemporaryDir out;
    PrintedReport printed;
    // Takes the place of showing the report: the finished report goes to a PDF in the temporary
    // folder and its text is read back for the checks.
    ReportRunner().SetShowReport([&](ReportEngine& engine) {
        printed = printedReport(engine, pdftotext, out.filePath(QStringLiteral("card.pdf")));
    });
    // Replaces the reset set by CardsDb, so the Requery is repeated. The callback refers to
    // variables of this test and has to be removed before anything else prints.
    db.atEnd = [] {
        ReportRunner().SetShowReport(nullptr);
        RegCards::Requery({}, RegCards::InitialOrder());
    };
    DocumentWindows::install();
    std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(RegisterWindowKind::RegCard)());
    auto* cards = static_cast<TRegCard*>(w.get());
    w->show();
    ScriptedPrompt prompt;
    for (const auto& [card, number, other] :
         {std::tuple{owners, QStringLiteral("РК-0001"), QStringLiteral("РК-0002")},
          std::tuple{firm, QStringLiteral("РК-0002"), QStringLiteral("РК-0001")}}) {
        SCOPED_TRACE(number.toStdString());
        ASSERT_TRUE(db.cards().locate(QStringLiteral("ID_RegCard"), card));
        // Emptied before each print, so a print that never happens cannot pass with the text of
        // the card before.
        printed = {};
        cards->nPrintCard->trigger();
        EXPECT_EQ(printed.File, u("Регистрационная карточка.frf"));
        // The same parcel and the same three holders are expected for both cards; only the number
        // depends on the card chosen.
        for (const QString& s : {number, RichParcel::Ikn, RichParcel::Address, RichParcel::Owner1,
                                 RichParcel::Owner2, RichParcel::Firm})
            EXPECT_TRUE(printed.Text.contains(s))
                << s.toStdString() << " not in: " << printed.Text.toStdString();
        // The parcel's other card must not appear, so its number would show that the wrong one was
        // printed.
        EXPECT_FALSE(printed.Text.contains(other)) << printed.Text.toStdString();
        // The co-owners' decision; the firm holds its right by none.
        EXPECT_TRUE(
            printed.Text.contains(u("Рішення: рішення Вербівської сільської ради № 77 від 01.12.2020")))
            << printed.Text.toStdString();
        // A holder without a decision must have no decision line at all, not one with an empty
        // number and date.
        EXPECT_FALSE(printed.Text.contains(u("Рішення: № від"))) << printed.Text.toStdString();
        // The parcel's, the servitude's and the restriction's areas at the
        // parcel's precision.
        for (const QString& s : {u("Площа: 1100,00 кв.м"), u("Сервітут з 01.01.2021, площа 75,00 кв.м"),
                                 u("Обмеження з 01.01.2021, площа 120,00 кв.м")})
            EXPECT_TRUE(printed.Text.contains(s))
                << s.toStdString() << " not in: " << printed.Text.toStdString();
        EXPECT_TRUE(PrintsClean(printed.Text));
    }
    EXPECT_EQ(prompt.pending(), 0);
}

// Without its templates the card's print item is disabled and says which
// are missing, as the register's registration-card items do; copied in,
// they enable it when "Печать" opens.
VLM_BOTH_BACKENDS(GuiRegCards, PrintItemNamesItsMissingTemplates, DbKind kind) {
    CardsDb db(kind);
    // An empty folder stands in for the resources, so neither template can be found.
    QTemporaryDir shipped;
    const QByteArray resources = qgetenv("VLM_RESOURCES");
    // Set before the window is made, because the print item is already checked below without its
    // menu having been opened.
    qputenv("VLM_RESOURCES", shipped.path().toUtf8());
    // Puts the variable back however the test ends, also when an ASSERT returns early. An empty
    // saved value is taken as unset, so the variable is removed.
    struct Restore {
        QByteArray value;
        ~Restore() {
            if (value.isEmpty())
                qunsetenv("VLM_RESOURCES");
            else
                qputenv("VLM_RESOURCES", value);
        }
    } restore{resources};
    DocumentWindows::install();
    std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(RegisterWindowKind::RegCard)());
    auto* cards = static_cast<TRegCard*>(w.get());
    const QStringList files = {u("Регистрационная карточка.frf"),
                               u("Регистрационная карточка для аренды.frf")};
    EXPECT_FALSE(cards->nPrintCard->isEnabled());
    // Both templates are missing, so both names appear, separated by a comma and a blank.
    EXPECT_EQ(cards->nPrintCard->statusTip(), u("Не найден файл шаблона - ") + files.join(u(", ")));
    EXPECT_EQ(cards->nPrintCard->toolTip(), files.join(u(", ")));

    QDir().mkpath(shipped.filePath(QStringLiteral("Reports")));
    // Empty files will do: the item asks whether the templates exist and does not read them here.
    // Each file is closed at the end of its round.
    for (const QString& file : files) {
        QFile f(shipped.filePath(u("Reports/") + file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The menu is found by its title, and a missing one stays null, which the assertion catches
    // before it is used.
    QMenu* print = nullptr;
    for (QAction* a : cards->MainMenu1->actions())
        if (a->text() == u("Печать"))
            print = a->menu();
    ASSERT_NE(print, nullptr);
    // Sends the signal that opening the menu would send. The item does not notice new files by
    // itself; this is the moment it looks again.
    emit print->aboutToShow();
    EXPECT_TRUE(cards->nPrintCard->isEnabled());
    // The message about missing files has to go along with the disabled state, or the status bar
    // would still name them.
    EXPECT_TRUE(cards->nPrintCard->statusTip().isEmpty());
}
