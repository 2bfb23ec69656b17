// Shapefiles and the dBASE list of holders on SQLite, each measured beside
// GDAL's ogr2ogr in the same run: reading 500,000 eight-vertex parcels with
// Windows-1251 attributes into import records (limit: GDAL's time into its
// Memory driver), the "Land" export of 100,000 marked parcels read from the
// register in chunks of keys (limit: ogr2ogr's time copying the exported
// layer, the same geometries and 21 columns, shapefile to shapefile), the
// holders' list at 10,000 and 100,000 parcels and the import of 1,000 and
// 10,000 records into a fresh register (limit: 1.5 times the cost per parcel
// and per record). A divisor of the counts as the first argument (10: a
// tenth) makes a quick run.
#include "bench/BenchMain.h"
#include "bench/BenchModules.h"
#include "bench/OctagonParcels.h"
#include "common/GreedGauges.h"
#include "common/ShapeFile.h"
#include "data/SchemaUpgrade.h"
#include "exchange/gis/DbfHolders.h"
#include "exchange/gis/ShapeExport.h"
#include "exchange/gis/ShapeImport.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/system/AppPaths.h"
#include "platform/system/DbaseTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {
using Bench::ogr2ogr;
using Bench::seconds;

using namespace Bench::Octagons;

int run(int scale) {
    QTemporaryDir dir;
    AppPaths::setWorkFolder(dir.path());
    bool ok = true;

    // Reading.
    const int readCount = 500000 / scale;
    const QString input = dir.filePath(QStringLiteral("input"));
    writeInput(input, readCount);
    QElapsedTimer t;
    t.start();
    const ShapeImport::Contents contents =
        ShapeImport::Read(ShapeImport::FilesOf(input + QStringLiteral(".shp")));
    const double ours = seconds(t);
    const double gdal = ogr2ogr({QStringLiteral("-f"), QStringLiteral("Memory"), QStringLiteral("mem"),
                                 input + QStringLiteral(".shp")});
    std::printf("read %d parcels: ours %.2f s, ogr2ogr -f Memory %.2f s, ratio %.2f (limit 1)\n",
                int(contents.Records.size()), ours, gdal, ours / gdal);
    ok = ok && ours <= gdal;

    // The export.
    DbConnection c;
    c.open(ConnectionTarget::fromServer(QString(), dir.path()), QStringLiteral("sa"), QString());
    SchemaUpgrade(c).CreateWholeSchema();
    const int exportCount = 100000 / scale;
    const QList<int> keys = fillRegister(c, exportCount);
    GreedGauges gauges;
    t.restart();
    ShapeExport::Export(c, keys, ShapeExport::Kind::Land, dir.filePath(QStringLiteral("land.shp")), gauges);
    const double exported = seconds(t);
    // GDAL writes the same records, geometries and columns: it copies the export.
    const double gdalExport =
        ogr2ogr({QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"),
                 dir.filePath(QStringLiteral("gdal.shp")), dir.filePath(QStringLiteral("land.shp"))});
    std::printf("Land export of %d parcels: ours %.2f s, ogr2ogr copying it %.2f s, ratio %.2f (limit 1)\n",
                exportCount, exported, gdalExport, exported / gdalExport);
    ok = ok && exported <= gdalExport;

    // The holders' list, a tenth and the whole.
    const QByteArray table = DbfHolders::StartTable(QString());
    t.restart();
    DbfHolders::Export(c, keys.mid(0, keys.size() / 10), dir.filePath(QStringLiteral("small.DBF")), table,
                       gauges);
    const double small = seconds(t) / (keys.size() / 10);
    t.restart();
    DbfHolders::Export(c, keys, dir.filePath(QStringLiteral("large.DBF")), table, gauges);
    const double large = seconds(t) / keys.size();
    std::printf("holders' list: %.1f us per parcel at %d, %.1f us at %d, ratio %.2f (limit 1.5)\n",
                small * 1e6, int(keys.size() / 10), large * 1e6, int(keys.size()), large / small);
    ok = ok && large <= 1.5 * small;

    // The import, each size into a register of its own.
    double perRecord[2] = {0, 0};
    const int importCounts[2] = {1000 / scale, 10000 / scale};
    for (int k = 0; k < 2; ++k) {
        const QString folder = dir.filePath(QStringLiteral("import-%1").arg(importCounts[k]));
        QDir().mkpath(folder);
        const QString shp = QDir(folder).filePath(QStringLiteral("parcels"));
        writeInput(shp, importCounts[k]);
        Bench::Modules m(folder);
        const ShapeImport::Contents records =
            ShapeImport::Read(ShapeImport::FilesOf(shp + QStringLiteral(".shp")));
        t.restart();
        const ShapeImport::Result r = ShapeImport::Apply(*m.dm1, m.dm2->Connection(), records, gauges);
        perRecord[k] = seconds(t) / importCounts[k];
        if (r.Parcels != importCounts[k])
            throw VlmError(
                QStringLiteral("import stored %1 of %2 parcels").arg(r.Parcels).arg(importCounts[k]));
    }
    std::printf("import: %.1f us per record at %d, %.1f us at %d, ratio %.2f (limit 1.5)\n",
                perRecord[0] * 1e6, importCounts[0], perRecord[1] * 1e6, importCounts[1],
                perRecord[1] / perRecord[0]);
    ok = ok && perRecord[1] <= 1.5 * perRecord[0];
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    return Bench::runWithDivisor(argc, argv, run);
}
