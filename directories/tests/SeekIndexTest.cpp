// The name searches over SQLite's substring index: the same rows in the same
// order as reading every name, kept in step by the database's triggers, and
// made for a database that has none.
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "data/tests/ModulesFixture.h"
#include "directories/Seek.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/Transaction.h"

using namespace Seek;

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

const char* const kFamilies[] = {
    "ҐАНОК Євген",
    "Євгенко Ірина",
    "Д'Артаньян Їжак",
    "Д’Артаньян Ігор",
    "Ґудзь Ївга",
    "ТОВ \"Світанок\"",
    "Сто%_відсотків",
    "Зворотна\\риска",
    "Виноград\u1C82ва Олена", // a newer form of "о" that our LIKE folds to it
    "Шевченко Тарас",
    "ΣΑΣ Ок",
};

void fillPeople(const Modules& m) {
    for (const char* f : kFamilies)
        m.run("Insert Into People (Family) Values (?)", {u(f)});
    m.dm1->QbPeople->refresh();
}

const Schema::TextIndex& peopleIndex() {
    return *Schema::textIndex(QStringLiteral("People"), QStringLiteral("Family"));
}

QString family(const Modules& m) {
    return m.dm1->QbPeople->fieldByName("Family").AsString();
}

// The families the search found, as find next shows them from the first
// one, once round and back to the first.
QStringList found(const Modules& m, Search& s, const QString& text) {
    m.dm1->QbPeople->first();
    s.search(0, text);
    if (s.isEmpty())
        return {};
    QStringList r{family(m)};
    for (int i = 0; i < s.QbSelect->recordCount(); ++i) {
        s.findNext();
        r << family(m);
    }
    return r;
}

int matches(const Modules& m, const QString& phrase) {
    const QString name = peopleIndex().name;
    return TestDb::runAll(m.conn(), QStringLiteral("SELECT count(*) FROM %1 WHERE %1 MATCH ?").arg(name),
                          {phrase})
        .value(0)
        .toInt();
}
} // namespace

// Every text gives the rows holding it, in the same order and the same find
// next steps whether the index narrows the search or every name is read;
// the index answers texts of three characters or more, of the letters and
// signs it folds as our LIKE does.
VLM_BOTH_BACKENDS(SeekIndex, TextsFindTheSameRowsWithAndWithoutTheIndex, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    fillPeople(m);
    struct Case {
        const char* text;
        std::vector<int> rows; // kFamilies
        bool indexed;          // SQLite's index answers it
        bool sqliteOnly = false;
    };
    const Case cases[] = {
        {"євген", {0, 1}, true},
        {"ЄВГЕН", {0, 1}, true},
        {"ҐАН", {0}, true},     // at the start
        {"ньян", {2, 3}, true}, // in the middle
        {"тарас", {9}, true},   // at the end
        {"  Ївга ", {4}, true}, // trimmed
        {"Ґа", {0}, false},     // two characters
        {"ян", {2, 3}, false},
        {"ґ", {0, 4}, false},
        {"і", {1, 3, 5, 6}, false},
        {"ї", {2, 4}, false},
        {"'", {2}, false},
        {"’", {3}, false},
        {"Д'А", {2}, true}, // the two apostrophes stay apart
        {"д’артаньян", {3}, true},
        {"\"", {5}, false},
        {"\"Світ", {5}, true},
        {"ок\"", {5}, true},
        {"%", {6}, false},
        {"_", {6}, false},
        {"%_в", {6}, true},
        {"о%_", {6}, true},
        {"\\", {7}, false},
        {"а\\р", {7}, true},
        {"σασ", {10}, false, true}, // Greek: read name by name; the server does not fold it
        {"нема", {}, true},
        {"градова", {8}, true, true}, // the server's ILIKE keeps the newer "о" apart
    };
    Search s(Subject::People);
    auto all = [&] {
        std::vector<QStringList> r;
        for (const Case& c : cases)
            r.push_back(found(m, s, u(c.text)));
        return r;
    };
    const std::vector<QStringList> withIndex = all();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        if (c.sqliteOnly && m.isPg())
            continue;
        QStringList expected;
        for (int row : c.rows)
            expected << u(kFamilies[row]);
        QStringList got = withIndex[i];
        if (!got.isEmpty()) {
            EXPECT_EQ(got.first(), got.last()); // find next came round to the first
            got.removeLast();
        }
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected);
    }
    SchemaUpgrade upgrade(m.conn());
    ASSERT_TRUE(upgrade.TextIndexWhole(peopleIndex()));
    if (m.isPg()) {
        // The server's own ILIKE reads the names through the trigram index.
        Transaction plan(m.conn());
        m.run(QStringLiteral("SET LOCAL enable_seqscan = off"));
        QString steps;
        QSqlQuery q = m.run(u("EXPLAIN SELECT * FROM \"People\" WHERE \"Family\" ILIKE '%євген%'"));
        while (q.next())
            steps += q.value(0).toString() + QLatin1Char('\n');
        plan.rollback();
        EXPECT_TRUE(steps.contains(peopleIndex().name, Qt::CaseInsensitive)) << steps.toStdString();
        EXPECT_EQ(upgrade.CreateMissingIndexes(), 0);
        m.run(QStringLiteral("DROP INDEX \"%1\"").arg(peopleIndex().name));
        EXPECT_FALSE(upgrade.TextIndexWhole(peopleIndex()));
        EXPECT_EQ(upgrade.CreateMissingIndexes(), 1);
        EXPECT_TRUE(upgrade.TextIndexWhole(peopleIndex()));
        return;
    }

    // Without a trigger the index is not used: every name is read.
    m.run(QStringLiteral("DROP TRIGGER %1").arg(peopleIndex().triggers()[1]));
    ASSERT_FALSE(upgrade.TextIndexWhole(peopleIndex()));
    const std::vector<QStringList> everyName = all();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(withIndex[i], everyName[i]) << cases[i].text;

    // An emptied index finds nothing where it is asked, which shows where it is.
    EXPECT_EQ(upgrade.CreateMissingIndexes(), 1);
    m.run(QStringLiteral("INSERT INTO %1 (%1) VALUES ('delete-all')").arg(peopleIndex().name));
    const std::vector<QStringList> emptied = all();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(emptied[i], cases[i].indexed ? QStringList() : everyName[i]) << cases[i].text;
}

// Rows written by any statement are in the index at once: a person added,
// renamed and deleted; a firm and a street added.
TEST(DbSeekIndex, TriggersKeepTheIndexInStep) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    fillPeople(m);
    Search s(Subject::People);
    const auto count = [&](const char* text) {
        s.search(0, u(text));
        return s.isEmpty() ? 0 : s.QbSelect->recordCount();
    };
    EXPECT_EQ(count("петрен"), 0);
    m.run("Insert Into People (Family) Values (?)", {u("Петренко Олег")});
    EXPECT_EQ(count("петрен"), 1);
    m.run("Update People Set Family = ? Where Family = ?", {u("Сидоренко Олег"), u("Петренко Олег")});
    EXPECT_EQ(count("петрен"), 0);
    EXPECT_EQ(count("СИДОРЕН"), 1);
    m.run("Update People Set Taxcode = ? Where Family = ?", {u("1234567890"), u("Сидоренко Олег")});
    EXPECT_EQ(count("сидорен"), 1);
    m.run("Delete From People Where Family = ?", {u("Сидоренко Олег")});
    EXPECT_EQ(count("сидорен"), 0);
    EXPECT_EQ(count("євген"), 2);

    m.run("Insert Into Firm (Name_Who, ID_Code) Values (?, ?)", {u("ТОВ \"Лан-Агро\""), u("1234")});
    Search firms(Subject::Firm);
    firms.search(0, u("лан-агр"));
    EXPECT_EQ(firms.isEmpty() ? 0 : firms.QbSelect->recordCount(), 1);
    m.run("Insert Into Street (ID_Kuatu, ID_TypeStreet, NameStreet) Values (?, 1, ?)",
          {u("3200180101"), u("Героїв Майдану")});
    m.dm2->TbStreet->refresh();
    Search streets(Subject::Street);
    streets.search(0, u("ГЕРОЇВ"));
    EXPECT_EQ(streets.isEmpty() ? 0 : streets.QbSelect->recordCount(), 1);
}

// A database made before the index gets it at start, filled with the rows it
// holds; one that lost a trigger gets it again, without the stale texts.
TEST(DbSeekIndex, OlderDatabaseGetsTheIndexWithItsRows) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    SchemaUpgrade upgrade(m.conn());
    const Schema::TextIndex& ix = peopleIndex();
    for (const QString& t : ix.triggers())
        m.run(QStringLiteral("DROP TRIGGER %1").arg(t));
    m.run(QStringLiteral("DROP TABLE %1").arg(ix.name));
    fillPeople(m);
    EXPECT_FALSE(upgrade.TextIndexWhole(ix));
    Search s(Subject::People);
    EXPECT_EQ(found(m, s, u("євген")).size(), 3);

    EXPECT_EQ(upgrade.CreateMissingIndexes(), 1);
    EXPECT_TRUE(upgrade.TextIndexWhole(ix));
    EXPECT_EQ(matches(m, u("\"євген\"")), 2);
    EXPECT_EQ(found(m, s, u("євген")).size(), 3);
    EXPECT_EQ(upgrade.CreateMissingIndexes(), 0);

    m.run(QStringLiteral("DROP TRIGGER %1").arg(ix.triggers()[1]));
    m.run("Update People Set Family = ? Where Family = ?", {u("Шевчук Тарас"), u("Шевченко Тарас")});
    m.dm1->QbPeople->refresh();
    EXPECT_EQ(upgrade.CreateMissingTextIndexes(), 1);
    EXPECT_EQ(matches(m, u("\"шевчен\"")), 0);
    EXPECT_EQ(matches(m, u("\"шевчук\"")), 1);
    EXPECT_EQ(found(m, s, u("шевчук")), QStringList(2, u("Шевчук Тарас")));
}

// A text that many names hold is looked for by reading the names in their
// order, which fills the first page soonest; a rarer one goes through the
// index. A row taken out of the index shows which way each went.
TEST(DbSeekIndex, ManyRowsHoldingTheTextAreReadInOrder) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    {
        Transaction fill(m.conn());
        for (int i = 0; i <= 1000; ++i)
            m.run("Insert Into People (Family) Values (?)",
                  {u("Коваленко %1").arg(i, 4, 10, QLatin1Char('0'))});
        fill.commit();
    }
    const QVariant key = m.value("Select ID_People From People Where Family = ?", {u("Коваленко 0999")});
    m.run(
        QStringLiteral("INSERT INTO %1 (%1, rowid, Family) VALUES ('delete', ?, ?)").arg(peopleIndex().name),
        {key, u("Коваленко 0999")});
    Search s(Subject::People);
    const auto count = [&](const char* text) {
        s.search(0, u(text));
        return s.isEmpty() ? 0 : s.QbSelect->recordCount();
    };
    EXPECT_EQ(count("коваленко"), 1001);
    EXPECT_EQ(count("ленко 0998"), 1);
    EXPECT_EQ(count("ленко 0999"), 0);
}
