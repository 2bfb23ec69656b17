// The drawing editor's parcel recalculation on SQLite: a parcel of one ring
// of 100 vertices and one of 10,000, each recalculated (points, contour,
// parcel, shape row, model reload) several times. The cost per vertex of
// the large one must be at most twice the small one's. Then the undo step
// that writes a 10,000-vertex ring back, reported. Exits with 1 when the
// target is missed.
#include "bench/BenchCommit.h"
#include "data/SchemaUpgrade.h"
#include "drawing/DrawingDocument.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/system/AppPaths.h"
#include "shell/StartData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
constexpr double X0 = 5400000, Y0 = 1300000;

void exec(QSqlQuery& q) {
    if (!q.exec())
        throw VlmError(q.lastError().text() + QStringLiteral("\n") + q.lastQuery());
}

// A parcel of one ring of n vertices on a wavy circle, closed on its first vertex.
DrawingDocument::CurrentRows parcel(DbConnection& c, int n, double x, double y) {
    QSqlDatabase db = c.database();
    const SqlDialect& d = c.dialect();
    db.transaction();
    DrawingDocument::CurrentRows r;
    r.ID_Object =
        d.insertRow(db, QStringLiteral("Object"), {"IKN", "Address", "ID_Type"},
                    {QStringLiteral("1"), QStringLiteral("вул. Польова"), 0}, QStringLiteral("ID_Object"))
            .toInt();
    r.ID_Polygon = r.TsPolygon =
        d.insertRow(db, QStringLiteral("Polygon"), {"ID_Object", "ID_Layer", "Number"}, {r.ID_Object, 1, 1},
                    QStringLiteral("ID_Polygon"))
            .toInt();
    QSqlQuery q(db);
    q.prepare(d.insertSql(QStringLiteral("Point"), {"ID_Polygon", "SortNumber", "Number", "X", "Y", "Z"}));
    const double radius = 20 + n / 10.0;
    for (int i = 0; i <= n; ++i) {
        const int k = i % n;
        const double a = 2 * M_PI * k / n, rr = radius * (1 + 0.05 * std::sin(7 * a));
        q.bindValue(0, r.ID_Polygon);
        q.bindValue(1, i + 1);
        q.bindValue(2, k + 1);
        q.bindValue(3, x + rr * std::cos(a));
        q.bindValue(4, y + rr * std::sin(a));
        q.bindValue(5, 0.01 * (k % 100));
        exec(q);
    }
    Bench::commitOrExit(db);
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int run() {
    QTemporaryDir dir;
    AppPaths::setWorkFolder(dir.path());
    DbConnection c;
    c.open(ConnectionTarget::fromServer(QString(), dir.path()), QStringLiteral("sa"), QString());
    SchemaUpgrade(c).CreateWholeSchema();

    const int small = 100, large = 10000;
    const DrawingDocument::CurrentRows smallParcel = parcel(c, small, X0, Y0);
    const DrawingDocument::CurrentRows largeParcel = parcel(c, large, X0 + 5000, Y0);

    EditorHost host;
    DrawingDocument doc(host);
    DrawingDocument::CurrentRows rows;
    doc.Connection = [&c]() -> DbConnection& { return c; };
    doc.Current = [&rows] { return rows; };
    doc.RefreshDatasets = [] {};

    auto timeParcel = [&](const DrawingDocument::CurrentRows& p, int runs) {
        rows = p;
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            StartData().CurrentScale = QStringLiteral("0");
            doc.AutoScaleDone = false;
            QElapsedTimer t;
            t.start();
            doc.RecalcParcelMeasures();
            times.push_back(t.nsecsElapsed() / 1e9);
        }
        return median(times);
    };
    timeParcel(smallParcel, 5); // warm the caches
    const double tSmall = timeParcel(smallParcel, 51);
    const double tLarge = timeParcel(largeParcel, 7);
    const double perSmall = tSmall / (small + 1), perLarge = tLarge / (large + 1);
    std::printf("recalculation, %5d vertices: %8.3f ms, %6.2f us per vertex\n", small, tSmall * 1e3,
                perSmall * 1e6);
    std::printf("recalculation, %5d vertices: %8.3f ms, %6.2f us per vertex\n", large, tLarge * 1e3,
                perLarge * 1e6);

    // Undo after every vertex of the large ring moved: the ring goes back.
    rows = largeParcel;
    QSqlQuery move(c.database());
    move.prepare(QStringLiteral("UPDATE Point SET X = X + 1 WHERE ID_Polygon = ?"));
    move.bindValue(0, largeParcel.ID_Polygon);
    exec(move);
    doc.LoadModel(true);
    doc.ComposeParcelPicture();
    QElapsedTimer t;
    t.start();
    doc.UndoRedo(false);
    const double tUndo = t.nsecsElapsed() / 1e9;
    std::printf("undo write-back, %d vertices (points, recalculation, reload): %.3f ms\n", large,
                tUndo * 1e3);

    const double ratio = perLarge / perSmall;
    std::printf("per-vertex cost, %d / %d vertices: %.2f (limit 2)\n", large, small, ratio);
    return ratio <= 2.0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        return run();
    } catch (const VlmError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 2;
    }
}
