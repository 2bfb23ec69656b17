// Saving and deleting working rows with all their handlers (numbering,
// barcode, edit log, counters, re-reads, cascades) on SQLite.
//
// 1. Saving a new contour and a new state act of one parcel in a register of
//    1,000 and of 300,000 parcels (a state act for every tenth parcel): the
//    large register may cost at most 1.5 times the small one per save.
// 2. Deleting a parcel of 100 vertices and one of 10,000 (one contour, each
//    vertex with a boundary description): the large one may cost at most 2
//    times per vertex what the small one costs.
//
//   working_rows_bench [folder]   (default: a temporary folder, removed afterwards)
#include "bench/BenchSupport.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace Bench;

// A parcel of one contour whose vertices each have one description; its key.
int addParcel(QSqlDatabase& db, int id, int vertices) {
    QSqlQuery obj(db), poly(db), point(db), vector(db);
    obj.prepare(QStringLiteral(
        "INSERT INTO Object (ID_Object, IKN, Address, Area, ID_State) VALUES (?, ?, ?, ?, 0)"));
    poly.prepare(QStringLiteral(
        "INSERT INTO Polygon (ID_Polygon, ID_Object, ID_Layer, Number, Area) VALUES (?, ?, 1, 1, 0)"));
    point.prepare(
        QStringLiteral("INSERT INTO Point (ID_Polygon, SortNumber, Number, X, Y) VALUES (?, ?, ?, ?, ?)"));
    vector.prepare(QStringLiteral("INSERT INTO Vector (ID_Point, Litera, Gradus) VALUES (?, ?, 180)"));
    obj.addBindValue(id);
    obj.addBindValue(QStringLiteral("51234%1:01:001:0001").arg(id % 100000, 5, 10, QLatin1Char('0')));
    obj.addBindValue(QStringLiteral("с. Іванівка, вул. Садова, %1").arg(id));
    obj.addBindValue(1000.0 + id % 5000);
    poly.addBindValue(id);
    poly.addBindValue(id);
    if (!exec(obj) || !exec(poly))
        return 0;
    for (int v = 1; v <= vertices; ++v) {
        point.addBindValue(id);
        point.addBindValue(double(v));
        point.addBindValue(double(v));
        point.addBindValue(5400000.0 + v);
        point.addBindValue(7300000.0 + v);
        if (!exec(point))
            return 0;
        vector.addBindValue(point.lastInsertId());
        vector.addBindValue(QString::fromUtf8("А"));
        if (!exec(vector))
            return 0;
    }
    return id;
}

// A register of the given number of parcels, each with one contour, and a
// state act with a barcode and a blank number for every tenth parcel.
bool generate(const QString& folder, int parcels, const std::vector<int>& heavy) {
    if (!startNewRegister(folder))
        return false;
    DbConnection c;
    c.open(ConnectionTarget::fromServer(QString(), folder), QStringLiteral("sa"), QString());
    QSqlDatabase db = c.database();
    if (!exec(db, QStringLiteral("PRAGMA journal_mode = OFF")) ||
        !exec(db, QStringLiteral("PRAGMA synchronous = OFF")))
        return false;
    db.transaction();
    QSqlQuery act(db);
    act.prepare(QStringLiteral("INSERT INTO GosAkt (ID_Kuatu, Barcode, Blank_Num) VALUES (?, ?, ?)"));
    for (int i = 1; i <= parcels; ++i) {
        if (!addParcel(db, i, 0))
            return false;
        if (i % 10 == 0) {
            act.addBindValue(QStringLiteral("5123400000"));
            act.addBindValue(QString::number(5123402000000000LL + i / 10));
            act.addBindValue(QStringLiteral("ЯЯ%1").arg(i / 10, 6, 10, QLatin1Char('0')));
            if (!exec(act))
                return false;
        }
    }
    int id = parcels;
    for (int vertices : heavy)
        if (!addParcel(db, ++id, vertices))
            return false;
    return db.commit() && exec(db, QStringLiteral("ANALYZE"));
}

struct Modules {
    std::unique_ptr<TDM2> dm2;
    std::unique_ptr<TDM1> dm1;
    explicit Modules(const QString& folder) {
        useFolder(folder);
        dm2 = std::make_unique<TDM2>();
        DM2 = dm2.get();
        dm2->Create();
        dm1 = std::make_unique<TDM1>();
        DM1 = dm1.get();
        dm1->Create();
    }
    ~Modules() {
        dm1.reset();
        dm2.reset();
    }
    // The parcel list shows the one parcel.
    void toParcel(int id) {
        dm1->QbObject->setSql(QStringLiteral("Select * From Object Where ID_Object = %1").arg(id));
        dm1->QbObject->open();
    }
};

// Microseconds per saved contour and state act (the best of five rounds).
double saveRounds(const QString& folder, int parcel) {
    Modules m(folder);
    m.toParcel(parcel);
    Dataset& contours = *m.dm1->TbPolygon;
    Dataset& acts = *m.dm1->QbGosAkt;
    if (!contours.isActive())
        contours.open();
    if (!acts.isActive())
        acts.open();
    double best = 1e300, bestContour = 1e300, bestAct = 1e300;
    const int perRound = 100;
    for (int round = 0; round < 5; ++round) {
        qint64 contourNs = 0, actNs = 0;
        for (int i = 0; i < perRound; ++i) {
            QElapsedTimer t;
            t.start();
            contours.append();
            contours.post();
            contourNs += t.nsecsElapsed();
            t.restart();
            acts.append();
            acts.fieldByName(QStringLiteral("ID_Kuatu")).setAsString(QStringLiteral("5123400000"));
            acts.post();
            actNs += t.nsecsElapsed();
        }
        bestContour = std::min(bestContour, double(contourNs) / 1000.0 / perRound);
        bestAct = std::min(bestAct, double(actNs) / 1000.0 / perRound);
        best = std::min(best, double(contourNs + actNs) / 1000.0 / perRound);
    }
    std::printf("  contour %.0f us, state act %.0f us\n", bestContour, bestAct);
    return best;
}

// Microseconds per vertex of deleting each parcel in turn.
double deletePerVertex(const QString& folder, const std::vector<int>& parcels, int vertices) {
    Modules m(folder);
    QElapsedTimer t;
    t.start();
    for (int id : parcels) {
        m.toParcel(id);
        m.dm1->QbObject->deleteRecord();
    }
    return double(t.nsecsElapsed()) / 1000.0 / (double(vertices) * double(parcels.size()));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const int small = 1000, large = 300000;
    const int lightParcels = 20;
    std::vector<int> heavy(lightParcels, 100);
    heavy.push_back(10000);

    double perSave[2] = {0, 0};
    const int sizes[2] = {small, large};
    for (int k = 0; k < 2; ++k) {
        const QString folder = QDir(root).filePath(QStringLiteral("register%1").arg(sizes[k]));
        QDir().mkpath(folder);
        std::printf("generating %d parcels...\n", sizes[k]);
        std::fflush(stdout);
        const bool reuse =
            qEnvironmentVariableIsSet("VLM_BENCH_REUSE") && QDir(folder).exists(QStringLiteral("vlm.sqlite"));
        if (!reuse && !generate(folder, sizes[k], k == 0 ? heavy : std::vector<int>{})) {
            std::fprintf(stderr, "generation failed\n");
            return 1;
        }
        perSave[k] = saveRounds(folder, sizes[k] / 2);
        std::printf("%7d parcels: %.0f us per contour and state act saved\n", sizes[k], perSave[k]);
        std::fflush(stdout);
    }
    const double saveRatio = perSave[1] / perSave[0];
    std::printf("save ratio %.2f (at most 1.50)\n", saveRatio);

    const QString folder = QDir(root).filePath(QStringLiteral("register%1").arg(small));
    std::vector<int> light;
    for (int i = 1; i <= lightParcels; ++i)
        light.push_back(small + i);
    const double perLight = deletePerVertex(folder, light, 100);
    const double perHeavy = deletePerVertex(folder, {small + lightParcels + 1}, 10000);
    std::printf("delete: %.1f us per vertex of a 100-vertex parcel, %.1f us of a 10,000-vertex parcel\n",
                perLight, perHeavy);
    const double deleteRatio = perHeavy / perLight;
    std::printf("delete ratio %.2f (at most 2.00)\n", deleteRatio);
    return saveRatio <= 1.5 && deleteRatio <= 2.0 ? 0 : 3;
}
