#pragma once
// The geometric operations of the drawing editor on plain point lists: the
// split of a polygon by a secant line, the merge and subtraction of rings by
// their shared vertices, buffers, intersection points and points on a line.
// Nothing here reads the database or the window.
#include "common/PrecisionRounding.h"
#include "common/VlmTypes.h"
#include "geometry/SegmentTools.h"

#include <QStringList>

#include <array>
#include <vector>

namespace PolygonOperations {
using Precision::PrecisionSettings;

// A point of an operation: its first and second coordinate and its height.
// For the register's rows the first coordinate is the northing X; for the
// model's vertices it is the easting.
struct OpPoint {
    double X = 0;
    double Y = 0;
    double H = 0;
};
using PointList = std::vector<OpPoint>;

// The segment-intersection test of the register (modes 0 to 3) from a0-a1
// to b0-b1, for modes 0 to 2 also requiring the point to lie on both lines:
// the test puts the crossing of parallel segments on a0, which its distance
// test may then find "on" a parallel segment nearby.
Geometry::SegmentCrossing Crossing(int mode, const OpPoint& a0, const OpPoint& a1, const OpPoint& b0,
                                   const OpPoint& b1, const PrecisionSettings& settings);

// ---- split by a secant line ----

struct SplitPart {
    int Part = 0; // the part number of the walk
    bool Left = false;
    double Area = 0;  // signed, half the shoelace sum
    PointList Points; // closed: the last point repeats the first
};

struct SplitResult {
    // Point lines (FormatPointLine) of the left parts, of the right parts,
    // and a third list every split empties.
    std::array<QStringList, 3> PartMemos;
    double LeftArea = 0;
    double RightArea = 0;
    std::vector<SplitPart> Parts; // in the order they were written
};

// Walks the polygon's rings (a ring closes on a point equal to its first),
// cuts off every stretch between two crossings with the line as a part
// closed along the line, and sorts the parts to the left (upper) or right
// (lower) side of the line's walking direction. The lists grow without bound.
SplitResult SplitByLine(const PointList& polygon, const PointList& line, const PrecisionSettings& settings);
// The side test of a split: whether P sees a segment of the line from its
// left, with no other segment of the line in between. A point on the line
// never does.
bool LeftOfLine(const OpPoint& P, const PointList& line, const PrecisionSettings& settings);

// ---- merge and subtraction ----

// The rings of one object's vertices: a vertex after the ring's second
// equal in easting and northing to the ring's first closes the ring, and
// the following vertices start a new one.
void AppendRings(std::vector<VlmTypes::TCalcPoly>& rings, const VlmTypes::TArrPoly& object);
// Joins every ring with the rings that share vertices with it (PointsClose).
void MergeRings(std::vector<VlmTypes::TCalcPoly>& rings, const PrecisionSettings& settings);
// Joins the first ring with the rings sharing its vertices: a ring inside it
// that shares vertices with its boundary is cut out of it.
void SubtractRings(std::vector<VlmTypes::TCalcPoly>& rings, const PrecisionSettings& settings);
// Whether the ring was absorbed by another and is not written out.
inline bool Consumed(const VlmTypes::TCalcPoly& ring) {
    return ring.MatchCount != 0;
}

// ---- buffers, intersections, points on a line ----
// Points here are (northing X, easting Y, height H).

// The outline at width W round a line: the left side forwards, the right
// side backwards, closed by a copy of its first point; square ends.
PointList LineBuffer(const PointList& line, double W);
// The ring offset by W to the left of its walk (a ring walked clockwise on
// the map grows); cyclic neighbours, no closing copy added.
PointList PolygonBuffer(const PointList& ring, double W);
// A circle of N points of radius R round every vertex (the closing repeat of
// a ring excepted), each closed by a copy of its first point.
std::vector<PointList> PointBuffers(const PointList& points, double R, int N);
// Crossings of the objects' segments with each other and with themselves,
// each place once, no segment end.
PointList IntersectionPoints(const std::vector<PointList>& objects, const PrecisionSettings& settings);
// Points at the spacing S along the line from its first vertex; Lengths[k]
// is the length of the segment ending at vertex k.
PointList PointsOnLine(const PointList& line, const std::vector<double>& Lengths, double S);
} // namespace PolygonOperations
