// Registration cards, land-share certificates, privileges and documents of
// the previous version; a second import with overwrite adds none of them.
#include "common/GreedGauges.h"
#include "exchange/prevversion/PrevVersionImport.h"
#include "exchange/prevversion/tests/PrevVersionFixture.h"
#include "exchange/prevversion/tests/Vlm5Folder.h"
#include "testsupport/ScriptedPrompt.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace PrevVersionFixture;

namespace {
// Imports a folder of four parcels with one holder each and compares the stored cards,
// certificates, privileges and documents with literal text. Numbers tie the source rows together:
// Poligon leads from a holder to its parcel, Code_Vlm, AliasCode and Alias from a detail row to
// its holder, and ID_Doing 5 through Naz.DB to firm 10. The folder is then imported again with
// overwrite, and the counts taken before and after must agree.
const char* kFolder = R"({
    "SubVlm.DB": [
      {"Code": 1, "OK": "ю", "IdentificationCode": "4810136900:01:001:0001", "House": "Шкільна, 1"},
      {"Code": 2, "OK": "ю", "IdentificationCode": "4810136900:01:001:0002", "House": "Шкільна, 2"},
      {"Code": 3, "OK": "ю", "IdentificationCode": "4810136900:01:001:0003", "House": "Шкільна, 3"},
      {"Code": 4, "OK": "ю", "IdentificationCode": "4810136900:01:001:0004", "House": "Шкільна, 4"}],
    "Vlm.DB": [
      {"Code": 1, "Poligon": 1, "Family": "Перший", "Personal": 2, "Citizenship": 804, "Date_Infill": "2003-02-02",
       "DateBirthes3": "2003-03-03", "Date_Reg": "3000-01-01", "IdentificationsCode": "№ 77",
       "DateBirthes2": "2004-04-04", "DateFirst": "2000-01-01"},
      {"Code": 2, "Poligon": 2, "Family": "ТОВ Другий", "Flag3": true, "Citizenship": 804, "IdentificationsCode": "0"},
      {"Code": 3, "Poligon": 3, "Family": "ТОВ Третій", "Flag3": true, "Personal": 7, "Date_Infill": "3000-01-01",
       "IdentificationsCode": "абв"},
      {"Code": 4, "Poligon": 4, "Family": "Четвертий", "Personal": -1}],
    "Registr.Db": [
      {"Code": 1, "Code_Vlm": 1, "SerRegCard": "АБ", "NumRegCard": "012345", "ID_TypeRight": 205, "Reg_NumTech": "RN",
       "ID_Doing": 5, "DateIn": "2003-01-01", "RegNote": "прим", "ChangesName": "зм"},
      {"Code": 2, "Code_Vlm": 2, "SerRegCard": "АБ ", "NumRegCard": "№ 12345", "ID_TypeRight": 203},
      {"Code": 3, "Code_Vlm": 3, "SerRegCard": "АБ-", "NumRegCard": "12345", "ID_TypeRight": 207},
      {"Code": 4, "Code_Vlm": 4, "NumRegCard": "5"}],
    "Naz.DB": [{"Code": 5, "Name": "Петрук", "ID_Firms": 10}],
    "FIRMS.Db": [{"ID_Firm": 10, "Name_who": "ПП Землемір"}],
    "Certific.Db": [
      {"Code": 1, "AliasCode": 1, "Serial": "ЯА", "Number": "1", "Date": "2004-05-05"},
      {"Code": 2, "AliasCode": 1, "Number": "9"},
      {"Code": 3, "AliasCode": 2, "Serial": "ЯА", "Number": "000001"},
      {"Code": 4, "AliasCode": 2, "Serial": "ЯБ", "Number": "2"}],
    "Privilege.Db": [
      {"Code": 1, "Code_Vlm": 1, "Reg_Date": "2005-05-05", "Reg_Number": "П1", "Priv_Cut": "1/2", "Reg_Type": 1,
       "Priv_Type": 3},
      {"Code": 2, "Code_Vlm": 1, "Reg_Number": "П2"}],
    "Cut.DB": [
      {"Code": 1, "Alias": 1, "Date": "2006-06-06", "Number": "Д1", "Rigth": "власність", "Cut": "1/1",
       "DateCreate": "2006-07-07", "Name": "Договір"},
      {"Code": 2, "Alias": 1, "Date": "2006-06-06", "Number": "Д1"},
      {"Code": 3, "Alias": 1, "Date": "2006-06-06"},
      {"Code": 4, "Alias": 1, "Date": "2006-06-06"},
      {"Code": 5, "Alias": 1, "Number": "Д2"}]})";

// Gives one row of six numbers, which joined() shows by position only: cards, card links,
// certificates, certificate links, privileges, documents. A change of order here has to be carried
// into the literal below.
const char* kCounts =
    "Select (Select Count(*) From RegCard), (Select Count(*) From RegCardLnk), (Select Count(*) "
    "From Certificat), (Select Count(*) From CertUser), (Select Count(*) From Privilege), (Select "
    "Count(*) From UserDoc)";
} // namespace

VLM_BOTH_BACKENDS(PrevVersionCards, CardsCertificatesPrivilegesDocuments, DbKind kind) {
    Modules m(kind);
    // The duplicate right must be on for the repeat: without it a 22-character code already stored
    // is refused, not offered for overwriting.
    startRegister(m, true);
    QTemporaryDir dir;
    ASSERT_TRUE(Vlm5Folder::Write(dir.path(), kFolder));
    const PrevVersion::Result r = importFolder(dir.path());
    ASSERT_TRUE(r.Finished) << r.Error.toStdString();
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Blanks and "№" give the first card again; a "-" makes another; no
    // series makes none. Codes outside the tables keep the card's defaults.
    EXPECT_EQ(
        joined(rows(
            m, u("Select C.C_Number, C.IKN, C.ID_TypeLegal, C.ID_TypeRight, C.ID_TypeUser, "
                 "Coalesce(C.Reg_Number, '-'), Coalesce(F.Name_Who, '-'), Coalesce(P.Family, '-'), "
                 "Substr(Cast(C.Date_Fill As Varchar(30)), 1, 10), Coalesce(Substr(Cast(C.Date_Edit As "
                 "Varchar(30)), 1, 10), '-'), Coalesce(Substr(Cast(C.Date_Input As Varchar(30)), 1, "
                 "10), '-'), Coalesce(Substr(Cast(C.Reg_Date As Varchar(30)), 1, 10), '-'), "
                 "Coalesce(C.Card_Note, '-'), Coalesce(C.Card_Edit, '-'), Length(C.Barcode) From RegCard "
                 "C Left Join Firm F On F.ID_Firm = C.ID_Firm Left Join People P On P.ID_People = "
                 "C.ID_People Order By C.ID_RegCard"))),
        u("АБ012345|4810136900:01:001:0001|11|2|1|RN|ПП "
          "Землемір|Петрук|2003-02-02|2003-03-03|2003-01-01|-|прим|"
          "зм|16; АБ-012345|4810136900:01:001:0003|12|1|1|-|-|-|%1|-|-|-|-|-|16")
            .arg(today)
            .toStdString());
    // Two cards carry three links, because ТОВ Другий joins the card made for Перший. Четвертий
    // has a number but no series and so has no link.
    EXPECT_EQ(
        joined(rows(m, u("Select C.C_Number, L.NameUser From RegCardLnk L Join RegCard C On C.ID_RegCard = "
                         "L.ID_RegCard Order By L.NameUser"))),
        "АБ012345|Перший; АБ012345|ТОВ Другий; АБ-012345|ТОВ Третій");
    // Own certificates only from a positive code; a number there already
    // makes neither a certificate nor a link; an entity's link has person 0.
    EXPECT_EQ(joined(rows(
                  m, u("Select C.Cert_Num, Coalesce(Substr(Cast(C.Cert_Date As Varchar(30)), 1, 10), '-'), "
                       "Case When U.ID_People = Coalesce(P.ID_People, 0) Then 1 Else 0 End, "
                       "Coalesce(P.Family, '-') From Certificat C Join "
                       "CertUser U On U.ID_Certificat = C.ID_Certificat Left Join People P On P.ID_People = "
                       "U.ID_People Order By C.ID_Certificat"))),
              "000077|2004-04-04|1|Перший; ЯА000001|2004-05-05|1|Перший; ЯБ000002|-|1|-");
    // "№ 77" became 000077, while "0" and "абв" made nothing. In Certific.Db the row without a
    // series is dropped and the second ЯА000001 is already there, which leaves ЯБ000002 as the
    // entity's one link.
    EXPECT_EQ(m.value(u("Select Count(*) From CertUser Where ID_People = 0")).toInt(), 1);
    // П2, the row without a Reg_Date, has the lower key. Its missing part is stored as empty text,
    // since a Null would show as a dash.
    EXPECT_EQ(
        joined(rows(
            m, u("Select Reg_Number, Coalesce(Part, '-'), ID_TypeDec, ID_TypePriv From Privilege Order By "
                 "ID_Privilege"))),
        "П2||0|0; П1|1/2|1|3");
    // One date and number kept once; without a number both; without any date
    // the holder row's first date.
    EXPECT_EQ(
        joined(rows(m, u("Select Coalesce(DocNumber, '-'), Coalesce(Name, '-'), Coalesce(Right, '-'), "
                         "Substr(Cast(DateFirst As Varchar(30)), 1, 10) From UserDoc Order By ID_UserDoc"))),
        "Д1|Договір|власність|2006-07-07; |-||2006-06-06; |-||2006-06-06; Д2|-||2000-01-01");
    // Five Cut.DB rows leave four documents. Д1 takes DateCreate 2006-07-07 before its Date
    // 2006-06-06.
    const QStringList once = rows(m, u(kCounts));
    EXPECT_EQ(joined(once), "2|3|3|3|2|4");

    const PrevVersion::Result again = importFolder(dir.path(), true);
    ASSERT_TRUE(again.Finished) << again.Error.toStdString();
    // All four parcels were overwritten, and the two documents without a number must still be two,
    // not four.
    EXPECT_EQ(again.Count.ParcelsChanged, 4);
    EXPECT_EQ(joined(rows(m, u(kCounts))), joined(once));
}
