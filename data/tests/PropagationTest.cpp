// A parcel's changed cadastral number reaches its documents (all or nothing),
// and the holder in force is found.
#include "WorkingRows.h"
#include "data/Data4.h"
#include "data/ModuleHost.h"

#include <QDate>

using namespace WorkingRows;

namespace {
// One document of each kind linked to the parcel, numbered with its number.
void linkDocuments(const Modules& m, int parcel, const QString& ikn) {
    // Reads the highest key as that of the row just inserted, so it has to run straight after that
    // insert and before another row goes into the same table. The key column fills %1 and the
    // table %2.
    auto last = [&](const char* table, const char* key) {
        return m.value(QStringLiteral("Select Max(%1) From %2").arg(key, table)).toInt();
    };
    // Order is a reserved word in SQL, hence the quotes. The row's Number is the parcel's key; the
    // cadastral number goes into ID_IKN.
    m.run("Insert Into \"Order\" (Number, ID_IKN) Values (?, ?)", {parcel, ikn});
    m.run("Insert Into OrderLnk (ID_Order, ID_Code) Values (?, ?)", {last("\"Order\"", "ID_Order"), parcel});
    // A building carries the parcel's key itself, so it needs no link row and no key read back.
    m.run("Insert Into Building (ID_Object, ID_IKN) Values (?, ?)", {parcel, ikn});
    m.run("Insert Into TechDoc (ID_Kuatu) Values (?)", {ikn});
    m.run("Insert Into TechDocLnk (ID_TechDoc, ID_User, ID_Object) Values (?, 1, ?)",
          {last("TechDoc", "ID_TechDoc"), parcel});
    m.run("Insert Into Lease (ID_Kuatu) Values (?)", {ikn});
    m.run("Insert Into LeasePoly (ID_Lease, ID_Object) Values (?, ?)", {last("Lease", "ID_Lease"), parcel});
    m.run("Insert Into GosAkt (ID_Kuatu) Values (?)", {ikn});
    m.run("Insert Into GosaktLnk (ID_Gosakt, ID_User, ID_Object) Values (?, 1, ?)",
          {last("GosAkt", "ID_Gosakt"), parcel});
    m.run("Insert Into RegCard (IKN) Values (?)", {ikn});
    m.run("Insert Into RegCardLnk (ID_RegCard, ID_User, ID_Object) Values (?, 1, ?)",
          {last("RegCard", "ID_RegCard"), parcel});
    // The book gets '1' rather than the parcel's number; it is the record in the book that holds
    // the number, and numbers() reads that one.
    m.run("Insert Into BookReg (ID_Kuatu) Values ('1')");
    m.run("Insert Into BookRec (ID_BookReg, ID_Kuatu) Values (?, ?)", {last("BookReg", "ID_Bookreg"), ikn});
    m.run("Insert Into BookLnk (ID_BookRec, ID_Object) Values (?, ?)",
          {last("BookRec", "ID_BookRec"), parcel});
}

// The numbers the documents hold, in a fixed order.
QStringList numbers(const Modules& m, int parcel) {
    QStringList r;
    // One query for each of the seven kinds linkDocuments() adds, hence the lists of seven in the
    // checks. Documents are found by their links, not by the number, so a document that kept its
    // old number still shows up.
    for (const char* sql :
         {"Select ID_IKN From \"Order\" Where ID_Order In (Select ID_Order From OrderLnk Where ID_Code = ?)",
          "Select ID_IKN From Building Where ID_Object = ?",
          "Select ID_Kuatu From TechDoc Where ID_TechDoc In (Select ID_TechDoc From TechDocLnk Where "
          "ID_Object = ?)",
          "Select ID_Kuatu From Lease Where ID_Lease In (Select ID_Lease From LeasePoly Where ID_Object = ?)",
          "Select ID_Kuatu From GosAkt Where ID_Gosakt In (Select ID_Gosakt From GosaktLnk Where ID_Object = "
          "?)",
          "Select IKN From RegCard Where ID_RegCard In (Select ID_RegCard From RegCardLnk Where ID_Object = "
          "?)",
          "Select ID_Kuatu From BookRec Where ID_BookRec In (Select ID_BookRec From BookLnk Where ID_Object "
          "= ?)"})
        r << m.value(sql, {parcel}).toString();
    return r;
}
} // namespace

VLM_BOTH_BACKENDS(Propagation, ANewNumberReachesTheParcelsDocumentsOnly, DbKind kind) {
    Modules m(kind);
    const QString oldNumber = "1111111111:01:001:0001", other = "2222222222:01:001:0001";
    const int parcel = addParcel(m, oldNumber);
    const int otherParcel = addParcel(m, other);
    linkDocuments(m, parcel, oldNumber);
    linkDocuments(m, otherParcel, other);
    startWorking(m);
    // DM4 is a global pointer to this local module. It is set before Create() and taken back at
    // the end of the test, before dm4 goes out of scope.
    TDM4 dm4;
    DM4 = &dm4;
    dm4.Create();
    TDM1& dm = *m.dm1;
    // Each list is left on its last row, so the later check for record 1 can't pass just because
    // the list never moved.
    for (Dataset* ds : {dm.QbOrder, dm.QbTechDoc, dm.QbLease, dm.QbGosAkt, dm.QbRegCard})
        opened(ds).last();
    toParcel(m, oldNumber);
    Dataset& parcels = *dm.QbObject;
    // The number is changed through the dataset, not by SQL, because posting the parcel is what
    // carries it to the documents.
    auto renumber = [&](const QString& ikn) {
        parcels.edit();
        parcels.fieldByName("IKN").setAsString(ikn);
        parcels.post();
    };

    // Pasted unescaped into a statement, this quote would end the literal after the 0.
    const QString newNumber = "1111111111:01:001:0'02"; // a quote is a character like any other
    renumber(newNumber);
    EXPECT_EQ(numbers(m, parcel), QStringList(7, newNumber));
    // The update has to be limited to the parcel's own links: the second parcel has the same seven
    // kinds of document, and they stay as they were.
    EXPECT_EQ(numbers(m, otherParcel), QStringList(7, other));
    // The open lists show the new numbers, from their first rows.
    EXPECT_EQ(dm.QbGosAkt->recNo(), 1);
    EXPECT_EQ(dm.QbGosAkt->fieldByName("ID_Kuatu").AsString(), newNumber);
    EXPECT_EQ(dm.QbRegCard->fieldByName("IKN").AsString(), newNumber);
    // The building list is in dm4, unlike the lists above, which are in dm1.
    EXPECT_EQ(opened(dm4.QbBuilding).fieldByName("ID_IKN").AsString(), newNumber);

    // One refused statement: the parcel and every document keep their numbers,
    // and the parcel stays in edit with the number typed.
    failOn(m, "RegCard", "UPDATE");
    parcels.edit();
    // The stored number is newNumber by now, so typing the old one is a real change. It also tells
    // the two places apart below: the edit buffer holds oldNumber, the table newNumber.
    parcels.fieldByName("IKN").setAsString(oldNumber);
    EXPECT_TRUE(message([&] { parcels.post(); }).contains("injected failure"));
    EXPECT_EQ(parcels.state(), Dataset::State::Edit);
    EXPECT_EQ(parcels.fieldByName("IKN").AsString(), oldNumber);
    // Read by SQL, past the dataset, whose current row still holds the number typed.
    EXPECT_EQ(m.value("Select IKN From Object Where ID_Object = ?", {parcel}).toString(), newNumber);
    // All seven are compared, not just the card that refused, so an update made before the refusal
    // has to be undone too.
    EXPECT_EQ(numbers(m, parcel), QStringList(7, newNumber));
    EXPECT_EQ(dm.QbGosAkt->fieldByName("ID_Kuatu").AsString(), newNumber);
    // Drops the typed number and ends the edit, so that renumber() can start from the stored row.
    parcels.cancel();

    // With the setting off the documents keep their numbers.
    struct Off : ModuleHost {
        bool PropagateIknChanges() const override { return false; }
    } host;
    SetModuleHost(&host);
    renumber("3333333333:01:001:0001");
    // The parcel has moved on to the 3333333333 number while its documents stay at the one before.
    EXPECT_EQ(numbers(m, parcel), QStringList(7, newNumber));
    // The host is a local of this test, so the pointer to it is withdrawn before it is destroyed.
    SetModuleHost(nullptr);
    DM4 = nullptr;
}

VLM_BOTH_BACKENDS(Propagation, TheCurrentHolderIsTheFirstWhoseRightIsInForce, DbKind kind) {
    Modules m(kind);
    // Whether a right is in force depends on the day of the run, so the ends are kept as offsets
    // from today, not as fixed dates.
    const QDate today = QDate::currentDate();
    struct Holder {
        const char* name;
        int type;          // 1: a termination
        // Days from today: -1 ended yesterday, 365 ends in a year. As 0 is stored as a null
        // DateLast, a right ending today can't be written here.
        int lastFromToday; // 0: no end
    };
    // In case A the first holder's right ended yesterday and B is a termination, passed over
    // though it runs another 365 days, so C is current. In case E both rights are in force and the
    // earlier one, A, wins.
    struct Case {
        const char* parcel;
        std::vector<Holder> holders; // in date order
        const char* current;
    } cases[] = {
        {"A", {{"A", 0, -1}, {"B", 1, 365}, {"C", 2, 365}}, "C"},
        {"B", {{"A", 0, -1}, {"B", 0, 0}, {"C", 2, 365}}, "B"}, // open-ended: in force
        {"C", {{"A", 0, -10}, {"B", 0, -1}}, "B"},              // all ended: the last
        {"D", {{"A", 0, -1}, {"B", 0, 0}, {"C", 1, 0}}, "B"},
        {"E", {{"A", 0, 1}, {"B", 0, 2}}, "A"},
    };
    for (const Case& c : cases) {
        const int parcel = addParcel(m, c.parcel);
        // Each holder starts a year after the one before (2000, 2001, 2002), which makes the order
        // of the list the order of the dates. The count begins again for each parcel.
        int year = 2000;
        for (const Holder& h : c.holders)
            m.run(
                "Insert Into UserRec (ID_Object, ID_Type, DateFirst, DateLast, NameUser) Values (?, ?, ?, ?, "
                "?)",
                {parcel, h.type, m.conn().dialect().dateValue(QDate(year++, 1, 1)),
                 h.lastFromToday ? m.conn().dialect().dateValue(today.addDays(h.lastFromToday)) : QVariant(),
                 u(h.name)});
    }
    startWorking(m);
    for (const Case& c : cases) {
        // LocateCurrentUser() takes no parcel, so the register has to stand on the right one
        // first.
        toParcel(m, c.parcel);
        m.dm1->LocateCurrentUser();
        EXPECT_EQ(m.dm1->TbUser->fieldByName("NameUser").AsString(), u(c.current)) << c.parcel;
    }
    // With the holders' table closed the call must leave it closed, not open it to search.
    m.dm1->TbUser->close();
    m.dm1->LocateCurrentUser();
    EXPECT_FALSE(m.dm1->TbUser->isActive());
}
