// The map window's full-extent draw of a shapefile layer of 100,000
// polygons onto 1920 x 1080 pixels, against gdal_rasterize of the same file
// at the same size and window, side by side in one run.
//
// Ours is the window's own path in a fresh process: the layer file opened
// and indexed as the window opens it, then the window's first draw of the
// layer's whole extent (records read from the file through the layer pass,
// drawn, the image made).
// gdal_rasterize is timed as its whole process. The two run in turn, twice;
// each figure is the better of its two. The shapefile is written untimed by
// ogr2ogr. Prints both times and the ratio ours / gdal_rasterize, which
// must be at most 1 (exit 1 otherwise).
#include "map/document/MapDocument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {
constexpr int Width = 1920, Height = 1080;
constexpr double UnitsPerPixel = 2540.0 / 96; // 0.01 mm per pixel at 96 dpi

// What a child run prints: the layer opened, the first redraw, and the
// window of the map it drew (left, bottom, right, top).
struct ChildRun {
    double open = 0, draw = 0, process = 0;
    double window[4] = {0, 0, 0, 0};
};

// The child: the window's document opens the layer as the window's
// "open layer" command does (listed, active), and the window shows the
// layer's extent fitted in the view, which is its first draw.
int drawChild(const QString& shp, const QString& image) {
    QElapsedTimer t;
    t.start();
    MapDocument doc;
    doc.LayerFolder = QFileInfo(shp).absolutePath();
    doc.SetupView(Width, Height, UnitsPerPixel);
    if (!doc.OpenLayerFile(QFileInfo(shp).fileName(), -1, true))
        return 2;
    doc.RebuildLayerList();
    doc.ShowActiveLayer(int(doc.ListLayers.size() - 1));
    const double open = t.nsecsElapsed() / 1e6;
    int draws = 0;
    doc.Redrawn = [&draws] { ++draws; };
    t.restart();
    doc.ViewLayerExtent(doc.ActiveLayer(), false, true, true);
    const double draw = t.nsecsElapsed() / 1e6;
    if (draws != 1 || doc.Image().size() != QSize(Width, Height))
        return 2;
    if (!image.isEmpty())
        doc.Image().save(image);
    const MapTypes::TMapBox w = doc.ViewWindow();
    std::printf("%.3f %.3f %.6f %.6f %.6f %.6f\n", open, draw, w.MinX, w.MinY, w.MaxX, w.MaxY);
    return 0;
}

// Runs a process to its end; its wall time in ms, none when it failed.
std::optional<double> timed(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QElapsedTimer t;
    QProcess p;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::printf("%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return std::nullopt;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    if (out)
        *out = p.readAllStandardOutput();
    return ms;
}

std::optional<ChildRun> ours(const QString& self, const QString& shp) {
    QByteArray out;
    const std::optional<double> ms = timed(self, {QStringLiteral("--draw"), shp}, &out);
    if (!ms)
        return std::nullopt;
    const QList<QByteArray> f = out.trimmed().split(' ');
    if (f.size() != 6)
        return std::nullopt;
    ChildRun r;
    r.open = f[0].toDouble(), r.draw = f[1].toDouble(), r.process = *ms;
    for (int i = 0; i < 4; ++i)
        r.window[i] = f[2 + i].toDouble();
    return r;
}

// 100,000 hexagons with jittered corners on a 400 x 250 grid of 100 m cells,
// as a CSV of WKT for ogr2ogr.
QByteArray polygonsCsv() {
    const int cols = 400, rows = 250;
    const double x0 = 6400000, y0 = 5500000, cell = 100;
    QRandomGenerator rng(7);
    QByteArray csv("id,WKT\n");
    int id = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const double cx = x0 + (c + 0.5) * cell, cy = y0 + (r + 0.5) * cell;
            QByteArray wkt("\"POLYGON((");
            QByteArray first;
            for (int k = 0; k <= 6; ++k) {
                QByteArray p;
                if (k == 6) {
                    p = first;
                } else {
                    const double a = k * M_PI / 3;
                    const double rad = 30 + k * 2 + rng.bounded(10.0);
                    p = QByteArray::number(cx + rad * std::cos(a), 'f', 3) + ' ' +
                        QByteArray::number(cy + rad * std::sin(a), 'f', 3);
                    if (k == 0)
                        first = p;
                }
                wkt += p + (k < 6 ? "," : "");
            }
            wkt += "))\"";
            csv += QByteArray::number(++id) + ',' + wkt + '\n';
        }
    return csv;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--draw"))
        return drawChild(args[2], args.value(3));

    QTemporaryDir dir;
    const QString csvFile = dir.filePath(QStringLiteral("polys.csv"));
    const QString shp = dir.filePath(QStringLiteral("polys.shp"));
    {
        QFile f(csvFile);
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        f.write(polygonsCsv());
    }
    if (!timed(QStringLiteral("ogr2ogr"), {"-f", "ESRI Shapefile", shp, csvFile}))
        return 2;

    const QString self = QCoreApplication::applicationFilePath();
    double best = 1e18, bestOpen = 1e18, bestDraw = 1e18, bestProcess = 1e18, gdal = 1e18;
    for (int round = 0; round < 2; ++round) {
        const std::optional<ChildRun> r = ours(self, shp);
        if (!r)
            return 2;
        best = std::min(best, r->open + r->draw);
        bestOpen = std::min(bestOpen, r->open);
        bestDraw = std::min(bestDraw, r->draw);
        bestProcess = std::min(bestProcess, r->process);
        // The same window of the map, the same size.
        const std::optional<double> g = timed(
            QStringLiteral("gdal_rasterize"),
            {"-q", "-burn", "255", "-ot", "Byte", "-ts", QString::number(Width), QString::number(Height),
             "-te", QString::number(r->window[0], 'f', 6), QString::number(r->window[1], 'f', 6),
             QString::number(r->window[2], 'f', 6), QString::number(r->window[3], 'f', 6), shp,
             dir.filePath(QStringLiteral("out%1.tif").arg(round))});
        if (!g)
            return 2;
        gdal = std::min(gdal, *g);
    }
    // The machine's load, for reading the figures.
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QByteArray load = loadavg.open(QIODevice::ReadOnly) ? loadavg.readLine().split(' ').value(0) : "?";
    std::printf(
        "100,000 polygons from a shapefile onto 1920 x 1080, the window's first draw in a fresh process: "
        "ours %.0f ms (layer opened %.0f, drawn %.0f; whole process %.0f), gdal_rasterize %.0f ms "
        "(whole process), ratio %.2f (target <= 1), load %s\n",
        best, bestOpen, bestDraw, bestProcess, gdal, best / gdal, load.constData());
    return best <= gdal ? 0 : 1;
}
