#pragma once
#include "geometry/GeometryRounding.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <unordered_map>
#include <vector>

// Recalculation of a parcel's boundary contours: per point the arriving
// segment's length and steepness mark, the leaving direction, the corner
// angle and the neighbour letters; per contour its area, perimeter, extent
// and centre; for the parcel the totals. X north, Y east.
namespace Geometry {
// One `Point` row in vertex order. The nullable columns hold their stored
// values on entry and the values to write back on return.
struct BoundaryPoint {
    double Number = 0;
    double X = 0;
    double Y = 0;
    double Z = 0; // height; a Null height counts as 0
    std::optional<double> LenLine;
    std::optional<double> CutIn;
    std::optional<double> DCut;
    std::optional<QString> Flag; // "Y" for a steep arriving segment, empty otherwise
    // The `Litera` of the point's `Vector` rows in their order.
    QStringList VectorLiteras;
    // Rebuilt from VectorLiteras: joined without separators, at most 5 characters.
    QString Litera;
    // The point type in force from this point on (Null: the previous one
    // stays) and its part count; read by the line buffers of BoundaryOptions.
    std::optional<int> ID_TypePoint;
    int Part = 0;
};

// One `Polygon` row with its points. Area, Perimetr, extent and centre are
// the values to write; Written is false for a contour without points.
struct BoundaryContour {
    std::vector<BoundaryPoint> Points;
    bool Written = false;
    double Area = 0; // signed: positive when the rings run clockwise, north up
    double Perimetr = 0;
    double XMin = 0;
    double YMin = 0;
    double XMax = 0;
    double YMax = 0;
    double XCenter = 0;
    double YCenter = 0;
};

// The parcel's `Object` columns; written only when Write is set (the total
// area by either formula is not 0).
struct ParcelTotals {
    bool Write = false;
    double Area = 0;         // |sum X(Ynext - Yprev)| / 2, class 2
    double Area_Control = 0; // |sum Y(Xprev - Xnext)| / 2, class 2
    double Perimetr = 0;     // rounded to 2 decimals
    double XMin = 0;
    double YMin = 0;
    double XMax = 0;
    double YMax = 0;
    double XCenter = 0;
    double YCenter = 0;
};

// How the drawing editor's recalculation walks the same points.
struct BoundaryOptions {
    // Every ring counts on its own: a new ring in a contour starts its sums,
    // perimeter and extent afresh, the parcel totals add ring by ring and the
    // contour keeps the values of its last ring.
    bool RingTotals = false;
    // With RingTotals: every ring's sums are taken absolute ("+").
    bool AreaAbsolute = false;
    // Line and point parcels: the buffer of each point type (`TypePoint`); a
    // point from the second of its ring on adds the buffer of the type in
    // force, divided by its part count when that is 2 or more.
    const std::unordered_map<int, double>* Buffers = nullptr;
};

// What the walk found about the rings.
struct BoundaryRings {
    // Per ring in walking order: its signed area (half its sum), minus the
    // previous ring's from the second ring on.
    std::vector<double> Entries;
    // The point index (over all contours) of the first point of every
    // contour and of every further ring.
    std::vector<int32_t> PartStarts;
};

// Recalculates every contour of the parcel in place and returns the parcel's
// totals. polygonParcel: `ID_Type` below 1 (0 or Null); lines and points get
// lengths and directions but no corners and no area.
ParcelTotals RecalcBoundaryContours(std::vector<BoundaryContour>& contours, bool polygonParcel,
                                    const PrecisionSettings& settings, const BoundaryOptions& options = {},
                                    BoundaryRings* rings = nullptr);

// The corner angle at P between the segments to Next and to Prev, 0 to 360;
// any of the points may lie at (0, 0).
double CornerAngle(double nextX, double nextY, double pX, double pY, double prevX, double prevY);
} // namespace Geometry
