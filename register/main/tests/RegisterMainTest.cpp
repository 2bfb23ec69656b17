/*
 * Checks the register window's logic without its form: which parcel query is built and run, what a
 * login's rights switch on, and how the panels, totals and areas follow the data. The database
 * tests share one path: a RegisterDb is made with a list of rights and filled, start() opens it,
 * and an ActiveMain is created on top and driven through the calls a user's clicks would make.
 * Results are read back from the window's own fields, from the datasets of the data module, or
 * straight from the tables. Global state such as DM1, the fixed date and the territory list hook
 * is put back by the test that sets it.
 */
#include "data/AddressFromKoatu.h"
#include "platform/system/IniFile.h"
#include "register/tests/ActiveMain.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedPrompt.h"

#include <QFile>
#include <QSqlQuery>
#include <cmath>
#include <gtest/gtest.h>

namespace {
using Sort = TMainData::SortButton;

// The query texts for each filter, right 51 and sort button, as the query panel shows them.
TEST(RegisterQuery, ShownTextFollowsFilterStateRuleAndSort) {
    // The query builder is given no module of its own: it sees SeeAllParcels through the global
    // DM1, so a bare TDM1 is enough here and no database is opened.
    TDM1 dm;
    DM1 = &dm;
    // With seeAll false the text gains "ID_State = 0", joined by Where when there is no filter and
    // by And after one. The filter is kept as typed, so " 12" keeps its leading space, and a quote
    // is doubled for display: "1'2" is shown as '1''2%'.
    struct Case {
        const char* filter;
        bool seeAll;
        Sort sort;
        const char* shown;
    } cases[] = {
        {"", true, Sort::IKN, "Select * \nFrom OBJECT \nOrder By IKN"},
        {"", false, Sort::IKN, "Select * \nFrom OBJECT \nWhere ID_State = 0 \nOrder By IKN"},
        {"1234", false, Sort::Address,
         "Select * \nFrom OBJECT \nWhere IKN Like '1234%' \n And ID_State = 0 \nOrder By Address"},
        {"1234", true, Sort::Area, "Select * \nFrom OBJECT \nWhere IKN Like '1234%' \nOrder By Area"},
        {" 12", true, Sort::Code, "Select * \nFrom OBJECT \nWhere IKN Like ' 12%' \nOrder By ID_Object"},
        {"", true, Sort::Ok, "Select * \nFrom OBJECT \nOrder By OK"},
        {"", true, Sort::Flag, "Select * \nFrom OBJECT \nOrder By Flag"},
        {"1'2", true, Sort::IKN, "Select * \nFrom OBJECT \nWhere IKN Like '1''2%' \nOrder By IKN"},
    };
    TMainData main;
    // One TMainData serves all the cases, so the text must depend only on the current filter, sort
    // and right, with nothing left over from the case before.
    for (const Case& c : cases) {
        dm.SeeAllParcels = c.seeAll;
        main.EditSQL = QString::fromUtf8(c.filter);
        main.Sort = c.sort;
        const TMainData::ParcelQuery q = main.BuildParcelQuery();
        EXPECT_EQ(q.Shown, QString::fromUtf8(c.shown)) << c.filter;
        // The filter never reaches the statement's text.
        if (!main.EditSQL.isEmpty()) {
            // The typed text travels as the parameter Koatuu with the percent sign added, so
            // "1234" is bound as "1234%". The empty filter is skipped because contains() is true
            // for an empty string.
            EXPECT_FALSE(q.Run.contains(main.EditSQL)) << c.filter;
            EXPECT_EQ(q.Params.value("Koatuu").toString(), main.EditSQL + "%");
        }
    }
    // The global must not outlive the local module it points to.
    DM1 = nullptr;
}

TEST(RegisterColours, HoldersBuildingsAndParcelsByStateAndDates) {
    const QDate today(2024, 5, 10);
    // The date is held by the class, not by an object, so fixing it makes the colours repeatable
    // but also affects later tests until it is set back at the end.
    TMainData::SetToday(today);
    auto at = [](const QDate& d) { return QVariant(QDateTime(d, QTime(0, 0))); };
    // A default QColor is invalid and stands for "no colour of its own"; it is not black, and
    // comparing with it tells the two apart.
    const QColor orange(255, 128, 0), grey = TMainData::GreyText(), none;
    struct Case {
        // The start date is judged before the end date: a row starting on 11 May and ended on 9
        // May is orange, not grey. An end date equal to today already counts as ended, so 10 May
        // is grey and 11 May has no colour.
        QVariant first, last;
        QColor colour;
    } holders[] = {
        {at(today.addDays(1)), QVariant(), orange}, // starts tomorrow
        {at(today.addDays(-9)), at(today), grey},   // ended today
        {at(today.addDays(-9)), at(today.addDays(1)), none},
        {at(today.addDays(-9)), QVariant(), none}, // no end date
        {QVariant(), at(today.addDays(-1)), grey}, // no start counts as long past
        {at(today.addDays(1)), at(today.addDays(-1)), orange},
    };
    for (const Case& c : holders)
        EXPECT_EQ(TMainData::HolderRowColor(c.first, c.last), c.colour) << c.first.toString().toStdString();
    EXPECT_EQ(TMainData::ParcelRowColor(1), grey);
    EXPECT_EQ(TMainData::ParcelRowColor(0), none);
    EXPECT_EQ(TMainData::ParcelRowColor(QVariant()), none);
    // Either sign is enough for a building: the flag 1 without a date, or a date up to today with
    // the flag 0. A null flag and a null date both count as not set.
    EXPECT_EQ(TMainData::BuildingRowColor(1, QVariant()), grey);
    EXPECT_EQ(TMainData::BuildingRowColor(0, at(today)), grey);
    EXPECT_EQ(TMainData::BuildingRowColor(0, at(today.addDays(1))), none);
    EXPECT_EQ(TMainData::BuildingRowColor(QVariant(), QVariant()), none);
    TMainData::SetToday(QDate());
}

TEST(RegisterClose, DeletesTheListedFilesThatExist) {
    TestEnv env;
    const QString kept = env.path("kept.bmp"), listed = env.path("listed.bmp");
    for (const QString& f : {kept, listed}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TMainData main;
    // The list mixes a file that exists with one that was never made, so a missing file must not
    // stop the deletion. kept.bmp lies in the same folder but is not listed, which shows that the
    // folder itself is not swept.
    main.TempFiles = {listed, env.path("gone.bmp")};
    main.DeleteTempFiles();
    EXPECT_FALSE(QFile::exists(listed));
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_EQ(main.TempFiles.size(), 2); // the list itself is kept
}

// Filters that look like SQL or patterns are a literal prefix: they find
// nothing and change nothing.
VLM_BOTH_BACKENDS(RegisterQuery, FilterIsALiteralPrefixBoundAsParameter, DbKind kind) {
    RegisterDb db(kind);
    db.addParcel("1234:01", 0);
    db.addParcel("1234:02", 0);
    db.addParcel("5678:01", 0);
    db.addParcel("1%x", 0);
    db.start();
    ActiveMain main;
    main.Create();
    struct Case {
        const char* filter;
        QStringList found;
    } cases[] = {
        {"1234", {"1234:01", "1234:02"}},
        {"1'; DELETE FROM Object; --", {}},
        {"%", {}},
        {"1_", {}}, // as a pattern it would find "1%x" and "1234..."
        {"", {"1%x", "1234:01", "1234:02", "5678:01"}},
    };
    // "%" finds nothing because no code begins with a percent sign, though "1%x" contains one. The
    // empty filter returns all four codes in IKN order, with "1%x" ahead of "1234:01" because '%'
    // sorts before '2'.
    for (const Case& c : cases) {
        main.EditSQL = QString::fromUtf8(c.filter);
        main.OpenObjectQuery();
        EXPECT_EQ(columnOf(*db.dm().QbObject, "IKN"), c.found) << c.filter;
        EXPECT_EQ(main.MemoSQL, main.BuildParcelQuery().Shown);
        EXPECT_EQ(db.dm().ParcelSqlText(), main.MemoSQL);
    }
    // All four parcels are still there, so the filter holding a DELETE was only ever compared as
    // text.
    EXPECT_EQ(db.m.value("Select Count(*) From Object").toInt(), 4);
}

VLM_BOTH_BACKENDS(RegisterQuery, SortsReopenOnTheCurrentParcelAndUnmarkedComeFirst, DbKind kind) {
    RegisterDb db(kind);
    // The codes and addresses are crossed on purpose: by address the order а, б, в gives the codes
    // 2, 1, 3, which neither the insertion order nor the code order would give.
    const int a = db.addParcel("3", 0, "в");
    const int b = db.addParcel("1", 0, "б");
    const int c = db.addParcel("2", 0, "а");
    // Three states of the mark are set up: a is marked, b holds an empty string and c is left
    // untouched.
    db.m.run("Update Object Set Ok = 'ю' Where ID_Object = ?", {a});
    db.m.run("Update Object Set Ok = '' Where ID_Object = ?", {b});
    db.start();
    ActiveMain main;
    main.Create();
    Dataset& q = *db.dm().QbObject;
    ASSERT_TRUE(q.locate("ID_Object", c));
    main.SortClick(Sort::Address);
    EXPECT_EQ(columnOf(q, "IKN"), QStringList({"2", "1", "3"}));
    // Reopening the query would by itself land on the first row. Parcel c happens to be first by
    // address, so the stronger check is the one after the sort by mark, where its place is not
    // fixed.
    EXPECT_EQ(q.fieldByName("ID_Object").AsInteger(), c);
    EXPECT_TRUE(main.MemoSQL.endsWith("Order By Address"));
    main.SortClick(Sort::Ok);
    EXPECT_EQ(columnOf(q, "IKN").last(), "3"); // the marked parcel after Null and empty
    EXPECT_TRUE(main.MemoSQL.endsWith("Order By OK"));
    // The button already down runs the query again: a parcel added meanwhile shows.
    db.addParcel("4", 0);
    main.SortClick(Sort::Ok);
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_EQ(q.fieldByName("ID_Object").AsInteger(), c);
}

// A right-50 login without right 51 runs the query panel's text: state 0
// only; a statement that is not a reading of Object is refused.
VLM_BOTH_BACKENDS(RegisterQuery, QueryPanelRunsOnlyReadingsOfObjectUnderTheStateRule, DbKind kind) {
    RegisterDb db(kind, QList<int>{50});
    db.addParcel("A", 0);
    db.addParcel("B", 1);
    db.addParcel("C", 2);
    db.start();
    ActiveMain main;
    main.Create();
    EXPECT_TRUE(main.QueryPanelVisible);
    // The typed text names no state, yet only A, the parcel of state 0, comes back: the rule is
    // applied to the panel's statement when it runs, not left to its author.
    main.MemoSQL = "Select * From Object";
    main.TableActive();
    EXPECT_EQ(columnOf(*db.dm().QbObject, "IKN"), QStringList({"A"}));
    // Each bad text is turned down with a message before the open query is touched, so the rows of
    // the last good run stay on view. The second one starts as a proper Select and is refused for
    // what follows the semicolon.
    for (const char* bad : {"Delete From Object", "Select * From Object; Delete From Object",
                            "Select * From UserRec", "Update Object Set IKN = 'x'"}) {
        ScriptedPrompt prompt;
        prompt.expect("допускается только выборка");
        main.MemoSQL = QString::fromLatin1(bad);
        main.TableActive();
        EXPECT_EQ(prompt.pending(), 0) << bad;
        EXPECT_EQ(db.dm().QbObject->sql(), db.dm().QbObject->sql());
        EXPECT_TRUE(db.dm().QbObject->isActive()) << bad;
        EXPECT_EQ(columnOf(*db.dm().QbObject, "IKN"), QStringList({"A"})) << bad;
    }
    EXPECT_EQ(db.m.value("Select Count(*) From Object").toInt(), 3);
    // A text the server refuses leaves the query closed; the error goes on.
    main.MemoSQL = "Select * From Object Where NoSuchColumn = 1";
    // This text passes the check for a reading of Object and fails only at the server. By then the
    // old query has been closed, unlike after a refusal by the check, and the caller gets the
    // exception.
    EXPECT_THROW(main.TableActive(), VlmError);
    EXPECT_FALSE(db.dm().QbObject->isActive());
}

VLM_BOTH_BACKENDS(RegisterQuery, QueryPanelNeedsRight50WhenItRuns, DbKind kind) {
    RegisterDb db(kind, QList<int>{51});
    db.addParcel("A", 0);
    db.start();
    ActiveMain main;
    main.Create();
    EXPECT_FALSE(main.QueryPanelVisible);
    // Hiding the panel is not the only barrier: the text is set directly, and running it, entering
    // a filter and picking a code each throw without right 50. The text and the filter would both
    // match no parcel, so the one record left at the end shows that the query was not run again.
    main.MemoSQL = "Select * From Object Where IKN = 'none'";
    EXPECT_THROW(main.TableActive(), VlmError);
    main.EditSQL = "none";
    EXPECT_THROW(main.EditSQLEnter(), VlmError);
    EXPECT_THROW(main.SelectKsp(), VlmError);
    EXPECT_EQ(db.dm().QbObject->recordCount(), 1);
}

// Rights at creation: the query panel, the frame's window items and their
// followers, export and import, the delete items and in-place editing.
VLM_BOTH_BACKENDS(RegisterRights, CreationAppliesTheLoginsRights, DbKind kind) {
    struct Case {
        const char* name;
        // An Access row with an empty list of rights and no row at all are different inputs. The
        // fixture is seeded with an empty list for the second, and its login rows are then removed
        // before start().
        std::optional<QList<int>> rights; // nullopt: no Access row at all
        bool panel, exportOn, importOn, del, geometry;
        QList<const char*> frameOn;
    } cases[] = {
        {"no access row", std::nullopt, false, false, false, false, false, {}},
        {"panel", QList<int>{50}, true, false, false, false, false, {}},
        {"export", QList<int>{40}, false, true, false, false, false, {}},
        {"import", QList<int>{41}, false, false, true, false, false, {}},
        {"windows",
         QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         false,
         false,
         false,
         false,
         false,
         {"wOrder", "wCertificate", "wObject", "wBuilding", "wTechDoc", "wGosAkt", "wLease", "wBookReg",
          "wRegCard", "wMap", "tbOrder", "tbObject", "tbBuilding", "tbGosAkt", "tbRegCard", "tbMap"}},
        {"orders and map",
         QList<int>{1, 10},
         false,
         false,
         false,
         false,
         false,
         {"wOrder", "wMap", "tbOrder", "tbMap"}},
        {"delete", QList<int>{21}, false, false, false, true, false, {}},
        {"geometry", QList<int>{22}, false, false, false, false, true, {}},
    };
    const QStringList own = {
        "mExport",        "mImport",      "tbRecordDel", "mObjectMarkDel", "mObjectDel",
        "mUserDel",       "nMergeObject", "nServisFill", "nServisSet",     "mTransformPount",
        "nPlanTransform", "nPlanToRound", "nAgroCut",    "nAgroAllDel",    "wOrder",
        "wMap",           "tbMap",        "mMap"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegisterDb db(kind, c.rights.value_or(QList<int>{}));
        if (!c.rights)
            db.m.forgetSeededLogins();
        db.addParcel("A", 0);
        db.start();
        FakeFrameItems frame;
        ActiveMain main;
        QHash<QString, QAction*> items;
        // A new QAction is enabled, so an item found disabled later was switched off by the
        // window. The items are registered before Create() for the same reason: it can only set
        // those it knows.
        for (const QString& n : own) {
            items.insert(n, new QAction(n));
            main.SetItem(n, items.value(n));
        }
        main.Create();
        EXPECT_EQ(main.QueryPanelVisible, c.panel);
        EXPECT_EQ(items["mExport"]->isEnabled(), c.exportOn);
        EXPECT_EQ(items["mImport"]->isEnabled(), c.importOn);
        for (const char* n : {"tbRecordDel", "mObjectMarkDel", "mObjectDel", "mUserDel", "nMergeObject",
                              "nServisFill", "nServisSet"})
            EXPECT_EQ(items[n]->isEnabled(), c.del) << n;
        // Editing in the grid goes with right 21, the right to delete; right 22 alone opens the
        // geometry commands but leaves the grids read-only.
        EXPECT_EQ(main.GridsEditable, c.del);
        for (const char* n : {"mTransformPount", "nPlanTransform", "nPlanToRound", "nAgroCut", "nAgroAllDel"})
            EXPECT_EQ(items[n]->isEnabled(), c.geometry) << n;
        // The loop runs over all the frame's items rather than the expected list, so an item
        // switched on by mistake fails as well as one left off.
        for (auto it = frame.items.begin(); it != frame.items.end(); ++it)
            EXPECT_EQ(it.value()->isEnabled(), c.frameOn.contains(it.key().toLatin1()))
                << qPrintable(it.key());
        // This window's copies follow the frame.
        EXPECT_EQ(items["wOrder"]->isEnabled(), frame.on("wOrder"));
        EXPECT_EQ(items["wMap"]->isEnabled(), frame.on("wMap"));
        EXPECT_EQ(items["tbMap"]->isEnabled(), frame.on("wMap"));
        EXPECT_EQ(items["mMap"]->isEnabled(), frame.on("wMap"));

        // After activation and grid entries deleting still needs right 21.
        QHash<QString, QAction*> nav;
        // Only the names missing so far are added, which are the new and edit items. The delete
        // items keep the actions they had during Create(), so what is tested is whether a later
        // step turns them on again.
        for (const char* n :
             {"tbRecordNew", "tbRecordEdit", "tbRecordDel", "mObjectDel", "mUserDel", "mObjectEdit"}) {
            const QString name = QString::fromLatin1(n);
            if (!items.contains(name)) {
                items.insert(name, new QAction(name));
                main.SetItem(name, items.value(name));
            }
        }
        // With a holder present neither grid is empty, so a disabled delete item can only be due
        // to the missing right and not to the lack of a row.
        db.addHolder(db.parcels.first());
        db.dm().TbUser->refresh();
        main.Activate();
        main.GridEnter(db.dm().TbUser);
        main.GridEnter(db.dm().QbObject);
        EXPECT_TRUE(items["tbRecordEdit"]->isEnabled());
        EXPECT_EQ(items["tbRecordDel"]->isEnabled(), c.del);
        EXPECT_EQ(items["mObjectDel"]->isEnabled(), c.del);
        EXPECT_EQ(items["mUserDel"]->isEnabled(), c.del);
        // The actions have no parent and are freed by hand. EXPECT does not leave the function on
        // failure, so the case reaches this line.
        qDeleteAll(items);
    }
}

VLM_BOTH_BACKENDS(RegisterRights, PopupDeleteItemsNeedRight21AndRows, DbKind kind) {
    for (bool canDelete : {false, true}) {
        // Right 22 is given in both passes, so that right 21 is the only difference between them.
        RegisterDb db(kind, canDelete ? QList<int>{21, 22} : QList<int>{22});
        const int p = db.addParcel("A", 0);
        db.addContour(p, {{0, 0}, {0, 10}, {10, 10}});
        db.start();
        ActiveMain main;
        main.Create();
        for (const QString& menu : TMainData::PopupMenusWithDelete()) {
            QString item;
            const bool on = main.PopupDeleteEnabled(menu, &item);
            // The parcel and its one contour give rows to these three menus only; the remaining
            // menus have empty datasets, and their delete item must stay off even with right 21.
            const bool hasRows = menu == "pMenuObject" || menu == "pMenuPolygon" || menu == "pMenuPoint";
            EXPECT_EQ(on, canDelete && hasRows) << qPrintable(menu);
            EXPECT_TRUE(item.startsWith('n') && item.endsWith("Del")) << qPrintable(item);
        }
    }
}

// Totals count every parcel and holder of the database, whatever the login sees.
VLM_BOTH_BACKENDS(RegisterTotals, CountEveryStateAndHolder, DbKind kind) {
    RegisterDb db(kind, QList<int>{});
    // Parcel a gets two holders and b and c one each, so the totals differ: 4 holders and 3
    // parcels. Counting only state 0 would give 2 and 1.
    const int a = db.addParcel("A", 0), b = db.addParcel("B", 1), c = db.addParcel("C", 2);
    for (int p : {a, a, b, c})
        db.addHolder(p);
    db.start();
    ActiveMain main;
    main.Create();
    // After Create() the label stands without a number. The count belongs to Activate() and may
    // still be running when that returns, hence the wait before the text is read.
    EXPECT_EQ(main.StatusText[2], "Итого собственников:");
    main.Activate();
    main.WaitForTotals();
    EXPECT_EQ(main.StatusText[2], "Итого собственников: 4");
    EXPECT_EQ(main.StatusText[3], "Итого участков: 3");
    EXPECT_EQ(db.dm().QbObject->recordCount(), 1); // the login sees state 0 only
}

// "Интерфейс" of VLM.INI: the parcel and holder, the panel sizes, the filter.
VLM_BOTH_BACKENDS(RegisterSettings, CreationReadsInterfaceSectionWithDefaults, DbKind kind) {
    RegisterDb db(kind);
    db.addParcel("A", 0);
    const int b = db.addParcel("B", 0);
    db.addHolder(b);
    db.addHolder(b);
    db.start();
    // The parcel b has two holders and the later one is stored, so finding it again proves that
    // the holder was looked up and not just the first row taken.
    const int holder = db.m.value("Select Max(ID_User) From UserRec").toInt();
    {
        ActiveMain main;
        main.Create();
        EXPECT_EQ(main.UsersPanelHeight, 140);
        EXPECT_EQ(main.RightPanelWidth, 512);
        EXPECT_EQ(main.EditSQL, "");
        EXPECT_EQ(main.Sort, Sort::IKN);
        EXPECT_TRUE(main.PanelsOn);
        EXPECT_EQ(main.MemoSQL, db.dm().ParcelSqlText());
    }
    {
        IniFile ini(Settings::FileName());
        ini.WriteInteger("Интерфейс", "Код участка", b);
        ini.WriteInteger("Интерфейс", "Код владельца", holder);
        ini.WriteInteger("Интерфейс", "Ширина панели пользователей", 99);
        ini.WriteInteger("Интерфейс", "Ширина правой панели", 300);
        ini.WriteString("Интерфейс", "Код КУАТУ", "12'");
    }
    // The file was written behind the back of the settings already loaded. Without the reset the
    // second window could still see the defaults.
    Settings::Reset();
    ActiveMain main;
    main.Create();
    // The stored filter "12'" matches neither "A" nor "B", yet the window stands on B: creation
    // puts the filter into its field but does not narrow the query with it.
    EXPECT_EQ(db.dm().QbObject->fieldByName("ID_Object").AsInteger(), b);
    EXPECT_EQ(db.dm().TbUser->fieldByName("ID_User").AsInteger(), holder);
    EXPECT_EQ(main.UsersPanelHeight, 99);
    EXPECT_EQ(main.RightPanelWidth, 300);
    EXPECT_EQ(main.EditSQL, "12'");
    // A parcel that has gone leaves the first row.
    db.m.run("Delete From UserRec");
    db.m.run("Delete From Object Where ID_Object = ?", {b});
    db.dm().QbObject->refresh();
    // The file still names the deleted parcel and holder. The lookup fails quietly and the window
    // stays on row 1, which is now A.
    ActiveMain again;
    again.Create();
    EXPECT_EQ(db.dm().QbObject->recNo(), 1);
    EXPECT_EQ(db.dm().QbObject->fieldByName("IKN").AsString(), "A");
}

VLM_BOTH_BACKENDS(RegisterPanels, HolderTextsContourTabsAndPanelsOn, DbKind kind) {
    RegisterDb db(kind);
    db.build.ownership({.ID_TypeOwner = 901, .Name = "фіз"});
    // ID_TypeUser decides which record the panel reads: type 902 has it set, so its holder is
    // taken from the firm, while 901 leads to the person.
    db.build.ownership({.ID_TypeOwner = 902, .Name = "юр", .ID_TypeUser = true});
    const int person = db.build.person({.Family = "Петренко Іван",
                                        .Address = "с. Вишневе",
                                        .Taxcode = "1234567890",
                                        .Pas_Serial = "АБ",
                                        .Pas_Number = "123456",
                                        .Pas_Date = QDateTime(QDate(2001, 2, 3), QTime(0, 0)),
                                        .Pas_Take = "РВ"});
    const int firm = db.build.firm({.Name_Who = "ТОВ Колос",
                                    .Address = "м. Київ",
                                    .ID_Code = "00112233",
                                    .ID_Number = 77,
                                    .Date_Reg = QDateTime(QDate(2010, 5, 6), QTime(0, 0))});
    const int a = db.addParcel("A", 0), b = db.addParcel("B", 0), c = db.addParcel("C", 0);
    db.addHolder(a, 901, person);
    db.addHolder(b, 902, QVariant(), firm);
    db.addContour(b, {{0, 0}, {0, 10}, {10, 10}});
    db.addContour(b, {{0, 0}, {0, 5}, {5, 5}});
    // The tabs show areas with two decimals and a comma: 12.345 becomes "12,35" and 7 becomes
    // "7,00". The first contour gets the smaller key, which fixes the order of the tabs.
    db.m.run("Update Polygon Set Area = 12.345 Where ID_Polygon = (Select Min(ID_Polygon) From Polygon)");
    db.m.run("Update Polygon Set Area = 7 Where ID_Polygon = (Select Max(ID_Polygon) From Polygon)");
    db.start();
    ActiveMain main;
    main.Create();
    Dataset& q = *db.dm().QbObject;

    ASSERT_TRUE(q.locate("ID_Object", a));
    main.RefreshParcelPanels();
    EXPECT_EQ(main.PanelTexts["edUserName"], "Петренко Іван");
    EXPECT_EQ(main.PanelTexts["edUserAddress"], "с. Вишневе");
    EXPECT_EQ(main.PanelTexts["edUserCode"], "1234567890");
    EXPECT_EQ(main.PanelTexts["edUserDate"], "03.02.2001");
    EXPECT_EQ(main.PanelTexts["edUserSer"], "АБ");
    EXPECT_EQ(main.PanelTexts["edUserNum"], "123456");
    EXPECT_EQ(main.PanelTexts["edUserTake"], "РВ");
    // Parcel a has no contours, and one tab with a numbered name takes the place of an area.
    EXPECT_EQ(main.PolygonTabs, QStringList({"Полигон 1"}));

    ASSERT_TRUE(q.locate("ID_Object", b));
    main.RefreshParcelPanels();
    EXPECT_EQ(main.PanelTexts["edUserName"], "ТОВ Колос");
    EXPECT_EQ(main.PanelTexts["edUserCode"], "00112233");
    // Person and firm share the same boxes: the date is the passport's for one and the
    // registration's for the other, and the number box shows ID_Number for a firm. A box with no
    // counterpart has to be emptied.
    EXPECT_EQ(main.PanelTexts["edUserDate"], "06.05.2010");
    EXPECT_EQ(main.PanelTexts["edUserNum"], "77");
    EXPECT_EQ(main.PanelTexts["edUserSer"], ""); // cleared, not the person's
    EXPECT_EQ(main.PolygonTabs, QStringList({"12,35", "7,00"}));

    // Nothing refreshes while PanelsOn is false or the window is not active.
    ASSERT_TRUE(q.locate("ID_Object", c));
    // The dataset already stands on c, which has no holder, so the old firm's name still showing
    // is proof that the refresh was skipped. Each of the two switches is tried alone, with the
    // other one on.
    main.PanelsOn = false;
    main.RefreshParcelPanels();
    EXPECT_EQ(main.PanelTexts["edUserName"], "ТОВ Колос");
    main.PanelsOn = true;
    main.active = false;
    main.RefreshParcelPanels();
    EXPECT_EQ(main.PanelTexts["edUserName"], "ТОВ Колос");
    main.active = true;
    main.RefreshParcelPanels();
    EXPECT_EQ(main.PanelTexts["edUserName"], "");
    EXPECT_EQ(main.PolygonTabs, QStringList({"Полигон 1"}));

    // A new parcel whose key is still 0: the one tab.
    q.append();
    main.RefreshParcelPanels();
    EXPECT_EQ(main.PolygonTabs, QStringList({"Полигон 1"}));
    // The appended record was never posted; cancelling drops it.
    q.cancel();
}

VLM_BOTH_BACKENDS(RegisterBuildings, EveryBuildingShowsWithItsOwnersAndPlans, DbKind kind) {
    RegisterDb db(kind);
    const int p = db.addParcel("A", 0);
    db.start();
    // The key is read back as the largest one in the table, which holds as long as nothing else
    // inserts buildings in between.
    auto building = [&](const char* address) {
        db.m.run("Insert Into Building (ID_Object, Address, Name) Values (?, ?, 'Будинок')",
                 {p, QString::fromUtf8(address)});
        return db.m.value("Select Max(ID_Building) From Building").toInt();
    };
    const int lonely = building("вул. Б");
    const int owned = building("вул. А");
    Q_UNUSED(lonely);
    for (const char* name : {"Сидоренко", "Андрієнко"})
        db.m.run("Insert Into Owner (ID_Building, NameUser) Values (?, ?)", {owned, QString::fromUtf8(name)});
    // The linked land record carries its own name, and the list shows it in place of the
    // building's "Будинок".
    db.m.run("Insert Into BuildingLnk (ID_Building, ID_Land, Name, Area) Values (?, 1, 'Гараж', 20)",
             {owned});
    ActiveMain main;
    main.Create();
    Dataset& b = *db.dm().QiBuilding;
    b.refresh();
    // There is a row for each owner, so the building with two owners appears twice, and the one
    // without owners still appears once with an empty name. Rows go by address and then by owner,
    // the reverse of the order of insertion in both cases.
    EXPECT_EQ(columnOf(b, "Address"), QStringList({"вул. А", "вул. А", "вул. Б"}));
    EXPECT_EQ(columnOf(b, "NameUser"), QStringList({"Андрієнко", "Сидоренко", ""}));
    EXPECT_EQ(columnOf(b, "Name"), QStringList({"Гараж", "Гараж", "Будинок"}));
}

// Recalculating from the window: a square of side 20 shows 400 on its tab.
VLM_BOTH_BACKENDS(RegisterGeometry, RecalcContoursShowsTheNewArea, DbKind kind) {
    RegisterDb db(kind);
    const int p = db.addParcel("A", 0);
    // The ring is closed by repeating its first point as the fifth. Its sides are 5020 - 5000 and
    // 7020 - 7000, so the area is 20 * 20 = 400.
    db.addContour(p, {{5000, 7000}, {5020, 7000}, {5020, 7020}, {5000, 7020}, {5000, 7000}});
    db.start();
    ActiveMain main;
    main.Create();
    main.RefreshParcelPanels();
    EXPECT_EQ(main.PolygonTabs, QStringList({"Полигон 1"})); // no area yet
    // One call has to update three places: the contour's row, the parcel's total and the tab, all
    // without a separate refresh by the caller.
    main.RecalcContours();
    EXPECT_EQ(main.PolygonTabs, QStringList({"400,00"}));
    EXPECT_DOUBLE_EQ(db.dm().TbPolygon->fieldByName("Area").AsFloat(), 400.0);
    EXPECT_DOUBLE_EQ(db.dm().QbObject->fieldByName("Area").AsFloat(), 400.0);
}
} // namespace

namespace {
// The keys are chosen so that they join into ten-digit codes: 12, 345 and 67800 make 1234567800
// for the council, and 67801 makes 1234567801 for the village. Place and Ksp refer to the council
// by its ID_Code, 1, and not by 67800.
void seedTerritory(const Modules& m) {
    m.run("Insert Into TypePlace (ID_TypePlace, NameSmall, Name) Values (1, 'с', 'село')");
    m.run("Insert Into Area (ID_Area, Name) Values (12, 'Область')");
    m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (12, 345, 'Район')");
    m.run("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name) Values (1, 12, 345, 67800, "
          "'Рада')");
    m.run("Insert Into Place (ID_Code, ID_Area, ID_Region, ID_Advice, ID_Place, Name, ID_TypePlace) "
          "Values (1, 12, 345, 1, 67801, 'Вишневе', 1)");
    m.run("Insert Into Firm (Name_Who) Values ('КСП Нива')");
    const int firm = m.value("Select Max(ID_Firm) From Firm").toInt();
    m.run("Insert Into Ksp (ID_Ksp, ID_Advice, ID_Firm, Name, CostPay) Values (5, 1, ?, 'Нива', 1234.5)",
          {firm});
    // These datasets were opened by start() before the rows were inserted, so they must be read
    // again. The function therefore has to be called after start().
    for (Dataset* ds : {m.dm2->TbTypePlace, m.dm2->TbArea, m.dm2->TbKsp, m.dm1->QbFirm})
        ds->refresh();
}

// The parcel's and the holder's territory, the farm and its cost; the code
// picker sets the filter.
VLM_BOTH_BACKENDS(RegisterPanels, TerritoryFarmAndCodePicker, DbKind kind) {
    RegisterDb db(kind, QList<int>{50, 51});
    const int p = db.addParcel("1234567801:01:001:0001", 0);
    db.m.run("Update Object Set ID_KSP = 5 Where ID_Object = ?", {p});
    db.addParcel("9999999999:01:001:0001", 0);
    db.build.ownership({.ID_TypeOwner = 901, .Name = "фіз"});
    // The holder's code ends at the council, 67800, so the panel finds the council's name but
    // leaves the place empty, while the parcel's code reaches the village.
    db.addHolder(p, 901, db.build.person({.Family = "Коваль", .ID_Kuatu = "1234567800"}));
    db.start();
    seedTerritory(db.m);
    ActiveMain main;
    main.Create();
    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", p));
    main.RefreshParcelPanels();
    EXPECT_EQ(main.PanelTexts["edObjectArea"], "Область");
    EXPECT_EQ(main.PanelTexts["edObjectRegion"], "Район");
    EXPECT_EQ(main.PanelTexts["edObjectAdvice"], "Рада");
    EXPECT_TRUE(main.PanelTexts["edObjectPlace"].endsWith("Вишневе"));
    // The name comes from the linked firm, "КСП Нива", and not from the farm's own record, which
    // says just "Нива".
    EXPECT_EQ(main.PanelTexts["edObjectKSP"], "КСП Нива");
    EXPECT_TRUE(main.PanelTexts["EditCost"].startsWith("1234")) << qPrintable(main.PanelTexts["EditCost"]);
    EXPECT_EQ(main.PanelTexts["edUserAdvice"], "Рада");
    EXPECT_EQ(main.PanelTexts["edUserPlace"], "");
    EXPECT_EQ(TMainData::AddressFromKoatu("1234567801"), AddressFromKoatu(*db.m.dm2, "1234567801"));

    // The picker's code becomes the filter and the query follows it.
    QStringList answers = {"TListArea", "TListRegion", "TListAdvice", "TListPlace"};
    // The hook plays the user: each list is answered by moving its dataset to a row, and the
    // caller reads the choice from there. The lists must come in the order area, region, council,
    // place, and a fifth call would fail the comparison with an empty name.
    TDM2::ShowTerritoryList = [&](const QString& list, const QString&) {
        EXPECT_EQ(list, answers.isEmpty() ? QString() : answers.takeFirst());
        TDM2& d = *db.m.dm2;
        if (list == "TListArea")
            d.TbArea->locate("ID_Area", 12);
        else if (list == "TListRegion")
            d.TbRegion->locate("ID_Region", 345);
        else if (list == "TListAdvice")
            d.TbAdvice->locate("ID_Advice", 67800);
        else
            d.TbPlace->locate("ID_Place", 67801);
        return QStringLiteral("Ok");
    };
    main.SelectKsp();
    // The hook is a static member and captures local variables by reference, so it must be cleared
    // before they go out of scope.
    TDM2::ShowTerritoryList = nullptr;
    // The filter is joined from the picked rows: 12, 345 and the place's 67801. It lets through
    // the first parcel and leaves out the one beginning with 9999999999.
    EXPECT_EQ(main.EditSQL, "1234567801");
    EXPECT_EQ(db.dm().QbObject->recordCount(), 1);
    EXPECT_TRUE(main.MemoSQL.contains("Like '1234567801%'"));
}
} // namespace

namespace {
// Each contour wrapper recalculates the current row of its dataset and the
// dataset shows the new area at once.
VLM_BOTH_BACKENDS(RegisterGeometry, ContourWrappersRecalculateTheCurrentRow, DbKind kind) {
    RegisterDb db(kind);
    const int p = db.addParcel("A", 0);
    // Pointers to members let one loop run four wrappers, each paired with the dataset it has to
    // work on. A new contour type needs its table, key, point table, dataset and wrapper on one
    // line.
    struct Kind {
        const char* table;
        const char* key;
        const char* points;
        Dataset* TDM1::*dataset;
        void (TMainData::*recalc)();
    } kinds[] = {
        {"Servitut", "ID_Servitut", "ServPoint", &TDM1::TbServitut, &TMainData::RecalcServitut},
        {"Limination", "ID_Limination", "LimPoint", &TDM1::TbLimination, &TMainData::RecalcLimitation},
        {"Ground", "ID_Ground", "GroundPoint", &TDM1::TbAgro, &TMainData::RecalcAgroGroup},
        {"Land", "ID_Land", "LandPoint", &TDM1::TbPlan, &TMainData::RecalcPlanContour},
    };
    const double ring[][2] = {{5000, 7000}, {5020, 7000}, {5020, 7020}, {5000, 7020}, {5000, 7000}};
    for (const Kind& k : kinds) {
        db.m.run(QStringLiteral("Insert Into %1 (ID_Object) Values (?)").arg(k.table), {p});
        const QVariant id = db.m.value(QStringLiteral("Select Max(%1) From %2").arg(k.key, k.table));
        // The fifth point repeats the first one's coordinates and its Number 1 but has SortNumber
        // 5, so the points run 1, 2, 3, 4, 1 and the ring is closed.
        for (int i = 0; i < 5; ++i)
            db.m.run(QStringLiteral("Insert Into %1 (%2, SortNumber, Number, X, Y) Values (?, ?, ?, ?, ?)")
                         .arg(k.points, k.key),
                     {id, i + 1, i < 4 ? i + 1 : 1, ring[i][0], ring[i][1]});
    }
    // The rows go in first, so the datasets already contain them when they open.
    db.start();
    ActiveMain main;
    main.Create();
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.table);
        Dataset& ds = *(db.dm().*k.dataset);
        // The wrappers take no key and use the current row, so an empty dataset would leave
        // nothing to check.
        ASSERT_FALSE(ds.isEmpty());
        (main.*k.recalc)();
        // Only the size of the area is compared, since its sign may depend on the direction in
        // which the points run.
        EXPECT_DOUBLE_EQ(std::abs(ds.fieldByName("Area").AsFloat()), 400.0);
    }
}
} // namespace
