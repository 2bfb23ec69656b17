// The import of the previous version's marked parcels: the run with its
// counters and final message, the duplicate refusal and the overwrite offer,
// the checks before the first write, one transaction per parcel; the parcel
// record, its farm and its contour with points and boundary descriptions.
#include "exchange/prevversion/PrevVersionImport.h"

#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/tests/ModulesFixture.h"
#include "exchange/prevversion/tests/PrevVersionFixture.h"
#include "exchange/prevversion/tests/Vlm5Folder.h"
#include "platform/dataset/Dataset.h"
#include "testsupport/ScriptedPrompt.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace PrevVersionFixture;

namespace {
// A refusal of inserts into a table when the condition holds.
void refuse(Modules& m, const QString& table, const QString& when) {
    // Plants a trigger that makes the database itself reject a row, so the import meets a real SQL
    // error halfway through a parcel. The condition names the new row as NEW, which both backends
    // understand. An ASSERT that fails in here leaves only this helper; the calling test runs on,
    // though marked as failed.
    QSqlQuery q(m.conn().database());
    if (m.isPg()) {
        // PostgreSQL keeps the trigger's action in a separate function, which must exist before
        // the trigger that names it. The message is the same as in the other branch, so one check
        // on the error text serves both backends.
        ASSERT_TRUE(
            q.exec(u("CREATE OR REPLACE FUNCTION prev_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ "
                     "BEGIN RAISE EXCEPTION 'injected failure'; END $$")));
        // Table and condition are written into the statement because a trigger definition takes no
        // bound values. PostgreSQL requires the brackets around the WHEN condition.
        ASSERT_TRUE(q.exec(u("CREATE TRIGGER prev_refuse BEFORE INSERT ON %1 FOR EACH ROW WHEN (%2) EXECUTE "
                             "FUNCTION prev_refuse()")
                               .arg(table, when)));
    } else {
        // Here the trigger body holds the action itself, and RAISE with ABORT undoes the failing
        // statement but leaves the transaction open for the import to roll back.
        ASSERT_TRUE(
            q.exec(u("CREATE TRIGGER prev_refuse BEFORE INSERT ON %1 FOR EACH ROW WHEN %2 BEGIN SELECT "
                     "RAISE(ABORT, 'injected failure'); END")
                       .arg(table, when)));
    }
}

// These codes are 22 characters long, the length at which an existing code is refused without the
// duplicate right. Shorter or longer ones take another path, so keep the length when adding a
// code.
const char* kCode1 = "4810136900:01:001:0001";
const char* kCode2 = "4810136900:01:001:0002";
const char* kCode3 = "4810136900:01:001:0003";

// Marked parcels with one square ring each, the n-th 1000 m north of the one before.
QByteArray parcels(const QStringList& codes, const QString& extra = QString()) {
    QStringList subvlm, points;
    // Counts from 1 and serves as the parcel's Code, as the SubVlm of its points and as the house
    // number. A holder row in the extra text reaches the n-th parcel with Poligon n.
    int code = 0;
    for (const QString& c : codes) {
        ++code;
        subvlm << u(R"({"Code": %1, "OK": "ю", "IdentificationCode": "%2", "House": "вул. Шкільна, %1",
                        "Ixp1": 0.25, "XMin": 100, "YMin": 200, "XMax": 110, "YMax": 210})")
                      .arg(code)
                      .arg(c);
        // Four corners and a fifth point that returns to the first. The fifth also repeats Number
        // 1, and that repeated number, not the equal coordinates, is what closes a ring in the
        // import.
        const double xs[] = {100, 110, 110, 100, 100}, ys[] = {200, 200, 210, 210, 200};
        const int numbers[] = {1, 2, 3, 4, 1};
        // PutNumber runs from 1 to 5 and gives the order, while Number ends with 1 again. Code is
        // ten times the parcel plus the index, so parcel 2 has 20 to 24 and stays clear of the 10
        // to 14 of parcel 1.
        for (int i = 0; i < 5; ++i)
            points
                << u(R"({"Code": %1, "SubVlm": %2, "PutNumber": "%3.00", "Number": "%4.00", "X": %5, "Y": %6})")
                       .arg(code * 10 + i)
                       .arg(code)
                       .arg(i + 1)
                       .arg(numbers[i])
                       .arg(xs[i] + (code - 1) * 1000)
                       .arg(ys[i]);
    }
    // The extra text lands inside the JSON object right after a closing bracket, so it has to
    // begin with a comma or be empty. Passing the three texts in one call replaces the markers in
    // one pass, and a percent sign inside a text is left alone.
    return u(R"({"SubVlm.DB": [%1], "Poligon.db": [%2]%3})")
        .arg(subvlm.join(u(",")), points.join(u(",")), extra)
        .toUtf8();
}

int objects(Modules& m, const char* ikn) {
    // Compares the whole code, so a row stored with blanks around it would not be counted. Two
    // parcels of one code give 2, which the overwrite tests rely on.
    return m.value(u("Select Count(*) From Object Where IKN = ?"), {u(ikn)}).toInt();
}

VLM_BOTH_BACKENDS(PrevVersionImport, EmptyFolderEndsWithFourZeros, DbKind kind) {
    Modules m(kind);
    startRegister(m, false);
    QTemporaryDir dir;
    // The only row has no "OK" mark. The folder is therefore valid but holds nothing to import,
    // and the run has to end like a successful one and not with an error.
    ASSERT_TRUE(Vlm5Folder::Write(dir.path(), R"({"SubVlm.DB": [{"Code": 1, "IdentificationCode": "x"}]})"));
    ScriptedPrompt prompt;
    prompt.expect(u("успешно"));
    GreedGauges gauges;
    int totals = 0;
    // The last argument is a callback; counting its calls shows that it runs once even when no
    // parcel is handled.
    const PrevVersion::Result r =
        PrevVersion::ImportFolder(*DM1, *DM2, dir.path(), gauges, [&] { ++totals; });
    EXPECT_TRUE(r.Finished) << r.Error.toStdString();
    ASSERT_EQ(prompt.shown().size(), 1);
    // The text is compared whole, with its blanks and line breaks, because the other tests look
    // for pieces of it such as "- земельных участков 1".
    EXPECT_EQ(prompt.shown()[0].text,
              u("Операция импорта из программы VLM v.5.2 успешно выполнена !\nСоздано: \n- "
                "земельных участков 0\n- субъектов права    0\nИзменено: \n- земельных "
                "участков 0\n- субъектов права    0"));
    EXPECT_EQ(totals, 1);
    EXPECT_FALSE(gauges.state().Visible);
    EXPECT_EQ(m.value(u("Select Count(*) From Object")).toInt(), 0);
}

VLM_BOTH_BACKENDS(PrevVersionImport, RefusesOrOffersToOverwriteAnExistingCode, DbKind kind) {
    Modules m(kind);
    // Duplicates are off for the first two runs and switched on later through the same data
    // module, so a single register goes through refusal, second copy and overwrite in turn.
    startRegister(m, false);
    QTemporaryDir first, again;
    ASSERT_TRUE(Vlm5Folder::Write(first.path(), parcels({u(kCode1)})));
    // The second folder has the known code first and a new one after it, which shows that a
    // refusal skips one parcel and does not end the run.
    ASSERT_TRUE(Vlm5Folder::Write(again.path(), parcels({u(kCode1), u(kCode2)})));
    GreedGauges gauges;
    {
        ScriptedPrompt prompt;
        prompt.expect(u("успешно"));
        const PrevVersion::Result r = PrevVersion::ImportFolder(*DM1, *DM2, first.path(), gauges);
        EXPECT_EQ(r.Count.ParcelsCreated, 1) << r.Error.toStdString();
    }
    // Without right 42 the code already there is refused, counted nowhere.
    {
        ScriptedPrompt prompt;
        // The refusal is expected before the final message, in the order in which the run shows
        // them.
        prompt.expect(
            u("Земельный участок с кадастровым номером 4810136900:01:001:0001 уже присутствует в базе !"));
        prompt.expect(
            u("- земельных участков 1\n- субъектов права    0\nИзменено: \n- земельных участков 0"));
        const PrevVersion::Result r = PrevVersion::ImportFolder(*DM1, *DM2, again.path(), gauges);
        EXPECT_TRUE(r.Finished);
        // Progress counts handled parcels, refused ones included: two marked parcels give 2
        // although only one was stored.
        EXPECT_EQ(gauges.state().PBar.Progress, 2);
        EXPECT_EQ(objects(m, kCode1), 1);
        EXPECT_EQ(objects(m, kCode2), 1);
        // The details do tell the refused parcel, which the final message leaves out: 2 marked, 1
        // imported, 1 refused.
        EXPECT_TRUE(PrevVersion::DetailsText(r).contains(
            u("Отмечено земельных участков: 2, импортировано: 1, отказано (номер уже в базе): 1")));
    }
    // With it the question names number and address: No adds a second parcel.
    DM1->AllowDuplicateIkn = true;
    {
        ScriptedPrompt prompt;
        prompt.expect(
            u("Земельный участок с кадастровым номером 4810136900:01:001:0001 уже присутствует в базе "
              "!\n Перезаписать информацию для земельного участка вул. Шкільна, 1 ?"),
            MbNo);
        // After No the parcel goes in as a new one. It counts as created, and the register then
        // holds two rows with the same code.
        prompt.expect(u("успешно"));
        const PrevVersion::Result r = PrevVersion::ImportFolder(*DM1, *DM2, first.path(), gauges);
        EXPECT_EQ(r.Count.ParcelsCreated, 1);
        EXPECT_EQ(objects(m, kCode1), 2);
    }
    // Yes keeps one row and replaces its contour.
    m.run(u("Delete From Object Where IKN = ? And ID_Object <> (Select Min(ID_Object) From Object Where IKN "
            "= ?)"),
          {u(kCode1), u(kCode1)});
    {
        // The delete above left the older of the two rows, so the question concerns a single
        // parcel and the counts below are not blurred by the copy that No has made.
        ScriptedPrompt prompt;
        prompt.expect(u("Перезаписать"), MbYes);
        prompt.expect(u("Изменено: \n- земельных участков 1"));
        const PrevVersion::Result r = PrevVersion::ImportFolder(*DM1, *DM2, first.path(), gauges);
        EXPECT_EQ(r.Count.ParcelsChanged, 1);
        EXPECT_EQ(r.Count.ParcelsCreated, 0);
        EXPECT_EQ(objects(m, kCode1), 1);
        // The key is read after the import, and the contour is counted through it. One polygon
        // with five points means the old contour went away; adding to it would give two polygons
        // and ten points.
        const int id = m.value(u("Select ID_Object From Object Where IKN = ?"), {u(kCode1)}).toInt();
        EXPECT_EQ(m.value(u("Select Count(*) From Polygon Where ID_Object = ?"), {id}).toInt(), 1);
        EXPECT_EQ(
            m.value(u("Select Count(*) From Point P Join Polygon G On G.ID_Polygon = P.ID_Polygon Where "
                      "G.ID_Object = ?"),
                    {id})
                .toInt(),
            5);
    }
}

// Codes of other lengths skip the refusal; the trimmed code decides the search.
VLM_BOTH_BACKENDS(PrevVersionImport, CodesNotOf22CharactersSkipTheRefusal, DbKind kind) {
    // The duplicate right stays off for the whole test, so any code that gets in beside an
    // existing one does so because of its length.
    Modules m(kind);
    startRegister(m, false);
    QTemporaryDir first, again;
    ASSERT_TRUE(Vlm5Folder::Write(first.path(), parcels({u(kCode1)})));
    GreedGauges gauges;
    {
        ScriptedPrompt prompt;
        prompt.expect(u("успешно"));
        PrevVersion::ImportFolder(*DM1, *DM2, first.path(), gauges);
    }
    // The three codes have 24, 21 and 23 characters. The first is the stored code with a blank on
    // each side: its raw length avoids the refusal, yet the search by trimmed code still finds the
    // parcel.
    ASSERT_TRUE(Vlm5Folder::Write(
        again.path(),
        parcels({u(" 4810136900:01:001:0001 "), u("4810136900:01:001:001"), u("4810136900:01:001:00011")})));
    ScriptedPrompt prompt;
    // The blank-padded code is found trimmed and offered for overwriting.
    prompt.expect(u("Перезаписать"), MbNo);
    // No to the question adds the padded one as a new parcel, and the other two match nothing, so
    // three are created.
    prompt.expect(u("- земельных участков 3"));
    const PrevVersion::Result r = PrevVersion::ImportFolder(*DM1, *DM2, again.path(), gauges);
    EXPECT_EQ(r.Count.ParcelsCreated, 3) << r.Error.toStdString();
    // The exact comparison finds two rows, which shows that the new parcel was stored under the
    // code without its blanks.
    EXPECT_EQ(objects(m, kCode1), 2);
}

VLM_BOTH_BACKENDS(PrevVersionImport, MissingTableStopsBeforeAnyWrite, DbKind kind) {
    Modules m(kind);
    startRegister(m, false);
    QTemporaryDir dir;
    QByteArray json = parcels({u(kCode1)});
    // Position 1 is just behind the opening brace, so the entry becomes the first member of the
    // object and needs its own trailing comma. It makes the folder lack Rights.DB.
    json.insert(1, R"("_omit": ["Rights.DB"], )");
    ASSERT_TRUE(Vlm5Folder::Write(dir.path(), json));
    GreedGauges gauges;
    PrevVersion::Result r = PrevVersion::ImportFolder(*DM1, *DM2, dir.path(), gauges);
    // The missing table is reported in the result by name, not thrown. The parcel itself is
    // complete, so an empty Object table shows that the check came before the first write.
    EXPECT_TRUE(r.Error.contains(u("Rights.DB"))) << r.Error.toStdString();
    EXPECT_TRUE(PrevVersion::DetailsText(r).isEmpty());
    EXPECT_EQ(m.value(u("Select Count(*) From Object")).toInt(), 0);
    // The next run with the table there works.
    QTemporaryDir whole;
    ASSERT_TRUE(Vlm5Folder::Write(whole.path(), parcels({u(kCode1)})));
    // The same data modules and gauges are used again, which shows that the stopped run left
    // nothing open that would hinder the next.
    ScriptedPrompt prompt;
    prompt.expect(u("успешно"));
    r = PrevVersion::ImportFolder(*DM1, *DM2, whole.path(), gauges);
    EXPECT_TRUE(r.Finished) << r.Error.toStdString();
    EXPECT_EQ(objects(m, kCode1), 1);
}

VLM_BOTH_BACKENDS(PrevVersionImport, AFailedParcelLeavesTheOnesBeforeIt, DbKind kind) {
    Modules m(kind);
    startRegister(m, false);
    QTemporaryDir dir;
    ASSERT_TRUE(Vlm5Folder::Write(dir.path(),
                                  parcels({u(kCode1), u(kCode2), u(kCode3)},
                                          u(R"(, "Vlm.DB": [{"Code": 1, "Poligon": 1, "Family": "Власник 1"},
                                              {"Code": 2, "Poligon": 2, "Family": "Власник 2"},
                                              {"Code": 3, "Poligon": 3, "Family": "Власник 3"}])"))));
    // The third parcel's holder row is refused, after its row, contour and person.
    refuse(m, u("UserRec"), u("NEW.NameUser = 'Власник 3'"));
    // The trigger has to be in place before the import starts. Its condition fits only the third
    // holder, so the first two parcels pass through the same code undisturbed.
    GreedGauges gauges;
    const PrevVersion::Result r = PrevVersion::ImportFolder(*DM1, *DM2, dir.path(), gauges);
    EXPECT_FALSE(r.Finished);
    // The error has to carry both the code of the parcel at fault and the database's own message,
    // or a user could not tell which source row to look at.
    EXPECT_TRUE(r.Error.contains(u(kCode3))) << r.Error.toStdString();
    EXPECT_TRUE(r.Error.contains(u("injected failure"))) << r.Error.toStdString();
    EXPECT_EQ(objects(m, kCode1), 1);
    EXPECT_EQ(objects(m, kCode2), 1);
    EXPECT_EQ(objects(m, kCode3), 0);
    // Two polygons and ten points are the contours of two parcels at five points each. The third
    // contour had been written before its holder failed, so 3 and 15 here would mean that the
    // parcel was not rolled back as a whole.
    EXPECT_EQ(m.value(u("Select Count(*) From Polygon")).toInt(), 2);
    EXPECT_EQ(m.value(u("Select Count(*) From Point")).toInt(), 10);
    // Власник 3 must be missing here too, though a person is not part of the parcel's own rows: it
    // belongs to the same transaction.
    EXPECT_EQ(m.value(u("Select Count(*) From People")).toInt(), 2);
    EXPECT_EQ(m.value(u("Select Count(*) From UserRec")).toInt(), 2);
    EXPECT_FALSE(gauges.state().Visible);
    // The parcel rolled back counts nowhere.
    EXPECT_EQ(r.Count.ParcelsCreated, 2);
    // The counters are compared after the rollback, so what a parcel adds to them may only last
    // once that parcel is committed.
    EXPECT_EQ(r.Count.HoldersCreated, 2);
    EXPECT_TRUE(PrevVersion::DetailsText(r).contains(
        u("Отмечено земельных участков: 3, импортировано: 2, отказано (номер уже в базе): 0\nНе "
          "импортировано: 1")))
        << PrevVersion::DetailsText(r).toStdString();
}

// The server connection lost in the middle of a parcel: the run ends with
// that parcel's own error, not with the error of a re-read that cannot
// reach the server either.
TEST(PgPrevVersionImport, ALostConnectionEndsTheRunWithTheParcelsError) {
    // Only PostgreSQL has a server session to lose, so this test has no counterpart on the other
    // backend.
    VLM_REQUIRE_PG();
    Modules m(DbKind::PostgreSQL);
    startRegister(m, false);
    QTemporaryDir dir;
    ASSERT_TRUE(Vlm5Folder::Write(dir.path(), parcels({u(kCode1), u(kCode2), u(kCode3)})));
    QSqlQuery q(m.conn().database());
    // The trigger function ends the very session it runs in, which cuts the connection during the
    // insert and not between two statements.
    ASSERT_TRUE(q.exec(u("CREATE FUNCTION prev_gone() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
                         "pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$")));
    // Only the second code sets it off. The first parcel is committed by then, and the third is
    // never reached.
    ASSERT_TRUE(
        q.exec(u("CREATE TRIGGER prev_gone BEFORE INSERT ON Object FOR EACH ROW WHEN (NEW.IKN = '%1') "
                 "EXECUTE FUNCTION prev_gone()")
                   .arg(u(kCode2))));
    // A document list the failure path reads again.
    if (!DM1->QbLease->isActive())
        DM1->QbLease->open();
    ScriptedPrompt prompt;
    // What the run may show after losing the server is not fixed here; the checks go by the
    // returned result instead.
    prompt.allowUnexpected();
    GreedGauges gauges;
    PrevVersion::Result r;
    // An exception that escapes from the failure path would hide the parcel's error. It is caught
    // so that the test fails with its message.
    try {
        r = PrevVersion::ImportFolder(*DM1, *DM2, dir.path(), gauges);
    } catch (const VlmError& e) {
        FAIL() << "the run threw: " << e.message().toStdString();
    }
    EXPECT_FALSE(r.Finished);
    EXPECT_TRUE(r.Error.startsWith(u("Земельный участок %1: ").arg(u(kCode2)))) << r.Error.toStdString();
    // A failed re-read of a document list would bring its own SQL text, with LIMIT in it, into the
    // error.
    EXPECT_FALSE(r.Error.contains(u("LIMIT"))) << r.Error.toStdString();
    EXPECT_EQ(r.Count.ParcelsCreated, 1);
    EXPECT_FALSE(gauges.state().Visible);
    // The old connection is dead, so the count needs a second one with the same target and user.
    // It finds the one parcel committed before the cut.
    DbConnection again;
    again.open(m.conn().target(), m.pg->user(), QString());
    EXPECT_EQ(TestDb::runAll(again, u("Select Count(*) From Object")).value(0).toInt(), 1);
}
} // namespace

namespace {
// The council 48-101-369 with its territorial directories.
void council(Modules& m) {
    // Area, region and council are numbered to match the start of the parcel codes: 48, 101 and
    // 36900 make 4810136900. The council's ID_Code 7 is what the farm row in the test below names
    // as ID_Advice.
    m.run(u("Insert Into Area (ID_Area, Name) Values (48, 'Миколаївська')"));
    m.run(u("Insert Into Region (ID_Area, ID_Region, Name) Values (48, 101, 'Вознесенський')"));
    m.run(u(
        "Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name, ID_TypePlace) Values (7, 48, 101, "
        "36900, 'Бузька с./рада', 'с')"));
    // The rows were added by plain SQL, past the data module, so its area table is read again
    // before an import relies on it.
    DM2->TbArea->refresh();
}

} // namespace

VLM_BOTH_BACKENDS(PrevVersionImport, ParcelRecordAndFarm, DbKind kind) {
    Modules m(kind);
    startRegister(m, false);
    council(m);
    // The farm's firm is there under its short name, with its farm row.
    m.run(u("Insert Into Firm (Name_Who, Name_Small) Values ('СТОВ Колос', 'КОЛОС')"));
    // The firm's key comes from the database, and as this is the newest firm the highest key is
    // its own. The farm row and the expected text both use it.
    const int firm = m.value(u("Select Max(ID_Firm) From Firm")).toInt();
    m.run(u("Insert Into Ksp (ID_Ksp, ID_Advice, ID_Firm, PeopleOut) Values (3, 7, ?, 1)"), {firm});
    QTemporaryDir dir;
    ASSERT_TRUE(Vlm5Folder::Write(
        dir.path(),
        parcelWith(
            R"({"Code": 1, "OK": "ю", "IdentificationCode": "4810136900:01:001:0001", "House": "Шкільна, 1",
                       "Ixp1": 2000, "Ixp3": 100, "Ixp4": 50.5, "Flag1": true, "Ixp11": 2.5, "Ixp21": 5,
                       "XMin": 10, "XMax": 20, "YMin": 30, "YMax": 50, "CostTax": 12.5,
                       "DateCreate": "1999-05-04", "DateDestroy": "3000-01-01", "Note": "з нотаткою",
                       "ID_Object": 999, "Ixp2": 3},
                      {"Code": 2, "OK": "ю", "IdentificationCode": "4810136900:01:001:0002", "House": "Шкільна, 2",
                       "Ixp21": 6},
                      {"Code": 3, "OK": "ю", "IdentificationCode": "4810136900:01:001:0003", "House": "Шкільна, 3",
                       "Ixp21": 7})",
            "",
            R"(, "KSP.DB": [{"Code": 1, "Code_KSP": 5, "Name_KSP": "Колос", "PeopleComplite": 12,
                                     "AreaComplite": 340.5, "ID_Firm": 555, "Area": 77},
                                    {"Code": 2, "Code_KSP": 7}])")));
    ScriptedPrompt prompt;
    // Three parcels with farm numbers 5, 6 and 7 cover the cases of a usable farm row, no farm
    // row, and a farm row without a name.
    prompt.expect(u("- земельных участков 3"));
    GreedGauges gauges;
    const PrevVersion::Result r = PrevVersion::ImportFolder(*DM1, *DM2, dir.path(), gauges);
    ASSERT_TRUE(r.Finished) << r.Error.toStdString();
    // The agricultural area is 100 + 50.5 + 0 = 150.5, and the built-up area is the rest of 2000,
    // 1849.5. The centre is the middle of the bounds: (10 + 20) / 2 = 15 and (30 + 50) / 2 = 40.
    EXPECT_EQ(
        rows(m,
             u("Select IKN, Address, ID_Type, Area_Type, Area_Round, Area, Area_Ground, Area_Garden, "
               "Area_Field, Area_Agro, Area_Build, XCenter, YCenter, CostTax, Note, Ok, ID_KSP From Object "
               "Where ID_Object <> 999 Order By IKN"))
            .first()
            .toStdString(),
        "4810136900:01:001:0001|Шкільна, 1|3|1|2|2000|100|50.5|0|150.5|1849.5|15|40|12.5|з нотаткою|ю|3");
    // The source row carries ID_Object 999, which the import must not use as a key. The query
    // above passes over such a row, so its absence is checked here.
    EXPECT_EQ(m.value(u("Select Count(*) From Object Where ID_Object = 999")).toInt(), 0);
    // A date the year repair cannot make is stored Null.
    EXPECT_EQ(rows(m, u("Select DateTax, DateMarket From Object Where IKN = '4810136900:01:001:0001'"))
                  .first()
                  .left(10),
              u("1999-05-04"));
    // Checked through the value itself, because rows() turns a Null into empty text and could not
    // tell the two apart.
    EXPECT_TRUE(m.value(u("Select DateMarket From Object Where IKN = '4810136900:01:001:0001'")).isNull());
    // The firm is reused and its farm row updated; no source key reaches it.
    EXPECT_EQ(m.value(u("Select Count(*) From Firm")).toInt(), 1);
    // "Колос" found the firm by its short name "КОЛОС" regardless of letter case. The farm keeps
    // key 3 and its PeopleOut goes from 1 to 12, while the source's firm key 555 is ignored.
    EXPECT_EQ(rows(m, u("Select ID_Ksp, ID_Advice, ID_Firm, PeopleOut, AreaOut, Area From Ksp"))
                  .join(u("; "))
                  .toStdString(),
              u("3|7|%1|12|340.5|77").arg(firm).toStdString());
    // No farm rows, or a Null name: no farm.
    EXPECT_EQ(
        rows(m, u("Select Coalesce(ID_KSP, 0) From Object Where IKN <> '4810136900:01:001:0001' Order By "
                  "IKN")),
        (QStringList{u("0"), u("0")}));
}

// A ring whose last point repeats the first point's number, letters on both
// ends, point kinds; and the same points without numbers.
VLM_BOTH_BACKENDS(PrevVersionImport, ContourPointsAndDescriptions, DbKind kind) {
    Modules m(kind);
    startRegister(m, false);
    // The fourth point has Number 1 like the first, which closes the ring. PutNumber 3.50 checks
    // that the order may be a fraction, and ID_Point 777 is a source key that must not be taken
    // over.
    const char* points =
        R"({"Code": 1, "SubVlm": 1, "PutNumber": "1.00", "Number": "1.00", "PntName": "п1", "X": 0, "Y": 0,
            "Litera": "А", "Vector": 2, "Gradus": 35, "OpisMej": "межа", "PntType": 7, "ID_Point": 777},
           {"Code": 2, "SubVlm": 1, "PutNumber": "2.00", "Number": "2.00", "X": 10, "Y": 0, "Litera": "А",
            "SubLitera": "Б", "Vector": 4, "Gradus": 35, "SubVector": 1, "PntType": 7, "PntCount": 2},
           {"Code": 3, "SubVlm": 1, "PutNumber": "3.50", "Number": "3.00", "X": 10, "Y": 10},
           {"Code": 4, "SubVlm": 1, "PutNumber": "4.00", "Number": "1.00", "X": 0, "Y": 0, "Litera": "А",
            "Vector": 3, "OpisMej": "закриття", "SubLitera": "В", "SubVector": 4, "SubGradus": -20})";
    const char* kinds =
        R"(, "PntTypes.Db": [{"Code": 1, "PntTypes": 7, "Name": "Межовий знак", "TextSymbol": "x",
                                              "Buffer": 1.5, "Symbol": 4}])";
    QTemporaryDir dir, plain;
    ASSERT_TRUE(Vlm5Folder::Write(
        dir.path(), parcelWith(R"({"Code": 1, "OK": "ю", "IdentificationCode": "1", "House": "з кільцем"})",
                               points, kinds)));
    QByteArray noNumbers = parcelWith(
        R"({"Code": 1, "OK": "ю", "IdentificationCode": "2", "House": "без номерів"})", points, kinds);
    // The second folder has the same points without the Number column. Nothing can then repeat the
    // first number, and the ring stays open.
    noNumbers.insert(1, R"("_drop": {"Poligon.db": ["Number"]}, )");
    ASSERT_TRUE(Vlm5Folder::Write(plain.path(), noNumbers));
    GreedGauges gauges;
    // Both folders go into one register under the codes 1 and 2, so the second run also meets the
    // point kind which the first has stored.
    for (const QTemporaryDir* d : {&dir, &plain}) {
        ScriptedPrompt prompt;
        prompt.expect(u("успешно"));
        const PrevVersion::Result r = PrevVersion::ImportFolder(*DM1, *DM2, d->path(), gauges);
        ASSERT_TRUE(r.Finished) << r.Error.toStdString();
    }
    const QString pointsSql = u(
        "Select P.SortNumber, P.Number, P.Name, P.Litera, Coalesce(T.Name, '-'), Coalesce(P.Part, 0) From "
        "Point P "
        "Join Polygon G On G.ID_Polygon = P.ID_Polygon Join Object O On O.ID_Object = G.ID_Object Left Join "
        "TypePoint T On T.ID_TypePoint = P.ID_TypePoint Where O.IKN = ? Order By P.SortNumber");
    // A point's letter is Litera followed by SubLitera, А and Б giving АБ. The last point is still
    // stored, with number 1, although its descriptions move to the first point.
    EXPECT_EQ(rows(m, pointsSql, {u("1")}),
              (QStringList{u("1|1|п1|А|Межовий знак|0"), u("2|2||АБ|Межовий знак|2"), u("3.5|3|||-|0"),
                           u("4|1||АВ|-|0")}));
    // Without the column the points are numbered 1 to 4, so the last is 4 and no longer 1.
    EXPECT_EQ(rows(m, pointsSql, {u("2")}),
              (QStringList{u("1|1|п1|А|Межовий знак|0"), u("2|2||АБ|Межовий знак|2"), u("3.5|3|||-|0"),
                           u("4|4||АВ|-|0")}));
    // Four points of the two parcels use kind 7, and they share a single row.
    EXPECT_EQ(m.value(u("Select Count(*) From TypePoint")).toInt(), 1);
    EXPECT_EQ(m.value(u("Select Count(*) From Point Where ID_Point = 777")).toInt(), 0);
    const QString vectorsSql =
        u("Select P.SortNumber, V.Litera, Coalesce(V.Vector, 0), V.Gradus, Coalesce(V.Opismej, '') From "
          "Vector V "
          "Join Point P On P.ID_Point = V.ID_Point Join Polygon G On G.ID_Polygon = P.ID_Polygon Join Object "
          "O On "
          "O.ID_Object = G.ID_Object Where O.IKN = ? Order By P.SortNumber, V.ID_Vector");
    // The closing point's descriptions go to the first point's rows of the same letter.
    EXPECT_EQ(rows(m, vectorsSql, {u("1")}),
              (QStringList{u("1|А|2|90|закриття"), u("1|В|4|20|"), u("2|А|4|-35|"), u("2|Б|1|180|")}));
    // Without numbers no ring closes: every description stays on its own point.
    EXPECT_EQ(rows(m, vectorsSql, {u("2")}),
              (QStringList{u("1|А|3|-90|межа"), u("2|А|4|-35|"), u("2|Б|1|180|"), u("4|А|2|90|закриття"),
                           u("4|В|4|20|")}));
}

VLM_BOTH_BACKENDS(PrevVersionImport, HoldersArePersonsFoundOrMade, DbKind kind) {
    Modules m(kind);
    startRegister(m, false);
    QTemporaryDir dir;
    ASSERT_TRUE(Vlm5Folder::Write(
        dir.path(),
        parcelWith(R"({"Code": 1, "OK": "ю", "IdentificationCode": "1", "House": "Шкільна, 1", "Ixp1": 500})",
                   "",
                   R"(, "Vlm.DB": [
            {"Code": 1, "Poligon": 1, "TaxCode": "123456789012", "Family": "Петренко", "Name": "Іван",
             "Phone": "111", "DateFirst": "2001-02-03", "Personal": 2},
            {"Code": 2, "Poligon": 1, "Flag3": false, "Family": "Коваль", "Name": "Олена", "Personal": 3},
            {"Code": 3, "Poligon": 1, "Family": "Коваль", "Name": "Марія", "Personal": 1},
            {"Code": 4, "Poligon": 1},
            {"Code": 5, "Poligon": 1, "TaxCode": "1234567890", "Family": "Петренко", "Cut": "1/2"}],
          "Allocation.Db": [
            {"Code": 1, "Code_Vlm": 1, "Decision_Date": "2001-01-01", "DateFirst": "2001-01-01",
             "DateLast": "2002-01-01"},
            {"Code": 2, "Code_Vlm": 1, "Decision_Date": "2001-06-01"},
            {"Code": 3, "Code_Vlm": 5, "Decision_Date": "2003-01-01", "Code_Uses": 4}])")));
    ScriptedPrompt prompt;
    // Five holder rows make four persons. The fifth has the tax code of the first, once that is
    // cut to ten characters, and so counts as a change.
    prompt.expect(u("- земельных участков 1\n- субъектов права    4\nИзменено: \n- земельных участков 0\n- "
                    "субъектов права    1"));
    GreedGauges gauges;
    const PrevVersion::Result r = PrevVersion::ImportFolder(*DM1, *DM2, dir.path(), gauges);
    ASSERT_TRUE(r.Finished) << r.Error.toStdString();
    // A 12-character tax code is kept by its first 10; a Null value clears nothing.
    EXPECT_EQ(
        rows(m, u("Select Family, Family2, Coalesce(Taxcode, '-'), Phone From People Order By ID_People"))
            .join(u("; "))
            .toStdString(),
        "Петренко|Іван|1234567890|111; Коваль|Олена|-|; Коваль|Марія|-|; ||-|");
    // The left join would show a holder row without a person as "?", whereas the person made from
    // the empty fourth row shows an empty name.
    const QString users =
        u("Select Coalesce(P.Family, '?'), U.ID_TypeOwner, U.ID_Uses, Coalesce(U.Part, ''), "
          "Substr(Cast(U.DateFirst As Varchar(30)), 1, 10), Coalesce(Substr(Cast(U.DateLast As Varchar(30)), "
          "1, 10), "
          "'-') From UserRec U Left Join People P On P.ID_People = U.ID_People Order By U.ID_User");
    // Seven rows are four holders and three allocations. The second allocation has no dates and
    // repeats those of the copy before it, 2001-01-01 to 2002-01-01. The last one copies the
    // holder row after the fifth source row has changed it, hence its share 1/2, and takes use 4
    // from its own row.
    EXPECT_EQ(rows(m, users).join(u("; ")).toStdString(),
              // The second source row of Петренко overwrites the first's holder row; every
              // allocation adds a copy of the row before it, its own dates where given.
              u("Петренко|1|0|1/2|2001-02-03|-; Петренко|2|0||2001-01-01|2002-01-01; "
                "Петренко|2|0||2001-01-01|2002-01-01; Коваль|1|0||%1|-; Коваль|3|0||%1|-; |1|0||%1|-; "
                "Петренко|1|4|1/2|2001-02-03|-")
                  .arg(QDate::currentDate().toString(Qt::ISODate))
                  .toStdString());
}

VLM_BOTH_BACKENDS(PrevVersionImport, EntitiesUsesAndTheSettlementThreshold, DbKind kind) {
    Modules m(kind);
    startRegister(m, false);
    // This is the only use in the register and gets key 1. A new one made by the import becomes 2,
    // which the expected rows depend on.
    m.run(u("Insert Into Uses (Name) Values ('для будівництва')"));
    QTemporaryDir dir;
    // The local list hides the parcels() helper for the rest of this test, so the folder text is
    // put together by hand below.
    QStringList parcels, holders;
    const char* places[] = {"с. Бузьке", "м. Вознесенськ", "СМТ Олександрівка", "селище Нове",
                            "село Ясна Зоря"};
    // Parcels 1 to 5 each test one spelling of the settlement, and 6 and 7 go back to the first
    // settlement to test the named uses. The area is 2000 throughout, so a difference in use
    // cannot come from the size.
    for (int i = 1; i <= 7; ++i) {
        parcels << u(R"({"Code": %1, "OK": "ю", "IdentificationCode": "%1", "House": "%1", "Ixp1": 2000})")
                       .arg(i);
        holders << u(R"({"Code": %1, "Poligon": %1, "Family": "Власник %1", "Adr_Sity": %2 %3})")
                       .arg(i)
                       .arg(i <= 5 ? i : 1)
                       .arg(i == 1   ? u(R"(, "Flag3": true, "Personal": 7, "TaxCode": "12345678")")
                            : i == 6 ? u(R"(, "Act_TypeUses": "ДЛЯ Будівництва")")
                            : i == 7 ? u(R"(, "Act_TypeUses": "Сінокосіння")")
                                     : QString());
    }
    QStringList cities;
    // The blanks around each name check that the settlement kind is read from the trimmed text;
    // otherwise "м." would not stand at its start.
    for (int i = 0; i < 5; ++i)
        cities << u(R"({"Code": %1, "City": "  %2 "})").arg(i + 1).arg(u(places[i]));
    const QString extra = u(R"(, "Vlm.DB": [%1], "city.DB": [%2],
        "Registr.Db": [{"Code": 1, "Code_Vlm": 6, "Code_Uses": 9}, {"Code": 2, "Code_Vlm": 7, "Code_Uses": 9}])")
                              .arg(holders.join(u(",")), cities.join(u(",")));
    ASSERT_TRUE(Vlm5Folder::Write(dir.path(),
                                  u(R"({"SubVlm.DB": [%1]%2})").arg(parcels.join(u(",")), extra).toUtf8()));
    ScriptedPrompt prompt;
    // Seven holders give six here, because the entity is stored as a firm and not counted among
    // the persons.
    prompt.expect(u("- земельных участков 7\n- субъектов права    6"));
    GreedGauges gauges;
    const PrevVersion::Result r = PrevVersion::ImportFolder(*DM1, *DM2, dir.path(), gauges);
    ASSERT_TRUE(r.Finished) << r.Error.toStdString();
    // "село" begins like "сели" but differs in the fourth letter, so parcel 5 is not held to 1500
    // and keeps use 0. The entity gets owner type 4 although its Personal is 7, a value the code
    // table does not know.
    EXPECT_EQ(rows(m, u("Select O.IKN, U.ID_TypeOwner, U.ID_Uses, U.NameUser From UserRec U Join Object O On "
                        "O.ID_Object = U.ID_Object Order By O.IKN"))
                  .join(u("; "))
                  .toStdString(),
              // "с." keeps 2000 under 2500; "м." 1000, "СМТ" and "сели" 1500 give use 6.
              u("1|4|0|Власник 1; 2|1|6|Власник 2; 3|1|6|Власник 3; 4|1|6|Власник 4; 5|1|0|Власник 5; "
                "6|1|1|Власник 6; 7|1|2|Власник 7")
                  .toStdString());
    EXPECT_EQ(rows(m, u("Select ID_Code, Name_Who, ID_TypeFirm, Citizenship, ID_TypeDoc From Firm")),
              QStringList{u("12345678|Власник 1|0|804|19")});
    // A use in another letter case is reused without a link; a new one gets its link.
    EXPECT_EQ(
        rows(m, u("Select U.Name, Coalesce(L.ID_TypeUses, 0) From Uses U Left Join UsesLnk L On L.ID_Uses = "
                  "U.ID_Uses Order By U.ID_Uses"))
            .join(u("; "))
            .toStdString(),
        "для будівництва|0; Сінокосіння|9");
}

// The import refuses a login without its right, and one without the right
// to the contours it writes, before it reads the folder: nothing is stored.
VLM_BOTH_BACKENDS(PrevVersionImport, ALoginWithoutItsRightsImportsNothing, DbKind kind) {
    // The rights are set on the data module directly, past any login, so each case changes only
    // what it is about.
    Modules m(kind);
    startRegister(m, false);
    QTemporaryDir dir;
    ASSERT_TRUE(Vlm5Folder::Write(dir.path(), parcels({u(kCode1), u(kCode2)})));
    ScriptedPrompt prompt;
    GreedGauges gauges;
    // Both settings are kept so that the last run works with exactly the rights startRegister
    // gave, on either backend.
    const QSet<int> rights = DM1->LoginRights;
    const bool points = DM1->CanEditPoints;
    const struct {
        const char* what;
        QSet<int> rights;
        bool points;
        const char* error;
    } cases[] = {
        {"no right at all", {}, false, "Нет прав на импорт"},
        {"no import right", {22}, true, "Нет прав на импорт"},
        {"no geometry right", {41}, false, "Нет прав на изменение координат и контуров"},
    };
    // The first case lacks both rights and must report the import right, which fixes the order of
    // the two checks. The second shows that 22 and the right to edit points do not replace it, and
    // the third passes with 41 and stops at the contours.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DM1->LoginRights = c.rights;
        DM1->CanEditPoints = c.points;
        const PrevVersion::Result r = PrevVersion::ImportFolder(*DM1, *DM2, dir.path(), gauges, {});
        EXPECT_EQ(r.Error, u(c.error));
        EXPECT_FALSE(r.Finished);
        EXPECT_EQ(m.value(u("Select Count(*) From Object")).toInt(), 0);
        EXPECT_EQ(m.value(u("Select Count(*) From Point")).toInt(), 0);
        // One prompt object serves all cases, so an empty list means that no message was shown in
        // any run so far; the refusal is found in the result alone.
        EXPECT_TRUE(prompt.shown().isEmpty());
    }
    // With both rights the contours go in through the point table's checks.
    DM1->LoginRights = rights;
    DM1->CanEditPoints = points;
    // Messages are allowed from here on and answered with OK, as this run is meant to go through
    // to its end.
    prompt.answerAll(MbOk);
    const PrevVersion::Result r = PrevVersion::ImportFolder(*DM1, *DM2, dir.path(), gauges, {});
    EXPECT_TRUE(r.Finished) << r.Error.toStdString();
    EXPECT_EQ(objects(m, kCode1) + objects(m, kCode2), 2);
    // Two contours of five points each. The same folder was refused three times before, so the
    // rights alone make the difference.
    EXPECT_EQ(m.value(u("Select Count(*) From Point")).toInt(), 10);
}
