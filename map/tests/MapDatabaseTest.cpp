// Database layers: the register's shape rows of the view, fetched by a
// window query with bound bounds, kept in memory in the shapefile layout.
#include "MapFixture.h"
#include "data/tests/WholeSchema.h"
#include "testsupport/TestDb.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <cstring>

namespace {
// A square ring as the polygon blob: one part start, then the points.
QByteArray squareBlob(double e, double n, double side, int extra = 0) {
    QByteArray b(4 + 5 * 16 + extra, '\0');
    const double pts[5][2] = {{e, n}, {e, n + side}, {e + side, n + side}, {e + side, n}, {e, n}};
    for (int i = 0; i < 5; ++i) {
        for (int a = 0; a < 2; ++a) {
            const double v = pts[i][a];
            uint64_t x = 0;
            std::memcpy(&x, &v, 8);
            x = qToLittleEndian(x);
            std::memcpy(b.data() + 4 + 16 * i + 8 * a, &x, 8);
        }
    }
    return b;
}

void addShape(TestDb& t, int id, double e, double n, double side, int extra = 0) {
    t.exec(QStringLiteral("Insert Into ObjShp (ID_Object, Polygon, ObjType, ObjXmin, ObjYmin, ObjXmax, "
                          "ObjYmax, ObjParts, ObjPoints) Values (?, ?, 5, ?, ?, ?, ?, 1, 5)"),
           {id, squareBlob(e, n, side, extra), e, n, e + side, n + side});
}

struct DbMap : MapFixture {
    int layer = -1;
    explicit DbMap(TestDb& t) {
        doc.Database = &t.conn;
        doc.AddDatabaseLayer(1); // land parcels
        layer = int(doc.View.Project.Layers.size() - 1);
        doc.View.CentreX = 1040;
        doc.View.CentreY = 2020;
        doc.View.Scale = MapVlmView::DenominatorToScale(1000);
    }
    QVector<int> keys() const {
        QVector<int> k;
        for (const auto& o : doc.View.Project.Layers[layer].Objects)
            k << o.ID_Object;
        return k;
    }
};

void prepare(TestDb& t) {
    WholeSchema::build(t.conn);
}
} // namespace

VLM_BOTH_BACKENDS_WITH(MapDatabase, OnlyRowsOfTheViewOverTwoPixels, prepare) {
    addShape(t, 1, 1000, 2000, 20);    // inside
    addShape(t, 2, 5000, 5000, 20);    // far outside
    addShape(t, 3, 1040, 2020, 0.4);   // under two pixels (0.5 m)
    addShape(t, 4, 1050, 2050, 10, 1); // a blob one byte too long
    addShape(t, 5, 1100, 2050, 10);
    DbMap f(t);
    EXPECT_EQ(f.doc.View.Project.Layers[f.layer].MapType, 2);
    EXPECT_EQ(f.doc.View.Project.Layers[f.layer].MtMin, (MapTypes::TMapPoint{1000, 2000, 0}));
    f.doc.Redraw();
    EXPECT_EQ(f.keys(), (QVector<int>{1, 5}));
    const auto& objects = f.doc.View.Project.Layers[f.layer].Objects;
    // Records follow one another: 44 + 4 + 80 bytes of content, 64 words.
    EXPECT_EQ(objects[0].ShxOffset, 50);
    EXPECT_EQ(objects[0].ContentLength, 128);
    EXPECT_EQ(objects[1].ShxOffset, 50 + 64 + 4);
    EXPECT_EQ(f.doc.DatabaseRecords(f.layer).size(), 100 + 2 * (8 + 128));
    // Picked as a file layer's object, with its key.
    TMapSelItem item;
    f.doc.PickObject(false, item, 1010, 2010);
    EXPECT_EQ(item.ID_Object, 1);
    // The parcel is not in the register.
    f.prompt.expect(QStringLiteral("Земельный участок земельные участки № 1 не найден в базе !"));
    EXPECT_EQ(f.doc.InfoAt(f.doc.MapToPixel(1010, 2010)).What, MapDocument::InfoResult::Nothing);
}

VLM_BOTH_BACKENDS_WITH(MapDatabase, LabelFieldMustBeAColumn, prepare) {
    addShape(t, 1, 1000, 2000, 20);
    DbMap f(t);
    auto& l = f.doc.View.Project.Layers[f.layer];
    l.ViewNameObj = true;
    l.ViewFieldName = QStringLiteral("Name\"; drop table \"Object");
    f.doc.Redraw();
    EXPECT_EQ(f.keys(), (QVector<int>{1}));
    EXPECT_EQ(t.count(QStringLiteral("Object")), 0); // still there
    l.ViewFieldName = QStringLiteral("VlmType");
    f.doc.Redraw();
    EXPECT_EQ(f.keys(), (QVector<int>{1}));
}
