// Start-up over a small and a large register: 1,000 and 300,000 parcels
// (one contour of ten vertices and one holder each) on SQLite. Times the
// connection module's and the working module's creation, each run in a fresh
// process, and reads the process's peak memory. The large register must start
// in at most 1.5 times the small one's time and stay under 300 MB.
//
//   startup_bench [folder]   (default: a temporary folder, removed afterwards)
#include "bench/BenchSupport.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Registry.h"
#include "shell/ShellHost.h"
#include "shell/StartupLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

using namespace Bench;

// The register: created by a first start, then filled in one transaction.
int generate(const QString& folder, int parcels) {
    if (!startNewRegister(folder))
        return 1;
    DbConnection c;
    if (!openToFill(c, folder))
        return 1;
    QSqlDatabase db = c.database();
    QSqlQuery q(db);
    // A clerk who sees parcels in state 0 only, for the second measurement.
    exec(q, QStringLiteral("INSERT INTO Role (Name) VALUES ('Clerks')"));
    // MAX(ID_Role) picks up the role inserted just above, so its key need not be read back. This
    // holds only while the new role has the highest key.
    exec(q, QStringLiteral("INSERT INTO RoleLnk (ID_Role, ID_TypeRole) SELECT MAX(ID_Role), 22 FROM Role"));
    // The login 'clerk' must match the second entry of `logins` in main, which starts the program
    // under that name.
    exec(q, QStringLiteral(
                "INSERT INTO Access (ID_Status, ID_Role, Login, Name) SELECT 1, MAX(ID_Role), 'clerk', "
                "'Clerk' FROM Role"));
    // Each parcel adds 13 rows (parcel, holder, contour, ten points), so the large register takes
    // 3.9 million inserts. Outside a transaction SQLite would commit each of them separately.
    db.transaction();
    QSqlQuery obj(db), user(db), poly(db), point(db);
    // The four statements are prepared once and run for each parcel. `addBindValue` fills the
    // placeholders from left to right, so the order of the calls below must follow the column
    // lists here.
    obj.prepare(
        QStringLiteral("INSERT INTO Object (ID_Object, IKN, Address, Area, ID_State, XMin, YMin, XMax, YMax) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    user.prepare(
        QStringLiteral("INSERT INTO UserRec (ID_User, ID_Object, ID_Type, DateFirst, ID_TypeOwner, NameUser) "
                       "VALUES (?, ?, 0, '2001-02-03 00:00:00', 1, ?)"));
    poly.prepare(QStringLiteral("INSERT INTO Polygon (ID_Polygon, ID_Object, ID_Layer, Number, Area) "
                                "VALUES (?, ?, 1, 1, ?)"));
    point.prepare(QStringLiteral("INSERT INTO Point (ID_Polygon, SortNumber, Number, Name, X, Y) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"));
    // The loop counter serves as the key of the parcel, the holder and the contour alike, so the
    // rows refer to each other without a key being read back. It starts at 1.
    for (int i = 1; i <= parcels; ++i) {
        // Parcels lie on a grid 1000 columns wide with a step of 100, and the integer division
        // gives the row: i = 1234 gives x0 = 5423400 and y0 = 7300100. The boxes are 50 wide, so
        // neighbours do not touch.
        const double x0 = 5400000 + (i % 1000) * 100.0, y0 = 7300000 + (i / 1000) * 100.0;
        obj.addBindValue(i);
        obj.addBindValue(iknOf(i));
        obj.addBindValue(QStringLiteral("с. Іванівка, вул. Садова, %1").arg(i));
        obj.addBindValue(1000.0 + i % 5000);
        // Every tenth parcel gets state 1, which leaves 900 of 1,000 and 270,000 of 300,000 in
        // state 0.
        obj.addBindValue(i % 10 == 0 ? 1 : 0);
        obj.addBindValue(x0);
        obj.addBindValue(y0);
        obj.addBindValue(x0 + 50);
        obj.addBindValue(y0 + 50);
        user.addBindValue(i);
        user.addBindValue(i);
        user.addBindValue(QStringLiteral("Власник %1").arg(i));
        poly.addBindValue(i);
        poly.addBindValue(i);
        poly.addBindValue(2500.0);
        // The first failure stops the chain. The message prints the error text of all three
        // statements, since the condition does not tell which one failed.
        if (!obj.exec() || !user.exec() || !poly.exec()) {
            std::fprintf(stderr, "%s %s %s\n", qPrintable(obj.lastError().text()),
                         qPrintable(user.lastError().text()), qPrintable(poly.lastError().text()));
            return 1;
        }
        // The vertices zigzag inside the parcel's box: k = 1 lies at (x0 + 5, y0 + 50), k = 2 at
        // (x0 + 10, y0), and k = 10 reaches the right edge at x0 + 50.
        for (int k = 1; k <= 10; ++k) {
            point.addBindValue(i);
            point.addBindValue(double(k));
            point.addBindValue(double(k));
            point.addBindValue(QString::number(k));
            point.addBindValue(x0 + 5 * k);
            point.addBindValue(y0 + (k % 2) * 50);
            if (!point.exec()) {
                std::fprintf(stderr, "%s\n", qPrintable(point.lastError().text()));
                return 1;
            }
        }
    }
    // The result becomes the exit code of the generating process, which main checks before it
    // measures anything.
    return finishFill(db) ? 0 : 1;
}

// One start: the connection module and the working module, as the program
// creates them, without windows.
int start(const QString& folder, const QString& login) {
    useFolder(folder, login);
    // A restart after a normal end: no upgrade probes.
    Registry::writeValue(RegRoot::LocalMachine, RegKeys::Product, QStringLiteral("Version"),
                         VlmVersion::Version);
    // The clock starts only after the folder, the login and the version are set, so this
    // preparation is not part of the measured time.
    QElapsedTimer t;
    t.start();
    // With "--steps" every start-up step is printed with its time.
    StartupLog log;
    qint64 last = 0;
    QString lastStep = QStringLiteral("(start)");
    // Setting VLM_BENCH_STEPS to any value, even an empty one, turns the step list on.
    if (qEnvironmentVariableIsSet("VLM_BENCH_STEPS")) {
        // A step is reported as it begins, so its duration is known only when the next one is
        // reported; each line therefore carries the previous name. With reports at 2 ms and 5 ms,
        // the first prints 2.00 for "(start)" and the second 3.00 for the first step. The lambda
        // refers to locals declared ahead of the modules, which therefore outlive them.
        log.onStep = [&](const QString& step) {
            const qint64 now = t.nsecsElapsed();
            std::printf("  %8.2f ms  %s\n", (now - last) / 1e6, qPrintable(lastStep));
            last = now;
            lastStep = step;
        };
        StartupLog::setCurrent(&log);
        ShellHost::install();
    }
    // Each global pointer is set before `Create`, so that code reached from there can already find
    // the module through it. The time taken between the two modules separates the share of the
    // second one.
    auto dm2 = std::make_unique<TDM2>();
    DM2 = dm2.get();
    dm2->Create();
    const qint64 connected = t.nsecsElapsed();
    auto dm1 = std::make_unique<TDM1>();
    DM1 = dm1.get();
    dm1->Create();
    const qint64 total = t.nsecsElapsed();
    // On Linux `ru_maxrss` is in kilobytes and is the highest value over the whole life of the
    // process. It never falls again, which is why every start needs a process of its own.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // `runStart` reads this line back: the names total_ms, dm1_ms and peak_kb and the single
    // spaces between the pairs must stay in step with it. It ignores the last two pairs.
    std::printf("total_ms=%.1f dm1_ms=%.1f peak_kb=%ld parcels_first=%d see_all=%d\n", total / 1e6,
                (total - connected) / 1e6, u.ru_maxrss, dm1->QbObject->bufferedCount(),
                int(dm1->SeeAllParcels));
    return 0;
}

// The zero defaults matter: a total still at zero tells `runStart` that no result line arrived.
struct Measure {
    double totalMs = 0, dm1Ms = 0, peakMb = 0;
};

Measure runStart(const QString& self, const QString& folder, const QString& login) {
    QProcess p;
    p.start(self, {QStringLiteral("--start"), folder, login});
    p.waitForFinished(-1);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    Measure m;
    for (const QString& part : out.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = part.section(QLatin1Char('='), 0, 0),
                      value = part.section(QLatin1Char('='), 1).trimmed();
        if (key == QLatin1String("total_ms"))
            m.totalMs = value.toDouble();
        else if (key == QLatin1String("dm1_ms"))
            m.dm1Ms = value.toDouble();
        else if (key == QLatin1String("peak_kb"))
            m.peakMb = value.toDouble() / 1024.0;
    }
    // The total is tested as well as the exit code, because a child that never ran leaves no
    // figures. Exit code 2 sets a failed run apart from a missed limit, which gives 1.
    if (p.exitCode() != 0 || m.totalMs <= 0) {
        std::fprintf(stderr, "start failed: %s\n",
                     qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
        std::exit(2);
    }
    return m;
}

// The median time of the runs; the largest peak.
Measure summary(std::vector<Measure> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Measure& a, const Measure& b) { return a.totalMs < b.totalMs; });
    // Needs at least one run. With the 11 runs kept by main this is the sixth fastest, and its DM1
    // time comes from that same run rather than being a median of its own.
    Measure median = runs[runs.size() / 2];
    // Taking the highest peak lets a single run over the memory limit fail the benchmark.
    for (const Measure& r : runs)
        median.peakMb = std::max(median.peakMb, r.peakMb);
    return median;
}

} // namespace

// The program plays three parts: with --generate it fills one register, with --start it measures
// one start, and otherwise it launches itself in both parts and judges the figures.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("--generate"))
        return generate(QDir(args[2]).absolutePath(), args[3].toInt());
    if (args.size() >= 4 && args[1] == QLatin1String("--start"))
        return start(QDir(args[2]).absolutePath(), args[3]);

    QTemporaryDir tmp;
    const QString base = args.size() >= 2 ? args[1] : tmp.path();
    const int sizes[] = {1000, 300000};
    const QString logins[] = {QStringLiteral("sa"), QStringLiteral("clerk")};
    QString folders[2];
    for (int s = 0; s < 2; ++s) {
        folders[s] = QDir(base).filePath(QStringLiteral("register-%1").arg(sizes[s]));
        // A register already present in a given folder is used again as it is, so later runs skip
        // the long filling.
        if (!QFileInfo::exists(QDir(folders[s]).filePath(QStringLiteral("vlm.sqlite")))) {
            QDir().mkpath(folders[s]);
            QElapsedTimer t;
            t.start();
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            p.start(args[0], {QStringLiteral("--generate"), folders[s], QString::number(sizes[s])});
            p.waitForFinished(-1);
            if (p.exitCode() != 0) {
                std::fprintf(stderr, "generating %d parcels failed\n", sizes[s]);
                return 2;
            }
            std::printf("generated %d parcels (%d vertices) in %.1f s, %.0f MB\n", sizes[s], sizes[s] * 10,
                        t.elapsed() / 1000.0,
                        QFileInfo(QDir(folders[s]).filePath(QStringLiteral("vlm.sqlite"))).size() /
                            1048576.0);
        }
    }
    // The runs of both sizes take turns, so that a busy moment of the machine
    // falls on both alike; the first round only warms the file cache.
    std::vector<Measure> runs[2][2];
    // Twelve rounds over two sizes and two logins make 48 processes; 11 measurements remain for
    // each pair.
    for (int round = 0; round < 12; ++round)
        for (int s = 0; s < 2; ++s)
            for (int l = 0; l < 2; ++l) {
                const Measure m = runStart(args[0], folders[s], logins[l]);
                if (round > 0)
                    runs[s][l].push_back(m);
            }
    Measure measured[2][2];
    for (int s = 0; s < 2; ++s)
        for (int l = 0; l < 2; ++l)
            measured[s][l] = summary(runs[s][l]);
    bool ok = true;
    // The labels follow the order of `logins`.
    const char* who[] = {"all rights", "without right 51"};
    std::printf("%-18s %10s %12s %12s %10s\n", "login", "parcels", "start, ms", "of it DM1", "peak, MB");
    for (int l = 0; l < 2; ++l) {
        for (int s = 0; s < 2; ++s)
            std::printf("%-18s %10d %12.1f %12.1f %10.1f\n", who[l], sizes[s], measured[s][l].totalMs,
                        measured[s][l].dm1Ms, measured[s][l].peakMb);
        // Times of 40 ms and 58 ms give 1.45 and pass; 40 and 62 give 1.55 and fail. The divisor
        // is above zero, since `runStart` ends the program otherwise.
        const double ratio = measured[1][l].totalMs / measured[0][l].totalMs;
        std::printf("%-18s ratio %.2f (at most 1.50), large peak %.1f MB (under 300)\n", who[l], ratio,
                    measured[1][l].peakMb);
        // Both logins must hold both limits. A failure does not end the loop, so the whole table
        // is still printed.
        ok = ok && ratio <= 1.5 && measured[1][l].peakMb < 300;
    }
    std::printf(ok ? "PASS\n" : "FAIL\n");
    return ok ? 0 : 1;
}
