#pragma once
#include <QString>

#include <array>
#include <optional>
#include <vector>

// The land balance of a parcel: soil-group and plan-contour areas sorted into
// the columns of the land kinds, and the parcel's land-kind area columns
// derived from it.
namespace Geometry {
// Rows 1..3 (row 1: soil groups and plan contours of uses beginning with
// "1"; row 2: the other plan contours; row 3: totals) by columns 1..10,
// addressed as Balance[row - 1][column - 1].
using BalanceTable = std::array<std::array<double, 10>, 3>;

struct SoilGroupArea {
    int TypeLand = 0; // `ID_TypeLand` (Null counts 0)
    double Area = 0;  // stored `Area`, negative for a cut-out group
};

struct PlanContourArea {
    // The `Number` of its `TypeLand` row read as a whole number; nothing when
    // the land type is not in the directory.
    std::optional<int> LandTypeCode;
    // The `Number` of its `TypeUses` row; nothing when the use is not in the
    // directory.
    std::optional<QString> UseCode;
    double Area = 0;
};

// The parcel's `Object` columns; nothing means Null.
struct ParcelLandColumns {
    std::optional<double> Area_Ground;
    std::optional<double> Area_Garden;
    std::optional<double> Area_Field;
    std::optional<double> Area_Agro;
    std::optional<double> Area_Build;
};

struct LandBalanceResult {
    BalanceTable Balance{};
    // Set when the parcel's area is not 0 and the automatic setting is on.
    bool WriteParcel = false;
    ParcelLandColumns Columns;
};

int SoilGroupColumn(int typeLand);
int PlanContourColumn(std::optional<int> landTypeCode);
int PlanContourRow(const std::optional<QString>& useCode);

// parcelArea: the parcel's `Area`; automatic: the setting
// "Автоматический подсчёт экспликации агрогрупп и плана" is "Да".
LandBalanceResult CalcLandBalance(const std::vector<SoilGroupArea>& soilGroups,
                                  const std::vector<PlanContourArea>& planContours, double parcelArea,
                                  bool automatic);
} // namespace Geometry
