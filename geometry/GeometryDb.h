#pragma once
#include "geometry/GeometryRounding.h"
#include "geometry/LandBalance.h"

#include <optional>

class DbConnection;

// The recalculations of a parcel and of its contours on the database rows.
// Each function reads the rows it needs with a few statements (one per
// table), runs the geometry kernels in memory and writes the results back
// with prepared statements, all in one transaction: an error rolls every row
// back to what it was and reaches the caller as VlmError. Called inside a
// transaction of the caller's, the work runs under a savepoint instead, so a
// failure undoes only its own writes.
//
// The register window's members are thin wrappers: each takes the key of its
// current row, calls the function with RecalcSettingsFromSettings() and
// refreshes the working data module's datasets afterwards.
//   TMain.RecalcContours     -> RecalcContours (the parcel of DM1.QbObject);
//                               the wrapper skips the call when the current
//                               contour or point of the window has no key
//   TMain.BuildObjectShape   -> BuildObjectShape
//   TMain.CalcLandBalance    -> CalcLandBalance (result kept as TMain.LandBalance;
//                               so is the balance RecalcContours and
//                               BuildObjectShape return)
//   TMain.RecalcServitut     -> RecalcServitut (DM1.TbServitut)
//   TMain.RecalcLimitation   -> RecalcLimitation (DM1.TbLimination)
//   TMain.RecalcAgroGroup    -> RecalcAgroGroup (DM1.TbAgro)
//   TMain.RecalcPlanContour  -> RecalcPlanContour (DM1.TbPlan)
//   TMain.RecalcNote         -> RecalcNote (DM1.TbNote; result kept as TMain.NoteExtent)
//   TMain.RecalcLeasePoly    -> RecalcLeasePoly (the lease of DM1.QbLease)
//   TMain.RenumberPoints(k)  -> RenumberPoints (k 5: DM1.TbPolygon's key,
//                               18: DM1.TbAgro's, 20: DM1.TbPlan's)
namespace Geometry::Db {

// The settings the recalculations read, taken at the moment of the call.
struct RecalcSettings {
    PrecisionSettings Precision;
    // "Площадь против часовой стрелки" is "+": contour areas lose their sign.
    bool AreaAbsolute = true;
    // "Автоматический подсчёт экспликации агрогрупп и плана" is "Да": the
    // shape record's rebuild runs the land balance, which writes the parcel's
    // land-kind areas.
    bool AutoLandBalance = false;
};

// From the settings of the run. A decimals setting that is not a whole number
// throws VlmError.
RecalcSettings RecalcSettingsFromSettings();

struct ParcelRecalcResult {
    // False when the parcel has no contour: nothing was written.
    bool Recalculated = false;
    // The land balance, when the automatic setting made the shape record's
    // rebuild compute it.
    std::optional<BalanceTable> LandBalance;
};

// Lengths, steepness marks, directions, corners and letters of every point of
// the parcel's boundary contours; area, perimeter, extent and centre of every
// contour and of the parcel; then the parcel's shape record (and the land
// balance), as BuildObjectShape does.
ParcelRecalcResult RecalcContours(DbConnection& connection, int idObject, const RecalcSettings& settings);

// The parcel's `ObjShp` row (companion columns, `VlmType` and the blob) from
// all its contour points; then the land balance when the automatic setting is
// on (its result is returned).
std::optional<BalanceTable> BuildObjectShape(DbConnection& connection, int idObject,
                                             const RecalcSettings& settings);

// The land balance of the parcel's soil groups and plan contours; the
// parcel's `Area_Ground`, `Area_Garden`, `Area_Field`, `Area_Agro` and
// `Area_Build` are written when the automatic setting is on and its `Area`
// is not 0.
BalanceTable CalcLandBalance(DbConnection& connection, int idObject, const RecalcSettings& settings);

// One contour of its kind from its points: `LenLine` of the points; `Area`,
// `Perimetr`, centre, shape columns and blob of the record.
void RecalcServitut(DbConnection& connection, int idServitut, const RecalcSettings& settings);
void RecalcLimitation(DbConnection& connection, int idLimination, const RecalcSettings& settings);
void RecalcAgroGroup(DbConnection& connection, int idGround, const RecalcSettings& settings);
void RecalcPlanContour(DbConnection& connection, int idLand, const RecalcSettings& settings);

// The extent of a note's points, X north (TMain.NoteExtent).
struct NoteExtent {
    double XMin = 0;
    double YMin = 0;
    double XMax = 0;
    double YMax = 0;
};
// `LenLine` of the note's points, its `Area` and `Perimetr`; the extent is
// returned, not written.
NoteExtent RecalcNote(DbConnection& connection, int idNote, const RecalcSettings& settings);

// Every polygon of the lease (a polygon without points takes its parcel's
// values), then the lease's extent, area and perimeter over its polygons.
void RecalcLeasePoly(DbConnection& connection, int idLease, const RecalcSettings& settings);

// Kinds of RenumberPoints.
enum RenumberKind {
    RenumberParcelContour = 5, // `Point` of a `Polygon`
    RenumberSoilGroup = 18,    // `GroundPoint` of a `Ground`
    RenumberPlanContour = 20,  // `LandPoint` of a `Land`
};
// Consecutive `Number`s and `SortNumber`s of the contour's points in their
// order, closing the rings; other kinds do nothing.
void RenumberPoints(DbConnection& connection, int kind, int idContour);
} // namespace Geometry::Db
