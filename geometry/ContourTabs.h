#pragma once
#include <QStringList>

class DbConnection;

namespace Geometry::Db {
// The captions of a parcel's contour tabs: every contour's area with two
// decimals, one caption per contour in the order the contour dataset shows
// them (ID_Layer, Number, then the key), so that tab i is row i; a contour
// without an area yet is "Полигон" and its place. A key below 1 or a parcel
// without contours gives the single tab "Полигон 1".
QStringList ContourTabCaptions(DbConnection& connection, int idObject);
} // namespace Geometry::Db
