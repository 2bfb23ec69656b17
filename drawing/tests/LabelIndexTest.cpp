/*
 * Checks the label index, a flat file of fixed-length records, from the bytes of one record up to
 * the searches over a whole file. Most cases build records with label(), write them through
 * LabelFile into a temporary directory and then query the file by name, so writer and readers
 * share only its path. Records are numbered from zero in the order written, and both the point
 * lookup and the rectangle selection answer with those numbers. The last case hands a file to a
 * Python script, which checks the layout independently of the C++ decoder.
 */
#include "drawing/LabelIndex.h"
#include "platform/VlmError.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {
// Values are numbered from one. Left and top go in twice, as values 9 and 10 and again as 13 and
// 14, ahead of right and bottom in 15 and 16.
TLabelRecord label(const QString& text, int kind, double l, double t, double r, double b, int owner = 0) {
    TLabelRecord rec;
    rec.Text = text;
    rec.Kind = kind;
    rec.OwnerKey = owner;
    rec.Value(9) = l;
    rec.Value(10) = t;
    rec.Value(13) = l;
    rec.Value(14) = t;
    rec.Value(15) = r;
    rec.Value(16) = b;
    return rec;
}

// The directory must be declared before the name, since members are initialised in that order and
// the name is built from it. Each write() makes a new writer, which replaces what the file held.
struct LabelFile {
    QTemporaryDir dir;
    QString name = dir.filePath(QStringLiteral("vlm.lbl"));
    void write(const std::vector<TLabelRecord>& records) {
        LabelIndexWriter w(name);
        for (const TLabelRecord& r : records)
            w.WriteLabelRecord(r);
    }
};
} // namespace

TEST(LabelIndex, RecordLayoutIsLittleEndianAndFixed) {
    TLabelRecord rec = label(QStringLiteral("12,5"), LabelKind::SegmentLength, 10, 20, 40, 33, 77);
    rec.VertexKey = 501;
    rec.FirstIndex = 2;
    rec.SecondIndex = 3;
    rec.Value(1) = 5400000.25;
    rec.Angle = -30.5;
    rec.FontName = QStringLiteral("Arial Cyr");
    rec.FontSize = 8;
    rec.SizeScale = 150;
    rec.Color = 255;
    const QByteArray b = LabelIndex::Encode(rec);
    // 50 bytes of text, 16 doubles (128), the angle (8), eight 32-bit integers (32) and 50 bytes
    // of font name make 268. Value n therefore starts at 50 + 8 * (n - 1), which puts value 13 at
    // 146.
    ASSERT_EQ(b.size(), 268);
    EXPECT_EQ(b.left(50), QByteArray("12,5") + QByteArray(46, ' '));
    const char* p = b.constData();
    EXPECT_EQ(qFromLittleEndian<double>(p + 50), 5400000.25) << "value 1";
    EXPECT_EQ(qFromLittleEndian<double>(p + 50 + 8 * 12), 10.0) << "value 13";
    EXPECT_EQ(qFromLittleEndian<double>(p + 178), -30.5) << "angle";
    // In order: owner, first index, second index, vertex, kind, font size, size scale, colour. The
    // differing numbers expose two swapped fields, which a round trip alone would not.
    const std::pair<int, int> ints[] = {{186, 77}, {190, 2}, {194, 3},   {198, 501},
                                        {202, 1},  {206, 8}, {210, 150}, {214, 255}};
    for (const auto& [offset, value] : ints)
        EXPECT_EQ(qFromLittleEndian<qint32>(p + offset), value) << offset;
    EXPECT_EQ(b.mid(218), QByteArray("Arial Cyr") + QByteArray(41, ' '));

    const TLabelRecord back = LabelIndex::Decode(b);
    EXPECT_EQ(back.Text, rec.Text);
    EXPECT_EQ(back.FontName, rec.FontName);
    EXPECT_EQ(back.Values, rec.Values);
    EXPECT_EQ(back.Angle, rec.Angle);
    EXPECT_EQ(back.OwnerKey, 77);
    EXPECT_EQ(back.VertexKey, 501);
    EXPECT_EQ(back.Kind, 1);
    EXPECT_EQ(back.Color, 255);
}

TEST(LabelIndex, TextsAreCutPaddedAndStripped) {
    // 48 Latin letters and two Cyrillic ones fill the field exactly, because cp1251 spends one
    // byte on each. In UTF-8 they would take 52 bytes and the cut would fall elsewhere.
    const QString fifty = QString(48, QLatin1Char('x')) + QStringLiteral("ЖЇ");
    const struct {
        QString written;
        QString read;
    } cases[] = {
        {fifty + QStringLiteral("tail"), fifty},
        {QStringLiteral("   діл. № 1  "), QStringLiteral("діл. № 1")},
        {QStringLiteral("S = 0,25 га"), QStringLiteral("S = 0,25 га")},
        {QStringLiteral("a中b"), QStringLiteral("a?b")},
        {QString(), QString()},
    };
    // Text and font name go through the same cases, as both are padded fields of 50 bytes. Padding
    // cannot be told from real outer spaces, so those are lost on reading; a character outside
    // cp1251 comes back as a question mark.
    for (const auto& c : cases) {
        TLabelRecord rec;
        rec.Text = c.written;
        rec.FontName = c.written;
        const QByteArray b = LabelIndex::Encode(rec);
        ASSERT_EQ(b.size(), 268);
        const TLabelRecord back = LabelIndex::Decode(b);
        EXPECT_EQ(back.Text, c.read) << c.written.toStdString();
        EXPECT_EQ(back.FontName, c.read) << c.written.toStdString();
    }
}

TEST(LabelIndex, ReadsRecordsByNumberAndRefusesMissingOnes) {
    LabelFile f;
    f.write({label(QStringLiteral("1"), 2, 0, 0, 5, 5), label(QStringLiteral("2"), 2, 10, 0, 15, 5)});
    EXPECT_EQ(LabelIndex::RecordCount(f.name), 2);
    EXPECT_EQ(LabelIndex::ReadLabelRecord(f.name, 1).Text, QStringLiteral("2"));
    EXPECT_EQ(LabelIndex::ReadLabelRecord(f.name, 1).Value(13), 10);
    // With two records, 2 is the first number past the end and -1 the last one before the start.
    // The error has to name both the file and the number asked for.
    for (int past : {2, -1})
        try {
            LabelIndex::ReadLabelRecord(f.name, past);
            ADD_FAILURE() << past;
        } catch (const VlmError& e) {
            EXPECT_TRUE(e.message().contains(f.name)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::number(past))) << e.message().toStdString();
        }
    const QString missing = f.dir.filePath(QStringLiteral("none.lbl"));
    EXPECT_THROW(LabelIndex::ReadLabelRecord(missing, 0), VlmError);
}

TEST(LabelIndex, PointLookupTakesTheLabelDrawnLastEdgesIncluded) {
    LabelFile f;
    f.write({label(QStringLiteral("under"), 1, 10, 10, 50, 20, 7),
             label(QStringLiteral("over"), 2, 40, 15, 60, 25, 8),
             label(QStringLiteral("apart"), 23, 100, 100, 120, 110, 9)});
    // (45, 18) lies in both of the first two labels and goes to record 1, written later; so does
    // (50, 20), the lower right corner of the label beneath. A miss is told by record -1, since 0
    // is a valid number.
    const struct {
        QPoint p;
        int owner, kind, record;
    } cases[] = {
        {{20, 12}, 7, 1, 0}, {{45, 18}, 8, 2, 1},  {{50, 20}, 8, 2, 1},    {{10, 10}, 7, 1, 0},
        {{60, 25}, 8, 2, 1}, {{61, 25}, 0, 0, -1}, {{120, 110}, 9, 23, 2}, {{100, 111}, 0, 0, -1},
    };
    for (const auto& c : cases) {
        const LabelIndex::PointHit hit = LabelIndex::FindLabelAt(f.name, c.p);
        EXPECT_EQ(hit.OwnerKey, c.owner) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(hit.Kind, c.kind) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(hit.Record, c.record) << c.p.x() << "," << c.p.y();
    }
}

TEST(LabelIndex, EmptyIndexFindsNothing) {
    LabelFile f;
    f.write({label(QStringLiteral("stale"), 1, 0, 0, 100, 100)});
    // Writing no records still creates a writer, and that alone empties the file of the stale
    // label.
    f.write({});
    EXPECT_TRUE(QFile::exists(f.name));
    EXPECT_EQ(QFileInfo(f.name).size(), 0);
    EXPECT_EQ(LabelIndex::FindLabelAt(f.name, {5, 5}).Kind, 0);
    std::vector<int> selection;
    LabelIndex::ToggleLabelsInRect(f.name, QRectF(0, 0, 1000, 1000), false, selection);
    EXPECT_TRUE(selection.empty());
    EXPECT_FALSE(LabelIndex::HasLabel(f.name, 0, 0, QStringLiteral("stale")));
}

TEST(LabelIndex, RectangleTogglesInsideOrTouchingLabels) {
    LabelFile f;
    f.write({label(QStringLiteral("in"), 1, 10, 10, 20, 20),
             label(QStringLiteral("corner"), 1, 25, 25, 40, 40),
             label(QStringLiteral("out"), 1, 100, 100, 110, 110)});
    // The rectangle spans 5 to 30 both ways: record 0 (10 to 20) is inside, record 1 (25 to 40)
    // only overlaps, record 2 is clear of it. Hits flip their state and the rest keep theirs, so
    // {0, 2} becomes {2}, and with touching on {1} loses 1 and gains 0.
    const struct {
        bool touching;
        std::vector<int> before, after;
    } cases[] = {
        {false, {}, {0}},
        {true, {}, {0, 1}},
        {false, {0, 2}, {2}},
        {true, {1}, {0}},
    };
    // The corners arrive in reverse, giving a QRectF of width and height -25, so the bounds must
    // be put in order before comparing.
    for (const auto& c : cases) {
        std::vector<int> selection = c.before;
        // Dragged from the lower right to the upper left.
        LabelIndex::ToggleLabelsInRect(f.name, QRectF(QPointF(30, 30), QPointF(5, 5)), c.touching, selection);
        EXPECT_EQ(selection, c.after) << c.touching;
    }
    std::vector<int> edges;
    LabelIndex::ToggleLabelsInRect(f.name, QRectF(QPointF(10, 10), QPointF(20, 20)), false, edges);
    EXPECT_EQ(edges, std::vector<int>{0}) << "edges inclusive";
}

TEST(LabelIndex, DuplicateTestSeesRecordsWrittenSoFar) {
    LabelFile f;
    // The writer stays open while the file is searched by name, so each record must reach the file
    // as it is written and not wait for Close().
    LabelIndexWriter w(f.name);
    TLabelRecord st = label(QStringLiteral("  Т12 "), 31, 0, 0, 10, 10);
    st.Value(1) = 5400000.5;
    st.Value(2) = 1300000.25;
    w.WriteLabelRecord(st);
    EXPECT_TRUE(LabelIndex::HasLabel(f.name, 5400000.5, 1300000.25, QStringLiteral("Т12")));
    EXPECT_FALSE(LabelIndex::HasLabel(f.name, 5400000.5, 1300000.25, QStringLiteral("т12")))
        << "case-sensitive";
    // Text alone does not make a duplicate: a difference of 0.01 in value 2 is enough for a
    // separate label.
    EXPECT_FALSE(LabelIndex::HasLabel(f.name, 5400000.5, 1300000.26, QStringLiteral("Т12")));
    w.WriteLabelRecord(label(QStringLiteral("next"), 32, 0, 0, 1, 1));
    EXPECT_EQ(LabelIndex::RecordCount(f.name), 2);
    EXPECT_EQ(LabelIndex::ReadLabelRecord(f.name, 1).Text, QStringLiteral("next")) << "appended at the end";
    w.Close();
    // After Close() a write fails loudly, so a label cannot be lost unnoticed.
    EXPECT_THROW(w.WriteLabelRecord(st), VlmError);
}

// The file as another program reads it: Python's struct module and its own
// cp1251 codec.
TEST(LabelIndex, FileReadByAScript) {
    LabelFile f;
    TLabelRecord a = label(QStringLiteral("діл. № 1"), LabelKind::ContourCaption, 12, 34, 56, 78, 41);
    a.Value(1) = 5400000.5;
    a.FontName = QStringLiteral("Times New Roman");
    a.FontSize = 10;
    TLabelRecord b = label(QStringLiteral("*"), LabelKind::NorthHandle, 1, 2, 3, 4, 900);
    b.Angle = 30;
    b.VertexKey = 0;
    f.write({a, b});

    QProcess script;
    script.start(QStringLiteral("python3"), {QStringLiteral(VLM_TEST_DATA "/decode_labels.py"), f.name});
    // The wait also returns false when python3 could not be started, so this must pass before the
    // exit code means anything.
    ASSERT_TRUE(script.waitForFinished(30000)) << "python3 is needed";
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(script.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Kind and owner lead the line, font size is sixth and the angle ninth. 5400000.5 is printed
    // as 5.4e+06, so this shows a value's place but not its last digits.
    EXPECT_EQ(lines[0].toStdString(),
              "23|41|0|0|0|10|0|0|0|5.4e+06 0 0 0 0 0 0 0 12 34 0 0 12 34 56 78|діл. № 1|Times New Roman");
    EXPECT_EQ(lines[1].toStdString(), "20|900|0|0|0|0|0|0|30|0 0 0 0 0 0 0 0 1 2 0 0 1 2 3 4|*|");
}
