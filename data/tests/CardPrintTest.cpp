// The registration card's print queries: what is in force today and the
// texts printed for holders, parcels and decisions.
#include "ModulesFixture.h"
#include "platform/dataset/Dataset.h"
#include "platform/report/ReportDatasetSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "testsupport/PdfText.h"
#include "testsupport/RegisterBuilder.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// Midnight of the day that lies offset days from today: day(-1) is yesterday, day(0) today.
// Periods built from it keep their relation to the current date whenever the tests run.
QDateTime day(int offset) {
    return QDateTime(QDate::currentDate().addDays(offset), QTime(0, 0));
}

// Adds a parcel through the builder and returns its key. The number is stored as given, so a short
// or empty one can be tried too.
int addParcel(const Modules& m, const QString& ikn) {
    return RegisterBuilder(m.conn()).parcel({.IKN = ikn,
                                             .Address = QStringLiteral("адреса"),
                                             .ID_State = 0,
                                             .ID_Type = QVariant(),
                                             .Area = 1500});
}

// Key of the newest row, taken as the highest one; call it right after the insert. Table and
// column are put into the text because SQL parameters can stand for values only.
int lastKey(const Modules& m, const char* table, const char* key) {
    return m.value(QString("Select Max(%1) From %2").arg(key, table)).toInt();
}

// Makes the parcel current for the print queries that follow it. The refresh is needed because
// parcels are inserted past the dataset. A failed ASSERT here leaves this helper only, and the
// calling test goes on.
void selectParcel(const Modules& m, int parcel) {
    m.dm1->QbObject->refresh();
    ASSERT_TRUE(m.dm1->QbObject->locate("ID_Object", parcel));
}

// Reopens the query so that it sees rows written since, and returns each row as its fields joined
// by "|". The cursor is left at the end of the dataset.
QStringList rows(Dataset* ds, const QStringList& fields) {
    ds->close();
    ds->open();
    QStringList out;
    for (ds->first(); !ds->eof(); ds->next()) {
        QStringList values;
        for (const QString& f : fields)
            values << ds->fieldByName(f).AsString();
        out << values.join("|");
    }
    return out;
}
} // namespace

VLM_BOTH_BACKENDS(CardPrint, HoldersInForceTodayOncePerSubject, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    const RegisterBuilder build(m.conn());
    build.ownership({.ID_TypeOwner = 1, .Number = "1", .Name = "особа"});
    build.ownership({.ID_TypeOwner = 4, .Number = "4", .Name = "фірма", .ID_TypeUser = true});
    // NameSmall2 is the text expected in UserTypeDoc: the printed П, not the full name.
    m.run("Insert Into TypeDoc (ID_TypeDoc, Name, NameSmall2) Values (1, 'паспорт', 'П')");
    // The person's document prints as serial and number with a space between, "АБ 123456".
    const int person = build.person({.Family = "Петренко Іван",
                                     .Address = "Київ",
                                     .Taxcode = "1234567890",
                                     .Citizenship = 804,
                                     .ID_TypeDoc = 1,
                                     .Pas_Serial = "АБ",
                                     .Pas_Number = "123456"});
    // The firm's printed fields come from other columns: ID_Code is expected as the tax code and
    // Num_Doc as the whole document number.
    const int firm = build.firm({.Name_Who = "ТОВ Нива",
                                 .Address = "Бровари",
                                 .ID_Code = "00112233",
                                 .Citizenship = 804,
                                 .ID_TypeDoc = 1,
                                 .Num_Doc = "св. 5"});
    const int parcel = addParcel(m, "1234567801:01:002:0003");
    // Adds a holder of the parcel. The start is an offset in days from today; the end is a date or
    // an empty value for a right without an end.
    auto holder = [&](int owner, const QVariant& people, const QVariant& firmId, const char* part, int first,
                      const QVariant& last) {
        build.holder({.ID_Object = parcel,
                      .ID_TypeOwner = owner,
                      .ID_People = people,
                      .ID_Firm = firmId,
                      .Part = part,
                      .DateFirst = day(first),
                      .DateLast = last});
    };
    holder(1, person, QVariant(), "1/4", -10, QVariant()); // the same person twice:
    holder(1, person, QVariant(), "1/2", 0, QVariant());   // the larger key's share prints
    holder(4, QVariant(), firm, "1/2", -10, day(0));       // ends today: out
    holder(4, QVariant(), firm, "1", 1, QVariant());       // starts tomorrow: out
    selectParcel(m, parcel);
    const QStringList fields{"UserName",   "UserCountry", "UserTaxCode", "UserTypeDoc",
                             "UserNumDoc", "UserAddress", "UserPart"};
    // Of the four holders one line remains. The person's two rows merge into one, and neither of
    // the firm's rows is in force today.
    EXPECT_EQ(rows(m.dm1->qbCardUser, fields),
              QStringList{"Петренко Іван|804|1234567890|П|АБ 123456|Київ|1/2"});
    // Four holders were added in a row, so the highest key less 2 is the second of them, the
    // person's row with share 1/2.
    EXPECT_EQ(m.dm1->qbCardUser->fieldByName("ID_User").AsInteger(), lastKey(m, "UserRec", "ID_User") - 2);

    // The firm, in force from yesterday.
    m.run("Update UserRec Set DateLast = Null, DateFirst = ? Where ID_Firm = ? And Part = '1'",
          {day(-1), firm});
    QStringList both = rows(m.dm1->qbCardUser, fields);
    // Sorted on both sides of the comparison, so the test does not depend on the order of the
    // query.
    both.sort();
    EXPECT_EQ(both, (QStringList{"Петренко Іван|804|1234567890|П|АБ 123456|Київ|1/2",
                                 "ТОВ Нива|804|00112233|П|св. 5|Бровари|1"}));
}

VLM_BOTH_BACKENDS(CardPrint, RightsLimitsAndLeasesInForceToday, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    const int parcel = addParcel(m, "1234567801:01:002:0003");
    // The third value marks the period, so the results show which ones passed. A period counts
    // from its first day up to, but not including, its last. 1 has no end, 2 starts today and 5
    // ends tomorrow, so they are in; 3 ends today and 4 starts tomorrow, so they are out.
    for (auto [first, last, cost] : {std::tuple{-5, QVariant(), 1},
                                     {0, QVariant(), 2},
                                     {-5, QVariant(day(0)), 3},
                                     {1, QVariant(), 4},
                                     {-5, QVariant(day(1)), 5}}) {
        m.run("Insert Into Servitut (ID_Object, DateFirst, DateLast, Cost) Values (?, ?, ?, ?)",
              {parcel, day(first), last, cost});
        m.run("Insert Into Limination (ID_Object, DateFirst, DateLast, Area) Values (?, ?, ?, ?)",
              {parcel, day(first), last, cost});
        // A lease has no parcel of its own. LeasePoly ties it to one, using the key of the lease
        // inserted just before.
        m.run("Insert Into Lease (DateFirst, DateLast, Cost) Values (?, ?, ?)", {day(first), last, cost});
        m.run("Insert Into LeasePoly (ID_Lease, ID_Object) Values (?, ?)",
              {lastKey(m, "Lease", "ID_Lease"), parcel});
    }
    // A certificate is inserted without dates, so it is expected on the strength of its link to
    // the parcel alone.
    m.run("Insert Into Certificat (Cert_Num) Values ('ЯЯ 1')");
    m.run("Insert Into CertUser (ID_Certificat, ID_Object) Values (?, ?)",
          {lastKey(m, "Certificat", "ID_Certificat"), parcel});
    selectParcel(m, parcel);
    QStringList srv = rows(m.dm1->qbCardSrv, {"Cost"});
    srv.sort();
    EXPECT_EQ(srv, (QStringList{"1", "2", "5"}));
    QStringList lim = rows(m.dm1->qbCardLim, {"Area"});
    lim.sort();
    EXPECT_EQ(lim, (QStringList{"1", "2", "5"}));
    QStringList lease = rows(m.dm1->qbCardLease, {"Cost"});
    lease.sort();
    EXPECT_EQ(lease, (QStringList{"1", "2", "5"}));
    EXPECT_EQ(rows(m.dm1->qbCardCert, {"Cert_Num"}), QStringList{"ЯЯ 1"});
}

VLM_BOTH_BACKENDS(CardPrint, ParcelsAndDecisionsOfTheCard, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    // The names are found by parts of the parcel's number. In 1234567801 the digits 12 are the
    // area, 345 the district and 67801 the council or place.
    m.run("Insert Into Area (ID_Area, Name) Values (12, 'Область')");
    m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (12, 345, 'Бориспіль')");
    m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (12, 346, 'Район/Містечко')");
    m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (12, 347, 'м.Ірпінь')");
    // Of a council's name the part before "/" is kept, and kind "с" adds "сільська рада":
    // "Вишнівська с./рада" prints as "Вишнівська с. сільська рада".
    m.run("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name, ID_TypePlace) "
          "Values (1, 12, 345, 67800, 'Вишнівська с./рада', 'с')");
    m.run("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name, ID_TypePlace) "
          "Values (2, 12, 345, 11100, 'м. Бориспіль', 'р')");
    // Kind "с" puts "с. " before the name, while the place of kind "х" below prints without a
    // prefix. Its name "Гай/Хутір" is cut to the part before the slash, whereas a district keeps
    // the part after it.
    m.run("Insert Into Place (ID_Code, ID_Area, ID_Region, ID_Advice, ID_Place, Name, ID_TypePlace) "
          "Values (1, 12, 345, 1, 67801, 'Вишневе', 'с')");
    m.run("Insert Into Place (ID_Code, ID_Area, ID_Region, ID_Advice, ID_Place, Name, ID_TypePlace) "
          "Values (2, 12, 345, 1, 67802, 'Гай/Хутір', 'х')");
    // The rows above were written by SQL after the modules had started, so the dataset has to read
    // them again.
    m.dm2->TbArea->refresh();
    m.run("Insert Into RegCard (C_Number) Values ('1')");
    const int card = lastKey(m, "RegCard", "ID_RegCard");
    struct Case {
        const char* ikn;
        const char* place;
    } cases[] = {
        {"1234599901:01:002:0003", "м.Бориспіль"},             // a district without "/", no council
        {"1234699901:01:002:0003", "Містечко"},                // the text after "/"
        {"1234799901:01:002:0003", "м.Ірпінь"},                // "м." already there
        {"1234511100:01:002:0003", "м.Бориспіль міська рада"}, // council kind "р"
        {"1234567800:01:002:0003", "Вишнівська с. сільська рада"},
        {"1234567801:01:002:0003", "с. Вишневе"},
        {"1234567802:01:002:0003", "Гай"},
        {"1299999901:01:002:0003", ""}, // no such district
        {"123456789", ""},              // too few digits
        {"", ""},
    };
    int user = 0;
    for (const Case& c : cases) {
        const int parcel = addParcel(m, QString::fromUtf8(c.ikn));
        // The counter gives the ten links different ID_User values, 1 to 10.
        m.run("Insert Into RegCardLnk (ID_RegCard, ID_User, ID_Object) Values (?, ?, ?)",
              {card, ++user, parcel});
    }
    // The parcels printed are those of the current card, so the card has to be read in and
    // selected first.
    m.dm1->QbRegCard->refresh();
    ASSERT_TRUE(m.dm1->QbRegCard->locate("ID_RegCard", card));
    QStringList expected;
    for (const Case& c : cases)
        expected << QString::fromUtf8(c.ikn) + "|" + QString::fromUtf8(c.place);
    // Numbers without a known place must still give a row, with an empty name; a query that
    // dropped them would make the lists differ in length.
    QStringList got = rows(m.dm1->qbCardLand, {"IKN", "NamePlace"});
    got.sort();
    expected.sort();
    EXPECT_EQ(got, expected);

    // Decisions: the issuer's name, or the decision's own title without one.
    m.run("Insert Into TypeDec (ID_TypeDec, Name, NameSmall2) Values (3, 'рішення', 'Р')");
    // The use prints as number and name of the linked TypeUses row, "01.01 Для ведення
    // господарства". The name in Uses itself, "Господарство", is not expected anywhere.
    m.run("Insert Into TypeUses (ID_TypeUses, Number, Name) Values (7, '01.01', 'Для ведення господарства')");
    m.run("Insert Into Uses (Name) Values ('Господарство')");
    const int uses = lastKey(m, "Uses", "ID_Uses");
    m.run("Insert Into UsesLnk (ID_Uses, ID_TypeUses) Values (?, 7)", {uses});
    m.run("Insert Into Firm (Name_Who) Values ('Бориспільська РДА')");
    const int firm = lastKey(m, "Firm", "ID_Firm");
    // The parcel added last in the loop, which is already linked to the card.
    const int parcel = lastKey(m, "Object", "ID_Object");
    // The highest firm key plus 100 belongs to no firm. That decision has an issuer that cannot be
    // found and must print its own title.
    for (const QVariant& issuer : {QVariant(firm), QVariant(firm + 100)}) {
        m.run("Insert Into Decision (ID_Kuatu, Name, Dec_Date, Dec_Num, ID_Typeorgan, ID_Firm) "
              "Values ('1234567801', 'Рішення сесії', ?, '15', 3, ?)",
              {day(-30), issuer});
        // In force since yesterday. The record is what ties the decision and the use to the
        // parcel.
        m.run("Insert Into UserRec (ID_Object, ID_Type, ID_Decision, ID_Uses, DateFirst) Values (?, 1, ?, ?, "
              "?)",
              {parcel, lastKey(m, "Decision", "ID_Decision"), uses, day(-1)});
    }
    QStringList dec = rows(m.dm1->qbCardDec, {"CardTakeNum", "CardNameUses", "CardDecNum", "CardDecName"});
    dec.sort();
    EXPECT_EQ(dec, (QStringList{"Р|01.01 Для ведення господарства|15|Бориспільська РДА",
                                "Р|01.01 Для ведення господарства|15|Рішення сесії"}));
    // Both decisions have the same date, so it does not matter on which row the cursor was left.
    EXPECT_EQ(m.dm1->qbCardDec->fieldByName("CardDecDate").AsDateTime().date(),
              QDate::currentDate().addDays(-30));
}

VLM_BOTH_BACKENDS(CardPrint, TemplatesReadTheCardDatasets, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    // The PDF's text is read back with the pdftotext tool; the name given here receives the path
    // used to start it.
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    m.run("Insert Into TypeOwner (ID_TypeOwner, Number, Name, ID_TypeUser) Values (1, '1', 'особа', ?)",
          {false});
    m.run("Insert Into People (Family) Values ('Петренко Іван')");
    const int parcel = addParcel(m, "1234567801:01:002:0003");
    m.run("Insert Into UserRec (ID_Object, ID_Type, ID_TypeOwner, ID_People, Part, DateFirst) "
          "Values (?, 1, 1, ?, '1', ?)",
          {parcel, lastKey(m, "People", "ID_People"), day(-1)});
    m.run("Insert Into RegCard (C_Number) Values ('1')");
    // The report needs the parcel in two ways: linked to the card for the Land band, and selected
    // as the current parcel for the Users band.
    m.run("Insert Into RegCardLnk (ID_RegCard, ID_User, ID_Object) Values (?, 1, ?)",
          {lastKey(m, "RegCard", "ID_RegCard"), parcel});
    m.dm1->QbRegCard->refresh();
    selectParcel(m, parcel);
    // Opened after card and parcel are selected, so that the bands find their rows.
    for (Dataset* ds : {m.dm1->qbCardUser, m.dm1->qbCardLand})
        ds->open();

    ReportEngine engine;
    // Turns the names in the template into datasets and has to be set before prepare() reads the
    // data. The template says dm1.frCardLand and dm1.frCardUser, so this also checks that those
    // names lead to the card's queries.
    engine.setDataSourceResolver(&ReportDatasetSource::fromRegistry);
    engine.loadFromXml(R"XML(<?xml version="1.0" encoding="UTF-8"?>
<report name="Картка" fontName="DejaVu Sans" fontSize="9">
  <page size="A4">
    <band type="masterData" name="Land" dataset="dm1.frCardLand" height="6">
      <memo x="0" y="0" width="150" height="6">[dm1.frCardLand."IKN"]</memo>
    </band>
    <band type="masterData" name="Users" dataset="dm1.frCardUser" height="6">
      <memo x="0" y="0" width="150" height="6">[dm1.frCardUser."UserName"] [dm1.frCardUser."UserPart"]</memo>
    </band>
  </page>
</report>)XML");
    engine.prepare();
    // The directory and the PDF in it are removed when the test ends.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("card.pdf");
    ReportExport::toPdf(*engine.prepared(), pdf);
    QProcess p;
    // The "-" makes the tool write the text to its standard output, which is read below.
    p.start(pdftotext, {pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains("1234567801:01:002:0003")) << text.toStdString();
    // The memo puts a space between name and share, so the line ends in the share "1" stored
    // above.
    EXPECT_TRUE(text.contains("Петренко Іван 1")) << text.toStdString();
}
