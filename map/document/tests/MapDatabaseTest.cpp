// Database layers: the register's shape rows of the view, fetched by a
// window query with bound bounds, kept in memory in the shapefile layout.
#include "data/tests/WholeSchema.h"
#include "map/tests/MapFixture.h"
#include "platform/picture/VectorPicture.h"
#include "platform/sql/SqlRun.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/TestDb.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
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

namespace {
// The texts of the label picture, in drawing order.
QStringList labelTexts(const MapDocument& doc) {
    QStringList texts;
    if (doc.LabelPicture())
        for (const PictureRecord& r : doc.LabelPicture()->records())
            if (r.kind == PictureRecord::Text)
                texts << r.text;
    return texts;
}
} // namespace

// A parcel layer labelled by a field of the parcel register, read by the
// rows' keys; a floating field to two decimals; a field that is no column
// of either table gives no labels.
VLM_BOTH_BACKENDS_WITH(MapDatabase, ParcelLabelsByRegisterField, prepare) {
    RegisterBuilder b(t.conn);
    const int first = b.parcel({.IKN = QStringLiteral("4610100000:01:001:0001"), .Area = 1234.5678});
    const int second = b.parcel({.IKN = QStringLiteral("4610100000:01:001:0002"), .Area = 20.125});
    addShape(t, first, 1000, 2000, 20);
    addShape(t, second, 1060, 2000, 20);
    DbMap f(t);
    auto& l = f.doc.View.Project.Layers[f.layer];
    l.ViewNameObj = true;
    struct Case {
        const char* field;
        QStringList labels;
    };
    const Case cases[] = {
        {"IKN", {QStringLiteral("4610100000:01:001:0001"), QStringLiteral("4610100000:01:001:0002")}},
        {"ikn", {QStringLiteral("4610100000:01:001:0001"), QStringLiteral("4610100000:01:001:0002")}},
        {"Area", {QStringLiteral("1234,57"), QStringLiteral("20,12")}},
        {"NoSuchField", {}},
        {"IKN\" From Object; --", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        l.ViewFieldName = QLatin1String(c.field);
        f.doc.Redraw();
        EXPECT_EQ(f.keys(), (QVector<int>{first, second}));
        QStringList shown = labelTexts(f.doc);
        shown.removeAll(QString());
        EXPECT_EQ(shown, c.labels);
    }
}

// The rows change after the layer was added: a row wider than any before,
// reaching into the view from far west, is drawn.
VLM_BOTH_BACKENDS_WITH(MapDatabase, WiderRowAddedLaterIsDrawn, prepare) {
    addShape(t, 1, 1000, 2000, 20);
    DbMap f(t);
    f.doc.Redraw();
    EXPECT_EQ(f.keys(), (QVector<int>{1}));
    addShape(t, 2, 0, 1500, 1050); // E 0..1050, N 1500..2550
    f.doc.Redraw();
    QVector<int> keys = f.keys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (QVector<int>{1, 2}));
}

// The widest row read once is read again after a commit of another
// workstation: its row reaching into the view from far west is drawn, and
// the next draw without changes shows the same rows.
VLM_BOTH_BACKENDS_WITH(MapDatabase, WiderRowOfAnotherWorkstationIsDrawn, prepare) {
    addShape(t, 1, 1000, 2000, 20);
    DbMap f(t);
    f.doc.Redraw();
    EXPECT_EQ(f.keys(), (QVector<int>{1}));
    const std::unique_ptr<DbConnection> other = t.another();
    SqlRun::exec(*other,
                 QStringLiteral("Insert Into ObjShp (ID_Object, Polygon, ObjType, ObjXmin, ObjYmin, ObjXmax, "
                                "ObjYmax, ObjParts, ObjPoints) Values (?, ?, 5, ?, ?, ?, ?, 1, 5)"),
                 {2, squareBlob(0, 1500, 1050), 0, 1500, 1050, 2550});
    for (int draw = 0; draw < 2; ++draw) {
        f.doc.Redraw();
        QVector<int> keys = f.keys();
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (QVector<int>{1, 2})) << draw;
    }
}
