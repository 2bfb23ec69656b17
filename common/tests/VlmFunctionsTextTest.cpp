/*
 * Pins down how text is turned into numbers and back, and how it is split, recoded and counted up,
 * mostly with tables of literal inputs and expected results. The lenient parsers drop stray
 * characters and fall back to a default, while the strict one throws VlmError. Formatted numbers
 * use a decimal comma unless a test says otherwise, and ties go to the even neighbour. The
 * rounding tests build on each other: the fixed-point writer is compared with the plain decimal
 * rounding over many generated values.
 */
#include "common/VlmFunctions.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace VlmFunctions;

namespace {
// Both numbers are long double so that a result read in extended precision is compared exactly;
// 0.1 as a double would differ from 0.1L.
struct FloatCase {
    const char* text;
    long double def;
    long double expected;
};
struct TextCase {
    const char* text;
    const char* expected;
};
QString u(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

// Stands in the global namespace, where QString lives, so that GoogleTest finds it by
// argument-dependent lookup. It is static, so another test file can define its own.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// Exact halves go to the even integer: 0.5 gives 0, but 1.5 gives 2. Values just beside a half,
// such as 2.4999 and 2.5001, go to the nearer integer as usual.
TEST(VlmFunctionsRounding, HalfEvenToInteger) {
    const struct {
        long double x;
        qint64 expected;
    } cases[] = {{0.5L, 0},    {1.5L, 2},      {2.5L, 2},   {3.5L, 4},
                 {-0.5L, 0},   {-1.5L, -2},    {-2.5L, -2}, {2.4999L, 2},
                 {2.5001L, 3}, {-2.5001L, -3}, {7, 7},      {1e15L + 0.5L, 1000000000000000}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.x), c.expected) << static_cast<double>(c.x);
    // The integer form throws for a value outside 64 bits or for NaN instead of returning some
    // arbitrary integer.
    EXPECT_THROW(RoundHalfEven(1e300L), VlmError);
    EXPECT_THROW(RoundHalfEven(std::numeric_limits<long double>::quiet_NaN()), VlmError);
    EXPECT_EQ(RoundHalfEvenValue(1e30L), 1e30L); // no range limit for the float form
}

// Spaces and letters are dropped, a point counts as a comma, and a minus stays only in front, so
// "5-3" reads as 53. Text with nothing left gives the default. A doubled comma becomes the decimal
// one: in "1,5,,3" the single comma vanishes and the result is 15.3.
TEST(VlmFunctionsParse, StrToFloatLenient) {
    const FloatCase cases[] = {
        {"", 7, 7},
        {"   ", 7, 7},
        {"abc", 3, 3},
        {"-", 7, 0}, // a lone minus is 0, not the default
        {"12.5", 0, 12.5L},
        {"12,5", 0, 12.5L},
        {"1 000,25 м", 0, 1000.25L},
        {"1 234.5 m", 0, 1234.5L},
        {"1,,5", 0, 1.5L},
        {"1,5,,3", 0, 15.3L},
        {"--5", 0, -5},
        {"a-5", 0, -5}, // the letter goes first, then the minus is first
        {"5-3", 0, 53},
        {",5", 0, 0.5L},
        {"5.", 0, 5},
        {"0,1", 0, 0.1L}, // read in extended precision
        {"-0", 9, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToFloatLenient(u(c.text), c.def), c.expected) << c.text;
    // Two single separators, or separators without a digit, are errors and do not give the
    // default. Note "-,": it throws, although "-" alone is 0.
    for (const char* bad : {"1,2,3", "1.2.3", ",", ",,", "-,"})
        EXPECT_THROW(StrToFloatLenient(u(bad), 0), VlmError) << bad;
    // The loop above already demands an exception for this text; here only the message matters,
    // which must quote the input.
    try {
        StrToFloatLenient(QStringLiteral("1,2,3"), 0);
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("1,2,3"))) << e.message().toStdString();
    }
}

// Here a separator is dropped like any other stray character, so "12.7" becomes 127 and not 12.
// Leading zeros do not count towards the limit, only the value does. The smallest integer is
// written as a difference because 2147483648 itself does not fit an int.
TEST(VlmFunctionsParse, StrToIntLenientAndDigitsOnly) {
    const struct {
        const char* text;
        qint32 expected;
    } ints[] = {{"12.7", 127},
                {"", 0},
                {"-", 0},
                {"-4", -4},
                {"№15", 15},
                {"  7 ", 7},
                {"a-5", -5},
                {"5-3", 53},
                {"abc", 0},
                {"2147483647", 2147483647},
                {"-2147483648", -2147483647 - 1},
                {"0000000000012", 12}};
    for (const auto& c : ints)
        EXPECT_EQ(StrToIntLenient(u(c.text)), c.expected) << c.text;
    // One above the largest 32-bit value: an error, with no wrapping to a negative number.
    EXPECT_THROW(StrToIntLenient(QStringLiteral("2147483648")), VlmError);
    EXPECT_THROW(StrToIntLenient(QStringLiteral("99999999999")), VlmError);

    // The same filter, but the result stays text: a lone minus is kept as "-", while nothing at
    // all gives "0".
    const TextCase digits[] = {{"abc", "0"},     {"-", "-"},      {"", "0"},
                               {"a-5b6", "-56"}, {"12.7", "127"}, {" -1-2 ", "-12"}};
    for (const auto& c : digits)
        EXPECT_EQ(DigitsOnly(u(c.text)), u(c.expected)) << c.text;
}

// Cleans the text as the lenient parser does but does not read it as a number, so a doubled comma
// passes through unchanged. The default is used when nothing is left, and is written with a
// decimal comma.
TEST(VlmFunctionsParse, NormalizeNumberText) {
    EXPECT_EQ(NormalizeNumberText(u("1 234.5 m"), 0), u("1234,5"));
    EXPECT_EQ(NormalizeNumberText(u("1,,5"), 0), u("1,,5")); // no repairs here
    EXPECT_EQ(NormalizeNumberText(u(""), 1), u("1"));
    EXPECT_EQ(NormalizeNumberText(u("abc"), 2.5L), u("2,5"));
    EXPECT_EQ(NormalizeNumberText(u("x"), 0.1), u("0,1"));
}

// Only spaces are forgiven, and either separator is accepted, but just once: "1,234.5" is an error
// and not a thousands group. Unlike the lenient form there is no default, so empty text throws, as
// does a number too large for a double.
TEST(VlmFunctionsParse, StrToFloatLocalIsStrict) {
    const struct {
        const char* text;
        double expected;
    } ok[] = {{"1.5", 1.5}, {"1,5", 1.5},   {" 1 234,5 ", 1234.5}, {"-2,5E2", -250},
              {"+3", 3},    {"1e-2", 0.01}, {"0,1", 0.1}};
    for (const auto& c : ok)
        EXPECT_EQ(StrToFloatLocal(u(c.text)), c.expected) << c.text;
    for (const char* bad : {"", "abc", "1,2,3", "1.5.5", "1,234.5", "1e", "12 m", "-", "1e999"})
        EXPECT_THROW(StrToFloatLocal(u(bad)), VlmError) << bad;
}

// One H at the end, in either case, is ignored. Any other character that is no hex digit, even a
// leading space, makes the whole result 0, so 0 can mean bad input as well as zero. Sixteen digits
// fill all 64 bits, hence FFFFFFFFFFFFFFFF is -1.
TEST(VlmFunctionsParse, HexToInt64) {
    const struct {
        const char* text;
        qint64 expected;
    } cases[] = {{"1FH", 31},
                 {"1fh", 31},
                 {"1F", 31},
                 {"1G", 0},
                 {"", 0},
                 {"H", 0},
                 {" 1F", 0},
                 {"7FFFFFFFFFFFFFFF", std::numeric_limits<qint64>::max()},
                 {"FFFFFFFFFFFFFFFF", -1},
                 {"10000000000000001", 1}}; // wraps at 64 bits
    for (const auto& c : cases)
        EXPECT_EQ(HexToInt64(u(c.text)), c.expected) << c.text;
}

// At most 15 significant digits are kept and trailing zeros dropped, which is why 0.1 + 0.2 gives
// "0,3". Sixteen digits before the comma switch to an exponent (1E15), and so does a value below
// 0.0001. Tie example: 123456789012345.5 has an odd fifteenth digit, 5, and so ends in 6.
TEST(VlmFunctionsFormat, ShortestText) {
    const struct {
        long double x;
        const char* expected;
    } cases[] = {{12.5L, "12,5"},
                 {0, "0"},
                 {-0.5L, "-0,5"},
                 {0.1, "0,1"}, // a double widened to extended
                 {100, "100"},
                 {1234.5678, "1234,5678"},
                 {1.0 / 3.0, "0,333333333333333"},
                 {2.0 / 3.0, "0,666666666666667"},
                 {123456789012345.0L, "123456789012345"},
                 {1e15L, "1E15"},
                 {1e20L, "1E20"},
                 {-2.5e20L, "-2,5E20"},
                 {0.0001L, "0,0001"},
                 {0.00012L, "0,00012"},
                 {0.00001L, "1E-5"},
                 {1.5e-7L, "1,5E-7"},
                 // Ties at the sixteenth digit go to the even one.
                 {1000000000000005.0, "1E15"},
                 {1000000000000015.0, "1,00000000000002E15"},
                 {123456789012345.5, "123456789012346"},
                 {123456789012344.5, "123456789012344"},
                 {0.1 + 0.2, "0,3"},
                 {5e-324, "4,94065645841247E-324"},
                 {-1.7976931348623157e308, "-1,79769313486232E308"},
                 {1 + 1e-17L, "1"}}; // beyond a double's digits
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrLocale(c.x), u(c.expected)) << c.expected;
    EXPECT_EQ(FloatToStrDot(12.5L), u("12.5"));
    EXPECT_EQ(FloatToStrDot(1.5e-7L), u("1.5E-7"));
}

TEST(VlmFunctionsFormat, FormatMoney) {
    const struct {
        QVariant v;
        const char* expected;
    } cases[] = {{0, "0,00"},
                 {3, "3,00"},
                 {3.1, "3,10"},
                 {12.5, "12,50"},
                 {0.125, "0,12"}, // 12.5 hundredths: ties to even
                 {0.375, "0,38"},
                 {2.675, "2,68"}, // times 100 is the double 267.5
                 {-1.5, "-1,50"},
                 {-0.001, "0,00"},
                 {1234567.891, "1234567,89"},
                 {QStringLiteral("12,5"), "12,50"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatMoney(c.v), u(c.expected)) << c.expected;
    EXPECT_EQ(FormatMoney(12.5L), u("12,50"));
    EXPECT_EQ(FormatMoney(7), u("7,00"));
    // An empty variant is an error and is not taken for zero.
    EXPECT_THROW(FormatMoney(QVariant()), VlmError);
    EXPECT_THROW(FormatMoney(QStringLiteral("abc")), VlmError);
}

// The integer part is set aside and only the fraction is rounded, so with no decimals 3.5 gives 3,
// where RoundHalfEven gives 4. For 2.125 at two digits the fraction is 12.5 hundredths, which goes
// to 12. With -1 digits the fraction is simply dropped; there is no rounding to tens.
TEST(VlmFunctionsFormat, RoundDecimalsAndRoundVariant) {
    const struct {
        int digits;
        long double x;
        double expected;
    } cases[] = {{2, 2.125L, 2.12},
                 {2, -2.125L, -2.12},
                 {1, 0.25L, 0.2},
                 {1, 1.75L, 1.8},
                 {2, 5, 5},
                 {2, 1234.5678, 1234.57},
                 {3, 1.0625L, 1.062},
                 {-1, 7.9L, 7},
                 // Only the fractional part is rounded: a tie there goes to
                 // its even neighbour, which is 0 with no decimals.
                 {0, 2.5L, 2},
                 {0, 3.5L, 3},
                 {0, -3.5L, -3},
                 {0, 3.6L, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundDecimals(c.digits, c.x), c.expected) << static_cast<double>(c.x) << " " << c.digits;

    EXPECT_EQ(RoundVariant(2.125, 2, false), QVariant(2.12));
    // QVariant compares numbers of different types by value, so the type needs a check of its own.
    EXPECT_EQ(RoundVariant(2.125, 2, false).typeId(), QMetaType::Double);
    // With the last argument true the result is text, padded with zeros to the wanted number of
    // decimals; with none there is no comma either.
    const struct {
        QVariant v;
        int digits;
        const char* expected;
    } texts[] = {
        {3, 2, "3,00"}, {2.5, 2, "2,50"},      {2.125, 2, "2,12"}, {1234.5678, 2, "1234,57"},
        {2.5, 0, "2"},  {3.14159, 3, "3,142"}, {-0.5, 1, "-0,5"},  {QStringLiteral("1,005"), 1, "1,0"}};
    for (const auto& c : texts)
        EXPECT_EQ(RoundVariant(c.v, c.digits, true).toString(), u(c.expected)) << c.expected;
    // Padding stops after 43 zeros.
    EXPECT_EQ(RoundVariant(1, 50, true).toString(), u("1,") + QString(43, QLatin1Char('0')));
}

// Rounds like RoundDecimals, by the fraction alone, but writes a point and never a minus before a
// zero result. A carry must reach the integer part: 300000.9996 at three decimals becomes
// 300001.000.
TEST(VlmFunctionsFormat, AppendRoundedFixed) {
    const struct {
        int digits;
        double x;
        const char* expected;
    } cases[] = {{3, 0, "0.000"},
                 {3, -0.0, "0.000"},
                 {3, -0.0004, "0.000"}, // rounded to zero from below
                 {3, -0.0006, "-0.001"},
                 {2, 2.125, "2.12"}, // ties to the even neighbour
                 {2, -2.125, "-2.12"},
                 {2, 2.375, "2.38"},
                 {3, 5400000.0625, "5400000.062"},
                 {3, 2.0005, "2.001"}, // just above the tie in binary
                 {3, 300000.9996, "300001.000"},
                 {3, -300000.9996, "-300001.000"},
                 {2, -0.999, "-1.00"},
                 {0, 2.5, "2"}, // the fraction alone: 0.5 goes to 0
                 {0, -3.5, "-3"},
                 {0, 3.6, "4"},
                 {1, 99999999999999.94, "99999999999999.9"},
                 {3, 999999999999.9996, "1000000000000.000"},
                 {3, 1e12, "1000000000000.000"}, // from here by the rounded double
                 {3, 1e22, "10000000000000000000000.000"},
                 {6, -2.0000005, "-2.000001"}};
    for (const auto& c : cases) {
        // The leading "x" shows that the text is appended and what was there before is kept.
        QByteArray out("x");
        AppendRoundedFixed(out, c.digits, c.x);
        EXPECT_EQ(out, QByteArray("x") + c.expected) << c.x << " at " << c.digits;
    }
    // The text of the rounded double as std::to_chars writes it.
    QByteArray nan, greatest;
    AppendRoundedFixed(nan, 3, std::nan(""));
    EXPECT_EQ(nan, "nan");
    AppendRoundedFixed(greatest, 3, -std::numeric_limits<double>::max());
    // A minus, 309 digits before the point, then ".000".
    EXPECT_EQ(greatest.size(), 1 + 309 + 4);
    EXPECT_TRUE(greatest.startsWith("-17976931348623157") && greatest.endsWith(".000"));
    // A fixed seed gives the same values in every run, so a failure can be repeated.
    std::uint64_t state = 42;
    const auto random = [&state] {
        // Unsigned overflow wraps by definition and is part of the generator. The shift leaves the
        // upper 53 bits, which a double holds exactly, so the quotient lies from 0 up to but not
        // including 1.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state >> 11) / double(1ULL << 53);
    };
    // The cycles of 5, 13 and 3 share no factor, so all 195 combinations of digits, scale and kind
    // of value come up, each about a thousand times.
    for (int i = 0; i < 200000; ++i) {
        const int digits = i % 5;
        // Any fraction, the millimetres of surveyed coordinates, and
        // sixteenths (exact ties at up to three decimals).
        const double scale = std::pow(10.0, i % 13);
        double x = (random() - 0.5) * scale;
        if (i % 3 == 1)
            x = std::round(x * 1000) / 1000;
        else if (i % 3 == 2)
            x = std::round(x * 16) / 16;
        char text[64];
        // Adding 0.0 turns a negative zero into a positive one; otherwise to_chars would write
        // "-0.000" where the function under test writes "0.000".
        const auto r = std::to_chars(text, text + sizeof text, RoundDecimals(digits, x) + 0.0,
                                     std::chars_format::fixed, digits);
        QByteArray out;
        AppendRoundedFixed(out, digits, x);
        // ASSERT stops at the first difference instead of reporting thousands.
        ASSERT_EQ(out, QByteArray(text, r.ptr - text)) << x << " at " << digits;
    }
}

TEST(VlmFunctionsText, QuotingAndSplitting) {
    const TextCase escapes[] = {
        {"a\"b", "a\\\"b"}, {"   ", "-"}, {"", "-"}, {"\"\"", "\\\"\\\""}, {" x ", " x "}};
    for (const auto& c : escapes)
        EXPECT_EQ(EscapeQuotes(u(c.text)), u(c.expected)) << c.text;

    // The cut is made at the first separator, and both halves are trimmed; later separators stay
    // in the right half.
    auto pair = SplitTextPair(u(" a = b "), QLatin1Char('='));
    EXPECT_EQ(pair.Left, u("a"));
    EXPECT_EQ(pair.Right, u("b"));
    pair = SplitTextPair(u(" a "), QLatin1Char('='));
    EXPECT_EQ(pair.Left, u(" a ")); // without the separator the text is kept as it is
    EXPECT_EQ(pair.Right, QString());
    pair = SplitTextPair(u("k=v=w"), QLatin1Char('='));
    EXPECT_EQ(pair.Left, u("k"));
    EXPECT_EQ(pair.Right, u("v=w"));

    // Blank text gives no items at all, but an empty item between or after separators is kept, so
    // "a;" would count as two.
    EXPECT_TRUE(SplitToArray(u("  "), QLatin1Char(';')).isEmpty());
    EXPECT_EQ(SplitToArray(u(" a ; b ;"), QLatin1Char(';')), QStringList({"a", "b", ""}));
    EXPECT_EQ(SplitToArray(u("a;;b"), QLatin1Char(';')), QStringList({"a", "", "b"}));

    // Backslashes are removed before the split, so a text of one backslash counts as blank. Comma
    // and bar both separate items.
    EXPECT_TRUE(SplitList(u(" ")).isEmpty());
    EXPECT_TRUE(SplitList(u("\\")).isEmpty());
    EXPECT_EQ(SplitList(u("a\\b, c|d")), QStringList({"ab", "c", "d"}));
    EXPECT_EQ(SplitList(u("a,")), QStringList({"a", ""}));
}

TEST(VlmFunctionsText, ParseTextArrays) {
    using Cols = VlmTypes::TTextArrays;
    // Commas separate columns, bars the items within one, and the result is a list of rows. A
    // column without an item for a later row repeats its first one: in "A|1|x, B|2" the third row
    // is x and B, not x and 2. Backslashes and outer spaces are dropped.
    const struct {
        const char* text;
        Cols expected;
    } cases[] = {
        {"", {}},
        {"A|1,B", {{"A", "B"}, {"1", "B"}}},
        {"A|1|x, B|2", {{"A", "B"}, {"1", "2"}, {"x", "B"}}},
        {" A | 1 ,\\B\\ ", {{"A", "B"}, {"1", "B"}}},
        // A column first met in a later group keeps its item in that group's row.
        {"A,B|2", {{"A", "B"}, {"A", "2"}}},
        {"A,B,C|3|z", {{"A", "B", "C"}, {"A", "B", "3"}, {"A", "B", "z"}}},
        {"A,,B", {{"A", "", "B"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseTextArrays(u(c.text)), c.expected) << c.text;
}

// Code page 866 has no Ukrainian І, so the Latin letter of the same shape takes its place, in
// either case. Other letters such as ї have a byte of their own.
TEST(VlmFunctionsText, DosCodePageWithUkrainianI) {
    EXPECT_EQ(AnsiToOemUkr(u("Київ")), QByteArray("\x8A\xA8\xF5\xA2"));
    EXPECT_EQ(AnsiToOemUkr(u("Іван і")), QByteArray("I\xA2\xA0\xAD i"));
    // What 866 lacks, and a question mark, come out as "I".
    EXPECT_EQ(AnsiToOemUkr(u("Ґґ?")), QByteArray("II?"));
    EXPECT_EQ(AnsiToOemUkr(u("«Сад» п’ять")), QByteArray("I\x91\xA0\xA4I \xAFI\xEF\xE2\xEC"));
    // Well over 500 characters, with one byte for each.
    const QString longText(600, QChar(0x0456));
    EXPECT_EQ(AnsiToOemUkr(longText), QByteArray(600, 'i'));

    EXPECT_EQ(OemToAnsiText(QByteArray("\x8A\xA8\xF5\xA2")), u("Київ"));
    // Table lines of DOS reports come over as the ANSI look-alikes.
    EXPECT_EQ(OemToAnsiText(QByteArray("\xB3"
                                       "12,5\xB3\xC4\xC5\xBA\xCD")),
              u("¦12,5¦-+¦="));
    EXPECT_EQ(OemToAnsiText(QByteArray("\xFC\xF8\xFF")), u("№°\u00A0"));
    const QString all = OemToAnsiText(QByteArray::fromStdString(std::string("\xB0\xDF\xF9\xFB\xFE")));
    // A character missing from 1251 would not survive the way there and back.
    EXPECT_EQ(CodePage::fromCp1251(CodePage::toCp1251(all)), all) << "every character lies in 1251";

    EXPECT_EQ(CyrIToLatin(u("Ірпінь, Ivan")), u("Iрпiнь, Ivan"));
    EXPECT_EQ(LatinIToCyr(u("Irpin")), u("Іrpіn"));
}

// The result is the series in capitals, without the number sign or the blank before the digits,
// then the number padded to at least six digits. A minus goes before the padding, as 3 - 5 gives
// -000002. The 22 nines exceed any 64-bit integer, so the sum must not pass through one.
TEST(VlmFunctionsText, IncRegistryNumber) {
    const struct {
        const char* text;
        int step;
        const char* expected;
    } cases[] = {{"аб №012345", 1, "АБ012346"},
                 {"КВ-12", 0, "КВ-000012"},
                 // A number is never cut: every digit counts, leading zeros keep their width.
                 {"АБ1234567", 1, "АБ1234568"},
                 {"00000001", 0, "00000001"},
                 {"00000009", 1, "00000010"},
                 {"ABC1234567", 0, "ABC1234567"},
                 {"9999999999999999999999", 1, "10000000000000000000000"},
                 {"АБ100000000000000000000", -1, "АБ099999999999999999999"},
                 {"АБ000000", -1, "АБ-000001"},
                 {"АБ000003", -5, "АБ-000002"},
                 {"ЯЯ 999999", 1, "ЯЯ1000000"},
                 {"12", 0, "000012"},
                 {"", 0, "000000"},
                 {"АБ", 1, "АБ000001"}, // no digits: the whole text is the series
                 {"аб 000005", -1, "АБ000004"}};
    for (const auto& c : cases)
        EXPECT_EQ(IncRegistryNumber(u(c.text), c.step), u(c.expected)) << c.text;
}

// Only the digits at the end are counted up, and their width is kept until a carry needs one more:
// A0099 gives A0100, A99 gives A100. Text without digits gets "01".
TEST(VlmFunctionsText, IncNumberSuffix) {
    const TextCase cases[] = {
        {"A0099", "A0100"}, {"A99", "A100"}, {"7", "8"},    {"0", "1"},
        {"ЯА009", "ЯА010"}, {"AB", "AB01"},  {"A9", "A10"}, {"A2147483647", "A2147483648"}};
    for (const auto& c : cases)
        EXPECT_EQ(IncNumberSuffix(u(c.text)), u(c.expected)) << c.text;
    EXPECT_THROW(IncNumberSuffix(QString()), VlmError);
    // Unlike the registry number, the suffix has an upper limit; 2147483648 is still within it.
    EXPECT_THROW(IncNumberSuffix(u("A99999999999")), VlmError);
}

// 0 means that the scale is not in the list, as the indexes found start from 1. 3000 is not moved
// to a neighbouring scale.
TEST(VlmFunctionsText, ScaleToIndex) {
    const std::pair<int, int> cases[] = {{15, 1},   {2000, 13}, {2500, 14}, {500000, 28},
                                         {3000, 0}, {0, 0},     {-500, 0}};
    for (const auto& [scale, index] : cases)
        EXPECT_EQ(ScaleToIndex(scale), index) << scale;
}

// A lone line feed gets a carriage return, while a pair that is already complete must not be
// doubled.
TEST(VlmFunctionsText, ClipboardGetsCrLf) {
    CopyTextToClipboard(u("1\t2\n3\r\nЖ"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u("1\t2\r\n3\r\nЖ"));
}

TEST(VlmFunctionsBytes, ByteOrder) {
    EXPECT_EQ(SwapInt32(0x01020304), 0x04030201);
    EXPECT_EQ(SwapInt32(0x000000FF), qint32(0xFF000000));
    // The second argument chooses the order: 0 swaps the bytes, 1 leaves them.
    EXPECT_EQ(IntToEndian(0x01020304, 0), 0x04030201);
    EXPECT_EQ(IntToEndian(0x01020304, 1), 0x01020304);
    // The low half comes first. 1.0 is 0x3FF0000000000000, so word 0 is empty and word 1 holds the
    // sign, the exponent and the top of the fraction.
    const auto w = DoubleToWords(1.0);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], 0x3FF00000);
    const auto m = DoubleToWords(-2.5);
    EXPECT_EQ(m[0], 0);
    // -2.5 is -1.25 times 2: sign and exponent give 0xC00, the fraction 0.25 gives the 4. The cast
    // is needed because the set top bit makes the word negative.
    EXPECT_EQ(m[1], qint32(0xC0040000));
}
