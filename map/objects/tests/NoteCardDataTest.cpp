// The annotation card's style names and its picture export, read back
// through the shapefile reader, on both back ends.
#include "map/objects/NoteCardData.h"
#include "common/ShapeFile.h"
#include "platform/dataset/DatasetField.h"
#include "platform/system/DbaseTable.h"
#include "register/tests/RegisterFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(NoteCardData, StyleNames) {
    struct Case {
        int value;
        const char* point;
        const char* arrow;
    };
    // The two name lists differ in length: 8 and 9 still name arrows but as point styles fall back
    // to the filled circle. -1 and 10 lie outside both and give the first name of each.
    for (const Case& c :
         {Case{0, "круг с заливкой", "без указателя"}, Case{8, "круг с заливкой", "линия под 90°"},
          Case{-1, "круг с заливкой", "без указателя"}, Case{1, "круг без заливки", "сплошная 20°"},
          Case{4, "квадрат без заливки", "стрелка 30°"}, Case{7, "прямоугольник", "двойная стрелка 45°"},
          Case{9, "круг с заливкой", "обратная стрелка 45°"}, Case{10, "круг с заливкой", "без указателя"}}) {
        EXPECT_EQ(NoteCardData::PointStyleName(c.value), QString::fromUtf8(c.point)) << c.value;
        EXPECT_EQ(NoteCardData::ArrowName(c.value), QString::fromUtf8(c.arrow)) << c.value;
    }
}

// "proba" holds the annotation: its box, picture name, size and entries
// with X and Y swapped; a second export replaces the first.
VLM_BOTH_BACKENDS(NoteCardDataDb, PictureExportReadsBack, DbKind kind) {
    RegisterDb db(kind);
    const int parcel = db.addParcel(QStringLiteral("1"), 0);
    const int note =
        db.build.note(parcel, 0, 7, QStringLiteral("plan.jpg"), {{1, 2000, 1000}, {2, 1950, 1100}});
    // The box is in drawing order while the points are in survey order: XMin to XMax spans the
    // points' Y, 1000 to 1100, and YMin to YMax their X, 1950 to 2000.
    db.m.run("Update Note Set XMin = 1000, YMin = 1950, XMax = 1100, YMax = 2000, Width = 200, Height = 100 "
             "Where ID_Note = ?",
             {note});
    db.m.run("Update NotePoint Set Xpt = 200, Ypt = 100 Where ID_Note = ? And Number = 2", {note});
    db.startOn(parcel);
    // The export is given the datasets and no key, so the annotation has to be the current row.
    ASSERT_TRUE(db.dm().TbNote->locate(QStringLiteral("ID_Note"), note));
    QTemporaryDir dir;
    // Both passes write into one directory. Had the second added to the first, the index would
    // hold two entries and the file would be longer.
    for (int pass = 0; pass < 2; ++pass) {
        NoteCardData::ExportPicture(*db.dm().TbNote, *db.dm().TbNotePoint, dir.path());
        ShapeReader shp(dir.filePath(QStringLiteral("proba.shp")));
        EXPECT_EQ(shp.RecordKind(), ShapeFile::Kind::Image);
        const QVector<ShapeFile::IndexEntry> index = ShapeFile::ReadIndexEntries(dir.filePath("proba.shx"));
        ASSERT_EQ(index.size(), 1) << pass;
        // 282 bytes stand before the entries and each entry takes 24, so two of them give 330.
        const int content = 282 + 2 * 24;
        const ShapeReader::Head h = shp.ReadHead(1, 50, content);
        EXPECT_EQ(h.Box.MinX, 1000);
        EXPECT_EQ(h.Box.MinY, 1950);
        EXPECT_EQ(h.Box.MaxX, 1100);
        EXPECT_EQ(h.Box.MaxY, 2000);
        EXPECT_EQ(h.ImageName, QStringLiteral("plan.jpg"));
        EXPECT_EQ(h.ImageWidth, 200);
        EXPECT_EQ(h.ImageHeight, 100);
        ASSERT_EQ(h.EntryCount, 2);
        QFile f(dir.filePath("proba.shp"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // A shapefile has a 100-byte file header and an 8-byte record header, so the whole file is
        // 438 bytes.
        EXPECT_EQ(bytes.size(), 100 + 8 + content);
        // The first entry starts at byte 390 and the second 24 bytes on, at 414; each opens with
        // two doubles, the easting first.
        const qsizetype at = 100 + 8 + 282;
        EXPECT_EQ(ShapeFile::GetDouble(bytes, at), 1000);     // the first point's Y
        EXPECT_EQ(ShapeFile::GetDouble(bytes, at + 8), 2000); // its X
        EXPECT_EQ(ShapeFile::GetDouble(bytes, at + 24), 1100);
        EXPECT_EQ(ShapeFile::GetDouble(bytes, at + 32), 1950);
        // The attribute table of a shapefile holds one record for each shape.
        EXPECT_EQ(DbaseTable::Read(dir.filePath("proba.dbf")).Records.size(), 1);
    }
}
