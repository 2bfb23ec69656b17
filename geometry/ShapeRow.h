#pragma once
#include "geometry/PolygonBlob.h"

#include <QString>

class SqlStatements;

namespace Geometry::Db {

// The parcel's shape row (`ObjShp`, one per parcel): its companion columns
// and blob updated, or the row added when the parcel has none yet. A
// coordinate that is not finite writes nothing and throws VlmError.
void WriteShapeRow(SqlStatements& sql, int idObject, const PolygonShape& shape, const QString& address);

} // namespace Geometry::Db
