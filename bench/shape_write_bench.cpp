// Writing shapefile layers, each measured beside GDAL in the same run, on
// 200,000 generated polygons with attributes: copying the layer (the reader
// in, the writer and the table out; limit: ogr2ogr's copy), deleting 100
// objects in one pass (limit: ogr2ogr -where leaving out their FIDs), and
// the index refresh after a write-back at 100,000 and 1,000,000 records
// (limit: 12 times). Exits with 1 when a limit is missed. A divisor of the
// counts as the first argument (10: a tenth) makes a quick run.
#include "bench/BenchSupport.h"
#include "common/ShapeFile.h"
#include "map/document/MapDocument.h"
#include "platform/VlmError.h"
#include "platform/system/DbaseTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {
using Bench::ogr2ogr;
using Bench::seconds;

// Squares of 40 by 40 on a grid of 50, 1000 to a row, so neighbours never touch: number 1001
// starts at (300050, 5400050). The ring runs clockwise and repeats its first point, as shapefiles
// want for an outer ring.
QVector<MapTypes::TMapPoint> square(int i) {
    const double x = 300000 + 50 * (i % 1000), y = 5400000 + 50 * (i / 1000);
    return {{x, y, 0}, {x, y + 40, 0}, {x + 40, y + 40, 0}, {x + 40, y, 0}, {x, y, 0}};
}

// The order matters: `writeLayer` and `copyLayer` address these columns by their positions 0 to 3.
QList<DbaseField> fields() {
    return {{QStringLiteral("ID"), 10, 'N', 0},
            {QStringLiteral("NAME"), 40, 'C', 0},
            {QStringLiteral("AREA"), 12, 'N', 2},
            {QStringLiteral("DATEEDIT"), 8, 'D', 0}};
}

// n polygons (or points) with attributes, written front to back.
void writeLayer(const QString& base, int n, bool points) {
    QFile shp(base + ".shp"), shx(base + ".shx"), dbf(base + ".dbf");
    for (QFile* f : {&shp, &shx, &dbf})
        if (!f->open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw VlmError(f->fileName());
    DbaseWriter t(dbf, DbaseEmptyTable(fields(), QDate(2024, 1, 1), 0x57), DbaseCodePage::Utf8,
                  dbf.fileName());
    if (points) {
        // The points are put together by hand, without `ShapeWriter`. The header mixes byte orders
        // as the format does: the file code is big-endian, the version and the shape type (1,
        // point) little-endian.
        QByteArray h(100, '\0');
        ShapeFile::PutBE32(h, 0, 9994);
        ShapeFile::PutLE32(h, 28, 1000);
        ShapeFile::PutLE32(h, 32, 1);
        QByteArray shpBytes = h, shxBytes = h;
        // The exact size of header and records, 28,000,100 bytes for a million points, so the
        // buffer doesn't grow and get copied in the loop.
        shpBytes.reserve(100 + 28 * qsizetype(n));
        for (int i = 0; i < n; ++i) {
            // An 8-byte record header (number from 1, content length) and 20 bytes of content: the
            // type and two doubles. Lengths count 16-bit words, hence the 10.
            QByteArray rec(28, '\0');
            ShapeFile::PutBE32(rec, 0, i + 1);
            ShapeFile::PutBE32(rec, 4, 10);
            ShapeFile::PutLE32(rec, 8, 1);
            ShapeFile::PutDouble(rec, 12, square(i)[0].X);
            ShapeFile::PutDouble(rec, 20, square(i)[0].Y);
            QByteArray entry(8, '\0');
            // Taken before the record is appended, so it is the record's own start, also in 16-bit
            // words: 50 for the first point, 64 for the second.
            ShapeFile::PutBE32(entry, 0, int32_t(shpBytes.size() / 2));
            ShapeFile::PutBE32(entry, 4, 10);
            shpBytes += rec;
            shxBytes += entry;
        }
        shp.write(shpBytes);
        shx.write(shxBytes);
    } else {
        ShapeWriter::Writer w(shp, shx, 5, shp.fileName());
        for (int i = 0; i < n; ++i)
            w.Append({0}, square(i));
        w.Finish();
    }
    // A table row belongs to the shape at the same position, so this loop must write as many rows,
    // in the same order, as the shapes above. The area of 1600 is that of the 40 by 40 square.
    for (int i = 0; i < n; ++i) {
        t.Append();
        t.SetNumber(0, i + 1);
        t.SetText(1, QStringLiteral("Ділянка %1").arg(i));
        t.SetNumber(2, 1600);
        t.SetDate(3, QDate(2024, 1, 1).addDays(i % 300));
        t.Post();
    }
    t.Finish();
    QFile cpg(base + ".cpg");
    // Names the encoding of the table for other readers such as ogr2ogr; it has to agree with the
    // code page given to `DbaseWriter`.
    cpg.open(QIODevice::WriteOnly);
    cpg.write("UTF-8");
}

// The layer copied as the program reads and writes it.
void copyLayer(const QString& from, const QString& to) {
    const QVector<ShapeFile::IndexEntry> index = ShapeFile::ReadIndexEntries(from + ".shx");
    // Read through a mapping of the file, as the layer index reads it.
    QFile source(from + ".shp");
    if (!source.open(QIODevice::ReadOnly))
        throw VlmError(source.fileName());
    const uchar* mapped = source.map(0, source.size());
    if (!mapped)
        throw VlmError(source.fileName());
    // `fromRawData` wraps the mapped bytes without copying them, so they are valid only while
    // `source` lives. `source` is declared before `in` and therefore destroyed after it; keep that
    // order.
    ShapeReader in(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), source.size()),
                   source.fileName());
    DbaseReader rows(from + ".dbf");
    QFile shp(to + ".shp"), shx(to + ".shx"), dbf(to + ".dbf");
    for (QFile* f : {&shp, &shx, &dbf})
        if (!f->open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw VlmError(f->fileName());
    ShapeWriter::Writer w(shp, shx, in.ShapeType(), shp.fileName());
    DbaseWriter t(dbf, DbaseEmptyTable(rows.Fields(), QDate::currentDate(), 0x57), rows.CodePage(),
                  dbf.fileName());
    QVector<int32_t> starts;
    QVector<MapTypes::TMapPoint> points;
    for (qsizetype i = 0; i < index.size(); ++i) {
        // Record numbers start at 1, the index list at 0. The head is read first, with the place
        // and length from the .shx, then the parts of that same record.
        in.ReadHead(int(i + 1), index[i].Offset, index[i].ContentLength);
        in.ReadParts(starts, points);
        w.Append(starts, points);
        t.Append();
        t.SetNumber(0, rows.Value(quint32(i + 1), 0).toDouble());
        t.SetText(1, rows.Value(quint32(i + 1), 1));
        t.SetNumber(2, rows.Value(quint32(i + 1), 2).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
        t.SetDate(3, QDate::fromString(rows.Value(quint32(i + 1), 3), QStringLiteral("dd.MM.yyyy")));
        t.Post();
    }
    w.Finish();
    t.Finish();
}

// `QFile::copy` refuses to overwrite, so an existing target is removed beforehand.
void copyFiles(const QString& from, const QString& to) {
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"}) {
        QFile::remove(to + ext);
        QFile::copy(from + ext, to + ext);
    }
}

// Prints the figures and their ratio; whether the ratio holds.
bool report(const char* what, double ours, double theirs, double limit) {
    const bool ok = ours / theirs <= limit;
    std::printf("%-52s %9.3f s  %9.3f s  ratio %6.2f  (limit %.2f) %s\n", what, ours, theirs, ours / theirs,
                limit, ok ? "ok" : "OVER");
    return ok;
}

bool copyAndDelete(const QTemporaryDir& dir, const QString& src, int n) {
    writeLayer(src, n, false);
    std::printf("%d polygons with attributes\n", n);

    // Copying the layer.
    QElapsedTimer t;
    t.start();
    copyLayer(src, dir.filePath("ours"));
    const double ours = seconds(t);
    const double gdal = ogr2ogr({"-f", "ESRI Shapefile", dir.filePath("gdal.shp"), src + ".shp"});
    bool ok = report("copy: reader in, writer and table out / ogr2ogr", ours, gdal, 1.0);

    // Deleting 100 objects in one pass.
    QVector<int> gone;
    QStringList fids;
    for (int k = 0; k < 100; ++k) {
        // The step of 7919 spreads the objects over the layer, wrapping at n and so not in
        // ascending order: with n = 200,000, k = 25 gives 197,988 and k = 26 gives 5,907. The same
        // numbers go to ogr2ogr as FIDs, which start at 0 in a shapefile.
        gone.append(int((qint64(k) * 7919 + 13) % n));
        fids << QString::number(gone.last());
    }
    // The removal changes its files in place, so it works on a copy; ogr2ogr still needs the whole
    // source below. The timer restarts only after the copying.
    copyFiles(src, dir.filePath("del"));
    const ShapeFile::LayerFiles files{dir.filePath("del.shp"), dir.filePath("del.shx"),
                                      dir.filePath("del.dbf")};
    t.restart();
    ShapeWriter::RemoveRecords(files, gone);
    const double del = seconds(t);
    const double gdalDel = ogr2ogr({"-f", "ESRI Shapefile", dir.filePath("gdaldel.shp"), src + ".shp",
                                    "-where", "FID NOT IN (" + fids.join(",") + ")"});
    ok = report("delete 100 in one pass / ogr2ogr -where", del, gdalDel, 1.0) && ok;
    return ok;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A zero, negative or non-numeric argument becomes 1, which keeps the divisions below valid.
    const int divisor = argc > 1 ? std::max(1, atoi(argv[1])) : 1;
    // "index" as the second argument measures the index refresh only.
    const bool indexOnly = argc > 2 && QByteArray(argv[2]) == "index";
    QTemporaryDir dir;
    const QString src = dir.filePath("src");
    const int n = 200000 / divisor;
    // With `indexOnly` set, `||` skips the copy and delete part and `ok` starts as true.
    bool ok = indexOnly || copyAndDelete(dir, src, n);

    // The index refresh after a write-back.
    QElapsedTimer t;
    double refresh[2] = {0, 0};
    const int sizes[2] = {100000 / divisor, 1000000 / divisor};
    for (int k = 0; k < 2; ++k) {
        const QString base = dir.filePath(QStringLiteral("index%1").arg(k));
        writeLayer(base, sizes[k], true);
        MapDocument doc;
        doc.LayerFolder = dir.path();
        MapTypes::TMapLayer l;
        l.FileName = base + ".shp";
        l.MapType = 1;
        l.Edited = true;
        doc.View.Project.Layers.append(l);
        // The first read, which builds the index, stays out of the timing; the loop times repeated
        // reads of the same layer with the second argument set.
        doc.ReadLayerIndex(0);
        double best = 1e9;
        // The small layer gets more repetitions because a short time is disturbed more easily; the
        // fastest one counts.
        for (int r = 0; r < (k == 0 ? 20 : 5); ++r) {
            t.restart();
            doc.ReadLayerIndex(0, true);
            best = std::min(best, seconds(t));
        }
        refresh[k] = best;
        std::printf("index refresh of %d records: %.3f s\n", sizes[k], best);
    }
    // Here the limit compares the program with itself: ten times the records may take at most 12
    // times as long, so growth must stay close to linear.
    ok = report("index refresh: 1,000,000 / 100,000 records", refresh[1], refresh[0], 12.0) && ok;
    return ok ? 0 : 1;
}
