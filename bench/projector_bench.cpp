// 1,000,000 points of a grid over Ukraine through TProjector::GeoToPlane
// with the register's plane coordinates, against PROJ's `cct` on the same
// points in the same run. Prints both costs per point; ours must be at most
// cct's.
#include "common/Projector.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = 1000000;
    std::vector<double> lon(n), lat(n);
    for (int i = 0; i < n; ++i) {
        lon[size_t(i)] = 22.0 + 18.0 * (i % 1000) / 1000.0;
        lat[size_t(i)] = 44.0 + 8.5 * (i / 1000) / 1000.0;
    }
    const QStringList params = {"proj=tmerc", "ellps=krass", "units=m",     "lon_0=33d0E",
                                "lat_0=0d0N", "k=1",         "x_0=6500000", "y_0=0"};
    TProjector p;
    p.ResetParams();
    p.Params = params;
    p.ApplyParams();
    double checksum = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < n; ++i) {
        double x = 0, y = 0;
        p.GeoToPlane(x, y, lon[size_t(i)], lat[size_t(i)]);
        checksum += x + y;
    }
    const double ours = double(timer.nsecsElapsed()) / n;

    // cct reads the same points from a file (written untimed).
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("points.txt"));
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        QByteArray text;
        text.reserve(n * 32);
        for (int i = 0; i < n; ++i)
            text += QByteArray::number(lon[size_t(i)], 'f', 9) + ' ' +
                    QByteArray::number(lat[size_t(i)], 'f', 9) + " 0 0\n";
        f.write(text);
    }
    // Options first: cct refuses them after the operation's "+" words.
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    QStringList args = {QStringLiteral("-o"), out};
    for (const QString& s : params)
        args << QLatin1Char('+') + s;
    args << in;
    QProcess cct;
    timer.restart();
    cct.start(QStringLiteral("cct"), args);
    if (!cct.waitForFinished(600000) || cct.exitCode() != 0) {
        std::printf("cct failed: %s\n", cct.readAllStandardError().constData());
        return 2;
    }
    const double theirs = double(timer.nsecsElapsed()) / n;
    QFile result(out);
    if (!result.open(QIODevice::ReadOnly) || result.readAll().count('\n') != n) {
        std::printf("cct did not convert every point\n");
        return 2;
    }
    std::printf(
        "GeoToPlane: %.1f ns per point (checksum %.3f)\ncct:        %.1f ns per point\nratio %.3f (target "
        "<= 1)\n",
        ours, checksum, theirs, ours / theirs);
    return ours <= theirs ? 0 : 1;
}
