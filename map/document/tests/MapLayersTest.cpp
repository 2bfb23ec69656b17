// Opening, listing, reordering and closing the layers of a map document.
#include "map/tests/MapFixture.h"

#include <gtest/gtest.h>

// The number of boxes is the object count divided by 100, rounded down, plus one: 250 objects give
// 3, and 200 also give 3 rather than 2. Code that walks the boxes must therefore expect a last one
// that covers no objects.
TEST(MapLayers, BlockBoxesPerHundredObjects) {
    MapFixture f;
    const int a = f.open(QStringLiteral("many250.shp"));
    const int b = f.open(QStringLiteral("many200.shp"));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // The references are bound only after both opens, because adding a layer can move the array's
    // elements and leave an earlier reference dangling.
    const auto& la = f.doc.View.Project.Layers[a];
    const auto& lb = f.doc.View.Project.Layers[b];
    EXPECT_EQ(la.Objects.size(), 250);
    EXPECT_EQ(la.ObjType, 1);
    ASSERT_EQ(la.BlockBoxes.size(), 3);
    // Rows of ten points one metre apart: objects 100-199 lie on rows 10-19.
    EXPECT_EQ(la.BlockBoxes[1], (MapTypes::TMapBox{1000, 2010, 1009, 2019}));
    // The last box covers only the remainder: objects 200-249 lie on rows 20-24, so Y stops at
    // 2024 instead of 2029.
    EXPECT_EQ(la.BlockBoxes[2], (MapTypes::TMapBox{1000, 2020, 1009, 2024}));
    ASSERT_EQ(lb.BlockBoxes.size(), 3);
    // Objects 0-199 fill the first two boxes exactly, so the third keeps its default value.
    EXPECT_EQ(lb.BlockBoxes[2], MapTypes::TMapBox());
    EXPECT_EQ(la.MtMin, (MapTypes::TMapPoint{1000, 2000, 0}));
    EXPECT_EQ(la.MtMax, (MapTypes::TMapPoint{1009, 2024, 0}));
    EXPECT_EQ(la.Name, QStringLiteral("many250.shp"));
    // Name keeps the spelling passed in, while FileName carries the extension as ".Shp"; the error
    // text for an unreadable layer uses that second form.
    EXPECT_EQ(la.FileName, QStringLiteral("many250.Shp"));
}

TEST(MapLayers, MissingIndexIsReportedAndLayerStaysListed) {
    MapFixture f;
    QFile::remove(f.path(QStringLiteral("marks.shx")));
    f.prompt.expect(QStringLiteral("Ошибка открытия слоя marks.Shp !"));
    // The result is -1 although an entry was added, so the checks below reach the layer by index
    // 0, not by the returned value.
    EXPECT_EQ(f.open(QStringLiteral("marks.shp")), -1);
    ASSERT_EQ(f.doc.ListLayers.size(), 1);
    EXPECT_TRUE(f.doc.View.Project.Layers[0].Objects.isEmpty());
    f.doc.Redraw(); // drawn as nothing, no message
}

TEST(MapLayers, MissingTemplateCopiesNothing) {
    MapFixture f;
    // Neither the working folder nor the installed files hold templates.
    const QByteArray installed = qgetenv("VLM_RESOURCES");
    qputenv("VLM_RESOURCES", f.dir.path().toLocal8Bit());
    // The variable belongs to the whole process, so the destructor puts it back on leaving the
    // test and later tests find their templates again. An empty saved value counts as unset.
    struct Restore {
        QByteArray value;
        ~Restore() { value.isEmpty() ? qunsetenv("VLM_RESOURCES") : qputenv("VLM_RESOURCES", value); }
    } restore{installed};
    // Type 5 selects the polygon template, and the message names its path under the working
    // folder.
    f.prompt.expect(QStringLiteral("Не найден файл(ы) шаблона ") + f.path(QStringLiteral("Default/polygon")) +
                    QStringLiteral(".shp(shx,dbf)"));
    EXPECT_FALSE(f.doc.NewLayerFromTemplate(5, f.path(QStringLiteral("new.shp"))));
    EXPECT_FALSE(QFile::exists(f.path(QStringLiteral("new.shp"))));
}

TEST(MapLayers, TemplatesFoundWhereInstalled) {
    MapFixture f; // its working folder holds no "Default"
    EXPECT_TRUE(f.doc.NewLayerFromTemplate(1, f.path(QStringLiteral("wells.shp"))));
    for (const char* ext : {".shp", ".shx", ".dbf"})
        EXPECT_TRUE(QFile::exists(f.path(QStringLiteral("wells") + QLatin1String(ext)))) << ext;
    // Creating a layer also opens it, and its type comes out as the 1 that was asked for.
    ASSERT_EQ(f.doc.ListLayers.size(), 1);
    EXPECT_EQ(f.doc.View.Project.Layers[0].ObjType, 1);
}

TEST(MapLayers, NewLayerFromTemplateAsksBeforeOverwriting) {
    MapFixture f;
    f.doc.WorkFolder = QStringLiteral(VLM_RESOURCE_DIR);
    // The fixture already holds fields.shp, so the question comes up and is answered No. No answer
    // is prepared for fresh.shp, which does not exist yet.
    f.prompt.expect(QStringLiteral("Перезаписать существующие файлы ?"), MbNo);
    EXPECT_FALSE(f.doc.NewLayerFromTemplate(5, f.path(QStringLiteral("fields.shp"))));
    EXPECT_EQ(f.doc.View.Project.Layers.size(), 0);
    ASSERT_TRUE(f.doc.NewLayerFromTemplate(1, f.path(QStringLiteral("fresh.shp"))));
    const auto& l = f.doc.View.Project.Layers.last();
    EXPECT_EQ(l.ObjType, 1);
    EXPECT_TRUE(l.Objects.isEmpty());
    EXPECT_TRUE(QFile::exists(f.path(QStringLiteral("fresh.dbf"))));
}

TEST(MapLayers, ListSkipsClosedLayersAndSizesThePanel) {
    MapFixture f;
    for (const char* n : {"fields.shp", "marks.shp", "lines.shp"})
        f.open(QLatin1String(n));
    // Setting the flag does not touch the list by itself; the rebuild drops the entry. Layer 2
    // keeps its array index but moves up to list row 1.
    f.doc.Closed[1] = true;
    f.doc.RebuildLayerList();
    ASSERT_EQ(f.doc.ListLayers.size(), 2);
    EXPECT_EQ(f.doc.ListLayers[0].Layer(), 0);
    EXPECT_EQ(f.doc.ListLayers[1].Layer(), 2);
    // Two entries still get the height of five rows, the minimum; above that the panel grows with
    // the list, as the eight entries below show.
    EXPECT_EQ(f.doc.LayersPanelSize().height(), 5 * f.doc.RowHeight + 2);
    f.doc.RefreshLayerOfList(1); // a closed layer has no entry: nothing happens
    EXPECT_EQ(f.doc.ListLayers.size(), 2);
    for (int i = 0; i < 6; ++i)
        f.open(QStringLiteral("marks.shp"));
    EXPECT_EQ(f.doc.ListLayers.size(), 8);
    EXPECT_EQ(f.doc.LayersPanelSize().height(), 8 * f.doc.RowHeight + 2);
}

TEST(MapLayers, DragMovesTheEntryNotTheArray) {
    MapFixture f;
    for (int i = 0; i < 6; ++i)
        f.open(QStringLiteral("marks.shp"));
    f.doc.MoveLayerListItem(1, 4);
    // Layer 4 is taken out and put in at place 1, pushing 1, 2 and 3 one place on. A swap would
    // have given 0, 4, 2, 3, 1, 5.
    EXPECT_EQ(f.doc.LayerOrder(), (std::vector<int>{0, 4, 1, 2, 3, 5}));
    EXPECT_EQ(f.doc.ActiveLayer(), 4);
    // Number still equals the array index, so indices held elsewhere stay valid after a drag.
    EXPECT_EQ(f.doc.View.Project.Layers[4].Number, 4);
}

TEST(MapLayers, ClosingTheOnlyLayerBlanksTheMap) {
    MapFixture f;
    auto& l = f.doc.View.Project.Layers[f.open(QStringLiteral("around.shp"))];
    l.BrushColor = 0x0000FF;
    l.BrushStyle = 0;
    f.doc.Redraw();
    // Proves that the layer really paints this pixel; without it, the white check after closing
    // would pass even if nothing had ever been drawn.
    EXPECT_NE(f.doc.Image().pixel(400, 300), qRgb(255, 255, 255));
    f.doc.CloseActiveLayer();
    f.doc.Redraw();
    EXPECT_FALSE(f.doc.LVLayer.has_value());
    EXPECT_EQ(f.doc.Image().pixel(400, 300), qRgb(255, 255, 255));
    EXPECT_FALSE(f.doc.UpdateToolButtons().LayerDelete);
}

TEST(MapLayers, ListClicksToggleFlags) {
    MapFixture f;
    f.open(QStringLiteral("fields.shp"));
    f.open(QStringLiteral("marks.shp"));
    // The second argument is the horizontal position in the row and decides which flag flips. The
    // result tells the caller whether the map must be redrawn, which only visibility requires
    // here.
    EXPECT_TRUE(f.doc.ListLayersClick(0, 140)); // visibility: redraw
    EXPECT_FALSE(f.doc.View.Project.Layers[0].Visible);
    EXPECT_FALSE(f.doc.ListLayersClick(0, 160)); // snapping
    EXPECT_FALSE(f.doc.View.Project.Layers[0].Snap);
    EXPECT_FALSE(f.doc.ListLayersClick(0, 190)); // editing
    EXPECT_FALSE(f.doc.View.Project.Layers[0].Edited);
    // Flag clicks on row 0 leave the selection alone: layer 1, opened last, is still active.
    EXPECT_EQ(f.doc.ActiveLayer(), 1);
    // Position 20 lies outside the flag columns, so this click selects the layer instead.
    f.doc.ListLayersClick(0, 20);
    EXPECT_EQ(f.doc.ActiveLayer(), 0);
    // Layer 0 is now active but lost its Edited flag in the click at 190, so this check depends on
    // that earlier step.
    EXPECT_FALSE(f.doc.ActiveEditable());
}

TEST(MapLayers, ReadingLeavesFilesUntouched) {
    MapFixture f;
    // The snapshot comes after the fixture has set up its files and before the first open, so any
    // difference comes from opening, drawing or picking.
    const auto before = folderState(f.dir.path());
    for (const char* n : {"fields.shp", "marks.shp", "lines.shp", "many250.shp"})
        f.open(QLatin1String(n));
    f.doc.Redraw();
    TMapSelItem item;
    f.doc.PickObject(false, item, 1040, 2020);
    EXPECT_EQ(folderState(f.dir.path()), before);
    // Opening layers must not leave the process's current directory switched to the data folder.
    EXPECT_NE(QDir::currentPath(), f.dir.path());
}
