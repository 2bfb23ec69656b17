// The MapInfo pair: file names, the header, regions and attribute rows, the
// reading of objects into runs, the export from a small register and the
// import into a new parcel on both back ends, and GDAL's view of both.
#include "exchange/cad/MifMid.h"
#include "TestFiles.h"
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "exchange/tests/ErrorText.h"
#include "exchange/tests/ExchangeDb.h"
#include "exchange/tests/ImportModules.h"
#include "exchange/tests/OutsideTools.h"
#include "platform/system/CodePage.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
// Cyrillic expectations are UTF-8 literals and this file must stay saved as UTF-8. Where the bytes
// of a file are compared, the result goes on through CodePage::toCp1251.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Runs as "x y" texts joined by ";", one run a line.
QString runsText(const QVector<ImportedRun::Run>& runs) {
    // Three fixed decimals bring different spellings to one text: 1.5E+6 prints as 1500000.000 and
    // -2e-1 as -0.200. No runs give an empty string.
    QStringList lines;
    for (const ImportedRun::Run& r : runs) {
        QStringList pts;
        for (const ImportedRun::Point& p : r)
            pts << QStringLiteral("%1 %2").arg(p.x, 0, 'f', 3).arg(p.y, 0, 'f', 3);
        lines << pts.join(QLatin1Char(';'));
    }
    return lines.join(QLatin1Char('\n'));
}

QByteArray mifOf(const char* objects) {
    return QByteArray("Version 300\nCharset \"WindowsCyrillic\"\nColumns 1\n  ID Integer\nData\n\n") +
           objects;
}

// The default settings, under which the expected coordinates below carry three decimals.
const Precision::PrecisionSettings kPrecision{};
} // namespace

TEST(MifMid, TargetsKeepTheCaseOfTheChosenName) {
    const struct {
        const char* chosen;
        const char* mif;
        const char* mid;
    } cases[] = {
        {"/Data/Map/Parcels.mif", "/Data/Map/Parcels.mif", "/Data/Map/Parcels.mid"},
        {"/DATA/LAND.MIF", "/DATA/LAND.MIF", "/DATA/LAND.MID"},
        {"/d/Ділянки.Mif", "/d/Ділянки.Mif", "/d/Ділянки.Mid"},
        {"/d/land", "/d/land.mif", "/d/land.mid"},
        {"/d.mif/land.txt", "/d.mif/land.txt.mif", "/d.mif/land.txt.mid"},
    };
    for (const auto& c : cases) {
        const MifMid::Targets t = MifMid::TargetsOf(u(c.chosen));
        EXPECT_EQ(t.Mif, u(c.mif));
        EXPECT_EQ(t.Mid, u(c.mid));
    }
}

TEST(MifMid, HeaderRegionAndRow) {
    // The five columns declared here are the fields that Row writes, in the same order and with
    // the same delimiter. A change to one side needs the same change to the other, or the two
    // files stop matching.
    EXPECT_EQ(MifMid::Header(),
              QByteArray("Version 300\r\nCharset \"WindowsCyrillic\"\r\nDelimiter \",\"\r\n"
                         "CoordSys NonEarth Units \"m\" Bounds (-41628368.4929, -14681521.8736) "
                         "(41628368.4929, 14681521.8736)\r\nColumns 5\r\n  ID Integer\r\n"
                         "  User Char(200)\r\n  Address Char(200)\r\n  Doc Char(20)\r\n  Area Float\r\n"
                         "Data\r\n\r\n"));
    // A vertex is {X, Y, Number}, while a region line prints Y first: {5400000.12345, 300000.5, 1}
    // becomes "300000.500 5400000.123". The ring is left open on purpose of the count: three
    // points go in, three come out, and Region adds no closing one.
    const Exchange::Ring ring = {
        {5400000.12345, 300000.5, 1}, {5400010, 300000.0004, 2}, {5400000, 300010, 3}};
    EXPECT_EQ(MifMid::Region(ring, kPrecision),
              QByteArray("Region  1\r\n  3\r\n300000.500 5400000.123\r\n300000.000 5400010.000\r\n"
                         "300010.000 5400000.000\r\n    Pen (2,2,255)\r\n    Brush (5,16777168)\r\n"));
    // Texts are quoted, so the comma in the address does not split the field, and a quote inside a
    // text is doubled. The number and the area stand bare, the area with a decimal point.
    EXPECT_EQ(MifMid::Row(7, u("ТОВ \"Агро\""), u("вул. Садова, 1"), u("ЯЯ1"), 2500.5),
              CodePage::toCp1251(u("7,\"ТОВ \"\"Агро\"\"\",\"вул. Садова, 1\",\"ЯЯ1\",2500.5\r\n")));
    // A name is cut at 255 characters.
    const QByteArray row = MifMid::Row(1, QString(), QString(300, QLatin1Char('a')), QString(), 0);
    EXPECT_EQ(row, "1,\"\",\"" + QByteArray(255, 'a') + "\",\"\",0\r\n");
    // A character Windows-1251 lacks is '?', a pair of surrogates one '?'.
    EXPECT_EQ(MifMid::Row(-3, u("Ґ中\U0001F3E1\""), u("\""), u("єЇ"), -0.5),
              CodePage::toCp1251(u("-3,\"Ґ??\"\"\",\"\"\"\",\"єЇ\",-0.5\r\n")));
}

TEST(MifMid, CoordinatesAsTheRoundedTextWithAPoint) {
    // Region has to agree digit for digit with RoundByPrecisionText. The values cover ties such as
    // -2.125 at two decimals, small negatives that round to zero, whole numbers, and sizes up to
    // 1e17, where digits after the point no longer fit in a double.
    for (int decimals : {0, 2, 3, 6}) {
        Precision::PrecisionSettings precision;
        precision.Decimals[Precision::Coordinates] = decimals;
        for (double v : {0.0005, 0.0015, 2.0025, -2.125, 5400000.1235, 300000.4999995, 1e14 + 0.5,
                         123456789012345.6, -7.0, 1e17, -0.0000004, -0.4, 5400000.125}) {
            // A ring of one point puts its coordinates on the third line, index 2, after the
            // keyword and the count. Using v for both coordinates checks the two in one
            // comparison.
            const QByteArray region = MifMid::Region({{v, v, 1}}, precision);
            QString text = Precision::RoundByPrecisionText(v, Precision::Coordinates, 0, precision);
            // The rounded text has a decimal comma, the file a point. For a text without a comma
            // indexOf gives -1, the length is 0, and replace leaves the text unchanged.
            text.replace(text.indexOf(QLatin1Char(',')), text.contains(QLatin1Char(',')) ? 1 : 0,
                         QLatin1Char('.'));
            // Splitting at '\n' leaves the carriage return on the line, so the expected text has
            // to end with it too.
            EXPECT_EQ(region.split('\n')[2], (text + QLatin1Char(' ') + text).toLatin1() + "\r")
                << v << " at " << decimals;
        }
    }
}

// Points too long for the fixed form among ones that are not, in one
// region: each point's line as it is alone.
TEST(MifMid, RegionOfShortAndLongCoordinates) {
    // Long values stand as X alone, as Y alone and as both, with short points between and after
    // them. Anything carried over from one point to the next would change a neighbouring line.
    const Exchange::Ring ring = {{1, 2, 1},       {1e17, 3, 2},     {4, -1e16, 3},
                                 {-5.25, 6.5, 4}, {1e17, 1e17, 5},  {7, 8, 6},
                                 {1e15, 0.5, 7},  {-1e12, 1e12, 8}, {9, 10, 9}};
    QByteArray expected = "Region  1\r\n  9\r\n";
    // Each line comes from a region of one point. The split took away only the '\n', so that is
    // what is put back.
    for (const Exchange::Vertex& v : ring)
        expected += MifMid::Region({v}, kPrecision).split('\n')[2] + '\n';
    expected += "    Pen (2,2,255)\r\n    Brush (5,16777168)\r\n";
    EXPECT_EQ(MifMid::Region(ring, kPrecision), expected);
    // The expected text was itself built with Region, so one line is pinned by hand: the vertex
    // {7, 8} that follows the point with two long coordinates, Y first.
    EXPECT_TRUE(expected.contains("\r\n8.000 7.000\r\n")) << expected.toStdString();
}

TEST(MifMid, RingsEndAtTheirFirstNumberAndPlace) {
    // One flat list of ten points: the first four return to number 1 at (0, 0), the next four to
    // number 4 at (5, 5), and the last two do not return to their start.
    const Exchange::Ring points = {{0, 0, 1}, {0, 1, 2}, {1, 1, 3}, {0, 0, 1}, {5, 5, 4},
                                   {5, 6, 5}, {6, 6, 6}, {5, 5, 4}, {9, 9, 7}, {9, 8, 8}};
    const QVector<Exchange::Ring> rings = MifMid::RingsOf(points);
    ASSERT_EQ(rings.size(), 3);
    // The closing point belongs to the ring, so three distinct places give a size of 4.
    EXPECT_EQ(rings[0].size(), 4);
    EXPECT_EQ(rings[1].size(), 4);
    EXPECT_EQ(rings[2].size(), 2); // the contour's end ends it, unclosed
    // The same place under another number does not end a ring.
    EXPECT_EQ(MifMid::RingsOf({{0, 0, 1}, {0, 1, 2}, {0, 0, 9}, {1, 1, 3}}).size(), 1);
}

TEST(MifMid, ReadsObjectsByTheirCounts) {
    const struct {
        const char* name;
        const char* objects;
        // One run a line, as runsText prints them. An open run appears with its first point
        // repeated, so a Pline of 3 points shows four, and a Multipoint is closed in the same way.
        const char* runs;
    } cases[] = {
        {"region of five, the last repeating the first",
         "Region  1\n  5\n300000.5 5400000.25\n300010.0 5400000.0\n300010.0 5400010.0\n300000.0 5400010.0\n"
         "300000.5 5400000.25\n    Pen (2,2,255)\n    Brush (5,16777168)\n",
         "300000.500 5400000.250;300010.000 5400000.000;300010.000 5400010.000;300000.000 5400010.000;"
         "300000.500 5400000.250"},
        {"two polygons of one region, open ones closed", "REGION 2\n3\n0 0\n10 0\n10 10\n  3\n2 2 4 2\n4 4\n",
         "0.000 0.000;10.000 0.000;10.000 10.000;0.000 0.000\n2.000 2.000;4.000 2.000;4.000 4.000;2.000 "
         "2.000"},
        {"negatives, integers and exponents", "Pline 3\n-12.5 300\n1.5E+6 -2e-1\n+7 8\n",
         "-12.500 300.000;1500000.000 -0.200;7.000 8.000;-12.500 300.000"},
        {"polyline sections and a line",
         "Pline Multiple 2\n 2\n0 0\n1 1\n 2\n5 5\n6 6\n  Pen (1,2,0)\nLine 1 2 3 4\n",
         "0.000 0.000;1.000 1.000;0.000 0.000\n5.000 5.000;6.000 6.000;5.000 5.000\n"
         "1.000 2.000;3.000 4.000;1.000 2.000"},
        {"points, texts, arcs and rectangles passed over",
         "Point 1 2\n Symbol (35,0,12)\nText \"Region 1\"\n 1.0 2.0 3.0 4.0\n Font (\"Arial\",0,0,0)\n"
         "Text\n  \"Line 9 9 9 9\"\n 5 6 7 8\nArc 1 2 3 4\n 0 90\nRect 1 2 3 4\nRoundRect 1 2 3 4\n 0.5\n"
         "Ellipse 1 2 3 4\nNone\nMultipoint 2\n1 1\n2 2\n",
         "1.000 1.000;2.000 2.000;1.000 1.000"},
        {"a text after a region", "Region 1\n 4\n0 0\n1 0\n1 1\n0 0\nText \"S\"\n 0.5 0.5 0.7 0.6\n",
         "0.000 0.000;1.000 0.000;1.000 1.000;0.000 0.000"},
        {"nothing before the data line counts", "", ""},
    };
    for (const auto& c : cases) {
        const QVector<ImportedRun::Run> runs = MifMid::Read(mifOf(c.objects), u("t.mif"));
        EXPECT_EQ(runsText(runs), QString::fromLatin1(c.runs)) << c.name;
    }
    // A complete region without a Data line gives no runs and raises no error.
    EXPECT_TRUE(MifMid::Read("Region 1\n 3\n0 0\n1 1\n2 2\n", u("t.mif")).isEmpty());
}

TEST(MifMid, MalformedObjectsNameTheLine) {
    const struct {
        const char* objects;
        // The message is checked by its beginning, so a case may leave out the tail, as the one
        // for nan does.
        const char* message;
    } cases[] = {
        // What was expected is named in words.
        {"Region 1\n 5\n0 0\n1 1\n", "Файл t.mif, строка 10: файл кончился, ожидалось: координата x"},
        {"Region x\n", "Файл t.mif, строка 7: \"x\" не количество (число полигонов)"},
        {"Region 1\n -3\n", "Файл t.mif, строка 8: \"-3\" не количество (число точек полигона)"},
        {"Pline 2\n0 0\n1 abc\n", "Файл t.mif, строка 9: \"abc\" не число (координата y)"},
        {"Line 0 0 nan 1\n", "Файл t.mif, строка 7: \"nan\" не число"},
        {"Multipoint 1\n1e999 0\n", "Файл t.mif, строка 8: \"1e999\" не число"},
        {"Region 2147483647\n 1\n0 0\n", "Файл t.mif, строка 9: файл кончился"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(errorOf([&] { MifMid::Read(mifOf(c.objects), u("t.mif")); }).startsWith(u(c.message)))
            << c.objects << errorOf([&] { MifMid::Read(mifOf(c.objects), u("t.mif")); }).toStdString();
}

// Files read whole: empty, small, and large enough for the buffer to hold
// huge pages, starting anywhere in one.
TEST(ImportedRun, ReadWholeGivesTheFileBytes) {
    QTemporaryDir dir;
    for (qsizetype size : {qsizetype(0), qsizetype(5), qsizetype(7) << 20}) {
        QByteArray bytes(size, Qt::Uninitialized);
        // i * 7 alone repeats every 256 bytes, so a block read into the wrong place could go
        // unnoticed. Adding i / 4093 shifts the pattern along the file: byte 0 is 0, while byte
        // 4096 is 1.
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char(i * 7 + i / 4093);
        const QString path = dir.filePath(QString::number(size));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // Closing flushes the buffered bytes; without it the second QFile could see a shorter
        // file.
        out.close();
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // Compared inside EXPECT_TRUE so that a failure prints the size and not megabytes of
        // bytes.
        EXPECT_TRUE(ImportedRun::ReadWhole(in) == bytes) << size;
    }
}

TEST(ImportedRun, NumbersRingsAndSkipsRepeats) {
    using ImportedRun::Point;
    using ImportedRun::Run;
    const struct {
        const char* name;
        QVector<Run> runs;
        // The closing point takes the number of its ring's first point again, and the next run
        // goes on from the highest number used: two rings of four and three places give 1 to 4,
        // then 5 to 7.
        const char* numbers;
        // Sort numbers count every point read, the skipped ones too. With the third of five points
        // a repeat, 3 is missing and the stored ones are 1, 2, 4, 5.
        const char* sorts;
    } cases[] = {
        {"one closed ring", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}, "1,2,3,4,1", "1,2,3,4,5"},
        {"two rings",
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, {{5, 5}, {6, 5}, {6, 6}, {5, 5}}},
         "1,2,3,4,1,5,6,7,5",
         "1,2,3,4,5,6,7,8,9"},
        {"a repeat stored once, its place left",
         {{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 0}}},
         "1,2,3,1",
         "1,2,4,5"},
        {"an open run, then a closed one",
         {{{0, 0}, {1, 0}}, {{5, 5}, {6, 5}, {6, 6}, {5, 5}}},
         "1,2,3,4,5,3",
         "1,2,3,4,5,6"},
    };
    for (const auto& c : cases) {
        QStringList numbers, sorts;
        for (const ImportedRun::Stored& s : ImportedRun::Numbered(c.runs)) {
            numbers << QString::number(s.Number);
            sorts << QString::number(s.SortNumber);
        }
        EXPECT_EQ(numbers.join(QLatin1Char(',')), QLatin1String(c.numbers)) << c.name;
        EXPECT_EQ(sorts.join(QLatin1Char(',')), QLatin1String(c.sorts)) << c.name;
    }
    // Stored as the register holds them: the northing as X.
    const QVector<ImportedRun::Stored> s = ImportedRun::Numbered({{{300000, 5400000, 7}}});
    // A run of a single point is stored as well.
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s[0].X, 5400000);
    EXPECT_EQ(s[0].Y, 300000);
    EXPECT_EQ(s[0].Z, 7);

    // Close appends a copy of the whole first point, its third value included, when the run does
    // not end at its first place.
    ImportedRun::Run open = {{0, 0, 1}, {1, 0, 2}};
    ImportedRun::Close(open);
    EXPECT_EQ(open.last(), (Point{0, 0, 1}));
    // Only the place decides whether a run is closed: the last point has 3 as its third value and
    // the first has 1, yet nothing is appended.
    ImportedRun::Run closed = {{0, 0, 1}, {1, 0, 2}, {0, 0, 3}};
    ImportedRun::Close(closed);
    EXPECT_EQ(closed.size(), 3);
}

VLM_BOTH_BACKENDS(MifMidExport, FilesFromTheRegister, ExchangeDb& t) {
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("Parcels.MIF"));
    GreedGauges gauges;

    const int p1 = t.addParcel(u("1"), u("Ділянка № 15"), {SquareRing(5400000, 300000, 10)}, true, 2500);
    // The name holds quotes, which have to come out doubled in the row below.
    const int user = t.holder(
        {.ID_Object = p1, .ID_Type = 0, .NameUser = u("ТОВ \"Агро\""), .DateFirst = t.date(2004, 1, 1)});
    t.act({.Blank_Num = u("ЯЯ000123"), .ID_TypeLegal = 1, .Link = {user, p1}});
    // Both squares go into one contour, so the export has to split it into two regions where the
    // first ring returns to its start.
    std::vector<RowPoint> two = SquareRing(100, 100, 10);
    for (const RowPoint& p : SquareRing(200, 200, 5, true, 5))
        two.push_back(p);
    const int p2 = t.addParcel(u("2"), u("вул. Садова, 1"), {two}, true, 125.25);
    // A marked parcel without contours, placed between the other two in the keys, must take up
    // neither a region nor a row number.
    const int empty = t.addParcel(u("3"), u("без точок"), {});
    t.soil({.ID_Object = p2, .Name = u("ґрунт"), .Area = 75.5}, SquareRing(110, 110, 2));
    t.plan({.ID_Object = p2, .Name = u("сад"), .Area = 4}, SquareRing(120, 120, 2));

    // The first flag takes the parcels' own contours, the second their soil groups and plan
    // contours. Here p1 gives one region, the empty parcel none and p2 two, which makes 3.
    MifMid::ExportResult r = MifMid::Export(t.conn, {p1, empty, p2}, chosen, true, false, kPrecision, gauges);
    EXPECT_EQ(r.Regions, 3);
    EXPECT_FALSE(gauges.state().Visible);
    const QByteArray mif = readAll(chosen);
    // Written out by hand and not with Region, so that the path from register to file is checked
    // on its own. The register's X of 5400000 is the second number of a line.
    const QByteArray region1 =
        "Region  1\r\n  5\r\n300000.000 5400000.000\r\n300000.000 5400010.000\r\n"
        "300010.000 5400010.000\r\n300010.000 5400000.000\r\n300000.000 5400000.000\r\n"
        "    Pen (2,2,255)\r\n    Brush (5,16777168)\r\n";
    ASSERT_TRUE(mif.startsWith(MifMid::Header() + region1)) << mif.left(600).toStdString();
    EXPECT_EQ(mif.count("Region  1\r\n"), 3);
    // The first field counts regions, not parcels: rows 2 and 3 both describe p2, with the same
    // address and the area of the whole parcel. Without a holder or an act the fields stay as
    // empty quotes.
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("Parcels.MID"))),
              CodePage::toCp1251(u("1,\"ТОВ \"\"Агро\"\"\",\"Ділянка № 15\",\"ЯЯ000123\",2500\r\n"
                                   "2,\"\",\"вул. Садова, 1\",\"\",125.25\r\n"
                                   "3,\"\",\"вул. Садова, 1\",\"\",125.25\r\n")));

    // Soil groups, then plan contours, with their own names and areas.
    r = MifMid::Export(t.conn, {p2}, chosen, false, true, kPrecision, gauges);
    EXPECT_EQ(r.Regions, 2);
    // The same chosen name is written over, and the numbers start from 1 again. p2's soil group
    // has its own name and area in place of the parcel's.
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("Parcels.MID"))),
              CodePage::toCp1251(u("1,\"\",\"ґрунт\",\"\",75.5\r\n2,\"\",\"сад\",\"\",4\r\n")));

    // A marked parcel with nothing writes nothing to either file.
    r = MifMid::Export(t.conn, {empty}, chosen, true, true, kPrecision, gauges);
    EXPECT_EQ(r.Regions, 0);
    EXPECT_EQ(readAll(chosen), MifMid::Header());
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("Parcels.MID"))), QByteArray());

    // A stop leaves the files of the run before.
    gauges.Pump = [&gauges] { gauges.RequestStop(); };
    // The pump asks for a stop while the export is under way.
    r = MifMid::Export(t.conn, {p1, p2}, chosen, true, true, kPrecision, gauges);
    EXPECT_TRUE(r.Stopped);
    // The run before left a header alone. p1 and p2 have regions, so any replacement of the file
    // would show here.
    EXPECT_EQ(readAll(chosen), MifMid::Header());
}

// The order of the files whatever the order of the rows in the register:
// parcels as the keys come (a repeated key once, a key no longer there left
// out), contours by layer and number, points by place and then by key; an
// unmarked parcel among the marked ones stays out; the holder in force and
// its newest act.
VLM_BOTH_BACKENDS(MifMidExport, OrderOfParcelsContoursAndPoints, ExchangeDb& t) {
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("order.mif"));
    GreedGauges gauges;
    using Places = QList<QPointF>; // (X, Y) as the register holds them
    // Builds the expected bytes without calling MifMid::Region. QPointF holds the register's X and
    // Y, so y() is printed first.
    auto region = [](const Places& ring) {
        QByteArray out = "Region  1\r\n  " + QByteArray::number(ring.size()) + "\r\n";
        for (const QPointF& p : ring)
            out += QByteArray::number(p.y(), 'f', 3) + ' ' + QByteArray::number(p.x(), 'f', 3) + "\r\n";
        return out + "    Pen (2,2,255)\r\n    Brush (5,16777168)\r\n";
    };
    // Numbers the places from 1 and gives the last one number 1 again, so five places get 1, 2, 3,
    // 4, 1. The last place must therefore repeat the first, as in square, or the ring does not
    // count as closed.
    auto ringOf = [](const Places& places) {
        std::vector<RowPoint> r;
        for (int i = 0; i < places.size(); ++i)
            r.push_back({double(i + 1 < places.size() ? i + 1 : 1), places[i].x(), places[i].y()});
        return r;
    };
    const Places square{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    // The ring is taken by value, so square itself stays at its place for the next call.
    auto moved = [](Places ring, double by) {
        for (QPointF& p : ring)
            p += QPointF(by, by);
        return ring;
    };

    // A: contours of layer 2, then layer 1 numbered 2, then layer 1 numbered 1.
    const int a = t.parcel({.IKN = u("1"), .Address = u("A"), .ID_Type = 0, .Area = 10, .Ok = u("ю")});
    t.points(VertexTable::Parcel(), t.contour({.ID_Object = a, .ID_Layer = 2, .Number = 1}),
             ringOf(moved(square, 10)));
    t.points(VertexTable::Parcel(), t.contour({.ID_Object = a, .ID_Layer = 1, .Number = 2}),
             ringOf(moved(square, 20)));
    // Places 1, 2, 3, 4 made 1, 4, 1.5, 4: the second and third change
    // places, and the fourth follows the second as the later key.
    const std::vector<int> third =
        t.points(VertexTable::Parcel(), t.contour({.ID_Object = a, .ID_Layer = 1, .Number = 1}),
                 ringOf({{30, 30}, {31, 30}, {31, 31}, {30, 30}}));
    t.set(u("Point"), u("SortNumber"), 4, u("ID_Point"), third[1]);
    t.set(u("Point"), u("SortNumber"), 1.5, u("ID_Point"), third[2]);
    // Its key falls between those of a and b, so an export that took a range of keys, not the
    // listed ones, would bring its square at 40 into the file.
    const int unmarked = t.addParcel(u("2"), u("U"), {ringOf(moved(square, 40))}, false, 20);
    t.holder({.ID_Object = unmarked, .ID_Type = 0, .NameUser = u("U"), .DateFirst = t.date(2004, 1, 1)});
    const int b = t.addParcel(u("3"), u("B"), {ringOf(moved(square, 50))}, true, 30);
    t.holder({.ID_Object = b,
              .ID_Type = 0,
              .NameUser = u("ended"),
              .DateFirst = t.date(2004, 1, 1),
              .DateLast = t.date(2005, 1, 1)});
    // Of the three rights this one is expected: the first by starting date that has not ended. The
    // one of 2004 ended in 2005, and the one of 2012 starts after it.
    const int inForce =
        t.holder({.ID_Object = b, .ID_Type = 0, .NameUser = u("in force"), .DateFirst = t.date(2010, 1, 1)});
    t.holder({.ID_Object = b, .ID_Type = 0, .NameUser = u("later"), .DateFirst = t.date(2012, 1, 1)});
    // Both acts link the same holder and parcel, so only their order tells them apart; the row
    // must carry NEW.
    t.act({.Blank_Num = u("OLD"), .Link = {inForce, b}});
    t.act({.Blank_Num = u("NEW"), .Link = {inForce, b}});
    Places inner = moved(square, 61);
    inner.replace(1, {61.5, 61});
    const int c = t.addParcel(u("4"), u("C"), {ringOf(moved(square, 60))}, true, 40);
    t.points(VertexTable::Parcel(), t.contour({.ID_Object = c}), ringOf(inner));

    // Layer 1 comes before layer 2, and within layer 1 number 1 before number 2, hence the squares
    // at 30, 20 and 10. The first of them shows its two middle points exchanged by their changed
    // sort numbers.
    const QByteArray regionsA = region({{30, 30}, {31, 31}, {31, 30}, {30, 30}}) + region(moved(square, 20)) +
                                region(moved(square, 10));
    const QByteArray regionsB = region(moved(square, 50));
    const QByteArray regionsC = region(moved(square, 60)) + region(inner);
    // Puts the running number before each line. It counts through the parcels without starting
    // again, so the same texts serve for different orders: rowsC takes 1 and 2 when C is first, 5
    // and 6 when it is last after A and B.
    auto rows = [](const QList<QByteArray>& parcels) {
        QByteArray out;
        int id = 0;
        for (const QByteArray& p : parcels)
            for (const QByteArray& line : p.split('\n'))
                out += QByteArray::number(++id) + ',' + line + "\r\n";
        return out;
    };
    const QByteArray rowsA = "\"\",\"A\",\"\",10\n\"\",\"A\",\"\",10\n\"\",\"A\",\"\",10";
    const QByteArray rowsB = "\"in force\",\"B\",\"NEW\",30";
    const QByteArray rowsC = "\"\",\"C\",\"\",40\n\"\",\"C\",\"\",40";
    const struct {
        const char* name;
        QList<int> keys;
        QByteArray regions;
        QList<QByteArray> rows;
    } cases[] = {
        {"keys as they come", {c, a, c, 999999, b}, regionsC + regionsA + regionsB, {rowsC, rowsA, rowsB}},
        {"keys in order around an unmarked one",
         {a, b, c},
         regionsA + regionsB + regionsC,
         {rowsA, rowsB, rowsC}},
        {"keys backwards", {c, b, a}, regionsC + regionsB + regionsA, {rowsC, rowsB, rowsA}},
        {"a key no longer there first", {999999, b}, regionsB, {rowsB}},
    };
    // Every case writes over the same pair, so each comparison also shows that nothing of the case
    // before is left.
    for (const auto& k : cases) {
        MifMid::Export(t.conn, k.keys, chosen, true, false, kPrecision, gauges);
        EXPECT_EQ(readAll(chosen), MifMid::Header() + k.regions) << k.name;
        EXPECT_EQ(readAll(dir.filePath(QStringLiteral("order.mid"))), rows(k.rows)) << k.name;
    }
}

VLM_BOTH_BACKENDS(MifMidExport, GdalReadsOurFiles, ExchangeDb& t) {
    // An empty path means that the tool is absent; the test is then skipped, not failed.
    const QString ogrinfo = toolPath(QStringLiteral("ogrinfo"));
    if (ogrinfo.isEmpty())
        GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("land.mif"));
    std::vector<RowPoint> two = SquareRing(5400000, 300000, 10);
    for (const RowPoint& p : SquareRing(5400100, 300100, 5, true, 5))
        two.push_back(p);
    const int p = t.addParcel(u("1"), u("Ділянка № 15"), {two}, true, 2500);
    t.holder({.ID_Object = p, .ID_Type = 0, .NameUser = u("ТОВ \"Агро\""), .DateFirst = t.date(2004, 1, 1)});
    GreedGauges gauges;
    MifMid::Export(t.conn, {p}, chosen, true, false, kPrecision, gauges);
    const ToolRun run = runTool(ogrinfo, {QStringLiteral("-al"), chosen});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // One parcel, but two rings in its contour, so GDAL has to find two features, both with the
    // parcel's address and holder.
    EXPECT_TRUE(run.out.contains(QStringLiteral("Feature Count: 2"))) << run.out.toStdString();
    // The Cyrillic text matches only if GDAL decodes the bytes by the charset named in our header.
    EXPECT_EQ(run.out.count(u("Address (String) = Ділянка № 15")), 2) << run.out.toStdString();
    EXPECT_EQ(run.out.count(u("User (String) = ТОВ \"Агро\"")), 2);
    // GDAL's first coordinate is the register's Y, 300000, and its second the X, 5400000.
    EXPECT_TRUE(run.out.contains(QStringLiteral("POLYGON ((300000 5400000,300000 5400010")));
}

TEST(MifMidImport, GdalMadeFilesGiveGdalsVertices) {
    const QString ogr2ogr = toolPath(QStringLiteral("ogr2ogr"));
    if (ogr2ogr.isEmpty())
        GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    if (!pythonHas("osgeo"))
        GTEST_SKIP() << "python3-gdal is not installed";
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("in.csv"));
    // The shapes cover a hole, an open line with negatives and a fraction, a single point, lines
    // in several sections, a line of two points and a region of two polygons.
    writeFile(
        csv,
        "id,WKT\n"
        "1,\"POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 2))\"\n"
        "2,\"LINESTRING (-12.5 300,1500000 7.25,3 -4)\"\n"
        "3,\"POINT (5 5)\"\n"
        "4,\"MULTILINESTRING ((1 1,2 2),(3 3,4 4,5 3))\"\n"
        "5,\"LINESTRING (20 20,30 30)\"\n"
        "6,\"MULTIPOLYGON (((100 100,100 110,110 110,100 100)),((200 200,200 210,210 210,200 200)))\"\n");
    const QString mif = dir.filePath(QStringLiteral("out.mif"));
    // The MapInfo driver makes TAB files unless FORMAT=MIF is given.
    ToolRun run = runTool(ogr2ogr, {QStringLiteral("-f"), QStringLiteral("MapInfo File"), mif, csv,
                                    QStringLiteral("-dsco"), QStringLiteral("FORMAT=MIF")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // Python with GDAL reads the rings and lines, each open one closed by its first point.
    run = gdalRuns(mif, false);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // Both sides are compared as text, so the script has to print in the form of runsText: three
    // decimals, ";" between points and a line for each run. Trimming removes the line break at the
    // end of its output.
    EXPECT_EQ(runsText(MifMid::Read(readAll(mif), mif)), run.out.trimmed());
}

VLM_BOTH_BACKENDS(MifMidImport, StoresOneParcel, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    QTemporaryDir dir;
    GreedGauges gauges;
    const QString path = dir.filePath(u("Об'єкти.MIF"));
    // The first polygon is closed in the file. The second is open and holds the point (1, 0) twice
    // running, which tries closing and skipping together.
    writeFile(path, mifOf("Region  2\n  5\n300000.5 5400000.25\n300010.0 5400000.0\n300010.0 5400010.0\n"
                          "300000.0 5400010.0\n300000.5 5400000.25\n 4\n0 0\n1 0\n1 0\n0 1\n"
                          "Text \"S\"\n 0.5 0.5 0.7 0.6\n"));
    const ImportedRun::Result r = MifMid::Import(*DM1, m.conn(), path, gauges);
    EXPECT_EQ(r.Parcels, 1);
    EXPECT_FALSE(gauges.state().Visible);
    // The new parcel is the current record of QbObject after the import; its address is the path
    // of the file, and its key is read from the same record.
    EXPECT_EQ(DM1->QbObject->fieldByName(u("Address")).AsString(), path);
    const int id = DM1->QbObject->fieldByName(u("ID_Object")).AsInteger();
    QSqlQuery q =
        m.run(QStringLiteral("Select P.Number, P.SortNumber, P.X, P.Y From Point P Join Polygon G On "
                             "G.ID_Polygon = P.ID_Polygon Where G.ID_Object = ? Order By P.SortNumber"),
              {id});
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1/%2 %3 %4")
                    .arg(q.value(0).toInt())
                    .arg(q.value(1).toInt())
                    .arg(q.value(2).toDouble(), 0, 'f', 2)
                    .arg(q.value(3).toDouble(), 0, 'f', 2);
    // Each entry is number/sort X Y. Sort 8 is missing because the second (1, 0) was skipped. The
    // file's "1 0" is stored as X 0, Y 1, and the point that closes the second ring repeats number
    // 5 at sort 10.
    EXPECT_EQ(rows.join(QLatin1Char(',')),
              u("1/1 5400000.25 300000.50,2/2 5400000.00 300010.00,3/3 5400010.00 300010.00,"
                "4/4 5400010.00 300000.00,1/5 5400000.25 300000.50,"
                "5/6 0.00 0.00,6/7 0.00 1.00,7/9 1.00 0.00,5/10 0.00 0.00"));
    // Both rings lie in one polygon record, told apart by their repeated first numbers.
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From Polygon Where ID_Object = ?"), {id}).toInt(), 1);

    // Nothing stored from a missing file, a file without points, a malformed
    // object or a stop.
    const QStringList objects = tableSnapshot(m, "Object");
    const QString bare = dir.filePath(u("bare.mif"));
    writeFile(bare, mifOf("Point 1 2\n"));
    const QString bad = dir.filePath(u("bad.mif"));
    writeFile(bad, mifOf("Region 1\n 3\n0 0\n1 1\n"));
    EXPECT_EQ(errorOf([&] { MifMid::Import(*DM1, m.conn(), dir.filePath(u("none.mif")), gauges); }),
              u("Файл %1 не найден").arg(dir.filePath(u("none.mif"))));
    EXPECT_TRUE(errorOf([&] { MifMid::Import(*DM1, m.conn(), bare, gauges); }).startsWith(u("В файле")));
    EXPECT_TRUE(errorOf([&] { MifMid::Import(*DM1, m.conn(), bad, gauges); }).contains(u("строка 10")));
    gauges.Pump = [&gauges] { gauges.RequestStop(); };
    // The same file was imported above, so the stop alone keeps it out this time. The pump stays
    // set, so this attempt has to come last.
    EXPECT_TRUE(MifMid::Import(*DM1, m.conn(), path, gauges).Stopped);
    EXPECT_EQ(tableSnapshot(m, "Object"), objects);
    EXPECT_FALSE(gauges.state().Visible);
}
