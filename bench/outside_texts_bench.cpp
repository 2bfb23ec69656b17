// The texts of outside programs on SQLite: the Invent-Grad In4 export of
// 1,000 and 10,000 marked parcels (limit: 1.5 times the cost per parcel),
// the import of those texts into fresh registers (the same limit), and the
// ArcView polygon import of 1,000 and 10,000 parcels with holders (the same
// limit). A divisor of the counts as the first argument makes a quick run.
#include "bench/BenchCommit.h"
#include "bench/BenchMain.h"
#include "bench/BenchModules.h"
#include "common/GreedGauges.h"
#include "data/SchemaUpgrade.h"
#include "exchange/gis/ArcViewPolygons.h"
#include "exchange/points/PointPane.h"
#include "exchange/surveys/InventGrad.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/system/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {
using Bench::seconds;

// Stops the fill at the first failed statement; the message joins the driver's error and the SQL
// text.
void exec(QSqlQuery& q) {
    if (!q.exec())
        throw VlmError(q.lastError().text() + QStringLiteral("\n") + q.lastQuery());
}

// n marked parcels of one closed square of five rows and one holder each.
QList<int> fillRegister(DbConnection& c, int n) {
    QSqlDatabase db = c.database();
    const SqlDialect& d = c.dialect();
    // One transaction holds the whole fill. Without it SQLite would commit every insert by itself,
    // which makes filling thousands of parcels very slow.
    db.transaction();
    QSqlQuery parcel(db), contour(db), point(db), holder(db);
    // The four statements are prepared once and run again for each row. The bindValue positions
    // below follow these column lists, so a column added or moved here must be moved there too.
    parcel.prepare(d.insertSql(QStringLiteral("Object"),
                               {"IKN", "Address", "ID_Type", "Area", "Area_Type", "Ok"}, "ID_Object"));
    contour.prepare(d.insertSql(QStringLiteral("Polygon"), {"ID_Object", "ID_Layer"}, "ID_Polygon"));
    point.prepare(
        d.insertSql(QStringLiteral("Point"), {"ID_Polygon", "SortNumber", "Number", "X", "Y"}, "ID_Point"));
    holder.prepare(
        d.insertSql(QStringLiteral("UserRec"), {"ID_Object", "ID_Type", "NameUser", "DateFirst"}, "ID_User"));
    QList<int> keys;
    for (int i = 0; i < n; ++i) {
        // The last group is i % 10000 in four digits, so the numbers stay distinct up to 10,000
        // parcels, the most that run asks for.
        parcel.bindValue(0, QStringLiteral("4810136900:01:001:%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
        parcel.bindValue(1, QStringLiteral("с. Прибужжя, вул. Садова %1").arg(i));
        parcel.bindValue(2, 0);
        parcel.bindValue(3, 1200.0);
        parcel.bindValue(4, i % 2);
        parcel.bindValue(5, QStringLiteral("ю"));
        exec(parcel);
        // The new key has to be read before the contour and the holder are inserted, since both
        // refer to it.
        const int id = Bench::returnedKey(parcel);
        keys << id;
        contour.bindValue(0, id);
        contour.bindValue(1, 1);
        exec(contour);
        const int polygon = Bench::returnedKey(contour);
        // Squares of side 20 stand 50 apart, 1000 to a row, leaving gaps of 30. For i = 2345, x is
        // 5400100 and y is 317250.
        const double x = 5400000 + 50 * (i / 1000), y = 300000 + 50 * (i % 1000);
        const double places[5][2] = {{x, y}, {x + 20, y}, {x + 20, y + 20}, {x, y + 20}, {x, y}};
        for (int k = 0; k < 5; ++k) {
            point.bindValue(0, polygon);
            point.bindValue(1, k + 1);
            // The fifth row closes the ring: it repeats the first corner's place and its number 1,
            // while SortNumber goes on to 5.
            point.bindValue(2, k < 4 ? k + 1 : 1);
            point.bindValue(3, places[k][0]);
            point.bindValue(4, places[k][1]);
            exec(point);
            // Each insert is finished, so that none is left running at the commit.
            point.finish();
        }
        holder.bindValue(0, id);
        holder.bindValue(1, 0);
        holder.bindValue(2, QStringLiteral("Іваненко Іван %1").arg(i));
        holder.bindValue(3, d.dateValue(QDate(2004, 1, 1)));
        exec(holder);
        holder.finish();
    }
    // The keys are handed out after the commit, so the exports find the rows stored.
    Bench::commitOrExit(db);
    return keys;
}

// The polygon text of n parcels, holders among a hundred names.
QStringList polygonText(int n) {
    QStringList out;
    for (int i = 0; i < n; ++i) {
        // The same grid as in fillRegister, but the easting comes first in the text and so in the
        // pairs below.
        const double e = 300000 + 50 * (i % 1000), nn = 5400000 + 50 * (i / 1000);
        // Six heading lines and five point lines make 11 lines a parcel.
        out << QStringLiteral("NewPolygon") << QStringLiteral("Петренко %1").arg(i % 100)
            << QStringLiteral("вул. Нова %1").arg(i) << QStringLiteral("Polygon") << QStringLiteral("1")
            << QStringLiteral("4");
        const double places[5][2] = {{e, nn}, {e + 20, nn}, {e + 20, nn + 20}, {e, nn + 20}, {e, nn}};
        // The 'f' format with two decimals is needed: by default arg would write 5400000 as
        // 5.4e+06. The first point of parcel 0 reads 300000.00,5400000.00.
        for (const auto& p : places)
            out << QStringLiteral("%1,%2").arg(p[0], 0, 'f', 2).arg(p[1], 0, 'f', 2);
    }
    return out;
}

// Prints the figures and returns whether the larger count stayed within the limit; per holds
// seconds, shown as microseconds.
bool report(const char* what, const int counts[2], const double per[2]) {
    std::printf("%s: %.1f us per parcel at %d, %.1f us at %d, ratio %.2f (limit 1.5)\n", what, per[0] * 1e6,
                counts[0], per[1] * 1e6, counts[1], per[1] / per[0]);
    return per[1] <= 1.5 * per[0];
}

int run(int scale) {
    QTemporaryDir dir;
    AppPaths::setWorkFolder(dir.path());
    bool ok = true;
    // With a divisor of 10 the counts are 100 and 1000.
    const int counts[2] = {1000 / scale, 10000 / scale};
    GreedGauges gauges;
    QElapsedTimer t;

    DbConnection c;
    c.open(ConnectionTarget::fromServer(QString(), dir.path()), QStringLiteral("sa"), QString());
    SchemaUpgrade(c).CreateWholeSchema();
    // Both exports read this one register, filled to the larger count. The smaller takes the first
    // keys, so the ratio compares the number of parcels exported and not the size of the tables.
    const QList<int> keys = fillRegister(c, counts[1]);
    double exportPer[2] = {0, 0};
    QString texts[2];
    for (int k = 0; k < 2; ++k) {
        // The texts stay in the temporary folder because the import below reads them back.
        texts[k] = dir.filePath(QStringLiteral("parcels-%1.in4").arg(counts[k]));
        t.start();
        InventGrad::Export(c, keys.mid(0, counts[k]), texts[k], false, true, gauges);
        exportPer[k] = seconds(t) / counts[k];
    }
    // report stands before && so that its line is printed even when an earlier measurement missed
    // its limit.
    ok = report("Invent-Grad export", counts, exportPer) && ok;

    double importPer[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        Bench::Modules r(dir.filePath(QStringLiteral("in4-%1").arg(counts[k])));
        InventGrad::ReadOptions o;
        o.Prefix = QStringLiteral("48");
        t.start();
        // Works from the inside out: lines of the file, records, interpreted parcels, then
        // storing. The time covers all four, reading the file included.
        const InventGrad::ImportResult result = InventGrad::Store(
            *r.dm1, r.dm2->Connection(),
            InventGrad::Interpret(InventGrad::Records(InventGrad::FileLines(texts[k]), 0, o.rules), o),
            gauges);
        importPer[k] = seconds(t) / counts[k];
        // Parcels lost on the way through export and import would lower the cost, so the count
        // must match exactly.
        if (result.Parcels != counts[k])
            throw VlmError(
                QStringLiteral("Invent-Grad import stored %1 of %2").arg(result.Parcels).arg(counts[k]));
    }
    ok = report("Invent-Grad import", counts, importPer) && ok;

    double polygonPer[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        Bench::Modules r(dir.filePath(QStringLiteral("arcview-%1").arg(counts[k])));
        PointPane pane;
        // Built before the clock starts: here the time covers Read and Store on lines already in
        // memory, with no file involved.
        const QStringList text = polygonText(counts[k]);
        t.start();
        const ArcViewPolygons::Result result =
            ArcViewPolygons::Store(*r.dm1, r.dm2->Connection(),
                                   ArcViewPolygons::Read(text, pane, ArcViewPolygons::Target::Parcels, {}),
                                   ArcViewPolygons::Target::Parcels, gauges);
        polygonPer[k] = seconds(t) / counts[k];
        // The same guard as for the other import: a short count ends the run rather than passing
        // as speed.
        if (result.Stored != counts[k])
            throw VlmError(
                QStringLiteral("ArcView import stored %1 of %2").arg(result.Stored).arg(counts[k]));
    }
    ok = report("ArcView polygon import", counts, polygonPer) && ok;
    // One missed limit of the three is enough for exit code 1.
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    return Bench::runWithDivisor(argc, argv, run);
}
