/*
 * Sorts soil-group and plan-contour areas into a table of land kinds and derives the parcel's own
 * area columns from its totals. The row and column functions count from 1, and CalcLandBalance
 * subtracts 1 to index the table. Single columns are filled first, then each row's subtotals, then
 * the totals row, and last the parcel's columns, since each step reads the one before.
 */
#include "geometry/LandBalance.h"

#include <algorithm>
#include <cmath>

namespace Geometry {
namespace {
bool isOneOf(int v, std::initializer_list<int> list) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// Within the tolerance of 0.1 of the parcel's area.
constexpr double kTolerance = 0.1;
bool near(double a, double b) {
    return std::fabs(a - b) < kTolerance;
}
} // namespace

int SoilGroupColumn(int typeLand) {
    switch (typeLand) {
    case 10:
        return 4;
    case 14:
        return 5;
    case 13:
        return 6;
    default:
        return 3;
    }
}

int PlanContourColumn(std::optional<int> landTypeCode) {
    if (!landTypeCode)
        return 10;
    const int c = *landTypeCode;
    if (c == 5)
        return 3;
    if ((c >= 7 && c <= 10) || (c >= 21 && c <= 33) || isOneOf(c, {56, 376, 426, 436, 446, 496, 546, 576}))
        return 4;
    if (c == 11)
        return 5;
    if (c == 12)
        return 6;
    if (c == 35 || (c >= 351 && c <= 359) || isOneOf(c, {371, 421, 431, 441, 491, 541, 571}))
        return 8;
    if (c == 36 || (c >= 361 && c <= 369) || isOneOf(c, {372, 422, 432, 442, 492, 542, 572}))
        return 9;
    return 10;
}

int PlanContourRow(const std::optional<QString>& useCode) {
    if (!useCode)
        return 1;
    return useCode->startsWith(u'1') ? 1 : 2;
}

LandBalanceResult CalcLandBalance(const std::vector<SoilGroupArea>& soilGroups,
                                  const std::vector<PlanContourArea>& planContours, double parcelArea,
                                  bool automatic) {
    LandBalanceResult r;
    BalanceTable& b = r.Balance;
    for (const SoilGroupArea& g : soilGroups)
        b[0][size_t(SoilGroupColumn(g.TypeLand) - 1)] += g.Area;
    for (const PlanContourArea& p : planContours)
        b[size_t(PlanContourRow(p.UseCode) - 1)][size_t(PlanContourColumn(p.LandTypeCode) - 1)] += p.Area;
    for (int row = 0; row < 2; ++row) {
        auto& v = b[size_t(row)];
        // Column 2 sums columns 3 to 6, column 7 sums 8 to 10, and column 1 adds the two. The
        // sorting above puts nothing into these three, so plain assignment loses no area.
        v[1] = v[2] + v[3] + v[4] + v[5];
        v[6] = v[7] + v[8] + v[9];
        v[0] = v[1] + v[6];
    }
    for (size_t col = 0; col < 10; ++col)
        b[2][col] = b[0][col] + b[1][col];

    if (parcelArea == 0 || !automatic)
        return r;
    r.WriteParcel = true;
    const double A = parcelArea;
    // A zero total becomes Null, and a total within the tolerance snaps to the parcel's area: with
    // A = 500, 499.95 gives 500 while 499.8 stays.
    auto column = [&](double total) -> std::optional<double> {
        if (total == 0)
            return std::nullopt;
        return near(total, A) ? A : total;
    };
    ParcelLandColumns& c = r.Columns;
    c.Area_Ground = column(b[2][2]);
    c.Area_Field = column(b[2][4] + b[2][5]);
    c.Area_Garden = column(b[2][3]);
    // The remainder keeps its sign: A = 500 and a grand total of 520 give -20. Within the
    // tolerance the column stays Null.
    if (!near(b[2][0], A))
        c.Area_Build = A - b[2][0];
    const double s = c.Area_Ground.value_or(0) + c.Area_Field.value_or(0) + c.Area_Garden.value_or(0);
    c.Area_Agro = column(s);
    return r;
}
} // namespace Geometry
