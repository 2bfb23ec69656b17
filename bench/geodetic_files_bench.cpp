// Geodetic files of the calculation window over generated data on SQLite,
// each run in a fresh register:
// - reading an exchange file of 1,000 and of 10,000 station lines: at least
//   2,000 rows a second for the larger, and at most 12 times the smaller;
// - writing those projects back to a file: the larger at most 12 times the
//   smaller;
// - reading a 3Та5р file of 1,000 and of 10,000 records: the larger at most
//   12 times the smaller.
// Each size is timed several times, the sizes taking turns, and every figure
// is the median of its runs: one timing caught by other work on the machine
// does not decide a target.
// Exits with 1 when a target is missed, 2 when something fails.
#include "bench/BenchModules.h"
#include "bench/BenchSupport.h"
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data3.h"
#include "geodesy/files/EquFile.h"
#include "geodesy/files/GeoFileCommands.h"
#include "geodesy/files/TotalStation.h"
#include "geodesy/traverse/CalcGeodeticData.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/system/CodePage.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {
using namespace Bench;

struct Quiet : PromptService {
    MsgButton message(MsgType, const QString&, MsgButtons) override { return MbOk; }
};

// A register with one empty project.
struct Register {
    QTemporaryDir dir;
    std::unique_ptr<Modules> modules;
    std::unique_ptr<TDM3> dm3;
    std::unique_ptr<CalcGeodeticData> calc;

    Register() {
        const QString folder = dir.path();
        if (!startNewRegister(folder))
            throw VlmError(QStringLiteral("no register"));
        {
            DbConnection c;
            c.open(ConnectionTarget::fromServer(QString(), folder), QStringLiteral("sa"), QString());
            QSqlQuery q(c.database());
            exec(q, QStringLiteral("INSERT INTO Geodetic (Name, HV, Round, Degree, SError, MError, Lens) "
                                   "VALUES ('Bench', 1, 3, 1, 5, 5000, 3)"));
        }
        modules = std::make_unique<Modules>(folder);
        dm3 = std::make_unique<TDM3>();
        DM3 = dm3.get();
        dm3->Create();
        calc = std::make_unique<CalcGeodeticData>(*dm3);
        calc->Install();
        DM1->LoginRights.insert(40);
        DM1->LoginRights.insert(41);
        dm3->TGeodetic->refresh();
        dm3->TGeodetic->first();
    }
    ~Register() {
        calc.reset();
        dm3.reset();
        DM3 = nullptr;
        modules.reset();
    }
    int rows(const char* table, const char* column) const {
        QSqlQuery q(DbConnection::main()->database());
        q.exec(QStringLiteral("Select Count(*) From %1 Where %2 = 1")
                   .arg(QString::fromLatin1(table), QString::fromLatin1(column)));
        return q.next() ? q.value(0).toInt() : -1;
    }
};

// Stations in traverses of 100, each starting on a fixed point of its own.
QByteArray exchangeFile(int stations) {
    QStringList lines{EquFile::Header(), QString(), QStringLiteral("Исходные пункты")};
    for (int t = 0; t < stations / 100; ++t)
        lines << QStringLiteral("ST;SRT=%1;NST=\"F%1\";PTX=%2;PTY=10000;").arg(t + 1).arg(10000 + 3000 * t);
    lines << QString() << QStringLiteral("Теодолитные хода");
    for (int i = 0; i < stations; ++i) {
        const int t = i / 100, k = i % 100;
        const QString name =
            k == 0 ? QStringLiteral("F%1").arg(t + 1) : QStringLiteral("T%1_%2").arg(t).arg(k);
        lines << QStringLiteral("PN;MVT=%1;SRT=%2;NST=\"%3\";HPR=1,5;HLI=1,5;%4LHR=%5;LCT=%6;")
                     .arg(t + 1)
                     .arg(k + 1)
                     .arg(name, k == 0 ? QStringLiteral("DCT=90;") : QString(),
                          k == 99 ? QStringLiteral("0") : QStringLiteral("50,25"),
                          QStringLiteral("180,0012"));
    }
    return CodePage::toCp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QByteArray ta5rFile(int records) {
    QByteArray file;
    auto field = [](const QByteArray& t) { return t.rightJustified(12, ' '); };
    for (int i = 0; i < records; ++i) {
        const bool leg = i % 10 == 0;
        QByteArray r = QByteArray(8, ' ') + (leg ? "233 " : "203 ") +
                       QByteArray("P").append(QByteArray::number(i)).leftJustified(12, ' ') +
                       QByteArray(12, ' ') + field("25.5") + field("123.4530") + field("2.0030") +
                       field("1.7");
        file += r;
    }
    return file;
}

struct Figures {
    double readMs = 0, writeMs = 0;
    int rows = 0;
};

Figures exchange(int stations) {
    Register r;
    const QByteArray file = exchangeFile(stations);
    Figures f;
    QElapsedTimer t;
    t.start();
    const GeoFileRows::Parsed parsed = EquFile::Parse(file, QStringLiteral("bench.equ"));
    if (!parsed.error.isEmpty() ||
        !GeoFileCommands::Import(*r.dm3, *r.calc, parsed, &GreedGauges::instance()))
        throw VlmError(QStringLiteral("the exchange file was not read: ") + parsed.error);
    f.readMs = t.nsecsElapsed() / 1e6;
    f.rows = r.rows("Geoproject", "ID_Geodetic");
    if (f.rows != stations)
        throw VlmError(QStringLiteral("%1 stations read of %2").arg(f.rows).arg(stations));
    t.restart();
    GeoFileCommands::WriteEqu(*r.dm3, r.dir.filePath(QStringLiteral("out.equ")), &GreedGauges::instance());
    f.writeMs = t.nsecsElapsed() / 1e6;
    std::printf("  exchange file of %d rows: read %.1f ms, written %.1f ms\n", stations, f.readMs, f.writeMs);
    std::fflush(stdout);
    return f;
}

double ta5r(int records) {
    Register r;
    const QByteArray file = ta5rFile(records);
    QElapsedTimer t;
    t.start();
    GeoFileCommands::Import(
        *r.dm3, *r.calc, TotalStation::Parse(file, TotalStation::Format::Ta5r, QStringLiteral("bench.txt")),
        &GreedGauges::instance());
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("  3Та5р file of %d records: read %.1f ms\n", records, ms);
    std::fflush(stdout);
    const int rows = r.rows("Geopoint", "ID_Geoproject") + r.rows("Geoproject", "ID_Geodetic");
    if (rows < records)
        throw VlmError(QStringLiteral("%1 rows of %2 records").arg(rows).arg(records));
    return ms;
}

// Times each size is read and written; the two sizes take turns.
constexpr int kRuns = 5;

int run() {
    Quiet quiet;
    Prompt::install(&quiet);
    std::vector<double> read1, read10, write1, write10, ta1, ta10;
    for (int i = 0; i < kRuns; ++i) {
        const Figures e1 = exchange(1000), e10 = exchange(10000);
        read1.push_back(e1.readMs);
        read10.push_back(e10.readMs);
        write1.push_back(e1.writeMs);
        write10.push_back(e10.writeMs);
    }
    for (int i = 0; i < kRuns; ++i) {
        ta1.push_back(ta5r(1000));
        ta10.push_back(ta5r(10000));
    }
    const double r1 = median(read1), r10 = median(read10), w1 = median(write1), w10 = median(write10);
    const double rate = 10000 / (r10 / 1000);
    const double readRatio = r10 / r1, writeRatio = w10 / w1;
    const bool readOk = rate >= 2000 && readRatio <= 12, writeOk = writeRatio <= 12;
    std::printf("medians of %d runs of each size:\n", kRuns);
    std::printf(
        "exchange file read: 1000 rows %.1f ms, 10000 rows %.1f ms (%.0f rows/s, target >= 2000), x%.1f "
        "(target <= 12)%s\n",
        r1, r10, rate, readRatio, readOk ? "" : "  MISSED");
    std::printf("exchange file written: 1000 rows %.1f ms, 10000 rows %.1f ms, x%.1f (target <= 12)%s\n", w1,
                w10, writeRatio, writeOk ? "" : "  MISSED");
    const double t1 = median(ta1), t10 = median(ta10);
    const bool taOk = t10 / t1 <= 12;
    std::printf("3Та5р file read: 1000 records %.1f ms, 10000 records %.1f ms, x%.1f (target <= 12)%s\n", t1,
                t10, t10 / t1, taOk ? "" : "  MISSED");
    Prompt::install(nullptr);
    return readOk && writeOk && taOk ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return Bench::runInProcess(argc, argv, run);
}
