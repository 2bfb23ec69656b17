// The tiled map print into a PDF at 600 dpi. A drawing over 4 x 4 A4 sheets
// must cost at most 1.5 times per sheet what a drawing of one sheet's paper
// and the same density costs, and the peak resident memory must stay within
// 300 MB: each sheet replays its own part of the picture as vectors, no
// sheet goes through a large raster. Exits with 1 when a target is missed.
#include "bench/BenchSupport.h"
#include "map/print/PMap.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double peakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// A parcel map of w x h millimetres of paper: a 4 mm grid of small parcels,
// each outlined and numbered.
std::shared_ptr<VectorPicture> parcelMap(double w, double h) {
    auto pic = std::make_shared<VectorPicture>(96);
    pic->setSize(int(w * 100), int(h * 100));
    Canvas c(*pic);
    c.setMapMode(Gdi::MM_HIMETRIC);
    c.brush.style = Gdi::BS_CLEAR;
    c.pen = CanvasPen{Qt::black, Gdi::PS_SOLID, 10};
    c.font.height = -150;
    int n = 0;
    for (int y = 0; y + 400 <= int(h * 100); y += 400)
        for (int x = 0; x + 400 <= int(w * 100); x += 400) {
            c.polygon(QPolygon({QPoint(x + 20, -y - 20), QPoint(x + 380, -y - 30), QPoint(x + 370, -y - 380),
                                QPoint(x + 30, -y - 370)}));
            c.textOut(x + 60, -y - 120, QString::number(++n));
        }
    return pic;
}

// The process's processor seconds: what the work costs, whatever else the
// machine runs meanwhile.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// Processor seconds to write the report's sheets; the best of `runs`.
double timePdf(TiledMapReport& r, const QString& pdf, int runs) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double start = cpuSeconds();
        r.WritePdf(pdf, 600);
        best = std::min(best, cpuSeconds() - start);
    }
    return best;
}

TiledMapReport reportOver(double widthMm, double heightMm, bool singleSheet = false) {
    TiledMapReport r;
    r.SingleSheet = singleSheet;
    r.Denominator = 1000;
    r.Picture = parcelMap(widthMm, heightMm);
    r.PictureCentre = QPointF(widthMm * 50, -heightMm * 50);
    // At 1:1000 a metre of ground is a millimetre of paper.
    r.MaxE = widthMm;
    r.MaxN = heightMm;
    r.CentreE = widthMm / 2;
    r.CentreN = heightMm / 2;
    r.PageBorder = r.PageArrow = true;
    r.BuildSheets();
    return r;
}

int run() {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("map.pdf"));
    // A4 bands of 180 x 267 mm; a hair less than the grid so that it stays
    // 4 x 4. A sheet also prints the drawing in its margins, so the one
    // sheet compared is a drawing as large as the paper.
    TiledMapReport one = reportOver(209, 296, true);
    TiledMapReport grid = reportOver(4 * 180 - 1, 4 * 267 - 1);
    if (one.Sheets.size() != 1 || grid.Sheets.size() != 16) {
        std::fprintf(stderr, "unexpected grids: %zu and %zu sheets\n", one.Sheets.size(), grid.Sheets.size());
        return 2;
    }
    timePdf(one, pdf, 2); // warm the fonts and caches
    // Rounds that alternate the two, so that a busy spell of the machine
    // weighs on both alike; the best of each.
    double tOne = 1e9, tGrid = 1e9;
    for (int round = 0; round < 5; ++round) {
        tOne = std::min(tOne, timePdf(one, pdf, 2));
        tGrid = std::min(tGrid, timePdf(grid, pdf, 1));
    }
    timePdf(one, pdf, 1);
    const double sizeOne = QFileInfo(pdf).size() / 1e6;
    timePdf(grid, pdf, 1);
    const double sizeGrid = QFileInfo(pdf).size() / 1e6;
    const double perSheet = tGrid / 16;
    const double peak = peakMb();
    std::printf("one sheet (%zu records): %.3f s of processor, %.2f MB of PDF\n",
                one.Picture->records().size(), tOne, sizeOne);
    std::printf("4 x 4 sheets (%zu records): %.3f s of processor, %.3f s per sheet, %.2f MB of PDF\n",
                grid.Picture->records().size(), tGrid, perSheet, sizeGrid);
    const bool timeOk = perSheet <= 1.5 * tOne;
    const bool memoryOk = peak <= 300;
    std::printf("per-sheet ratio %.2f (target at most 1.5): %s\n", perSheet / tOne,
                timeOk ? "met" : "MISSED");
    std::printf("peak resident memory %.1f MB (target at most 300): %s\n", peak, memoryOk ? "met" : "MISSED");
    return timeOk && memoryOk ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    return Bench::runInProcess(argc, argv, run);
}
