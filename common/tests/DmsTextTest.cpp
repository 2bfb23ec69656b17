#include "common/DmsText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
constexpr double kSecond = 1.0 / 3600;
}

// The seconds are rounded to the shown decimals first, and only then is the
// angle split: a carried second moves the minutes and the degrees.
TEST(DmsText, RoundsBeforeSplitting) {
    const struct {
        double deg;
        int decimals;
        const char* text;
    } cases[] = {
        {179.99999, 0, "180° 0' 0\""},
        {180 - 0.4 * kSecond, 0, "180° 0' 0\""},
        {180 - 0.6 * kSecond, 0, "179° 59' 59\""},
        {10 + 59.9996 / 60 / 60 + 59.0 / 60, 3, "11° 0' 0,000\""},
        {10 + 59.9994 / 60 / 60 + 59.0 / 60, 3, "10° 59' 59,999\""},
        {12 + 34.0 / 60 + 59.96 * kSecond, 1, "12° 35' 0,0\""},
        {12 + 34.0 / 60 + 59.94 * kSecond, 1, "12° 34' 59,9\""},
        {359 + 59.0 / 60 + 59.9999 * kSecond, 0, "360° 0' 0\""},
        {359 + 59.0 / 60 + 59.9999 * kSecond, 2, "360° 0' 0,00\""},
        {87.5125, 0, "87° 30' 45\""},
        {87.5125, 2, "87° 30' 45,00\""},
        {0, 2, "0° 0' 0,00\""},
        // The sign sits on the first non-zero part.
        {-0.5, 0, "0° -30' 0\""},
        {-(179.99999), 0, "-180° 0' 0\""},
        {-(59.6 * kSecond), 0, "0° -1' 0\""},
        {-(12.4 * kSecond), 0, "0° 0' -12\""},
        {-(0.4 * kSecond), 0, "0° 0' 0\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.deg << " at " << c.decimals);
        EXPECT_EQ(DmsText::Text(c.deg, c.decimals, QStringLiteral("° "), QStringLiteral("' "),
                                QStringLiteral("\"")),
                  QString::fromUtf8(c.text));
    }
}

TEST(DmsText, PartsAndOddInput) {
    const VlmTypes::TDms r = DmsText::Rounded(-(2 + 59.0 / 60 + 59.95 * kSecond), 1);
    EXPECT_EQ(r.D, -3);
    EXPECT_EQ(r.M, 0);
    EXPECT_DOUBLE_EQ(r.S, 0);
    const VlmTypes::TDms s = DmsText::Rounded(45 + 7.25 * kSecond, 2);
    EXPECT_EQ(s.D, 45);
    EXPECT_EQ(s.M, 0);
    EXPECT_DOUBLE_EQ(s.S, 7.25);
    // No number, no angle; decimals outside 0 .. 9 are held to that range.
    const VlmTypes::TDms n = DmsText::Rounded(std::numeric_limits<double>::quiet_NaN(), 2);
    EXPECT_EQ(n.D, 0);
    EXPECT_EQ(n.M, 0);
    EXPECT_EQ(n.S, 0);
    EXPECT_EQ(DmsText::Text(1.5, -3, QStringLiteral("°"), QStringLiteral("'"), QString()),
              QStringLiteral("1°30'0"));
}
