// The state act of the previous version with its council, office and heads,
// and the decisions of holders and allocations.
#include "common/GreedGauges.h"
#include "exchange/prevversion/PrevVersionImport.h"
#include "exchange/prevversion/tests/PrevVersionFixture.h"
#include "exchange/prevversion/tests/Vlm5Folder.h"
#include "testsupport/ScriptedPrompt.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace PrevVersionFixture;

namespace {
// Holders 1 and 2 belong to parcel 1, holder 3 to parcel 2. The act number is written in two ways,
// and so is the legal ground, which differs in letter case. Holder 2 has a decision date and
// number but no "R_Name", the deciding body. Council 2 has no oblast and names one person in
// "WriteBN" and another in "Boss".
const char* kFolder = R"({
    "SubVlm.DB": [
      {"Code": 1, "OK": "ю", "IdentificationCode": "4810136900:01:001:0001", "House": "Шкільна, 1"},
      {"Code": 2, "OK": "ю", "IdentificationCode": "4810136900:01:001:0002", "House": "Шкільна, 2"}],
    "Vlm.DB": [
      {"Code": 1, "Poligon": 1, "Family": "Перший", "Act_Number": "№ 012345", "R_Date": "2002-01-01",
       "ACT_PRAVO": "оренди землі", "Naznach": "Н-", "Adr_Sity": 1, "R_Name": 1, "Act_Date": "2002-02-02",
       "Act_NumberR": "15", "DateFirst": "2001-01-01"},
      {"Code": 2, "Poligon": 1, "Family": "Другий", "Adr_Sity": 1, "Act_Date": "2002-02-02", "Act_NumberR": "15",
       "DateFirst": "2001-05-05"},
      {"Code": 3, "Poligon": 2, "Family": "Третій", "Act_Number": "12345", "ACT_PRAVO": "Оренди землі",
       "Adr_Sity": 2, "R_Name": 1, "Act_Date": "2002-02-02", "Act_NumberR": "15"}],
    "Registr.Db": [{"Code": 1, "Code_Vlm": 1, "AktRegDate": "2002-01-10", "AktRegBNum": "Р1", "AktRegRNum": "7",
                    "DocCertified": "Б-1", "Code_Take": 3}],
    "Allocation.Db": [{"Code": 1, "Code_Vlm": 3, "Decision_Date": "2003-03-03", "Decision_Num": "20", "R_Name": 1,
                       "Decision_City": 2, "Code_Take": 2}],
    "Ministry.DB": [{"Code": 1, "Name": "Ясенівська сільська рада"}],
    "city.DB": [
      {"Code": 1, "AccepDecision": "Ясенівської сільської", "Region": "Дібровський район",
       "Area": "Південноградська область", "Boss": "Коваленко", "WithGrounds": "Дібровського районного",
       "Uprav": "відділу", "LandBoss": "Шевчук"},
      {"Code": 2, "AccepDecision": "Бузької селищної", "Region": "Дібровський район", "WriteBN": "Коваленко",
       "Boss": "Інший"}]})";
} // namespace

// Imports the folder once and then compares whole joined query results, so a row too many or too
// few fails as surely as a wrong value. The database kind comes in as a parameter, so the expected
// texts must hold for either one.
VLM_BOTH_BACKENDS(PrevVersionActs, StateActCouncilsAndDecisions, DbKind kind) {
    Modules m(kind);
    startRegister(m, false);
    QTemporaryDir dir;
    ASSERT_TRUE(Vlm5Folder::Write(dir.path(), kFolder));
    const PrevVersion::Result r = importFolder(dir.path());
    // Stops at a run that did not finish and prints its error, since the comparisons below would
    // then only report missing rows.
    ASSERT_TRUE(r.Finished) << r.Error.toStdString();
    // "№ 012345" and "12345" are one act: the second parcel is linked to it.
    EXPECT_EQ(
        joined(rows(m, u("Select A.Blank_Num, A.ID_Kuatu, A.ID_TypeLegal, A.Reg_Number, A.Reg_SubNum, "
                         "Substr(Cast(A.G_Date As Varchar(30)), 1, 10), D.Name_Who, D.Name_Whom, P.Family, "
                         "L.Name_Who, L.Name_Whom, B.Family, Length(A.Barcode) From GosAkt A Join Firm D On "
                         "D.ID_Firm = A.Dec_Firm Join People P On P.ID_People = A.Dec_People Join Firm L On "
                         "L.ID_Firm = A.Lnd_Firm Join People B On B.ID_People = A.Lnd_People"))),
        "012345|4810136900:01:001:0001|22|Р1|Н-7|2002-01-01|Ясенівська сільська рада Дібровського району "
        "Південноградської області|Ясенівської сільської ради|Коваленко|Дібровський районний відділ "
        "земельних "
        "ресурсів|Дібровського районного відділу земельних ресурсів|Шевчук|16");
    // The links follow the parcel: "Другий" has no act number of his own but shares parcel 1 with
    // "Перший". "Третій" keeps the number of parcel 2, although the act itself carries that of
    // parcel 1.
    EXPECT_EQ(joined(rows(
                  m, u("Select L.NameUser, O.IKN From GosaktLnk L Join Object O On O.ID_Object = L.ID_Object "
                       "Order By L.NameUser"))),
              "Другий|4810136900:01:001:0001; Перший|4810136900:01:001:0001; Третій|4810136900:01:001:0002");
    // One head of two councils: one person, a post in each.
    EXPECT_EQ(
        joined(rows(m, u("Select P.Family, F.Name_Who, T.Name From Working W Join People P On P.ID_People = "
                         "W.ID_People Join Firm F On F.ID_Firm = W.ID_Firm Join TypeWorking T On "
                         "T.ID_TypeWorking = W.ID_TypeWorking Order By W.ID_Working"))),
        "Коваленко|Ясенівська сільська рада Дібровського району Південноградської області|голова; "
        "Шевчук|Дібровський районний відділ земельних ресурсів|начальник; Коваленко|Бузька селищна|голова");
    // The list of posts shows only family names, so two separate persons called "Коваленко" would
    // look the same there; this count rules them out. The second council's post went to the name
    // in "WriteBN", not to "Інший" from "Boss".
    EXPECT_EQ(m.value(u("Select Count(*) From People Where Family = ?"), {u("Коваленко")}).toInt(), 1);
    // The holder's decision is found again for the second parcel; a holder
    // without a deciding body keeps its own first date; the allocation's
    // council (variant 2, "Code_Take" 2) has no council word.
    EXPECT_EQ(
        joined(rows(m, u("Select D.Name, D.ID_Kuatu, D.Dec_Num, Coalesce(D.Blank_Num, '-'), "
                         "Coalesce(D.ID_Typeorgan, 0), F.Name_Who From Decision D Join Firm F On F.ID_Firm = "
                         "D.ID_Firm Order By D.ID_Decision"))),
        "Ясенівська сільська рада|4810136900|15|Б-1|3|Ясенівська сільська рада Дібровського району "
        "Південноградської області; Ясенівська сільська рада|4810136900|20|-|0|Бузька селищна");
    // "Перший" takes the decision's date 2002-02-02 in place of his own 2001-01-01, while "Другий"
    // keeps 2001-05-05 and appears only thanks to the left join. "Третій" has two rows: the
    // holder's own with decision 15, and a copy for the allocation with 2003-03-03 and decision
    // 20. His decision 15 is the one found for "Перший", even though his row names council 2, so
    // it stays with the first council's firm.
    EXPECT_EQ(
        joined(rows(
            m, u("Select U.NameUser, Substr(Cast(U.DateFirst As Varchar(30)), 1, 10), Coalesce(D.Dec_Num, "
                 "'-') From UserRec U Left Join Decision D On D.ID_Decision = U.ID_Decision Order By "
                 "U.ID_User"))),
        "Перший|2002-02-02|15; Другий|2001-05-05|-; Третій|2002-02-02|15; Третій|2003-03-03|20");
}
