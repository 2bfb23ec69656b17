#include "In4DbFixture.h"
#include "exchange/in4/In4Text.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

QStringList withCode(const QStringList& lines, const QString& code) {
    QStringList r;
    for (const QString& l : lines)
        if (l.startsWith(code + u("=")))
            r.append(l);
    return r;
}
} // namespace

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// The whole file of a parcel without card and documentation, and of the same
// parcel with both, as written by hand from the format's rules.
IN4_DB_TEST(In4Writer, GoldenFiles) {
    EXPECT_EQ(t.compose(), goldenLines(u("base.in4.txt")));
    t.addCard();
    t.addTechDoc(t.holder);
    EXPECT_EQ(t.compose(), goldenLines(u("full.in4.txt")));
}

// One change to the small register each, and the lines it must give.
IN4_DB_TEST(In4Writer, Cases) {
    struct Case {
        const char* name;
        std::function<void(In4Db&, In4::WriterOptions&)> change;
        QStringList present;
        QStringList absent; // codes that must not be written
        const char* first = "BL,";
    };
    const QDate lastYear(2024, 5, 1);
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
             t.set("Object", "Area_Type", 1, "ID_Object", t.parcel);
             t.set("Object", "Area", 10000, "ID_Object", t.parcel);
         },
         {u("AB=1,")},
         {}},
        {"three area decimals",
         [](In4Db& t, In4::WriterOptions& o) {
             o.AreaDecimals = 3;
             t.set("Object", "Area", 2500.4567, "ID_Object", t.parcel);
         },
         {u("SZ=\"кв.м.\","), u("AB=2500.457,")},
         {}},
        {"a quote in a name",
         [](In4Db& t, In4::WriterOptions&) {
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
             t.exec(
                 "Update Firm Set ID_Kuatu = '', ID_Street = 1, Address = 'Одеська обл., Біляївський р-н'");
             t.exec("Delete From UserRec");
             t.addHolder("ТОВ", 0, 0, QVariant(), 5, t.firm);
         },
         {u("AU=\"804,56500,Миколаївська область,Вознесенський район,село Прибужжя,вул. Садова,-,-,-\",")},
         {}},
        {"raion without \"район\"",
         [](In4Db& t, In4::WriterOptions&) {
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
             o.Precision.Decimals[Geometry::Coordinates] = 2;
             t.set("Point", "X", 123.456, "ID_Point", t.points[1]);
         },
         {u("N=2,NP=\"2\",X=123.46,Y=1300000.00,H=0.00,MX=0.00,MY=0.00,MH=0.00,")},
         {}},
        {"a shared vertex with another height",
         [](In4Db& t, In4::WriterOptions&) {
             const int second =
                 t.insert("Polygon", {"ID_Object", "ID_Layer", "Number"}, {t.parcel, 1, 2}, "ID_Polygon");
             t.insert("Point", {"ID_Polygon", "SortNumber", "Number", "X", "Y", "Z"},
                      {second, 1, 1, 5400050, 1300050, 12.5}, "ID_Point");
         },
         {u("N=3,NP=\"3\",X=5400050.000,Y=1300050.000,H=0.000,MX=0.00,MY=0.00,MH=0.00,"),
          u("N=6,NP=\"3\",X=5400050.000,Y=1300050.000,H=12.500,MX=0.00,MY=0.00,MH=0.00")},
         {}},
        {"typed address without street and numbers",
         [](In4Db& t, In4::WriterOptions&) {
             t.exec("Update Object Set ID_Street = Null, Num_House = '', Address = ?",
                    {u("с. Прибужжя, біля \"ставу\"")});
         },
         {u("AD=\"с. Прибужжя, біля \\\"ставу\\\",-,-,-\",")},
         {}},
        {"typed address beside a house number",
         [](In4Db& t, In4::WriterOptions&) {
             t.exec("Update Object Set ID_Street = Null, Address = ?", {u("біля ставу")});
         },
         {u("AD=\"с. Прибужжя,-,10,-\",")},
         {}},
        {"valuations",
         [](In4Db& t, In4::WriterOptions&) {
             t.exec("Update Object Set CostMarket = 1500.5, DateMarket = ?", {t.date(2010, 1, 2)});
         },
         {u("TM=\"Е,02.01.2010,1500.50,-\",")},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto db = In4Db::open(t.isPg() ? DbKind::PostgreSQL : DbKind::SQLite);
        In4::WriterOptions o = db->options();
        if (c.change)
            c.change(*db, o);
        const QStringList lines = db->compose(o);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), u(c.first));
        for (const QString& line : c.present)
            EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n"
                                              << lines.join(u("\n")).toStdString();
        for (const QString& code : c.absent)
            EXPECT_TRUE(withCode(lines, code).isEmpty()) << code.toStdString();
    }
}

// The file on disk: Windows-1251 with CR LF after every line, or code page
// 866 read back by iconv, the Ukrainian "і" a Latin "i" and a "?" an "I".
IN4_DB_TEST(In4Writer, FileBytes) {
    t.set("Object", "IKN", "4810136900:01:001:0017", "ID_Object", t.parcel);
    t.set("UserRec", "NameUser", "Петренко?", "ID_User", t.holder);
    const QStringList lines = t.compose();
    ASSERT_TRUE(lines.contains(u("AD=\"Прибужжя сільська рада,вул. Садова,10,-\",")));
    ASSERT_TRUE(lines.contains(u("NM=\"Петренко?\",")));

    QTemporaryDir dir;
    const QString path = dir.filePath(u("a.In4"));
    In4::WriteIn4Lines(path, lines, false);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    EXPECT_EQ(bytes.count("\r\n"), lines.size());
    EXPECT_EQ(bytes.count('\n'), lines.size());
    EXPECT_EQ(CodePage::fromCp1251(bytes), lines.join(u("\r\n")) + u("\r\n"));

    auto iconv = [](const QString& file, const char* from) {
        QProcess p;
        p.start(u("iconv"), {u("-f"), QString::fromLatin1(from), u("-t"), u("UTF-8"), file});
        p.waitForFinished();
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    EXPECT_EQ(iconv(path, "CP1251"), lines.join(u("\r\n")) + u("\r\n"));

    In4::WriteIn4Lines(path, lines, true); // replaces the file
    const QString dos = iconv(path, "CP866");
    EXPECT_TRUE(dos.contains(u("AD=\"Прибужжя с") + u("i") + u("льська рада,")));
    EXPECT_TRUE(dos.contains(u("NM=\"Петренко") + u("I") + u("\",\r\n")));
    EXPECT_EQ(dos.count(u("\r\n")), lines.size());
}

// A target that cannot be written (a folder stands where the file would go)
// is an error naming the file, and nothing is left behind.
TEST(In4Writer, UnwritableTargetNamesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u("12.In4"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u("12.In4")));
    try {
        In4::WriteIn4Lines(path, {u("BL,")}, false);
        ADD_FAILURE() << "no error";
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{u("12.In4")});
    EXPECT_TRUE(QFileInfo(path).isDir());
}
