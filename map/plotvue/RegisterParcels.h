#pragma once
#include "common/MapTypes.h"

#include <optional>

class Dataset;
class DbConnection;

// The register's parcels as the map window reaches them: a parcel's extent
// from its shape row, and the parcel query's current, previous and next
// parcel.
namespace RegisterParcels {

// The extent (ObjXmin, ObjYmin, ObjXmax, ObjYmax) of the parcel's shape
// row; a parcel without one has it built from its contours first. None when
// the parcel has no shape even then.
std::optional<MapTypes::TMapBox> ParcelBox(DbConnection& connection, int ID_Object);

// The current parcel of the parcel query (its key column ID_Object); with
// Step -1 or +1 the query moves to the previous or next parcel first. None
// when the query is empty or cannot move that way (it stays where it was).
std::optional<MapTypes::TMapBox> QueryParcelBox(DbConnection& connection, Dataset& parcels, int Step);

} // namespace RegisterParcels
