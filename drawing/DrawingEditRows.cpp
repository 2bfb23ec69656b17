/*
 * Maps each editable drawing layer to its parent and point tables and finds, numbers, inserts and
 * recalculates rows there. Statements are written once with markers, which names fills from the
 * entry tablesOf returns. To store a contour, a caller gets a parent key from appendParent or
 * contourOrNew, passes the points to appendPoint and then calls recalcLayer, because new parents
 * start with area 0. Transactions are left to the caller, so several of these steps can be
 * committed together.
 */
#include "drawing/DrawingEditRows.h"

#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"

#include <cmath>

using namespace VlmTypes;

namespace DrawingEditRows {

const LayerTables* tablesOf(int layerKind) {
    // Static, so the returned pointer, and the reference an EditTarget keeps to the entry, stay
    // valid after the call.
    static const LayerTables all[] = {
        {LayerParcel, "Polygon", "ID_Polygon", "Point", "ID_Point", ""},
        {LayerSoil, "Ground", "ID_Ground", "GroundPoint", "ID_Point", "Name"},
        {LayerPlan, "Land", "ID_Land", "LandPoint", "ID_Point", "Name"},
        {LayerNotes, "Note", "ID_Note", "NotePoint", "ID_NotePoint", "Note"},
        {LayerServitude, "Servitut", "ID_Servitut", "ServPoint", "ID_ServPoint", "Note"},
        {LayerRestriction, "Limination", "ID_Limination", "LimPoint", "ID_LimPoint", "Note"},
    };
    // The annotation kinds share the note tables: kind 6 is looked up as 4. Kinds 3, 8, 11 and 12
    // match no entry and give nullptr.
    const int kind = layerKind >= LayerNotes && layerKind <= LayerCatalogue ? int(LayerNotes) : layerKind;
    for (const LayerTables& t : all)
        if (t.kind == kind)
            return &t;
    return nullptr;
}

QString names(const LayerTables& t, const char* text) {
    // Only the marker is replaced and the braces around it stay: for the soil layer {@points}
    // becomes {GroundPoint}. No marker is the beginning of another, so the order of the
    // replacements does not matter; a new marker should keep to that.
    QString s = QString::fromLatin1(text);
    s.replace(QLatin1String("@record"), QLatin1String(t.record));
    s.replace(QLatin1String("@pointKey"), QLatin1String(t.pointKey));
    s.replace(QLatin1String("@points"), QLatin1String(t.points));
    s.replace(QLatin1String("@key"), QLatin1String(t.key));
    return s;
}

bool needsPointsRight(int layerKind) {
    return layerKind == LayerParcel || layerKind == LayerSoil || layerKind == LayerPlan ||
           layerKind == LayerServitude || layerKind == LayerRestriction;
}

int noteLayerOf(int layerKind) {
    switch (layerKind) {
    case LayerSituation:
        return 2;
    case LayerDrawing:
        return 3;
    case LayerCatalogue:
        return 4;
    // Also the result for kinds that are not annotations, so the caller has to make sure that the
    // kind is one of 4 to 7.
    default:
        return 0;
    }
}

int locateParent(DrawingSql& sql, const LayerTables& t, const TArrPoly& o, int idObject) {
    // Parcel rings carry their contour's key in ID_Polygon, the objects of other layers in ID. Key
    // 0 means the object has no row, and no query is run.
    const int key = t.kind == LayerParcel ? o.ID_Polygon : o.ID;
    if (!key)
        return 0;
    // The parcel is part of the condition, so a row with the right key under another parcel counts
    // as not found.
    auto& q = sql.run(names(t, "SELECT {@key} FROM {@record} WHERE {@key} = ? AND {ID_Object} = ?"),
                      {key, idObject});
    return q.next() ? key : 0;
}

bool locatePoint(DrawingSql& sql, const LayerTables& t, int parent, int pointKey) {
    // The parent is tested as well: a point that exists under another parent is reported as
    // missing.
    auto& q = sql.run(names(t, "SELECT {@pointKey} FROM {@points} WHERE {@pointKey} = ? AND {@key} = ?"),
                      {pointKey, parent});
    return q.next();
}

void recalcLayer(DbConnection& c, int layerKind, int parent, int idObject,
                 const Geometry::Db::RecalcSettings& settings) {
    switch (layerKind) {
    // The parcel layer is recalculated by idObject and ignores parent; the other layers use parent
    // and ignore idObject. Kinds without a case, such as notes, are left as they are.
    case LayerParcel:
        Geometry::Db::RecalcContours(c, idObject, settings);
        break;
    case LayerSoil:
        Geometry::Db::RecalcAgroGroup(c, parent, settings);
        break;
    case LayerPlan:
        Geometry::Db::RecalcPlanContour(c, parent, settings);
        break;
    case LayerServitude:
        Geometry::Db::RecalcServitut(c, parent, settings);
        break;
    case LayerRestriction:
        Geometry::Db::RecalcLimitation(c, parent, settings);
        break;
    default:
        break;
    }
}

namespace {
int insertRow(DbConnection& c, const QString& table, const QStringList& columns, const QVariantList& values,
              const QString& key) {
    QSqlDatabase db = c.database();
    const QVariant id = c.dialect().insertRow(db, table, columns, values, key);
    // An invalid key is turned into an exception, so the caller's transaction does not reach its
    // commit with a row missing.
    if (!id.isValid())
        throw VlmError(QStringLiteral("Не удалось добавить запись в %1").arg(table));
    return id.toInt();
}

int nextNumber(DrawingSql& sql, const char* table, int idObject) {
    auto& q = sql.run(
        QStringLiteral("SELECT MAX({Number}) FROM {%1} WHERE {ID_Object} = ?").arg(QLatin1String(table)),
        {idObject});
    // MAX over no rows still returns one row holding NULL, which toInt reads as 0, so the first
    // number is 1. With 4 as the largest number the next is 5; gaps below it are not filled.
    return q.next() ? q.value(0).toInt() + 1 : 1;
}
} // namespace

int appendParent(DbConnection& c, DrawingSql& sql, int layerKind, int idObject, const QString& name) {
    switch (layerKind) {
    case LayerSoil:
        return insertRow(c, QStringLiteral("Ground"),
                         {"ID_Object", "Name", "ID_TypeLand", "ID_TypeArea", "Number", "Area"},
                         {idObject, name.left(150), 7, false, nextNumber(sql, "Ground", idObject), 0.0},
                         QStringLiteral("ID_Ground"));
    case LayerPlan: {
        // A new plan contour starts with the parcel's address; it stays empty when the parcel row
        // is not found.
        QString address;
        auto& q = sql.run(QStringLiteral("SELECT {Address} FROM {Object} WHERE {ID_Object} = ?"), {idObject});
        if (q.next())
            address = q.value(0).toString();
        return insertRow(c, QStringLiteral("Land"),
                         {"ID_Object", "Name", "ID_TypePlan", "ID_TypeLine", "Address", "Number", "Area"},
                         {idObject, name.left(150), 0, 0, address, nextNumber(sql, "Land", idObject), 0.0},
                         QStringLiteral("ID_Land"));
    }
    case LayerServitude:
    case LayerRestriction: {
        // Both tables take the same columns and defaults, so only the table and key names depend
        // on the layer.
        const bool servitude = layerKind == LayerServitude;
        return insertRow(
            c, QString::fromLatin1(servitude ? "Servitut" : "Limination"),
            {"ID_Object", "Note", "Visible", "ID_TypeTermin", "ID_TypeDec", "ID_TypeUser", "Area"},
            {idObject, name.left(200), true, 0, 0, 1, 0.0},
            QString::fromLatin1(servitude ? "ID_Servitut" : "ID_Limination"));
    }
    default:
        // Parcel rings and notes end up here too: their parents come from contourOrNew and from
        // the note insertion of the paste.
        throw VlmError(QStringLiteral("Слой %1 не хранит контуров").arg(layerKind));
    }
}

double nextNoteSortNumber(DrawingSql& sql, int idObject) {
    auto& q =
        sql.run(QStringLiteral("SELECT MAX({SortNumber}) FROM {Note} WHERE {ID_Object} = ?"), {idObject});
    // The fraction is cut before adding one: after 12.5 comes 13, which is whole and still larger.
    return q.next() ? std::trunc(q.number(0)) + 1 : 1;
}

int contourOrNew(DbConnection& c, DrawingSql& sql, int idObject, int current) {
    // A current contour is returned as given, without checking that it belongs to idObject.
    if (current)
        return current;
    auto& q =
        sql.run(QStringLiteral("SELECT MAX({Number}) FROM {Polygon} WHERE {ID_Object} = ?"), {idObject});
    const int number = q.next() ? q.value(0).toInt() + 1 : 1;
    QSqlDatabase db = c.database();
    return c.dialect()
        .insertRow(db, QStringLiteral("Polygon"), {"ID_Object", "ID_Layer", "Number", "Area"},
                   {idObject, 1, number, 0.0}, QStringLiteral("ID_Polygon"))
        .toInt();
}

double lastSortNumber(DrawingSql& sql, const LayerTables& t, int parent) {
    auto& q = sql.run(names(t, "SELECT MAX({SortNumber}) FROM {@points} WHERE {@key} = ?"), {parent});
    // Cutting the fraction keeps the numbers that follow whole: with 7.5 as the largest, callers
    // go on with 8, still behind every existing point.
    return q.next() ? std::trunc(q.number(0)) : 0;
}

int appendPoint(DbConnection& c, const LayerTables& t, int parent, QStringList columns, QVariantList values) {
    // The link is put in front of both lists, which keeps columns and values paired. The lists are
    // taken by value, so the caller's own copies do not change.
    columns.prepend(QString::fromLatin1(t.key));
    values.prepend(parent);
    return insertRow(c, QString::fromLatin1(t.points), columns, values, QString::fromLatin1(t.pointKey));
}

QString cellText(double value, const Precision::PrecisionSettings& settings) {
    // Rounded before it is turned into text, so the cell shows the coordinate at the precision
    // set, not the full stored value.
    return VlmFunctions::FloatToStrLocale(
        Precision::RoundByPrecision(value, Precision::Coordinates, 0, settings));
}
} // namespace DrawingEditRows
