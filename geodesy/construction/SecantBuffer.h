#pragma once
#include "common/PrecisionRounding.h"
#include "geodesy/construction/BaseFitting.h"
#include "geodesy/transform/TransformXY.h"

#include <QString>
#include <QVector>

class DbConnection;

// The secant and the buffer line: lines parallel to a parcel's boundary at a
// given width, computed over the parcel's points as the point picker lists
// them (contour by contour, each in vertex order; a contour's list may hold
// several rings, each closed by a point repeating its first).
namespace SecantBuffer {
using BaseFitting::Point3;
using TransformXY::Points;

// Every vertex of every contour of the parcel, contours by key, vertices by
// SortNumber.
Points ReadParcelPoints(DbConnection& connection, int parcel);

// The secant between the vertices first and second (keys with their sort
// numbers): the offset of the boundary walked from first to second at width
// w, inside a clockwise parcel when walking forward (rising sort numbers),
// its ends on the boundary sides beyond the two vertices, or 10 m past them
// with beyond. Loops the offset makes are cut out. Empty when a vertex is
// missing or the two are one.
QVector<Point3> Secant(const Points& points, int first, double firstSort, int second, double secondSort,
                       double w, bool beyond, const Precision::PrecisionSettings& settings);

// The buffer line at width w round the ring of the vertex first: from first
// along the ring's order to second when that is another vertex of the same
// ring, else once round back to first. Every vertex gives the point on its
// angle's bisector at w from both sides (outside a clockwise ring, inside a
// counter-clockwise one), with its height; a vertex without an angle (a
// spike back along itself or a repeated point) gives none.
QVector<Point3> Buffer(const Points& points, int first, int second, double w);

// Loops cut out of a line: the leg leaving each point is tested against
// every later leg that does not touch it; on a crossing the line goes on
// from the crossing point along the crossed leg to that leg's end point.
QVector<Point3> CutLoops(const QVector<Point3>& line, const Precision::PrecisionSettings& settings);

// The warning of a secant asked without its points or width.
QString MissingText();
} // namespace SecantBuffer
