/*
 * Pins how numbers are rounded, printed and compared under a PrecisionSettings. A class such as
 * Coordinates takes its decimals from the settings, while AnyDecimals takes the caller's. Each
 * test builds its own settings, so an entry changed in one can't reach another.
 */
#include "geometry/GeometryRounding.h"
#include "platform/VlmError.h"

#include <gtest/gtest.h>

using namespace Geometry;

// The cases fit a fraction rounded apart from the whole part: at no decimals 0.5 goes to the even
// 0, so 13.5 gives 13 and not 14. At two decimals 0.125 falls to 0.12 and 0.375 rises to 0.38.
TEST(Rounding, FractionRoundsHalfToEven) {
    const PrecisionSettings s;
    struct Case {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {0.125, 2, 0.12},
        {1.125, 2, 1.12},
        {0.375, 2, 0.38},
        {1.005, 2, 1.0},
        {-2.125, 2, -2.12},
        {-0.125, 2, -0.12},
        {12.5, 0, 12},
        {13.5, 0, 13},
        {-13.5, 0, -13},
        {3.999, 2, 4},
        {2345678.123456, 4, 2345678.1235},
        {0.5, 9, 0.5},
        {1e15 + 0.5, 0, 1e15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.decimals);
        EXPECT_EQ(RoundByPrecision(c.value, AnyDecimals, c.decimals, s), c.expected);
    }
}

TEST(Rounding, ClassesTakeTheirDecimalsFromTheSettings) {
    PrecisionSettings s;
    EXPECT_EQ(RoundByPrecision(1.23456, Coordinates, 7, s), 1.235); // caller's decimals ignored
    EXPECT_EQ(RoundByPrecision(1.23456, BalanceHectares, 0, s), 1.23456);
    EXPECT_EQ(RoundByPrecision(1.23456, LineLength, 0, s), 1.23);
    s.Decimals[Coordinates] = 1;
    EXPECT_EQ(RoundByPrecision(1.25, Coordinates, 0, s), 1.2);
    // Decimals out of range and an unknown class throw instead of being clamped; nine decimals
    // still pass in the test above.
    s.Decimals[ParcelArea] = 12;
    EXPECT_THROW(RoundByPrecision(1, ParcelArea, 0, s), VlmError);
    EXPECT_THROW(RoundByPrecision(1, 9, 0, s), VlmError);
    EXPECT_THROW(RoundByPrecision(1, AnyDecimals, -1, s), VlmError);
}

// A negative value that rounds to zero loses its minus: -0.001 gives "0,00".
TEST(Rounding, TextIsPaddedToTheDecimals) {
    const PrecisionSettings s;
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {7, 3, "7,000"},          {7.25, 3, "7,250"},
        {3.999, 2, "4,00"},       {12, 0, "12"},
        {12.5, 0, "12"},          {12.5, 3, "12,500"},
        {-2.125, 2, "-2,12"},     {0, 2, "0,00"},
        {0.00001, 6, "0,000010"}, {2345678.12345, 4, "2345678,1234"},
        {-0.001, 2, "0,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RoundByPrecisionText(c.value, AnyDecimals, c.decimals, s), QString(c.text));
    }
    EXPECT_EQ(RoundByPrecisionText(431.5, Coordinates, 0, s), "431,500");
}

TEST(Rounding, PointLineColumns) {
    const PrecisionSettings s;
    // The number is zero-padded to 5 places, X and Y take 15 each and the height 11, so the height
    // starts at offset 35. The name follows three spaces, trimmed.
    EXPECT_EQ(FormatPointLine("12", " K7 ", 431.5L, 782.25L, 54.2L, s),
              "00012        431,500        782,250     54,200   K7");
    // Nothing is cut: a long number and a long coordinate shift the columns.
    EXPECT_EQ(FormatPointLine("1234567", "", 123456789012.5L, 1, 100, s),
              "1234567123456789012,500          1,000    100,000   ");
    // The height is rounded to three decimals, ties to even.
    EXPECT_EQ(FormatPointLine("1", "", 1, 1, 0.0625L, s).mid(35, 11), "      0,062");
    EXPECT_EQ(FormatPointLine("1", "", 1, 1, 0.1875L, s).mid(35, 11), "      0,188");
}

// Each axis is judged alone, so 0.011 on both is close although the diagonal is longer. The limit
// acts on millimetres: 0.0114 counts as 0.011 and passes, 0.0116 as 0.012 and fails.
TEST(Rounding, PointsCloseWithinElevenMillimetres) {
    const PrecisionSettings s;
    struct Case {
        double dx, dy;
        bool close;
    } cases[] = {
        {0.011, 0.011, true}, {0.0114, 0, true},      {0, 0.0114, true},  {0.012, 0, false},
        {0, 0.012, false},    {-0.011, -0.011, true}, {0.0116, 0, false}, {0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        EXPECT_EQ(PointsClose(5400000.5, 1300000.25, 5400000.5 + c.dx, 1300000.25 + c.dy, s), c.close);
    }
}
