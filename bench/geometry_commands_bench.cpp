// The recalculation of all marked parcels over a register of 1,000 and of
// 10,000 marked parcels (one contour of five points each) on SQLite. Each
// size runs in a fresh process: the data modules and the register's logic
// start untimed, then the batch runs (timed).
//
// Target: 10,000 parcels take at most 12 times the 1,000-parcel run.
//
//   geometry_commands_bench [folder]   (default: a temporary folder, removed afterwards)
#include "bench/BenchModules.h"
#include "bench/BenchSupport.h"
#include "bench/MarkedParcelsBench.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/VlmVersion.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "register/geometry/RegisterMainCommands.h"
#include "register/main/RegisterMain.h"
#include "shell/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {
using namespace Bench;

int run(const QString& folder) {
    Modules modules(folder);
    TMainData main;
    main.Create();
    Yes yes;
    Prompt::install(&yes);
    NoGauge gauge;
    QElapsedTimer t;
    t.start();
    MainGeometry::RecalculateMarkedAreas(main, gauge);
    const qint64 ns = t.nsecsElapsed();
    std::printf("batch_ms=%.2f parcels=%d\n", ns / 1e6, gauge.steps);
    Prompt::install(nullptr);
    return 0;
}

double runOnce(const QString& self, const QString& folder) {
    const QString line = runChild(self, {QStringLiteral("--run"), folder}, {"batch_ms"});
    std::printf("  %s\n", qPrintable(line));
    return figure(line, "batch_ms");
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (const std::optional<int> child = childMode(args, run, generateMarkedSquares))
        return *child;

    QTemporaryDir tmp;
    const QString root = args.size() >= 2 ? args[1] : tmp.path();
    const QString self = QCoreApplication::applicationFilePath();
    double ms[2] = {0, 0};
    const int sizes[2] = {1000, 10000};
    for (int i = 0; i < 2; ++i) {
        const QString folder = QDir(root).filePath(QStringLiteral("n%1").arg(sizes[i]));
        QDir().mkpath(folder);
        if (QProcess::execute(self, {QStringLiteral("--generate"), folder, QString::number(sizes[i])}) != 0) {
            std::fprintf(stderr, "generating %d parcels failed\n", sizes[i]);
            return 2;
        }
        ms[i] = runOnce(self, folder);
    }
    const double ratio = ms[1] / ms[0];
    std::printf(
        "RecalculateMarkedAreas: 1,000 parcels %.1f ms, 10,000 parcels %.1f ms, ratio %.2f (target <= 12)\n",
        ms[0], ms[1], ratio);
    return ratio <= 12 ? 0 : 1;
}
