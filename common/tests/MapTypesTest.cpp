/*
 * Checks that the 32-bit swap reverses the four bytes in memory and undoes itself when applied
 * twice.
 */
#include "common/MapTypes.h"

#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

TEST(MapTypes, SwapInt32ReversesTheBytesAndTwiceGivesTheValueBack) {
    const int32_t swapped = ArcView::SwapInt32(9994);
    unsigned char raw[4];
    std::memcpy(raw, &swapped, 4);
    unsigned char original[4];
    const int32_t v = 9994;
    std::memcpy(original, &v, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(raw[i], original[3 - i]);
    // Holds on a little-endian processor, where swapped bytes read as big-endian.
    EXPECT_EQ(qFromBigEndian<qint32>(&swapped), 9994);
    EXPECT_EQ(ArcView::SwapInt32(swapped), 9994);
}
