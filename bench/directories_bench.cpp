// The person list over 10,000 and 100,000 persons on SQLite: opening the
// list, a typed-key find and a search with find next. The large list must
// take at most three times the small one's time for each.
//
//   directories_bench [folder]   (default: a temporary folder, removed afterwards)
#include "bench/BenchCommit.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/Seek.h"
#include "platform/dataset/Dataset.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {
struct Times {
    double open = 0, typed = 0, search = 0;
};

double msSince(QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

Times measure(const QString& folder, int persons) {
    Registry::setFilePath(QDir(folder).filePath(QStringLiteral("registry.ini")));
    AppPaths::setWorkFolder(folder);
    QDir::setCurrent(folder);
    // A folder given again starts from an empty register, not with the persons of the last run.
    // Its log and the log's index go with it: a log left beside a new file would be read into it.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(QDir(folder).filePath(QStringLiteral("vlm.sqlite") + QLatin1String(suffix)));
    Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, QStringLiteral("LastUser"),
                         QStringLiteral("sa"));
    auto dm2 = std::make_unique<TDM2>();
    DM2 = dm2.get();
    dm2->Create();
    {
        QSqlDatabase db = dm2->Connection().database();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO People (Family, Taxcode, Address) VALUES (?, ?, ?)"));
        for (int i = 0; i < persons; ++i) {
            // Families spread over the alphabet, so a find lands in the middle of the list.
            const int k = int((qint64(i) * 7919) % persons);
            q.addBindValue(QStringLiteral("Прізвище%1 Ім'я").arg(k, 6, 10, QLatin1Char('0')));
            q.addBindValue(QString::number(3000000000LL + k));
            q.addBindValue(QStringLiteral("вул. Садова, %1").arg(k % 200));
            q.exec();
        }
        Bench::commitOrExit(db);
    }
    auto dm1 = std::make_unique<TDM1>();
    DM1 = dm1.get();
    dm1->Create();
    Dataset& people = *dm1->QbPeople;
    Times t;
    const int runs = 5;
    for (int r = 0; r < runs; ++r) {
        // Closing lets go of the rows an earlier find read; only the opening counts.
        people.close();
        QElapsedTimer timer;
        timer.start();
        people.open();
        people.first();
        t.open += msSince(timer) / runs;

        const QString wanted = QStringLiteral("Прізвище%1").arg(persons / 2 + r, 6, 10, QLatin1Char('0'));
        people.first();
        timer.restart();
        Seek::TypedFind(Seek::Subject::People, wanted.at(0), wanted);
        t.typed += msSince(timer) / runs;

        people.first();
        Seek::Search search(Seek::Subject::People);
        timer.restart();
        search.search(0, wanted.mid(8) + QStringLiteral(" Ім"));
        search.findNext();
        search.findNext();
        t.search += msSince(timer) / runs;
    }
    DM1 = nullptr;
    dm1.reset();
    DM2 = nullptr;
    dm2.reset();
    return t;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    Times small, large;
    for (int n : {10000, 100000}) {
        const QString folder = QDir(base).filePath(QString::number(n));
        QDir().mkpath(folder);
        (n == 10000 ? small : large) = measure(folder, n);
    }
    const auto line = [](const char* what, double a, double b) {
        std::printf("%-28s %9.2f ms %9.2f ms  ratio %.2f %s\n", what, a, b, b / a,
                    b <= 3 * a ? "ok" : "TOO SLOW");
        return b <= 3 * a;
    };
    std::printf("%-28s %12s %12s\n", "", "10,000", "100,000");
    bool ok = line("open the person list", small.open, large.open);
    ok = line("typed-key find", small.typed, large.typed) && ok;
    ok = line("search and find next", small.search, large.search) && ok;
    return ok ? 0 : 1;
}
