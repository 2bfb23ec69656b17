// Picking the drawn objects under a map point. The fixture's view is at
// 1:1000 with 0.25 mm pixels: a pixel is 0.25 m, the vertex tolerance 1.75 m.
#include "map/tests/MapFixture.h"

#include <gtest/gtest.h>

namespace {
struct PickFixture : MapFixture {
    int fields = -1, marks = -1;
    PickFixture() {
        fields = open(QStringLiteral("fields.shp"));
        marks = open(QStringLiteral("marks.shp"));
        doc.View.Project.Layers[marks].ViewPoints = true;
        doc.Redraw();
    }
    TMapSelItem pick(double X, double Y, bool keep = false) {
        TMapSelItem item;
        doc.PickObject(keep, item, X, Y);
        return item;
    }
};
} // namespace

TEST(MapPick, VertexToleranceIsSevenPixels) {
    PickFixture f;
    TMapSelItem hit = f.pick(1060 + 7 * 0.25, 1980);
    EXPECT_EQ(hit.Selected, 1);
    EXPECT_EQ(hit.OnVertex, 1);
    EXPECT_EQ(hit.Layer, f.marks);
    EXPECT_EQ(hit.Object, 0);
    EXPECT_EQ(hit.VertexX, 1060);
    TMapSelItem miss = f.pick(1060 + 8 * 0.25, 1980);
    EXPECT_EQ(miss.Selected, 0);
    EXPECT_TRUE(f.doc.View.Extents.Items.isEmpty());
}

TEST(MapPick, ActiveLayerWinsAndAKeptSelectionKeepsItsVertex) {
    PickFixture f;
    // The corner (1080, 2040) is a point of marks and a vertex of fields.
    f.doc.ShowActiveLayer(1); // marks
    TMapSelItem hit = f.pick(1080, 2040);
    EXPECT_EQ(hit.Layer, f.marks);
    EXPECT_EQ(f.doc.View.Extents.Items.size(), 2);
    f.doc.ShowActiveLayer(0); // fields
    hit = f.pick(1080, 2040);
    EXPECT_EQ(hit.Layer, f.fields);
    EXPECT_EQ(hit.Vertex, 2);
    // One object selected: its own vertex, whatever layer is active.
    f.pick(1040, 2020);
    ASSERT_EQ(f.doc.View.Extents.Items.size(), 1);
    f.doc.ShowActiveLayer(1);
    hit = f.pick(1080, 2040, true);
    EXPECT_EQ(hit.Layer, f.fields);
    EXPECT_EQ(hit.OnVertex, 1);
    EXPECT_EQ(f.doc.View.Extents.Items.size(), 1);
}

TEST(MapPick, SegmentsAndInsides) {
    PickFixture f;
    TMapSelItem hit = f.pick(1040, 2000.02); // on the bottom edge
    EXPECT_EQ(hit.OnSegment, 1);
    EXPECT_EQ(hit.Layer, f.fields);
    EXPECT_EQ(hit.Vertex, 4);
    hit = f.pick(1040, 2020); // inside
    EXPECT_EQ(hit.Selected, 1);
    EXPECT_EQ(hit.OnSegment + hit.OnVertex, 0);
    EXPECT_EQ(f.pick(1090, 2020).Selected, 0); // beside it
}

TEST(MapPick, HiddenUnsnappableAndOutOfScaleLayersNever) {
    PickFixture f;
    auto& l = f.doc.View.Project.Layers[f.marks];
    l.Visible = false;
    EXPECT_NE(f.pick(1060, 1980).Layer, f.marks);
    l.Visible = true;
    l.Snap = false;
    EXPECT_EQ(f.pick(1060, 1980).Selected, 0);
    l.Snap = true;
    l.ScaleView = true;
    l.ScaleMin = 1;
    l.ScaleMax = 999;
    EXPECT_EQ(f.pick(1060, 1980).Selected, 0);
    l.ScaleView = false;
    EXPECT_EQ(f.pick(1060, 1980).Selected, 1);
}

TEST(MapPick, HolesAndNegativeEastings) {
    MapFixture f;
    f.open(QStringLiteral("holes.shp"));
    f.doc.MoveViewCentre(-50, 50);
    TMapSelItem item;
    f.doc.PickObject(false, item, -85, 50); // in the ring
    EXPECT_EQ(item.Selected, 1);
    f.doc.PickObject(false, item, -50, 50); // in the hole
    EXPECT_EQ(item.Selected, 0);
    f.doc.PickObject(false, item, -15, 85);
    EXPECT_EQ(item.Selected, 1);
}
