// The rights an exchange file brings, stored on both back ends: decisions
// and their authorities, holders, documents, encumbrances and encumbered
// parts; a repeated import adds nothing, a failed one leaves nothing.
#include "In4ImportFixture.h"
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "exchange/in4/In4Export.h"
#include "exchange/in4/In4Source.h"
#include "platform/dataset/Dataset.h"
#include "testsupport/ScriptedPrompt.h"

#include <QRegularExpression>

using namespace in4test;

// Feeds small exchange texts to In4::Importer and checks with SQL what the register tables then
// hold. A test builds Modules for the given DbKind, calls startRights to fill the directories, and
// creates the importer on DM1 and DM2. rightsText composes a one-parcel text, importOk imports its
// file and expects no error, and rows turns a query into lines to compare. An importer kept over
// several imports can find again what it stored earlier; tests that want a new run build a second
// one. PrintTo makes gtest show a QString as quoted text when a comparison fails.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {
// The register of the territory "Південноградська область", "Дібровський
// район", council "Ясенівська/с." (4810136901) and "Вербівська/смт"
// (4810137001), with the directories the rights name.
void startRights(Modules& m) {
    // The register is emptied first, because the inserts below use fixed keys that the
    // expectations name. Area 48, region 101 and council 36900 together form 4810136900, the
    // ID_Kuatu expected for the council, while the files give 4810136901.
    startEmpty(m);
    m.run("Insert Into Area (ID_Area, Name) Values (48, ?)", {u("Південноградська область")});
    m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (48, 101, ?)", {u("Дібровський район")});
    // A region with a bare city name. Code 4810200000 leads to it in DepartmentOfACity, where the
    // expected office is a city one and not a district one.
    m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (48, 102, ?)", {u("Київ")});
    // The council's name carries its place kind after a slash. The expected authority is
    // "Ясенівська сільська рада" for this row and "Вербівська селищна рада" for the next, so the
    // slash and the short kind must not reach the stored firm name.
    m.run(
        "Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name, ID_TypePlace) Values (1, 48, 101, "
        "36900, ?, 'с')",
        {u("Ясенівська/с.")});
    m.run(
        "Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name, ID_TypePlace) Values (2, 48, 101, "
        "37000, ?, 'т')",
        {u("Вербівська/смт")});
    // Both decision types have the same NameSmall1, "Р", and differ in NameSmall2, РС against РА.
    // The first items of PZ use these second short names, so changing them here changes which
    // decisions the files describe.
    m.run("Insert Into TypeDec (ID_TypeDec, Name, NameSmall1, NameSmall2) Values (1, ?, ?, ?)",
          {u("Рішення сесії"), u("Р"), u("РС")});
    m.run("Insert Into TypeDec (ID_TypeDec, Name, NameSmall1, NameSmall2) Values (2, ?, ?, ?)",
          {u("Розпорядження"), u("Р"), u("РА")});
    // The keys become 1, 2 and 3 for the numbers "01", "1" and "2". KZ="01" must therefore yield
    // ID_TypePerson 1; a match that took "01" for "1" would yield 2 and show up in Holders.
    int person = 0;
    for (const char* n : {"01", "1", "2"})
        m.run("Insert Into TypePerson (ID_TypePerson, Number, Name) Values (?, ?, ?)",
              {++person, u(n), u("категорія ") + u(n)});
    m.run("Insert Into TypeDoc (ID_TypeDoc, Name, NameSmall1, NameSmall2) Values (1, ?, ?, ?)",
          {u("Паспорт"), u("П"), u("ПВ")});
    // Key 3 differs from any row count here, so a TechDoc with ID_TypeDoc 3 proves that the "В" of
    // TD was looked up in this directory.
    m.run("Insert Into TypeTech (ID_TypeTech, Name, NameSmall) Values (3, ?, ?)", {u("Виконавча"), u("В")});
    m.run("Insert Into TypeLegal (ID_TypeLegal, Groupe, Number, Name) Values (12, ?, '12', ?)",
          {u("Б"), u("власність")});
    m.run("Insert Into TypeLegal (ID_TypeLegal, Groupe, Number, Name) Values (14, ?, '14', ?)",
          {u("К"), u("оренда")});
    m.run("Insert Into TypeLimit (ID_TypeLimit, Number, Name) Values (5, '05', ?)", {u("охоронна зона")});
}

// A file of one parcel: its BL and SR values, a square contour and what follows.
QString rightsText(const char* ds, const char* sc, const QString& bl, const QString& sr,
                   const QString& rest = QString()) {
    // The values in bl and sr are joined on after arg() has run, so a percent sign in them is not
    // taken for a place marker. Both must bring their own trailing commas. What stands in rest
    // follows the parcel's contour, which is where the encumbered parts go.
    return QStringLiteral("BL,\nDS=\"%1\",\nSD=\"01\",\n").arg(QString::fromLatin1(ds)) + bl +
           QStringLiteral("\n# Участок 1\nSR,\nSC=\"%1\",\nAD=\"с. Ясенове,вул. Садова,5\",\n")
               .arg(QString::fromLatin1(sc)) +
           sr + QLatin1Char('\n') + square(100, 50, 1) + rest;
}

// A row comes back as one string with its columns joined by "|", and an SQL null reads as the word
// null: a decision without a blank number ends up as "...|16|null|2". Queries that can return
// several rows need an Order By, since the lists are compared in order.
QStringList rows(Modules& m, const char* sql, const QVariantList& binds = {}) {
    return rowsOf(m, u(sql), binds);
}

// Findings do not fail this check, only a non-empty Error does. The result is returned so that a
// test can look at the findings itself. EXPECT lets the test go on after a failed import, so later
// checks may fail as a consequence.
In4::FileResult importOk(In4::Importer& importer, const QString& path) {
    const In4::FileResult r = importer.Import(path);
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    return r;
}

// Commas part the fields and "|" parts the records inside a field. Read down the columns this is
// two decisions: РС of 05.03.2004, number 15, blank ААБ, and РА of 06.04.2005, number 16, whose
// "-" is stored as null.
const char* kPz = "PZ=\"РС|РА,05.03.2004|06.04.2005,15|16,ААБ|-\",";
} // namespace

// Imports the same two decisions for three parcels and follows the Decision count: 2 after the
// first, still 2 after the second in the same territory, 4 after the third in another one. Two
// holders under two decisions give four UserRec rows.
VLM_BOTH_BACKENDS(In4Rights, DecisionsAndTheirAuthorities, DbKind kind) {
    Modules m(kind);
    startRights(m);
    ScriptedPrompt prompt;
    Files files;
    In4::Importer importer(*DM1, *DM2, {});
    const QString sr = u("NM=\"Петренко| Іваненко\",\nPF=\"1.1\",\nVP=\"1/2| 1/2\",\n") + u(kPz);
    importOk(importer, files.add(rightsText("4810136901", "0010001", u("GL=\"Коваль\","), sr)));
    // The kind decides the authority: РС gives a council's decision with ID_Typeorgan 1, РА an
    // order of the district administration with 2. The name is put together with the authority in
    // the genitive.
    EXPECT_EQ(
        rows(m, "Select ID_Kuatu, Name, Dec_Num, Blank_Num, ID_Typeorgan From Decision Order By Dec_Num"),
        (QStringList{
            u("4810136901|рішення сесії Ясенівської сільської ради|15|ААБ|1"),
            u("4810136901|розпорядження голови Дібровської районної державної адміністрації|16|null|2")}));
    const QString council = u("Ясенівська сільська рада Дібровського району Південноградської області");
    const QString administration = u("Дібровська районна державна адміністрація Південноградської області");
    // Name_Who holds the full nominative name with district and region, Name_Whom the short
    // genitive one used in the decision's name. Both authorities get the council's code 4810136900
    // and the head named by GL.
    EXPECT_EQ(
        rows(m, "Select F.Name_Who, F.Name_Whom, F.ID_Kuatu, P.Family From Decision D, Firm F, People P "
                "Where F.ID_Firm = D.ID_Firm And P.ID_People = D.ID_People Order By D.Dec_Num"),
        (QStringList{council + u("|Ясенівської сільської ради|4810136900|Коваль"),
                     administration + u("|Дібровської районної державної адміністрації|4810136900|Коваль")}));
    // Every holder once per decision; shares on the first rows.
    EXPECT_EQ(rows(m, "Select U.NameUser, D.Dec_Num, U.Part, U.ID_TypeOwner From UserRec U, Decision D Where "
                      "D.ID_Decision = U.ID_Decision Order By U.ID_User"),
              (QStringList{u("Петренко|15|1/2|1"), u("Іваненко|15|1/2|1"), u("Петренко|16|null|1"),
                           u("Іваненко|16|null|1")}));

    // The same decisions in another parcel of the territory are found; in
    // another territory they are made again. The administration is found
    // by its name and keeps its head.
    importOk(importer, files.add(rightsText("4810136901", "0010002", u("GL=\"Коваль\","), sr)));
    EXPECT_EQ(count(m, "Decision"), 2);
    // GL names another head here. The new council gets Сидоренко, while the administration already
    // stored must keep Коваль.
    importOk(importer, files.add(rightsText("4810137001", "0010003", u("GL=\"Сидоренко\","), sr)));
    EXPECT_EQ(count(m, "Decision"), 4);
    EXPECT_EQ(
        rows(m, "Select D.ID_Kuatu, F.Name_Who From Decision D, Firm F Where F.ID_Firm = D.ID_Firm And "
                "D.ID_Kuatu = '4810137001' Order By D.Dec_Num"),
        (QStringList{u("4810137001|Вербівська селищна рада Дібровського району Південноградської області"),
                     u("4810137001|") + administration}));
    // Three rows prove that no second administration was made and that Сидоренко was not added as
    // its head, although the last file names that person in GL.
    EXPECT_EQ(
        rows(m,
             "Select F.Name_Who, P.Family, T.Name From Working W, Firm F, People P, TypeWorking T Where "
             "F.ID_Firm = W.ID_Firm And P.ID_People = W.ID_People And T.ID_TypeWorking = "
             "W.ID_TypeWorking And T.Name = ? Order By F.Name_Who",
             {u("голова")}),
        (QStringList{
            u("Вербівська селищна рада Дібровського району Південноградської області|Сидоренко|голова"),
            administration + u("|Коваль|голова"), council + u("|Коваль|голова")}));
}

// Checks the two cases where the kind in PZ does not settle the authority in the usual way: the
// zone rule for a given region, and a kind that no directory row carries.
VLM_BOTH_BACKENDS(In4Rights, ZoneRuleAndUnnamedDecisions, DbKind kind) {
    Modules m(kind);
    startRights(m);
    ScriptedPrompt prompt;
    Files files;
    In4::Importer importer(*DM1, *DM2, {});
    // "48" is how the territory code in DS begins, so the rule applies to the parcel below. It
    // stays set on the importer until it is replaced, which is why the second half of the test
    // clears it.
    importer.SetZoneOblast(u("48"));
    // SD 01: zone 1, an administration's order whatever the kind.
    importOk(importer, files.add(rightsText("4810136901", "0010001", QString(),
                                            u("NM=\"Петренко\",\nPZ=\"РС,05.03.2004,15\","))));
    // The file says РС, which gives the council in DecisionsAndTheirAuthorities. With the zone
    // rule on, the same kind must lead to the district administration.
    EXPECT_EQ(rows(m, "Select F.Name_Who From Decision D, Firm F Where F.ID_Firm = D.ID_Firm"),
              QStringList{u("Дібровська районна державна адміністрація Південноградської області")});
    // A kind nobody names: "рішення" and a finding.
    importer.SetZoneOblast(QString());
    const In4::FileResult r =
        importOk(importer, files.add(rightsText("4810136901", "0010002", QString(),
                                                u("NM=\"Петренко\",\nPZ=\"ХХ,07.03.2004,17\","))));
    // The decision is stored even though ХХ matches no short name; its name stays the bare word,
    // with no authority in it.
    EXPECT_EQ(m.value("Select Name From Decision Where Dec_Num = '17'").toString(), u("рішення"));
    // ASSERT stops the test when the count is wrong, so Findings[0] is not read from an empty
    // list.
    ASSERT_EQ(r.Findings.size(), 1) << r.Report().toStdString();
    EXPECT_EQ(r.Findings[0].Code, u("PZ"));
}

VLM_BOTH_BACKENDS(In4Rights, Holders, DbKind kind) {
    Modules m(kind);
    startRights(m);
    ScriptedPrompt prompt;
    Files files;
    In4::Importer importer(*DM1, *DM2, {});
    // A person stored beforehand under another name but with the tax code that the second file
    // gives for Петренко. The import has to find this row by the code and rename it instead of
    // adding a person.
    m.run("Insert Into People (Family, Taxcode, ID_Country, Citizenship, ID_TypeDoc) Values (?, ?, 804, 804, "
          "1)",
          {u("Старе прізвище"), u("1234567890")});

    // Legal entities, one name with a comma.
    importOk(importer, files.add(rightsText("4810136901", "0010001", QString(),
                                            u("NM=\"ТОВ \\\"Агро, плюс\\\"| ТОВ Нива\",\nPF=\"2.1\",\n"
                                              "KU=\"12345678|87654321\",\nKZ=\"01\",\nCV=\"1.2,1.8\","))));
    // KZ names the category of its one record.
    EXPECT_EQ(rows(m,
                   "Select U.NameUser, U.ID_Type, U.ID_TypeOwner, F.ID_Code, U.ID_TypePerson, U.ID_Uses From "
                   "UserRec U, Firm F Where F.ID_Firm = U.ID_Firm Order By U.ID_User"),
              (QStringList{u("ТОВ \"Агро, плюс\"|1|4|12345678|1|6"), u("ТОВ Нива|1|4|87654321|null|0")}));

    // Persons: one known by tax code takes the file's name; passports; a
    // category of two values matches none.
    const int people = count(m, "People");
    // Three holders, so the fields of PP and AU hold three records each, with "-" for an empty
    // one. The passports are written in three ways: serial and number together, with a space
    // between, and with a number sign and no serial.
    importOk(
        importer,
        files.add(rightsText(
            "4810136901", "0010002", QString(),
            u("NM=\"Петренко| Іваненко| Сидоренко\",\nPF=\"1.1\",\nKF=\"1234567890|-|-\",\nKZ=\"1|2\",\n"
              "PP=\"804|804|804,ПВ|ПВ|ПВ,АБ123456|АБ 123457|№123458\",\n"
              "AU=\"804|804|804,56500|-|-,-|-|-,-|-|-,с. Ясенове|-|-,вул. Садова|-|-,7|-|-,-|-|-,9|-|-\",\n"
              "EV=\"З|Р,01.02.2003|02.02.2003,12|13,З|М,1/2|-,-|-,-|-\","))));
    // Three holders add two people: Петренко is found by tax code, and the other two have "-"
    // there and are new. The rows are printed on failure to show which person was doubled.
    EXPECT_EQ(count(m, "People"), people + 2)
        << rows(m, "Select Family, Taxcode From People").join(u(", ")).toStdString();
    // The passport text is split into serial and number: "АБ123456" and "АБ 123457" both give АБ
    // and six digits, "№123458" gives a null serial. The "-" tax codes are stored as null, not as
    // text.
    EXPECT_EQ(rows(m, "Select P.Family, P.Taxcode, P.Pas_Serial, P.Pas_Number, P.ID_TypeDoc, U.ID_TypePerson "
                      "From UserRec U, People P Where P.ID_People = U.ID_People Order By U.ID_User"),
              (QStringList{u("Петренко|1234567890|АБ|123456|1|null"), u("Іваненко|null|АБ|123457|1|null"),
                           u("Сидоренко|null|null|123458|1|null")}));
    // The join on Street drops people without an address, so the single row shows that the empty
    // AU records made none. The street is stored without its "вул." and holds the postcode.
    EXPECT_EQ(rows(m,
                   "Select P.Num_House, P.Num_Flat, S.NameStreet, S.ID_Index From People P, Street S Where "
                   "S.ID_Street = P.ID_Street"),
              QStringList{u("7|9|Садова|56500")});
    // Privileges go to the last holder.
    EXPECT_EQ(rows(m,
                   "Select U.NameUser, V.ID_TypeDec, V.Reg_Number, V.ID_TypePriv From Privilege V, UserRec U "
                   "Where U.ID_User = V.ID_User Order By V.Reg_Number"),
              (QStringList{u("Сидоренко|1|12|1"), u("Сидоренко|0|13|2")}));

    // No holder: no privilege.
    const int privileges = count(m, "Privilege");
    importOk(importer,
             files.add(rightsText("4810136901", "0010003", QString(), u("EV=\"З,01.02.2003,14,З,-,-,-\","))));
    EXPECT_EQ(count(m, "Privilege"), privileges);

    // Without decisions a repeated import finds its holder rows.
    DM1->AllowDuplicateIkn = true;
    prompt.answerAll(MbYes);
    // No PZ here, so the holder rows have no decision to be recognised by. The same path is
    // imported twice; the count is taken between the two imports so that it measures the second
    // one alone.
    const QString again =
        files.add(rightsText("4810136901", "0010004", QString(), u("NM=\"Коваленко\",\nPF=\"1.1\",")));
    importOk(importer, again);
    const int holders = count(m, "UserRec");
    importOk(importer, again);
    EXPECT_EQ(count(m, "UserRec"), holders);
}

// One parcel brings a technical document, a state act, a lease, a servitude, a limitation and a
// mortgage. Later parcels on the same importer then test when a document is found again, made anew
// or left out.
VLM_BOTH_BACKENDS(In4Rights, DocumentsAndEncumbrances, DbKind kind) {
    Modules m(kind);
    startRights(m);
    ScriptedPrompt prompt;
    Files files;
    In4::Importer importer(*DM1, *DM2, {});
    // An act put in by SQL, not by an import. The second file writes its number as "аб №012345",
    // and the act must stay unlinked.
    m.run("Insert Into GosAkt (Blank_Num, ID_Kuatu) Values (?, '1')", {u("АБ012345")});

    // LE has five fields here, the short form of a lease, and LM three. The parcel 0010004 further
    // down uses the thirteen-field form of LE, which also names the leaser's code, a decision and
    // the units.
    const QString sr =
        u("NM=\"Петренко\",\nPF=\"1.1\",\nFL=\"К-17\",\nTD=\"В,-,-,-\",\n"
          "GA=\"Б,ВГ123456,4812,7,03.02.2005\",\nPV=\"КВ,-\",\n"
          "LE=\"Іваненко,05.03.2004,Л-5,1.25,99.50\",\nLM=\"3,П,Р\",\nLS=\"05,Д,10,02.03.2004,16,-\",\n"
          "MO=\"7,01.04.2004,М-1,5000.00\",");
    importOk(importer, files.add(rightsText("4810136901", "0010001", u("ZM=\"Гнатюк\","), sr)));
    EXPECT_EQ(rows(m, "Select ID_TypeDoc, Reg_Number, ID_Firm, ID_People From TechDoc"),
              QStringList{u("3|К-17|null|null")});
    // The land department belongs to the district, so its code keeps 48101 and ends in zeros. ZM
    // gives the signer, and the items 4812 and 7 become number and sub-number. The act's "Б" comes
    // out as ID_TypeLegal 14, the row whose Groupe is К.
    EXPECT_EQ(rows(m, "Select F.Name_Who, F.Name_Whom, F.ID_Kuatu, P.Family, A.ID_TypeLegal, A.Reg_Number, "
                      "A.Reg_SubNum From GosAkt A, Firm F, People P Where F.ID_Firm = A.Lnd_Firm And "
                      "P.ID_People = A.Lnd_People"),
              QStringList{u("Дібровський районний відділ земельних ресурсів|Дібровського районного відділу "
                            "земельних ресурсів|4810100000|Гнатюк|14|4812|7")});
    EXPECT_EQ(rows(m,
                   "Select L.NameUser From GosaktLnk L, GosAkt A Where A.ID_Gosakt = L.ID_Gosakt And "
                   "A.Blank_Num = ?",
                   {u("ВГ123456")}),
              QStringList{u("Петренко")});
    // The lessor is the parcel's holder, not a name from LE. The short form has no code to tell an
    // entity from a person, so ID_LeaserType stays null.
    EXPECT_EQ(rows(m, "Select Reg_Number, Cost, ID_LessorType, LessorName, ID_LeaserType From Lease"),
              QStringList{u("Л-5|99.5|1|Петренко|null")});
    EXPECT_EQ(count(m, "LeasePoly"), 1);
    EXPECT_EQ(rows(m, "Select ID_TypeServ, ID_TypeDec, Reg_Number From Servitut"),
              QStringList{u("3|1|null")});
    EXPECT_EQ(rows(m, "Select ID_TypeLim, ID_TypeDec, Reg_Number From Limination"), QStringList{u("5|1|16")});
    // The bank is taken by its key as the file gives it; this setup inserts no bank with key 7.
    EXPECT_EQ(rows(m, "Select ID_Bank, Reg_Number, Cost From Mortgage"), QStringList{u("7|М-1|5000")});

    // The same number and date in the run: the same document; a stored act
    // written another way is neither changed nor linked.
    importOk(importer, files.add(rightsText("4810136901", "0010002", QString(),
                                            u("NM=\"Іваненко\",\nPF=\"1.1\",\nFL=\"К-17\",\nTD=\"В,-,-,-\",\n"
                                              "GA=\"Б,аб №012345,1,2,03.02.2005\","))));
    EXPECT_EQ(count(m, "TechDoc"), 1);
    // One document but two links: each of the two parcels is tied to К-17 on its own.
    EXPECT_EQ(count(m, "TechDocLnk"), 2);
    // The act inserted by SQL and ВГ123456. The act of the second file has added none.
    EXPECT_EQ(count(m, "GosAkt"), 2);
    EXPECT_EQ(m.value("Select Count(*) From GosaktLnk L, GosAkt A Where A.ID_Gosakt = L.ID_Gosakt And "
                      "A.Blank_Num = ?",
                      {u("АБ012345")})
                  .toInt(),
              0);
    // Another number: a document of its own; a blank number of six characters: no act.
    importOk(importer,
             files.add(rightsText("4810136901", "0010003", QString(),
                                  u("NM=\"Сидоренко\",\nPF=\"1.1\",\nFL=\"К-18\",\nGA=\"Б,АБ1234\","))));
    EXPECT_EQ(count(m, "TechDoc"), 2);
    EXPECT_EQ(count(m, "GosAkt"), 2);

    // Long leases: the leaser an entity for an eight-digit code, a person for
    // ten; fields 9 and 11 give the rent of 11, no valuation. No holder: no lessor.
    importOk(importer,
             files.add(rightsText(
                 "4810136901", "0010004", QString(),
                 u("LE=\"ТОВ Нива|Іваненко,12345678|1234567890,РС|РС,05.03.2004|-,15|-,06.03.2004|07.03.2004,"
                   "Л1|Л2,га.|кв.м.,1.5|2500,100.00|-,-|-,200.00|300.00,-|-\","))));
    // The pattern 'Л_' matches two-character numbers, so Л1 and Л2 come back and Л-5 from the
    // first parcel does not. Counting LE's fields from zero, field 9 is 100.00 and field 11 is
    // 200.00 for Л1: SizePay becomes 200 and Cost null. Л2 has "-" as its decision number, hence
    // no ID_Decision.
    EXPECT_EQ(rows(m,
                   "Select Reg_Number, ID_LeaserType, LeaserName, SizePay, Cost, ID_TypePay, ID_TypeArea, "
                   "ID_LessorPeople, LessorName, ID_Decision From Lease Where Reg_Number Like 'Л_' Order By "
                   "Reg_Number"),
              (QStringList{u("Л1|3|ТОВ Нива|200|null|2|1|null|null|") +
                               m.value("Select ID_Decision From Decision Where Dec_Num = '15'").toString(),
                           u("Л2|1|Іваненко|300|null|2|0|null|null|null")}));
    EXPECT_EQ(rows(m, "Select F.ID_Code From Lease L, Firm F Where F.ID_Firm = L.ID_LeaserFirm"),
              QStringList{u("12345678")});
    EXPECT_EQ(rows(m, "Select P.Taxcode From Lease L, People P Where P.ID_People = L.ID_LeaserPeople"),
              QStringList{u("1234567890")});
}

// The import right lets the file's documents in for a login without the
// rights of their registers, which still refuse that login's own edits.
VLM_BOTH_BACKENDS(In4Rights, DocumentsNeedNoRegisterRight, DbKind kind) {
    Modules m(kind);
    // The seeded logins are dropped before the grant so that the login is left with just the three
    // rights listed next. Further rights here would take the point out of the test.
    m.forgetSeededLogins();
    m.grant(m.login(), 1,
            {AccessRights::EditGeometry, AccessRights::ImportMenu, AccessRights::AllParcelStates});
    startRights(m);
    ScriptedPrompt prompt;
    Files files;
    In4::Importer importer(*DM1, *DM2, {});
    // Guards the premise: if the login held one of these rights, the import below would succeed
    // without proving anything.
    for (int r : {AccessRights::TechDocs, AccessRights::StateActs, AccessRights::Leases})
        ASSERT_FALSE(DM1->HasRight(r));
    importOk(importer, files.add(rightsText("4810136901", "0010001", u("ZM=\"Гнатюк\","),
                                            u("NM=\"Петренко\",\nPF=\"1.1\",\nFL=\"К-17\",\n"
                                              "TD=\"В,-,-,-\",\nGA=\"Б,ВГ123456,4812,7,03.02.2005\",\n"
                                              "LE=\"Іваненко,05.03.2004,Л-5,1.25,99.50\","))));
    EXPECT_EQ(count(m, "TechDoc"), 1);
    EXPECT_EQ(count(m, "GosAkt"), 1);
    EXPECT_EQ(count(m, "GosaktLnk"), 1);
    EXPECT_EQ(count(m, "Lease"), 1);
    EXPECT_EQ(count(m, "LeasePoly"), 1);

    // The dataset is closed and opened again so that it shows the act just imported; edit() needs
    // a row to stand on.
    Dataset& acts = *DM1->QbGosAkt;
    acts.close();
    acts.open();
    acts.edit();
    acts.fieldByName(QStringLiteral("G_Note")).setAsString(u("змінено"));
    // The refusal is expected from post(), not from edit(). If post() returns, ADD_FAILURE reports
    // it; if it throws, the message must be that of the right check and not of some other error.
    try {
        acts.post();
        ADD_FAILURE() << "posted without the right";
    } catch (const VlmError& e) {
        EXPECT_EQ(e.message(), u("Нет прав на изменение записей !"));
    }
    // A refused post leaves the row in edit state, so the change is dropped here.
    acts.cancel();
}

// The code has zeros where a council would stand and region 102 is a city. The file has neither a
// decision nor an act, yet the land department is created, named as a city office and stored under
// the full code.
VLM_BOTH_BACKENDS(In4Rights, DepartmentOfACity, DbKind kind) {
    Modules m(kind);
    startRights(m);
    ScriptedPrompt prompt;
    Files files;
    In4::Importer importer(*DM1, *DM2, {});
    importOk(importer, files.add(rightsText("4810200000", "0010001", QString(), u("NM=\"Петренко\","))));
    EXPECT_EQ(rows(m, "Select Name_Who, Name_Whom, ID_Kuatu From Firm"),
              QStringList{u("Київське міське управління земельних ресурсів|Київського міського управління "
                            "земельних ресурсів|4810200000")});
}

VLM_BOTH_BACKENDS(In4Rights, EncumberedParts, DbKind kind) {
    Modules m(kind);
    startRights(m);
    ScriptedPrompt prompt;
    Files files;
    In4::Importer importer(*DM1, *DM2, {});
    // Three parts follow the parcel, each a CL section with its own contour: a servitude, a lease
    // in the long form and an SL. The first two are stored; the third must leave a finding and
    // nothing else that is checked here.
    const QString parts =
        u("# Сервитуты 1 (1)\nCL,\nCI=1,\nLC=\"1\",\nLM=\"3,П,Д,01.03.2004,15,-,-\",\nAL=500.00,\nPL=90.00,\n"
          "ML=0.00,\n") +
        square(100, 10, 11) +
        u("# Сервитуты 1 "
          "(2)\nCL,\nCI=1,\nLC=\"1\",\nLE=\"Іваненко,1234567890,РС,-,-,06.03.2004,Л1,кв.м.,100,-,"
          "-,-,-\",\nAL=100.00,\nPL=40.00,\nML=0.00,\n") +
        square(120, 10, 21) + u("# Сервитуты 1 (3)\nCL,\nCI=1,\nLC=\"1\",\nSL=\"Іваненко,1\",\nAL=10.00,\n") +
        square(130, 5, 31);
    // The parcel gives its area in hectares through SZ, but the parts' AL values must come back as
    // written: 500.00 is stored as 500, not converted.
    const QString path = files.add(rightsText("4810136901", "0010001", u("SZ=\"га.\","),
                                              u("NM=\"Петренко\",\nPF=\"1.1\",\nAS=0.25,"), parts));
    const In4::FileResult r = importOk(importer, path);
    ASSERT_EQ(r.Findings.size(), 1) << r.Report().toStdString();
    EXPECT_EQ(r.Findings[0].Code, u("SL"));
    EXPECT_EQ(count(m, "Land"), 0);
    EXPECT_EQ(rows(m, "Select ID_TypeServ, Area, Perimetr, Reg_Number From Servitut"),
              QStringList{u("3|500|90|15")});
    EXPECT_EQ(count(m, "ServPoint"), 5);
    EXPECT_EQ(rows(m, "Select L.Reg_Number, P.Area, P.Perimetr From Lease L, LeasePoly P Where P.ID_Lease = "
                      "L.ID_Lease"),
              QStringList{u("Л1|100|40")});
    EXPECT_EQ(count(m, "LeasePoint"), 5);

    // Again with Yes: the parts are found and their rings replaced.
    DM1->AllowDuplicateIkn = true;
    prompt.answerAll(MbYes);
    importOk(importer, path);
    EXPECT_EQ(count(m, "Servitut"), 1);
    // Still five points: rings added beside the old ones instead of replacing them would give ten.
    EXPECT_EQ(count(m, "ServPoint"), 5);
    EXPECT_EQ(count(m, "LeasePoly"), 1);
    EXPECT_EQ(count(m, "LeasePoint"), 5);
}

namespace {
// A parcel with every right the file carries.
QString fullText() {
    // The lease names the decision РС, 05.03.2004, 15, which is also the first one in kPz. The two
    // holders have tax codes, so a later run can recognise them as persons.
    return rightsText(
        "4810136901", "0010001", u("GL=\"Коваль\",\nZM=\"Гнатюк\","),
        u("NM=\"Петренко| Іваненко\",\nPF=\"1.1\",\nVP=\"1/2| 1/2\",\nKF=\"1234567890|2345678901\",\n") +
            u(kPz) +
            u("\nFL=\"К-17\",\nTD=\"В,01.12.2004,ТОВ "
              "Геодезист,Мельник\",\nGA=\"Б,ВГ123456,4812,7,03.02.2005\",\n"
              "EV=\"З,01.02.2003,12,З,1/2,-,-\",\nLM=\"3,П,Р,01.03.2004,15,-,150.50\",\n"
              "LS=\"05,Д,10,02.03.2004,16,-\",\nMO=\"7,01.04.2004,М-1,5000.00\",\n"
              "LE=\"ТОВ Нива,12345678,РС,05.03.2004,15,06.03.2004,Л1,га.,1.5,100.00,-,-,-\","));
}
} // namespace

// Imports the same file with two importers, one after the other, and compares the row counts of
// twelve tables as well as the full contents of UserRec.
VLM_BOTH_BACKENDS(In4Rights, ARepeatedImportAddsNothing, DbKind kind) {
    Modules m(kind);
    startRights(m);
    ScriptedPrompt prompt;
    prompt.answerAll(MbYes);
    DM1->AllowDuplicateIkn = true;
    Files files;
    const QString path = files.add(fullText());
    const char* tables[] = {"UserRec",   "Privilege", "Servitut", "Limination", "Mortgage", "Lease",
                            "LeasePoly", "TechDoc",   "GosAkt",   "Decision",   "Firm",     "People"};
    QStringList first;
    {
        // The block ends the first importer, so the second cannot lean on what the first
        // remembered and has to find the documents in the database.
        In4::Importer importer(*DM1, *DM2, {});
        importOk(importer, path);
    }
    for (const char* t : tables)
        first << u(t) + u(" ") + QString::number(count(m, t));
    // Two holders under two decisions make four rows. This also makes sure that the later
    // comparison is not one of empty tables.
    EXPECT_EQ(count(m, "UserRec"), 4);
    EXPECT_EQ(count(m, "TechDoc"), 1);
    // A new run: the documents are found in the register.
    In4::Importer importer(*DM1, *DM2, {});
    // Whole rows with their keys are compared, since equal counts would not reveal rows that were
    // deleted and inserted again or changed.
    const QStringList users = rows(m, "Select * From UserRec Order By ID_User");
    importOk(importer, path);
    EXPECT_EQ(rows(m, "Select * From UserRec Order By ID_User"), users);
    QStringList second;
    for (const char* t : tables)
        second << u(t) + u(" ") + QString::number(count(m, t));
    EXPECT_EQ(second, first);
}

VLM_BOTH_BACKENDS(In4Rights, AFailedLinkRollsTheFileBack, DbKind kind) {
    Modules m(kind);
    startRights(m);
    ScriptedPrompt prompt;
    Files files;
    const char* tables[] = {"People",  "Firm",      "Working", "Decision",
                            "UserRec", "EventEdit", "GosAkt",  "TechDoc"};
    // The selects have no Order By, so the collected rows are sorted to make two snapshots
    // comparable. EventEdit is among the tables: the log entries of a failed import have to vanish
    // too.
    const auto snapshot = [&] {
        QStringList all;
        for (const char* t : tables)
            all << rows(m, (std::string("Select * From ") + t).c_str());
        all.sort();
        return all;
    };
    const QStringList before = snapshot();
    // The condition 1 = 1 refuses each insert into GosaktLnk. A link refers to an act by
    // ID_Gosakt, so the failure comes while the file is being stored and there is work to undo.
    refuseInsert(m, u("GosaktLnk"), u("1 = 1"));
    In4::Importer importer(*DM1, *DM2, {});
    // Import is called directly, because importOk would count the expected error as a failure.
    const In4::FileResult r = importer.Import(files.add(fullText()));
    EXPECT_NE(r.Error.indexOf(u("injected failure")), -1) << r.Error.toStdString();
    EXPECT_EQ(snapshot(), before);
}

namespace {
// The lines of a file, its point numbers renumbered by first appearance.
QStringList renumbered(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QHash<QString, int> numbers;
    QStringList lines;
    static const QRegularExpression np(QStringLiteral("NP=\"([^\"]*)\""));
    for (QString l : CodePage::fromCp1251(f.readAll()).split(u("\r\n"))) {
        const QRegularExpressionMatch m = np.match(l);
        if (m.hasMatch()) {
            // A number seen before keeps its value, a new one gets the map's size plus one: 31,
            // 32, 31 become 1, 2, 1. The size has to be read before the insert below, which
            // changes nothing for a known number.
            const int n = numbers.value(m.captured(1), int(numbers.size()) + 1);
            numbers.insert(m.captured(1), n);
            l.replace(m.capturedStart(1), m.capturedLength(1), QString::number(n));
        }
        // The address text is composed anew from its items (lossy by format):
        // of AU the country, postcode, street and numbers are compared.
        if (l.startsWith(u("AU=\""))) {
            // mid() cuts the four leading characters AU=" and the closing quote and comma, so the
            // line must end in those two. Of nine items the first two and the last four are kept;
            // the three between them, the settlement among them, are left out.
            const QStringList items = l.mid(4, l.size() - 6).split(QLatin1Char(','));
            l = (items.mid(0, 2) + items.mid(items.size() - 4)).join(QLatin1Char(','));
        }
        lines << l;
    }
    return lines;
}
} // namespace

// What the import stores the writer writes again, and reading that stores
// the same: export, import into an emptied register, export once more. (The
// file names one decision, the last holder's: a parcel held under two comes
// back with the holders of that one.)
VLM_BOTH_BACKENDS(In4Rights, RoundTripThroughTheWriter, DbKind kind) {
    Modules m(kind);
    startRights(m);
    // The import stores keys for PF and for uses even without these directory rows, as Holders
    // shows. They are added here, where the parcel is also written back to a file.
    m.run("Insert Into TypeOwner (ID_TypeOwner, Number, Name, ID_TypeUser) Values (1, '1.1', ?, ?)",
          {u("приватна"), false});
    m.run("Insert Into TypeUses (ID_TypeUses, Number, Name) Values (1, '1.8', ?)", {u("ОСГ")});
    // The file names a servitude type by the register's own key.
    m.run("Insert Into TypeServ (ID_TypeServ, Name) Values (3, ?)", {u("право проходу")});
    ScriptedPrompt prompt;
    Files files;
    // Number 17 sets this servitude apart from the parcel's own LM, which has the same type 3 and
    // the same date but number 15.
    const QString parts =
        u("# Сервитуты 1 (1)\nCL,\nCI=1,\nLC=\"1\",\nLM=\"3,П,Д,01.03.2004,17,-,-\",\nAL=500.00,\nPL=90.00,\n"
          "ML=0.00,\n") +
        square(100, 10, 11);
    {
        In4::Importer importer(*DM1, *DM2, {});
        importOk(
            importer,
            files.add(rightsText(
                "4810136901", "0010001", u("GL=\"Коваль\",\nZM=\"Гнатюк\","),
                u("NM=\"Петренко| Іваненко\",\nPF=\"1.1\",\nVP=\"1/2| 1/2\",\n"
                  "KF=\"1234567890|2345678901\",\nPP=\"804|804,ПВ|ПВ,АБ 123456|ВГ 654321\",\n"
                  "AU=\"804|804,56500|56500,-|-,-|-,с. Ясенове|с. Ясенове,вул. Садова|вул. "
                  "Садова,7|8,-|-,1|2\",\n") +
                    u("PZ=\"РС,05.03.2004,15,ААБ\",") +
                    u("\nTD=\"В,01.12.2004,ТОВ Геодезист,Мельник\",\n"
                      "EV=\"З,01.02.2003,12,З,1/2,-,-\",\nLM=\"3,П,Р,01.03.2004,15,-,150.50\",\n"
                      "LS=\"05,Д,10,02.03.2004,16,-\",\nMO=\"7,01.04.2004,М-1,5000.00\",\n"
                      "LE=\"ТОВ Нива,12345678,РС,05.03.2004,15,06.03.2004,Л1,кв.м.,2500,100.00,-,-,-\","),
                parts)));
    }
    // Today is fixed so that the two exports do not depend on the clock.
    In4::WriterOptions options;
    options.AutoLandUse = false;
    options.Boundaries = 1;
    options.Today = QDate(2025, 6, 1);
    // The object's key is asked for at each call, since the second import may give a new one. The
    // query has no condition and relies on a single object being in the register.
    const auto exportOne = [&](const QString& name) {
        const QString path = files.dir.filePath(name);
        In4::ParcelReader reader(m.conn());
        In4::WriteIn4File(reader, path, m.value("Select ID_Object From Object").toInt(), 0, options);
        return path;
    };
    const QString first = exportOne(u("first.in4"));
    // Dependent rows go before those they refer to: points before servitudes and leases, links
    // before documents, holders before the object, decisions before people and firms. The
    // directories stay, because the second import needs them.
    for (const char* t : {"Vector",     "Point",    "Polygon",    "ObjShp",    "ServPoint", "Servitut",
                          "Limination", "Mortgage", "LeasePoint", "LeasePoly", "Lease",     "Privilege",
                          "TechDocLnk", "TechDoc",  "GosaktLnk",  "GosAkt",    "UserRec",   "Object",
                          "Working",    "Decision", "People",     "Firm"})
        m.run(u("Delete From ") + u(t));
    // The rows were deleted by SQL past these datasets, so the ones that are open would still show
    // them. Closed ones need no refresh.
    for (Dataset* ds : {DM1->QbObject, DM1->TbUser, DM1->QbTechDoc, DM1->QbGosAkt, DM1->QbLease})
        if (ds->isActive())
            ds->refresh();
    {
        // A new importer, because one from the first import could still remember documents that
        // have just been deleted.
        In4::Importer importer(*DM1, *DM2, {});
        importOk(importer, first);
    }
    // Point numbers may differ between the two files, so both are renumbered by first appearance
    // before the comparison; the rest of a line, apart from the cut AU text, must be the same.
    const QStringList before = renumbered(first), after = renumbered(exportOne(u("second.in4")));
    EXPECT_EQ(after.join(u("\n")).toStdString(), before.join(u("\n")).toStdString());
    // The file carries the rights it was given.
    for (const char* code : {"NM=", "VP=", "KF=", "PP=", "PZ=", "TD=", "EV=", "LS=", "MO=", "LE=", "LM="})
        EXPECT_TRUE(before.join(u("\n")).contains(u(code))) << code;
}
