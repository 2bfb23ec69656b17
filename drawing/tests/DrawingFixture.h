#pragma once
// A register database on either back end with a drawing document on it.
// VLM_BOTH_BACKENDS(Suite, Name, DrawDb& t) defines DbSuite.Name (SQLite)
// and PgSuite.Name (PostgreSQL, skipped without a server) over one body.
#include "data/SchemaUpgrade.h"
#include "data/tests/WholeSchema.h"
#include "drawing/DrawingDocument.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "shell/StartData.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/TestDb.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using DrawPoint = RowPoint;

struct DrawDb : TestDb, RegisterBuilder {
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

    // The parcel becomes the current one.
    int addParcel(const QString& address = QStringLiteral("вул. Садова, 1"), int idType = 0) {
        rows.ID_Object = parcel({.Address = address, .ID_Type = idType});
        return rows.ID_Object;
    }
    // A contour of the parcel; the first one becomes the current contour.
    int addContour(int idObject, int number = 1, double ox = 0, double oy = 0) {
        const int id = contour({.ID_Object = idObject, .Number = number, .Ox = ox, .Oy = oy});
        if (!rows.ID_Polygon) {
            rows.ID_Polygon = id;
            rows.TsPolygon = id;
        }
        return id;
    }
    // The first point of the current contour becomes the current point.
    std::vector<int> addBoundary(int idPolygon, const std::vector<DrawPoint>& ring) {
        std::vector<int> keys = points(VertexTable::Parcel(), idPolygon, ring);
        if (idPolygon == rows.TsPolygon && !keys.empty() && !rows.TsPoint)
            rows.TsPoint = keys.front();
        return keys;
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
    DrawDb() : RegisterBuilder(conn) {}
};
