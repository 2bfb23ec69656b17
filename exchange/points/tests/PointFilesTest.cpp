// The point files of outside programs read into the import pane: fixtures
// laid out by hand (data/points, make_points.py), one table row per reader.
#include "exchange/points/PointFiles.h"
#include "exchange/tests/ErrorText.h"
#include "geometry/GeometryRounding.h"
#include "platform/VlmError.h"
#include "platform/system/DbaseTable.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
using Offset = PointPane::Offset;
using PointFiles::Kind;

QString u(const char* s) {
    return QString::fromUtf8(s);
}
QString fixture(const char* name) {
    return QStringLiteral(VLM_TEST_DATA "/points/") + QString::fromLatin1(name);
}
// Expected lines go through the same formatter as the point lines themselves, with default
// precision, so a table row states values and not column positions. A row that gives no height
// expects 0.
QString line(const QString& number, const QString& code, long double x, long double y, long double h = 0) {
    return Geometry::FormatPointLine(number, code, x, y, h, Precision::PrecisionSettings());
}
// The default pane is a temporary that lives until the caller's whole expression ends. The pointer
// stored in the options therefore holds through ReadFile, and the result is returned by value.
PointFiles::Result read(const char* name, const PointPane& pane = PointPane(), bool yx = false) {
    PointFiles::Options o;
    o.Pane = &pane;
    o.MapInfoYX = yx;
    const std::optional<PointFiles::Result> r = PointFiles::ReadFile(fixture(name), o);
    // An empty optional means that no reader takes the ending. Turning it into an error lets
    // callers use the result without checking it.
    if (!r)
        throw VlmError(QStringLiteral("no reader"));
    return *r;
}
} // namespace

TEST(PointFiles, KindIsTheNamesLastThreeCharactersInAnyCase) {
    // Trailing blanks are cut before the ending is taken: the last three characters of "survey.Pts
    // " as it stands would be "ts ".
    EXPECT_EQ(PointFiles::KindOf(QStringLiteral("/a/b/survey.Pts ")), Kind::PTS);
    EXPECT_EQ(PointFiles::KindOf(QStringLiteral("x.i15")), Kind::I15);
    // Only the end of the path counts, so "ics" in a folder name does not choose the reader.
    EXPECT_EQ(PointFiles::KindOf(QStringLiteral("dat.ics/points.are")), Kind::ARE);
    // The ending alone decides, with or without a dot.
    EXPECT_EQ(PointFiles::KindOf(QStringLiteral("mapwor")), Kind::WOR);
    // An unknown ending, like a name shorter than three characters, gives an empty optional and
    // not an error.
    EXPECT_FALSE(PointFiles::KindOf(QStringLiteral("points.shp")));
    EXPECT_FALSE(PointFiles::KindOf(QStringLiteral("ab")));
}

TEST(PointFiles, ReadsEveryKindByItsLayout) {
    const struct {
        const char* file;
        // A point's number is either a running count or its place in the file. ПК1 and ПК3 of
        // pacsoft.csv get 1 and 2, while the points of mapinfo.wor keep the gaps as 2, 3 and 5.
        QStringList lines;
        // Start is the index of the first point line, which is also the count of header lines
        // above it: 1 for points.xyz, 4 for panorama.txt. The translated kinds yield point lines
        // only, so theirs is 0.
        int start;
        // The offset choice the pane should take after loading. It is empty for WOR and ICS, whose
        // readers already add the pane's offsets to the values; a second round would shift the
        // points twice.
        std::optional<Offset> offset;
        int dropped;
    } cases[] = {
        // Translated kinds: numbered from 1 or by the line's index.
        {"pacsoft.csv",
         {line("1", u("ПК1"), 5432100.10, 1234500.20, 101.5),
          line("2", u("ПК3"), 5432102.10, 1234502.20, 102.5)},
         0,
         Offset::NegativeOnly,
         0},
        {"trimble.are",
         {line("1", "T1", 5432100.5, 1234500.5, 100.25), line("2", "T3", 5432102.5, 1234502.5)},
         0,
         Offset::NegativeOnly,
         0},
        {"mapinfo.wor",
         {line("2", "1", 1234500.5, 5432100.5), line("3", "1", 1234510.5, 5432110.5),
          line("5", "2", 1234520.5, 5432120.5)},
         0,
         std::nullopt,
         1},
        {"powerset.ics",
         {line("1", u("12         КТ"), 5432100.5, 1234500.5, 100.5),
          line("2", "13", 5432101.5, 1234501.5, 101.5),
          line("5", u("LONGLABEL01межа поля"), 5432104.5, 1234504.5, 104.5)},
         0,
         std::nullopt,
         1},
        {"digital.cat", {line("1", u("Т1"), 5432100.50, 1234500.50)}, 0, Offset::NegativeOnly, 0},
        {"invent.i15",
         {line("1", u("ПТ1"), 5432100.25, 1234500.25), line("2", u("ПТ3"), 5432102.25, 1234502.25)},
         0,
         Offset::NegativeOnly,
         0},
        {"invent.gbd",
         {line("1", u("ТП1"), 5432100.75, 1234500.75), line("2", u("ТП2"), 5432101.75, 1234501.75)},
         0,
         Offset::NegativeOnly,
         0},
        {"arcview.dbf",
         {line("1", "K1", 5432100.5, 1234500.5, 101.5), line("2", "K2", 5432101.5, -1234501.5, 102.5),
          line("3", "K3", 5432102.5, 1234502.5, 103.5)},
         0,
         Offset::Given,
         0},
        // Kinds loaded unchanged.
        {"points.xyz", {"X,Y,Z", "00001   100.000   200.000   0.000"}, 1, Offset::NegativeOnly, 0},
        {"panorama.txt",
         {"a", "b", "c", "d", "00001   100.000   200.000   0.000"},
         4,
         Offset::NegativeOnly,
         0},
        {"user.usr", {"1 100 200 3 name code"}, 0, Offset::NegativeOnly, 0},
        {"plain.art", {"ART line"}, 0, Offset::NegativeOnly, 0},
        {"invent.in4",
         {u("BL,SZ=га,"), u("ST,SC=1,AD=вул. Польова,"), "N=1,X=1.5,Y=2.5,"},
         0,
         Offset::NegativeOnly,
         0},
        // Prism: the header ends at the first line beginning "0".
        {"header.pts",
         {"Prism points - survey of 2003", "N    X    Y    H",
          "00001   5432100.123   1234500.456   101.250   A1",
          "00002   5432110.000   1234510.000   101.500   A2",
          "00003   5432120.000   1234520.000   101.750   A3"},
         2,
         Offset::NegativeOnly,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const PointFiles::Result r = read(c.file);
        EXPECT_EQ(r.Lines, c.lines);
        EXPECT_EQ(r.Start, c.start);
        // arcview.dbf expects Given because one of its Y values is negative. Under NegativeOnly
        // that -1234501.5 would later gain a million.
        EXPECT_EQ(r.Offset, c.offset);
        EXPECT_EQ(r.Dropped, c.dropped);
    }
}

TEST(PointFiles, PrismHeaderAndMinusDetection) {
    // No line beginning "0" among the first 18 of 20: start line 1.
    EXPECT_EQ(read("noheader.pts").Start, 1);
    // A minus among the coordinates switches the choice to Given, under which only the entered X
    // and Y are added and negative values keep their sign.
    const PointFiles::Result negative = read("negative.pts");
    EXPECT_EQ(negative.Start, 1);
    EXPECT_EQ(negative.Offset, Offset::Given);
    const struct {
        QStringList lines;
        // Without a line beginning "0", a short text counts wholly as header: three lines give 3
        // and no lines give 0. The 20 lines of noheader.pts give 1 instead.
        int start;
        // In the last two rows "1 -5 2" has index 1. Of three lines that is the second-to-last, so
        // its minus counts; of four lines the second-to-last is index 2, and the minus goes
        // unseen.
        bool negative;
    } cases[] = {
        {{}, 0, false},
        {{"a", "b", "c"}, 3, false},
        {{"a - b", "0 1 2"}, 1, false},
        {{"a -b", "0 1 2"}, 1, true},
        // Lines after the one that ends the header count only as the
        // second-to-last line.
        {{"0 1 2", "1 -5 2", "2 3 4"}, 0, true},
        {{"0 1 2", "1 -5 2", "2 3 4", "3 4 5"}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.join('|').toStdString());
        // With true, a dash with blanks on both sides is punctuation, as in the title "Prism
        // points - survey of 2003" of header.pts, which must not switch the offsets. A dash after
        // a blank and directly before a character counts as a minus.
        const PointFiles::Header h = PointFiles::DetectHeader(c.lines, true);
        EXPECT_EQ(h.Start, c.start);
        EXPECT_EQ(h.Negative, c.negative);
    }
    // The table reader takes " - " as a minus too.
    EXPECT_TRUE(PointFiles::DetectHeader({"a - b", "0"}, false).Negative);
}

TEST(PointFiles, OffsetsAndAxesOfMapInfoAndPowerSet) {
    PointPane pane;
    pane.Offsets = Offset::Given;
    pane.Edit1 = QStringLiteral("10");
    pane.Edit2 = QStringLiteral("-20");
    // Edit1 goes to X and Edit2 to Y: 1234500.5 + 10 = 1234510.5 and 5432100.5 - 20 = 5432080.5.
    EXPECT_EQ(read("mapinfo.wor", pane).Lines.first(), line("2", "1", 1234510.5, 5432080.5));
    // The height takes no offset: X becomes 5432101.5 + 10 and Y 1234501.5 - 20, while 101.5
    // stays.
    EXPECT_EQ(read("powerset.ics", pane).Lines.at(1), line("2", "13", 5432111.5, 1234481.5, 101.5));
    // "YX": the first value of each pair is Y.
    EXPECT_EQ(read("mapinfo.wor", PointPane(), true).Lines.first(), line("2", "1", 5432100.5, 1234500.5));
    // A bad offset field is named.
    pane.Edit1 = QStringLiteral("1e3");
    // The offset fields take no exponent form, so "1e3" is refused and not read as 1000 or 13.
    EXPECT_TRUE(errorOf([&] { read("mapinfo.wor", pane); }).contains(u("Смещение Х")));
    // Under "только отрицательные" a negative value gains a million.
    PointFiles::Options o;
    // A fresh pane is needed, since the one above now holds a bad offset field and the Given
    // choice. It must outlive the read because the options keep only its address.
    PointPane plain;
    o.Pane = &plain;
    // The number is "0" because WOR points carry the zero-based line index, whereas error texts
    // count lines from 1. Here -5.5 + 1000000 = 999994.5, and the positive 7 is left alone.
    EXPECT_EQ(PointFiles::Read(Kind::WOR, "(-5.5, 7)", o).Lines, QStringList{line("0", "1", 999994.5, 7)});
}

TEST(PointFiles, BadNumbersNameTheFileAndLine) {
    PointFiles::Options o;
    PointPane pane;
    o.Pane = &pane;
    EXPECT_TRUE(
        errorOf([&] { PointFiles::Read(Kind::ICS, "x\n 1 abc 2 3\n", o); }).startsWith(u("Строка 2:")));
    EXPECT_TRUE(
        errorOf([&] { PointFiles::Read(Kind::CSV, "a,1,2,3\na,1.2.3,2,3", o); }).startsWith(u("Строка 2:")));
    // A file that cannot be opened is an error naming it, unlike an unknown ending, which gives an
    // empty optional.
    EXPECT_TRUE(errorOf([&] { read("missing.pts"); }).contains("missing.pts"));
    // An ending no reader takes leaves the pane alone.
    EXPECT_FALSE(PointFiles::ReadFile(fixture("make_points.py"), o));
}

TEST(PointFiles, NumbersTheLenientReadingWouldChangeAreRefusedByLine) {
    PointFiles::Options o;
    PointPane pane;
    o.Pane = &pane;
    // I15 and CAT fields stand between "│" (DOS 0xB3).
    auto fields = [](std::initializer_list<QByteArray> f) {
        QByteArray line("\xb3");
        for (const QByteArray& v : f)
            line += v + "\xb3";
        return line;
    };
    // In an I15 row X is the fourth field and Y the sixth, so one row holds a whole point.
    auto i15 = [&](const char* x, const char* y) { return fields({"1", "P", "x", x, "y", y, "", ""}); };
    auto cat = [&](const char* x, const char* y) {
        return fields({"1", "P", "a", x, "b", "c"}) + "\n" + fields({"2", "P", "a", y, "b", "c"});
    };
    // A 1 and 309 zeros make 310 digits, or 1e309, past the largest double of about 1.8e308.
    const QByteArray huge = "1" + QByteArray(309, '0');
    // A refused field is quoted by its start and its length.
    const QByteArray hugeQuoted = "'" + huge.left(40) + "…' (310 знаков)";
    QByteArray million;
    // 100000 rounds of ten digits make the 1000000 characters named in the expected message.
    for (int i = 0; i < 100000; ++i)
        million += "1234567890";
    // The quoted part is the first 40 characters, here the ten digits four times over, so the
    // message stays short however long the field is.
    const QByteArray millionQuoted = "'1234567890123456789012345678901234567890…' (1000000 знаков)";
    const struct {
        Kind kind;
        QByteArray text;
        QByteArray message; // empty: read
    } cases[] = {
        {Kind::CSV, "a,1,2,3\na,nan,2,3", "Строка 2: 'nan' не является правильным числом"},
        {Kind::CSV, "a,1,-INF,3", "Строка 1: '-INF' не является правильным числом"},
        {Kind::CSV, "a,1,2,Infinity", "Строка 1: 'Infinity' не является правильным числом"},
        {Kind::CSV, "a,1e308,2,3", "Строка 1: '1e308' не является правильным числом"},
        {Kind::CSV, "a,1,2,3\n\na, 2.5E-3 ,2,3", "Строка 3: '2.5E-3' не является правильным числом"},
        // Exponent forms the cleaning leaves as they are, and the lenient
        // cleaning of other texts, are kept.
        {Kind::CSV, "a,0e0,1.0e0,12abc34", ""},
        {Kind::ARE, "5=A\n37=nan\n38=2", "Строка 3: 'nan' не является правильным числом"},
        {Kind::ARE, "5=A\n37=1\n38=2\n39=5e2", "Строка 4: '5e2' не является правильным числом"},
        {Kind::I15, i15("1", "2") + "\n" + i15("NaN", "2"), "Строка 2: 'NaN' не является правильным числом"},
        // A zero X beside a refused Y still refuses the line.
        {Kind::I15, i15("0", "1e5"), "Строка 1: '1e5' не является правильным числом"},
        {Kind::GBD, "P,C=1,A=1,B=2,X=inf,Y=1", "Строка 1: 'inf' не является правильным числом"},
        {Kind::GBD, "P,C=1,A=1,B=2,X=1,Y=1E+6", "Строка 1: '1E+6' не является правильным числом"},
        {Kind::CAT, cat("1", "nan"), "Строка 2: 'nan' не является правильным числом"},
        {Kind::CAT, cat("3e1", "1"), "Строка 2: '3e1' не является правильным числом"},
        // A number of more than 308 digits is refused with its own text,
        // never shown as an infinity.
        {Kind::CSV, "a,1,2,3\na,1," + huge + ",3",
         "Строка 2: " + hugeQuoted + " не является правильным числом"},
        {Kind::I15, i15(huge.constData(), "2"), "Строка 1: " + hugeQuoted + " не является правильным числом"},
        {Kind::WOR, "(1.5, 2.5)\n(" + huge + ", 2.5)",
         "Строка 2: " + hugeQuoted + " не является правильным числом"},
        {Kind::ICS, " 1 " + huge + " 2 3", "Строка 1: " + hugeQuoted + " не является правильным числом"},
        {Kind::CSV, "a,1," + million + ",3", "Строка 1: " + millionQuoted + " не является правильным числом"},
        {Kind::GBD, "P,C=1,A=1,B=2,X=1,Y=" + million,
         "Строка 1: " + millionQuoted + " не является правильным числом"},
    };
    for (const auto& c : cases) {
        // The trace is cut to 60 bytes to keep the million-digit texts out of the failure output.
        SCOPED_TRACE(c.text.left(60).toStdString());
        if (!c.message.isEmpty()) {
            // The whole message is compared, which also proves that nothing of an overlong field
            // beyond its quoted start gets in.
            EXPECT_EQ(errorOf([&] { PointFiles::Read(c.kind, c.text, o); }), QString::fromUtf8(c.message));
        } else {
            const PointFiles::Result r = PointFiles::Read(c.kind, c.text, o);
            // Letters are dropped, so 12abc34 reads as 1234. The same done to 0e0 and 1.0e0 gives
            // 00 and 1.00, still 0 and 1, so they pass; 5e2 would turn from 500 into 52 and is
            // refused.
            EXPECT_EQ(r.Lines, QStringList{line("1", "a", 0, 1, 1234)});
        }
    }
}

TEST(PointFiles, PrismFileWithoutPointsSaysSo) {
    EXPECT_FALSE(read("header.pts").NoPoints);
    EXPECT_FALSE(read("noheader.pts").NoPoints);
    PointFiles::Options o;
    // A line beginning "0" is not enough to count as a point: in the third text one such line has
    // no coordinates and the other has letters in their place.
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("Prism points\nN X Y H\n"), QByteArray("title\n00001\n\n00002 a b\n")})
        EXPECT_TRUE(PointFiles::Read(Kind::PTS, bytes, o).NoPoints) << bytes.toStdString();
    // Tabs between the fields, a decimal comma and a missing height still leave a point.
    EXPECT_FALSE(PointFiles::Read(Kind::PTS, "title\n00001\t1,5\t2\n", o).NoPoints);
}

TEST(PointFiles, LineBreaksAndEmptyFiles) {
    PointFiles::Options o;
    PointPane pane;
    o.Pane = &pane;
    // USR text is loaded unchanged, so the lines show the splitting alone. CR LF is one break, and
    // a break at the very end adds no empty line.
    for (const QByteArray& bytes : {QByteArray("a\r\nb\r\n"), QByteArray("a\nb"), QByteArray("a\rb\r")})
        EXPECT_EQ(PointFiles::Read(Kind::USR, bytes, o).Lines, (QStringList{"a", "b"}));
    // The cast relies on the kinds being numbered from 0 without gaps up to kKinds.
    for (int k = 0; k < PointFiles::kKinds; ++k) {
        // A dBASE file is a binary table with a header of its own, so zero bytes are not an empty
        // one.
        if (Kind(k) == Kind::DBF)
            continue;
        SCOPED_TRACE(k);
        EXPECT_TRUE(PointFiles::Read(Kind(k), QByteArray(), o).Lines.isEmpty());
    }
}

// A file is read a megabyte at a time: the lines, with a CR LF, a lone CR
// or a line of Cyrillic text falling on a boundary, are those of its bytes
// read whole.
TEST(PointFiles, FileLinesReadInChunksMatchItsBytes) {
    QTemporaryDir dir;
    PointFiles::Options o;
    const qsizetype mb = 1 << 20;
    // The third tail is three breaks in a row, CR, CR LF and LF, so it must give the same empty
    // lines wherever the boundary cuts it. The fourth ends in LF CR, which is two breaks and not
    // one.
    for (const QByteArray& tail : {QByteArray("\r\nnext\r\n"), QByteArray("\rnext\r"), QByteArray("\r\r\n\n"),
                                   QByteArray("\xcf\xf0\n\r")})
        for (const qsizetype shift : {-1, 0, 1}) {
            QByteArray bytes("Prism points\r\nN X Y H\r\n");
            // The rows stop 34 bytes short of the megabyte, leaving 32 to 34 bytes for the filler
            // below. The last row, at 49 bytes, is longer than the margin of 40, so after changing
            // the header or row text check that the filler length stays positive; otherwise the
            // tail misses the boundary.
            for (int i = 1; bytes.size() < mb - 40; ++i)
                bytes += QByteArray::number(i) + "   5400000.125   300000.500   100.100   K" +
                         QByteArray::number(i % 7) + "\r\n";
            // The filler puts the tail's first byte at offset mb - 1 + shift. With shift 0 a CR is
            // the last byte of the first chunk and its LF the first of the second; with -1 both
            // end the first chunk, and with 1 both open the second.
            bytes += QByteArray(mb + shift - bytes.size() - 1, 'x') + tail + "1 2 3 4 last";
            for (const Kind kind : {Kind::PTS, Kind::TXT}) {
                SCOPED_TRACE(tail.toStdString() + " " + std::to_string(shift));
                const QString path = dir.filePath(QStringLiteral("in.") + PointFiles::Ending(kind));
                QFile f(path);
                // Each kind reuses one path for all tails and shifts, so the previous round's
                // bytes have to be cut off.
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                ASSERT_EQ(f.write(bytes), bytes.size());
                // Closing flushes the buffered bytes to disk before ReadFile opens the same path.
                f.close();
                const std::optional<PointFiles::Result> r = PointFiles::ReadFile(path, o);
                ASSERT_TRUE(r);
                // The reference is the in-memory reading of the same bytes, so this checks that
                // both ways agree, not that either layout is right.
                const PointFiles::Result whole = PointFiles::Read(kind, bytes, o);
                EXPECT_EQ(r->Lines, whole.Lines);
                EXPECT_EQ(r->Start, whole.Start);
                EXPECT_EQ(r->Offset, whole.Offset);
                EXPECT_EQ(r->NoPoints, whole.NoPoints);
                // The last line has no break after it, so the file reader must still hand over
                // what remains when the bytes run out.
                EXPECT_EQ(r->Lines.last(), QStringLiteral("1 2 3 4 last"));
            }
        }
}

TEST(PointFiles, GdalReadsThePacSoftFixtureAlike) {
    const QString ogr = QStandardPaths::findExecutable(QStringLiteral("ogr2ogr"));
    // A machine without the tool skips the test and does not fail it.
    if (ogr.isEmpty())
        GTEST_SKIP() << "ogr2ogr is not installed";
    QTemporaryDir dir;
    // GDAL's CSV driver reads the DOS text as 866 and the fields as they are,
    // without a header line.
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    QProcess p;
    p.start(ogr,
            {"-f", "CSV", out, fixture("pacsoft.csv"), "-oo", "HEADERS=NO", "-oo", "AUTODETECT_TYPE=NO"});
    // The wait is up to 30 seconds and is also false when the program could not be started.
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the numeric fields are compared, so the encoding of the names does not matter here.
    const QStringList rows = QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts);
    const PointFiles::Result ours = read("pacsoft.csv");
    QStringList gdalPoints;
    // The first row is left out because ogr2ogr writes a line of field names into its CSV output.
    for (const QString& row : rows.mid(1)) {
        // Splitting at bare commas after removing the quotes holds only while no field of the
        // fixture contains a comma. The row is copied because remove changes the string in place.
        const QStringList fields = QString(row).remove('"').trimmed().split(',');
        // Rows without a height are passed over to match our reader, whose points from this
        // fixture all have one.
        if (fields.size() < 4 || fields.at(3).trimmed().isEmpty())
            continue;
        // Both sides are printed with two decimals for X and Y and one for the height, so equal
        // values give equal strings however each program wrote them.
        gdalPoints << QString::number(fields.at(1).toDouble(), 'f', 2) + ' ' +
                          QString::number(fields.at(2).toDouble(), 'f', 2) + ' ' +
                          QString::number(fields.at(3).toDouble(), 'f', 1);
    }
    QStringList ourPoints;
    for (const QString& l : ours.Lines) {
        // Cuts a number out of the fixed columns of a point line: the point's number takes the
        // first 5 characters, X the next 15, Y 15 from index 20 and the height 11 from index 35.
        // These widths must follow FormatPointLine.
        auto num = [&](int from, int width) {
            return l.mid(from, width).trimmed().replace(',', '.').toDouble();
        };
        ourPoints << QString::number(num(5, 15), 'f', 2) + ' ' + QString::number(num(20, 15), 'f', 2) + ' ' +
                         QString::number(num(35, 11), 'f', 1);
    }
    // Comparing whole lists also catches a missing, extra or reordered point.
    EXPECT_EQ(ourPoints, gdalPoints);
}
