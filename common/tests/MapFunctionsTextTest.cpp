/*
 * Checks the text helpers of MapFunctions: lenient number parsing, rounding, small conversions,
 * quote doubling and relative paths. Most cases are tables of an input and its exact result, and
 * texts that cannot be read as a number have to raise VlmError.
 */
#include "common/MapFunctions.h"
#include "platform/VlmError.h"

#include <gtest/gtest.h>

using namespace MapFunctions;

namespace {
// Reads the literal as UTF-8, which the Cyrillic unit letter in one of the numbers needs.
QString u(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

// gtest finds this printer through the namespace of QString, so it would be missed inside the
// unnamed namespace above.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

TEST(MapFunctionsText, StrToFloatLenientWithoutRepairs) {
    EXPECT_EQ(StrToFloatLenient(u(""), 4), 4);
    EXPECT_EQ(StrToFloatLenient(u("12.5"), 0), 12.5L);
    // Spaces and the unit are skipped and the comma is the decimal sign.
    EXPECT_EQ(StrToFloatLenient(u("1 000,25 м"), 0), 1000.25L);
    EXPECT_EQ(StrToFloatLenient(u("--5"), 0), -5);
    // What the common twin repairs fails here.
    for (const char* bad : {"1,,5", "-", ",,", "1,2,3"})
        EXPECT_THROW(StrToFloatLenient(u(bad), 0), VlmError) << bad;
}

TEST(MapFunctionsText, StrToIntRoundTiesToEven) {
    // A tie goes to the even neighbour, 2,5 to 2 but 3,5 to 4. Text without digits gives 0, except
    // a lone minus, which throws.
    const struct {
        const char* text;
        qint32 expected;
    } cases[] = {{"12.7", 13}, {"2,5", 2}, {"3,5", 4}, {"-2.5", -2},
                 {"", 0},      {"  ", 0},  {"abc", 0}, {"1 234,4", 1234}};
    for (const auto& c : cases)
        EXPECT_EQ(StrToIntRound(u(c.text)), c.expected) << c.text;
    // Above 2147483647, the largest qint32.
    EXPECT_THROW(StrToIntRound(u("9999999999")), VlmError);
    EXPECT_THROW(StrToIntRound(u("-")), VlmError);
}

TEST(MapFunctionsText, SmallConversions) {
    EXPECT_EQ(DigitsOnly(u("x-1.2")), u("-12"));
    EXPECT_EQ(DigitsOnly(u("abc")), u("0"));
    EXPECT_EQ(FloatToStrDot(0.5L), u("0.5"));
    EXPECT_EQ(BoolToText(true), u("True"));
    EXPECT_EQ(BoolToText(false), u("False"));

    // Kind 0 takes the number of decimals from the third argument; kinds 1 and 2 give three and
    // two decimals here, whatever it holds. The last argument chooses text with a decimal comma or
    // a number.
    EXPECT_EQ(RoundVariant(2.12345, 0, 2, true).toString(), u("2,12"));
    EXPECT_EQ(RoundVariant(2.12345, 1, 0, true).toString(), u("2,123"));
    EXPECT_EQ(RoundVariant(2.12345, 2, 5, false), QVariant(2.12));
    EXPECT_EQ(RoundVariant(2.5, 1, 0, true).toString(), u("2,500"));

    const auto kv = SplitTextPair(u(" Scale = 500 "), QLatin1Char('='));
    EXPECT_EQ(kv.Name, u("Scale"));
    EXPECT_EQ(kv.Value, u("500"));
}

TEST(MapFunctionsText, DoubleQuotes) {
    // Once the text holds a double quote, each run of them becomes two, and a backtick becomes two
    // as well without joining a run next to it: a quote and a backtick give four.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"no `quotes` here", "no `quotes` here"}, // unchanged without a double quote
        {"a\"b", "a\"\"b"},
        {"a\"\"\"b", "a\"\"b"}, // a run counts once
        {"\"x\" `y`", "\"\"x\"\" \"\"y\"\""},
        {"\"`", "\"\"\"\""},
        {"\"", "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DoubleQuotes(u(c.text)), u(c.expected)) << c.text;
}

TEST(MapFunctionsText, RelativePath) {
    // The base is trimmed and compared without regard to case; a path outside it, or a blank base,
    // leaves the path whole.
    const struct {
        const char* path;
        const char* base;
        const char* expected;
    } cases[] = {
        {"C:\\Maps\\Layers\\roads.shp", "c:\\maps", "Layers\\roads.shp"},
        {"C:\\Maps\\Layers\\roads.shp", "  C:\\Maps\\Layers  ", "roads.shp"},
        {"/home/u/maps/roads.shp", "/home/u/MAPS", "roads.shp"},
        {"D:\\x.shp", "C:\\maps", "D:\\x.shp"},
        {"D:\\x.shp", "  ", "D:\\x.shp"},
        {"C:\\Maps\\\\x.shp", "C:\\Maps", "\\x.shp"}, // only one separator goes
    };
    for (const auto& c : cases)
        EXPECT_EQ(RelativePath(u(c.path), u(c.base)), u(c.expected)) << c.path << " | " << c.base;
}
