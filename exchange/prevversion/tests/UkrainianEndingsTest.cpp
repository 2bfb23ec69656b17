// Council and land-office names rebuilt by word endings, and the code tables
// of the previous-version import.
#include "exchange/prevversion/UkrainianEndings.h"
#include "exchange/prevversion/PrevVersionCodes.h"

#include <gtest/gtest.h>

using namespace UkrainianEndings;

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

// The rows pin that words are converted one by one and that a word whose ending the table lacks
// stays as it is. Table A turns genitive into nominative: "сільської" becomes "сільська", while
// "обласної" and "державної" stay. Tables B and C go the other way, to "-ого" and "-ої", and leave
// the nouns "район" and "область" alone.
TEST(UkrainianEndings, ReplaceEndingsByTable) {
    struct Case {
        const char* text;
        EndingTable table;
        const char* expected;
    } cases[] = {
        {"Ясенівської сільської", EndingTable::A, "Ясенівська сільська"},
        {"Бузької селищної", EndingTable::A, "Бузька селищна"},
        {"Вознесенської районної", EndingTable::A, "Вознесенська районна"},
        {"Миколаївської обласної", EndingTable::A, "Миколаївська обласної"},
        {"Ясенівської міської", EndingTable::A, "Ясенівська міська"},
        {"Маловисківської районної державної адміністрації", EndingTable::A,
         "Маловисківська районна державної адміністрація"},
        {"Кам'янка", EndingTable::A, "Кам'янка"},
        {"Дібровський район", EndingTable::B, "Дібровського район"},
        {"Бузькій Бузький", EndingTable::B, "Бузького Бузького"},
        {"Південноградська область", EndingTable::C, "Південноградської область"},
        {"Запорізька", EndingTable::C, "Запорізької"},
        {"", EndingTable::C, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceEndings(u(c.text), c.table), u(c.expected)) << c.text;
}

// The nominative joins the converted council text, the council word, the district and the oblast,
// the last two put into the genitive. The genitive name takes the council text unconverted, with
// neither district nor oblast, and adds " ради" unless flag2 is set: "Ясенівської сільської" gives
// "Ясенівської сільської ради".
TEST(UkrainianEndings, CouncilNames) {
    // The council comes in the genitive, the district and the oblast in the nominative. Rows below
    // with an empty or blank part show that it adds nothing, not even a trailing space.
    const CouncilText full{u("Ясенівської сільської"), u("Дібровський район"), u("Південноградська область")};
    struct Case {
        CouncilText council;
        CouncilVariant variant;
        bool flag2;
        // Empty stands for a Null code. The three Allocation rows with flag2 off share one council
        // and differ in this value alone: Null and 1 give "Ясенівська рада рада", 2 gives
        // "Ясенівська рада", and the genitive is the same for all three.
        std::optional<int> codeTake;
        const char* nominative;
        const char* genitive;
    } cases[] = {
        {full,
         CouncilVariant::StateAct,
         false,
         {},
         "Ясенівська сільська рада Дібровського району Південноградської області",
         "Ясенівської сільської ради"},
        // No ending of table A: the text as it is, still with the council word.
        {{u("Бузька"), u(""), u("  ")}, CouncilVariant::StateAct, false, {}, "Бузька рада", "Бузька ради"},
        // "Flag2": the converted text with the oblast only.
        {full,
         CouncilVariant::StateAct,
         true,
         {},
         "Ясенівська сільська Південноградської області",
         "Ясенівської сільської"},
        {{u("Маловисківської районної державної адміністрації"), u("Маловисківський"), u("")},
         CouncilVariant::StateAct,
         true,
         {},
         "Маловисківська районна державної адміністрація",
         "Маловисківської районної державної адміністрації"},
        // A district without "район" is appended whole before " району".
        {{u("Ясенівської сільської"), u("Дібровський"), u("")},
         CouncilVariant::StateAct,
         false,
         {},
         "Ясенівська сільська рада Дібровського району",
         "Ясенівської сільської ради"},
        // Variant 2: " рада" for "Code_Take" Null or 1, even after "рада".
        {{u("Ясенівська рада"), u("Дібровський район"), u("")},
         CouncilVariant::Allocation,
         false,
         {},
         "Ясенівська рада рада Дібровського району",
         "Ясенівська рада ради"},
        {{u("Ясенівська рада"), u("Дібровський район"), u("")},
         CouncilVariant::Allocation,
         false,
         1,
         "Ясенівська рада рада Дібровського району",
         "Ясенівська рада ради"},
        {{u("Ясенівська рада"), u("Дібровський район"), u("")},
         CouncilVariant::Allocation,
         false,
         2,
         "Ясенівська рада Дібровського району",
         "Ясенівська рада ради"},
        // ... and with 2 or more the district only when the text holds "рада".
        {full, CouncilVariant::Allocation, true, 3, "Ясенівська сільська Південноградської області",
         "Ясенівської сільської"},
    };
    for (const Case& c : cases) {
        const Names n = BuildCouncilName(c.council, c.variant, c.flag2, c.codeTake);
        EXPECT_EQ(n.Nominative, u(c.nominative)) << c.nominative;
        EXPECT_EQ(n.Genitive, u(c.genitive)) << c.nominative;
    }
}

// The office word picks the gender of the adjectives in the nominative: "відділу" becomes "відділ"
// with "Дібровський районний", while "управління" stays and takes "Дібровське районне". The
// capitalised word matches neither, so it is kept as given, with the masculine adjectives.
TEST(UkrainianEndings, LandOfficeNames) {
    struct Case {
        const char* withGrounds;
        const char* uprav;
        const char* office;
    } cases[] = {
        {" Дібровського районного ", "відділу", "Дібровський районний відділ земельних ресурсів"},
        {"Дібровського районного", "управління", "Дібровське районне управління земельних ресурсів"},
        // The office word is compared whole and case-sensitively.
        {"Дібровського районного", "Управління", "Дібровський районний Управління земельних ресурсів"},
    };
    for (const Case& c : cases) {
        const Names n = BuildLandOfficeName(u(c.withGrounds), u(c.uprav));
        EXPECT_EQ(n.Nominative, u(c.office));
        // The input is already genitive, so no ending is replaced here: the name is the trimmed
        // text, the office word as given and the fixed closing words. The first row gives
        // "Дібровського районного відділу земельних ресурсів" in spite of the blanks around its
        // text.
        EXPECT_EQ(n.Genitive,
                  QString(u(c.withGrounds).trimmed() + u(" ") + u(c.uprav) + u(" земельних ресурсів")));
    }
}
