// The composition of the parcel picture on SQLite with every annotation on
// and an adjacency description at every tenth vertex: a parcel of one ring
// of 100 vertices and one of 10,000, each composed several times. The cost
// per vertex of the large one must be at most twice the small one's. Then
// the time of a typical parcel (40 vertices in two contours, three
// descriptions, captions), reported. Exits with 1 when the target is missed.
#include "bench/BenchCommit.h"
#include "bench/BenchSupport.h"
#include "bench/PictureBenchSupport.h"
#include "drawing/PictureCompose.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "shell/StartData.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
// Common origin of the three parcels. run() shifts the large one by 5,000 along X and the typical
// one by -5,000, far enough apart that they do not overlap: the widest contour has a radius of 20
// + 10000 / 10 = 1,020 before the waves.
constexpr double X0 = 5400000, Y0 = 1300000;

// Turns a failed statement into an exception carrying the driver's message and the SQL, so that no
// timing is taken on incomplete data.
void exec(QSqlQuery& q) {
    if (!q.exec())
        throw VlmError(q.lastError().text() + QStringLiteral("\n") + q.lastQuery());
}

// Contours of n vertices each on wavy circles, closed on their first
// vertex; a description at every `every`-th vertex.
DrawingDocument::CurrentRows parcel(DbConnection& c, const std::vector<int>& rings, double x, double y,
                                    int every) {
    QSqlDatabase db = c.database();
    const SqlDialect& d = c.dialect();
    // One transaction spans all rows of the parcel, since a commit per point would dominate the
    // setup of the 10,000-vertex one.
    db.transaction();
    DrawingDocument::CurrentRows r;
    r.ID_Object = d.insertRow(db, QStringLiteral("Object"), {"IKN", "Address", "ID_Type"},
                              {QStringLiteral("1"), QStringLiteral("вул. Польова, діл. № 7"), 0},
                              QStringLiteral("ID_Object"))
                      .toInt();
    QSqlQuery q(db), v(db);
    q.prepare(d.insertSql(QStringLiteral("Point"), {"ID_Polygon", "SortNumber", "Number", "X", "Y", "Z"}));
    v.prepare(d.insertSql(QStringLiteral("Vector"), {"ID_Point", "Litera", "Gradus"}));
    // Both counters run on across the contours: vertex numbers continue from one ring to the next,
    // and so do the description letters.
    int number = 0, descriptions = 0;
    for (size_t ring = 0; ring < rings.size(); ++ring) {
        const int n = rings[ring];
        const int polygon = d.insertRow(db, QStringLiteral("Polygon"), {"ID_Object", "ID_Layer", "Number"},
                                        {r.ID_Object, 1, int(ring) + 1}, QStringLiteral("ID_Polygon"))
                                .toInt();
        // The first contour becomes the current polygon; later contours find ID_Polygon set and
        // leave it alone.
        if (!r.ID_Polygon)
            r.ID_Polygon = r.TsPolygon = polygon;
        // The next centre lies three radii further on, so contours stay apart. For {24, 16} the
        // radii are 22.4 and 21.6 and the centres 64.8 apart.
        const double radius = 20 + n / 10.0;
        const double cx = x + ring * 3 * radius;
        // Runs one step past n: with n = 24 the row for i = 24 has k = 0, so it repeats the first
        // vertex's number and coordinates under SortNumber 25 and closes the ring.
        for (int i = 0; i <= n; ++i) {
            const int k = i % n;
            const double a = 2 * M_PI * k / n, rr = radius * (1 + 0.05 * std::sin(7 * a));
            q.bindValue(0, polygon);
            q.bindValue(1, i + 1);
            q.bindValue(2, number + k + 1);
            q.bindValue(3, cx + rr * std::cos(a));
            q.bindValue(4, y + rr * std::sin(a));
            q.bindValue(5, 0);
            exec(q);
            // The test on i keeps the closing row from getting a second description. With rings
            // {24, 16} and every = 16, vertices 0 and 16 of the first ring and 0 of the second
            // match, which gives three. The description hangs on the point just inserted, so
            // exec(q) must come first.
            if (i < n && k % every == 0) {
                v.bindValue(0, q.lastInsertId());
                // Letters repeat after 28 descriptions; the large parcel has 1,000 of them.
                v.bindValue(1, QString(QChar(0x0410 + descriptions % 28)));
                v.bindValue(2, 90);
                exec(v);
                ++descriptions;
            }
        }
        number += n;
    }
    Bench::commitOrExit(db);
    return r;
}

// Takes a copy because sorting reorders the list. The list must not be empty; an even count yields
// the upper of the two middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int run() {
    Bench::TempSchema schema;
    DbConnection& c = schema.c;

    const int small = 100, large = 10000;
    const DrawingDocument::CurrentRows smallParcel = parcel(c, {small}, X0, Y0, 10);
    const DrawingDocument::CurrentRows largeParcel = parcel(c, {large}, X0 + 5000, Y0, 10);
    const DrawingDocument::CurrentRows typical = parcel(c, {24, 16}, X0 - 5000, Y0, 16);

    EditorHost host;
    host.VlmImageWidth = host.OBJImageWidth = 1000;
    host.VlmImageHeight = host.OBJImageHeight = 700;
    host.NShowPName = host.NShowCutIn = host.NShowDCut = host.NShowLineDCut = host.NShowLineCutIn = true;
    host.CheckBox11 = host.CheckBox8 = true;
    DrawingDocument doc(host);
    PictureComposer composer(doc);
    DrawingDocument::CurrentRows rows;
    Bench::readFrom(doc, c, rows);

    // Selects a parcel by overwriting the rows object given to readFrom, then resets the scale
    // state left by the previous parcel. All this and the recalculation of measures stay outside
    // the timer, so only ComposeParcelPicture is measured.
    auto timeParcel = [&](const DrawingDocument::CurrentRows& p, int runs) {
        rows = p;
        StartData().CurrentScale = QStringLiteral("0");
        doc.AutoScaleDone = false;
        doc.RecalcParcelMeasures();
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            doc.ComposeParcelPicture();
            times.push_back(t.nsecsElapsed() / 1e9);
        }
        return median(times);
    };
    timeParcel(smallParcel, 5); // warm the caches
    const double tSmall = timeParcel(smallParcel, 31);
    const double tLarge = timeParcel(largeParcel, 5);
    // Seconds per distinct vertex; the closing row is not counted. The limit below therefore
    // allows the large parcel 200 times the small one's total time.
    const double perSmall = tSmall / small, perLarge = tLarge / large;
    std::printf("composition, %5d vertices: %8.3f ms, %6.2f us per vertex\n", small, tSmall * 1e3,
                perSmall * 1e6);
    std::printf("composition, %5d vertices: %8.3f ms, %6.2f us per vertex\n", large, tLarge * 1e3,
                perLarge * 1e6);
    // Reported only; the exit code depends on the per-vertex ratio alone.
    const double tTypical = timeParcel(typical, 31);
    std::printf("composition of a typical parcel (40 vertices, two contours, three descriptions): %.3f ms\n",
                tTypical * 1e3);
    const bool ok = perLarge <= 2 * perSmall;
    std::printf("per-vertex ratio %.2f (target at most 2): %s\n", perLarge / perSmall, ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    return Bench::runInProcess(argc, argv, run);
}
