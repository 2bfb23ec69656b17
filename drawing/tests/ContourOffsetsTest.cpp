// Automatic contour offsets (by table, then on both back ends), the
// annotation point's name under the pointer, and the double click of the
// pictures by tool.
#include "drawing/ContourOffsets.h"
#include "RecordsFixture.h"
#include "drawing/DoubleClick.h"
#include "drawing/DrawingInteraction.h"
#include "drawing/DrawingLinks.h"
#include "drawing/tests/RecordingEditorServices.h"
#include "shell/ShellLinks.h"

using ContourOffsets::Extent;
using ContourOffsets::Offset;
using RecordsFixture::u;

// The first contour spans X 0..10 and Y 0..10 (W = H = 10) unless told.
TEST(ContourOffsets, ByTheFirstContoursSpans) {
    const Extent first{0, 0, 10, 10};
    // A contour is moved along an axis only when its minimum differs from the first contour's by
    // more than twice the first's span there. The offset is what has to be subtracted from the
    // coordinates to bring it to 0.2 of that span from the first contour.
    const struct {
        const char* what;
        // Given as XMin, YMin, XMax, YMax, with X as the northing.
        Extent first, other;
        // For XMin 20.5 the offset is 8.5, which puts the contour at 12, that is 10 + 0.2 * 10.
        // Below the first contour XMax counts instead: -10.5 less -8.5 gives -2.
        Offset expected;
    } cases[] = {
        {"XMin apart by exactly 2 W: nothing", first, {-20, 0, -10, 10}, {0, 0}},
        {"a little more, below: ends 0.2 W below", first, {-20.5, 0, -10.5, 10}, {12 - 20.5, 0}},
        {"a little more, above: begins 0.2 W above", first, {20.5, 0, 30.5, 10}, {-12 + 20.5, 0}},
        {"far north, level in easting: Ox only", first, {100, 3, 110, 8}, {88, 0}},
        {"far east and south: both", first, {-40, 50, -35, 55}, {12 - 45, -12 + 50}},
        {"W = 0: any other XMin", {5, 0, 5, 10}, {5.25, 0, 6, 10}, {0.25, 0}},
        {"W = 0, the same XMin: nothing", {5, 0, 5, 10}, {5, 3, 6, 10}, {0, 0}},
    };
    for (const auto& c : cases) {
        const std::vector<Offset> r = ContourOffsets::Offsets({c.first, c.other});
        // Must be an ASSERT, since r[1] is read below.
        ASSERT_EQ(r.size(), 2u);
        // The first contour is the reference the others are measured from, so it stays in place.
        EXPECT_EQ(r[0].Ox, 0) << c.what;
        EXPECT_EQ(r[0].Oy, 0) << c.what;
        EXPECT_NEAR(r[1].Ox, c.expected.Ox, 1e-9) << c.what;
        EXPECT_NEAR(r[1].Oy, c.expected.Oy, 1e-9) << c.what;
    }
    EXPECT_TRUE(ContourOffsets::Offsets({}).empty());
}

// On the parcel's tables: a single contour loses its old offsets; a far
// contour gets its offset from fresh extents, and a second run gives the
// offsets of the first.
VLM_BOTH_BACKENDS(ContourOffsets, WrittenFromFreshExtents, DbKind kind) {
    RecordsDb db(kind);
    const int single = db.addParcel(QStringLiteral("1"), 0);
    // Non-zero offsets are stored beforehand, so the zeros read later prove that they were
    // written.
    const int alone = db.build.contour({.ID_Object = single, .Number = 1, .Ox = 5, .Oy = 7});
    db.build.points(VertexTable::Parcel(), alone, SquareRing(0, 0, 10));
    const int parcel = db.addParcel(QStringLiteral("2"), 0);
    db.build.points(VertexTable::Parcel(), db.build.contour({.ID_Object = parcel, .Number = 1}),
                    SquareRing(0, 0, 10));
    // The stale Ox of 3 must have no influence on the result.
    const int far = db.build.contour({.ID_Object = parcel, .Number = 2, .Ox = 3});
    db.build.points(VertexTable::Parcel(), far, SquareRing(100, 2, 5));
    DrawingInteraction in(db.doc);
    ContourCommands cmd(in, db.rec);

    ASSERT_TRUE(db.startOn(single));
    cmd.RecalculateContourOffsets();
    EXPECT_EQ(db.m.value("Select Ox From Polygon Where ID_Polygon = ?", {alone}).toDouble(), 0);
    EXPECT_EQ(db.m.value("Select Oy From Polygon Where ID_Polygon = ?", {alone}).toDouble(), 0);

    // The command works on the current parcel, so the dataset has to stand on the second one
    // before it runs.
    ASSERT_TRUE(db.parcels().locate(QStringLiteral("ID_Object"), parcel));
    // Reads the table anew at each call, so it sees what the last run stored.
    const auto offsets = [&] {
        return QVariantList{db.m.value("Select Ox From Polygon Where ID_Polygon = ?", {far}).toDouble(),
                            db.m.value("Select Oy From Polygon Where ID_Polygon = ?", {far}).toDouble()};
    };
    cmd.RecalculateContourOffsets();
    // X starts at 100 and has to end at 12, hence 88. Y starts only 2 away from the first
    // contour's, within the limit of 20, so Oy is 0.
    EXPECT_EQ(offsets(), (QVariantList{88.0, 0.0}));
    // If the stored 88 were taken off before measuring, the contour would seem to start at 12,
    // within the limit, and this run would reset Ox to 0.
    cmd.RecalculateContourOffsets();
    EXPECT_EQ(offsets(), (QVariantList{88.0, 0.0})) << "twice as once";
}

// The annotation point's name: an empty name proposes its number; any
// answer but "Ok" leaves the row, and the picture is recomposed either way.
VLM_BOTH_BACKENDS(ContourOffsets, AnnotationPointName, DbKind kind) {
    RecordsDb db(kind);
    const int parcel = db.addParcel(QStringLiteral("1"), 0);
    const int note = db.build.note(parcel, 0, 2, u("межа"), {{7, 1, 1}, {8, 2, 2}});
    // The lowest key belongs to the note's first point, number 7, which has no name yet.
    const int point = db.m.value("Select Min(ID_NotePoint) From NotePoint Where ID_Note = ?", {note}).toInt();
    ASSERT_TRUE(db.startOn(parcel));
    db.dm().TbNote->refresh();
    if (!db.dm().TbNotePoint->isActive())
        db.dm().TbNotePoint->open();
    DrawingInteraction in(db.doc);
    ContourCommands cmd(in, db.rec);
    TLabelRecord label;
    label.OwnerKey = note;
    label.VertexKey = point;
    label.Kind = 27;
    // Stands in for reading the label from the picture: any index gives this record, which leads
    // to the note and its point.
    cmd.ReadLabel = [&](int) { return label; };
    in.MenuLabelHit = {note, 27, 0, {}};
    RecordingEditorServices services;
    services.InstallIn(db.host.Picture);

    QStringList proposed;
    // The callback captures this by reference, so setting it later changes the reply without
    // installing a new callback.
    bool answer = false;
    ShellLinks::services().AskLine = [&](const QString& caption, QString& text) {
        // Records the proposed text before it is overwritten below.
        proposed << caption + QLatin1Char('|') + text;
        // The text is changed even when the reply is false, so the first call shows that a refused
        // entry is not stored.
        text = u("Колодязь");
        return answer;
    };
    cmd.EditAnnotationAtPress();
    EXPECT_EQ(proposed, QStringList{u("Изменить обозначение|7")});
    EXPECT_TRUE(
        db.m.value("Select Name From NotePoint Where ID_NotePoint = ?", {point}).toString().isEmpty());
    // Refusing still recomposes the picture once; the accepted call brings the count to 2.
    EXPECT_EQ(services.count("ComposePicture"), 1);
    answer = true;
    cmd.EditAnnotationAtPress();
    EXPECT_EQ(db.m.value("Select Name From NotePoint Where ID_NotePoint = ?", {point}).toString(),
              u("Колодязь"));
    EXPECT_EQ(services.count("ComposePicture"), 2);
    // ReadLabel would still return the label, so it is the empty hit that must stop the command
    // before it asks.
    in.MenuLabelHit = {};
    cmd.EditAnnotationAtPress();
    EXPECT_EQ(proposed.size(), 2) << "nothing under the pointer";
    // The services object outlives this test, while the callback refers to its local variables.
    ShellLinks::services().AskLine = nullptr;
}
