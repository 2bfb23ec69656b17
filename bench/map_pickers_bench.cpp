// The graphic-primitive picker over generated libraries of 200 and 2,000
// primitives (a few strokes each), offscreen: opening it and scrolling page
// by page to its end, and repainting one page of cells once the pictures are
// made. Opening and scrolling the larger library must cost at most 12 times
// the smaller one, repainting a page at most twice across the sizes. Exits
// with 1 when either is missed.
#include "common/VlmSymbols.h"
#include "map/symbols/FSSymbol.h"
#include "shell/StartData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cstdio>

namespace {
TVlmSymbols library(int count) {
    TVlmSymbols lib;
    for (int i = 0; i < count; ++i) {
        TVlmSymbol s;
        s.Name = QStringLiteral("Знак %1").arg(i);
        s.Kind = quint8(i % 3);
        s.Width = 400 + (i % 7) * 50;
        s.Height = 400 + (i % 5) * 50;
        for (int k = 0; k < 4; ++k) {
            TVlmStroke t;
            t.Kind = quint8(k);
            t.PenColor = 0x0000FFu * quint32(k + 1);
            t.BrushColor = 0x00FF00;
            const int r = 50 + 40 * k;
            if (k == 1 || k == 2)
                t.Points = {QPoint(-r, r), QPoint(r, -r)};
            else
                t.Points = {QPoint(-r, 0), QPoint(0, r), QPoint(r, 0), QPoint(0, -r), QPoint(-r, 0)};
            t.PointCount = int(t.Points.size());
            s.Strokes << t;
        }
        s.StrokeCount = int(s.Strokes.size());
        lib.Symbols << s;
    }
    lib.Count = count;
    return lib;
}

struct Result {
    double open = 0; // ms: open and scroll to the end, best of the runs
    double page = 0; // ms: one page repainted, best of the runs
};

Result run(int count) {
    StartData().Symbols = library(count);
    Result r{1e300, 1e300};
    for (int pass = 0; pass < 3; ++pass) {
        QElapsedTimer t;
        t.start();
        TSelectSymbols picker;
        picker.prepare();
        picker.show();
        QScrollBar* bar = picker.DrawGrid1->verticalScrollBar();
        for (int at = 0;; at += bar->pageStep()) {
            bar->setValue(std::min(at, bar->maximum()));
            picker.DrawGrid1->viewport()->grab();
            if (at >= bar->maximum())
                break;
        }
        r.open = std::min(r.open, t.nsecsElapsed() / 1e6);
        bar->setValue(bar->maximum() / 2);
        for (int i = 0; i < 20; ++i) {
            t.restart();
            picker.DrawGrid1->viewport()->grab();
            r.page = std::min(r.page, t.nsecsElapsed() / 1e6);
        }
    }
    return r;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Result small = run(200), large = run(2000);
    const double openRatio = large.open / std::max(small.open, 1e-3);
    const double pageRatio = large.page / std::max(small.page, 1e-3);
    std::printf("open and scroll:  200: %8.2f ms  2000: %8.2f ms  ratio %.2f (at most 12)\n", small.open,
                large.open, openRatio);
    std::printf("repaint one page: 200: %8.3f ms  2000: %8.3f ms  ratio %.2f (at most 2)\n", small.page,
                large.page, pageRatio);
    const bool ok = openRatio <= 12 && pageRatio <= 2;
    std::printf("%s\n", ok ? "ok" : "MISSED");
    return ok ? 0 : 1;
}
