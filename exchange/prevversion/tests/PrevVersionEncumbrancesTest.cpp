// Servitudes, restrictions and leased areas with their points, leases,
// mortgages and the technical document of the previous version; a second
// import with overwrite adds none of them again.
#include "common/GreedGauges.h"
#include "exchange/prevversion/PrevVersionImport.h"
#include "exchange/prevversion/tests/PrevVersionFixture.h"
#include "exchange/prevversion/tests/Vlm5Folder.h"
#include "testsupport/ScriptedPrompt.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace PrevVersionFixture;

namespace {
// Imports three parcels whose source rows describe servitudes, restrictions, leased areas, leases,
// mortgages and a technical document, and compares what each kind stores. SERVITUT.DB mixes
// several kinds, told apart by ID_TypeDoc, and PntOther.Db ties its points to those rows by
// AliasOther. The test first plants a lease of a foreign parcel, then imports the folder, reads
// each table, and imports again with overwrite to show that the counts stand still.
const char* kFolder = R"({
    "SubVlm.DB": [
      {"Code": 1, "OK": "ю", "IdentificationCode": "4810136900:01:001:0001", "House": "Шкільна, 1", "Flag1": true,
       "Doing": "5"},
      {"Code": 2, "OK": "ю", "IdentificationCode": "4810136900:01:001:0002", "House": "Шкільна, 2", "Doing": "99"},
      {"Code": 3, "OK": "ю", "IdentificationCode": "4810136900:01:001:0003", "House": "Шкільна, 3"}],
    "SERVITUT.DB": [
      {"Code": 1, "AliasCode": 1, "ID_TypeServitut": 3, "CostServitut": 12.5, "S": 0.1, "DocDate": "2001-02-03",
       "DocNumber": "С-1"},
      {"Code": 2, "AliasCode": 1, "ID_TypeDoc": 1, "ID_TypeLimitation": 4, "DocNumber": "О-1", "IdentCode": "12",
       "ManName": "Іванов", "Note": "прим"},
      {"Code": 3, "AliasCode": 1, "ID_TypeDoc": 2, "ID_TypePayment": 2, "S": 0.5, "P": 30, "DocDate": "2004-05-06",
       "DocNumber": "А-1", "ManName": "Орендар"},
      {"Code": 4, "AliasCode": 1, "ID_TypeDoc": 3, "DocNumber": "Х"},
      {"Code": 5, "AliasCode": 1, "ID_TypeServitut": 3, "DocDate": "2001-02-03", "DocNumber": "С-1"}],
    "PntOther.Db": [
      {"Code": 1, "AliasOther": 1, "SortNumber": "1.00", "X": 1, "Y": 2},
      {"Code": 2, "AliasOther": 1, "SortNumber": "2.00", "X": 3, "Y": 4},
      {"Code": 3, "AliasOther": 2, "SortNumber": "1.00", "X": 5, "Y": 6},
      {"Code": 4, "AliasOther": 3, "SortNumber": "1.00", "X": 7, "Y": 8},
      {"Code": 5, "AliasOther": 3, "SortNumber": "2.00", "X": 9, "Y": 10},
      {"Code": 6, "AliasOther": 4, "SortNumber": "1.00", "X": 11, "Y": 12}],
    "ORENDA.DB": [{"Code": 1, "AliasCode": 1, "FirstDate": "2005-01-01", "Family": "Петров", "Tax": 100}],
    "MORTGAGE.DB": [
      {"Code": 1, "AliasCode": 1, "NumberDocument": "без дати", "Sum": 5},
      {"Code": 2, "AliasCode": 1, "FirstDate": "2003-01-01", "LastDate": "2013-01-01", "NumberDocument": "1",
       "Sum": 10, "CreditorCode": 3},
      {"Code": 3, "AliasCode": 1, "FirstDate": "2003-01-01", "NumberDocument": "2", "Sum": 10}],
    "Vlm.DB": [
      {"Code": 1, "Poligon": 1, "Family": "Власник", "R_Date": "2002-03-04", "R_Number": "ТД-1", "Date": "2002-04-01",
       "Sum": 99},
      {"Code": 2, "Poligon": 2, "Family": "Інший", "R_Date": "2002-03-04"},
      {"Code": 3, "Poligon": 3, "Family": "Третій", "R_Date": "2002-03-04"}],
    "Registr.Db": [{"Code": 1, "Code_Vlm": 1, "Reg_NumTech": "77", "PayDocDate": "2002-03-05", "PayDocNum": "П-1",
                    "ID_TypeTechDoc": 100},
                   {"Code": 2, "Code_Vlm": 2, "ID_TypeTechDoc": 150}],
    "Naz.DB": [{"Code": 5, "Name": "Петрук", "ID_Firms": 10}],
    "FIRMS.Db": [{"ID_Firm": 10, "Name_who": "ПП Землемір"}]})";

// The mortgage count takes only rows with a first date, so it gives 2 of the 3 stored and says
// nothing about the undated one. The other nine counts take whole tables, the planted lease
// included.
const char* kCounts =
    "Select (Select Count(*) From Servitut), (Select Count(*) From ServPoint), (Select Count(*) "
    "From Limination), (Select Count(*) From LimPoint), (Select Count(*) From Lease), (Select "
    "Count(*) From LeasePoly), (Select Count(*) From LeasePoint), (Select Count(*) From Mortgage "
    "Where DateFirst Is Not Null), (Select Count(*) From TechDoc), (Select Count(*) From "
    "TechDocLnk)";
} // namespace

VLM_BOTH_BACKENDS(PrevVersionEncumbrances, RowsOfEachKindAndTheTechnicalDocument, DbKind kind) {
    Modules m(kind);
    // With the duplicate right the second run may overwrite the parcels; without it their
    // 22-character codes would be refused and the repeat would test nothing.
    startRegister(m, true);
    m.run(u("Insert Into TypeTech (ID_TypeTech, Name) Values (1, 'Технічна документація')"));
    // Another parcel's lease of the same first date.
    m.run(u("Insert Into Lease (ID_Kuatu, LeaserName, DateFirst, Cost) Values ('4810136900:01:001:0009', "
            "'Петров', "
            "?, 7)"),
          {QDateTime(QDate(2005, 1, 1), QTime(0, 0))});
    QTemporaryDir dir;
    ASSERT_TRUE(Vlm5Folder::Write(dir.path(), kFolder));
    // The planted lease shares both the first date and the name Петров with the ORENDA.DB row. A
    // search for an existing lease that left out the parcel code would take it for this parcel's
    // own and change it.
    const PrevVersion::Result r = importFolder(dir.path());
    ASSERT_TRUE(r.Finished) << r.Error.toStdString();
    // Two alike servitudes of one source both arrive; "ID_TypeDoc" 3 adds nothing.
    EXPECT_EQ(joined(rows(
                  m, u("Select S.ID_TypeServ, Coalesce(S.Cost, 0), S.Reg_Number, '[' || S.Note || ']', "
                       "Count(P.ID_ServPoint) "
                       "From Servitut S Left Join ServPoint P On P.ID_Servitut = S.ID_Servitut Group By "
                       "S.ID_Servitut, S.ID_TypeServ, S.Cost, S.Reg_Number, S.Note Order By S.ID_Servitut"))),
              "3|12.5|С-1|[  ]|2; 3|0|С-1|[  ]|0");
    // The note is put together from IdentCode, ManName and Note with blanks between them: 12,
    // Іванов, прим. The same joining with three missing parts explains the two blanks inside the
    // brackets of the servitude notes above.
    EXPECT_EQ(
        joined(
            rows(m, u("Select L.ID_TypeLim, L.Reg_Number, L.Note, P.X, P.Y From Limination L Join LimPoint P "
                      "On P.ID_Limination = L.ID_Limination"))),
        "4|О-1|12 Іванов прим|5|6");
    // The point with X 11 belongs to the row of ID_TypeDoc 3. As that row is skipped, its point
    // must not end up under a servitude either.
    EXPECT_EQ(m.value(u("Select Count(*) From ServPoint Where X = 11")).toInt(), 0);
    // The leased area: a lease with its barcode, its area and points.
    EXPECT_EQ(
        joined(
            rows(m, u("Select L.LessorName, L.LeaserName, L.ID_TypePay, L.ID_TypeArea, L.Area, "
                      "Length(L.Barcode), Substr(L.Barcode, 1, 7), P.Address, P.Area, Count(T.ID_LeasePoint) "
                      "From Lease L Join LeasePoly P On P.ID_Lease = L.ID_Lease Join LeasePoint T On "
                      "T.ID_LeasePoly = P.ID_LeasePoly Group By L.LessorName, L.LeaserName, L.ID_TypePay, "
                      "L.ID_TypeArea, L.Area, L.Barcode, P.Address, P.Area"))),
        "Власник|Орендар|2|1|0.5|16|4810115|Шкільна, 1|0.5|2");
    // The lease of "ORENDA.DB" is this parcel's own; the other parcel's stays.
    EXPECT_EQ(joined(rows(
                  m, u("Select ID_Kuatu, LessorName, LeaserName, Cost From Lease Where DateFirst Is Not Null "
                       "Order By ID_Lease"))),
              "4810136900:01:001:0009||Петров|7; 4810136900:01:001:0001|Власник|Петров|100");
    // A mortgage without a first date is added; one first date with two numbers is two.
    EXPECT_EQ(
        joined(rows(m, u("Select Reg_Number, Cost, Coalesce(ID_Bank, 0), Coalesce(Substr(Cast(DateLast As "
                         "Varchar(30)), 1, 10), '-') From Mortgage Order By ID_Mortgage"))),
        "без дати|5|0|-; 1|10|3|2013-01-01; 2|10|0|-");
    // The performer's document of the first parcel, linked to its holder; an
    // unknown or missing performer makes none; an unknown kind keeps the default.
    EXPECT_EQ(
        joined(
            rows(m, u("Select T.ID_Kuatu, T.Doc_Number, T.Reg_Number, T.Pay_Number, T.Pay_Sum, T.ID_TypeDoc, "
                      "F.Name_Who, P.Family, L.NameUser From TechDoc T Join Firm F On F.ID_Firm = T.ID_Firm "
                      "Join People P On P.ID_People = T.ID_People Join TechDocLnk L On L.ID_TechDoc = "
                      "T.ID_TechDoc"))),
        "4810136900:01:001:0001|ТД-1|77|П-1|99|1|ПП Землемір|Петрук|Власник");
    // Three leases are the planted one, the leased area and the ORENDA.DB row. The leased area has
    // no DateFirst although its source row has a DocDate, which is why the query on dated leases
    // shows only two. One technical document comes from three parcels: "Doing" 5 finds Петрук, 99
    // finds nobody, and the third parcel has none.
    EXPECT_EQ(joined(rows(m, u(kCounts))), "2|2|1|1|3|1|2|2|1|1");

    // Again with overwrite: nothing of the first run is added again.
    const PrevVersion::Result again = importFolder(dir.path(), true);
    ASSERT_TRUE(again.Finished) << again.Error.toStdString();
    // All three parcels count as changed, so the equal counts below come from overwriting and not
    // from parcels that were refused.
    EXPECT_EQ(again.Count.ParcelsChanged, 3);
    // The literal is the one from the first run. The two alike servitudes stay two: the repeat
    // neither doubles them nor folds them into one.
    EXPECT_EQ(joined(rows(m, u(kCounts))), "2|2|1|1|3|1|2|2|1|1");
}
