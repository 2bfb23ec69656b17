#pragma once
#include <QPointF>

#include <vector>

// Where an area's caption stands so that it reads on the land and not on a
// cut-out.
namespace Geometry {

// A ring of an area: x the northing, y the easting of its points; the side
// from its last point back to its first closes it.
using CaptionRing = std::vector<QPointF>;

// The caption's place for the centre given (x north, y east): the centre
// itself, unless it lies on a cut-out: inside a ring, yet with the rings
// around it summed with their directions to nothing, as their areas are
// summed. Then it is the middle of the widest stretch of land on the
// centre's northing.
QPointF CaptionPlace(const std::vector<CaptionRing>& rings, double x, double y);

} // namespace Geometry
