#pragma once
#include "geometry/PolygonBlob.h"

#include <optional>
#include <vector>

// Recalculation of a contour of the kinds that carry their own point table:
// servitudes, restrictions, soil groups, plan contours, notes and lease
// polygons. Rings end at the point whose Number equals the ring's first
// point's Number; the next point starts a new ring of the same contour.
namespace Geometry {
enum class ContourKind { Servitut, Limitation, AgroGroup, PlanContour, Note, LeasePoly };

// One point row in stored order (X north, Y east). LenLine is rewritten for
// every point but the first of each ring, which keeps its stored value.
struct ContourPoint {
    double Number = 0;
    double X = 0;
    double Y = 0;
    std::optional<double> LenLine;
};

struct ContourOptions {
    ContourKind Kind = ContourKind::Servitut;
    // The setting "Площадь против часовой стрелки" is "+": the area loses its sign.
    bool AreaAbsolute = true;
    // Soil group: `ID_TypeArea` is true, area and perimeter are negated.
    bool TypeAreaNegative = false;
    // Plan contour: `ID_TypePlan` (0 area, 1 line, 2 point).
    int TypePlan = 0;
};

// What the recalculation writes into the contour record. A column is written
// only when its Write flag is set; the others keep their stored values.
struct ContourResult {
    int PointCount = 0;
    // The raw results: the area with the sign the setting leaves it, and
    // the sum of the rounded segment lengths (lease totals add these).
    double A = 0;
    double L = 0;

    bool WriteArea = false;
    double Area = 0;
    bool WritePerimetr = false;
    double Perimetr = 0;
    bool WriteCentre = false;
    double XCenter = 0;
    double YCenter = 0;

    // Extent of the points, X north (`XMin` ... `YMax` of a lease polygon,
    // `TMain.NoteExtent` of a note). HasExtent is false when there is none
    // (no points; a lease polygon over a parcel of area 0): the values are 0
    // then and count in no total.
    bool HasExtent = false;
    double XMin = 0;
    double YMin = 0;
    double XMax = 0;
    double YMax = 0;

    // Shape columns and blob (servitude, restriction, soil group, plan
    // contour): `ObjType`, `ObjXMin` = smallest easting ..., `ObjParts`,
    // `ObjPoints`, `Polygon`.
    bool WriteShape = false;
    PolygonShape Shape;
    // A contour without points: `ObjXMin` ... `ObjPoints` become 0 and
    // `Polygon` Null; `ObjType`, `Area`, `Perimetr` and the centre stay.
    bool ClearShape = false;
};

// Recalculates one contour: LenLine of the points (in place), then the
// record's values. An area of exactly 0 is written as 0 with the perimeter
// and centre as computed.
ContourResult RecalcContour(std::vector<ContourPoint>& points, const ContourOptions& options);

// A lease polygon without points takes its parcel's values: its extent,
// area and perimeter when the parcel's area is not 0, otherwise zeros. Only
// the extent and (area not 0) the centre are written into the polygon.
struct ParcelValues {
    double Area = 0;
    double Perimetr = 0;
    double XMin = 0;
    double YMin = 0;
    double XMax = 0;
    double YMax = 0;
};
ContourResult LeasePolygonFromParcel(const ParcelValues& parcel);

// Totals of a lease over its polygons: the extent over the polygons that
// have one (0 when none has), the sum of the signed areas and of the
// perimeters.
struct LeaseTotals {
    double XMin = 0;
    double YMin = 0;
    double XMax = 0;
    double YMax = 0;
    double Area = 0;
    double Perimetr = 0;
};
LeaseTotals SumLeasePolygons(const std::vector<ContourResult>& polygons);
} // namespace Geometry
