/*
 * Writes a parcel's shape record and the measures of its contours to the database. Both functions
 * pass their numbers through Sql::number with the target table and column before binding them.
 * WriteShapeRow tries an update and inserts when no row was hit, whereas WriteMeasures only
 * updates rows. Neither begins or commits a transaction itself, so keeping the writes together is
 * up to the caller.
 */
#include "geometry/ShapeRow.h"

#include "geometry/GeometryDbSql.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlStatement.h"

namespace Geometry::Db {

void WriteShapeRow(SqlStatements& sql, int idObject, const PolygonShape& typed, const QString& address) {
    // The points stay as typed; the record closes the rings they leave open.
    PolygonShape shape = typed;
    CloseOpenRings(shape);
    // The results are dropped on purpose: the calls are made for their check, which throws on a
    // coordinate that is not finite. The points go into the blob and not into columns of their
    // own, so without this loop they would not pass through Sql::number. It must stay ahead of the
    // first statement, so that a bad point leaves the row untouched.
    for (const ShpPoint& p : shape.Points) {
        Sql::number(p.X, "ObjShp", "Polygon");
        Sql::number(p.Y, "ObjShp", "Polygon");
    }
    // One list serves both statements below, so its order must match the placeholders of each.
    // idObject comes last because it is the WHERE value of the update and the last column of the
    // insert. The counts and the blob are both taken from the closed copy, so they describe the
    // same points.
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
    // No row hit means the parcel has no shape row yet, and the insert follows.
    if (update.rowsAffected() > 0)
        return;
    sql.run(QStringLiteral("INSERT INTO {ObjShp} ({ObjType}, {ObjXmin}, {ObjYmin}, {ObjXmax}, {ObjYmax}, "
                           "{ObjParts}, {ObjPoints}, {VlmType}, {Polygon}, {ID_Object}) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            values);
}

void WriteMeasures(SqlStatements& sql, const std::vector<BoundaryContour>& contours,
                   const std::vector<int>& contourKeys, const ParcelTotals& totals, int idObject) {
    const char* t = "Polygon";
    SqlStatement& update =
        sql.prepare(QStringLiteral("UPDATE {Polygon} SET {Area} = ?, {Perimetr} = ?, {XMin} = ?, "
                                   "{YMin} = ?, {XMax} = ?, {YMax} = ?, "
                                   "{XCenter} = ?, {YCenter} = ? WHERE {ID_Polygon} = ?"));
    // contourKeys is indexed along with contours, so it needs an entry for each contour, including
    // those skipped here.
    for (size_t c = 0; c < contours.size(); ++c) {
        const BoundaryContour& k = contours[c];
        // A contour not marked as written keeps the measures already stored in its row.
        if (!k.Written)
            continue;
        update.bind(0, Sql::number(k.Area, t, "Area"))
            .bind(1, Sql::number(k.Perimetr, t, "Perimetr"))
            .bind(2, Sql::number(k.XMin, t, "XMin"))
            .bind(3, Sql::number(k.YMin, t, "YMin"))
            .bind(4, Sql::number(k.XMax, t, "XMax"))
            .bind(5, Sql::number(k.YMax, t, "YMax"))
            .bind(6, Sql::number(k.XCenter, t, "XCenter"))
            .bind(7, Sql::number(k.YCenter, t, "YCenter"))
            .bind(8, contourKeys[c])
            .exec();
    }
    // The contour rows above are already updated at this point; only the parcel's own row is left
    // as it was.
    if (!totals.Write)
        return;
    const char* o = "Object";
    sql.run(QStringLiteral(
                "UPDATE {Object} SET {Area} = ?, {Area_Control} = ?, {Perimetr} = ?, {XMin} = ?, "
                "{YMin} = ?, {XMax} = ?, {YMax} = ?, {XCenter} = ?, {YCenter} = ? WHERE {ID_Object} = ?"),
            {Sql::number(totals.Area, o, "Area"), Sql::number(totals.Area_Control, o, "Area_Control"),
             Sql::number(totals.Perimetr, o, "Perimetr"), Sql::number(totals.XMin, o, "XMin"),
             Sql::number(totals.YMin, o, "YMin"), Sql::number(totals.XMax, o, "XMax"),
             Sql::number(totals.YMax, o, "YMax"), Sql::number(totals.XCenter, o, "XCenter"),
             Sql::number(totals.YCenter, o, "YCenter"), idObject});
}

} // namespace Geometry::Db
