/*
 * Runs the register's geometry commands against a test database and checks what they write, what
 * they ask and where they leave the current row. Each test fills a RegisterDb, calls start, and
 * only then creates the main form, because the commands work on the datasets' current rows rather
 * than on a parcel passed in. Expected messages are queued in ScriptedPrompt before the command
 * that shows them. Results are read back through SQL on db.m, through the open datasets, or both,
 * and rows changed by SQL need a refresh before the list shows them.
 */
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "register/geometry/RegisterMainCommands.h"
#include "register/tests/ActiveMain.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedPrompt.h"

#include <gtest/gtest.h>

using Geometry::Db::PointTable;

namespace {
// Common origin of the test contours; the tests add small offsets to it, so distances can be read
// directly from the offsets.
constexpr double X0 = 5400000, Y0 = 1300000;

// A closed ring of five points, the last repeating the first. A side of 10 gives the area of 100
// that the batch test looks for, and the five rows that the paste test counts from.
QList<QPointF> square(double x, double y, double side) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}

// Records the calls of a batch. A maximum still at -1 means begin never ran, which differs from 0,
// a batch begun with nothing to do. With stopAfter at -1 no stop is requested; with 1 it is
// requested as soon as one step has been counted.
struct FakeProgress : MainGeometry::BatchProgress {
    int maximum = -1, steps = 0, ends = 0;
    int stopAfter = -1;
    void begin(int m) override { maximum = m; }
    void step() override { ++steps; }
    bool stopRequested() override { return stopAfter >= 0 && steps >= stopAfter; }
    void end() override { ++ends; }
};

// Counts the parcels that have an area. Adding a contour leaves Area null, so the count shows how
// many parcels a batch has recalculated.
int areaCount(RegisterDb& db) {
    return db.m.value("Select Count(*) From Object Where Area Is Not Null").toInt();
}
} // namespace

// Marked parcels only; the list's own filter kept; the current parcel and
// holder back afterwards; a stop keeps the parcels done.
VLM_BOTH_BACKENDS(GeometryBatches, MarkedParcelsUnderTheListsFilter, DbKind kind) {
    RegisterDb db(kind);
    // The squares are 10 wide and start 100 apart, so no two parcels touch.
    for (int i = 0; i < 12; ++i) {
        const int p = db.addParcel(QStringLiteral("12345678%1").arg(i, 2, 10, QLatin1Char('0')), 0);
        db.addContour(p, square(X0 + 100 * i, Y0, 10));
    }
    // The holder belongs to the parcel that stays current, so the test can see whether the
    // holder's dataset returns to its row as well.
    db.addHolder(db.parcels[5]);
    db.start();
    ActiveMain main;
    main.Create();
    Dataset& list = *db.dm().QbObject;
    ASSERT_TRUE(list.locate("ID_Object", db.parcels[5]));
    const int holder = db.dm().TbUser->fieldByName("ID_User").AsInteger();

    // Nothing is marked yet: the question is still asked, begin receives 0 and the closing message
    // reports 0 changed parcels.
    FakeProgress none;
    ScriptedPrompt prompt;
    prompt.expect("пересчитать площадь", MbOk).expect("Изменено участков: 0");
    MainGeometry::RecalculateMarkedAreas(main, none);
    EXPECT_EQ(areaCount(db), 0);
    EXPECT_EQ(none.maximum, 0);
    EXPECT_FALSE(list.filtered());
    EXPECT_EQ(list.fieldByName("ID_Object").AsInteger(), db.parcels[5]);

    // Ten parcels under the user's filter, three of them marked, one marked outside.
    for (int i : {1, 4, 7, 11})
        db.m.run("Update Object Set Ok = 'ю' Where ID_Object = ?", {db.parcels[i]});
    // The marks were written by SQL past the dataset, so the list has to be re-read to see them.
    list.refresh();
    // Keys rise in the order of adding, so the filter passes indexes 0 to 9. Marked parcels 1, 4
    // and 7 are inside it and 11 is outside, which gives the expected maximum of 3.
    const QString filter = QStringLiteral("ID_Object <= %1").arg(db.parcels[9]);
    list.setFilter(filter);
    list.setFiltered(true);
    list.locate("ID_Object", db.parcels[5]);
    FakeProgress three;
    prompt.expect("пересчитать площадь", MbOk).expect("Изменено участков: 3");
    MainGeometry::RecalculateMarkedAreas(main, three);
    EXPECT_EQ(three.maximum, 3);
    EXPECT_EQ(three.ends, 1);
    EXPECT_EQ(db.m.value("Select Count(*) From Object Where Area = 100").toInt(), 3);
    EXPECT_TRUE(db.m.value("Select Area From Object Where ID_Object = ?", {db.parcels[11]}).isNull());
    EXPECT_EQ(list.filter(), filter);
    EXPECT_TRUE(list.filtered());
    EXPECT_EQ(list.fieldByName("ID_Object").AsInteger(), db.parcels[5]);
    EXPECT_EQ(db.dm().TbUser->fieldByName("ID_User").AsInteger(), holder);

    // Esc after the first parcel: that one stays done.
    list.setFiltered(false);
    list.setFilter(QString());
    // Clears the areas of the previous run, so that areaCount afterwards counts this run alone.
    // With the filter off, all four marked parcels are in the batch.
    db.m.run("Update Object Set Area = Null");
    FakeProgress stopped;
    stopped.stopAfter = 1;
    prompt.expect("пересчитать площадь", MbOk).expect("Изменено участков: 1");
    MainGeometry::RecalculateMarkedAreas(main, stopped);
    // The maximum is the full batch of 4, although the stop lets just one parcel be done.
    EXPECT_EQ(stopped.maximum, 4);
    EXPECT_EQ(areaCount(db), 1);
    EXPECT_FALSE(list.filtered());

    // Cancelled: nothing runs.
    prompt.expect("пересчитать Blob", MbCancel);
    FakeProgress cancelled;
    MainGeometry::RebuildMarkedShapes(main, cancelled);
    EXPECT_EQ(cancelled.maximum, -1);
}

namespace {
// Adds a cadastral block, which is stored as a parcel whose third argument is "Кадастровый блок "
// followed by its number. The recalculation runs at once on the main connection, so the block's
// derived geometry exists before a parcel is looked up in it; the test calls this after start.
int addBlock(RegisterDb& db, const QString& ikn, double x, double y, double side) {
    const int block = db.addParcel(ikn, 0, QStringLiteral("Кадастровый блок ") + ikn);
    db.addContour(block, square(x, y, side));
    Geometry::Db::RecalcContours(*DbConnection::main(), block, Geometry::Db::RecalcSettings{});
    return block;
}

// Reads the number from the database, so a value that is only in the dataset's edit buffer would
// not count.
QString iknOf(RegisterDb& db, int parcel) {
    return db.m.value("Select IKN From Object Where ID_Object = ?", {parcel}).toString();
}
} // namespace

VLM_BOTH_BACKENDS(CadastralNumbers, BlockDetectionAndNextNumber, DbKind kind) {
    RegisterDb db(kind);
    const int parcel = db.addParcel("", 0, "вул. Лугова, 3");
    // Along x from X0 the blocks cover 0 to 1000, 500 to 1500 and 3000 to 4000. This parcel, at
    // 100, lies in block 001 alone; the second, at 700, lies where 001 and 002 overlap; the one at
    // 3100 lies in 003.
    db.addContour(parcel, square(X0 + 100, Y0 + 100, 10));
    const int second = db.addParcel("", 0, "вул. Лугова, 5");
    db.addContour(second, square(X0 + 700, Y0 + 100, 10));
    const int first = db.addParcel("", 0, "вул. Лугова, 7");
    db.addContour(first, square(X0 + 3100, Y0 + 100, 10));
    db.addParcel("1234567890:01:001:0007", 0);
    db.addParcel("1234567890:01:001:0003", 0);
    const int full = db.addParcel("1234567890:01:004:9999", 0);
    db.start();
    addBlock(db, "1234567890:01:001", X0, Y0, 1000);
    addBlock(db, "1234567890:01:002", X0 + 500, Y0, 1000);
    addBlock(db, "1234567890:01:003", X0 + 3000, Y0, 1000);
    ActiveMain main;
    main.Create();
    Dataset& list = *db.dm().QbObject;
    list.refresh();
    ScriptedPrompt prompt;

    ASSERT_TRUE(list.locate("ID_Object", parcel));
    // The largest number in block 001 is 0007, so the next is 0008; the gaps below it are not
    // filled.
    prompt.expect("присвоен кадастровый номер 1234567890:01:001:0008 !");
    MainGeometry::mCreateIKNClick(main);
    EXPECT_EQ(iknOf(db, parcel), "1234567890:01:001:0008");
    // Already numbered: "Yes" keeps the number.
    prompt.expect("Отменить операцию", MbYes);
    MainGeometry::mCreateIKNClick(main);

    ASSERT_TRUE(list.locate("ID_Object", second));
    // With two blocks found there is no single answer: the command names both and leaves the
    // number empty.
    prompt.expect("обнаружено 2 кадастровых блока (1234567890:01:001, 1234567890:01:002) !");
    MainGeometry::mCreateIKNClick(main);
    EXPECT_EQ(iknOf(db, second), "");

    ASSERT_TRUE(list.locate("ID_Object", first));
    // No parcel in block 003 is numbered yet, so counting starts at 0001.
    prompt.expect("присвоен кадастровый номер 1234567890:01:003:0001 !");
    MainGeometry::mCreateIKNClick(main);
    EXPECT_EQ(iknOf(db, first), "1234567890:01:003:0001");

    // Under a zone prefix the highest number's block; after 9999 nothing changes.
    ASSERT_TRUE(list.locate("ID_Object", second));
    list.edit();
    list.fieldByName("IKN").setValue("1234567890:01:00");
    list.post();
    // Moves the 9999 parcel out of block 004 for this step. The highest number under the prefix is
    // then 003:0001, assigned above, and the next one is 003:0002.
    db.m.run("Update Object Set IKN = '1234567890:01:000:0001' Where ID_Object = ?", {full});
    prompt.expect("присвоен кадастровый номер 1234567890:01:003:0002 !");
    MainGeometry::AssignCadastralNumbers(main);
    EXPECT_EQ(iknOf(db, second), "1234567890:01:003:0002");
    // Puts 9999 back into block 004, so the prefix typed below has no number left and must stay as
    // typed.
    db.m.run("Update Object Set IKN = '1234567890:01:004:9999' Where ID_Object = ?", {full});
    list.edit();
    list.fieldByName("IKN").setValue("1234567890:01:004");
    list.post();
    prompt.expect("нет свободных номеров");
    MainGeometry::AssignCadastralNumbers(main);
    EXPECT_EQ(iknOf(db, second), "1234567890:01:004");
    EXPECT_EQ(prompt.pending(), 0);
}

// Commands writing points refuse without the right to edit geometry, before
// they change anything.
VLM_BOTH_BACKENDS(GeometryGrids, PointWritesNeedTheRightToEditGeometry, DbKind kind) {
    RegisterDb db(kind, QList<int>{});
    const int p = db.addParcel("1", 0);
    db.addContour(p, square(X0, Y0, 10));
    db.start();
    ActiveMain main;
    main.Create();
    const QString before = db.m.value("Select Count(*) From Point").toString();
    ScriptedPrompt prompt;
    // The list of rights is empty, so each command has to throw. No prompt is queued: the refusal
    // comes in place of a question.
    for (const auto& command : std::vector<std::function<void()>>{
             [] { MainGeometry::PasteRows(PointTable::Parcel, "1 2 3"); },
             [] { MainGeometry::MarkAll(PointTable::Parcel); },
             [] { MainGeometry::UnmarkAll(PointTable::Parcel); },
             [] { MainGeometry::ToggleMark(PointTable::Parcel); },
             [] { MainGeometry::CloseWithCurrent(PointTable::Parcel); },
             [&] {
                 // The key of an existing point is passed, so the refusal cannot come from a row
                 // that is not there.
                 MainGeometry::CutRows(PointTable::Parcel,
                                       {db.m.value("Select Min(ID_Point) From Point").toInt()});
             },
         })
        EXPECT_THROW(command(), VlmError);
    EXPECT_EQ(db.m.value("Select Count(*) From Point").toString(), before);
    // Marking does not change the number of rows, so the marks need a check of their own.
    EXPECT_EQ(db.m.value("Select Count(*) From Point Where Mark Is Not Null").toInt(), 0);
}

VLM_BOTH_BACKENDS(GeometryGrids, PasteAfterTheCurrentPoint, DbKind kind) {
    RegisterDb db(kind, QList<int>{22});
    const int p = db.addParcel("1", 0);
    db.addContour(p, square(X0, Y0, 10));
    db.start();
    ActiveMain main;
    main.Create();
    Dataset& points = *db.dm().TbPoint;
    ASSERT_TRUE(points.locate("SortNumber", 2.0));
    ScriptedPrompt prompt;
    // Answering No puts the rows after the current point. Two lines pasted after 2 get 2.01 and
    // 2.02, the last pasted row becomes current, and the five points of the square become seven.
    prompt.expect("Добавить кординаты", MbNo);
    MainGeometry::PasteRows(PointTable::Parcel, "7 1 1\r\n8 2 2");
    EXPECT_EQ(points.fieldByName("SortNumber").AsFloat(), 2.02);
    EXPECT_EQ(points.fieldByName("Number").AsFloat(), 8);
    EXPECT_EQ(points.recordCount(), 7);
    // Cancel writes nothing.
    prompt.expect("Добавить кординаты", MbCancel);
    MainGeometry::PasteRows(PointTable::Parcel, "9 1 1");
    EXPECT_EQ(points.recordCount(), 7);
    // A line with a number that is not finite stops the paste before the
    // question and before any write.
    const QString before = db.m.value("Select Count(*) From Point").toString();
    // The first line is valid in each text, so an unchanged count proves that nothing is written
    // before all lines are read. 1e400 is beyond the range of a double and is refused like a
    // written infinity.
    for (const char* text : {"9 1 1\r\n10 inf 2", "9 1 1\r\n10 2 NaN", "9 1 1\r\n10 1e400 2"}) {
        try {
            MainGeometry::PasteRows(PointTable::Parcel, QString::fromLatin1(text));
            // Reached only if the paste did not throw, which the catch alone would let pass.
            ADD_FAILURE() << "no error for " << text;
        } catch (const VlmError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Строка 2: "))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(db.m.value("Select Count(*) From Point").toString(), before);
    EXPECT_EQ(points.recordCount(), 7);
}

VLM_BOTH_BACKENDS(GeometryNotes, NewNoteTakesTheLastNotesValues, DbKind kind) {
    RegisterDb db(kind, QList<int>{22});
    const int p = db.addParcel("1", 0);
    const int other = db.addParcel("2", 0);
    // Keys rise in insertion order; the table shows them by SortNumber.
    for (const auto& [sort, font] : std::vector<std::pair<int, const char*>>{{3, "A"}, {1, "B"}, {2, "C"}})
        db.m.run("Insert Into Note (ID_Object, SortNumber, FontName, FontSize, Note) Values (?, ?, ?, 12, "
                 "'текст')",
                 {p, sort, QString::fromLatin1(font)});
    db.start();
    ActiveMain main;
    main.Create();
    Dataset& list = *db.dm().QbObject;
    Dataset& notes = *db.dm().TbNote;
    ASSERT_TRUE(list.locate("ID_Object", p));
    notes.append();
    MainGeometry::SetNoteDefaults();
    // Font C was inserted last but is second by SortNumber, while A is last in the table's order.
    // Getting C shows that the last note is chosen by key.
    EXPECT_EQ(notes.fieldByName("FontName").AsString(), "C");
    EXPECT_EQ(notes.fieldByName("Note").AsString(), "текст");
    EXPECT_EQ(notes.fieldByName("FontSize").AsInteger(), 12);
    // Drops the appended row before the list moves to another parcel, so the unfinished note is
    // not stored.
    notes.cancel();
    ASSERT_TRUE(list.locate("ID_Object", other));
    notes.append();
    MainGeometry::SetNoteDefaults();
    // This parcel has no notes to copy from, so the built-in font and size are used and the text
    // stays null.
    EXPECT_EQ(notes.fieldByName("FontName").AsString(), "Arial Cyr");
    EXPECT_EQ(notes.fieldByName("FontSize").AsInteger(), 8);
    EXPECT_TRUE(notes.fieldByName("Note").IsNull());
    notes.cancel();

    // The value of an area by the parcel's farm; none without a farm, no message.
    EXPECT_FALSE(MainGeometry::CalcLandCost(1, 1, 10000, 1).has_value());
    db.m.run("Insert Into Ksp (ID_Ksp, ID_Advice, ID_Firm, CostPay, CostRil) Values (7, 1, 1, 40000, 1200)");
    db.m.run("Update Object Set ID_KSP = 7 Where ID_Object = ?", {other});
    ScriptedPrompt prompt;
    prompt.expect("пастбищ", MbOk);
    bool substituted = false;
    // Ksp has no rate here for this kind, so a rate of 1 is put in after the message: 20000 /
    // 10000 * 0.5 * 1 = 1.0, and the flag is set.
    EXPECT_EQ(MainGeometry::CalcLandCost(13, 1, 20000, 0.5, &substituted), 1.0);
    EXPECT_TRUE(substituted);
    // The sign of the area is ignored: 25000 / 10000 * 1200 = 3000. The flag was true before the
    // call, so the next check shows that it is also written back to false.
    EXPECT_EQ(MainGeometry::CalcLandCost(1, 1, -25000, 1, &substituted), 3000.0);
    EXPECT_FALSE(substituted);
}

// Both valuation sheets are found, load and run on the current parcel.
VLM_BOTH_BACKENDS(GeometryNotes, ValuationSheetsRun, DbKind kind) {
    RegisterDb db(kind);
    const int p = db.addParcel("1", 0);
    db.build.soil({.ID_Object = p,
                   .Name = "53г",
                   .ID_TypeLand = 13,
                   .Area = 5000,
                   .Agro = 40,
                   .Kof = 0.8,
                   .Cost = 120});
    db.start();
    ActiveMain main;
    main.Create();
    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", p));
    ScriptedPrompt prompt; // a missing template would be reported here
    // The argument chooses between the two sheets. Only the lack of messages is checked here, not
    // the printed content.
    MainGeometry::ValuationSheet(true);
    MainGeometry::ValuationSheet(false);
    EXPECT_TRUE(prompt.shown().isEmpty());
}
