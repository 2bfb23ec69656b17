// Two of the register's detail commands on SQLite, each size in a fresh
// process over a fresh copy of its own generated register, the sizes twice
// in turn and the better run of each counted:
// - deleting the selected vertices of a contour (1,000 and 10,000 of a
//   contour holding 10 more), timed;
// - the join of two parcels, where the joined parcel's two contours hold 100
//   and 10,000 vertices in all, its statements counted.
//
// Targets: the 10,000-vertex delete takes at most 12 times the 1,000-vertex
// one; both joins run the same number of statements.
//
//   detail_commands_bench [folder]   (default: a temporary folder, removed afterwards)
#include "bench/BenchModules.h"
#include "bench/BenchSupport.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatementCounter.h"
#include "register/DetailCommands.h"
#include "register/records/RecordCommands.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

namespace {
using namespace Bench;

// Parcel 1: one contour of `selected` + 10 vertices, whose first `selected`
// go. Parcel 2 (the one joined into) and parcel 3 (joined): a holder and a
// contour each; parcel 3 has a second contour, and its two hold `joined`
// vertices in all.
constexpr int kDeleted = 1, kInto = 2, kJoined = 3;

int generate(const QString& folder, int selected, int joined) {
    if (!startNewRegister(folder))
        return 1;
    DbConnection c;
    if (!openToFill(c, folder))
        return 1;
    QSqlDatabase db = c.database();
    db.transaction();
    QSqlQuery obj(db), user(db), poly(db), point(db);
    obj.prepare(QStringLiteral("INSERT INTO Object (ID_Object, IKN, Address, ID_State, ID_Type) "
                               "VALUES (?, ?, ?, 0, 0)"));
    user.prepare(QStringLiteral("INSERT INTO UserRec (ID_Object, ID_Type, DateFirst, NameUser) "
                                "VALUES (?, 1, '2020-01-01 00:00:00', ?)"));
    poly.prepare(
        QStringLiteral("INSERT INTO Polygon (ID_Polygon, ID_Object, ID_Layer, Number) VALUES (?, ?, 1, ?)"));
    point.prepare(
        QStringLiteral("INSERT INTO Point (ID_Polygon, SortNumber, Number, X, Y) VALUES (?, ?, ?, ?, ?)"));
    // A ring of n vertices around (x0, y0).
    auto ring = [&](int polygon, int n, double x0) {
        for (int k = 1; k <= n; ++k) {
            const double a = 6.283185307179586 * k / n;
            if (!insert(point,
                        {polygon, double(k), double(k), x0 + 500 * std::cos(a), 7300000 + 500 * std::sin(a)}))
                return false;
        }
        return true;
    };
    for (int i : {kDeleted, kInto, kJoined})
        if (!insert(obj, {i, iknOf(i), QStringLiteral("с. Іванівка, вул. Садова, %1").arg(i)}) ||
            !insert(user, {i, QStringLiteral("Власник %1").arg(i)}))
            return 1;
    if (!insert(poly, {1, kDeleted, 1}) || !ring(1, selected + 10, 5400000) || !insert(poly, {2, kInto, 1}) ||
        !ring(2, 4, 5402000) || !insert(poly, {3, kJoined, 1}) || !ring(3, joined / 2, 5404000) ||
        !insert(poly, {4, kJoined, 2}) || !ring(4, joined - joined / 2, 5406000))
        return 1;
    return finishFill(db) ? 0 : 1;
}

// Yes to the deletions' questions, no to deleting the joined parcel.
struct Answers : PromptService {
    MsgButton message(MsgType, const QString& text, MsgButtons buttons) override {
        if (text.startsWith(QStringLiteral("Удалить присоединяемый")))
            return MbNo;
        return (buttons & MbOk) ? MbOk : MbYes;
    }
};

int run(const QString& folder, int selected) {
    Modules modules(folder);
    Answers answers;
    Prompt::install(&answers);
    Dataset* parcels = DM1->QbObject;
    if (!parcels->isActive())
        parcels->open();

    // The vertex delete.
    if (!parcels->locate(QStringLiteral("ID_Object"), kDeleted))
        return 1;
    QVariantList keys;
    {
        QSqlQuery q(DbConnection::current().database());
        if (!exec(q, QStringLiteral(
                         "SELECT ID_Point FROM Point WHERE ID_Polygon = 1 ORDER BY SortNumber LIMIT %1")
                         .arg(selected)))
            return 1;
        while (q.next())
            keys << q.value(0);
    }
    const Details::Grid* grid = Details::grid(QStringLiteral("DBGridPoint"));
    QElapsedTimer t;
    t.start();
    Details::DeleteKeys(*grid, keys);
    const qint64 ns = t.nsecsElapsed();
    QVariant left;
    DM2->GetSqlValue(QStringLiteral("Select Count(*) From Point Where ID_Polygon = 1"), left);

    // The join.
    if (!parcels->locate(QStringLiteral("ID_Object"), kInto))
        return 1;
    QSqlDatabase db = DbConnection::current().database();
    SqlStatementCounter::start(db);
    const bool joined = Records::Join(kJoined);
    const quint64 statements = SqlStatementCounter::count(db);
    SqlStatementCounter::stop(db);
    QVariant contours;
    DM2->GetSqlValue(QStringLiteral("Select Count(*) From Polygon Where ID_Object = 2"), contours);

    std::printf("delete_ms=%.2f join_statements=%llu deleted=%d left=%d joined=%d contours=%d\n", ns / 1e6,
                static_cast<unsigned long long>(statements), int(keys.size()), left.toInt(), joined ? 1 : 0,
                contours.toInt());
    Prompt::install(nullptr);
    return 0;
}

struct Result {
    double ms = 1e18;
    quint64 statements = 0;
};

// A run on a fresh copy of the folder's register (the run deletes and joins):
// the better delete time of the runs so far, the statements of the first.
void runOnce(const QString& self, const QString& folder, int selected, Result& r) {
    const QString work = freshCopy(folder);
    const QString line =
        runChild(self, {QStringLiteral("--run"), work, QString::number(selected)}, {"delete_ms", "joined"});
    QDir(work).removeRecursively();
    std::printf("  %s\n", qPrintable(line));
    if (r.ms == 1e18)
        r.statements = quint64(figure(line, "join_statements"));
    r.ms = std::min(r.ms, figure(line, "delete_ms"));
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("--run"))
        return run(QDir(args[2]).absolutePath(), args[3].toInt());
    if (args.size() >= 5 && args[1] == QLatin1String("--generate"))
        return generate(QDir(args[2]).absolutePath(), args[3].toInt(), args[4].toInt());

    QTemporaryDir tmp;
    const QString root = args.size() >= 2 ? args[1] : tmp.path();
    const QString self = QCoreApplication::applicationFilePath();
    const struct { int selected, joined; } sizes[2] = {{1000, 100}, {10000, 10000}};
    Result r[2];
    QString folders[2];
    for (int i = 0; i < 2; ++i) {
        folders[i] = QDir(root).filePath(QStringLiteral("n%1").arg(sizes[i].selected));
        QDir(folders[i]).removeRecursively();
        QDir().mkpath(folders[i]);
        if (QProcess::execute(self, {QStringLiteral("--generate"), folders[i],
                                     QString::number(sizes[i].selected), QString::number(sizes[i].joined)}) !=
            0) {
            std::fprintf(stderr, "generating failed\n");
            return 2;
        }
    }
    // The sizes run twice, in turn, so that a busy moment of the machine
    // falls on both alike; the better run of each counts.
    for (int turn = 0; turn < 2; ++turn)
        for (int i = 0; i < 2; ++i)
            runOnce(self, folders[i], sizes[i].selected, r[i]);
    const double ratio = r[1].ms / r[0].ms;
    std::printf("Vertex delete: 1,000 selected %.1f ms, 10,000 selected %.1f ms, ratio %.2f (target <= 12)\n",
                r[0].ms, r[1].ms, ratio);
    std::printf("Join: 100 vertices %llu statements, 10,000 vertices %llu statements (target: equal)\n",
                static_cast<unsigned long long>(r[0].statements),
                static_cast<unsigned long long>(r[1].statements));
    return ratio <= 12 && r[0].statements == r[1].statements ? 0 : 1;
}
