// The directory windows offscreen: lists, cards, the one-line prompt and
// the typed-key find, driven through the scripted modal runner.
#include "data/tests/ModulesFixture.h"
#include "directories/FDirectory.h"
#include "platform/dataset/Dataset.h"
#include "shell/ShellLinks.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {
// Plays the user in the directory windows and checks what reaches the screen, the datasets and the
// database. Tests fill tables by SQL, refresh or reopen the datasets so that they see the new
// rows, queue a script per expected window and then open a list or card by name and mode. The
// scripts run inside that opening call, work the window's own widgets and hand back the dialog's
// result. A window that opens another does so within a click, so the inner window's script and any
// prompt answer must be queued before that click. Windows outlive their closing and are dropped at
// the end of the test.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Drops the windows when the test's scope ends, also when a failed ASSERT leaves it early. Where a
// test has modules, this is declared after them, so the windows are destroyed before the datasets
// they show.
struct Windows {
    ~Windows() { DirectoryWindows::reset(); }
};

// Keys typed into an edit, Cyrillic included.
void typeInto(QWidget* w, const QString& text) {
    // Text goes in at the cursor and nothing is cleared first, so a caller replacing old text has
    // to select or clear it. sendEvent delivers at once, which lets the events live on the stack
    // and lets a caller check the effect after each character.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}

// Uses EXPECT because a gtest ASSERT can't stand in a function that returns a value; the failure
// message carries the object name looked for.
template <class T> T* child(QDialog* d, const char* name) {
    T* w = d->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}
} // namespace

// An empty list of show kind B opens its card before the list; the card
// refuses a blank name, then saves what was typed; the list picks it.
TEST(GuiDirectoryWindows, EmptyListOpensTheCardFirst) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    m.run("Delete From TypeDoc");
    m.dm2->TbTypeDoc->refresh();
    // Queued ahead of the list's script because the empty table makes the card open first. One
    // script covers both saves: the refused one leaves the card open, so typing simply goes on in
    // it.
    runner.expect("NewTypeDoc", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Создание документа подтверждающего личность"));
        prompt.expect(u("заполнить поле \"Наименование\""));
        child<QPushButton>(d, "btnSave")->click();
        typeInto(child<QLineEdit>(d, "ID_TypeDoc"), QStringLiteral("1"));
        typeInto(child<QLineEdit>(d, "Name"), u("Паспорт"));
        child<QPushButton>(d, "btnSave")->click();
        return d->result();
    });
    runner.expect("ListTypeDoc", [&](QDialog* d) {
        auto* grid = child<QTableView>(d, "DBGrid1");
        // The row saved by the card is already in the grid, with no refresh by the test in
        // between. Header sections count from 0, so section 2 is the third column.
        EXPECT_EQ(grid->model()->rowCount(), 1);
        EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), u("Наименование"));
        child<QAction>(d, "tbSelect")->trigger();
        return d->result();
    });
    EXPECT_EQ(DirectoryWindows::exec("ListTypeDoc", "Select"), QStringLiteral("Ok"));
    EXPECT_EQ(m.value("Select Name From TypeDoc").toString(), u("Паспорт"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// The employee list clears its mode: a pick answers "Ok", the next use
// closed by its title bar answers "". A card with a change closed by its
// title bar asks; Нет drops the change and answers "Cancel".
TEST(GuiDirectoryWindows, TitleBarCloses) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    m.run("Insert Into Firm (Name_Who) Values ('Рада')");
    m.dm1->QbFirm->refresh();
    // The firm's number is assigned on insert, so it is read back from the dataset before the
    // employee row can refer to it. The employee row takes the only person inserted to be number
    // 1.
    const int firm = m.dm1->QbFirm->fieldByName("ID_Firm").AsInteger();
    m.run("Insert Into People (Family) Values ('Іваненко')");
    m.run("Insert Into Working (ID_Firm, ID_People, ID_TypeWorking) Values (?, 1, 1)", {firm});
    m.dm1->TbWorking->refresh();
    runner.expect("ListWorking", [](QDialog* d) {
        child<QAction>(d, "tbSelect")->trigger();
        return d->result();
    });
    EXPECT_EQ(DirectoryWindows::exec("ListWorking", "Select"), QStringLiteral("Ok"));
    // Second use of the same list, opened without a mode. An "Ok" left over from the pick above
    // would show up in this answer.
    runner.expect("ListWorking", [](QDialog* d) {
        d->reject();
        return d->result();
    });
    EXPECT_EQ(DirectoryWindows::exec("ListWorking", QString()), QString());

    runner.expect("ListCountry", [](QDialog* d) {
        child<QAction>(d, "tbNew")->trigger();
        d->reject();
        return d->result();
    });
    // The card opens inside the list's tbNew trigger, so this script must be in place before exec
    // below, though it comes after the list's. Typing the name is the change that makes the title
    // bar ask.
    runner.expect("NewCountry", [&prompt](QDialog* d) {
        typeInto(child<QLineEdit>(d, "Name"), u("Україна"));
        prompt.expect("Сохранить изменения?", MbNo);
        d->reject();
        return d->result();
    });
    // Opened with "Select" yet answering "": a list of this show kind gives up its mode when it is
    // shown, and closing it adds no answer of its own.
    EXPECT_EQ(DirectoryWindows::exec("ListCountry", "Select"), QString());
    // The closed card can still be found by name, which is how its answer is read after exec has
    // returned the list's.
    EXPECT_EQ(static_cast<TDirectoryCard*>(DirectoryWindows::existing("NewCountry"))->Hint(),
              QStringLiteral("Cancel"));
    // Dropping the change has to undo the started insert as well: no row in the table and the
    // dataset back in Browse.
    EXPECT_EQ(m.value("Select Count(*) From Country").toInt(), 0);
    EXPECT_EQ(m.dm2->TbCountry->state(), Dataset::State::Browse);
}

// The prompt answers on Enter, Esc cancels; a barcode caption answers by
// itself at the sixteenth character, other captions wait for Enter.
TEST(GuiDirectoryWindows, OneLinePrompt) {
    Windows w;
    ScriptedModalRunner runner;
    // Puts the prompt behind the shell's AskLine service, which this test calls in place of exec.
    DirectoryWindows::install();
    // Builds a script that types the keys one at a time. The inner lambda holds its own copy of
    // the keys, since it runs later, when AskLine opens the prompt.
    const auto type = [](const QString& keys) {
        return [keys](QDialog* d) {
            auto* edit = child<QLineEdit>(d, "Edit");
            // The cursor starts behind the first character when there is one: position 0 for an
            // empty text, 1 for the text "1" used below.
            EXPECT_EQ(edit->cursorPosition(), qMin(1, int(edit->text().size())));
            for (const QChar c : keys) {
                // Typing ends once the prompt has answered, so the remaining keys don't go into a
                // window that is already done. Of the twenty keys of the barcode case, sixteen are
                // typed.
                if (static_cast<TNewForAll*>(d)->Hint == QLatin1String("Ok"))
                    break;
                typeInto(edit, QString(c));
            }
            return d->result();
        };
    };
    QString text;
    runner.expect("NewForAll", type("12345678901234567890"));
    EXPECT_TRUE(ShellLinks::services().AskLine(u("Найти штрих-код"), text));
    EXPECT_EQ(text, QStringLiteral("1234567890123456"));

    // The text passed in is what the prompt opens with. With the sixteen keys typed behind the "1"
    // it reaches seventeen characters, past the barcode length, and still no answer comes.
    text = QStringLiteral("1");
    runner.expect("NewForAll", type("2345678901234567"));
    EXPECT_FALSE(ShellLinks::services().AskLine(u("Номер"), text)); // no Enter: no answer
    runner.expect("NewForAll", [](QDialog* d) {
        QTest::keyClicks(child<QLineEdit>(d, "Edit"), QStringLiteral("42"));
        QTest::keyClick(child<QLineEdit>(d, "Edit"), Qt::Key_Return);
        return d->result();
    });
    // Emptied first because AskLine shows the text it is given; a leftover would end up in front
    // of the "42".
    text.clear();
    EXPECT_TRUE(ShellLinks::services().AskLine(u("Номер"), text));
    EXPECT_EQ(text, QStringLiteral("42"));
    runner.expect("NewForAll", [](QDialog* d) {
        QTest::keyClick(child<QLineEdit>(d, "Edit"), Qt::Key_Escape);
        EXPECT_EQ(static_cast<TNewForAll*>(d)->Hint, QStringLiteral("Cancel"));
        return d->result();
    });
    EXPECT_FALSE(ShellLinks::services().AskLine(u("Номер"), text));
}

// Typing in the person list: a Cyrillic letter opens the prompt holding it,
// a Latin letter does nothing; a digit answered "3 123" looks the tax code
// up by its digits and names the answer as typed when it is missing.
TEST(GuiDirectoryWindows, TypedKeyFindInThePersonList) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    // Андрієнко gets the code 3123400000 and Бойко the code 1, so digits beginning 3123 fit just
    // one person and digits beginning 3124 fit nobody.
    for (const char* f : {"Андрієнко", "Бойко"})
        m.run("Insert Into People (Family, Taxcode) Values (?, ?)",
              {u(f), u(f)[0] == u("А")[0] ? "3123400000" : "1"});
    m.dm1->QbPeople->refresh();
    // Starts on Бойко, the last by name, so that a find of Андрієнко has to move the record to
    // pass.
    m.dm1->QbPeople->last();
    runner.expect("ListPeople", [&](QDialog* d) {
        auto* grid = child<QTableView>(d, "DBGrid1");
        // Nested windows are scripted one by one, each just before the key that opens it, because
        // the prompts share a name and differ in what is done in them.
        runner.expect("NewForAll", [](QDialog* p) {
            EXPECT_EQ(p->windowTitle(), u("Найти физическое лицо"));
            auto* edit = child<QLineEdit>(p, "Edit");
            EXPECT_EQ(edit->text(), u("А"));
            EXPECT_EQ(edit->cursorPosition(), 1);
            QTest::keyClick(edit, Qt::Key_Return);
            return p->result();
        });
        QKeyEvent cyr(QEvent::KeyPress, 0, Qt::NoModifier, u("А"));
        QCoreApplication::sendEvent(grid, &cyr);
        EXPECT_EQ(m.dm1->QbPeople->fieldByName("Family").AsString(), u("Андрієнко"));
        // No prompt script is waiting at this point, so a window opened by the Latin letter would
        // have nothing to answer it; the count of three at the end confirms that none was shown.
        QKeyEvent latin(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(grid, &latin);
        runner.expect("NewForAll", [](QDialog* p) {
            auto* edit = child<QLineEdit>(p, "Edit");
            // Replaces the digit that opened the prompt. The space is dropped for the look-up: "3
            // 123" becomes 3123, which begins 3123400000.
            edit->setText(QStringLiteral("3 123"));
            QTest::keyClick(edit, Qt::Key_Return);
            return p->result();
        });
        // Back to Бойко, otherwise the record would still stand on Андрієнко from the letter find
        // and the check below would prove nothing.
        m.dm1->QbPeople->last();
        QKeyEvent digit(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
        QCoreApplication::sendEvent(grid, &digit);
        EXPECT_EQ(m.dm1->QbPeople->fieldByName("Family").AsString(), u("Андрієнко"));
        runner.expect("NewForAll", [](QDialog* p) {
            auto* edit = child<QLineEdit>(p, "Edit");
            edit->setText(QStringLiteral("3 124"));
            QTest::keyClick(edit, Qt::Key_Return);
            return p->result();
        });
        // The message keeps the space as typed, although the look-up goes by the digits alone. The
        // same key event can be sent again, since sendEvent doesn't take it over.
        prompt.expect(u("Индивидуальный код 3 124 не найден в базе !"));
        QCoreApplication::sendEvent(grid, &digit);
        d->reject();
        return d->result();
    });
    DirectoryWindows::exec("ListPeople", "Select");
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    // One prompt for the Cyrillic letter and one for each of the two digit presses.
    EXPECT_EQ(runner.shown().count(QStringLiteral("NewForAll")), 3);
}

// The search window: find shows the first match, find next the others in
// turn; the list's continue command goes on without the window.
TEST(GuiDirectoryWindows, SearchWindowSteps) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    Windows w;
    ScriptedModalRunner runner;
    // Two of the three names hold the searched text, and they are inserted in the reverse of their
    // order in the list, so the checks follow the list's order and not that of insertion.
    for (const char* f : {"Коваль Петро", "Бойко", "Коваленко"})
        m.run("Insert Into People (Family) Values (?)", {u(f)});
    m.dm1->QbPeople->refresh();
    const auto family = [&] { return m.dm1->QbPeople->fieldByName("Family").AsString(); };
    runner.expect("ListPeople", [&](QDialog* d) {
        runner.expect("SeekPeople", [&](QDialog* s) {
            // Lower case on purpose: it has to match names that begin with a capital letter.
            child<QLineEdit>(s, "Edit1")->setText(u("ковал"));
            auto* next = child<QPushButton>(s, "btnNext");
            // There is nothing to continue until a find has been made; the click on btnFind is
            // what enables the button.
            EXPECT_FALSE(next->isEnabled());
            child<QPushButton>(s, "btnFind")->click();
            EXPECT_TRUE(next->isEnabled());
            // "Коваленко" comes before "Коваль Петро" because the sixth letter е sorts before ь.
            EXPECT_EQ(family(), u("Коваленко"));
            next->click();
            EXPECT_EQ(family(), u("Коваль Петро"));
            child<QPushButton>(s, "btnClose")->click();
            return s->result();
        });
        child<QAction>(d, "tbFind")->trigger();
        // Continues with the text of the closed search window. The record stands on "Коваль
        // Петро", the last match, so the search comes round to "Коваленко", passing over Бойко.
        child<QAction>(d, "tbFindNext")->trigger();
        EXPECT_EQ(family(), u("Коваленко"));
        d->reject();
        return d->result();
    });
    DirectoryWindows::exec("ListPeople", "Select");
    EXPECT_EQ(runner.pending(), 0);
}

// The person card's own commands: a nine-character code refuses the street
// pick, the address is composed of the parts present, the birth date comes
// from the tax code; the saved person is re-read for look-ups.
TEST(GuiDirectoryWindows, PersonCardCommands) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    // The short form of the street kind is needed for the text shown beside the code: "вул." and
    // "Шевченка" make "вул. Шевченка".
    m.run("Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (1, 'вулиця', 'вул.')");
    m.run("Insert Into Street (ID_Kuatu, ID_TypeStreet, NameStreet) Values ('3200180101', 1, 'Шевченка')");
    m.dm2->TbTypeStreet->refresh();
    m.dm2->TbStreet->refresh();
    const int street = m.value("Select ID_Street From Street").toInt();
    // With no people in the table the list opens this card first, so the card's script precedes
    // the list's.
    runner.expect("NewPeople", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Создание нового физического лица"));
        // A street code typed into its box shows the street's text.
        d->show();
        // The window is shown and made active so that the code box can really take the focus
        // before the street's number is typed into it.
        QApplication::setActiveWindow(d);
        auto* code = child<QLineEdit>(d, "ID_Street");
        code->setFocus();
        typeInto(code, QString::number(street));
        EXPECT_EQ(child<QLineEdit>(d, "StreetText")->text(), u("вул. Шевченка"));
        // The street has to be gone again before the address is composed, or it would become one
        // of its parts.
        code->clear();
        typeInto(child<QLineEdit>(d, "Family"), u("Іваненко Іван"));
        // Nine characters, one short of a full ten-character code. The refusal is queued before
        // the click, and no street list opens, so none is scripted.
        typeInto(child<QLineEdit>(d, "ID_Kuatu"), QStringLiteral("320018010"));
        prompt.expect(u("Перед выбором улицы (проезда)"));
        child<QPushButton>(d, "btnStreet")->click();
        typeInto(child<QLineEdit>(d, "Num_House"), QStringLiteral("5"));
        child<QPushButton>(d, "btnAddress")->click();
        // The house number is the only part left after the cleared street and the refused pick,
        // and it stands alone, without separators.
        EXPECT_EQ(child<QLineEdit>(d, "Address")->text(), QStringLiteral("5"));
        // The first five digits of a tax code count days, with 1 January 1900 as day 1. Here 12345
        // is 12053 days to the end of 1932 plus 292, which is 19 October 1933, the date checked
        // below.
        typeInto(child<QLineEdit>(d, "Taxcode"), QStringLiteral("1234567890"));
        child<QPushButton>(d, "btnBirth")->click();
        child<QPushButton>(d, "btnSave")->click();
        return d->result();
    });
    runner.expect("ListPeople", [](QDialog* d) {
        d->reject();
        return d->result();
    });
    // The list was only rejected, so its mode comes back unchanged; that the person was saved
    // shows in the card's own answer.
    EXPECT_EQ(DirectoryWindows::exec("ListPeople", "Select"), QStringLiteral("Select"));
    EXPECT_EQ(static_cast<TDirectoryCard*>(DirectoryWindows::existing("NewPeople"))->Hint(),
              QStringLiteral("Ok"));
    QSqlQuery q = m.run("Select Family, Address, DateBirthes, ID_Kuatu From People");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), u("Іваненко Іван"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("5"));
    EXPECT_EQ(SqlDialect::dateFromDb(q.value(2)).date(), QDate(1933, 10, 19));
    // The look-up dataset is separate from the list's and wasn't refreshed by the test, so the
    // single row in it comes from the re-read after the save.
    EXPECT_EQ(m.dm1->QsPeople->recordCount(), 1);
    EXPECT_EQ(prompt.pending(), 0);
}

// The connection module's code picker walks the territorial lists: "Ok"
// at the oblast and the raion with depth 2 gives oblast, raion and "00000";
// a cadastral number keeps its last twelve characters.
TEST(GuiDirectoryWindows, CodePickerWalksTheLists) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    Windows w;
    ScriptedModalRunner runner;
    // The data module opens these lists itself from PickKoatuu; installing the windows first gives
    // it something to open.
    DirectoryWindows::install();
    m.run("Insert Into Area (ID_Area, Name) Values (32, 'Київська')");
    m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (32, 1, 'Баришівський район')");
    // The council gives the raion a level beneath it. Without one the raion would count as the end
    // of the walk and answer "Selected" where this case needs "Ok".
    m.run("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name) Values (1, 32, 1, 80100, "
          "'Лукаші')");
    TDM2& dm = *m.dm2;
    for (Dataset* ds : {dm.TbArea, dm.TbRegion, dm.TbAdvice, dm.TbPlace})
        ds->close();
    for (Dataset* ds : {dm.TbArea, dm.TbRegion, dm.TbAdvice, dm.TbPlace})
        ds->open();
    // Queues one pick of the current record in the named list. A script serves one opening, so
    // both walks below queue their two lists again.
    const auto select = [&](const char* list) {
        runner.expect(list, [](QDialog* d) {
            EXPECT_EQ(static_cast<TDirectoryList*>(d)->Hint(), QStringLiteral("Select"));
            child<QAction>(d, "tbSelect")->trigger();
            return d->result();
        });
    };
    select("ListArea");
    select("ListRegion");
    // Two digits of oblast, three of raion and five zeros: "32", "001" and "00000".
    EXPECT_EQ(dm.PickKoatuu(QString(), 2), QStringLiteral("3200100000"));
    select("ListArea");
    select("ListRegion");
    // Ten characters of territory are replaced and the twelve after them, ":01:002:0003", stay.
    // The old oblast 05 isn't in the table, and the result takes nothing from it.
    EXPECT_EQ(dm.PickKoatuu(QStringLiteral("0500000000:01:002:0003"), 2),
              QStringLiteral("3200100000:01:002:0003"));
    // The stop-here command ends the walk at the oblast.
    runner.expect("ListArea", [](QDialog* d) {
        child<QAction>(d, "tbStopHere")->trigger();
        return d->result();
    });
    // Only the oblast list is scripted: stopping there fills the eight places after "32" with
    // zeros, and no raion list follows.
    EXPECT_EQ(dm.PickKoatuu(QString(), 0), QStringLiteral("3200000000"));
    EXPECT_EQ(runner.pending(), 0);
}

// A new kind of land use gets its purposes: the first add writes the kind
// (a name is required) and turns the card to "Edit"; delete asks first.
TEST(GuiDirectoryWindows, LandUsePurposes) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    m.run(
        "Insert Into TypeUses (ID_TypeUses, Groupe, Number, Name) Values (501, '1', '01.01', 'Виробництво')");
    m.dm2->TbTypeUses->refresh();
    m.dm2->TsTypeUses->refresh();
    // Opens first because there is no kind of use yet. The whole sequence of refused add, real
    // add, refused delete and save takes place in this one card.
    runner.expect("NewUses", [&](QDialog* d) {
        auto* card = static_cast<TDirectoryCard*>(d);
        auto* del = child<QPushButton>(d, "btnDelUses");
        EXPECT_FALSE(del->isEnabled());
        prompt.expect(u("Прежде чем добавить вид использования"));
        child<QPushButton>(d, "btnAddUses")->click();
        typeInto(child<QLineEdit>(d, "Name"), u("Сільське господарство"));
        // This click writes the new kind and then opens the purpose list, whose script picks
        // number 501. The kind has to be written first, since the link row needs its number.
        child<QPushButton>(d, "btnAddUses")->click();
        EXPECT_EQ(card->Hint(), QStringLiteral("Edit"));
        EXPECT_TRUE(del->isEnabled());
        EXPECT_EQ(child<QTableView>(d, "DBGridUses")->model()->rowCount(), 1);
        // The question names the purpose by number and name, so it shows which row the button
        // would take. Cancel must leave the grid's row in place.
        prompt.expect(u("01.01 Виробництво ?"), MbCancel);
        del->click();
        EXPECT_EQ(child<QTableView>(d, "DBGridUses")->model()->rowCount(), 1);
        child<QPushButton>(d, "btnSave")->click();
        return d->result();
    });
    // The purpose list opens from the card, the card from the empty list.
    runner.expect("ListTypeUses", [](QDialog* l) {
        child<QAction>(l, "tbSelect")->trigger();
        return l->result();
    });
    runner.expect("ListUses", [](QDialog* d) {
        d->reject();
        return d->result();
    });
    DirectoryWindows::exec("ListUses", "Edit");
    // The link must join purpose 501 to the kind just created, whose number was assigned on
    // insert; it is the largest in Uses.
    EXPECT_EQ(m.value("Select Count(*) From UsesLnk Where ID_TypeUses = 501 And ID_Uses = (Select "
                      "Max(ID_Uses) From Uses)")
                  .toInt(),
              1);
    EXPECT_EQ(m.value("Select Name From Uses").toString(), u("Сільське господарство"));
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(runner.pending(), 0);
}

// Sorting and reloading keep the current record; the header of a lower
// level moves the level above, whatever that list answers.
TEST(GuiDirectoryWindows, SortReloadAndHeaders) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    Windows w;
    ScriptedModalRunner runner;
    for (const char* n : {"Яблунева", "Абрикосова", "Грушева"})
        m.run("Insert Into Street (ID_Kuatu, ID_TypeStreet, NameStreet) Values ('3200180101', 1, ?)", {u(n)});
    for (const char* f : {"Бойко", "Андрієнко"})
        m.run("Insert Into People (Family) Values (?)", {u(f)});
    m.run("Insert Into Area (ID_Area, Name) Values (32, 'Київська')");
    m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (32, 1, 'Баришівський район')");
    // Gives each council two numbers: its key, 1 or 2, and its own code, 100 or 200. Settlements
    // refer to the key, so the 2 in the next insert means "Рада 2".
    for (int i : {1, 2})
        m.run("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name) Values (?, 32, 1, ?, ?)",
              {i, i * 100, u("Рада ") + QString::number(i)});
    m.run("Insert Into Place (ID_Code, ID_Area, ID_Region, ID_Advice, ID_Place, Name) Values (1, 32, 1, 2, "
          "201, 'Село')");
    TDM2& dm = *m.dm2;
    // All levels are closed before any is reopened, and they reopen from the oblast downwards, so
    // a lower level is read with those above it already open.
    for (Dataset* ds : {dm.TbArea, dm.TbRegion, dm.TbAdvice, dm.TbPlace, dm.TbStreet})
        ds->close();
    for (Dataset* ds : {dm.TbArea, dm.TbRegion, dm.TbAdvice, dm.TbPlace, dm.TbStreet})
        ds->open();
    m.dm1->QbPeople->refresh();

    runner.expect("ListStreet", [&](QDialog* d) {
        // "Грушева" is the middle one of the three names in alphabetical order, so a sort that
        // jumped to the first or last row would be noticed.
        dm.TbStreet->locate("NameStreet", u("Грушева"));
        for (const char* sort : {"Sort1", "Sort2"}) {
            child<QPushButton>(d, sort)->click();
            EXPECT_EQ(dm.TbStreet->fieldByName("NameStreet").AsString(), u("Грушева")) << sort;
        }
        EXPECT_FALSE(child<QPushButton>(d, "btnArea")->isEnabled());
        d->reject();
        return d->result();
    });
    DirectoryWindows::exec("ListStreet", "Select");

    m.dm1->QbPeople->locate("Family", u("Андрієнко"));
    runner.expect("ListPeople", [&](QDialog* d) {
        child<QAction>(d, "tbReload")->trigger();
        EXPECT_EQ(m.dm1->QbPeople->fieldByName("Family").AsString(), u("Андрієнко"));
        d->reject();
        return d->result();
    });
    DirectoryWindows::exec("ListPeople", "Edit");

    // The council list, closed with "Cancel" after moving, still moves the settlements.
    m.run("Insert Into Place (ID_Code, ID_Area, ID_Region, ID_Advice, ID_Place, Name) Values (2, 32, 1, 1, "
          "101, 'Хутір')");
    // The second settlement gives both councils one each: Хутір under council 100 and Село under
    // council 200. A header that moves the level above therefore shows as a different settlement.
    dm.TbPlace->refresh();
    dm.TbAdvice->locate("ID_Advice", 100);
    const auto place = [&] { return dm.TbPlace->fieldByName("Name").AsString(); };
    runner.expect("ListPlace", [&](QDialog* d) {
        EXPECT_EQ(child<QLabel>(d, "lbAdvice")->text(), u("Рада 1"));
        EXPECT_EQ(place(), u("Хутір"));
        // The council list opens and closes inside this click, so the label and the settlements
        // can be checked right after it.
        child<QPushButton>(d, "btnAdvice")->click();
        EXPECT_EQ(child<QLabel>(d, "lbAdvice")->text(), u("Рада 2"));
        EXPECT_EQ(place(), u("Село"));
        EXPECT_EQ(child<QTableView>(d, "DBGrid1")->model()->rowCount(), 1);
        d->reject();
        return d->result();
    });
    runner.expect("ListAdvice", [&](QDialog* d) {
        // Moves the record and then closes without choosing. The settlement list follows the
        // council's current record, so "Рада 2" takes effect despite the missing choice.
        dm.TbAdvice->locate("ID_Advice", 200);
        d->reject();
        return d->result();
    });
    EXPECT_EQ(DirectoryWindows::exec("ListPlace", "Select"), QStringLiteral("Cancel"));
    EXPECT_EQ(runner.pending(), 0);
}

// The street card names the levels of its code as it is typed; the
// account card names its bank, empty for an unknown code, and stores its
// currency's number; the land type card stores the group chosen.
TEST(GuiDirectoryWindows, CardDisplays) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    m.run("Insert Into Area (ID_Area, Name) Values (32, 'Київська')");
    m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (32, 1, 'Баришівський район')");
    // The code splits into oblast 32, raion 001 and five zeros, so two levels have names to show
    // and the lower ones have none.
    m.run("Insert Into Street (ID_Kuatu, ID_TypeStreet, NameStreet) Values ('3200100000', 1, 'Шевченка')");
    TDM2& dm = *m.dm2;
    for (Dataset* ds : {dm.TbArea, dm.TbRegion, dm.TbAdvice, dm.TbPlace, dm.TbStreet})
        ds->close();
    for (Dataset* ds : {dm.TbArea, dm.TbRegion, dm.TbAdvice, dm.TbPlace, dm.TbStreet})
        ds->open();
    runner.expect("ListStreet", [](QDialog* d) {
        child<QAction>(d, "tbEdit")->trigger();
        d->reject();
        return d->result();
    });
    runner.expect("NewStreet", [&prompt](QDialog* d) {
        EXPECT_EQ(child<QLineEdit>(d, "edArea")->text(), u("Київська"));
        EXPECT_EQ(child<QLineEdit>(d, "edRegion")->text(), u("Баришівський район"));
        auto* code = child<QLineEdit>(d, "ID_Kuatu");
        // Selects the old code so that the typed digits replace it. No oblast 05 exists, so the
        // name box must go empty and not keep "Київська".
        code->selectAll();
        typeInto(code, QStringLiteral("05"));
        EXPECT_EQ(child<QLineEdit>(d, "edArea")->text(), QString());
        // The typed digits are a change, so closing asks; Нет leaves the street with its old code.
        prompt.expect("Сохранить изменения?", MbNo);
        d->reject();
        return d->result();
    });
    DirectoryWindows::exec("ListStreet", "ShowAll");

    m.run("Insert Into Firm (Name_Who) Values ('Рада')");
    m.dm1->QbFirm->refresh();
    const int firm = m.dm1->QbFirm->fieldByName("ID_Firm").AsInteger();
    m.run("Insert Into Bank (ID_Bank, Name) Values (300001, 'Ощадбанк')");
    // Two accounts, one at a bank that exists and one at 399999, which doesn't. They are the two
    // rounds of the loop below, in this order.
    for (int bank : {300001, 399999})
        m.run("Insert Into BankScore (ID_Firm, ID_Bank, CountNumber) Values (?, ?, '2600')", {firm, bank});
    m.dm1->QbBank->close();
    m.dm1->QbBank->open();
    m.dm1->TbBankScore->refresh();
    for (const char* expected : {"Ощадбанк", ""}) {
        runner.expect("NewBankscores", [expected](QDialog* d) {
            EXPECT_EQ(child<QLineEdit>(d, "BankName")->text(), u(expected));
            d->reject();
            return d->result();
        });
        DirectoryWindows::exec("NewBankscores", "Edit");
        // Moves on to the account of the unknown bank. The card shows whatever account is current,
        // so the loop steps the dataset between openings.
        m.dm1->TbBankScore->next();
    }
    // The currency is stored by its number.
    m.dm1->TbBankScore->first();
    runner.expect("NewBankscores", [](QDialog* d) {
        auto* currency = child<QComboBox>(d, "cbVal");
        // No currency is stored yet, so the choice stands on nothing, not on its first entry.
        EXPECT_EQ(currency->currentIndex(), -1);
        currency->setCurrentIndex(currency->findText(QStringLiteral("EUR")));
        // setCurrentIndex alone doesn't emit activated, which Qt sends only for a user's choice;
        // the signal is given by hand so that the card stores the pick.
        emit currency->activated(currency->currentIndex());
        child<QPushButton>(d, "btnSave")->click();
        return d->result();
    });
    m.dm1->TbBankScore->edit();
    EXPECT_EQ(DirectoryWindows::exec("NewBankscores", "Edit"), QStringLiteral("Ok"));
    EXPECT_EQ(m.value("Select ID_Val From BankScore Where ID_Bank = 300001").toInt(), 2);

    m.run("Insert Into TypeLand (ID_TypeLand, Number, Name, ID_Type) Values (1, '001', 'Рілля', 3)");
    m.dm2->TbTypeLand->refresh();
    runner.expect("NewTypeLand", [](QDialog* d) {
        auto* choice = child<QComboBox>(d, "cbType");
        // The box shows the name of group 3, "рілля" in lower case. The record's own name is
        // "Рілля", so a box showing that by mistake would fail here.
        EXPECT_EQ(choice->currentText(), u("рілля"));
        // Finds the entry by the number it stores and not by its position, since 9 is the value
        // expected in the table.
        choice->setCurrentIndex(choice->findData(9));
        emit choice->activated(choice->currentIndex());
        child<QPushButton>(d, "btnSave")->click();
        return d->result();
    });
    m.dm2->TbTypeLand->edit();
    EXPECT_EQ(DirectoryWindows::exec("NewTypeLand", "Edit"), QStringLiteral("Ok"));
    EXPECT_EQ(m.value("Select ID_Type From TypeLand").toInt(), 9);
    EXPECT_EQ(runner.pending(), 0);
}

// The VAT payer code shows only while the firm's choice stands on "да".
TEST(GuiDirectoryWindows, FirmVatChoice) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    Windows w;
    ScriptedModalRunner runner;
    m.run("Insert Into Firm (Name_Who, Name_Small) Values ('Рада', 'Рада')");
    m.dm1->QbFirm->refresh();
    runner.expect("NewFirms", [](QDialog* d) {
        auto* choice = child<QComboBox>(d, "cbPDV");
        auto* code = child<QLineEdit>(d, "ID_TaxPdv");
        // isHidden tells whether the box itself is hidden, whatever the state of the window around
        // it; isVisible would also be false just because the dialog isn't on the screen.
        EXPECT_TRUE(code->isHidden());
        // Goes to entry 0, to 1 and back to 0, so showing the box again after hiding it is covered
        // too. The last entry is the one saved, stored as 1.
        for (const auto& [index, hidden] : {std::pair{0, false}, std::pair{1, true}, std::pair{0, false}}) {
            choice->setCurrentIndex(index);
            emit choice->activated(index);
            EXPECT_EQ(code->isHidden(), hidden) << index;
        }
        child<QPushButton>(d, "btnSave")->click();
        return d->result();
    });
    EXPECT_EQ(DirectoryWindows::exec("NewFirms", "Edit"), QStringLiteral("Ok"));
    EXPECT_EQ(m.value("Select PDV From Firm").toInt(), 1);
}

// A new street from a list opened with a settlement's code: the kind is
// chosen by name and the code is the list's.
TEST(GuiDirectoryWindows, NewStreetOfASettlement) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    Windows w;
    ScriptedModalRunner runner;
    m.run("Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (1, 'вулиця', 'вул.')");
    // A second kind, so that the one chosen below differs from the first and the stored 2 can only
    // come from the choice.
    m.run("Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (2, 'провулок', 'пров.')");
    m.dm2->TbTypeStreet->refresh();
    // Narrows the list to a settlement that has no streets, so the street card opens before the
    // list.
    Seek::SetStreetFilter(QStringLiteral("3200180101"));
    runner.expect("NewStreet", [](QDialog* d) -> int {
        EXPECT_EQ(child<QLineEdit>(d, "ID_Kuatu")->text(), QStringLiteral("3200180101"));
        auto* kinds = child<QComboBox>(d, "cbTypeStreet");
        const int lane = kinds->findText(u("провулок"));
        // findText gives -1 for a missing name; checked here so that a kind list that wasn't
        // filled is reported as such.
        EXPECT_GE(lane, 0);
        kinds->setCurrentIndex(lane);
        emit kinds->activated(lane);
        typeInto(child<QLineEdit>(d, "NameStreet"), u("Тихий"));
        child<QPushButton>(d, "btnSave")->click();
        return d->result();
    });
    runner.expect("ListStreet", [](QDialog* d) {
        child<QAction>(d, "tbSelect")->trigger();
        return d->result();
    });
    // The mode is the settlement's code itself: it becomes the code of the new street, seen in the
    // card before anything is typed.
    EXPECT_EQ(DirectoryWindows::exec("ListStreet", "3200180101"), QStringLiteral("Ok"));
    QSqlQuery q = m.run("Select ID_Kuatu, ID_TypeStreet, NameStreet From Street");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("3200180101"));
    EXPECT_EQ(q.value(1).toInt(), 2);
    EXPECT_EQ(q.value(2).toString(), u("Тихий"));
    // The full name is put together from the short form of the kind and the street's name, "пров."
    // and "Тихий", and is up to date in the list's dataset after the save.
    EXPECT_EQ(m.dm2->TbStreet->fieldByName("NameFull").AsString(), u("пров. Тихий"));
    // The filter is set through a free function and not through this test's modules, so it is
    // cleared here to keep it from narrowing a later test's streets.
    Seek::SetStreetFilter(QString());
}

// The drop-downs beside the codes stand on the record's names and write the
// key of the name chosen into their code; the employee's person follows a
// pick of someone added to the list during that pick.
TEST(GuiDirectoryWindows, NameChoices) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    Windows w;
    ScriptedModalRunner runner;
    // These tables may hold rows from the start; emptying them leaves just the names and keys
    // inserted below.
    m.run("Delete From Country");
    m.run("Delete From TypeDoc");
    m.run("Delete From TypeWorking");
    for (const auto& [id, name] : {std::pair{804, "Україна"}, std::pair{112, "Білорусь"}})
        m.run("Insert Into Country (ID_Country, Name) Values (?, ?)", {id, u(name)});
    for (const auto& [id, name] : {std::pair{1, "Паспорт"}, std::pair{2, "Свідоцтво"}})
        m.run("Insert Into TypeDoc (ID_TypeDoc, Name) Values (?, ?)", {id, u(name)});
    m.run("Insert Into TypeWorking (ID_TypeWorking, Name) Values (3, 'Голова')");
    // Country and citizenship differ, 804 and 112, although both boxes offer the same names, so a
    // box bound to the other column would show the wrong one.
    m.run(
        "Insert Into People (Family, ID_Country, Citizenship, ID_TypeDoc) Values ('Іваненко', 804, 112, 1)");
    m.run("Insert Into Firm (Name_Who, Name_Small) Values ('Рада', 'Рада')");
    for (Dataset* ds : {m.dm2->TbCountry, m.dm2->TbTypeDoc, m.dm2->TbTypeWorking, m.dm1->QbPeople,
                        m.dm1->QsPeople, m.dm1->QbFirm})
        ds->refresh();

    runner.expect("NewPeople", [](QDialog* d) {
        for (const auto& [choice, name] :
             {std::pair{"cbCountry", "Україна"}, std::pair{"cbCitizenship", "Білорусь"},
              std::pair{"cbTypeDoc", "Паспорт"}})
            EXPECT_EQ(child<QComboBox>(d, choice)->currentText(), u(name)) << choice;
        // Each pick names the choice, the entry to take, the code box beside it and the key
        // expected there. Country isn't picked, and its 804 must come through the save unchanged.
        const struct {
            const char *choice, *name, *code, *key;
        } picks[] = {{"cbCitizenship", "Україна", "Citizenship", "804"},
                     {"cbTypeDoc", "Свідоцтво", "ID_TypeDoc", "2"}};
        for (const auto& p : picks) {
            auto* choice = child<QComboBox>(d, p.choice);
            choice->setCurrentIndex(choice->findText(u(p.name)));
            emit choice->activated(choice->currentIndex());
            EXPECT_EQ(child<QLineEdit>(d, p.code)->text(), QString::fromLatin1(p.key)) << p.choice;
        }
        child<QPushButton>(d, "btnSave")->click();
        return d->result();
    });
    EXPECT_EQ(DirectoryWindows::exec("NewPeople", "Edit"), QStringLiteral("Ok"));
    QSqlQuery q = m.run("Select ID_Country, Citizenship, ID_TypeDoc From People");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 804);
    EXPECT_EQ(q.value(1).toInt(), 804);
    EXPECT_EQ(q.value(2).toInt(), 2);

    // The firm has no employees: its list opens the employee card at once.
    runner.expect("NewWorking", [](QDialog* d) {
        EXPECT_EQ(child<QLineEdit>(d, "FirmName")->text(), u("Рада"));
        EXPECT_TRUE(child<QLineEdit>(d, "ID_Working")->isReadOnly());
        auto* person = child<QComboBox>(d, "cbPeople");
        // Only Іваненко is in the list when the card opens, and nobody is chosen for a new
        // employee.
        EXPECT_EQ(person->count(), 1);
        EXPECT_EQ(person->currentIndex(), -1);
        // Two windows run inside this click: the person list and, from it, the card that adds
        // Петренко. The drop-down must then hold and show a name it didn't have when the card
        // opened.
        child<QPushButton>(d, "btnPeople")->click();
        EXPECT_EQ(person->currentText(), u("Петренко"));
        auto* position = child<QComboBox>(d, "cbTypeWorking");
        position->setCurrentIndex(position->findText(u("Голова")));
        emit position->activated(position->currentIndex());
        child<QPushButton>(d, "btnSave")->click();
        return d->result();
    });
    runner.expect("ListPeople", [](QDialog* d) {
        // The card saves and closes within this trigger and leaves the new person current, so the
        // select that follows picks Петренко.
        child<QAction>(d, "tbNew")->trigger();
        child<QAction>(d, "tbSelect")->trigger();
        return d->result();
    });
    runner.expect("NewPeople", [](QDialog* d) {
        typeInto(child<QLineEdit>(d, "Family"), u("Петренко"));
        child<QPushButton>(d, "btnSave")->click();
        return d->result();
    });
    runner.expect("ListWorking", [](QDialog* d) {
        d->reject();
        return d->result();
    });
    DirectoryWindows::exec("ListWorking", QString());
    q = m.run("Select p.Family, w.ID_TypeWorking From Working w Join People p On p.ID_People = w.ID_People");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), u("Петренко"));
    EXPECT_EQ(q.value(1).toInt(), 3);
    // One employee row in all: the nested windows must not have saved a second.
    EXPECT_FALSE(q.next());
    EXPECT_EQ(runner.pending(), 0);
}

// The territorial cards head their fields with the codes and names of the
// current records above them; the farm card with the parts of its code and
// its evaluation page over the farm's columns. A council keeps its kind.
TEST(GuiDirectoryWindows, LevelHeadersAndFarmEvaluation) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    Windows w;
    ScriptedModalRunner runner;
    m.run("Insert Into Area (ID_Area, Name) Values (32, 'Київська')");
    m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (32, 1, 'Баришівський район')");
    // The council's key 7 differs from its code 80100, so the cards show which of the two they
    // display: the settlement card the code, the farm card the key.
    m.run("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name) Values (7, 32, 1, 80100, "
          "'Лукаші')");
    m.run("Insert Into Firm (Name_Who, Name_Small) Values ('Агрофірма', 'Агрофірма')");
    // These names serve both as columns of Ksp and as object names of the boxes on the card, so
    // one list fills the table and finds the boxes.
    const QStringList evaluation{"Pay",     "Agro",      "AreaPay", "CostPay",  "AreaRil",
                                 "AreaPas", "AreaSin",   "AreaSad", "CostRil",  "CostPas",
                                 "CostSin", "CostSad",   "AgroRil", "AgroPas",  "AgroSin",
                                 "AgroSad", "AbsInCome", "TimeCap", "CostGrain"};
    m.run("Insert Into Ksp (ID_Ksp, ID_Advice, ID_Firm, Name) Values (5, 7, 1, 'Агрофірма')");
    // Each evaluation column holds its own value: a box bound to another column shows.
    for (int i = 0; i < evaluation.size(); ++i)
        m.run(QStringLiteral("Update Ksp Set %1 = ?").arg(evaluation[i]), {i + 1});
    TDM2& dm = *m.dm2;
    for (Dataset* ds : {dm.TbArea, dm.TbRegion, dm.TbAdvice, dm.TbPlace, dm.TbKsp})
        ds->close();
    for (Dataset* ds : {dm.TbArea, dm.TbRegion, dm.TbAdvice, dm.TbPlace, dm.TbKsp})
        ds->open();

    using Boxes = QList<std::pair<const char*, const char*>>;
    // Lists for each card the header boxes and the texts they must show, all taken from the single
    // chain of records inserted above.
    const std::pair<const char*, Boxes> cards[] = {
        {"NewRegion", {{"edAreaCode", "32"}, {"edAreaName", "Київська"}}},
        {"NewAdvice", {{"edAreaCode", "32"}, {"edRegionCode", "1"}, {"edRegionName", "Баришівський район"}}},
        {"NewPlace",
         {{"edAreaName", "Київська"},
          {"edRegionCode", "1"},
          {"edAdviceCode", "80100"},
          {"edAdviceName", "Лукаші"}}},
        // The farm's council is its key among the councils.
        {"NewKSP",
         {{"edAreaCode", "32"},
          {"edRegionCode", "1"},
          {"edAdviceCode", "7"},
          {"edAreaName", "Київська"},
          {"edRegionName", "Баришівський район"}}},
    };
    for (const auto& [card, boxes] : cards) {
        runner.expect(card, [boxes, card, &evaluation](QDialog* d) {
            for (const auto& [object, text] : boxes)
                EXPECT_EQ(child<QLineEdit>(d, object)->text(), u(text)) << card << " " << object;
            if (QLatin1String(card) == QLatin1String("NewKSP")) {
                // Compared as numbers, so the way a box formats its value, such as added decimals,
                // doesn't matter.
                for (int i = 0; i < evaluation.size(); ++i)
                    EXPECT_EQ(d->findChild<QLineEdit*>(evaluation[i])->text().toDouble(), i + 1)
                        << evaluation[i].toStdString();
            }
            d->reject();
            return d->result();
        });
        // The farm card is opened on the existing farm because its evaluation boxes need stored
        // values; the others open for a new record, whose headers come from the levels above.
        DirectoryWindows::exec(card, QLatin1String(card) == QLatin1String("NewKSP") ? "Edit" : "New");
    }
    // The settlement card was opened as new and rejected, so no blank settlement may remain.
    EXPECT_EQ(m.value("Select Count(*) From Place").toInt(), 0);

    // A council's kind letter stands before its name and is saved with it.
    runner.expect("NewAdvice", [](QDialog* d) {
        typeInto(child<QLineEdit>(d, "ID_TypePlace"), u("с"));
        typeInto(child<QLineEdit>(d, "Name"), u("Нова"));
        typeInto(child<QLineEdit>(d, "ID_Advice"), QStringLiteral("80200"));
        child<QPushButton>(d, "btnSave")->click();
        return d->result();
    });
    // Opened without its list. The second council gets the code 80200, by which the query below
    // tells it from the one inserted at the start.
    EXPECT_EQ(DirectoryWindows::exec("NewAdvice", "New"), QStringLiteral("Ok"));
    EXPECT_EQ(m.value("Select ID_TypePlace From Advice Where ID_Advice = 80200").toString(), u("с"));
    EXPECT_EQ(runner.pending(), 0);
}
