// The map window's database layer of land parcels: squares of 10 m on a
// 20 m grid, 10,000 and 100,000 of them, drawn at 1:2000 in a view of
// 800 x 600 pixels, then a pick in the view's middle. The window query
// takes only the rows of the view, so the larger register must cost at
// most twice the smaller one, for drawing and for picking alike. Exits with
// 1 when either is missed.
#include "data/SchemaUpgrade.h"
#include "map/document/MapDocument.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
constexpr double Step = 20;
constexpr double Side = 10;

QByteArray square(double e, double n) {
    QByteArray b(4 + 5 * 16, '\0');
    const double pts[5][2] = {{e, n}, {e, n + Side}, {e + Side, n + Side}, {e + Side, n}, {e, n}};
    for (int i = 0; i < 5; ++i)
        for (int a = 0; a < 2; ++a) {
            uint64_t x = 0;
            std::memcpy(&x, &pts[i][a], 8);
            x = qToLittleEndian(x);
            std::memcpy(b.data() + 4 + 16 * i + 8 * a, &x, 8);
        }
    return b;
}

struct Result {
    double draw = 0; // ms, best of the runs
    double pick = 0;
    int objects = 0;
};

Result run(int n, const QString& folder) {
    ConnectionTarget target;
    target.sqliteFile = folder + QStringLiteral("/map%1.db").arg(n);
    DbConnection conn;
    conn.open(target, QString(), QString());
    SchemaUpgrade(conn).CreateWholeSchema();
    const int columns = int(std::sqrt(double(n)));
    {
        Transaction t(conn);
        for (int i = 0; i < n; ++i) {
            const double e = 1000 + (i % columns) * Step, north = 2000 + (i / columns) * Step;
            SqlRun::exec(
                conn,
                QStringLiteral("Insert Into ObjShp (ID_Object, Polygon, ObjType, ObjXmin, ObjYmin, "
                               "ObjXmax, ObjYmax, ObjParts, ObjPoints) Values (?, ?, 5, ?, ?, ?, ?, 1, 5)"),
                {i + 1, square(e, north), e, north, e + Side, north + Side});
        }
        t.commit();
    }
    MapDocument doc;
    doc.LayerFolder = folder;
    doc.Database = &conn;
    doc.AddDatabaseLayer(1);
    // The middle of the register at 1:2000, 0.25 mm pixels: 400 x 300 m.
    const double mid = 1000 + columns * Step / 2;
    doc.View.CentreX = mid;
    doc.View.CentreY = 2000 + (n / columns) * Step / 2;
    doc.View.Scale = MapVlmView::DenominatorToScale(2000);
    doc.SetupView(800, 600, 25);
    Result r{1e18, 1e18, 0};
    for (int k = 0; k < 25; ++k) {
        QElapsedTimer t;
        t.start();
        doc.Redraw();
        r.draw = std::min(r.draw, t.nsecsElapsed() / 1e6);
        TMapSelItem item;
        t.restart();
        doc.PickObject(false, item, doc.View.CentreX + 3, doc.View.CentreY + 3);
        r.pick = std::min(r.pick, t.nsecsElapsed() / 1e6);
    }
    r.objects = int(doc.View.Project.Layers[0].Objects.size());
    conn.close();
    return r;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const Result small = run(10000, dir.path());
    const Result large = run(100000, dir.path());
    std::printf("database layer at 1:2000: 10,000 parcels %.1f ms (%d objects), 100,000 parcels %.1f ms (%d "
                "objects), "
                "ratio %.2f (limit 2)\n",
                small.draw, small.objects, large.draw, large.objects, large.draw / small.draw);
    std::printf("pick: 10,000 parcels %.3f ms, 100,000 parcels %.3f ms, ratio %.2f (limit 2)\n", small.pick,
                large.pick, large.pick / small.pick);
    const bool ok = large.draw <= 2 * small.draw && large.pick <= 2 * std::max(small.pick, 0.05);
    return ok ? 0 : 1;
}
