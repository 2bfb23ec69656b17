// Printing and labelling in the drawing editor on SQLite. Labelling the
// point numbers of a contour of 10,000 vertices must cost at most twice per
// vertex what 100 vertices cost (all rows in one transaction, then one
// reload). Preparing the A4 state act (the picture composed for printing and
// the two holder queries) in a register of 300,000 parcels must cost at most
// 1.5 times what it costs in one of 1,000. Exits with 1 when a target is
// missed.
#include "bench/BenchCommit.h"
#include "bench/BenchSupport.h"
#include "data/SchemaUpgrade.h"
#include "drawing/DrawingDocument.h"
#include "drawing/PictureCompose.h"
#include "drawing/PictureLayers.h"
#include "drawing/popup/DrawingPopup.h"
#include "drawing/print/DrawingPrint.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "shell/StartData.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {
using Bench::exec;
using Bench::insert;
using Bench::median;

struct Register {
    QTemporaryDir dir;
    DbConnection c;
    Register() {
        Bench::useFolder(dir.path());
        c.open(ConnectionTarget::fromServer(QString(), dir.path()), QStringLiteral("sa"), QString());
        SchemaUpgrade(c).CreateWholeSchema();
        QSqlDatabase db = c.database();
        exec(db, QStringLiteral("PRAGMA synchronous = OFF"));
    }
};

// A parcel whose one contour runs through n vertices on a circle.
DrawingDocument::CurrentRows circleParcel(DbConnection& c, int n) {
    QSqlDatabase db = c.database();
    const SqlDialect& d = c.dialect();
    db.transaction();
    DrawingDocument::CurrentRows r;
    r.ID_Object =
        d.insertRow(db, QStringLiteral("Object"), {"IKN", "Address", "ID_Type"},
                    {QStringLiteral("1"), QStringLiteral("вул. Польова"), 0}, QStringLiteral("ID_Object"))
            .toInt();
    r.ID_Polygon = d.insertRow(db, QStringLiteral("Polygon"), {"ID_Object", "ID_Layer", "Number"},
                               {r.ID_Object, 1, 1}, QStringLiteral("ID_Polygon"))
                       .toInt();
    r.TsPolygon = r.ID_Polygon;
    QSqlQuery q(db);
    q.prepare(d.insertSql(QStringLiteral("Point"), {"ID_Polygon", "SortNumber", "Number", "X", "Y"}));
    const double radius = 20 + n / 10.0;
    for (int i = 0; i <= n; ++i) {
        const int k = i % n;
        const double a = 2 * M_PI * k / n;
        insert(q,
               {r.ID_Polygon, i + 1, k + 1, 5400000 + radius * std::cos(a), 1300000 + radius * std::sin(a)});
    }
    Bench::commitOrExit(db);
    return r;
}

// Labelling the point numbers: median seconds per run.
double timeLabels(int n, int runs) {
    Register reg;
    EditorHost host;
    DrawingDocument doc(host);
    DrawingDocument::CurrentRows rows = circleParcel(reg.c, n);
    doc.Connection = [&reg]() -> DbConnection& { return reg.c; };
    doc.Current = [&rows] { return rows; };
    doc.RefreshDatasets = [] {};
    host.LVLayer.Caption = QStringLiteral("обозначения");
    host.LVLayer.EditImage = EditorHost::ImageEditable;
    StartData().CurrentScale = QStringLiteral("500");
    TDrawPopup popup(doc);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QSqlDatabase db = reg.c.database();
        exec(db, QStringLiteral("DELETE FROM Note"));
        doc.LoadModel(true);
        doc.Selection.Items = {VlmTypes::TSelObjectItem{.ObjectIndex = 0}};
        doc.PixelsPerMetre = 8.3;
        QElapsedTimer t;
        t.start();
        popup.AddLabels(DrawingPopup::LabelKind::PointNumbers);
        times.push_back(t.nsecsElapsed() / 1e9);
    }
    return median(times);
}

// A register of n parcels of one 50 m square each in rows of 500, with a
// person and a firm holding each; the parcel in the middle is printed.
double timeStateAct(int n, int runs) {
    Register reg;
    QSqlDatabase db = reg.c.database();
    const SqlDialect& d = reg.c.dialect();
    db.transaction();
    QSqlQuery object(db), polygon(db), point(db), holder(db);
    object.prepare(d.insertSql(QStringLiteral("Object"), {"ID_Object", "IKN", "Address", "ID_Type"}));
    polygon.prepare(
        d.insertSql(QStringLiteral("Polygon"), {"ID_Polygon", "ID_Object", "ID_Layer", "Number"}));
    point.prepare(d.insertSql(QStringLiteral("Point"), {"ID_Polygon", "SortNumber", "Number", "X", "Y"}));
    holder.prepare(
        d.insertSql(QStringLiteral("UserRec"), {"ID_Object", "ID_Type", "ID_TypeOwner", "ID_People",
                                                "ID_Firm", "ID_Decision", "NameUser", "DateFirst"}));
    const QVariant first = d.dateValue(QDate(2020, 1, 1));
    for (int i = 1; i <= n; ++i) {
        insert(object, {i, Bench::iknOf(i), QStringLiteral("вул. Польова, %1").arg(i), 0});
        insert(polygon, {i, i, 1, 1});
        Bench::insertSquare(point, i, 5400000 + 60.0 * (i / 500), 1300000 + 60.0 * (i % 500));
        insert(holder, {i, 1, 1, i, QVariant(), 1, QStringLiteral("Власник %1").arg(i), first});
        insert(holder, {i, 1, 4, QVariant(), i, 2, QStringLiteral("ТОВ %1").arg(i), first});
    }
    Bench::finishFill(db);

    TStartData start;
    start.StartPath = reg.dir.path();
    start.WorkPath = reg.dir.path();
    SetStartData(&start);
    EditorHost host;
    host.VlmImageWidth = host.OBJImageWidth = 800;
    host.VlmImageHeight = host.OBJImageHeight = 600;
    host.ListLayers[EditorHost::RowParcel].ShownImage = EditorHost::ImageShown;
    DrawingDocument doc(host);
    DrawingDocument::CurrentRows rows;
    rows.ID_Object = n / 2;
    rows.ID_Polygon = rows.TsPolygon = n / 2;
    doc.Connection = [&reg]() -> DbConnection& { return reg.c; };
    doc.Current = [&rows] { return rows; };
    doc.RefreshDatasets = [] {};
    PictureComposer composer(doc);
    PictureLayers layers(composer);
    composer.HolderName = [] { return QStringLiteral("Власник"); };
    StartData().CurrentScale = QStringLiteral("0");
    doc.FormActivate();
    Dataset querySql(nullptr, &reg.c), qbSql(nullptr, &reg.c);
    // The person holding the middle parcel: its holders were written person first.
    DrawingPrint::HolderKeys keys{n / 2, 2 * (n / 2) - 1, 1, 1, QVariant(), n / 2};
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        ComposePictureFor(doc, true);
        DrawingPrint::OpenHolderQueries(querySql, qbSql, keys, QDate::currentDate());
        querySql.recordCount();
        qbSql.recordCount();
        times.push_back(t.nsecsElapsed() / 1e9);
    }
    SetStartData(nullptr);
    return median(times);
}

int run() {
    bool met = true;
    timeLabels(100, 3);
    const double small = timeLabels(100, 21), large = timeLabels(10000, 3);
    const double perSmall = small / 101, perLarge = large / 10001;
    std::printf(
        "labels      100 vertices: %8.3f ms, %6.2f us per vertex; 10000 vertices: %9.3f ms, %6.2f us per "
        "vertex; ratio %.2f (limit 2)\n",
        small * 1e3, perSmall * 1e6, large * 1e3, perLarge * 1e6, perLarge / perSmall);
    met = met && perLarge / perSmall <= 2;

    const double few = timeStateAct(1000, 11), many = timeStateAct(300000, 5);
    std::printf("state act  1000 parcels: %8.3f ms; 300000 parcels: %8.3f ms; ratio %.2f (limit 1.5)\n",
                few * 1e3, many * 1e3, many / few);
    met = met && many / few <= 1.5;
    return met ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    return Bench::runInProcess(argc, argv, run);
}
