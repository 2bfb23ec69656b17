// The code tables of the previous-version import.
#include "exchange/prevversion/PrevVersionCodes.h"

#include <gtest/gtest.h>

namespace {
// Checks the functions that turn codes and wordings of the previous version into register codes,
// by running tables of input and expected result through them. No database or folder is needed. An
// empty optional means that the source value has no counterpart, which leaves the choice of a
// default to the caller.
QString u(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

TEST(PrevVersionCodes, CodeTables) {
    using namespace PrevVersionCodes;
    // The wording has to match exactly: a capital first letter or a trailing blank already finds
    // nothing.
    const std::pair<const char*, std::optional<int>> rights[] = {
        {"приватної власності на землю", 11},
        {"власності на землю", 12},
        {"власності на земельну ділянку", 12},
        {"постійного користування землею", 13},
        {"колективної власності на землю", 14},
        {"тимчасового користування", 21},
        {"оренди землі", 22},
        {"Оренди землі", std::nullopt},
        {"оренди землі ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, code] : rights)
        EXPECT_EQ(TypeLegalOfActRight(u(text)), code) << text;
    const std::pair<int, std::optional<int>> legal[] = {{205, 11}, {200, 12},           {202, 13},
                                                        {206, 13}, {201, 14},           {204, 22},
                                                        {208, 22}, {203, std::nullopt}, {207, std::nullopt}};
    for (const auto& [source, code] : legal)
        EXPECT_EQ(TypeLegalOfTypeRight(source), code) << source;
    // The numbers are not simply shifted: 1 gives 3 and 2 stays 2.
    const std::pair<int, std::optional<int>> personal[] = {
        {0, 1}, {1, 3}, {2, 2}, {3, 4}, {4, 5}, {5, 6}, {7, std::nullopt}, {-1, std::nullopt}};
    for (const auto& [source, code] : personal)
        EXPECT_EQ(TypeRightOfPersonal(source), code) << source;
    // An entity adds 2, and a citizenship other than 804, zero included, adds 1.
    EXPECT_EQ(TypeUserOf(false, 804), 1);
    EXPECT_EQ(TypeUserOf(false, 643), 2);
    EXPECT_EQ(TypeUserOf(true, 804), 3);
    EXPECT_EQ(TypeUserOf(true, 0), 4);
}
