#pragma once
#include "geometry/GeometryRounding.h"

#include <optional>
#include <vector>

class DbConnection;

// Cut-outs that touch a parcel's outer ring become part of it: the points of
// one ring lying on the other's segments are inserted there, then every ring
// sharing points with the first is joined into it, and the parcel is written
// back as one contour.
namespace Geometry {

// A contour point as read for the conversion (X north, Y east).
struct CutOutPoint {
    int Key = 0; // `ID_Point`
    double SortNumber = 0;
    double Number = 0;
    double X = 0;
    double Y = 0;
    std::optional<double> Z;
    int Link = 0;    // key of the matched point of the other ring, 0 when unmatched
    int Contour = 0; // `ID_Polygon`; 0 when not known
};

struct CutOutRing {
    int IdObject = 0;
    double Matched = 0; // points matched with the first ring; 0: not joined
    std::vector<CutOutPoint> Points;
};

// The default of "Погрешность при добавлении точки".
inline constexpr double kCutOutTolerance = 0.999;

// Whether N lies on the segment P-C: the cosine of the angle P-N-C is at most
// minus the tolerance (both scaled by 10^9 and rounded). A point on one of
// the ends has a cosine of 0 and never lies on the segment.
bool LiesOnSegment(double px, double py, double nx, double ny, double cx, double cy, double tolerance);

// A point to insert into a contour: after the row at index After, between it
// and the next row.
struct CutOutInsertion {
    size_t After = 0;
    double Number = 0;
    double SortNumber = 0;
    double X = 0;
    double Y = 0;
    std::optional<double> Z;
};
// The source rows lying on the segments of one contour's rings (rows in
// their order; a ring closes on a later row with its first row's number and
// coordinates). Each point is inserted once per segment, numbered P's number
// x 10 + its row number in the source (from 1), sorted after P by
// a / d / 100 rounded to 5 decimals.
std::vector<CutOutInsertion> CutOutInsertions(const std::vector<CutOutPoint>& contour,
                                              const std::vector<CutOutPoint>& source, double tolerance);

// Rings of one parcel's rows (contour by contour, in vertex order): a row
// closes its ring when the ring already holds two points, it is not the last
// row, and its number and coordinates are those of the ring's first point.
// A contour's first row begins a ring too (a ring left open ends with its
// contour).
void AppendCutOutRings(std::vector<CutOutRing>& rings, int idObject, const std::vector<CutOutPoint>& rows);

// Joins into the first ring, pass by pass, every ring sharing points with it
// (PointsClose); a joined ring keeps a matched count above 0.
void JoinCutOutRings(std::vector<CutOutRing>& rings, const PrecisionSettings& settings);

// Turns the rings to be written (those not joined) so that the one contour
// they make keeps the area the boundary recalculation gave their contours
// (ContourGroups, NestedAreaSum): in one contour every ring counts with its
// sign, so the rings of contours counting by themselves (a separate plot,
// an island in a cut-out) and of the cut-out contours counting with them
// are turned together when their summed area runs against the first
// ring's group; the rings of one contour, and a cut-out contour against the
// contour around it, keep the directions they were typed in. A ring turned
// keeps its first point first.
void OrientWrittenRings(std::vector<CutOutRing>& rings);

// The points written back: every ring not joined, in order, numbered 1, 2, 3
// ... on over the rings, each ring's closing point repeating its first
// number (so a first ring of n points is 1 ... n, 1 and the next n + 1 ...);
// a ring left open (LastRingOpen) gets a copy of its first point as its
// closing point, a ring of fewer than three distinct places none.
struct JoinedPoint {
    double Number = 0;
    double X = 0;
    double Y = 0;
    std::optional<double> Z;
};
std::vector<JoinedPoint> JoinedContourPoints(const std::vector<CutOutRing>& rings);

namespace Db {
// The tolerance from the settings file, read at every call ("0,999" when
// missing); a text that is no number throws VlmError.
double CutOutToleranceFromSettings();

// Inserts into the parcel's contours every point of the source parcel lying
// on one of their segments; true when a point was inserted.
bool ConvertCutOuts(DbConnection& connection, int idObject, int sourceObject, double tolerance);
// Joins the rings of the parcel (and of a second one, when not 0) and writes
// the result into the first parcel as its single contour (`Area` 0): its
// contours, points and their boundary descriptions are replaced.
void JoinCutOutContours(DbConnection& connection, int firstObject, int secondObject,
                        const PrecisionSettings& settings);
// Both steps on one parcel in one transaction: an error leaves every row.
void ConvertAndJoinCutOuts(DbConnection& connection, int idObject, double tolerance,
                           const PrecisionSettings& settings);
} // namespace Db
} // namespace Geometry
