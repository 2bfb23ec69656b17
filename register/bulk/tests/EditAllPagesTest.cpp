// The holder, document, state act, card and lease values of the current
// record given to every marked parcel.
#include "common/GreedGauges.h"
#include "data/ModuleHost.h"
#include "register/bulk/EditAllPolygons.h"
#include "register/bulk/ReplaceValues.h"
#include "register/finding/ParcelMarks.h"
#include "register/tests/ActiveMain.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedPrompt.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
using namespace EditAllPolygons;

// Checks what the assignment run writes to the rows hanging on a parcel, and the small text
// functions it rests on. PagesDb inserts one source parcel and three differently equipped targets,
// opens the register on them and leaves the list on the source. A test then sets flags in Options,
// calls Run and reads the rows and the event log back by SQL. Several tests run more than once on
// the same database, and the log counts add up over those runs, so their steps cannot be reordered
// freely.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

TEST(EditAllPages, CostSeriesAndNoteTexts) {
    // The product is rounded to a whole number with halves going to the even one: 2001 by 0.5 is
    // 1000.5 and gives 1000, while 2003 by 0.5 is 1001.5 and gives 1002. Comma and point both work
    // as the decimal sign. An empty or non-numeric coefficient leaves the cost as it is, and a
    // null cost stays null.
    const struct {
        QVariant cost;
        const char* k;
        QVariant want;
    } costs[] = {{2001.0, "0,5", 1000.0}, {2003.0, "0.5", 1002.0}, {2001.0, "", 2001.0},
                 {2001.0, "abc", 2001.0}, {100.0, "1,25", 125.0},  {QVariant(), "2", QVariant()}};
    for (const auto& c : costs)
        EXPECT_EQ(LeaseCostOf(c.cost, U(c.k)), c.want) << c.cost.toString().toStdString() << " " << c.k;
    // The first three letters come from the first argument and the rest from the second. A first
    // argument shorter than three letters changes nothing, and an empty second one yields the bare
    // series.
    EXPECT_EQ(SeriesOf(U("ЯЯБ123"), U("ААА999")), U("ЯЯБ999"));
    EXPECT_EQ(SeriesOf(U("ЯЯ"), U("ААА999")), U("ААА999"));
    EXPECT_EQ(SeriesOf(U("ЯЯБ123"), U("")), U("ЯЯБ"));
    // The leaser's text is appended after a space, or stands alone in an empty note. A note that
    // already has it is returned unchanged, which is what lets a run be repeated.
    EXPECT_EQ(NoteWithLeaser(U(""), U("Коваль, 7")), U("Коваль, 7"));
    EXPECT_EQ(NoteWithLeaser(U("стара"), U("Коваль, 7")), U("стара Коваль, 7"));
    EXPECT_EQ(NoteWithLeaser(U("стара Коваль, 7"), U("Коваль, 7")), U("стара Коваль, 7"));
}

// The current parcel with a holder, its person, documents, state act, card
// and lease; three marked parcels: one with a holder and its own documents,
// one with a holder of a legal entity, one without holders.
struct PagesDb {
    // Declared ahead of main and gauges, so it is built before them and destroyed after them.
    RegisterDb db;
    ActiveMain main;
    GreedGauges gauges;
    int cur = 0, withDocs = 0, withFirm = 0, bare = 0;
    // The src and tgt keys belong to the current parcel and to withDocs; firm is the entity
    // holding withFirm.
    int srcPeople = 0, tgtPeople = 0, firm = 0, leaser = 0;
    int tgtUser = 0, tgtDoc = 0, tgtAct = 0, tgtCard = 0, tgtLease = 0;

    // Gives the key of the row just inserted, on the condition that keys grow and nothing else was
    // added to the table since.
    int lastKey(const char* table, const char* key) {
        return db.m.value(QStringLiteral("Select Max(%1) From %2").arg(key, table)).toInt();
    }
    // A null citizenship leaves the place code null too, so the target's person starts without the
    // two values that the source's person is to supply. Street, country and document type are the
    // same for every person made here.
    int person(const char* family, const QVariant& citizenship, const char* address) {
        return db.build.person({.Family = U(family),
                                .Address = U(address),
                                .Taxcode = "1234567890",
                                .ID_Kuatu = citizenship.isNull() ? QVariant() : QVariant("3220000"),
                                .ID_Street = 4,
                                .Citizenship = citizenship,
                                .ID_Country = 5,
                                .ID_TypeDoc = 6});
    }
    // Uses and person type are derived from the owner type: type 1 gives 100 and 10, type 2 gives
    // 200 and 20. A value found in a row later therefore tells which holder it came from.
    int holder(int parcel, int typeOwner, const QVariant& people, const QVariant& firmKey, const char* part) {
        return db.build.holder({.ID_Object = parcel,
                                .ID_TypeOwner = typeOwner,
                                .ID_People = people,
                                .ID_Firm = firmKey,
                                .Part = U(part),
                                .DateFirst = QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                                .ID_Uses = typeOwner * 100,
                                .ID_TypePerson = typeOwner * 10});
    }
    int techDoc(int parcel, int user, const char* name, const QVariant& regDate) {
        return db.build.techDoc(
            {.Name = U(name), .ID_TypeDoc = 1, .Reg_Date = regDate, .ID_User = user, .ID_Object = parcel});
    }
    int act(int parcel, int user, const char* number, const QVariant& dateReg) {
        return db.build.act(
            {.Reg_Number = U(number), .Date_Reg = dateReg, .ID_Kuatu = "1", .Link = {user, parcel}});
    }
    int card(int parcel, int user, const char* number, const char* note) {
        return db.build.card({.C_Number = U(number),
                              .Card_Note = U(note),
                              .Date_Fill = QDateTime(QDate(2019, 5, 6), QTime(0, 0)),
                              .ID_User = user,
                              .ID_Object = parcel});
    }
    // The number is fixed because it turns up again in the card note that the run composes.
    int lease(int parcel, const QVariant& leaserPeople, double cost) {
        return db.build.lease({.Reg_Number = "Д-7",
                               .ID_LeaserType = 1,
                               .ID_LeaserPeople = leaserPeople,
                               .Cost = cost,
                               .Parcels = {parcel}});
    }

    // The rows go in first, then the data module is started and the main window created, and only
    // then can the list be placed on the source parcel.
    explicit PagesDb(DbKind kind) : db(kind, QList<int>{21, 22}) {
        cur = db.addParcel("1234567890:12:345:0012", 0, U("вул. Лісна № 5"));
        srcPeople = person("Джерело", 804, "Київ");
        const int srcUser = holder(cur, 1, srcPeople, QVariant(), "1/2");
        // The source's document and act carry no date while the target's carry one, so copying an
        // empty date has something to overwrite.
        techDoc(cur, srcUser, "Проект", QVariant());
        act(cur, srcUser, "R-1", QVariant());
        card(cur, srcUser, "ЯЯБ000001", "");
        db.m.run("Insert Into CertUser (ID_Certificat, ID_Object, ID_People) Values (?, ?, ?)",
                 {[&] {
                      // The lambda runs while the argument list is being built, so the certificate
                      // exists and its key is known before the linking row is inserted.
                      db.m.run("Insert Into Certificat (Cert_Num, Cert_Date) Values ('C1', ?)",
                               {QDateTime(QDate(2021, 2, 3), QTime(0, 0))});
                      return lastKey("Certificat", "ID_Certificat");
                  }(),
                  cur, srcPeople});

        withDocs = db.addParcel("1234567890:12:345:0100", 0, U("вул. Польова № 9"));
        tgtPeople = person("Коваль Іван Петрович", QVariant(), "Львів");
        tgtUser = holder(withDocs, 2, tgtPeople, QVariant(), "1");
        tgtDoc = techDoc(withDocs, tgtUser, "Старий", QDateTime(QDate(2018, 1, 1), QTime(0, 0)));
        tgtAct = act(withDocs, tgtUser, "OLD", QDateTime(QDate(2018, 1, 1), QTime(0, 0)));
        // Its series differs from the source card's, and so do its digits, so the test can tell
        // that the series alone is taken over.
        tgtCard = card(withDocs, tgtUser, "ААА123456", "примітка");
        leaser = person("Орендар", 804, "Одеса");
        tgtLease = lease(withDocs, leaser, 5);
        // The lease cost is worked out from this value and not from the 5 in the lease: 2001 by
        // 0.5 gives 1000.
        db.m.run("Update Object Set CostTax = 2001 Where ID_Object = ?", {withDocs});

        withFirm = db.addParcel("1234567890:12:345:0101", 0);
        firm = db.build.firm({.Name_Who = U("ТОВ Нива"), .Address = U("Суми"), .Citizenship = 1});
        // This holder names an entity and no person, so person values have to go to the Firm row
        // instead.
        holder(withFirm, 5, QVariant(), firm, "1");

        bare = db.addParcel("1234567890:12:345:0102", 0);
        db.m.run("Update Object Set Ok = ? Where ID_Object In (?, ?, ?)",
                 {ParcelMarks::Mark(), withDocs, withFirm, bare});
        db.start();
        main.Create();
        db.dm().QbObject->locate("ID_Object", cur);
    }
    // Returns the first n columns of the first row, or an empty list if nothing is found, so a
    // missing row fails a comparison with a full list.
    QVariantList row(const char* sql, const QVariant& key, int n) {
        QSqlQuery q = db.m.run(sql, {key});
        QVariantList r;
        if (q.next())
            for (int i = 0; i < n; ++i)
                r << q.value(i);
        return r;
    }
    // Counts over the whole log, so a later check in the same test includes the events of earlier
    // runs.
    int events(int type, const char* table) {
        return db.m
            .value("Select Count(*) From EventEdit Where ID_TypeEvent = ? And TableName = ?", {type, table})
            .toInt();
    }
};

VLM_BOTH_BACKENDS(EditAllPages, HolderPersonAndEntity, DbKind kind) {
    PagesDb e(kind);
    e.main.ShowTotals();
    // One holder each for the source, withDocs and withFirm; the bare parcel adds none.
    EXPECT_EQ(e.main.StatusText[2], U("Итого собственников: 3"));
    Options o;
    o.HolderPart = true;
    o.HolderKind = true;
    o.HolderUses = true;
    o.Citizenship = true;
    o.HolderAddress = true;
    o.HolderPlace = true;
    o.FamilyDeclined = true;
    o.CertDate = true;
    EXPECT_EQ(Run(e.main, e.gauges, o), Outcome::Done);
    // The target's own holder keeps naming its person; the person takes the values.
    EXPECT_EQ(
        e.row("Select ID_People, Part, ID_TypePerson, ID_Uses From UserRec Where ID_User = ?", e.tgtUser, 4),
        QVariantList({e.tgtPeople, U("1/2"), 10, 100}));
    // Before the run this person had no citizenship or place code and another address.
    const QVariantList p =
        e.row("Select Citizenship, Address, ID_Kuatu, ID_Street, Family2, Family3 From People "
              "Where ID_People = ?",
              e.tgtPeople, 6);
    EXPECT_EQ(p.mid(0, 4), QVariantList({804, U("Київ"), U("3220000"), 4}));
    // The declined forms are only required to be there; their wording is not fixed by this test.
    EXPECT_FALSE(p[4].toString().isEmpty());
    EXPECT_FALSE(p[5].toString().isEmpty());
    // The entity takes the person's values too; a parcel without holders gets
    // one with the holder values, logged as created.
    EXPECT_EQ(e.row("Select Citizenship, Address From Firm Where ID_Firm = ?", e.firm, 2),
              QVariantList({804, U("Київ")}));
    EXPECT_EQ(e.row("Select Count(*), Max(Part) From UserRec Where ID_Object = ?", e.bare, 2),
              QVariantList({1, U("1/2")}));
    // The status bar counts the holder added.
    EXPECT_EQ(e.main.StatusText[2], U("Итого собственников: 4"));
    // One change per changed holder; the source's own holder row is not a target.
    EXPECT_EQ(e.events(2, "user"), 2);
    // The single creation is the holder given to the bare parcel.
    EXPECT_EQ(e.events(1, "user"), 1);

    // Declined names stay once written; plain ones replace them.
    e.db.m.run("Update People Set Family2 = 'кому' Where ID_People = ?", {e.tgtPeople});
    EXPECT_EQ(Run(e.main, e.gauges, o), Outcome::Done);
    EXPECT_EQ(e.row("Select Family2 From People Where ID_People = ?", e.tgtPeople, 1),
              QVariantList({U("кому")}));
    // A second identical run changes no holder row and logs none.
    EXPECT_EQ(e.events(2, "user"), 2);
    // Starting from fresh options keeps the flags of the earlier runs from acting again, so the
    // plain name is the only thing written.
    o = Options();
    o.FamilyPlain = true;
    EXPECT_EQ(Run(e.main, e.gauges, o), Outcome::Done);
    EXPECT_EQ(e.row("Select Family2 From People Where ID_People = ?", e.tgtPeople, 1),
              QVariantList({U("Коваль Іван Петрович")}));

    // The holder's name: every marked parcel's first holder names the source's person.
    o = Options();
    o.HolderName = true;
    EXPECT_EQ(Run(e.main, e.gauges, o), Outcome::Done);
    // The condition on ID_Firm matters for withFirm: its holder named an entity, and must drop it
    // when it takes the source's person and owner type.
    EXPECT_EQ(e.db.m
                  .value("Select Count(*) From UserRec Where ID_Object In (?, ?, ?) And ID_People = ? And "
                         "ID_TypeOwner = 1 And ID_Firm Is Null",
                         {e.withDocs, e.withFirm, e.bare, e.srcPeople})
                  .toInt(),
              3);
    // Still one, because the bare parcel got its holder in the first run and is now changed, not
    // given another.
    EXPECT_EQ(e.events(1, "user"), 1);
    // Both the list and its holder detail have to be back on the source after the run has walked
    // over the targets.
    EXPECT_EQ(e.db.dm().QbObject->fieldByName("ID_Object").AsInteger(), e.cur);
    EXPECT_EQ(e.db.dm().TbUser->fieldByName("ID_People").AsInteger(), e.srcPeople);
}

VLM_BOTH_BACKENDS(EditAllPages, DocumentsActsCardsAndLeases, DbKind kind) {
    PagesDb e(kind);
    Options o;
    o.DocName = true;
    o.DocDate = true;
    o.ActRegNumber = true;
    o.ActDateReg = true;
    o.CardSeries = true;
    o.CardDateFill = true;
    o.CardLeaser = true;
    o.LeaseCost = true;
    // The comma is kept on purpose as the decimal sign; this halves the cost base of 2001 set up
    // for withDocs.
    o.Coefficient = U("0,5");
    EXPECT_EQ(Run(e.main, e.gauges, o), Outcome::Done);
    // An empty source date reaches the targets empty.
    const QVariantList doc = e.row("Select Name, Reg_Date From TechDoc Where ID_TechDoc = ?", e.tgtDoc, 2);
    EXPECT_EQ(doc[0].toString(), U("Проект"));
    EXPECT_TRUE(doc[1].isNull());
    const QVariantList act =
        e.row("Select Reg_Number, Date_Reg From GosAkt Where ID_Gosakt = ?", e.tgtAct, 2);
    EXPECT_EQ(act[0].toString(), U("R-1"));
    EXPECT_TRUE(act[1].isNull());
    const QVariantList card =
        e.row("Select C_Number, Card_Note, Date_Fill From RegCard Where ID_RegCard = ?", e.tgtCard, 3);
    // Series of the source's ЯЯБ000001 joined to the digits of the target's own ААА123456.
    EXPECT_EQ(card[0].toString(), U("ЯЯБ123456"));
    // The old note stays in front. The added part is the family name, lease number, tax code and
    // address of the leaser from the target's own lease, as the source parcel has no lease.
    const QString note = U("примітка Орендар, Д-7, ідн. 1234567890, Одеса");
    EXPECT_EQ(card[1].toString(), note);
    EXPECT_EQ(card[2].toDateTime().date(), QDate(2019, 5, 6));
    EXPECT_DOUBLE_EQ(e.row("Select Cost From Lease Where ID_Lease = ?", e.tgtLease, 1).value(0).toDouble(),
                     1000);
    EXPECT_EQ(e.events(2, "gosakt"), 1);
    // Three card options were on, yet the card is logged once: an event stands for a changed row,
    // not for a changed field.
    EXPECT_EQ(e.events(2, "regcard"), 1);
    EXPECT_EQ(e.events(2, "lease"), 1);
    // Without a holder option a parcel without holders gets none.
    EXPECT_EQ(e.db.m.value("Select Count(*) From UserRec Where ID_Object = ?", {e.bare}).toInt(), 0);

    // A second run leaves the note single and logs nothing new.
    EXPECT_EQ(Run(e.main, e.gauges, o), Outcome::Done);
    EXPECT_EQ(e.row("Select Card_Note From RegCard Where ID_RegCard = ?", e.tgtCard, 1),
              QVariantList({note}));
    EXPECT_EQ(e.events(2, "regcard"), 1);
    EXPECT_EQ(e.events(2, "lease"), 1);
}

// A saved number another parcel holds asks nothing during the run, and the
// host asks again afterwards.
VLM_BOTH_BACKENDS(EditAllPages, NoDuplicateNumberQuestion, DbKind kind) {
    // With this host installed the check for duplicate numbers is switched on, so a question would
    // be due whenever a taken number is saved.
    struct Asking : ModuleHost {
        bool CheckDuplicateIkn() const override { return true; }
    } host;
    // The fixture lives in an inner block, so it is opened, used and destroyed while this host is
    // in place.
    SetModuleHost(&host);
    {
        PagesDb e(kind);
        // A parcel the list does not show holds the first new number.
        e.db.m.run("Insert Into Object (IKN, Address, ID_State, ID_Type) Values ('1234567890:12:345:0013', "
                   "'інша', 0, 0)");
        Options o;
        o.Number = true;
        o.ByOrder = true;
        // Nothing is expected here, so any question asked during either run would land in
        // unexpected().
        ScriptedPrompt prompt;
        EXPECT_EQ(Run(e.main, e.gauges, o), Outcome::Done);
        EXPECT_TRUE(prompt.unexpected().isEmpty());
        // The source holds 0012, so the first target gets 0013 even though another parcel already
        // has it.
        EXPECT_EQ(e.row("Select IKN From Object Where ID_Object = ?", e.withDocs, 1),
                  QVariantList({U("1234567890:12:345:0013")}));
        EXPECT_EQ(&moduleHost(), &host);

        // The replacement's assignment of a number asks nothing either.
        ReplaceValues::Request r;
        r.table = "Object";
        r.column = "IKN";
        r.mode = U("присвоить");
        r.value = "1234567890:12:345:0013";
        EXPECT_EQ(ReplaceValues::Run(e.main, e.gauges, r), ReplaceValues::Outcome::Done);
        EXPECT_TRUE(prompt.unexpected().isEmpty());
        // The three marked parcels and the one inserted behind the list all hold the same number
        // now.
        EXPECT_EQ(e.db.m.value("Select Count(*) From Object Where IKN = '1234567890:12:345:0013'").toInt(),
                  4);
        EXPECT_EQ(&moduleHost(), &host);
    }
    // The host is a local object, so the global pointer to it has to be dropped before the test
    // body ends.
    SetModuleHost(nullptr);
}

} // namespace
