#include "geometry/ShapeRow.h"

#include "geometry/GeometryDbSql.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlStatement.h"

namespace Geometry::Db {

void WriteShapeRow(SqlStatements& sql, int idObject, const PolygonShape& shape, const QString& address) {
    for (const ShpPoint& p : shape.Points) {
        Sql::number(p.X, "ObjShp", "Polygon");
        Sql::number(p.Y, "ObjShp", "Polygon");
    }
    const QVariantList values{
        shape.ObjType,
        Sql::number(shape.XMin, "ObjShp", "ObjXmin"),
        Sql::number(shape.YMin, "ObjShp", "ObjYmin"),
        Sql::number(shape.XMax, "ObjShp", "ObjXmax"),
        Sql::number(shape.YMax, "ObjShp", "ObjYmax"),
        shape.ObjParts(),
        shape.ObjPoints(),
        IsCadastralBlockAddress(address) ? QVariant(1) : QVariant(QMetaType::fromType<int>()),
        SqlDialect::blobValue(EncodePolygonBlob(shape)),
        idObject,
    };
    SqlStatement& update = sql.run(
        QStringLiteral("UPDATE {ObjShp} SET {ObjType} = ?, {ObjXmin} = ?, {ObjYmin} = ?, {ObjXmax} = ?, "
                       "{ObjYmax} = ?, {ObjParts} = ?, {ObjPoints} = ?, {VlmType} = ?, {Polygon} = ? "
                       "WHERE {ID_Object} = ?"),
        values);
    if (update.rowsAffected() > 0)
        return;
    sql.run(QStringLiteral("INSERT INTO {ObjShp} ({ObjType}, {ObjXmin}, {ObjYmin}, {ObjXmax}, {ObjYmax}, "
                           "{ObjParts}, {ObjPoints}, {VlmType}, {Polygon}, {ID_Object}) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            values);
}

} // namespace Geometry::Db
