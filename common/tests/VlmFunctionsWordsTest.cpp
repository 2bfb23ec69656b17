/*
 * Pins the exact Ukrainian wording that the VlmFunctions helpers give for dates, money amounts and
 * personal names. Most tests walk a local table of inputs and expected texts, and SCOPED_TRACE
 * names the row that failed. Texts are compared whole, so letter case, backtick apostrophes and
 * the trailing blank of the amount words are part of the contract. The composed results
 * (AmountInWords, NamesToDative) are checked beside the word and ending helpers (HundredsWord,
 * SurnameToDative), so a changed table entry tends to fail at both levels. The tests share no
 * state and can run in any order.
 */
#include "common/VlmFunctions.h"
#include "platform/VlmError.h"

#include <gtest/gtest.h>
#include <limits>

using namespace VlmFunctions;

// Readable failures for Cyrillic texts.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {
// The tables keep plain UTF-8 literals, and the decoding happens here at the moment of comparison.
// Decoding explicitly as UTF-8 keeps the result independent of the locale.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}
} // namespace

// --- Dates -------------------------------------------------------------------

TEST(UkrWordsDate, NullDateGivesEmptyText) {
    // An invalid date and 30 December 1899, day zero of OLE Automation dates, both count as "no
    // date". The exception is one day wide: 31 December 1899 is already written out. In Qt a null
    // QString equals an empty one, so these lines check for emptiness, not for nullness.
    EXPECT_EQ(DateToUkrWords(QDate()), QString());
    EXPECT_EQ(DateToUkrWords(QDate(1899, 12, 30)), QString());
    EXPECT_EQ(DateToUkrWords(QDate(1899, 12, 31)), q("31 грудня 1899 року"));
}

TEST(UkrWordsDate, EveryMonthInGenitive) {
    // Indexed by month minus one, so March (m = 3) takes months[2] and the expected text is "1
    // березня 2010 року". The day has no leading zero.
    const char* months[12] = {"січня", "лютого", "березня", "квітня", "травня",    "червня",
                              "липня", "серпня", "вересня", "жовтня", "листопада", "грудня"};
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(DateToUkrWords(QDate(2010, m, 1)), q("1 %1 2010 року").arg(q(months[m - 1])));
    }
    EXPECT_EQ(DateToUkrWords(QDate(2004, 3, 5)), q("5 березня 2004 року"));
    EXPECT_EQ(DateToUkrWords(QDate(1999, 12, 31)), q("31 грудня 1999 року"));
}

TEST(UkrWordsDate, JanuaryIsWholeCyrillic) {
    const QString text = DateToUkrWords(QDate(2010, 1, 1));
    // The Cyrillic "с" and "і" look the same as Latin letters, so a mixed spelling would pass by
    // eye but break searching and comparison. Digits and blanks are also below 0x80, hence the
    // isLetter() condition.
    for (QChar c : text)
        EXPECT_FALSE(c.isLetter() && c.unicode() < 0x80) << "Latin letter in " << text.toStdString();
    // In "1 січня 2010 року" index 0 is the digit and index 1 the blank, so index 2 is the first
    // letter of the month.
    EXPECT_EQ(text.at(2).unicode(), 0x0441); // Cyrillic small es
}

TEST(UkrWordsDate, FixDateYearRepairsShortYears) {
    // Years 1 to 49 go to 20xx and 50 to 99 to 19xx. From 100 to 1799 just the last two digits
    // count and pass through the same split: 1205 gives 05 and then 2005, 1799 gives 99 and then
    // 1999. Years 1800 to 2100 stay as they are; later years, negative years and a null date give
    // a null date. The two 29 February rows land on leap years, so the day survives.
    struct Case {
        QDate in;
        QDate out;
    } cases[] = {
        {QDate(7, 5, 12), QDate(2007, 5, 12)},
        {QDate(50, 5, 12), QDate(1950, 5, 12)},
        {QDate(49, 5, 12), QDate(2049, 5, 12)},
        {QDate(67, 1, 31), QDate(1967, 1, 31)},
        {QDate(5, 6, 1), QDate(2005, 6, 1)},
        {QDate(1, 6, 1), QDate(2001, 6, 1)},
        {QDate(100, 6, 1), QDate(2000, 6, 1)},
        {QDate(1205, 6, 1), QDate(2005, 6, 1)},
        {QDate(1799, 6, 1), QDate(1999, 6, 1)},
        {QDate(4, 2, 29), QDate(2004, 2, 29)},
        {QDate(52, 2, 29), QDate(1952, 2, 29)},
        {QDate(1800, 6, 1), QDate(1800, 6, 1)},
        {QDate(2004, 3, 5), QDate(2004, 3, 5)},
        {QDate(2100, 12, 31), QDate(2100, 12, 31)},
        {QDate(2101, 1, 1), QDate()},
        {QDate(2150, 6, 1), QDate()},
        {QDate(-5, 6, 1), QDate()},
        {QDate(), QDate()},
    };
    for (const Case& c : cases) {
        // The ISO form is empty for a null date and for a year below zero, so those rows leave an
        // empty trace.
        SCOPED_TRACE(c.in.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(FixDateYear(c.in), c.out);
    }
}

// --- Amounts -------------------------------------------------------------------

TEST(UkrWordsAmount, WholeHryvniasAroundEveryDeclensionBoundary) {
    // The noun follows the last two digits: 1 takes "гривня", 2 to 4 "гривні", the rest "гривень".
    // The teens are an exception, so 21 behaves like 1 but 111 behaves like 11. Thousands are
    // feminine ("одна", "дві"), millions and billions masculine ("один", "два"). A group of zeros
    // is skipped: 1001000 reads as one million, one thousand and then "гривень". Billions are the
    // highest group, so 10^12 is read as a thousand of them.
    struct Case {
        long double amount;
        const char* words;
    } cases[] = {
        {0, "Нуль гривень "},
        {1, "Одна гривня "},
        {2, "Дві гривні "},
        {4, "Чотири гривні "},
        {5, "П`ять гривень "},
        {10, "Десять гривень "},
        {11, "Одинадцять гривень "},
        {12, "Дванадцять гривень "},
        {14, "Чотирнадцять гривень "},
        {19, "Дев`ятнадцять гривень "},
        {20, "Двадцять гривень "},
        {21, "Двадцять одна гривня "},
        {22, "Двадцять дві гривні "},
        {25, "Двадцять п`ять гривень "},
        {90, "Дев`яносто гривень "},
        {100, "Сто гривень "},
        {101, "Сто одна гривня "},
        {111, "Сто одинадцять гривень "},
        {300, "Триста гривень "},
        {1000, "Одна тисяча гривень "},
        {1001, "Одна тисяча одна гривня "},
        {2000, "Дві тисячі гривень "},
        {4000, "Чотири тисячі гривень "},
        {5000, "П`ять тисяч гривень "},
        {11000, "Одинадцять тисяч гривень "},
        {12000, "Дванадцять тисяч гривень "},
        {21000, "Двадцять одна тисяча гривень "},
        {22000, "Двадцять дві тисячі гривень "},
        {100000, "Сто тисяч гривень "},
        {1000000, "Один мільйон гривень "},
        {1001000, "Один мільйон одна тисяча гривень "},
        {2000000, "Два мільйони гривень "},
        {4000000, "Чотири мільйони гривень "},
        {5000000, "П`ять мільйонів гривень "},
        {11000000, "Одинадцять мільйонів гривень "},
        {21000000, "Двадцять один мільйон гривень "},
        {22000000, "Двадцять два мільйони гривень "},
        {100000000, "Сто мільйонів гривень "},
        {1000000000, "Один мільярд гривень "},
        {2000000000, "Два мільярди гривень "},
        {5000000000.0L, "П`ять мільярдів гривень "},
        {1234567890, "Один мільярд двісті тридцять чотири мільйони п`ятсот шістдесят сім тисяч "
                     "вісімсот дев`яносто гривень "},
        {1000000000000.0L, "Одна тисяча мільярдів гривень "},
        {1.99L, "Одна гривня "}, // without kopecks the hryvnias are truncated
    };
    for (const Case& c : cases) {
        // The cast affects the trace text alone; the call below still gets the full long double.
        SCOPED_TRACE(double(c.amount));
        EXPECT_EQ(AmountInWords(false, c.amount), q(c.words));
    }
}

TEST(UkrWordsAmount, HundredsWordsOfTheTable) {
    // The helpers take a single digit and return a lower-case word with its trailing blank, ready
    // to be joined to the next one.
    EXPECT_EQ(HundredsWord(5), q("п`ятсот "));
    EXPECT_EQ(HundredsWord(6), q("шістсот "));
    EXPECT_EQ(HundredsWord(9), q("дев`ятсот "));
    // The capital belongs to the finished sentence, not to the table: the same "п`ятсот " opens
    // this text as "П`ятсот".
    EXPECT_EQ(AmountInWords(false, 569), q("П`ятсот шістдесят дев`ять гривень "));
    EXPECT_EQ(AmountInWords(false, 694), q("Шістсот дев`яносто чотири гривні "));
    EXPECT_EQ(AmountInWords(false, 999), q("Дев`ятсот дев`яносто дев`ять гривень "));
    // A digit without a word gives an empty text, so joining the parts leaves no double blanks.
    // TensWord(1) is empty because the numbers from 10 to 19 are single words, not a ten plus a
    // unit. UnitsWord has nothing for 20, which belongs to the tens.
    EXPECT_EQ(HundredsWord(0), QString());
    EXPECT_EQ(TensWord(1), QString());
    EXPECT_EQ(UnitsWord(0, 0), QString());
    EXPECT_EQ(UnitsWord(20, 0), QString());
}

TEST(UkrWordsAmount, WithKopecks) {
    // Kopecks stay in digits, padded to two places, and zero hryvnias are still spelled out. The
    // amounts without the L suffix are doubles widened to long double, so they carry the double's
    // error. The double nearest to 0.29 lies slightly below it, and cutting off a hundred times
    // that value would give 28 kopecks; the expected 29 needs rounding.
    struct Case {
        long double amount;
        const char* words;
    } cases[] = {
        {0, "Нуль гривень 00 копійок "},
        {1234.56L, "Одна тисяча двісті тридцять чотири гривні 56 копійок "},
        {1234.56, "Одна тисяча двісті тридцять чотири гривні 56 копійок "}, // from a double
        {0.21, "Нуль гривень 21 копійка "},
        {0.01, "Нуль гривень 01 копійка "},
        {0.02, "Нуль гривень 02 копійки "},
        {0.04, "Нуль гривень 04 копійки "},
        {0.05, "Нуль гривень 05 копійок "},
        {0.11, "Нуль гривень 11 копійок "},
        {0.12, "Нуль гривень 12 копійок "},
        {0.14, "Нуль гривень 14 копійок "},
        {0.22, "Нуль гривень 22 копійки "},
        {0.25, "Нуль гривень 25 копійок "},
        {0.29, "Нуль гривень 29 копійок "},
        {0.30, "Нуль гривень 30 копійок "},
        {2000.5, "Дві тисячі гривень 50 копійок "},
        {999999999.99, "Дев`ятсот дев`яносто дев`ять мільйонів дев`ятсот дев`яносто дев`ять тисяч "
                       "дев`ятсот дев`яносто дев`ять гривень 99 копійок "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(double(c.amount));
        EXPECT_EQ(AmountInWords(true, c.amount), q(c.words));
    }
}

TEST(UkrWordsAmount, KopecksRoundHalfToEvenAndCarry) {
    // Binary-exact halves show the tie rule; 0.999 rounds to a whole hryvnia.
    EXPECT_EQ(AmountInWords(true, 0.125L), q("Нуль гривень 12 копійок "));
    // A tie goes to the even neighbour: 0.125 is 12.5 kopecks and drops to 12, while 0.375 is 37.5
    // and rises to 38. Rounding halves up would fail the first check, rounding them down this one.
    EXPECT_EQ(AmountInWords(true, 0.375L), q("Нуль гривень 38 копійок "));
    // Away from a tie the nearest kopeck wins: 399.4 kopecks become 399.
    EXPECT_EQ(AmountInWords(true, 3.994L), q("Три гривні 99 копійок "));
    EXPECT_EQ(AmountInWords(true, 0.999L), q("Одна гривня 00 копійок "));
    EXPECT_EQ(AmountInWords(true, 1.999L), q("Дві гривні 00 копійок "));
    // The carry can reach a higher group: 99999.6 kopecks round to 100000, which is 1000 hryvnias
    // and 00 kopecks. Rounding therefore has to come before the amount is split into groups and
    // before the noun is chosen.
    EXPECT_EQ(AmountInWords(true, 999.996L), q("Одна тисяча гривень 00 копійок "));
}

TEST(UkrWordsAmount, NegativeAmountsCarryTheSign) {
    // The minus becomes the first word and takes the capital, so the number after it stays in
    // lower case.
    EXPECT_EQ(AmountInWords(false, -5), q("Мінус п`ять гривень "));
    EXPECT_EQ(AmountInWords(true, -1234.56L),
              q("Мінус одна тисяча двісті тридцять чотири гривні 56 копійок "));
    // The sign depends on the whole amount shown: the hryvnias are zero here, but 50 kopecks
    // remain.
    EXPECT_EQ(AmountInWords(true, -0.5L), q("Мінус нуль гривень 50 копійок "));
    // Nothing left to show after rounding: no sign.
    EXPECT_EQ(AmountInWords(true, -0.001L), q("Нуль гривень 00 копійок "));
    // Without kopecks the half is truncated away, so the same amount that kept its sign above
    // loses it here.
    EXPECT_EQ(AmountInWords(false, -0.5L), q("Нуль гривень "));
}

TEST(UkrWordsAmount, OutOfRangeIsAnError) {
    // The largest amount accepted in these tests is 10^12, and 10^18 must be refused. The exact
    // limit between them is not pinned here.
    EXPECT_THROW(AmountInWords(true, 1e18L), VlmError);
    // NaN gives false in every ordered comparison, so a check written as "amount >= limit" would
    // let it through. Infinity is tried with a minus because a check of the upper bound alone
    // would miss it.
    EXPECT_THROW(AmountInWords(true, std::numeric_limits<long double>::quiet_NaN()), VlmError);
    EXPECT_THROW(AmountInWords(false, -std::numeric_limits<long double>::infinity()), VlmError);
}

TEST(UkrWordsAmount, KopeckTextAndWord) {
    // The word looks at the last digit, apart from the teens: 21 and 91 take "копійка" like 1, but
    // 11 takes "копійок". The text is padded to two digits, so 1 gives "01 ".
    struct Case {
        int k;
        const char* text;
        const char* word;
    } cases[] = {
        {0, "00 ", "копійок "},  {1, "01 ", "копійка "},  {2, "02 ", "копійки "},  {4, "04 ", "копійки "},
        {5, "05 ", "копійок "},  {11, "11 ", "копійок "}, {12, "12 ", "копійок "}, {14, "14 ", "копійок "},
        {19, "19 ", "копійок "}, {20, "20 ", "копійок "}, {21, "21 ", "копійка "}, {22, "22 ", "копійки "},
        {25, "25 ", "копійок "}, {56, "56 ", "копійок "}, {91, "91 ", "копійка "}, {99, "99 ", "копійок "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(KopecksToText(c.k), q(c.text));
        EXPECT_EQ(KopeckWord(c.k), q(c.word));
    }
}

TEST(UkrWordsAmount, PluralWordsByCount) {
    // The four nouns switch form at the same counts: one form for 1, one for 2 to 4, and one for 0
    // and for the tested counts from 5 to 19. Changing a boundary in one of them without the
    // others breaks a row here.
    struct Case {
        int n;
        const char* hryvnia;
        const char* thousand;
        const char* million;
        const char* billion;
    } cases[] = {
        {0, "гривень ", "тисяч ", "мільйонів ", "мільярдів "},
        {1, "гривня ", "тисяча ", "мільйон ", "мільярд "},
        {2, "гривні ", "тисячі ", "мільйони ", "мільярди "},
        {4, "гривні ", "тисячі ", "мільйони ", "мільярди "},
        {5, "гривень ", "тисяч ", "мільйонів ", "мільярдів "},
        {11, "гривень ", "тисяч ", "мільйонів ", "мільярдів "},
        {19, "гривень ", "тисяч ", "мільйонів ", "мільярдів "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(HryvniaWord(c.n), q(c.hryvnia));
        EXPECT_EQ(ThousandWord(c.n), q(c.thousand));
        EXPECT_EQ(MillionWord(c.n), q(c.million));
        EXPECT_EQ(BillionWord(c.n), q(c.billion));
    }
    // MasculineGender selects "один" and "два", needed before millions and billions. Both 0 and 1
    // as second argument give the feminine forms used with hryvnias and thousands.
    EXPECT_EQ(UnitsWord(1, MasculineGender), q("один "));
    EXPECT_EQ(UnitsWord(2, MasculineGender), q("два "));
    EXPECT_EQ(UnitsWord(1, 0), q("одна "));
    EXPECT_EQ(UnitsWord(2, 1), q("дві "));
}

// --- Names -----------------------------------------------------------------------

TEST(UkrWordsNames, FullNamesInDativeAndGenitive) {
    // The words are read in the order surname, first name, patronymic. The patronymic decides the
    // gender, so one surname can have two results: "Мельник" becomes "Мельнику" beside "Петрович"
    // and stays unchanged beside "Іванівна". The short genitive declines the surname and cuts the
    // other words to initials; the plain short form leaves the surname alone.
    struct Case {
        const char* names;
        const char* dative;
        const char* genitiveShort;
        const char* shortForm;
    } cases[] = {
        {"Іваненко Петро Іванович", "Іваненку Петру Івановичу", "Іваненко П. І.", "Іваненко П. І."},
        {"Іваненко Марія Іванівна", "Іваненко Марії Іванівні", "Іваненко М. І.", "Іваненко М. І."},
        {"Петров Іван Іванович", "Петрову Івану Івановичу", "Петрова І. І.", "Петров І. І."},
        {"Петрова Ольга Іванівна", "Петровій Ользі Іванівні", "Петрової О. І.", "Петрова О. І."},
        {"Білий Ігор Олегович", "Білому Ігору Олеговичу", "Білого І. О.", "Білий І. О."},
        {"Біла Олена Петрівна", "Білій Олені Петрівні", "Біла О. П.", "Біла О. П."},
        {"Коваль Андрій Миколайович", "Коваль Андрію Миколайовичу", "Коваль А. М.", "Коваль А. М."},
        {"Мельник Іван Петрович", "Мельнику Івану Петровичу", "Мельника І. П.", "Мельник І. П."},
        {"Мельник Оксана Іванівна", "Мельник Оксані Іванівні", "Мельник О. І.", "Мельник О. І."},
        {"Ковальська Ірина Петрівна", "Ковальській Ірині Петрівні", "Ковальської І. П.", "Ковальська І. П."},
        {"Сковорода Григорій Савич", "Сковороді Григорію Савичу", "Сковороди Г. С.", "Сковорода Г. С."},
        {"Петросян Яків Федорович", "Петросяну Якову Федоровичу", "Петросяна Я. Ф.", "Петросян Я. Ф."},
        {"Гнатюк Федір Ілліч", "Гнатюку Федору Іллічу", "Гнатюк Ф. І.", "Гнатюк Ф. І."},
        // No patronymic: the dative takes the male table, the genitive the female one.
        {"Іваненко Петро", "Іваненку Петру", "Іваненко П.", "Іваненко П."},
        {"Петров Іван", "Петрову Івану", "Петрова І.", "Петров І."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        EXPECT_EQ(NamesToDative(q(c.names)), q(c.dative));
        EXPECT_EQ(NamesToGenitiveShort(q(c.names)), q(c.genitiveShort));
        EXPECT_EQ(NamesToShort(q(c.names)), q(c.shortForm));
    }
}

TEST(UkrWordsNames, SeveralPersonsEachByOwnGender) {
    // Commas, slashes and backslashes merely part words; persons are formed by taking three words
    // at a time, as the row without separators shows. Each group is declined by its own patronymic
    // and the results are joined with "та". A trailing group may be incomplete: "Біла" alone
    // becomes "Білі", whereas with "Петрівна" it becomes "Білій".
    struct Case {
        const char* names;
        const char* dative;
        const char* genitiveShort;
    } cases[] = {
        {"Іваненко Петро Іванович, Петрова Ольга Іванівна",
         "Іваненку Петру Івановичу та Петровій Ользі Іванівні", "Іваненко П. І. та Петрової О. І."},
        {"Петрова Ольга Іванівна/Петров Іван Іванович\\Біла Олена Петрівна",
         "Петровій Ользі Іванівні та Петрову Івану Івановичу та Білій Олені Петрівні",
         "Петрової О. І. та Петрова І. І. та Біла О. П."},
        // A tenth word is dropped; a short second person keeps what it has.
        {"Петров Іван Іванович Біла Олена Петрівна Білий Ігор Олегович Зайвий",
         "Петрову Івану Івановичу та Білій Олені Петрівні та Білому Ігору Олеговичу",
         "Петрова І. І. та Біла О. П. та Білого І. О."},
        {"Петров Іван Іванович, Біла", "Петрову Івану Івановичу та Білі", "Петрова І. І. та Біла"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        EXPECT_EQ(NamesToDative(q(c.names)), q(c.dative));
        EXPECT_EQ(NamesToGenitiveShort(q(c.names)), q(c.genitiveShort));
    }
}

TEST(UkrWordsNames, PreparationOfTheText) {
    // Without a blank nothing is declined.
    for (const char* t : {"Іваненко", "  Іваненко  ", "Іваненко,Петро", ""}) {
        // Outer blanks do not count, and neither does a comma, although it parts words once the
        // text has a blank. The result is then empty, not the input handed back, so a caller that
        // wants to show a lone surname has to handle this itself.
        SCOPED_TRACE(t);
        EXPECT_EQ(NamesToDative(q(t)), QString());
        EXPECT_EQ(NamesToGenitiveShort(q(t)), QString());
        EXPECT_EQ(NamesToShort(q(t)), QString());
    }
    // Brackets are removed, dots, commas and runs of blanks separate words once.
    EXPECT_EQ(NamesToDative(q("Іваненко (Петренко) Марія Іванівна")), q("Іваненко Марії Іванівні"));
    EXPECT_EQ(NamesToDative(q("  Петров   Іван.Іванович ")), q("Петрову Івану Івановичу"));
    // The dots part the initials into separate words, and the short form then puts its own dots
    // and blanks back. The final dot does not create an empty fourth word.
    EXPECT_EQ(NamesToShort(q("Петров І.І.")), q("Петров І. І."));
    // An opening bracket without its partner removes the text up to the end.
    EXPECT_EQ(NamesToDative(q("Петров Іван Іванович(мол")), q("Петрову Івану Івановичу"));
}

TEST(UkrWordsNames, FirstNameTable) {
    // The last letters choose the new ending, and some stems change too: "Ольга" gives "Ользі",
    // "Лука" gives "Луці", "Федір" gives "Федору". Matching is case-sensitive, so "ПЕТРО" comes
    // back untouched, while outer blanks are trimmed first.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Василь", "Василю"}, {"Андрій", "Андрію"}, {"Стож", "Стожу"},   {"Марія", "Марії"},
        {"Зоя", "Зої"},       {"Андрея", "Андреї"}, {"Любов", "Любові"}, {"Федір", "Федору"},
        {"Яків", "Якову"},    {"Петро", "Петру"},   {"Ілля", "Іллі"},    {"Ольга", "Ользі"},
        {"Лука", "Луці"},     {"Ганна", "Ганні"},   {"Марк", "Марі"},    {"Вадим", "Вадиму"},
        {"Тарас", "Тарасу"},  {"Іван", "Івану"},    {"Ігор", "Ігору"},   {"Лев", "Леву"},
        {"Ігнат", "Ігнату"},  {"Давид", "Давиду"},  {"Олег", "Олегу"},   {"Павел", "Павелу"},
        {"Філіп", "Філіпу"},  {"Гліб", "Гліб"},     {"ПЕТРО", "ПЕТРО"},  {" Петро ", "Петру"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(FirstNameToDative(q(c.in)), q(c.out));
    }
    // A patronymic in "на" changes to "ні" and one in "ич" gains "у"; a word with neither ending
    // is returned as it is.
    EXPECT_EQ(PatronymicToDative(q("Іванівна")), q("Іванівні"));
    EXPECT_EQ(PatronymicToDative(q("Іванович")), q("Івановичу"));
    EXPECT_EQ(PatronymicToDative(q("Кузьмич")), q("Кузьмичу"));
    EXPECT_EQ(PatronymicToDative(q("Оглы")), q("Оглы"));
}

TEST(UkrWordsNames, SurnameTables) {
    // The patronymic serves here as the mark of gender. The rows below hold references to these
    // two strings, so they must be declared before the table and outlive it.
    const QString he = q("Іванович");
    const QString she = q("Іванівна");
    // Dative and genitive have separate rules, and gender does not act alike in both. "Гордієнко"
    // changes in the dative for a man alone and never in the genitive, while "Сорока" has one
    // dative but two genitives. After touching one ending, check it for both cases and both
    // genders.
    struct Case {
        const char* in;
        const QString& patronymic;
        const char* dative;
        const char* genitive;
    } cases[] = {
        {"Гордієнко", he, "Гордієнку", "Гордієнко"},
        {"Гордієнко", she, "Гордієнко", "Гордієнко"},
        {"Забудько", she, "Забудько", "Забудько"},
        {"Ступня", he, "Ступні", "Ступні"},
        {"Ступня", she, "Ступні", "Ступній"},
        {"Криниця", she, "Криниці", "Криниці"},
        {"Горб", he, "Горбу", "Горб"},
        {"Петрушин", he, "Петрушину", "Петрушина"},
        {"Петрушин", she, "Петрушину", "Петрушин"},
        {"Пушкін", he, "Пушкіну", "Пушкіна"},
        {"Гуляєв", he, "Гуляєву", "Гуляєва"},
        {"Гуляєв", she, "Гуляєву", "Гуляєва"},
        {"Сергеев", he, "Сергееву", "Сергеева"},
        {"Горбач", he, "Горбачу", "Горбач"},
        {"Кравець", he, "Кравець", "Кравець"},
        {"Мороз", he, "Морозу", "Мороз"},
        {"Бондар", he, "Бондару", "Бондар"},
        {"Кулиш", he, "Кулишу", "Кулиш"},
        {"Головача", he, "Головачій", "Головачі"},
        {"Головача", she, "Головачій", "Головачі"},
        {"Котова", she, "Котовій", "Котової"},
        {"Котлярська", he, "Котлярській", "Котлярські"},
        {"Чорна", she, "Чорній", "Чорної"},
        {"Величка", she, "Величці", "Величка"},
        {"Кулика", she, "Куликій", "Кулика"},
        {"Ручка", he, "Ручці", "Ручки"},
        {"Сорока", she, "Сороці", "Сороці"},
        {"Сорока", he, "Сороці", "Сороки"},
        {"Нога", he, "Нозі", "Ноги"},
        {"Нога", she, "Нозі", "Нога"},
        {"Кузьміна", she, "Кузьміній", "Кузьміної"},
        {"Кузьміна", he, "Кузьміній", "Кузьміни"},
        {"Калина", he, "Калиній", "Калини"},
        {"Калина", she, "Калиній", "Калини"},
        {"Руденький", he, "Руденькому", "Руденького"},
        {"Руденький", she, "Руденькому", "Руденький"},
        {"Мала", she, "Малій", "Мала"},
        {"Сковорода", she, "Сковороді", "Сковорода"},
        {"Скоропадський", he, "Скоропадському", "Скоропадського"},
        {"Бабай", he, "Бабай", "Бабая"},
        {"Кузнєцов", he, "Кузнєцову", "Кузнєцова"},
        {"Мацюк", she, "Мацюк", "Мацюк"},
        {"ГОРДІЄНКО", he, "ГОРДІЄНКО", "ГОРДІЄНКО"},
    };
    for (const Case& c : cases) {
        // Several surnames appear twice, so the trace needs the patronymic to tell the rows apart.
        SCOPED_TRACE(std::string(c.in) + " " + c.patronymic.toStdString());
        EXPECT_EQ(SurnameToDative(q(c.in), c.patronymic), q(c.dative));
        EXPECT_EQ(SurnameToGenitive(q(c.in), c.patronymic), q(c.genitive));
    }
}

TEST(UkrWordsNames, NameToInitials) {
    // The surname moves behind the initials, and doubled blanks do not produce empty initials.
    // Text that already starts with initials is returned unchanged. Unlike the NamesTo functions,
    // a single word also comes back as it is instead of as an empty text.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Іваненко Петро Іванович", "П. І. Іваненко"},
        {"Іваненко П.І.", "П. І. Іваненко"},
        {"Іваненко П. І.", "П. І. Іваненко"},
        {"Іваненко  Петро  Іванович", "П. І. Іваненко"},
        {"Іваненко Петро", "П. Іваненко"},
        {"П.І. Іваненко", "П.І. Іваненко"},
        {"Іваненко", "Іваненко"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(NameToInitials(q(c.in)), q(c.out));
    }
}
