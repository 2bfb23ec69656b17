// Mouse moves of the drawing editor on SQLite: the pick, edit and label
// tools over a drawing of 100 vertices, 100 labels and 10 other parcels'
// shapes, and over one of 10,000 vertices, 10,000 labels and 1,000 shapes.
// A move's cost per element of the large drawing must be at most twice the
// small one's, and a drag (the pick tool's rubber band, a vertex drag, a
// label drag) runs no statement and no composition. Exits with 1 when a
// target is missed.
#include "BenchSupport.h"
#include "data/SchemaUpgrade.h"
#include "drawing/DrawingInteraction.h"
#include "drawing/PictureCompose.h"
#include "drawing/PictureOverlays.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatementCounter.h"
#include "platform/system/AppPaths.h"
#include "shell/StartData.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace VlmTypes;

namespace {
// A wavy ring of n vertices about (e, n0), closed on its first vertex.
TArrPoly ring(int layer, double e, double n0, double radius, int n) {
    TArrPoly o;
    o.LayerKind = uint8_t(layer);
    o.ObjectKind = ObjectPolygon;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * M_PI * (i % n) / n, r = radius * (1 + 0.05 * std::sin(7 * a));
        TArrPoint v;
        v.Y = e + r * std::sin(a);
        v.X = n0 + r * std::cos(a);
        v.SortNumber = i + 1;
        v.Number = i % n + 1;
        o.Points.append(v);
    }
    return o;
}

struct Drawing {
    EditorHost host;
    DrawingDocument doc{host};
    PictureComposer pc{doc};
    PictureOverlays ov{pc};
    DrawingInteraction d{doc};
    int composed = 0;
    // The document's compositions counted in place of drawn; the vertex
    // marks stay the composer's.
    struct CountedCompositions final : PictureSteps {
        Drawing& D;
        explicit CountedCompositions(Drawing& d) : D(d) {}
        void ComposePicture() override { ++D.composed; }
        void DrawVertexMarkers(int object, int vertex) override { D.pc.DrawVertexMarkers(object, vertex); }
    } compositions{*this};

    // `objects` rings of `perObject` vertices, as many labels as vertices,
    // `neighbours` shapes of 10 points, all about the view's centre.
    Drawing(DbConnection& c, int objects, int perObject, int neighbours) {
        doc.Connection = [&c]() -> DbConnection& { return c; };
        doc.Current = [] { return DrawingDocument::CurrentRows{}; };
        doc.RefreshDatasets = [] {};
        host.VlmImageWidth = host.OBJImageWidth = 800;
        host.VlmImageHeight = host.OBJImageHeight = 600;
        host.NViewAll = true;
        host.Picture.Install(compositions);
        doc.WmfWidth = 8000;
        doc.WmfHeight = 6000;
        doc.AspectX = doc.AspectY = 10;
        StartData().CurrentScale = QStringLiteral("1000");
        doc.SetScaleIndex(12, 0);
        doc.CentreE = 1300000;
        doc.CentreN = 5400000;
        d.Composer = &pc;
        d.Overlays = &ov;
        for (int k = 0; k < objects; ++k)
            doc.Model.Items.append(ring(LayerParcel, 1300000, 5400000, 20 + k * 0.2, perObject));
        for (int i = 0; i < doc.Model.Items.size(); ++i)
            doc.RecalcObject(i);
        doc.OwnObjectCount = int(doc.Model.Items.size());
        const int labels = objects * perObject;
        for (int k = 0; k < labels; ++k) {
            TLabelRecord r;
            r.OwnerKey = k + 1;
            r.Kind = 2;
            const double x = k % 800, y = (k / 800) % 600;
            r.Value(13) = x;
            r.Value(14) = y;
            r.Value(15) = x + 20;
            r.Value(16) = y + 10;
            pc.Labels.push_back(r);
        }
        for (int k = 0; k < neighbours; ++k) {
            Geometry::PolygonShape s;
            for (int i = 0; i <= 10; ++i) {
                const double a = 2 * M_PI * (i % 10) / 10, r = 15 + k * 0.01;
                s.Points.push_back({1300000 + r * std::sin(a), 5400000 + r * std::cos(a)});
            }
            pc.Neighbours.push_back(
                NeighbourShape::FromRow(k + 100, 5, 1300000 - 16, 5400000 - 16, 1300000 + 16, 5400000 + 16, 1,
                                        11, Geometry::EncodePolygonBlob(s), QStringLiteral("сусід"), 0, 0));
        }
    }

    DrawMouseEvent ev(int X, int Y, Qt::MouseButtons held = Qt::NoButton) const {
        DrawMouseEvent e;
        e.Buttons = held;
        e.X = X;
        e.Y = Y;
        return e;
    }
    // Seconds per move over a path around the centre.
    double moves(DrawingInteraction::Tool tool, int count) {
        d.SetTool(tool);
        QElapsedTimer t;
        t.start();
        for (int k = 0; k < count; ++k)
            d.VlmImageMouseMove(ev(380 + k % 40, 280 + (k / 40) % 40));
        return t.nsecsElapsed() / 1e9 / count;
    }
};

int run() {
    QTemporaryDir dir;
    AppPaths::setWorkFolder(dir.path());
    DbConnection c;
    c.open(ConnectionTarget::fromServer(QString(), dir.path()), QStringLiteral("sa"), QString());
    SchemaUpgrade(c).CreateWholeSchema();

    const DrawingInteraction::Tool tools[] = {DrawingInteraction::TbPick, DrawingInteraction::TbEdit,
                                              DrawingInteraction::TbLabel};
    const char* const names[] = {"pick", "edit", "label"};
    Drawing small(c, 1, 100, 10), large(c, 100, 100, 1000);
    bool met = true;
    for (int i = 0; i < 3; ++i) {
        std::vector<double> ts, tl;
        small.moves(tools[i], 50); // warm the caches and the neighbour copies
        large.moves(tools[i], 5);
        for (int r = 0; r < 7; ++r) {
            ts.push_back(small.moves(tools[i], 200));
            tl.push_back(large.moves(tools[i], 10));
        }
        const double perSmall = Bench::median(ts) / 100, perLarge = Bench::median(tl) / 10000;
        const double ratio = perLarge / perSmall;
        std::printf(
            "%-5s move: 100 elements %8.1f us, %6.3f us each; 10,000 elements %9.1f us, %6.3f us each; "
            "ratio %.2f (limit 2)\n",
            names[i], Bench::median(ts) * 1e6, perSmall * 1e6, Bench::median(tl) * 1e6, perLarge * 1e6,
            ratio);
        met = met && ratio <= 2.0;
    }

    // Drags: no statement, no composition.
    Drawing& g = large;
    SqlStatementCounter::start(c.database());
    const int composedBefore = g.composed;
    g.d.SetTool(DrawingInteraction::TbPick);
    DrawMouseEvent press = g.ev(100, 100, Qt::LeftButton);
    press.Button = Qt::LeftButton;
    g.d.VlmImageMouseDown(press);
    for (int k = 0; k < 50; ++k)
        g.d.VlmImageMouseMove(g.ev(100 + k * 5, 100 + k * 3, Qt::LeftButton));
    g.d.SetTool(DrawingInteraction::TbLabel);
    press = g.ev(5, 5, Qt::LeftButton);
    press.Button = Qt::LeftButton;
    g.d.VlmImageMouseDown(press);
    for (int k = 0; k < 50; ++k)
        g.d.VlmImageMouseMove(g.ev(5 + k, 5 + k, Qt::LeftButton));
    g.d.LabelDragging = false;
    g.d.SetTool(DrawingInteraction::TbEdit);
    g.d.EditHit.ObjectIndex = 0;
    g.d.EditHit.VertexIndex = 3;
    g.d.EditHit.OnObject = g.d.EditHit.OnVertex = true;
    g.d.Tracking = true;
    for (int k = 0; k < 50; ++k)
        g.d.VlmImageMouseMove(g.ev(300 + k, 300 - k, Qt::LeftButton));
    const quint64 statements = SqlStatementCounter::count(c.database());
    SqlStatementCounter::stop(c.database());
    const int compositions = g.composed - composedBefore;
    std::printf("drags of the pick, label and edit tools: %llu statements, %d compositions (limit 0)\n",
                (unsigned long long)statements, compositions);
    met = met && statements == 0 && compositions == 0;
    return met ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    return Bench::runInProcess(argc, argv, run);
}
