#pragma once
#include "geometry/BoundaryRecalc.h"
#include "geometry/PolygonBlob.h"

#include <QString>

class SqlStatements;

namespace Geometry::Db {

// The parcel's shape row (`ObjShp`, one per parcel): its companion columns
// and blob updated, or the row added when the parcel has none yet. A ring
// left open gets its closing point in the record (CloseOpenRings). A
// coordinate that is not finite writes nothing and throws VlmError.
void WriteShapeRow(SqlStatements& sql, int idObject, const PolygonShape& shape, const QString& address);

// The measures of a recalculation: each written contour's `Polygon` row
// (keys in contour order), then the parcel's `Object` row when
// totals.Write. A value that is not finite throws VlmError.
void WriteMeasures(SqlStatements& sql, const std::vector<BoundaryContour>& contours,
                   const std::vector<int>& contourKeys, const ParcelTotals& totals, int idObject);

} // namespace Geometry::Db
