// The menu "Участок": the project's coordinates or heights as one note of
// the parcel the user picks, which points each command takes, the note's
// columns, the right to edit points, and all or nothing.
#include "data/tests/WorkingRows.h"
#include "geodesy/tests/GeodeticFixture.h"
#include "platform/dataset/DatasetField.h"
#include "testsupport/RegisterBuilder.h"

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
// A project with two traverses that share point 2, three pickets and two parcels. The parcel
// "here" is the current one and "there" is the one the picker returns, so a note attached to the
// wrong parcel shows up.
struct NotesProject {
    GeoProject g;
    int here = 0, there = 0;
    explicit NotesProject(DbKind kind) : g(kind) {
        g.fixed(u("A"), 1000, 2000, 50);
        g.station(1, u("A"), 0, 0, 0, 1000, 2000);
        g.station(1, u("1"), 0, 0, 0, 1100, 2000);
        g.station(1, u("2"), 0, 0, 0, 1100, 2100);
        g.station(2, u("2"), 0, 0, 0, 1100, 2100);
        g.station(2, u("3"), 0, 0, 0, 1200, 2100);
        // Heights go in by name, so both rows of point 2 get 123.456. Point 1 is given none, and
        // the height lists expected below leave it out.
        g.m.run("Update Geoproject Set Z = 50 Where NPoint = 'A'");
        g.m.run("Update Geoproject Set Z = 123.456 Where NPoint = '2'");
        g.m.run("Update Geoproject Set Z = 10 Where NPoint = '3'");
        int sort = 0;
        // The pickets cover the edge cases: п1 has a height but zero coordinates, п2 is complete,
        // and "1" repeats the name and coordinates of a traverse station with height 0.
        for (const auto& [name, x, y, z] :
             {std::tuple{"п1", 0.0, 0.0, 5.0}, std::tuple{"п2", 1300.0, 2100.0, 7.0},
              std::tuple{"1", 1100.0, 2000.0, 0.0}})
            g.m.run("Insert Into Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint, X, Y, Z) "
                    "Values (?, 1, ?, ?, ?, ?, ?)",
                    {g.project, ++sort, u(name), x, y, z});
        RegisterBuilder b(g.m.conn());
        here = b.parcel({.IKN = QStringLiteral("0000000001"), .ID_State = 0, .ID_Type = QVariant()});
        there = b.parcel({.IKN = QStringLiteral("0000000002"), .ID_State = 0, .ID_Type = QVariant()});
        // The rows above were written by direct SQL, so the datasets are reread before a test
        // locates a parcel or traverse in them.
        WorkingRows::opened(g.m.dm1->QbObject).refresh();
        for (Dataset* ds : {g.dm3.TGeoProj, g.dm3.TGeoPoint})
            ds->refresh();
        // SaveToParcel refuses to work without this right; the second test takes it away again.
        g.m.dm1->CanEditPoints = true;
    }
    QStringList names(int note) const {
        QStringList r;
        QSqlQuery q = g.m.run("Select Name From NotePoint Where ID_Note = ? Order By SortNumber", {note});
        while (q.next())
            r << q.value(0).toString();
        return r;
    }
    // Relies on a new note getting the highest ID, so call it right after the command under test.
    int lastNote() const { return g.m.value("Select Max(ID_Note) From Note").toInt(); }
};
} // namespace

// Runs each command with a chosen current traverse, then checks the parcel that got the note, the
// names of its points and the caption shown to the picker.
VLM_BOTH_BACKENDS(ParcelNotes, PointsOfEachCommand, DbKind kind) {
    NotesProject p(kind);
    // N67 lists the stations of both traverses without the fixed point A and keeps point 2 twice,
    // while N73 keeps to the current traverse. Among heights, N48 names point 2 once, and N76
    // follows the current traverse. Picket п1 is listed with the coordinates but not with the
    // heights, and picket "1" appears in neither.
    const struct {
        const char* handler;
        int traverse, group;
        QStringList names;
    } cases[] = {
        {"N66", 1, 1, {u("A")}},           {"N67", 1, 1, {u("1"), u("2"), u("2"), u("3")}},
        {"N73", 2, 1, {u("2"), u("3")}},   {"N68", 1, 1, {u("п1"), u("п2")}},
        {"N74", 1, 1, {u("п1"), u("п2")}}, {"N48", 1, 1, {u("50,00"), u("123,46"), u("10,00"), u("7,00")}},
        {"N76", 2, 1, {u("10,00")}},       {"N76", 1, 1, {u("50,00"), u("123,46")}},
        {"N75", 1, 1, {u("7,00")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        ASSERT_TRUE(p.g.m.dm1->QbObject->locate(QStringLiteral("ID_Object"), p.here));
        ASSERT_TRUE(p.g.dm3.TGeoProj->locate(QStringLiteral("Move"), c.traverse));
        QString caption;
        // The callback stands in for the parcel list: it receives the caption and returns the ID
        // of the chosen parcel.
        p.g.calc.SaveToParcel(QString::fromLatin1(c.handler), [&](const QString& text) {
            caption = text;
            return p.there;
        });
        // Writing to another parcel must leave the user's current parcel where it was.
        EXPECT_EQ(p.g.m.dm1->QbObject->fieldByName(QStringLiteral("ID_Object")).AsInteger(), p.here);
        const int note = p.lastNote();
        EXPECT_EQ(p.g.m.value("Select ID_Object From Note Where ID_Note = ?", {note}).toInt(), p.there);
        EXPECT_EQ(p.names(note), c.names);
        // Height notes name their points by the height with a decimal comma, such as 123,46 for
        // 123.456, so a comma in the first name tells the two kinds of note apart.
        const bool heights = c.names.first().contains(QLatin1Char(','));
        EXPECT_EQ(caption, heights ? u("Выберите участок для создания косметического слоя")
                           : QLatin1String(c.handler) == QLatin1String("N66")
                               ? u("Выберите участок для сохранения координат пунктов в слой \"чертёж\"")
                               : u("Выберите участок для сохранения координат хода в слой \"чертёж\""));
    }
    // Checked once after all the cases: none of the notes may have landed on the current parcel.
    EXPECT_EQ(p.g.m.value("Select Count(*) From Note Where ID_Object = ?", {p.here}).toInt(), 0);
}

VLM_BOTH_BACKENDS(ParcelNotes, NoteColumnsRightsAndFailure, DbKind kind) {
    NotesProject p(kind);
    ASSERT_TRUE(p.g.m.dm1->QbObject->locate(QStringLiteral("ID_Object"), p.here));
    const struct {
        const char* handler;
        // The values stand in the order of the Select below, as they are compared by index; an
        // empty QVariant means the column must be null.
        QVariantList columns; // Note, ID_Layer, ID_Type, ShowNames, FontSize, PointStyle, TextColor, TextPos
    } cases[] = {
        {"N48", {u("Расчёт и уравнивание теодолитных ходов - высоты"), 0, 2, true, 8, QVariant(), 0, 3}},
        {"N66", {u("Координаты исходных пунктов"), 2, 2, true, 6, 4, 255, QVariant()}},
        {"N67", {u("Координаты теодолитного хода"), 2, 2, true, 6, 1, 16711680, QVariant()}},
        {"N74", {u("Координаты пикетов"), 2, 2, true, 6, QVariant(), 8421504, QVariant()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        p.g.calc.SaveToParcel(QString::fromLatin1(c.handler), [&](const QString&) { return p.there; });
        QSqlQuery q = p.g.m.run("Select Note, ID_Layer, ID_Type, ShowNames, FontSize, PointStyle, TextColor, "
                                "TextPos From Note Where ID_Note = ?",
                                {p.lastNote()});
        ASSERT_TRUE(q.next());
        for (int i = 0; i < 8; ++i) {
            // Null is tested first because as a string it would pass for an empty value. ShowNames
            // is compared as a bool, since true would read "true" or "1" depending on how the
            // column is returned; the rest compare as strings, whatever their numeric type.
            if (c.columns[i].isNull())
                EXPECT_TRUE(q.value(i).isNull()) << i;
            else if (i == 3)
                EXPECT_EQ(q.value(i).toBool(), c.columns[i].toBool());
            else
                EXPECT_EQ(q.value(i).toString(), c.columns[i].toString()) << i;
        }
    }
    // The baseline for everything below: the cancelled choice, the unknown parcel, the failed
    // insert and the missing right must all leave this count unchanged.
    const int notes = p.g.m.value("Select Count(*) From Note").toInt();
    // Cancelled, or a parcel the register does not hold: nothing.
    for (int key : {0, 999999})
        p.g.calc.SaveToParcel(QStringLiteral("N48"), [&](const QString&) { return key; });
    // A refusal of the third point leaves no note.
    p.g.failOn("NotePoint", "INSERT", QStringLiteral("NEW.\"Name\" = '10,00'"));
    // N48 writes 50,00 and 123,46 before the insert of 10,00 is refused, so the note and two
    // points already exist and have to be rolled back.
    EXPECT_THROW(p.g.calc.SaveToParcel(QStringLiteral("N48"), [&](const QString&) { return p.there; }),
                 VlmError);
    // The current parcel must also be restored when the command ends in an exception.
    EXPECT_EQ(p.g.m.dm1->QbObject->fieldByName(QStringLiteral("ID_Object")).AsInteger(), p.here);
    // Without right 22 the parcel list does not open.
    p.g.m.dm1->CanEditPoints = false;
    // Shows whether the picker was called: the right has to be checked before the user is asked to
    // choose.
    bool asked = false;
    // Caught by hand rather than with EXPECT_THROW so that the message can be compared;
    // ADD_FAILURE reports the case where nothing is thrown.
    try {
        p.g.calc.SaveToParcel(QStringLiteral("N66"), [&](const QString&) {
            asked = true;
            return p.there;
        });
        ADD_FAILURE() << "no error";
    } catch (const VlmError& e) {
        EXPECT_EQ(e.message(), u("Нет прав на изменение координат и контуров"));
    }
    EXPECT_FALSE(asked);
    EXPECT_EQ(p.g.m.value("Select Count(*) From Note").toInt(), notes);
}
