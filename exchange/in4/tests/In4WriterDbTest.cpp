/*
 * Tests the text that the In4 writer gives for a small register kept in a database. Each test
 * changes rows or writer options, calls compose() for the list of lines, and compares them with
 * golden files, with lines written out by hand, or with the verdict of an external python checker.
 * Tests of the bytes on disk pass the lines on to WriteIn4Lines and decode the file again. Within
 * a test the register and its options keep earlier changes, so the order of steps matters; only
 * the table of small cases opens a new database for each entry.
 */
#include "In4DbFixture.h"
#include "exchange/in4/In4Text.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

namespace {
// Decodes the literal as UTF-8, so the Cyrillic text in these tests compares correctly with the
// QString lines of the writer.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Keeps the lines of one code in file order. The "=" is part of the match, so a code finds only
// itself and not a longer one that begins with it, and bare block lines such as "NB," are never
// found.
QStringList withCode(const QStringList& lines, const QString& code) {
    QStringList r;
    for (const QString& l : lines)
        if (l.startsWith(code + u("=")))
            r.append(l);
    return r;
}
} // namespace

// GoogleTest finds this by argument-dependent lookup. QString is a global type and that lookup
// doesn't look into an unnamed namespace, so the function has to stand outside the one above;
// inside it, failures would not print QString values as text.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// The whole file of a parcel without card and documentation, and of the same
// parcel with both, as written by hand from the format's rules.
VLM_BOTH_BACKENDS(In4Writer, GoldenFiles, In4Db& t) {
    // The bare parcel has to be compared first: the card and the documentation added below stay in
    // the register for the second comparison.
    EXPECT_EQ(t.compose(), goldenLines(u("base.in4.txt")));
    t.addCard();
    t.addTechDoc(t.holder);
    EXPECT_EQ(t.compose(), goldenLines(u("full.in4.txt")));
}

// One change to the small register each, and the lines it must give.
VLM_BOTH_BACKENDS(In4Writer, Cases, In4Db& t) {
    // One row of the table: a change to a new register, then what its composed lines must and must
    // not contain. An entry of present has to equal a whole line, with its trailing comma, while
    // absent is matched by code alone.
    struct Case {
        const char* name;
        // May be empty, as in the first case, which checks the register as the fixture leaves it.
        // The options come by reference, so a change can alter them as well as the rows.
        std::function<void(In4Db&, In4::WriterOptions&)> change;
        QStringList present;
        QStringList absent; // codes that must not be written
        // The first line of the file, "BL," unless the case gives another, as the one with the
        // header from the documentation does.
        const char* first = "BL,";
    };
    const QDate lastYear(2024, 5, 1);
    // For the hectare cases the stored 2500 is divided by 10000 and written as 0.25, and 10000
    // gives a plain 1 with no decimals after it. With three area decimals and no change of unit,
    // 2500.4567 is rounded to 2500.457.
    const Case cases[] = {
        {"no card and no documentation", {}, {}, {u("FL"), u("CM"), u("PV"), u("GA"), u("ZM")}},
        {"IKN without digits",
         [](In4Db& t, In4::WriterOptions&) { t.set("Object", "IKN", "б/н", "ID_Object", t.parcel); },
         {u("CS=\"1,СК-63\",")},
         {u("DS"), u("SD"), u("BC"), u("SC")}},
        {"2500 m² in hectares",
         [](In4Db& t, In4::WriterOptions&) { t.set("Object", "Area_Type", 1, "ID_Object", t.parcel); },
         {u("SZ=\"га.\","), u("AB=0.25,"), u("AS=0.25,")},
         {}},
        {"10000 m² in hectares",
         [](In4Db& t, In4::WriterOptions&) {
             // Both columns are set, because the unit alone would leave the fixture's area and
             // give 0.25 as in the case before.
             t.set("Object", "Area_Type", 1, "ID_Object", t.parcel);
             t.set("Object", "Area", 10000, "ID_Object", t.parcel);
         },
         {u("AB=1,")},
         {}},
        {"three area decimals",
         [](In4Db& t, In4::WriterOptions& o) {
             // The option and the stored value change together: the area needs more than three
             // decimals for the rounding to show.
             o.AreaDecimals = 3;
             t.set("Object", "Area", 2500.4567, "ID_Object", t.parcel);
         },
         {u("SZ=\"кв.м.\","), u("AB=2500.457,")},
         {}},
        {"a quote in a name",
         [](In4Db& t, In4::WriterOptions&) {
             // The quotes inside the name come out with a backslash before each, so they can't be
             // taken for the end of the NM value.
             t.set("UserRec", "NameUser", "Петренко \"Мир\"", "ID_User", t.holder);
         },
         {u("NM=\"Петренко \\\"Мир\\\"\",")},
         {}},
        {"no holder",
         [](In4Db& t, In4::WriterOptions&) { t.exec("Delete From UserRec"); },
         {u("NM=\"-\","), u("TX=\"-\","), u("PF=\"\","), u("VP=\"-\","), u("AU=\"-,-,-,-,-,-,-,-,-\","),
          u("KF=\"-\","), u("KU=\"-\","), u("CV=\"-\","), u("TD=\"В,-,-,-\",")},
         {u("GL"), u("KZ"), u("PZ"), u("PP")}},
        {"holders A, B, C",
         [lastYear](In4Db& t, In4::WriterOptions&) {
             // B alone has both a 1 as its third argument and a date in the past, and B alone is
             // left out of NM. A has the same date with a 0, and C has the 1 without a date, so
             // neither condition is enough by itself. The two that remain are joined by "| ",
             // giving "A| C" and the shares "1/1| 1/1".
             t.exec("Delete From UserRec");
             t.addHolder("A", t.person, 0, t.conn.dialect().dateValue(lastYear), 1, {}, 1);
             t.addHolder("B", t.person, 1, t.conn.dialect().dateValue(lastYear), 1, {}, 2);
             const int c = t.addHolder("C", 0, 1, QVariant(), 5, t.firm, 3);
             t.exec("Update Decision Set Dec_Num = '99'");
             t.set("UserRec", "ID_Uses", QVariant(), "ID_User", c);
         },
         {u("NM=\"A| C\","), u("TX=\"-\","), u("PF=\"5\","), u("VP=\"1/1| 1/1\","), u("KF=\"1234567890\","),
          u("KU=\"12345678\","), u("PZ=\"РР,05.03.2004,99,ААБ\","), u("CV=\"1.1\",")},
         {}},
        {"second holder's form of ownership missing",
         [](In4Db& t, In4::WriterOptions&) {
             // Holder B has the value 9 where the others have 1. Its place is kept in every field
             // so that the pieces still line up by holder: AU gets an empty middle piece, as in
             // "5||7" for the house numbers, and PP gets "-", as in "804|-|804".
             t.addHolder("B", t.person, 0, QVariant(), 9, {}, 2);
             const int p = t.addPerson("Сидоренко");
             t.set("People", "Num_House", "7", "ID_People", p);
             t.addHolder("C", p, 0, QVariant(), 1, {}, 3);
         },
         {u("AU=\"804||804,56500||56500,Миколаївська область||Миколаївська область,Вознесенський район||"
            "Вознесенський район,село Прибужжя||село Прибужжя,вул. Садова||вул. Садова,5||7,-||-,2||2\","),
          u("PP=\"804|-|804,П|-|П,АА 123456|-|АА 123456\",")},
         {}},
        {"legal entity with a blank code and a four-piece address",
         [](In4Db& t, In4::WriterOptions&) {
             // The typed address is split at "|" as well as at commas, which gives region, raion,
             // village and street. The blank ID_Kuatu is a single space here and an empty string
             // in the next case; both count as no code.
             t.exec("Update Firm Set ID_Kuatu = ' ', ID_Street = 1, Num_House = '3', "
                    "Address = 'Одеська обл.| Біляївський р-н, с. Маяки, вул. Садова 3'");
             t.exec("Delete From UserRec");
             t.addHolder("ТОВ", 0, 0, QVariant(), 5, t.firm);
         },
         {u("AU=\"804,56500,Одеська обл.,Біляївський р-н,с. Маяки,вул. Садова,3,-,-\","),
          u("KU=\"12345678\",")},
         {u("PP")}},
        {"legal entity with a blank code whose street is in no piece",
         [](In4Db& t, In4::WriterOptions&) {
             // The street of ID_Street appears in neither typed piece, so the typed text is
             // dropped as a whole: even its region gives way to the one from the directories.
             t.exec(
                 "Update Firm Set ID_Kuatu = '', ID_Street = 1, Address = 'Одеська обл., Біляївський р-н'");
             t.exec("Delete From UserRec");
             t.addHolder("ТОВ", 0, 0, QVariant(), 5, t.firm);
         },
         {u("AU=\"804,56500,Миколаївська область,Вознесенський район,село Прибужжя,вул. Садова,-,-,-\",")},
         {}},
        {"raion without \"район\"",
         [](In4Db& t, In4::WriterOptions&) {
             // The name for this code has no "район" in it. The town takes the raion's position
             // and the village position becomes "-", so the street stays in its usual place.
             t.set("People", "ID_Kuatu", "4820100000", "ID_People", t.person);
         },
         {u("AU=\"804,56500,Миколаївська область,м. Первомайськ,-,вул. Садова,5,-,2\",")},
         {}},
        {"no card, header from the documentation",
         [](In4Db& t, In4::WriterOptions&) { t.addTechDoc(t.holder); },
         {u("TD=\"ТД,01.12.2004,ТОВ \\\"Земля\\\",Коваль\",")},
         {u("FL"), u("CM"), u("PV"), u("GA")},
         "##ТОВ \\\"Земля\\\"#20.12.2004#"},
        {"two coordinate decimals",
         [](In4Db& t, In4::WriterOptions& o) {
             // The setting governs the height too: X=123.46 and Y=1300000.00 come with H=0.00
             // instead of H=0.000, while MX, MY and MH have two decimals either way.
             o.Precision.Decimals[Geometry::Coordinates] = 2;
             t.set("Point", "X", 123.456, "ID_Point", t.points[1]);
         },
         {u("N=2,NP=\"2\",X=123.46,Y=1300000.00,H=0.00,MX=0.00,MY=0.00,MH=0.00,")},
         {}},
        {"a shared vertex with another height",
         [](In4Db& t, In4::WriterOptions&) {
             // NP goes by X and Y alone. The new point lies on corner 3 but is 12.5 high: N counts
             // on to 6 across the contours, NP is "3" again, and each line keeps its own height.
             // The last line of the block has no trailing comma.
             const int second = t.contour({.ID_Object = t.parcel, .ID_Layer = 1, .Number = 2});
             t.RegisterBuilder::points(VertexTable::Parcel(), second, {{1, 5400050, 1300050, 12.5}});
         },
         {u("N=3,NP=\"3\",X=5400050.000,Y=1300050.000,H=0.000,MX=0.00,MY=0.00,MH=0.00,"),
          u("N=6,NP=\"3\",X=5400050.000,Y=1300050.000,H=12.500,MX=0.00,MY=0.00,MH=0.00")},
         {}},
        {"typed address without street and numbers",
         [](In4Db& t, In4::WriterOptions&) {
             // With street and house number both gone, the typed text goes whole into the first
             // position of AD, its inner quotes escaped, and the other three become "-".
             t.exec("Update Object Set ID_Street = Null, Num_House = '', Address = ?",
                    {u("с. Прибужжя, біля \"ставу\"")});
         },
         {u("AD=\"с. Прибужжя, біля \\\"ставу\\\",-,-,-\",")},
         {}},
        {"typed address beside a house number",
         [](In4Db& t, In4::WriterOptions&) {
             // The fixture's house number 10 is still there, and that is enough for the typed text
             // to be ignored: the territory's name comes first and only the street is "-".
             t.exec("Update Object Set ID_Street = Null, Address = ?", {u("біля ставу")});
         },
         {u("AD=\"с. Прибужжя,-,10,-\",")},
         {}},
        {"a territory the directories do not name",
         [](In4Db& t, In4::WriterOptions&) { t.exec("Update Object Set IKN = '9999999999:01:001:0017'"); },
         {u("AD=\"-,вул. Садова,10,-\",")},
         {}},
        {"valuations",
         [](In4Db& t, In4::WriterOptions&) {
             // The cost 1500.5 is padded to two decimals, 1500.50, and the date is written day
             // first, 02.01.2010.
             t.exec("Update Object Set CostMarket = 1500.5, DateMarket = ?", {t.date(2010, 1, 2)});
         },
         {u("TM=\"Е,02.01.2010,1500.50,-\",")},
         {}},
    };
    // Each case opens its own database, so no change reaches the next case. The register passed in
    // as t only tells which backend to open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto db = In4Db::open(t.isPg() ? DbKind::PostgreSQL : DbKind::SQLite);
        // A copy of the options: the case may change it, and the same copy then goes to compose().
        In4::WriterOptions o = db->options();
        // Calling an empty std::function throws std::bad_function_call, so the case without a
        // change is skipped here.
        if (c.change)
            c.change(*db, o);
        const QStringList lines = db->compose(o);
        // Has to stop the test on an empty list, because first() below must not be called on one.
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), u(c.first));
        for (const QString& line : c.present)
            EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n"
                                              << lines.join(u("\n")).toStdString();
        // The message names only the code that was found; the trace set above tells which case it
        // belongs to.
        for (const QString& code : c.absent)
            EXPECT_TRUE(withCode(lines, code).isEmpty()) << code.toStdString();
    }
}

// The file on disk: Windows-1251 with CR LF after every line, or code page
// 866 read back by iconv, the Ukrainian "і" a Latin "i" and a "?" an "I".
VLM_BOTH_BACKENDS(In4Writer, FileBytes, In4Db& t) {
    // This IKN brings a territory name with "і" into AD, and the next line puts a "?" into NM.
    // These are the two characters that the code page 866 half of the test looks for.
    t.set("Object", "IKN", "4810136900:01:001:0017", "ID_Object", t.parcel);
    t.set("UserRec", "NameUser", "Петренко?", "ID_User", t.holder);
    const QStringList lines = t.compose();
    // These two are preconditions. If the characters were not in the composed lines, the checks of
    // the replaced letters further down would prove nothing.
    ASSERT_TRUE(lines.contains(u("AD=\"Прибужжя сільська рада,вул. Садова,10,-\",")));
    ASSERT_TRUE(lines.contains(u("NM=\"Петренко?\",")));

    QTemporaryDir dir;
    const QString path = dir.filePath(u("a.In4"));
    In4::WriteIn4Lines(path, lines, false);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    // Equal counts of CR LF and of LF mean that no line feed stands alone, and both equal the
    // number of lines because the last line is ended too.
    EXPECT_EQ(bytes.count("\r\n"), lines.size());
    EXPECT_EQ(bytes.count('\n'), lines.size());
    EXPECT_EQ(CodePage::fromCp1251(bytes), lines.join(u("\r\n")) + u("\r\n"));

    // Decodes the file with the external iconv program, which must be installed. The exit code is
    // checked because iconv stops with an error at a byte sequence that is invalid in the source
    // code page.
    auto iconv = [](const QString& file, const char* from) {
        QProcess p;
        p.start(u("iconv"), {u("-f"), QString::fromLatin1(from), u("-t"), u("UTF-8"), file});
        p.waitForFinished();
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // The same expectation as with fromCp1251 above, now decoded by a program that shares no code
    // with the writer, so a mistake made in both directions of CodePage can't hide.
    EXPECT_EQ(iconv(path, "CP1251"), lines.join(u("\r\n")) + u("\r\n"));

    In4::WriteIn4Lines(path, lines, true); // replaces the file
    const QString dos = iconv(path, "CP866");
    // The middle piece is the Latin letter "i", kept apart from the Cyrillic text around it
    // because the two letters look alike.
    EXPECT_TRUE(dos.contains(u("AD=\"Прибужжя с") + u("i") + u("льська рада,")));
    EXPECT_TRUE(dos.contains(u("NM=\"Петренко") + u("I") + u("\",\r\n")));
    // Code page 866 output has to keep one CR LF per line as well; an uneven count would also show
    // remains of the longer or shorter file it replaced.
    EXPECT_EQ(dos.count(u("\r\n")), lines.size());
}

// A target that cannot be written (a folder stands where the file would go)
// is an error naming the file, and nothing is left behind.
TEST(In4Writer, UnwritableTargetNamesTheFile) {
    // The folder named 12.In4 takes the place of the target, so the file can't be created whatever
    // rights the test runs with.
    QTemporaryDir dir;
    const QString path = dir.filePath(u("12.In4"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u("12.In4")));
    try {
        In4::WriteIn4Lines(path, {u("BL,")}, false);
        // Reached only if the write reports success. An exception of another type is not caught
        // here and fails the test as well.
        ADD_FAILURE() << "no error";
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
    // The listing must hold the folder alone, so a partly written or temporary file beside it
    // would be noticed, and the folder itself must not have been replaced.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{u("12.In4")});
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// ---- Encumbrances, leases, land uses and neighbours ------------------------------------

namespace {
// Path of the python script, one level above the test data folder. It serves both as the checker
// and, with --arrow, as the calculator for arrow ends.
const QString kLint = QStringLiteral(VLM_TEST_DATA "/../in4lint.py");

// The written file passes the independent check.
void expectLintClean(const QStringList& lines) {
    // The lines are written in Windows-1251 to a folder that is removed on return. ASSERT_TRUE
    // needs a function returning void and leaves only this helper, so after a timeout the calling
    // test goes on, marked as failed.
    QTemporaryDir dir;
    const QString path = dir.filePath(u("lint.In4"));
    In4::WriteIn4Lines(path, lines, false);
    QProcess p;
    p.start(u("python3"), {kLint, path});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString()
                               << p.readAllStandardError().toStdString();
}

// X and Y of the arrow 5 m from the vertex, as python computes them.
QString pythonArrow(double x, double y, double dcut, double cutin, double gradus) {
    // Seventeen significant digits carry a double over to python without loss, so both sides
    // compute from the same values.
    QProcess p;
    p.start(u("python3"), {kLint, u("--arrow"), QString::number(x, 'g', 17), QString::number(y, 'g', 17),
                           u("0"), QString::number(dcut, 'g', 17), QString::number(cutin, 'g', 17),
                           QString::number(gradus, 'g', 17), u("3")});
    p.waitForFinished(30000);
    // Two numbers are expected on the output. Otherwise the returned text can't equal any written
    // line, so a script that didn't run shows up as a failed comparison and not as a crash.
    const QStringList xy = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    return xy.size() == 2 ? u("X=") + xy[0] + u(",Y=") + xy[1] : u("no answer");
}

// The lines of the neighbour blocks: from the first "# Смежество" on.
QStringList neighbourLines(const QStringList& lines) {
    // Returns everything up to the end of the file, so callers that compare the whole result also
    // require that nothing follows the neighbour blocks. Without a block the result is empty.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(u("# Смежество")))
            return lines.mid(i);
    return {};
}

// The comma is left out for the last point of a block. The first arg fills %1, and the call with
// four strings fills the rest in one pass, so a percent sign in a value would not be replaced
// again.
QString vertexLine(int n, const char* np, const char* x, const char* y, bool comma) {
    return QStringLiteral("N=%1,NP=\"%2\",X=%3,Y=%4,H=0.000,MX=0.00,MY=0.00,MH=0.00%5")
        .arg(n)
        .arg(u(np), u(x), u(y), comma ? u(",") : QString());
}
} // namespace

// Servitudes, restrictions, leases, a mortgage, privileges and land uses of
// the small register, as written by hand from the format's rules.
VLM_BOTH_BACKENDS(In4Writer, PartsGoldenFile, In4Db& t) {
    auto date = [&](int y, int m, int d) { return t.date(y, m, d); };
    t.exec("Insert Into TypeServ (ID_TypeServ, Name) Values (3, ?)", {u("проїзд")});
    t.exec("Insert Into TypeLand (ID_TypeLand, Number, Name) Values (7, '001.01', ?)", {u("рілля")});
    // The qualified call is needed because In4Db has a member of its own named decision, used as a
    // key further down, which hides the method of the base. The calls to points are qualified for
    // the same reason.
    const int court = t.RegisterBuilder::decision({.ID_Kuatu = "4810136901", .Name = u("Рішення суду")});
    // A square of 50 by 50 m, closed by a fifth row that repeats the first position under a new
    // number.
    const std::vector<RowPoint> whole = {{1, 5400000, 1300000},
                                         {2, 5400050, 1300000},
                                         {3, 5400050, 1300050},
                                         {4, 5400000, 1300050},
                                         {5, 5400000, 1300000}};
    // A triangle over three corners of the square, half its area. The triangle after it covers
    // corners 2, 3 and 4 and counts its rows from 1 again, so row numbers don't identify a corner
    // from one contour to the next.
    const std::vector<RowPoint> three = {
        {1, 5400000, 1300000}, {2, 5400050, 1300000}, {3, 5400050, 1300050}, {4, 5400000, 1300000}};
    const std::vector<RowPoint> other = {
        {1, 5400050, 1300000}, {2, 5400050, 1300050}, {3, 5400000, 1300050}, {4, 5400050, 1300000}};
    // Three servitudes in order of their dates: one without an area of its own, one on a part with
    // a contour, and one with an end date, a cost and a court decision.
    t.servitude({.ID_Object = t.parcel, .DateFirst = date(2001, 1, 1), .Area = 0.0});
    const int part =
        t.servitude({.ID_Object = t.parcel, .DateFirst = date(2002, 1, 1), .Area = 500.0, .Perimetr = 100.0});
    t.RegisterBuilder::points(VertexTable::Servitude(), part, three);
    t.servitude({.ID_Object = t.parcel,
                 .ID_TypeServ = 3,
                 .DateFirst = date(2003, 1, 1),
                 .DateLast = date(2010, 1, 1),
                 .Area = 2500.4,
                 .ID_Decision = court,
                 .Cost = 12.5});
    t.restriction(
        {.ID_Object = t.parcel, .DateFirst = date(2000, 1, 1), .DateLast = date(2009, 12, 31), .Area = 0.0});
    const int lease = t.lease({.Reg_Number = u("Д-1"),
                               .ID_LeaserType = 1,
                               .ID_LeaserPeople = t.person,
                               .ID_TypeLease = 0,
                               .ID_Decision = t.decision,
                               .Area = 0.0,
                               .ID_TypeArea = 0,
                               .SizePay = 1500.0,
                               .ID_TypePay = 2});
    // This row ties the lease to the parcel. Both areas are zero, which is the case of a lease
    // without an area of its own used again further down.
    t.leaseParcel({.ID_Lease = lease, .ID_Object = t.parcel, .Area = 0.0});
    // The second lease covers only a part: it has its own area and gets a contour through the key
    // that leaseParcel returns.
    const int partLease = t.lease({.ID_TypeLease = 0, .Area = 600.0});
    const int partPoly = t.leaseParcel({.ID_Lease = partLease, .ID_Object = t.parcel, .Area = 600.0});
    t.RegisterBuilder::points(VertexTable::Lease(), partPoly, other);
    // A lease contour whose lease is gone writes nothing.
    const int lost = t.leaseParcel({.ID_Lease = 999999, .ID_Object = t.parcel, .Area = 50.0});
    t.RegisterBuilder::points(VertexTable::Lease(), lost, other);
    t.insert("Mortgage", {"ID_Object", "ID_Bank", "Reg_Number", "Cost"}, {t.parcel, 7, u("И-3"), 1000.0},
             "ID_Mortgage");
    t.insert("Privilege", {"ID_User", "ID_TypeDec", "Reg_Number", "ID_TypePriv", "Part", "Date_First"},
             {t.holder, 1, u("П-1"), 2, u("1/2"), date(2004, 1, 2)}, "ID_Privilege");
    t.plan({.ID_Object = t.parcel, .Name = u("а"), .ID_TypeLand = 7, .Area = 1000.0, .Perimetr = 130.0},
           whole);
    t.plan({.ID_Object = t.parcel, .Name = u("б"), .IKN = u(" 5 "), .Area = 0.0}, three);

    const QStringList lines = t.compose();
    EXPECT_EQ(lines, goldenLines(u("parts.in4.txt")));
    expectLintClean(lines);

    // A lease without an area of its own in hectares: the parcel's area, 2 hectare decimals.
    t.exec("Update Object Set Area = 12345");
    // Only the first lease switches to hectares. Its own area is still zero, so the parcel's 12345
    // is taken: 12345 / 10000 = 1.2345, written as 1.23.
    t.exec("Update Lease Set ID_TypeArea = 1 Where ID_Lease = ?", {lease});
    // The subject block's list comes first.
    const QStringList le = withCode(t.compose(), u("LE"));
    ASSERT_GE(le.size(), 1);
    EXPECT_TRUE(le[0].contains(u(",га.,1.23,-,-,1500,-\","))) << le[0].toStdString();

    // No land use: with the option, the automatic block over the parcel's contours.
    t.exec("Delete From LandPoint");
    t.exec("Delete From Land");
    In4::WriterOptions o = t.options();
    // The block is written only with this option on. The kind code set with it comes back as
    // CN="07".
    o.AutoLandUse = true;
    o.LandKindCode = u("07");
    const QStringList automatic = t.compose(o);
    const qsizetype at = automatic.indexOf(u("# Угодие 1 (1)"));
    ASSERT_GE(at, 0);
    // AL is the parcel's stored area, 12345, and not the 2500 that the contour encloses, while
    // PL=200 is the length of the contour, 4 × 50 m.
    EXPECT_EQ(automatic.mid(at, 10),
              (QStringList{u("# Угодие 1 (1)"), u("CL,"), u("CI=1,"), u("LC=\"1\","), u("CN=\"07\","),
                           u("AL=12345.00,"), u("PL=200,"), u("ML=0.00,"),
                           vertexLine(1, "1", "5400000.000", "1300000.000", true),
                           vertexLine(2, "2", "5400050.000", "1300000.000", true)}));
    // Eight lines come before the first vertex, so vertex N stands at at + 7 + N and the fifth at
    // at + 12. It closes the contour, so it has NP "1" again and no trailing comma.
    EXPECT_EQ(automatic[at + 12], vertexLine(5, "1", "5400000.000", "1300000.000", false));
    expectLintClean(automatic);
    // Without the option, no land-use block at all.
    EXPECT_FALSE(t.compose().join(u("\n")).contains(u("# Угодие")));
}

// Neighbour blocks of the contour 1-2-3-4-1 with А at vertex 1 and Б at vertex 3.
VLM_BOTH_BACKENDS(In4Writer, NeighbourBlocks, In4Db& t) {
    // The closing vertex repeats the first one's number.
    t.exec("Update Point Set Number = 1 Where ID_Point = ?", {t.points[4]});
    // Vertex 3 gets offsets for its arrow, while vertex 1 keeps zeros, so the arrows are checked
    // both with and without them.
    t.exec("Update Point Set DCut = 10.5, CutIn = 20.25 Where ID_Point = ?", {t.points[2]});
    // One description field is blank and another is null. Both are left out of NM without a stray
    // space, so it is the name alone.
    t.neighbour({.ID_Point = t.points[0],
                 .Litera = u("А"),
                 .Opismej = u("Іваненко"),
                 .OpisDel = u(" "),
                 .OpisAdr = QString(),
                 .Gradus = 30.0});
    t.neighbour({.ID_Point = t.points[2],
                 .Litera = u("Б"),
                 .Opismej = u("Сидоренко"),
                 .OpisDel = u("ділянка"),
                 .OpisAdr = u("вул. Садова, 12"),
                 .Gradus = 33.3});
    const QString v1 = u("5400000.000"), v2 = u("5400050.000"), y1 = u("1300000.000"), y2 = u("1300050.000");
    const QString arrowA = pythonArrow(5400000, 1300000, 0, 0, 30);
    const QString arrowB = pythonArrow(5400050, 1300050, 10.5, 20.25, 33.3);
    // Worked by hand: 5 × cos 30° = 4.330 is added to X and 5 × sin 30° = 2.500 to Y. Fixing one
    // value here also proves that the script answered, before its results are used below.
    EXPECT_EQ(arrowA, u("X=5400004.330,Y=1300002.500"));
    // An arrow has the same form as a vertex line, but NP holds the neighbour's letter and the
    // position is the arrow's end.
    auto arrow = [](int n, const char* letter, const QString& xy, bool comma) {
        return QStringLiteral("N=%1,NP=\"%2\",%3,H=0.000,MX=0.00,MY=0.00,MH=0.00%4")
            .arg(n)
            .arg(u(letter), xy, comma ? u(",") : QString());
    };
    auto vertex = [](int n, const char* np, const QString& x, const QString& y, bool comma) {
        return QStringLiteral("N=%1,NP=\"%2\",X=%3,Y=%4,H=0.000,MX=0.00,MY=0.00,MH=0.00%5")
            .arg(n)
            .arg(u(np), x, y, comma ? u(",") : QString());
    };
    const QString nmB = u("NM=\"Сидоренко ділянка вул. Садова, 12\",");

    In4::WriterOptions o = t.options();
    // With 0, a block runs from one lettered vertex to the next: А covers 1-2-3 and Б covers
    // 3-4-1. The vertex where two runs meet is written in both, and N starts from 1 in each block.
    o.Boundaries = 0;
    o.Arrows = false;
    QStringList lines = t.compose(o);
    EXPECT_EQ(neighbourLines(lines),
              (QStringList{u("# Смежество 1"), u("NB,"), u("NM=\"Іваненко\","), vertex(1, "1", v1, y1, true),
                           vertex(2, "2", v2, y1, true), vertex(3, "3", v2, y2, false), u("# Смежество 2"),
                           u("NB,"), nmB, vertex(1, "3", v2, y2, true), vertex(2, "4", v1, y2, true),
                           vertex(3, "1", v1, y1, false)}));
    expectLintClean(lines);

    // Each run gains an arrow at both ends, so its vertices move up by one: А now has its own
    // arrow as N=1, the vertices as 2 to 4 and the arrow of Б as N=5.
    o.Arrows = true;
    lines = t.compose(o);
    EXPECT_EQ(
        neighbourLines(lines),
        (QStringList{u("# Смежество 1"), u("NB,"), u("NM=\"Іваненко\","), arrow(1, "А", arrowA, true),
                     vertex(2, "1", v1, y1, true), vertex(3, "2", v2, y1, true), vertex(4, "3", v2, y2, true),
                     arrow(5, "Б", arrowB, false), u("# Смежество 2"), u("NB,"), nmB,
                     arrow(1, "Б", arrowB, true), vertex(2, "3", v2, y2, true), vertex(3, "4", v1, y2, true),
                     vertex(4, "1", v1, y1, true), arrow(1, "А", arrowA, false)}));
    expectLintClean(lines);

    // By the block: no neighbour block; the arbitrary one: every vertex.
    o.Boundaries = 1;
    EXPECT_TRUE(neighbourLines(t.compose(o)).isEmpty());
    o.Boundaries = 2;
    // A blank text counts as none, so the description becomes "-".
    o.ArbitraryNeighbour = u("  ");
    lines = neighbourLines(t.compose(o));
    // Three heading lines and five vertices, the first corner repeated at the end. The arrows
    // option is still on from above, but this block gets none.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{u("# Смежество 1"), u("NB,"), u("NM=\"-\",")}));
    EXPECT_EQ(lines[7], vertex(5, "1", v1, y1, false));

    // A vertex with two letters: doubled vertex lines and a block whose NM is the description alone.
    t.neighbour({.ID_Point = t.points[0],
                 .Litera = u("В"),
                 .Opismej = u("Коваленко"),
                 .OpisDel = u("сад"),
                 .Gradus = 90.0});
    o.Boundaries = 0;
    o.Arrows = false;
    lines = neighbourLines(t.compose(o));
    EXPECT_EQ(lines.mid(0, 12),
              (QStringList{u("# Смежество 1"), u("NB,"), u("NM=\"Іваненко\","), vertex(1, "1", v1, y1, true),
                           u("# Смежество 2"), u("NB,"), u("NM=\"Іваненко\","), vertex(1, "1", v1, y1, false),
                           u("# Смежество 3"), u("NB,"), u("NM=\"Коваленко сад\","),
                           vertex(1, "1", v1, y1, true)}));
    // The fourth block is compared up to its first vertex; the rest of its run is covered by the
    // checker on the next line.
    EXPECT_EQ(lines.mid(12, 4), (QStringList{u("# Смежество 4"), u("NB,"), u("NM=\"Коваленко\","),
                                             vertex(1, "1", v1, y1, true)}));
    expectLintClean(t.compose(o));

    // Without letters, the walk writes no block.
    t.exec("Delete From Vector");
    // The rows of Vector hold the neighbours' letters, so deleting them leaves the contour as it
    // was but gives the walk nowhere to start a run.
    EXPECT_TRUE(neighbourLines(t.compose(o)).isEmpty());
}

namespace {
// The neighbour blocks of the file written with o, read back: per block its
// description, then its points by the names of their places (the whole
// metres of X and Y, as "5400000 1300000") and its arrows as "↗" and the
// arrow's letter.
QStringList neighbourRuns(In4Db& t, const In4::WriterOptions& o, const QMap<QString, QString>& names) {
    // The blocks are taken from a file written and decoded again, so the tests using this cover
    // the writing too. An expected run can then be given as a short line of place names.
    const QStringList written = t.compose(o);
    expectLintClean(written);
    QTemporaryDir dir;
    const QString path = dir.filePath(u("rings.In4"));
    In4::WriteIn4Lines(path, written, false);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {u("no file")};
    const QStringList lines = neighbourLines(CodePage::fromCp1251(f.readAll()).split(u("\r\n")));
    // The fraction is cut off, so the number of decimals doesn't matter. A position missing from
    // the map comes back as "?" with its coordinates, which makes a wrong point readable in the
    // failure.
    const auto placeName = [&names](const QString& x, const QString& y) {
        const QString key = x.left(x.indexOf(u("."))) + u(" ") + y.left(y.indexOf(u(".")));
        return names.value(key, u("?") + key);
    };
    const QRegularExpression point(u("^N=\\d+,NP=\"([^\"]*)\",X=([-0-9.]+),Y=([-0-9.]+),"));
    QStringList blocks;
    for (const QString& line : lines) {
        if (line.startsWith(u("NM=\""))) {
            // Cuts the four characters NM=" from the front and the two characters ", from the end:
            // a line of 13 characters leaves the 7 of "сусід А".
            blocks << line.mid(4, line.size() - 6) + u(":");
            continue;
        }
        const QRegularExpressionMatch m = point.match(line);
        // Skips the lines that are not points, such as "NB,", and also points before the first
        // description, since there is no block to add them to.
        if (!m.hasMatch() || blocks.isEmpty())
            continue;
        // A point whose NP begins with a digit is a vertex; any other is taken for an arrow. The
        // test for empty comes first because an empty string has no first character.
        const bool number = !m.captured(1).isEmpty() && m.captured(1)[0].isDigit();
        blocks.last() += u(" ") + (number ? placeName(m.captured(2), m.captured(3)) : u("↗") + m.captured(1));
    }
    return blocks;
}
} // namespace

// A contour of a square and a cut-out inside it, each ring closed by its
// first corner's number, with two neighbours on each ring (the outer ring's
// last one from corner 3): written to the file and read back, each block
// runs along one ring from its corner to the next lettered one, the last to
// the ring's closing corner, and its arrows are its ring's own.
VLM_BOTH_BACKENDS(In4Writer, NeighbourRunsStayOnTheirRing, In4Db& t) {
    t.exec("Delete From Point Where ID_Polygon = ?", {t.polygon});
    // Rows 0 to 4 are the outer square and rows 5 to 9 a cut-out of 10 by 10 m running the other
    // way round. A ring ends where its first number comes again, here 1 and then 5.
    const std::vector<RowPoint> rings = {{1, 5400000, 1300000}, {2, 5400050, 1300000}, {3, 5400050, 1300050},
                                         {4, 5400000, 1300050}, {1, 5400000, 1300000}, {5, 5400010, 1300010},
                                         {6, 5400010, 1300020}, {7, 5400020, 1300020}, {8, 5400020, 1300010},
                                         {5, 5400010, 1300010}};
    const std::vector<int> keys = t.RegisterBuilder::points(VertexTable::Parcel(), t.polygon, rings);
    // The marks use row indexes, not corner numbers: the closing row 4 shifts the cut-out, so row
    // 5 is corner 5 and row 7 is corner 7.
    const struct {
        size_t row;
        const char* letter;
    } marks[] = {{0, "А"}, {2, "Б"}, {5, "В"}, {7, "Г"}};
    for (const auto& mark : marks)
        t.neighbour({.ID_Point = keys[mark.row],
                     .Litera = u(mark.letter),
                     .Opismej = u("сусід ") + u(mark.letter),
                     .Gradus = 90.0});
    // A place by its corner's name: the outer ring's O1..O4, the cut-out's C5..C8.
    const QMap<QString, QString> names = {{u("5400000 1300000"), u("O1")}, {u("5400050 1300000"), u("O2")},
                                          {u("5400050 1300050"), u("O3")}, {u("5400000 1300050"), u("O4")},
                                          {u("5400010 1300010"), u("C5")}, {u("5400010 1300020"), u("C6")},
                                          {u("5400020 1300020"), u("C7")}, {u("5400020 1300010"), u("C8")}};
    // The run of Б shows the rule: it goes O3 O4 O1 and stops at the closing corner with the arrow
    // of А. A walk that ignored the rings would go on to C5 and end with the arrow of В.
    const struct {
        bool arrows;
        QStringList blocks; // per block: its description, then its points in order
    } cases[] = {
        {false,
         {u("сусід А: O1 O2 O3"), u("сусід Б: O3 O4 O1"), u("сусід В: C5 C6 C7"), u("сусід Г: C7 C8 C5")}},
        {true,
         {u("сусід А: ↗А O1 O2 O3 ↗Б"), u("сусід Б: ↗Б O3 O4 O1 ↗А"), u("сусід В: ↗В C5 C6 C7 ↗Г"),
          u("сусід Г: ↗Г C7 C8 C5 ↗В")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arrows ? "arrows" : "no arrows");
        In4::WriterOptions o = t.options();
        o.Boundaries = 0;
        o.Arrows = c.arrows;
        const QStringList blocks = neighbourRuns(t, o, names);
        EXPECT_EQ(blocks, c.blocks) << blocks.join(u("\n")).toStdString();
    }
}

// A square typed open (its last row does not repeat the first corner's
// number) and the same square typed closed, with neighbours at the first
// corner and at the last typed one: the last corner's neighbour runs on to
// the first corner, so the runs cover the whole ring either way.
VLM_BOTH_BACKENDS(In4Writer, OpenRingRunsCloseOnItsFirstCorner, In4Db& t) {
    // The two lists differ only in the closing row, so index 3 is the same last corner in both,
    // and one set of expected runs serves for both.
    const std::vector<RowPoint> open = {
        {1, 5400000, 1300000}, {2, 5400050, 1300000}, {3, 5400050, 1300050}, {4, 5400000, 1300050}};
    const std::vector<RowPoint> closed = {{1, 5400000, 1300000},
                                          {2, 5400050, 1300000},
                                          {3, 5400050, 1300050},
                                          {4, 5400000, 1300050},
                                          {1, 5400000, 1300000}};
    const QMap<QString, QString> names = {{u("5400000 1300000"), u("O1")},
                                          {u("5400050 1300000"), u("O2")},
                                          {u("5400050 1300050"), u("O3")},
                                          {u("5400000 1300050"), u("O4")}};
    for (const auto* typed : {&open, &closed}) {
        SCOPED_TRACE(typed == &open ? "typed open" : "typed closed");
        // Must come before the points are deleted: the neighbours are found through the points of
        // the polygon, and with those gone the subselect would match nothing.
        t.exec("Delete From Vector Where ID_Point In (Select ID_Point From Point Where ID_Polygon = ?)",
               {t.polygon});
        t.exec("Delete From Point Where ID_Polygon = ?", {t.polygon});
        const std::vector<int> keys = t.RegisterBuilder::points(VertexTable::Parcel(), t.polygon, *typed);
        t.neighbour({.ID_Point = keys[0], .Litera = u("А"), .Opismej = u("сусід А"), .Gradus = 90.0});
        t.neighbour({.ID_Point = keys[3], .Litera = u("Б"), .Opismej = u("сусід Б"), .Gradus = 90.0});
        In4::WriterOptions o = t.options();
        o.Boundaries = 0;
        // Б starts at the last typed corner and still gets the side from O4 to O1, even when no
        // row for that closing corner was typed.
        const struct {
            bool arrows;
            QStringList blocks;
        } cases[] = {
            {false, {u("сусід А: O1 O2 O3 O4"), u("сусід Б: O4 O1")}},
            {true, {u("сусід А: ↗А O1 O2 O3 O4 ↗Б"), u("сусід Б: ↗Б O4 O1 ↗А")}},
        };
        for (const auto& c : cases) {
            o.Arrows = c.arrows;
            const QStringList blocks = neighbourRuns(t, o, names);
            EXPECT_EQ(blocks, c.blocks) << blocks.join(u("\n")).toStdString();
        }
    }
}

// The whole files of the first goldens pass the independent check too.
VLM_BOTH_BACKENDS(In4Writer, GoldenFilesPassTheCheck, In4Db& t) {
    expectLintClean(t.compose());
    t.addCard();
    t.addTechDoc(t.holder);
    In4::WriterOptions o = t.options();
    // These options add the automatic land use and the single neighbour block around the whole
    // contour, so the checker sees blocks here together with the card and the documentation.
    o.AutoLandUse = true;
    o.Boundaries = 2;
    expectLintClean(t.compose(o));
}
