// The map document's layers beneath the parcel picture, drawn from shapefile
// fixtures made by ogr2ogr (tests/data/maplayers, make_fixtures.sh) through
// a stand-in of the map-document window. The view: 400 x 320 pixels, page
// 10000 x 8000 units, centre E 1000, N 2000; at 1:2000 it spans E 900..1100,
// N 1920..2080.
#include "common/ShapeFile.h"
#include "drawing/PictureMapLayers.h"
#include "platform/VlmError.h"
#include "platform/system/DbaseTable.h"
#include "shell/StartData.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace {
const QString kFixtures = QStringLiteral(VLM_TEST_DATA "/maplayers");

// Besides answering the drawing's questions it keeps what it was told: the number of ShowWindow
// calls and the polygons handed over for shadows. A test sets the order, folder and decoding from
// outside.
struct StandInLink : MapDocumentLink {
    int shown = 0;
    std::vector<int> order;
    QString folder;
    MapVlmView view;
    std::vector<QPolygon> shadows;
    // Identity unless a test replaces it. Axis 0 is the easting and axis 1 the northing.
    std::function<double(double, int)> decode = [](double v, int) { return v; };
    void ShowWindow() override { ++shown; }
    std::vector<int> LayerOrder() const override { return order; }
    QString Folder() const override { return folder; }
    MapVlmView& MapImage() override { return view; }
    void DrawPolygonShadow(Canvas&, const QPolygon& points) override { shadows.push_back(points); }
    double DecodeShapeCoordinate(double value, int axis) const override { return decode(value, axis); }
};

// The arguments of one DrawRasterFile call, in the order they arrive: the box on the ground, then
// the picture's size in pixels.
struct RasterCall {
    QString name;
    double minE, minN, maxE, maxN;
    int width, height;
};

// A text record reduced to what the tests compare. The escapement is in tenths of a degree, and
// the height is negative, as in a GDI font sized by its characters: 12 points at 96 dpi is -16.
struct Label {
    QString text;
    QPoint at; // page units
    int escapement;
    int height;
};

// Members are built in the order they are declared, and that order matters: the document takes the
// host, the composer takes the document, and the layers take the composer. Each scene works on its
// own temporary copy of the fixtures, so a test may rename, delete or damage them.
struct MapScene {
    QTemporaryDir dir;
    EditorHost host;
    DrawingDocument doc{host};
    PictureComposer pc{doc};
    StandInLink link;
    PictureMapLayers layers{pc, nullptr};
    std::shared_ptr<VectorPicture> picture;
    std::unique_ptr<Canvas> canvas;
    std::vector<RasterCall> rasters;
    // The scale lives in data shared by the whole process and draw() overwrites it, so the value
    // found at the start is kept here and put back by the destructor.
    QString oldScale = StartData().CurrentScale;

    MapScene() {
        for (const QString& f : QDir(kFixtures).entryList(QDir::Files))
            QFile::copy(QDir(kFixtures).filePath(f), dir.filePath(f));
        // The sizes must agree with each other: 400 pixels of 25 units make the page width of
        // 10000, and 320 make the height of 8000. The link's view below repeats the same figures.
        host.VlmImageWidth = 400;
        host.VlmImageHeight = 320;
        doc.CentreE = 1000;
        doc.CentreN = 2000;
        doc.WmfWidth = 10000;
        doc.WmfHeight = 8000;
        doc.AspectX = doc.AspectY = 25;
        doc.PointRotation = 0;
        link.folder = dir.path();
        link.view.PixelWidth = 400;
        link.view.PixelHeight = 320;
        link.view.UnitsPerPixelX = link.view.UnitsPerPixelY = 25;
        layers.Link = &link;
        // Notes the call instead of loading a picture, so the raster tests need no image file on
        // disk.
        layers.DrawRasterFile = [this](const QString& name, double a, double b, double c, double d, int w,
                                       int h) {
            rasters.push_back({name, a, b, c, d, w, h});
        };
    }
    ~MapScene() { StartData().CurrentScale = oldScale; }

    // A layer of the file with the defaults of a new layer, labelled by "name".
    MapTypes::TMapLayer& add(const QString& fileName, uint8_t objType) {
        MapTypes::TMapLayer l;
        l.MapType = 1;
        l.ObjType = objType;
        l.FileName = fileName;
        l.Visible = true;
        l.PenColor = 0;
        l.PenStyle = 1;
        l.PenWidth = 0.01;
        l.PenMode = 4;
        l.BrushColor = 0xFFFFFF;
        l.BrushStyle = 1;
        l.Font.FontName = QStringLiteral("Arial");
        l.Font.FontSize = 12;
        l.ViewNameObj = true;
        l.ViewFieldName = QStringLiteral("name");
        // Objects are filled from the index at this moment, so the files must be in place before
        // add() is called. Without an index the layer is still added, with no objects.
        const QString shx = ShapeFile::LayerFileNames(fileName, link.folder).Shx;
        if (QFile::exists(shx))
            l.Objects = ShapeFile::ReadIndex(shx);
        link.view.Project.Layers.append(l);
        // The newest layer goes to the front of the order, which puts it on top, since the last
        // item is drawn first. After two calls the order is {1, 0}. The reference returned below
        // may dangle after the next add(), because the list can move when it grows.
        link.order.insert(link.order.begin(), int(link.view.Project.Layers.size()) - 1);
        return link.view.Project.Layers.last();
    }
    // The index is the position in the project, that is the order of the add() calls, not the
    // place in the drawing order.
    MapTypes::TMapLayer& layer(int i) { return link.view.Project.Layers[i]; }

    // Draws onto a fresh picture at 1:D. A metre is 100000 hundredths of a millimetre, the unit of
    // the page, so ViewScale is 50 units per metre at 1:2000 and 10 at 1:10000. The scale has to
    // be set both in the shared start data and in the document.
    void draw(int D = 2000) {
        StartData().CurrentScale = QString::number(D);
        doc.ViewScale = 100000.0 / D;
        picture = std::make_shared<VectorPicture>(96);
        picture->setSize(10000, 8000);
        canvas = std::make_unique<Canvas>(*picture);
        // In this mode y grows upwards from the top of the page, which is why the visible page
        // runs from 0 down to -8000.
        canvas->setMapMode(Gdi::MM_HIMETRIC);
        pc.C = canvas.get();
        // Raster calls and shadows are counted for one drawing only. The link's shown counter is
        // not reset here and adds up over repeated draws.
        rasters.clear();
        link.shadows.clear();
        layers.DrawMapLayers();
    }
    const std::deque<PictureRecord>& records() const { return picture->records(); }
    // The Drawn marks of a layer's objects in index order, so position k stands for record k + 1
    // of the file.
    std::vector<int> drawn(int i) {
        std::vector<int> r;
        for (const MapTypes::TMapObject& o : layer(i).Objects)
            r.push_back(o.Drawn);
        return r;
    }
    // Maps each text's anchor through the transform it was recorded with, so labels can be
    // compared with pageAt(). The order of drawing is kept, which the test of layer order relies
    // on. Symbols drawn as text are returned here too.
    std::vector<Label> labels() const {
        std::vector<Label> r;
        for (const PictureRecord& p : records())
            if (p.kind == PictureRecord::Text)
                r.push_back({p.text, p.toPicture.map(p.points[0]), p.font.escapement, p.font.height});
        return r;
    }
    // Returns the first match only, so a label drawn twice goes unnoticed here; a test that cares
    // must count over labels().
    std::optional<Label> label(const QString& text) const {
        for (const Label& l : labels())
            if (l.text == text)
                return l;
        return std::nullopt;
    }
    // The pointers lead into the current picture's records and must not be kept over the next
    // draw(), which replaces the picture.
    std::vector<const PictureRecord*> ofKind(PictureRecord::Kind kind) const {
        std::vector<const PictureRecord*> r;
        for (const PictureRecord& p : records())
            if (p.kind == kind)
                r.push_back(&p);
        return r;
    }
};

// Compares each axis by itself, limits included. The default of 30 page units is 0.6 m on the
// ground at 1:2000.
bool near(const QPoint& a, const QPoint& b, int tolerance = 30) {
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

// The page point of a world point at 1:2000.
QPoint pageAt(double e, double n) {
    // The view's centre falls on the middle of the page, (5000, -4000), and a metre is 50 units. E
    // 950, N 1950 gives (2500, -6500). At another scale the factor 50 no longer holds.
    return QPoint(int(std::lround((e - 1000) * 50 + 5000)), int(std::lround((n - 2000) * 50 - 4000)));
}

// Catches VlmError alone; another kind of exception passes through and fails the test. The text
// returned when nothing is thrown contains no file name, so the checks on the message fail as
// well.
QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VlmError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Files of the folder the process holds open.
QStringList openFilesUnder(const QString& folder) {
    QStringList r;
    // On Linux each entry here is a link from an open descriptor to its file, so following the
    // links and comparing the start of the path finds files left open. Where there is no such
    // folder the list is empty.
    const QDir fd(QStringLiteral("/proc/self/fd"));
    for (const QString& n : fd.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fd.filePath(n));
        if (target.startsWith(folder))
            r << target;
    }
    return r;
}

// The geometry and texts that ogrinfo read back from the fixtures.
struct Expected {
    // Entry k of the shapes and entry k of the names belong to the same feature, which holds only
    // while each feature in the text has both lines.
    QVector<QVector<QVector<MapTypes::TMapPoint>>> shapes; // features, parts, points
    QStringList names;
};
// Reads the text line by line. A "Layer name:" line chooses the layer that the following names and
// shapes are added to, so it has to come before them. Lines of no known form are skipped.
std::map<QString, Expected> expectedFromOgrinfo() {
    std::map<QString, Expected> r;
    QFile f(kFixtures + QStringLiteral("/expected.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString layer;
    static const QRegularExpression number(QStringLiteral("(-?[0-9.]+) (-?[0-9.]+)"));
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Layer name: "))) {
            layer = line.mid(12).trimmed();
        } else if (line.startsWith(QLatin1String("  name (String) = "))) {
            // The prefix is 18 characters long. The rest is taken untrimmed, so spaces inside the
            // quoted value would count in the comparison.
            r[layer].names << line.mid(18);
        } else if (QRegularExpression(QStringLiteral("^  (MULTI)?(POINT|LINESTRING|POLYGON) "))
                       .match(line)
                       .hasMatch()) {
            // Parts are the innermost parenthesised runs.
            QVector<QVector<MapTypes::TMapPoint>> parts;
            // Excluding brackets from the run skips the outer levels: "((0 0,1 1),(2 2,3 3))"
            // gives two parts. Polygons of a multipolygon are flattened into one list of rings,
            // the way a shape record holds them.
            static const QRegularExpression run(QStringLiteral("\\(([^()]*)\\)"));
            for (const QRegularExpressionMatch& m : run.globalMatch(line)) {
                QVector<MapTypes::TMapPoint> points;
                for (const QString& pair : m.captured(1).split(QLatin1Char(','))) {
                    const QRegularExpressionMatch p = number.match(pair.trimmed());
                    points.append({p.captured(1).toDouble(), p.captured(2).toDouble(), 0});
                }
                parts.append(points);
            }
            r[layer].shapes.append(parts);
        }
    }
    return r;
}

// Big-endian is for the file code, record numbers, offsets and lengths; what lies inside a record
// is little-endian and goes through putLe and putDouble. Positions are in bytes, and the copy by
// memcpy allows odd ones such as 237.
void putBe(QByteArray& b, qsizetype at, int32_t v) {
    const uint32_t x = qToBigEndian(uint32_t(v));
    std::memcpy(b.data() + at, &x, 4);
}
void putLe(QByteArray& b, qsizetype at, int32_t v) {
    const uint32_t x = qToLittleEndian(uint32_t(v));
    std::memcpy(b.data() + at, &x, 4);
}
int32_t le(const QByteArray& b, qsizetype at) {
    uint32_t x = 0;
    std::memcpy(&x, b.constData() + at, 4);
    return int32_t(qFromLittleEndian(x));
}
// The bytes are swapped while still an integer, and only then taken as a double, so no
// half-swapped pattern is ever handled as a number.
double leDouble(const QByteArray& b, qsizetype at) {
    uint64_t x = 0;
    std::memcpy(&x, b.constData() + at, 8);
    x = qFromLittleEndian(x);
    double d = 0;
    std::memcpy(&d, &x, 8);
    return d;
}
void putDouble(QByteArray& b, qsizetype at, double v) {
    uint64_t x = 0;
    std::memcpy(&x, &v, 8);
    x = qToLittleEndian(x);
    std::memcpy(b.data() + at, &x, 8);
}
// A file that can't be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Truncation matters for the damage tests, which write back a shorter file over a longer one. A
// failed ASSERT leaves only this helper; the calling test goes on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}
} // namespace

TEST(MapLayers, ReaderAgreesWithOgrinfo) {
    const auto expected = expectedFromOgrinfo();
    for (const char* name : {"roads", "parcels", "points"}) {
        SCOPED_TRACE(name);
        const Expected& e = expected.at(QString::fromLatin1(name));
        const ShapeFile::LayerFiles files =
            ShapeFile::LayerFileNames(QString::fromLatin1(name) + ".shp", kFixtures);
        const QVector<MapTypes::TMapObject> objects = ShapeFile::ReadIndex(files.Shx);
        ASSERT_EQ(objects.size(), e.shapes.size());
        ShapeReader shp(files.Shp);
        DbaseReader table(files.Dbf);
        for (qsizetype k = 0; k < objects.size(); ++k) {
            // Record numbers start from 1 while the index list starts from 0. The head must be
            // read first: the kind and the parts asked for below are those of this record.
            const ShapeReader::Head h =
                shp.ReadHead(int(k + 1), objects[k].ShxOffset, objects[k].ContentLength);
            QVector<QVector<MapTypes::TMapPoint>> parts;
            if (shp.RecordKind() == ShapeFile::Kind::Point) {
                // A point has no list of parts, so it is wrapped as one part of one point to match
                // the form parsed from the text.
                parts = {{{h.X, h.Y, 0}}};
            } else {
                QVector<int32_t> starts;
                QVector<MapTypes::TMapPoint> points;
                shp.ReadParts(starts, points);
                // A part ends where the next one starts, and the last ends with the points: starts
                // {0, 4} with 9 points give parts of 4 and 5.
                for (qsizetype j = 0; j < starts.size(); ++j)
                    parts.append(points.mid(
                        starts[j], (j + 1 < starts.size() ? starts[j + 1] : points.size()) - starts[j]));
            }
            EXPECT_EQ(parts, e.shapes[k]) << "feature " << k;
            // Table rows also count from 1, and row k + 1 belongs to shape k. value() gives an
            // empty string for a name missing from the text instead of failing on the index.
            EXPECT_EQ(table.Value(quint32(k + 1), table.FieldIndex("name")), e.names.value(k))
                << "feature " << k;
        }
    }
    // The two tables are in different encodings, so the names compared above pass through both
    // ways of decoding.
    EXPECT_EQ(DbaseReader(kFixtures + "/points.dbf").CodePage(), DbaseCodePage::Cp1251);
    EXPECT_EQ(DbaseReader(kFixtures + "/roads.dbf").CodePage(), DbaseCodePage::Utf8);
}

TEST(MapLayers, WhichLayersAreDrawn) {
    const struct {
        const char* what;
        // Changes the layer or the files on disk after add() and before the drawing. In "no index"
        // the objects are therefore already in memory, and the layer must still be left out when
        // its file is gone.
        std::function<void(MapTypes::TMapLayer&, MapScene&)> set;
        // The scale limits include their ends, as 1:5000 against a maximum of 5000 shows, and they
        // count only with ScaleView on.
        int D;
        bool drawn;
    } cases[] = {
        {"plain", [](MapTypes::TMapLayer&, MapScene&) {}, 2000, true},
        {"scale range at 1:2000",
         [](MapTypes::TMapLayer& l, MapScene&) { l.ScaleView = true, l.ScaleMin = 1000, l.ScaleMax = 5000; },
         2000, true},
        {"scale range at 1:5000",
         [](MapTypes::TMapLayer& l, MapScene&) { l.ScaleView = true, l.ScaleMin = 1000, l.ScaleMax = 5000; },
         5000, true},
        {"scale range at 1:10000",
         [](MapTypes::TMapLayer& l, MapScene&) { l.ScaleView = true, l.ScaleMin = 1000, l.ScaleMax = 5000; },
         10000, false},
        {"range off at 1:10000",
         [](MapTypes::TMapLayer& l, MapScene&) { l.ScaleMin = 1000, l.ScaleMax = 5000; }, 10000, true},
        {"hidden", [](MapTypes::TMapLayer& l, MapScene&) { l.Visible = false; }, 2000, false},
        {"map type 2", [](MapTypes::TMapLayer& l, MapScene&) { l.MapType = 2; }, 2000, false},
        {"no table", [](MapTypes::TMapLayer&, MapScene& s) { QFile::remove(s.dir.filePath("roads.dbf")); },
         2000, false},
        {"no index", [](MapTypes::TMapLayer&, MapScene& s) { QFile::remove(s.dir.filePath("roads.shx")); },
         2000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MapScene s;
        MapTypes::TMapLayer& l = s.add("roads.shp", 2);
        c.set(l, s);
        s.draw(c.D);
        // The roads fixture has six records, so six zeros mean that nothing of the layer was
        // drawn.
        EXPECT_EQ(s.drawn(0) != std::vector<int>(6, 0), c.drawn);
        EXPECT_EQ(s.records().empty(), !c.drawn);
        // The window is asked for once per drawing, even when the only layer is left out.
        EXPECT_EQ(s.link.shown, 1);
        // The map view control draws at the picture's scale afterwards.
        EXPECT_DOUBLE_EQ(s.link.view.Scale, 100000.0 / c.D);
    }
    // Unconnected, nothing is drawn.
    MapScene s;
    s.add("roads.shp", 2);
    // The link may be null: drawing then does nothing and must not reach the window.
    s.layers.Link = nullptr;
    s.draw();
    EXPECT_TRUE(s.records().empty());
    EXPECT_EQ(s.link.shown, 0);
}

TEST(MapLayers, FilesFoundIgnoringCaseUnderADottedFolder) {
    MapScene s;
    ASSERT_TRUE(QDir(s.dir.path()).mkpath("v1.2"));
    // The files are moved, not copied, so only the new spellings can be found. The dot in the
    // folder's name must not be taken for the start of the extension.
    for (const auto& [from, to] : std::vector<std::pair<QString, QString>>{{"roads.shp", "v1.2/Roads.SHP"},
                                                                           {"roads.shx", "v1.2/roads.Shx"},
                                                                           {"roads.dbf", "v1.2/ROADS.dbf"},
                                                                           {"roads.cpg", "v1.2/roads.cpg"}})
        ASSERT_TRUE(QFile::rename(s.dir.filePath(from), s.dir.filePath(to)));
    QString windowsPath = s.dir.filePath("v1.2/roads.shp");
    // The first layer carries a full path with backslashes, the second a bare name that is looked
    // up in the link's folder. Only the first has labels on, so the label found at the end comes
    // from the full path.
    windowsPath.replace(QLatin1Char('/'), QLatin1Char('\\'));
    s.add(windowsPath, 2);
    s.link.folder = s.dir.filePath("v1.2");
    s.add("roads.shp", 2).ViewNameObj = false;
    s.draw();
    EXPECT_EQ(s.drawn(0), (std::vector<int>{1, 1, 0, 0, 1, 1}));
    EXPECT_EQ(s.drawn(1), (std::vector<int>{1, 1, 0, 0, 1, 1}));
    EXPECT_TRUE(s.label(QString::fromUtf8("Головна")));
}

TEST(MapLayers, Lines) {
    MapScene s;
    MapTypes::TMapLayer& roads = s.add("roads.shp", 2);
    // Colours are stored as 0xBBGGRR, so this is red and is expected below as (255, 0, 0).
    roads.PenColor = 0x0000FF;
    s.draw();
    // Wholly outside, or near the view with no segment in it: not drawn.
    EXPECT_EQ(s.drawn(0), (std::vector<int>{1, 1, 0, 0, 1, 1}));
    // The last segment longer: the label at its start, along it.
    const auto main = s.label(QString::fromUtf8("Головна"));
    ASSERT_TRUE(main);
    EXPECT_TRUE(near(main->at, pageAt(950, 1950))) << main->at.x() << " " << main->at.y();
    // The segment runs 130 east and 100 north: 52.4 degrees from north, less 90 is -37.6. The sign
    // turns over for the font, whose angles grow anticlockwise, and gives 376 tenths of a degree.
    const double along = std::atan2(130.0, 100.0) * 180 / M_PI - 90; // from up, less 90
    EXPECT_EQ(main->escapement, -int(std::lround(along * 10)));
    // The first segment longer: at the first point, along the first segment.
    const auto short_ = s.label(QString::fromUtf8("Коротка"));
    ASSERT_TRUE(short_);
    EXPECT_TRUE(near(short_->at, pageAt(910, 2060)));
    EXPECT_EQ(short_->escapement, 0);
    EXPECT_FALSE(s.label(QString::fromUtf8("Обхідна")));
    EXPECT_FALSE(s.label(QString::fromUtf8("Далека")));
    // The two-part line draws its visible part only.
    EXPECT_EQ(s.labels().size(), 4u);
    for (const PictureRecord* p : s.ofKind(PictureRecord::Polyline))
        EXPECT_EQ(p->pen.color, QColor(255, 0, 0));
    // Set up for the layers and left by them.
    EXPECT_EQ(s.canvas->font.name, "Arial Cyr");
    EXPECT_EQ(s.canvas->font.charset, Gdi::RUSSIAN_CHARSET);
}

TEST(MapLayers, Polygons) {
    MapScene s;
    MapTypes::TMapLayer& parcels = s.add("parcels.shp", 3);
    parcels.BrushStyle = 0;
    parcels.BrushColor = 0x00FF00;
    parcels.ViewShadow = true;
    s.draw();
    EXPECT_EQ(s.drawn(0), (std::vector<int>{1, 0, 1, 1, 0}));
    // Around the view: drawn, labelled at its box's centre outside the picture.
    const auto around = s.label(QString::fromUtf8("Масив"));
    ASSERT_TRUE(around);
    // E 1750 maps to x = 42500, far beyond the page width of 10000: the label isn't moved into
    // view even though its polygon covers the view.
    EXPECT_NEAR(around->at.x(), pageAt(1750, 2000).x(), 30);
    bool coversView = false;
    // The fill is looked for by its extent: some green polygon must enclose the whole page, from
    // -8000 to 0 in y.
    for (const PictureRecord* p : s.ofKind(PictureRecord::Polygon))
        coversView |= p->brush.color == QColor(0, 255, 0) &&
                      p->points.boundingRect().contains(QRect(QPoint(0, -8000), QPoint(10000, 0)));
    EXPECT_TRUE(coversView);
    const auto garden = s.label(QString::fromUtf8("Ділянка «Сад»"));
    ASSERT_TRUE(garden);
    EXPECT_NEAR(garden->at.x(), pageAt(975, 1975).x(), 30);
    // 2 page units or less: a 2 x 2 marker at its box's centre, no label.
    EXPECT_FALSE(s.label(QString::fromUtf8("Крихта")));
    bool marker = false;
    // QPolygon's bounding box counts both end coordinates, so a marker 2 units wide measures 3.
    for (const PictureRecord* p : s.ofKind(PictureRecord::Rectangle))
        marker |= p->points.boundingRect().size() == QSize(3, 3) && near(p->points[0], pageAt(1000, 2000), 3);
    EXPECT_TRUE(marker);
    // One visible part of two: one label, one shadow per drawn part.
    int parts = 0;
    // Counted by hand, because label() would be content with the first of two.
    for (const Label& l : s.labels())
        parts += l.text == QString::fromUtf8("Частини");
    EXPECT_EQ(parts, 1);
    EXPECT_EQ(s.link.shadows.size(), 3u);
}

TEST(MapLayers, Points) {
    const struct {
        const char* what;
        uint8_t objType;
        bool viewPoints;
        // Marks are told from other rectangles by a width of 81, which is 80 page units with both
        // ends counted.
        int marks;   // vertex mark rectangles
        int symbols; // the symbol "Ж" centred
        std::vector<int> drawn;
    } cases[] = {
        {"marks", 1, true, 2, 0, {1, 0, 0, 1, 0}},
        {"symbols", 5, true, 0, 2, {1, 0, 0, 1, 0}},
        {"no mark", 7, true, 0, 0, {1, 0, 0, 1, 0}},
        {"points not shown", 1, false, 0, 0, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MapScene s;
        MapTypes::TMapLayer& points = s.add("points.shp", c.objType);
        points.ViewPoints = c.viewPoints;
        points.Font.TextSymbol = QChar(0x0416);
        s.draw();
        // With points not shown the Drawn marks stay 0, yet the label is still required below. An
        // object can therefore be labelled without counting as drawn, and object type 7 shows the
        // opposite, a drawn point with no mark.
        EXPECT_EQ(s.drawn(0), c.drawn);
        int marks = 0, symbols = 0;
        for (const PictureRecord* p : s.ofKind(PictureRecord::Rectangle))
            marks += p->points.boundingRect().width() == 81;
        for (const Label& l : s.labels())
            symbols += l.text == QString(QChar(0x0416));
        EXPECT_EQ(marks, c.marks);
        EXPECT_EQ(symbols, c.symbols);
        // On the view's edge: not drawn, not labelled; inside: labelled at the point.
        EXPECT_FALSE(s.label(QString::fromUtf8("Межа")));
        EXPECT_FALSE(s.label(QString::fromUtf8("Верх")));
        const auto well = s.label(QString::fromUtf8("Криниця"));
        ASSERT_TRUE(well);
        EXPECT_TRUE(near(well->at, pageAt(1000, 2000)));
    }
}

TEST(MapLayers, Legends) {
    // Lines: colours by "kind", and widths.
    {
        MapScene s;
        MapTypes::TMapLayer& roads = s.add("roads.shp", 2);
        roads.PenColor = 0x808080;
        // For lines, legend type 1 takes the third value of a class as a colour and type 2 takes
        // it as a pen width. The value in the middle is compared with the field named on the next
        // line.
        roads.TypeLegend = 1;
        roads.FieldNameLegend = QStringLiteral("kind");
        // Numbers classify by ranges: 1 has no class, 2 its own, 9 the range from 5.
        roads.Legend = {{0, "2", 0x00FF00}, {0, "5", 0x0000FF}};
        s.draw();
        std::set<QRgb> colours;
        for (const PictureRecord* p : s.ofKind(PictureRecord::Polyline))
            colours.insert(p->pen.color.rgb());
        EXPECT_EQ(colours, (std::set<QRgb>{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(128, 128, 128)}));

        // The same scene is drawn again with another legend. The reference to the layer is still
        // good, as nothing has been added since.
        roads.TypeLegend = 2;
        roads.Legend = {{0, "2", 3}, {0, "5", 5}};
        s.draw();
        std::set<int> widths;
        for (const PictureRecord* p : s.ofKind(PictureRecord::Polyline))
            widths.insert(p->pen.width);
        // The width 0 belongs to the lines without a class, which keep the layer's own thin pen.
        EXPECT_EQ(widths, (std::set<int>{0, 3, 5}));
    }
    // Polygons (kind 3) keep their pen and take the brush; another kind takes both.
    for (const uint8_t objType : {uint8_t(3), uint8_t(2)}) {
        SCOPED_TRACE(objType);
        MapScene s;
        MapTypes::TMapLayer& parcels = s.add("parcels.shp", objType);
        parcels.PenColor = 0x808080;
        parcels.BrushStyle = 0;
        parcels.TypeLegend = 1;
        parcels.FieldNameLegend = QStringLiteral("cls");
        // A class may also be text, matched here against "B". The colour 0xFF0000 is blue, because
        // the blue byte stands highest.
        parcels.Legend = {{0, "B", 0xFF0000}};
        s.draw();
        bool blueFill = false;
        for (const PictureRecord* p : s.ofKind(PictureRecord::Polygon))
            blueFill |= p->brush.color == QColor(0, 0, 255) &&
                        near(p->points.boundingRect().center(), pageAt(975, 1975), 40);
        EXPECT_TRUE(blueFill);
        std::set<QRgb> pens;
        // Outlines are recorded as polylines apart from the fill, so the pens are gathered from
        // these records. Grey must remain in both cases, from the shapes outside class "B".
        for (const PictureRecord* p : s.ofKind(PictureRecord::Polyline))
            pens.insert(p->pen.color.rgb());
        EXPECT_EQ(pens.count(qRgb(0, 0, 255)), objType == 3 ? 0u : 1u);
        EXPECT_EQ(pens.count(qRgb(128, 128, 128)), 1u);
    }
    // Points: colours (kind 2) or label sizes (kind 1).
    {
        MapScene s;
        MapTypes::TMapLayer& points = s.add("points.shp", 1);
        points.ViewPoints = true;
        points.TypeLegend = 1;
        points.FieldNameLegend = QStringLiteral("kind");
        // In a point layer the first value tells what the class changes: 2 the colour, 1 the label
        // size. 0x00FFFF is yellow.
        points.Legend = {{2, "2", 0x00FFFF}};
        s.draw();
        std::set<QRgb> pens;
        for (const PictureRecord* p : s.ofKind(PictureRecord::Rectangle))
            pens.insert(p->pen.color.rgb());
        EXPECT_EQ(pens, (std::set<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 0)}));

        // The label size is in points: 20 x 96 / 72 = 26.7, rounded to 27 pixels. A point without
        // the class keeps the layer's 12.
        points.Legend = {{1, "2", 20}};
        s.draw();
        const auto well = s.label(QString::fromUtf8("Криниця"));
        const auto pole = s.label(QString::fromUtf8("Стовп"));
        ASSERT_TRUE(well && pole);
        EXPECT_EQ(well->height, -16); // 12 points at 96 dpi
        EXPECT_EQ(pole->height, -27); // 20 points
    }
}

TEST(MapLayers, LabelSizeFollowsTheScale) {
    const struct {
        int D;
        bool labelled;
    } cases[] = {{2000, true}, {5000, true}, {10000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.D);
        MapScene s;
        MapTypes::TMapLayer& roads = s.add("roads.shp", 2);
        roads.Font.FontSize = 8;
        // The font size holds at 1:1000 and shrinks with the scale: 8 points become 4 at 1:2000,
        // 1.6 at 1:5000 and 0.8 at 1:10000, where the label is dropped.
        roads.Font.TextScale = 1000;
        s.draw(c.D);
        EXPECT_EQ(s.label(QString::fromUtf8("Поперечна")).has_value(), c.labelled);
        // 8 x 1000 / 2000 = 4 points.
        if (c.D == 2000) {
            // 4 points at 96 dpi are 5.3 pixels, hence 5.
            EXPECT_EQ(s.label(QString::fromUtf8("Поперечна"))->height, -5);
        }
    }
}

TEST(MapLayers, CodedLayerLandsWhereThePlainOneDoes) {
    MapScene s;
    // The stand-in codec of the map window.
    s.link.decode = [](double v, int axis) { return axis == 0 ? (v - 7) / 3 : (v + 11) / 5; };
    // The exact inverse of the decoding above. The axes differ in factor and shift, so decoding
    // with the axes swapped would move the lines. Both factors are positive, so the smaller edge
    // of a box stays the smaller.
    auto encode = [](double v, int axis) { return axis == 0 ? v * 3 + 7 : v * 5 - 11; };
    QByteArray shp = readAll(s.dir.filePath("roads.shp"));
    // The file code 9995 in place of 9994 is the only thing in the header that tells a coded file
    // from a plain one.
    putBe(shp, 0, 9995);
    for (const MapTypes::TMapObject& o : ShapeFile::ReadIndex(s.dir.filePath("roads.shx"))) {
        // The index counts in 16-bit words: doubled it is the byte of the record header, and 8
        // bytes further the content begins.
        const qsizetype c = qsizetype(o.ShxOffset) * 2 + 8;
        // The box of four numbers follows the 4-byte type, easting and northing in turn, so i % 2
        // is the axis. It has to be coded like the points.
        for (int i = 0; i < 4; ++i)
            putDouble(shp, c + 4 + 8 * i, encode(leDouble(shp, c + 4 + 8 * i), i % 2));
        const int parts = le(shp, c + 36), points = le(shp, c + 40);
        for (int i = 0; i < 2 * points; ++i) {
            // The points begin after the 44 fixed bytes and the list of part starts, 4 bytes each:
            // byte 52 of the content for two parts.
            const qsizetype at = c + 44 + 4 * parts + 8 * i;
            putDouble(shp, at, encode(leDouble(shp, at), i % 2));
        }
    }
    // Coding changes no length or offset, so the index and the table serve the coded file as they
    // are. For the same reason the layer can later change its file name and keep the objects it
    // has.
    for (const char* ext : {".shx", ".dbf", ".cpg"})
        QFile::copy(s.dir.filePath(QString("roads") + ext), s.dir.filePath(QString("coded") + ext));
    writeAll(s.dir.filePath("coded.shp"), shp);

    s.add("roads.shp", 2);
    s.draw();
    const QString plain = s.picture->dump();
    s.layer(0).FileName = QStringLiteral("coded.shp");
    s.draw();
    // The whole dumps are compared, so a shift in a line, a label or the order of records would
    // show.
    EXPECT_EQ(s.picture->dump(), plain);
    EXPECT_EQ(s.drawn(0), (std::vector<int>{1, 1, 0, 0, 1, 1}));
}

TEST(MapLayers, PictureRecordsReachTheRasterDrawing) {
    MapScene s;
    // Shape type 10: a picture over the view, a tiny one, and one far away.
    QByteArray shp(100, '\0'), shx(100, '\0');
    putBe(shp, 0, 9994);
    putLe(shp, 32, 10);
    struct Pic {
        double minE, minN, maxE, maxN;
        // The first name is held as single-byte Cyrillic and is expected back as "План.bmp", which
        // tests its decoding as well.
        QByteArray name;
    } pics[] = {{950, 1950, 1050, 2050, "\xCF\xEB\xE0\xED.bmp"},
                {1000, 2000, 1000.01, 2000.01, "tiny.bmp"},
                {5000, 5000, 5100, 5100, "far.bmp"}};
    for (size_t i = 0; i < 3; ++i) {
        // The content must have an even number of bytes, since its length is stored in words: 306
        // bytes are 153.
        QByteArray c(282 + 24, '\0');
        putLe(c, 0, 10);
        putDouble(c, 4, pics[i].minE);
        putDouble(c, 12, pics[i].minN);
        putDouble(c, 20, pics[i].maxE);
        putDouble(c, 28, pics[i].maxN);
        // Replaces as many bytes as the name has, so the content keeps its length and the zeros
        // after the name end it.
        c.replace(36, int(pics[i].name.size()), pics[i].name);
        putLe(c, 237, 640);
        putLe(c, 241, 480);
        putLe(c, 277, 1);
        QByteArray entry(8, '\0');
        // Taken before the record is appended, so it is where the record will start: word 50 for
        // the first, and 50 + (8 + 306) / 2 = 207 for the second.
        putBe(entry, 0, int32_t(shp.size() / 2));
        putBe(entry, 4, int32_t(c.size() / 2));
        shx += entry;
        QByteArray head(8, '\0');
        putBe(head, 0, int32_t(i + 1));
        putBe(head, 4, int32_t(c.size() / 2));
        shp += head + c;
    }
    writeAll(s.dir.filePath("photo.shp"), shp);
    writeAll(s.dir.filePath("photo.shx"), shx);
    DbaseTable table;
    table.Fields = {{"name", 10}};
    // One row for each record. The table has to exist, since a layer without one isn't drawn.
    table.Records = {{"a"}, {"b"}, {"c"}};
    table.Write(s.dir.filePath("photo.dbf"));
    s.add("photo.shp", 6);
    s.draw();
    // Only the first picture reaches the drawing. The second is 0.01 m wide, half a page unit at
    // 1:2000, and gets a marker instead; the third lies outside the view. Neither of them counts
    // as drawn.
    ASSERT_EQ(s.rasters.size(), 1u);
    EXPECT_EQ(s.rasters[0].name, QString::fromUtf8("План.bmp"));
    EXPECT_EQ(
        std::vector<double>({s.rasters[0].minE, s.rasters[0].minN, s.rasters[0].maxE, s.rasters[0].maxN}),
        std::vector<double>({950, 1950, 1050, 2050}));
    EXPECT_EQ(s.rasters[0].width, 640);
    EXPECT_EQ(s.rasters[0].height, 480);
    EXPECT_EQ(s.drawn(0), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(s.ofKind(PictureRecord::Rectangle).size(), 1u); // the tiny one's marker
}

TEST(MapLayers, DamagedRecordsEndTheDrawingWithFilesClosed) {
    const struct {
        const char* what;
        // Spoils either the bytes of the main file or the objects already read from the index.
        // Offsets are in words, hence the doubling. In the last case the second part is made to
        // start at 0, like the first, so equal starts must be refused too.
        std::function<void(QByteArray& shp, QVector<MapTypes::TMapObject>& objects)> damage;
        // The number expected in the message, counted from 1: damage to o[4] is reported as record
        // 5.
        int record;
    } cases[] = {
        {"file cut in the second record",
         [](QByteArray& shp, auto& o) { shp.truncate(o[1].ShxOffset * 2 + 20); }, 2},
        {"offset past the end", [](QByteArray&, auto& o) { o[2].ShxOffset = 100000; }, 3},
        {"length differs from the record's", [](QByteArray&, auto& o) { o[0].ContentLength += 16; }, 1},
        {"points beyond the content",
         [](QByteArray& shp, auto& o) { putLe(shp, o[0].ShxOffset * 2 + 8 + 40, 99); }, 1},
        {"part starts descending",
         [](QByteArray& shp, auto& o) { putLe(shp, o[4].ShxOffset * 2 + 8 + 48, 0); }, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MapScene s;
        MapTypes::TMapLayer& roads = s.add("roads.shp", 2);
        QByteArray shp = readAll(s.dir.filePath("roads.shp"));
        c.damage(shp, roads.Objects);
        writeAll(s.dir.filePath("roads.shp"), shp);
        const QString error = errorOf([&] { s.draw(); });
        // The message must name both the file and the record, so that a user can find the damage.
        EXPECT_TRUE(error.contains(s.dir.filePath("roads.shp"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("запись %1").arg(c.record))) << error.toStdString();
        // The scene is still alive here, so the files must have been closed as the exception left
        // the drawing, not by the scene's destructor.
        EXPECT_EQ(openFilesUnder(s.dir.path()), QStringList());
    }
    // Records of 4 content words or less hold no shape and are skipped.
    MapScene s;
    MapTypes::TMapLayer& roads = s.add("roads.shp", 2);
    roads.Objects[0].ContentLength = 8;
    // An offset that could not be read: the drawing passes without an error only if the length is
    // checked before the file is touched.
    roads.Objects[0].ShxOffset = -1;
    s.draw();
    EXPECT_EQ(s.drawn(0), (std::vector<int>{0, 1, 0, 0, 1, 1}));
}

TEST(MapLayers, LayersDrawLastItemFirst) {
    MapScene s;
    // Added first, so add() of the roads pushes it to the end of the order, and it is drawn first,
    // beneath them.
    s.add("parcels.shp", 3).ViewNameObj = true; // item 1
    s.add("roads.shp", 2);                      // item 0, on top
    s.draw();
    const std::vector<Label> l = s.labels();
    ASSERT_FALSE(l.empty());
    // Labels come in drawing order, so the first must belong to the parcels and the last to the
    // roads.
    EXPECT_EQ(l.front().text, QString::fromUtf8("Масив"));
    EXPECT_EQ(l.back().text, QString::fromUtf8("Коротка"));
}
