// The stepped mark commands and the whole-register mark over 30,000 and
// 300,000 parcels on SQLite (one contour of five vertices and one person
// holder each, every tenth parcel a second holder), and the selection's
// statements on both. Each size runs in a fresh process; statements counted.
//
// Targets: each mark command on 300,000 parcels takes at most 12 times its
// 30,000-parcel time; the walks run one statement per chunk of keys, none
// per parcel. The selection's statements (subjects, criteria, suggestions)
// are timed on both sizes and their ratios shown, not judged.
//
//   marks_bench [folder]   (default: a temporary folder, removed afterwards)
#include "bench/BenchModules.h"
#include "bench/BenchSupport.h"
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/VlmVersion.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatementCounter.h"
#include "platform/system/Registry.h"
#include "register/finding/ParcelMarks.h"
#include "register/finding/SeekObjectLogic.h"
#include "register/finding/SelectObjectLogic.h"
#include "register/main/RegisterMain.h"
#include "shell/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using namespace Bench;

// Answers OK to whatever is asked, so that no command waits for a user.
struct Yes : PromptService {
    MsgButton message(MsgType, const QString&, MsgButtons) override { return MbOk; }
};

// Fills a new register and returns a process exit code, since it runs as the child's whole job: 0
// when the register is complete, 1 at the first failure.
int generate(const QString& folder, int parcels) {
    if (!startNewRegister(folder))
        return 1;
    DbConnection c;
    if (!openToFill(c, folder))
        return 1;
    QSqlDatabase db = c.database();
    // The seeded owner kinds give way to the bench's own.
    if (!exec(db, QStringLiteral("DELETE FROM TypeOwner")) ||
        !exec(db,
              QStringLiteral("INSERT INTO TypeOwner (ID_TypeOwner, Name, ID_TypeUser) VALUES (1, 'фіз', 0)")))
        return 1;
    // One transaction spans the fill; otherwise SQLite would commit row by row. With 300,000
    // parcels there are 2,730,000 rows, 1,500,000 of them points.
    db.transaction();
    QSqlQuery obj(db), people(db), user(db), poly(db), point(db);
    obj.prepare(QStringLiteral("INSERT INTO Object (ID_Object, IKN, Address, Area, ID_State, ID_Type) "
                               "VALUES (?, ?, ?, ?, 0, 0)"));
    people.prepare(QStringLiteral("INSERT INTO People (ID_People, Family, Taxcode) VALUES (?, ?, ?)"));
    user.prepare(QStringLiteral("INSERT INTO UserRec (ID_Object, ID_Type, DateFirst, ID_TypeOwner, "
                                "ID_People) VALUES (?, 0, '2001-02-03 00:00:00', 1, ?)"));
    poly.prepare(
        QStringLiteral("INSERT INTO Polygon (ID_Polygon, ID_Object, ID_Layer, Number) VALUES (?, ?, 1, 1)"));
    point.prepare(
        QStringLiteral("INSERT INTO Point (ID_Polygon, SortNumber, Number, X, Y) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 1; i <= parcels; ++i) {
        // The parcel's number serves as key of its person and polygon too, so no key has to be
        // read back. For i divisible by ten, i % 10 is 0 and the second holder row is inserted,
        // naming the same person again; otherwise the || skips it. The chain stops at the first
        // insert that fails.
        const bool ok =
            insert(obj, {i, iknOf(i), QStringLiteral("с. Іванівка, вул. Садова, %1").arg(i), 2500.0}) &&
            insert(people, {i, QStringLiteral("Власник %1").arg(i), QString::number(1000000 + i)}) &&
            insert(user, {i, i}) && (i % 10 || insert(user, {i, i})) && insert(poly, {i, i});
        if (!ok)
            return 1;
        // SortNumber runs from 1 to 5, but the fifth vertex usually repeats Number 1, and keeps
        // its own number 5 on every seventh parcel. Parcel 8 gets 1 2 3 4 1, parcel 7 gets 1 2 3 4
        // 5.
        for (int k = 0; k < 5; ++k)
            if (!insert(point,
                        {i, double(k + 1), double(k < 4 || i % 7 == 0 ? k + 1 : 1), 100.0 * k, 50.0 * k}))
                return 1;
    }
    if (!finishFill(db))
        return 1;
    return 0;
}

// The measuring child's job. Its one line of output is the whole result: main in the parent
// process cuts it up again, so the format of the items and the parsing there must change together.
int run(const QString& folder) {
    Modules modules(folder);
    TDM2* dm2 = modules.dm2.get();
    Yes yes;
    // Installed before the main data is created and taken out again before returning, because the
    // service is a local object and Prompt is left with its address.
    Prompt::install(&yes);
    TMainData main;
    main.Create();
    const QSqlDatabase db = dm2->Connection().database();
    GreedGauges gauges;
    QString line;
    // The time is read before the statement count, so fetching the count is not timed. An item
    // looks like "whole=12.3ms/4st" and ends with a blank, which separates it from the next.
    auto timed = [&](const char* what, const std::function<void()>& f) {
        SqlStatementCounter::start(db);
        QElapsedTimer t;
        t.start();
        f();
        const double ms = t.nsecsElapsed() / 1e6;
        const quint64 statements = SqlStatementCounter::count(db);
        SqlStatementCounter::stop(db);
        line +=
            QStringLiteral("%1=%2ms/%3st ").arg(QString::fromLatin1(what)).arg(ms, 0, 'f', 1).arg(statements);
    };
    // The commands work on one register in this order, so a later one meets the marks the earlier
    // ones left. Reordering them would change the work that is compared.
    timed("whole", [&] { ParcelMarks::UpdateWhole(main, ParcelMarks::Whole::Mark); });
    timed("invert", [&] { ParcelMarks::Invert(main, gauges); });
    timed("composite", [&] { ParcelMarks::FlagComposite(main, gauges); });
    timed("holders", [&] { ParcelMarks::MarkSeveralHolders(main, gauges); });
    // Person 12345 exists in both sizes, so the search text has a match in the small register as
    // well.
    timed("subject5", [&] { SelectObject::Run(5, QStringLiteral("Власник 12345")); });
    timed("subject1", [&] { SelectObject::Run(1, QStringLiteral("512340")); });
    // The search object is built inside the timed call, so its construction counts.
    timed("criterion1", [&] {
        SeekObject::Search s;
        s.Run(0, QStringLiteral("Власник 12345"));
    });
    timed("suggest", [&] {
        QStringList values;
        dm2->FillStringsFromSql(SelectObject::Subjects()[1].Suggestions, values, true, true);
    });
    std::printf("%s\n", qPrintable(line));
    Prompt::install(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Set before the application object is created, and inherited by the child processes.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The same program serves as parent and child. When the arguments name a child's job, that
    // job's result is the exit code and nothing below runs.
    if (const std::optional<int> child = childMode(args, run, generate))
        return *child;
    QTemporaryDir tmp;
    const QString root = args.size() >= 2 ? args[1] : tmp.path();
    const QString self = QCoreApplication::applicationFilePath();
    // "name=12.3ms/4st" per command, for each size.
    QList<QList<std::pair<QString, double>>> runs;
    for (const int n : {30000, 300000}) {
        const QString folder = QDir(root).filePath(QStringLiteral("marks%1").arg(n));
        if (!generateOnce(self, folder, n))
            return 2;
        // The sizes are measured one after the other, each in its own process, and what the child
        // prints comes back as text.
        const QString out = runChild(self, {QStringLiteral("--run"), folder}, {});
        std::printf("%6d parcels: %s\n", n, qPrintable(out));
        QList<std::pair<QString, double>> times;
        // In "whole=12.3ms/4st" the equals sign is at 5 and "ms" at 10, so four characters from
        // position 6 give 12.3. Pieces of another shape are skipped, and the statement count is
        // shown but not kept.
        for (const QString& item : out.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            const qsizetype ms = item.indexOf(QLatin1String("ms"));
            if (eq > 0 && ms > eq)
                times.append({item.left(eq), item.mid(eq + 1, ms - eq - 1).toDouble()});
        }
        runs << times;
    }
    // Results are paired by position below, so the lists must be equally long and not empty. Exit
    // code 2 means the measurement failed, 1 that a target was missed.
    if (runs[0].isEmpty() || runs[0].size() != runs[1].size())
        return 2;
    bool ok = true;
    for (qsizetype i = 0; i < runs[0].size(); ++i) {
        // Below a millisecond the ratio measures the clock, not the statement.
        const double small = std::max(runs[0][i].second, 1.0);
        // A command of 0.4 ms that grows to 9 ms is counted from 1 ms, giving 9 and not 22.5.
        const double ratio = runs[1][i].second / small;
        const QString& name = runs[0][i].first;
        // These names must match those given to timed in run; a renamed command would silently
        // drop out of the judgement.
        const bool judged = name == "whole" || name == "invert" || name == "composite" || name == "holders";
        const bool met = !judged || ratio <= 12;
        ok = ok && met;
        std::printf("%-12s %10.1f ms %10.1f ms  ratio %5.2f %s\n", qPrintable(name), runs[0][i].second,
                    runs[1][i].second, ratio,
                    !judged ? "timed"
                    : met   ? "ok"
                            : "TOO SLOW");
    }
    return ok ? 0 : 1;
}
