// The bulk edits over marked parcels and the condition marking on SQLite,
// over registers of 30,000 and 300,000 parcels (one contour of five
// vertices, one person holder, two soil groups and one plan contour each;
// every 30th parcel marked, so 1,000 and 10,000 marked). Each size runs in a
// fresh process: the data modules and the register's logic start untimed,
// then, timed and with their statements counted:
//   assign     the replacement window's assignment of Point.Name;
//   editall    the current record's address, soil-group areas, holder share
//              and plan land kind given to every marked parcel;
//   between    the condition Point.X "между" 100 and 200;
//   contains   the condition Address "содержит" "Садова, 7".
//
// Each size is generated once and run three times, each from a copy of it;
// every measure is the median of the three.
//
// Targets: each large run takes at most 12 times its small one; the
// conditions' and the assignment's statements grow with chunks of parcels,
// not rows; the assignment over marked parcels takes a bounded number of
// statements per parcel.
//
//   condition_edits_bench [folder]   (default: a temporary folder, removed afterwards)
#include "bench/BenchModules.h"
#include "bench/BenchSupport.h"
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatementCounter.h"
#include "register/bulk/EditAllPolygons.h"
#include "register/bulk/ReplaceValues.h"
#include "register/bulk/SelectCondition.h"
#include "register/main/RegisterMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
using namespace Bench;

QString U(const char* s) {
    return QString::fromUtf8(s);
}

struct Yes : PromptService {
    MsgButton message(MsgType, const QString&, MsgButtons buttons) override {
        return (buttons & MbOk) ? MbOk : MbYes;
    }
};

int generate(const QString& folder, int parcels) {
    if (!startNewRegister(folder))
        return 1;
    DbConnection c;
    if (!openToFill(c, folder))
        return 1;
    QSqlDatabase db = c.database();
    db.transaction();
    QSqlQuery obj(db), people(db), user(db), poly(db), point(db), ground(db), land(db);
    obj.prepare(QStringLiteral("INSERT INTO Object (ID_Object, IKN, Address, Area, ID_State, ID_Type, Ok) "
                               "VALUES (?, ?, ?, 2500, 0, 0, ?)"));
    people.prepare(QStringLiteral("INSERT INTO People (ID_People, Family, Taxcode) VALUES (?, ?, ?)"));
    user.prepare(QStringLiteral("INSERT INTO UserRec (ID_Object, ID_Type, DateFirst, ID_TypeOwner, "
                                "ID_People, Part) VALUES (?, 0, '2001-02-03 00:00:00', 1, ?, '1')"));
    poly.prepare(
        QStringLiteral("INSERT INTO Polygon (ID_Polygon, ID_Object, ID_Layer, Number) VALUES (?, ?, 1, 1)"));
    point.prepare(
        QStringLiteral("INSERT INTO Point (ID_Polygon, SortNumber, Number, X, Y) VALUES (?, ?, ?, ?, ?)"));
    ground.prepare(QStringLiteral("INSERT INTO Ground (ID_Object, ID_TypeLand, Area) VALUES (?, ?, ?)"));
    land.prepare(QStringLiteral("INSERT INTO Land (ID_Object, ID_TypeLand, ID_TypeUses) VALUES (?, 2, 2)"));
    for (int i = 1; i <= parcels; ++i) {
        const QVariant mark = i % 30 == 0 ? QVariant(U("ю")) : QVariant(QString());
        const bool ok =
            insert(obj, {i, iknOf(i), QStringLiteral("с. Іванівка, вул. Садова, %1").arg(i), mark}) &&
            insert(people, {i, QStringLiteral("Власник %1").arg(i), QString::number(1000000 + i)}) &&
            insert(user, {i, i}) && insert(poly, {i, i}) && insert(ground, {i, 10, 0.1}) &&
            insert(ground, {i, 3, 0.2}) && insert(land, {i});
        if (!ok)
            return 1;
        if (!insertSquare(point, i, (i % 1000) * 100.0, (i / 1000) * 100.0))
            return 1;
    }
    if (!finishFill(db))
        return 1;
    return 0;
}

int run(const QString& folder) {
    Modules modules(folder);
    TDM2* dm2 = modules.dm2.get();
    TDM1* dm1 = modules.dm1.get();
    Yes yes;
    Prompt::install(&yes);
    TMainData main;
    main.Create();
    const QSqlDatabase db = dm2->Connection().database();
    GreedGauges gauges;
    QString line;
    bool failed = false;
    auto timed = [&](const char* what, const std::function<bool()>& f) {
        SqlStatementCounter::start(db);
        QElapsedTimer t;
        t.start();
        failed |= !f();
        const double ms = t.nsecsElapsed() / 1e6;
        const quint64 statements = SqlStatementCounter::count(db);
        SqlStatementCounter::stop(db);
        line +=
            QStringLiteral("%1=%2ms/%3st ").arg(QString::fromLatin1(what)).arg(ms, 0, 'f', 1).arg(statements);
    };
    // The current record: the first parcel of the list with its holder's share.
    Dataset& q = *dm1->QbObject;
    q.first();
    Dataset& u = *dm1->TbUser;
    u.edit();
    u.fieldByName(QStringLiteral("Part")).setAsString(QStringLiteral("1/2"));
    u.post();

    timed("assign", [&] {
        ReplaceValues::Request r;
        r.table = QStringLiteral("Point");
        r.column = QStringLiteral("Name");
        r.mode = U("присвоить");
        r.value = QStringLiteral("T");
        return ReplaceValues::Run(main, gauges, r) == ReplaceValues::Outcome::Done;
    });
    timed("editall", [&] {
        EditAllPolygons::Options o;
        o.Address = true;
        o.AreaFromSoil = true;
        o.HolderPart = true;
        o.PlanLand = true;
        return EditAllPolygons::Run(main, gauges, o) == EditAllPolygons::Outcome::Done;
    });
    auto condition = [&](const char* table, const char* column, const char* op, const char* a,
                         const char* b) {
        SelectCondition::Request r;
        r.table = QString::fromLatin1(table);
        r.column = QString::fromLatin1(column);
        r.op = U(op);
        r.condition.op = *SelectCondition::OperatorOf(r.op);
        r.condition.a = U(a);
        r.condition.b = U(b);
        return SelectCondition::MarkByCondition(main, gauges, r) == SelectCondition::Outcome::Done;
    };
    timed("between", [&] { return condition("Point", "X", "между", "100", "200"); });
    timed("contains", [&] { return condition("Object", "Address", "содержит", "Садова, 7", ""); });
    std::printf("%s\n", qPrintable(line));
    Prompt::install(nullptr);
    return failed ? 1 : 0;
}

// "name=12.3ms/45st" of the run's line.
std::pair<double, double> figures(const QString& line, const QString& name) {
    for (const QString& part : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (part.startsWith(name + QLatin1Char('='))) {
            const QString v = part.section(QLatin1Char('='), 1);
            return {v.section(QStringLiteral("ms/"), 0, 0).toDouble(),
                    v.section(QStringLiteral("ms/"), 1).chopped(2).toDouble()};
        }
    return {0, 0};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (const std::optional<int> child = childMode(args, run, generate))
        return *child;
    QTemporaryDir tmp;
    const QString root = args.size() >= 2 ? args[1] : tmp.path();
    const QString self = QCoreApplication::applicationFilePath();
    // Every run changes the register: each starts from a copy of a freshly
    // generated one. Three runs per size, each measure taken as the median:
    // single runs of the large register vary by half on a shared machine.
    const int runs = 3;
    QString lines[2][runs];
    const int sizes[2] = {30000, 300000};
    for (int i = 0; i < 2; ++i) {
        const QString folder = QDir(root).filePath(QStringLiteral("edits%1").arg(sizes[i]));
        const QString work = folder + QStringLiteral("-run");
        QDir(folder).removeRecursively();
        if (!generateOnce(self, folder, sizes[i]))
            return 2;
        for (int r = 0; r < runs; ++r) {
            QDir(work).removeRecursively();
            QDir().mkpath(work);
            for (const QString& f : QDir(folder).entryList(QDir::Files))
                QFile::copy(QDir(folder).filePath(f), QDir(work).filePath(f));
            lines[i][r] = runChild(self, {QStringLiteral("--run"), work}, {});
            std::printf("%6d parcels (%d marked): %s\n", sizes[i], sizes[i] / 30, qPrintable(lines[i][r]));
            std::fflush(stdout);
        }
        QDir(work).removeRecursively();
    }
    auto median = [&](int size, const QString& name) {
        std::vector<std::pair<double, double>> all;
        for (const QString& line : lines[size])
            all.push_back(figures(line, name));
        std::sort(all.begin(), all.end());
        return all[all.size() / 2];
    };
    bool ok = true;
    for (const char* name : {"assign", "editall", "between", "contains"}) {
        const auto small = median(0, QString::fromLatin1(name));
        const auto large = median(1, QString::fromLatin1(name));
        const double ratio = small.first > 0 ? large.first / small.first : 0;
        std::printf(
            "%-9s median %.1f ms vs %.1f ms, time ratio %.2f (target <= 12), statements %.0f -> %.0f\n", name,
            small.first, large.first, ratio, small.second, large.second);
        ok &= ratio > 0 && ratio <= 12;
    }
    return ok ? 0 : 1;
}
