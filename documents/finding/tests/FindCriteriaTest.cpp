// The find and selection criteria of the documents' registers on a seeded
// register: which rows each finds, the walk through the matches and where
// the registers stand afterwards.
#include "documents/finding/FindCriteria.h"
#include "data/Data4.h"
#include "data/tests/ModulesFixture.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/SqlDialect.h"

#include <QDateTime>
#include <QSet>

namespace {
// Runs the find and selection criteria against a few hand-made rows on both database backends and
// compares the keys they find with the keys noted while inserting. Seeded fills the database,
// reopens the register datasets and points the global DM4 at its own module; the tests then name
// rows by position, such as s.entry[2]. One test sends a table of values through Selection and
// collects each result with keys(). The others drive Search and GoTo and then read the register
// datasets themselves, since moving those is the effect under test.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// m is declared first, so it is built before dm4 and destroyed after it. The key lists keep
// insertion order, which lets a test name a row by its place in the seed.
struct Seeded {
    Modules m;
    TDM4 dm4;
    QList<int> book, entry, lease, tech, building, owner;
    explicit Seeded(DbKind kind) : m(kind) {
        m.startWorking();
        DM4 = &dm4;
        const SqlDialect& d = m.conn().dialect();
        // The highest key belongs to the new row only while keys grow and nothing else inserts, so
        // this is called straight after each insert.
        auto last = [&](const char* table, const char* key) {
            return m
                .value(QStringLiteral("Select Max(%1) From %2").arg(QLatin1String(key), QLatin1String(table)))
                .toInt();
        };
        for (const char* n : {"1", "2"}) {
            m.run(QStringLiteral("Insert Into BookReg (Number, ID_Kuatu) Values (?, '1')"),
                  {QString::fromLatin1(n)});
            book << last("BookReg", "ID_Bookreg");
        }
        struct E {
            int book;
            const char *number, *user, *ot, *sub;
            QVariant decDate;
        };
        // The time of day matters: a search for 5 March 2020 has to find 14:30 as well, which a
        // plain comparison with midnight would miss.
        const QVariant at1430 = d.dateValue(QDateTime(QDate(2020, 3, 5), QTime(14, 30)));
        // Each row is the sole holder of some feature: "%" and "'" occur only in the second name,
        // "_" only in the fourth. "жук" stands in the user name of the first, the sub-user of the
        // second and the other name of the third, so a search over one column and one over three
        // give different sets. "000015" and "15" are equal as numbers and differ as text.
        const E rows[] = {{0, "000015", "ЖУК Петро", "", "", at1430},
                          {0, "2", "Іван Жаба 50% O'Brien", "", "Жукова Ганна", QVariant()},
                          {1, "7", "Їжак", "Тетяна жук", "", QVariant()},
                          {1, "15", "Ab_c", "", "", QVariant()}};
        for (const E& e : rows) {
            m.run(QStringLiteral(
                      "Insert Into BookRec (ID_BookReg, Number, User_Name, Ot_Name, Sub_User, Dec_Date) "
                      "Values (?, ?, ?, ?, ?, ?)"),
                  {book[e.book], u(e.number), u(e.user), u(e.ot), u(e.sub), e.decDate});
            entry << last("BookRec", "ID_BookRec");
        }
        // Null and 0 must both count as a plain lease and 1 as a sublease, so the Null row checks
        // that a missing kind is not dropped.
        for (const QVariant& kind : {QVariant(), QVariant(0), QVariant(1)}) {
            m.run(QStringLiteral("Insert Into Lease (ID_TypeLease) Values (?)"), {kind});
            lease << last("Lease", "ID_Lease");
        }
        m.run(QStringLiteral("Insert Into TypeTech (ID_TypeTech, Name) Values (5, ?)"),
              {u("Проект землеустрою")});
        const char* numbers[][2] = {
            {"12", "Технічна документація"}, {"12/3", "Проект відведення"}, {"312", "Інше"}};
        // Prefix "12" must find "12" and "12/3" but not "312", which merely contains it. The list
        // is still empty on the first pass, so the first document alone gets kind 5.
        for (const auto& n : numbers) {
            m.run(QStringLiteral("Insert Into TechDoc (Doc_Number, Name, ID_TypeDoc) Values (?, ?, ?)"),
                  {u(n[0]), u(n[1]), tech.isEmpty() ? QVariant(5) : QVariant()});
            tech << last("TechDoc", "ID_TechDoc");
        }
        m.run(QStringLiteral("Insert Into People (Family) Values (?)"), {u("Коваль")});
        const int person = last("People", "ID_People");
        for (const char* address : {"вул. Лісова, 3", "вул. Польова, 5"}) {
            m.run(QStringLiteral("Insert Into Building (Address, ID_IKN) Values (?, '1')"), {u(address)});
            building << last("Building", "ID_Building");
        }
        // One person holds three shares in two buildings. A search by holder therefore has three
        // matches, and the step from the second to the third changes the owner row while the
        // building stays.
        for (int b : {building[0], building[1], building[1]}) {
            m.run(QStringLiteral("Insert Into Owner (ID_Building, ID_TypeOwner, ID_People) Values (?, 1, ?)"),
                  {b, person});
            owner << last("Owner", "ID_Owner");
        }
        // The rows were inserted by plain SQL, past these datasets, so they are closed and opened
        // again to read them.
        for (Dataset* ds : {DM1->QbBookReg, DM1->TbBookRec, DM1->QbLease, DM1->QbTechDoc}) {
            ds->close();
            ds->open();
        }
        // Ordering by key makes the first building the one inserted first, and without a master
        // source the list holds both. The tests on walking and marking rely on both facts.
        dm4.QbBuilding->setSql(QStringLiteral("Select *\nFrom Building\nOrder By ID_Building"));
        dm4.QbBuilding->setMasterSource(nullptr);
        dm4.QbBuilding->open();
        dm4.TbOwner->open();
    }
    // The body runs before the members are destroyed, so the global is cleared while dm4 still
    // exists.
    ~Seeded() { DM4 = nullptr; }
};

// Gives the result as a set, so row order and repeated keys do not count. An inactive dataset
// gives the same empty set as a search without matches, and the walk leaves the cursor at the end.
QSet<int> keys(Dataset& ds, const char* key) {
    QSet<int> r;
    if (!ds.isActive())
        return r;
    ds.first();
    while (!ds.eof()) {
        r.insert(ds.fieldByName(QString::fromLatin1(key)).AsInteger());
        ds.next();
    }
    return r;
}

// Criterion names are compared exactly, including case: the record search has "Субъект права" and
// the book selection "субъект права". An unknown name records a failure and gives -1, which Run
// refuses.
int index(const Finding::Member& m, const char* name) {
    for (int i = 0; i < m.criteria.size(); ++i)
        if (m.criteria[i].name == u(name))
            return i;
    ADD_FAILURE() << name;
    return -1;
}
} // namespace

// Each criterion finds exactly its rows: literal "%", "_" and "'", case and
// Ukrainian letters folded, key and entry numbers by value or text, whole
// days, the lease kinds, prefixes and the technical document's kind.
VLM_BOTH_BACKENDS(FindCriteria, EachCriterionFindsItsRows, DbKind kind) {
    Seeded s(kind);
    const QList<int>& e = s.entry;
    struct Case {
        const Finding::Member& member;
        const char *criterion, *value, *key;
        QSet<int> expected;
    };
    // Empty or unreadable input depends on the criterion: empty text finds all four entries, an
    // empty record code none, and "15a" or "вчора" none. Dates are read month first, so
    // "03.05.2020" is 5 March and finds the first entry, while "05.03.2020" is 3 May and finds
    // nothing. A typed "000015" in the record search finds the entry stored as "15" and not the
    // one stored with zeros.
    const Case cases[] = {
        {Finding::SeekRecord(), "Субъект права", "жук", "ID_BookRec", {e[0]}},
        {Finding::SeekRecord(), "Субъект права", "їж", "ID_BookRec", {e[2]}},
        {Finding::SeekRecord(), "Субъект права", "%", "ID_BookRec", {e[1]}},
        {Finding::SeekRecord(), "Субъект права", "_", "ID_BookRec", {e[3]}},
        {Finding::SeekRecord(), "Субъект права", "'", "ID_BookRec", {e[1]}},
        {Finding::SeekRecord(), "Субъект права", "", "ID_BookRec", {e[0], e[1], e[2], e[3]}},
        {Finding::SeekRecord(), "Номер записи", "15", "ID_BookRec", {e[3]}},
        {Finding::SeekRecord(), "Номер записи", "000015", "ID_BookRec", {e[3]}},
        {Finding::SeekRecord(), "Номер записи", "x", "ID_BookRec", {}},
        {Finding::SelectBook(), "субъект права", "жук", "ID_BookRec", {e[0], e[1], e[2]}},
        {Finding::SelectBook(), "номер по порядку", "15", "ID_BookRec", {e[0], e[3]}},
        {Finding::SelectBook(), "номер по порядку", "15a", "ID_BookRec", {}},
        {Finding::SelectBook(), "код записи", "", "ID_BookRec", {}},
        {Finding::SelectBook(), "дата принятия документа", "03.05.2020", "ID_BookRec", {e[0]}},
        {Finding::SelectBook(), "дата принятия документа", "05.03.2020", "ID_BookRec", {}},
        {Finding::SelectBook(), "дата принятия документа", "вчора", "ID_BookRec", {}},
        {Finding::SelectLease(), "вид аренды", "оренда", "ID_Lease", {s.lease[0], s.lease[1]}},
        {Finding::SelectLease(), "вид аренды", "суборенда", "ID_Lease", {s.lease[2]}},
        {Finding::SelectLease(), "вид аренды", "інше", "ID_Lease", {s.lease[2]}},
        {Finding::SelectTechDoc(), "номер документации", "12", "ID_TechDoc", {s.tech[0], s.tech[1]}},
        {Finding::SelectTechDoc(), "наименование документации", "ВІДВЕД", "ID_TechDoc", {s.tech[1]}},
        {Finding::SelectTechDoc(), "вид документации", "землеустрою", "ID_TechDoc", {s.tech[0]}},
        {Finding::SelectBuilding(),
         "ФИО субъекта права",
         " коваль ",
         "ID_Owner",
         {s.owner[0], s.owner[1], s.owner[2]}},
        {Finding::SeekBuilding(), "Адрес объекта", "польова", "ID_Building", {s.building[1]}},
        {Finding::SeekBuilding(),
         "Физическое лицо",
         "ОВАЛ",
         "ID_Owner",
         {s.owner[0], s.owner[1], s.owner[2]}},
        {Finding::SeekBuilding(), "Физическое лицо", "овалі", "ID_Owner", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.criterion) + " / " + c.value);
        Finding::Selection sel(c.member);
        // Run must also accept values it cannot read, such as "вчора"; they show as an empty
        // result, not as a refusal.
        ASSERT_TRUE(sel.Run(index(c.member, c.criterion), u(c.value)));
        EXPECT_EQ(keys(*sel.QbSelect, c.key), c.expected);
    }
    // On SQLite the holder's name narrows through its substring index.
    const Finding::Criterion& family = Finding::SeekBuilding().criteria[0];
    EXPECT_EQ(Finding::Build(family, u("овал"), s.m.conn()).sql.contains(QLatin1String("MATCH")),
              kind == DbKind::SQLite);
    Finding::Selection book(Finding::SelectBook());
    book.Run(index(Finding::SelectBook(), "субъект права"), u("жук"));
    EXPECT_EQ(book.StatusText(), u("Найдено записей: 3"));
    // No field chosen: nothing runs and the result stays.
    EXPECT_FALSE(book.Run(-1, u("жук")));
    EXPECT_TRUE(book.QbSelect->isActive());
}

// Three matches: the run shows the first, each "find next" the following one
// and after the last the first again; an entry of another book moves the
// books first, then the entries.
VLM_BOTH_BACKENDS(FindCriteria, FindWalksTheMatchesAndMovesBothLists, DbKind kind) {
    Seeded s(kind);
    Finding::Search search(Finding::SeekRecord());
    search.Run(0, u("ж"));
    // Read from the register's own dataset on each call, so the checks see where the user's list
    // stands and not the search's private result.
    auto current = [&] { return DM1->TbBookRec->fieldByName(QStringLiteral("ID_BookRec")).AsInteger(); };
    auto currentBook = [&] { return DM1->QbBookReg->fieldByName(QStringLiteral("ID_Bookreg")).AsInteger(); };
    const QList<int>& e = s.entry;
    EXPECT_EQ(current(), e[0]);
    QList<int> walk;
    // "ж" matches ЖУК, Жаба and Їжак but not Ab_c. Run already stands on the first, so four steps
    // give second, third, first, second and cross the wrap once.
    for (int i = 0; i < 4; ++i) {
        search.FindNext();
        walk << current();
    }
    EXPECT_EQ(walk, (QList<int>{e[1], e[2], e[0], e[1]}));
    // The walk ended on the second entry, in the first book, so reaching Їжак requires a change of
    // book.
    search.Run(0, u("Їжак"));
    EXPECT_EQ(currentBook(), s.book[1]);
    EXPECT_EQ(current(), e[2]);

    // The card variant with an empty box runs nothing.
    Finding::Search lease(Finding::SeekLease());
    lease.Run(0, u("  "));
    EXPECT_FALSE(lease.IsOpen());

    // A building found through its holder moves both lists; by address only the buildings.
    Finding::Search building(Finding::SeekBuilding());
    building.Run(0, u("коваль"));
    EXPECT_EQ(s.dm4.QbBuilding->fieldByName(QStringLiteral("ID_Building")).AsInteger(), s.building[0]);
    building.FindNext();
    EXPECT_EQ(s.dm4.QbBuilding->fieldByName(QStringLiteral("ID_Building")).AsInteger(), s.building[1]);
    EXPECT_EQ(s.dm4.TbOwner->fieldByName(QStringLiteral("ID_Owner")).AsInteger(), s.owner[1]);
    building.FindNext();
    EXPECT_EQ(s.dm4.TbOwner->fieldByName(QStringLiteral("ID_Owner")).AsInteger(), s.owner[2]);
    // Starts from the second building and its last owner. The address search names no owner, so
    // the owner list ends on the first owner of the building it came to.
    building.Run(6, u("лісова"));
    EXPECT_EQ(s.dm4.QbBuilding->fieldByName(QStringLiteral("ID_Building")).AsInteger(), s.building[0]);
    EXPECT_EQ(s.dm4.TbOwner->fieldByName(QStringLiteral("ID_Owner")).AsInteger(), s.owner[0]);

    // Marks walk down the buildings and stay on the last one.
    s.dm4.QbBuilding->first();
    Finding::MarkCurrent(*s.dm4.QbBuilding, QStringLiteral("ID_Building"), true);
    EXPECT_EQ(s.dm4.QbBuilding->fieldByName(QStringLiteral("ID_Building")).AsInteger(), s.building[1]);
    Finding::MarkCurrent(*s.dm4.QbBuilding, QStringLiteral("ID_Building"), true);
    EXPECT_EQ(s.dm4.QbBuilding->fieldByName(QStringLiteral("ID_Building")).AsInteger(), s.building[1]);
    // Counting in the database shows that the second call did mark the last building, although the
    // cursor had nowhere to go.
    EXPECT_EQ(s.m.value(QStringLiteral("Select Count(*) From Building Where Ok = ?"), {u("ю")}).toInt(), 2);
}

// A selected entry whose book the list lacks leaves book and entry in place.
VLM_BOTH_BACKENDS(FindCriteria, SelectionGoesToBookThenEntry, DbKind kind) {
    Seeded s(kind);
    Finding::Selection sel(Finding::SelectBook());
    sel.Run(index(Finding::SelectBook(), "субъект права"), u("Їжак"));
    sel.GoTo();
    EXPECT_EQ(DM1->TbBookRec->fieldByName(QStringLiteral("ID_BookRec")).AsInteger(), s.entry[2]);
    DM1->QbBookReg->first();
    // The filter hides the second book from the list while the selection, which queries the
    // database, still finds its entry. GoTo then has a match it cannot show.
    DM1->QbBookReg->setFilter(QStringLiteral("ID_Bookreg = %1").arg(s.book[0]));
    DM1->QbBookReg->setFiltered(true);
    sel.Run(index(Finding::SelectBook(), "субъект права"), u("Їжак"));
    sel.GoTo();
    EXPECT_EQ(DM1->QbBookReg->fieldByName(QStringLiteral("ID_Bookreg")).AsInteger(), s.book[0]);
    EXPECT_NE(DM1->TbBookRec->fieldByName(QStringLiteral("ID_BookRec")).AsInteger(), s.entry[2]);
}
