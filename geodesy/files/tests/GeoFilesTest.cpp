// The exchange file, the point and measurement files of the calculation
// window and the reading of files into a project: the parsers without a
// database, the writers and the imports on both back ends.
#include "common/GreedGauges.h"
#include "geodesy/files/EquFile.h"
#include "geodesy/files/GeoFileCommands.h"
#include "geodesy/files/PrismFiles.h"
#include "geodesy/tests/GeodeticFixture.h"
#include "platform/system/CodePage.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// Checks the two directions between files and projects: parsers turn Windows-1251 bytes into a
// list of row operations without touching a database, and Import then applies that list to a
// project, while Compose and the Write commands go from rows back to text. The parser tests read
// the operations by position and column, and the database tests compare query results as joined
// text or compare whole snapshots. A parser reports a bad line in its result instead of throwing,
// and Import is what raises it. Login rights live in the shared DM1, so tests that import must
// grant right 41 first.
QString u(const char* s) {
    return QString::fromUtf8(s);
}
// Test literals are UTF-8 in this source while the files are Windows-1251, so expected input has
// to pass through here before it reaches a parser.
QByteArray cp(const char* utf8) {
    return CodePage::toCp1251(QString::fromUtf8(utf8));
}
// Splits on CRLF only, so a file ending its lines in another way comes back as one long line and
// fails the line counts.
QStringList linesOf(const QByteArray& file) {
    QStringList lines = CodePage::fromCp1251(file).split(QStringLiteral("\r\n"));
    // A terminated last line leaves one empty piece after the split. Only that piece goes, so
    // blank separator lines still count: "a\r\n\r\nb\r\n" gives three lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
// Takes the first value stored under the column. An absent column yields a null int, which also
// reads as 0 and as null, so a test that must tell "absent" from "zero" or "cleared" has to ask
// has() as well.
QVariant valueOf(const GeoFileRows::Op& op, const char* column) {
    for (const GeoFileRows::Value& v : op.values)
        if (v.column == QLatin1String(column))
            return v.value;
    return QVariant(QMetaType::fromType<int>()); // absent: an invalid-looking marker
}
// Answers only whether the operation carries the column, even when the carried value is null. That
// is how a cleared field differs from an untouched one.
bool has(const GeoFileRows::Op& op, const char* column) {
    for (const GeoFileRows::Value& v : op.values)
        if (v.column == QLatin1String(column))
            return true;
    return false;
}
// The sort number is the count of all Geopoint rows plus one, not a count within the group, so the
// first picket in an empty table gets 1.
void picket(GeoProject& g, int group, const QString& name) {
    g.m.run("Insert Into Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint) Values (?, ?, (Select "
            "Count(*) + 1 "
            "From Geopoint), ?)",
            {g.project, group, name});
}
// Nothing here takes the right back afterwards, so a test that needs it missing must remove it
// itself, as FailuresKeepNoRow does.
void grant(int right) {
    DM1->LoginRights.insert(right);
}
// Binds the project as the one parameter, so the query needs exactly one placeholder. Cells are
// joined with a bar and a Null becomes empty text, which keeps it apart from a stored 0. Queries
// returning several rows need an Order By to compare reliably.
QStringList column(GeoProject& g, const QString& sql) {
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

// --- Exchange file, without a database -------------------------------------------------------

TEST(EquFileParse, RecordLinesAndTheirValues) {
    // The lines mix decimal points and commas, a name that contains separators and a tag, an
    // unknown record, and a PN in the middle of indented text. The header, blank line and section
    // title must not produce operations either.
    const QByteArray file = cp("!Vlm6 обменный файл\r\n\r\nИсходные пункты\r\n"
                               "ST;SRT=1;NST=\"Р1\";PTX=0;PTY=12.5;PTZ=0;DCT=120,5;\r\n"
                               "PN;MVT=3;NST=\"ST;PTX=9\";PTX=0;LCT=0;SUP=4;\r\n"
                               "DG;MVT=2;NST=\"П1\";PTX=0;PTY=5,25;\r\n"
                               "NV;MVT=1;NST=\"Н1\";SUP=0;EXC=12.5;CEX=99;\r\n"
                               "XX;NST=\"foreign\";\r\n"
                               "  some PN; inside\r\n");
    const GeoFileRows::Parsed p = EquFile::Parse(file, QStringLiteral("a.equ"));
    ASSERT_TRUE(p.error.isEmpty()) << p.error.toStdString();
    // ST, PN + its traverse, DG + its group, NV + its line.
    ASSERT_EQ(p.ops.size(), 7);
    const GeoFileRows::Op& st = p.ops[0];
    EXPECT_EQ(st.table, GeoFileRows::Table::Fixed);
    EXPECT_EQ(valueOf(st, "NPoint").toString(), u("Р1"));
    EXPECT_EQ(valueOf(st, "X").toDouble(), 0.0) << "a zero X of a fixed point is stored";
    // The value check above would also pass for an absent column, since that reads as 0; this line
    // proves the zero was really stored.
    EXPECT_TRUE(has(st, "X"));
    EXPECT_EQ(valueOf(st, "Y").toDouble(), 12.5);
    EXPECT_FALSE(has(st, "Z")) << "a zero height leaves the default";
    // 120,5 degrees is split on reading: 120 whole degrees and 0.5 * 60 = 30 minutes.
    EXPECT_EQ(valueOf(st, "Dcutg").toInt(), 120);
    EXPECT_EQ(valueOf(st, "Dcutm").toInt(), 30);
    const GeoFileRows::Op& pn = p.ops[1];
    // Semicolons and equals signs inside quotes belong to the name. Otherwise the rest of it would
    // be read as a PTX pair with the value 9.
    EXPECT_EQ(valueOf(pn, "NPoint").toString(), QStringLiteral("ST;PTX=9"));
    EXPECT_EQ(valueOf(pn, "Move").toInt(), 3);
    EXPECT_TRUE(has(pn, "X"));
    // LCT=0 stores no angle, unlike the zero PTX of the same record, which is kept.
    EXPECT_FALSE(has(pn, "Lcut"));
    EXPECT_FALSE(has(pn, "Support")) << "SUP belongs to levelling rows";
    // Each traverse, group or levelling row is followed by an operation that makes sure its
    // Geomove record exists. It refers to the row just added, so the two must stay adjacent. Move
    // type 0 stands for traverses.
    EXPECT_EQ(p.ops[2].kind, GeoFileRows::Op::Kind::EnsureMoveOfLast);
    EXPECT_EQ(p.ops[2].moveType, 0);
    const GeoFileRows::Op& dg = p.ops[3];
    EXPECT_EQ(valueOf(dg, "NChildPoint").toString(), u("П1"));
    EXPECT_FALSE(has(dg, "X")) << "a zero X of a picket is not stored";
    EXPECT_EQ(valueOf(dg, "Y").toDouble(), 5.25);
    // Index 5 because the pairs before it fill 1 and 2 for the station and 3 and 4 for the picket;
    // the fixed point at 0 has no partner.
    const GeoFileRows::Op& nv = p.ops[5];
    // Presence is checked before null, because an absent column would pass the null check too.
    EXPECT_TRUE(has(nv, "Support"));
    EXPECT_TRUE(valueOf(nv, "Support").isNull()) << "SUP 0 clears Support";
    EXPECT_EQ(valueOf(nv, "Exces").toDouble(), 12.5);
    // CEX is present in the record with a value, yet it is not taken into the row.
    EXPECT_FALSE(has(nv, "CorExces"));
}

TEST(EquFileParse, BadNumberNamesFileLineAndText) {
    QByteArray file = cp("!Vlm6\r\n\r\nИсходные пункты\r\nST;NST=\"1\";\r\nST;NST=\"2\";\r\n\r\n");
    file += cp("ST;NST=\"3\";PTX=12a4;\r\nST;NST=\"4\";\r\n");
    const GeoFileRows::Parsed p = EquFile::Parse(file, QStringLiteral("bad.equ"));
    // The two good points before the bad line are dropped as well, so a caller never holds half a
    // file.
    EXPECT_TRUE(p.ops.isEmpty());
    EXPECT_TRUE(p.error.contains(QStringLiteral("bad.equ"))) << p.error.toStdString();
    EXPECT_TRUE(p.error.contains(QStringLiteral("строка 7"))) << p.error.toStdString();
    EXPECT_TRUE(p.error.contains(QStringLiteral("12a4"))) << p.error.toStdString();
}

TEST(EquFileParse, HeaderOnlyAndForeignTextGiveNothing) {
    // The foreign text has both an equals sign and a semicolon and ends in a bare line feed, and
    // still counts as neither a record nor an error. Empty input behaves the same.
    for (const QByteArray& file :
         {cp("!Vlm6 обменный файл расчёта и уравнивания теодолитных ходов и пикетов\r\n"),
          QByteArray("foreign text\r\nwith no tags = 1;\n"), QByteArray()}) {
        const GeoFileRows::Parsed p = EquFile::Parse(file, QStringLiteral("x.equ"));
        EXPECT_TRUE(p.ops.isEmpty());
        EXPECT_TRUE(p.error.isEmpty());
    }
}

// --- Exchange file on a database ---------------------------------------------------------------

VLM_BOTH_BACKENDS(EquFile, SectionsOnlyForKindsThatHaveRows, DbKind kind) {
    GeoProject g(kind);
    // With no rows the result is the header alone, with no blank line and no section titles.
    EXPECT_EQ(linesOf(EquFile::Compose(g.m.conn(), g.project)), QStringList{EquFile::Header()});
    g.fixed(u("Р1"), 100.25, 200, 0);
    g.station(1, u("С1"), 90.5, 12.5);
    const QStringList lines = linesOf(EquFile::Compose(g.m.conn(), g.project));
    // Header, then for each of the two sections a blank line, a title and one row: 1 + 3 + 3 = 7.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], u("Исходные пункты"));
    // Numbers are written with a decimal comma, and a stored zero height is written as PTZ=0. Only
    // a Null leaves its pair out, as the station below shows.
    EXPECT_EQ(lines[3], u("ST;SRT=1;NST=\"Р1\";PTX=100,25;PTY=200;PTZ=0;"));
    EXPECT_EQ(lines[5], u("Теодолитные хода"));
    EXPECT_TRUE(lines[6].startsWith(u("PN;MVT=1;SRT=1;NST=\"С1\";"))) << lines[6].toStdString();
    // The fixture takes the angle before the length, while the file writes them the other way
    // round: LHR carries 12,5 and LCT carries 90,5.
    EXPECT_TRUE(lines[6].contains(QStringLiteral("LHR=12,5;LCT=90,5;"))) << lines[6].toStdString();
    EXPECT_FALSE(lines[6].contains(QStringLiteral("PTZ"))) << "a Null height writes no pair";
}

VLM_BOTH_BACKENDS(EquFile, WrittenFileDecodesAsWindows1251, DbKind kind) {
    GeoProject g(kind);
    // The Ukrainian letter lies outside the continuous Russian range of Windows-1251, so a
    // conversion that only handles that range would lose it.
    g.fixed(u("Пункт-і"), 1, 2, 3);
    const QByteArray file = EquFile::Compose(g.m.conn(), g.project);
    EXPECT_TRUE(file.contains("\r\n"));
    // An external decoder checks the bytes, because decoding with CodePage alone could hide an
    // error made the same way in both directions. The iconv program has to be installed for this
    // test to pass.
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1251"),
                                          QStringLiteral("-t"), QStringLiteral("UTF-8")});
    ASSERT_TRUE(iconv.waitForStarted());
    iconv.write(file);
    // iconv reads until its input ends; without closing the channel it would keep waiting and the
    // wait below would time out.
    iconv.closeWriteChannel();
    ASSERT_TRUE(iconv.waitForFinished());
    EXPECT_EQ(iconv.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(iconv.readAllStandardOutput()), CodePage::fromCp1251(file));
    EXPECT_TRUE(CodePage::fromCp1251(file).contains(u("Пункт-і")));
}

VLM_BOTH_BACKENDS(EquFile, WrittenAndReadIntoAnEmptyProject, DbKind kind) {
    GeoProject g(kind);
    // Import checks right 41; 40 is granted too because this test also writes a file.
    grant(40);
    grant(41);
    // The name looks like a record with a pair in it, so writing and reading must agree on quoting
    // for it to survive.
    g.fixed(u("ST;PTX=9"), 5000.125, 3000.5, 101.25);
    g.m.run("Update Geostation Set Dcut = 45.5 Where ID_Geodetic = ?", {g.project});
    // The measured values are non-zero and differ within the row, so a lost or swapped column
    // shows up. Only decimal angles are filled in; the degree, minute and second columns are left
    // for the import to derive.
    g.m.run(
        "Insert Into Geoproject (ID_Geodetic, Move, SortNumber, NPoint, NSubPoint, hp, hh, Lcut, L, V, Vcut, "
        "EdL, EdLcut, EdX, EdY) Values (?, 2, 1, ?, ?, 1.5, 1.25, 91.25, 120.5, 121, 2.5, 0.5, 3, 0.25, "
        "0.75)",
        {g.project, u("Т1"), u("Р9")});
    g.m.run(
        "Insert Into Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint, NSubPoint, hp, hh, L, Lcut, V, "
        "Vcut) Values (?, 4, 1, ?, ?, 1.5, 1.75, 40.5, 200.75, 41, -1.5)",
        {g.project, u("П1"), u("Т1")});
    g.m.run("Insert Into Geoheight (ID_Geoproject, Move, SortNumber, NPoint, Exces, Support, Correction, Z) "
            "Values (?, 5, 1, ?, 250.5, 3, -1.5, 99.5)",
            {g.project, u("Н1")});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.equ"));
    GeoFileCommands::WriteEqu(g.dm3, path, nullptr);

    // The project emptied, then the file read back into it.
    for (const char* sql :
         {"Delete From Geostation Where ID_Geodetic = ?", "Delete From Geoproject Where ID_Geodetic = ?",
          "Delete From Geomove Where ID_Geodetic = ?", "Delete From Geopoint Where ID_Geoproject = ?",
          "Delete From Geoheight Where ID_Geoproject = ?"})
        g.m.run(sql, {g.project});
    // The rows were deleted by plain SQL behind the datasets, which would otherwise go on showing
    // them to the import.
    for (Dataset* ds : {g.dm3.TGeoStation, g.dm3.TGeoProj, g.dm3.TGeoPoint, g.dm3.TGeoHeight, g.dm3.TGeomove,
                        g.dm3.PGeomove, g.dm3.HGeomove})
        ds->refresh();
    // Another name for the same, now emptied project, not a second one.
    GeoProject& h = g;
    const GeoFileRows::Parsed parsed = EquFile::Parse(GeoFileCommands::ReadWhole(path), path);
    ASSERT_TRUE(parsed.error.isEmpty());
    ASSERT_TRUE(GeoFileCommands::Import(h.dm3, h.calc, parsed, nullptr));
    // Only Dcut was set before writing, so 45 degrees and 30 minutes were worked out from 45.5
    // during the import.
    EXPECT_EQ(column(h, "Select NPoint, X, Y, Z, Dcut, Dcutg, Dcutm From Geostation Where ID_Geodetic = ?"),
              QStringList{u("ST;PTX=9|5000.125|3000.5|101.25|45.5|45|30")});
    EXPECT_EQ(column(h, "Select Move, NPoint, NSubPoint, hp, hh, Lcut, Lcutg, Lcutm, Lcutc, L, V, Vcut, EdL, "
                        "EdLcut, EdX, EdY From Geoproject Where ID_Geodetic = ?"),
              QStringList{u("2|Т1|Р9|1.5|1.25|91.25|91|15|0|120.5|121|2.5|0.5|3|0.25|0.75")});
    // A negative angle keeps its sign in the degrees alone: -1.5 becomes -1 and 30, not -1 and
    // -30.
    EXPECT_EQ(column(h,
                     "Select Move, NChildPoint, NSubPoint, hp, hh, Lcut, Lcutg, Lcutm, V, Vcut, Vcutg, Vcutm "
                     "From Geopoint Where ID_Geoproject = ?"),
              QStringList{u("4|П1|Т1|1.5|1.75|200.75|200|45|41|-1.5|-1|30")});
    EXPECT_EQ(
        column(h,
               "Select Move, NPoint, Exces, Support, Correction, Z From Geoheight Where ID_Geoproject = ?"),
        QStringList{u("5|Н1|250.5|3|-1.5|99.5")});
    // The test inserted no Geomove rows itself, so these come from the import. Type 0 is the
    // traverse, 1 the picket group and 2 the levelling line, each under the number its row named.
    EXPECT_EQ(column(h, "Select Type, Number From Geomove Where ID_Geodetic = ? Order By Type"),
              (QStringList{QStringLiteral("0|2"), QStringLiteral("1|4"), QStringLiteral("2|5")}));
}

VLM_BOTH_BACKENDS(EquFile, ZerosNullsAndNewTraverses, DbKind kind) {
    GeoProject g(kind);
    grant(41);
    // Bare record lines are enough; neither the header nor section titles are needed for reading.
    const QByteArray file = cp("ST;NST=\"Р1\";PTX=0;PTY=0;PTZ=0;\r\n"
                               "PN;MVT=3;NST=\"С1\";PTX=0;PTY=0;PTZ=0;\r\n"
                               "DG;MVT=1;NST=\"П1\";PTX=0;PTY=7;\r\n"
                               "NV;MVT=1;NST=\"Н1\";SUP=0;\r\n");
    ASSERT_TRUE(
        GeoFileCommands::Import(g.dm3, g.calc, EquFile::Parse(file, QStringLiteral("z.equ")), nullptr));
    // Two Nulls would come back as a lone bar, so this text shows real zeros.
    EXPECT_EQ(column(g, "Select X, Y From Geostation Where ID_Geodetic = ?"), QStringList{u("0|0")});
    EXPECT_EQ(column(g, "Select NPoint From Geoproject Where ID_Geodetic = ? And Move = 3"),
              QStringList{u("С1")});
    // Traverse 3 is created under the number from the file, not under the next free one.
    EXPECT_EQ(column(g, "Select Number From Geomove Where ID_Geodetic = ? And Type = 0"),
              QStringList{u("3")});
    EXPECT_EQ(column(g, "Select Number From Geomove Where ID_Geodetic = ? And Type > 0 Order By Type"),
              (QStringList{u("1"), u("1")}));
}

VLM_BOTH_BACKENDS(EquFile, FailuresKeepNoRow, DbKind kind) {
    GeoProject g(kind);
    const QByteArray good = cp("ST;NST=\"Р1\";PTX=1;\r\n");
    // The state every failure below has to return to. It is taken once, so a row left behind by an
    // early case also fails the later ones.
    const QStringList before = g.snapshot();
    // Without the import right nothing is read.
    DM1->LoginRights.remove(41);
    EXPECT_THROW(
        GeoFileCommands::Import(g.dm3, g.calc, EquFile::Parse(good, QStringLiteral("a.equ")), nullptr),
        VlmError);
    grant(41);
    QByteArray bad = good;
    for (int i = 0; i < 5; ++i)
        bad += cp("ST;NST=\"Р2\";PTX=1;\r\n");
    bad += cp("ST;NST=\"Р3\";PTX=1..5;\r\n");
    try {
        // Parse only records the error; Import turns it into the exception, so its message must
        // still carry the line number.
        GeoFileCommands::Import(g.dm3, g.calc, EquFile::Parse(bad, QStringLiteral("b.equ")), nullptr);
        FAIL() << "a bad number must stop the file";
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("строка 7"))) << e.message().toStdString();
    }
    EXPECT_EQ(g.snapshot(), before);
    // The progress window's stop rolls the file back too.
    GreedGauges gauges;
    // Requests a stop as soon as the import pumps the window, which makes the cancellation
    // repeatable without a user.
    gauges.Pump = [&gauges] { gauges.RequestStop(); };
    // A stop is reported by returning false, not by an exception, and the progress window must be
    // hidden again afterwards.
    EXPECT_FALSE(GeoFileCommands::Import(g.dm3, g.calc, EquFile::Parse(good + good, QStringLiteral("s.equ")),
                                         &gauges));
    EXPECT_FALSE(gauges.state().Visible);
    EXPECT_EQ(g.snapshot(), before);
    // A database failure half-way rolls the whole file back.
    g.failOn("Geostation", "INSERT", QStringLiteral("NEW.NPoint = 'Р2'"));
    EXPECT_THROW(GeoFileCommands::Import(g.dm3, g.calc,
                                         EquFile::Parse(bad.left(good.size() * 2), QStringLiteral("c.equ")),
                                         nullptr),
                 VlmError);
    EXPECT_EQ(g.snapshot(), before);
}

// --- Point and measurement files ---------------------------------------------------------------

TEST(PrismFilesCompose, PointLinesAndTheirNumbers) {
    QVector<PrismFiles::Row> rows(6);
    for (int i = 0; i < 6; ++i) {
        // The blanks around the name are there to show that the written line trims them.
        rows[i].Name = QStringLiteral(" T%1 ").arg(i + 1);
        rows[i].X = 5000.5 + i;
        rows[i].Y = 1234.25;
        rows[i].Z = i == 0 ? 101.2345 : 0;
    }
    // A point with all three coordinates zero is treated differently by the two writers compared
    // below.
    rows[2].X = rows[2].Y = rows[2].Z = 0;
    const Precision::PrecisionSettings settings;
    const QString third = PrismFiles::PointLine(3, rows[2], settings);
    // Fixed columns: a five-digit number, 15 places each for X and Y, 11 for Z, then three blanks
    // and the name. Z therefore starts at 5 + 15 + 15 = 35, the offset used below.
    EXPECT_EQ(third, QStringLiteral("00003") + QStringLiteral("0,000").rightJustified(15) +
                         QStringLiteral("0,000").rightJustified(15) +
                         QStringLiteral("0,000").rightJustified(11) + QStringLiteral("   T3"));
    EXPECT_EQ(PrismFiles::PointLine(1, rows[0], settings).mid(5, 15),
              QStringLiteral("5000,500").rightJustified(15));
    // 101.2345 with three decimals must come out as 101,234 and not 101,235.
    EXPECT_EQ(PrismFiles::PointLine(1, rows[0], settings).mid(35, 11),
              QStringLiteral("101,234").rightJustified(11));

    const QStringList file = linesOf(PrismFiles::ComposePts(rows, settings));
    // Header, blank line and all six points; the file keeps the all-zero one.
    ASSERT_EQ(file.size(), 8);
    EXPECT_EQ(file[0], QStringLiteral("!Export form Vlm6 To WinPrism"));
    EXPECT_EQ(file[1], QString());
    QStringList numbers;
    for (int i = 2; i < file.size(); ++i)
        numbers << file[i].left(5);
    EXPECT_EQ(numbers, (QStringList{"00001", "00002", "00003", "00004", "00005", "00006"}));
    numbers.clear();
    // The window list drops the all-zero third point but keeps the numbering by position, so 00002
    // is followed by 00004.
    for (const QString& l : PrismFiles::ImportWindowLines(rows, settings))
        numbers << l.left(5);
    EXPECT_EQ(numbers, (QStringList{"00001", "00002", "00004", "00005", "00006"}));
}

TEST(PrismFilesIcs, AnglesDistancesAndSkippedLines) {
    const QByteArray file = cp("!Export form Vlm6 To PowerSet\r\n\r\n"
                               "\"A\";12,5;120 30 15\r\n"
                               "\"B\";7.25;120.5\r\n"
                               "\"C\";;120,5\r\n"
                               "no pair here\r\n"
                               "\"D\";1;120 30 15.5\r\n"
                               "\"\";3\r\n");
    // The last argument is the picket group, stored as Move in each row. Five of the six lines
    // after the blank one give a row; the line without a separator is skipped.
    const GeoFileRows::Parsed p = PrismFiles::ParseIcs(file, QStringLiteral("m.ics"), 2);
    ASSERT_TRUE(p.error.isEmpty()) << p.error.toStdString();
    ASSERT_EQ(p.ops.size(), 5);
    EXPECT_EQ(valueOf(p.ops[0], "Move").toInt(), 2);
    EXPECT_EQ(valueOf(p.ops[0], "NChildPoint").toString(), QStringLiteral("A"));
    EXPECT_EQ(valueOf(p.ops[0], "L").toDouble(), 12.5);
    EXPECT_EQ(valueOf(p.ops[0], "Lcutg").toInt(), 120);
    EXPECT_EQ(valueOf(p.ops[0], "Lcutm").toInt(), 30);
    EXPECT_EQ(valueOf(p.ops[0], "Lcutc").toDouble(), 15.0);
    // 120 + 30/60 + 15/3600 = 120.504166...
    EXPECT_NEAR(valueOf(p.ops[0], "Lcut").toDouble(), 120.50416666666666, 1e-12);
    // Here the angle is a single decimal number, with a point in one line and a comma in the
    // other. The seconds are left over from splitting the fraction, hence the tolerance.
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(valueOf(p.ops[i], "Lcutg").toInt(), 120);
        EXPECT_EQ(valueOf(p.ops[i], "Lcutm").toInt(), 30);
        EXPECT_NEAR(valueOf(p.ops[i], "Lcutc").toDouble(), 0, 1e-9);
    }
    EXPECT_FALSE(has(p.ops[2], "L")) << "an empty distance stores none";
    EXPECT_EQ(valueOf(p.ops[3], "Lcutc").toDouble(), 15.5);
    EXPECT_NEAR(valueOf(p.ops[3], "Lcut").toDouble(), 120 + 30 / 60.0 + 15.5 / 3600, 1e-12);
    EXPECT_FALSE(has(p.ops[4], "NChildPoint"));
    EXPECT_FALSE(has(p.ops[4], "L")) << "without a second \";\" the rest is the angle";
    EXPECT_EQ(valueOf(p.ops[4], "Lcut").toDouble(), 3.0);

    for (const char* bad : {"\"E\";1x;10\r\n", "\"E\";1;10.5 30 0\r\n", "\"E\";1;abc\r\n"}) {
        SCOPED_TRACE(bad);
        const GeoFileRows::Parsed b = PrismFiles::ParseIcs(cp("\r\n") + cp(bad), QStringLiteral("m.ics"), 0);
        EXPECT_TRUE(b.ops.isEmpty());
        EXPECT_TRUE(b.error.contains(QStringLiteral("строка 2"))) << b.error.toStdString();
    }
}

VLM_BOTH_BACKENDS(PrismFiles, MeasurementsWrittenAndReadBack, DbKind kind) {
    GeoProject g(kind);
    grant(40);
    grant(41);
    // The decimal angle matches the parts set next: 120 + 30/60 + 15.5/3600.
    g.station(1, u("С1"), 120.50430555555556, 100.5);
    g.m.run("Update Geoproject Set Lcutg = 120, Lcutm = 30, Lcutc = 15.5 Where ID_Geodetic = ?", {g.project});
    picket(g, 1, u("П1"));
    // The picket gets its angle only as degrees, minutes and seconds, so reading 45 0 30 back
    // depends on the writer using those parts.
    g.m.run("Update Geopoint Set L = 10.25, Lcutg = 45, Lcutm = 0, Lcutc = 30 Where ID_Geoproject = ?",
            {g.project});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.ics"));
    GeoFileCommands::WriteIcs(g.dm3, path, nullptr);
    const QStringList lines = linesOf(GeoFileCommands::ReadWhole(path));
    // Index 2 follows the header and the blank line; value() gives empty text instead of going out
    // of range if the file is too short.
    EXPECT_EQ(lines.value(2), u("\"С1\";100,5;120 30 15,5"));
    g.m.run("Delete From Geopoint Where ID_Geoproject = ?", {g.project});
    g.dm3.TGeoPoint->refresh();
    // The format does not tell stations from pickets, so the traverse station returns as a picket
    // too, and group 1 ends up with two rows where one was deleted.
    ASSERT_TRUE(GeoFileCommands::Import(
        g.dm3, g.calc, PrismFiles::ParseIcs(GeoFileCommands::ReadWhole(path), path, 1), nullptr));
    EXPECT_EQ(column(g, "Select NChildPoint, L, Lcutg, Lcutm From Geopoint Where ID_Geoproject = ? "
                        "Order By SortNumber"),
              (QStringList{u("С1|100.5|120|30"), u("П1|10.25|45|0")}));
    const QStringList seconds =
        column(g, "Select Lcutc From Geopoint Where ID_Geoproject = ? Order By SortNumber");
    ASSERT_EQ(seconds.size(), 2);
    EXPECT_NEAR(seconds[0].toDouble(), 15.5, 1e-6);
    EXPECT_NEAR(seconds[1].toDouble(), 30, 1e-6);
}

VLM_BOTH_BACKENDS(PrismFiles, ParcelPointByPage, DbKind kind) {
    GeoProject g(kind);
    // On the pickets page the call adds nothing, so the table stays empty.
    GeoFileCommands::AddParcelPoint(g.dm3, CalcGeodeticData::PagePickets, u("Т"), 1, 10, 20, 0);
    EXPECT_EQ(g.m.value("Select Count(*) From Geopoint").toInt(), 0);
    // A name of blanks only is replaced by the point number, here 17. A real name is trimmed and
    // wins over the number, as Т5 does below.
    GeoFileCommands::AddParcelPoint(g.dm3, CalcGeodeticData::PageFixed, u("  "), 17, 10.5, 20.5, 3);
    EXPECT_EQ(column(g, "Select NPoint, X, Y, Z From Geostation Where ID_Geodetic = ?"),
              QStringList{u("17|10.5|20.5|3")});
    GeoFileCommands::AddParcelPoint(g.dm3, CalcGeodeticData::PageTraverses, u(" Т5 "), 5, 1, 2, 0);
    EXPECT_EQ(column(g, "Select NPoint From Geoproject Where ID_Geodetic = ?"), QStringList{u("Т5")});
}

VLM_BOTH_BACKENDS(EquFile, ForeignFileAddsNothingButRefreshesTheWindow, DbKind kind) {
    GeoProject g(kind);
    grant(41);
    g.fixed(u("Р1"), 1, 2);
    // Each import must refill the tabs and redraw the scheme exactly once even when it adds no
    // row, so two files give two of each.
    int refills = 0, redraws = 0;
    g.calc.RefillTabs = [&refills] { ++refills; };
    g.calc.RedrawScheme = [&redraws] { ++redraws; };
    const QStringList before = g.snapshot();
    for (const QByteArray& file :
         {cp("!Vlm6 обменный файл расчёта и уравнивания теодолитных ходов и пикетов\r\n"),
          QByteArray("some foreign text;\r\nKEY=1;\r\n")})
        EXPECT_TRUE(
            GeoFileCommands::Import(g.dm3, g.calc, EquFile::Parse(file, QStringLiteral("f.equ")), nullptr));
    EXPECT_EQ(g.snapshot(), before);
    EXPECT_EQ(refills, 2);
    EXPECT_EQ(redraws, 2);
}
