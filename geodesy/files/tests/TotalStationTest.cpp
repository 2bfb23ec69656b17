// Total-station field files read into a project: the format of a file,
// angles by unit, the Topcon stations and side shots, the Trimble points and
// measurements, the 3Та5р records, and their import on both back ends.
#include "geodesy/files/TotalStation.h"
#include "geodesy/files/GeoFileCommands.h"
#include "geodesy/tests/GeodeticFixture.h"

namespace {
using GeoFileRows::Op;
using GeoFileRows::Table;

QString u(const char* s) {
    return QString::fromUtf8(s);
}
QVariant valueOf(const Op& op, const char* column) {
    for (const GeoFileRows::Value& v : op.values)
        if (v.column == QLatin1String(column))
            return v.value;
    return QStringLiteral("<absent>");
}
// Keeps the parser's order, so an index into the result counts only the operations of that table
// and kind, not the place in p.ops.
QVector<Op> opsOf(const GeoFileRows::Parsed& p, Table table, Op::Kind kind) {
    QVector<Op> r;
    for (const Op& op : p.ops)
        if (op.table == table && op.kind == kind)
            r << op;
    return r;
}
// The values are right-aligned by padding on the left. Text longer than 12 characters isn't cut
// and would push every later field of the record out of place.
QByteArray field(const char* text) {
    return QByteArray(text).rightJustified(12, ' ');
}
// One 3Та5р record of 84 bytes.
QByteArray record(char kind, char sub, char unit, const char* name, const char* a, const char* b = "",
                  const char* c = "", const char* d = "") {
    // The widths add up to the record length: 8 blanks, 3 codes and a blank make 12, the name 12,
    // a blank stretch 12, and four fields of 12 make 48, together 84.
    QByteArray r = QByteArray(8, ' ') + kind + sub + unit + ' ' + QByteArray(name).leftJustified(12, ' ') +
                   QByteArray(12, ' ') + field(a) + field(b) + field(c) + field(d);
    return r;
}
// Binds the project as the one parameter, so the statement must hold exactly one "?". Each row
// comes back as its cells joined by "|", which lets a test compare whole rows as text.
QStringList rows(GeoProject& g, const char* sql) {
    QStringList r;
    QSqlQuery q = g.m.run(sql, {g.project});
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        r << cells.join(QLatin1Char('|'));
    }
    return r;
}
} // namespace

TEST(TotalStation, FormatOfFileAndAnglesByUnit) {
    using F = TotalStation::Format;
    // The four cases separate extension from content. A .txt file is Topcon when its first line
    // has "GTS-6" and Ta5r when the mark stands only on the second. For .dat the mark changes
    // nothing, and for .csv it doesn't help. Case and a trailing blank in the name don't matter.
    EXPECT_EQ(TotalStation::FormatOfFile(u("a.txt"), "Topcon GTS-6 job\r\nSTN A\r\n"), F::Topcon);
    EXPECT_EQ(TotalStation::FormatOfFile(u("a.TXT "), "Topcon job\r\nGTS-6\r\n"), F::Ta5r);
    EXPECT_EQ(TotalStation::FormatOfFile(u("b.Dat"), "GTS-6"), F::Trimble);
    EXPECT_EQ(TotalStation::FormatOfFile(u("c.csv"), "GTS-6"), F::None);
    // Unit 3 packs minutes and seconds after the point: 123.4530 is 123° 45' 30", or 123.758333
    // degrees. Unit 1 packs the same digits without a point, 1234530. Unit 0 is decimal degrees
    // times 10000, so 1234567 is 123.4567. Blanks around the number are ignored.
    const struct {
        int unit;
        const char* text;
        double degrees;
    } angles[] = {{3, "123.4530", 123 + 45 / 60.0 + 30 / 3600.0},
                  {3, "  5.0015 ", 5 + 15 / 3600.0},
                  {0, "1234567", 123.4567},
                  {2, "900000", 90},
                  {1, "     1234530", 123 + 45 / 60.0 + 30 / 3600.0}};
    for (const auto& a : angles) {
        const auto v = TotalStation::AngleByUnit(a.unit, QString::fromLatin1(a.text));
        ASSERT_TRUE(v.has_value()) << a.text;
        EXPECT_NEAR(*v, a.degrees, 1e-9) << a.text;
    }
    // A unit outside the known ones gives no value at all, not a zero angle, even when the text is
    // a good number.
    EXPECT_FALSE(TotalStation::AngleByUnit(7, u("123.4530")).has_value());
    EXPECT_FALSE(TotalStation::AngleByUnit(-1, u("1")).has_value());
}

TEST(TotalStation, TopconStationsAndSideShots) {
    // Station A sights back to B and then observes C. C is then occupied and sights back to A, so
    // both stations belong to one traverse, B-A-C.
    const QByteArray file = "GTS-6 job\r\n"
                            "STN A,1.5,\r\n"
                            "SS B,1.6,X\r\n"
                            "SD 0,90,100\r\n"
                            "SS C,1.6,X\r\n"
                            "SD 45,92.5,50\r\n"
                            "STN C,1.5\r\n"
                            "SS A,1.6,X\r\n"
                            "SD 0,90,50\r\n";
    const GeoFileRows::Parsed p =
        TotalStation::Parse(file, TotalStation::Format::Topcon, u("t.txt"), TotalStation::Start{});
    const QVector<Op> stations = opsOf(p, Table::Station, Op::Kind::Append);
    ASSERT_EQ(stations.size(), 3);
    EXPECT_EQ(valueOf(stations[0], "NPoint").toString(), u("B")) << "the backsight starts the traverse";
    EXPECT_EQ(valueOf(stations[1], "NPoint").toString(), u("A"));
    EXPECT_EQ(valueOf(stations[2], "NPoint").toString(), u("C"));
    // All three stations carry traverse number 1, because C was observed from A before it was
    // occupied and no new traverse begins.
    for (const Op& s : stations)
        EXPECT_EQ(valueOf(s, "Move").toInt(), 1);
    const QVector<Op> pickets = opsOf(p, Table::Picket, Op::Kind::Append);
    ASSERT_EQ(pickets.size(), 3);
    EXPECT_EQ(valueOf(pickets[1], "NChildPoint").toString(), u("C"));
    // The zenith distance turns into a slope angle: 90 - 92.5 = -2.5. Its whole degrees below are
    // -2, cut towards zero and not rounded down to -3.
    EXPECT_DOUBLE_EQ(valueOf(pickets[1], "Vcut").toDouble(), -2.5) << "90 - zenith 92.5";
    EXPECT_EQ(valueOf(pickets[1], "Vcutg").toInt(), -2);
    const QVector<Op> edits = opsOf(p, Table::Station, Op::Kind::EditLast);
    // The leg from A to C is known only from the side shot to C, so its readings are written into
    // the last station's row by an edit instead of a new row.
    ASSERT_EQ(edits.size(), 1) << "the second station continues the traverse";
    EXPECT_EQ(valueOf(edits[0], "Lcut").toDouble(), 45.0);
    EXPECT_EQ(valueOf(edits[0], "Vcut").toDouble(), -2.5);
    EXPECT_EQ(valueOf(edits[0], "V").toDouble(), 50.0);
    // The slope distance is reduced to the horizontal: 50 × cos 2.5° = 49.952, expected here
    // rounded to hundredths.
    EXPECT_DOUBLE_EQ(valueOf(edits[0], "L").toDouble(), 49.95);
    const QVector<Op> groups = opsOf(p, Table::Move, Op::Kind::Append);
    ASSERT_EQ(groups.size(), 2);
    // A picket group is named station first, backsight second. There is one group per occupied
    // station, so the second belongs to C.
    EXPECT_EQ(valueOf(groups[1], "Name").toString(), u("C-A"));

    // A station without its backsight lines takes the next two lines with it.
    const QByteArray lost = "GTS-6\r\nSTN A,1\r\nSD 0,90,1\r\nSS B,1,X\r\nSD 1,2,3\r\n";
    // The SD and SS lines go with the rejected station. The last SD then has no station to belong
    // to, so nothing comes out of the file.
    EXPECT_TRUE(TotalStation::Parse(lost, TotalStation::Format::Topcon, u("t.txt")).ops.isEmpty());
    // A project whose last station is the backsight continues its traverse.
    TotalStation::Start start;
    start.HasStations = true;
    // Lower case and a trailing blank on purpose: "a " must still match the backsight "A".
    start.LastStation = u("a ");
    start.LastPicketGroup = 4;
    const GeoFileRows::Parsed cont = TotalStation::Parse("GTS-6\r\nSTN D,1\r\nSS A,1,X\r\nSD 0,90,1\r\n",
                                                         TotalStation::Format::Topcon, u("t.txt"), start);
    const QVector<Op> more = opsOf(cont, Table::Station, Op::Kind::Append);
    // Only D is appended. The backsight A is already the project's last station and isn't stored a
    // second time.
    ASSERT_EQ(more.size(), 1);
    EXPECT_EQ(valueOf(more[0], "Move").toInt(), 1);
    // Group numbers go on from the project's last one: 4 + 1 = 5.
    EXPECT_EQ(valueOf(opsOf(cont, Table::Move, Op::Kind::Append).value(0), "Number").toInt(), 5);
}

TEST(TotalStation, Ta5rRecordsAndTheIncompleteTail) {
    // The records differ in kind, sub and unit code. The first gives the station, the 2/0 records
    // give pickets, the 2/3 record gives the levelling row, and the last one, of kind 3, must not
    // add to the counts below. P2 has the unknown unit 9.
    QByteArray file = record('1', '1', '3', "ST1", "5000.5", "3000.25", "100") +
                      record('2', '0', '3', "P1", "12.5", "123.4530", "2.0030", "1.7") +
                      record('2', '3', '3', "ST2", "99.5", "180.0000", "", "0.25") +
                      record('2', '0', '9', "P2", "1", "10.0000", "1.0000", "0") +
                      record('3', '3', '3', "X", "1");
    const GeoFileRows::Parsed p = TotalStation::Parse(file, TotalStation::Format::Ta5r, u("r.txt"));
    EXPECT_TRUE(p.notice.isEmpty());
    const QVector<Op> pickets = opsOf(p, Table::Picket, Op::Kind::Append);
    ASSERT_EQ(pickets.size(), 2);
    // 123.4530 in unit 3 is split into 123 degrees, 45 minutes and 30 seconds. The seconds get a
    // tolerance because they come out of floating-point arithmetic.
    EXPECT_EQ(valueOf(pickets[0], "Lcutg").toInt(), 123);
    EXPECT_EQ(valueOf(pickets[0], "Lcutm").toInt(), 45);
    EXPECT_NEAR(valueOf(pickets[0], "Lcutc").toDouble(), 30, 1e-6);
    EXPECT_EQ(valueOf(pickets[0], "hh").toDouble(), 1.7);
    EXPECT_EQ(valueOf(pickets[1], "Lcut").toString(), u("<absent>")) << "an unknown unit gives no angle";
    const QVector<Op> firsts = opsOf(p, Table::Picket, Op::Kind::AppendIfEmpty);
    ASSERT_EQ(firsts.size(), 2);
    EXPECT_EQ(valueOf(firsts[0], "NChildPoint").toString(), u("ST1")) << "named after the last station";
    const QVector<Op> levels = opsOf(p, Table::Levelling, Op::Kind::Append);
    ASSERT_EQ(levels.size(), 1);
    EXPECT_EQ(valueOf(levels[0], "Exces").toDouble(), 0.25);
    EXPECT_EQ(valueOf(levels[0], "Support").toInt(), 1);

    const QByteArray tail = record('1', '1', '3', "A", "1") + record('2', '1', '3', "B", "2") + "\x31\x32";
    // Two whole records and two stray bytes: 2 × 84 + 2 = 170. The check guards the record
    // builder, since the 168 expected in the notice holds only for this length.
    ASSERT_EQ(tail.size(), 170);
    const GeoFileRows::Parsed t = TotalStation::Parse(tail, TotalStation::Format::Ta5r, u("r.txt"));
    EXPECT_EQ(opsOf(t, Table::Fixed, Op::Kind::Append).size(), 2);
    EXPECT_TRUE(t.notice.contains(QStringLiteral("168"))) << t.notice.toStdString();
}

VLM_BOTH_BACKENDS(TotalStation, TrimbleGroupsAndThe3Ta5rTail, DbKind kind) {
    GeoProject g(kind);
    DM1->LoginRights.insert(41);
    // The first three lines give the point T1, its instrument and target heights, and the shot to
    // P7. The last two must leave nothing behind: neither T9 nor P8 is among the rows expected
    // below.
    const QByteArray dat = "For 3305|x|PI1 1 T1|X 5000.5 m|Y 3000.25 m|Z 100 m|\r\n"
                           "For 3305|x|TI 1|hi 1.5 m|ht 1.7 m|- - -|\r\n"
                           "For 3305|x|PI1 P7|SD 25.5 m|Hz 123.4530 d|V2 91.0000 d|\r\n"
                           "Other|x|PI2 2 T9|X 1 m|Y 1 m|Z 1 m|\r\n"
                           "For|x|PI2 P8|HD 12 m|\r\n";
    ASSERT_TRUE(GeoFileCommands::Import(
        g.dm3, g.calc, TotalStation::Parse(dat, TotalStation::Format::Trimble, u("t.dat")), nullptr));
    EXPECT_EQ(rows(g, "Select NPoint, X, Y, Z From Geostation Where ID_Geodetic = ?"),
              QStringList{u("T1|5000.5|3000.25|100")});
    EXPECT_EQ(g.moveValue(1, 1, "Number").toInt(), 1) << "PI1 makes picket group 1";
    // Coalesce turns a missing height or distance into 0, so the joined text has a figure in each
    // place. T1 has the instrument height 1.5 and no distance, P7 the distance 25.5 and no height.
    EXPECT_EQ(rows(g, "Select Move, NChildPoint, Coalesce(hp, 0), Coalesce(V, 0) From Geopoint Where "
                      "ID_Geoproject = ? Order By SortNumber"),
              (QStringList{u("1|T1|1.5|0"), u("1|P7|0|25.5")}));
    EXPECT_EQ(g.m.value("Select hh From Geopoint Where NChildPoint = 'T1'").toDouble(), 1.7);
    EXPECT_NEAR(g.m.value("Select Lcut From Geopoint Where NChildPoint = 'P7'").toDouble(), 123.7583333333,
                1e-6);

    const QByteArray tail = record('1', '1', '3', "A", "1") + record('2', '1', '3', "B", "2") + "12";
    // The import is expected to store the two whole records first and throw afterwards. The notice
    // of the parse thus reaches the user as an error that still names 168, the length of the
    // complete part.
    try {
        GeoFileCommands::Import(g.dm3, g.calc,
                                TotalStation::Parse(tail, TotalStation::Format::Ta5r, u("r.txt")), nullptr);
        FAIL() << "the incomplete record is reported";
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("168"))) << e.message().toStdString();
    }
    // T1 is left from the Trimble import above, while A and B show that the throw doesn't undo the
    // rows stored before it.
    EXPECT_EQ(rows(g, "Select NPoint From Geostation Where ID_Geodetic = ? Order By NPoint"),
              (QStringList{u("A"), u("B"), u("T1")}))
        << "the complete records are stored";
}
