// The traverse layer of the parcel picture on SQLite: 200 and 2,000 stations,
// each a station object and a station of a traverse of ten, with side
// lengths and measured angles. A station's name is looked up in the label
// index before it is drawn, so the larger scheme must cost at most 15 times
// the smaller one (ten times the labels; a rescan of the index per name
// would make it a hundred). Exits with 1 when the target is missed.
#include "bench/BenchSupport.h"
#include "bench/PictureBenchSupport.h"
#include "drawing/PictureTraverse.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr double E0 = 1300000, N0 = 5400000;

struct Scheme : TraverseScheme {
    bool exists = false;
    QVector<VlmTypes::TMapObject> objects;
    bool Exists() const override { return exists; }
    void Create() override { exists = true; }
    bool Checked(Item) const override { return true; }
    void SetChecked(Item, bool) override {}
    void LoadProjectObjects() override {}
    const QVector<VlmTypes::TMapObject>& Objects() const override { return objects; }
};

// n stations on a grid of 5 m, 50 to a row, around the view's centre.
QVector<VlmTypes::TMapObject> makeScheme(int n) {
    QVector<VlmTypes::TMapObject> r;
    VlmTypes::TMapObject traverse;
    traverse.Kind = 6;
    for (int i = 0; i < n; ++i) {
        VlmTypes::TMapStation s;
        s.Name = QStringLiteral("T%1").arg(i + 1);
        s.Key = i + 1;
        s.Y = E0 - 125 + 5 * (i % 50);
        s.X = N0 - 100 + 5 * (i / 50);
        s.L = 5;
        s.Dcut = 90;
        s.Lcut = 179.5;
        VlmTypes::TMapObject station;
        station.Kind = 0;
        station.Stations = {s};
        r.append(station);
        traverse.Stations.append(s);
        if (traverse.Stations.size() == 10) {
            r.append(traverse);
            traverse.Stations.clear();
        }
    }
    return r;
}

struct Setup : Bench::TempSchema {
    EditorHost host;
    std::unique_ptr<DrawingDocument> doc;
    std::unique_ptr<PictureComposer> composer;
    std::unique_ptr<PictureTraverse> layer;
    DrawingDocument::CurrentRows rows;
    Scheme scheme;
    double layerSeconds = 0;

    Setup() {
        StartData().CurrentScale = QStringLiteral("500");
        QSqlDatabase db = c.database();
        rows.ID_Geodetic = c.dialect()
                               .insertRow(db, QStringLiteral("Geodetic"), {"Name"}, {QStringLiteral("хід")},
                                          QStringLiteral("ID_Geodetic"))
                               .toInt();
        host.VlmImageWidth = host.OBJImageWidth = 1000;
        host.VlmImageHeight = host.OBJImageHeight = 700;
        host.ListLayers[EditorHost::RowTraverse].ShownImage = EditorHost::ImageShown;
        host.nShowGeoLine = true;
        doc = std::make_unique<DrawingDocument>(host);
        Bench::readFrom(*doc, c, rows);
        doc->CentreE = E0;
        doc->CentreN = N0;
        composer = std::make_unique<PictureComposer>(*doc);
        layer = std::make_unique<PictureTraverse>(*composer);
        auto inner = composer->DrawTraverseLayer;
        composer->DrawTraverseLayer = [this, inner](PictureComposer& pc) {
            QElapsedTimer t;
            t.start();
            inner(pc);
            layerSeconds = t.nsecsElapsed() / 1e9;
        };
        TraverseSchemeLink::Set(&scheme);
    }
    ~Setup() { TraverseSchemeLink::Set(nullptr); }

    // Medians of the layer and of the whole composition, seconds.
    std::pair<double, double> compose(int runs) {
        std::vector<double> layers, whole;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            doc->ComposeParcelPicture();
            whole.push_back(t.nsecsElapsed() / 1e9);
            layers.push_back(layerSeconds);
        }
        std::sort(layers.begin(), layers.end());
        std::sort(whole.begin(), whole.end());
        return {layers[layers.size() / 2], whole[whole.size() / 2]};
    }
};

int run() {
    const int counts[2] = {200, 2000};
    double layer[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        Setup s;
        s.scheme.objects = makeScheme(counts[k]);
        s.compose(1);
        const auto [l, w] = s.compose(7);
        layer[k] = l;
        const int labels = LabelIndex::RecordCount(LabelIndex::FileName());
        std::printf("%5d stations: traverse layer %.1f ms, whole picture %.1f ms, %d labels\n", counts[k],
                    l * 1e3, w * 1e3, labels);
    }
    const double ratio = layer[1] / layer[0];
    const bool ok = ratio <= 15;
    std::printf("ratio %.2f (target at most 15): %s\n", ratio, ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    return Bench::runInProcess(argc, argv, run);
}
