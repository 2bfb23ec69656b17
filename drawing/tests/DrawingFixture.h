#pragma once
// A register database on either back end with a drawing document on it.
// DRAWING_DB_TEST(Suite, Name) defines DbSuite.Name (SQLite) and
// PgSuite.Name (PostgreSQL, skipped without a server) over one body.
#include "data/SchemaUpgrade.h"
#include "data/tests/WholeSchema.h"
#include "drawing/DrawingDocument.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "shell/StartData.h"
#include "testsupport/TestDb.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

struct DrawPoint {
    double Number;
    double X; // northing
    double Y; // easting
    double Z = 0;
};

// A closed square ring from (x, y); clockwise (north up) runs north, east,
// south, west.
inline std::vector<DrawPoint> square(double x, double y, double side, bool clockwise = true,
                                     double first = 1) {
    std::vector<DrawPoint> r;
    if (clockwise)
        r = {{0, x, y}, {0, x + side, y}, {0, x + side, y + side}, {0, x, y + side}, {0, x, y}};
    else
        r = {{0, x, y}, {0, x, y + side}, {0, x + side, y + side}, {0, x + side, y}, {0, x, y}};
    for (size_t i = 0; i < r.size(); ++i)
        r[i].Number = i + 1 < r.size() ? first + double(i) : first;
    return r;
}

struct DrawDb : TestDb {
    EditorHost host;
    std::unique_ptr<DrawingDocument> doc;
    DrawingDocument::CurrentRows rows;

    static std::unique_ptr<DrawDb> open(DbKind kind) {
        std::unique_ptr<DrawDb> t(new DrawDb);
        WholeSchema::start(*t, kind);
        t->doc = std::make_unique<DrawingDocument>(t->host);
        DrawDb* self = t.get();
        t->doc->Connection = [self]() -> DbConnection& { return self->conn; };
        t->doc->Current = [self] { return self->rows; };
        t->doc->RefreshDatasets = [] {};
        StartData().CurrentScale = QStringLiteral("0");
        return t;
    }

    int insert(const QString& table, const QStringList& columns, const QVariantList& values,
               const QString& key) const {
        QSqlDatabase d = db();
        return conn.dialect().insertRow(d, table, columns, values, key).toInt();
    }
    int addParcel(const QString& address = QStringLiteral("вул. Садова, 1"), int idType = 0) {
        const int id = insert(QStringLiteral("Object"), {"IKN", "Address", "ID_Type"},
                              {QStringLiteral("1"), address, idType}, QStringLiteral("ID_Object"));
        rows.ID_Object = id;
        return id;
    }
    // A contour of the parcel; the first one becomes the current contour.
    int addContour(int idObject, int number = 1, double ox = 0, double oy = 0) {
        const int id = insert(QStringLiteral("Polygon"), {"ID_Object", "ID_Layer", "Number", "Ox", "Oy"},
                              {idObject, 1, number, ox, oy}, QStringLiteral("ID_Polygon"));
        if (!rows.ID_Polygon) {
            rows.ID_Polygon = id;
            rows.TsPolygon = id;
        }
        return id;
    }
    std::vector<int> addPoints(const QString& table, const QString& link, int owner, const QString& key,
                               const std::vector<DrawPoint>& points) const {
        std::vector<int> keys;
        int sort = 1;
        for (const DrawPoint& p : points)
            keys.push_back(insert(table, {link, "SortNumber", "Number", "X", "Y", "Z"},
                                  {owner, sort++, p.Number, p.X, p.Y, p.Z}, key));
        return keys;
    }
    std::vector<int> addBoundary(int idPolygon, const std::vector<DrawPoint>& points) {
        std::vector<int> keys = addPoints(QStringLiteral("Point"), QStringLiteral("ID_Polygon"), idPolygon,
                                          QStringLiteral("ID_Point"), points);
        if (idPolygon == rows.TsPolygon && !keys.empty() && !rows.TsPoint)
            rows.TsPoint = keys.front();
        return keys;
    }
    int addSoil(int idObject, const QString& name, const std::vector<DrawPoint>& points) const {
        const int id = insert(QStringLiteral("Ground"), {"ID_Object", "Name"}, {idObject, name},
                              QStringLiteral("ID_Ground"));
        addPoints(QStringLiteral("GroundPoint"), QStringLiteral("ID_Ground"), id, QStringLiteral("ID_Point"),
                  points);
        return id;
    }
    int addPlan(int idObject, const QString& name, const std::vector<DrawPoint>& points) const {
        const int id = insert(QStringLiteral("Land"), {"ID_Object", "Name"}, {idObject, name},
                              QStringLiteral("ID_Land"));
        addPoints(QStringLiteral("LandPoint"), QStringLiteral("ID_Land"), id, QStringLiteral("ID_Point"),
                  points);
        return id;
    }
    int addNote(int idObject, int layer, int type, const QString& text, const std::vector<DrawPoint>& points,
                double x = 0, double y = 0) const {
        const int id = insert(QStringLiteral("Note"), {"ID_Object", "ID_Layer", "ID_Type", "Note", "X", "Y"},
                              {idObject, layer, type, text, x, y}, QStringLiteral("ID_Note"));
        addPoints(QStringLiteral("NotePoint"), QStringLiteral("ID_Note"), id, QStringLiteral("ID_NotePoint"),
                  points);
        return id;
    }
    const VlmTypes::TArrPoly* find(int layerKind, int index = 0) const {
        for (const VlmTypes::TArrPoly& o : doc->Model.Items)
            if (o.LayerKind == layerKind && index-- == 0)
                return &o;
        return nullptr;
    }
    int countOf(int layerKind) const {
        int n = 0;
        for (const VlmTypes::TArrPoly& o : doc->Model.Items)
            n += o.LayerKind == layerKind;
        return n;
    }

private:
    DrawDb() = default;
};

#define DRAWING_DB_TEST(Suite, Name)                                                                         \
    static void Suite##_##Name##_body(DrawDb& t);                                                            \
    TEST(Db##Suite, Name) {                                                                                  \
        auto t = DrawDb::open(DbKind::SQLite);                                                               \
        Suite##_##Name##_body(*t);                                                                           \
    }                                                                                                        \
    TEST(Pg##Suite, Name) {                                                                                  \
        VLM_REQUIRE_PG();                                                                                    \
        auto t = DrawDb::open(DbKind::PostgreSQL);                                                           \
        Suite##_##Name##_body(*t);                                                                           \
    }                                                                                                        \
    static void Suite##_##Name##_body(DrawDb& t)
