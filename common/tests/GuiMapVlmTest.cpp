/*
 * Exercises the map widget without a user: its back buffer, the overlay drawn while panning or
 * pulling a band, and the dialog that picks layers. A picture goes in by setPicture,
 * SaveBackground copies it to the back buffer and records the view, and DrawRubberBand builds the
 * overlay from that buffer, so the calls have to come in this order. The dialog is answered by a
 * ScriptedModalRunner.
 */
#include "common/MapVlmUi.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Red at the top left, green at the bottom left and blue over the whole right half, so a pixel's
// colour tells which part it came from. For 40 x 30 the borders are x = 20 and y = 15.
QImage quarters(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, x < w / 2 ? (y < h / 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0)) : qRgb(0, 0, 255));
    return img;
}
} // namespace

TEST(GuiMapVlm, BackBufferPanningAndBand) {
    TMapVlm map;
    map.resize(40, 30);
    EXPECT_EQ(map.objectName(), QStringLiteral("MapImage"));
    map.view().Scale = 2;
    map.view().CentreX = 10;
    map.view().CentreY = 20;
    map.setPicture(quarters(40, 30));
    map.SaveBackground();
    EXPECT_EQ(map.BackBuffer().size(), QSize(40, 30));
    EXPECT_EQ(map.view().PixelWidth, 40);
    EXPECT_EQ(map.view().PixelHeight, 30);
    EXPECT_EQ(map.view().HistoryIndex, 1); // the view was pushed
    map.SaveBackground();
    EXPECT_EQ(map.view().HistoryIndex, 1); // not twice

    // Panning by (5, -4): the picture moves left and down, white uncovered.
    map.DrawRubberBand(5, -4, 1);
    const QImage& o = map.overlay();
    EXPECT_EQ(o.pixel(0, 4), qRgb(255, 0, 0));       // was (5, 0)
    EXPECT_EQ(o.pixel(39, 10), qRgb(255, 255, 255)); // right strip
    EXPECT_EQ(o.pixel(10, 2), qRgb(255, 255, 255));  // top strip
    // Overlay pixel (x, y) shows buffer pixel (x + 5, y - 4), here (19, 25): the last column of
    // the left half, below its middle.
    EXPECT_EQ(o.pixel(14, 29), qRgb(0, 255, 0));

    map.view().BandStart = QPoint(5, 5);
    map.view().BandEnd = QPoint(30, 20);
    map.DrawRubberBand(0, 0, 2);
    // The band is an outline only: (5, 10) lies on its left side, while (15, 10) inside it keeps
    // the picture's red.
    EXPECT_EQ(map.overlay().pixel(5, 10), qRgb(192, 192, 192));
    EXPECT_EQ(map.overlay().pixel(15, 10), qRgb(255, 0, 0)); // no fill
    const QImage before = map.overlay();
    map.DrawRubberBand(3, 3, 7); // other modes do nothing
    EXPECT_EQ(map.overlay(), before);
    // Mode 0 ends the dragging and drops the overlay.
    map.DrawRubberBand(0, 0, 0);
    EXPECT_TRUE(map.overlay().isNull());
}

// Saving the background first does the repaints pending in the window.
TEST(GuiMapVlm, SaveBackgroundRepaintsWhatIsPending) {
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                ++paints;
            // False lets the event go on to the map, which still has to paint itself.
            return false;
        }
    } counter;
    QWidget window;
    window.resize(60, 50);
    auto* map = new TMapVlm(&window);
    map->setGeometry(5, 5, 40, 30);
    window.show();
    // The paints caused by showing the window are done before the filter is installed and so are
    // not counted.
    QApplication::processEvents();
    map->installEventFilter(&counter);
    map->setPicture(quarters(40, 30)); // asks for a repaint
    EXPECT_EQ(counter.paints, 0);
    map->SaveBackground();
    EXPECT_GE(counter.paints, 1);
    EXPECT_EQ(map->BackBuffer().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(map->BackBuffer().size(), QSize(40, 30));
}

TEST(GuiMapVlm, OpenLayerDialogKeepsExistingShapefiles) {
    QTemporaryDir dir;
    // Of the names typed below, only those that exist and end in .shp in either case may come
    // back: notes.txt and gone.shp are dropped.
    for (const char* name : {"roads.shp", "Parcels.SHP", "notes.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TMapVlm map;
    ScriptedModalRunner runner;
    QString title, filter;
    runner.expect(QStringLiteral("OpenLayerDialog"), [&](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        title = fd->windowTitle();
        filter = fd->nameFilters().join(';');
        EXPECT_EQ(fd->fileMode(), QFileDialog::ExistingFiles);
        fd->setDirectory(dir.path());
        fd->selectFile(QStringLiteral("\"roads.shp\" \"Parcels.SHP\" \"notes.txt\" \"gone.shp\""));
        return int(QDialog::Accepted);
    });
    const QStringList chosen = map.OpenLayerDialog();
    EXPECT_EQ(title, QStringLiteral("Открыть слой"));
    EXPECT_EQ(filter, QStringLiteral("ArcView Shape File (*.shp)"));
    QStringList names;
    for (const QString& f : chosen)
        names << QFileInfo(f).fileName();
    // Sorted because the order of the chosen files is not part of the check; capitals come first.
    names.sort();
    EXPECT_EQ(names, QStringList({"Parcels.SHP", "roads.shp"}));
    runner.expect(QStringLiteral("OpenLayerDialog"), [](QDialog*) { return int(QDialog::Rejected); });
    EXPECT_TRUE(map.OpenLayerDialog().isEmpty());
}
