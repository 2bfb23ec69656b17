#pragma once
#include "geometry/GeometryDb.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class DbConnection;

// Normative money value of soil groups, fertility coefficients from bonitet
// scores, and the comparison of a parcel's area with its soil groups and
// plan contours.
namespace Geometry {

// The farm's values per hectare (`Ksp`), the share's value and the average
// bonitet scores; 0 where the farm has none.
struct FarmValues {
    double CostPay = 0;
    double CostRil = 0; // arable, every kind but 10, 13 and 14
    double CostPas = 0; // pasture, 13
    double CostSin = 0; // meadow, 14
    double CostSad = 0; // perennial plantations, 10
    double AgroRil = 0;
    double AgroPas = 0;
    double AgroSin = 0;
    double AgroSad = 0;
};

QString ShareCostMessage();
// The message asking for the cost of the kind's hectare.
QString KindCostMessage(int landKind);

struct LandCost {
    // Empty without a farm or for a mode other than 0, 1 and 2.
    std::optional<double> Value;
    bool ShareMessage = false; // the share's value is 0
    bool KindMessage = false;  // the kind's cost is 0 (or 1)
    // A missing cost the value depends on was taken as 1.
    bool Substituted = false;
};
// Mode 0: |area| x coef; 1: in money by the kind's cost per hectare; 2: in
// shares (divided by the share's value). Areas in square metres.
LandCost CalcLandCost(const std::optional<FarmValues>& farm, int landKind, int mode, double area,
                      double coef);

// The red flag and difference a comparison writes (no flag: both Null).
struct AreaCheck {
    bool Flag = false;
    double Difference = 0;
};
// Soil groups agree when the areas round to the same hundred square metres;
// the difference is the sum less the parcel's area.
AreaCheck CompareSoilArea(double parcelArea, double soilSum);
// Plan contours agree when the difference rounds to 0 at two decimals.
AreaCheck ComparePlanArea(double parcelArea, double planSum);

// The report variables of a valuation sheet.
struct ValuationAreas {
    double cArea1 = 0; // arable, hectares
    double cArea2 = 0; // pasture (13)
    double cArea3 = 0; // meadow (14)
    double cArea4 = 0; // perennial plantations (10)
};
struct SoilArea {
    int LandKind = 0;
    double Area = 0;
};
ValuationAreas ValuationAreasOf(const std::vector<SoilArea>& groups);

namespace Db {
// The farm of the parcel; none when the parcel has no farm or it is gone.
std::optional<FarmValues> ReadFarm(DbConnection& connection, int idObject);
// More than one contour, or more than 3 points in its first contour.
bool HasGeometry(DbConnection& connection, int idObject);

// Writes the soil comparison of the parcel (`Flag` "ь" and `Difference`,
// or both Null).
void CompareSoilGroups(DbConnection& connection, int idObject);
// Contours (when the parcel has geometry), every plan contour, then the
// parcel's flag and difference against the plan, in one transaction.
void ComparePlan(DbConnection& connection, int idObject, const RecalcSettings& settings);

// What a valuation wrote and what it has to tell.
struct ValuationResult {
    bool Written = false; // `Cost` and `CostTax` written
    QStringList Messages; // the share's message once, the kind's per group
};
// The parcel's contours (with geometry) and soil groups recalculated, the
// soil comparison, then `Cost` = |value| of every group and `CostTax` (the
// rounded total) with `DateTax` = today; one transaction. Costs are not
// written when the farm is missing or a cost was substituted.
ValuationResult ValueParcelWithRecalc(DbConnection& connection, int idObject, const RecalcSettings& settings,
                                      const QDate& today);
// `Cost` = value (with its sign) of every soil group and `CostTax`; one
// transaction, the same rule for missing costs.
ValuationResult ValueParcel(DbConnection& connection, int idObject);
// `Kof` = `Agro` / the farm's average of the kind for every group whose
// `Agro` is not 0 and whose kind has an average.
QStringList FertilityIndexes(DbConnection& connection, int idObject);
// The soil groups' areas by kind, in hectares.
ValuationAreas ReadValuationAreas(DbConnection& connection, int idObject);
} // namespace Db
} // namespace Geometry
