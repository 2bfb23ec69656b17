/*
 * Checks how soil areas and plan contours are summed into a balance table, and how per-parcel
 * columns are derived from it and the parcel area. Soil entries are pairs of group code and area;
 * contours add an optional code and an optional string that selects the row. Column functions
 * count from 1 while Balance is indexed from 0, so column 6 is read as index 5.
 */
#include "geometry/LandBalance.h"

#include <gtest/gtest.h>

using namespace Geometry;

TEST(LandBalance, ToleranceOfATenthAgainstTheParcelArea) {
    LandBalanceResult r = CalcLandBalance({{1, 9999.95}}, {}, 10000, true);
    ASSERT_TRUE(r.WriteParcel);
    EXPECT_EQ(r.Columns.Area_Ground, 10000);
    EXPECT_EQ(r.Columns.Area_Agro, 10000);
    EXPECT_FALSE(r.Columns.Area_Build);
    EXPECT_FALSE(r.Columns.Area_Field);
    EXPECT_FALSE(r.Columns.Area_Garden);

    // Here the gap is 0.2, so the sum is kept and the remainder goes to Area_Build.
    r = CalcLandBalance({{1, 9999.8}}, {}, 10000, true);
    EXPECT_EQ(r.Columns.Area_Ground, 9999.8);
    EXPECT_EQ(r.Columns.Area_Agro, 9999.8);
    // Must stop the test when empty, because the optional is dereferenced next.
    ASSERT_TRUE(r.Columns.Area_Build);
    EXPECT_NEAR(*r.Columns.Area_Build, 0.2, 1e-9);

    // Within means strictly less than 0.1 away.
    r = CalcLandBalance({{1, 9999.9375}}, {}, 10000, true);
    EXPECT_EQ(r.Columns.Area_Ground, 10000);
    // 9999.875 and 0.125 are exact in binary, so the difference can be compared with EXPECT_EQ,
    // unlike 0.2 above.
    r = CalcLandBalance({{1, 9999.875}}, {}, 10000, true);
    EXPECT_EQ(r.Columns.Area_Ground, 9999.875);
    EXPECT_EQ(r.Columns.Area_Build, 0.125);
}

TEST(LandBalance, FieldsGardensAndEmptyParcels) {
    // Groups 13 and 14 add up to Area_Field, 300 + 200 = 500; with 50 of garden that makes 550
    // agricultural, leaving 1000 - 550 = 450 for Area_Build.
    LandBalanceResult r = CalcLandBalance({{13, 300}, {14, 200}, {10, 50}}, {}, 1000, true);
    EXPECT_EQ(r.Balance[0][5], 300);
    EXPECT_EQ(r.Balance[0][4], 200);
    EXPECT_EQ(r.Balance[0][3], 50);
    EXPECT_EQ(r.Columns.Area_Field, 500);
    EXPECT_EQ(r.Columns.Area_Garden, 50);
    EXPECT_FALSE(r.Columns.Area_Ground);
    EXPECT_EQ(r.Columns.Area_Agro, 550);
    EXPECT_EQ(r.Columns.Area_Build, 450);

    // Without any areas the columns stay empty rather than zero, and the whole parcel falls to
    // Area_Build.
    r = CalcLandBalance({}, {}, 1234.5, true);
    EXPECT_FALSE(r.Columns.Area_Ground);
    EXPECT_FALSE(r.Columns.Area_Field);
    EXPECT_FALSE(r.Columns.Area_Garden);
    EXPECT_FALSE(r.Columns.Area_Agro);
    EXPECT_EQ(r.Columns.Area_Build, 1234.5);
}

TEST(LandBalance, PlanContourRowsAndColumns) {
    LandBalanceResult r = CalcLandBalance({}, {{351, QString("12"), 40}}, 1000, true);
    EXPECT_EQ(r.Balance[0][7], 40);
    r = CalcLandBalance({}, {{351, QString("23"), 40}}, 1000, true);
    EXPECT_EQ(r.Balance[1][7], 40);
    EXPECT_EQ(r.Balance[0][7], 0);
    // A contour without a string counts in row 0; one without a code keeps its row but lands in
    // column 10, as code 999 does.
    r = CalcLandBalance({}, {{351, std::nullopt, 40}}, 1000, true);
    EXPECT_EQ(r.Balance[0][7], 40);
    r = CalcLandBalance({}, {{std::nullopt, QString("23"), 40}}, 1000, true);
    EXPECT_EQ(r.Balance[1][9], 40);

    const int columns[][2] = {
        {5, 3},   {7, 4},   {10, 4},  {21, 4},  {33, 4},  {56, 4},   {376, 4},  {576, 4},  {11, 5},
        {12, 6},  {35, 8},  {351, 8}, {359, 8}, {371, 8}, {571, 8},  {36, 9},   {361, 9},  {369, 9},
        {372, 9}, {572, 9}, {1, 10},  {6, 10},  {34, 10}, {360, 10}, {370, 10}, {377, 10}, {999, 10},
    };
    for (const auto& c : columns)
        EXPECT_EQ(PlanContourColumn(c[0]), c[1]) << c[0];
    const int soil[][2] = {{1, 3}, {0, 3}, {10, 4}, {14, 5}, {13, 6}, {12, 3}};
    for (const auto& c : soil)
        EXPECT_EQ(SoilGroupColumn(c[0]), c[1]) << c[0];
}

TEST(LandBalance, SubtotalsAndTotals) {
    const LandBalanceResult r = CalcLandBalance(
        {{1, 100}, {10, 20}, {1, -5}},
        {{5, QString("1"), 7}, {35, QString("2"), 3}, {36, QString("2"), 4}, {999, QString("1"), 1}}, 0,
        true);
    EXPECT_FALSE(r.WriteParcel); // parcel area 0
    const auto& b = r.Balance;
    EXPECT_EQ(b[0][2], 102);      // 100 - 5 + plan code 5
    EXPECT_EQ(b[0][1], 102 + 20); // columns 3..6
    EXPECT_EQ(b[0][6], 1);        // columns 8..10
    EXPECT_EQ(b[0][0], 123);
    EXPECT_EQ(b[1][6], 7);
    EXPECT_EQ(b[1][0], 7);
    // Row 2 adds the two rows above it: 123 + 7 = 130.
    EXPECT_EQ(b[2][0], 130);
    EXPECT_EQ(b[2][7], 3);
    EXPECT_EQ(b[2][8], 4);
}

TEST(LandBalance, SettingOffComputesTheBalanceOnly) {
    // The parcel area is nonzero, so only the false flag can clear WriteParcel.
    const LandBalanceResult r = CalcLandBalance({{1, 500}}, {}, 1000, false);
    EXPECT_FALSE(r.WriteParcel);
    EXPECT_EQ(r.Balance[2][0], 500);
}
