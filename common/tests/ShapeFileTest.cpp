// Naming a layer's files and reading shape records by offset, with every
// offset, length and count checked against the file.
#include "common/ShapeFile.h"
#include "platform/VlmError.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {
// Overwrites four bytes in place and does not grow the array, so at + 4 must lie within b. Copying
// with memcpy keeps this valid at odd offsets such as 237 or 277 in the picture record.
void putBe(QByteArray& b, int at, int32_t v) {
    const uint32_t x = qToBigEndian(uint32_t(v));
    std::memcpy(b.data() + at, &x, 4);
}
void putLe(QByteArray& b, int at, int32_t v) {
    const uint32_t x = qToLittleEndian(uint32_t(v));
    std::memcpy(b.data() + at, &x, 4);
}
// The bit pattern goes through a 64-bit integer because the byte order is changed on an integer,
// not on a double. The same bounds hold as for putBe, with eight bytes instead of four.
void putDouble(QByteArray& b, int at, double v) {
    uint64_t x = 0;
    std::memcpy(&x, &v, 8);
    x = qToLittleEndian(x);
    std::memcpy(b.data() + at, &x, 8);
}

struct Part {
    std::vector<std::pair<double, double>> points;
};

// A shape file of one shape type, built record by record; Offsets and
// Lengths (bytes) say where each record's content lies.
struct ShpBuilder {
    // The file header comes first, so the first record starts at byte 100, which is word 50. The
    // box in this header stays zero, and the length at 24 is filled only by record().
    QByteArray bytes = QByteArray(100, '\0');
    // Counted in 16-bit words and pointing at the 8-byte record header, while lengths counts the
    // content alone, in bytes. The tests hand both to ReadHead as they are, so the two units must
    // not be mixed.
    std::vector<int32_t> offsets;
    std::vector<int32_t> lengths;
    // The code 9994 marks a plain file; the coded test passes 0x1234 to get a reader whose Coded()
    // is true. The code is big-endian, while the version and the shape type are little-endian.
    explicit ShpBuilder(int32_t shapeType, int32_t fileCode = 9994) {
        putBe(bytes, 0, fileCode);
        putLe(bytes, 28, 1000);
        putLe(bytes, 32, shapeType);
    }
    // The offset is noted before anything is appended. The content needs an even number of bytes,
    // because the record header gives its length in words. For example, 180 bytes of content at
    // word 50 put the next record at 50 + (8 + 180) / 2 = 144.
    void record(const QByteArray& content) {
        offsets.push_back(int32_t(bytes.size() / 2));
        lengths.push_back(int32_t(content.size()));
        QByteArray head(8, '\0');
        // The new offset is already in the list, so its size is the record's number counted from
        // 1.
        putBe(head, 0, int32_t(offsets.size()));
        putBe(head, 4, int32_t(content.size() / 2));
        bytes += head + content;
        putBe(bytes, 24, int32_t(bytes.size() / 2));
    }
    void point(double x, double y) {
        QByteArray c(20, '\0');
        putLe(c, 0, 1);
        putDouble(c, 4, x);
        putDouble(c, 12, y);
        record(c);
    }
    // The type goes into the record only. The one in the file header comes from the constructor,
    // so a caller has to give both the same value for a consistent file.
    void poly(int32_t type, const std::vector<Part>& parts) {
        int n = 0;
        for (const Part& p : parts)
            n += int(p.points.size());
        // A fixed head of 44 bytes, a 4-byte start for each part and 16 bytes for each point: 2
        // parts with 8 points in all take 44 + 8 + 128 = 180 bytes.
        QByteArray c(44 + 4 * int(parts.size()) + 16 * n, '\0');
        putLe(c, 0, type);
        // Reversed extremes let the first point set all four sides, so a shape lying wholly below
        // zero still gets its true box.
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        int at = 44 + 4 * int(parts.size());
        int start = 0;
        for (size_t i = 0; i < parts.size(); ++i) {
            // A start is the index of the part's first point among all points of the record: two
            // rings of four points get 0 and 4.
            putLe(c, 44 + 4 * int(i), start);
            for (const auto& [x, y] : parts[i].points) {
                putDouble(c, at, x);
                putDouble(c, at + 8, y);
                at += 16;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
            start += int(parts[i].points.size());
        }
        putDouble(c, 4, minX);
        putDouble(c, 12, minY);
        putDouble(c, 20, maxX);
        putDouble(c, 28, maxY);
        putLe(c, 36, int32_t(parts.size()));
        putLe(c, 40, n);
        record(c);
    }
};

// Only VlmError is turned into text; any other exception passes through and fails the test. The
// marker for no error contains no file name, so the checks that look for one fail when nothing is
// thrown.
QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VlmError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// A failed assertion here marks the test as failed but returns from this function only, so the
// caller goes on.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}
} // namespace

TEST(ShapeFile, LayerFileNamesFindFilesIgnoringCase) {
    QTemporaryDir dir;
    const QString d = dir.path();
    ASSERT_TRUE(QDir(d).mkpath("v1.2"));
    ASSERT_TRUE(QDir(d).mkpath("town"));
    // The rivers shape file exists as both .Shp and .shp, which takes a file system that tells
    // case apart. The lakes layer gets no table.
    for (const char* f :
         {"v1.2/Roads.SHP", "v1.2/roads.Shx", "v1.2/ROADS.dbf", "town/rivers.Shp", "town/rivers.Shx",
          "town/rivers.Dbf", "town/rivers.shp", "town/lakes.shp", "town/lakes.shx"})
        touch(dir.filePath(f));
    // The dot in v1.2 shows whether a suffix is looked for in the file name alone: cutting
    // v1.2/roads at its last dot would leave v1. For rivers the built spelling .Shp has to win
    // over the .shp that was asked for.
    const struct {
        const char* what;
        QString fileName;
        QString folder;
        QStringList expected; // relative to the temporary folder
        bool all;
    } cases[] = {
        {"folder with a dot, Windows separator",
         d + "\\v1.2\\roads.shp",
         "",
         {"v1.2/Roads.SHP", "v1.2/roads.Shx", "v1.2/ROADS.dbf"},
         true},
        {"bare name in the document folder",
         " roads.shp ",
         d + "/v1.2",
         {"v1.2/Roads.SHP", "v1.2/roads.Shx", "v1.2/ROADS.dbf"},
         true},
        {"exact name first",
         "rivers.shp",
         d + "/town",
         {"town/rivers.Shp", "town/rivers.Shx", "town/rivers.Dbf"},
         true},
        {"a missing table keeps the built name",
         "lakes.shp",
         d + "/town",
         {"town/lakes.shp", "town/lakes.shx", "town/lakes.Dbf"},
         false},
        {"a name without a suffix",
         d + "/v1.2/roads",
         "",
         {"v1.2/Roads.SHP", "v1.2/roads.Shx", "v1.2/ROADS.dbf"},
         true},
    };
    // A layer without a file name names no files, not the folder's own name.
    touch(dir.filePath("town.Shp"));
    EXPECT_FALSE(ShapeFile::LayerFileNames(" .shp", d + "/town").AllExist());
    EXPECT_TRUE(ShapeFile::LayerFileNames("", d + "/town").Shp.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ShapeFile::LayerFiles f = ShapeFile::LayerFileNames(c.fileName, c.folder);
        EXPECT_EQ(f.Shp, QDir(d).filePath(c.expected[0]));
        EXPECT_EQ(f.Shx, QDir(d).filePath(c.expected[1]));
        EXPECT_EQ(f.Dbf, QDir(d).filePath(c.expected[2]));
        EXPECT_EQ(f.AllExist(), c.all);
    }
}

TEST(ShapeFile, ReadsHeadsThenPartsByOffset) {
    ShpBuilder b(5);
    b.poly(5, {{{{0, 0}, {0, 10}, {10, 10}, {0, 0}}}, {{{20, 20}, {20, 30}, {30, 30}, {20, 20}}}});
    b.poly(5, {{{{100, 100}, {100, 110}, {110, 100}, {100, 100}}}});
    ShapeReader r(b.bytes, "parcels.shp");
    EXPECT_FALSE(r.Coded());
    EXPECT_EQ(r.RecordKind(), ShapeFile::Kind::Poly);
    // The constructor has already read the file header, so counting from here measures ReadHead
    // alone.
    const qint64 afterHeader = r.BytesRead();
    // The second record first: only its head is read.
    ShapeReader::Head h = r.ReadHead(2, b.offsets[1], b.lengths[1]);
    EXPECT_EQ(h.Box, (MapTypes::TMapBox{100, 100, 110, 110}));
    EXPECT_EQ(h.NumParts, 1);
    EXPECT_EQ(h.NumPoints, 4);
    // The 8-byte record header and the 44-byte fixed head, without the part starts or the points.
    EXPECT_EQ(r.BytesRead(), afterHeader + 8 + 44);
    h = r.ReadHead(1, b.offsets[0], b.lengths[0]);
    QVector<int32_t> starts;
    QVector<MapTypes::TMapPoint> points;
    // ReadParts takes no record number and works on the record whose head was read last, so a
    // ReadHead has to come before it.
    r.ReadParts(starts, points);
    EXPECT_EQ(starts, (QVector<int32_t>{0, 4}));
    ASSERT_EQ(points.size(), 8);
    // The second part starts at 4, so index 5 is its second point.
    EXPECT_EQ(points[5], (MapTypes::TMapPoint{20, 30, 0}));
}

// Block boxes of a layer whose records touch 0 or lie below it (a local
// grid round the origin): each block covers all its records, whatever the
// order they come in.
TEST(ShapeFile, BlockBoxesTouchingZero) {
    const std::vector<std::vector<Part>> records = {
        // Block 0: a square from the origin, then one inside it.
        {{{{0, 0}, {0, 10}, {10, 10}, {0, 0}}}},
        {{{{3, 3}, {3, 5}, {5, 5}, {3, 3}}}},
        // Block 1: below and left of the origin, then right of it.
        {{{{-20, -5}, {0, 0}, {-20, 0}, {-20, -5}}}},
        {{{{5, -30}, {8, -2}, {5, -2}, {5, -30}}}},
        // Block 2: a line through the origin alone.
        {{{{-4, 0}, {4, 0}}}},
    };
    ShpBuilder b(5);
    for (const auto& parts : records)
        b.poly(5, parts);
    ShapeReader r(b.bytes, "grid.shp");
    QVector<MapTypes::TMapObject> objects;
    for (size_t k = 0; k < records.size(); ++k) {
        MapTypes::TMapObject o;
        o.ShxOffset = b.offsets[k];
        o.ContentLength = b.lengths[k];
        objects << o;
    }
    // With two records to a block, five records make three blocks and the last block holds just
    // one.
    const QVector<MapTypes::TMapBox> boxes = ShapeFile::BlockBoxes(r, objects, 2);
    ASSERT_EQ(boxes.size(), 3);
    for (int block = 0; block < 3; ++block) {
        SCOPED_TRACE(block);
        // The box of the block's points, found here from the points themselves.
        MapTypes::TMapBox want{1e300, 1e300, -1e300, -1e300};
        // The limit is cut to the number of records: block 2 would run from 4 to 6 but stops at 5.
        for (size_t k = size_t(2 * block); k < std::min(records.size(), size_t(2 * block + 2)); ++k)
            for (const Part& p : records[k])
                for (const auto& [x, y] : p.points) {
                    want.MinX = std::min(want.MinX, x), want.MaxX = std::max(want.MaxX, x);
                    want.MinY = std::min(want.MinY, y), want.MaxY = std::max(want.MaxY, y);
                }
        EXPECT_EQ(boxes[block], want);
    }
    EXPECT_EQ(boxes[0], (MapTypes::TMapBox{0, 0, 10, 10}));
    // The 0 for MaxY comes from the first record of the block, and the second reaches only -2.
    // Treating a side of 0 as not yet set would give -2 here.
    EXPECT_EQ(boxes[1], (MapTypes::TMapBox{-20, -30, 8, 0}));

    // Widening box by box: the first box sets it, zeros included.
    MapTypes::TMapBox box;
    bool set = false;
    ShapeFile::WidenBox(box, set, MapTypes::TMapBox{0, -3, 0, 0});
    EXPECT_TRUE(set);
    // MinX has to stay 0 although this box starts at 2. That is why a separate flag, and not the
    // values in the box, tells whether it has been set.
    ShapeFile::WidenBox(box, set, MapTypes::TMapBox{2, 1, 6, 9});
    EXPECT_EQ(box, (MapTypes::TMapBox{0, -3, 6, 9}));
}

TEST(ShapeFile, CodedFilesDecodeEveryCoordinateButPictureBoxes) {
    ShpBuilder b(3, 0x1234);
    b.poly(3, {{{{1, 2}, {3, 4}}}});
    ShapeReader r(b.bytes, "coded.shp");
    EXPECT_TRUE(r.Coded());
    // Has to be set before ReadHead, which already returns a decoded box. Different factors for
    // the two axes would reveal a swap: the stored box 1, 2, 3, 4 must become 10, 200, 30, 400.
    r.Decode = [](double v, int axis) { return axis == 0 ? v * 10 : v * 100; };
    const ShapeReader::Head h = r.ReadHead(1, b.offsets[0], b.lengths[0]);
    EXPECT_EQ(h.Box, (MapTypes::TMapBox{10, 200, 30, 400}));
    QVector<int32_t> starts;
    QVector<MapTypes::TMapPoint> points;
    r.ReadParts(starts, points);
    EXPECT_EQ(points, (QVector<MapTypes::TMapPoint>{{10, 200, 0}, {30, 400, 0}}));
}

TEST(ShapeFile, DamagedRecordsNameFileAndRecord) {
    // Changes to offsets and lengths imitate a bad index, and changes to bytes a bad shape file.
    // Byte positions add the 100-byte file header, the 8-byte record header and the place in the
    // content: the part count is at 36, the point count at 40 and the starts at 44 and 48. The
    // intact starts are 0 and 4 for 8 points, so 0 as the second start fails to ascend and 8 is
    // one past the last index.
    const struct {
        const char* what;
        int32_t type;
        std::function<void(ShpBuilder&)> damage;
        bool parts; // the damage shows when the parts are read
    } cases[] = {
        {"offset inside the header", 5, [](ShpBuilder& b) { b.offsets[0] = 10; }, false},
        {"offset past the end", 5, [](ShpBuilder& b) { b.offsets[0] = int32_t(b.bytes.size()); }, false},
        {"negative offset", 5, [](ShpBuilder& b) { b.offsets[0] = -4; }, false},
        {"length past the end", 5, [](ShpBuilder& b) { b.lengths[0] += 2; }, false},
        {"file cut short", 5, [](ShpBuilder& b) { b.bytes.chop(16); }, false},
        {"record header disagrees with the index", 5, [](ShpBuilder& b) { b.lengths[0] -= 16; }, false},
        {"content shorter than the head", 5, [](ShpBuilder& b) { b.lengths[0] = 40; }, false},
        {"negative point count", 5, [](ShpBuilder& b) { putLe(b.bytes, 100 + 8 + 40, -1); }, false},
        {"points beyond the content", 5, [](ShpBuilder& b) { putLe(b.bytes, 100 + 8 + 40, 1000); }, false},
        {"parts beyond the content", 5, [](ShpBuilder& b) { putLe(b.bytes, 100 + 8 + 36, 1 << 28); }, false},
        {"first part start not 0", 5, [](ShpBuilder& b) { putLe(b.bytes, 100 + 8 + 44, 1); }, true},
        {"part starts descending", 5, [](ShpBuilder& b) { putLe(b.bytes, 100 + 8 + 48, 0); }, true},
        {"part start past the points", 5, [](ShpBuilder& b) { putLe(b.bytes, 100 + 8 + 48, 8); }, true},
        {"point record too short", 1, [](ShpBuilder& b) { b.lengths[0] = 12; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShpBuilder b(c.type);
        if (c.type == 1)
            b.point(1, 2);
        else
            b.poly(5, {{{{0, 0}, {0, 10}, {10, 10}, {0, 0}}}, {{{20, 20}, {20, 30}, {30, 30}, {20, 20}}}});
        // The damage is done to a finished record and before the reader gets the bytes, so each
        // case departs from a valid file in one place.
        c.damage(b);
        ShapeReader r(b.bytes, "parcels.shp");
        const QString error = errorOf([&] {
            // The file holds a single record numbered 1. Passing 7 shows that the message carries
            // the number given by the caller.
            r.ReadHead(7, b.offsets[0], b.lengths[0]);
            QVector<int32_t> starts;
            QVector<MapTypes::TMapPoint> points;
            // Without this flag ReadHead has to refuse the record by itself; a case that slipped
            // through would end as the marker for no error.
            if (c.parts)
                r.ReadParts(starts, points);
        });
        EXPECT_TRUE(error.contains("parcels.shp") && error.contains(QString::fromUtf8("запись 7")))
            << error.toStdString();
    }
    // A file shorter than its header, and one that is missing.
    EXPECT_TRUE(errorOf([] { ShapeReader r(QByteArray(60, '\0'), "short.shp"); }).contains("short.shp"));
    // A path alone makes the reader open a file, while the constructor with bytes and a name works
    // from memory.
    EXPECT_TRUE(errorOf([] { ShapeReader r(QStringLiteral("/nonexistent/x.shp")); }).contains("x.shp"));
}

TEST(ShapeFile, PictureRecordHead) {
    ShpBuilder b(10);
    // The fixed part takes 282 bytes and each entry 24, so two entries make 330 bytes.
    QByteArray c(282 + 2 * 24, '\0');
    putLe(c, 0, 10);
    putDouble(c, 4, 10);
    putDouble(c, 12, 20);
    putDouble(c, 20, 30);
    putDouble(c, 28, 40);
    // Nine bytes are the eight characters and the closing zero, so the replacement keeps the
    // record's size and all later offsets.
    c.replace(36, 9, QByteArray("\xCF\xEB\xE0\xED.bmp", 9)); // "План.bmp" in Windows-1251
    putLe(c, 237, 640);
    putLe(c, 241, 480);
    putLe(c, 277, 2);
    b.record(c);
    ShapeReader r(b.bytes, "photo.shp");
    // Any coordinate passed through this function would come back as -1 and break the box check
    // below.
    r.Decode = [](double, int) { return -1.0; }; // never applied: the file is plain, and boxes never
    const ShapeReader::Head h = r.ReadHead(1, b.offsets[0], b.lengths[0]);
    EXPECT_EQ(h.Box, (MapTypes::TMapBox{10, 20, 30, 40}));
    EXPECT_EQ(h.ImageName, QString::fromUtf8("План.bmp"));
    EXPECT_EQ(h.ImageWidth, 640);
    EXPECT_EQ(h.ImageHeight, 480);
    EXPECT_EQ(h.EntryCount, 2);
    // Three entries would need 282 + 72 = 354 bytes, more than the 330 in the record, so reading
    // the head has to fail.
    putLe(b.bytes, 100 + 8 + 277, 3);
    ShapeReader damaged(b.bytes, "photo.shp");
    EXPECT_TRUE(errorOf([&] { damaged.ReadHead(1, b.offsets[0], b.lengths[0]); }).contains("photo.shp"));
}

namespace {
int32_t be(const QByteArray& b, int at) {
    uint32_t v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return int32_t(qFromBigEndian(v));
}
int32_t le(const QByteArray& b, int at) {
    uint32_t v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return int32_t(qFromLittleEndian(v));
}
} // namespace

// The writer's files read back by the reader: lengths, offsets, parts,
// null records and a box that holds a coordinate of 0.
TEST(ShapeFile, WriterRecordsIndexAndBox) {
    using P = MapTypes::TMapPoint;
    struct Case {
        const char* what;
        QVector<QVector<int32_t>> starts;
        QVector<QVector<P>> points;
        qint64 shpBytes;
        MapTypes::TMapBox box;
    };
    // The sizes add up the header, then 8 bytes for each record header and its content. A null
    // record has 4 bytes of content, hence 12 in all, and adds nothing to the box. With no records
    // the box is all zeros.
    const Case cases[] = {
        {"no records", {}, {}, 100, {0, 0, 0, 0}},
        {"two rings",
         {{0, 4}},
         {{{1, 1}, {1, 2}, {2, 2}, {1, 1}, {5, 5}, {5, 6}, {6, 6}, {5, 5}}},
         100 + 8 + 44 + 8 + 128,
         {1, 1, 6, 6}},
        {"null then a ring at zero",
         {{}, {0}},
         {{}, {{0, 0}, {0, -3}, {-2, 0}, {0, 0}}},
         100 + 12 + 8 + 48 + 64,
         {-2, -3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray shpBytes, shxBytes;
        QBuffer shp(&shpBytes), shx(&shxBytes);
        shp.open(QIODevice::ReadWrite);
        shx.open(QIODevice::ReadWrite);
        ShapeWriter::Writer w(shp, shx, 5, QStringLiteral("out.shp"));
        for (qsizetype i = 0; i < c.starts.size(); ++i)
            w.Append(c.starts[i], c.points[i]);
        w.Finish();
        // Stops the test on a wrong size, because be() and le() below read at fixed offsets
        // without checking them.
        ASSERT_EQ(shpBytes.size(), c.shpBytes);
        EXPECT_EQ(be(shpBytes, 24), c.shpBytes / 2);
        // Each index entry takes 8 bytes, or 4 words, so two records give 50 + 8 = 58.
        EXPECT_EQ(be(shxBytes, 24), 50 + 4 * c.starts.size());
        // Both headers have to agree in everything but the length at bytes 24 to 27, which this
        // line and the next leave out.
        EXPECT_EQ(shxBytes.left(24), shpBytes.left(24));
        EXPECT_EQ(shxBytes.mid(28, 72), shpBytes.mid(28, 72));
        EXPECT_EQ(le(shpBytes, 28), 1000);
        EXPECT_EQ(le(shpBytes, 32), 5);
        EXPECT_EQ(ShapeFile::GetDouble(shpBytes, 36), c.box.MinX);
        EXPECT_EQ(ShapeFile::GetDouble(shpBytes, 44), c.box.MinY);
        EXPECT_EQ(ShapeFile::GetDouble(shpBytes, 52), c.box.MaxX);
        EXPECT_EQ(ShapeFile::GetDouble(shpBytes, 60), c.box.MaxY);
        const QVector<MapTypes::TMapObject> index =
            ShapeFile::ParseIndex(shxBytes, QStringLiteral("out.shx"));
        ASSERT_EQ(index.size(), c.starts.size());
        ShapeReader r(shpBytes, QStringLiteral("out.shp"));
        for (qsizetype i = 0; i < index.size(); ++i) {
            // Offsets come back in words, so they are doubled to reach the record header, whose
            // number counts from 1.
            EXPECT_EQ(be(shpBytes, index[i].ShxOffset * 2), i + 1);
            if (c.points[i].isEmpty()) {
                // ContentLength comes back in bytes: a null record holds only its 4-byte type,
                // which is 0.
                EXPECT_EQ(index[i].ContentLength, 4);
                EXPECT_EQ(le(shpBytes, index[i].ShxOffset * 2 + 8), 0);
                continue;
            }
            const ShapeReader::Head h = r.ReadHead(int(i + 1), index[i].ShxOffset, index[i].ContentLength);
            EXPECT_EQ(h.NumParts, c.starts[i].size());
            QVector<int32_t> starts;
            QVector<P> points;
            r.ReadParts(starts, points);
            EXPECT_EQ(starts, c.starts[i]);
            EXPECT_EQ(points, c.points[i]);
        }
    }
}
