// The import of the previous version's marked parcels: the run with its
// counters and final message, the duplicate refusal and the overwrite offer,
// the checks before the first write, one transaction per parcel; the parcel
// record, its farm and its contour with points and boundary descriptions.
#include "exchange/PrevVersionImport.h"

#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/tests/ModulesFixture.h"
#include "exchange/tests/Vlm5Folder.h"
#include "platform/dataset/Dataset.h"
#include "testsupport/ScriptedPrompt.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Rights are granted on PostgreSQL only, and 42 is not among them. The two flags are set by hand
// after startWorking, so each test decides about duplicates itself on both databases, and the list
// is then opened anew.
void startRegister(Modules& m, bool duplicates) {
    if (m.isPg())
        m.grant(m.login(), 1, {3, 22, 40, 41, 51});
    m.startWorking();
    DM1->SeeAllParcels = true;
    DM1->AllowDuplicateIkn = duplicates;
    DM1->QbObject->close();
    DM1->QbObject->open();
}

// A refusal of inserts into a table when the condition holds.
void refuse(Modules& m, const QString& table, const QString& when) {
    // Makes the database itself fail an insert midway through an import. The trigger has a fixed
    // name, so a test can call this once. The condition is lowercased whole for PostgreSQL, so it
    // must not contain text whose capitals matter.
    QSqlQuery q(m.conn().database());
    if (m.isPg()) {
        // A PostgreSQL trigger cannot hold its action inline, so the function that raises the
        // error is created first.
        ASSERT_TRUE(
            q.exec(u("CREATE OR REPLACE FUNCTION prev_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ "
                     "BEGIN RAISE EXCEPTION 'injected failure'; END $$")));
        ASSERT_TRUE(q.exec(u("CREATE TRIGGER prev_refuse BEFORE INSERT ON %1 FOR EACH ROW WHEN (%2) EXECUTE "
                             "FUNCTION prev_refuse()")
                               .arg(table.toLower(), when.toLower())));
    } else {
        // RAISE(ABORT) undoes the failed statement but leaves the transaction open, so earlier
        // rows of the parcel disappear only if the import rolls back.
        ASSERT_TRUE(
            q.exec(u("CREATE TRIGGER prev_refuse BEFORE INSERT ON %1 FOR EACH ROW WHEN %2 BEGIN SELECT "
                     "RAISE(ABORT, 'injected failure'); END")
                       .arg(table, when)));
    }
}

// Each code is 22 characters long, the length at which a code already in the database is refused.
const char* kCode1 = "4810136900:01:001:0001";
const char* kCode2 = "4810136900:01:001:0002";
const char* kCode3 = "4810136900:01:001:0003";

// Marked parcels with one square ring each, the n-th 1000 m north of the one before.
QByteArray parcels(const QStringList& codes, const QString& extra = QString()) {
    QStringList subvlm, points;
    int code = 0;
    for (const QString& c : codes) {
        // Numbered from 1; the number is the parcel's key, its house number (%1 stands twice in
        // the text below) and the SubVlm value by which its points find it.
        ++code;
        subvlm << u(R"({"Code": %1, "OK": "ю", "IdentificationCode": "%2", "House": "вул. Шкільна, %1",
                        "Ixp1": 0.25, "XMin": 100, "YMin": 200, "XMax": 110, "YMax": 210})")
                      .arg(code)
                      .arg(c);
        // Five places for four corners: the fifth repeats the first and carries its number 1
        // again, which closes the ring.
        const double xs[] = {100, 110, 110, 100, 100}, ys[] = {200, 200, 210, 210, 200};
        const int numbers[] = {1, 2, 3, 4, 1};
        // Point keys are the parcel's number times ten plus i, so they stay unique. For the third
        // parcel's last point, i = 4 gives Code 34, PutNumber 5.00, Number 1.00 and X = 100 + 2 *
        // 1000 = 2100.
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
    // The extra text follows the second table directly, so it has to bring its own leading comma.
    // One arg call fills all three places, so a percent sign in the inserted rows is not taken for
    // a marker.
    return u(R"({"SubVlm.DB": [%1], "Poligon.db": [%2]%3})")
        .arg(subvlm.join(u(",")), points.join(u(",")), extra)
        .toUtf8();
}

int objects(Modules& m, const char* ikn) {
    return m.value(u("Select Count(*) From Object Where IKN = ?"), {u(ikn)}).toInt();
}

VLM_MODULES_TEST(PrevVersionImport, EmptyFolderEndsWithFourZeros) {
    Modules m(kind);
    startRegister(m, false);
    QTemporaryDir dir;
    // The folder is not bare: it has a parcel, but one without an OK value, so nothing in it
    // counts as marked.
    ASSERT_TRUE(Vlm5Folder::Write(dir.path(), R"({"SubVlm.DB": [{"Code": 1, "IdentificationCode": "x"}]})"));
    ScriptedPrompt prompt;
    prompt.expect(u("успешно"));
    GreedGauges gauges;
    int totals = 0;
    const PrevVersion::Result r =
        PrevVersion::ImportFolder(*DM1, *DM2, dir.path(), gauges, [&] { ++totals; });
    EXPECT_TRUE(r.Finished) << r.Error.toStdString();
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].text,
              u("Операция импорта из программы VLM v.5.2 успешно выполнена !\nСоздано: \n- "
                "земельных участков 0\n- субъектов права    0\nИзменено: \n- земельных "
                "участков 0\n- субъектов права    0"));
    // The totals callback runs once even when nothing was imported.
    EXPECT_EQ(totals, 1);
    EXPECT_FALSE(gauges.state().Visible);
    EXPECT_EQ(m.value(u("Select Count(*) From Object")).toInt(), 0);
}

VLM_MODULES_TEST(PrevVersionImport, RefusesOrOffersToOverwriteAnExistingCode) {
    Modules m(kind);
    startRegister(m, false);
    QTemporaryDir first, again;
    ASSERT_TRUE(Vlm5Folder::Write(first.path(), parcels({u(kCode1)})));
    // The second folder repeats the first one's code and adds a new one, so one run meets both a
    // refusal and a normal import.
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
        prompt.expect(
            u("Земельный участок с кадастровым номером 4810136900:01:001:0001 уже присутствует в базе !"));
        prompt.expect(
            u("- земельных участков 1\n- субъектов права    0\nИзменено: \n- земельных участков 0"));
        const PrevVersion::Result r = PrevVersion::ImportFolder(*DM1, *DM2, again.path(), gauges);
        EXPECT_TRUE(r.Finished);
        // The refused parcel moves the gauge on as well: two parcels seen, although one was
        // created.
        EXPECT_EQ(gauges.state().PBar.Progress, 2);
        EXPECT_EQ(objects(m, kCode1), 1);
        EXPECT_EQ(objects(m, kCode2), 1);
    }
    // With it the question names number and address: No adds a second parcel.
    DM1->AllowDuplicateIkn = true;
    {
        ScriptedPrompt prompt;
        prompt.expect(
            u("Земельный участок с кадастровым номером 4810136900:01:001:0001 уже присутствует в базе "
              "!\n Перезаписать информацию для земельного участка вул. Шкільна, 1 ?"),
            MbNo);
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
        ScriptedPrompt prompt;
        prompt.expect(u("Перезаписать"), MbYes);
        prompt.expect(u("Изменено: \n- земельных участков 1"));
        const PrevVersion::Result r = PrevVersion::ImportFolder(*DM1, *DM2, first.path(), gauges);
        EXPECT_EQ(r.Count.ParcelsChanged, 1);
        EXPECT_EQ(r.Count.ParcelsCreated, 0);
        EXPECT_EQ(objects(m, kCode1), 1);
        const int id = m.value(u("Select ID_Object From Object Where IKN = ?"), {u(kCode1)}).toInt();
        // One contour with five points means the old one was replaced. Had the new one been added
        // beside it, the counts would be 2 and 10.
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
VLM_MODULES_TEST(PrevVersionImport, CodesNotOf22CharactersSkipTheRefusal) {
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
    // The codes have 24, 21 and 23 characters, blanks included, so none is refused although
    // duplicates are not allowed here.
    ASSERT_TRUE(Vlm5Folder::Write(
        again.path(),
        parcels({u(" 4810136900:01:001:0001 "), u("4810136900:01:001:001"), u("4810136900:01:001:00011")})));
    ScriptedPrompt prompt;
    // The blank-padded code is found trimmed and offered for overwriting.
    prompt.expect(u("Перезаписать"), MbNo);
    // Answering No adds the padded code as a new parcel, and the other two match nothing stored,
    // which makes three.
    prompt.expect(u("- земельных участков 3"));
    const PrevVersion::Result r = PrevVersion::ImportFolder(*DM1, *DM2, again.path(), gauges);
    EXPECT_EQ(r.Count.ParcelsCreated, 3) << r.Error.toStdString();
    // Both rows are found by the bare code, so the padded one was stored without its blanks.
    EXPECT_EQ(objects(m, kCode1), 2);
}

VLM_MODULES_TEST(PrevVersionImport, MissingTableStopsBeforeAnyWrite) {
    Modules m(kind);
    startRegister(m, false);
    QTemporaryDir dir;
    QByteArray json = parcels({u(kCode1)});
    // Position 1 is just behind the opening brace; the entry ends in a comma so that the tables
    // after it still form valid JSON.
    json.insert(1, R"("_omit": ["Rights.DB"], )");
    ASSERT_TRUE(Vlm5Folder::Write(dir.path(), json));
    GreedGauges gauges;
    PrevVersion::Result r = PrevVersion::ImportFolder(*DM1, *DM2, dir.path(), gauges);
    EXPECT_TRUE(r.Error.contains(u("Rights.DB"))) << r.Error.toStdString();
    EXPECT_EQ(m.value(u("Select Count(*) From Object")).toInt(), 0);
    // The next run with the table there works.
    QTemporaryDir whole;
    ASSERT_TRUE(Vlm5Folder::Write(whole.path(), parcels({u(kCode1)})));
    ScriptedPrompt prompt;
    prompt.expect(u("успешно"));
    // The same modules and gauges are used again, which shows that the stopped run left nothing
    // behind that blocks the next one.
    r = PrevVersion::ImportFolder(*DM1, *DM2, whole.path(), gauges);
    EXPECT_TRUE(r.Finished) << r.Error.toStdString();
    EXPECT_EQ(objects(m, kCode1), 1);
}

VLM_MODULES_TEST(PrevVersionImport, AFailedParcelLeavesTheOnesBeforeIt) {
    Modules m(kind);
    startRegister(m, false);
    QTemporaryDir dir;
    ASSERT_TRUE(Vlm5Folder::Write(dir.path(), parcels({u(kCode1), u(kCode2), u(kCode3)})));
    // The third parcel's last point is refused, after its row and contour.
    refuse(m, u("Point"), u("NEW.X = 2100 AND NEW.SortNumber = 5"));
    GreedGauges gauges;
    const PrevVersion::Result r = PrevVersion::ImportFolder(*DM1, *DM2, dir.path(), gauges);
    EXPECT_FALSE(r.Finished);
    // The error must tell both which parcel failed and what the database said.
    EXPECT_TRUE(r.Error.contains(u(kCode3))) << r.Error.toStdString();
    EXPECT_TRUE(r.Error.contains(u("injected failure"))) << r.Error.toStdString();
    EXPECT_EQ(objects(m, kCode1), 1);
    EXPECT_EQ(objects(m, kCode2), 1);
    EXPECT_EQ(objects(m, kCode3), 0);
    EXPECT_EQ(m.value(u("Select Count(*) From Polygon")).toInt(), 2);
    // Two parcels of five points each. The third one's contour and the four points stored before
    // the refusal went back together with its row.
    EXPECT_EQ(m.value(u("Select Count(*) From Point")).toInt(), 10);
    EXPECT_FALSE(gauges.state().Visible);
}
} // namespace
