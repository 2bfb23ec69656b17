#pragma once
#include <cstddef>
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

// How the contours of a figure count together. Ring k belongs to contour
// ringContour[k] (0 to contourCount - 1); a contour's first ring comes
// before its others. The rings of all contours are nested together
// (NestRings). A contour whose first ring lies inside an odd number of
// rings (inside an outer ring, not inside a cut-out) is a cut-out typed as
// a contour of its own: it counts with the contour owning the smallest ring
// around its first ring, and with whatever that one counts with. Any other
// contour (a separate plot, an island inside a cut-out, a contour without
// rings) counts by itself. Returns for each contour the contour it counts
// with: itself when it counts by itself.
std::vector<size_t> ContourGroups(const std::vector<PlaceRing>& rings, const std::vector<size_t>& ringContour,
                                  size_t contourCount);

// The area of a figure from its contours' signed areas (each the sum of its
// rings' signed areas): the areas of the contours counting together
// (ContourGroups) are summed with their signs, so that a cut-out contour
// drawn against the contour around it subtracts, and the sums are added
// taken absolute, so that separate contours add whichever way they run.
long double NestedAreaSum(const std::vector<size_t>& groups, const std::vector<long double>& contourAreas);

} // namespace Geometry
