// The buildings data module: new rows, kind-20 barcodes, the edit log of its
// posts and deletions, the cascade of a deleted building, the plan objects
// of its parcel, the documents' attachment mark and the registry inquiry.
#include "WorkingRows.h"
#include "data/Data4.h"

#include "data/ModuleHost.h"

#include <QDate>
#include <QSet>

using namespace WorkingRows;

// The first building of a prefix gets serial 1, the next 2 whatever other
// prefixes hold; an edit keeps the barcode; new rows get their defaults and
// a creation event, an unchanged post none.
VLM_BOTH_BACKENDS(BuildingModule, BarcodesDefaultsAndLog, DbKind kind) {
    Modules m(kind);
    // This row goes in by plain SQL and holds serial 7 of prefix 54321. A serial counted over the
    // whole table would start the new buildings at 8, not at 1.
    m.run("Insert Into Building (ID_IKN, Barcode) Values ('54321', '5432120000000007')");
    startWorking(m);
    TDM4 dm4;
    DM4 = &dm4;
    dm4.Create();
    // Empties the log so that the event counts below come from this test's own posts.
    m.run("Delete From EventEdit");
    Dataset& b = *dm4.QbBuilding;
    QStringList codes;
    for (const char* address : {"вул. Лісова, 1", "вул. Лісова, 3"}) {
        b.append();
        // The defaults are read before a field is set, so it is append() that has to supply them,
        // not post().
        EXPECT_EQ(b.fieldByName("ID_State").AsInteger(), 0);
        EXPECT_EQ(b.fieldByName("ID_Type").AsInteger(), 0);
        b.fieldByName("ID_IKN").setAsString("1234567890:01:001:0001");
        b.fieldByName("Address").setAsString(u(address));
        b.post();
        // Read after the post because the code depends on ID_IKN, which is set after append(). It
        // is the first five digits of ID_IKN, then 20, then a serial of nine digits: 12345, 20 and
        // 000000001 give 1234520000000001.
        codes << b.fieldByName("Barcode").AsString();
    }
    EXPECT_EQ(codes, QStringList({"1234520000000001", "1234520000000002"}));
    EXPECT_EQ(
        m.value("Select Count(*) From EventEdit Where TableName = 'building' And ID_TypeEvent = 1").toInt(),
        2);
    // The cursor still stands on the second building, so the code to be kept is the one ending in
    // 2.
    b.edit();
    b.fieldByName("Address").setAsString(u("вул. Польова, 5"));
    b.post();
    EXPECT_EQ(b.fieldByName("Barcode").AsString(), "1234520000000002");
    // Nothing is changed between edit() and post(), so the count of type 2 events stays at the 1
    // left by the new address.
    b.edit();
    b.post();
    EXPECT_EQ(
        m.value("Select Count(*) From EventEdit Where TableName = 'building' And ID_TypeEvent = 2").toInt(),
        1);
    // A prefix that is no number refuses the post and stores nothing.
    b.append();
    // The letter falls within the first five characters, the part the barcode is built from.
    b.fieldByName("ID_IKN").setAsString("12a45");
    EXPECT_FALSE(message([&] { b.post(); }).isEmpty());
    // Drops the refused row. The 3 rows counted next are the seeded building and the two posted in
    // the loop.
    b.cancel();
    EXPECT_EQ(m.value("Select Count(*) From Building").toInt(), 3);

    Dataset& owners = *dm4.TbOwner;
    owners.append();
    EXPECT_EQ(owners.fieldByName("ID_Type").AsInteger(), 0);
    EXPECT_EQ(owners.fieldByName("ID_TypeOwner").AsInteger(), 1);
    EXPECT_EQ(owners.fieldByName("DateFirst").AsDateTime().date(), QDate::currentDate());
    owners.fieldByName("NameUser").setAsString(u("Коваль"));
    owners.post();
    Dataset& docs = *dm4.TbOwnerDoc;
    // The two paths differ in the dot alone: "scan" leaves Flag empty and "scan.pdf" sets it to
    // "*".
    for (const char* path : {"scan", "scan.pdf"}) {
        docs.append();
        EXPECT_EQ(docs.fieldByName("DateTake").AsDateTime().date(), QDate::currentDate());
        docs.fieldByName("AttachDoc").setAsString(QString::fromLatin1(path));
        docs.post();
        EXPECT_EQ(docs.fieldByName("Flag").AsString(), QString::fromLatin1(path).contains('.') ? "*" : "");
    }
    // The global points at a local object, so it is reset before dm4 goes out of scope.
    DM4 = nullptr;
}

// A building goes with every row of it and logs one "building" and one
// "owner" event per owner; a refusal at the pledges leaves every row.
VLM_BOTH_BACKENDS(BuildingModule, DeleteCascadesInOneTransaction, DbKind kind) {
    Modules m(kind);
    // Builds one building with a row in each dependent table and two owners, each with a document
    // and a link, and returns its key. The rows are written by SQL and leave the module's own
    // posting code out of the setup.
    const auto seed = [&](const char* ikn) {
        m.run("Insert Into Building (ID_IKN, Address) Values (?, 'вул. Тиха')", {QString::fromLatin1(ikn)});
        // The highest key is the row just inserted, as nothing else writes to this database
        // meanwhile. The owners' keys below are found the same way.
        const int b = m.value("Select Max(ID_Building) From Building").toInt();
        m.run("Insert Into BuildingLnk (ID_Building, ID_Land) Values (?, 1)", {b});
        m.run("Insert Into BuildingSrv (ID_Building) Values (?)", {b});
        m.run("Insert Into Restriction (ID_Building) Values (?)", {b});
        m.run("Insert Into Pledge (ID_Building) Values (?)", {b});
        for (const char* name : {"Коваль", "Бойко"}) {
            m.run("Insert Into Owner (ID_Building, NameUser) Values (?, ?)", {b, u(name)});
            const int o = m.value("Select Max(ID_Owner) From Owner").toInt();
            m.run("Insert Into OwnerDoc (ID_Owner, NOTE) Values (?, 'doc')", {o});
            m.run("Insert Into OwnerLnk (ID_Owner, ID_Code) Values (?, ?)", {o, o + 100});
        }
        return b;
    };
    const int first = seed("11111");
    // A second building with the same set of rows. A cascade that forgot its key condition would
    // take these rows too, which the last check on Owner would show.
    seed("22222");
    startWorking(m);
    TDM4 dm4;
    DM4 = &dm4;
    dm4.Create();
    m.run("Delete From EventEdit");
    const char* tables[] = {"BuildingLnk", "Owner", "BuildingSrv", "Restriction", "Pledge"};
    // Counts what hangs on a building: five tables by ID_Building, then the documents and links,
    // which carry only ID_Owner and are reached through the owners.
    auto rowsOf = [&](int building) {
        int n = 0;
        for (const char* t : tables)
            n +=
                m.value(QStringLiteral("Select Count(*) From %1 Where ID_Building = ?").arg(QLatin1String(t)),
                        {building})
                    .toInt();
        return n +
               m.value("Select Count(*) From OwnerDoc Where ID_Owner In (Select ID_Owner From Owner Where "
                       "ID_Building = ?)",
                       {building})
                   .toInt() +
               m.value("Select Count(*) From OwnerLnk Where ID_Owner In (Select ID_Owner From Owner Where "
                       "ID_Building = ?)",
                       {building})
                   .toInt();
    };
    // One row each in BuildingLnk, BuildingSrv, Restriction and Pledge make 4; two owners, two
    // documents and two links add 6.
    ASSERT_EQ(rowsOf(first), 10);
    Dataset& b = *dm4.QbBuilding;
    ASSERT_TRUE(b.locate("ID_Building", first));

    // Makes a delete from Pledge fail in the database itself, in the middle of the cascade, so
    // that whatever was deleted before it has to be rolled back.
    failOn(m, "Pledge", "DELETE");
    EXPECT_TRUE(message([&] { b.deleteRecord(); }).contains("injected failure"));
    EXPECT_EQ(rowsOf(first), 10);
    EXPECT_EQ(m.value("Select Count(*) From Building").toInt(), 2);
    // The log is part of the same transaction: a refused deletion leaves no event behind.
    EXPECT_EQ(m.value("Select Count(*) From EventEdit").toInt(), 0);

    // PostgreSQL wants the table named when a trigger is dropped; the other backend takes the
    // trigger's name alone.
    m.run(m.isPg() ? "Drop Trigger vlm_fail_pledge_delete On Pledge" : "Drop Trigger vlm_fail_pledge_delete");
    // deleteRecord() acts on the current row, so after the failed attempt the rows are read again
    // and the cursor is put back on the first building.
    b.refresh();
    ASSERT_TRUE(b.locate("ID_Building", first));
    b.deleteRecord();
    EXPECT_EQ(rowsOf(first), 0);
    EXPECT_EQ(m.value("Select Count(*) From Building").toInt(), 1);
    EXPECT_EQ(
        m.value("Select Count(*) From EventEdit Where TableName = 'building' And ID_TypeEvent = 3").toInt(),
        1);
    // Two events because the deleted building had two owners.
    EXPECT_EQ(
        m.value("Select Count(*) From EventEdit Where TableName = 'owner' And ID_TypeEvent = 3").toInt(), 2);
    EXPECT_EQ(m.value("Select Count(*) From Owner").toInt(), 2); // the other building's
    DM4 = nullptr;
}

// The plan objects of the building's parcel whose land kind is 8 or more;
// the inquiry of an unknown number leaves the ten datasets open and empty,
// of a parcel's number lists what names it.
VLM_BOTH_BACKENDS(BuildingModule, PlanObjectsAndRegistryInquiry, DbKind kind) {
    Modules m(kind);
    const int parcel = addParcel(m, "1234567890:01:001:0001");
    // Kinds 7 and 8 lie on either side of the limit, so of the two land rows below just the one of
    // type 80 may be listed.
    m.run("Insert Into TypeLand (ID_TypeLand, ID_Type, Name) Values (70, 7, 'Рілля')");
    m.run("Insert Into TypeLand (ID_TypeLand, ID_Type, Name) Values (80, 8, 'Будівля')");
    m.run("Insert Into Land (ID_Object, ID_TypeLand, IKN, Name) Values (?, 70, '1', 'Поле')", {parcel});
    m.run("Insert Into Land (ID_Object, ID_TypeLand, IKN, Name) Values (?, 80, '2', 'Хата')", {parcel});
    m.run("Insert Into Building (ID_Object, ID_IKN) Values (?, '1234567890:01:001:0001')", {parcel});
    const int building = m.value("Select Max(ID_Building) From Building").toInt();
    m.run("Insert Into Owner (ID_Building, NameUser) Values (?, ?)", {building, u("Коваль")});
    // The date goes through the connection's dialect because the backends take date values in
    // different forms.
    m.run("Insert Into UserRec (ID_Object, ID_Type, DateFirst, NameUser) Values (?, 0, ?, ?)",
          {parcel, m.conn().dialect().dateValue(QDate(2020, 1, 1)), u("Бойко")});
    // Order is a reserved word in SQL, so the table name has to be quoted.
    m.run("Insert Into \"Order\" (Number, ID_IKN) Values (7, '1234567890:01:001:0001')");
    startWorking(m);
    TDM4 dm4;
    DM4 = &dm4;
    dm4.Create();
    Dataset& plans = opened(dm4.QsPlan);
    ASSERT_EQ(plans.recordCount(), 1);
    EXPECT_EQ(plans.fieldByName("Name").AsString(), u("Хата"));
    // COLUMN1 joins the parcel's number and the plan object's own IKN with a colon:
    // 1234567890:01:001:0001 and 2.
    EXPECT_EQ(plans.fieldByName("COLUMN1").AsString(), "1234567890:01:001:0001:2");

    const QList<Dataset*> inquiry = {dm4.QiObject, dm4.QiUser,    dm4.QiBuilding, dm4.QiOwner,
                                     dm4.QiGosAkt, dm4.QiRegCard, dm4.QiBookRec,  dm4.QiLease,
                                     dm4.QiOrder,  dm4.QiTechDoc};
    dm4.OpenRegistryInquiry("0000000000:00:000:0000");
    // Open and empty are checked apart, since a dataset that was never opened could pass for one
    // without rows. The object name in the message tells which of the ten failed.
    for (Dataset* ds : inquiry) {
        EXPECT_TRUE(ds->isActive()) << ds->objectName().toStdString();
        EXPECT_TRUE(ds->isEmpty()) << ds->objectName().toStdString();
    }
    // Asked again without closing first: the open, empty datasets have to be filled for the new
    // number.
    dm4.OpenRegistryInquiry("1234567890:01:001:0001");
    // The three rows hang on the number in different ways: UserRec by the parcel's key, Owner by
    // the building on that parcel, Order by the number stored in its own ID_IKN.
    EXPECT_EQ(dm4.QiUser->fieldByName("NameUser").AsString(), u("Бойко"));
    EXPECT_EQ(dm4.QiOwner->fieldByName("NameUser").AsString(), u("Коваль"));
    EXPECT_EQ(dm4.QiOrder->fieldByName("Number").AsInteger(), 7);
    dm4.CloseRegistryInquiry();
    for (Dataset* ds : inquiry)
        EXPECT_FALSE(ds->isActive());
    DM4 = nullptr;
}

namespace {
// This variable has two uses: its presence marks a process as a workstation, and its value is the
// server to connect to.
const char* const kBuildingWorkstation = "VLM_TEST_BUILDINGS_SERVER";
const int kBuildings = 100;

// One workstation adding buildings of one prefix as fast as it can. Runs in
// a process of its own.
void buildingWorkstation(const QString& server, const QString& login) {
    TestEnv env;
    // Server and login have to be in the settings before dm2.Create(), as no later call passes
    // them on.
    Modules::reg(RegRoot::CurrentUser, RegKeys::Odbc, "Server", server);
    Modules::reg(RegRoot::CurrentUser, RegKeys::Odbc, "LastUser", login);
    TDM2 dm2;
    DM2 = &dm2;
    try {
        dm2.Create();
        TDM1 dm1;
        DM1 = &dm1;
        dm1.Create();
        TDM4 dm4;
        DM4 = &dm4;
        dm4.Create();
        Dataset& b = *dm4.QbBuilding;
        // All rows share the prefix 12345, so each post competes with the other workstation for
        // the next serial.
        for (int i = 0; i < kBuildings; ++i) {
            b.append();
            b.fieldByName("ID_IKN").setAsString("1234567890:01:001:0001");
            b.fieldByName("Address").setAsString(u("вул. Лісова, %1").arg(i));
            b.post();
        }
        DM4 = nullptr;
        DM1 = nullptr;
    } catch (const VlmError& e) {
        // An error, such as a post refused over a barcode already taken, is recorded as a failure
        // of this process instead of escaping from the test.
        ADD_FAILURE() << e.message().toStdString();
    }
    DM2 = nullptr;
}
} // namespace

// Two workstations adding buildings of one prefix at once store distinct
// barcodes, and neither fails.
TEST(PgBuildingModule, TwoWorkstationsStoreDistinctBarcodes) {
    // The same test body serves parent and children. A child sees the variable, does its posts and
    // returns before the parent's setup and counting.
    if (qEnvironmentVariableIsSet(kBuildingWorkstation)) {
        buildingWorkstation(qEnvironmentVariable(kBuildingWorkstation),
                            qEnvironmentVariable("VLM_TEST_BUILDINGS_LOGIN"));
        return;
    }
    VLM_REQUIRE_PG();
    Modules m(DbKind::PostgreSQL);
    // The rights are stored before the workstations start. Right 4 is the one that lets buildings
    // be posted.
    m.grant(m.login(), 1, {4, 21, 22, 51});
    // The last argument repeats this test's suite and name, so renaming the test means changing
    // the string as well.
    runTwoWorkstations(m, kBuildingWorkstation, "VLM_TEST_BUILDINGS_LOGIN",
                       QStringLiteral("PgBuildingModule.TwoWorkstationsStoreDistinctBarcodes"));
    const QVariantList codes = TestDb::runAll(m.conn(), QStringLiteral("Select Barcode From Building"));
    // Both workstations stored all of their rows: 2 times 100 is 200.
    EXPECT_EQ(codes.size(), 2 * kBuildings);
    QSet<QString> seen;
    for (const QVariant& v : codes)
        seen.insert(v.toString());
    // A set drops repeated values, so equal sizes mean that no barcode occurs twice. Serials 1 and
    // 200 below show that the numbering starts at 1 and reaches the number of rows.
    EXPECT_EQ(seen.size(), codes.size());
    EXPECT_TRUE(seen.contains(QStringLiteral("1234520000000001")));
    EXPECT_TRUE(seen.contains(QStringLiteral("1234520000000200")));
}

// The register's rows take a post only with the buildings right and a delete
// only with the deletion right, whoever writes through them; a refusal
// changes nothing, its log and cascade included.
VLM_BOTH_BACKENDS(BuildingModule, RightsHoldAtEveryDataset, DbKind kind) {
    // Compared as whole strings, so a refusal for another reason does not pass for a missing
    // right.
    const QString noEdit = QStringLiteral("Нет прав на изменение записей !");
    const QString noDelete = QStringLiteral("Нет прав на удаление записей !");
    // Right 4 decides over posts and right 21 over deletions. The other numbers are there to show
    // that they open neither.
    const struct {
        const char* what;
        QList<int> rights;
        bool post, remove;
    } cases[] = {
        {"buildings and deletion", {4, 21}, true, true},
        {"buildings alone", {1, 2, 3, 4, 5}, true, false},
        {"deletion alone", {3, 21}, false, true},
        {"none", {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets modules of its own, so rows and rights of one case do not reach the next.
        Modules m(kind);
        m.run("Insert Into Building (ID_IKN, Address) Values ('11111', 'вул. Тиха')");
        const int b = m.value("Select Max(ID_Building) From Building").toInt();
        m.run("Insert Into BuildingSrv (ID_Building) Values (?)", {b});
        m.run("Insert Into Restriction (ID_Building) Values (?)", {b});
        m.run("Insert Into Pledge (ID_Building) Values (?)", {b});
        m.run("Insert Into Owner (ID_Building, NameUser) Values (?, ?)", {b, u("Коваль")});
        const int o = m.value("Select Max(ID_Owner) From Owner").toInt();
        m.run("Insert Into OwnerDoc (ID_Owner, NOTE) Values (?, 'doc')", {o});
        m.forgetSeededLogins();
        // The rights have to be stored before startWorking(), so that the session begins with
        // those of this case.
        m.grant(m.login(), 1, c.rights);
        m.startWorking();
        TDM4 dm4;
        DM4 = &dm4;
        dm4.Create();
        m.run("Delete From EventEdit");
        ASSERT_TRUE(dm4.QbBuilding->locate("ID_Building", b));
        // Pairs each table with the dataset that writes to it: the table is counted by SQL, the
        // dataset is written through. The building stands first, and the loop below depends on its
        // key staying current for the others.
        const std::pair<const char*, Dataset*> rows[] = {
            {"Building", dm4.QbBuilding},       {"Owner", dm4.TbOwner},
            {"OwnerDoc", dm4.TbOwnerDoc},       {"Pledge", dm4.TbPledge},
            {"Restriction", dm4.TbRestriction}, {"BuildingSrv", dm4.TbBuildingSrv}};
        // Counts in the database and not in the datasets, so a row that is merely pending does not
        // count. The seeded rows make 6.
        const auto total = [&] {
            int n = 0;
            for (const auto& [table, ds] : rows)
                n += m.value(QStringLiteral("Select Count(*) From %1").arg(QLatin1String(table))).toInt();
            return n;
        };
        // A new row of each.
        int expected = total();
        for (const auto& [table, ds] : rows) {
            SCOPED_TRACE(table);
            Dataset& d = opened(ds);
            // Covers append() and post() together: a refusal may come at either, and the text is
            // the same to the check. An empty text means that both went through.
            const QString error = message([&] {
                d.append();
                // A building needs a numeric prefix for its barcode; without one the post would
                // fail for a reason other than rights.
                if (ds == dm4.QbBuilding)
                    d.fieldByName("ID_IKN").setAsString("22222");
                d.post();
            });
            // A refused post can leave the new row pending, which would get in the way of the
            // later steps on this dataset.
            if (d.state() != Dataset::State::Browse)
                d.cancel();
            EXPECT_EQ(error, c.post ? QString() : noEdit);
            // With the buildings right the total climbs by one per table, from 6 to 12; without
            // it, it stays at 6.
            expected += c.post ? 1 : 0;
            EXPECT_EQ(total(), expected);
            if (ds == dm4.QbBuilding) {
                // An accepted post leaves the cursor on the new building. Going back to b makes
                // the rows that follow belong to the building deleted below.
                ASSERT_TRUE(dm4.QbBuilding->locate("ID_Building", b));
            }
        }
        // Its second cursor only reads: no edit, new row or delete goes
        // through it (a delete there would leave the owners, servitudes,
        // restrictions and pledges behind), whatever the rights.
        {
            const QString readOnly =
                QStringLiteral("Невозможно изменить набор данных, доступный только для чтения");
            Dataset& second = opened(dm4.QsBuilding);
            ASSERT_TRUE(second.locate("ID_Building", b));
            const int rowsBefore = total();
            EXPECT_EQ(message([&] {
                          second.edit();
                          second.fieldByName("Address").setAsString(u("вул. Інша"));
                          second.post();
                      }),
                      readOnly);
            EXPECT_EQ(message([&] { second.append(); }), readOnly);
            EXPECT_EQ(message([&] { second.deleteRecord(); }), readOnly);
            EXPECT_EQ(second.state(), Dataset::State::Browse);
            EXPECT_EQ(total(), rowsBefore);
            // The stored address is read by SQL, past both cursors, and must still be the seeded
            // one.
            EXPECT_EQ(m.value("Select Address From Building Where ID_Building = ?", {b}).toString(),
                      u("вул. Тиха"));
        }
        // The building with every row of it.
        dm4.QbBuilding->refresh();
        ASSERT_TRUE(dm4.QbBuilding->locate("ID_Building", b));
        const int before = total();
        const int events = m.value("Select Count(*) From EventEdit").toInt();
        EXPECT_EQ(message([&] { dm4.QbBuilding->deleteRecord(); }), c.remove ? QString() : noDelete);
        if (c.remove) {
            // Less, not zero: the building posted above as 22222 may remain.
            EXPECT_LT(total(), before);
        } else {
            EXPECT_EQ(total(), before);
            EXPECT_EQ(m.value("Select Count(*) From EventEdit").toInt(), events);
            // Nor row by row.
            for (const auto& [table, ds] : rows) {
                Dataset& d = opened(ds);
                // An empty dataset has no current row to delete, so it could not give the refusal
                // expected here.
                if (!d.isEmpty()) {
                    EXPECT_EQ(message([&] { d.deleteRecord(); }), noDelete) << table;
                }
            }
            EXPECT_EQ(total(), before);
        }
        DM4 = nullptr;
    }
}
