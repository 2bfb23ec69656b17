#pragma once
#include <vector>

// How the rings of one figure lie in one another, for a figure whose record
// does not say which rings belong together (a shape's parts, the rings of
// several contours written as one).
namespace Geometry {

struct RingPlace {
    double X = 0;
    double Y = 0;
};
using PlaceRing = std::vector<RingPlace>;

// Where a place lies against the closed line of a ring (its last place
// joined back to its first): 1 inside, -1 outside, 0 on it.
int PlaceAgainstRing(const PlaceRing& ring, double x, double y);

// Whether ring a lies inside ring b: none of its places (nor, when all of
// them lie on b's line, the middles of its sides) outside b, one inside.
bool RingInside(const PlaceRing& a, const PlaceRing& b);

// A ring's area by the shoelace sum, signed: positive for a ring running
// clockwise with X north and Y east.
double SignedRingArea(const PlaceRing& ring);

struct RingNest {
    std::vector<int> Depth;  // how many larger rings hold the ring
    std::vector<int> Around; // the smallest ring holding it; -1 for none
};
// The nesting of the rings: a ring of fewer than three places, or without
// area, holds none and lies in none.
RingNest NestRings(const std::vector<PlaceRing>& rings);

} // namespace Geometry
