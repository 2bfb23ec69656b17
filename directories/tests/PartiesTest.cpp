// Person, firm and territorial card commands.
#include "directories/Parties.h"
#include "common/VlmFunctionsWords.h"
#include "data/tests/ModulesFixture.h"
#include "directories/Directory.h"
#include "directories/Seek.h"
#include "platform/dataset/Dataset.h"
#include "testsupport/ScriptedPrompt.h"

using namespace Parties;

namespace {
// Checks that the card commands turn what a card holds into field values: a birth date from a tax
// code, an address from its parts, and the picks that copy a street, firm, head or other record
// into the card. The database tests start a Modules on SQLite, insert rows by SQL and refresh the
// datasets so that they see them, then put a record in append or edit and cancel it at the end. A
// lambda takes the place of the list window: it checks or records what was asked for, may move the
// list's cursor, and returns the answer. ScriptedPrompt does the same for messages, which must be
// expected before the command that shows them.
QString u(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

TEST(Parties, BirthDateFromTaxCode) {
    // The first five digits count days with 1 as 1 January 1900, so 00001 gives that day and 12345
    // gives 19 October 1933. The digits after them play no part, five digits alone are enough, and
    // a leading space is dropped before the five are taken.
    const std::pair<const char*, QDate> cases[] = {
        {"0000112345", QDate(1900, 1, 1)},
        {"1234567890", QDate(1933, 10, 19)},
        {" 12345", QDate(1933, 10, 19)},
        {"00002", QDate(1900, 1, 2)},
    };
    for (const auto& [tax, date] : cases)
        EXPECT_EQ(BirthDateFromTaxCode(QString::fromLatin1(tax)), date) << tax;
    // A letter among the five digits raises VlmError instead of giving a date.
    EXPECT_THROW(BirthDateFromTaxCode(QStringLiteral("12a45")), VlmError);
}

TEST(Parties, ComposedAddress) {
    struct Case {
        const char* territory;
        QStringList parts;
        const char* address;
    };
    // The territory comes first, then the parts in their order, joined by ", ". Parts are trimmed
    // and blank ones leave no separator behind: "", " 5 ", " ", "" gives just "5", and nothing
    // filled gives an empty address.
    const Case cases[] = {
        {"с. Лукаші", {u("вул. Шевченка"), "5", "", "12"}, "с. Лукаші, вул. Шевченка, 5, 12"},
        {"", {"", " 5 ", " ", ""}, "5"},
        {"", {"", "", "", ""}, ""},
        {"м. Бровари", {"", "", "2", ""}, "м. Бровари, 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposeAddress(u(c.territory), c.parts), u(c.address)) << c.address;
}

// The birth date asks before it replaces a date; a short code is told.
TEST(DbParties, BirthDateCommand) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    ScriptedPrompt prompt;
    Dataset& p = *m.dm1->QbPeople;
    p.append();
    p.fieldByName("Family").setValue(u("Іваненко"));
    // Four characters are too few for the five-digit day count, so the command shows a message and
    // leaves the date null.
    p.fieldByName("Taxcode").setValue(QStringLiteral("1234"));
    prompt.expect(u("необходимо ввести значение идентификационного кода"));
    FillBirthDate(p);
    EXPECT_TRUE(p.fieldByName("DateBirthes").IsNull());
    p.fieldByName("Taxcode").setValue(QStringLiteral("1234567890"));
    // The date is still null here, so it is filled without a question; no prompt is expected for
    // this call.
    FillBirthDate(p);
    EXPECT_EQ(p.fieldByName("DateBirthes").AsDateTime().date(), QDate(1933, 10, 19));
    // The first five digits are now 00001, a different day from the stored one, so the two answers
    // below can be told apart: Cancel keeps 1933, Ok gives 1 January 1900.
    p.fieldByName("Taxcode").setValue(QStringLiteral("0000100000"));
    prompt.expect(u("Вы уверены, что хотите выполнить формирование даты рождения"), MbCancel);
    FillBirthDate(p);
    EXPECT_EQ(p.fieldByName("DateBirthes").AsDateTime().date(), QDate(1933, 10, 19));
    prompt.expect(u("Вы уверены, что хотите выполнить формирование даты рождения"), MbOk);
    FillBirthDate(p);
    EXPECT_EQ(p.fieldByName("DateBirthes").AsDateTime().date(), QDate(1900, 1, 1));
    p.cancel();
    // Nothing may be left pending: it proves that each expected message was really shown.
    EXPECT_EQ(prompt.pending(), 0);
}

// The street pick wants a ten-character code; the list opens filtered to it.
TEST(DbParties, StreetPick) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    ScriptedPrompt prompt;
    m.run("Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (1, 'вулиця', 'вул.')");
    m.run("Insert Into Street (ID_Kuatu, ID_TypeStreet, NameStreet) Values ('3200180101', 1, 'Шевченка')");
    // The rows were inserted by SQL, past the open datasets, so both tables are read again before
    // the pick.
    m.dm2->TbTypeStreet->refresh();
    m.dm2->TbStreet->refresh();
    Dataset& p = *m.dm1->QbPeople;
    p.append();
    p.fieldByName("Family").setValue(u("Іваненко"));
    // Nine characters, one short of a settlement code: the pick must show its message and return
    // null without opening the list.
    p.fieldByName("ID_Kuatu").setValue(QStringLiteral("320018010"));
    QStringList opened;
    // Plays the street list: it turns the filter on as the window would and answers "Ok" only if a
    // street is left, with the cursor on the first one.
    const OpenList open = [&](const QString& name, const QString& mode) {
        opened << name + QLatin1Char(':') + mode;
        m.dm2->TbStreet->setFiltered(true);
        m.dm2->TbStreet->first();
        return m.dm2->TbStreet->isEmpty() ? QStringLiteral("Cancel") : QStringLiteral("Ok");
    };
    prompt.expect(u("Перед выбором улицы (проезда) выберите регион"));
    EXPECT_TRUE(PickStreet(p, open).isNull());
    EXPECT_TRUE(opened.isEmpty());
    p.fieldByName("ID_Kuatu").setValue(QStringLiteral("3200180101"));
    EXPECT_EQ(PickStreet(p, open), u("вул. Шевченка"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("ListStreet:Select")});
    // The pick returns the street's text with its short type name, and also writes the street's
    // key to the person.
    EXPECT_EQ(p.fieldByName("ID_Street").AsInteger(), m.value("Select ID_Street From Street").toInt());
    EXPECT_EQ(Seek::StreetFilterCode(), QStringLiteral("3200180101"));
    // This settlement has no street, so the filtered list is empty, the lambda answers "Cancel"
    // and the pick returns null.
    p.fieldByName("ID_Kuatu").setValue(QStringLiteral("3200180199"));
    EXPECT_TRUE(PickStreet(p, open).isNull());
    p.cancel();
    // The filter code is held outside this test's Modules, so it is emptied here to keep it from
    // reaching tests that run later in the same process.
    Seek::SetStreetFilter(QString());
}

// A firm without employees clears a council's head but not a raion's; a
// firm with employees gives its current employee as the head.
TEST(DbParties, BodyOfATerritorialUnit) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    m.run("Insert Into Firm (Name_Who) Values ('Рада без штату')");
    m.run("Insert Into Firm (Name_Who) Values ('Адміністрація')");
    // The lowest key is taken for the firm inserted first and the highest for the second, which
    // needs a Firm table with no other rows and rising keys.
    const int empty = m.value("Select Min(ID_Firm) From Firm").toInt();
    const int staffed = m.value("Select Max(ID_Firm) From Firm").toInt();
    m.run("Insert Into People (Family) Values ('Голова')");
    const int head = m.value("Select Max(ID_People) From People").toInt();
    m.run("Insert Into Working (ID_Firm, ID_People, ID_TypeWorking) Values (?, ?, 1)", {staffed, head});
    m.run("Insert Into Area (ID_Area, Name) Values (32, 'Київська')");
    m.run(
        "Insert Into Region (ID_Area, ID_Region, Name, Rda_Firm, Rda_People) Values (32, 1, 'Район', 0, 77)");
    m.run("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name, Rda_Firm, Rda_People) "
          "Values (1, 32, 1, 80100, 'Рада', 0, 77)");
    TDM2& dm = *m.dm2;
    // The three tables are closed before the first is opened again, so that the new rows are read
    // from the area down to the council.
    for (Dataset* ds : {dm.TbArea, dm.TbRegion, dm.TbAdvice})
        ds->close();
    for (Dataset* ds : {dm.TbArea, dm.TbRegion, dm.TbAdvice})
        ds->open();
    m.dm1->QbFirm->refresh();
    // The lambda holds this variable by reference; the loop changes it to choose which firm the
    // list stands on.
    int pick = empty;
    const OpenList open = [&](const QString& name, const QString& mode) {
        EXPECT_EQ(name + mode, QStringLiteral("ListFirmSelect"));
        m.dm1->QbFirm->locate("ID_Firm", pick);
        return QStringLiteral("Ok");
    };
    // A null head means that the pick must clear the column; 77 means that the old head must stay.
    struct Case {
        Dataset* unit;
        bool clearHead;
        int firm;
        QVariant head;
    };
    // With the firm that has no employees, the flag decides: the region keeps 77 and the council's
    // head becomes null. With the staffed firm both get its employee, whatever the flag.
    const Case cases[] = {
        {dm.TbRegion, false, empty, 77},
        {dm.TbAdvice, true, empty, QVariant()},
        {dm.TbRegion, false, staffed, head},
        {dm.TbAdvice, true, staffed, head},
    };
    for (const Case& c : cases) {
        pick = c.firm;
        c.unit->edit();
        // The old head is set before each pick, so that a kept, a cleared and a replaced head can
        // be told apart.
        c.unit->fieldByName("Rda_People").setValue(77);
        ASSERT_TRUE(PickBody(*c.unit, "Rda_Firm", "Rda_People", c.clearHead, open));
        EXPECT_EQ(c.unit->fieldByName("Rda_Firm").AsInteger(), c.firm);
        // Whether the head is null is compared first; the number is compared only when one is
        // expected.
        EXPECT_EQ(c.unit->fieldByName("Rda_People").Value().isNull(), c.head.isNull());
        if (!c.head.isNull()) {
            EXPECT_EQ(c.unit->fieldByName("Rda_People").AsInteger(), c.head.toInt());
        }
        // Drops the edit, since the same region and council are used again by later cases.
        c.unit->cancel();
    }
}

// Every pick of the cards copies the chosen record's columns on "Ok" and
// nothing on any other answer.
TEST(DbParties, CardPicksCopyTheChoice) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    m.run("Insert Into TypeOrg (ID_TypeOrg, Name) Values (4, 'Рада')");
    m.run("Insert Into Firm (Name_Who) Values ('Агрофірма')");
    m.run("Insert Into People (Family) Values ('Іваненко')");
    m.run("Insert Into TypeWorking (ID_TypeWorking, Name) Values (6, 'Голова')");
    m.run("Insert Into Bank (ID_Bank, Name) Values (300001, 'Банк')");
    m.run("Insert Into Country (ID_Country, Name) Values (804, 'Україна')");
    m.run("Insert Into TypeDoc (ID_TypeDoc, Name) Values (1, 'Паспорт')");
    m.run("Insert Into TypeFirm (ID_TypeFirm, Name) Values (2, 'Приватна')");
    // The picks come from PicksOf for each card name, so a pick added to one of these cards is
    // tested without a change here, provided its list has a row above.
    const char* cards[] = {"NewTypeDec", "NewKSP", "NewWorking", "NewBankscores", "NewPeople", "NewFirms"};
    for (const char* cardName : cards) {
        for (const Pick& pick : PicksOf(QString::fromLatin1(cardName))) {
            SCOPED_TRACE(std::string(cardName) + " " + pick.button.toStdString());
            const Directory::ListConfig* list = Directory::list(pick.list);
            ASSERT_TRUE(list);
            Dataset& source = *Directory::dataset(list->dataset);
            source.refresh();
            source.first();
            ASSERT_FALSE(source.isEmpty());
            // The card's dataset, in edit on a new record.
            QString cardDataset;
            // A card's own dataset is found through the list that names this card; if several do,
            // the last one counts.
            for (const Directory::ListConfig& l : Directory::lists())
                if (l.cardName == QLatin1String(cardName))
                    cardDataset = l.dataset;
            Dataset& record = *Directory::dataset(cardDataset);
            // When a card picks from its own dataset, the append below would move the source off
            // the chosen row, so such a pick is passed over.
            if (&record == &source)
                continue;
            record.append();
            // Held by reference in the lambda: the same pick runs first with "Cancel" and then
            // with "Ok".
            QString answer = QStringLiteral("Cancel");
            const OpenList open = [&](const QString& name, const QString& mode) {
                EXPECT_EQ(name, pick.list);
                EXPECT_EQ(mode, pick.mode);
                return answer;
            };
            // The target columns are read before and after the refused pick; equal lists show that
            // nothing was copied.
            QStringList before;
            for (const auto& [from, to] : pick.copies)
                before << record.fieldByName(to).AsString();
            EXPECT_FALSE(RunPick(record, pick, source, open));
            QStringList after;
            for (const auto& [from, to] : pick.copies)
                after << record.fieldByName(to).AsString();
            EXPECT_EQ(after, before);
            answer = QStringLiteral("Ok");
            EXPECT_TRUE(RunPick(record, pick, source, open));
            // Both sides are compared as text, so a source and a target column may differ in type.
            for (const auto& [from, to] : pick.copies)
                EXPECT_EQ(record.fieldByName(to).AsString(), source.fieldByName(from).AsString())
                    << to.toStdString();
            record.cancel();
        }
    }
}

// Family2 is empty and gets the dative of the trimmed name; Family3 already holds a text and must
// keep it. The check that Family2 is not empty matters because two empty strings would also
// compare equal.
TEST(DbParties, DeclensionFillsOnlyEmptyColumns) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    Dataset& p = *m.dm1->QbPeople;
    p.append();
    p.fieldByName("Family").setValue(u(" Шевченко Тарас Григорович "));
    p.fieldByName("Family3").setValue(u("вже є"));
    FillDeclension(p, "Family", "Family2", true);
    FillDeclension(p, "Family", "Family3", false);
    EXPECT_EQ(p.fieldByName("Family2").AsString(),
              VlmFunctions::NamesToDative(u("Шевченко Тарас Григорович")));
    EXPECT_FALSE(p.fieldByName("Family2").AsString().isEmpty());
    EXPECT_EQ(p.fieldByName("Family3").AsString(), u("вже є"));
    p.cancel();
}

// The head is picked among the employees of the card's firm; without that
// firm nothing opens.
TEST(DbParties, HeadOfABody) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    m.run("Insert Into Firm (Name_Who) Values ('Рада')");
    const int firm = m.value("Select Max(ID_Firm) From Firm").toInt();
    m.run("Insert Into People (Family) Values ('Голова')");
    const int head = m.value("Select Max(ID_People) From People").toInt();
    m.run("Insert Into Working (ID_Firm, ID_People, ID_TypeWorking) Values (?, ?, 1)", {firm, head});
    // Firm 999 has no row, so the first PickHead must return false before any list opens.
    m.run("Insert Into Area (ID_Area, Name, Rda_Firm) Values (32, 'Київська', 999)");
    m.dm1->QbFirm->refresh();
    m.dm1->QsPeople->refresh();
    Dataset& area = *m.dm2->TbArea;
    area.refresh();
    QStringList opened;
    const OpenList open = [&](const QString& name, const QString& mode) {
        // A null mode is written as "null" so that it can be told from an empty one.
        opened << name + QLatin1Char(':') + (mode.isNull() ? QStringLiteral("null") : mode);
        return QStringLiteral("Ok");
    };
    EXPECT_FALSE(PickHead(area, "Rda_Firm", "Rda_People", open));
    EXPECT_TRUE(opened.isEmpty());
    // The record must be in edit before its firm is changed and the picked head is written.
    area.edit();
    area.fieldByName("Rda_Firm").setValue(firm);
    EXPECT_TRUE(PickHead(area, "Rda_Firm", "Rda_People", open));
    EXPECT_EQ(opened, QStringList{QStringLiteral("ListWorking:null")});
    // The lambda moves no cursor, so the head comes from the row the employee list already stands
    // on, the firm's one employee.
    EXPECT_EQ(area.fieldByName("Rda_People").AsInteger(), head);
    EXPECT_EQ(PersonName(head), u("Голова"));
    // An unknown key gives a null name, not an error.
    EXPECT_TRUE(PersonName(12345).isNull());
    area.cancel();
}
