// MIF/MID and DXF on SQLite, each measured beside GDAL's ogr2ogr in the same
// run. The DXF export (no labels) of 100,000 and of 500,000 marked
// eight-vertex parcels read from the register in chunks of keys (limit:
// ogr2ogr -f DXF converting the same parcels from a shapefile), and its cost
// per parcel at 100,000 against 10,000 (limit 1.5); the MIF export of
// 100,000 (limit: ogr2ogr -f "MapInfo File" from that shapefile); reading
// our 100,000-polyline DXF and 100,000-region MIF into runs (limit: ogr2ogr
// -f Memory of the same file). A divisor of the counts as the first argument
// (10: a tenth) makes a quick run; "mif" as the second measures the MIF
// export alone, and a folder as the third keeps its two files there.
#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"
#include "bench/OctagonParcels.h"
#include "common/GreedGauges.h"
#include "data/SchemaUpgrade.h"
#include "exchange/cad/Dxf.h"
#include "exchange/cad/ImportedRun.h"
#include "exchange/cad/MifMid.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/system/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {
using Bench::ogr2ogr;
using Bench::seconds;
using namespace Bench::Octagons;

// The file read as the imports read it.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("cannot read ") + path);
    return ImportedRun::ReadWhole(f);
}

struct Register {
    DbConnection c;
    QList<int> keys;
    QString shapefile;
    Register(const QString& folder, int n) {
        QDir().mkpath(folder);
        c.open(ConnectionTarget::fromServer(QString(), folder), QStringLiteral("sa"), QString());
        SchemaUpgrade(c).CreateWholeSchema();
        keys = fillRegister(c, n);
        shapefile = QDir(folder).filePath(QStringLiteral("parcels"));
        writeInput(shapefile, n);
        shapefile += QStringLiteral(".shp");
    }
};

double dxfExport(Register& r, const QString& path) {
    GreedGauges gauges;
    QElapsedTimer t;
    t.start();
    Dxf::ExportDxf(r.c, r.keys, path, Dxf::DxfOptions(), Precision::PrecisionSettings(), gauges);
    return seconds(t);
}

bool mifExport(Register& r, const QTemporaryDir& dir, int count,
               const Precision::PrecisionSettings& precision) {
    GreedGauges gauges;
    QElapsedTimer t;
    t.start();
    MifMid::Export(r.c, r.keys, dir.filePath(QStringLiteral("middle.mif")), true, false, precision, gauges);
    const double ours = seconds(t);
    const double gdal = ogr2ogr({QStringLiteral("-f"), QStringLiteral("MapInfo File"),
                                 dir.filePath(QStringLiteral("gdal100.mif")), r.shapefile,
                                 QStringLiteral("-dsco"), QStringLiteral("FORMAT=MIF")});
    std::printf(
        "MIF export of %d parcels: ours %.2f s, ogr2ogr -f \"MapInfo File\" %.2f s, ratio %.2f (limit 1)\n",
        count, ours, gdal, ours / gdal);
    return ours <= gdal;
}

int run(int scale) {
    QTemporaryDir dir;
    AppPaths::setWorkFolder(dir.path());
    bool ok = true;
    const Precision::PrecisionSettings precision;

    const int small = 10000 / scale, middle = 100000 / scale, large = 500000 / scale;
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 2 && args[2] == QLatin1String("mif")) {
        Register r100(dir.filePath(QStringLiteral("r100")), middle);
        const bool fast = mifExport(r100, dir, middle, precision);
        if (args.size() > 3) {
            const QDir folder(args[3]), registerFolder(dir.filePath(QStringLiteral("r100")));
            const QStringList registerFiles = registerFolder.entryList(QDir::Files);
            for (const QString& name : registerFiles + QStringList{"middle.mif", "middle.mid"}) {
                const QString from =
                    registerFiles.contains(name) ? registerFolder.filePath(name) : dir.filePath(name);
                QFile::remove(folder.filePath(name));
                QFile::copy(from, folder.filePath(name));
            }
        }
        return fast ? 0 : 1;
    }
    Register r10(dir.filePath(QStringLiteral("r10")), small);
    const double perSmall = dxfExport(r10, dir.filePath(QStringLiteral("small.dxf"))) / small;

    Register r100(dir.filePath(QStringLiteral("r100")), middle);
    const QString dxf100 = dir.filePath(QStringLiteral("middle.dxf"));
    const double ours100 = dxfExport(r100, dxf100);
    const double gdal100 = ogr2ogr({QStringLiteral("-f"), QStringLiteral("DXF"),
                                    dir.filePath(QStringLiteral("gdal100.dxf")), r100.shapefile});
    std::printf("DXF export of %d parcels: ours %.2f s, ogr2ogr -f DXF %.2f s, ratio %.2f (limit 1)\n",
                middle, ours100, gdal100, ours100 / gdal100);
    ok = ok && ours100 <= gdal100;
    const double perMiddle = ours100 / middle;
    std::printf("DXF export: %.1f us per parcel at %d, %.1f us at %d, ratio %.2f (limit 1.5)\n",
                perSmall * 1e6, small, perMiddle * 1e6, middle, perMiddle / perSmall);
    ok = ok && perMiddle <= 1.5 * perSmall;

    // The MIF export of the same parcels.
    ok = mifExport(r100, dir, middle, precision) && ok;
    const QString mif100 = dir.filePath(QStringLiteral("middle.mif"));
    QElapsedTimer t;

    // Reading the files just written into runs.
    for (const QString& path : {dxf100, mif100}) {
        const bool isDxf = path.endsWith(QLatin1String(".dxf"));
        t.restart();
        const QByteArray text = readAll(path);
        qsizetype runs = 0;
        if (isDxf)
            for (const auto& list : Dxf::Read(text, path))
                runs += list.size();
        else
            runs = MifMid::Read(text, path).size();
        const double ours = seconds(t);
        const double gdal =
            ogr2ogr({QStringLiteral("-f"), QStringLiteral("Memory"), QStringLiteral("mem"), path});
        std::printf("reading %lld runs of %s: ours %.2f s, ogr2ogr -f Memory %.2f s, ratio %.2f (limit 1)\n",
                    static_cast<long long>(runs), isDxf ? "DXF" : "MIF", ours, gdal, ours / gdal);
        ok = ok && ours <= gdal;
    }

    Register r500(dir.filePath(QStringLiteral("r500")), large);
    const double ours500 = dxfExport(r500, dir.filePath(QStringLiteral("large.dxf")));
    const double gdal500 = ogr2ogr({QStringLiteral("-f"), QStringLiteral("DXF"),
                                    dir.filePath(QStringLiteral("gdal500.dxf")), r500.shapefile});
    std::printf("DXF export of %d parcels: ours %.2f s, ogr2ogr -f DXF %.2f s, ratio %.2f (limit 1)\n", large,
                ours500, gdal500, ours500 / gdal500);
    ok = ok && ours500 <= gdal500;
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    return Bench::runWithDivisor(argc, argv, run);
}
