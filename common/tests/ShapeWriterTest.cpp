// Writing a layer's files: record layouts of every point, line and polygon
// type, headers after the program's own writes, coordinates written back
// in place, and records removed in one pass into temporary files.
#include "common/MapCode.h"
#include "common/ShapeFile.h"
#include "platform/VlmError.h"
#include "platform/system/DbaseTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {
using P = MapTypes::TMapPoint;

// Reads at any alignment but checks no bounds, so at + 4 must lie within b.
int32_t be(const QByteArray& b, qsizetype at) {
    uint32_t v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return int32_t(qFromBigEndian(v));
}
int32_t le(const QByteArray& b, qsizetype at) {
    uint32_t v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return int32_t(qFromLittleEndian(v));
}
// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// The file is closed when f goes out of scope, so the bytes are on disk for the next reader.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VlmError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// An empty layer of one shape type: both headers (the file code given as
// its four bytes) and a table with "ID" and "NAME".
struct Layer {
    // Owns the folder on disk: the layer's files vanish with this object, so each test or loop
    // pass starts afresh.
    QTemporaryDir dir;
    ShapeFile::LayerFiles files;
    // The code is given as raw bytes so that a test can choose its byte order; the default is 9994
    // in big-endian form.
    Layer(int32_t shapeType, QByteArray code = QByteArray::fromHex("0000270a")) {
        files = {dir.filePath("layer.shp"), dir.filePath("layer.shx"), dir.filePath("layer.dbf")};
        QByteArray h(100, '\0');
        h.replace(0, 4, code);
        // A length of 50 words is the header alone. With no records yet, the same 100 bytes serve
        // for both the shape file and the index.
        ShapeFile::PutBE32(h, 24, 50);
        ShapeFile::PutLE32(h, 28, 1000);
        ShapeFile::PutLE32(h, 32, shapeType);
        h.replace(68, 8, QByteArray(8, '\x11')); // Z and M ranges stay as read
        writeAll(files.Shp, h);
        writeAll(files.Shx, h);
        DbaseTable t;
        t.Fields = {DbaseField{"ID", 10, 'N', 0}, DbaseField{"NAME", 10, 'C', 0}};
        t.Write(files.Dbf);
        // Leaves no code page file beside the table, whether or not Write made one.
        QFile::remove(dir.filePath("layer.cpg"));
    }
    // Adds one record and one table row together, so row numbers and record numbers stay equal.
    // Shape type and coding are taken from the header on disk, which makes the record match
    // whatever the constructor wrote.
    void append(const QVector<int32_t>& starts, const QVector<P>& points, const QString& name) {
        const QByteArray h = readAll(files.Shp);
        const int32_t type = le(h, 32);
        const bool coded = be(h, 0) != 9994;
        ShapeWriter::Box b;
        for (const P& p : points)
            b.Widen(p.X, p.Y);
        // The content is coded here when the file is, but the box is handed over in plain
        // coordinates.
        ShapeWriter::AppendRecord(files.Shp, files.Shx,
                                  ShapeWriter::RecordContent(type, starts, points, coded), b.Plain(), true);
        DbaseEditor t(files.Dbf);
        const quint32 row = t.AppendRecord();
        t.SetValue(row, 0, QString::number(row));
        t.SetValue(row, 1, name);
        t.Save();
    }
};
} // namespace

TEST(ShapeWriter, RecordLayoutsOfEveryTypeReadBack) {
    struct Case {
        int32_t type;
        qsizetype size; // content bytes for the three points below
        qsizetype zAt;  // the Z values, -1 none
        qsizetype mAt;  // the M values, -1 none
    };
    // Multi-point types use all three points, and the point types only the first.
    const QVector<P> points = {{10, 20}, {0, 25}, {12, -3}};
    // The part with X and Y takes 44 + 4 + 48 = 96 bytes for one part of three points. Z and M
    // each add a 16-byte range and 24 bytes of values, so type 13 has Z values at 112, M values at
    // 152 and ends at 176.
    const Case cases[] = {
        {1, 20, -1, -1},
        {11, 36, 20, 28},
        {21, 28, -1, 20},
        {3, 44 + 4 + 48, -1, -1},
        {5, 44 + 4 + 48, -1, -1},
        {13, 96 + 16 + 24 + 16 + 24, 96 + 16, 96 + 16 + 24 + 16},
        {15, 96 + 16 + 24 + 16 + 24, 96 + 16, 96 + 16 + 24 + 16},
        {23, 96 + 16 + 24, -1, 96 + 16},
        {25, 96 + 16 + 24, -1, 96 + 16},
    };
    for (const Case& c : cases) {
        for (bool coded : {false, true}) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << (coded ? " coded" : ""));
            const QByteArray content = ShapeWriter::RecordContent(c.type, {0}, points, coded);
            ASSERT_EQ(content.size(), c.size);
            EXPECT_EQ(le(content, 0), c.type);
            const int n = ShapeFile::KindOf(c.type) == ShapeFile::Kind::Point ? 1 : 3;
            for (int k = 0; k < n && c.zAt >= 0; ++k) {
                EXPECT_EQ(ShapeFile::GetDouble(content, c.zAt + 8 * k), 0.0);
            }
            for (int k = 0; k < n && c.mAt >= 0; ++k) {
                // The format counts an M value below -1e38 as no data, so M is marked as absent
                // while Z is a plain 0.
                EXPECT_LT(ShapeFile::GetDouble(content, c.mAt + 8 * k), -1e38);
            }
            // Read back through the reader, decoded when coded.
            QByteArray file(100, '\0');
            // Any code but 9994 would do for the coded file. No Decode function is set on the
            // reader, so its default has to undo what RecordContent did.
            ShapeFile::PutBE32(file, 0, coded ? 77 : 9994);
            ShapeFile::PutLE32(file, 32, c.type);
            QByteArray rec(8, '\0');
            ShapeFile::PutBE32(rec, 0, 1);
            ShapeFile::PutBE32(rec, 4, int32_t(content.size() / 2));
            file += rec + content;
            ShapeReader r(file, QStringLiteral("t.shp"));
            // The record follows the 100-byte header directly, which is word 50, while the length
            // is passed in bytes.
            const ShapeReader::Head h = r.ReadHead(1, 50, int32_t(content.size()));
            // A point has no parts to read: its coordinates come with the head.
            if (n == 1) {
                EXPECT_EQ(h.X, 10);
                EXPECT_EQ(h.Y, 20);
                continue;
            }
            EXPECT_EQ(h.Box, (MapTypes::TMapBox{0, -3, 12, 25}));
            QVector<int32_t> starts;
            QVector<P> back;
            r.ReadParts(starts, back);
            EXPECT_EQ(back, points);
        }
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(errorOf([&] {
                    ShapeWriter::RecordContent(5, {0}, {{1, 1}, {nan, 2}}, false);
                }).contains("числом"));
    // RecordContent refuses the picture type 10 and, in the next line, a polygon without points.
    EXPECT_NE(errorOf([&] { ShapeWriter::RecordContent(10, {0}, points, false); }), "<no error>");
    EXPECT_NE(errorOf([&] { ShapeWriter::RecordContent(5, {0}, {}, false); }), "<no error>");
}

// The header after appends: file code as read in either byte order,
// lengths from the sizes, the true box (a coordinate of 0 kept), Z and M
// ranges untouched; the box is coded in a coded file.
TEST(ShapeWriter, HeadersFollowTheProgramsWrites) {
    struct Case {
        const char* what;
        QByteArray code;
    };
    const Case cases[] = {
        {"plain", QByteArray::fromHex("0000270a")},
        {"coded big-endian", QByteArray::fromHex("00000457")},
        {"coded little-endian", QByteArray::fromHex("57040000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layer l(5, c.code);
        const bool coded = c.code != QByteArray::fromHex("0000270a");
        l.append({0}, {{0, 5}, {3, 5}, {3, 9}, {0, 5}}, "a");
        l.append({0}, {{-2, 6}, {1, 6}, {1, 7}, {-2, 6}}, "b");
        // Each file's length comes from its own size: two records of 8 + 112 bytes make 340 bytes
        // or 170 words, and the index has 116 bytes or 58 words.
        for (const QString& f : {l.files.Shp, l.files.Shx}) {
            const QByteArray h = readAll(f);
            EXPECT_EQ(h.left(4), c.code) << "no byte-order flip";
            EXPECT_EQ(be(h, 24), h.size() / 2);
            EXPECT_EQ(h.mid(68, 8), QByteArray(8, '\x11'));
            // In a coded file the header box is coded too, and each value has to be decoded with
            // its own axis, 0 for X and 1 for Y.
            auto box = [&](int at, int axis) {
                const double v = ShapeFile::GetDouble(h, at);
                return coded ? MapCode::DecodeCoordinate(axis, v) : v;
            };
            // The sides join both records: MinX and the other three come from 0 to 3 by 5 to 9 and
            // from -2 to 1 by 6 to 7.
            EXPECT_EQ(box(36, 0), -2);
            EXPECT_EQ(box(44, 1), 5);
            EXPECT_EQ(box(52, 0), 3);
            EXPECT_EQ(box(60, 1), 9);
        }
        ShapeReader r(l.files.Shp);
        EXPECT_EQ(r.Coded(), coded);
        const auto index = ShapeFile::ReadIndex(l.files.Shx);
        ASSERT_EQ(index.size(), 2);
        EXPECT_EQ(index[1].ShxOffset, 50 + 4 + (44 + 4 + 64) / 2);
        EXPECT_EQ(r.ReadHead(1, index[0].ShxOffset, index[0].ContentLength).Box,
                  (MapTypes::TMapBox{0, 5, 3, 9}));
        // Refreshed with no records: an explicit empty box.
        ShapeWriter::RefreshHeaders(l.files.Shp, l.files.Shx, ShapeWriter::Box());
        // The empty box is 32 zero bytes in a coded file as well, so the zeros are not coded.
        EXPECT_EQ(readAll(l.files.Shp).mid(36, 32), QByteArray(32, '\0'));
        EXPECT_EQ(readAll(l.files.Shx).left(4), c.code);
    }
}

TEST(ShapeWriter, WriteBackKeepsSizePartStartsAndZM) {
    Layer l(13); // PolyLineZ
    l.append({0, 2}, {{1, 1}, {2, 2}, {5, 5}, {6, 6}, {7, 7}}, "a");
    const QByteArray before = readAll(l.files.Shp);
    const auto index = ShapeFile::ReadIndex(l.files.Shx);
    const int32_t off = index[0].ShxOffset, len = index[0].ContentLength;
    // The points come grouped by part, and the groups of 2 and 3 match the stored starts 0 and 2.
    // The box is given by the caller.
    ShapeWriter::WriteBack(l.files.Shp, 1, off, len, {0, 1, 17, 17},
                           {{{0, 1}, {2, 3}}, {{15, 15}, {16, 16}, {17, 17}}});
    const QByteArray after = readAll(l.files.Shp);
    ASSERT_EQ(after.size(), before.size());
    // The offset is in words and points at the record header, so the content begins 8 bytes after
    // its double.
    const qsizetype c = off * 2 + 8;
    EXPECT_EQ(after.mid(c + 36, 16), before.mid(c + 36, 16)) << "counts and part starts";
    // The head, two starts and five points take 44 + 8 + 80 = 132 bytes; everything behind them
    // has to stay as it was.
    EXPECT_EQ(after.mid(c + 44 + 8 + 80), before.mid(c + 44 + 8 + 80)) << "Z and M";
    ShapeReader r(l.files.Shp);
    EXPECT_EQ(r.ReadHead(1, off, len).Box, (MapTypes::TMapBox{0, 1, 17, 17}));
    QVector<int32_t> starts;
    QVector<P> points;
    r.ReadParts(starts, points);
    EXPECT_EQ(points, (QVector<P>{{0, 1}, {2, 3}, {15, 15}, {16, 16}, {17, 17}}));

    // Refused, nothing written: another part structure, a value not finite.
    const double inf = std::numeric_limits<double>::infinity();
    // The first entry keeps two parts and five points but would move the second start from 2 to 3,
    // so comparing the counts alone would not catch it.
    const QVector<QVector<QVector<P>>> refused = {
        {{{0, 1}, {2, 3}, {15, 15}}, {{16, 16}, {17, 17}}},
        {{{0, 1}, {2, 3}, {15, 15}, {16, 16}, {17, 17}}},
        {{{0, 1}, {2, inf}}, {{15, 15}, {16, 16}, {17, 17}}},
    };
    for (const auto& parts : refused) {
        EXPECT_TRUE(errorOf([&] {
                        ShapeWriter::WriteBack(l.files.Shp, 1, off, len, {0, 1, 17, 17}, parts);
                    }).contains("layer.shp"));
        // Compared after each refusal with the state left by the successful write, so a partial
        // write would show.
        EXPECT_EQ(readAll(l.files.Shp), after);
    }
}

// Objects 3 and 5 go in one pass: a gap in the old file does not carry
// over, records are renumbered with contiguous offsets, rows removed with
// "ID" set to positions, and the backup holds the state before.
TEST(ShapeWriter, RemovesRecordsInOnePass) {
    Layer l(1);
    for (int i = 1; i <= 6; ++i)
        l.append({0}, {{double(i), double(10 * i)}}, QStringLiteral("p%1").arg(i));
    // A gap of 8 bytes before record 2, as some writers leave.
    {
        QByteArray shp = readAll(l.files.Shp), shx = readAll(l.files.Shx);
        // A point record takes 8 + 20 = 28 bytes, so record 2 starts at byte 128.
        const qsizetype at = 100 + 28;
        shp.insert(at, QByteArray(8, '\0'));
        // Records 2 to 6 move by 8 bytes, which is 4 words in the index. Record 1 lies before the
        // gap and keeps its offset.
        for (int k = 1; k < 6; ++k)
            ShapeFile::PutBE32(shx, 100 + 8 * k, be(shx, 100 + 8 * k) + 4);
        ShapeFile::PutBE32(shp, 24, int32_t(shp.size() / 2));
        writeAll(l.files.Shp, shp);
        writeAll(l.files.Shx, shx);
    }
    // Taken after the gap was made, because the backup has to match the files as they stood just
    // before the removal.
    const QByteArray before[3] = {readAll(l.files.Shp), readAll(l.files.Shx), readAll(l.files.Dbf)};
    // The positions count from 0, so 2 and 4 are objects 3 and 5. They are unsorted and 4 appears
    // twice, yet only two records may go.
    ASSERT_TRUE(ShapeWriter::RemoveRecords(l.files, {4, 2, 4}));
    const auto index = ShapeFile::ReadIndex(l.files.Shx);
    ASSERT_EQ(index.size(), 4);
    const QByteArray shp = readAll(l.files.Shp);
    ShapeReader r(l.files.Shp);
    const double xs[] = {1, 2, 4, 6};
    for (int k = 0; k < 4; ++k) {
        // Records of 14 words each follow one another without the gap: 50, 64, 78, 92.
        EXPECT_EQ(index[k].ShxOffset, 50 + 14 * k);
        EXPECT_EQ(be(shp, index[k].ShxOffset * 2), k + 1);
        EXPECT_EQ(r.ReadHead(k + 1, index[k].ShxOffset, index[k].ContentLength).X, xs[k]);
    }
    EXPECT_EQ(shp.size(), 100 + 4 * 28);
    EXPECT_EQ(be(shp, 24), shp.size() / 2);
    EXPECT_EQ(ShapeFile::GetDouble(shp, 36), 1);
    // MaxY is the last field of the box, and its value comes from object 6 at (6, 60).
    EXPECT_EQ(ShapeFile::GetDouble(shp, 60), 60);
    DbaseReader t(l.files.Dbf);
    ASSERT_EQ(t.RecordCount(), 4u);
    const QString names[] = {"p1", "p2", "p4", "p6"};
    for (quint32 k = 1; k <= 4; ++k) {
        // Rows count from 1 and the ID is renumbered, while the name stays with its object: row 3
        // now holds p4.
        EXPECT_EQ(t.Value(k, 0), QString::number(k));
        EXPECT_EQ(t.Value(k, 1), names[k - 1]);
    }
    const ShapeFile::LayerFiles backup = ShapeWriter::MarkedNames(l.files.Shp, QLatin1Char('`'));
    EXPECT_EQ(readAll(backup.Shp), before[0]);
    EXPECT_EQ(readAll(backup.Shx), before[1]);
    EXPECT_EQ(readAll(backup.Dbf), before[2]);
    const ShapeFile::LayerFiles temp = ShapeWriter::MarkedNames(l.files.Shp, QLatin1Char('~'));
    // After a successful pass none of the temporary files may remain.
    EXPECT_FALSE(QFile::exists(temp.Shp) || QFile::exists(temp.Shx) || QFile::exists(temp.Dbf));
}

// A write that fails on any of the temporary files leaves the three files
// and the earlier backup as they were.
TEST(ShapeWriter, FailedRemovalChangesNothing) {
    for (int failing = 0; failing < 3; ++failing) {
        SCOPED_TRACE(failing);
        Layer l(5);
        for (int i = 1; i <= 3; ++i)
            l.append({0}, {{0, 0}, {double(i), 0}, {0, double(i)}, {0, 0}}, QStringLiteral("r%1").arg(i));
        const ShapeFile::LayerFiles temp = ShapeWriter::MarkedNames(l.files.Shp, QLatin1Char('~'));
        const QString blocked[3] = {temp.Shp, temp.Shx, temp.Dbf};
        // A folder under the temporary file's name makes opening that file for writing fail, which
        // blocks one of the three files in each pass.
        ASSERT_TRUE(QDir().mkdir(blocked[failing]));
        const QByteArray before[3] = {readAll(l.files.Shp), readAll(l.files.Shx), readAll(l.files.Dbf)};
        EXPECT_NE(errorOf([&] { ShapeWriter::RemoveRecords(l.files, {1}); }), "<no error>");
        EXPECT_EQ(readAll(l.files.Shp), before[0]);
        EXPECT_EQ(readAll(l.files.Shx), before[1]);
        EXPECT_EQ(readAll(l.files.Dbf), before[2]);
        // No backup existed before the failed call, so none may have been made.
        EXPECT_FALSE(QFile::exists(ShapeWriter::MarkedNames(l.files.Shp, QLatin1Char('`')).Shp));
    }
}
