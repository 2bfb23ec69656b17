// The rights of a parcel group read from hand-written SR blocks, without the
// database: the lists, the strict conversions that refuse a file, and the
// names of issuing authorities and land resources departments.
#include "exchange/in4/In4Rights.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Going through std::string lets the results be compared with plain char literals and makes
// GoogleTest print a failed comparison as readable text.
std::string t(const QString& s) {
    return s.toStdString();
}

// The rights of a file with one BL block (DS, SD and bl) and one SR block (sr).
In4::RightsValues rightsOf(const QString& bl, const QString& sr) {
    const QString text = u("BL,\nDS=\"4810136901\",\nSD=\"01\",\n") + bl + u("\nSR,\n") + sr +
                         u("\nN=1,NP=\"1\",X=1.0,Y=2.0,H=0.0\n");
    // The text is turned into Windows-1251 bytes first, so the tests go through the reader's own
    // decoding. The path f.in4 is only a label, which the refusal test later looks for in the
    // message.
    const In4::In4File f = In4::ReadIn4Bytes(CodePage::toCp1251(text), u("f.in4"));
    // The first SR group supplies both tables: its own values and those of the BL block it belongs
    // to.
    for (const In4::PointGroup& g : f.Groups)
        if (g.Kind == In4::BlockSR)
            return In4::RightsFromTables(g.BL, g.SR, f.Path);
    // Reached only when the reader produced no SR group. The failure is recorded and an empty
    // result returned, so a caller's ASSERT on sizes stops it before it indexes into nothing.
    ADD_FAILURE() << "no parcel group";
    return {};
}

// A nullptr leaves that level unset, which is how the authority cases express a missing oblast,
// raion or council.
In4::TerritoryIndex::Names names(const char* area, const char* region, const char* advice) {
    In4::TerritoryIndex::Names n;
    if (area)
        n.Area = u(area);
    if (region)
        n.Region = u(region);
    if (advice)
        n.Advice = u(advice);
    return n;
}
} // namespace

TEST(In4Rights, SmallConversions) {
    // The form is a running number over the groups, not three to a group: 1.3 is 3 and 2.1 is 4,
    // but 4.3 is 11 where three to a group would give 12. Only the first two numbers count, so
    // "2.1.5" reads as 2.1 and "2.3,x" as 2.3. A code outside the scheme, or a lone "1", gives 0.
    const struct {
        const char* pf;
        int form;
    } forms[] = {{"1.1", 1}, {"1.3", 3}, {"2.1", 4},   {"2.3,x", 6}, {"3.2", 8}, {"4.3", 11},
                 {"4.4", 0}, {"", 0},    {"2.1.5", 4}, {"5.1", 0},   {"1", 0}};
    for (const auto& c : forms)
        EXPECT_EQ(In4::OwnerForm(u(c.pf)), c.form) << c.pf;

    // A pair can mean something other than its members: 1.2 alone is 4 and 1.8 alone is 0, but
    // together they are 6, while 1.8 with 2.1 stays 5. An unknown or empty purpose yields no value
    // at all, which must stay distinct from the real answer 0.
    const struct {
        const char* cv;
        int uses; // -1: unchanged
    } purposes[] = {{"1.2", 4},     {"1.8", 0},  {"2.1", 5}, {"1.2,1.8", 6},
                    {"1.8,2.1", 5}, {"3.3", -1}, {"", -1}};
    for (const auto& c : purposes)
        EXPECT_EQ(In4::UsesOfPurpose(u(c.cv)).value_or(-1), c.uses) << c.cv;

    // A serial takes two letters and comes out in upper case. A single letter or a "№" is dropped
    // and only the digits are kept as the number, so "А123456" has a number but no serial.
    const struct {
        const char *text, *serial, *number; // nullptr: none
    } passports[] = {{"АБ123456", "АБ", "123456"},    {"АБ 123456", "АБ", "123456"},
                     {"аб123456", "АБ", "123456"},    {"№123456", nullptr, "123456"},
                     {"№ 123456", nullptr, "123456"}, {"А123456", nullptr, "123456"},
                     {"", nullptr, nullptr}};
    for (const auto& c : passports) {
        std::optional<QString> serial, number;
        In4::SplitPassportNumber(u(c.text), serial, number);
        // "-" stands for none on both sides, so an empty optional matches a nullptr in the table.
        EXPECT_EQ(serial ? t(*serial) : "-", c.serial ? c.serial : "-") << c.text;
        EXPECT_EQ(number ? t(*number) : "-", c.number ? c.number : "-") << c.text;
    }

    // The whole code is matched, not its first letter: "К" is 21 but "КВ" is 14. "К" and "Т" share
    // one legal form, and an unknown code gives no value.
    const struct {
        const char* pv;
        int legal;
    } pvs[] = {{"ВЛ", 12}, {"ПК", 13}, {"К", 21}, {"О", 22}, {"Т", 21}, {"КВ", 14}, {"X", -1}, {"", -1}};
    for (const auto& c : pvs)
        EXPECT_EQ(In4::LegalFormOfPv(u(c.pv)).value_or(-1), c.legal) << c.pv;
}

// Each case checks two forms of one name. G is the short genitive used for "decision of", and N is
// the nominative followed by the raion and oblast in the genitive. The letters after the slash
// choose the council: "/с." a village one, "/смт" a settlement one, "/м." a city one. A name
// without the adjective ending, such as "Вербівка/м.", stays as it is in both forms.
TEST(In4Rights, AuthorityNames) {
    const auto oblast = "Південноградська область";
    const auto district = "Дібровський район";
    // One decision type with two codes, "НУ" and "Н". Both must find the same name, while "ХХ"
    // matches neither and gives two empty names.
    const QList<In4::DecisionType> types = {{3, u("Наказ управління"), u("НУ"), u("Н")}};
    const struct {
        const char* kind;
        In4::TerritoryIndex::Names names;
        const char *zone, *sd; // the zone rule's oblast code and SD
        const char *g, *n;
    } cases[] = {
        {"РС", names(oblast, district, "Ясенівська/с."), "", "01", "Ясенівської сільської ради",
         "Ясенівська сільська рада Дібровського району Південноградської області"},
        {"РА", names(oblast, district, "Ясенівська/с."), "", "01",
         "Дібровської районної державної адміністрації",
         "Дібровська районна державна адміністрація Південноградської області"},
        {"РС", names(oblast, district, "Вербівська/смт"), "", "01", "Вербівської селищної ради",
         "Вербівська селищна рада Дібровського району Південноградської області"},
        {"РС", names(oblast, district, "Вербівка/м."), "", "01", "Вербівка",
         "Вербівка Дібровського району Південноградської області"},
        {"РС", names(oblast, district, "Нововербська/м."), "", "01", "Нововербської міської ради",
         "Нововербська міська рада Дібровського району Південноградської області"},
        // No council row: the raion's name, of a town when it says "/смт".
        {"РС", names(oblast, "Заводська/смт", nullptr), "", "01", "Заводської селищної ради",
         "Заводська селищна рада Заводська району Південноградської області"},
        {"РА", names(oblast, "Приморськ", nullptr), "", "01", "Приморськ",
         "Приморськ Південноградської області"},
        // The zone rule: 55 a council's, 12 an administration's decision whatever the kind.
        {"РА", names(oblast, district, "Ясенівська/с."), "48", "55",
         "Дібровської районної державної адміністрації",
         "Дібровська районна державна адміністрація Південноградської області"},
        {"РС", names(oblast, district, "Ясенівська/с."), "48", "12",
         "Дібровської районної державної адміністрації",
         "Дібровська районна державна адміністрація Південноградської області"},
        {"Н", names(oblast, district, "Ясенівська/с."), "48", "12",
         "Дібровської районної державної адміністрації",
         "Дібровська районна державна адміністрація Південноградської області"},
        {"РС", names(oblast, district, "Ясенівська/с."), "32", "12", "Ясенівської сільської ради",
         "Ясенівська сільська рада Дібровського району Південноградської області"},
        // Other kinds: the decision type's name, no territory.
        {"Н", names(oblast, district, nullptr), "", "01", "Наказ управління", "Наказ управління"},
        {"НУ", names(oblast, district, nullptr), "", "01", "Наказ управління", "Наказ управління"},
        {"ХХ", names(oblast, district, nullptr), "", "01", "", ""},
        // Missing levels leave their part empty.
        {"РС", names(nullptr, nullptr, "Ясенівська/с."), "", "01", "Ясенівської сільської ради",
         "Ясенівська сільська рада"},
        {"РА", names(nullptr, nullptr, nullptr), "", "01", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.sd + " " + c.g);
        // The zone rule compares its oblast code with the start of the DS value. Here DS begins
        // with 48, so zone "48" with SD "12" turns a "РС" decision into the administration's,
        // while zone "32" with the same SD leaves it the council's.
        const In4::AuthorityNames a =
            In4::BuildAuthorityNames(u(c.kind), u("4810136901"), u(c.sd), c.names, types, u(c.zone));
        EXPECT_EQ(t(a.G), c.g);
        EXPECT_EQ(t(a.N), c.n);
    }
}

// Neither the capital in "Район" nor the "/р-н" tail changes the result. The adjective is declined
// together with the noun, and Київ gets a city office in place of a raion department.
TEST(In4Rights, DepartmentNames) {
    const struct {
        const char *region, *name, *whom;
    } cases[] = {
        {"Дібровський район", "Дібровський районний відділ земельних ресурсів",
         "Дібровського районного відділу земельних ресурсів"},
        {"Дібровський Район/р-н", "Дібровський районний відділ земельних ресурсів",
         "Дібровського районного відділу земельних ресурсів"},
        {"Київ", "Київське міське управління земельних ресурсів",
         "Київського міського управління земельних ресурсів"},
    };
    for (const auto& c : cases) {
        const In4::DepartmentNames d = In4::DepartmentOf(u(c.region));
        EXPECT_EQ(t(d.Name), c.name);
        EXPECT_EQ(t(d.NameWhom), c.whom);
    }
}

TEST(In4Rights, HoldersAndDecisions) {
    // Commas separate the fields of a list and bars separate the holders inside each field, so the
    // first value of every field belongs to Holders[0] and the second to Holders[1].
    const In4::RightsValues r = rightsOf(
        u("GL=\"Коваль\",\nZM=\"Гнатюк\","),
        u("NM=\"ТОВ \\\"Агро, плюс\\\"| Петренко\",\nPF=\"2.1\",\nVP=\"1/2| 1/2\",\nKU=\"12345678|\",\n"
          "KF=\"|1234567890\",\n"
          "AU=\"804|804,56500|-,обл.|обл.,р-н|р-н,с. Ясенове|с. Ясенове,вул. Шевченка|вул. "
          "Садова,5|7,-|-,2|-\",\n"
          "KZ=\"01\",\nPP=\"-|804,-|ПВ,-|АБ 123456\",\nCV=\"1.2,1.8\",\n"
          "PZ=\"РС|РА,05.03.2004|06.04.2005,15|16,ААБ|-\","));
    // PF "2.1" goes through the same scale as OwnerForm, where it is 4.
    EXPECT_EQ(r.Form, 4);
    EXPECT_EQ(t(r.GL), "Коваль");
    EXPECT_EQ(t(r.ZM), "Гнатюк");
    // The ASSERT stops the test before the indexing below can run past the end of the list.
    ASSERT_EQ(r.NameCount, 2);
    // NM is split at bars only, so the comma inside the name survives, and the escaped quotes come
    // back as plain ones. The blank after the bar is trimmed from the second name.
    EXPECT_EQ(t(r.Holders[0].Name), "ТОВ \"Агро, плюс\"");
    EXPECT_EQ(t(r.Holders[1].Name), "Петренко");
    // An empty place beside a bar keeps its position: KU fills only the first holder and KF only
    // the second, so a company code and a tax code do not slide onto the wrong person.
    EXPECT_EQ(t(r.Holders[0].Code), "12345678");
    EXPECT_EQ(t(r.Holders[1].TaxCode), "1234567890");
    EXPECT_EQ(t(r.Holders[1].Share), "1/2");
    ASSERT_TRUE(r.Holders[0].Address.has_value());
    EXPECT_EQ(r.Holders[0].Address->Country.value_or(-1), 804);
    EXPECT_EQ(t(r.Holders[0].Address->Postcode), "56500");
    EXPECT_EQ(t(r.Holders[0].Address->Street), "вул. Шевченка");
    EXPECT_EQ(t(r.Holders[0].Address->House), "5");
    EXPECT_EQ(t(r.Holders[0].Address->Flat), "2");
    // The joined address leaves out the country and the postcode and skips the "-" field between
    // house and flat, so 5 and 2 become neighbours.
    EXPECT_EQ(t(r.Holders[0].Address->Address), "обл., р-н, с. Ясенове, вул. Шевченка, 5, 2");
    EXPECT_TRUE(r.Holders[0].Categorised);
    // All three PP fields hold "-" for the first holder, which makes no passport rather than one
    // with empty fields.
    EXPECT_FALSE(r.Holders[0].Passport.has_value());
    ASSERT_TRUE(r.Holders[1].Passport.has_value());
    EXPECT_EQ(r.Holders[1].Passport->Citizenship, 804);
    EXPECT_EQ(t(r.Holders[1].Passport->Serial.value_or(u("-"))), "АБ");
    // The pair "1.2,1.8" is read as a whole and gives 6, not the 4 of its first code.
    EXPECT_EQ(r.Uses.value_or(-1), 6);
    ASSERT_EQ(r.Decisions.size(), 2);
    EXPECT_EQ(t(r.Decisions[0].Kind), "РС");
    // Dates are written day first: 05.03.2004 is 5 March.
    EXPECT_EQ(r.Decisions[0].Date, QDate(2004, 3, 5));
    EXPECT_EQ(t(r.Decisions[0].BlankNum), "ААБ");
    EXPECT_EQ(t(r.Decisions[1].Number), "16");
    EXPECT_TRUE(r.Decisions[1].BlankNum.isEmpty());

    // Records that fail the field tests are skipped; an empty PZ gives none.
    EXPECT_TRUE(rightsOf(QString(), u("PZ=\"РС,5.3.2004,15\",")).Decisions.isEmpty());
    // A decision whose number is "-" is dropped although its date is good. Dropping is for records
    // of the wrong shape; a date of the right shape that does not exist, such as 31.02.2004,
    // refuses the whole file.
    EXPECT_TRUE(rightsOf(QString(), u("PZ=\"РС,05.03.2004,-\",")).Decisions.isEmpty());
    EXPECT_TRUE(rightsOf(QString(), u("NM=\"-\",")).Holders.isEmpty());
}

TEST(In4Rights, DocumentsAndEncumbrances) {
    // One SR block carries every kind of document and encumbrance, so the readers are also shown
    // to leave each other's codes alone. A "-" in a field means not given and must arrive as an
    // unset or empty value.
    const In4::RightsValues r = rightsOf(
        QString(),
        u("FL=\"К-17\",\nCM=\"Примітка\",\nTD=\"В,-,-,-\",\nGA=\"Б,аб "
          "№012345,4812,7,03.02.2005\",\nPV=\"КВ,-\",\n"
          "EV=\"З|Р,01.02.2003|02.02.2003,12|13,З|М,1/2|-,01.02.2003|-,01.02.2013|-\",\n"
          "LM=\"3|4,П|П,Р|Д,01.03.2004|-,15|-,1234567890|-,150.50|-\",\nLS=\"05,Д,10,02.03.2004,16,-\",\n"
          "LE=\"Іваненко|ТОВ "
          "Нива,1234567890|12345678,РС|РА,05.03.2004|-,15|-,06.03.2004|07.03.2004,Л1|Л2,га.|кв.м.,"
          "1.5|2500,100.00|-,-|-,200.00|300.00,-|-\",\n"
          "MO=\"7,01.04.2004,М-1,5000.00\","));
    EXPECT_EQ(t(r.TechDoc.RegNumber), "К-17");
    EXPECT_EQ(t(r.TechDoc.Note), "Примітка");
    EXPECT_EQ(t(r.TechDoc.Kind), "В");
    EXPECT_FALSE(r.TechDoc.DocDate.has_value());
    EXPECT_TRUE(r.TechDoc.Developer.isEmpty());
    ASSERT_TRUE(r.Act.has_value());
    // The blank number is normalised before it is stored: "аб №012345" loses the blank and the
    // sign and is put in upper case. The leading zero stays, since this is text and not a number.
    EXPECT_EQ(t(r.Act->BlankNum), "АБ012345");
    EXPECT_EQ(t(r.Act->RegNumber), "4812");
    EXPECT_EQ(t(r.Act->RegSubNum), "7");
    EXPECT_EQ(r.Act->DateTake.value_or(QDate()), QDate(2005, 2, 3));
    // The act takes its legal form from PV, where "КВ" is 14, and not from a field of GA.
    EXPECT_EQ(r.Act->LegalByPv.value_or(-1), 14);
    ASSERT_EQ(r.Privileges.size(), 2);
    EXPECT_EQ(r.Privileges[0].TypeDec, 1);
    // Letters are turned into numbers field by field: in the fourth field of EV "З" is 1 and "М"
    // is 2.
    EXPECT_EQ(r.Privileges[0].TypePriv.value_or(-1), 1);
    EXPECT_EQ(r.Privileges[1].TypePriv.value_or(-1), 2);
    EXPECT_EQ(r.Privileges[0].DateLast.value_or(QDate()), QDate(2013, 2, 1));
    EXPECT_FALSE(r.Privileges[1].DateLast.has_value());
    ASSERT_EQ(r.Servitudes.size(), 2);
    EXPECT_EQ(r.Servitudes[0].Type, 3);
    EXPECT_EQ(r.Servitudes[0].TypeDec.value_or(-1), 1);
    EXPECT_EQ(r.Servitudes[0].Cost.value_or(-1), 150.5);
    EXPECT_EQ(t(r.Servitudes[0].Holder), "1234567890");
    // The same letter has a different number under another code: "Д" is 0 in the third field of LM
    // but 1 in the second field of LS, checked below. One shared letter table would break one of
    // the two.
    EXPECT_EQ(r.Servitudes[1].TypeDec.value_or(-1), 0);
    EXPECT_FALSE(r.Servitudes[1].RegDate.has_value());
    ASSERT_EQ(r.Restrictions.size(), 1);
    EXPECT_EQ(t(r.Restrictions[0].TypeNumber), "05");
    EXPECT_EQ(r.Restrictions[0].TypeDec, 1);
    ASSERT_EQ(r.Leases.size(), 2);
    // The thirteen-field record is the long form, which has room for the leaser's code, the
    // decision and the unit of area.
    EXPECT_TRUE(r.Leases[0].Long);
    EXPECT_EQ(t(r.Leases[0].LeaserCode), "1234567890");
    ASSERT_TRUE(r.Leases[0].Decision.has_value());
    EXPECT_EQ(r.Leases[0].Decision->Date, QDate(2004, 3, 5));
    EXPECT_EQ(r.Leases[0].TypeArea.value_or(-1), 1);
    // The area stays in the unit of the record: 1.5 with "га." is kept as 1.5 with unit 1, and the
    // second lease keeps square metres as unit 0.
    EXPECT_EQ(r.Leases[0].Area.value_or(-1), 1.5);
    // Fields 9 and 11 filled: the rent of 11, payment kind 2; no valuation.
    EXPECT_EQ(r.Leases[0].Rent.value_or(-1), 200.0);
    EXPECT_FALSE(r.Leases[0].Cost.has_value());
    EXPECT_EQ(r.Leases[0].TypePay.value_or(-1), 2);
    // The second lease names the kind "РА" but has "-" for date and number, and a kind alone makes
    // no decision.
    EXPECT_FALSE(r.Leases[1].Decision.has_value());
    EXPECT_EQ(r.Leases[1].TypeArea.value_or(-1), 0);
    ASSERT_EQ(r.Mortgages.size(), 1);
    EXPECT_EQ(r.Mortgages[0].Bank, 7);
    EXPECT_EQ(r.Mortgages[0].Cost.value_or(-1), 5000.0);

    // A short lease; a servitude of three fields; a blank number of six characters makes no act.
    const In4::RightsValues s =
        rightsOf(QString(), u("LE=\"Іваненко,05.03.2004,Л-5,1.25,99.50\",\nLM=\"3,П,Р\",\nGA=\"Б,АБ1234\","));
    ASSERT_EQ(s.Leases.size(), 1);
    // Five fields make the short form: name, registration date, number, area and a last amount
    // that goes to Cost.
    EXPECT_FALSE(s.Leases[0].Long);
    EXPECT_EQ(t(s.Leases[0].RegNumber), "Л-5");
    EXPECT_EQ(s.Leases[0].RegDate.value_or(QDate()), QDate(2004, 3, 5));
    EXPECT_EQ(s.Leases[0].Cost.value_or(-1), 99.5);
    ASSERT_EQ(s.Servitudes.size(), 1);
    // Three fields are enough for a servitude. The "Р" still gives 1, and the fields that were not
    // written stay unset.
    EXPECT_EQ(s.Servitudes[0].TypeDec.value_or(-1), 1);
    EXPECT_FALSE(s.Servitudes[0].Cost.has_value());
    EXPECT_FALSE(s.Act.has_value());
    // With its blank the number has six characters and without it five, so it is too short for an
    // act either way.
    EXPECT_FALSE(rightsOf(QString(), u("GA=\"Б,АБ 123\",")).Act.has_value());
}

// A value that cannot be converted stops the import with a message that leads to the spot: the
// file, the line and the code. Each case spoils one value, among them a day or month that does not
// exist, a date in another order, words or a unit in place of an amount, and a country written as
// text.
TEST(In4Rights, BadValuesRefuseTheFileNamingLineAndCode) {
    const struct {
        const char *sr, *code, *line;
    } cases[] = {
        {"PZ=\"РС,31.02.2004,15\",", "PZ", "строка 6"},
        {"NM=\"А\",\nAU=\"Україна,56500,-,-,-,-,-,-,-\",", "AU", "строка 7"},
        {"PP=\"УКР,ПВ,АБ123456\",", "PP", "строка 6"},
        {"EV=\"З,01.13.2003,12\",", "EV", "строка 6"},
        {"TD=\"В,32.12.2004,-,-\",", "TD", "строка 6"},
        {"GA=\"Б,АБ123456,1,2,2005-02-03\",", "GA", "строка 6"},
        {"LM=\"3,П,Р,01.03.2004,15,-,сто\",", "LM", "строка 6"},
        {"LS=\"05,Д,10,2004.03.02,16,-\",", "LS", "строка 6"},
        {"LE=\"Іваненко,05.03.2004,Л-5,1.25,12 грн\",", "LE", "строка 6"},
        {"LE=\"Іваненко,1,РС,99.99.2004,15,06.03.2004,Л1,га.,1,-,-,-,-\",", "LE", "строка 6"},
        {"MO=\"7,01.04.2004,М-1,п'ять\",", "MO", "строка 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sr);
        try {
            // The result is not needed, only the exception; coming back from this call is itself
            // the failure.
            rightsOf(QString(), u(c.sr));
            ADD_FAILURE() << "not refused";
        } catch (const VlmError& e) {
            const std::string m = t(e.message());
            // The three parts are sought separately, so the wording around them may change without
            // breaking the test.
            EXPECT_NE(m.find("f.in4"), std::string::npos) << m;
            EXPECT_NE(m.find(c.line), std::string::npos) << m;
            EXPECT_NE(m.find(std::string("код ") + c.code), std::string::npos) << m;
        }
    }
}

TEST(In4Rights, EncumberedParts) {
    // Builds the table by hand from "CODE=value" pieces separated by semicolons, without quotes or
    // the file reader. Pieces are numbered from 1 as if each were a line, and a value must not
    // contain a semicolon itself.
    const auto part = [](const char* cl) {
        In4::ValueTable table;
        int line = 1;
        for (const QString& piece : u(cl).split(QLatin1Char(';'))) {
            const qsizetype eq = piece.indexOf(QLatin1Char('='));
            table.insert(piece.left(eq), {piece.mid(eq + 1), line++});
        }
        return In4::PartFromTable(table, u("p.in4"));
    };
    // The code present in the table decides the kind of part. AL and PL give its area and
    // perimeter and accept a decimal comma: "500,00" is 500 and "90,5" is 90.5.
    const In4::PartValues lm = part("LM=3,П,Р,01.03.2004,15,,;AL=500,00;PL=90,5");
    EXPECT_EQ(lm.Which, In4::PartValues::ServitudePart);
    ASSERT_TRUE(lm.Servitut.has_value());
    EXPECT_EQ(lm.Servitut->Type, 3);
    EXPECT_EQ(lm.Area.value_or(-1), 500.0);
    EXPECT_EQ(lm.Perimetr.value_or(-1), 90.5);
    EXPECT_EQ(part("LS=05,Д,,,,;AL=10").Which, In4::PartValues::RestrictionPart);
    const In4::PartValues le = part("LE=Іваненко,1234567890,РС,,,06.03.2004,Л1,кв.м.,500,,100,,");
    EXPECT_EQ(le.Which, In4::PartValues::LeasePart);
    ASSERT_TRUE(le.Lease.has_value());
    // Counting fields from 0, the amount stands in field 10 here and gives payment kind 1, whereas
    // the long lease tested above, with field 11 filled, gives 2.
    EXPECT_EQ(le.Lease->TypePay.value_or(-1), 1);
    // The 500 inside LE is the lease's own area. The area of the part comes from AL, and without
    // AL it stays unset.
    EXPECT_FALSE(le.Area.has_value());
    EXPECT_EQ(part("SL=Іваненко,1;AL=10").Which, In4::PartValues::SubleasePart);
    EXPECT_THROW(part("LM=3,П;AL=5 м"), VlmError);
}
