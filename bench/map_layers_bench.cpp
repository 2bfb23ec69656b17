// The map document's layers beneath the parcel picture: a polygon layer of
// 10,000 and one of 100,000 squares on a grid, each viewed on 1 % of its
// area. Records are read by their index offsets and those outside the view
// only to their box, so the larger layer must cost at most 12 times the
// smaller one, and the bytes read must be exactly the header, every
// record's head and the points of the records whose box meets the view.
// Exits with 1 when either is missed.
#include "bench/BenchSupport.h"
#include "common/ShapeFile.h"
#include "drawing/PictureMapLayers.h"
#include "platform/system/DbaseTable.h"
#include "shell/StartData.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// Step is twice Side, so gaps of 10 m separate the squares and neighbours never touch.
constexpr double Step = 20; // grid spacing, m
constexpr double Side = 10; // square side, m

// Stands in for the map document: one layer at index 0, no shadows, and coordinates passed through
// undecoded. MapImage hands out the member itself, which lets measure read the objects' Drawn
// marks from the same view afterwards.
struct Link : MapDocumentLink {
    QString folder;
    MapVlmView view;
    void ShowWindow() override {}
    std::vector<int> LayerOrder() const override { return {0}; }
    QString Folder() const override { return folder; }
    MapVlmView& MapImage() override { return view; }
    void DrawPolygonShadow(Canvas&, const QPolygon&) override {}
    double DecodeShapeCoordinate(double value, int) const override { return value; }
};

// The shape format mixes byte orders: file code, lengths, offsets and record numbers are
// big-endian, types, counts and coordinates little-endian. There is no bounds check, so b must
// already reach at + 4; memcpy spares the caller any care for alignment.
void put32be(QByteArray& b, qsizetype at, int32_t v) {
    const uint32_t x = qToBigEndian(uint32_t(v));
    std::memcpy(b.data() + at, &x, 4);
}
void put32(QByteArray& b, qsizetype at, int32_t v) {
    const uint32_t x = qToLittleEndian(uint32_t(v));
    std::memcpy(b.data() + at, &x, 4);
}
// The swap is done on the integer holding the bits, because a byte-swapped double must not pass
// through a floating-point variable.
void putD(QByteArray& b, qsizetype at, double v) {
    uint64_t x = 0;
    std::memcpy(&x, &v, 8);
    x = qToLittleEndian(x);
    std::memcpy(b.data() + at, &x, 8);
}

// n squares, `columns` to a row, as parcels.shp, .shx and .dbf.
void writeLayer(const QString& folder, int n, int columns) {
    // Record content in bytes: type, box and two counts make 44, the single part start 4, five
    // points 16 each, 128 together. With its 8-byte header a record takes 136.
    constexpr int content = 44 + 4 + 16 * 5;
    // Both buffers get their final size at once, zero-filled, so header bytes not set below stay
    // zero. For 10,000 squares that is 1,360,100 and 80,100 bytes.
    QByteArray shp(100 + qsizetype(n) * (8 + content), '\0'), shx(100 + qsizetype(n) * 8, '\0');
    for (QByteArray* b : {&shp, &shx}) {
        put32be(*b, 0, 9994);
        // Lengths and offsets in this format count 16-bit words, hence the halving here and below.
        put32be(*b, 24, int32_t(b->size() / 2));
        put32(*b, 28, 1000);
        put32(*b, 32, 5);
    }
    DbaseTable table;
    table.Fields = {{"NAME", 8}};
    for (int i = 0; i < n; ++i) {
        // The integer division gives the row before Step makes it a double: with 100 columns,
        // square 101 lies in column 1, row 1, at (20, 20).
        const double x = (i % columns) * Step, y = (i / columns) * Step;
        const qsizetype at = 100 + qsizetype(i) * (8 + content);
        // Index entry i must name the very place where record i is written. Record 0 starts at
        // byte 100, word 50; record 1 at byte 236, word 118.
        put32be(shx, 100 + 8 * qsizetype(i), int32_t(at / 2));
        put32be(shx, 100 + 8 * qsizetype(i) + 4, content / 2);
        put32be(shp, at, i + 1);
        put32be(shp, at + 4, content / 2);
        const qsizetype c = at + 8;
        put32(shp, c, 5);
        putD(shp, c + 4, x);
        putD(shp, c + 12, y);
        putD(shp, c + 20, x + Side);
        putD(shp, c + 28, y + Side);
        put32(shp, c + 36, 1);
        put32(shp, c + 40, 5);
        put32(shp, c + 44, 0);
        // Clockwise, as an outer ring must run in a shape file, and closed by repeating the first
        // corner, which makes five points of four corners.
        const double ring[5][2] = {{x, y}, {x, y + Side}, {x + Side, y + Side}, {x + Side, y}, {x, y}};
        for (int p = 0; p < 5; ++p) {
            putD(shp, c + 48 + 16 * p, ring[p][0]);
            putD(shp, c + 56 + 16 * p, ring[p][1]);
        }
        // Attribute rows belong to shapes by position, so a row is appended in the same pass as
        // its record.
        table.Records.append({QStringLiteral("P%1").arg(i + 1)});
    }
    for (const auto& [name, bytes] : {std::pair{"parcels.shp", shp}, std::pair{"parcels.shx", shx}}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw VlmError(QStringLiteral("Не удалось записать файл %1").arg(f.fileName()));
    }
    table.Write(folder + QStringLiteral("/parcels.dbf"));
}

struct Result {
    double seconds = 0;
    qint64 bytes = 0;
    qint64 expectedBytes = 0;
    int drawn = 0;
};

Result measure(int n, int runs) {
    QTemporaryDir dir;
    // Rounded up so that columns times columns holds n: 100 for 10,000, and 317 for 100,000, where
    // the last row stays partly empty.
    const int columns = int(std::ceil(std::sqrt(double(n))));
    writeLayer(dir.path(), n, columns);
    const double extent = columns * Step;
    const double viewWidth = extent / 10; // 1 % of the area

    Link link;
    link.folder = dir.path();
    link.view.PixelWidth = link.view.PixelHeight = 400;
    link.view.UnitsPerPixelX = link.view.UnitsPerPixelY = 25;
    MapTypes::TMapLayer layer;
    layer.MapType = 1;
    layer.ObjType = 3;
    layer.FileName = QStringLiteral("parcels.shp");
    layer.Visible = true;
    layer.PenStyle = 1;
    layer.PenMode = 4;
    layer.BrushStyle = 0;
    layer.BrushColor = 0xC0FFC0;
    layer.ViewNameObj = true;
    layer.ViewFieldName = QStringLiteral("name");
    layer.Font.FontName = QStringLiteral("Arial");
    layer.Font.FontSize = 8;
    // The index is read here, outside the timed runs; the timing covers the drawing alone.
    layer.Objects = ShapeFile::ReadIndex(dir.path() + QStringLiteral("/parcels.shx"));
    // The layer is copied into the view, so it must be complete by now.
    link.view.Project.Layers = {layer};

    EditorHost host;
    host.VlmImageWidth = host.VlmImageHeight = 400;
    DrawingDocument doc(host);
    // The shift of 5 m keeps the view's edges off the squares' sides, where rounding could decide
    // whether a box is met. With 100 columns the view centres on 1005 and ends near 905 and 1105,
    // midway along a side.
    doc.CentreE = doc.CentreN = extent / 2 + Step / 4;
    doc.WmfWidth = doc.WmfHeight = 10000;
    doc.AspectX = doc.AspectY = 25;
    doc.PointRotation = 0;
    // The picture is 10,000 units of 0.01 mm wide, 100 mm, and a metre has 100,000 of them. A view
    // of 200 m thus gives 1:2000 and a ViewScale of 50 units per metre.
    const int D = int(std::lround(viewWidth * 100000 / 10000));
    StartData().CurrentScale = QString::number(D);
    doc.ViewScale = 100000.0 / D;
    PictureComposer pc(doc);
    PictureMapLayers layers(pc, nullptr);
    layers.Link = &link;

    // What must be read: the header, every record's head, and the part
    // start and points of the records whose box meets the view.
    const QPointF lb = doc.ScreenToWorld(0, 400), rt = doc.ScreenToWorld(400, 0);
    Result r;
    r.expectedBytes = 100;
    for (int i = 0; i < n; ++i) {
        const double x = (i % columns) * Step, y = (i / columns) * Step;
        // The comparisons are inclusive, so a box that just touches the view counts as met.
        const bool meets = y <= rt.y() && y + Side >= lb.y() && x <= rt.x() && x + Side >= lb.x();
        // 52 bytes for a record passed over, 84 more for one that is met.
        r.expectedBytes += 8 + 44 + (meets ? 4 + 16 * 5 : 0);
    }

    std::vector<double> times;
    for (int k = 0; k < runs; ++k) {
        VectorPicture picture(96);
        picture.setSize(10000, 10000);
        Canvas canvas(picture);
        canvas.setMapMode(Gdi::MM_HIMETRIC);
        pc.C = &canvas;
        QElapsedTimer t;
        t.start();
        layers.DrawMapLayers();
        times.push_back(t.nsecsElapsed() / 1e9);
        // The canvas ends with this pass of the loop, so the composer must not keep its address.
        pc.C = nullptr;
    }
    std::sort(times.begin(), times.end());
    r.seconds = times[times.size() / 2];
    // Taken after the last run, yet compared with the bytes of a single pass.
    r.bytes = layers.ShapeBytesRead;
    for (const MapTypes::TMapObject& o : link.view.Project.Layers[0].Objects)
        r.drawn += o.Drawn;
    return r;
}

int run() {
    const int counts[2] = {10000, 100000};
    Result r[2];
    bool bytesOk = true;
    for (int k = 0; k < 2; ++k) {
        r[k] = measure(counts[k], 7);
        std::printf("%6d polygons: %.2f ms, %d drawn, %lld bytes read of the shape file (expected %lld)\n",
                    counts[k], r[k].seconds * 1e3, r[k].drawn, (long long)r[k].bytes,
                    (long long)r[k].expectedBytes);
        // Gathered without stopping, so both sizes are measured and printed even when the first
        // differs.
        bytesOk &= r[k].bytes == r[k].expectedBytes;
    }
    const double ratio = r[1].seconds / r[0].seconds;
    const bool ok = ratio <= 12 && bytesOk;
    std::printf("ratio %.2f (target at most 12), bytes %s: %s\n", ratio, bytesOk ? "as expected" : "DIFFER",
                ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    return Bench::runInProcess(argc, argv, run);
}
