#pragma once
#include "geometry/GeometryRounding.h"

#include <vector>

// Segment intersection with a height along the first segment, the segment and
// rectangle test, and the renumbering of a contour's points.
namespace Geometry {
// The last intersection point kept by the register window.
struct CrossPoint {
    double X = 0;
    double Y = 0;
    double H = 0;
};

struct SegmentCrossing {
    int Result = 0;      // 1 when the mode's test holds
    bool Stored = false; // Point replaces the kept crossing point
    CrossPoint Point;
};

// Segment A from P1 (height H1) to P2 (H2), segment B from P3 to P4 (H3, H4
// unused). The crossing point is rounded by class 1 and its height runs
// linearly from H1 to H2. Mode 0: on A and not P2; 1: also on B; 2: on A and
// on B; 3: on A (and the point is stored whatever the result).
SegmentCrossing IntersectSegments(int Mode, long double X1, long double Y1, long double H1, long double X2,
                                  long double Y2, long double H2, long double X3, long double Y3,
                                  long double H3, long double X4, long double Y4, long double H4,
                                  const PrecisionSettings& settings);

struct RectCrossing {
    bool Touches = false;
    bool Stored = false; // an edge crossing was stored as the kept crossing point
    CrossPoint Point;
};
// Whether the segment touches the closed rectangle: an end inside, or a
// crossing with an edge (left, top, right, bottom, first one wins).
RectCrossing SegmentCrossesRect(double XMin, double YMin, double XMax, double YMax, double X1, double Y1,
                                double X2, double Y2, const PrecisionSettings& settings);

// A point row of the contour in its current order.
struct RenumberPoint {
    double X = 0;
    double Y = 0;
};
struct Renumbering {
    std::vector<double> Numbers;     // new `Number` of each row
    std::vector<double> SortNumbers; // new `SortNumber`: 1, 2, 3 ...
};
// Consecutive numbers from 1; a row lying exactly on its ring's first point
// closes the ring and takes that point's number, and the row after it begins
// a new ring.
Renumbering RenumberPoints(const std::vector<RenumberPoint>& rows);
} // namespace Geometry
