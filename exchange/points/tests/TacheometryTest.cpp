// Total-station survey files: the three record layouts, and their points
// stored after the current contour's last vertex on both back ends.
#include "exchange/points/Tacheometry.h"
#include "exchange/tests/ImportModules.h"
#include "platform/VlmError.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedPrompt.h"

#include <QFile>

namespace {
using Tacheometry::Kind;

QString u(const char* s) {
    return QString::fromUtf8(s);
}
// A file that cannot be opened gives empty bytes and no failure here, so a missing fixture shows
// only in what the caller compares.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(VLM_TEST_DATA "/points/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// "number name x y z" of each point.
QStringList texts(const Tacheometry::Contents& c) {
    // Coordinates are fixed to three decimals so that the comparison is one of plain texts. A
    // point without a name leaves two blanks in a row, as in "13  5432101.500 1234501.500
    // 101.500".
    QStringList out;
    for (const Tacheometry::Point& p : c.Points)
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(p.Number)
                   .arg(p.Name)
                   .arg(QString::number(p.X, 'f', 3), QString::number(p.Y, 'f', 3),
                        QString::number(p.Z, 'f', 3));
    return out;
}
// Default precision settings keep the expected heights and coordinates independent of any settings
// the application holds.
Tacheometry::Contents parse(Kind kind, const QByteArray& bytes) {
    return Tacheometry::Parse(kind, bytes, Precision::PrecisionSettings());
}
} // namespace

// The extension is matched without regard to letter case, and an unknown or absent one gives no
// kind at all, which callers must test before they use the result.
TEST(Tacheometry, KindByTheExtensionOnly) {
    EXPECT_EQ(Tacheometry::KindOf(QStringLiteral("/a/b/x.ICS")), Kind::Sokkia);
    EXPECT_EQ(Tacheometry::KindOf(QStringLiteral("x.Dat")), Kind::Trimble);
    EXPECT_EQ(Tacheometry::KindOf(QStringLiteral("x.txt")), Kind::TopCon);
    // A folder named like a kind decides nothing.
    EXPECT_EQ(Tacheometry::KindOf(QStringLiteral("/survey/dat.ics/points.txt")), Kind::TopCon);
    EXPECT_FALSE(Tacheometry::KindOf(QStringLiteral("/survey/dat.ics/points")));
    EXPECT_FALSE(Tacheometry::KindOf(QStringLiteral("points.ics.bak")));
}

TEST(Tacheometry, ReadsTheThreeLayouts) {
    const struct {
        Kind kind;
        const char* file;
        QStringList points;
        int dropped;
    } cases[] = {
        // Lines beginning neither with a blank nor "STORE" are passed over;
        // four words keep their height; three are dropped.
        {Kind::Sokkia,
         "station.ics",
         {u("12 КТ 5432100.500 1234500.500 100.500"), "13  5432101.500 1234501.500 101.500"},
         1},
        // An identifier of a code, a blank and a number.
        {Kind::Trimble,
         "station.dat",
         {u("15 КТ 5432100.500 1234500.500 100.250"), u("0 ОП 5432101.500 1234501.500 101.250")},
         0},
        // The height with or without the last comma; missing fields are 0.
        {Kind::TopCon,
         "station.txt",
         {"5 5 100.100 200.200 3.300", "6 6 101.100 201.200 4.400", "7 7 102.100 0.000 0.000"},
         0},
    };
    for (const auto& c : cases) {
        // The file name goes into the message of any failure below, since the three layouts share
        // the same two checks.
        SCOPED_TRACE(c.file);
        const Tacheometry::Contents got = parse(c.kind, fixture(c.file));
        EXPECT_EQ(texts(got), c.points);
        EXPECT_EQ(got.Dropped, c.dropped);
    }
    // A bad number names its line.
    try {
        // The first line is a good record and the second has "1,2,3" where a coordinate belongs,
        // so the error must count lines from 1 and name the second.
        parse(Kind::Sokkia, " 1 2 3 4\n 2 1,2,3 5 6\n");
        // Reached only when the parser accepted the bad number; without it the test would pass
        // with nothing thrown.
        ADD_FAILURE() << "no error";
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().startsWith(u("Строка 2:"))) << e.message().toStdString();
    }
}

// Runs once for each back end. The parcel starts with a ring of five stored points, so the two
// points of the file must take sort numbers 6 and 7 and bring the table to seven rows.
VLM_BOTH_BACKENDS(Tacheometry, StoresAfterTheLastVertex, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    const RegisterBuilder build(m.conn());
    const int id = build.parcel({.IKN = QStringLiteral("1")});
    build.points(VertexTable::Parcel(), build.contour({.ID_Object = id}), SquareRing(0, 0, 10));
    // The rows were built through the connection behind the dataset's back, so it has to read
    // again before it can find the parcel.
    DM1->QbObject->refresh();
    // Store gets no parcel key: it writes to the contour of the current parcel, so the test cannot
    // go on if the parcel is not found.
    ASSERT_TRUE(DM1->QbObject->locate(QStringLiteral("ID_Object"), id));
    const QStringList before = tableSnapshot(m, "Point");
    Tacheometry::Store(*DM1, parse(Kind::Trimble, fixture("station.dat")));
    QSqlQuery q0 =
        m.run("Select Number, Name, SortNumber, Z From Point Where SortNumber > 5 Order By SortNumber");
    QVariantList added;
    while (q0.next())
        added << q0.value(0).toDouble() << q0.value(1).toString() << q0.value(2).toDouble()
              << q0.value(3).toDouble();
    // Each point gives four values here: number, name, sort number and height. The point named
    // without a number keeps 0 as its number and is still stored.
    EXPECT_EQ(added, (QVariantList{15.0, u("КТ"), 6.0, 100.25, 0.0, u("ОП"), 7.0, 101.25}));
    EXPECT_EQ(DM1->TbPoint->recordCount(), 7);

    // A refused point leaves every point of the file out.
    QSqlQuery q(m.conn().database());
    // The trigger refuses number 13, the second point of station.ics. Point 12 comes before it, so
    // the table can stay unchanged only if an insert that had already succeeded is undone too.
    // PostgreSQL needs a function for the trigger to call, while SQLite raises the error in the
    // trigger's own body.
    if (m.isPg()) {
        ASSERT_TRUE(q.exec("CREATE OR REPLACE FUNCTION ics_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$ BEGIN RAISE EXCEPTION 'injected failure'; END $$"));
        ASSERT_TRUE(
            q.exec("CREATE TRIGGER ics_refuse BEFORE INSERT ON point FOR EACH ROW WHEN (NEW.number = 13) "
                   "EXECUTE FUNCTION ics_refuse()"));
    } else {
        ASSERT_TRUE(
            q.exec("CREATE TRIGGER ics_refuse BEFORE INSERT ON Point FOR EACH ROW WHEN NEW.Number = 13 "
                   "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    }
    const QStringList stored = tableSnapshot(m, "Point");
    EXPECT_THROW(Tacheometry::Store(*DM1, parse(Kind::Sokkia, fixture("station.ics"))), VlmError);
    EXPECT_EQ(tableSnapshot(m, "Point"), stored);
    // Shows that the snapshot does notice stored points; otherwise the equality above would prove
    // nothing.
    EXPECT_NE(stored, before);
}

VLM_BOTH_BACKENDS(Tacheometry, TargetParcelChosenFirst, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    ScriptedPrompt prompt;
    const Tacheometry::Contents contents = parse(Kind::TopCon, fixture("station.txt"));
    Dataset& parcels = *DM1->QbObject;
    QStringList shown;
    // The card made a parcel, or was cancelled.
    auto card = [&](bool ok) {
        // The flag is captured by value because the outer call has returned by the time Import
        // opens the card; the rest is captured by reference and outlives both.
        return [&, ok](const QString& name, const QString& mode) {
            shown << name + ' ' + mode;
            if (!ok) {
                // Import has already begun the new parcel when it calls the card, so a cancelled
                // card drops that row and an accepted one fills and posts it.
                parcels.cancel();
                return QStringLiteral("Cancel");
            }
            parcels.fieldByName("IKN").setAsString(QStringLiteral("0512300456:01:001:0009"));
            parcels.fieldByName("Address").setAsString(u("вул. Нова, 9"));
            parcels.post();
            // The question about an owner is expected only after an accepted card, so its answer
            // is queued here and not at the start of the test.
            prompt.expect(u("Добавить собственника"), MbCancel);
            return QStringLiteral("Ok");
        };
    };
    // An empty register: the card without the question; cancelled, nothing.
    EXPECT_FALSE(Tacheometry::Import(*DM1, contents, card(false)));
    EXPECT_EQ(m.value("Select Count(*) From Point").toInt(), 0);
    EXPECT_TRUE(Tacheometry::Import(*DM1, contents, card(true)));
    EXPECT_EQ(shown, (QStringList{"NewObject New", "NewObject New"}));
    const int first = parcels.fieldByName("ID_Object").AsInteger();
    EXPECT_EQ(m.value("Select Count(*) From Point P Join Polygon G On G.ID_Polygon = P.ID_Polygon Where "
                      "G.ID_Object = ?",
                      {first})
                  .toInt(),
              3);
    // No: into the current parcel; Yes, then a cancelled card: nothing.
    prompt.expect(Tacheometry::NewParcelQuestion(), MbNo);
    // The card would refuse if it were called, so a true result shows that the answer No skips it
    // and goes straight to the current parcel, whose points grow from 3 to 6.
    EXPECT_TRUE(Tacheometry::Import(*DM1, contents, card(false)));
    EXPECT_EQ(m.value("Select Count(*) From Point").toInt(), 6);
    prompt.expect(Tacheometry::NewParcelQuestion(), MbYes);
    EXPECT_FALSE(Tacheometry::Import(*DM1, contents, card(false)));
    EXPECT_EQ(m.value("Select Count(*) From Point").toInt(), 6);
    // After the cancelled card the dataset must stand on the earlier parcel again, not on the
    // dropped row or on none.
    EXPECT_EQ(parcels.fieldByName("ID_Object").AsInteger(), first);
    // No scripted answer is left over, so every expected question was really asked.
    EXPECT_EQ(prompt.pending(), 0);
}
