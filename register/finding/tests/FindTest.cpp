// Finding parcels: the quick search, the record key and the search by
// holder, address and number, on both back ends.
#include "register/finding/ParcelMarks.h"
#include "register/finding/RecordFilter.h"
#include "register/finding/SeekObjectLogic.h"
#include "register/finding/SelectObjectLogic.h"
#include "register/tests/ActiveMain.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace {

// Answers the line dialog: the caption asked, and the text given back (or
// cancel when null).
struct LineAnswers {
    // starts keeps the text the dialog was opened with, saved before answer replaces it, so a test
    // can check the value the caller offered.
    QStringList captions, starts;
    QString answer;
    bool ok = true;
    int beeps = 0;
    // Both hooks capture this, so the object must stay where it was built for as long as a search
    // can run.
    LineAnswers() {
        ShellLinks::services().AskLine = [this](const QString& caption, QString& text) {
            captions << caption;
            starts << text;
            if (ok)
                text = answer;
            return ok;
        };
        SeekObject::Beep = [this] { ++beeps; };
    }
    // The hooks go back to null and not to what was set before, so two of these must not overlap:
    // the inner one would leave the outer without its answers.
    ~LineAnswers() {
        ShellLinks::services().AskLine = nullptr;
        SeekObject::Beep = nullptr;
    }
};

int current(RegisterDb& db) {
    return db.dm().QbObject->fieldByName("ID_Object").AsInteger();
}

// Four parcels are in state 0 and one in state 1. A digit searches the numbers, the other
// characters typed here search the addresses. A miss leaves the row, beeps once and gives a
// message naming the text entered.
VLM_BOTH_BACKENDS(ParcelFind, QuickSearchAndRecordKey, DbKind kind) {
    RegisterDb db(kind, QList<int>{3});
    const int a = db.addParcel("12", 0, "вул. Лісова");
    const int b = db.addParcel("71", 0, "вул. Садова");
    const int c = db.addParcel("75", 0, "вул. Сад'ова");
    db.addParcel("70", 1, "вул. Прихована"); // another state: never found
    const int e = db.addParcel("99%", 0, "вул. 5");
    db.start();
    ActiveMain main;
    main.Create();
    Dataset& q = *db.dm().QbObject;
    ASSERT_TRUE(q.locate("ID_Object", a));
    {
        LineAnswers line;
        line.answer = "7";
        // The hidden number 70 would come before 71, and 75 begins with 7 too, so landing on b
        // shows that the state counts and that 71 is taken before 75.
        EXPECT_TRUE(SeekObject::QuickSearch(QChar('7')));
        EXPECT_EQ(line.captions, QStringList({"Найти кадастровый номер"}));
        EXPECT_EQ(line.starts, QStringList({"7"}));
        EXPECT_EQ(current(db), b);
        EXPECT_EQ(line.beeps, 0);
    }
    // typed picks the column and the caption, answer is the text searched for. The two may
    // disagree: в with an answer starting with 1 still searches the addresses, as its message
    // shows.
    struct Case {
        QChar typed;
        const char* answer;
        int found; // 0: not found
        const char* message;
    } cases[] = {
        {QChar(u'в'), "вул. Сад'", c, nullptr}, // an apostrophe is plain text
        {QChar(u'в'), "вул. сад", 0, "Адрес земельного участка вул. сад не найден в базе !"}, // case kept
        {QChar('1'), "1", a, nullptr},
        {QChar('7'), "70", 0, "Кадастровый номер 70 не найден в базе !"},
        {QChar('9'), "9_", 0, "Кадастровый номер 9_ не найден в базе !"},
        {QChar('9'), "99%", e, nullptr},
        {QChar('%'), "%", 0, "Адрес земельного участка % не найден в базе !"},
        {QChar(u'в'), "1; DELETE FROM Object", 0,
         "Адрес земельного участка 1; DELETE FROM Object не найден в базе !"},
    };
    // The passes start from b, which is the target of no case, so a hit must move the row and a
    // miss must leave it at b.
    for (const Case& k : cases) {
        ASSERT_TRUE(q.locate("ID_Object", b));
        LineAnswers line;
        line.answer = QString::fromUtf8(k.answer);
        ScriptedPrompt prompt;
        if (k.message)
            prompt.expect(QString::fromUtf8(k.message));
        EXPECT_EQ(SeekObject::QuickSearch(k.typed), k.found != 0) << k.answer;
        EXPECT_EQ(current(db), k.found ? k.found : b) << k.answer;
        EXPECT_EQ(line.beeps, k.found ? 0 : 1) << k.answer;
        EXPECT_EQ(line.captions.value(0), SeekObject::QuickSearchCaption(k.typed));
    }
    // Cancel: nothing moves, nothing is said.
    {
        LineAnswers line;
        line.ok = false;
        ScriptedPrompt prompt;
        EXPECT_FALSE(SeekObject::QuickSearch(QChar('a')));
        EXPECT_EQ(line.captions, QStringList({"Найти адрес участка"}));
        EXPECT_EQ(current(db), b);
        EXPECT_EQ(line.beeps, 0);
    }
    // The record key: read leniently and rounded.
    struct Key {
        // The second key shows the lenient reading: with c equal to 3 the text is "2,6", the comma
        // is taken as the decimal sign and the value rounds up to 3. Text that is no number ends
        // as a key not found.
        QString text;
        int found;
    } keys[] = {{QString::number(a), a}, {QString::number(c - 1) + ",6", c}, {"abc", 0}, {"100000", 0}};
    for (const Key& k : keys) {
        ASSERT_TRUE(q.locate("ID_Object", b));
        LineAnswers line;
        line.answer = k.text;
        ScriptedPrompt prompt;
        if (!k.found)
            prompt.expect("Код записи " + k.text + " не найден в базе !");
        EXPECT_EQ(SeekObject::FindRecordKey(), k.found != 0) << k.text.toStdString();
        EXPECT_EQ(line.captions, QStringList({"Найти земельный участок"}));
        EXPECT_EQ(current(db), k.found ? k.found : b) << k.text.toStdString();
    }
    EXPECT_EQ(db.m.value("Select Count(*) From Object").toInt(), 5);
}

VLM_BOTH_BACKENDS(ParcelFind, SearchByEveryCriterionWalksAndWraps, DbKind kind) {
    RegisterDb db(kind, QList<int>{3});
    db.build.ownership({.ID_TypeOwner = 1, .Name = "фіз"});
    db.build.ownership({.ID_TypeOwner = 5, .Name = "юр", .ID_TypeUser = true});
    // Коваленко holds a, c and the parcel in state 1, while b has both a person and a firm, so one
    // surname gives several rows and the firm criteria lead to b.
    const int kov = db.build.person({.Family = "Коваленко", .Address = "Київ", .Taxcode = "123"});
    const int boy = db.build.person({.Family = "Бойко", .Address = "Львів, вул. О'Нiла", .Taxcode = "1239"});
    const int firm = db.build.firm({.Name_Who = "ТОВ Ковалі", .Address = "Київ 5%", .ID_Code = "777"});
    const int a = db.addParcel("11", 0, "с. Ковалівка");
    const int b = db.addParcel("22", 0, "м. Київ");
    const int c = db.addParcel("33", 0, "с. Ковалі_");
    const int hidden = db.addParcel("44", 1, "с. Ковалі");
    db.m.run("Update Object Set Num_Zaris = '7' Where ID_Object = ?", {b});
    db.addHolder(a, 1, kov);
    db.addHolder(b, 1, boy);
    db.addHolder(c, 1, kov);
    db.addHolder(b, 5, QVariant(), firm);
    db.addHolder(hidden, 1, kov);
    db.start();
    ActiveMain main;
    main.Create();
    const QList<SeekObject::Criterion>& all = SeekObject::Criteria();
    QStringList radios;
    for (const SeekObject::Criterion& k : all)
        radios << k.Radio;
    // The place in this list is the criterion number passed to Run: moving an entry would change
    // what the numbers in the cases below search.
    EXPECT_EQ(radios,
              QStringList({"RadioButton1", "RadioButton7", "RadioButton8", "RadioButton6", "RadioButton2",
                           "RadioButton9", "RadioButton3", "RadioButton5", "RadioButton4"}));
    // shown is compared in order, sorted by text. Criterion 0 gives Коваленко three times because
    // the parcel in state 1 is among the matches, though the register does not show it. In
    // criterion 7 the blanks around 3 are cut off before 33 is found.
    struct Case {
        int criterion;
        const char* text;
        QStringList shown;
    } cases[] = {
        {0, "ковал", {"Коваленко", "Коваленко", "Коваленко"}},
        {1, "о'н", {"Львів, вул. О'Нiла"}},
        {2, "123", {"Бойко", "Коваленко", "Коваленко", "Коваленко"}}, // the surname, not the number
        {3, "ковал", {"ТОВ Ковалі"}},
        {4, "5%", {"Київ 5%"}},
        {4, "5_", {}},
        {5, "77", {"ТОВ Ковалі"}},
        {6, "Ковалі", {"с. Ковалі", "с. Ковалі_", "с. Ковалівка"}},
        {6, "і_", {"с. Ковалі_"}},
        {7, " 3 ", {"33"}},
        {8, "7", {"7"}},
        {6, "'", {}},
        {6, "1; DELETE FROM Object", {}},
        {0, "%", {}},
    };
    for (const Case& k : cases) {
        SeekObject::Search s;
        s.Run(k.criterion, QString::fromUtf8(k.text));
        QStringList shown;
        for (const SeekObject::Match& m : s.Rows())
            shown << m.Text;
        EXPECT_EQ(shown, k.shown) << k.criterion << " " << k.text;
        EXPECT_TRUE(s.IsOpen());
    }
    EXPECT_EQ(db.m.value("Select Count(*) From Object").toInt(), 4);

    // The register shows the first match, the cursor stands on the second,
    // and the walk wraps; a match the register hides leaves it in place.
    Dataset& q = *db.dm().QbObject;
    // Коваленко is not a holder of b, so the move to the first match can be told from standing
    // still.
    ASSERT_TRUE(q.locate("ID_Object", b));
    SeekObject::Search s;
    s.Run(0, "Коваленко");
    ASSERT_EQ(s.Rows().size(), 3);
    // Run has already shown row 0, so the cursor waits on row 1, the one FindNext shows next.
    EXPECT_EQ(s.Cursor(), 1);
    const int first = s.Rows()[0].Object;
    EXPECT_EQ(current(db), first);
    EXPECT_EQ(db.dm().TbUser->fieldByName("ID_User").AsInteger(), s.Rows()[0].User);
    // Three matches and three steps: the walk takes rows 1, 2 and then 0, and the cursor is back
    // at 1. One row belongs to the hidden parcel; on that step current gives the key it had
    // before.
    QList<int> seen;
    for (int i = 0; i < 3; ++i) {
        s.FindNext();
        seen << current(db);
    }
    EXPECT_EQ(s.Cursor(), 1);
    EXPECT_EQ(seen.last(), first);
    EXPECT_FALSE(seen.contains(hidden));

    // A parcel criterion moves the register to the first parcel beginning
    // with the text, then to the first match.
    SeekObject::Search none;
    ASSERT_TRUE(q.locate("ID_Object", a));
    none.Run(6, "нема");
    EXPECT_TRUE(none.Rows().isEmpty());
    EXPECT_EQ(current(db), a);
}

// The record filter: each condition alone and joined, parsed on the client.
VLM_BOTH_BACKENDS(RecordFilter, AddressMarkAndSheet, DbKind kind) {
    RegisterDb db(kind, QList<int>{3});
    // Sheets 12, 12а and 125 begin with 12 while 312 only ends with it, and one address is a bare
    // %: these rows tell a prefix from a substring and a literal from a wildcard.
    struct Parcel {
        const char* ikn;
        const char* address;
        const char* sheet;
        bool marked;
    } parcels[] = {
        {"1", "вул. О'Кіфа", "12", true},
        {"2", "вул. Миру", "12а", false},
        {"3", "вул. Миру", "125", true},
        {"4", "вул. Миру", "312", true},
        {"5", "%", "", false},
    };
    for (const Parcel& p : parcels) {
        const int id = db.addParcel(p.ikn, 0, QString::fromUtf8(p.address));
        db.m.run("Update Object Set Num_Planshet = ?, Ok = ? Where ID_Object = ?",
                 {QString::fromUtf8(p.sheet), p.marked ? ParcelMarks::Mark() : QString(), id});
    }
    db.start();
    ActiveMain main;
    main.Create();
    Dataset& q = *db.dm().QbObject;
    using C = RecordFilter::Choice;
    // choice is filled by position: address on, address text, marked, sheet on, sheet text. With
    // all three on, вул. Миру and 12 leave parcel 3: parcel 1 has another address, 2 is not
    // marked, and the sheet of 4 is 312.
    struct Case {
        C choice;
        const char* text;
        QStringList shown; // empty text: filter off, every parcel
    } cases[] = {
        {C{false, {}, true, false, {}}, "OK = 'ю'", {"1", "3", "4"}},
        {C{false, {}, false, true, "12"}, "Num_Planshet = '12*'", {"1", "2", "3"}},
        {C{true, "вул. О'Кіфа", false, false, {}}, "Address = 'вул. О''Кіфа'", {"1"}},
        {C{true, "вул. Миру", true, true, "12"},
         "Address = 'вул. Миру' AND OK = 'ю' AND Num_Planshet = '12*'",
         {"3"}},
        {C{true, "%", false, false, {}}, "Address = '%'", {"5"}},
        {C{true, "_", false, false, {}}, "Address = '_'", {}},
        {C{true, "", false, false, {}}, "", {"1", "2", "3", "4", "5"}},
        {C{}, "", {"1", "2", "3", "4", "5"}},
    };
    // The choices are applied one after another to the same query without a reset, so each must
    // replace the filter before it; the full list after the _ case, which leaves no rows, shows
    // that nothing stayed behind.
    for (const Case& c : cases) {
        EXPECT_EQ(RecordFilter::Text(c.choice), QString::fromUtf8(c.text));
        RecordFilter::Apply(q, c.choice);
        EXPECT_EQ(q.filtered(), !QString::fromUtf8(c.text).isEmpty()) << c.text;
        EXPECT_EQ(columnOf(q, "IKN"), c.shown) << c.text;
    }
}
} // namespace

namespace {
// The selection over every subject: one row per holder, link or use row;
// values bound, hostile texts matching only themselves.
VLM_BOTH_BACKENDS(SelectObject, EverySubjectAndHostileValues, DbKind kind) {
    RegisterDb db(kind, QList<int>{3});
    // Takes the highest key in the table as that of the row just inserted, so it must be called
    // before another insert into the same table. The names go in through arg because table and
    // column names cannot be bound.
    auto key = [&](const char* table, const char* column) {
        return db.m.value(QStringLiteral("Select Max(%1) From %2").arg(column, table)).toInt();
    };
    const int p1 = db.build.person({.Family = "Мар'яна", .Taxcode = "5550"});
    const int p2 = db.build.person({.Family = "Їжак", .Taxcode = "5551"});
    const int f = db.build.firm({.Name_Who = "ТОВ Зоря%", .ID_Code = "3012"});
    db.m.run("Insert Into Uses (Name) Values ('для городництва')");
    const int use = key("Uses", "ID_Uses");
    db.m.run("Insert Into TypeUses (Number, Name) Values ('1', 'землі с/г')");
    db.m.run("Insert Into UsesLnk (ID_Uses, ID_TypeUses) Values (?, ?)",
             {use, key("TypeUses", "ID_TypeUses")});
    // A second purpose for the same use: subject 15 gives a row per purpose, so 3200 can come
    // twice although one holder has the use.
    db.m.run("Insert Into TypeUses (Number, Name) Values ('2', 'житлова')");
    db.m.run("Insert Into UsesLnk (ID_Uses, ID_TypeUses) Values (?, ?)",
             {use, key("TypeUses", "ID_TypeUses")});
    // The decision has a time of 10:30 while the value searched is a date alone, so subject 11 has
    // to match the whole day and not midnight.
    const int dec = db.build.decision({.Name = "Рішення сесії",
                                       .Dec_Date = QDateTime(QDate(2004, 3, 5), QTime(10, 30)),
                                       .Dec_Num = "17/3"});
    const int dec2 = db.build.decision(
        {.Name = "Розпорядження", .Dec_Date = QDateTime(QDate(2004, 5, 3), QTime(0, 0)), .Dec_Num = "2"});
    const int a = db.addParcel("3200", 0, "вул. Лісова");
    // State 1 here, yet the cases expect 3211: the selection finds parcels that the register's own
    // query does not show.
    const int b = db.addParcel("3211", 1, "вул. Садова");
    const int c = db.addParcel("41'%", 0, "вул. 1; DELETE");
    db.m.run("Update Object Set Area = 12.5, Name = 'Сад' Where ID_Object = ?", {a});
    // A text that is no number is read as 0, so subject 4 with abc is expected to give this
    // parcel. 12,5 and 12.5 both read as 12.5.
    db.m.run("Update Object Set Area = 0 Where ID_Object = ?", {c});
    const QDateTime first(QDate(2020, 1, 1), QTime(0, 0));
    // Two holders on one parcel, the first with a use, the second without. So subject 5 with a
    // blank, which is cut off and then fits any surname, gives 3200 twice, while subject 9 gives
    // it once.
    db.build.holder({.ID_Object = a,
                     .ID_TypeOwner = 1,
                     .ID_People = p1,
                     .DateFirst = first,
                     .ID_Uses = use,
                     .ID_Decision = dec});
    db.build.holder(
        {.ID_Object = a, .ID_TypeOwner = 1, .ID_People = p2, .DateFirst = first, .ID_Decision = dec2});
    db.build.holder({.ID_Object = b, .ID_TypeOwner = 5, .ID_Firm = f, .DateFirst = first});
    db.build.act({.Blank_Num = "ЯЯ 123", .Link = {1, b}});
    db.build.card({.C_Number = "К-77", .ID_User = 1, .ID_Object = c});
    db.start();
    EXPECT_EQ(SelectObject::Subjects().size(), 16);
    struct Case {
        int subject;
        QString value;
        QStringList ikns;
    } cases[] = {
        {0, QString::number(b), {"3211"}},
        {0, " " + QString::number(c) + " ", {"41'%"}},
        {1, "32", {"3200", "3211"}},
        {1, "41'%", {"41'%"}},
        {1, "4_", {}},
        {2, "вул. с", {"3211"}},
        {3, "Са", {"3200"}},
        {4, "12,5", {"3200"}},
        {4, "12.5", {"3200"}},
        {4, "abc", {"41'%"}},
        {5, "яна", {"3200"}},
        {5, " ", {"3200", "3200"}}, // one row per holder
        {6, "555", {"3200", "3200"}},
        {6, "55_", {}},
        {7, "зоря%", {"3211"}},
        {7, "я_", {}},
        {8, "30", {"3211"}},
        {9, "город", {"3200"}},
        {10, "Рішення", {"3200"}},
        {11, "05.03.2004", {"3200"}},
        {11, "03.05.2004", {"3200"}},
        {12, "17/", {"3200"}},
        {13, "123", {"3211"}},
        {14, "к-7", {"41'%"}},
        {15, "с/г", {"3200"}},
        {15, "", {"3200", "3200"}}, // one row per purpose of the use
        {2, "1; DELETE FROM Object", {}},
        {3, "'", {}},
        {2, "%", {}},
    };
    for (const Case& k : cases) {
        QStringList ikns;
        for (const SelectObject::Row& r : SelectObject::Run(k.subject, k.value))
            ikns << r.IKN;
        EXPECT_EQ(ikns, k.ikns) << k.subject << " " << k.value.toStdString();
    }
    EXPECT_EQ(db.m.value("Select Count(*) From Object").toInt(), 3);
    // The holder subjects carry the holder; the searched column shows.
    const QList<SelectObject::Row> rows = SelectObject::Run(11, "05.03.2004");
    // Subject 11 reads the holder column, so the row must name a holder; 0 would mean that the
    // subject has none.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_NE(rows[0].User, 0);
    EXPECT_EQ(rows[0].Object, a);
    // A key that is no number, a date that is none: the data layer's words.
    struct Bad {
        int subject;
        const char* value;
        const char* message;
    } bad[] = {{0, "abc", "'abc' не является целым числом"},
               {0, "", "'' не является целым числом"},
               {11, "32.13.2004", "'32.13.2004' не является датой"}};
    // The message is compared, so the error is caught by hand; ADD_FAILURE is reached when Run
    // returns without throwing. 32.13.2004 has the right form but is no day of the calendar.
    for (const Bad& k : bad) {
        try {
            SelectObject::Run(k.subject, QString::fromUtf8(k.value));
            ADD_FAILURE() << k.value;
        } catch (const VlmError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(k.message));
        }
    }
}
} // namespace
