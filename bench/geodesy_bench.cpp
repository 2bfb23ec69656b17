// Geodetic computations, side by side with scipy in one run:
//  - the system adjustment by least squares on a chain of traverses of 200
//    and 2,000 stations, and mode 6 on a single traverse of 200 and 2,000
//    stations, in memory; each 2,000-station run no slower than scipy's
//    banded Cholesky solve of the same network's normal equations (timed
//    in turn with spsolve by geodesy_bench_spsolve.py) and at most 12 times
//    its 200-station run;
//  - a post of a station in a project of 1,000 stations and 5,000 pickets on
//    SQLite (the post recomputes the project): at most 200 ms and 12 times
//    the post in a project of 100 stations and 500 pickets; the statements
//    of each post are reported.
// Exits with 1 when a target is missed, 2 when something fails.
#include "bench/BenchSupport.h"
#include "bench/GeodeticBenchProject.h"
#include "data/Data3.h"
#include "data/SchemaUpgrade.h"
#include "geodesy/tests/oracle/GeneratedNetworks.h"
#include "geodesy/traverse/CalcGeodeticData.h"
#include "geodesy/traverse/CalcGeodeticProject.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/SqlStatementCounter.h"
#include "platform/sql/Transaction.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <random>
#include <sys/resource.h>

namespace {

using Project = CalcGeodeticData::Project;

using namespace GeneratedNetworks;

Random gen(77);
double normal(double s) {
    return gen.normal(s);
}
double uniform(double a, double b) {
    return gen.uniform(a, b);
}

// A traverse's observations through pts (angles with 3" errors, sides with
// 5 mm), and into json for the scipy side when it is given.
void observe(Project& p, int move, const std::vector<Pt>& pts, bool right, bool sightedStart, bool sightedEnd,
             QJsonArray* json) {
    const int n = int(pts.size());
    QJsonArray obs;
    for (int i = 0; i < n; ++i) {
        double lcut = 0, l = 0, dcut = 0;
        if (i > 0 && i < n - 1) {
            const double back = dir(pts[i], pts[i - 1]), fwd = dir(pts[i], pts[i + 1]);
            lcut = std::fmod((right ? back - fwd : fwd - back) + 720, 360) + normal(3) / 3600;
        }
        const bool sighted = (i == 0 && sightedStart) || (i == n - 2 && sightedEnd);
        if (i < n - 1 && !sighted)
            l = std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y) + normal(0.005);
        if (i == 0)
            dcut = dir(pts[0], pts[1]);
        p.addStation(move, pts[i].name, lcut, l, dcut);
        if (json)
            obs.append(QJsonObject{{"name", pts[i].name}, {"lcut", lcut}, {"l", l}, {"dcut", dcut}});
    }
    if (json)
        json->append(QJsonObject{{"observations", obs}});
}

std::vector<Pt> walk(Pt from, double heading, int count, const QString& prefix) {
    return GeneratedNetworks::walk(gen, from, heading, count, prefix, 25, 90, 160);
}

// A generated network; its JSON (fixed points and observations) only for
// the scipy side: a timed network is made without it, so that what its
// making leaves in the caches is the project alone, at either size.
struct Network {
    std::unique_ptr<Project> project;
    QJsonObject json;
};

std::unique_ptr<Project> newProject() {
    auto p = std::make_unique<Project>();
    p->HV = true;
    p->Degree = 1;
    p->SError = 5;
    p->MError = 5000;
    return p;
}

QJsonArray fixedJson(const std::vector<Pt>& pts) {
    QJsonArray a;
    for (const Pt& p : pts)
        a.append(QJsonObject{{"name", p.name}, {"x", p.x}, {"y", p.y}});
    return a;
}

// One traverse of n stations between two fixed points, oriented at both ends.
Network singleTraverse(int n, bool forScipy = false) {
    Network net{newProject(), {}};
    const Pt B{"B", 5000, 4850}, A{"A", 5000, 5000};
    std::vector<Pt> pts{B, A};
    const std::vector<Pt> path = walk(A, 90, n - 3, QStringLiteral("P"));
    pts.insert(pts.end(), path.begin(), path.end() - 1);
    const Pt C{"C", path.back().x, path.back().y};
    const Pt D{"D", C.x + 150, C.y + 40};
    pts.push_back(C);
    pts.push_back(D);
    net.project->addFixed(B.name, B.x, B.y);
    net.project->addFixed(A.name, A.x, A.y);
    net.project->addFixed(C.name, C.x, C.y, dir(C, D));
    net.project->addFixed(D.name, D.x, D.y);
    QJsonArray traverses;
    observe(*net.project, 1, pts, true, true, true, forScipy ? &traverses : nullptr);
    if (forScipy)
        net.json = QJsonObject{
            {"fixed", fixedJson({A, B, C, D})}, {"traverses", traverses}, {"serror", 5}, {"merror", 5000}};
    return net;
}

// A chain of traverses of 100 stations through nodal points, the next
// starting from the previous one's last side, with a second traverse
// beside each link: stations in all.
Network chain(int stations, bool forScipy = false) {
    Network net{newProject(), {}};
    const int links = std::max(1, stations / 200);
    const Pt B{"B", 5000, 4850}, A{"A", 5000, 5000};
    net.project->addFixed(B.name, B.x, B.y);
    net.project->addFixed(A.name, A.x, A.y);
    QJsonArray traverses;
    QJsonArray* json = forScipy ? &traverses : nullptr;
    Pt prev = B, start = A;
    std::vector<Pt> fixedPts{A, B};
    int move = 0;
    for (int k = 0; k < links; ++k) {
        std::vector<Pt> main = walk(start, 90, 99, QStringLiteral("M%1_").arg(k));
        Pt node = main.back();
        node.name = QStringLiteral("N%1").arg(k);
        main.back() = node;
        std::vector<Pt> pts{prev, start};
        pts.insert(pts.end(), main.begin(), main.end());
        // The second traverse of the link: from the start's previous side to the node.
        std::vector<Pt> side{prev, start};
        for (int i = 1; i <= 97; ++i) {
            const double f = double(i) / 98;
            side.push_back({QStringLiteral("S%1_%2").arg(k).arg(i), start.x + (node.x - start.x) * f + 60,
                            start.y + (node.y - start.y) * f});
        }
        side.push_back(node);
        observe(*net.project, ++move, pts, true, true, false, json);
        observe(*net.project, ++move, side, true, true, false, json);
        prev = main[main.size() - 2];
        start = node;
    }
    // The chain closes on a fixed point oriented to another.
    const Pt C{"C", start.x + 120, start.y + 30}, D{"D", start.x + 240, start.y + 80};
    net.project->addFixed(C.name, C.x, C.y, dir(C, D));
    net.project->addFixed(D.name, D.x, D.y);
    fixedPts.push_back(C);
    fixedPts.push_back(D);
    observe(*net.project, ++move, {prev, start, C, D}, true, true, true, json);
    if (forScipy)
        net.json = QJsonObject{
            {"fixed", fixedJson(fixedPts)}, {"traverses", traverses}, {"serror", 5}, {"merror", 5000}};
    return net;
}

// Samples of work on fresh networks of one size, by one computation as the
// window keeps it: a run after the first finds the working memory of the
// one before. A sample sums `batch` runs in a row, each on a network of its
// own, so that a small network is timed over as long a stretch as a large
// one and the pauses of a loaded machine fall on both alike (the best
// single run of a short computation is the one no pause met). The best
// sample's milliseconds a run and the pages a run touched first (minor
// faults), which cost more than the arithmetic on a loaded machine.
struct Timing {
    double ms = 1e18;
    long faults = 0;
    int iterations = 0; // of the system adjustment
};

long minorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

using Work = std::function<void(CalcGeodeticData&)>;

class Sampler {
public:
    Sampler(TDM3& dm, std::function<Network()> make, Work work, int batch)
        : m_calc(dm), m_make(std::move(make)), m_work(std::move(work)), m_batch(batch) {}

    void sample() {
        double ms = 0;
        long faults = 0;
        for (int b = 0; b < m_batch; ++b) {
            Network net = m_make();
            m_calc.UseProject(nullptr);
            const long before = minorFaults();
            QElapsedTimer t;
            t.start();
            m_calc.UseProject(std::move(net.project));
            m_calc.LoadTraverseModel(false);
            m_calc.ComputeTraverses(0, 0, 0);
            m_work(m_calc);
            ms += t.nsecsElapsed() / 1e6;
            faults += minorFaults() - before;
        }
        if (ms / m_batch < best.ms)
            best = {ms / m_batch, faults / m_batch, m_calc.SystemIterations()};
    }

    Timing best;

private:
    CalcGeodeticData m_calc;
    std::function<Network()> m_make;
    Work m_work;
    int m_batch;
};

// Ten 200-station runs in a row against one 2,000-station run: the best of
// twenty samples of each, taken in turn, so that the load of the machine
// over the benchmark's run falls on both sizes alike. (Nine samples of one
// size and then nine of the other left the 2,000-station figure moving by a
// tenth from one run of the benchmark to the next on a machine loaded by
// other builds.)
std::pair<Timing, Timing> timeSizes(std::function<Network()> small, std::function<Network()> large,
                                    const Work& work, TDM3& dm) {
    Sampler s(dm, std::move(small), work, 10), l(dm, std::move(large), work, 1);
    for (int r = 0; r < 20; ++r) {
        s.sample();
        l.sample();
    }
    return {s.best, l.best};
}

// scipy's times on a network's normal equations: spsolve's and the banded
// Cholesky's, in ms.
struct ScipyTimes {
    double spsolve = 0, cholesky = 0;
    int bandwidth = 0;
};

ScipyTimes scipyMs(const QJsonObject& network, const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("network.json"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw VlmError(QStringLiteral("cannot write ") + path);
    f.write(QJsonDocument(network).toJson(QJsonDocument::Compact));
    f.close();
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(VLM_BENCH_DIR "/geodesy_bench_spsolve.py"), path});
    p.waitForFinished(-1);
    const QString line = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    const ScipyTimes ms{Bench::figure(line, "spsolve_ms"), Bench::figure(line, "cholesky_ms"),
                        int(Bench::figure(line, "bandwidth"))};
    if (p.exitCode() != 0 || ms.spsolve <= 0 || ms.cholesky <= 0)
        throw VlmError(QStringLiteral("scipy run failed: ") + line +
                       QString::fromLocal8Bit(p.readAllStandardError()));
    return ms;
}

// A project of `stations` stations (traverses of 100) and `pickets` pickets
// on SQLite; the time and the statements of a post of one station's length.
struct PostFigures {
    double ms = 0;
    quint64 statements = 0;
};

PostFigures postInProject(int stations, int pickets) {
    QTemporaryDir dir;
    DbConnection c;
    c.open(ConnectionTarget::fromServer(QString(), dir.path()), QStringLiteral("sa"), QString());
    SchemaUpgrade(c).CreateWholeSchema();
    DbConnection::setMain(&c);
    QSqlDatabase db = c.database();
    Bench::writeGeodeticProject(
        c, stations, pickets, [] { return normal(10); }, [] { return uniform(0, 360); },
        [] { return uniform(5, 80); });
    PostFigures best{1e18, 0};
    {
        TDM3 dm;
        DM3 = &dm;
        dm.Create();
        CalcGeodeticData calc(dm);
        calc.Install();
        calc.Recalculate(true, false);
        for (int r = 0; r < 5; ++r) {
            dm.TGeoProj->first();
            dm.TGeoProj->moveBy(50);
            dm.TGeoProj->edit();
            dm.TGeoProj->fieldByName(QStringLiteral("L")).setAsFloat(50 + 0.001 * (r + 1));
            SqlStatementCounter::start(db);
            QElapsedTimer t;
            t.start();
            dm.TGeoProj->post();
            const double ms = t.nsecsElapsed() / 1e6;
            const quint64 statements = SqlStatementCounter::count(db);
            SqlStatementCounter::stop(db);
            if (ms < best.ms)
                best = {ms, statements};
        }
        DM3 = nullptr;
    }
    DbConnection::setMain(nullptr);
    return best;
}

int run() {
    QuietPrompt quiet;
    Prompt::install(&quiet);
    TDM3 dm;
    QTemporaryDir tmp;
    bool ok = true;
    auto report = [&](const char* what, Timing small, Timing large, ScipyTimes scipy) {
        const double ratio = large.ms / small.ms;
        const bool fast = large.ms <= scipy.cholesky, scales = ratio <= 12;
        ok = ok && fast && scales;
        std::printf(
            "%s: 200 stations %.2f ms (a run of 10 in a row), 2000 stations %.2f ms (x%.1f, target <= 12; "
            "%ld and %ld pages touched first%s), scipy banded Cholesky %.2f ms (band %d), spsolve %.2f ms, "
            "ratio to the Cholesky %.2f%s%s\n",
            what, small.ms, large.ms, ratio, small.faults, large.faults,
            qPrintable(
                large.iterations
                    ? QStringLiteral(", %1 and %2 iterations").arg(small.iterations).arg(large.iterations)
                    : QString()),
            scipy.cholesky, scipy.bandwidth, scipy.spsolve, large.ms / scipy.cholesky,
            fast ? "" : "  SLOWER THAN SCIPY", scales ? "" : "  SCALES BADLY");
    };
    const auto system = [](CalcGeodeticData& c) { c.AdjustSystemRigorous(); };
    const auto single = [](CalcGeodeticData& c) { c.AdjustTraverses(6); };
    const auto [n60Small, n60Large] =
        timeSizes([] { return chain(200); }, [] { return chain(2000); }, system, dm);
    report("N60 system", n60Small, n60Large, scipyMs(chain(2000, true).json, tmp.path()));
    const auto [m6Small, m6Large] =
        timeSizes([] { return singleTraverse(200); }, [] { return singleTraverse(2000); }, single, dm);
    report("mode 6 traverse", m6Small, m6Large, scipyMs(singleTraverse(2000, true).json, tmp.path()));

    const PostFigures small = postInProject(100, 500);
    const PostFigures large = postInProject(1000, 5000);
    const double ratio = large.ms / small.ms;
    const bool postOk = large.ms <= 200 && ratio <= 12;
    ok = ok && postOk;
    std::printf(
        "post of a station: 100/500 %.1f ms (%llu statements), 1000/5000 %.1f ms (%llu statements), x%.1f "
        "(targets <= 200 ms, <= 12)%s\n",
        small.ms, (unsigned long long)small.statements, large.ms, (unsigned long long)large.statements, ratio,
        postOk ? "" : "  MISSED");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return Bench::runInProcess(argc, argv, run);
}
