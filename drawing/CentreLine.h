#pragma once
// The centre line of an elongated polygon (a road, a strip of land) between
// two picked vertices of its outline: each inner vertex of one side is
// paired with the nearest point of the other side, and the midpoints of the
// pairs are ordered into a line from the start to the end vertex.
#include "common/PrecisionRounding.h"

#include <vector>

namespace CentreLine {

struct PlanPoint {
    double X = 0; // northing
    double Y = 0; // easting
    bool operator==(const PlanPoint&) const = default;
};

// The two sides between the start S and the end E, without S and E: A walks
// forward from S (after the last vertex the first follows), B backward. A
// vertex lying on the entry before it (or, first in a side, on S) is left out,
// so repeated and closing points count once; S and E picked on the same
// vertex give two empty sides.
struct Sides {
    std::vector<PlanPoint> A;
    std::vector<PlanPoint> B;
};
Sides SplitOutline(const std::vector<PlanPoint>& Ring, int S, int E);

// The centre points of the inner vertices of Side (its first and last entry
// are not paired) against Other. ForwardSide is true for side A. E stands in
// for the neighbour missing past the end of Other; against a side of fewer
// than two vertices no centre point is found.
std::vector<PlanPoint> PairSide(const std::vector<PlanPoint>& Side, const std::vector<PlanPoint>& Other,
                                bool ForwardSide, const PlanPoint& E,
                                const Precision::PrecisionSettings& Settings);

// The line: S, then round by round the unused midpoint nearest to the last
// point of the line (of MA and of MB the nearer one; an exact tie takes MA's),
// then E. A midpoint lying on a point already on the line (S included),
// within Tolerance, is used up when that point joins the line and is never
// appended again.
std::vector<PlanPoint> OrderLine(const PlanPoint& S, std::vector<PlanPoint> MA, std::vector<PlanPoint> MB,
                                 const PlanPoint& E, double Tolerance = 0);

// The whole centre line of Ring between its vertices S and E.
std::vector<PlanPoint> Build(const std::vector<PlanPoint>& Ring, int S, int E,
                             const Precision::PrecisionSettings& Settings);

} // namespace CentreLine
