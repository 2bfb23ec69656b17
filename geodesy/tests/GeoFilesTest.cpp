// The exchange file, the point and measurement files of the calculation
// window and the reading of files into a project: the parsers without a
// database, the writers and the imports on both back ends.
#include "geodesy/EquFile.h"
#include "geodesy/GeoFileCommands.h"
#include "geodesy/PrismFiles.h"
#include "geodesy/tests/GeodeticFixture.h"
#include "platform/system/CodePage.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
// Encodes the literal as the bytes the parser gets from a file on disk, so the tests pass through
// the CP1251 decoding as well. One character becomes one byte, which FailuresKeepNoRow relies on
// when it cuts a file by length.
QByteArray cp(const char* utf8) {
    return CodePage::toCp1251(QString::fromUtf8(utf8));
}
// Splitting "a\r\nb\r\n" gives "a", "b" and an empty tail, and that tail is dropped. One empty
// piece at most is removed, so blank lines between sections stay and count in the indexes the
// tests use.
QStringList linesOf(const QByteArray& file) {
    QStringList lines = CodePage::fromCp1251(file).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
QVariant valueOf(const GeoFileRows::Op& op, const char* column) {
    for (const GeoFileRows::Value& v : op.values)
        if (v.column == QLatin1String(column))
            return v.value;
    return QVariant(QMetaType::fromType<int>()); // absent: an invalid-looking marker
}
bool has(const GeoFileRows::Op& op, const char* column) {
    for (const GeoFileRows::Value& v : op.values)
        if (v.column == QLatin1String(column))
            return true;
    return false;
}
void grant(int right) {
    DM1->LoginRights.insert(right);
}
// The project key is the single bound value, so the SQL must hold exactly one placeholder. A Null
// cell turns into empty text, which keeps it apart from a stored 0. Queries that can return
// several rows need their own Order By for a stable result.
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
    // Besides the four real records, the text holds a header, a section title, an unknown tag and
    // a line with "PN;" in the middle, none of which may yield an operation. One quoted name
    // contains "ST;PTX=9", so semicolons and tags inside quotes must be taken as part of the name.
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
    // Indexes follow file order: 0 is ST, 1 and 2 are PN and its traverse, 3 and 4 are DG and its
    // group, 5 and 6 are NV and its line.
    const GeoFileRows::Op& st = p.ops[0];
    EXPECT_EQ(st.table, GeoFileRows::Table::Fixed);
    EXPECT_EQ(valueOf(st, "NPoint").toString(), u("Р1"));
    EXPECT_EQ(valueOf(st, "X").toDouble(), 0.0) << "a zero X of a fixed point is stored";
    EXPECT_TRUE(has(st, "X"));
    EXPECT_EQ(valueOf(st, "Y").toDouble(), 12.5);
    EXPECT_FALSE(has(st, "Z")) << "a zero height leaves the default";
    // DCT=120,5 is split into 120 whole degrees and 0.5 * 60 = 30 minutes. The comma is accepted
    // as a decimal sign here, just as the point is in PTY=12.5.
    EXPECT_EQ(valueOf(st, "Dcutg").toInt(), 120);
    EXPECT_EQ(valueOf(st, "Dcutm").toInt(), 30);
    const GeoFileRows::Op& pn = p.ops[1];
    EXPECT_EQ(valueOf(pn, "NPoint").toString(), QStringLiteral("ST;PTX=9"));
    EXPECT_EQ(valueOf(pn, "Move").toInt(), 3);
    EXPECT_TRUE(has(pn, "X"));
    // LCT=0 sets no column, while PTX=0 of the same record does: whether a zero is kept depends on
    // the tag and the record kind.
    EXPECT_FALSE(has(pn, "Lcut"));
    EXPECT_FALSE(has(pn, "Support")) << "SUP belongs to levelling rows";
    // The traverse operation comes directly after its row, because it refers to the last row and
    // carries just the type. Type 0 goes with PN records.
    EXPECT_EQ(p.ops[2].kind, GeoFileRows::Op::Kind::EnsureMoveOfLast);
    EXPECT_EQ(p.ops[2].moveType, 0);
    const GeoFileRows::Op& dg = p.ops[3];
    EXPECT_EQ(valueOf(dg, "NChildPoint").toString(), u("П1"));
    EXPECT_FALSE(has(dg, "X")) << "a zero X of a picket is not stored";
    EXPECT_EQ(valueOf(dg, "Y").toDouble(), 5.25);
    const GeoFileRows::Op& nv = p.ops[5];
    // Presence is checked first, since valueOf() would also give Null for a column that was never
    // set. A Null that is set overwrites the stored value, and an absent one leaves it alone.
    EXPECT_TRUE(has(nv, "Support"));
    EXPECT_TRUE(valueOf(nv, "Support").isNull()) << "SUP 0 clears Support";
    EXPECT_EQ(valueOf(nv, "Exces").toDouble(), 12.5);
    // CEX=99 is present in the record, yet no value for CorExces is taken from it.
    EXPECT_FALSE(has(nv, "CorExces"));
}

TEST(EquFileParse, BadNumberNamesFileLineAndText) {
    QByteArray file = cp("!Vlm6\r\n\r\nИсходные пункты\r\nST;NST=\"1\";\r\nST;NST=\"2\";\r\n\r\n");
    file += cp("ST;NST=\"3\";PTX=12a4;\r\nST;NST=\"4\";\r\n");
    const GeoFileRows::Parsed p = EquFile::Parse(file, QStringLiteral("bad.equ"));
    // The two good records before the bad one are dropped too, so a caller never gets part of a
    // file.
    EXPECT_TRUE(p.ops.isEmpty());
    EXPECT_TRUE(p.error.contains(QStringLiteral("bad.equ"))) << p.error.toStdString();
    EXPECT_TRUE(p.error.contains(QStringLiteral("строка 7"))) << p.error.toStdString();
    EXPECT_TRUE(p.error.contains(QStringLiteral("12a4"))) << p.error.toStdString();
}

TEST(EquFileParse, HeaderOnlyAndForeignTextGiveNothing) {
    // Three inputs without a record: a header alone, foreign text that also has a bare line feed,
    // and zero bytes. Finding nothing is not an error, so both the operations and the error text
    // stay empty.
    for (const QByteArray& file :
         {cp("!Vlm6 обменный файл расчёта и уравнивания теодолитных ходов и пикетов\r\n"),
          QByteArray("foreign text\r\nwith no tags = 1;\n"), QByteArray()}) {
        const GeoFileRows::Parsed p = EquFile::Parse(file, QStringLiteral("x.equ"));
        EXPECT_TRUE(p.ops.isEmpty());
        EXPECT_TRUE(p.error.isEmpty());
    }
}

// --- Exchange file on a database ---------------------------------------------------------------

VLM_MODULES_TEST(EquFile, SectionsOnlyForKindsThatHaveRows) {
    GeoProject g(kind);
    // A project without rows still gives the header line, with no blank line or section title
    // after it.
    EXPECT_EQ(linesOf(EquFile::Compose(g.m.conn(), g.project)), QStringList{EquFile::Header()});
    g.fixed(u("Р1"), 100.25, 200, 0);
    g.station(1, u("С1"), 90.5, 12.5);
    const QStringList lines = linesOf(EquFile::Compose(g.m.conn(), g.project));
    // Seven lines are the header, then twice a blank line, a title and one record.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], u("Исходные пункты"));
    // The whole line is compared, which fixes the order of tags, the decimal comma and the absence
    // of trailing zeros. PTZ=0 is written because fixed() stores a real zero; station() sets no Z,
    // so its record has no PTZ pair.
    EXPECT_EQ(lines[3], u("ST;SRT=1;NST=\"Р1\";PTX=100,25;PTY=200;PTZ=0;"));
    EXPECT_EQ(lines[5], u("Теодолитные хода"));
    EXPECT_TRUE(lines[6].startsWith(u("PN;MVT=1;SRT=1;NST=\"С1\";"))) << lines[6].toStdString();
    EXPECT_TRUE(lines[6].contains(QStringLiteral("LHR=12,5;LCT=90,5;"))) << lines[6].toStdString();
    EXPECT_FALSE(lines[6].contains(QStringLiteral("PTZ"))) << "a Null height writes no pair";
}

// An outside decoder checks the bytes, because toCp1251() and fromCp1251() could share the same
// wrong table and still agree with each other. The iconv program must be on the search path.
VLM_MODULES_TEST(EquFile, WrittenFileDecodesAsWindows1251) {
    GeoProject g(kind);
    g.fixed(u("Пункт-і"), 1, 2, 3);
    const QByteArray file = EquFile::Compose(g.m.conn(), g.project);
    EXPECT_TRUE(file.contains("\r\n"));
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1251"),
                                          QStringLiteral("-t"), QStringLiteral("UTF-8")});
    ASSERT_TRUE(iconv.waitForStarted());
    iconv.write(file);
    // iconv reads standard input to its end, so without closing the channel it would keep waiting
    // and waitForFinished() would time out.
    iconv.closeWriteChannel();
    ASSERT_TRUE(iconv.waitForFinished());
    EXPECT_EQ(iconv.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(iconv.readAllStandardOutput()), CodePage::fromCp1251(file));
    EXPECT_TRUE(CodePage::fromCp1251(file).contains(u("Пункт-і")));
}

VLM_MODULES_TEST(EquFile, WrittenAndReadIntoAnEmptyProject) {
    GeoProject g(kind);
    grant(40);
    grant(41);
    g.fixed(u("ST;PTX=9"), 5000.125, 3000.5, 101.25);
    // fixed() has no argument for the direction, so Dcut is set afterwards. Only the decimal value
    // is given; the import is expected to fill Dcutg and Dcutm.
    g.m.run("Update Geostation Set Dcut = 45.5 Where ID_Geodetic = ?", {g.project});
    g.m.run(
        "Insert Into Geoproject (ID_Geodetic, Move, SortNumber, NPoint, NSubPoint, hp, hh, Lcut, L, V, Vcut, "
        "EdL, EdLcut, EdX, EdY) Values (?, 2, 1, ?, ?, 1.5, 1.25, 91.25, 120.5, 121, 2.5, 0.5, 3, 0.25, "
        "0.75)",
        {g.project, u("Т1"), u("Р9")});
    // Geopoint and Geoheight keep the project key in ID_Geoproject, whereas Geostation, Geoproject
    // and Geomove keep it in ID_Geodetic. The deletes and selects below follow the same split.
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
    // The rows were deleted by plain SQL, behind the datasets, so these are reloaded before the
    // import works through the same data module.
    for (Dataset* ds : {g.dm3.TGeoStation, g.dm3.TGeoProj, g.dm3.TGeoPoint, g.dm3.TGeoHeight, g.dm3.TGeomove,
                        g.dm3.PGeomove, g.dm3.HGeomove})
        ds->refresh();
    GeoProject& h = g;
    const GeoFileRows::Parsed parsed = EquFile::Parse(GeoFileCommands::ReadWhole(path), path);
    ASSERT_TRUE(parsed.error.isEmpty());
    ASSERT_TRUE(GeoFileCommands::Import(h.dm3, h.calc, parsed, nullptr));
    EXPECT_EQ(column(h, "Select NPoint, X, Y, Z, Dcut, Dcutg, Dcutm From Geostation Where ID_Geodetic = ?"),
              QStringList{u("ST;PTX=9|5000.125|3000.5|101.25|45.5|45|30")});
    // Lcut 91.25 must come back with its parts as well: 91 degrees, 0.25 * 60 = 15 minutes and 0
    // seconds.
    EXPECT_EQ(column(h, "Select Move, NPoint, NSubPoint, hp, hh, Lcut, Lcutg, Lcutm, Lcutc, L, V, Vcut, EdL, "
                        "EdLcut, EdX, EdY From Geoproject Where ID_Geodetic = ?"),
              QStringList{u("2|Т1|Р9|1.5|1.25|91.25|91|15|0|120.5|121|2.5|0.5|3|0.25|0.75")});
    // For a negative angle the degrees carry the sign and the minutes stay positive: Vcut -1.5 is
    // stored as -1 and 30.
    EXPECT_EQ(column(h,
                     "Select Move, NChildPoint, NSubPoint, hp, hh, Lcut, Lcutg, Lcutm, V, Vcut, Vcutg, Vcutm "
                     "From Geopoint Where ID_Geoproject = ?"),
              QStringList{u("4|П1|Т1|1.5|1.75|200.75|200|45|41|-1.5|-1|30")});
    EXPECT_EQ(
        column(h,
               "Select Move, NPoint, Exces, Support, Correction, Z From Geoheight Where ID_Geoproject = ?"),
        QStringList{u("5|Н1|250.5|3|-1.5|99.5")});
    // The file has no records for Geomove. Its rows are rebuilt from the MVT of the imported
    // records: type 0 for stations, 1 for pickets and 2 for levelling.
    EXPECT_EQ(column(h, "Select Type, Number From Geomove Where ID_Geodetic = ? Order By Type"),
              (QStringList{QStringLiteral("0|2"), QStringLiteral("1|4"), QStringLiteral("2|5")}));
}

VLM_MODULES_TEST(EquFile, ZerosNullsAndNewTraverses) {
    GeoProject g(kind);
    grant(41);
    const QByteArray file = cp("ST;NST=\"Р1\";PTX=0;PTY=0;PTZ=0;\r\n"
                               "PN;MVT=3;NST=\"С1\";PTX=0;PTY=0;PTZ=0;\r\n"
                               "DG;MVT=1;NST=\"П1\";PTX=0;PTY=7;\r\n"
                               "NV;MVT=1;NST=\"Н1\";SUP=0;\r\n");
    ASSERT_TRUE(
        GeoFileCommands::Import(g.dm3, g.calc, EquFile::Parse(file, QStringLiteral("z.equ")), nullptr));
    // The text "0|0" proves stored zeros, as Null coordinates would give "|".
    EXPECT_EQ(column(g, "Select X, Y From Geostation Where ID_Geodetic = ?"), QStringList{u("0|0")});
    EXPECT_EQ(column(g, "Select NPoint From Geoproject Where ID_Geodetic = ? And Move = 3"),
              QStringList{u("С1")});
    EXPECT_EQ(column(g, "Select Number From Geomove Where ID_Geodetic = ? And Type = 0"),
              QStringList{u("3")});
    // Pickets and levelling both use number 1 here, so two rows are expected: numbers are separate
    // for each type.
    EXPECT_EQ(column(g, "Select Number From Geomove Where ID_Geodetic = ? And Type > 0 Order By Type"),
              (QStringList{u("1"), u("1")}));
}

VLM_MODULES_TEST(EquFile, FailuresKeepNoRow) {
    GeoProject g(kind);
    const QByteArray good = cp("ST;NST=\"Р1\";PTX=1;\r\n");
    // Taken before the first attempt, this one snapshot serves all three failures: a missing
    // right, a bad number and a refused insert.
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
        GeoFileCommands::Import(g.dm3, g.calc, EquFile::Parse(bad, QStringLiteral("b.equ")), nullptr);
        FAIL() << "a bad number must stop the file";
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("строка 7"))) << e.message().toStdString();
    }
    EXPECT_EQ(g.snapshot(), before);
    // A database failure half-way rolls the whole file back.
    g.failOn("Geostation", "INSERT", QStringLiteral("NEW.NPoint = 'Р2'"));
    // Both records have the same length in bytes, so twice the size of the first cuts exactly
    // after Р2 and leaves the bad line out.
    EXPECT_THROW(GeoFileCommands::Import(g.dm3, g.calc,
                                         EquFile::Parse(bad.left(good.size() * 2), QStringLiteral("c.equ")),
                                         nullptr),
                 VlmError);
    EXPECT_EQ(g.snapshot(), before);
}
