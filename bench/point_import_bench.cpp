// The point-file import on SQLite: reading a PTS and a PacSoft CSV of
// 10,000 and 100,000 lines into the pane, saving 10,000 and 100,000 pane
// lines into a parcel's contour (each size into a register of its own, the
// statements counted per line), and a TopCon total-station file of 5,000
// and 50,000 points read and stored. Limit for each: 1.5 times the cost per
// line or point of the small size, the best run of each size counting (the
// machine may be shared); the save's statements per line no more at the
// large size. A divisor of the counts as the first argument
// (10: a tenth) makes a quick run.
#include "bench/BenchModules.h"
#include "common/GreedGauges.h"
#include "exchange/points/PointFiles.h"
#include "exchange/points/PointSave.h"
#include "exchange/points/Tacheometry.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatementCounter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace {
using Bench::seconds;

QByteArray ptsText(int n) {
    QByteArray out = "Prism points\r\nN X Y H\r\n";
    for (int i = 0; i < n; ++i)
        out += QStringLiteral("%1   %2   %3   %4   K%5\r\n")
                   .arg(i + 1, 5, 10, QLatin1Char('0'))
                   .arg(5432100.0 + i * 0.5, 0, 'f', 3)
                   .arg(1234500.0 + i * 0.25, 0, 'f', 3)
                   .arg(100 + (i % 50) * 0.1, 0, 'f', 3)
                   .arg(i % 1000)
                   .toLatin1();
    return out;
}

QByteArray csvText(int n) {
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += QStringLiteral("P%1, %2, %3, %4\r\n")
                   .arg(i)
                   .arg(5432100.0 + i * 0.5, 0, 'f', 2)
                   .arg(1234500.0 + i * 0.25, 0, 'f', 2)
                   .arg(100 + (i % 50) * 0.1, 0, 'f', 2)
                   .toLatin1();
    return out;
}

QByteArray topconText(int n) {
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += QStringLiteral("%1,%2,%3,%4,\r\n")
                   .arg(i + 1)
                   .arg(5432100.0 + i * 0.5, 0, 'f', 3)
                   .arg(1234500.0 + i * 0.25, 0, 'f', 3)
                   .arg(100 + (i % 50) * 0.1, 0, 'f', 3)
                   .toLatin1();
    return out;
}

// Seconds per line of reading a text of n lines of the kind, once.
double readOnce(PointFiles::Kind kind, const QByteArray& text, int n) {
    PointPane pane;
    PointFiles::Options o;
    o.Pane = &pane;
    QElapsedTimer t;
    t.start();
    const PointFiles::Result r = PointFiles::Read(kind, text, o);
    const double s = seconds(t) / n;
    if (r.Lines.size() < n)
        throw VlmError(QStringLiteral("read %1 of %2 lines").arg(r.Lines.size()).arg(n));
    return s;
}

// A fresh register in the folder with one parcel of a closed square contour,
// current in the working module.
std::unique_ptr<Bench::Modules> parcelRegister(const QString& folder) {
    QDir().mkpath(folder);
    if (!Bench::startNewRegister(folder))
        throw VlmError(QStringLiteral("no register in ") + folder);
    auto m = std::make_unique<Bench::Modules>(folder);
    Dataset* q = m->dm1->QbObject;
    q->append();
    q->fieldByName(QStringLiteral("IKN")).setAsString(QStringLiteral("4810136900:01:001:0001"));
    q->fieldByName(QStringLiteral("Address")).setAsString(QStringLiteral("вул. Садова, 1"));
    q->post();
    return m;
}

int run(int scale) {
    QTemporaryDir dir;
    bool ok = true;
    const int small = 10000 / scale, large = 100000 / scale;

    // The machine is shared: the sizes are read in turn, five times each,
    // and the best run of each counts.
    for (const auto& [kind, name, make] : {std::tuple{PointFiles::Kind::PTS, "PTS", &ptsText},
                                           std::tuple{PointFiles::Kind::CSV, "CSV", &csvText}}) {
        const QByteArray smallText = make(small), largeText = make(large);
        double a = 1e9, b = 1e9;
        for (int k = 0; k < 5; ++k) {
            a = std::min(a, readOnce(kind, smallText, small));
            b = std::min(b, readOnce(kind, largeText, large));
        }
        std::printf("%s read: %.2f us per line at %d, %.2f us at %d, ratio %.2f (limit 1.5)\n", name, a * 1e6,
                    small, b * 1e6, large, b / a);
        ok = ok && b <= 1.5 * a;
    }

    // Saves, each into a register of its own, three of each size in turn;
    // the best of each counts.
    double perLine[2] = {1e9, 1e9};
    double statements[2] = {0, 0};
    const int counts[2] = {small, large};
    GreedGauges gauges;
    for (int round = 0; round < 6; ++round) {
        const int k = round % 2;
        auto m = parcelRegister(dir.filePath(QStringLiteral("save-%1-%2").arg(counts[k]).arg(round)));
        PointPane pane;
        PointFiles::Options o;
        o.Pane = &pane;
        PointFiles::Apply(pane, PointFiles::Read(PointFiles::Kind::PTS, ptsText(counts[k]), o));
        QSqlDatabase db = m->dm2->Connection().database();
        SqlStatementCounter::start(db);
        QElapsedTimer t;
        t.start();
        const PointSave::Result r =
            PointSave::Save(*m->dm1, m->dm2->Connection(), pane, PointSave::Target::Parcel, gauges);
        perLine[k] = std::min(perLine[k], seconds(t) / counts[k]);
        statements[k] = double(SqlStatementCounter::count(db)) / counts[k];
        SqlStatementCounter::stop(db);
        if (r.Points != counts[k])
            throw VlmError(QStringLiteral("saved %1 of %2 lines").arg(r.Points).arg(counts[k]));
        m.reset();
    }
    std::printf("save: %.1f us per line at %d, %.1f us at %d, ratio %.2f (limit 1.5); "
                "statements per line %.4f and %.4f\n",
                perLine[0] * 1e6, small, perLine[1] * 1e6, large, perLine[1] / perLine[0], statements[0],
                statements[1]);
    // The fixed statements of a save spread over fewer lines at the small size.
    ok = ok && perLine[1] <= 1.5 * perLine[0] && statements[1] <= statements[0];

    // A total-station file parsed and stored, as the saves.
    double perPoint[2] = {1e9, 1e9};
    const int points[2] = {5000 / scale, 50000 / scale};
    for (int round = 0; round < 6; ++round) {
        const int k = round % 2;
        auto m = parcelRegister(dir.filePath(QStringLiteral("station-%1-%2").arg(points[k]).arg(round)));
        const QByteArray text = topconText(points[k]);
        QElapsedTimer t;
        t.start();
        const Tacheometry::Contents c =
            Tacheometry::Parse(Tacheometry::Kind::TopCon, text, Precision::PrecisionSettings{});
        Tacheometry::Store(*m->dm1, c);
        perPoint[k] = std::min(perPoint[k], seconds(t) / points[k]);
        if (c.Points.size() != points[k])
            throw VlmError(QStringLiteral("read %1 of %2 points").arg(c.Points.size()).arg(points[k]));
        m.reset();
    }
    std::printf("total station: %.1f us per point at %d, %.1f us at %d, ratio %.2f (limit 1.5)\n",
                perPoint[0] * 1e6, points[0], perPoint[1] * 1e6, points[1], perPoint[1] / perPoint[0]);
    ok = ok && perPoint[1] <= 1.5 * perPoint[0];
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    return Bench::runInProcess(argc, argv, [] {
        const QStringList args = QCoreApplication::arguments();
        return run(args.size() > 1 ? std::max(1, args.at(1).toInt()) : 1);
    });
}
