// Registration of a picture annotation from world, ".TAB" and ".RTR" files:
// what each file gives, and the annotation's rows on both back ends, which
// change all together or not at all.
#include "map/objects/NoteRegistration.h"
#include "map/objects/NoteCardData.h"
#include "platform/VlmError.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"
#include "register/tests/RegisterFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using NoteRegistration::Point;

namespace {
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

NoteRegistration::Result parse(const QString& file) {
    return NoteRegistration::ParseFile(file, NoteCardData::ReadPictureSize);
}

std::optional<QSize> fixedSize(const QString&) {
    return QSize(200, 100);
}
} // namespace

// What each kind of file gives, and what it leaves alone.
TEST(NoteRegistration, FilesGiveNameAndPoints) {
    QTemporaryDir dir;
    QImage(200, 100, QImage::Format_RGB32).save(dir.filePath("plan.jpg"));
    const QString world = write(dir, "plan.jpgw", "0.5\n0\n0\n-0.5\n1000\n2000\n");
    NoteRegistration::Result r = parse(world);
    EXPECT_EQ(r.Note, dir.filePath("plan.jpg"));
    EXPECT_TRUE(r.ReplacePoints);
    // The world file names the centre of the upper-left pixel: the corners
    // lie half a pixel west and north of the pixels' centres.
    EXPECT_EQ(r.Points,
              (QVector<Point>{{"Pt1", 2000.25, 999.75, 0, 0}, {"Pt2", 1950.25, 1099.75, 200, 100}}));

    struct Case {
        const char* name;
        QByteArray text;
        QString note;
        QVector<Point> points;
    };
    const Case cases[] = {
        {"a.rtr",
         "File Name=C:\\maps\\a.bmp\nHeight=100\nCoord=10 20 5000.5 7000.25\nCoord=0 0 1,5 2\n",
         "C:\\maps\\a.bmp",
         {{"Pt 1", 7000.25, 5000.5, 10, 80}, {"Pt 2", 2, 1.5, 0, 100}}},
        // No height: no point can be placed.
        {"b.RTR", "Coord=10 20 5000.5 7000.25\n", QString(), {}},
        {"c.tab",
         "!table\n  File \"plan.jpg\"\n  (1000.5,2000.25) (0,0) Label \"Pt 1\",\n  (3,4) (5,6) Label \"x\"\n",
         "plan.jpg",
         {{"Pt 1", 1000.5, 2000.25, 0, 0}, {"0", 3, 4, 5, 6}}},
    };
    for (const Case& c : cases) {
        r = NoteRegistration::ParseFile(write(dir, QString::fromLatin1(c.name), c.text), fixedSize);
        EXPECT_EQ(r.Note.value_or(QString()), c.note) << c.name;
        EXPECT_EQ(r.Points, c.points) << c.name;
    }

    // Five numbers or fewer change nothing; any other name is the picture.
    r = parse(write(dir, "short.jpgw", "1\n2\n3\n4\n5\n"));
    EXPECT_FALSE(r.Note);
    EXPECT_TRUE(r.Points.isEmpty());
    for (const QString& name : {dir.filePath("photo.png"), dir.filePath("gone.jpgw")}) {
        r = parse(name);
        EXPECT_EQ(r.Note, name);
        EXPECT_FALSE(r.ReplacePoints);
    }
}

// A value that is no number, or a picture without a readable size, stops
// with the file and line named.
TEST(NoteRegistration, BadFilesNameTheirPlace) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray text;
        const char* says;
    };
    const Case cases[] = {
        {"a.tab", "  File \"p.jpg\"\n  (10,x) (0,0) Label \"Pt 1\"\n", "строка 2"},
        {"b.tab", "  (1,2) (0.5,0) Label \"Pt 1\"\n", "строка 1"},
        {"c.rtr", "Height=100\nCoord=10 20 5000.5\n", "строка 2"},
        {"d.rtr", "Height=1e\n", "строка 1"},
        {"e.jpgw", "1\n0\n0\n-1\n5\n6\n", "e.jpg"},
    };
    for (const Case& c : cases) {
        const QString path = write(dir, QString::fromLatin1(c.name), c.text);
        try {
            parse(path);
            ADD_FAILURE() << c.name;
        } catch (const VlmError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.name).left(5)))
                << e.message().toStdString();
        }
    }
}

namespace {
struct NoteDb : RegisterDb {
    int parcel = 0, note = 0;
    explicit NoteDb(DbKind kind) : RegisterDb(kind) {
        parcel = addParcel(QStringLiteral("1"), 0);
        note = build.note(parcel, 0, 7, QStringLiteral("old.jpg"), {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
        startOn(parcel);
        dm().TbNote->locate(QStringLiteral("ID_Note"), note);
    }
    QStringList pointsOf() {
        QStringList r;
        Dataset& p = *dm().TbNotePoint;
        p.refresh();
        for (p.first(); !p.eof(); p.next())
            r << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(p.fieldByName("Name").AsString())
                     .arg(p.fieldByName("X").AsFloat())
                     .arg(p.fieldByName("Y").AsFloat())
                     .arg(p.fieldByName("Xpt").AsInteger())
                     .arg(p.fieldByName("Ypt").AsInteger());
        return r;
    }
    QString stored() const { return m.value("Select Note From Note Where ID_Note = ?", {note}).toString(); }
};
} // namespace

// A registration replaces the picture and the points together; a failing
// one keeps both.
VLM_BOTH_BACKENDS(NoteRegistrationDb, ReplacesAllOrNothing, DbKind kind) {
    NoteDb db(kind);
    QTemporaryDir dir;
    Dataset& notes = *db.dm().TbNote;
    const QStringList old = db.pointsOf();
    ASSERT_EQ(old.size(), 3);

    // A damaged picture beside its world file: nothing changes.
    write(dir, "p.jpg", "not a picture");
    notes.edit();
    EXPECT_THROW(NoteCardData::ApplyRegistration(parse(write(dir, "p.jpgw", "1\n0\n0\n-1\n5\n6\n")), notes,
                                                 *db.dm().TbNotePoint, db.m.conn()),
                 VlmError);
    notes.cancel();
    EXPECT_EQ(db.stored(), QStringLiteral("old.jpg"));
    EXPECT_EQ(db.pointsOf(), old);

    // A ".RTR" file: its picture and its points, nothing of the old ones.
    notes.edit();
    NoteCardData::ApplyRegistration(
        parse(write(dir, "q.rtr", "File Name=q.bmp\nHeight=100\nCoord=10 20 5000.5 7000.25\n")), notes,
        *db.dm().TbNotePoint, db.m.conn());
    EXPECT_EQ(db.stored(), QStringLiteral("q.bmp"));
    EXPECT_EQ(db.pointsOf(), QStringList{QStringLiteral("Pt 1 7000.25 5000.5 10 80")});

    // A database that refuses a point keeps the annotation as it was.
    db.m.run("Update Note Set Note = 'kept.bmp' Where ID_Note = ?", {db.note});
    notes.refresh();
    notes.locate(QStringLiteral("ID_Note"), db.note);
    db.m.run(db.m.isPg() ? "Alter Table NotePoint Add Constraint no_pt Check (Xpt < 50)"
                         : "Create Trigger no_pt Before Insert On NotePoint When New.Xpt >= 50 "
                           "Begin Select Raise(Abort, 'refused'); End");
    notes.edit();
    NoteRegistration::Result r;
    r.Note = QStringLiteral("new.bmp");
    r.ReplacePoints = true;
    r.Points = {{"A", 1, 2, 3, 4}, {"B", 1, 2, 60, 4}};
    EXPECT_THROW(NoteCardData::ApplyRegistration(r, notes, *db.dm().TbNotePoint, db.m.conn()), VlmError);
    EXPECT_EQ(db.stored(), QStringLiteral("kept.bmp"));
    EXPECT_EQ(db.pointsOf(), QStringList{QStringLiteral("Pt 1 7000.25 5000.5 10 80")});
}
