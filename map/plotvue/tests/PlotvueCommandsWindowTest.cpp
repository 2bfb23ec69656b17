// The map-document window's command families, offscreen: layers from the
// register and from templates, the view and scale commands, the ruler and
// the status bar.
#include "common/MapVlmUi.h"
#include "data/tests/WholeSchema.h"
#include "map/document/MapDocumentFile.h"
#include "map/plotvue/FPlotvue.h"
#include "map/plotvue/tests/MapFrame.h"
#include "map/tests/MapFixture.h"
#include "platform/dataset/DatasetField.h"
#include "platform/picture/VectorPicture.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/TestDb.h"
#include "testsupport/TestEnv.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {
// The mouse moved over the map without a button held.
void hover(QWidget* map, const QPoint& p) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), map->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(map, &e);
}

ScriptedModalRunner::Handler choose(const QString& file) {
    return [file](QDialog* d) {
        static_cast<QFileDialog*>(d)->selectFile(file);
        return int(QDialog::Accepted);
    };
}

// The box the view shows: left, bottom, right, top.
MapTypes::TMapBox shown(const MapDocument& doc) {
    return doc.ViewWindow();
}

// The box fills the view in its tighter direction, with a tenth to spare.
void expectFitted(const MapDocument& doc, const MapTypes::TMapBox& box) {
    const MapTypes::TMapBox v = shown(doc);
    EXPECT_NEAR((v.MinX + v.MaxX) / 2, (box.MinX + box.MaxX) / 2, 1e-6);
    EXPECT_NEAR((v.MinY + v.MaxY) / 2, (box.MinY + box.MaxY) / 2, 1e-6);
    const double fx = (box.MaxX - box.MinX) / (v.MaxX - v.MinX);
    const double fy = (box.MaxY - box.MinY) / (v.MaxY - v.MinY);
    EXPECT_NEAR(std::max(fx, fy), 1 / 1.1, 1e-9);
}

QByteArray squareBlob(double e, double n, double side) {
    QByteArray b(4 + 5 * 16, '\0');
    const double pts[5][2] = {{e, n}, {e, n + side}, {e + side, n + side}, {e + side, n}, {e, n}};
    for (int i = 0; i < 5; ++i)
        for (int a = 0; a < 2; ++a) {
            uint64_t x = 0;
            std::memcpy(&x, &pts[i][a], 8);
            x = qToLittleEndian(x);
            std::memcpy(b.data() + 4 + 16 * i + 8 * a, &x, 8);
        }
    return b;
}

// The map window of the main frame over copies of the layer fixtures.
class GuiPlotvueCommands : public testing::Test {
protected:
    TestEnv env;
    MapFixture f;
    ScriptedModalRunner modal;
    MapFrame frame;
    TPlotvue& w = frame.open(f.dir.path());
    MapDocument& doc = w.Doc();
};

void prepare(TestDb& t) {
    WholeSchema::build(t.conn);
}
} // namespace

// The register's parcels as a layer of the "Слой" menu: the first view
// shows them whole, their labels come from the register, the layer list's
// double-click opens the layer's settings.
VLM_BOTH_BACKENDS_WITH(PlotvueCommands, DatabaseLayerOfTheRegister, prepare) {
    TestEnv env;
    MapFixture f;
    ScriptedModalRunner modal;
    RegisterBuilder b(t.conn);
    const int first = b.parcel({.IKN = QStringLiteral("4610100000:01:001:0001")});
    const int second = b.parcel({.IKN = QStringLiteral("4610100000:01:001:0002")});
    for (const auto& [id, e] : {std::pair{first, 1000.0}, {second, 1040.0}})
        t.exec(QStringLiteral("Insert Into ObjShp (ID_Object, Polygon, ObjType, ObjXmin, ObjYmin, ObjXmax, "
                              "ObjYmax, ObjParts, ObjPoints) Values (?, ?, 5, ?, 2000, ?, 2020, 1, 5)"),
               {id, squareBlob(e, 2000, 20), e, e + 20});
    MapFrame frame;
    TPlotvue& w = frame.open(f.dir.path());
    MapDocument& doc = w.Doc();
    doc.Database = &t.conn;

    w.N66->trigger();
    ASSERT_EQ(doc.ListLayers.size(), 1);
    const MapTypes::TMapLayer& l = doc.View.Project.Layers[0];
    EXPECT_EQ(l.MapType, 2);
    EXPECT_EQ(l.Name, QStringLiteral("земельные участки"));
    expectFitted(doc, MapTypes::TMapBox{1000, 2000, 1060, 2020});
    EXPECT_EQ(doc.View.Project.Layers[0].Objects.size(), 2);

    doc.View.Project.Layers[0].ViewNameObj = true;
    doc.View.Project.Layers[0].ViewFieldName = QStringLiteral("IKN");
    w.N36->trigger(); // "Обновить экран"
    QStringList labels;
    for (const PictureRecord& r : doc.LabelPicture()->records())
        if (r.kind == PictureRecord::Text)
            labels << r.text;
    EXPECT_EQ(labels, (QStringList{QStringLiteral("4610100000:01:001:0001"),
                                   QStringLiteral("4610100000:01:001:0002")}));

    // A second register layer joins without changing the view.
    const MapTypes::TMapBox before = shown(doc);
    w.N136->trigger();
    ASSERT_EQ(doc.ListLayers.size(), 2);
    EXPECT_EQ(doc.View.Project.Layers[1].MapType, 3);
    EXPECT_EQ(shown(doc).MinX, before.MinX);

    // The list's double-click: the entry active, its settings shown.
    bool settings = false;
    modal.expect(QStringLiteral("ProLayer"), [&](QDialog*) {
        settings = true;
        return int(QDialog::Rejected);
    });
    w.ListLayersDblClick(0);
    EXPECT_TRUE(settings);
    EXPECT_EQ(doc.ActiveLayer(), doc.ListLayers[0].Layer());
    // The list's pop-up: no legend for a parcel layer.
    w.ShowActiveLayer(int(doc.ListLayers.size() - 1));
    for (int i = 0; i < doc.ListLayers.size(); ++i)
        if (doc.View.Project.Layers[doc.ListLayers[i].Layer()].MapType == 2)
            w.ShowActiveLayer(i);
    emit w.PMenuLayers->aboutToShow();
    EXPECT_FALSE(w.nProLegend->isEnabled());
    EXPECT_EQ(modal.pending(), 0);
}

// New layers from the installed templates: a picture layer made, a picture
// with its world file and one without written into it, the document saved
// and read again.
TEST_F(GuiPlotvueCommands, TemplateLayerWrittenAndReopened) {
    doc.ZoomByFactor(0, 1000);
    doc.MoveViewCentre(1040, 2020);

    modal.expect(QStringLiteral("NewLayerDialog"), choose(f.path(QStringLiteral("pictures.shp"))));
    w.N23->trigger();
    ASSERT_EQ(doc.ListLayers.size(), 1);
    for (const char* ext : {".shp", ".shx", ".dbf"})
        EXPECT_TRUE(QFileInfo(f.path(QStringLiteral("pictures") + QLatin1String(ext))).isFile()) << ext;
    EXPECT_EQ(doc.View.Project.Layers[0].ObjType, 6);
    // A polygon layer too; then the picture layer is made active again.
    modal.expect(QStringLiteral("NewLayerDialog"), choose(f.path(QStringLiteral("fields2.shp"))));
    w.nNewLayerPoligon->trigger();
    ASSERT_EQ(doc.ListLayers.size(), 2);
    EXPECT_EQ(doc.View.Project.Layers[1].ObjType, 3);
    w.ShowActiveLayer(0);

    // 200 x 100 pixels of 0.25 m: E 1045..1095, N 2000..2025 by its ".pgw".
    QImage plan(200, 100, QImage::Format_RGB32);
    plan.fill(QColor(0, 200, 0));
    ASSERT_TRUE(plan.save(f.path(QStringLiteral("plan.png"))));
    ASSERT_TRUE(plan.save(f.path(QStringLiteral("bare.png"))));
    {
        QFile world(f.path(QStringLiteral("plan.pgw")));
        ASSERT_TRUE(world.open(QIODevice::WriteOnly));
        // The upper-left pixel's centre.
        world.write("0.25\r\n0\r\n0\r\n-0.25\r\n1045.125\r\n2024.875\r\n");
    }
    modal.expect(QStringLiteral("OpenImageFile"), [](QDialog* d) {
        auto* fd = static_cast<QFileDialog*>(d);
        EXPECT_EQ(fd->fileMode(), QFileDialog::ExistingFiles);
        fd->selectFile(QStringLiteral("\"plan.png\" \"bare.png\""));
        return int(QDialog::Accepted);
    });
    f.prompt.expect(QStringLiteral("Для изображения bare.png не найден файл привязки"));
    w.tbOpenImage->trigger();
    EXPECT_EQ(f.prompt.pending(), 0);
    ASSERT_EQ(doc.View.Project.Layers[0].Objects.size(), 2);
    MapTypes::TShpObject s;
    doc.ReadObjectGeometry(0, 0, s);
    EXPECT_NEAR(s.MinX, 1045, 1e-9);
    EXPECT_NEAR(s.MaxX, 1095, 1e-9);
    EXPECT_NEAR(s.MinY, 2000, 1e-9);
    EXPECT_NEAR(s.MaxY, 2025, 1e-9);

    const QString path = f.path(QStringLiteral("city.pvx"));
    modal.expect(QStringLiteral("SaveProjectDialog"), choose(path));
    w.nFileSave->trigger();
    w.nFileNew->trigger();
    EXPECT_FALSE(doc.HasLayers());
    ASSERT_TRUE(w.OpenDocument(path));
    ASSERT_EQ(doc.View.Project.Layers.size(), 2);
    EXPECT_EQ(doc.View.Project.Layers[0].Objects.size(), 2);
    EXPECT_EQ(doc.View.Project.Layers[1].Objects.size(), 0);
    EXPECT_EQ(modal.pending(), 0);
}

// The view commands: the first layer shown whole, zoom keys, the scale
// menus, the previous and next scale, the active layer's objects and the
// register's current, previous and next parcel.
TEST_F(GuiPlotvueCommands, ViewCommandsBoxAndScale) {

    modal.expect(QStringLiteral("OpenLayerDialog"), choose(f.path(QStringLiteral("fields.shp"))));
    w.nOpenLayer->trigger();
    ASSERT_EQ(doc.ListLayers.size(), 1);
    const MapTypes::TMapLayer& fields = doc.View.Project.Layers[0];
    const MapTypes::TMapBox extent{fields.MtMin.X, fields.MtMin.Y, fields.MtMax.X, fields.MtMax.Y};
    ASSERT_LT(extent.MinX, extent.MaxX);
    expectFitted(doc, extent);

    EXPECT_EQ(w.nZoomIn->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(w.nZoomOut->shortcut(), QKeySequence(Qt::Key_F4));
    EXPECT_EQ(w.nViewLayers->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(w.nViewObjects->shortcut(), QKeySequence(Qt::Key_F6));
    const double fitted = doc.View.Scale;
    w.nZoomIn->trigger();
    EXPECT_DOUBLE_EQ(doc.View.Scale, fitted / 2);
    w.nZoomOut->trigger();
    w.nZoomOut->trigger();
    EXPECT_DOUBLE_EQ(doc.View.Scale, fitted * 2);

    // "Шкала" and the scale button's pop-up.
    ASSERT_EQ(w.MenuScale->actions().size(), 19);
    w.findChild<QAction*>(QStringLiteral("NM6"))->trigger();
    EXPECT_DOUBLE_EQ(doc.Denominator(), 1000);
    EXPECT_EQ(w.StatusPanels[0]->text(), QStringLiteral("M 1:1000"));
    w.SBScale1->trigger();
    EXPECT_EQ(doc.ModeText, QStringLiteral("MapScale"));
    w.PMenuScale->hide();
    ASSERT_EQ(w.PMenuScale->actions().size(), 19);
    w.findChild<QAction*>(QStringLiteral("NS8"))->trigger();
    EXPECT_DOUBLE_EQ(doc.Denominator(), 5000);
    w.findChild<QAction*>(QStringLiteral("NS19"))->trigger(); // without effect
    EXPECT_DOUBLE_EQ(doc.Denominator(), 5000);
    w.N49->trigger();
    EXPECT_DOUBLE_EQ(doc.Denominator(), 1000);
    w.N58->trigger();
    EXPECT_DOUBLE_EQ(doc.Denominator(), 5000);

    // The active layer's selection, then "Все слои".
    doc.View.Extents.Items = {MapTypes::TSelItem()};
    doc.View.Extents.MinPoint = {1010, 2010, 0};
    doc.View.Extents.MaxPoint = {1030, 2020, 0};
    w.TbViewObjects->trigger();
    expectFitted(doc, MapTypes::TMapBox{1010, 2010, 1030, 2020});
    w.nViewLayers->trigger();
    expectFitted(doc, extent);

    // The register's parcels on a parcel layer.
    int asked = 0;
    doc.CurrentParcelBox = [&asked]() -> std::optional<MapTypes::TMapBox> {
        ++asked;
        return MapTypes::TMapBox{1100, 2100, 1140, 2120};
    };
    doc.StepParcel = [](int step) -> std::optional<MapTypes::TMapBox> {
        if (step < 0)
            return std::nullopt; // the first parcel: nowhere to go
        return MapTypes::TMapBox{1200, 2200, 1210, 2240};
    };
    // On a file layer the selection decides.
    w.TbSelectObject->trigger();
    EXPECT_EQ(asked, 0);
    expectFitted(doc, MapTypes::TMapBox{1010, 2010, 1030, 2020});
    doc.View.Project.Layers[0].MapType = 2;
    w.TbSelectObject->trigger();
    EXPECT_EQ(asked, 1);
    expectFitted(doc, MapTypes::TMapBox{1100, 2100, 1140, 2120});
    w.aNextObject->trigger();
    expectFitted(doc, MapTypes::TMapBox{1200, 2200, 1210, 2240});
    w.aPriorObject->trigger();
    expectFitted(doc, MapTypes::TMapBox{1200, 2200, 1210, 2240});
    EXPECT_EQ(w.aPriorObject->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Left));
    EXPECT_EQ(w.aNextObject->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Right));
    doc.View.Project.Layers[0].MapType = 1;
    EXPECT_EQ(modal.pending(), 0);
}

// The objects pop-up of the active-layer box: its two view items give the
// view their tool buttons give, on a file layer (the selection) and on a
// parcel layer (the register's current parcel); without an active layer
// they leave the view alone.
TEST_F(GuiPlotvueCommands, ObjectsPopupViewsAsTheToolButtons) {
    auto elsewhere = [this] {
        doc.ZoomByFactor(0, 50000);
        doc.MoveViewCentre(-5000, 7000);
    };

    elsewhere();
    const MapTypes::TMapBox away = shown(doc);
    w.pnViewObjects->trigger();
    w.pnSelectObject->trigger();
    EXPECT_EQ(shown(doc), away);

    modal.expect(QStringLiteral("OpenLayerDialog"), choose(f.path(QStringLiteral("fields.shp"))));
    w.nOpenLayer->trigger();
    ASSERT_EQ(doc.ListLayers.size(), 1);
    // The right button on the active-layer box opens the pop-up.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 5),
                            w.LVLayer->viewport()->mapToGlobal(QPoint(10, 5)));
    QApplication::sendEvent(w.LVLayer->viewport(), &click);
    EXPECT_TRUE(w.PMenuObjects->isVisible());
    w.PMenuObjects->hide();
    EXPECT_TRUE(w.pnViewObjects->isEnabled());
    EXPECT_TRUE(w.pnSelectObject->isEnabled());

    doc.View.Extents.Items = {MapTypes::TSelItem()};
    doc.View.Extents.MinPoint = {1010, 2010, 0};
    doc.View.Extents.MaxPoint = {1030, 2020, 0};
    doc.CurrentParcelBox = []() -> std::optional<MapTypes::TMapBox> {
        return MapTypes::TMapBox{1100, 2100, 1140, 2120};
    };
    const struct {
        int MapType;
        QAction* Button;
        QAction* Item;
        MapTypes::TMapBox Box;
    } cases[] = {
        {1, w.TbViewObjects, w.pnViewObjects, {1010, 2010, 1030, 2020}},
        {1, w.TbSelectObject, w.pnSelectObject, {1010, 2010, 1030, 2020}},
        {2, w.TbViewObjects, w.pnViewObjects, {1010, 2010, 1030, 2020}},
        {2, w.TbSelectObject, w.pnSelectObject, {1100, 2100, 1140, 2120}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Item->objectName().toStdString() + " on kind " + std::to_string(c.MapType));
        doc.View.Project.Layers[0].MapType = c.MapType;
        elsewhere();
        c.Button->trigger();
        const MapTypes::TMapBox byButton = shown(doc);
        expectFitted(doc, c.Box);
        elsewhere();
        c.Item->trigger();
        EXPECT_EQ(shown(doc), byButton);
    }
    doc.View.Project.Layers[0].MapType = 1;
    EXPECT_EQ(modal.pending(), 0);
}

// "Все слои" (F5 and its button) over an empty layer and a layer far from
// the origin shows the latter whole: the empty layer's box of zeros counts
// for nothing.
TEST_F(GuiPlotvueCommands, AllLayersLeaveAnEmptyLayerOut) {
    modal.expect(QStringLiteral("NewLayerDialog"), choose(f.path(QStringLiteral("empty.shp"))));
    w.nNewLayerPoligon->trigger();
    modal.expect(QStringLiteral("OpenLayerDialog"), choose(f.path(QStringLiteral("fields.shp"))));
    w.nOpenLayer->trigger();
    ASSERT_EQ(doc.ListLayers.size(), 2);
    ASSERT_TRUE(doc.View.Project.Layers[0].Objects.isEmpty());
    const MapTypes::TMapLayer& fields = doc.View.Project.Layers[1];
    const MapTypes::TMapBox extent{fields.MtMin.X, fields.MtMin.Y, fields.MtMax.X, fields.MtMax.Y};
    ASSERT_GT(extent.MinX, 100);
    ASSERT_GT(extent.MinY, 100);
    for (QAction* a : {w.TbViewLayers, w.nViewLayers}) {
        SCOPED_TRACE(a->objectName().toStdString());
        doc.ZoomByFactor(0, 100000);
        doc.MoveViewCentre(0, 0);
        a->trigger();
        EXPECT_EQ(doc.CalcAllLayersExtent(), extent);
        expectFitted(doc, extent);
    }
    EXPECT_EQ(modal.pending(), 0);
}

// The ruler: points by clicks, the last removed by "Удалить" (Del), the
// measurement ended by a double click; the status bar's point to the
// millimetre.
TEST_F(GuiPlotvueCommands, RulerAndStatus) {
    modal.expect(QStringLiteral("OpenLayerDialog"), choose(f.path(QStringLiteral("fields.shp"))));
    w.nOpenLayer->trigger();
    doc.ZoomByFactor(0, 1000);
    doc.MoveViewCentre(1040, 2020);
    TMapVlm* map = w.MapImage;
    const QImage plain = doc.Image();

    w.TbLen->trigger();
    EXPECT_FALSE(w.NDelPoint->isEnabled());
    const QPoint a = doc.MapToPixel(1010, 2010), b = doc.MapToPixel(1050, 2010),
                 c = doc.MapToPixel(1050, 2040);
    for (const QPoint& p : {a, b, c})
        QTest::mouseClick(map, Qt::LeftButton, {}, p);
    ASSERT_EQ(w.Tools().Ruler.Points().size(), 3);
    EXPECT_TRUE(w.Tools().Ruler.Measuring());
    EXPECT_TRUE(w.NDelPoint->isEnabled());
    EXPECT_EQ(w.NDelPoint->shortcut(), QKeySequence(Qt::Key_Delete));
    hover(map, c + QPoint(0, 40));
    const MapTypes::TMapPoint cursor = doc.PixelToMap(c + QPoint(0, 40));
    const auto& pts = w.Tools().Ruler.Points();
    const double last = std::hypot(cursor.X - pts[2].X, cursor.Y - pts[2].Y);
    const double before = std::hypot(pts[1].X - pts[0].X, pts[1].Y - pts[0].Y) +
                          std::hypot(pts[2].X - pts[1].X, pts[2].Y - pts[1].Y);
    EXPECT_NEAR(before, 70, 0.5);
    EXPECT_TRUE(w.StatusPanels[4]->text().startsWith(QStringLiteral("L= ") + MapDocument::TwoDecimals(last) +
                                                     QStringLiteral(" P= ") +
                                                     MapDocument::TwoDecimals(before + last)))
        << w.StatusPanels[4]->text().toStdString();

    w.NDelPoint->trigger();
    ASSERT_EQ(w.Tools().Ruler.Points().size(), 2);
    EXPECT_NEAR(w.Tools().Ruler.Points().last().X, 1050, 0.2);
    EXPECT_NEAR(w.Tools().Ruler.Points().last().Y, 2010, 0.2);
    EXPECT_TRUE(w.Tools().Ruler.Measuring());

    // A double click ends the measurement: no points, no ruler on the map.
    QTest::mouseDClick(map, Qt::LeftButton, {}, c);
    EXPECT_FALSE(w.Tools().Ruler.Measuring());
    EXPECT_TRUE(w.Tools().Ruler.Points().isEmpty());
    EXPECT_FALSE(w.NDelPoint->isEnabled());
    EXPECT_EQ(map->grab().toImage().convertToFormat(QImage::Format_RGB32),
              doc.Image().convertToFormat(QImage::Format_RGB32));
    // The next click starts a new measurement; Del on its only point ends it.
    QTest::mouseClick(map, Qt::LeftButton, {}, a);
    ASSERT_EQ(w.Tools().Ruler.Points().size(), 1);
    w.NDelPoint->trigger();
    EXPECT_FALSE(w.Tools().Ruler.Measuring());
    EXPECT_FALSE(w.NDelPoint->isEnabled());

    // The point under the mouse to the millimetre.
    w.PBZoom->trigger();
    const QPoint middle(map->width() / 2, map->height() / 2);
    const MapTypes::TMapPoint at = doc.PixelToMap(middle);
    doc.MoveViewCentre(doc.View.CentreX + (1040.5 - at.X), doc.View.CentreY + (2107.225 - at.Y));
    hover(map, middle);
    EXPECT_EQ(w.StatusPanels[2]->text(), QStringLiteral("X = 2107.225"));
    EXPECT_EQ(w.StatusPanels[3]->text(), QStringLiteral("Y = 1040.5"));
}

// One "Окна" menu in the main frame: the window's own stands in for the
// frame's; no internal name in the window's captions and filters.
TEST_F(GuiPlotvueCommands, MenusOfTheWindow) {
    QStringList captions;
    for (QAction* a : w.menuBar()->actions())
        captions << a->text();
    EXPECT_EQ(captions.count(QStringLiteral("Окна")), 1);
    QMenu* layer = w.findChild<QMenu*>(QStringLiteral("N111"));
    QStringList items;
    for (QAction* a : layer->actions())
        items << a->text();
    EXPECT_TRUE(items.contains(QStringLiteral("Открыть...")));
    EXPECT_TRUE(items.contains(QStringLiteral("Закрыть слой")));
    EXPECT_TRUE(items.contains(QStringLiteral("Создать")));
    EXPECT_TRUE(items.contains(QStringLiteral("Пересчёт слоя")));
    EXPECT_FALSE(w.pbDraw->isEnabled());
    for (QWidget* child : w.findChildren<QWidget*>())
        EXPECT_FALSE(child->windowTitle().contains(QLatin1String("Plotvue")))
            << child->objectName().toStdString();
}

// "Позиционирование на объект" on the register's parcel layer shows the
// current parcel, its shape row built first; Ctrl+Right the next parcel.
static void registerParcels(DbKind kind) {
    TestEnv env;
    MapFixture f;
    RegisterDb db(kind);
    const int a = db.addParcel(QStringLiteral("4610100000:01:001:0001"), 0);
    db.addContour(a, {{2000, 1000}, {2000, 1020}, {2020, 1020}, {2020, 1000}});
    const int b = db.addParcel(QStringLiteral("4610100000:01:001:0002"), 0);
    db.addContour(b, {{2100, 1100}, {2100, 1150}, {2130, 1150}, {2130, 1100}});
    ASSERT_TRUE(db.startOn(a));
    MapFrame frame;
    TPlotvue& w = frame.open(f.dir.path());
    MapDocument& doc = w.Doc();
    doc.Database = &db.m.conn();
    w.N66->trigger();
    ASSERT_EQ(doc.ListLayers.size(), 1);
    EXPECT_EQ(db.count(QStringLiteral("Select Count(*) From ObjShp")), 0);
    auto box = [&db](int id) {
        QSqlQuery q = db.m.run(
            QStringLiteral("Select ObjXmin, ObjYmin, ObjXmax, ObjYmax From ObjShp Where ID_Object = ?"),
            {id});
        EXPECT_TRUE(q.next());
        return MapTypes::TMapBox{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(),
                                 q.value(3).toDouble()};
    };
    w.TbSelectObject->trigger();
    ASSERT_EQ(db.count(QStringLiteral("Select Count(*) From ObjShp Where ID_Object = ?"), {a}), 1);
    const MapTypes::TMapBox first = box(a);
    EXPECT_LT(first.MinX, first.MaxX);
    expectFitted(doc, first);
    w.aNextObject->trigger();
    EXPECT_EQ(db.dm().QbObject->fieldByName(QStringLiteral("ID_Object")).AsInteger(), b);
    expectFitted(doc, box(b));
    // Beyond the last parcel nothing moves.
    const MapTypes::TMapBox last = shown(doc);
    w.aNextObject->trigger();
    EXPECT_EQ(shown(doc).MinX, last.MinX);
}

TEST(DbPlotvueCommandsWindow, RegisterParcelsOnTheMap) {
    registerParcels(DbKind::SQLite);
}

TEST(PgPlotvueCommandsWindow, RegisterParcelsOnTheMap) {
    VLM_REQUIRE_PG();
    registerParcels(DbKind::PostgreSQL);
}
