/*
 * Finds a parcel's bounding box by id or through the parcel query's cursor. QueryParcelBox opens
 * the query if needed, moves it and passes the current ID_Object to ParcelBox, which reads the
 * stored box through shapeRow. When that gives nothing, the shape is built once and the row read
 * again.
 */
#include "map/plotvue/RegisterParcels.h"

#include "geometry/GeometryDb.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"

namespace RegisterParcels {

namespace {
std::optional<MapTypes::TMapBox> shapeRow(DbConnection& connection, int id) {
    const QVariantList row = SqlRun::firstRow(
        connection,
        QStringLiteral(
            "Select {ObjXmin}, {ObjYmin}, {ObjXmax}, {ObjYmax} From {ObjShp} Where {ID_Object} = ?"),
        {id}, SqlText::Braced);
    // The size is tested before row[0] is touched; a null ObjXmin counts as no shape, so ParcelBox
    // goes on to build one.
    if (row.size() != 4 || row[0].isNull())
        return std::nullopt;
    return MapTypes::TMapBox{row[0].toDouble(), row[1].toDouble(), row[2].toDouble(), row[3].toDouble()};
}
} // namespace

std::optional<MapTypes::TMapBox> ParcelBox(DbConnection& connection, int ID_Object) {
    if (ID_Object <= 0)
        return std::nullopt;
    if (const auto b = shapeRow(connection, ID_Object))
        return b;
    Geometry::Db::BuildObjectShape(connection, ID_Object, Geometry::Db::RecalcSettingsFromSettings());
    return shapeRow(connection, ID_Object);
}

std::optional<MapTypes::TMapBox> QueryParcelBox(DbConnection& connection, Dataset& parcels, int Step) {
    if (!parcels.isActive())
        parcels.open();
    if (parcels.isEmpty())
        return std::nullopt;
    // A move of 0 rows means the query is at its edge, so step 0 is excluded first.
    if (Step != 0 && parcels.moveBy(Step) == 0)
        return std::nullopt;
    return ParcelBox(connection, parcels.fieldByName(QStringLiteral("ID_Object")).AsInteger());
}

} // namespace RegisterParcels
