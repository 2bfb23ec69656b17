// The working data module's creation: datasets, rights, the parcel query,
// the schema additions and the number formats.
#include "ModulesFixture.h"
#include "RecordingHost.h"
#include "WorkingRows.h"
#include "data/AccessRights.h"
#include "data/Data3.h"
#include "data/Data4.h"
#include "data/SchemaUpgrade.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetRegistry.h"
#include "platform/system/AppPaths.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedPrompt.h"

#include <QFile>

namespace {
// Asked of the module host anew on every call. The tests put a saved query at this path before
// startWorking(), since the restored text is already in force when that call returns.
QString objectSqlPath() {
    return AppPaths::join(moduleHost().ProgramFolder(), QStringLiteral("Object.Sql"));
}

// Replaces a file that is already there. The bytes go out unchanged, with no text mode or codec,
// which is what lets a Windows-1251 query be written below. The file is closed when f leaves
// scope, so it is complete on disk once the function returns. A failed open ends just this helper:
// the calling test is marked failed but runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Reads the field through the dataset itself, so the rows come in the order and with the
// restrictions the user would see. It moves the current record, so a check on that record has to
// come before this call.
QStringList column(Dataset& ds, const QString& field) {
    QStringList r;
    for (ds.first(); !ds.eof(); ds.next())
        r << ds.fieldByName(field).AsString();
    // The loop stops past the last row. Going back to the first makes a parcel current again, and
    // checks made after this call, such as the one point expected in TbPoint, count the details of
    // that parcel.
    ds.first();
    return r;
}

// Parcels "A" and "C" in state 0, "B" in state 1, each with one contour of one point.
void addParcels(const Modules& m) {
    // The state is what tells a restricted login from a full one: with state 0 alone the list is
    // A,C, with every state it is A,B,C.
    const std::pair<const char*, int> parcels[] = {{"A", 0}, {"B", 1}, {"C", 0}};
    for (const auto& [ikn, state] : parcels) {
        const RegisterBuilder build(m.conn());
        const int id = build.parcel({.IKN = QString::fromLatin1(ikn),
                                     .Address = QStringLiteral("вул. ") + QString::fromLatin1(ikn),
                                     .ID_State = state,
                                     .ID_Type = QVariant()});
        // The values differ from those the tests write later (X = 1), so a count of points with X
        // = 1 shows whether an edit got through. The format test also relies on 100.5.
        build.contour({.ID_Object = id, .Number = 1}, {{100.5, 200.25}});
    }
}

using WorkingRows::message;
} // namespace

// The second argument of grant() is the login's status: 1 is active, while 0 and null both have to
// read as no rights. The logins are looked up in the database directly, without starting the
// working module.
VLM_BOTH_BACKENDS(WorkingModule, RightsFollowTheLoginsActiveRowAndRole, DbKind kind) {
    Modules m(kind);
    m.forgetSeededLogins();
    m.grant("Повний", 1, {21, 22, 40, 41, 42, 51});
    m.grant("passive", 0, {21, 22, 51});
    m.grant("nostatus", QVariant(), {22});
    m.grant("norole", 1, {21});
    // Removes the role and not the Access row, so the login is still known but points at a role
    // that is gone. That has to give an empty set, not an error.
    m.run("Delete From Role Where ID_Role = (Select ID_Role From Access Where Login = 'norole')");
    m.grant("empty", 1, {});
    struct Case {
        const char* login;
        QSet<int> rights;
    } cases[] = {
        {"повний", {21, 22, 40, 41, 42, 51}}, // compared without regard to case, Cyrillic too
        {"passive", {}},                      // a passive row counts as none
        {"nostatus", {}},                     // a status never set counts as passive
        {"norole", {}},
        {"empty", {}},
        {"nobody", {}},
        {"повн%", {}}, // the login is not a pattern
    };
    // Whole sets are compared, so a right too many fails as surely as a missing one.
    for (const Case& c : cases)
        EXPECT_EQ(AccessRights::ReadLoginRights(m.conn(), QString::fromUtf8(c.login)), c.rights) << c.login;
}

// The recording host is in place before the start, so it sees the progress texts and the record
// links from the first one on.
VLM_BOTH_BACKENDS(WorkingModule, CreationOpensTheDatasetsStepByStepAndLinksThem, DbKind kind) {
    Modules m(kind);
    RecordingHost host;
    m.startWorking();
    const QStringList& steps = host.steps;
    TDM1& dm = *m.dm1;

    // SQLite: the seeded administrator has every right; PostgreSQL: the
    // server login has no Access row, so none.
    const bool all = !m.isPg();
    EXPECT_EQ(dm.CanDelete, all);
    EXPECT_EQ(dm.CanEditPoints, all);
    EXPECT_EQ(dm.SeeAllParcels, all);
    EXPECT_EQ(dm.AllowDuplicateIkn, all);
    EXPECT_EQ(dm.CanExportBooks, all);
    EXPECT_EQ(dm.CanImportBooks, all);
    EXPECT_EQ(dm.TbPoint->readOnly(), !all);

    const QStringList anchors = {"Открытие рабочих таблиц:",
                                 "LandCost",
                                 "Decision",
                                 "Object",
                                 "UserRec",
                                 "BookLnk",
                                 "RegCard",
                                 "Lease",
                                 "Order",
                                 "OrderLnk"};
    // Index of the last anchor found; -1 lets the first search begin at step 0.
    int at = -1;
    for (const QString& a : anchors) {
        // Searching from at + 1 checks the order as well as the presence, and other steps may lie
        // between two anchors. A missing anchor gives -1 and fails, while max() keeps the old
        // position, so the anchors after it are still checked from the right place.
        const int found = int(steps.indexOf(a, at + 1));
        EXPECT_GT(found, at) << a.toStdString() << " in " << steps.join(" | ").toStdString();
        at = std::max(at, found);
    }
    for (Dataset* ds : {dm.QbObject, dm.QsObject, dm.TbPolygon, dm.TbPoint, dm.TbUser, dm.QbOrder,
                        dm.TbOrderLnk, dm.QiBuilding, dm.TbCertLnk, dm.QbStatFirm, dm.QiGosAkt})
        EXPECT_TRUE(ds->isActive()) << ds->objectName().toStdString();
    // These stay closed after creation, and code that wants one opens it first, as the number
    // format test does with TsPolygon and TsPoint.
    for (Dataset* ds : {dm.TsPolygon, dm.TsPoint, dm.QiPoint, dm.QiObject, dm.qbCardLand})
        EXPECT_FALSE(ds->isActive()) << ds->objectName().toStdString();

    // Named for report templates and for the main frame; both go with the module.
    EXPECT_EQ(DatasetRegistry::find("dm1.TbUser"), dm.TbUser);
    // Both the module and the dataset are found whatever the case of their letters.
    EXPECT_EQ(DatasetRegistry::find("DM2.tbaccess"), m.dm2->TbAccess);
    // Templates filter the table datasets of the working module, not its query datasets.
    EXPECT_TRUE(DatasetRegistry::isFilterable("dm2.TbRegion"));
    // The Tb prefix does not decide this: TbRegion may be filtered and TbArea may not.
    EXPECT_FALSE(DatasetRegistry::isFilterable("dm2.TbArea"));
    // A link that was not handed to the host comes back as null, hence the assertion before its
    // first use.
    RecordLink* parcels = host.links.value(LinkedDatasets::QbObject);
    ASSERT_NE(parcels, nullptr);
    EXPECT_TRUE(parcels->IsOpen());
    EXPECT_EQ(parcels->SqlText(), TDM1::DefaultParcelSql());
    EXPECT_NE(host.links.value(LinkedDatasets::TbRegCardLnk), nullptr);
    // Destroys the module, so dm and parcels must not be used from here on. The checks that follow
    // go through the global pointer, the host and the registry instead.
    m.dm1.reset();
    EXPECT_EQ(DM1, nullptr);
    EXPECT_FALSE(host.links.contains(LinkedDatasets::QbObject));
    EXPECT_EQ(DatasetRegistry::find("dm1.TbUser"), nullptr);
}

// Right 22 is what separates the two passes. Right 51 is in both, so the parcel list is the same
// and a difference can't come from the state rule.
VLM_BOTH_BACKENDS(WorkingModule, WithoutTheGeometryRightVerticesAreRefused, DbKind kind) {
    for (bool canEdit : {false, true}) {
        Modules m(kind, "clerk");
        m.forgetSeededLogins();
        m.grant(m.login(), 1, canEdit ? QList<int>{22, 51} : QList<int>{21, 51});
        addParcels(m);
        m.startWorking();
        TDM1& dm = *m.dm1;
        ASSERT_EQ(dm.CanEditPoints, canEdit);
        // With no current vertex the edits below would have nothing to act on and would prove
        // nothing.
        ASSERT_FALSE(dm.TbPoint->isEmpty());
        for (Dataset* ds : {dm.TbPolygon, dm.TbPoint, dm.TbPlanPoint, dm.TbAgroPoint, dm.TbOtherPoint,
                            dm.TbServPoint, dm.TbLimPoint})
            EXPECT_EQ(ds->readOnly(), !canEdit) << ds->objectName().toStdString();
        // The lease vertices are outside this rule and stay writable in both passes.
        EXPECT_FALSE(dm.TbLeasePoint->readOnly());
        if (!canEdit) {
            EXPECT_THROW(dm.TbPoint->edit(), VlmError);
            // Made writable by mistake, the table still refuses the post and the delete.
            dm.TbPoint->setReadOnly(false);
            // With the flag off, starting the edit succeeds and the refusal moves to the post. The
            // two barriers are thus tested apart.
            dm.TbPoint->edit();
            dm.TbPoint->fieldByName("X").setAsFloat(1);
            EXPECT_TRUE(message([&] { dm.TbPoint->post(); }).contains("Нет прав"));
            // Drops the refused edit, so that the delete is tried on an unchanged record.
            dm.TbPoint->cancel();
            EXPECT_THROW(dm.TbPoint->deleteRecord(), VlmError);
            dm.TbPolygon->setReadOnly(false);
            dm.TbPolygon->append();
            EXPECT_THROW(dm.TbPolygon->post(), VlmError);
            dm.TbPolygon->cancel();
            // Asked of the database, not of the dataset: no vertex was changed and the three
            // contours are those of addParcels(), with none appended.
            EXPECT_EQ(m.value("Select Count(*) From Point Where X = 1").toInt(), 0);
            EXPECT_EQ(m.value("Select Count(*) From Polygon").toInt(), 3);
        } else {
            // The same edit as in the refused pass, so the right alone explains the different
            // outcome.
            dm.TbPoint->edit();
            dm.TbPoint->fieldByName("X").setAsFloat(1);
            dm.TbPoint->post();
            EXPECT_EQ(m.value("Select Count(*) From Point Where X = 1").toInt(), 1);
        }
    }
}

// The state rule is laid over the saved text, whose own condition can't loosen it. "ID_State = 0
// Or 1=1" by itself matches A, B and C; without right 51 parcel B, in state 1, still drops out and
// A,C remain. The order of the saved text holds, so "desc" gives C,A. A text that selects
// ID_Object but not ID_State is restricted as well.
VLM_BOTH_BACKENDS(WorkingModule, WithoutRight51OnlyStateZeroParcelsWhateverTheSavedQuery, DbKind kind) {
    struct Case {
        const char* saved; // null: no file
        bool allStates;
        const char* listed;
    } cases[] = {
        {"Select * From Object Where ID_State = 0 Or 1=1 Order By IKN", false, "A,C"},
        {"Select ID_Object, IKN From Object Order By IKN", false, "A,C"},
        {"select * from dbo.Object o order by o.IKN desc;", false, "C,A"},
        {nullptr, false, "A,C"},
        {"Select * From Object Where ID_State = 0 Or 1=1 Order By IKN", true, "A,B,C"},
        {"Select * From Object Where IKN <> 'A' Order By IKN", true, "B,C"},
    };
    for (const Case& c : cases) {
        Modules m(kind, "clerk");
        m.forgetSeededLogins();
        m.grant(m.login(), 1, c.allStates ? QList<int>{51} : QList<int>{22});
        addParcels(m);
        if (c.saved)
            writeFile(objectSqlPath(), QByteArray(c.saved));
        ScriptedPrompt prompt;
        m.startWorking();
        TDM1& dm = *m.dm1;
        // No message was expected, so an empty list means the saved text was accepted without
        // complaint.
        EXPECT_TRUE(prompt.shown().isEmpty()) << c.saved;
        EXPECT_EQ(column(*dm.QbObject, "IKN").join(','), QString::fromLatin1(c.listed))
            << (c.saved ? c.saved : "-");
        // The frame saves the text as its user wrote it, not the wrapped one.
        EXPECT_EQ(dm.ParcelSqlText(), c.saved ? QString::fromLatin1(c.saved) : TDM1::DefaultParcelSql());
        // The parcel's details follow.
        EXPECT_EQ(dm.TbPoint->recordCount(), 1);
    }
    // A text the register sets later gets the rule too.
    Modules m(kind, "clerk");
    m.forgetSeededLogins();
    m.grant(m.login(), 1, {21});
    addParcels(m);
    m.startWorking();
    // Set on a running module, past the check of the saved file, so the rule has to be applied by
    // the dataset when it opens.
    m.dm1->QbObject->setSql("Select * From Object Order By IKN Desc");
    m.dm1->QbObject->open();
    EXPECT_EQ(column(*m.dm1->QbObject, "IKN").join(','), "C,A");
    EXPECT_EQ(m.dm1->ParcelSqlText(), "Select * From Object Order By IKN Desc");
    // Editing through the wrapped query still writes to Object.
    ASSERT_TRUE(m.dm1->QbObject->locate("IKN", "A"));
    m.dm1->QbObject->edit();
    m.dm1->QbObject->fieldByName("Address").setAsString("вул. Нова");
    m.dm1->QbObject->post();
    // Read from the table itself, which shows that the post reached Object and not just the
    // dataset's own copy of the row.
    EXPECT_EQ(m.value("Select Address From Object Where IKN = 'A'").toString(), "вул. Нова");
}

// The first text closes a bracket it did not open and leaves another open, so it would still
// balance if placed inside brackets. In the second, PostgreSQL reads E'\'' as a string of one
// quote, so the Delete after it is a statement; a reader that takes the backslash for an ordinary
// character sees the Delete inside a string. The third is a single statement, but its With part
// deletes rows.
VLM_BOTH_BACKENDS(WorkingModule, ATextSetLaterReachesTheServerOnlyAsOneCheckedSelect, DbKind kind) {
    // Without right 51 the state rule probes the text the register sets; a
    // second statement hidden in it is refused before anything runs.
    const char* hostile[] = {
        "Select * From Object) vlm_x; Delete From Object; Select * From (Select * From Object",
        "Select * From Object Where IKN = E'\\''; Delete From Object; --'",
        "With d As (Delete From Object Returning *) Select * From d",
    };
    for (const char* text : hostile) {
        Modules m(kind, "clerk");
        m.forgetSeededLogins();
        m.grant(m.login(), 1, {22});
        addParcels(m);
        m.startWorking();
        // Taken after the start, so the comparison below covers just the opening of the new text.
        const int before = m.value("Select Count(*) From Object").toInt();
        m.dm1->QbObject->close();
        m.dm1->QbObject->setSql(QString::fromUtf8(text));
        // Setting the text is accepted; the refusal is expected from open(), before a row is
        // touched.
        EXPECT_THROW(m.dm1->QbObject->open(), VlmError) << text;
        EXPECT_EQ(m.value("Select Count(*) From Object").toInt(), before) << text;
    }
}

// A refused text costs the user one message naming the file, and the start goes on with the
// default query. The texts fail for different reasons: not a Select, two statements, another
// table, a join, an unknown column, a missing key and state, or a function that acts on the
// server.
VLM_BOTH_BACKENDS(WorkingModule, ARestoredQueryThatIsNotOneSelectOverObjectGivesWayToTheDefault,
                  DbKind kind) {
    const char* rejected[] = {
        "Delete From Object",
        "Select * From Object; Delete From Object",
        "Select * From UserRec",
        "Select O.* From Object O, UserRec U Where U.ID_Object = O.ID_Object",
        "Select * From Object Where Nonsense = 1",
        "Select IKN, Address From Object",
        // Texts made to hide a second statement or a server action.
        "Select * From Object Where IKN = E'\\''; Delete From Object; --'",
        "Select * From Object Where IKN = E'\\'' Or IKN = ':x; Delete From Object; --'",
        "Select * From Object Where ID_Object <> pg_terminate_backend(1)",
    };
    for (const char* saved : rejected) {
        // A fresh register for each text, so that rows lost to one could not affect the next.
        Modules m(kind);
        addParcels(m);
        // Without right 51 the rule needs the state or the key in the result.
        if (std::string(saved) == "Select IKN, Address From Object") {
            // Leaves the login without right 51, because this text is refused on account of the
            // state rule: its result has neither ID_State nor ID_Object.
            m.forgetSeededLogins();
            m.grant(m.login(), 1, {22});
        }
        writeFile(objectSqlPath(), QByteArray(saved));
        ScriptedPrompt prompt;
        prompt.expect("Object.Sql");
        m.startWorking();
        EXPECT_TRUE(prompt.unexpected().isEmpty()) << saved;
        EXPECT_EQ(m.dm1->ParcelSqlText(), TDM1::DefaultParcelSql()) << saved;
        // The three parcels of addParcels() are still there, so no Delete in the texts was run.
        EXPECT_EQ(m.value("Select Count(*) From Object").toInt(), 3) << saved;
    }
    // A file from an older installation in Windows-1251 is read too.
    Modules m(kind);
    m.grant(m.login(), 1, {51});
    addParcels(m);
    // The bytes E2 F3 EB are "вул" in Windows-1251 and are not valid UTF-8, as F3 can't follow E2
    // there. The three addresses begin with "вул.", so a correctly decoded text lists A,B,C and a
    // misread one would find none.
    writeFile(objectSqlPath(),
              QByteArray("Select * From Object Where Address Like '\xE2\xF3\xEB.%' Order By IKN"));
    m.startWorking();
    EXPECT_EQ(m.dm1->ParcelSqlText(), "Select * From Object Where Address Like 'вул.%' Order By IKN");
    EXPECT_EQ(column(*m.dm1->QbObject, "IKN").join(','), "A,B,C");
}

// IsParcelQuery() is static and judges the text alone, so no database is needed. Object may be
// plain, bracketed, quoted or prefixed with dbo, and may have an alias. Another table is accepted
// inside a Where sub-select but not beside Object in From. A semicolon may end the text or stand
// in a string, but not separate two statements.
TEST(WorkingModule, ParcelQueriesThatMayBeRestored) {
    const std::pair<const char*, bool> cases[] = {
        {"Select * From Object", true},
        {"Select * \n From OBJECT \n Where IKN Like '12%' \n Order By Address", true},
        {"select ID_Object, IKN from [Object] O where O.ID_State = 0 order by O.IKN;", true},
        {"Select * From \"Object\" As o Where o.ID_Object In (Select ID_Object From UserRec)", true},
        {"Select * From Object Where Address Like '%;%'", true},
        {"Select * From dbo.Object", true},
        {"", false},
        {"Update Object Set Ok = 'ю'", false},
        {"Select * From Object; Drop Table Object", false},
        {"Select * From Object Union Select * From Object", false},
        {"Select * From Object O Join UserRec U On U.ID_Object = O.ID_Object", false},
        {"Select * From Object O, UserRec U", false},
        {"Select * Into Copy From Object", false},
        {"Select IKN, Count(*) From Object Group By IKN", false},
        {"Select * From ObjectLnk", false},
        {"Select * From (Select * From Object) X", false},
        {"Select * From Object For Update", false},
        {"Select * From Object Where (ID_State = 0", false},
    };
    for (const auto& [sql, ok] : cases)
        EXPECT_EQ(TDM1::IsParcelQuery(QString::fromUtf8(sql)), ok) << sql;
}

// The register is first put into the shape of an older or altered one, and the start then has to
// repair it without undoing wider columns: 300 and 260 must survive, while AttachDoc, set here to
// 100, must end at 250.
VLM_BOTH_BACKENDS(WorkingModule, ColumnAdditionsWidthsAndTheBookLinkTable, DbKind kind) {
    Modules m(kind);
    SchemaUpgrade upgrade(m.conn());
    upgrade.UpdateTableColumns("Object", {{"Address", "VarChar(300)"}});
    upgrade.UpdateTableColumns("UserDoc", {{"AttachDoc", "VarChar(100)"}});
    upgrade.UpdateTableColumns("RegCard", {{"C_Note", "VarChar(260)"}});
    // Two tables and a column are taken away so that the start has to make them again.
    m.run("Drop Table BookLnk");
    m.run("Drop Table OrderDoc");
    m.run("Alter Table \"Order\" Drop Column Pay_Note");
    m.startWorking();
    TDM1& dm = *m.dm1;
    // Field names carry the register's spelling on both back ends.
    EXPECT_EQ(dm.QbObject->fieldByName("address").name(), "Address");
    EXPECT_EQ(dm.QbObject->fieldByName("Address").size(), 300);
    EXPECT_EQ(dm.QbObject->fieldByName("Address").displayWidth(), 300);
    EXPECT_EQ(dm.QsObject->fieldByName("Address").size(), 300);
    EXPECT_EQ(dm.QbRegCard->fieldByName("C_Note").size(), 260);
    EXPECT_EQ(dm.QiRegCard->fieldByName("C_Note").size(), 260);
    const SqlDialect& d = m.conn().dialect();
    const QSqlDatabase db = m.conn().database();
    EXPECT_EQ(d.column(db, "UserDoc", "AttachDoc")->maxLength, 250);
    EXPECT_EQ(d.column(db, "Order", "Pay_Note")->maxLength, 200);
    // The dialect answers with the register's own type name on both back ends, though PostgreSQL
    // has no type called datetime.
    EXPECT_EQ(d.column(db, "BookReg", "DateCreate")->dataType, "datetime");
    EXPECT_TRUE(d.tableExists(db, "BookLnk"));
    EXPECT_TRUE(d.indexExists(db, "BookLnk", "PR_BookLnk"));
    // The primary key is picked out by its flag, not by its name or its place among the indexes.
    const auto pk = d.indexes(db, "BookLnk");
    QStringList key;
    for (const CatalogIndex& ix : pk)
        if (ix.primary)
            key = ix.columns;
    // Lower case leaves just the columns and their order to compare: ID_BookRec comes first.
    EXPECT_EQ(key.join(',').toLower(), "id_bookrec,id_object");
    EXPECT_TRUE(dm.TbBookLnk->isActive());
    EXPECT_TRUE(d.tableExists(db, "OrderDoc")) << "created from its script";
    EXPECT_TRUE(dm.TbOrderDoc->isActive());

    // A second creation leaves an existing BookLnk and its rows alone.
    m.run("Insert Into BookLnk (ID_BookRec, ID_Object, IKN) Values (1, 2, 'x')");
    // The first module must go before a second is made, and dm is not valid after this.
    m.dm1.reset();
    m.startWorking();
    // The row would be gone if the table had been dropped and made again.
    EXPECT_EQ(m.value("Select IKN From BookLnk").toString(), "x");
}

// A format is made from the number of decimals in the host's settings, and ApplyNumberFormats()
// can be called again while the datasets are open.
VLM_BOTH_BACKENDS(WorkingModule, NumberFormatsComeFromTheDecimalsSettings, DbKind kind) {
    Modules m(kind);
    RecordingHost host;
    addParcels(m);
    m.startWorking();
    TDM1& dm = *m.dm1;
    // Defaults: three coordinate decimals, two for areas, three for plans.
    EXPECT_EQ(dm.TbPoint->fieldByName("X").displayFormat(), "0 000.000");
    EXPECT_EQ(dm.TbPoint->fieldByName("X").editFormat(), "0.000");
    EXPECT_EQ(dm.QbObject->fieldByName("Area").displayFormat(), "0.00");
    EXPECT_EQ(dm.TbAgro->fieldByName("Area").displayFormat(), "0.000");
    // The value is 100.5 from addParcels(): the format pads it to four whole digits, sets off the
    // thousands with a space and fills up to three decimals.
    EXPECT_EQ(dm.TbPoint->fieldByName("X").displayText(), "0 100,500");
    // Angles in degrees, minutes and seconds, not in decimals of a degree.
    for (Dataset* ds : {dm.TbPoint, dm.TbPlanPoint, dm.TbServPoint})
        for (const char* angle : {"DCut", "CutIn"})
            EXPECT_EQ(ds->fieldByName(angle).displayTextOf(89.98888888888889),
                      QString::fromUtf8("89°59'20\""))
                << angle;

    // The settings are free text, and the leading number counts: "4 знака" means 4. Coordinates
    // get at least three decimals, so "2" still gives 0.000; areas and plans get at least two, so
    // "1" gives 0.00. A setting of 25 is cut to fewer decimals than asked for.
    struct Case {
        const char *coords, *areas, *plans;
        const char *coordDisplay, *coordEdit, *areaDisplay, *planDisplay;
    } cases[] = {
        {"2", "2", "2", "0 000.000", "0.000", "0.00", "0.00"},
        {"5", "3", "1", "0 000.00000", "0.00000", "0.000", "0.00"},
        {"4 знака", "4", "4", "0 000.0000", "0.0000", "0.0000", "0.0000"},
        {"25", "25", "3", "0 000.00000000000000000000", "0.00000000000000000000", "0.00000000000000000000",
         "0.000"},
    };
    for (const Case& c : cases) {
        // Key 1 holds the decimals of coordinates, 2 those of areas and 3 those of plans.
        host.decimals = {{1, QString::fromUtf8(c.coords)}, {2, c.areas}, {3, c.plans}};
        dm.ApplyNumberFormats();
        for (Dataset* ds : {dm.TbPoint, dm.TsPoint, dm.TbLeasePoint, dm.TbServPoint}) {
            EXPECT_EQ(ds->fieldByName("Y").displayFormat(), c.coordDisplay) << ds->objectName().toStdString();
            EXPECT_EQ(ds->fieldByName("Y").editFormat(), c.coordEdit);
        }
        EXPECT_EQ(dm.QbObject->fieldByName("XCenter").displayFormat(), c.coordDisplay);
        EXPECT_EQ(dm.TbPolygon->fieldByName("YMax").displayFormat(), c.coordDisplay);
        // This dataset shows coordinates in the edit format, without the space between thousands,
        // unlike the ones above.
        EXPECT_EQ(dm.QiPoint->fieldByName("X").displayFormat(), c.coordEdit);
        EXPECT_EQ(dm.QbObject->fieldByName("Area_Agro").displayFormat(), c.areaDisplay);
        EXPECT_EQ(dm.TbPolygon->fieldByName("Area").displayFormat(), c.areaDisplay);
        EXPECT_EQ(dm.TbPlan->fieldByName("AreaIn").displayFormat(), c.planDisplay);
        // A lease's area follows the plans setting, not the areas one. The second case tells them
        // apart: 3 for areas gives 0.000, 1 for plans gives 0.00.
        EXPECT_EQ(dm.QbLease->fieldByName("Area").displayFormat(), c.planDisplay);
    }
    // A second cursor declared while closed keeps its format when opened.
    dm.TsPolygon->open();
    dm.TsPoint->open();
    EXPECT_EQ(dm.TsPoint->fieldByName("X").displayFormat(), "0 000.00000000000000000000");
    // The register holds three points, so a count of one shows that TsPoint lists those of the
    // current contour in TsPolygon.
    EXPECT_EQ(dm.TsPoint->recordCount(), 1);

    // A word with no leading number is an error, not a reason to fall back on the default.
    host.decimals[2] = "два";
    EXPECT_THROW(dm.ApplyNumberFormats(), VlmError);
}

VLM_BOTH_BACKENDS(WorkingModule, ReloadKeepsTheCurrentRecordsAndScrollsReachTheFrame, DbKind kind) {
    Modules m(kind);
    // With right 51 parcel B is listed too, which the expected order below needs.
    m.grant(m.login(), 1, {51});
    addParcels(m);
    RecordingHost host;
    // A reference, so each check reads the host's current count.
    const int& moved = host.moved;
    m.startWorking();
    TDM1& dm = *m.dm1;
    EXPECT_GE(moved, 1);
    // The start itself already reports moves, so the single scroll is measured from here.
    const int before = moved;
    dm.QbObject->next();
    EXPECT_EQ(moved, before + 1);
    ASSERT_TRUE(dm.QbObject->locate("IKN", "C"));
    // Added behind the dataset's back and sorted between A and B. C moves from third place to
    // fourth, so a reload that restored the position instead of the record would land on B.
    m.run("Insert Into Object (IKN, Address, ID_State) Values ('AA', 'x', 0)");
    m.dm2->ReopenRegistryData();
    // Has to come before column(), which makes the first row current.
    EXPECT_EQ(dm.QbObject->fieldByName("IKN").AsString(), "C");
    EXPECT_EQ(column(*dm.QbObject, "IKN").join(','), "A,AA,B,C");
    EXPECT_TRUE(dm.QbFirm->isActive());
    // The reload reopens what was open and does not open a dataset that was closed.
    EXPECT_FALSE(dm.QiObject->isActive());
}

VLM_BOTH_BACKENDS(WorkingModule, GeodeticAndBuildingModulesCreateTheirMissingTables, DbKind kind) {
    Modules m(kind);
    addParcels(m);
    m.run("Drop Table Geoheight");
    m.run("Drop Table Owner");
    // The building belongs to the parcel with the lowest key, so moving to another parcel later
    // shows whether the list depends on the current one.
    m.run("Insert Into Building (ID_Object, Name) Values ((Select Min(ID_Object) From Object), 'Будинок')");
    m.startWorking();
    // Made after the working module has started, so the recorded steps are those of the two
    // modules created below.
    RecordingHost host;
    const QStringList& steps = host.steps;
    TDM3 dm3;
    dm3.Create();
    TDM4 dm4;
    dm4.Create();
    EXPECT_TRUE(m.dm1->TableExists("Geoheight"));
    EXPECT_TRUE(m.dm1->TableExists("Owner"));
    EXPECT_TRUE(dm3.TGeoHeight->isActive());
    EXPECT_TRUE(dm4.TbOwner->isActive());
    EXPECT_TRUE(steps.contains("Geodetic"));
    EXPECT_TRUE(steps.contains("Restriction"));
    ASSERT_GE(steps.size(), 2);
    // An empty text follows the success message as the last step. The assertion above keeps the
    // start index of mid() from going negative.
    EXPECT_EQ(steps.mid(steps.size() - 2), QStringList({"Запуск программы успешно выполнен", ""}));
    EXPECT_TRUE(host.finished);
    EXPECT_EQ(DatasetRegistry::find("dm3.TGeodetic"), dm3.TGeodetic);
    // The buildings are the whole register, whatever the current parcel.
    EXPECT_EQ(column(*dm4.QbBuilding, "Name").join(','), "Будинок");
    // The next parcel has no building, so a list tied to the current parcel would now be empty.
    m.dm1->QbObject->next();
    EXPECT_EQ(column(*dm4.QbBuilding, "Name").join(','), "Будинок");
    EXPECT_TRUE(dm4.QsBuilding->isActive());
    EXPECT_TRUE(dm4.TsOwner->isActive());
    EXPECT_FALSE(dm4.QsPlan->isActive());
    EXPECT_FALSE(dm4.QiObject->isActive());
    RecordLink* building = host.links.value(LinkedDatasets::QbBuilding);
    ASSERT_NE(building, nullptr);
    EXPECT_FALSE(building->IsEmpty());
}
