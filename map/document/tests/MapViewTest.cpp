// The view of the map window and its mouse tools. The fixture's view: 800 x
// 600 pixels of 0.25 mm at 1:1000 (scale factor 100), centre E 1040, N 2020,
// so that it spans E 940..1140, N 1945..2095.
#include "map/tests/MapFixture.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"

#include <gtest/gtest.h>

TEST(MapView, ZoomToolClicksAndDrags) {
    MapFixture f;
    auto& v = f.doc.View;
    // A click doubles the factor and keeps the centre.
    f.down(f.tools.Zoom, Qt::LeftButton, QPoint(100, 100));
    f.up(f.tools.Zoom, Qt::LeftButton, QPoint(100, 100));
    EXPECT_DOUBLE_EQ(v.Scale, 200);
    EXPECT_EQ(v.CentreX, 1040);
    EXPECT_EQ(v.CentreY, 2020);
    // A drag that only moves sideways counts as a click.
    f.down(f.tools.Zoom, Qt::LeftButton, QPoint(100, 100));
    f.up(f.tools.Zoom, Qt::LeftButton, QPoint(300, 100));
    EXPECT_DOUBLE_EQ(v.Scale, 400);
    // The right button halves it.
    f.down(f.tools.Zoom, Qt::RightButton, QPoint(5, 5));
    f.up(f.tools.Zoom, Qt::RightButton, QPoint(5, 5));
    f.down(f.tools.Zoom, Qt::RightButton, QPoint(5, 5));
    f.up(f.tools.Zoom, Qt::RightButton, QPoint(5, 5));
    EXPECT_DOUBLE_EQ(v.Scale, 100);
    // A 100 x 50 pixel band (25 x 12.5 m) fits with a tenth to spare; the
    // width decides.
    f.down(f.tools.Zoom, Qt::LeftButton, QPoint(100, 100));
    const MapMouseResult band = f.move(f.tools.Zoom, Qt::LeftButton, QPoint(200, 150));
    EXPECT_EQ(band.Overlay, 2);
    EXPECT_EQ(v.BandEnd, QPoint(200, 150));
    f.up(f.tools.Zoom, Qt::LeftButton, QPoint(200, 150));
    EXPECT_NEAR(v.Scale, 20000 / (25 * 1.1), 1e-9);
    EXPECT_NEAR(v.CentreX, 940 + 150 * 0.25, 1e-9);
    EXPECT_NEAR(v.CentreY, 2095 - 125 * 0.25, 1e-9);
}

TEST(MapView, LimitsAndFits) {
    MapFixture f;
    auto& v = f.doc.View;
    for (int i = 0; i < 12; ++i)
        f.doc.ZoomByFactor(1, 0);
    EXPECT_DOUBLE_EQ(f.doc.Denominator(), 1);
    f.doc.ZoomByFactor(0, 0.5);
    EXPECT_DOUBLE_EQ(f.doc.Denominator(), 1);
    // A layer on one horizontal line is shown at 1:1 around its middle.
    auto& l = f.doc.View.Project.Layers[f.open(QStringLiteral("lines.shp"))];
    l.MtMin = {1000, 2005, 0};
    l.MtMax = {1100, 2005, 0};
    f.doc.ZoomByFactor(0, 1000);
    f.doc.ViewLayerExtent(0, false, true, true);
    EXPECT_DOUBLE_EQ(f.doc.Denominator(), 1);
    EXPECT_EQ(v.CentreX, 1050);
    EXPECT_EQ(v.CentreY, 2005);
    // A layer without objects has no extent: its current object keeps the
    // view where it was, with the selection empty or not.
    auto& empty = f.doc.View.Project.Layers[f.open(QStringLiteral("lines.shp"))];
    empty.MtMin = {0, 0, 0};
    empty.MtMax = {0, 0, 0};
    const double scale = v.Scale;
    f.doc.ViewActiveObjects(false);
    f.doc.ViewActiveObjects(true);
    EXPECT_EQ(v.CentreX, 1050);
    EXPECT_EQ(v.CentreY, 2005);
    EXPECT_EQ(v.Scale, scale);
    // No view yet: (1000, 1000) at 1:500.
    MapDocument fresh;
    fresh.SetupView(100, 100, 25);
    EXPECT_DOUBLE_EQ(fresh.Denominator(), 500);
    EXPECT_EQ(fresh.View.CentreX, 1000);
    MapDocument none;
    EXPECT_DOUBLE_EQ(none.Denominator(), 1); // a factor of 0 counts as 1
}

TEST(MapView, PanWheelAndResize) {
    MapFixture f;
    auto& v = f.doc.View;
    f.down(f.tools.Pan, Qt::LeftButton, QPoint(100, 100));
    const MapMouseResult moving = f.move(f.tools.Pan, Qt::LeftButton, QPoint(110, 100));
    EXPECT_EQ(moving.Overlay, 1);
    EXPECT_EQ(moving.Dx, -10);
    f.up(f.tools.Pan, Qt::LeftButton, QPoint(110, 100));
    EXPECT_DOUBLE_EQ(v.CentreX, 1037.5); // 2.5 m west
    EXPECT_DOUBLE_EQ(v.CentreY, 2020);
    // The information tool pans with the right button.
    f.down(f.tools.Info, Qt::RightButton, QPoint(100, 100));
    f.up(f.tools.Info, Qt::RightButton, QPoint(100, 90));
    EXPECT_DOUBLE_EQ(v.CentreY, 2017.5);
    f.doc.MouseWheel(120);
    EXPECT_DOUBLE_EQ(f.doc.Denominator(), 2000);
    f.doc.MouseWheel(-120);
    EXPECT_DOUBLE_EQ(f.doc.Denominator(), 1000);
    // A wider window keeps the centre and the scale and shows more ground;
    // squeezed to a strip and brought back it shows the same ground again.
    f.open(QStringLiteral("fields.shp"));
    const MapTypes::TMapBox before = f.doc.ViewWindow();
    const double centreX = v.CentreX, centreY = v.CentreY, scale = v.Scale;
    f.doc.Resize(1000, 600);
    const MapTypes::TMapBox after = f.doc.ViewWindow();
    EXPECT_EQ(v.Scale, scale);
    EXPECT_DOUBLE_EQ(f.doc.Denominator(), 1000);
    EXPECT_NEAR((after.MaxX - after.MinX) / (before.MaxX - before.MinX), 1000.0 / 800, 1e-9);
    EXPECT_NEAR(after.MaxY - after.MinY, before.MaxY - before.MinY, 1e-9);
    EXPECT_NEAR((after.MinX + after.MaxX) / 2, centreX, 1e-9);
    EXPECT_NEAR((after.MinY + after.MaxY) / 2, centreY, 1e-9);
    for (int i = 0; i < 5; ++i) {
        f.doc.Resize(1358, 19);
        f.doc.Resize(800, 600);
    }
    const MapTypes::TMapBox back = f.doc.ViewWindow();
    EXPECT_EQ(v.Scale, scale);
    EXPECT_NEAR(back.MinX, before.MinX, 1e-9);
    EXPECT_NEAR(back.MaxY, before.MaxY, 1e-9);
    EXPECT_NEAR(back.MaxX - back.MinX, before.MaxX - before.MinX, 1e-9);
}

TEST(MapView, StatusTexts) {
    MapFixture f;
    const QStringList s = f.doc.ScaleStatus(QPoint(400, 300));
    EXPECT_EQ(s.value(0), QStringLiteral("M 1:1000"));
    EXPECT_EQ(s.value(1), QStringLiteral("Zoom: 200x150 m"));
    EXPECT_EQ(s.value(2), QStringLiteral("X = 2020"));
    EXPECT_EQ(s.value(3), QStringLiteral("Y = 1040"));
    f.doc.ZoomByFactor(0, 0.5);
    f.doc.View.Scale = 200000;
    EXPECT_EQ(f.doc.ScaleStatus(std::nullopt).value(0), QStringLiteral("M 2:1"));
}

TEST(MapView, RulerCollectsPoints) {
    MapFixture f;
    f.down(f.tools.Ruler, Qt::LeftButton, QPoint(400, 300));
    f.up(f.tools.Ruler, Qt::LeftButton, QPoint(400, 300));
    f.down(f.tools.Ruler, Qt::LeftButton, QPoint(440, 300));
    EXPECT_TRUE(f.move(f.tools.Ruler, Qt::NoButton, QPoint(450, 310)).Ruler);
    ASSERT_EQ(f.tools.Ruler.Points().size(), 2);
    EXPECT_DOUBLE_EQ(f.tools.Ruler.Points()[1].X, 1050);
    f.tools.Ruler.cancel();
    EXPECT_FALSE(f.tools.Ruler.Measuring());
}

TEST(MapView, RulerStatusAndLabels) {
    MapFixture f;
    VectorPicture pic;
    Canvas c(pic);
    c.setMapMode(Gdi::MM_HIMETRIC);
    EXPECT_EQ(f.doc.DrawRuler(c, {{1000, 2000, 0}}, {1003, 2004, 0}),
              QStringLiteral("L= 5,00 P= 5,00 S= 0,00"));
    // A right triangle of legs 30 and 40, the cursor on its first vertex.
    EXPECT_EQ(f.doc.DrawRuler(c, {{1000, 2000, 0}, {1030, 2000, 0}, {1030, 2040, 0}}, {1000, 2000, 0}),
              QStringLiteral("L= 50,00 P= 120,00 S= 600,00"));
    // Labels read left to right whichever way the segment was drawn.
    EXPECT_DOUBLE_EQ(MapDocument::RulerLabelAngle({0, 0}, {100, 0}),
                     MapDocument::RulerLabelAngle({100, 0}, {0, 0}));
    const double rising = MapDocument::RulerLabelAngle({0, 0}, {100, 100});
    EXPECT_DOUBLE_EQ(rising, MapDocument::RulerLabelAngle({100, 100}, {0, 0}));
    EXPECT_DOUBLE_EQ(MapDocument::RulerLabelAngle({0, 0}, {100, 0}), 0);
    EXPECT_DOUBLE_EQ(rising, 45);
    EXPECT_DOUBLE_EQ(MapDocument::RulerLabelAngle({0, 0}, {0, 100}), 90);
    // The shadow at 1:500 lies 800 units right and down.
    f.doc.ZoomByFactor(0, 500);
    EXPECT_EQ(f.doc.ShadowOffset(), 800);
}

// "Все слои": the box over the layers that hold something. An empty layer
// (a file layer without objects, a database layer whose table has no
// shapes) does not pull the box to the origin, and a layer whose box starts
// at 0 counts with that 0.
TEST(MapView, AllLayersLeaveEmptyLayersOut) {
    MapFixture f;
    auto layer = [](double minX, double minY, double maxX, double maxY, int objects) {
        MapTypes::TMapLayer l;
        l.MtMin = {minX, minY, 0};
        l.MtMax = {maxX, maxY, 0};
        l.Objects.resize(objects);
        return l;
    };
    auto& layers = f.doc.View.Project.Layers;
    layers.append(layer(0, 0, 0, 0, 0)); // an empty file layer
    layers.append(layer(0, 0, 50, 50, 1));
    layers.append(layer(100, -20, 150, 30, 2));
    f.doc.AddDatabaseLayer(0); // no database: no shapes, no extent
    ASSERT_EQ(layers.size(), 4);
    EXPECT_EQ(f.doc.CalcAllLayersExtent(), (MapTypes::TMapBox{0, -20, 150, 50}));
    f.doc.ViewAllLayers();
    EXPECT_DOUBLE_EQ(f.doc.View.CentreX, 75);
    EXPECT_DOUBLE_EQ(f.doc.View.CentreY, 15);

    // Only empty layers: no box, the view stays where the box of zeros puts it.
    layers.remove(1, 2);
    EXPECT_EQ(f.doc.CalcAllLayersExtent(), MapTypes::TMapBox{});
    // One layer whose box lies wholly below and left of the origin.
    layers.append(layer(-80, -60, -10, -5, 1));
    EXPECT_EQ(f.doc.CalcAllLayersExtent(), (MapTypes::TMapBox{-80, -60, -10, -5}));
}
