// Pictures on the map: registration files, boxes, fitting, appending to a
// picture layer and drawing the visible part.
#include "common/ShapeFile.h"
#include "map/tests/MapFixture.h"
#include "platform/system/DbaseTable.h"
#include "testsupport/TestEnv.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <optional>

using namespace PictureRegistration;

namespace {
// A green picture of w x h pixels with its world file, 0.5 m pixels, its
// upper-left corner at (C, F) (the world file names the centre of the
// corner pixel).
void writePicture(const QString& path, int w, int h, double C, double F) {
    // The ASSERT macros below return from this helper but not from the test that called it, so
    // after a failed write the test runs on without its files.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0, 200, 0));
    ASSERT_TRUE(img.save(path, "JPG", 100));
    // The world file takes the picture's full name plus "w": plan.jpg gives plan.jpgw, the name
    // the tests pass to RegisterRasterImages.
    QFile world(path + QLatin1Char('w'));
    ASSERT_TRUE(world.open(QIODevice::WriteOnly));
    // A corner at (1000, 2000) is written as centre 1000.25, 1999.75, half of a 0.5 m pixel
    // inwards. arg() keeps six significant digits by default, which is just enough here; a corner
    // at 10000 or beyond would lose its quarter metre. The file is closed when the helper returns,
    // before the caller reads it.
    world.write(QStringLiteral("0.5\n0\n0\n-0.5\n%1\n%2\n").arg(C + 0.25).arg(F - 0.25).toLatin1());
}

// The corners GDAL reads for a picture from its world file: upper-left
// easting and northing, lower-right easting and northing.
std::optional<std::array<double, 4>> gdalCorners(const QString& picture) {
    const QString gdalinfo = QStandardPaths::findExecutable(QStringLiteral("gdalinfo"));
    // A missing tool counts as a failure, not a skip. ADD_FAILURE with an empty result is used
    // because the ASSERT macros need a function that returns void.
    if (gdalinfo.isEmpty()) {
        ADD_FAILURE() << "gdalinfo is not installed: install gdal-bin (scripts/setup.sh does)";
        return std::nullopt;
    }
    QProcess p;
    p.start(gdalinfo, {QStringLiteral("-json"), picture});
    // waitForFinished gives up after 30 s and is also false when the process could not be started.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return std::nullopt;
    }
    // Output that is not JSON, or has no such key, turns into empty arrays here, which the size
    // check below catches.
    const QJsonObject corners =
        QJsonDocument::fromJson(p.readAllStandardOutput()).object().value(u"cornerCoordinates").toObject();
    const QJsonArray ul = corners.value(u"upperLeft").toArray(), lr = corners.value(u"lowerRight").toArray();
    if (ul.size() < 2 || lr.size() < 2) {
        ADD_FAILURE() << "no corners from gdalinfo for " << picture.toStdString();
        return std::nullopt;
    }
    return std::array<double, 4>{ul[0].toDouble(), ul[1].toDouble(), lr[0].toDouble(), lr[1].toDouble()};
}
} // namespace

TEST(MapPictures, WorldFileEntriesAndBox) {
    EXPECT_EQ(KindOf(QStringLiteral("/x/a.jpgw")), Kind::World);
    EXPECT_EQ(KindOf(QStringLiteral("/x/a.TAB")), Kind::Tab);
    EXPECT_EQ(KindOf(QStringLiteral("/x/a.rtr")), Kind::Rtr);
    // The text mixes what such files may hold: CRLF line ends and a decimal comma in "-0,5".
    const Parsed p =
        Parse(Kind::World, QStringLiteral("/x/a.jpgw"), "0.5\r\n0\r\n0\r\n-0,5\r\n1000\r\n2000\r\n", {});
    EXPECT_EQ(p.PictureName, QStringLiteral("/x/a.jpg"));
    ASSERT_TRUE(p.World);
    TPictureRecord rec;
    rec.Width = 200;
    rec.Height = 100;
    rec.Refs = WorldRefs(*p.World, 200, 100);
    // (1000, 2000) is the centre of the upper-left pixel: the picture's
    // corner lies half a pixel west and north of it.
    ASSERT_EQ(rec.Refs.size(), 2);
    EXPECT_EQ(rec.Refs[0].X, 999.75);
    EXPECT_EQ(rec.Refs[0].Y, 2000.25);
    EXPECT_EQ(rec.Refs[1].X, 1099.75);
    EXPECT_EQ(rec.Refs[1].Y, 1950.25);
    // The second reference is the outer corner of the last pixel, so its column and row equal the
    // width and height: 999.75 + 200 * 0.5 = 1099.75 and 2000.25 - 100 * 0.5 = 1950.25.
    EXPECT_EQ(rec.Refs[1].Column, 200);
    EXPECT_EQ(rec.Refs[1].Row, 100);
    ASSERT_TRUE(CalcPictureBox(rec));
    EXPECT_EQ(rec.Box(), (MapTypes::TMapBox{999.75, 1950.25, 1099.75, 2000.25}));
    // Five lines: no entries, and no box.
    EXPECT_FALSE(Parse(Kind::World, QStringLiteral("a.jpgw"), "1\n0\n0\n-1\n5\n", {}).World);
    // A record without references has nothing to compute a box from, and the call reports that by
    // its result.
    TPictureRecord none;
    EXPECT_FALSE(CalcPictureBox(none));
}

// Pictures of the standard kinds with their world files (short and "w"
// forms, real coordinates, non-square pixels) sit where GDAL puts them.
TEST(MapPictures, WorldFilesPlaceLikeGdal) {
    // A and E are the pixel's width and (negative) height, C and F the centre of the upper-left
    // pixel. For site.png the left edge is -55.55 - 0.05 = -55.6 and the right one -55.6 + 3 * 0.1
    // = -55.3; the top is 12.5 + 0.15 = 12.65 and the bottom 12.65 - 7 * 0.3 = 10.55.
    const struct {
        const char* picture;
        const char* world;
        const char* format;
        int w, h;
        double A, E, C, F;
    } cases[] = {
        {"ortho.png", "ortho.pgw", "PNG", 40, 30, 0.25, -0.25, 1300000.125, 5054000.125},
        {"scan.jpg", "scan.jgw", "JPG", 25, 50, 0.5, -0.4, 4300020.7, 5400010.3},
        {"plan.bmp", "plan.bmpw", "BMP", 10, 10, 2, -2, 0, 0},
        {"site.png", "site.pngw", "PNG", 3, 7, 0.1, -0.3, -55.55, 12.5},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        const QString picture = dir.filePath(QLatin1String(c.picture));
        QImage img(c.w, c.h, QImage::Format_RGB32);
        img.fill(Qt::green);
        ASSERT_TRUE(img.save(picture, c.format));
        const QString worldFile = dir.filePath(QLatin1String(c.world));
        QFile world(worldFile);
        ASSERT_TRUE(world.open(QIODevice::WriteOnly));
        // Seventeen significant digits bring a double back unchanged, so both readers start from
        // the very numbers of the table.
        world.write(QStringLiteral("%1\n0\n0\n%2\n%3\n%4\n")
                        .arg(c.A, 0, 'g', 17)
                        .arg(c.E, 0, 'g', 17)
                        .arg(c.C, 0, 'g', 17)
                        .arg(c.F, 0, 'g', 17)
                        .toLatin1());
        // Closing flushes the text; the second QFile and the gdalinfo process would otherwise find
        // an empty or partial file.
        world.close();
        EXPECT_EQ(WorldFileOf(picture), worldFile);
        QFile in(worldFile);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const Parsed p = Parse(Kind::World, worldFile, in.readAll(), {});
        ASSERT_TRUE(p.World);
        TPictureRecord rec;
        rec.Width = c.w;
        rec.Height = c.h;
        rec.Refs = WorldRefs(*p.World, c.w, c.h);
        ASSERT_TRUE(CalcPictureBox(rec));
        const std::optional<std::array<double, 4>> gdal = gdalCorners(picture);
        // The reason has already been reported by gdalCorners; this stops the test before the
        // empty optional is read.
        ASSERT_TRUE(gdal);
        const auto [left, top, right, bottom] = *gdal;
        // The comparison has a tolerance because steps such as 0.1 and 0.4 are not exact in binary
        // and GDAL's corners arrive as printed text.
        EXPECT_NEAR(rec.MinX, left, 1e-6);
        EXPECT_NEAR(rec.MaxY, top, 1e-6);
        EXPECT_NEAR(rec.MaxX, right, 1e-6);
        EXPECT_NEAR(rec.MinY, bottom, 1e-6);
    }
}

TEST(MapPictures, TabAndRtrFiles) {
    // The second point has a decimal comma among the separating commas: "(1100,1950,5)" must be
    // read as X 1100 and Y 1950.5, while the first uses a point.
    const QByteArray tab =
        "!table\n!version 300\nDefinition Table\n  File \"plan 1.jpg\"\n  Type \"RASTER\"\n"
        "  (1000.5,2000) (0,0) Label \"Pt 1\",\n  (1100,1950,5) (200,100) Label \"Pt 2\"\n";
    const Parsed t = Parse(Kind::Tab, QStringLiteral("/maps/plan.TAB"), tab, QStringLiteral("/maps"));
    EXPECT_EQ(t.PictureName, QStringLiteral("plan 1.jpg")); // in the layer folder: bare
    ASSERT_EQ(t.Refs.size(), 2);
    EXPECT_EQ(t.Refs[0].X, 1000.5);
    EXPECT_EQ(t.Refs[1].Y, 1950.5);
    EXPECT_EQ(t.Refs[1].Column, 200);
    // The same text in a folder other than the layer's gives the full path, built from the folder
    // of the .TAB file.
    EXPECT_EQ(Parse(Kind::Tab, QStringLiteral("/other/plan.TAB"), tab, QStringLiteral("/maps")).PictureName,
              QStringLiteral("/other/plan 1.jpg"));
    // A Coord line holds column, row, X and Y, with rows counted from the bottom. They are turned
    // over with the height, 100 - 100 = 0 and 100 - 0 = 100, so Height must come before the Coord
    // lines that count.
    const QByteArray rtr = "File Name=plan.jpg\nWidth=200\nCoord=0 0 5 5\nHeight=100\n"
                           "Coord=0 100 1000 2000\nCoord=200 0 1100,5 1950\n";
    const Parsed r = Parse(Kind::Rtr, QStringLiteral("/maps/plan.rtr"), rtr, QStringLiteral("/maps"));
    EXPECT_EQ(r.PictureName, QStringLiteral("plan.jpg"));
    EXPECT_EQ(r.Width, 200);
    EXPECT_EQ(r.Height, 100);
    ASSERT_EQ(r.Refs.size(), 2); // the line before "Height=" gives nothing
    EXPECT_EQ(r.Refs[0].Row, 0);
    EXPECT_EQ(r.Refs[1].Row, 100);
    EXPECT_EQ(r.Refs[1].X, 1100.5);
}

TEST(MapPictures, FittedIntoTheView) {
    // The result is left, top, right, bottom. The smaller ratio decides: 800 / 1000 = 0.8 against
    // 600 / 500 = 1.2 gives 800 x 400, centred with (600 - 400) / 2 = 100 above. In the second
    // case the height decides with a ratio of 1, leaving (800 - 300) / 2 = 250 at each side.
    EXPECT_EQ(FitRect(800, 600, 1000, 500), (std::array<int, 4>{0, 100, 800, 500}));
    EXPECT_EQ(FitRect(800, 600, 300, 600), (std::array<int, 4>{250, 0, 550, 600}));
}

TEST(MapPictures, RegisteredIntoANewLayerThenTheActiveOne) {
    TestEnv env;
    MapFixture f;
    f.doc.WorkFolder = QStringLiteral(VLM_RESOURCE_DIR);
    writePicture(f.path(QStringLiteral("plan.jpg")), 200, 100, 1000, 2000);
    f.open(QStringLiteral("marks.shp"));
    // A vector layer is active: a new picture layer is asked for; no name,
    // nothing appended.
    int asked = 0;
    // The comma expression counts the question and then answers with an empty name, which stands
    // for a cancelled choice.
    f.doc.AskNewPictureLayer = [&asked] { return ++asked, QString(); };
    EXPECT_EQ(f.doc.RegisterRasterImages({f.path(QStringLiteral("plan.jpgw"))}), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.doc.View.Project.Layers.size(), 1);
    f.doc.AskNewPictureLayer = [&f] { return f.path(QStringLiteral("pictures.shp")); };
    EXPECT_EQ(f.doc.RegisterRasterImages({f.path(QStringLiteral("plan.jpgw"))}), 1);
    ASSERT_EQ(f.doc.View.Project.Layers.size(), 2);
    const auto& layer = f.doc.View.Project.Layers[1];
    EXPECT_EQ(layer.ObjType, 6);
    ASSERT_EQ(layer.Objects.size(), 1);
    // The second goes into the active picture layer, without a question.
    writePicture(f.path(QStringLiteral("next.jpg")), 100, 100, 1050, 2050);
    EXPECT_EQ(f.doc.RegisterRasterImages({f.path(QStringLiteral("next.jpgw"))}), 1);
    EXPECT_EQ(f.doc.View.Project.Layers[1].Objects.size(), 2);
    // Read back: the records, the names bare, the table's rows numbered.
    ShapeReader shp(f.path(QStringLiteral("pictures.shp")));
    const auto& o = f.doc.View.Project.Layers[1].Objects;
    // The offset and length come from the layer in memory, so this read also checks that they
    // agree with what was written to the file.
    const ShapeReader::Head h = shp.ReadHead(1, o[0].ShxOffset, o[0].ContentLength);
    EXPECT_EQ(h.ImageName, QStringLiteral("plan.jpg"));
    EXPECT_EQ(h.ImageWidth, 200);
    EXPECT_EQ(h.Box, (MapTypes::TMapBox{1000, 1950, 1100, 2000}));
    // The index and the table must each have one entry per shape, or objects and their attributes
    // would no longer match.
    EXPECT_EQ(ShapeFile::ReadIndex(f.path(QStringLiteral("pictures.shx"))).size(), 2);
    DbaseReader dbf(f.path(QStringLiteral("pictures.dbf")));
    EXPECT_EQ(dbf.RecordCount(), 2u);
    // Rows are counted from 1 here: row 2 is the last of the two.
    EXPECT_EQ(dbf.Value(2, dbf.FieldIndex(QStringLiteral("ID"))), QStringLiteral("2"));
    // Reopened, the layer reads the same.
    MapDocument again;
    // The folder is set first because the layer is opened by its bare name.
    again.LayerFolder = f.dir.path();
    ASSERT_TRUE(again.OpenLayerFile(QStringLiteral("pictures.shp"), -1, true));
    EXPECT_EQ(again.View.Project.Layers[0].Objects.size(), 2);
    // Both pictures end at E 1100 (1000 + 200 * 0.5 and 1050 + 100 * 0.5); the northing 2050 comes
    // from the second one, so the extent has grown with it.
    EXPECT_EQ(again.View.Project.Layers[0].MtMax, (MapTypes::TMapPoint{1100, 2050, 0}));
}

TEST(MapPictures, DrawnAtItsPlaceFromTheEdgeColumn) {
    TestEnv env;
    MapFixture f;
    f.doc.WorkFolder = QStringLiteral(VLM_RESOURCE_DIR);
    f.doc.AskNewPictureLayer = [&f] { return f.path(QStringLiteral("pictures.shp")); };
    // 200 x 100 pixels of 0.5 m from E 890: the view's left edge (E 940)
    // falls on column 100.
    writePicture(f.path(QStringLiteral("left.jpg")), 200, 100, 890, 2050);
    f.open(QStringLiteral("marks.shp"));
    ASSERT_EQ(f.doc.RegisterRasterImages({f.path(QStringLiteral("left.jpgw"))}), 1);
    // No Redraw() is called: registering has already drawn the map. The picture covers E 890..990,
    // so its first visible column is (940 - 890) / 0.5 = 100, and its right edge falls on pixel
    // (990 - 940) / 0.25 = 200.
    EXPECT_EQ(f.doc.LastCut.SrcLeft, 100);
    EXPECT_EQ(f.doc.LastCut.DstLeft, 0);
    EXPECT_EQ(f.doc.LastCut.DstRight, 200);
    const QImage& img = f.doc.Image();
    const QPoint inside = f.doc.MapToPixel(960, 2025);
    // JPEG does not keep colours exactly, so the green of 200 is tested with bounds.
    EXPECT_GT(qGreen(img.pixel(inside)), 150);
    EXPECT_LT(qRed(img.pixel(inside)), 60);
    // E 1000 is pixel 240, 40 pixels past the picture's right edge, where the background must
    // remain.
    EXPECT_EQ(img.pixel(f.doc.MapToPixel(1000, 2025)), 0xFFFFFFFF);
}

TEST(MapPictures, UnplacedPictureIsRefused) {
    TestEnv env;
    MapFixture f;
    f.doc.WorkFolder = QStringLiteral(VLM_RESOURCE_DIR);
    writePicture(f.path(QStringLiteral("plan.jpg")), 200, 100, 1000, 2000);
    QFile world(f.path(QStringLiteral("plan.jpgw")));
    // Replaces the valid world file from writePicture with one of five lines, lacking the
    // northing.
    ASSERT_TRUE(world.open(QIODevice::WriteOnly | QIODevice::Truncate));
    world.write("0.5\n0\n0\n-0.5\n1000\n");
    world.close();
    f.open(QStringLiteral("marks.shp"));
    f.prompt.expect(QStringLiteral("Не удалось определить положение изображения"));
    int asked = 0;
    f.doc.AskNewPictureLayer = [&asked] { return ++asked, QString(); };
    EXPECT_EQ(f.doc.RegisterRasterImages({f.path(QStringLiteral("plan.jpgw"))}), 0);
    // The position is checked before a layer is asked for, so a refused picture does not leave a
    // new, empty layer behind.
    EXPECT_EQ(asked, 0);
}

// With no layer to take it, the picture is not added and the user is told
// how to make one.
TEST(MapPictures, WithoutAnEditableLayerSaysSo) {
    TestEnv env;
    MapFixture f;
    f.doc.WorkFolder = QStringLiteral(VLM_RESOURCE_DIR);
    writePicture(f.path(QStringLiteral("plan.jpg")), 200, 100, 1000, 2000);
    int asked = 0;
    f.doc.AskNewPictureLayer = [&asked] { return ++asked, QString(); };
    f.prompt.expect(QStringLiteral("Изображение не добавлено: нет активного слоя"));
    EXPECT_EQ(f.doc.RegisterRasterImages({f.path(QStringLiteral("plan.jpgw"))}), 0);
    // The question for a new layer is put when a vector layer is active, as in the tests above;
    // with no layer at all the message takes its place.
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(f.doc.View.Project.Layers.isEmpty());
}

// The standard world files: their kind by name, the picture each stands
// for, and the world file found beside a picture.
TEST(MapPictures, StandardWorldFileNames) {
    for (const char* w : {"a.tfw", "a.TFW", "a.jgw", "a.bpw", "a.pgw", "a.gfw", "a.wld", "a.pngw", "a.tifw"})
        EXPECT_EQ(KindOf(QLatin1String(w)), Kind::World) << w;
    // The whole extension has to match: "wldx" and "tfwx" merely begin like world files, and names
    // that are not recognised count as pictures.
    for (const char* p : {"a.tif", "a.png", "a.jpg", "a.wldx", "a.tfwx"})
        EXPECT_EQ(KindOf(QLatin1String(p)), Kind::Picture) << p;
    QTemporaryDir dir;
    // Empty files are enough, as these lookups go by the names present in the folder.
    auto touch = [&dir](const char* name) {
        QFile f(dir.filePath(QLatin1String(name)));
        f.open(QIODevice::WriteOnly);
        return dir.filePath(QLatin1String(name));
    };
    const QString tif = touch("scan.tiff"), jpg = touch("photo.JPG"), png = touch("plan.png");
    const QString tfw = touch("scan.tfw"), jgw = touch("photo.jgw"), wld = touch("plan.wld");
    // "tfw" fits both .tif and .tiff, and "wld" names no format at all, so the picture is found by
    // looking at what lies beside the world file; photo.JPG shows that case does not matter.
    EXPECT_EQ(PictureOfWorldFile(tfw), tif);
    EXPECT_EQ(PictureOfWorldFile(jgw), jpg);
    EXPECT_EQ(PictureOfWorldFile(wld), png);
    // No x.png exists: for the long form, dropping the "w" is enough to give the name.
    EXPECT_EQ(PictureOfWorldFile(dir.filePath(QStringLiteral("x.pngw"))),
              dir.filePath(QStringLiteral("x.png")));
    EXPECT_EQ(WorldFileOf(tif), tfw);
    EXPECT_EQ(WorldFileOf(jpg), jgw);
    EXPECT_EQ(WorldFileOf(png), wld);
    // "<picture>w" comes first.
    const QString pngw = touch("plan.pngw");
    // plan.wld is still there, so this checks the order of preference between two candidates.
    EXPECT_EQ(WorldFileOf(png), pngw);
    EXPECT_TRUE(WorldFileOf(touch("bare.bmp")).isEmpty());
}
