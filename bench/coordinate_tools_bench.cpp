// The coordinate tools' hot paths:
//  - a transformation key applied to 1,000,000 points in memory, side by
//    side with PROJ's API carrying the same points in memory by the same key
//    (+proj=helmert through proj_trans_generic on arrays filled beforehand);
//    ours is its first call in this fresh process, on a collection it may
//    carry where it lies, as a batch of marked parcels gives it;
//  - a key applied to 100 and to 1,000 marked parcels (one contour of five
//    points each) on SQLite, each parcel collected, carried, written and
//    recalculated in its own transaction; each size in a fresh process, the
//    data modules and the register's logic started untimed.
//
// Targets: ApplyKey no slower than PROJ; 1,000 parcels at most 12 times the
// 100-parcel run, and the statements per parcel the same at both sizes.
//
//   coordinate_tools_bench [folder]   (default: a temporary folder, removed afterwards)
#include "bench/BenchModules.h"
#include "bench/BenchSupport.h"
#include "bench/MarkedParcelsBench.h"
#include "data/Data1.h"
#include "geodesy/transform/CalcRotate.h"
#include "geodesy/transform/CoordinateCommands.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatementCounter.h"
#include "register/geometry/RegisterMainCommands.h"
#include "register/main/RegisterMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <proj.h>
#include <random>
#include <vector>

namespace {
using namespace Bench;

constexpr double kCx = 5400000.5, kCy = 1300000.25, kKof = 0.9998, kAngle = 123.456;

int run(const QString& folder) {
    Modules modules(folder);
    TMainData main;
    main.Create();
    Yes yes;
    Prompt::install(&yes);
    NoGauge gauge;
    const double a = kAngle * M_PI / 180;
    QSqlDatabase db = DbConnection::current().database();
    SqlStatementCounter::start(db);
    QElapsedTimer t;
    t.start();
    CoordinateCommands::TransformMarked(
        main, gauge, true,
        [a](CalcRotate::Engine& e) { e.ApplyKey(3, kKof, kCx, kCy, std::cos(a), std::sin(a)); }, {});
    const qint64 ns = t.nsecsElapsed();
    const double statements = double(SqlStatementCounter::count(db));
    printFigures({{QStringLiteral("batch_ms"), ns / 1e6},
                  {QStringLiteral("parcels"), double(gauge.steps)},
                  {QStringLiteral("per_parcel"), gauge.steps ? statements / gauge.steps : 0}});
    Prompt::install(nullptr);
    return 0;
}

// The key on a million points in memory, by ApplyKey and by PROJ, in ms:
// ApplyKey's first call in this fresh process, on a collection it may carry
// where it lies (as a batch of marked parcels does), against PROJ carrying
// the same points in place in arrays filled beforehand.
bool keyOnMillion(double& ownMs, double& projMs, double& worst) {
    const int n = 1000000;
    std::mt19937_64 random(58);
    std::uniform_real_distribution<double> place(-20000, 20000);
    VlmTypes::TVlmObj o;
    o.Points.resize(n);
    for (int i = 0; i < n; ++i)
        o.Points[i] = {i, place(random), place(random), 0};
    // PROJ's arrays: the same points, filled before either is timed.
    std::vector<double> xs(n), ys(n);
    for (int i = 0; i < n; ++i) {
        xs[size_t(i)] = o.Points[i].X;
        ys[size_t(i)] = o.Points[i].Y;
    }
    CalcRotate::Engine e;
    e.KeepSource = false;
    e.SourceObjects = {std::move(o)};
    const double a = kAngle * M_PI / 180;
    QElapsedTimer t;
    t.start();
    e.ApplyKey(0, kKof, kCx, kCy, std::cos(a), std::sin(a));
    ownMs = t.nsecsElapsed() / 1e6;

    // The same Helmert as a PROJ operation, applied to the same points in
    // memory (x and y arrays, as proj_trans_generic takes them).
    const QByteArray definition = QStringLiteral("+proj=helmert +x=%1 +y=%2 +s=%3 +theta=%4")
                                      .arg(kCx, 0, 'g', 17)
                                      .arg(kCy, 0, 'g', 17)
                                      .arg(kKof, 0, 'g', 17)
                                      .arg(-kAngle * 3600, 0, 'g', 17)
                                      .toLatin1();
    PJ_CONTEXT* context = proj_context_create();
    PJ* helmert = proj_create(context, definition.constData());
    if (!helmert) {
        std::fprintf(stderr, "PROJ refused %s\n", definition.constData());
        proj_context_destroy(context);
        return false;
    }
    t.restart();
    const size_t carried =
        proj_trans_generic(helmert, PJ_FWD, xs.data(), sizeof(double), size_t(n), ys.data(), sizeof(double),
                           size_t(n), nullptr, 0, 0, nullptr, 0, 0);
    projMs = t.nsecsElapsed() / 1e6;
    proj_destroy(helmert);
    proj_context_destroy(context);
    if (carried != size_t(n) || e.TargetObjects.size() != 1 || e.TargetObjects[0].Points.size() != n)
        return false;
    worst = 0;
    for (int i = 0; i < n; i += 997)
        worst = std::max({worst, std::fabs(xs[size_t(i)] - e.TargetObjects[0].Points[i].X),
                          std::fabs(ys[size_t(i)] - e.TargetObjects[0].Points[i].Y)});
    return true;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (const std::optional<int> child = childMode(args, run, generateMarkedSquares))
        return *child;

    double own = 0, proj = 0, worst = 0;
    if (!keyOnMillion(own, proj, worst))
        return 2;
    std::printf(
        "ApplyKey's first call on 1,000,000 points: %.1f ms; PROJ's proj_trans_generic on the same points "
        "in arrays filled beforehand: %.1f ms, ratio %.2f; largest difference %.2e m (target: ApplyKey no "
        "slower)\n",
        own, proj, own / proj, worst);

    QTemporaryDir tmp;
    const QString root = args.size() >= 2 ? args[1] : tmp.path();
    const QString self = QCoreApplication::applicationFilePath();
    double ms[2] = {0, 0}, perParcel[2] = {0, 0};
    const int sizes[2] = {100, 1000};
    for (int i = 0; i < 2; ++i) {
        const QString folder = QDir(root).filePath(QStringLiteral("n%1").arg(sizes[i]));
        QDir().mkpath(folder);
        if (!generateOnce(self, folder, sizes[i])) {
            std::fprintf(stderr, "generating %d parcels failed\n", sizes[i]);
            return 2;
        }
        const QString line = runChild(self, {QStringLiteral("--run"), folder}, {"batch_ms", "per_parcel"});
        std::printf("  %s\n", qPrintable(line));
        ms[i] = figure(line, "batch_ms");
        perParcel[i] = figure(line, "per_parcel");
    }
    const double ratio = ms[1] / ms[0];
    std::printf(
        "Key on marked parcels: 100 parcels %.1f ms, 1,000 parcels %.1f ms, ratio %.2f (target <= 12); "
        "statements per parcel %.2f and %.2f\n",
        ms[0], ms[1], ratio, perParcel[0], perParcel[1]);
    const bool ok =
        own <= proj && worst < 1e-6 && ratio <= 12 && std::fabs(perParcel[1] - perParcel[0]) < 0.5;
    return ok ? 0 : 1;
}
