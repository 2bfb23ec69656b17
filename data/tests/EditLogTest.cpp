// The edit log: created, changed and deleted parcels, holders, cards, acts,
// leases, buildings and owners, each under this run's row of the run log.
#include "WorkingRows.h"
#include "data/Data4.h"

#include <QDate>

using namespace WorkingRows;

namespace {
// The members follow the column order of the query in logRows. In type, 1 stands for created, 2
// for changed and 3 for deleted; run links the entry to the run log through ID_EventUser.
struct LogRow {
    int type = 0;
    QString table;
    int code = 0;
    QString note;
    int run = 0;
};

// Sorting by the key returns the entries in the order they were written, so the tests can address
// them by position. The whole log is read each time, and positions count from the last time a test
// emptied it.
std::vector<LogRow> logRows(const Modules& m) {
    QSqlQuery q = m.run("Select ID_TypeEvent, TableName, ID_Code, Note, ID_EventUser From EventEdit "
                        "Order By ID_EventEdit");
    std::vector<LogRow> rows;
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toString(),
                        q.value(4).toInt()});
    return rows;
}
} // namespace

VLM_BOTH_BACKENDS(EditLog, ChangesAreLoggedOnlyWhenTheRecordDiffers, DbKind kind) {
    Modules m(kind);
    // The address alone fills 200 characters. With the 22 characters of the number and the
    // separator in front, the note would reach at least 225, which forces the cut to 200 checked
    // below.
    const QString longAddress = QString(u("вул. Довга, ")).leftJustified(200, QLatin1Char('x'));
    const int parcel = addParcel(m, "1234567890:01:001:0001", longAddress);
    startWorking(m);
    toParcel(m, "1234567890:01:001:0001");
    TDM1& dm = *m.dm1;
    Dataset& parcels = *dm.QbObject;
    // Whatever the setup has logged is removed, so that the counts below start from zero.
    m.run("Delete From EventEdit");

    // Unchanged, or changed only in its mark and flag: nothing is written.
    parcels.edit();
    parcels.post();
    parcels.edit();
    parcels.fieldByName("Ok").setAsString(u("ю"));
    parcels.fieldByName("Flag").setAsString(u("ь"));
    parcels.post();
    EXPECT_TRUE(logRows(m).empty());

    parcels.edit();
    parcels.fieldByName("Area").setAsFloat(1250.5);
    parcels.post();
    std::vector<LogRow> rows = logRows(m);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type, 2);
    EXPECT_EQ(rows[0].table, "object");
    EXPECT_EQ(rows[0].code, parcel);
    EXPECT_EQ(rows[0].run, m.dm2->RunId);
    EXPECT_EQ(rows[0].note.size(), 200);
    EXPECT_TRUE(rows[0].note.startsWith(u("1234567890:01:001:0001 | вул. Довга, xx")))
        << rows[0].note.toStdString();

    // New rows are logged as created, whatever their snapshot.
    parcels.append();
    parcels.fieldByName("IKN").setAsString("B");
    parcels.fieldByName("Address").setAsString(u("вул. Нова"));
    parcels.fieldByName("Area").setAsFloat(12.5);
    parcels.post();
    rows = logRows(m);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].type, 1);
    EXPECT_EQ(rows[1].code, parcels.fieldByName("ID_Object").AsInteger());
    // The area is compared through the field's own display text, because the note carries the
    // formatted value and not the raw 12.5.
    EXPECT_EQ(rows[1].note, u("B | вул. Нова | ") + parcels.fieldByName("Area").displayText());

    // A card's flag counts; acts and leases are described by their numbers.
    Dataset& cards = opened(dm.QbRegCard);
    cards.append();
    cards.fieldByName("IKN").setAsString("1234567890");
    cards.fieldByName("C_Number").setAsString("7");
    cards.post();
    cards.edit();
    cards.fieldByName("Flag").setAsString("*");
    cards.post();
    Dataset& acts = opened(dm.QbGosAkt);
    acts.append();
    acts.fieldByName("ID_Kuatu").setAsString("1234567890");
    acts.post();
    Dataset& leases = opened(dm.QbLease);
    leases.append();
    leases.fieldByName("ID_Kuatu").setAsString("1234567890");
    leases.fieldByName("LeaserName").setAsString(u("ТОВ Нива"));
    leases.post();
    rows = logRows(m);
    ASSERT_EQ(rows.size(), 6u);
    struct Expected {
        int type;
        const char* table;
        // The card number entered as 7 appears padded to 000007. The last parts are numbers given
        // at the save: they start with 12345, the first five digits of the entered code, and their
        // next two digits differ between cards, acts and leases.
        QString note;
    } expected[] = {
        {1, "regcard", "1234567890 | 000007 | 1234501000000001"},
        {2, "regcard", "1234567890 | 000007 | 1234501000000001"},
        {1, "gosakt", "1234567890 |  | 1234502000000001"},
        {1, "lease", u("1234567890 | ТОВ Нива | 1234515000000001")},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(rows[i + 2].type, expected[i].type) << i;
        EXPECT_EQ(rows[i + 2].table, expected[i].table) << i;
        EXPECT_EQ(rows[i + 2].note, expected[i].note) << i;
    }
    EXPECT_EQ(rows[2].code, cards.fieldByName("ID_RegCard").AsInteger());

    // A deleted holder is logged with its name before it goes.
    toParcel(m, "1234567890:01:001:0001");
    Dataset& holders = opened(dm.TbUser);
    holders.append();
    holders.fieldByName("NameUser").setAsString(u("Мельник"));
    // A person code of 0 keeps the save from replacing the typed name with one looked up, so the
    // note of the deletion can be compared with that name.
    holders.fieldByName("ID_People").setAsInteger(0);
    holders.post();
    // The key is read before the deletion, since afterwards the dataset no longer stands on this
    // row.
    const int holder = holders.fieldByName("ID_User").AsInteger();
    holders.deleteRecord();
    rows = logRows(m);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[6].type, 1);
    EXPECT_EQ(rows[7].type, 3);
    EXPECT_EQ(rows[7].table, "user");
    EXPECT_EQ(rows[7].code, holder);
    EXPECT_EQ(rows[7].note, u("Мельник"));
}

VLM_BOTH_BACKENDS(EditLog, WordsWithoutSnapshotOrRunAndTheBuildingModule, DbKind kind) {
    Modules m(kind);
    const int parcel = addParcel(m, "A");
    m.run("Insert Into Building (ID_Object, ID_IKN, Address, Name) Values (?, 'A', 'вул. Тиха', 'Будинок')",
          {parcel});
    startWorking(m);
    toParcel(m, "A");
    TDM4 dm4;
    // The global pointer is set before Create and cleared at the end of the test, because dm4 is a
    // local object and the pointer must not outlive it.
    DM4 = &dm4;
    dm4.Create();
    TDM1& dm = *m.dm1;
    m.run("Delete From EventEdit");

    // A change without a snapshot is logged; an unknown word logs a bare row.
    opened(dm.QbRegCard);
    // The card is stored by SQL and only read in, so no edit has taken a snapshot of it when
    // LogEvent is called directly.
    m.run("Insert Into RegCard (IKN) Values ('1')");
    dm.QbRegCard->refresh();
    dm.LogEvent("regcard", 2);
    dm.LogEvent("parcel", 1);
    std::vector<LogRow> rows = logRows(m);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].table, "regcard");
    EXPECT_EQ(rows[1].table, "parcel");
    // An unknown word is still stored as the table name, but there is no record to describe, so
    // the code stays 0 and the note empty.
    EXPECT_EQ(rows[1].code, 0);
    EXPECT_TRUE(rows[1].note.isEmpty());

    // Buildings and owners log their own posts, compared with the snapshots
    // their module takes: an unchanged post logs nothing.
    Dataset& buildings = opened(dm4.QbBuilding);
    ASSERT_FALSE(buildings.isEmpty());
    buildings.edit();
    buildings.post();
    EXPECT_EQ(logRows(m).size(), 2u);
    buildings.edit();
    buildings.fieldByName("Name").setAsString(u("Склад"));
    buildings.post();
    rows = logRows(m);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].note, u("A | вул. Тиха | Склад"));
    Dataset& owners = opened(dm4.TbOwner);
    owners.append();
    owners.fieldByName("NameUser").setAsString(u("Бойко"));
    owners.post();
    owners.edit();
    owners.fieldByName("NameUser").setAsString(u("Бойко О."));
    owners.post();
    rows = logRows(m);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3].type, 1);
    EXPECT_EQ(rows[4].type, 2);
    EXPECT_EQ(rows[4].code, owners.fieldByName("ID_Owner").AsInteger());
    EXPECT_EQ(rows[4].note, u("Бойко О."));

    // Without this run's row the log cannot be written: the save is refused
    // and leaves the parcel as it was, still in edit.
    const int run = m.dm2->RunId;
    // The run number is set aside and replaced by 0, which makes the log entry fail. The parcel's
    // post has to fail with it, so that no change is stored without its entry.
    m.dm2->RunId = 0;
    Dataset& parcels = *dm.QbObject;
    parcels.edit();
    parcels.fieldByName("Address").setAsString(u("вул. Інша"));
    EXPECT_FALSE(message([&] { parcels.post(); }).isEmpty());
    EXPECT_EQ(parcels.state(), Dataset::State::Edit);
    EXPECT_EQ(m.value("Select Address From Object Where ID_Object = ?", {parcel}).toString(), u("вул. Тиха"));
    m.dm2->RunId = run;
    // The refused post kept the typed address in the row, so once the run number is back the same
    // edit can be posted again without entering anything anew.
    parcels.post();
    EXPECT_EQ(m.value("Select Address From Object Where ID_Object = ?", {parcel}).toString(), u("вул. Інша"));
    DM4 = nullptr;
}
