// The full-extent draw of 100,000 polygons from the layer model onto a
// 1920 x 1080 back buffer, against gdal_rasterize of the same polygons at
// that size (a shapefile written untimed by ogr2ogr) in the same run.
// Prints both times; the ratio ours / gdal_rasterize must be at most 1.
#include "common/MapVlmView.h"
#include "platform/picture/Canvas.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {
bool run(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::printf("%s failed: %s\n", qPrintable(tool), p.readAllStandardError().constData());
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int cols = 400, rows = 250; // 100,000 polygons
    const double x0 = 6400000, y0 = 5500000, cell = 100;
    QRandomGenerator rng(7);
    MapTypes::TMapLayer layer;
    layer.Visible = true;
    layer.ObjType = 3;
    QByteArray csv("id,WKT\n");
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            MapTypes::TMapObject o;
            o.Shape.ShapeType = 5;
            MapTypes::TShpParts part;
            const double cx = x0 + (c + 0.5) * cell, cy = y0 + (r + 0.5) * cell;
            QByteArray wkt("\"POLYGON((");
            for (int k = 0; k <= 6; ++k) {
                const double a = (k % 6) * M_PI / 3;
                const double rad = 30 + (k % 6) * 2 + rng.bounded(10.0);
                MapTypes::TShpPoint p;
                p.X = k == 6 ? part.Points[0].X : cx + rad * std::cos(a);
                p.Y = k == 6 ? part.Points[0].Y : cy + rad * std::sin(a);
                part.Points.append(p);
                wkt += QByteArray::number(p.X, 'f', 3) + ' ' + QByteArray::number(p.Y, 'f', 3) +
                       (k < 6 ? "," : "");
            }
            wkt += "))\"";
            o.Shape.Parts = {part};
            o.Shape.MinX = cx - 50, o.Shape.MaxX = cx + 50, o.Shape.MinY = cy - 50, o.Shape.MaxY = cy + 50;
            layer.Objects.append(o);
            csv += QByteArray::number(layer.Objects.size()) + ',' + wkt + '\n';
        }

    // The view: the full extent on 1920 x 1080 pixels at 96 dpi.
    const int W = 1920, H = 1080;
    MapVlmView view;
    view.PixelWidth = W, view.PixelHeight = H;
    view.UnitsPerPixelX = view.UnitsPerPixelY = 2540.0 / 96;
    view.ViewWidth = W * view.UnitsPerPixelX;
    view.ViewHeight = H * view.UnitsPerPixelY;
    const double ew = cols * cell, eh = rows * cell;
    view.Scale = std::min(view.ViewWidth / ew, view.ViewHeight / eh);
    view.CentreX = x0 + ew / 2, view.CentreY = y0 + eh / 2;
    view.Project.Layers = {layer};

    QImage buffer(W, H, QImage::Format_RGB32);
    buffer.setDotsPerMeterX(3780), buffer.setDotsPerMeterY(3780);
    QElapsedTimer timer;
    timer.start();
    {
        buffer.fill(Qt::white);
        QPainter painter(&buffer);
        Canvas canvas(painter);
        canvas.setMapMode(Gdi::MM_HIMETRIC);
        canvas.brush.color = QColor(200, 220, 160);
        canvas.pen.color = Qt::black;
        for (const MapTypes::TMapObject& o : view.Project.Layers[0].Objects) {
            for (const MapTypes::TShpParts& part : o.Shape.Parts) {
                QPolygon pts;
                pts.reserve(part.Points.size());
                for (const MapTypes::TShpPoint& p : part.Points)
                    pts << view.MapToScreen(p.X, p.Y);
                view.DrawPolygonClipped(canvas, pts, 1, 1);
            }
        }
    }
    const double ours = double(timer.nsecsElapsed()) / 1e6;

    QTemporaryDir dir;
    const QString csvFile = dir.filePath(QStringLiteral("polys.csv"));
    const QString shp = dir.filePath(QStringLiteral("polys.shp"));
    {
        QFile f(csvFile);
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        f.write(csv);
    }
    if (!run(QStringLiteral("ogr2ogr"), {"-f", "ESRI Shapefile", shp, csvFile}))
        return 2;
    // The same window of the map as the view.
    const double halfW = view.ViewWidth / 2 / view.Scale, halfH = view.ViewHeight / 2 / view.Scale;
    timer.restart();
    if (!run(QStringLiteral("gdal_rasterize"),
             {"-q", "-burn", "255", "-ot", "Byte", "-ts", QString::number(W), QString::number(H), "-te",
              QString::number(view.CentreX - halfW, 'f', 3), QString::number(view.CentreY - halfH, 'f', 3),
              QString::number(view.CentreX + halfW, 'f', 3), QString::number(view.CentreY + halfH, 'f', 3),
              shp, dir.filePath(QStringLiteral("out.tif"))}))
        return 2;
    const double gdal = double(timer.nsecsElapsed()) / 1e6;
    std::printf(
        "100,000 polygons onto 1920 x 1080: ours %.0f ms, gdal_rasterize %.0f ms, ratio %.2f (target <= 1)\n",
        ours, gdal, ours / gdal);
    return ours <= gdal ? 0 : 1;
}
