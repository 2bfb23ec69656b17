// The drawing editor's ways through the parcel list and the point grid's
// paste, on SQLite over 300,000 parcels (one contour of five points each).
//
// Targets: "next marked" from the middle of the list with the next mark
// 100,000 rows away runs as many statements as with the next row marked and
// takes at most 2 times as long; pasting 10,000 points after a point costs
// at most 2 times per point what pasting 100 does.
//
//   parcel_records_bench [folder]   (default: a temporary folder, removed afterwards)
#include "bench/BenchModules.h"
#include "bench/BenchSupport.h"
#include "data/Data1.h"
#include "geometry/PointGrid.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatementCounter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using namespace Bench;

constexpr int kParcels = 300000;
constexpr int kFrom = 150000;

int generate(const QString& folder, int parcels) {
    if (!startNewRegister(folder))
        return 1;
    DbConnection c;
    if (!openToFill(c, folder))
        return 1;
    QSqlDatabase db = c.database();
    db.transaction();
    QSqlQuery obj(db), poly(db), point(db);
    obj.prepare(QStringLiteral("INSERT INTO Object (ID_Object, IKN, Address, Area, ID_State, ID_Type) "
                               "VALUES (?, ?, ?, 2500, 0, 0)"));
    poly.prepare(
        QStringLiteral("INSERT INTO Polygon (ID_Polygon, ID_Object, ID_Layer, Number) VALUES (?, ?, 1, 1)"));
    point.prepare(
        QStringLiteral("INSERT INTO Point (ID_Polygon, SortNumber, Number, X, Y) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 1; i <= parcels; ++i)
        if (!insert(obj, {i, iknOf(i), QStringLiteral("вул. Садова, %1").arg(i)}) || !insert(poly, {i, i}) ||
            !insertSquare(point, i, 1000.0 * (i % 100), 1000.0 * (i / 100)))
            return 1;
    return finishFill(db) ? 0 : 1;
}

// The parcel at a position (from 0) of the list's order.
int parcelAt(QSqlDatabase& db, int position) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ID_Object FROM Object ORDER BY IKN, ID_Object LIMIT 1 OFFSET ?"));
    q.addBindValue(position);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

int run(const QString& folder) {
    Modules modules(folder);
    QSqlDatabase db = modules.dm2->Connection().database();
    Dataset& parcels = *DM1->QbObject;
    if (!parcels.isActive())
        parcels.open();
    const int from = parcelAt(db, kFrom);
    const int near = parcelAt(db, kFrom + 1);
    const int far = parcelAt(db, kFrom + 100000);
    QString line;

    // Next marked, the mark on the next row and then 100,000 rows on.
    for (const auto& [name, marked] : {std::pair{"near", near}, std::pair{"far", far}}) {
        QSqlQuery q(db);
        exec(q, QStringLiteral("UPDATE Object SET Ok = NULL WHERE Ok IS NOT NULL"));
        q.prepare(QStringLiteral("UPDATE Object SET Ok = ? WHERE ID_Object = ?"));
        if (!insert(q, {QStringLiteral("ю"), marked}))
            return 1;
        parcels.refresh();
        std::vector<double> times;
        quint64 statements = 0;
        for (int k = 0; k < 5; ++k) {
            if (!parcels.locate(QStringLiteral("ID_Object"), from))
                return 1;
            SqlStatementCounter::start(db);
            QElapsedTimer t;
            t.start();
            const bool found = parcels.locateNext(QStringLiteral("Ok"), QStringLiteral("ю"), true);
            times.push_back(t.nsecsElapsed() / 1e6);
            statements = SqlStatementCounter::count(db);
            SqlStatementCounter::stop(db);
            if (!found || parcels.fieldByName(QStringLiteral("ID_Object")).AsInteger() != marked)
                return 1;
        }
        line += QStringLiteral("%1=%2 %1st=%3 ")
                    .arg(QString::fromLatin1(name))
                    .arg(median(times), 0, 'f', 3)
                    .arg(statements);
    }

    // Pastes after the first point of a contour, per point.
    for (const int n : {100, 10000}) {
        const int owner = n == 100 ? 1 : 2;
        QSqlQuery first(db);
        first.prepare(QStringLiteral("SELECT MIN(ID_Point) FROM Point WHERE ID_Polygon = ?"));
        first.addBindValue(owner);
        if (!first.exec() || !first.next())
            return 1;
        Geometry::PastedGroup group;
        for (int i = 0; i < n; ++i)
            group.push_back({double(100 + i), QString(), 10.0 + i, 20.0 + i, 0});
        QElapsedTimer t;
        t.start();
        Geometry::Db::PastePoints(modules.dm2->Connection(), Geometry::Db::PointTable::Parcel, owner,
                                  first.value(0).toInt(), {group}, false);
        line += QStringLiteral("paste%1=%2 ").arg(n).arg(t.nsecsElapsed() / 1e3 / n, 0, 'f', 2);
    }
    std::printf("%s\n", qPrintable(line));
    return 0;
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
    const QString folder = QDir(root).filePath(QStringLiteral("records%1").arg(kParcels));
    if (!generateOnce(self, folder, kParcels))
        return 2;
    const QString out =
        runChild(self, {QStringLiteral("--run"), folder}, {"near", "far", "paste100", "paste10000"});
    std::printf("%s\n", qPrintable(out));
    const double nearMs = figure(out, "near"), farMs = figure(out, "far");
    const bool sameStatements = figure(out, "nearst") == figure(out, "farst");
    // Below a tenth of a millisecond the ratio measures the clock.
    const bool farOk = farMs <= 2 * std::max(nearMs, 0.1);
    const bool pasteOk = figure(out, "paste10000") <= 2 * figure(out, "paste100");
    std::printf("next marked: far %.3f ms, near %.3f ms, statements %s: %s\n", farMs, nearMs,
                sameStatements ? "equal" : "DIFFER", farOk && sameStatements ? "ok" : "TOO SLOW");
    std::printf("paste per point: 10,000 %.2f us, 100 %.2f us: %s\n", figure(out, "paste10000"),
                figure(out, "paste100"), pasteOk ? "ok" : "TOO SLOW");
    return farOk && sameStatements && pasteOk ? 0 : 1;
}
