// Layer tables under SQL. Loading a table of 100,000 records into its
// sandbox is timed against GDAL's ogr2ogr writing the same ".dbf" into an
// SQLite file, side by side: at most 1.0 times as long. A street-and-house
// quick find over five layers of 100,000 records must cost at most 12 times
// the same over five of 10,000 (the sandboxes loaded, as in a session).
// The layers are shapefiles written untimed by ogr2ogr from generated CSV.
// Exits with 1 when either is missed.
#include "bench/BenchSupport.h"
#include "map/document/MapDocument.h"
#include "map/find/MapFind.h"
#include "map/layers/LayerSql.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <vector>

namespace {

// n points on a grid with their street, house, name and a number, as
// <name>.shp, .shx, .dbf and .cpg in the folder.
void writeLayer(const QString& folder, const QString& name, int n) {
    const QString csv = QDir(folder).filePath(name + QStringLiteral(".csv"));
    {
        QFile f(csv);
        if (!f.open(QIODevice::WriteOnly))
            throw VlmError(QStringLiteral("Не удалось записать ") + csv);
        QTextStream out(&f);
        out << "WKT,ID,OBJ,STREET,HOUSE,VAL\n";
        for (int i = 0; i < n; ++i)
            out << "\"POINT (" << 1000 + (i % 1000) * 5 << ' ' << 2000 + (i / 1000) * 5 << ")\"," << i + 1
                << ",Об'єкт " << i << ",Вулиця " << i % 500 << ',' << (i / 500) % 200 + 1 << ','
                << (i % 977) * 1.25 << '\n';
    }
    QFile t(QDir(folder).filePath(name + QStringLiteral(".csvt")));
    t.open(QIODevice::WriteOnly);
    t.write("\"WKT\",\"Integer(8)\",\"String(20)\",\"String(20)\",\"String(6)\",\"Real(10.2)\"\n");
    t.close();
    Bench::ogr2ogr({QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"),
                    QDir(folder).filePath(name + QStringLiteral(".shp")), csv, QStringLiteral("-nlt"),
                    QStringLiteral("POINT"), QStringLiteral("-lco"), QStringLiteral("ENCODING=UTF-8"),
                    QStringLiteral("-oo"), QStringLiteral("GEOM_POSSIBLE_NAMES=WKT"), QStringLiteral("-oo"),
                    QStringLiteral("KEEP_GEOM_COLUMNS=NO")});
}

// Five copies of the layer in a folder of their own, searched by street and house.
double quickFind(const QString& folder, const QString& layer, int runs) {
    const QString dir = QDir(folder).filePath(layer + QStringLiteral("_five"));
    QDir().mkpath(dir);
    MapDocument doc;
    doc.LayerFolder = dir;
    doc.WorkFolder = dir;
    doc.View.CentreX = 1100;
    doc.View.CentreY = 2100;
    doc.View.Scale = MapVlmView::DenominatorToScale(2000);
    doc.SetupView(400, 300, 25);
    for (int k = 1; k <= 5; ++k) {
        const QString name = QStringLiteral("houses%1").arg(k);
        for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"})
            QFile::copy(QDir(folder).filePath(layer + QLatin1String(ext)),
                        QDir(dir).filePath(name + QLatin1String(ext)));
        doc.OpenLayerFile(name + QStringLiteral(".shp"), -1, true);
        auto& l = doc.View.Project.Layers.last();
        l.FieldNameStreet = QStringLiteral("STREET");
        l.FieldNameHouse = QStringLiteral("HOUSE");
    }
    doc.RebuildLayerList();
    doc.ShowActiveLayer(0);
    MapFind find(doc);
    const QString text = QStringLiteral("Вулиця 7, 12");
    if (find.WMCopyData(text).Found != 5) // the sandboxes loaded
        throw VlmError(QStringLiteral("Быстрый поиск не нашёл пяти результатов"));
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        find.WMCopyData(text);
        times.push_back(Bench::seconds(t));
    }
    return Bench::median(times);
}

int run() {
    QTemporaryDir dir;
    const QString folder = dir.path();
    writeLayer(folder, QStringLiteral("big"), 100000);
    writeLayer(folder, QStringLiteral("small"), 10000);
    const QString dbf = QDir(folder).filePath(QStringLiteral("big.dbf"));

    std::vector<double> ours, theirs;
    int rows = 0;
    for (int r = 0; r < 3; ++r) {
        QElapsedTimer t;
        t.start();
        {
            LayerSql sql(dbf);
            rows = sql.RowCount();
        }
        ours.push_back(Bench::seconds(t));
        const QString out = QDir(folder).filePath(QStringLiteral("big.sqlite"));
        QFile::remove(out);
        theirs.push_back(Bench::ogr2ogr({QStringLiteral("-f"), QStringLiteral("SQLite"), out, dbf}));
    }
    const double load = Bench::median(ours), gdal = Bench::median(theirs);

    const double small = quickFind(folder, QStringLiteral("small"), 9);
    const double big = quickFind(folder, QStringLiteral("big"), 5);

    const bool loadOk = rows == 100000 && load <= gdal * 1.0;
    const bool findOk = big <= small * 12;
    std::printf("load 100000 rows: sandbox %.3f s, ogr2ogr -f SQLite %.3f s, ratio %.2f (<= 1.0) %s\n", load,
                gdal, load / gdal, loadOk ? "ok" : "MISSED");
    std::printf("quick find, five layers: 10000 rows %.4f s, 100000 rows %.4f s, ratio %.2f (<= 12) %s\n",
                small, big, big / small, findOk ? "ok" : "MISSED");
    return loadOk && findOk ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return Bench::runInProcess(argc, argv, run);
}
