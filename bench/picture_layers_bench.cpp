// Raster notes and neighbour parcels of the parcel picture, on SQLite.
// 1. A 10,000 x 10,000 JPEG (made by ImageMagick, outside this process) is
//    converted to its BMP copy, then the parcel picture is composed with it
//    cropped to the view and whole at a small scale: the peak resident memory
//    must grow by less than a tenth of the picture's 300 MB of pixels.
// 2. The neighbour layer at 1:500 over 1,000 and over 300,000 parcels:
//    the larger register may take at most twice the time of the smaller one.
// Exits with 1 when the memory target or the ratio is missed.
#include "bench/BenchCommit.h"
#include "bench/BenchSupport.h"
#include "bench/PictureBenchSupport.h"
#include "drawing/PictureLayers.h"
#include "geometry/PolygonBlob.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "shell/StartData.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// X runs north and Y east here: neighbours() derives its eastings from Y0 and its northings from
// X0, and SetViewCentre is given the Y value first.
constexpr double X0 = 5400000, Y0 = 1300000;

// On Linux ru_maxrss is in kilobytes and is a high-water mark that does not fall when memory is
// freed. Only the difference of two readings is meaningful, and it shows growth beyond the earlier
// peak. RUSAGE_SELF leaves out child processes such as convert.
double peakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

void exec(QSqlQuery& q) {
    if (!q.exec())
        throw VlmError(q.lastError().text() + QStringLiteral("\n") + q.lastQuery());
}

// A fresh database with the drawing objects stacked on it: layers is built on composer, composer
// on doc, and doc on host. Members are destroyed in reverse order of declaration, so keep host
// declared before the three pointers.
struct Setup : Bench::TempSchema {
    EditorHost host;
    std::unique_ptr<DrawingDocument> doc;
    std::unique_ptr<PictureComposer> composer;
    std::unique_ptr<PictureLayers> layers;
    DrawingDocument::CurrentRows rows;
    Setup() {
        // The image sizes are set before the document is built on the host, which is why doc is
        // created in the body.
        host.VlmImageWidth = host.OBJImageWidth = 1000;
        host.VlmImageHeight = host.OBJImageHeight = 700;
        doc = std::make_unique<DrawingDocument>(host);
        Bench::readFrom(*doc, c, rows);
        composer = std::make_unique<PictureComposer>(*doc);
        layers = std::make_unique<PictureLayers>(*composer);
    }
    // Adds a 40 by 40 square with its lowest corner at (x, y), makes it the current parcel through
    // rows, and returns its ID_Object.
    int parcel(double x, double y) {
        QSqlDatabase db = c.database();
        const SqlDialect& d = c.dialect();
        const int id =
            d.insertRow(db, QStringLiteral("Object"), {"IKN", "Address"},
                        {QStringLiteral("1"), QStringLiteral("вул. Польова, 7")}, QStringLiteral("ID_Object"))
                .toInt();
        const int polygon = d.insertRow(db, QStringLiteral("Polygon"), {"ID_Object", "ID_Layer", "Number"},
                                        {id, 1, 1}, QStringLiteral("ID_Polygon"))
                                .toInt();
        QSqlQuery q(db);
        q.prepare(d.insertSql(QStringLiteral("Point"), {"ID_Polygon", "SortNumber", "Number", "X", "Y"}));
        const double pts[5][2] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}};
        for (int i = 0; i < 5; ++i) {
            q.bindValue(0, polygon);
            q.bindValue(1, i + 1);
            // The fifth row closes the ring: SortNumber 5, but Number 1 and the first corner's
            // coordinates again.
            q.bindValue(2, i < 4 ? i + 1 : 1);
            q.bindValue(3, x + pts[i][0]);
            q.bindValue(4, y + pts[i][1]);
            exec(q);
        }
        rows = DrawingDocument::CurrentRows{id, polygon, polygon, 0, 0};
        return id;
    }
    // Median seconds of the given number of compositions, which must be at least 1. Callers also
    // use it to warm up by dropping the result.
    double compose(int runs) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            doc->ComposeParcelPicture();
            times.push_back(t.nsecsElapsed() / 1e9);
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }
};

bool jpegMemory() {
    // A missing tool counts as a pass, so the exit code then rests on the neighbour part alone.
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty()) {
        std::printf("ImageMagick's convert is missing: the JPEG part is skipped\n");
        return true;
    }
    Setup s;
    QTemporaryDir cache;
    // Must be set before LoadModel, so that files put under the XDG cache directory land in the
    // temporary folder.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const QString jpeg = s.dir.filePath(QStringLiteral("photo.jpg"));
    QProcess make;
    make.start(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("10000x10000"),
                                           QStringLiteral("gradient:navy-orange"), QStringLiteral("-quality"),
                                           QStringLiteral("85"), jpeg});
    // Waits up to ten minutes; a process that did not start, ran too long or returned an error
    // ends the run with its error output.
    if (!make.waitForFinished(600000) || make.exitCode() != 0)
        throw VlmError(QStringLiteral("convert failed: ") +
                       QString::fromLocal8Bit(make.readAllStandardError()));
    const int id = s.parcel(X0, Y0);
    QSqlDatabase db = s.c.database();
    const SqlDialect& d = s.c.dialect();
    // The note carries the picture's path as its text. Its two points tie pixel (0, 0) to (X0 +
    // 50, Y0 - 50) and pixel (10000, 10000) to (X0 - 950, Y0 + 950), which makes 0.1 m per pixel.
    const int note = d.insertRow(db, QStringLiteral("Note"), {"ID_Object", "ID_Layer", "ID_Type", "Note"},
                                 {id, 0, 7, jpeg}, QStringLiteral("ID_Note"))
                         .toInt();
    // The photograph covers 1 km; the parcel lies in its corner.
    for (int i = 0; i < 2; ++i)
        d.insertRow(db, QStringLiteral("NotePoint"),
                    {"ID_Note", "SortNumber", "Number", "Name", "X", "Y", "Xpt", "Ypt"},
                    {note, i + 1, i + 1, QStringLiteral("P"), X0 + 50 - 1000 * i, Y0 - 50 + 1000 * i,
                     10000 * i, 10000 * i},
                    QStringLiteral("ID_NotePoint"));
    s.host.ListLayers[EditorHost::RowNotes].ShownImage = EditorHost::ImageShown;
    // Read after the JPEG and the parcel exist, so their setup is not charged to loading and
    // composing.
    const double before = peakMb();
    QElapsedTimer t;
    t.start();
    StartData().CurrentScale = QStringLiteral("500");
    s.doc->LoadModel(true);
    // Times the whole of LoadModel, the conversion included.
    const double convert = t.nsecsElapsed() / 1e9;
    // The middle of the 40 m parcel, so at 1:500 only a part of the 1 km photograph is in view.
    s.doc->SetViewCentre(false, Y0 + 20, X0 + 20);
    const double cropped = s.compose(3);
    StartData().CurrentScale = QStringLiteral("200000");
    // ViewScale is set along with CurrentScale because the model is not loaded again: 100000 /
    // 200000 = 0.5. The centre moves to the middle of the photograph, halfway between its two tie
    // points.
    s.doc->ViewScale = 100000.0 / 200000;
    s.doc->SetViewCentre(false, Y0 + 450, X0 - 450);
    const double whole = s.compose(3);
    const double grown = peakMb() - before;
    // 10,000 x 10,000 pixels of three bytes make 300 MB, and a tenth of that is 30.
    const bool ok = grown < 30;
    std::printf(
        "JPEG 10000 x 10000: converted in %.2f s; composed cropped %.1f ms, whole at 1:200000 %.1f ms\n",
        convert, cropped * 1e3, whole * 1e3);
    std::printf("peak resident memory grew by %.1f MB (target below 30 MB): %s\n", grown,
                ok ? "met" : "MISSED");
    return ok;
}

// Builds a new database for each register size and compares whole composition times, not times per
// parcel: 300 times as many neighbours may at most double the time.
bool neighbours() {
    double times[2] = {0, 0};
    const int counts[2] = {1000, 300000};
    for (int k = 0; k < 2; ++k) {
        Setup s;
        s.parcel(X0, Y0);
        QSqlDatabase db = s.c.database();
        const SqlDialect& d = s.c.dialect();
        db.transaction();
        QSqlQuery o(db), shp(db);
        o.prepare(d.insertSql(QStringLiteral("Object"), {"IKN", "Address", "Ok"}));
        shp.prepare(d.insertSql(QStringLiteral("ObjShp"),
                                {"ID_Object", "Polygon", "VlmType", "ObjType", "ObjXmin", "ObjYmin",
                                 "ObjXmax", "ObjYmax", "ObjParts", "ObjPoints"}));
        // Columns of a nearly square grid: 31 for 1,000 parcels and 547 for 300,000; the last row
        // is only partly filled.
        const int side = int(std::sqrt(double(counts[k])));
        for (int i = 0; i < counts[k]; ++i) {
            // Squares of 20 m at a pitch of 25 m, centred on the parcel. Both registers are thus
            // equally dense around it and differ only in how far they reach, so the view holds a
            // similar number of neighbours.
            const double e = Y0 - 25 * side / 2 + 25 * (i % side), n = X0 - 25 * side / 2 + 25 * (i / side);
            o.bindValue(0, QStringLiteral("2"));
            o.bindValue(1, QStringLiteral("с. Нове, №%1").arg(i));
            o.bindValue(2, QStringLiteral("ю"));
            exec(o);
            const std::vector<Geometry::ShpPoint> ring{
                {e, n}, {e, n + 20}, {e + 20, n + 20}, {e + 20, n}, {e, n}};
            // Ties the shape to the object inserted just before, so exec(o) must precede this. The
            // bounds bound below repeat the ring's extent, and the counts its one part and five
            // points; change them together with the ring.
            shp.bindValue(0, o.lastInsertId());
            shp.bindValue(1, Geometry::EncodePolygonBlob({0}, ring));
            shp.bindValue(2, 0);
            shp.bindValue(3, 5);
            shp.bindValue(4, e);
            shp.bindValue(5, n);
            shp.bindValue(6, e + 20);
            shp.bindValue(7, n + 20);
            shp.bindValue(8, 1);
            shp.bindValue(9, 5);
            exec(shp);
        }
        Bench::commitOrExit(db);
        StartData().CurrentScale = QStringLiteral("500");
        s.doc->RecalcParcelMeasures();
        // Switched on for this part only; the JPEG part leaves it as it is.
        s.host.NViewAll = true;
        s.doc->SetViewCentre(false, Y0 + 20, X0 + 20);
        // The first drawing of a parcel also reads the widest shape's width.
        const double first = s.compose(1);
        // Two more runs to settle the caches, their result dropped; the median of the next seven
        // is what gets compared.
        s.compose(2);
        times[k] = s.compose(7);
        std::printf("neighbour layer at 1:500 over %6d parcels: %.1f ms (first drawing %.1f ms)\n", counts[k],
                    times[k] * 1e3, first * 1e3);
    }
    const bool ok = times[1] <= 2 * times[0];
    std::printf("ratio %.2f (target at most 2): %s\n", times[1] / times[0], ok ? "met" : "MISSED");
    return ok;
}

int run() {
    // The memory part has to run first: the peak covers the whole process, so an earlier peak from
    // the neighbour part could hide the JPEG's growth. Both results are taken before they are
    // combined, so a missed memory target does not skip the second part.
    const bool memoryOk = jpegMemory();
    const bool neighboursOk = neighbours();
    return memoryOk && neighboursOk ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    return Bench::runInProcess(argc, argv, run);
}
