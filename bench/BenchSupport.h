#pragma once
// What the benchmarks share: a working folder of their own, statements that
// print the database's complaint instead of failing quietly, generated
// registers, runs in child processes and the main of an in-process run.
#include "data/Data2.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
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
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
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

// The figure "name=value" of a run's line; 0 when the line has none.
// A child run's figures as one line of "name=value" words, which figure()
// reads back.
inline void printFigures(const std::map<QString, double>& figures) {
    QString line;
    for (const auto& [name, value] : figures)
        line += QStringLiteral("%1=%2 ").arg(name).arg(value, 0, 'f', 3);
    std::printf("%s\n", qPrintable(line.trimmed()));
}

inline double figure(const QString& line, const char* name) {
    const QString key = QString::fromLatin1(name) + QLatin1Char('=');
    for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (word.startsWith(key))
            return word.mid(key.size()).toDouble();
    return 0;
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
