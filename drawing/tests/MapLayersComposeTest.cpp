// The map document's layers in a whole composition of the parcel picture:
// drawn under the row "карта", beneath the parcel, with the canvas put back
// for the layers that follow.
#include "common/ShapeFile.h"
#include "drawing/PictureLayers.h"
#include "drawing/PictureMapLayers.h"
#include "drawing/tests/PictureFixture.h"
#include "platform/system/DbaseTable.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstring>

namespace {
// Serves a document of one layer: LayerOrder names index 0 whatever the project holds, so
// Project.Layers must have a layer before the row is shown. The counter tells whether the
// composition asked for the window.
struct OnePointDocument : MapDocumentLink {
    int shown = 0;
    QString folder;
    MapVlmView view;
    void ShowWindow() override { ++shown; }
    std::vector<int> LayerOrder() const override { return {0}; }
    QString Folder() const override { return folder; }
    MapVlmView& MapImage() override { return view; }
    void DrawPolygonShadow(Canvas&, const QPolygon&) override {}
    double DecodeShapeCoordinate(double value, int) const override { return value; }
};

// Copies raw bytes, so the caller has already turned the value into file byte order and sized the
// buffer to hold it.
void put(QByteArray& b, qsizetype at, const void* v, int n) {
    std::memcpy(b.data() + at, v, size_t(n));
}

// A point layer of one point (easting, northing) named `name`.
void writePointLayer(const QString& folder, double e, double n, const QString& name) {
    // The main file is a 100-byte header, an 8-byte record header and 20 bytes of content: a
    // 4-byte type and two 8-byte coordinates. The index has the same header and one 8-byte entry.
    QByteArray shp(100 + 8 + 20, '\0'), shx(100 + 8, '\0');
    // A shapefile mixes byte orders: the file code is big-endian, the shape type little-endian.
    const uint32_t code = qToBigEndian(uint32_t(9994)), type = qToLittleEndian(uint32_t(1));
    for (QByteArray* b : {&shp, &shx}) {
        put(*b, 0, &code, 4);
        put(*b, 32, &type, 4);
    }
    // Offsets and lengths count 16-bit words: the record starts at byte 100, word 50, and its 20
    // bytes of content are 10 words.
    const uint32_t offset = qToBigEndian(uint32_t(50)), words = qToBigEndian(uint32_t(10)),
                   number = qToBigEndian(uint32_t(1));
    put(shx, 100, &offset, 4);
    put(shx, 104, &words, 4);
    put(shp, 100, &number, 4);
    put(shp, 104, &words, 4);
    put(shp, 108, &type, 4);
    const double x = qToLittleEndian(e), y = qToLittleEndian(n);
    put(shp, 112, &x, 8);
    put(shp, 120, &y, 8);
    for (const auto& [file, bytes] : {std::pair{"wells.shp", shp}, std::pair{"wells.shx", shx}}) {
        QFile f(QDir(folder).filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    DbaseTable table;
    table.Fields = {{"NAME", 20}};
    table.Records = {{name}};
    table.Write(QDir(folder).filePath("wells.dbf"));
}
} // namespace

VLM_BOTH_BACKENDS(MapLayersCompose, DrawnUnderTheMapRow, DrawDb& t) {
    Composition c(t);
    t.addBoundary(t.addContour(c.parcel), SquareRing(5400000, 1300000, 20));
    OnePointDocument doc;
    doc.folder = c.dir.path();
    writePointLayer(doc.folder, 1300010, 5400010, QStringLiteral("Колодязь"));
    MapTypes::TMapLayer layer;
    layer.MapType = 1;
    layer.ObjType = 1;
    layer.FileName = QStringLiteral("wells.shp");
    layer.Visible = true;
    layer.ViewNameObj = true;
    // The table was written with the field "NAME", so the label appears only if the field is
    // looked up ignoring case.
    layer.ViewFieldName = QStringLiteral("name");
    layer.Font.FontName = QStringLiteral("Arial");
    layer.Font.FontSize = 10;
    // The index can be read only after writePointLayer has made the files.
    layer.Objects = ShapeFile::ReadIndex(QDir(doc.folder).filePath("wells.shx"));
    doc.view.Project.Layers = {layer};
    PictureLayers raster(*c.pc);
    PictureMapLayers map(*c.pc, &raster);
    map.Link = &doc;

    // Looks the picture up again at each call, so the count belongs to the latest composition.
    auto wellLabels = [&c] {
        int n = 0;
        for (const PictureRecord& r : c.pc->Picture->records())
            n += r.kind == PictureRecord::Text && r.text == QStringLiteral("Колодязь");
        return n;
    };
    // The first composition runs before the row is switched to shown, so neither a label nor a
    // request for the window may come of it.
    c.recalc();
    EXPECT_EQ(wellLabels(), 0);
    EXPECT_EQ(doc.shown, 0);

    t.host.ListLayers[PictureComposer::MapLayersRow].ShownImage = EditorHost::ImageShown;
    c.recalc();
    EXPECT_EQ(wellLabels(), 1);
    EXPECT_EQ(doc.shown, 1);
    EXPECT_EQ(doc.view.Project.Layers[0].Objects[0].Drawn, 0) << "marks are off: the point is labelled only";
    EXPECT_DOUBLE_EQ(doc.view.Scale, 100000.0 / StartData().CurrentScale.toInt());
    // The parcel's own lines come after, drawn over the map.
    const auto& records = c.pc->Picture->records();
    // Records stand in drawing order, so a smaller index means drawn earlier and lying beneath.
    size_t well = 0, lastLine = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].kind == PictureRecord::Text && records[i].text == QStringLiteral("Колодязь"))
            well = i;
        if (records[i].kind == PictureRecord::Polyline)
            lastLine = i;
    }
    EXPECT_LT(well, lastLine);
}
