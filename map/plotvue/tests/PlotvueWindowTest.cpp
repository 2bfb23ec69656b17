// The map-document window, offscreen: the user's main road from opening the
// window through layers, tools and the attribute panel.
#include "common/MapFunctionsSystem.h"
#include "common/MapVlmUi.h"
#include "map/document/MapDocumentFile.h"
#include "map/plotvue/EdInfo.h"
#include "map/plotvue/FFirstOpen.h"
#include "map/plotvue/FPlotvue.h"
#include "map/plotvue/tests/MapFrame.h"
#include "map/tests/MapFixture.h"
#include "platform/report/ReportPrepared.h"
#include "platform/system/DbaseTable.h"
#include "shell/ReportRunner.h"
#include "shell/ReportTemplates.h"
#include "shell/ShellLinks.h"
#include "shell/StartData.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/TestEnv.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {
QRgb at(TMapVlm* map, QPoint p) {
    return map->grab().toImage().pixel(p);
}
// The vertex mark: blue inside a black pen.
bool markAt(TMapVlm* map, QPoint p) {
    const QRgb c = at(map, p);
    return qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) > 0;
}
} // namespace

TEST(GuiPlotvue, MainRoad) {
    TestEnv env;
    MapFixture f;
    ScriptedModalRunner modal;
    MapFrame frame;
    PlotvueDocumentLink link;
    link.ShowWindow();
    link.ShowWindow();
    ASSERT_TRUE(frame.window);
    EXPECT_EQ(frame.created, 1);
    TPlotvue& w = *frame.window;
    w.Doc().LayerFolder = f.dir.path();
    QApplication::processEvents();

    // Two layers through "Открыть слой".
    for (const char* name : {"fields.shp", "marks.shp"}) {
        const QString file = f.path(QLatin1String(name));
        modal.expect(QStringLiteral("OpenLayerDialog"), [file](QDialog* d) {
            static_cast<QFileDialog*>(d)->selectFile(file);
            return int(QDialog::Accepted);
        });
        w.tbLayerInsert->trigger();
    }
    MapDocument& doc = w.Doc();
    ASSERT_EQ(doc.ListLayers.size(), 2);
    EXPECT_EQ(doc.View.Project.Layers[0].FileName, QStringLiteral("fields.Shp"));
    EXPECT_TRUE(w.tbInfo->isEnabled());
    auto& fields = doc.View.Project.Layers[0];
    fields.BrushStyle = 0;
    fields.BrushColor = 0x0000FF;
    doc.View.Project.Layers[1].ViewPoints = true;
    doc.ZoomByFactor(0, 1000);
    doc.MoveViewCentre(1040, 2020);
    TMapVlm* map = w.MapImage;
    const QPoint inside = doc.MapToPixel(1040, 2020);
    const QPoint outside = doc.MapToPixel(1040, 2060);
    const QPoint mark = doc.MapToPixel(1060, 1980);
    EXPECT_EQ(at(map, inside), qRgb(255, 0, 0));
    EXPECT_EQ(at(map, outside), qRgb(255, 255, 255));
    EXPECT_TRUE(markAt(map, mark));
    EXPECT_EQ(w.StatusPanels[0]->text(), QStringLiteral("M 1:1000"));

    // A zoom click at the mark doubles the scale about the centre: the mark
    // moves twice as far from the middle.
    const QPoint middle(map->width() / 2, map->height() / 2);
    QTest::mouseClick(map, Qt::LeftButton, {}, middle);
    EXPECT_DOUBLE_EQ(doc.Denominator(), 500);
    const QPoint mark2 = doc.MapToPixel(1060, 1980);
    EXPECT_NEAR(mark2.x() - middle.x(), 2 * (mark.x() - middle.x()), 2);
    EXPECT_TRUE(markAt(map, mark2));
    // A pan of 20 pixels to the left moves the mark with it.
    w.TBMove->trigger();
    QTest::mousePress(map, Qt::LeftButton, {}, middle);
    QTest::mouseMove(map, middle - QPoint(20, 0));
    QTest::mouseRelease(map, Qt::LeftButton, {}, middle - QPoint(20, 0));
    EXPECT_EQ(doc.MapToPixel(1060, 1980), mark2 - QPoint(20, 0));
    EXPECT_TRUE(markAt(map, mark2 - QPoint(20, 0)));
    EXPECT_FALSE(markAt(map, mark2));

    // A 200 x 100 pixel picture of 0.25 m pixels by its world file, into a
    // new picture layer: E 1045..1095, N 2000..2025.
    QImage plan(200, 100, QImage::Format_RGB32);
    plan.fill(QColor(0, 200, 0));
    ASSERT_TRUE(plan.save(f.path(QStringLiteral("plan.jpg")), "JPG", 100));
    {
        QFile world(f.path(QStringLiteral("plan.jpgw")));
        ASSERT_TRUE(world.open(QIODevice::WriteOnly));
        world.write("0.25\n0\n0\n-0.25\n1045.125\n2024.875\n"); // the corner pixel's centre
    }
    w.Doc().WorkFolder = QStringLiteral(VLM_RESOURCE_DIR);
    const QString worldFile = f.path(QStringLiteral("plan.jpgw"));
    const QString pictures = f.path(QStringLiteral("pictures.shp"));
    modal.expect(QStringLiteral("OpenImageFile"), [worldFile](QDialog* d) {
        static_cast<QFileDialog*>(d)->selectFile(worldFile);
        return int(QDialog::Accepted);
    });
    modal.expect(QStringLiteral("SaveDialog"), [pictures](QDialog* d) {
        static_cast<QFileDialog*>(d)->selectFile(pictures);
        return int(QDialog::Accepted);
    });
    w.tbOpenImage->trigger();
    ASSERT_EQ(doc.View.Project.Layers.size(), 3);
    EXPECT_EQ(doc.View.Project.Layers[2].ObjType, 6);
    // The new layer is the list's last entry, drawn first: the field lies
    // over the picture; beyond the field the picture shows.
    EXPECT_EQ(at(map, doc.MapToPixel(1050, 2005)), qRgb(255, 0, 0));
    for (const auto& [e, n] : {std::pair{1085.0, 2002.0}, {1094.0, 2024.0}}) {
        const QRgb c = at(map, doc.MapToPixel(e, n));
        EXPECT_GT(qGreen(c), 150) << e << " " << n;
        EXPECT_LT(qRed(c), 80) << e << " " << n;
    }
    EXPECT_EQ(at(map, doc.MapToPixel(1090, 2030)), qRgb(255, 255, 255));
    EXPECT_EQ(at(map, doc.MapToPixel(1090, 1998)), qRgb(255, 255, 255));

    // The information tool on the field: its fields in the panel; an
    // edited value reaches the table when the panel saves.
    doc.View.Project.Layers[2].Visible = false;
    doc.RebuildLayerList();
    w.tbInfo->trigger();
    QTest::mouseClick(map, Qt::LeftButton, {}, doc.MapToPixel(1010, 2030));
    TEditInfo* info = w.findChild<TEditInfo*>(QStringLiteral("EditInfo"));
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->isVisible());
    QTableWidget* fieldsList = info->InfoListEdit;
    int code = -1;
    for (int i = 0; i < fieldsList->rowCount(); ++i)
        if (fieldsList->item(i, 0)->text() == QLatin1String("code"))
            code = i;
    ASSERT_GE(code, 0);
    EXPECT_EQ(fieldsList->item(code, 1)->text(), QStringLiteral("7"));
    // A text field offers the values its table holds; "Вставить файл" gives
    // it a file's name relative to the layer folder.
    int name = -1;
    for (int i = 0; i < fieldsList->rowCount(); ++i)
        if (fieldsList->item(i, 0)->text() == QLatin1String("name"))
            name = i;
    ASSERT_GE(name, 0);
    fieldsList->setCurrentCell(name, 1);
    fieldsList->editItem(fieldsList->item(name, 1));
    auto* values = fieldsList->findChild<QComboBox*>(QStringLiteral("FieldValues"));
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->count(), 2);
    EXPECT_EQ(values->itemText(0), QStringLiteral("Клин"));
    EXPECT_EQ(values->currentText(), QStringLiteral("Поле"));
    QTest::keyClick(values, Qt::Key_Escape);
    const QString attached = f.path(QStringLiteral("plan.jpg"));
    modal.expect(QStringLiteral("InsertFileDialog"), [attached](QDialog* d) {
        static_cast<QFileDialog*>(d)->selectFile(attached);
        return int(QDialog::Accepted);
    });
    info->BtnInsertFile->click();
    EXPECT_EQ(fieldsList->item(name, 1)->text(), QStringLiteral("plan.jpg"));
    fieldsList->item(code, 1)->setText(QStringLiteral("-12"));
    info->close();
    DbaseReader dbf(f.path(QStringLiteral("fields.dbf")));
    EXPECT_EQ(dbf.Value(1, dbf.FieldIndex(QStringLiteral("code"))), QStringLiteral("-12"));
    const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    if (!ogrinfo.isEmpty()) {
        QProcess p;
        p.start(ogrinfo, {QStringLiteral("-al"), QStringLiteral("-q"), f.path(QStringLiteral("fields.dbf"))});
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_TRUE(
            QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("code (Integer) = -12")));
    }
}

namespace {
ScriptedModalRunner::Handler choose(const QString& file) {
    return [file](QDialog* d) {
        static_cast<QFileDialog*>(d)->selectFile(file);
        return int(QDialog::Accepted);
    };
}

bool nonWhite(TMapVlm* map) {
    const QImage img = map->grab().toImage();
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}
} // namespace

// Documents from the welcome window to the next run: new, layers, save as,
// close, the last document opened again, export, plan and coordinate sheet.
TEST(GuiPlotvue, DocumentRoad) {
    TestEnv env;
    MapFixture f;
    ScriptedModalRunner modal;
    MapFrame frame;
    TFirstOpen* welcome = TFirstOpen::Instance();
    welcome->close();

    // A last document that is gone: the welcome window, its last-document
    // button empty.
    MapFunctions::RegWriteString(MapDocumentFile::RegistryKey(),
                                 QLatin1String(MapDocumentFile::LastDocumentValue),
                                 f.path(QStringLiteral("gone.pvx")));
    PlotvueDocumentLink().ShowWindow();
    ASSERT_TRUE(frame.window);
    TPlotvue* w = frame.window;
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_TRUE(welcome->BtnLast->text().isEmpty());
    EXPECT_FALSE(welcome->BtnLast->isEnabled());
    welcome->BtnNew->click();
    EXPECT_FALSE(welcome->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("NoName.pvx"));
    // Later activations in the run do not show it again.
    w->hide();
    w->show();
    EXPECT_FALSE(welcome->isVisible());
    // What is not connected yet stays disabled.
    for (QAction* a : {w->N25, w->N132})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();

    modal.expect(QStringLiteral("OpenLayerDialog"), choose(f.path(QStringLiteral("fields.shp"))));
    w->tbLayerInsert->trigger();
    ASSERT_TRUE(w->Doc().HasLayers());
    const QString doc = f.path(QStringLiteral("city.pvx"));
    modal.expect(QStringLiteral("SaveProjectDialog"), choose(doc));
    w->tbSaveProject->trigger();
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(w->windowTitle(), doc);
    EXPECT_TRUE(QFileInfo(f.path(QStringLiteral("city"))).isDir());
    ASSERT_EQ(w->Doc().View.Project.Layers.size(), 1);
    EXPECT_EQ(w->Doc().View.Project.Layers[0].Objects.size(), 2);

    // Save as over a document asks first; No writes nothing.
    const QByteArray saved = [&doc] {
        QFile file(doc);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    w->Doc().MoveViewCentre(1050, 2025);
    modal.expect(QStringLiteral("SaveProjectDialog"), choose(doc));
    f.prompt.expect(QStringLiteral("Проект ") + doc + QStringLiteral(" уже существует, перезаписать ?"),
                    MbNo);
    w->N20->trigger();
    EXPECT_EQ(f.prompt.pending(), 0);
    {
        QFile file(doc);
        file.open(QIODevice::ReadOnly);
        EXPECT_EQ(file.readAll(), saved);
    }
    // Closing saves to the path.
    w->close();
    {
        QFile file(doc);
        file.open(QIODevice::ReadOnly);
        EXPECT_TRUE(file.readAll().contains("\r\nX=1050\r\nY=2025\r\n"));
    }

    // The next run opens the last document with its layers, view and drawing.
    delete frame.window;
    PlotvueDocumentLink().ShowWindow();
    ASSERT_TRUE(frame.window);
    w = frame.window;
    QApplication::processEvents();
    EXPECT_FALSE(welcome->isVisible());
    EXPECT_EQ(w->windowTitle(), doc);
    EXPECT_EQ(w->Doc().DocumentPath, doc);
    ASSERT_TRUE(w->Doc().LVLayer);
    EXPECT_EQ(w->Doc().LVLayer->Caption, QStringLiteral("fields.shp"));
    EXPECT_DOUBLE_EQ(w->Doc().View.CentreX, 1050);
    EXPECT_TRUE(nonWhite(w->MapImage));

    // The view as a bitmap, the plan and the coordinate sheet of a field.
    modal.expect(QStringLiteral("SaveDialog1"), choose(f.path(QStringLiteral("view.bmp"))));
    f.prompt.expect(QString::fromUtf8("Записан файл ") +
                    QDir::toNativeSeparators(f.path(QStringLiteral("view.bmp"))));
    w->N54->trigger();
    // A metafile name is written as SVG, and the summary names the file written.
    modal.expect(QStringLiteral("SaveDialog1"), choose(f.path(QStringLiteral("view.wmf"))));
    f.prompt.expect(QString::fromUtf8("Записан файл ") +
                    QDir::toNativeSeparators(f.path(QStringLiteral("view.svg"))));
    w->N54->trigger();
    EXPECT_TRUE(QFileInfo(f.path(QStringLiteral("view.svg"))).isFile());
    EXPECT_EQ(f.prompt.pending(), 0);
    EXPECT_EQ(QImageReader(f.path(QStringLiteral("view.bmp"))).size(), w->MapImage->size() * 3);
    w->N135->trigger();
    EXPECT_TRUE(QFileInfo(env.path(QStringLiteral("tmp.svg"))).isFile());
    EXPECT_EQ(StartData().CurrentScale, QString::number(qRound(w->Doc().Denominator())));
    TMapSelItem field;
    field.Layer = 0;
    field.Object = 0;
    w->Doc().Selection = {field};
    w->N134->trigger();
    ASSERT_TRUE(ReportRunner().frReport().prepared());
    EXPECT_GT(ReportRunner().frReport().prepared()->pages.size(), 0);
    f.prompt.expect(QStringLiteral("Выберите режим выбора объектов"));
    w->nEditInfo->trigger();
    // Found, the templates leave their items enabled; the template dialogs
    // start in the templates' folder.
    for (QAction* a : {w->N134, w->N135}) {
        EXPECT_TRUE(a->isEnabled());
        EXPECT_TRUE(a->toolTip().isEmpty() || a->toolTip() == a->text()) << a->toolTip().toStdString();
    }
    for (QAction* a : {w->N130, w->N131}) {
        modal.expect(QStringLiteral("OpenDialog1"), [](QDialog* d) {
            EXPECT_EQ(static_cast<QFileDialog*>(d)->directory().absolutePath(),
                      QDir(ReportTemplates::Folder()).absolutePath());
            return int(QDialog::Rejected);
        });
        a->trigger();
    }

    // A new document with layers, closed without a name: save as is
    // offered, and a cancel keeps it in the window, which closing only
    // minimises.
    w->nFileNew->trigger();
    EXPECT_TRUE(w->Doc().DocumentPath.isEmpty());
    EXPECT_FALSE(w->Doc().HasLayers());
    modal.expect(QStringLiteral("OpenLayerDialog"), choose(f.path(QStringLiteral("marks.shp"))));
    w->tbLayerInsert->trigger();
    modal.expect(QStringLiteral("SaveProjectDialog"), [](QDialog*) { return int(QDialog::Rejected); });
    w->close();
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_TRUE(w->Doc().HasLayers());
    EXPECT_TRUE(w->Doc().DocumentPath.isEmpty());

    // The welcome window's commands work before the map window exists.
    delete frame.window;
    welcome->ShowWelcome();
    EXPECT_EQ(welcome->BtnLast->text(), doc);
    EXPECT_TRUE(welcome->BtnLast->isEnabled());
    welcome->BtnLast->click();
    ASSERT_TRUE(frame.window);
    EXPECT_EQ(frame.window->Doc().DocumentPath, doc);
    EXPECT_FALSE(welcome->isVisible());
    delete frame.window;
    welcome->ShowWelcome();
    welcome->BtnNew->click();
    ASSERT_TRUE(frame.window);
    EXPECT_EQ(frame.window->windowTitle(), QStringLiteral("NoName.pvx"));
    delete frame.window;

    // In the main frame, which keeps its children minimised when their
    // frame is closed, closing saves the document too.
    struct KeepMinimised : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() != QEvent::Close)
                return false;
            event->ignore();
            static_cast<QWidget*>(watched)->showMinimized();
            return true;
        }
    } keep;
    QMdiArea area;
    auto* mdi = new TPlotvue;
    QMdiSubWindow* sub = area.addSubWindow(mdi);
    sub->installEventFilter(&keep);
    area.show();
    sub->show();
    ASSERT_EQ(mdi->Doc().DocumentPath, doc);
    mdi->Doc().MoveViewCentre(1070, 2035);
    sub->close();
    EXPECT_TRUE(sub->isMinimized());
    QFile file(doc);
    file.open(QIODevice::ReadOnly);
    EXPECT_TRUE(file.readAll().contains("\r\nX=1070\r\nY=2035\r\n"));

    // At the end of the run a new document with layers is offered save as,
    // as on closing.
    mdi->nFileNew->trigger();
    modal.expect(QStringLiteral("OpenLayerDialog"), choose(f.path(QStringLiteral("marks.shp"))));
    mdi->tbLayerInsert->trigger();
    const QString atEnd = f.path(QStringLiteral("end.pvx"));
    modal.expect(QStringLiteral("SaveProjectDialog"), choose(atEnd));
    mdi->ProgramEnding();
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_TRUE(QFileInfo(atEnd).isFile());
}

// The selection and edit tools on the map: a field selected, moved by its
// frame, turned, and a vertex dragged; each release written to the layer.
TEST(GuiPlotvue, SelectionRoad) {
    TestEnv env;
    MapFixture f(QStringLiteral(VLM_MAP_FIXTURES "/writes"), {"holes.*"});
    ScriptedModalRunner modal;
    MapFrame frame;
    PlotvueDocumentLink link;
    link.ShowWindow();
    ASSERT_TRUE(frame.window);
    TPlotvue& w = *frame.window;
    MapDocument& doc = w.Doc();
    doc.LayerFolder = f.dir.path();
    QApplication::processEvents();
    modal.expect(QStringLiteral("OpenLayerDialog"), choose(f.path(QStringLiteral("holes.shp"))));
    w.tbLayerInsert->trigger();
    ASSERT_EQ(doc.View.Project.Layers.size(), 1);
    doc.ZoomByFactor(0, 1000);
    doc.MoveViewCentre(1050, 2050);
    TMapVlm* map = w.MapImage;
    ASSERT_TRUE(w.PBPick->isEnabled());
    ASSERT_TRUE(w.pbEdit->isEnabled());
    auto vertex = [&](int i) {
        MapTypes::TShpObject s;
        doc.ReadObjectGeometry(0, 0, s);
        QVector<MapTypes::TShpPoint> all;
        for (const MapTypes::TShpParts& p : s.Parts)
            all += p.Points;
        return all.value(i);
    };
    auto isBlack = [&](double e, double n) { return at(map, doc.MapToPixel(e, n)) == qRgb(0, 0, 0); };

    // A click on the field selects it: the frame's handles on its corners.
    w.PBPick->trigger();
    QTest::mouseClick(map, Qt::LeftButton, {}, doc.MapToPixel(1010, 2080));
    ASSERT_EQ(doc.Selection.size(), 1);
    EXPECT_TRUE(isBlack(1000, 2000));
    EXPECT_TRUE(isBlack(1100, 2100));

    // The centre handle dragged 40 pixels to the right moves it.
    const QPoint centre = doc.MapToPixel(1050, 2050);
    const double shift = doc.PixelToMap(centre + QPoint(40, 0)).X - doc.PixelToMap(centre).X;
    QTest::mousePress(map, Qt::LeftButton, {}, centre);
    QTest::mouseMove(map, centre + QPoint(20, 0));
    QTest::mouseRelease(map, Qt::LeftButton, {}, centre + QPoint(40, 0));
    EXPECT_NEAR(vertex(0).X, 1000 + shift, 0.02);
    EXPECT_NEAR(vertex(0).Y, 2000, 0.001);
    EXPECT_TRUE(isBlack(1000 + shift, 2000)) << "the frame follows";

    // A second click on it switches to turning: the rotation centre shows.
    QTest::mouseClick(map, Qt::LeftButton, {}, doc.MapToPixel(1010 + shift, 2080));
    ASSERT_EQ(doc.View.Extents.Flag, 1);
    const MapTypes::TMapPoint c = doc.View.Extents.MarkPoint;
    const QRgb mark = at(map, doc.MapToPixel(c.X, c.Y) - QPoint(0, 5));
    EXPECT_GT(qRed(mark), 150);
    EXPECT_LT(qGreen(mark), 100);
    // The top-right handle carried a quarter turn to the left.
    const QPoint press = doc.MapToPixel(1100 + shift, 2100) + QPoint(-8, 8);
    const MapTypes::TMapPoint s = doc.PixelToMap(press);
    const QPoint release = doc.MapToPixel(c.X - (s.Y - c.Y), c.Y + (s.X - c.X));
    QTest::mousePress(map, Qt::LeftButton, {}, press);
    QTest::mouseMove(map, release);
    QTest::mouseRelease(map, Qt::LeftButton, {}, release);
    EXPECT_NEAR(vertex(0).X, c.X + 50, 0.5);
    EXPECT_NEAR(vertex(0).Y, c.Y - 50, 0.5);
    EXPECT_EQ(vertex(0).X, vertex(4).X);

    // The edit tool: a vertex dragged 20 pixels down.
    w.pbEdit->trigger();
    const MapTypes::TShpPoint v1 = vertex(1);
    QTest::mouseClick(map, Qt::LeftButton, {}, doc.MapToPixel(v1.X, v1.Y));
    const QPoint from = doc.MapToPixel(v1.X, v1.Y), to = from + QPoint(0, 20);
    QTest::mousePress(map, Qt::LeftButton, {}, from);
    QTest::mouseMove(map, to);
    QTest::mouseRelease(map, Qt::LeftButton, {}, to);
    EXPECT_NEAR(vertex(1).X, doc.PixelToMap(to).X, 0.001);
    EXPECT_NEAR(vertex(1).Y, doc.PixelToMap(to).Y, 0.001);
    EXPECT_EQ(vertex(0).X, vertex(4).X);

    // The zoom panel shows the drawing without the frame.
    w.PBZoom->trigger();
    EXPECT_EQ(map->grab().toImage().convertToFormat(QImage::Format_RGB32),
              map->BackBuffer().convertToFormat(QImage::Format_RGB32));
}

// In the main frame the welcome window's "Новый проект" leaves the map window
// in front of the register, whichever child was active before.
TEST(GuiPlotvue, WelcomeKeepsTheMapInFront) {
    TestEnv env;
    MapFixture f;
    ScriptedModalRunner modal;
    QMdiArea area;
    area.resize(900, 700);
    auto* map = new TPlotvue;
    QMdiSubWindow* mapSub = area.addSubWindow(map);
    QMdiSubWindow* registerSub = area.addSubWindow(new QWidget);
    area.show();
    mapSub->show();
    registerSub->show();
    area.setActiveSubWindow(registerSub);
    TFirstOpen* welcome = TFirstOpen::Instance();
    welcome->ShowWelcome();
    welcome->BtnNew->click();
    QApplication::processEvents();
    EXPECT_FALSE(welcome->isVisible());
    EXPECT_EQ(area.activeSubWindow(), mapSub);
    EXPECT_EQ(map->windowTitle(), QStringLiteral("NoName.pvx"));
}

// The map's own "Новый..." and the picture layer's save dialog leave the map
// window in front of the register, whichever child the work or the dialog's
// closing made active meanwhile.
TEST(GuiPlotvue, ProjectAndPictureCommandsKeepTheMapInFront) {
    TestEnv env;
    MapFixture f;
    ScriptedModalRunner modal;
    QMdiArea area;
    area.resize(900, 700);
    auto* map = new TPlotvue;
    QMdiSubWindow* mapSub = area.addSubWindow(map);
    QMdiSubWindow* registerSub = area.addSubWindow(new QWidget);
    area.show();
    mapSub->show();
    registerSub->show();
    map->Doc().LayerFolder = f.dir.path();
    map->Doc().WorkFolder = QStringLiteral(VLM_RESOURCE_DIR);
    const QString file = f.path(QStringLiteral("fields.shp"));
    modal.expect(QStringLiteral("OpenLayerDialog"), [file](QDialog* d) {
        static_cast<QFileDialog*>(d)->selectFile(file);
        return int(QDialog::Accepted);
    });
    map->tbLayerInsert->trigger();
    ASSERT_TRUE(map->Doc().HasLayers());

    // A picture into a new picture layer: the register comes forward while
    // the save dialog is open, as the window manager hands the frame's
    // focus back to its other child.
    QImage plan(20, 10, QImage::Format_RGB32);
    plan.fill(QColor(0, 200, 0));
    ASSERT_TRUE(plan.save(f.path(QStringLiteral("plan.png"))));
    {
        QFile world(f.path(QStringLiteral("plan.pgw")));
        ASSERT_TRUE(world.open(QIODevice::WriteOnly));
        world.write("0.25\n0\n0\n-0.25\n1045.125\n2024.875\n");
    }
    area.setActiveSubWindow(mapSub);
    const QString image = f.path(QStringLiteral("plan.png"));
    modal.expect(QStringLiteral("OpenImageFile"), [image](QDialog* d) {
        static_cast<QFileDialog*>(d)->selectFile(image);
        return int(QDialog::Accepted);
    });
    const QString pictures = f.path(QStringLiteral("pictures.shp"));
    modal.expect(QStringLiteral("SaveDialog"), [&](QDialog* d) {
        area.setActiveSubWindow(registerSub);
        static_cast<QFileDialog*>(d)->selectFile(pictures);
        return int(QDialog::Accepted);
    });
    map->tbOpenImage->trigger();
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(map->Doc().View.Project.Layers.size(), 2);
    EXPECT_EQ(area.activeSubWindow(), mapSub);
    // "Новый...": the new project, the map in front.
    area.setActiveSubWindow(registerSub);
    map->nFileNew->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(map->Doc().HasLayers());
    EXPECT_EQ(area.activeSubWindow(), mapSub);
    EXPECT_EQ(map->windowTitle(), QStringLiteral("NoName.pvx"));
}
