// The In4 text of the Invent-Grad program: the text written from the
// register (decoded by iconv), the two readers' cutting and conversion
// rules, and the stores on both back ends.
#include "exchange/surveys/InventGrad.h"
#include "common/GreedGauges.h"
#include "exchange/tests/ExchangeDb.h"
#include "exchange/tests/ImportModules.h"
#include "exchange/tests/TextPrint.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "testsupport/RegisterBuilder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
// The file decoded by iconv from the code page.
QString iconv(const QString& path, const char* codePage) {
    QProcess p;
    // The text is decoded by the external iconv program, so the checks on an exported file do not
    // lean on the project's own code page routines.
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QString::fromLatin1(codePage),
                                      QStringLiteral("-t"), QStringLiteral("UTF-8"), path});
    // A program that does not start, runs past ten seconds or returns an error gives a marker
    // text. The comparison that follows then fails and shows the marker, where an empty string
    // would tell nothing.
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QStringLiteral("<iconv failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}
// The NP values of the point lines, in order, by block.
QStringList names(const QString& text) {
    QStringList out;
    QString block;
    // A block header such as "SR," is exactly three characters with a comma at the end, and its
    // two letters stay in force until the next header. Point lines are longer, so they do not
    // change the block.
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        if (line.endsWith(QLatin1Char(',')) && line.size() == 3)
            block = line.left(2);
        // The value starts four characters on, past NP and the opening quote, and runs to the next
        // quote. In N=2,NP="A1", the match is at 4, the value starts at 8 and the closing quote is
        // at 10, so 10 - 4 - 4 = 2 characters are taken.
        const qsizetype np = line.indexOf(QLatin1String("NP=\""));
        if (np > 0)
            out << block + QLatin1Char(' ') +
                       line.mid(np + 4, line.indexOf(QLatin1Char('"'), np + 4) - np - 4);
    }
    return out;
}

InventGrad::Contents read(const QStringList& lines, InventGrad::Rules rules, bool lands = true,
                          int currentAreaType = 0) {
    // Both readers share these steps: Records cuts the lines by the given rules, then Interpret
    // turns the records into items. The same rules have to go to both, hence the single parameter.
    // The current area type matters for pieces that come without a parcel of their own in the
    // text.
    InventGrad::ReadOptions o;
    o.rules = rules;
    o.Lands = lands;
    o.Prefix = QStringLiteral("4810136900");
    o.CurrentAreaType = currentAreaType;
    return InventGrad::Interpret(InventGrad::Records(lines, 0, rules), o);
}
QString numbers(const InventGrad::Stored& s) {
    // Each vertex is printed as number@X/Y, so one string comparison covers the order, the
    // numbering and the closing vertex together.
    QStringList out;
    for (const auto& v : s.Points)
        out << QStringLiteral("%1@%2/%3").arg(v.Number).arg(v.X).arg(v.Y);
    return out.join(QLatin1Char(' '));
}

// An open ring of four corners, 10 by 10. The last line ends without a comma, as the writer leaves
// it. A test that needs the comma there replaces the fourth line.
const QStringList kSquare = {
    QStringLiteral("N=1,NP=\"1\",X=10.0,Y=10.0,MX=0.0500,MY=0.0500,"),
    QStringLiteral("N=2,NP=\"2\",X=20.0,Y=10.0,MX=0.0500,MY=0.0500,"),
    QStringLiteral("N=3,NP=\"3\",X=20.0,Y=20.0,MX=0.0500,MY=0.0500,"),
    QStringLiteral("N=4,NP=\"4\",X=10.0,Y=20.0,MX=0.0500,MY=0.0500"),
};
QStringList subject(const char* ad, const char* as = "0.25") {
    return {QStringLiteral("SR,"), QStringLiteral("SC=\"1\","), u("AD=\"%1\",").arg(u(ad)),
            QStringLiteral("AS=%1,").arg(QLatin1String(as))};
}
} // namespace

// ---- Writing ---------------------------------------------------------------

TEST(InventGradWriter, NamesPointsAndWritesAreasAndClosingCommas) {
    using InventGrad::Vertex;
    // The vertices get an empty name, so their NP values come from the writer's own counting.
    auto ring = [](int count) {
        QVector<Vertex> r;
        for (int i = 1; i <= count; ++i)
            r.append({5400000.0 + i, 300000.5 + i, double(i), {}});
        return r;
    };
    InventGrad::Parcel a;
    a.ID_Object = 7;
    a.Area = 2500;
    a.Area_Type = 1;
    a.Contours = {ring(2), ring(3)};
    // The copy keeps the area of 2500, so the two parcels differ in how the same figure is
    // written: Area_Type 1 turns it into hectares, Area_Type 2 leaves it in square metres.
    InventGrad::Parcel b = a;
    b.ID_Object = 8;
    b.Area_Type = 2;
    b.Contours = {ring(2)};
    // A named vertex still uses up its number. In the expected list 8 and 10 are passed over where
    // A1 stands, and the first soil vertex gets 11.
    b.Contours[0][1].Name = u("A1");
    // The soil carries 2.5, which comes out as C1=2.5, and leaves the value after it unset. The
    // check that no C2= line appears depends on that gap.
    b.Soils = {{u("ріл"), 100, 2.5, std::nullopt, u("рілля"), ring(3)}};
    b.Lands = {{u("двір"), std::nullopt, {}, {}, {}, ring(2)}};
    // The second argument switches on the CL blocks for soils and lands.
    InventGrad::Writer w(false, true);
    // Both parcels go through one writer, and its count runs on from the first to the second.
    // Swapping the two calls would change every expected number.
    w.Append(a);
    w.Append(b);
    // Latin-1 maps each byte to one character, so the ASCII parts can be searched whatever the
    // code page. Cyrillic words are garbled in this string and are not looked for here.
    const QString text = QString::fromLatin1(w.Bytes());
    // Parcel a: BL numbers + 0, SR numbers + 3 (the last contour's count),
    // then S = 6; b: BL + 6 (a name wins), SR + 6 + 2, S = 10, soil + 10,
    // land + 13.
    EXPECT_EQ(names(w.Bytes()),
              QStringList({"BL 1", "BL 2", "BL 1", "BL 2", "BL 3", "SR 4", "SR 5", "SR 4", "SR 5", "SR 6",
                           "BL 7", "BL A1", "SR 9", "SR A1", "CL 11", "CL 12", "CL 13", "CL 14", "CL 15"}));
    // 2500 square metres divided by 10000 gives 0.250, written with three decimals. The second
    // parcel's 2500.00 below has two.
    EXPECT_TRUE(text.contains(QStringLiteral("AB=0.250,\r\nPB=0,\r\nMB=0.00,\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("AS=2500.00,\r\nPS=0,\r\nMS=0.00,\r\n")));
    // A contour's last vertex has no final comma, even with contours after it;
    // N runs over the contours.
    EXPECT_TRUE(text.contains(QStringLiteral("N=2,NP=\"2\",X=5400002,Y=300002.5,MX=0.0500,MY=0.0500\r\n"
                                             "N=3,NP=\"1\",X=5400001,Y=300001.5,MX=0.0500,MY=0.0500,\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("CL,\r\nLC=\"1\",\r\nLI=1,\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("AL=100.00,\r\nPL=0.00,\r\nML=0.00,\r\nC1=2.5,\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("C2=")));
    // Without the pieces only BL and SR blocks.
    InventGrad::Writer plain(false, false);
    // This parcel has both a soil and a land, so the absence of CL blocks comes from the switch
    // and not from a lack of pieces.
    plain.Append(b);
    EXPECT_FALSE(plain.Bytes().contains("CL,"));
}

TEST(InventGradWriter, CountsValuesThatCannotBeReadBack) {
    // The reader cuts at every comma, quoted or not, and a quote inside a value breaks its
    // quoting. The address has a comma and counts once, the name has quotes and counts twice, and
    // the holder's address has neither: 1 + 2 + 0 = 3.
    InventGrad::Parcel p;
    p.Address = u("с. Нове, вул. Миру");
    p.NameUser = u("ТОВ \"Нива\"");
    p.HolderAddress = u("Київ");
    InventGrad::Writer w(false, false);
    w.Append(p);
    // The address in SR and the name in BL and SR.
    EXPECT_EQ(w.Unreadable(), 3);
    InventGrad::ExportResult r;
    r.Unreadable = w.Unreadable();
    EXPECT_TRUE(InventGrad::ClosingNote(r).contains(QStringLiteral(": 3")));
    EXPECT_TRUE(InventGrad::ClosingNote({}).isEmpty());
}

VLM_BOTH_BACKENDS(InventGradExport, TwoMarkedParcels, ExchangeDb& t) {
    std::vector<RowPoint> four = SquareRing(5400000.125, 300000.5, 10, true, 1);
    // SquareRing gives five vertices, the last one closing the ring. Dropping it leaves four, so
    // the first parcel takes 1 to 4 in BL and 5 to 8 in SR.
    four.pop_back();
    const int a = t.addParcel(u("4810136900:01:001:0001"), u("вул. Нова, 1"), {four}, true, 2500);
    std::vector<RowPoint> five = SquareRing(5400100, 300100, 10, true, 1);
    // The closing vertex is overwritten by a fifth corner of its own. The second parcel therefore
    // has five vertices and takes 9 to 13 in BL and 14 to 18 in SR.
    five.back() = {5, 5400105, 300105};
    const int b = t.addParcel(u("4810136900:01:001:0002"), u("пров. Тихий"), {five}, true, 2500);
    // The area type decides both the unit text and the figure: type 1 gives "га." with 0.250, type
    // 2 gives "кв.м." with 2500.00.
    t.set(QStringLiteral("Object"), QStringLiteral("Area_Type"), 1, QStringLiteral("ID_Object"), a);
    t.set(QStringLiteral("Object"), QStringLiteral("Area_Type"), 2, QStringLiteral("ID_Object"), b);
    const int person = t.person({.Family = u("Іваненко"), .Address = u("м. Вознесенськ")});
    // The holder's NameUser goes to DS, the address of the linked person to SD, and the first date
    // to DT as day, month, year. The second parcel gets no holder, which exercises the fallback to
    // the parcel's own address.
    t.holder({.ID_Object = a,
              .ID_Type = 0,
              .ID_TypeOwner = 1,
              .ID_People = person,
              .NameUser = u("Іваненко І. І."),
              .DateFirst = t.date(2004, 3, 5)});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.in4"));
    GreedGauges gauges;
    InventGrad::ExportResult r = InventGrad::Export(t.conn, {a, b}, path, false, false, gauges);
    EXPECT_EQ(r.Parcels, 2);
    const QString text = iconv(path, "CP1251");
    EXPECT_EQ(names(text),
              QStringList({"BL 1", "BL 2", "BL 3", "BL 4", "SR 5", "SR 6", "SR 7", "SR 8", "BL 9", "BL 10",
                           "BL 11", "BL 12", "BL 13", "SR 14", "SR 15", "SR 16", "SR 17", "SR 18"}));
    // BC holds the parcel's ID_Object, so the expected text is filled in with the number the
    // database gave.
    EXPECT_TRUE(text.startsWith(u("BL,\r\nBC=\"%1\",\r\nDS=\"Іваненко І. І.\",\r\nSD=\"м. Вознесенськ\",\r\n"
                                  "DT=\"05-03-2004\",\r\nSZ=\"га.\",\r\nAB=0.250,\r\n")
                                    .arg(a)));
    EXPECT_TRUE(text.contains(u("SZ=\"кв.м.\",\r\nAB=2500.00,\r\n")));
    // A parcel without a holder: its own address, no date.
    EXPECT_TRUE(text.contains(u("DS=\"\",\r\nSD=\"пров. Тихий\",\r\nSZ=")));
    EXPECT_TRUE(text.contains(u("PF=\"державна\",")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("MY=0.0500\r\n")));

    // The DOS answer: words in 866 with a Latin "I" (also for what 866
    // lacks), numbers as they were.
    t.set(QStringLiteral("Object"), QStringLiteral("Address"), u("вул. «Ґрунтова», 1"),
          QStringLiteral("ID_Object"), a);
    // The first of the two flags asks for the DOS text. The export goes to the same path and
    // replaces the file of the two parcels with one parcel's text.
    r = InventGrad::Export(t.conn, {a}, path, true, false, gauges);
    const QString dos = iconv(path, "CP866");
    EXPECT_TRUE(dos.contains(u("DS=\"Iваненко I. I.\",")));
    // The opening quote mark and the letter Ґ each become one Latin "I", which makes the pair
    // before "рунтова"; the closing quote mark makes the single one after it.
    EXPECT_TRUE(dos.contains(u("AD=\"вул. IIрунтоваI, 1\","))) << dos.toStdString();
    EXPECT_TRUE(dos.contains(QStringLiteral("X=5400000.125,Y=300000.5,")));

    // A stop writes nothing: the previous file stays.
    const QByteArray before = [&] {
        // The file object lives inside the lambda, so it is closed again before the next export
        // works on the same path.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The export calls Pump as it goes, and here each call asks for a stop. The setting stays on
    // this object, so an export that has to finish cannot follow with the same gauges.
    gauges.Pump = [&gauges] { gauges.RequestStop(); };
    // The request differs from the file on disk in both parcels and code page. Had anything been
    // written, the bytes would not match the ones read before.
    r = InventGrad::Export(t.conn, {a, b}, path, false, false, gauges);
    EXPECT_TRUE(r.Stopped);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// ---- Reading ---------------------------------------------------------------

TEST(InventGradReader, CutsLinesByTheTwoRules) {
    using InventGrad::Rules;
    // The comma inside the address splits it in two: the first part loses its opening quote, and
    // the rest, having no equals sign, becomes a code with an empty value. Decimal points turn
    // into commas, so 0.25 is read as 0,25. TAIL has no comma after it and shows where the two
    // rules part.
    const QString line = u("AD=\"с. Нове, вул. Миру\",AS=0.25,NP=\"12a\",TAIL=1.5");
    auto joined = [&](Rules r) {
        QStringList out;
        for (const auto& i : InventGrad::Items(line, r))
            out << i.Code + QLatin1Char('=') + i.Value;
        return out.join(QLatin1Char('|'));
    };
    // Quotes do not protect a comma; text after the last comma is read only
    // by the register's import.
    EXPECT_EQ(joined(Rules::Register), u("AD=с. Нове|вул. Миру\"=|AS=0,25|NP=12a|TAIL=1,5"));
    EXPECT_EQ(joined(Rules::Pane), u("AD=с. Нове|вул. Миру\"=|AS=0,25|NP=12a"));
}

TEST(InventGradReader, RegisterImportCases) {
    using InventGrad::Rules;
    auto text = [](std::initializer_list<QStringList> parts) {
        QStringList out;
        for (const QStringList& p : parts)
            out << p;
        return out;
    };
    // The fifth point, 10/15, shares X with the first point, 10/10. A closing test that compared X
    // alone would take this ring for closed and leave out the final vertex.
    QStringList yOnly = kSquare;
    yOnly[3] = QStringLiteral("N=4,NP=\"4\",X=10.0,Y=20.0,MX=0.0500,MY=0.0500,");
    yOnly << QStringLiteral("N=5,NP=\"5\",X=10.0,Y=15.0");
    // Here the line without a final comma stands in the middle of the run, and the register's
    // rules still read on past it to the fifth point.
    QStringList closed = kSquare;
    closed << QStringLiteral("N=5,NP=\"1\",X=10.0,Y=10.0");
    const QStringList block = {QStringLiteral("BL,"), u("SZ=\"га.\",")};

    // Two subjects without address.
    InventGrad::Contents c = read(text({subject(""), kSquare, subject(""), kSquare}), Rules::Register);
    // No BL block precedes these subjects, so there is no unit: the area stays 0.25 with type 0.
    // Empty addresses are filled with a running number, and the IKN is the prefix from the
    // options.
    ASSERT_EQ(c.Items.size(), 2);
    EXPECT_EQ(c.Items[0].Address, u("Ділянка № 001"));
    EXPECT_EQ(c.Items[1].Address, u("Ділянка № 002"));
    EXPECT_EQ(c.Items[0].IKN, QStringLiteral("4810136900"));
    EXPECT_EQ(c.Items[0].Area_Type, 0);
    EXPECT_EQ(c.Items[0].Area, 0.25);

    // Hectares; an address cut at its comma.
    c = read(text({block, subject("с. Нове, вул. Миру"), kSquare}), Rules::Register);
    ASSERT_EQ(c.Items.size(), 1);
    // The unit of the block applies to the subject after it: 0.25 hectares is stored as 0.25 *
    // 10000 = 2500 with type 1.
    EXPECT_EQ(c.Items[0].Area_Type, 1);
    EXPECT_EQ(c.Items[0].Area, 2500);
    EXPECT_EQ(c.Items[0].Address, u("с. Нове"));
    // Open run closed; a closed one as read; one differing in Y only closed.
    EXPECT_EQ(numbers(c.Items[0]), QStringLiteral("1@10/10 2@20/10 3@20/20 4@10/20 1@10/10"));
    c = read(text({subject("a"), closed}), Rules::Register);
    EXPECT_EQ(numbers(c.Items[0]), QStringLiteral("1@10/10 2@20/10 3@20/20 4@10/20 1@10/10"));
    c = read(text({subject("a"), yOnly}), Rules::Register);
    EXPECT_EQ(numbers(c.Items[0]), QStringLiteral("1@10/10 2@20/10 3@20/20 4@10/20 5@10/15 1@10/10"));
    EXPECT_EQ(c.Items[0].Points[0].Name, QStringLiteral("1"));

    // A CL run before any subject goes to the current parcel, in its unit;
    // soil kinds by C3; a run after a block alone is dropped.
    const QStringList land = {QStringLiteral("CL,"), QStringLiteral("LI=3,"), QStringLiteral("AL=0.5,"),
                              QStringLiteral("C1=45.5,"), QStringLiteral("C3=2,")};
    // With the lands switch off the piece is read as a soil. The current parcel's type 1 means
    // hectares, so AL=0.5 becomes 5000. There is no CN, so LI supplies the name "3", and C3=2 is
    // translated to land kind 14.
    c = read(text({land, kSquare, block, kSquare}), Rules::Register, false, 1);
    ASSERT_EQ(c.Items.size(), 1);
    EXPECT_EQ(c.Items[0].what, InventGrad::Stored::What::Agro);
    EXPECT_EQ(c.Items[0].Name, QStringLiteral("3"));
    EXPECT_EQ(c.Items[0].Area, 5000);
    EXPECT_EQ(c.Items[0].Agro, 45.5);
    EXPECT_EQ(c.Items[0].ID_TypeLand, 14);

    // A line in a run that is no point line ends the stored vertices.
    QStringList broken = kSquare;
    // The stray line lands between the second and third points. The two before it are kept and
    // closed with the first vertex, and the two after it are reported in LeftOut.
    broken.insert(2, QStringLiteral("garbage"));
    c = read(text({subject("a"), broken}), Rules::Register);
    EXPECT_EQ(numbers(c.Items[0]), QStringLiteral("1@10/10 2@20/10 1@10/10"));
    EXPECT_EQ(c.LeftOut, 2);
    // Malformed numbers read as 0.
    c = read(text({subject("a", "x.y.z"), kSquare}), Rules::Register);
    EXPECT_EQ(c.Items[0].Area, 0);
}

TEST(InventGradReader, PaneImportCases) {
    using InventGrad::Rules;
    QStringList lines;
    lines << QStringLiteral("BL,") << u("SZ=\"га\",") << QStringLiteral("N=1,X=1.0,Y=1.0,") // after a block
          << subject("", "1.5") << kSquare << subject("вул. Нова", "1") << kSquare << subject("", "1")
          << QStringLiteral("N=1,NP=\"12a\",X=10.0,Y=10.0,Z=5.5,")
          << QStringLiteral("N=2,NP=\"\",X=20.0,Y=10.0,") << QStringLiteral("N=3,X=30.0,Y=10.0,Z=9,tail");
    InventGrad::Contents c = read(lines, Rules::Pane);
    // The point right after the BL block has no subject and gives no item, so three subjects make
    // three items. The second has its own address and takes no number, which is why the third is
    // 002 and not 003.
    ASSERT_EQ(c.Items.size(), 3);
    EXPECT_EQ(c.Items[0].Address, u("Ділянка № 001"));
    EXPECT_EQ(c.Items[1].Address, u("вул. Нова"));
    EXPECT_EQ(c.Items[2].Address, u("Ділянка № 002"));
    EXPECT_EQ(c.Items[0].Area_Type, 1);
    // The hectares of the block hold for the subjects after it: 1.5 * 10000 = 15000. Under the
    // pane's rules the unit is recognised without its full stop too.
    EXPECT_EQ(c.Items[0].Area, 15000);
    // The helper passes a prefix here as well, but the pane's rules do not use it and put "б/н" in
    // its place.
    EXPECT_EQ(c.Items[0].IKN, u("б/н"));
    // The last point of kSquare has no comma after MY: still read (X and Y
    // are followed by commas). "12a" gives 12, numbering goes on from it,
    // the last point differs in X only and gets a closing vertex with Z.
    EXPECT_EQ(numbers(c.Items[0]), QStringLiteral("1@10/10 2@20/10 3@20/20 4@10/20 1@10/10"));
    EXPECT_EQ(numbers(c.Items[2]), QStringLiteral("12@10/10 13@20/10 14@30/10 12@10/10"));
    EXPECT_EQ(c.Items[2].Points[0].Z, 5.5);
    EXPECT_EQ(c.Items[2].Points[3].Z, 5.5);
    // The pane's rules take just the number 12 out of "12a" and leave the vertex name empty, where
    // the register's rules keep NP as the name.
    EXPECT_EQ(c.Items[2].Points[0].Name, QString());

    // C3 of one digit is the land kind itself; two digits leave the default.
    const QStringList land = {QStringLiteral("CL,"), u("CN=\"пасовище\","), QStringLiteral("AL=0.5,"),
                              QStringLiteral("C3=2,")};
    QStringList soil = land;
    soil << kSquare;
    c = read(soil, Rules::Pane, false);
    // The same C3=2 gives kind 2 here and 14 under the register's rules, so the two readers cannot
    // share one table of kinds.
    EXPECT_EQ(c.Items[0].ID_TypeLand, 2);
    EXPECT_EQ(c.Items[0].Name, u("пасовище"));
    soil[3] = QStringLiteral("C3=12,");
    EXPECT_FALSE(read(soil, Rules::Pane, false).Items[0].ID_TypeLand);

    // Strict numbers stop the whole text with the line's number.
    const struct {
        const char* what;
        QStringList text;
        const char* message;
    } bad[] = {
        {"AS not a number", subject("a", "много") + kSquare, "Строка 4: значение AS"},
        {"AS missing", QStringList{QStringLiteral("SR,")} + kSquare, "Строка 1: нет значения AS"},
        {"X not a number", subject("a") + QStringList{QStringLiteral("N=1,X=1a2,Y=3,")},
         "Строка 5: значение X «1a2»"},
        {"a letter C3", land.mid(0, 3) + QStringList{QStringLiteral("C3=a,")} + kSquare, "Строка 4"},
    };
    // Lines are counted from 1. A bad value is reported on its own line, while a missing AS is
    // reported on the line of the SR header, as there is no other line to point at.
    for (const auto& b : bad) {
        // errorOf gives "<no error>" when nothing is thrown, so a case that is wrongly accepted
        // fails the check on the message.
        const QString message = errorOf([&] { read(b.text, Rules::Pane, false); });
        EXPECT_TRUE(message.contains(u(b.message))) << b.what << ": " << message.toStdString();
    }
}

TEST(InventGradReader, RefusesOversizedRuns) {
    QStringList lines = {QStringLiteral("SR,")};
    // One character more than 16 * 1024 * 1024 = 16777216, placed on the second line, the one the
    // message has to name.
    lines << QString(16 * 1024 * 1024 + 1, QLatin1Char('x'));
    EXPECT_TRUE(
        errorOf([&] { InventGrad::Records(lines, 0, InventGrad::Rules::Register); }).contains(u("Строка 2")));
    EXPECT_EQ(InventGrad::TerritorialPrefix(QStringLiteral("4810136900:01:001:0001"), QStringLiteral("48")),
              QStringLiteral("4810136900"));
    // An empty cadastral number has no part before a colon to take, so the second argument is
    // returned as it is.
    EXPECT_EQ(InventGrad::TerritorialPrefix(QString(), QStringLiteral("48")), QStringLiteral("48"));
}

// ---- Storing ---------------------------------------------------------------

VLM_BOTH_BACKENDS(InventGradStore, ParcelsAndPiecesInOneTransaction, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    QStringList lines = subject("");
    lines << kSquare << QStringLiteral("CL,") << u("CN=\"сад\",") << QStringLiteral("AL=0.01,") << kSquare;
    InventGrad::ReadOptions o;
    o.Prefix = QStringLiteral("48");
    // With lands on, the CL piece is stored in Land with its CN as the name; with it off the same
    // lines would be read as a soil.
    o.Lands = true;
    GreedGauges gauges;
    const InventGrad::ImportResult r = InventGrad::Store(
        *DM1, m.conn(), InventGrad::Interpret(InventGrad::Records(lines, 0, InventGrad::Rules::Register), o),
        gauges);
    EXPECT_EQ(r.Parcels, 1);
    EXPECT_EQ(r.Pieces, 1);
    // After the store the dataset stands on the new parcel, and its key is taken from there for
    // the queries that follow.
    const int id = DM1->QbObject->fieldByName(u("ID_Object")).AsInteger();
    EXPECT_EQ(m.value(QStringLiteral("Select IKN From Object Where ID_Object = ?"), {id}).toString(),
              QStringLiteral("48"));
    EXPECT_EQ(m.value(QStringLiteral("Select Address From Object Where ID_Object = ?"), {id}).toString(),
              u("Ділянка № 001"));
    // Four points are read and the closing vertex is added and stored as a row, which makes five.
    // The piece's ring in LandPoint below follows the same count.
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From Point P Join Polygon G On G.ID_Polygon = "
                                     "P.ID_Polygon Where G.ID_Object = ?"),
                      {id})
                  .toInt(),
              5);
    EXPECT_EQ(m.value(QStringLiteral("Select Name From Land Where ID_Object = ?"), {id}).toString(),
              u("сад"));
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From LandPoint P Join Land L On L.ID_Land = P.ID_Land "
                                     "Where L.ID_Object = ?"),
                      {id})
                  .toInt(),
              5);

    // A refused row leaves the register as it was.
    const QStringList objects = tableSnapshot(m, "Object"), points = tableSnapshot(m, "Point");
    InventGrad::Contents bad =
        InventGrad::Interpret(InventGrad::Records(subject("x") + kSquare, 0, InventGrad::Rules::Register), o);
    // The first item is good and could be stored by itself; the copy after it is the one spoilt.
    // Unchanged tables therefore show that the first parcel's rows were undone with the second's.
    bad.Items.append(bad.Items.first());
    bad.Items.last().Address = QString(300, QLatin1Char('a'));
    bad.Items.last().IKN = QString(); // required
    EXPECT_NE(errorOf([&] { InventGrad::Store(*DM1, m.conn(), bad, gauges); }), QStringLiteral("<no error>"));
    EXPECT_EQ(tableSnapshot(m, "Object"), objects);
    EXPECT_EQ(tableSnapshot(m, "Point"), points);
}

// Export, then import through the register's reader: the same addresses,
// areas and vertices.
VLM_BOTH_BACKENDS(InventGradStore, ExportThenImport, DbKind kind) {
    Modules m(kind);
    const RegisterBuilder build(m.conn());
    const int id = build.parcel({.IKN = u("4810136900:01:001:0015"),
                                 .Address = u("вул. Садова 1"),
                                 .ID_State = 0,
                                 .ID_Type = 0,
                                 .Area = 1234.56,
                                 .Area_Type = 0});
    // The origin and the side need up to three decimals, as in 5400000.125 + 10.25 = 5400010.375,
    // so coordinates rounded on the way would show in the comparison.
    build.points(VertexTable::Parcel(), build.contour({.ID_Object = id}),
                 SquareRing(5400000.125, 300000.5, 10.25));
    startRegister(m);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("round.in4"));
    GreedGauges gauges;
    InventGrad::Export(m.conn(), {id}, path, false, false, gauges);
    InventGrad::ReadOptions o;
    o.Prefix = QStringLiteral("4810136900");
    InventGrad::Store(
        *DM1, m.conn(),
        InventGrad::Interpret(
            InventGrad::Records(InventGrad::FileLines(path), 0, InventGrad::Rules::Register), o),
        gauges);
    const int copy = DM1->QbObject->fieldByName(u("ID_Object")).AsInteger();
    // If the import stored nothing and the dataset still stood on the source parcel, the
    // comparison below would set that parcel against itself and pass.
    ASSERT_NE(copy, id);
    // The IKN is left out on purpose of the comparison: the copy gets the bare prefix, not the
    // full number of the source.
    auto row = [&](int parcel) {
        QStringList out{
            m.value(QStringLiteral("Select Address From Object Where ID_Object = ?"), {parcel}).toString(),
            QString::number(
                m.value(QStringLiteral("Select Area From Object Where ID_Object = ?"), {parcel}).toDouble(),
                'f', 2)};
        // The SR block names the vertices on from the BL block's: only the
        // places come back.
        QSqlQuery q = m.run(QStringLiteral("Select P.X, P.Y From Point P Join Polygon G On "
                                           "G.ID_Polygon = P.ID_Polygon Where G.ID_Object = ? Order By "
                                           "P.SortNumber"),
                            {parcel});
        while (q.next())
            out << QStringLiteral("%1 %2")
                       .arg(q.value(0).toDouble(), 0, 'f', 3)
                       .arg(q.value(1).toDouble(), 0, 'f', 3);
        return out;
    };
    EXPECT_EQ(row(copy), row(id));
    // The address and the area make two entries and the closed ring five. Without this count, two
    // parcels that both lacked vertices would compare as equal.
    EXPECT_EQ(row(copy).size(), 2 + 5);
}
