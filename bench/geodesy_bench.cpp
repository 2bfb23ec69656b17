// Geodetic computations, side by side with scipy in one run:
//  - the system adjustment by least squares on a chain of traverses of 200
//    and 2,000 stations, and mode 6 on a single traverse of 200 and 2,000
//    stations, in memory; each 2,000-station run at most 12 times its
//    200-station run and no slower than scipy's whole adjustment of the same
//    network (geodesy_bench_spsolve.py: Gauss-Newton steps solved by a
//    banded Cholesky), and the system's one solve of its normal equations
//    no slower than scipy's one banded solve; all warm, the best of twenty
//    samples taken in turn;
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
            lastSolveMs = m_calc.SystemSolveMs();
            faults += minorFaults() - before;
        }
        if (ms / m_batch < best.ms)
            best = {ms / m_batch, faults / m_batch, m_calc.SystemIterations()};
    }

    Timing best;
    double lastSolveMs = 0; // of the last run's system adjustment

private:
    CalcGeodeticData m_calc;
    std::function<Network()> m_make;
    Work m_work;
    int m_batch;
};

// scipy's side of a network, in a process of its own kept for the
// benchmark's run (geodesy_bench_spsolve.py): its whole adjustment and one
// solve of the normal equations, each timed when asked, so that they run in
// turn with ours; the best of its samples in ms.
class Scipy {
public:
    Scipy(const QJsonObject& network, const QString& folder) {
        const QString path = QDir(folder).filePath(QStringLiteral("network.json"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            throw VlmError(QStringLiteral("cannot write ") + path);
        f.write(QJsonDocument(network).toJson(QJsonDocument::Compact));
        f.close();
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(VLM_BENCH_DIR "/geodesy_bench_spsolve.py"), path});
        if (!m_process.waitForStarted())
            throw VlmError(QStringLiteral("python3 did not start"));
    }
    ~Scipy() {
        m_process.closeWriteChannel();
        m_process.waitForFinished(-1);
    }

    void sample() {
        const QString whole = ask("whole", "whole_ms");
        wholeMs = std::min(wholeMs, Bench::figure(whole, "whole_ms"));
        iterations = int(Bench::figure(whole, "iterations"));
        const QString solve = ask("solve", "solve_ms");
        solveMs = std::min(solveMs, Bench::figure(solve, "solve_ms"));
        bandwidth = int(Bench::figure(solve, "bandwidth"));
    }
    // Whether spsolve finds the same solution as the banded Cholesky.
    bool agrees() { return Bench::figure(ask("check", "agree"), "agree") == 1; }

    double wholeMs = 1e18, solveMs = 1e18;
    int iterations = 0, bandwidth = 0;

private:
    QString ask(const char* word, const char* figure) {
        m_process.write(QByteArray(word) + '\n');
        m_process.waitForBytesWritten(-1);
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(-1))
                throw VlmError(QStringLiteral("scipy run failed: ") +
                               QString::fromLocal8Bit(m_process.readAllStandardError()));
        const QString line = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        if (!line.contains(QLatin1String(figure)))
            throw VlmError(QStringLiteral("scipy run failed: ") + line);
        return line;
    }

    QProcess m_process;
};

// Ten 200-station runs in a row against one 2,000-station run and scipy's
// samples on the 2,000-station network: the best of twenty samples of each,
// taken in turn, so that the load of the machine over the benchmark's run
// falls on all of them alike. (Nine samples of one size and then nine of the
// other left the 2,000-station figure moving by a tenth from one run of the
// benchmark to the next on a machine loaded by other builds.) The large
// run's best one solve is kept beside its best whole run.
struct Sizes {
    Timing small, large;
    double largeSolveMs = 1e18;
};

Sizes timeSizes(std::function<Network()> small, std::function<Network()> large, const Work& work, TDM3& dm,
                Scipy& scipy) {
    Sampler s(dm, std::move(small), work, 10), l(dm, std::move(large), work, 1);
    double solveMs = 1e18;
    for (int r = 0; r < 20; ++r) {
        s.sample();
        l.sample();
        solveMs = std::min(solveMs, l.lastSolveMs);
        scipy.sample();
    }
    return {s.best, l.best, solveMs};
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
    // Ours against scipy, whole adjustment against whole adjustment and,
    // for the system, one solve against one banded solve: ours no slower.
    auto report = [&](const char* what, const Sizes& t, Scipy& scipy, bool solves) {
        const double ratio = t.large.ms / t.small.ms;
        const bool agrees = scipy.agrees();
        const bool fast = t.large.ms <= scipy.wholeMs, scales = ratio <= 12;
        const bool solveFast = !solves || t.largeSolveMs <= scipy.solveMs;
        ok = ok && fast && scales && solveFast && agrees;
        std::printf(
            "%s: 200 stations %.2f ms (a run of 10 in a row), 2000 stations %.2f ms (x%.1f, target <= 12; "
            "%ld and %ld pages touched first%s)%s\n"
            "  whole adjustment: ours %.2f ms, scipy %.2f ms (%d iterations, banded Cholesky), ratio %.2f "
            "(target <= 1)%s\n",
            what, t.small.ms, t.large.ms, ratio, t.small.faults, t.large.faults,
            qPrintable(
                t.large.iterations
                    ? QStringLiteral(", %1 and %2 iterations").arg(t.small.iterations).arg(t.large.iterations)
                    : QString()),
            scales ? "" : "  SCALES BADLY", t.large.ms, scipy.wholeMs, scipy.iterations,
            t.large.ms / scipy.wholeMs, fast ? "" : "  SLOWER THAN SCIPY");
        if (solves)
            std::printf(
                "  one solve: ours %.2f ms (ordering, analysis, factor, solve), scipy's banded Cholesky "
                "%.2f ms (band %d), ratio %.2f (target <= 1)%s\n",
                t.largeSolveMs, scipy.solveMs, scipy.bandwidth, t.largeSolveMs / scipy.solveMs,
                solveFast ? "" : "  SLOWER THAN SCIPY");
        else
            std::printf("  one solve: scipy's banded Cholesky %.2f ms (band %d); ours solves by correlates, "
                        "not timed alone\n",
                        scipy.solveMs, scipy.bandwidth);
        if (!agrees)
            std::printf("  scipy's spsolve and banded Cholesky DISAGREE\n");
    };
    const auto system = [](CalcGeodeticData& c) { c.AdjustSystemRigorous(); };
    const auto single = [](CalcGeodeticData& c) { c.AdjustTraverses(6); };
    {
        Scipy scipy(chain(2000, true).json, tmp.path());
        report("N60 system",
               timeSizes([] { return chain(200); }, [] { return chain(2000); }, system, dm, scipy), scipy,
               true);
    }
    {
        Scipy scipy(singleTraverse(2000, true).json, tmp.path());
        report("mode 6 traverse",
               timeSizes([] { return singleTraverse(200); }, [] { return singleTraverse(2000); }, single, dm,
                         scipy),
               scipy, false);
    }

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
