// The completeness check of a parcel with one contour of 100 vertices and of
// one with 10,000 vertices (each vertex with a boundary description), on
// SQLite. The data modules start untimed; each check runs five times and
// the fastest run counts.
//
// Target: per vertex, the 10,000-vertex parcel costs at most 2 times what
// the 100-vertex one costs.
//
//   completeness_bench [folder]   (default: a temporary folder, removed afterwards)
#include "bench/BenchModules.h"
#include "bench/BenchSupport.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/VlmVersion.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "register/printing/Completeness.h"
#include "shell/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {
using namespace Bench;

// Parcel 1 has `small` vertices, parcel 2 `large`, on one closed ring each.
bool generate(const QString& folder, int small, int large) {
    if (!startNewRegister(folder))
        return false;
    DbConnection c;
    c.open(ConnectionTarget::fromServer(QString(), folder), QStringLiteral("sa"), QString());
    QSqlDatabase db = c.database();
    db.transaction();
    QSqlQuery obj(db), poly(db), point(db), vector(db);
    obj.prepare(QStringLiteral("INSERT INTO Object (ID_Object, IKN, Address, ID_State, ID_Type, Area) "
                               "VALUES (?, ?, 'м. Вінниця, вул. Соборна', 0, 0, 1000)"));
    poly.prepare(
        QStringLiteral("INSERT INTO Polygon (ID_Polygon, ID_Object, ID_Layer, Number) VALUES (?, ?, 1, 1)"));
    point.prepare(QStringLiteral(
        "INSERT INTO Point (ID_Point, ID_Polygon, SortNumber, Number, X, Y) VALUES (?, ?, ?, ?, ?, ?)"));
    vector.prepare(
        QStringLiteral("INSERT INTO Vector (ID_Point, Litera, Opismej) VALUES (?, 'А', 'Землі запасу')"));
    int id = 0;
    const int sizes[2] = {small, large};
    for (int p = 1; p <= 2; ++p) {
        if (!insert(obj, {p, iknOf(p)}) || !insert(poly, {p, p}))
            return false;
        const int n = sizes[p - 1];
        for (int k = 0; k < n; ++k) {
            const double a = 2 * M_PI * (k % (n - 1)) / (n - 1);
            const int number = k < n - 1 ? k + 1 : 1;
            if (!insert(point, {++id, p, k + 1, number, 1000 * std::cos(a), 1000 * std::sin(a)}) ||
                !insert(vector, {id}))
                return false;
        }
    }
    return db.commit();
}

double checkMs(int parcel, int& lines) {
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        DM1->QbObject->locate(QStringLiteral("ID_Object"), parcel);
        QStringList found;
        QElapsedTimer t;
        t.start();
        Completeness::Run(1, found);
        best = std::min(best, t.nsecsElapsed() / 1e6);
        lines = int(found.size());
    }
    return best;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc >= 2 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    QDir().mkpath(folder);
    const int small = 100, large = 10000;
    if (!generate(folder, small, large)) {
        std::fprintf(stderr, "generating the parcels failed\n");
        return 2;
    }
    Modules modules(folder);
    int smallLines = 0, largeLines = 0;
    const double smallMs = checkMs(1, smallLines);
    const double largeMs = checkMs(2, largeLines);
    const double ratio = (largeMs / large) / (smallMs / small);
    std::printf("Completeness check: %d vertices %.2f ms (%d lines), %d vertices %.2f ms (%d lines), "
                "per-vertex ratio %.2f (target <= 2)\n",
                small, smallMs, smallLines, large, largeMs, largeLines, ratio);
    return ratio <= 2 ? 0 : 1;
}
