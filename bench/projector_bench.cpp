// 1,000,000 points of a grid over Ukraine through TProjector::GeoToPlane
// over arrays, the path the contour's conversion takes, with the register's
// plane coordinates, against PROJ's own API carrying the same points in
// memory by the same projection (proj_trans_generic on arrays of radians
// filled beforehand, in place). Both are timed alike: warm, in turn, the
// best of five rounds each; ours converts in place arrays of degrees filled
// beforehand as PROJ's are. Prints both costs per point and the largest
// difference between the results; ours must be at most PROJ's.
#include "common/Projector.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <proj.h>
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

    PJ_CONTEXT* context = proj_context_create();
    PJ* projection = proj_create(context, p.Definition().toUtf8().constData());
    if (!projection) {
        std::printf("PROJ refused %s\n", qPrintable(p.Definition()));
        return 2;
    }
    std::vector<double> x(n), y(n), px(n), py(n);
    double ours = 1e18, theirs = 1e18;
    for (int round = 0; round < 5; ++round) {
        x = lon;
        y = lat;
        QElapsedTimer timer;
        timer.start();
        p.GeoToPlane(x.data(), y.data(), size_t(n));
        ours = std::min(ours, double(timer.nsecsElapsed()) / n);

        for (int i = 0; i < n; ++i) {
            px[size_t(i)] = proj_torad(lon[size_t(i)]);
            py[size_t(i)] = proj_torad(lat[size_t(i)]);
        }
        timer.restart();
        const size_t carried =
            proj_trans_generic(projection, PJ_FWD, px.data(), sizeof(double), size_t(n), py.data(),
                               sizeof(double), size_t(n), nullptr, 0, 0, nullptr, 0, 0);
        theirs = std::min(theirs, double(timer.nsecsElapsed()) / n);
        if (carried != size_t(n)) {
            std::printf("PROJ did not carry every point\n");
            return 2;
        }
    }
    proj_destroy(projection);
    proj_context_destroy(context);
    double worst = 0;
    for (int i = 0; i < n; ++i)
        worst = std::max(
            {worst, std::fabs(x[size_t(i)] - px[size_t(i)]), std::fabs(y[size_t(i)] - py[size_t(i)])});
    std::printf("GeoToPlane: %.1f ns per point\nPROJ's proj_trans_generic: %.1f ns per point\n"
                "largest difference %.2e m\nratio %.3f (target <= 1)\n",
                ours, theirs, worst, ours / theirs);
    if (worst > 1e-6) {
        std::printf("the results differ\n");
        return 2;
    }
    return ours <= theirs ? 0 : 1;
}
