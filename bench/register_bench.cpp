// The parcel register window over a small and a large register: 1,000 and
// 300,000 parcels (one contour and one person holder each) on SQLite, the
// parcel to restore near the end of the cadastral-number order. Each size
// runs in a fresh process: the data modules start untimed, then the window
// is created, shown and activated (timed), then the parcel list moves 1,000
// times with the window active, the events running after each move as after
// a key press (timed, statements counted). The sizes run twice, in turn,
// and each figure is the better of its two runs (`runSizesInTurn`).
//
// Targets: creating and first activating on 300,000 parcels takes at most
// 1.5 times the 1,000-parcel run; a move runs at most 5 statements, the
// same number on both sizes.
//
//   register_bench [folder]   (default: a temporary folder, removed afterwards)
#include "bench/BenchModules.h"
#include "bench/BenchSupport.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/VlmVersion.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatementCounter.h"
#include "platform/system/AppPaths.h"
#include "platform/system/IniFile.h"
#include "platform/system/Registry.h"
#include "register/main/FMain.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace Bench;

// The most statements a move of the parcel list may run.
constexpr int kStatementsPerMove = 5;

// The register: created by a first start, then filled in one transaction.
int generate(const QString& folder, int parcels) {
    if (!startNewRegister(folder))
        return 1;
    DbConnection c;
    if (!openToFill(c, folder))
        return 1;
    QSqlDatabase db = c.database();
    QSqlQuery q(db);
    if (!exec(q, QStringLiteral(
                     "INSERT INTO TypeOwner (ID_TypeOwner, Name, ID_TypeUser) VALUES (901, 'фіз', 0)")))
        return 1;
    db.transaction();
    QSqlQuery obj(db), people(db), user(db), poly(db), point(db);
    obj.prepare(QStringLiteral("INSERT INTO Object (ID_Object, IKN, Address, Area, ID_State, ID_Type) "
                               "VALUES (?, ?, ?, ?, ?, 0)"));
    people.prepare(QStringLiteral("INSERT INTO People (ID_People, Family, Address) VALUES (?, ?, ?)"));
    user.prepare(QStringLiteral("INSERT INTO UserRec (ID_User, ID_Object, ID_Type, DateFirst, ID_TypeOwner, "
                                "ID_People, NameUser) VALUES (?, ?, 0, '2001-02-03 00:00:00', 901, ?, ?)"));
    poly.prepare(QStringLiteral("INSERT INTO Polygon (ID_Polygon, ID_Object, ID_Layer, Number, Area) "
                                "VALUES (?, ?, 1, 1, 2500)"));
    point.prepare(
        QStringLiteral("INSERT INTO Point (ID_Polygon, SortNumber, Number, X, Y) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 1; i <= parcels; ++i) {
        const double x0 = 5400000 + (i % 1000) * 100.0, y0 = 7300000 + (i / 1000) * 100.0;
        obj.addBindValue(i);
        obj.addBindValue(iknOf(i));
        obj.addBindValue(QStringLiteral("с. Іванівка, вул. Садова, %1").arg(i));
        obj.addBindValue(2500.0);
        obj.addBindValue(0);
        people.addBindValue(i);
        people.addBindValue(QStringLiteral("Власник %1").arg(i));
        people.addBindValue(QStringLiteral("с. Іванівка"));
        user.addBindValue(i);
        user.addBindValue(i);
        user.addBindValue(i);
        user.addBindValue(QStringLiteral("Власник %1").arg(i));
        poly.addBindValue(i);
        poly.addBindValue(i);
        if (!obj.exec() || !people.exec() || !user.exec() || !poly.exec()) {
            std::fprintf(stderr, "%s %s %s\n", qPrintable(obj.lastError().text()),
                         qPrintable(user.lastError().text()), qPrintable(poly.lastError().text()));
            return 1;
        }
        if (!insertSquare(point, i, x0, y0))
            return 1;
    }
    if (!finishFill(db))
        return 1;
    // The parcel to restore: the 20th from the end of the cadastral-number order.
    QSqlQuery last(db);
    if (!last.exec(QStringLiteral("SELECT ID_Object FROM Object ORDER BY IKN DESC LIMIT 1 OFFSET 19")) ||
        !last.next())
        return 1;
    IniFile ini(QDir(folder).filePath(QStringLiteral("VLM.INI")));
    ini.WriteInteger(QStringLiteral("Интерфейс"), QStringLiteral("Код участка"), last.value(0).toInt());
    return 0;
}

// One run: the modules untimed, then the window and the moves.
int run(const QString& folder) {
    Modules modules(folder);
    TDM2* dm2 = modules.dm2.get();
    TDM1* dm1 = modules.dm1.get();
    const QSqlDatabase db = dm2->Connection().database();
    SqlStatementCounter::start(db);

    QElapsedTimer t;
    t.start();
    // With VLM_BENCH_STEPS set, the time of each step is printed.
    const bool steps = qEnvironmentVariableIsSet("VLM_BENCH_STEPS");
    auto step = [&](const char* what) {
        if (steps)
            std::fprintf(stderr, "  %8.1f ms  %s\n", t.nsecsElapsed() / 1e6, what);
    };
    auto* w = new TMain;
    step("created");
    w->resize(1200, 800);
    w->show();
    step("shown");
    // The first opening activates the window once the events run.
    QCoreApplication::processEvents();
    step("activated and painted");
    const qint64 createNs = t.nsecsElapsed();
    const quint64 createStatements = SqlStatementCounter::count(db);
    const int restored = dm1->QbObject->fieldByName(QStringLiteral("ID_Object")).AsInteger();

    // Moves back and forth around the restored parcel, the window active,
    // the events running after each move as after a key press.
    const int moves = 1000;
    SqlStatementCounter::start(db);
    QElapsedTimer m;
    m.start();
    for (int i = 0; i < moves; ++i) {
        if ((i / 10) % 2 == 0)
            dm1->QbObject->prior();
        else
            dm1->QbObject->next();
        QCoreApplication::processEvents();
    }
    const qint64 moveNs = m.nsecsElapsed();
    const quint64 moveStatements = SqlStatementCounter::count(db);
    std::printf("create_ms=%.2f create_statements=%llu move_us=%.1f statements_per_move=%.3f restored=%d "
                "name=%s\n",
                createNs / 1e6, static_cast<unsigned long long>(createStatements), moveNs / 1e3 / moves,
                double(moveStatements) / moves, restored,
                qPrintable(w->findChild<QLineEdit*>(QStringLiteral("edUserName"))->text().replace(' ', '_')));
    delete w;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (const std::optional<int> child = childMode(args, run, generate))
        return *child;

    QTemporaryDir tmp;
    const QString root = args.size() >= 2 ? args[1] : tmp.path();
    const QString self = QCoreApplication::applicationFilePath();
    // The sizes run twice, in turn; each figure is the better of its two runs.
    const std::map<int, QString> lines =
        runSizesInTurn(self, root, QStringLiteral("register"), {1000, 300000}, {"create_ms"});
    const QString& small = lines.at(1000);
    const QString& large = lines.at(300000);
    const double ratio = figure(large, "create_ms") / figure(small, "create_ms");
    const double smallPerMove = figure(small, "statements_per_move"),
                 largePerMove = figure(large, "statements_per_move");
    const bool movesOk = smallPerMove == largePerMove && largePerMove <= kStatementsPerMove;
    std::printf("create and activate: %.1f ms vs %.1f ms, ratio %.2f (target <= 1.5): %s\n",
                figure(large, "create_ms"), figure(small, "create_ms"), ratio,
                ratio <= 1.5 ? "ok" : "FAILED");
    std::printf("moves: %.3f vs %.3f statements per move (target: equal, <= %d), %.1f vs %.1f us per move: "
                "%s\n",
                largePerMove, smallPerMove, kStatementsPerMove, figure(large, "move_us"),
                figure(small, "move_us"), movesOk ? "ok" : "FAILED");
    return ratio <= 1.5 && movesOk ? 0 : 1;
}
