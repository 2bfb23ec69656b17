// The map-document window, offscreen: the user's main road from opening the
// window through layers, tools and the attribute panel.
#include "MapFixture.h"
#include "common/MapVlmUi.h"
#include "map/FPlotvue.h"
#include "shell/ShellLinks.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/TestEnv.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The main frame's "wMap" as the frame keeps it: the window made once.
struct Frame {
    QAction wMap;
    QPointer<TPlotvue> window;
    int created = 0;
    Frame() {
        wMap.setObjectName(QStringLiteral("wMap"));
        QObject::connect(&wMap, &QAction::triggered, [this] {
            if (!window) {
                window = new TPlotvue;
                ++created;
            }
            window->resize(900, 700);
            window->show();
        });
        ShellLinks::SetMainFrameItems(
            [this](const QString& n) { return n == QLatin1String("wMap") ? &wMap : nullptr; });
    }
    ~Frame() {
        ShellLinks::SetMainFrameItems(nullptr);
        delete window;
    }
};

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
    Frame frame;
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
}
