// The parcel view redrawn with lengths and point numbers over a lease of
// 200 and of 20,000 vertices: closed 10 m squares in rows, each sharing its
// sides with its neighbours, so that the labelled-segment set has work to
// do. Prints the median time per vertex of both; the larger lease may cost
// at most 2 x per vertex what the smaller costs.
#include "map/parcelview/ParcelView.h"
#include "shell/StartData.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// A lease of `squares` closed squares (five vertices each) in rows of 20.
void fill(ParcelView& v, int squares) {
    v.ViewObjects = {};
    for (int s = 0; s < squares; ++s) {
        v.ViewObjects.Items.append(VlmTypes::TArrPoly());
        const double e = 1000 + 10 * (s % 20), n = 2000 + 10 * (s / 20);
        const double ring[5][2] = {{e, n}, {e + 10, n}, {e + 10, n + 10}, {e, n + 10}, {e, n}};
        for (int i = 0; i < 5; ++i)
            v.AddVertex(s, i + 1, i + 1, i + 1, QString::number(i + 1), ring[i][0], ring[i][1], 0);
        v.RecalcObject(s);
    }
    v.ComputeExtent();
}

// The median seconds per vertex of `runs` redraws.
double perVertex(int squares, int runs) {
    ParcelView v;
    v.Hint = QStringLiteral("Lease");
    v.SetControlSize(1600, 1000, 96);
    fill(v, squares);
    v.RefitPending = true;
    v.DrawPicture();
    std::vector<double> t;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        v.DrawPicture();
        t.push_back(timer.nsecsElapsed() / 1e9 / (squares * 5));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    TStartData start;
    start.StartPath = start.WorkPath = dir.path();
    SetStartData(&start);
    const double small = perVertex(40, 21);
    const double large = perVertex(4000, 5);
    const double ratio = large / small;
    std::printf("parcel view redraw: 200 vertices %.2f us/vertex, 20000 vertices %.2f us/vertex, ratio %.2f "
                "(target <= 2)\n",
                small * 1e6, large * 1e6, ratio);
    SetStartData(nullptr);
    return ratio <= 2 ? 0 : 1;
}
