// The drawing primitives of the parcel plans: a sheet of 1,000 styled lines
// (20 vertices each, every line style) and 200 polygons filled by every fill
// code (hatches, tiled patterns, vertex symbols), composed
//   a) straight onto a painter on an image, and
//   b) recorded into a picture and then replayed onto the same image.
// Recording plus replay must cost at most 1.5 times the straight drawing.
// Then one styled line of 100 vertices and one of 10,000: the cost per
// vertex of the long one must be at most twice the short one's.
// Each figure is the median of several runs taking turns. Exits with 1 when
// a target is missed.
#include "geometry/DrawingPrimitives.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {
constexpr int SheetWidth = 42000; // A3 across, 0.01 mm
constexpr int SheetHeight = 29700;

struct Sheet {
    std::vector<QPolygon> lines;
    std::vector<QPolygon> polygons;
};

QPolygon walk(std::mt19937& rng, int vertices, int step) {
    std::uniform_real_distribution<double> turn(-0.8, 0.8);
    std::uniform_int_distribution<int> len(step / 2, step);
    double x = SheetWidth / 2.0, y = -SheetHeight / 2.0, a = 0;
    QPolygon p;
    p.reserve(vertices);
    for (int i = 0; i < vertices; ++i) {
        p.append(QPoint(int(x), int(y)));
        a += turn(rng);
        x = std::clamp(x + len(rng) * std::cos(a), 0.0, double(SheetWidth));
        y = std::clamp(y + len(rng) * std::sin(a), -double(SheetHeight), 0.0);
    }
    return p;
}

Sheet makeSheet() {
    std::mt19937 rng(15);
    Sheet s;
    for (int i = 0; i < 1000; ++i)
        s.lines.push_back(walk(rng, 20, 1500));
    std::uniform_int_distribution<int> cx(3000, SheetWidth - 3000), cy(-SheetHeight + 3000, -3000);
    std::uniform_int_distribution<int> radius(1000, 3000), corners(6, 12);
    for (int i = 0; i < 200; ++i) {
        const int n = corners(rng);
        const int x = cx(rng), y = cy(rng), r = radius(rng);
        QPolygon p;
        for (int k = 0; k < n; ++k) {
            const double a = 2 * M_PI * k / n;
            const double rr = k % 2 ? r : r * 0.6;
            p.append(QPoint(x + int(rr * std::cos(a)), y + int(rr * std::sin(a))));
        }
        s.polygons.push_back(p);
    }
    return s;
}

TVlmSymbols library() {
    QFile f(QStringLiteral(VLM_RESOURCE_DIR "/Symbols.glb"));
    TVlmSymbols lib;
    if (f.open(QIODevice::ReadOnly))
        lib = VlmSymbols::Parse(f.readAll(), f.fileName());
    // The shipped fill patterns (below 8) again from 16 on, where fill codes reach them.
    for (int i = 0; i < 7 && i < lib.Symbols.size(); ++i)
        lib.Symbols.append(lib.Symbols[i]);
    lib.Count = int(lib.Symbols.size());
    return lib;
}

void compose(Canvas& c, const Sheet& s, const Geometry::DrawingContext& ctx) {
    c.setMapMode(Gdi::MM_HIMETRIC);
    int code = 2;
    for (const QPolygon& line : s.lines) {
        c.pen = CanvasPen{Qt::black, Gdi::PS_SOLID, 1};
        Geometry::DrawStyledLine(c, line, code, 1, 1, ctx);
        code = code == 32 ? 2 : code + 1;
    }
    const int fills[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 16, 17, 18, 19, 20, 21, 22};
    int i = 0;
    for (const QPolygon& poly : s.polygons) {
        c.pen = CanvasPen{Qt::darkGreen, Gdi::PS_SOLID, 10};
        c.brush = CanvasBrush{Qt::darkGreen, Gdi::BS_SOLID};
        Geometry::FillPolygonPattern(poly, fills[i++ % 16], c, 1, 1, true, ctx);
    }
}

QImage blank() {
    QImage img(int(SheetWidth * 96 / 2540), int(SheetHeight * 96 / 2540),
               QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(Qt::white);
    return img;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const Sheet sheet = makeSheet();
    const TVlmSymbols lib = library();
    Geometry::DrawingContext ctx;
    ctx.PrintMode = true;
    ctx.Symbols = &lib;
    bool ok = true;

    std::vector<double> straight, recorded, record, replay;
    size_t records = 0;
    for (int run = 0; run < 5; ++run) {
        {
            QImage img = blank();
            QElapsedTimer t;
            t.start();
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            Canvas c(p);
            compose(c, sheet, ctx);
            p.end();
            straight.push_back(t.nsecsElapsed() / 1e6);
        }
        {
            QImage img = blank();
            QElapsedTimer t;
            t.start();
            VectorPicture pic(96);
            pic.setSize(SheetWidth, SheetHeight);
            Canvas c(pic);
            compose(c, sheet, ctx);
            const double r = t.nsecsElapsed() / 1e6;
            QPainter p(&img);
            pic.play(p);
            p.end();
            const double total = t.nsecsElapsed() / 1e6;
            record.push_back(r);
            replay.push_back(total - r);
            recorded.push_back(total);
            records = pic.records().size();
        }
    }
    const double ratio = median(recorded) / median(straight);
    std::printf("sheet: 1000 styled lines, 200 filled polygons, %zu records\n", records);
    std::printf("  straight onto a painter   %8.1f ms\n", median(straight));
    std::printf("  recorded                  %8.1f ms\n", median(record));
    std::printf("  replayed                  %8.1f ms\n", median(replay));
    std::printf("  recorded + replayed       %8.1f ms  (%.2f x straight; target <= 1.5)\n", median(recorded),
                ratio);
    ok = ok && ratio <= 1.5;

    // Per vertex: a short and a long styled line, recorded and replayed.
    std::mt19937 rng(33);
    const QPolygon shortLine = walk(rng, 100, 600);
    const QPolygon longLine = walk(rng, 10000, 600);
    auto perVertex = [&](const QPolygon& line, int repeat) {
        std::vector<double> v;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < repeat; ++i) {
                VectorPicture pic(96);
                Canvas c(pic);
                c.setMapMode(Gdi::MM_HIMETRIC);
                Geometry::DrawStyledLine(c, line, 13, 1, 1, ctx);
            }
            v.push_back(t.nsecsElapsed() / double(repeat) / line.size());
        }
        return median(v);
    };
    const double small = perVertex(shortLine, 1000);
    const double large = perVertex(longLine, 10);
    std::printf(
        "styled line (code 13) per vertex: 100 vertices %.0f ns, 10,000 vertices %.0f ns (%.2f x; target <= "
        "2)\n",
        small, large, large / small);
    ok = ok && large / small <= 2;
    return ok ? 0 : 1;
}
