// Typed-key find and the person, firm and street searches.
#include "directories/Seek.h"
#include "data/tests/ModulesFixture.h"
#include "platform/dataset/Dataset.h"

using namespace Seek;

namespace {
// Checks how a typed text becomes a match in the people, firm and street datasets. A Search runs
// with an option that chooses the column, keeps its matches in QbSelect and moves the dataset's
// cursor to a match, and findNext steps on from there; the tests therefore read results both as a
// row count and as the name under the cursor. TypedFind moves the same cursor from a first
// character and an answer, and returns a message when nothing is found. The street filter code is
// shared state outside the Modules, so the test that sets it empties it again.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The cases below refer to these names by index, so new ones belong at the end.
const char* const kFamilies[] = {
    "Іваненко О'Брайен",         "Сто%відсотків", "Під_креслення",  "Зворотна\\риска",
    "x'; DROP TABLE People; --", "Петренко Іван", "петренко Ольга", "Шевченко"};

void fillPeople(const Modules& m) {
    qint64 tax = 3123400001;
    // The braces are evaluated left to right, so the address is built after the code has been
    // raised. Row 3 gets the code 3123400004 and an address ending in 5, which is why "шевченка,
    // 5" is expected to find kFamilies[3].
    for (const char* f : kFamilies)
        m.run("Insert Into People (Family, Taxcode, Address) Values (?, ?, ?)",
              {u(f), QString::number(tax++), u("вул. Шевченка, ") + QString::number(tax % 10)});
    m.dm1->QbPeople->refresh();
}

QString family(const Modules& m) {
    return m.dm1->QbPeople->fieldByName("Family").AsString();
}

// The families find next shows, starting with the one the search showed.
QStringList walk(const Modules& m, Search& s, int steps) {
    // The first name is the one already shown, so a walk of n names makes n - 1 calls to findNext.
    QStringList r{family(m)};
    for (int i = 1; i < steps; ++i) {
        s.findNext();
        r << family(m);
    }
    return r;
}
} // namespace

// Texts with quotes, wildcards, the escape character or SQL find exactly the
// rows holding them, without regard to case, and change nothing.
VLM_BOTH_BACKENDS(Seek, PersonSearchMatchesLiterally, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    fillPeople(m);
    Search s(Subject::People);
    // Option 0 searches the name, 1 the address and 2 the tax code.
    struct Case {
        int option;
        const char* text;
        QStringList found; // in the order of the family names
    };
    // Names and addresses match anywhere in the text, but a code matches from its start:
    // 3123400003 finds its person, while 23400003, the tail of that same code, finds nobody.
    const Case cases[] = {
        {0, "'", {u(kFamilies[0]), u(kFamilies[4])}},
        {0, "%", {u(kFamilies[1])}},
        {0, "_", {u(kFamilies[2])}},
        {0, "\\", {u(kFamilies[3])}},
        {0, "x'; DROP TABLE People; --", {u(kFamilies[4])}},
        {0, " ПЕТРЕНКО ", {u(kFamilies[5]), u(kFamilies[6])}},
        {0, "нема", {}},
        {2, "31234", {}}, // filled below: every person
        {2, "3123400003", {u(kFamilies[2])}},
        {2, "23400003", {}},
        {1, "шевченка, 5", {u(kFamilies[3])}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m.dm1->QbPeople->first();
        // A search without a match must leave the cursor where it was, so the name shown is kept
        // for comparison.
        const QString before = family(m);
        s.search(c.option, u(c.text));
        const int rows = s.isEmpty() ? 0 : s.QbSelect->recordCount();
        // The codes run from 3123400001 to 3123400008, so this prefix matches all eight people. It
        // is handled apart because its empty list in the table would otherwise mean no match.
        if (QLatin1String(c.text) == QLatin1String("31234")) {
            EXPECT_EQ(rows, int(std::size(kFamilies)));
            continue;
        }
        EXPECT_EQ(rows, c.found.size());
        if (c.found.isEmpty()) {
            EXPECT_EQ(family(m), before);
            continue;
        }
        QStringList sorted = walk(m, s, int(c.found.size()));
        // Both lists are sorted the same way, so the check is on which rows are found and not on
        // the order in which a backend returns them.
        sorted.sort(Qt::CaseInsensitive);
        QStringList expected = c.found;
        expected.sort(Qt::CaseInsensitive);
        EXPECT_EQ(sorted, expected);
    }
    // The row count is unchanged after a text holding a DROP TABLE statement was searched, so the
    // text was treated as data.
    EXPECT_EQ(m.value("Select Count(*) From People").toInt(), int(std::size(kFamilies)));

    // An empty text finds all; find next cycles back to the first match.
    s.search(0, QString());
    EXPECT_EQ(s.QbSelect->recordCount(), int(std::size(kFamilies)));
    s.search(0, u("петренко"));
    // Two matches over four steps go A, B, A, B: the first equals the third and the second the
    // fourth.
    const QStringList twice = walk(m, s, 4);
    EXPECT_EQ(twice[0], twice[2]);
    EXPECT_EQ(twice[1], twice[3]);
    EXPECT_NE(twice[0], twice[1]);
    // One match shows that row each time.
    s.search(0, u("Шевченко"));
    EXPECT_EQ(walk(m, s, 3), QStringList(3, u("Шевченко")));
}

VLM_BOTH_BACKENDS(Seek, FirmAndStreetSearches, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    for (const char* n : {"ТОВ \"Лан\"", "50%_\\ТОВ", "Агро"})
        m.run("Insert Into Firm (Name_Who, ID_Code) Values (?, ?)", {u(n), u("1234")});
    m.dm1->QbFirm->refresh();
    Search firms(Subject::Firm);
    // The text is a percent sign, an underscore and a backslash in a row; taken literally, it is
    // in just one of the three names.
    firms.search(0, u("%_\\"));
    ASSERT_EQ(firms.QbSelect->recordCount(), 1);
    EXPECT_EQ(m.dm1->QbFirm->fieldByName("Name_Who").AsString(), u("50%_\\ТОВ"));
    // For firms option 2 is the code, also matched from its start: "12" finds the three firms with
    // code 1234.
    firms.search(2, u("12"));
    EXPECT_EQ(firms.QbSelect->recordCount(), 3);

    // A filtered street list searches its own settlement only.
    for (const char* k : {"3200180101", "3200180102"})
        m.run("Insert Into Street (ID_Kuatu, ID_TypeStreet, NameStreet) Values (?, 1, ?)",
              {u(k), u("Шевченка")});
    m.dm2->TbStreet->refresh();
    // The code alone does not narrow the search; the list must also be filtered. Once
    // setFiltered(false) is called below, both streets are found although the code is still set.
    SetStreetFilter(u("3200180102"));
    m.dm2->TbStreet->setFiltered(true);
    Search streets(Subject::Street);
    streets.search(0, u("шевч"));
    ASSERT_EQ(streets.QbSelect->recordCount(), 1);
    EXPECT_EQ(m.dm2->TbStreet->fieldByName("ID_Kuatu").AsString(), u("3200180102"));
    m.dm2->TbStreet->setFiltered(false);
    streets.search(0, u("шевч"));
    EXPECT_EQ(streets.QbSelect->recordCount(), 2);
    // A code with anything but digits is refused with VlmError, and the code set before stays in
    // force.
    EXPECT_THROW(SetStreetFilter(u("32' or '1'='1")), VlmError);
    EXPECT_EQ(StreetFilterCode(), u("3200180102"));
    SetStreetFilter(QString());
}

// Codes 165 ("Ґ") and 164 ("¤") are on both sides of the limit.
TEST(Seek, TypedCharacterStartsTheFind) {
    // Digits and Cyrillic letters start a find; Latin letters, the space and the minus do not. The
    // limit is on Windows-1251 codes, not on Unicode values.
    const std::pair<const char*, bool> cases[] = {
        {"3", true},  {"А", true},  {"я", true},  {"і", true}, {"Ї", true},       {"a", false},
        {"Z", false}, {" ", false}, {"-", false}, {"Ґ", true}, {"\u00a4", false},
    };
    for (const auto& [ch, starts] : cases)
        EXPECT_EQ(StartsTypedFind(u(ch).at(0)), starts) << ch;
}

TEST(DbSeek, TypedFindByCodeOrName) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    fillPeople(m);
    struct Case {
        QChar typed;
        const char *answer, *message, *family;
    };
    // The cases run in order on one cursor, so a failed find must still show the previous case's
    // person. The typed character chooses the column: a digit looks in the codes with the spaces
    // removed, so "3 123 400 006" finds 3123400006, and a letter looks for names that start with
    // the answer. Here case counts: "Пет" and "пет" find different people.
    const Case cases[] = {
        {u'3', "3 123 400 006", "", "Петренко Іван"},
        {u'3', "3 124", "Индивидуальный код 3 124 не найден в базе !", "Петренко Іван"},
        {u'П', "Пет", "", "Петренко Іван"},
        {u'п', "пет", "", "петренко Ольга"},
        {u'Ш', "Шз", "Физическое лицо Шз не найдено в базе !", "петренко Ольга"},
    };
    for (const Case& c : cases) {
        // An empty message means found; otherwise the answer is quoted as it was typed, spaces
        // included.
        EXPECT_EQ(TypedFind(Subject::People, c.typed, u(c.answer)), u(c.message)) << c.answer;
        EXPECT_EQ(family(m), u(c.family)) << c.answer;
    }
    m.run("Insert Into Firm (Name_Who, ID_Code) Values (?, ?)", {u("Агро"), u("55")});
    m.dm1->QbFirm->refresh();
    // The spaces are dropped for firm codes too, so "5 5" finds the firm with code 55.
    EXPECT_EQ(TypedFind(Subject::Firm, u'5', u("5 5")), QString());
    EXPECT_EQ(TypedFind(Subject::Firm, u'Б', u("Б")), u("Юридическое лицо Б не найдено в базе !"));
    EXPECT_EQ(TypedFind(Subject::Firm, u'6', u("6")), u("Код предприятия 6 не найден в базе !"));
}
