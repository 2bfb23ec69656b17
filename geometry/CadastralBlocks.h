#pragma once
#include "geometry/GeometryRounding.h"
#include "geometry/PolygonBlob.h"

#include <QString>
#include <QStringList>

#include <optional>

class DbConnection;

// Cadastral blocks (parcels whose address begins with "Кадастровый блок")
// that contain a parcel's point, and the next parcel number under a prefix
// of the cadastral number (territory:zone:block:number).
namespace Geometry {

// Whether the block's polygon (blob coordinates: easting, northing) holds
// the point (northing px, easting py): two rays along the northing, west and
// east to 1000 m beyond the block's extent; either seeing an odd number of
// crossed edges counts.
bool BlockContainsPoint(const PolygonShape& block, double px, double py, const PrecisionSettings& settings);

// The number after the last one found: its territory, zone and block and
// its parcel part plus one, four digits. Nothing when the part would pass
// 9999.
std::optional<QString> NextCadastralNumber(const QString& lastIkn);

namespace Db {
// The `IKN` of every block whose extent meets the parcel's shape extent
// (rounded to metres) and whose polygon contains the point; blocks without
// a shape record or with a blob of the wrong size are passed over.
QStringList BlocksContaining(DbConnection& connection, int idObject, double px, double py,
                             const PrecisionSettings& settings);

// The parcels under the prefix other than the current one and the blocks: how many, and
// the greatest `IKN` in the server's order.
struct NumbersUnder {
    int Count = 0;
    QString LastIkn;
};
NumbersUnder NumbersUnderPrefix(DbConnection& connection, const QString& prefix, int currentObject);
// On PostgreSQL, a lock on the prefix until the transaction ends, so that two
// workstations numbering under it take their turns (SQLite's writing
// transaction holds the whole database already).
void LockCadastralPrefix(DbConnection& connection, const QString& prefix);
} // namespace Db
} // namespace Geometry
