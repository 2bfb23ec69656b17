// The coordinate codec of coded layers: exact on every bit pattern, one
// variant per axis, finite values kept finite.
#include "common/MapCode.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {
// Values are compared as bits because == would call NaN unequal to itself and 0.0 equal to -0.0.
uint64_t bitsOf(double v) {
    return std::bit_cast<uint64_t>(v);
}
double fromBits(uint64_t b) {
    return std::bit_cast<double>(b);
}
} // namespace

TEST(MapCode, BitExactBothWaysOnRandomPatternsPerAxis) {
    // The fixed seed gives the same patterns on every run, so a failure can be repeated.
    std::mt19937_64 random(20261215);
    for (int axis : {0, 1}) {
        int changed = 0;
        for (int i = 0; i < 1000000; ++i) {
            const uint64_t b = random();
            const double v = fromBits(b);
            const double coded = MapCode::EncodeCoordinate(axis, v);
            ASSERT_EQ(bitsOf(MapCode::DecodeCoordinate(axis, coded)), b) << axis << " " << b;
            // The other order as well: decoding a value and encoding the result has to give the
            // same bits, so neither direction may map two values to one.
            ASSERT_EQ(bitsOf(MapCode::EncodeCoordinate(axis, MapCode::DecodeCoordinate(axis, v))), b);
            ASSERT_EQ(std::isfinite(coded), std::isfinite(v));
            changed += bitsOf(coded) != b;
        }
        // About one pattern in 2048 has the exponent of an infinity or NaN, some 488 in a million,
        // and those pass unchanged. The limit leaves room for 1000 unchanged values.
        EXPECT_GT(changed, 999000) << "the codec leaves values as they are";
    }
}

TEST(MapCode, EdgeValuesRoundTripAndAxesDiffer) {
    const double inf = std::numeric_limits<double>::infinity();
    // Both zeros, the smallest normal and subnormal values and the largest finite ones: coding
    // must not turn any of them into an infinity or NaN.
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.001,
                             6500000.125,
                             5512345.678,
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             inf,
                             -inf,
                             std::numeric_limits<double>::quiet_NaN()};
    for (double v : values) {
        for (int axis : {0, 1}) {
            const double c = MapCode::EncodeCoordinate(axis, v);
            EXPECT_EQ(bitsOf(MapCode::DecodeCoordinate(axis, c)), bitsOf(v)) << v << " axis " << axis;
            if (std::isfinite(v))
                EXPECT_TRUE(std::isfinite(c)) << v;
            else
                EXPECT_EQ(bitsOf(c), bitsOf(v)) << "non-finite values pass unchanged";
        }
        // Non-finite values are left out, since both axes pass them through and give equal bits.
        if (std::isfinite(v)) {
            EXPECT_NE(bitsOf(MapCode::EncodeCoordinate(0, v)), bitsOf(MapCode::EncodeCoordinate(1, v))) << v;
        }
    }
    // Decoding with the other axis does not give the value back.
    EXPECT_NE(MapCode::DecodeCoordinate(1, MapCode::EncodeCoordinate(0, 1234.5)), 1234.5);
}
