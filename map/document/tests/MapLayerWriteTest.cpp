// Writing the map document's shapefile layers: the write-back, the append
// of the drawn object and the one-pass deletion, checked by an outside
// reader (ogrinfo) on fixtures made by ogr2ogr (tests/data/writes), and the
// layer index with its header refresh.
#include "common/MapCode.h"
#include "common/ShapeFile.h"
#include "map/document/PictureRegistration.h"
#include "map/tests/MapFixture.h"
#include "platform/VlmError.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"
#include "platform/system/DbaseTable.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {
const QString kWriteFixtures = QStringLiteral(VLM_MAP_FIXTURES "/writes");

// A map document over copies of the writers' fixtures.
struct WriteFixture : MapFixture {
    WriteFixture() : MapFixture(kWriteFixtures, {"*.shp", "*.shx", "*.dbf", "*.cpg"}) {}
    // Puts the same items, in the given order, into the view's extents and the document's
    // selection, so the two lists agree. The items' boxes stay unset and no frame is worked out;
    // selectWithFrame adds both.
    void select(int layer, std::initializer_list<int> objects) {
        doc.View.ResetExtents();
        doc.Selection.clear();
        for (int o : objects) {
            TMapSelItem it;
            it.Layer = layer;
            it.Object = o;
            doc.View.Extents.Items.append(it);
            doc.Selection.append(it);
        }
    }
};

// A file that is missing or does not open reads as empty, without failing the test.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The vertices of an object, part after part.
QVector<QPair<double, double>> verticesOf(const MapTypes::TShpObject& s) {
    // Part boundaries are lost here; a test that depends on them has to look at Parts itself.
    QVector<QPair<double, double>> v;
    for (const MapTypes::TShpParts& p : s.Parts)
        for (const MapTypes::TShpPoint& q : p.Points)
            v.append({q.X, q.Y});
    return v;
}

struct OgrFeature {
    QString id, name, date;
    QVector<QPair<double, double>> xy;
    QVector<QStringList> rest; // Z and M of each vertex, as printed
};

struct OgrRun {
    QString out, err;
};
// Runs the tool and returns its two streams apart, so warnings can be looked for without the
// feature text. With no ogrinfo on the path both come back empty, so haveGdal is asked first.
OgrRun ogrinfo(const QStringList& args) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("ogrinfo")), args);
    p.waitForFinished(30000);
    return {QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QVector<OgrFeature> ogrFeatures(const QString& section) {
    QVector<OgrFeature> features;
    // The piece ahead of the first marker is layer text, not a feature, and mid(1) drops it; a
    // section with no feature gives an empty list.
    for (const QString& block : section.split(QStringLiteral("OGRFeature(")).mid(1)) {
        OgrFeature f;
        for (QString line : block.split(QLatin1Char('\n'))) {
            line = line.trimmed();
            // Cuts after the first equals sign and its two spaces, three characters in all: ID
            // (String) = 3 gives 3.
            auto value = [&line] { return line.mid(line.indexOf(QLatin1String(" = ")) + 3); };
            // Attribute lines hold a bracket too, so they are matched by name before the test for
            // geometry.
            if (line.startsWith(QLatin1String("ID (")))
                f.id = value();
            else if (line.startsWith(QLatin1String("NAME (")))
                f.name = value();
            else if (line.startsWith(QLatin1String("DATEEDIT (")))
                f.date = value();
            else if (line.contains(QLatin1Char('('))) {
                // A vertex is two or more numbers parted by single spaces, and a comma ends it:
                // from 1 2 7,3 4 8 come the pairs (1, 2) and (3, 4) with 7 and 8 as the rest. A
                // number standing alone does not match, so n has at least two entries.
                static const QRegularExpression vertex(QStringLiteral("[-0-9.e+]+(?: [-0-9.e+]+)+"));
                for (auto m = vertex.globalMatch(line); m.hasNext();) {
                    const QStringList n = m.next().captured(0).split(QLatin1Char(' '));
                    f.xy.append({n[0].toDouble(), n[1].toDouble()});
                    // Kept as printed text, so Z and M are compared without a conversion.
                    f.rest.append(n.mid(2));
                }
            }
        }
        features.append(f);
    }
    return features;
}

// One layer of an ogrinfo -al run: its "Extent: (a, b) - (c, d)", its
// "Feature Count: n" and its features.
struct OgrLayer {
    MapTypes::TMapBox extent;
    // Stays -1 when the output has no count line, so it cannot match a real size by chance.
    int count = -1;
    QVector<OgrFeature> features;
};
QMap<QString, OgrLayer> ogrLayers(const QString& out) {
    QMap<QString, OgrLayer> layers;
    for (const QString& section : out.split(QStringLiteral("Layer name: ")).mid(1)) {
        OgrLayer s;
        static const QRegularExpression extent(
            QStringLiteral("Extent: \\(([-0-9.e+]+), ([-0-9.e+]+)\\) - \\(([-0-9.e+]+), ([-0-9.e+]+)\\)"));
        const auto m = extent.match(section);
        if (m.hasMatch())
            s.extent = {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                        m.captured(4).toDouble()};
        static const QRegularExpression count(QStringLiteral("Feature Count: (\\d+)"));
        const auto c = count.match(section);
        if (c.hasMatch())
            s.count = c.captured(1).toInt();
        s.features = ogrFeatures(section);
        // What follows the marker on its own line is the layer's name, which serves as the key.
        layers[section.left(section.indexOf(QLatin1Char('\n'))).trimmed()] = s;
    }
    return layers;
}

// The header holds the box as four doubles from byte 36 on, in the order MinX, MinY, MaxX, MaxY,
// the same as in TMapBox. They are taken undecoded, so this fits layers whose coordinates are
// stored plain.
MapTypes::TMapBox headerBox(const QString& shp) {
    const QByteArray h = readAll(shp);
    return {ShapeFile::GetDouble(h, 36), ShapeFile::GetDouble(h, 44), ShapeFile::GetDouble(h, 52),
            ShapeFile::GetDouble(h, 60)};
}

bool haveGdal() {
    return !QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty();
}
} // namespace

// On each fixture: the first object written back moved by (1, 2), an object
// drawn and appended, the second object deleted; the outside reader then
// reads every feature, the extent is the header's box, the feature count
// the table's, no warning is printed, and the other fixtures are untouched.
TEST(MapLayerWrite, WriteBackAppendDeleteReadByOgr) {
    if (!haveGdal())
        GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    struct Case {
        const char* layer;
        QVector<MapTypes::TNewPoint> drawn;
        QVector<QPair<double, double>> stored; // the appended object's vertices
    };
    // Left open and drawn clockwise, the direction of an outer ring in a shapefile; the stored
    // form below repeats the first vertex at the end.
    const QVector<MapTypes::TNewPoint> ring = {{500, 600, 0}, {500, 610, 0}, {515, 610, 0}, {515, 600, 0}};
    const QVector<QPair<double, double>> closed = {
        {500, 600}, {500, 610}, {515, 610}, {515, 600}, {500, 600}};
    const QVector<MapTypes::TNewPoint> line = {{0, 100, 0}, {5, 90, 0}, {10, 100, 0}};
    const QVector<QPair<double, double>> lineXY = {{0, 100}, {5, 90}, {10, 100}};
    // Two points drawn on the point layer become one object from the smallest X and the smallest
    // Y, taken separately: (0, 700) and (3, 650) give (0, 650), which was not drawn.
    const Case cases[] = {
        {"points", {{0, 700, 0}, {3, 650, 0}}, {{0, 650}}},
        {"lines", line, lineXY},
        {"holes", ring, closed},
        {"multi", ring, closed},
        {"pointz", {{1500, 2500, 0}}, {{1500, 2500}}},
        {"linez", line, lineXY},
        {"polygonm", ring, closed},
    };
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    WriteFixture f;
    // An untouched copy beside the written layers.
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"})
        QFile::copy(f.path(QStringLiteral("points") + ext), f.path(QStringLiteral("spare") + ext));
    // Read before a layer is opened or written, as the yardstick for our own reading and for the
    // attributes that must survive.
    const auto before = ogrLayers(ogrinfo({"-al", "-q", f.dir.path()}).out);
    auto spare = folderState(f.dir.path());
    // Narrowed to the spare copy, since the written layers are meant to change.
    spare.removeIf([](auto it) { return !it.key().startsWith(QLatin1String("spare.")); });
    QMap<QString, QVector<QVector<QPair<double, double>>>> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        const QString name = QString::fromLatin1(c.layer);
        const int l = f.open(f.path(name + ".shp"));
        ASSERT_GE(l, 0);
        // A reference into the Layers list, whose elements may move when another layer is opened,
        // so it is fetched afresh for each case and not kept across f.open.
        auto& layer = f.doc.View.Project.Layers[l];
        const int n = int(layer.Objects.size());
        // Our reading agrees with the outside reader's before any write.
        ASSERT_EQ(before[name].features.size(), n);
        // The expected list follows the file step by step: it begins with the geometry just read,
        // and each write below is repeated on it by hand.
        auto& e = expected[name];
        for (int i = 0; i < n; ++i) {
            MapTypes::TShpObject s;
            f.doc.ReadObjectGeometry(l, i, s);
            ASSERT_EQ(verticesOf(s), before[name].features[i].xy) << "object " << i;
            e.append(verticesOf(s));
        }
        // Write-back of object 0, moved by (1, 2).
        MapTypes::TMapObject& o = layer.Objects[0];
        // Read into the object's own Shape, which is where WriteObjectGeometry takes the geometry
        // from.
        f.doc.ReadObjectGeometry(l, 0, o.Shape);
        for (MapTypes::TShpParts& p : o.Shape.Parts)
            for (MapTypes::TShpPoint& q : p.Points)
                q.X += 1, q.Y += 2;
        // The box is held apart from the vertices, so it is moved by the same (1, 2) to stay true.
        o.Shape.MinX += 1, o.Shape.MaxX += 1, o.Shape.MinY += 2, o.Shape.MaxY += 2;
        o.Changed = 1;
        ASSERT_TRUE(f.doc.WriteObjectGeometry(l, 0));
        for (auto& v : e[0])
            v.first += 1, v.second += 2;
        // Append.
        f.doc.View.NewObject.Points = c.drawn;
        // AppendNewObject takes no layer number; it works on the active layer, here the one opened
        // last.
        ASSERT_TRUE(f.doc.AppendNewObject());
        e.append(c.stored);
        // Delete object 1.
        f.select(l, {1});
        // The deletion follows the append, so the records behind object 1, the new one included,
        // must move up and be renumbered.
        ASSERT_TRUE(f.doc.DeleteSelectedObjects());
        e.remove(1);
        EXPECT_EQ(layer.Objects.size(), e.size());
    }

    // The backups ("`" names) are read there only as they stand beside
    // the layers; they move aside for the outside reader.
    QDir(f.dir.path()).mkdir(QStringLiteral("backups"));
    for (const QString& b : QDir(f.dir.path()).entryList({"`*"}, QDir::Files))
        ASSERT_TRUE(QFile::rename(f.path(b), f.path("backups/" + b)));
    // Three files are backed up for each layer, the .shp, .shx and .dbf: 3 * 7 = 21.
    EXPECT_EQ(QDir(f.path("backups")).entryList(QDir::Files).size(), 3 * int(std::size(cases)));
    // Run without -q, which would hold back the extent and the count. Debug text shares the error
    // stream, so that stream is searched for the words of a warning instead of being expected
    // empty.
    const OgrRun run = ogrinfo({"--config", "CPL_DEBUG", "ON", "-al", f.dir.path()});
    EXPECT_FALSE(run.err.contains(QLatin1String("Warning")) || run.err.contains(QLatin1String("ERROR")))
        << run.err.toStdString();
    const auto after = ogrLayers(run.out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        const QString name = QString::fromLatin1(c.layer);
        const auto& e = expected[name];
        const OgrLayer& got = after[name];
        const QVector<OgrFeature>& was = before[name].features;
        // Fatal and checked first, since the loops below index both lists by the same number.
        ASSERT_EQ(got.features.size(), e.size());
        for (int i = 0; i < e.size(); ++i) {
            EXPECT_EQ(got.features[i].xy, e[i]) << "feature " << i;
            // IDs follow the position after the deletion, so the gap left by object 1 is closed.
            EXPECT_EQ(got.features[i].id, QString::number(i + 1));
        }
        EXPECT_EQ(got.features[0].name, was[0].name);
        EXPECT_EQ(got.features[0].date, today);
        EXPECT_EQ(got.features[0].rest, was[0].rest) << "Z and M kept";
        // Leaves out the first feature, which was rewritten, and the last, which was appended.
        // What lies between moved up by one: with four objects, features 1 and 2 are the former 2
        // and 3 and keep their old names and dates.
        for (int i = 1; i + 1 < e.size(); ++i) {
            EXPECT_EQ(got.features[i].name, was[i + 1].name);
            EXPECT_EQ(got.features[i].date, was[i + 1].date);
        }
        EXPECT_EQ(got.features.last().date, today);
        // The extent is the header's and the features' true box.
        MapTypes::TMapBox truth{1e300, 1e300, -1e300, -1e300};
        for (const auto& v : e)
            for (const auto& p : v) {
                truth.MinX = std::min(truth.MinX, p.first), truth.MaxX = std::max(truth.MaxX, p.first);
                truth.MinY = std::min(truth.MinY, p.second), truth.MaxY = std::max(truth.MaxY, p.second);
            }
        // Compared for exact equality, so the header has to be the tight box after the move and
        // the deletion too, not one that merely grows with an append.
        EXPECT_EQ(headerBox(f.path(name + ".shp")), truth);
        EXPECT_EQ(got.extent, truth);
        // The reader's count is set against the table and then against the expected geometry, so a
        // row too many or too few would show.
        EXPECT_EQ(got.count, int(DbaseReader(f.path(name + ".dbf")).RecordCount()));
        EXPECT_EQ(got.count, e.size());
    }
    auto now = folderState(f.dir.path());
    now.removeIf([](auto it) { return !it.key().startsWith(QLatin1String("spare.")); });
    EXPECT_EQ(now, spare);
    // Guards the comparison above: two empty maps would be equal as well.
    EXPECT_EQ(spare.size(), 4);
}

namespace {
// A layer of one shape type made here: both headers (file code as its four
// bytes), `points` point or ring records, a table with "ID" and "DATEEDIT".
QString makeLayer(const QString& folder, const QString& name, int32_t type, int records,
                  QByteArray code = QByteArray::fromHex("0000270a")) {
    const QString base = QDir(folder).filePath(name);
    // A layer without objects is a header alone in both files, so the same 100 bytes serve for the
    // .shp and the .shx. Their box starts as zeros.
    QByteArray h(100, '\0');
    h.replace(0, 4, code);
    // The length counts 16-bit words, so 100 bytes are 50. It is big-endian, while the version and
    // the shape type after it are little-endian.
    ShapeFile::PutBE32(h, 24, 50);
    ShapeFile::PutLE32(h, 28, 1000);
    ShapeFile::PutLE32(h, 32, type);
    for (const char* ext : {".shp", ".shx"}) {
        QFile f(base + ext);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(h);
    }
    DbaseTable t;
    t.Fields = {DbaseField{"ID", 10, 'C', 0}, DbaseField{"DATEEDIT", 10, 'C', 0}};
    // The table rows are written before the first shape, with IDs from 1 and an empty date; the
    // loop below then adds as many shapes, so that rows and records match by position.
    for (int i = 1; i <= records; ++i)
        t.Records.append({QString::number(i), QString()});
    t.Write(base + ".dbf");
    // A file code other than the usual one means coded coordinates, so the records must be coded
    // to agree with the header.
    const bool coded = code != QByteArray::fromHex("0000270a");
    for (int i = 0; i < records; ++i) {
        // Ten objects to a row: number 11 has x = 100 + 1 and y = 200 + 1, as i / 10 is an integer
        // division.
        const double x = 100 + i % 10, y = 200 + i / 10;
        // A point layer takes the corner alone; another type gets a closed triangle of side 0.5
        // with its first vertex repeated.
        const QVector<MapTypes::TMapPoint> pts =
            ShapeFile::KindOf(type) == ShapeFile::Kind::Point
                ? QVector<MapTypes::TMapPoint>{{x, y, 0}}
                : QVector<MapTypes::TMapPoint>{{x, y, 0}, {x, y + 0.5, 0}, {x + 0.5, y + 0.5, 0}, {x, y, 0}};
        ShapeWriter::Box b;
        for (const auto& p : pts)
            b.Widen(p.X, p.Y);
        ShapeWriter::AppendRecord(base + ".shp", base + ".shx",
                                  ShapeWriter::RecordContent(type, {0}, pts, coded), b.Plain(), true);
    }
    return base + ".shp";
}
} // namespace

TEST(MapLayerWrite, AppendClosesRingsStoresPointsAndRefusesOtherTypes) {
    using V = QVector<MapTypes::TNewPoint>;
    struct Case {
        const char* what;
        int32_t type;
        V drawn;
        bool appended;
        V kept; // DrawnMapObject afterwards
    };
    const V open = {{10, 10, 0}, {10, 20, 0}, {20, 20, 0}};
    const V shut = {{10, 10, 0}, {10, 20, 0}, {20, 20, 0}, {10, 10, 0}};
    // A closed ring also goes back into the drawing, so NewObject.Points grows from three vertices
    // to four. The point layer leaves the two drawn points alone though one is stored, and a
    // refused layer leaves the drawing as it was.
    const Case cases[] = {
        {"open polygon is closed", 5, open, true, shut},
        {"closed polygon gets no extra vertex", 5, shut, true, shut},
        {"polygon M is closed", 25, open, true, shut},
        {"polyline stays open", 3, open, true, open},
        {"point layer: smallest X and Y", 1, {{30, 5, 0}, {12, 40, 0}}, true, {{30, 5, 0}, {12, 40, 0}}},
        {"polygon Z header refused", 15, open, false, open},
        {"picture layer refused", 10, open, false, open},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFixture f;
        const int l = f.open(makeLayer(f.dir.path(), "drawn", c.type, 0));
        ASSERT_GE(l, 0);
        // Taken after the layer is made and opened, so a later difference can be put down to the
        // append.
        const auto before = folderState(f.dir.path());
        f.doc.View.NewObject.Points = c.drawn;
        EXPECT_EQ(f.doc.AppendNewObject(), c.appended);
        const V& kept = f.doc.View.NewObject.Points;
        ASSERT_EQ(kept.size(), c.kept.size());
        for (int i = 0; i < kept.size(); ++i)
            EXPECT_TRUE(kept[i].X == c.kept[i].X && kept[i].Y == c.kept[i].Y) << i;
        // A refusal must leave no trace on disk or in the object list, and there is no record for
        // the checks below.
        if (!c.appended) {
            EXPECT_EQ(folderState(f.dir.path()), before);
            EXPECT_TRUE(f.doc.View.Project.Layers[l].Objects.isEmpty());
            continue;
        }
        ASSERT_EQ(f.doc.View.Project.Layers[l].Objects.size(), 1);
        MapTypes::TShpObject s;
        f.doc.ReadObjectGeometry(l, 0, s);
        const auto v = verticesOf(s);
        // X comes from the second point and Y from the first: min(30, 12) = 12 and min(5, 40) = 5.
        if (c.type == 1) {
            EXPECT_EQ(v, (QVector<QPair<double, double>>{{12, 5}}));
        } else {
            ASSERT_EQ(v.size(), c.kept.size());
            for (int i = 0; i < v.size(); ++i)
                EXPECT_EQ(v[i], qMakePair(c.kept[i].X, c.kept[i].Y));
        }
        // The layer began empty, so the new row is the first and its ID is 1. The date is text in
        // this table, written day first with full stops.
        DbaseReader t(f.path("drawn.dbf"));
        ASSERT_EQ(t.RecordCount(), 1u);
        EXPECT_EQ(t.Value(1, 0), QStringLiteral("1"));
        EXPECT_EQ(t.Value(1, 1), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        // The appended object is left as the one selected item.
        ASSERT_EQ(f.doc.View.Extents.Items.size(), 1);
        EXPECT_EQ(f.doc.View.Extents.Items[0].Object, 0);
    }
    // A layer whose editable mark is off is not written.
    WriteFixture f;
    const int l = f.open(makeLayer(f.dir.path(), "locked", 5, 0));
    // The click is what takes the mark off; the assertion after it makes sure of that before the
    // append is tried.
    f.doc.ListLayersClick(0, 190);
    ASSERT_FALSE(f.doc.ActiveEditable());
    const auto before = folderState(f.dir.path());
    f.doc.View.NewObject.Points = open;
    EXPECT_FALSE(f.doc.AppendNewObject());
    EXPECT_EQ(folderState(f.dir.path()), before);
    EXPECT_TRUE(f.doc.View.Project.Layers[l].Objects.isEmpty());
}

TEST(MapLayerWrite, SecondAppendAfter199ObjectsStartsBlockTwo) {
    WriteFixture f;
    const int l = f.open(makeLayer(f.dir.path(), "many", 5, 199));
    auto& layer = f.doc.View.Project.Layers[l];
    ASSERT_EQ(layer.Objects.size(), 199);
    // Blocks hold 100 objects: 199 fill block 0 and leave one place in block 1. The first append
    // takes that place and the second, object 200, opens block 2.
    ASSERT_EQ(layer.BlockBoxes.size(), 2);
    f.doc.View.NewObject.Points = {{300, 400, 0}, {300, 410, 0}, {305, 410, 0}};
    ASSERT_TRUE(f.doc.AppendNewObject());
    EXPECT_EQ(layer.BlockBoxes.size(), 2);
    f.doc.View.NewObject.Points = {{500, 600, 0}, {500, 601, 0}, {502, 601, 0}};
    ASSERT_TRUE(f.doc.AppendNewObject());
    ASSERT_EQ(layer.BlockBoxes.size(), 3);
    // The new block has one object so far, so its box is that object's box and takes nothing from
    // the rest of the layer.
    EXPECT_EQ(layer.BlockBoxes[2], (MapTypes::TMapBox{500, 600, 502, 601}));
    EXPECT_EQ(layer.Objects.size(), 201);
    // The model agrees with a fresh reading of the files.
    const auto blocks = layer.BlockBoxes;
    // Copies, because ReadLayerIndex fills the same layer again and the reference would then show
    // the new values.
    const auto mn = layer.MtMin, mx = layer.MtMax;
    ASSERT_TRUE(f.doc.ReadLayerIndex(l));
    EXPECT_EQ(layer.BlockBoxes, blocks);
    EXPECT_EQ(layer.MtMin, mn);
    EXPECT_EQ(layer.MtMax, mx);
}

TEST(MapLayerWrite, DeletingObjectsThreeAndFive) {
    WriteFixture f;
    const int l = f.open(f.path("points.shp"));
    const QString files[3] = {f.path("points.shp"), f.path("points.shx"), f.path("points.dbf")};
    // Kept for two uses: the failed attempt must leave these bytes, and the backups of the later
    // deletion must equal them.
    const QByteArray before[3] = {readAll(files[0]), readAll(files[1]), readAll(files[2])};
    // A failing write (the temporary geometry file cannot be made) changes nothing.
    ASSERT_TRUE(QDir().mkdir(f.path("~points.Shp")));
    // Objects count from 0, so the third and the fifth are 2 and 4.
    f.select(l, {2, 4});
    EXPECT_THROW(f.doc.DeleteSelectedObjects(), VlmError);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readAll(files[i]), before[i]);
    // An attempt that replaced nothing must not leave a backup either.
    EXPECT_FALSE(QFile::exists(f.path("`points.Shp")));
    // The folder holding the temporary file's name has to go, or the deletion below would fail in
    // the same way.
    ASSERT_TRUE(QDir().rmdir(f.path("~points.Shp")));

    // Given highest first, the reverse of the attempt above; the numbers refer to the layer as it
    // was before the deletion, whatever their order.
    f.select(l, {4, 2});
    ASSERT_TRUE(f.doc.DeleteSelectedObjects());
    auto& layer = f.doc.View.Project.Layers[l];
    ASSERT_EQ(layer.Objects.size(), 4);
    const QByteArray shp = readAll(files[0]);
    for (int k = 0; k < 4; ++k) {
        // Offsets count 16-bit words. The header takes 50 and a point record 14, which is 8 bytes
        // of record header and 20 of content, so the four records start at 50, 64, 78 and 92 with
        // no gap.
        EXPECT_EQ(layer.Objects[k].ShxOffset, 50 + 14 * k);
        // Times 2 turns words into bytes; the record header opens with the record's number, which
        // runs again from 1.
        EXPECT_EQ(qFromBigEndian<int32_t>(shp.constData() + layer.Objects[k].ShxOffset * 2), k + 1);
    }
    DbaseReader t(files[2]);
    ASSERT_EQ(t.RecordCount(), 4u);
    const int id = t.FieldIndex("ID"), name = t.FieldIndex("NAME");
    const QString names[] = {"Сад", "Колодязь", "Дуб", "Міст"};
    // Table rows count from 1. Their IDs are renumbered, while the names move up with the objects
    // they belong to.
    for (quint32 r = 1; r <= 4; ++r) {
        EXPECT_EQ(t.Value(r, id), QString::number(r));
        EXPECT_EQ(t.Value(r, name), names[r - 1]);
    }
    EXPECT_EQ(readAll(f.path("`points.Shp")), before[0]);
    EXPECT_EQ(readAll(f.path("`points.Shx")), before[1]);
    EXPECT_EQ(readAll(f.path("`points.Dbf")), before[2]);
    // The selection held positions that now belong to other objects or to none, so it has to be
    // empty.
    EXPECT_TRUE(f.doc.View.Extents.Items.isEmpty());
    // The attribute writer finds rows by position.
    f.doc.SetObjectAttribute(l, 2, QStringLiteral("Ясен"), QStringLiteral("NAME"));
    // Object 2 counted from 0 is row 3 counted from 1, which still holds because the table lost
    // the same rows as the geometry.
    EXPECT_EQ(DbaseReader(files[2]).Value(3, name), QStringLiteral("Ясен"));
}

TEST(MapLayerWrite, IndexOfEmptyAndCodedLayers) {
    WriteFixture f;
    // Empty: no objects, one zero block box, a zero box; opening writes nothing.
    const QString empty = makeLayer(f.dir.path(), "empty", 3, 0);
    const auto state = folderState(f.dir.path());
    const int e = f.open(empty);
    ASSERT_GE(e, 0);
    const auto& le = f.doc.View.Project.Layers[e];
    EXPECT_TRUE(le.Objects.isEmpty());
    EXPECT_EQ(le.BlockBoxes, (QVector<MapTypes::TMapBox>{MapTypes::TMapBox{}}));
    EXPECT_EQ(le.MtMin, MapTypes::TMapPoint{});
    EXPECT_EQ(le.MtMax, MapTypes::TMapPoint{});
    EXPECT_EQ(le.Center, MapTypes::TMapPoint{});
    EXPECT_EQ(folderState(f.dir.path()), state);

    // A coded file code in either byte order reads as coded, and the header
    // refresh after a write keeps it as read.
    for (const QByteArray& code : {QByteArray::fromHex("00000457"), QByteArray::fromHex("57040000")}) {
        SCOPED_TRACE(code.toHex().toStdString());
        // Twelve records make a full row of ten and two more, so the box reaches 109.5 in x by
        // object 9 and 201.5 in y by objects 10 and 11. The code in the name keeps the two layers
        // apart.
        const QString path = makeLayer(f.dir.path(), "coded" + code.toHex(), 5, 12, code);
        const int l = f.open(path);
        auto& layer = f.doc.View.Project.Layers[l];
        EXPECT_EQ(layer.MtMin, (MapTypes::TMapPoint{100, 200, 0}));
        EXPECT_EQ(layer.MtMax, (MapTypes::TMapPoint{109.5, 201.5, 0}));
        // A reference to the layer's own Shape, so the change made below is what the write-back
        // stores.
        MapTypes::TShpObject& s = layer.Objects[11].Shape;
        f.doc.ReadObjectGeometry(l, 11, s);
        EXPECT_EQ(verticesOf(s),
                  (QVector<QPair<double, double>>{{101, 201}, {101, 201.5}, {101.5, 201.5}, {101, 201}}));
        // Stored coded: the plain value is nowhere in the record.
        EXPECT_NE(ShapeFile::GetDouble(readAll(path), 100 + 8 + 4), 100.0);
        // The first x goes from 101 to 0, which becomes the layer's smallest value; zero has to
        // count as a coordinate and not as an unset bound.
        for (auto& p : s.Parts)
            for (auto& q : p.Points)
                q.X -= 101;
        s.MinX -= 101, s.MaxX -= 101;
        layer.Objects[11].Changed = 1;
        ASSERT_TRUE(f.doc.WriteObjectGeometry(l, 11));
        EXPECT_EQ(layer.MtMin, (MapTypes::TMapPoint{0, 200, 0}));
        const QByteArray h = readAll(path);
        // The bytes themselves are compared, as either byte order has to be written back the way
        // it was found.
        EXPECT_EQ(h.left(4), code);
        // The box in the header of a coded layer is coded as well, so MinX is decoded before it is
        // compared with 0.
        EXPECT_EQ(MapCode::DecodeCoordinate(0, ShapeFile::GetDouble(h, 36)), 0.0)
            << "the true box in the file";
        // The length field counts words, so it must be half the size of the file in bytes.
        EXPECT_EQ(qFromBigEndian<int32_t>(h.constData() + 24), h.size() / 2);
        MapTypes::TShpObject back;
        f.doc.ReadObjectGeometry(l, 11, back);
        EXPECT_EQ(verticesOf(back),
                  (QVector<QPair<double, double>>{{0, 201}, {0, 201.5}, {0.5, 201.5}, {0, 201}}));
    }
}

namespace {
// A picture layer of one record: entries (1000, 2000) at pixel (0, 0) and
// (1100, 1950) at (200, 100) of a 200 x 100 picture.
QString makePictureLayer(const QString& folder) {
    // Made with no records, because makeLayer builds point and ring records and a picture record
    // has a layout of its own.
    const QString shp = makeLayer(folder, "photos", 10, 0);
    TPictureRecord rec;
    rec.FileName = QStringLiteral("plan.jpg");
    rec.Width = 200;
    rec.Height = 100;
    // Each entry ties a map point to a pixel: 100 units across 200 columns and 50 units down 100
    // rows, so one pixel is half a unit and the northing falls as the row grows.
    rec.Refs = {TPictureRef{1000, 2000, 0, 0}, TPictureRef{1100, 1950, 200, 100}};
    // The box is worked out from the entries, so this must follow Refs and come before Box() is
    // handed to the writer.
    PictureRegistration::CalcPictureBox(rec);
    ShapeWriter::AppendRecord(shp, QString(shp).replace(".shp", ".shx"), rec.Bytes(), rec.Box());
    // The shape writer is given the geometry files alone, so the table row is added here; rows and
    // records must be equal in number.
    DbaseEditor t(QString(shp).replace(".shp", ".dbf"));
    t.SetValue(t.AppendRecord(), 0, QStringLiteral("1"));
    t.Save();
    return shp;
}

// Selects objects of a layer with their boxes and puts the frame over them.
void selectWithFrame(WriteFixture& f, int layer, std::initializer_list<int> objects, int vertex = 0) {
    f.select(layer, objects);
    for (TMapSelItem& it : f.doc.Selection) {
        MapTypes::TShpObject s;
        f.doc.ReadObjectGeometry(layer, it.Object, s);
        // The frame is built from the items' boxes, which select leaves unset, so they are taken
        // from the geometry before CalcSelectionFrame.
        it.MinX = s.MinX, it.MinY = s.MinY, it.MaxX = s.MaxX, it.MaxY = s.MaxY;
        // Counts from 0 through the parts in turn: where the first part has two vertices, 2 is the
        // first vertex of the second part.
        it.Vertex = vertex;
    }
    f.doc.CalcSelectionFrame();
}
} // namespace

TEST(MapSelectionEdit, StretchAndMoveOfOnePoint) {
    WriteFixture f;
    f.doc.View.CentreX = 150; // pixel x = (E - 150) * 4 + 400
    f.doc.View.CentreY = 2050;
    f.doc.Selection.append(TMapSelItem());
    struct Case {
        const char* what;
        uint8_t handle;
        MapTypes::TMapBox frame;
        QPoint drag; // pixels
        MapTypes::TMapPoint in, out;
    };
    // Stretching scales from the side opposite the handle. Four pixels are one unit, so 200 pixels
    // widen 100..200 to 100..250 and x = 150 goes to 100 + 50 * 1.5 = 175; the left edge, from 50
    // to 0, gives 200 - 50 * 200 / 150 = 133.333. Pixel rows grow downward, so a drag of -200 is
    // 50 units up. Results are rounded to three decimals, even where no handle is held.
    const Case cases[] = {
        {"right edge 50 to the right", 6, {100, 2000, 200, 2100}, {200, 0}, {150, 2030, 0}, {175, 2030, 0}},
        {"left edge 50 to the left", 2, {50, 2000, 200, 2100}, {-200, 0}, {150, 2030, 0}, {133.333, 2030, 0}},
        {"top edge 50 up", 4, {100, 2000, 200, 2150}, {0, -200}, {150, 2030, 0}, {150, 2040, 0}},
        {"bottom-left corner", 1, {100, 2000, 200, 2100}, {-400, 400}, {150, 2050, 0}, {100, 2000, 0}},
        {"centre, rounded to 3 decimals",
         9,
         {100, 2000, 200, 2100},
         {2, -1},
         {150.1234567, 2030, 0},
         {150.623, 2030.25, 0}},
        {"no handle", 0, {100, 2000, 200, 2100}, {40, 40}, {150.1234567, 2030, 0}, {150.123, 2030, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.doc.View.Extents.MinPoint = {c.frame.MinX, c.frame.MinY, 0};
        f.doc.View.Extents.MaxPoint = {c.frame.MaxX, c.frame.MaxY, 0};
        // What counts is the way from the press to the cursor: the bottom-left case presses at the
        // top right of its frame and still gives the result of its own corner.
        const QPoint down = f.doc.MapToPixel(c.handle == 2 ? c.frame.MinX : c.frame.MaxX, c.frame.MaxY);
        const QPoint cur = down + c.drag;
        MapTypes::TMapPoint out;
        // The cursor and the point go in with Y before X. The 0 after out asks for stretching; the
        // rotation test passes 1 there.
        f.doc.TransformPoint(down.x(), down.y(), out, 0, 0, 0, c.handle, cur.y(), cur.x(), c.in.Y, c.in.X);
        EXPECT_EQ(out, c.out);
    }
}

TEST(MapSelectionEdit, RotationFollowsTheMouseAboutTheCentre) {
    WriteFixture f;
    f.doc.View.CentreX = 1050;
    f.doc.View.CentreY = 2050;
    auto& e = f.doc.View.Extents;
    e.MinPoint = {1000, 2000, 0};
    e.MaxPoint = {1100, 2100, 0};
    e.MarkPoint = {1050, 2050, 0};
    // A quarter turn to the left: the press point goes under the cursor.
    const QPoint down = f.doc.MapToPixel(1100, 2050), cur = f.doc.MapToPixel(1050, 2100);
    MapTypes::TMapPoint out;
    // The angle comes from the press point and the cursor about the centre, so it is the same for
    // these three handles. The second point, 50 to the left and 50 below the centre, turns to 50
    // right and 50 below.
    for (uint8_t handle : {1, 4, 8}) {
        f.doc.TransformPoint(down.x(), down.y(), out, 1, 0, 0, handle, cur.y(), cur.x(), 2050, 1100);
        EXPECT_EQ(out, (MapTypes::TMapPoint{1050, 2100, 0}));
        f.doc.TransformPoint(down.x(), down.y(), out, 1, 0, 0, handle, cur.y(), cur.x(), 2000, 1000);
        EXPECT_EQ(out, (MapTypes::TMapPoint{1100, 2000, 0}));
    }
    // The centre handle moves in rotate mode too.
    f.doc.TransformPoint(down.x(), down.y(), out, 1, 0, 0, 9, cur.y(), cur.x(), 2000, 1000);
    // The drag of 50 to the left and 50 up is added as it is: (1000, 2000) goes to (950, 2050).
    EXPECT_EQ(out, (MapTypes::TMapPoint{950, 2050, 0}));
}

TEST(MapSelectionEdit, HandlesUnderTheMouse) {
    WriteFixture f;
    f.doc.View.CentreX = 1050;
    f.doc.View.CentreY = 2050;
    auto& e = f.doc.View.Extents;
    // HitFrameHandle finds nothing with an empty selection, as the last check shows, so one blank
    // item is put there.
    f.doc.Selection.append(TMapSelItem());
    e.MinPoint = {1000, 2000, 0};
    e.MaxPoint = {1100, 2100, 0};
    e.MarkPoint = {1050, 2050, 0};
    const QPoint bl = f.doc.MapToPixel(1000, 2000), tr = f.doc.MapToPixel(1100, 2100);
    // 300 units are 12 pixels of 25 units.
    e.Flag = 1;
    // Pixel rows grow downward, so plus 12 and minus 12 point into the frame from its bottom-left
    // corner. In rotate mode the corner handles lie inside the frame, and the same distance
    // outward finds none.
    EXPECT_EQ(f.doc.HitFrameHandle(bl.x() + 12, bl.y() - 12), 1);
    EXPECT_EQ(f.doc.HitFrameHandle(bl.x() - 12, bl.y() + 12), 0);
    EXPECT_EQ(f.doc.HitFrameHandle(tr.x() - 12, tr.y() + 12), 5);
    EXPECT_EQ(f.doc.HitFrameHandle(tr.x() + 12, tr.y() - 12), 0);
    EXPECT_EQ(f.doc.HitFrameHandle(f.doc.MapToPixel(1050, 2050).x() + 4, f.doc.MapToPixel(1050, 2050).y()),
              9);
    e.Flag = 0;
    // In stretch mode the corner handle sits on the corner itself, and the place it has in rotate
    // mode is empty.
    EXPECT_EQ(f.doc.HitFrameHandle(bl.x() + 2, bl.y() - 2), 1);
    EXPECT_EQ(f.doc.HitFrameHandle(tr.x(), f.doc.MapToPixel(1100, 2050).y()), 6);
    EXPECT_EQ(f.doc.HitFrameHandle(bl.x() + 12, bl.y() - 12), 0);
    // The squares reach 100 units (4 pixels) from a handle in stretch mode,
    // 210 units (8 pixels and a little) from an edge or the centre in
    // rotate mode; bounds included.
    EXPECT_EQ(f.doc.HitFrameHandle(bl.x() + 4, bl.y() - 4), 1);
    EXPECT_EQ(f.doc.HitFrameHandle(bl.x() - 4, bl.y() + 4), 1);
    // Five pixels are 125 units and fall outside the 100, while the four tried before lie exactly
    // on the bound.
    EXPECT_EQ(f.doc.HitFrameHandle(bl.x() - 5, bl.y()), 0);
    const QPoint mid = f.doc.MapToPixel(1050, 2050);
    EXPECT_EQ(f.doc.HitFrameHandle(mid.x() + 4, mid.y() - 4), 9);
    e.Flag = 1;
    EXPECT_EQ(f.doc.HitFrameHandle(mid.x() + 8, mid.y() - 8), 9);
    EXPECT_EQ(f.doc.HitFrameHandle(mid.x() - 8, mid.y() + 8), 9);
    // Nine pixels are 225 units, past the 210, while eight are 200.
    EXPECT_EQ(f.doc.HitFrameHandle(mid.x() + 9, mid.y()), 0);
    const QPoint right = f.doc.MapToPixel(1100, 2050);
    EXPECT_EQ(f.doc.HitFrameHandle(right.x() + 8, right.y()), 6);
    e.Flag = 0;
    // A frame smaller than the squares: the centre wins.
    e.MaxPoint = {1000.1, 2000.1, 0};
    // The frame is under half a pixel wide, so corner and centre cover the same place. MarkPoint
    // still lies at (1050, 2050), so the centre tested in this mode is that of the frame.
    EXPECT_EQ(f.doc.HitFrameHandle(bl.x(), bl.y()), 9);
    e.Flag = 2;
    EXPECT_EQ(f.doc.HitFrameHandle(bl.x(), bl.y()), 0);
    f.doc.Selection.clear();
    e.Flag = 0;
    EXPECT_EQ(f.doc.HitFrameHandle(bl.x(), bl.y()), 0);
}

TEST(MapSelectionEdit, TransformWritesBackAndRefusesAFlatStretch) {
    WriteFixture f;
    f.doc.View.CentreX = 1010;
    f.doc.View.CentreY = 2010;
    const int l = f.open(f.path("lines.shp"));
    // Stretch object 0 (X 1000..1020) by its right edge 20 m to the right.
    selectWithFrame(f, l, {0});
    // The transform is given the release point and takes the press point from DragStart, so this
    // has to be set first.
    f.doc.DragStart = f.doc.MapToPixel(1020, 2005);
    const QPoint to = f.doc.MapToPixel(1040, 2005);
    ASSERT_TRUE(f.doc.TransformSelectedObjects(to.x(), to.y(), 6));
    MapTypes::TShpObject s;
    f.doc.ReadObjectGeometry(l, 0, s);
    // The width goes from 20 to 40 with the left side fixed: 1000 stays, 1010 becomes 1020 and
    // 1020 becomes 1040.
    EXPECT_EQ(verticesOf(s), (QVector<QPair<double, double>>{{1000, 2000}, {1020, 2005}, {1040, 2000}}));
    // The selection's box and the frame follow the write, so a second drag starts from the new
    // outline.
    EXPECT_EQ(f.doc.Selection[0].MaxX, 1040);
    EXPECT_EQ(f.doc.View.Extents.MaxPoint.X, 1040);
    // The geometry is not kept in the object after the write; it has to be read from the file
    // again.
    EXPECT_TRUE(f.doc.View.Project.Layers[l].Objects[0].Shape.Parts.isEmpty());

    // A vertical segment has a frame of no width: refused, nothing written.
    f.doc.View.NewObject.Points = {{1100, 2000, 0}, {1100, 2050, 0}};
    ASSERT_TRUE(f.doc.AppendNewObject());
    // The layer had three objects, so the appended one is number 3.
    selectWithFrame(f, l, {3});
    const auto before = folderState(f.dir.path());
    f.prompt.expect(QStringLiteral("ширины"));
    f.doc.DragStart = f.doc.MapToPixel(1100, 2025);
    // A stretch factor would have to be divided by the frame's width, which is zero here, so the
    // call warns and returns false.
    EXPECT_FALSE(f.doc.TransformSelectedObjects(to.x(), to.y(), 6));
    EXPECT_EQ(folderState(f.dir.path()), before);
    // Moving it by the centre handle is allowed.
    ASSERT_TRUE(f.doc.TransformSelectedObjects(f.doc.DragStart.x() + 4, f.doc.DragStart.y(), 9));
    // A move adds and does not divide, so no width is needed; 4 pixels are 1 unit, and 1100
    // becomes 1101.
    f.doc.ReadObjectGeometry(l, 3, s);
    EXPECT_EQ(verticesOf(s), (QVector<QPair<double, double>>{{1101, 2000}, {1101, 2050}}));
}

// Objects from the origin: the frame is their common box with 0 a
// coordinate like any other, and a stretch by the frame's right edge scales
// every vertex from the frame's left side, as computed here.
TEST(MapSelectionEdit, FrameOfObjectsFromTheOrigin) {
    WriteFixture f;
    f.doc.View.CentreX = 20;
    f.doc.View.CentreY = 20;
    const int l = f.open(f.path("lines.shp"));
    // The layer has objects of its own, so the appended ones are numbered from here: first, first
    // + 1 and first + 2.
    const int first = int(f.doc.View.Project.Layers[l].Objects.size());
    const QVector<QVector<QPair<double, double>>> objects = {
        {{0, 0}, {10, 10}}, {{20, 20}, {30, 40}}, {{-5, 0}, {0, 15}}};
    for (const auto& o : objects) {
        f.doc.View.NewObject.Points.clear();
        for (const auto& [x, y] : o)
            f.doc.View.NewObject.Points.append({x, y, 0});
        ASSERT_TRUE(f.doc.AppendNewObject());
    }
    // Zero must not be mistaken for a bound not yet set, whether the object that has it comes
    // first or last, or has it as its largest easting: -5..0 joined with 20..30 is -5..30.
    struct Case {
        const char* what;
        std::initializer_list<int> objects;
        MapTypes::TMapBox frame;
    } cases[] = {
        {"from (0, 0) first", {first, first + 1}, {0, 0, 30, 40}},
        {"from (0, 0) last", {first + 1, first}, {0, 0, 30, 40}},
        {"to easting 0", {first + 2, first + 1}, {-5, 0, 30, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selectWithFrame(f, l, c.objects);
        const MapTypes::TSelObjects& e = f.doc.View.Extents;
        EXPECT_EQ((MapTypes::TMapBox{e.MinPoint.X, e.MinPoint.Y, e.MaxPoint.X, e.MaxPoint.Y}), c.frame);
    }
    // The right edge from easting 30 to 60: a vertex goes to
    // left + (x - left) * (60 - left) / (30 - left), northings stay.
    selectWithFrame(f, l, {first, first + 1});
    f.doc.DragStart = f.doc.MapToPixel(30, 20);
    const QPoint to = f.doc.MapToPixel(60, 20);
    ASSERT_TRUE(f.doc.TransformSelectedObjects(to.x(), to.y(), 6));
    // With the left side at 0 the formula comes down to x * 60 / 30, so 10 becomes 20 and 30
    // becomes 60. Both objects scale from the common frame, not each from its own left side.
    for (int k = 0; k < 2; ++k) {
        QVector<QPair<double, double>> expected;
        for (const auto& [x, y] : objects[k])
            expected.append({x * 2, y});
        MapTypes::TShpObject s;
        f.doc.ReadObjectGeometry(l, first + k, s);
        EXPECT_EQ(verticesOf(s), expected) << k;
        EXPECT_EQ(s.MinX, expected.front().first) << k;
    }
}

TEST(MapSelectionEdit, PictureEntriesMoveAndItsBoxFollows) {
    WriteFixture f;
    const int l = f.open(makePictureLayer(f.dir.path()));
    ASSERT_EQ(f.doc.View.Project.Layers[l].ObjType, 6);
    selectWithFrame(f, l, {0});
    f.doc.DragStart = f.doc.MapToPixel(1050, 1975);
    const QPoint to = f.doc.MapToPixel(1090, 1985); // 40 m east, 10 m north
    ASSERT_TRUE(f.doc.TransformSelectedObjects(to.x(), to.y(), 9));
    MapTypes::TShpObject s;
    f.doc.ReadObjectGeometry(l, 0, s);
    ASSERT_EQ(s.Parts.size(), 1);
    ASSERT_EQ(s.Parts[0].Points.size(), 2);
    EXPECT_EQ(s.Parts[0].Points[0].X, 1040);
    EXPECT_EQ(s.Parts[0].Points[0].Y, 2010);
    EXPECT_EQ(s.Parts[0].Points[1].Z, 200); // pixel columns and rows stay
    EXPECT_EQ(s.Parts[0].Points[1].Spare[0], 100);
    // The entries lie at opposite corners of the picture, so its box is theirs moved by (40, 10):
    // 1000..1100 becomes 1040..1140 and 1950..2000 becomes 1960..2010.
    EXPECT_EQ((MapTypes::TMapBox{s.MinX, s.MinY, s.MaxX, s.MaxY}),
              (MapTypes::TMapBox{1040, 1960, 1140, 2010}));
    EXPECT_EQ(f.doc.View.Project.Layers[l].MtMax, (MapTypes::TMapPoint{1140, 2010, 0}));

    // A Ctrl drag of entry 1 to the middle of the box: half the width and height.
    selectWithFrame(f, l, {0}, 1);
    // With Ctrl the entry's map point stays and its pixel changes: (1090, 1985) lies halfway
    // across 1040..1140 and 1960..2010, which is column 100 of 200 and row 50 of 100.
    ASSERT_TRUE(f.doc.MoveSelectedVertex({1090, 1985, 0}, Qt::ControlModifier));
    f.doc.ReadObjectGeometry(l, 0, s);
    EXPECT_EQ(s.Parts[0].Points[1].Z, 100);
    EXPECT_EQ(s.Parts[0].Points[1].Spare[0], 50);
    EXPECT_EQ(s.Parts[0].Points[1].X, 1140);
    EXPECT_EQ(s.Parts[0].Points[1].Y, 1960);
}

TEST(MapSelectionEdit, VertexMoves) {
    WriteFixture f;
    // A polygon of two parts, the first of two vertices.
    const QString shp = makeLayer(f.dir.path(), "parts", 5, 0);
    // The part starts 0 and 2 passed below give the first part vertices 0 and 1 and the second
    // vertices 2 to 5.
    const QVector<MapTypes::TMapPoint> pts = {{0, 0, 0},   {0, 10, 0},  {20, 0, 0},
                                              {20, 10, 0}, {30, 10, 0}, {20, 0, 0}};
    ShapeWriter::AppendRecord(shp, QString(shp).replace(".shp", ".shx"),
                              ShapeWriter::RecordContent(5, {0, 2}, pts, false), {0, 0, 30, 10});
    {
        DbaseEditor t(QString(shp).replace(".shp", ".dbf"));
        t.SetValue(t.AppendRecord(), 0, QStringLiteral("1"));
        t.Save();
    }
    // Opened first, so that the layer opened after it is the active one.
    const int other = f.open(f.path("lines.shp"));
    const int l = f.open(shp);
    selectWithFrame(f, l, {0}, 2);
    const auto before = folderState(f.dir.path());
    // Alt: nothing written, still True.
    EXPECT_TRUE(f.doc.MoveSelectedVertex({25, 5, 0}, Qt::AltModifier));
    EXPECT_EQ(folderState(f.dir.path()), before);
    // Only an entry of another layer: not written.
    selectWithFrame(f, other, {0}, 1);
    // A vertex move writes to the active layer, so an item of another layer gives false and leaves
    // the files alone.
    EXPECT_FALSE(f.doc.MoveSelectedVertex({25, 5, 0}, Qt::NoModifier));
    EXPECT_EQ(folderState(f.dir.path()), before);
    // The third vertex is the second part's first.
    selectWithFrame(f, l, {0}, 2);
    // The new Y of -5 lies below the old box, which must grow to it while X keeps its lower bound
    // of 0.
    ASSERT_TRUE(f.doc.MoveSelectedVertex({25, -5, 0}, Qt::NoModifier));
    MapTypes::TShpObject s;
    f.doc.ReadObjectGeometry(l, 0, s);
    ASSERT_EQ(s.Parts.size(), 2);
    EXPECT_EQ(s.Parts[0].Points.size(), 2);
    EXPECT_EQ(s.Parts[1].Points[0].X, 25);
    EXPECT_EQ(s.Parts[1].Points[0].Y, -5);
    // The next vertex keeps its place, so the index was resolved to a single vertex of the right
    // part.
    EXPECT_EQ(s.Parts[1].Points[1].X, 20);
    // The record keeps its true box, the 0 of X included.
    EXPECT_EQ((MapTypes::TMapBox{s.MinX, s.MinY, s.MaxX, s.MaxY}), (MapTypes::TMapBox{0, -5, 30, 10}));
}

namespace {
// The rectangles of a recording, as (width, centre) in logical units.
QVector<QPair<int, QPoint>> squares(const VectorPicture& pic) {
    // A rectangle is recorded by two opposite corners; its width tells the kinds of squares apart,
    // and its centre is the point it marks.
    QVector<QPair<int, QPoint>> r;
    for (const PictureRecord& rec : pic.records())
        if (rec.kind == PictureRecord::Rectangle && rec.points.size() == 2)
            r.append({rec.points[1].x() - rec.points[0].x(), (rec.points[0] + rec.points[1]) / 2});
    return r;
}
} // namespace

TEST(MapSelectionEdit, LengthsKeepTwoDecimals) {
    // The text has a decimal comma. 0.125 and 0.375 are exact in binary and lie midway between two
    // results, and both go to the even digit: 0,12 and 0,38.
    const std::pair<double, const char*> cases[] = {
        {14.142135, "14,14"}, {5, "5,00"}, {0.125, "0,12"}, {0.375, "0,38"}, {1234.5678, "1234,57"}};
    for (const auto& [v, text] : cases)
        EXPECT_EQ(MapDocument::TwoDecimals(v), QString::fromLatin1(text)) << v;
}

TEST(MapSelectionEdit, VertexOverlays) {
    WriteFixture f;
    const int lines = f.open(f.path("lines.shp"));
    // The picture layer is opened last and so is active, which makes lines the layer that is not.
    const int pictures = f.open(makePictureLayer(f.dir.path()));
    const auto before = folderState(f.dir.path());
    // The dragged vertex of an entry on a layer that is not the active one
    // is drawn at the cursor with its segments' lengths, and nothing is written.
    selectWithFrame(f, lines, {0}, 1);
    const MapTypes::TMapPoint cursor{1010, 2010, 0};
    {
        VectorPicture pic;
        Canvas c(pic);
        EXPECT_EQ(f.doc.DrawVertexDrag(c, cursor, Qt::NoModifier), QString());
        const auto sq = squares(pic);
        // Three squares for three vertices, with the dragged one second at 150. A pixel is 25
        // units, so 3 pixels each side make 6 * 25 = 150.
        ASSERT_EQ(sq.size(), 3);
        EXPECT_EQ(sq[0].first, 120);                                          // the part's first vertex
        EXPECT_EQ(sq[1], qMakePair(150, f.doc.View.MapToScreen(1010, 2010))); // 3 pixels each side
        EXPECT_EQ(sq[2].first, 100);
        QStringList texts;
        for (const PictureRecord& r : pic.records())
            if (r.kind == PictureRecord::Text)
                texts << r.text;
        // Both neighbours, (1000, 2000) and (1020, 2000), lie 10 across and 10 below the cursor,
        // so each length is the root of 200, 14.142, shown as 14,14.
        EXPECT_EQ(texts, (QStringList{"14,14", "14,14"}));
    }
    EXPECT_FALSE(f.doc.MoveSelectedVertex(cursor, Qt::NoModifier));
    EXPECT_EQ(folderState(f.dir.path()), before);
    {
        VectorPicture pic;
        Canvas c(pic);
        f.doc.DrawVertexDrag(c, cursor, Qt::AltModifier);
        // Alt makes MoveSelectedVertex write nothing, so the preview has nothing to show either.
        EXPECT_TRUE(pic.isEmpty());
    }
    // Ctrl on a picture: a cross and the pixel under the cursor.
    selectWithFrame(f, pictures, {0}, 1);
    {
        VectorPicture pic;
        Canvas c(pic);
        // The cursor is in the middle of 1000..1100 and 1950..2000, hence column 100 and row 50 of
        // the 200 x 100 picture.
        EXPECT_EQ(f.doc.DrawVertexDrag(c, {1050, 1975, 0}, Qt::ControlModifier),
                  QStringLiteral("X= 100 Y= 50"));
        EXPECT_TRUE(squares(pic).isEmpty());
        EXPECT_FALSE(pic.isEmpty());
    }
    // Two objects each show their own selected vertex; the frame covers both.
    f.select(lines, {0, 2});
    // No frame has been worked out since select reset the extents, so the one checked below comes
    // from DrawSelectionVertices.
    f.doc.Selection[0].Vertex = 2;
    f.doc.Selection[1].Vertex = 1;
    VectorPicture pic;
    Canvas c(pic);
    f.doc.DrawSelectionVertices(c);
    int big = 0;
    // The 150 square marks a selected vertex, so two objects must give exactly two.
    for (const auto& s : squares(pic))
        big += s.first == 150;
    EXPECT_EQ(big, 2);
    EXPECT_EQ(f.doc.View.Extents.MinPoint, (MapTypes::TMapPoint{1000, 2000, 0}));
    EXPECT_EQ(f.doc.View.Extents.MaxPoint, (MapTypes::TMapPoint{1020, 2035, 0}));
    // The mark is the middle of the common frame: (1000 + 1020) / 2 = 1010 and (2000 + 2035) / 2 =
    // 2017.5.
    EXPECT_EQ(f.doc.View.Extents.MarkPoint, (MapTypes::TMapPoint{1010, 2017.5, 0}));
}

TEST(MapSelectionEdit, TransformSketchShowsTheDraggedObjects) {
    WriteFixture f;
    f.doc.View.CentreX = 1010;
    f.doc.View.CentreY = 2010;
    const int l = f.open(f.path("lines.shp"));
    const auto before = folderState(f.dir.path());
    selectWithFrame(f, l, {0});
    f.doc.DragStart = f.doc.MapToPixel(1010, 2002);
    const QPoint to = f.doc.MapToPixel(1014, 2002); // 4 m east by the centre
    VectorPicture pic;
    Canvas c(pic);
    // Takes the press point from DragStart as the real transform does, with the same handle
    // numbers.
    f.doc.DrawTransformSketch(c, to.x(), to.y(), 9);
    QVector<QPolygon> lines;
    // Filtered by kind and pen, so whatever else the sketch may draw does not disturb the count of
    // outlines.
    for (const PictureRecord& r : pic.records())
        if (r.kind == PictureRecord::Polyline && r.pen.color == Qt::blue)
            lines.append(r.points);
    ASSERT_EQ(lines.size(), 1);
    // Each vertex is 4 east of its stored place, 1000 to 1004, while the northings stay. The
    // points are in the drawing's units from MapToScreen, not in the pixels of MapToPixel.
    EXPECT_EQ(lines[0], (QPolygon{f.doc.View.MapToScreen(1004, 2000), f.doc.View.MapToScreen(1014, 2005),
                                  f.doc.View.MapToScreen(1024, 2000)}));
    EXPECT_EQ(folderState(f.dir.path()), before) << "a sketch writes nothing";
}
