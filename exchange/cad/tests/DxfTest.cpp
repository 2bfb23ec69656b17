// DXF: the entity and table writers, the segment list and the mark sizes,
// the export from a small register on both back ends, the pair reader, the
// import into new parcels, and what GDAL and ezdxf make of our files.
#include "exchange/cad/Dxf.h"
#include "TestFiles.h"
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "exchange/tests/ErrorText.h"
#include "exchange/tests/ExchangeDb.h"
#include "exchange/tests/ImportModules.h"
#include "exchange/tests/OutsideTools.h"
#include "geometry/GeometryDb.h"
#include "platform/system/CodePage.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Pairs written as "code|value" lines, the codes trimmed.
QByteArray dxf(std::initializer_list<const char*> pairs) {
    QByteArray out;
    for (const char* p : pairs) {
        const QByteArray s(p);
        const qsizetype bar = s.indexOf('|');
        out += s.left(bar) + "\n" + s.mid(bar + 1) + "\n";
    }
    return out;
}

QString listsText(const QVector<QVector<ImportedRun::Run>>& lists) {
    QStringList parcels;
    for (const auto& runs : lists) {
        QStringList lines;
        for (const ImportedRun::Run& r : runs) {
            QStringList pts;
            // Places are fixed to three decimals, while z keeps its short form: 0 stays "0" and
            // 2.5 stays "2.5". Points are joined with semicolons, runs with line ends and parcels
            // with a "--" line.
            for (const ImportedRun::Point& p : r)
                pts << QStringLiteral("%1 %2 %3").arg(p.x, 0, 'f', 3).arg(p.y, 0, 'f', 3).arg(p.z);
            lines << pts.join(QLatin1Char(';'));
        }
        parcels << lines.join(QLatin1Char('\n'));
    }
    return parcels.join(QStringLiteral("\n--\n"));
}

// The lines of a written file as "code|value" pairs.
QStringList pairsOf(const QByteArray& bytes) {
    // Splits at CR LF only, so a line written with a bare LF would shift all pairs after it and
    // show up in the comparisons.
    const QStringList lines = CodePage::fromCp1251(bytes).split(QStringLiteral("\r\n"));
    QStringList out;
    // The empty piece after the last line end has no partner and is left out. Codes keep their
    // leading blanks, which the callers compare too.
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
        out << lines[i] + QLatin1Char('|') + lines[i + 1];
    return out;
}

// The TEXT entities of a file: "text@x,y h=height a=angle".
QStringList textsOf(const QByteArray& bytes) {
    const QStringList p = pairsOf(bytes);
    QStringList out;
    for (qsizetype i = 0; i < p.size(); ++i) {
        // Three blanks, as the entities are written; the table pairs have two and cannot match.
        if (p[i] != QLatin1String("   0|TEXT"))
            continue;
        // Reads the value k pairs after the entity's start, relying on the fixed order the writer
        // test pins down: layer, x, y, z, height, text, angle. Everything after the first bar is
        // taken, so a text holding a bar stays whole.
        auto v = [&](int k) { return p[i + k].section(QLatin1Char('|'), 1); };
        out << QStringLiteral("%1@%2,%3 h=%4 a=%5").arg(v(6), v(2), v(3), v(5), v(7));
    }
    return out;
}

const Precision::PrecisionSettings kPrecision{};
// What an export starts with, up to its first entity. The tables are not here because they are
// written after the entities, and the code page named is the one pairsOf decodes with.
const char* const kEntitiesHead = "   0\r\nSECTION\r\n   2\r\nHEADER\r\n   9\r\n$DWGCODEPAGE\r\n   3\r\n"
                                  "ANSI_1251\r\n   0\r\nENDSEC\r\n   0\r\nSECTION\r\n   2\r\nENTITIES\r\n";
} // namespace

TEST(DxfWriter, EntitiesAndTablesAsWritten) {
    QByteArray out;
    Dxf::DxfWriter w(out);
    // The arguments after the text are angle, height, northing, easting and height above ground.
    // The northing 5400000.5 must land in group 20 and the easting 300000.25 in group 10. Groups
    // 11 and 21 repeat the place, since with group 72 set readers align the text at that second
    // point.
    w.DxfWriteText(u("S = 1,25 га"), 45, 8, 5400000.5, 300000.25, 0);
    EXPECT_EQ(out, CodePage::toCp1251(u("   0\r\nTEXT\r\n   8\r\nSymbols\r\n   10\r\n300000.25\r\n   20\r\n"
                                        "5400000.5\r\n   30\r\n0\r\n   40\r\n8\r\n   1\r\nS = 1,25 га\r\n"
                                        "   50\r\n45\r\n   72\r\n4\r\n   11\r\n300000.25\r\n   21\r\n"
                                        "5400000.5\r\n   31\r\n0\r\n")));
    out.clear();
    // From north 1, east 2 to north 3, east 4. The file wants x first, so groups 10 and 20 get 2
    // and 1, and groups 11 and 21 get 4 and 3.
    w.DxfWriteLine(1, 2, 0, 3, 4, 0);
    EXPECT_EQ(
        out,
        QByteArray("   0\r\nLINE\r\n   8\r\nArrow\r\n   6\r\nCONTINUOUS\r\n   39\r\n1\r\n"
                   "   10\r\n2\r\n   20\r\n1\r\n   30\r\n0\r\n   11\r\n4\r\n   21\r\n3\r\n   31\r\n0\r\n"));
    out.clear();
    // North 1, east 2, elevation 3.5 and radius 0.1, with the same exchange of the two axes.
    w.DxfWriteCircle(1, 2, 3.5, 0.1);
    EXPECT_EQ(out,
              QByteArray("   0\r\nCIRCLE\r\n   8\r\nPoints\r\n   10\r\n2\r\n   20\r\n1\r\n   30\r\n3.5\r\n"
                         "   40\r\n0.1\r\n"));
    out.clear();
    w.DxfWriteTables(100, 200, 40, 1.6);
    const QStringList p = pairsOf(out);
    // Stops the test here when the count is wrong, since the fixed indices below would otherwise
    // read past the list.
    ASSERT_EQ(p.size(), 43);
    EXPECT_EQ(p.first(), u("  0|SECTION"));
    // The centre of the view is given as north 100, east 200, so 200 comes first. The height of
    // the view and its width to height ratio follow at 26 and 27.
    EXPECT_EQ(p[12], u("  12|200"));
    EXPECT_EQ(p[13], u("  22|100"));
    EXPECT_EQ(p[26], u("  40|40"));
    EXPECT_EQ(p[27], u("  41|1.6"));
    EXPECT_EQ(p.mid(39), (QStringList{u("  77|0"), u("  78|0"), u("  0|ENDTAB"), u("  0|ENDSEC")}));
}

TEST(DxfWriter, SegmentsScaleAndAngles) {
    Dxf::DxfSegments seen;
    // The call both asks and records: the first one answers false and stores the segment, and
    // later calls with the same ends answer true.
    EXPECT_FALSE(seen.DxfSegmentSeen(5, 0, 0, 3, 4));
    EXPECT_TRUE(seen.DxfSegmentSeen(1, 0, 0, 3, 4)); // length not compared
    EXPECT_TRUE(seen.DxfSegmentSeen(5, 3, 4, 0, 0)); // the other way round
    // Negative zero compares equal to zero, so the sign of a zero coordinate does not make a
    // second segment.
    EXPECT_TRUE(seen.DxfSegmentSeen(5, -0.0, 0, 3, 4));
    // Ends are compared without a tolerance: a millionth off is another segment.
    EXPECT_FALSE(seen.DxfSegmentSeen(5, 0, 0, 3, 4.000001));
    // Sharing one end with a stored segment is not enough.
    EXPECT_FALSE(seen.DxfSegmentSeen(5, 3, 4, 6, 8));

    // With the flag the factor is 500 divided by the scale: 10000 gives 0.05, and "2 000" is read
    // as 2000 and gives 0.25. Empty, unreadable, zero and negative texts count as 500 and give 1.
    // Without the flag the larger extent takes the scale's place, 500 / 250 = 2, and a zero extent
    // counts as 1, giving 500.
    const struct {
        bool flagScale;
        const char* scale;
        double extentX, extentY, g;
    } scales[] = {
        {true, "10000", 0, 0, 0.05}, {true, "500", 0, 0, 1},      {true, "", 0, 0, 1},
        {true, "abc", 0, 0, 1},      {true, "0", 0, 0, 1},        {true, "-2000", 0, 0, 1},
        {true, "1,2,3", 0, 0, 1},    {true, "2 000", 0, 0, 0.25}, {false, "10000", 100, 250, 2},
        {false, "", 0, 0, 500},
    };
    for (const auto& c : scales) {
        Dxf::DxfOptions o;
        o.FlagScale = c.flagScale;
        o.EditScale = QString::fromLatin1(c.scale);
        EXPECT_DOUBLE_EQ(Dxf::ScaleFactor(o, c.extentX, c.extentY), c.g) << c.scale;
    }
    // Directions run clockwise from north, text angles counter-clockwise from east. 45 and 90
    // become 90 - d, that is 45 and 0; the others become 270 - d, so 300 gives -30, 180 gives 90
    // and 0 gives 270. The turn by 180 keeps the text parallel to its side.
    const std::pair<double, double> angles[] = {{45, 45}, {300, -30}, {0, 270}, {90, 0}, {180, 90}, {270, 0}};
    for (const auto& [dcut, angle] : angles)
        EXPECT_DOUBLE_EQ(Dxf::ParallelAngle(dcut), angle) << dcut;
}

TEST(DxfRead, GathersLinesAndPolylines) {
    // The expected lists are in the layout of listsText. Runs come out closed even when the file
    // leaves them open, so four vertices give five points, and a point without an elevation gets
    // 0. A light-weight polyline's group 38 goes to all its points and does not carry over to the
    // next polyline.
    const struct {
        const char* name;
        QByteArray text;
        const char* lists;
    } cases[] = {
        {"a closed polyline of four vertices",
         dxf({"0|SECTION", "2|ENTITIES", "0|POLYLINE", "8|0",      "66|1",  "70|1",
              "0|VERTEX",  "8|0",        "10|0",       "20|0",     "30|1",  "0|VERTEX",
              "10|10",     "20|0",       "0|VERTEX",   "10|10",    "20|10", "0|VERTEX",
              "10|0",      "20|10",      "0|SEQEND",   "0|ENDSEC", "0|EOF"}),
         "0.000 0.000 1;10.000 0.000 0;10.000 10.000 0;0.000 10.000 0;0.000 0.000 1"},
        {"two polylines, one list",
         dxf({"0|SECTION", "2|ENTITIES", "0|POLYLINE", "0|VERTEX", "10|0", "20|0",
              "0|VERTEX",  "10|1",       "20|0",       "0|VERTEX", "10|0", "20|0",
              "0|SEQEND",  "0|POLYLINE", "0|VERTEX",   "10|5",     "20|5", "0|VERTEX",
              "10|6",      "20|5",       "0|SEQEND",   "0|ENDSEC", "0|EOF"}),
         "0.000 0.000 0;1.000 0.000 0;0.000 0.000 0\n5.000 5.000 0;6.000 5.000 0;5.000 5.000 0"},
        {"a line",
         dxf({"0|SECTION", "2|ENTITIES", "0|LINE", "8|LINE", "10|0", "20|0", "30|0", "11|10", "21|0", "31|0",
              "0|ENDSEC", "0|EOF"}),
         "0.000 0.000 0;10.000 0.000 0;0.000 0.000 0"},
        {"points, texts and a layer named LINE gather nothing",
         dxf({"0|SECTION", "2|ENTITIES", "0|POINT", "8|LINE", "10|1", "20|2", "0|TEXT", "8|POLYLINE",
              "1|LINE", "10|3", "20|4", "0|CIRCLE", "8|LWPOLYLINE", "10|3", "20|4", "40|1", "0|ENDSEC",
              "0|EOF"}),
         ""},
        {"the polyline's own elevation point is no vertex",
         dxf({"0|SECTION", "2|ENTITIES", "0|POLYLINE", "8|0",  "66|1",     "10|0.0",   "20|0.0",
              "30|0.0",    "70|0",       "0|VERTEX",   "8|0",  "10|5",     "20|5",     "30|0",
              "70|0",      "0|VERTEX",   "10|6",       "20|5", "0|SEQEND", "0|ENDSEC", "0|EOF"}),
         "5.000 5.000 0;6.000 5.000 0;5.000 5.000 0"},
        {"light-weight polylines with their elevation, numbers in any form",
         dxf({"0|SECTION", "2|ENTITIES", "0|LWPOLYLINE", "90|3", "38|2.5", "10|-12.5", "20|300", "10|1.5E+6",
              "20|-2e-1", "10|+7", "20|8", "0|LWPOLYLINE", "10|1", "20|1", "10|2", "20|2", "0|ENDSEC",
              "0|EOF"}),
         "-12.500 300.000 2.5;1500000.000 -0.200 2.5;7.000 8.000 2.5;-12.500 300.000 2.5\n"
         "1.000 1.000 0;2.000 2.000 0;1.000 1.000 0"},
        {"splines and construction lines by their 10 and 11 points",
         dxf({"0|SECTION", "2|ENTITIES", "0|SPLINE", "10|0", "20|0", "10|1", "20|1", "11|2", "21|0",
              "0|XLINE", "10|5", "20|5", "11|1", "21|0", "0|ENDSEC", "0|EOF"}),
         "0.000 0.000 0;1.000 1.000 0;2.000 0.000 0;0.000 0.000 0\n5.000 5.000 0;1.000 0.000 0;5.000 5.000 "
         "0"},
        {"blocks and tables gather nothing; each section its own list",
         dxf({"0|SECTION", "2|BLOCKS", "0|BLOCK",  "2|ENTITIES", "0|LINE",    "10|9",       "20|9",
              "11|8",      "21|8",     "0|ENDBLK", "0|ENDSEC",   "0|SECTION", "2|ENTITIES", "0|LINE",
              "10|0",      "20|0",     "11|1",     "21|0",       "0|ENDSEC",  "0|SECTION",  "2|ENTITIES",
              "0|LINE",    "10|5",     "20|0",     "11|6",       "21|0",      "0|ENDSEC",   "0|EOF",
              "0|LINE",    "10|7",     "20|7",     "11|8",       "21|8"}),
         "0.000 0.000 0;1.000 0.000 0;0.000 0.000 0\n--\n5.000 0.000 0;6.000 0.000 0;5.000 0.000 0"},
        {"a polyface mesh's face records carry no place",
         dxf({"0|SECTION", "2|ENTITIES", "0|POLYLINE", "70|64", "0|VERTEX", "10|1",     "20|1",
              "70|192",    "0|VERTEX",   "10|2",       "20|1",  "70|192",   "0|VERTEX", "10|0",
              "20|0",      "70|128",     "71|1",       "72|2",  "0|SEQEND", "0|ENDSEC", "0|EOF"}),
         "1.000 1.000 0;2.000 1.000 0;1.000 1.000 0"},
    };
    // In the mesh case the vertex flag 192 is 128 + 64 and marks a real place, while 128 without
    // 64 marks a face record, whose 10 and 20 must be ignored. In the case with blocks, a line
    // inside a block and one after EOF both stay out, and the two entity sections give two lists.
    for (const auto& c : cases)
        EXPECT_EQ(listsText(Dxf::Read(c.text, u("t.dxf"))), QString::fromLatin1(c.lists)) << c.name;
    // Windows line ends and blanks around codes and values.
    EXPECT_EQ(
        listsText(Dxf::Read("  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n 10\r\n 1.0 \r\n 20\r\n"
                            "2\r\n 11\r\n3\r\n 21\r\n4\r\n  0\r\nEOF\r\n",
                            u("t.dxf"))),
        u("1.000 2.000 0;3.000 4.000 0;1.000 2.000 0"));
}

TEST(DxfRead, RefusesWhatItCannotRead) {
    const struct {
        QByteArray text;
        const char* message;
    } cases[] = {
        {dxf({"0|SECTION", "2|ENTITIES", "0|LINE", "10|0", "20|0", "11|1", "21|1"}),
         "Файл t.dxf, строка 14: файл кончился без ENDSEC и EOF"},
        {dxf({"0|SECTION", "2|ENTITIES", "0|LINE", "10|0", "20|x1"}),
         "Файл t.dxf, строка 10: \"x1\" не число"},
        {dxf({"0|SECTION", "2|ENTITIES", "0|LWPOLYLINE", "10|inf", "20|0"}),
         "Файл t.dxf, строка 8: \"inf\" не число"},
        {"0\nSECTION\nten\nENTITIES\n", "Файл t.dxf, строка 3: \"ten\" не код группы"},
        {"0\nSECTION\n99999999999\nENTITIES\n", "Файл t.dxf, строка 3: \"99999999999\" не код группы"},
        // Vertex flags an int cannot hold.
        {dxf({"0|SECTION", "2|ENTITIES", "0|POLYLINE", "0|VERTEX", "10|0", "20|0", "70|1e300"}),
         "Файл t.dxf, строка 14: \"1e300\" не целое число"},
        {dxf({"0|SECTION", "2|ENTITIES", "0|POLYLINE", "0|VERTEX", "10|0", "20|0", "70|-2147483649"}),
         "Файл t.dxf, строка 14: \"-2147483649\" не целое число"},
        {"AutoCAD Binary DXF\r\n\x1a", "Файл t.dxf, строка 1:"},
    };
    // Only the start of the message is compared, so the binary file's case fixes the place but not
    // the wording. The reading is run again to print the message when the check does not hold.
    for (const auto& c : cases)
        EXPECT_TRUE(errorOf([&] { Dxf::Read(c.text, u("t.dxf")); }).startsWith(u(c.message)))
            << c.message << " / " << errorOf([&] { Dxf::Read(c.text, u("t.dxf")); }).toStdString();
    // A file cut after its last stored list loses nothing.
    EXPECT_EQ(
        Dxf::Read(dxf({"0|SECTION", "2|ENTITIES", "0|LINE", "10|0", "11|1", "0|ENDSEC", "0|SEC"}), u("t.dxf"))
            .size(),
        1);
}

namespace {
// A parcel of one contour with the drafting values of its points: rows of
// {Number, X, Y, DCut, CutIn, LenLine}.
struct DraftPoint {
    // LenLine on a row is the length of the side that ends there, so the first row has 0 and the
    // closing row the last side. The angles are given by hand and need not agree with the places,
    // which lets the label positions be worked out from round numbers.
    double Number, X, Y, DCut, CutIn, LenLine;
};
int draftedParcel(ExchangeDb& t, const QString& ikn, const std::vector<DraftPoint>& rows, double area = 100,
                  std::vector<int>* ids = nullptr) {
    const int id = t.parcel({.IKN = ikn,
                             .Address = ikn,
                             .ID_State = 0,
                             .ID_Type = 0,
                             .Area = area,
                             .Area_Type = 0,
                             .Ok = QStringLiteral("ю")});
    std::vector<RowPoint> points;
    for (const DraftPoint& r : rows)
        points.push_back({r.Number, r.X, r.Y, 0.0});
    // The keys must come back in the order of the rows, because the loop below matches them by
    // index.
    const std::vector<int> keys = t.points(VertexTable::Parcel(), t.contour({.ID_Object = id}), points);
    for (size_t i = 0; i < rows.size(); ++i) {
        // The points are stored with number and place only; the three drafting values are set
        // afterwards by key.
        t.set("Point", "DCut", rows[i].DCut, "ID_Point", keys[i]);
        t.set("Point", "CutIn", rows[i].CutIn, "ID_Point", keys[i]);
        t.set("Point", "LenLine", rows[i].LenLine, "ID_Point", keys[i]);
    }
    if (ids)
        *ids = keys;
    return id;
}

// Reads the bytes back from the disk, so the tests compare the file left after the export and not
// a buffer. Fresh gauges keep a stop asked for elsewhere from reaching this run.
QByteArray exported(ExchangeDb& t, const QList<int>& keys, const Dxf::DxfOptions& o, const QString& path) {
    GreedGauges gauges;
    Dxf::ExportDxf(t.conn, keys, path, o, kPrecision, gauges);
    return readAll(path);
}
} // namespace

VLM_BOTH_BACKENDS(DxfExport, ContoursAndTheirRings, ExchangeDb& t) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u("Ділянки.DXF"));
    // All options at their defaults: only the parcels' contours are drawn, with no labels.
    Dxf::DxfOptions o;

    // No marked parcel: the entities section's head and end, no tables.
    EXPECT_EQ(exported(t, {}, o, path), QByteArray(kEntitiesHead) + "   0\r\nENDSEC\r\n   0\r\nEOF\r\n");

    const int p1 = t.addParcel(u("1"), u("а"), {SquareRing(5400000, 300000, 10)});
    QByteArray out = exported(t, {p1}, o, path);
    // The polyline's head is compared byte by byte, blanks before the codes included, so a change
    // in the writer's padding shows up here.
    QByteArray ring =
        "   0\r\nPOLYLINE\r\n   8\r\nPolygon\r\n   6\r\nCONTINUOUS\r\n   62\r\n256\r\n   70\r\n1\r\n"
        "   75\r\n5\r\n   66\r\n1\r\n";
    // Five vertices for a square, as its closing point is written too. The easting comes first in
    // each.
    for (const char* v :
         {"300000\r\n   20\r\n5400000", "300000\r\n   20\r\n5400010", "300010\r\n   20\r\n5400010",
          "300010\r\n   20\r\n5400000", "300000\r\n   20\r\n5400000"})
        ring += QByteArray("   0\r\nVERTEX\r\n   8\r\nPolygon\r\n   10\r\n") + v + "\r\n   30\r\n0\r\n";
    ring += "   0\r\nSEQEND\r\n";
    QByteArray tables;
    // The view is centred on the box of the square: 5400000 + 10 / 2 and 300000 + 10 / 2. Its
    // height is 20, here twice the side. Written by the same writer, so this checks the numbers
    // handed over and the place of the tables after the entities.
    Dxf::DxfWriter(tables).DxfWriteTables(5400005, 300005, 20, 1.6);
    EXPECT_EQ(out, kEntitiesHead + ring + "   0\r\nENDSEC\r\n" + tables + "   0\r\nEOF\r\n");

    // Two rings in one contour: the first SEQEND is followed by the layer.
    std::vector<RowPoint> two = SquareRing(100, 100, 10);
    for (const RowPoint& p : SquareRing(200, 200, 5, true, 5))
        two.push_back(p);
    const int p2 = t.addParcel(u("2"), u("б"), {two});
    out = exported(t, {p2}, o, path);
    // The two rings must become two polylines with 5 vertices each; one polyline would draw a line
    // joining them.
    EXPECT_EQ(out.count("POLYLINE"), 2);
    EXPECT_EQ(out.count("VERTEX"), 10);
    EXPECT_TRUE(out.contains("   0\r\nSEQEND\r\n  8\r\nPolygon\r\n   0\r\nPOLYLINE\r\n"));
    EXPECT_TRUE(out.contains("   0\r\nSEQEND\r\n   0\r\nENDSEC\r\n"));

    // Parcels as the keys come; one between them not asked for stays out.
    const int p3 = t.addParcel(u("3"), u("в"), {SquareRing(5400100, 300100, 10)});
    // p3 is asked for before p1, against the order in which they were stored, so a sorted export
    // would be caught by the comparison of the two offsets.
    out = exported(t, {p3, p1}, o, path);
    EXPECT_EQ(out.count("POLYLINE"), 2);
    EXPECT_LT(out.indexOf("   10\r\n300100\r\n   20\r\n5400100"),
              out.indexOf("   10\r\n300000\r\n   20\r\n5400000"));
    // 100 is the easting of the first ring of p2, which was stored between the two but not asked
    // for.
    EXPECT_FALSE(out.contains("   10\r\n100\r\n")) << out.toStdString();

    // Soil groups and plan contours on their layers, only with FlagExp.
    t.soil({.ID_Object = p1, .Name = u("г")}, SquareRing(5400001, 300001, 2));
    std::vector<RowPoint> plan = SquareRing(5400002, 300002, 1);
    for (const RowPoint& p : SquareRing(5400005, 300005, 1, true, 5))
        plan.push_back(p);
    t.plan({.ID_Object = p1, .Name = u("сад")}, plan);
    // The soil group and the plan are stored by now, yet without FlagExp the one contour is all
    // that is drawn.
    EXPECT_EQ(exported(t, {p1}, o, path).count("POLYLINE"), 1);
    o.FlagExp = true;
    out = exported(t, {p1}, o, path);
    EXPECT_EQ(out.count("   8\r\nAgro\r\n   6\r\nCONTINUOUS\r\n   62\r\n85\r\n"), 1);
    // The plan has two rings in one contour, so its layer appears at two polylines, while the soil
    // group has one.
    EXPECT_EQ(out.count("   8\r\nPlan\r\n   6\r\nCONTINUOUS\r\n   62\r\n170\r\n"), 2);
    EXPECT_TRUE(out.contains("   0\r\nSEQEND\r\n   8\r\nPlan\r\n"));
    // Their points widen nothing: the same view as the contour alone.
    EXPECT_TRUE(out.endsWith(tables + "   0\r\nEOF\r\n"));

    // A stop leaves the previous file.
    GreedGauges gauges;
    // The gauges call Pump while the export runs, so the stop arrives in the middle of the work
    // and not before it.
    gauges.Pump = [&gauges] { gauges.RequestStop(); };
    EXPECT_TRUE(Dxf::ExportDxf(t.conn, {p1, p2}, path, o, kPrecision, gauges).Stopped);
    // The file must still hold the bytes of the last finished export, although the stopped one was
    // given the same path.
    EXPECT_EQ(readAll(path), out);
}

VLM_BOTH_BACKENDS(DxfExport, LabelsOfAParcel, ExchangeDb& t) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u("labels.dxf"));
    // A triangle closed by its first point; direction angles as the register keeps them.
    std::vector<int> keys;
    const int p1 = draftedParcel(t, u("1"),
                                 {{1, 1000, 1000, 45, 90, 0},
                                  {2, 1100, 1000, 300, 60, 100},
                                  {3, 1100, 1100, 180, 45, 100},
                                  {1, 1000, 1000, 45, 90, 141.42}},
                                 12345.678, &keys);
    t.set("Object", "Perimetr", 341.42, "ID_Object", p1);
    // Point 2 carries the letter А itself, the same as its first neighbour. Exactly one А is
    // expected among the texts below, so the point's own letter must not add another.
    t.set("Point", "Litera", u("А"), "ID_Point", keys[1]);
    for (double g : {10.0, 30.0, 60.0})
        t.neighbour({.ID_Point = keys[1],
                     .Litera = g == 10.0   ? u("А")
                               : g == 30.0 ? u("Б")
                                           : u("В"),
                     .Gradus = g});
    // A neighbour sharing the segment 1000,1000 - 1100,1000, the other way round.
    const int p2 = draftedParcel(t, u("2"),
                                 {{1, 1100, 1000, 0, 90, 0},
                                  {2, 1000, 1000, 270, 90, 100},
                                  {3, 1000, 900, 90, 90, 100},
                                  {1, 1100, 1000, 0, 90, 141.42}});

    Dxf::DxfOptions o;
    o.FlagLabel = o.FlagScale = o.FlagArea = o.FlagPerimetr = o.FlagArrow = o.FlagPoints = o.FlagNumbers =
        o.FlagLength = true;
    // Factor 500 / 10000 = 0.05, by which the sizes at 1:500 are divided: a height of 8 becomes
    // 160, 6 becomes 120 and a distance of 10 becomes 200.
    o.EditScale = u("10000");
    QByteArray out = exported(t, {p1, p2}, o, path);
    const QStringList texts = textsOf(out);
    // G = 0.05: area and perimeter 200 from the box centre, height 160.
    EXPECT_TRUE(texts.contains(u("S = 12345,68 кв.м@1050,1250 h=160 a=0")))
        << texts.join(u("\n")).toStdString();
    // The box runs from 1000 to 1100 both ways, so its centre is 1050,1050. The perimeter goes 200
    // south of it and the area 200 north.
    EXPECT_TRUE(texts.contains(u("P = 341,42@1050,850 h=160 a=0")));
    // The number of point 2 200 away in direction 300 + 30 = 330, height 120.
    EXPECT_TRUE(texts.contains(u("2@900,1273.20508075689 h=120 a=0")));
    // The length of the first segment (previous DCut 45): angle 45; of the
    // second (previous DCut 300): angle -30; the shared one once only.
    EXPECT_TRUE(texts.contains(u("100@858.57864376269,1191.42135623731 h=120 a=45")));
    // A length stands 200 from the middle of its side in the direction DCut - 90. For the second
    // side that is 210 from north 1100, east 1050: north 1100 - 173.2 = 926.8, east 1050 - 100 =
    // 950.
    EXPECT_TRUE(texts.contains(u("100@950,926.794919243112 h=120 a=-30")));
    // The first parcel has two sides of 100. The second has two as well, but one of them is the
    // shared side, already labelled, so it adds one.
    EXPECT_EQ(texts.filter(QRegularExpression(QStringLiteral("^100@"))).size(), 2 + 1);
    // An arrow for every neighbour of point 2, each with its own letter:
    // letters 1000 away, lines 800 long.
    for (const char* letter : {"^А@", "^Б@", "^В@"})
        EXPECT_EQ(texts.filter(QRegularExpression(u(letter))).size(), 1) << letter;
    // One arrow line per neighbour of point 2; the other points have no neighbours and get none.
    EXPECT_EQ(out.count("   0\r\nLINE\r\n   8\r\nArrow\r\n"), 3);
    // Circles of radius 40 at every point but the first, of both parcels.
    EXPECT_EQ(out.count("   0\r\nCIRCLE\r\n"), 6);
    EXPECT_TRUE(out.contains("   40\r\n40\r\n   0\r\nCIRCLE"));

    // Level lengths; numbers inside; hectares.
    o.FlagLengthPar = false;
    // Inside means the opposite direction: 330 turns to 150, so the number moves from 900,1273.2
    // to north 1100 - 173.2 = 926.8, east 1000 + 100 = 1100.
    o.FlagNumbersIn = true;
    o.FlagArrow = o.FlagPoints = o.FlagPerimetr = false;
    // Type 1 shows hectares: 12345.678 / 10000 = 1.2345678, rounded to 1,23.
    t.set("Object", "Area_Type", 1, "ID_Object", p1);
    const QStringList level = textsOf(exported(t, {p1}, o, path));
    EXPECT_TRUE(level.contains(u("S = 1,23 га@1050,1250 h=160 a=0"))) << level.join(u("\n")).toStdString();
    EXPECT_TRUE(level.contains(u("100@950,926.794919243112 h=120 a=0")));
    EXPECT_TRUE(level.contains(u("2@1100,926.794919243112 h=120 a=0")));

    // Scale "0" and no scale at all: the sizes of 1:500.
    o.EditScale = u("0");
    // Factor 1 leaves the base sizes: 10 north of the centre at 1050 and a height of 8.
    EXPECT_TRUE(textsOf(exported(t, {p1}, o, path)).contains(u("S = 1,23 га@1050,1060 h=8 a=0")));
    // Without the scale the box's extent 100 gives G = 5.
    o.FlagScale = false;
    // The factor is 500 / 100 = 5, so the distance is 10 / 5 = 2 and the height 8 / 5 = 1.6.
    EXPECT_TRUE(textsOf(exported(t, {p1}, o, path)).contains(u("S = 1,23 га@1050,1052 h=1.6 a=0")));
    // A parcel of one place: its zero extent counts as 1 m.
    const int dot = draftedParcel(t, u("3"), {{1, 7, 7, 0, 0, 0}});
    // Extent 1 gives the factor 500: the distance is 10 / 500 = 0.02 and the height 8 / 500 =
    // 0.016. Without that floor the factor would be a division by zero.
    EXPECT_TRUE(textsOf(exported(t, {dot}, o, path)).contains(u("S = 100,00 кв.м@7,7.02 h=0.016 a=0")));
}

// A ring typed without repeating its first point is labelled as the ring
// typed closed: the closing side's length and point 1's number and circle.
VLM_BOTH_BACKENDS(DxfExport, RingTypedOpenIsLabelledClosed, ExchangeDb& t) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u("open.dxf"));
    const std::vector<DraftPoint> closed = {{1, 1000, 1000, 45, 90, 0},
                                            {2, 1100, 1000, 300, 60, 100},
                                            {3, 1100, 1100, 180, 45, 100},
                                            {1, 1000, 1000, 45, 90, 141.42}};
    std::vector<int> closedKeys, openKeys;
    const int typedClosed = draftedParcel(t, u("1"), closed, 100, &closedKeys);
    // Leaves out the closing row, and with it the stored length 141.42, so the export has to work
    // that length out from the places of points 3 and 1.
    const int typedOpen = draftedParcel(t, u("2"), {closed.begin(), closed.end() - 1}, 100, &openKeys);
    // The first point's neighbours are labelled once, at the closing point.
    for (int key : {closedKeys[0], openKeys[0]})
        for (double g : {0.0, 20.0})
            t.neighbour({.ID_Point = key, .Litera = u("Г"), .Gradus = g});
    Dxf::DxfOptions o;
    o.FlagLabel = o.FlagScale = o.FlagArrow = o.FlagPoints = o.FlagNumbers = o.FlagLength = true;
    o.EditScale = u("10000");
    const QByteArray fromClosed = exported(t, {typedClosed}, o, path);
    const QByteArray fromOpen = exported(t, {typedOpen}, o, path);
    const QStringList texts = textsOf(fromOpen);
    // Compared as lists, so the order of the labels must agree as well as their texts and places.
    EXPECT_EQ(texts, textsOf(fromClosed));
    // Two sides of 100 and the closing one, the square root of 100² + 100², which is 141,42.
    EXPECT_EQ(texts.filter(QRegularExpression(u("^(100|141,42)@"))).size(), 3)
        << texts.join(u("\n")).toStdString();
    // One number for each of the three corners; the closing point must not add a second "1".
    EXPECT_EQ(texts.filter(QRegularExpression(u("^[123]@"))).size(), 3);
    EXPECT_EQ(texts.filter(QRegularExpression(u("^Г@"))).size(), 2);
    EXPECT_EQ(fromOpen.count("   0\r\nCIRCLE\r\n"), 3);
    // Two arrows for the two neighbours of the first point. Drawing them at both the first and the
    // closing point would give four.
    for (const QByteArray* out : {&fromOpen, &fromClosed})
        EXPECT_EQ(out->count("   0\r\nLINE\r\n   8\r\nArrow\r\n"), 2);
    // The closing point exists only for the drawing: the export must leave the three stored points
    // as they were.
    EXPECT_EQ(t.value(QStringLiteral("SELECT COUNT(*) FROM \"Point\" P, \"Polygon\" G "
                                     "WHERE P.\"ID_Polygon\" = G.\"ID_Polygon\" AND G.\"ID_Object\" = ?"),
                      {typedOpen})
                  .toInt(),
              3);
}

// A contour holding a cut-out around the middle of its box, recalculated
// by the register, read back by ezdxf and checked with shapely: the area
// and perimeter stand on the land, every length label stands off a real
// side of its ring (the closing sides included, nothing joins the rings),
// and every neighbour has its arrow and letter, the rings' first corners
// included.
VLM_BOTH_BACKENDS(DxfExport, CutOutIsAHoleInTheLabels, ExchangeDb& t) {
    if (!pythonHas("ezdxf") || !pythonHas("shapely"))
        GTEST_SKIP() << "python3-ezdxf or python3-shapely is not installed";
    // Rings are sorted by area, so the first is the outer one and the rest are holes. A text
    // starting with a digit is taken for a length and fits when some side has that length within
    // 0.006, enough for rounding to two decimals, and its midpoint lies the given offset away. The
    // findings are printed sorted, so the order in the file does not matter.
    const char* script = R"(
import sys, math, ezdxf
from shapely.geometry import Polygon, Point
doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
rings = [[(v.dxf.location.x, v.dxf.location.y) for v in e.vertices]
         for e in msp if e.dxftype() == 'POLYLINE' and e.dxf.layer == 'Polygon']
rings.sort(key=lambda r: -Polygon(r).area)
land = Polygon(rings[0], rings[1:])
offset = float(sys.argv[2])
sides = []
for r in rings:
    closed = r if r[0] == r[-1] else r + [r[0]]
    for a, b in zip(closed, closed[1:]):
        if a != b:
            sides.append((a, b))
texts = [e for e in msp if e.dxftype() == 'TEXT']
out = []
for e in texts:
    s = e.dxf.text
    at = (e.dxf.insert.x, e.dxf.insert.y)
    if s.startswith('S = ') or s.startswith('P = '):
        out.append('%s %s' % (s[0], 'land' if land.contains(Point(at)) else 'off the land'))
    elif s[0].isdigit():
        # A length: of a side whose midpoint lies the offset away.
        fits = [1 for a, b in sides
                if abs(math.dist(a, b) - float(s.replace(',', '.'))) < 0.006 and
                abs(math.dist(at, ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)) - offset) < 1e-6]
        out.append('length %s %s' % (s, 'on its side' if fits else 'on no side'))
    else:
        out.append('letter ' + s)
for e in msp:
    if e.dxftype() == 'LINE' and e.dxf.layer == 'Arrow':
        out.append('arrow from %g,%g' % (e.dxf.start.x, e.dxf.start.y))
print('\n'.join(sorted(out)))
)";
    // X north, Y east: the outer ring clockwise and closed, the cut-out
    // the other way round, 30 m in from every side.
    const std::vector<RowPoint> outer = {
        {1, 1000, 1000}, {2, 1100, 1000}, {3, 1100, 1100}, {4, 1000, 1100}, {1, 1000, 1000}};
    // The hole covers the centre of the outer box, 1050,1050. Area and perimeter labels placed
    // around that centre would fall into the hole, so the export has to find them a place on the
    // land.
    const std::vector<RowPoint> cut = {{5, 1030, 1030}, {6, 1030, 1070}, {7, 1070, 1070}, {8, 1070, 1030}};
    QTemporaryDir dir;
    // Both ways of typing the cut-out must give the same findings, so the closing side may not
    // depend on a repeated point.
    for (const bool cutClosed : {false, true}) {
        SCOPED_TRACE(cutClosed ? "cut-out typed closed" : "cut-out typed open");
        std::vector<RowPoint> rows = outer;
        rows.insert(rows.end(), cut.begin(), cut.end());
        if (cutClosed)
            rows.push_back(cut.front());
        const int id = t.parcel({.IKN = QString::number(cutClosed),
                                 .Address = u("з вирізом"),
                                 .ID_State = 0,
                                 .ID_Type = 0,
                                 .Area_Type = 0,
                                 .Ok = u("ю")});
        const std::vector<int> keys = t.points(VertexTable::Parcel(), t.contour({.ID_Object = id}), rows);
        // Neighbours from corner 1, corner 3 and the cut-out's first corner 5.
        const std::pair<size_t, const char*> neighbours[] = {{0, "А"}, {2, "Б"}, {5, "В"}};
        // The indices are those of the rows: index 4 is the outer ring's closing point, so the
        // cut-out's corner 5 is at index 5.
        for (const auto& [at, letter] : neighbours)
            t.neighbour({.ID_Point = keys[at], .Litera = u(letter), .Opismej = u("сусід"), .Gradus = 180});
        // The parcel was stored without area, lengths or directions. They are calculated here from
        // the places, and the labels below depend on them.
        Geometry::Db::RecalcContours(t.conn, id, Geometry::Db::RecalcSettingsFromSettings());
        // 100 by 100 without the 40 by 40 hole is 8400. Checked first, because labels drawn from a
        // wrong recalculation would say nothing about the export.
        ASSERT_NEAR(t.value(QStringLiteral("SELECT \"Area\" FROM \"Object\" WHERE \"ID_Object\" = ?"), {id})
                        .toDouble(),
                    10000 - 1600, 1e-6);

        Dxf::DxfOptions o;
        // FlagNumbers stays off on purpose for the script: a point number starts with a digit and
        // would be taken for a length.
        o.FlagLabel = o.FlagArea = o.FlagPerimetr = o.FlagArrow = o.FlagLength = o.FlagPoints = true;
        const QString path = dir.filePath(QStringLiteral("cut%1.dxf").arg(cutClosed));
        const QByteArray out = exported(t, {id}, o, path);
        // Sized by the box: G = 500 / 100, labels 2 m off.
        const ToolRun ez =
            runTool(systemPython(), {QStringLiteral("-c"), QString::fromLatin1(script), path, u("2")});
        ASSERT_EQ(ez.code, 0) << ez.err.toStdString();
        // The full list of findings. As it is compared whole, a length of a segment joining the
        // two rings, or a second arrow at a closing point, would show as an extra line.
        QStringList expected = {u("P land"),
                                u("S land"),
                                u("letter А"),
                                u("letter Б"),
                                u("letter В"),
                                u("arrow from 1000,1000"),
                                u("arrow from 1030,1030"),
                                u("arrow from 1100,1100")};
        for (int side = 0; side < 4; ++side)
            expected << u("length 100 on its side") << u("length 40 on its side");
        expected.sort();
        EXPECT_EQ(ez.out.trimmed().toStdString(), expected.join(QLatin1Char('\n')).toStdString());
        // A circle at every corner once: the rings' closing points stand for
        // their first corners.
        EXPECT_EQ(out.count("   0\r\nCIRCLE\r\n"), 8);
    }
}

VLM_BOTH_BACKENDS(DxfExport, GdalAndEzdxfReadOurFile, ExchangeDb& t) {
    const QString ogrinfo = toolPath(QStringLiteral("ogrinfo"));
    if (ogrinfo.isEmpty())
        GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(u("plan.dxf"));
    std::vector<int> keys;
    std::vector<RowPoint> ring;
    const int p = draftedParcel(t, u("1"),
                                {{1, 1000, 1000, 45, 90, 0},
                                 {2, 1100, 1000, 300, 60, 100},
                                 {3, 1100, 1100, 180, 45, 100},
                                 {1, 1000, 1000, 45, 90, 141.42}},
                                100, &keys);
    t.set("Point", "Litera", u("Б"), "ID_Point", keys[1]);
    for (double g : {10.0, 30.0})
        t.neighbour({.ID_Point = keys[1], .Litera = g == 10.0 ? u("А") : u("Б"), .Gradus = g});
    t.soil({.ID_Object = p, .Name = u("г")}, SquareRing(1001, 1001, 2));
    t.plan({.ID_Object = p, .Name = u("сад")}, SquareRing(1002, 1002, 1));
    Dxf::DxfOptions o;
    o.FlagExp = o.FlagLabel = o.FlagArea = o.FlagArrow = o.FlagPoints = o.FlagNumbers = o.FlagLength = true;
    // Only the file is wanted here; the returned bytes are not used.
    exported(t, {p}, o, path);

    // No encoding given: GDAL takes the header's code page.
    const ToolRun run = runTool(ogrinfo, {QStringLiteral("-al"), path});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // The line end belongs to the pattern, so that a layer whose name merely begins with the given
    // one is not counted.
    auto layerCount = [&](const char* layer) {
        return run.out.count(
            QRegularExpression(QStringLiteral("Layer \\(String\\) = %1\\n").arg(QLatin1String(layer))));
    };
    EXPECT_EQ(layerCount("Polygon"), 1) << run.out.toStdString();
    EXPECT_EQ(layerCount("Agro"), 1);
    EXPECT_EQ(layerCount("Plan"), 1);
    EXPECT_EQ(layerCount("Arrow"), 2);
    EXPECT_EQ(layerCount("Points"), 3);
    // One area, three point numbers, three lengths and two neighbour letters. The perimeter is
    // switched off.
    EXPECT_EQ(layerCount("Symbols"), 1 + 3 + 3 + 2);
    // The Cyrillic text comes back right only when the header's code page and the bytes agree.
    EXPECT_TRUE(run.out.contains(u("Text (String) = S = 100,00 кв.м\n"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(u("Text (String) = 100\n")));
    EXPECT_TRUE(run.out.contains(u("Text (String) = 141,42\n")));

    // The checks with GDAL have already run by now; only the second reader is left out.
    if (!pythonHas("ezdxf"))
        GTEST_SKIP() << "python3-ezdxf is not installed";
    // The recovering reader gathers errors instead of stopping at the first. Its own list and the
    // document's audit are added up, and the count is printed before the details, so the whole
    // output is "0" when there are none.
    const char* script = R"(
import sys
from ezdxf import recover
doc, auditor = recover.readfile(sys.argv[1])
a = doc.audit()
errors = list(auditor.errors) + list(a.errors)
print(len(errors))
for e in errors:
    print(e)
)";
    const ToolRun ez = runTool(systemPython(), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    ASSERT_EQ(ez.code, 0) << ez.err.toStdString();
    EXPECT_EQ(ez.out.trimmed(), u("0")) << ez.out.toStdString();
}

// Rings that cross themselves or enclose no area are stored as they are
// and named in the summary by their number in the file.
VLM_BOTH_BACKENDS(DxfImport, RingsWithoutAreaAreNamedInTheSummary, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    QTemporaryDir dir;
    GreedGauges gauges;
    const QString path = dir.filePath(u("rings.dxf"));
    // All four rings start at the origin and, once closed, end there too. The first is stored with
    // its 5 points. The others lose the first point, which repeats the one before it: 4 of 5, 2 of
    // 3 and 3 of 4, which gives the count checked below.
    writeFile(path,
              dxf({"0|SECTION", "2|ENTITIES",
                   // 1: a square
                   "0|LWPOLYLINE", "10|0", "20|0", "10|10", "20|0", "10|10", "20|10", "10|0", "20|10",
                   // 2: a bow tie
                   "0|LWPOLYLINE", "10|0", "20|0", "10|10", "20|10", "10|10", "20|0", "10|0", "20|10",
                   // 3: a line
                   "0|LINE", "10|0", "20|0", "11|5", "21|5",
                   // 4: points on one line
                   "0|LWPOLYLINE", "10|0", "20|0", "10|1", "20|1", "10|3", "20|3", "0|ENDSEC", "0|EOF"}));
    const ImportedRun::Result r = Dxf::ImportDxf(*DM1, m.conn(), path, gauges);
    // One entity section makes one parcel, however many rings it holds.
    EXPECT_EQ(r.Parcels, 1);
    // Numbers count from 1 over all runs of the file, lines included, so the square keeps number 1
    // though it is not listed.
    EXPECT_EQ(r.FaultyRings, (QStringList{u("2"), u("3"), u("4")}));
    EXPECT_EQ(ImportedRun::Summary(r), u("Контуры с самопересечением или без площади: 3 (2, 3, 4)"));
    // Every ring is stored, closed; a ring's first point that repeats the
    // point stored just before it (all four start at the origin) is stored once.
    EXPECT_EQ(m.value(u("Select Count(*) From Point")).toInt(), 5 + 4 + 2 + 3);
    // A result without faulty rings gives no text at all, not a heading with a zero.
    EXPECT_TRUE(ImportedRun::Summary(ImportedRun::Result()).isEmpty());
}

VLM_BOTH_BACKENDS(DxfImport, StoresParcelsOfTheFile, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    QTemporaryDir dir;
    GreedGauges gauges;
    // Lists a parcel's points as number:X,Y in their stored order, which is what the imported and
    // the original parcels are compared by.
    auto vertices = [&](int id) {
        QSqlQuery q =
            m.run(QStringLiteral("Select P.Number, P.X, P.Y From Point P Join Polygon G On "
                                 "G.ID_Polygon = P.ID_Polygon Where G.ID_Object = ? Order By P.SortNumber"),
                  {id});
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1:%2,%3")
                        .arg(q.value(0).toInt())
                        .arg(q.value(1).toDouble(), 0, 'f', 3)
                        .arg(q.value(2).toDouble(), 0, 'f', 3);
        return rows.join(QLatin1Char(' '));
    };
    const QString path = dir.filePath(u("Обмін.dxf"));
    // Group 10 is the easting, so 300000 must come back as Y and 5400000 as X. The second polyline
    // leaves out its flags and is closed by the reader.
    writeFile(path, dxf({"0|SECTION",  "2|ENTITIES", "0|POLYLINE", "66|1",      "70|1",       "0|VERTEX",
                         "10|300000",  "20|5400000", "0|VERTEX",   "10|300010", "20|5400000", "0|VERTEX",
                         "10|300010",  "20|5400010", "0|VERTEX",   "10|300000", "20|5400010", "0|SEQEND",
                         "0|POLYLINE", "0|VERTEX",   "10|0",       "20|0",      "0|VERTEX",   "10|1",
                         "20|0",       "0|VERTEX",   "10|0",       "20|1",      "0|SEQEND",   "0|ENDSEC",
                         "0|EOF"}));
    ImportedRun::Result r = Dxf::ImportDxf(*DM1, m.conn(), path, gauges);
    EXPECT_EQ(r.Parcels, 1);
    EXPECT_FALSE(gauges.state().Visible);
    // After the import the data module stands on the new parcel, which is how its key is read on
    // the next line.
    EXPECT_EQ(DM1->QbObject->fieldByName(u("Address")).AsString(), path);
    const int id = DM1->QbObject->fieldByName(u("ID_Object")).AsInteger();
    // Point numbers run on from ring to ring, and a closing point repeats its ring's first number
    // and place: 1 to 4 and again 1, then 5 to 7 and again 5.
    EXPECT_EQ(vertices(id), u("1:5400000.000,300000.000 2:5400000.000,300010.000 3:5400010.000,300010.000 "
                              "4:5400010.000,300000.000 1:5400000.000,300000.000 5:0.000,0.000 6:0.000,1.000 "
                              "7:1.000,0.000 5:0.000,0.000"));

    // Nothing stored from a missing file, one without lines, a cut one or a stop.
    const QStringList objects = tableSnapshot(m, "Object");
    const QString bare = dir.filePath(u("bare.dxf"));
    writeFile(bare, dxf({"0|SECTION", "2|ENTITIES", "0|POINT", "10|1", "20|1", "0|ENDSEC", "0|EOF"}));
    const QString cut = dir.filePath(u("cut.dxf"));
    // The line itself is complete and only the closing pairs are absent, so without the check for
    // the end it would be stored as a whole file.
    writeFile(cut, dxf({"0|SECTION", "2|ENTITIES", "0|LINE", "10|1", "20|1", "11|2", "21|2"}));
    EXPECT_EQ(errorOf([&] { Dxf::ImportDxf(*DM1, m.conn(), dir.filePath(u("none.dxf")), gauges); }),
              u("Файл %1 не найден").arg(dir.filePath(u("none.dxf"))));
    EXPECT_TRUE(errorOf([&] { Dxf::ImportDxf(*DM1, m.conn(), bare, gauges); }).startsWith(u("В файле")));
    EXPECT_TRUE(
        errorOf([&] { Dxf::ImportDxf(*DM1, m.conn(), cut, gauges); }).contains(u("без ENDSEC и EOF")));
    gauges.Pump = [&gauges] { gauges.RequestStop(); };
    EXPECT_TRUE(Dxf::ImportDxf(*DM1, m.conn(), path, gauges).Stopped);
    // One comparison covers all four attempts above: a row left by any of them would show here.
    EXPECT_EQ(tableSnapshot(m, "Object"), objects);
    // Without this the export and import below would be stopped as well.
    gauges.Pump = nullptr;

    // Our own export with labels (neither soil groups nor arrows) comes
    // back as its contour's vertices only.
    const RegisterBuilder build(m.conn());
    const int source = build.parcel(
        {.IKN = u("1"), .Address = u("а"), .ID_State = 0, .ID_Type = 0, .Area = 100, .Area_Type = 0});
    // Fractions that are exact in binary, so any difference after the round trip comes from the
    // writing or reading and not from the test's numbers.
    std::vector<RowPoint> ring = SquareRing(5400000.125, 300000.5, 10);
    for (const RowPoint& p : SquareRing(5400002, 300002, 3, false, 5))
        ring.push_back(p);
    build.points(VertexTable::Parcel(), build.contour({.ID_Object = source}), ring);
    Dxf::DxfOptions o;
    // Labels add texts and circles to the file. The import must pass over them, or the parcel
    // would come back with more points than it had.
    o.FlagLabel = o.FlagArea = o.FlagPerimetr = o.FlagPoints = o.FlagNumbers = o.FlagLength = true;
    const QString ours = dir.filePath(u("ours.dxf"));
    Dxf::ExportDxf(m.conn(), {source}, ours, o, kPrecision, gauges);
    Dxf::ImportDxf(*DM1, m.conn(), ours, gauges);
    // Numbers, order and places to three decimals must all agree with the source, so the two rings
    // have to come back as separate rings.
    EXPECT_EQ(vertices(DM1->QbObject->fieldByName(u("ID_Object")).AsInteger()), vertices(source));
}

TEST(DxfImport, GdalMadeFilesGiveGdalsCoordinates) {
    const QString ogr2ogr = toolPath(QStringLiteral("ogr2ogr"));
    if (ogr2ogr.isEmpty())
        GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    if (!pythonHas("osgeo"))
        GTEST_SKIP() << "python3-gdal is not installed";
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("in.csv"));
    // One closed line, two open ones with negative, large and fractional coordinates, and a point,
    // which must give no run.
    writeFile(csv, "id,WKT\n"
                   "1,\"LINESTRING (0 0,0 10,10 10,10 0,0 0)\"\n"
                   "2,\"LINESTRING (-12.5 300,1500000 7.25,3 -4)\"\n"
                   "3,\"POINT (5 5)\"\n"
                   "4,\"LINESTRING (20.125 20,30 30.5)\"\n");
    const QString out = dir.filePath(QStringLiteral("out.dxf"));
    // GDAL writes polygons as hatches, which carry no boundary we read: lines only.
    ToolRun run = runTool(ogr2ogr, {QStringLiteral("-f"), QStringLiteral("DXF"), out, csv});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // Makes sure the file holds the entity this test is about; otherwise equal but empty lists
    // could pass.
    ASSERT_TRUE(readAll(out).contains("LWPOLYLINE"));
    run = gdalRuns(out, true);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // The expected text is what GDAL itself makes of the same file, so no coordinates are written
    // down here.
    EXPECT_EQ(listsText(Dxf::Read(readAll(out), out)), run.out.trimmed());
}

TEST(DxfImport, EzdxfOldStylePolylineGetsNoElevationVertex) {
    if (!pythonHas("ezdxf"))
        GTEST_SKIP() << "python3-ezdxf is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r12.dxf"));
    // The old polyline carries a place of its own for its elevation, which must not turn into a
    // vertex. The text and its layer are both named LINE, so a reader looking for that word
    // anywhere but in group 0 would gather something extra.
    const char* script = R"(
import sys, ezdxf
doc = ezdxf.new('R12')
msp = doc.modelspace()
msp.add_polyline2d([(5, 5), (6, 5), (6, 6)], close=True)
msp.add_text('LINE', dxfattribs={'layer': 'LINE'})
doc.saveas(sys.argv[1])
)";
    const ToolRun run = runTool(systemPython(), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // Three vertices and the closing one, and nothing from the polyline's own place or from the
    // text.
    EXPECT_EQ(listsText(Dxf::Read(readAll(path), path)),
              u("5.000 5.000 0;6.000 5.000 0;6.000 6.000 0;5.000 5.000 0"));
}
