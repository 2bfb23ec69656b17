// The traverse scheme of the calculation window on SQLite: loading the
// objects of a project and composing its picture, fitted to all objects.
// A project of 1,000 stations (traverses of 100) and 5,000 pickets takes at
// most 150 ms and 12 times one of 100 stations and 500 pickets; a redraw
// after panning runs no statement.
// Exits with 1 when a target is missed, 2 when something fails.
#include "bench/BenchSupport.h"
#include "bench/GeodeticBenchProject.h"
#include "data/Data3.h"
#include "data/SchemaUpgrade.h"
#include "geodesy/scheme/TraverseSchemeData.h"
#include "geodesy/tests/oracle/GeneratedNetworks.h"
#include "geodesy/traverse/CalcGeodeticData.h"
#include "platform/dialogs/Prompt.h"
#include "platform/picture/VectorPicture.h"
#include "platform/sql/SqlStatementCounter.h"
#include "platform/sql/Transaction.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cmath>
#include <random>

namespace {

struct Figures {
    double ms = 1e18; // loading and composing, best of five
    quint64 panStatements = 0;
    size_t records = 0;
    size_t labels = 0;
};

Figures schemeOfProject(int stations, int pickets) {
    std::mt19937 gen(47);
    std::uniform_real_distribution<double> angle(0, 360), length(5, 80);
    std::normal_distribution<double> error(0, 10);
    QTemporaryDir dir;
    DbConnection c;
    c.open(ConnectionTarget::fromServer(QString(), dir.path()), QStringLiteral("sa"), QString());
    SchemaUpgrade(c).CreateWholeSchema();
    DbConnection::setMain(&c);
    QSqlDatabase db = c.database();
    Bench::writeGeodeticProject(
        c, stations, pickets, [&] { return error(gen); }, [&] { return angle(gen); },
        [&] { return length(gen); });
    Figures f;
    {
        TDM3 dm;
        DM3 = &dm;
        dm.Create();
        CalcGeodeticData calc(dm);
        calc.Install();
        calc.Recalculate(true, false);
        TraverseSchemeData scheme(dm, calc);
        scheme.NShowCut = true;
        scheme.SetDrawingArea(1200, 800, 96);
        for (int r = 0; r < 5; ++r) {
            QElapsedTimer t;
            t.start();
            scheme.ObjectsLoaded = false;
            scheme.FitAll();
            f.ms = std::min(f.ms, t.nsecsElapsed() / 1e6);
        }
        f.records = scheme.Picture()->records().size();
        f.labels = scheme.SchemeLabels.size();
        SqlStatementCounter::start(db);
        scheme.CentreE += 100;
        scheme.RedrawScheme();
        f.panStatements = SqlStatementCounter::count(db);
        SqlStatementCounter::stop(db);
        DM3 = nullptr;
    }
    DbConnection::setMain(nullptr);
    return f;
}

int run() {
    GeneratedNetworks::QuietPrompt quiet;
    Prompt::install(&quiet);
    const Figures small = schemeOfProject(100, 500);
    const Figures large = schemeOfProject(1000, 5000);
    const double ratio = large.ms / small.ms;
    const bool ok = large.ms <= 150 && ratio <= 12 && small.panStatements == 0 && large.panStatements == 0;
    std::printf(
        "load and compose: 100/500 %.1f ms (%zu records, %zu labels), 1000/5000 %.1f ms (%zu records, "
        "%zu labels), x%.1f (targets <= 150 ms, <= 12); statements of a redraw after panning: %llu, "
        "%llu%s\n",
        small.ms, small.records, small.labels, large.ms, large.records, large.labels, ratio,
        (unsigned long long)small.panStatements, (unsigned long long)large.panStatements,
        ok ? "" : "  MISSED");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return Bench::runInProcess(argc, argv, run);
}
