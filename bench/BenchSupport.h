#pragma once
// What the benchmarks share: a working folder of their own, statements that
// print the database's complaint instead of failing quietly, generated
// registers, runs in child processes and the main of an in-process run.
#include "data/Data2.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatementCounter.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Bench {

// The registry file, working folder and current folder of a run, with the
// login a start takes without asking. A relative folder is taken from the
// current folder before it becomes the current one.
inline void useFolder(const QString& given, const QString& login = QStringLiteral("sa")) {
    const QString folder = QDir(given).absolutePath();
    Registry::setFilePath(QDir(folder).filePath(QStringLiteral("registry.ini")));
    AppPaths::setWorkFolder(folder);
    QDir::setCurrent(folder);
    Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, QStringLiteral("LastUser"), login);
}

// Seconds since the timer started.
inline double seconds(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e9;
}

// GDAL's ogr2ogr run with the arguments: its seconds; throws with its
// complaint when it fails.
inline double ogr2ogr(const QStringList& args) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("ogr2ogr"), args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        throw VlmError(QStringLiteral("ogr2ogr: ") + QString::fromUtf8(p.readAllStandardError()));
    return seconds(t);
}

inline bool complain(const QString& sql, const QSqlError& error) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(error.text()));
    return false;
}

// A prepared statement with its values bound.
inline bool exec(QSqlQuery& q) {
    return q.exec() || complain(q.lastQuery(), q.lastError());
}

inline bool exec(QSqlQuery& q, const QString& sql) {
    return q.exec(sql) || complain(sql, q.lastError());
}

inline bool exec(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    return exec(q, sql);
}

// Binds the values in order and runs the prepared statement.
inline bool insert(QSqlQuery& q, const QVariantList& values) {
    for (const QVariant& v : values)
        q.addBindValue(v);
    return exec(q);
}

// Cadastral numbers in no particular order, so a list's sort has work to do.
inline QString iknOf(int i) {
    const int n = int((qint64(i) * 7919) % 1000003);
    return QStringLiteral("51234%1:01:%2:%3")
        .arg(n % 100000, 5, 10, QLatin1Char('0'))
        .arg(n % 997, 3, 10, QLatin1Char('0'))
        .arg(i % 9973, 4, 10, QLatin1Char('0'));
}

// A closed 50 m square contour with its corner at (x0, y0): five points, the
// last on the first with its number. `point` is prepared as "INSERT INTO Point
// (ID_Polygon, SortNumber, Number, X, Y) VALUES (?, ?, ?, ?, ?)".
inline bool insertSquare(QSqlQuery& point, int polygon, double x0, double y0) {
    const double ring[][2] = {{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}};
    for (int k = 0; k < 5; ++k)
        if (!insert(point,
                    {polygon, double(k + 1), double(k < 4 ? k + 1 : 1), x0 + ring[k][0], y0 + ring[k][1]}))
            return false;
    return true;
}

// A new embedded register in the folder, made by a first start.
inline bool startNewRegister(const QString& folder) {
    useFolder(folder);
    TDM2 dm;
    dm.Create();
    return dm.DatabaseConnected();
}

// The folder's embedded register opened for filling: no journal and no
// waiting for the disk, since a register that fails to fill is thrown away.
inline bool openToFill(DbConnection& c, const QString& folder) {
    c.open(ConnectionTarget::fromServer(QString(), folder), QStringLiteral("sa"), QString());
    QSqlDatabase db = c.database();
    return exec(db, QStringLiteral("PRAGMA journal_mode = OFF")) &&
           exec(db, QStringLiteral("PRAGMA synchronous = OFF"));
}

// Commits the fill, then gathers the statistics the planner uses, as a
// register in use has them.
inline bool finishFill(QSqlDatabase& db) {
    if (!db.commit())
        return complain(QStringLiteral("COMMIT"), db.lastError());
    return exec(db, QStringLiteral("ANALYZE"));
}

// The child modes of a benchmark that runs itself: "--run folder" and
// "--generate folder n"; nothing in the parent. The folder reaches the run
// absolute, so a relative one means the same wherever the run moves the
// current folder to.
inline std::optional<int> childMode(const QStringList& args, const std::function<int(const QString&)>& run,
                                    const std::function<int(const QString&, int)>& generate) {
    if (args.size() >= 3 && args[1] == QLatin1String("--run"))
        return run(QDir(args[2]).absolutePath());
    if (args.size() >= 4 && args[1] == QLatin1String("--generate"))
        return generate(QDir(args[2]).absolutePath(), args[3].toInt());
    return std::nullopt;
}

// Fills the folder with n records by running this program with "--generate"
// in a child process, unless the folder already holds a database.
inline bool generateOnce(const QString& self, const QString& folder, int n) {
    QDir().mkpath(folder);
    if (QFile::exists(QDir(folder).filePath(QStringLiteral("vlm.sqlite"))))
        return true;
    QProcess g;
    g.start(self, {QStringLiteral("--generate"), folder, QString::number(n)});
    g.waitForFinished(-1);
    if (g.exitCode() == 0)
        return true;
    std::fprintf(stderr, "generating failed: %s\n",
                 qPrintable(QString::fromLocal8Bit(g.readAllStandardError())));
    return false;
}

// Figures as one line of "name=value" words, which figure() reads back.
inline QString figuresLine(const std::map<QString, double>& figures) {
    QString line;
    for (const auto& [name, value] : figures)
        line += QStringLiteral("%1=%2 ").arg(name).arg(value, 0, 'f', 3);
    return line.trimmed();
}

// A child run's figures, printed as one line.
inline void printFigures(const std::map<QString, double>& figures) {
    std::printf("%s\n", qPrintable(figuresLine(figures)));
}

// The figure "name=value" of a run's line; 0 when the line has none.
inline double figure(const QString& line, const char* name) {
    const QString key = QString::fromLatin1(name) + QLatin1Char('=');
    for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (word.startsWith(key))
            return word.mid(key.size()).toDouble();
    return 0;
}

// Register steps timed over rounds in one process. The first round reads
// the register's pages from the disk (runSizesInTurn with `cold`), as the
// first sort or find of a day does; its times are kept as "<step>_first_ms" and
// judged against their own limit (coldStep). "<step>_ms" is the best time
// of the later rounds, when the pages a step reads are where a day's work
// leaves them; "<step>_statements" is the first round's count.
class RoundTimer {
public:
    static constexpr int kRounds = 6;

    explicit RoundTimer(QSqlDatabase db) : m_db(std::move(db)) {}

    // Starts round `round` (0 first).
    void beginRound(int round) { m_round = round; }
    bool firstRound() const { return m_round == 0; }

    // Times the step, counting its statements in the first round.
    void step(const QString& name, const std::function<void()>& body) {
        if (m_round == 0)
            SqlStatementCounter::start(m_db);
        QElapsedTimer t;
        t.start();
        body();
        const double ms = t.nsecsElapsed() / 1e6;
        if (m_round == 0) {
            m_figures[name + QStringLiteral("_statements")] = double(SqlStatementCounter::count(m_db));
            SqlStatementCounter::stop(m_db);
            m_figures[name + QStringLiteral("_first_ms")] = ms;
            return;
        }
        const QString best = name + QStringLiteral("_ms");
        const auto kept = m_figures.find(best);
        m_figures[best] = kept == m_figures.end() ? ms : std::min(kept->second, ms);
    }

    // The figures of every step: first, best and statements.
    std::map<QString, double> figures() const { return m_figures; }

private:
    QSqlDatabase m_db;
    int m_round = 0;
    std::map<QString, double> m_figures;
};

// How two runs' figures compare: the target ratio of a time, or 0 for a
// figure `judge` leaves to its caller (a first-round time: reported only).
using RatioTarget = std::function<double(const QString& name)>;

// The limit of a first round in a fresh process, large register over small.
constexpr double kColdRatio = 3.0;

// The first-round target of the register steps that open a window, sort,
// find, search or open a record ("<list>_window", "<list>_sb<button>" of a
// sort button, "..._find_...", "..._search", "..._open"): kColdRatio; other
// first-round figures are reported only.
inline double coldStep(const QString& name) {
    for (const char* kind : {"_window_", "_sb", "_find_", "_search_", "_open_"})
        if (name.contains(QLatin1String(kind)))
            return kColdRatio;
    return 0;
}

// Prints the large run's figures against the small run's and tells whether
// each holds: statement counts and "_count" figures equal, first-round times
// within their cold target (reported only where it is 0), every other time
// within its target.
inline bool judge(const QString& small, const QString& large, const RatioTarget& target,
                  const RatioTarget& coldTarget = coldStep) {
    bool ok = true;
    for (const QString& word : small.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString name = word.section(QLatin1Char('='), 0, 0);
        const double a = figure(small, name.toLatin1().constData());
        const double b = figure(large, name.toLatin1().constData());
        if (name.endsWith(QLatin1String("_statements")) || name.endsWith(QLatin1String("_count"))) {
            const bool same = a == b;
            std::printf("%-40s %9.0f vs %9.0f: %s\n", qPrintable(name), b, a, same ? "ok" : "FAILED");
            ok = ok && same;
            continue;
        }
        const double ratio = a > 0 ? b / a : 0;
        if (name.contains(QLatin1String("_first_"))) {
            const double cold = coldTarget ? coldTarget(name) : 0;
            if (cold <= 0) {
                std::printf("%-40s %9.2f vs %9.2f, ratio %.2f (first round, not judged)\n", qPrintable(name),
                            b, a, ratio);
                continue;
            }
            const bool fine = ratio <= cold;
            std::printf("%-40s %9.2f vs %9.2f, ratio %.2f (first round, target <= %.1f): %s\n",
                        qPrintable(name), b, a, ratio, cold, fine ? "ok" : "FAILED");
            ok = ok && fine;
            continue;
        }
        const double most = target(name);
        if (most <= 0)
            continue;
        const bool fine = ratio <= most;
        std::printf("%-40s %9.2f vs %9.2f, ratio %.2f (target <= %.1f): %s\n", qPrintable(name), b, a, ratio,
                    most, fine ? "ok" : "FAILED");
        ok = ok && fine;
    }
    return ok;
}

// Runs this program again with the arguments and returns the line it printed.
// A run that fails, or prints one of the `required` figures at zero or
// missing, ends the benchmark with exit code 2 and what the run wrote to
// stderr.
inline QString runChild(const QString& self, const QStringList& args,
                        std::initializer_list<const char*> required) {
    QProcess p;
    p.start(self, args);
    p.waitForFinished(-1);
    const QString line = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    for (const char* name : required)
        ok = ok && figure(line, name) > 0;
    if (!ok) {
        std::fprintf(stderr, "run failed: %s\n%s\n", qPrintable(line),
                     qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
        std::exit(2);
    }
    return line;
}

// The figures of several runs of one size as one line: a time (a "_ms" or
// "_us" figure, the first round's too: each run is a fresh process) is the
// best of the runs, every other figure the first run's.
inline QString bestOfRuns(const QStringList& runs) {
    std::map<QString, double> best;
    for (const QString& word : runs.value(0).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString name = word.section(QLatin1Char('='), 0, 0);
        double value = figure(runs[0], name.toLatin1().constData());
        const bool judged = name.endsWith(QLatin1String("_ms")) || name.endsWith(QLatin1String("_us"));
        for (qsizetype r = 1; judged && r < runs.size(); ++r)
            value = std::min(value, figure(runs[r], name.toLatin1().constData()));
        best[name] = value;
    }
    return figuresLine(best);
}

// The share of a file's pages the page cache holds (0 for an empty or
// unreadable file).
inline double cachedShare(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return 0;
    struct stat st {};
    double share = 0;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        void* map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            const long page = ::sysconf(_SC_PAGESIZE);
            std::vector<unsigned char> resident(size_t((st.st_size + page - 1) / page));
            if (::mincore(map, size_t(st.st_size), resident.data()) == 0)
                share = double(std::count_if(resident.begin(), resident.end(),
                                             [](unsigned char r) { return (r & 1) != 0; })) /
                        double(resident.size());
            ::munmap(map, size_t(st.st_size));
        }
    }
    ::close(fd);
    return share;
}

// Puts the files of the folder out of the page cache, so that the next run
// reads them from the disk, as the first work of a day does, not from the
// memory its writer left them in: each file written out and dropped from
// the cache (posix_fadvise). Where the cache still holds a file's pages
// afterwards, the whole page cache is dropped where the system permits it.
// Returns the largest share of a file's pages still cached.
inline double readCold(const QString& folder) {
    const auto evict = [&] {
        double most = 0;
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            const QString path = QDir(folder).filePath(name);
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            if (fd < 0)
                continue;
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
            most = std::max(most, cachedShare(path));
        }
        return most;
    };
    double left = evict();
    if (left > 0.01) {
        ::sync();
        QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
        if (drop.open(QIODevice::WriteOnly) && drop.write("1\n") == 2) {
            drop.close();
            left = evict();
        }
    }
    return left;
}

// A copy of the folder's files in "<folder>-run", made anew and written out
// to the disk, for a run that writes to its register: every run starts from
// the same records. Ends the
// benchmark with exit code 2 when a file cannot be copied.
inline QString freshCopy(const QString& folder) {
    const QString work = folder + QStringLiteral("-run");
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    for (const QString& f : QDir(folder).entryList(QDir::Files)) {
        const QString to = QDir(work).filePath(f);
        if (!QFile::copy(QDir(folder).filePath(f), to)) {
            std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(f), qPrintable(to));
            std::exit(2);
        }
        // Written out before the run, whose disk would be busy with it.
        const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY);
        if (fd >= 0) {
            ::fdatasync(fd);
            ::close(fd);
        }
    }
    return work;
}

// Each size's register made once (in the folder "<stem><size>" under the
// root), then the sizes run in turn, twice over, each run reading its
// register cold (readCold) when `cold` is set (a run of rounds), so that a busy moment of
// the machine falls on every size alike; each size's figures are the best
// of its two runs (bestOfRuns), printed as they come. A run that writes to
// its register (`writes`) gets a fresh copy of it ("<stem><size>-run"), so
// that every run starts from the same records.
inline std::map<int, QString> runSizesInTurn(const QString& self, const QString& root, const QString& stem,
                                             const std::vector<int>& sizes,
                                             std::initializer_list<const char*> required, bool writes = false,
                                             bool cold = false) {
    const auto folder = [&](int n) { return QDir(root).filePath(stem + QString::number(n)); };
    for (const int n : sizes)
        if (!generateOnce(self, folder(n), n))
            std::exit(2);
    const auto copied = [&](int n) { return freshCopy(folder(n)); };
    std::map<int, QStringList> runs;
    for (int turn = 0; turn < 2; ++turn)
        for (const int n : sizes) {
            const QString work = writes ? copied(n) : folder(n);
            const double cached = cold ? readCold(work) : 0;
            if (cached > 0.01)
                std::fprintf(stderr, "%s: %.0f %% of a file still cached\n", qPrintable(work), cached * 100);
            runs[n] << runChild(self, {QStringLiteral("--run"), work}, required);
        }
    if (writes)
        for (const int n : sizes)
            QDir(folder(n) + QStringLiteral("-run")).removeRecursively();
    std::map<int, QString> lines;
    for (const int n : sizes) {
        lines[n] = bestOfRuns(runs[n]);
        std::printf("%6d parcels: %s\n", n, qPrintable(lines[n]));
    }
    return lines;
}

// The middle value of the timed runs.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The main of a benchmark that runs in this process: offscreen unless a
// platform is named, a VlmError reported with exit code 2.
inline int runInProcess(int argc, char** argv, int (*run)()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        return run();
    } catch (const VlmError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
}

} // namespace Bench
