// The shapefile export: file names, rings and their parts, and the three
// files written from a small register on both back ends.
#include "exchange/gis/ShapeExport.h"
#include "common/GreedGauges.h"
#include "common/ShapeFile.h"
#include "exchange/tests/ExchangeDb.h"
#include "exchange/tests/OutsideTools.h"
#include "platform/VlmError.h"
#include "platform/system/DbaseTable.h"
#include "shell/Settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
using Exchange::Ring;
using Exchange::Vertex;

// Builds a ring from {X, Y, number} triples in the register's order, X to the north and Y to the
// east. The number matters as much as the place, because a contour is split into rings where a
// starting number comes back.
Ring ring(std::initializer_list<std::tuple<double, double, int>> points) {
    Ring r;
    for (const auto& [x, y, n] : points)
        r.append({x, y, n});
    return r;
}

// Twice the signed area in the file's plane (x easting, y northing).
double area(const QVector<MapTypes::TMapPoint>& p, int from, int to) {
    // The range must include the closing point, since the sum does not wrap from the last point to
    // the first. The ring (0,0), (0,10), (10,10), (10,0), (0,0) gives 0 - 100 - 100 + 0 = -200, so
    // a negative sum means clockwise.
    double s = 0;
    for (int i = from; i + 1 < to; ++i)
        s += p[i].X * p[i + 1].Y - p[i + 1].X * p[i].Y;
    return s;
}

// A file that cannot be opened reads as empty, so a missing export shows up as a wrong size or
// content in the caller's check.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads a big-endian 32-bit number, the byte order of the length fields in a shapefile header. The
// bytes are copied because the offset need not be aligned, and the caller must make sure that four
// bytes exist there.
int32_t be(const QByteArray& b, int at) {
    uint32_t v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return int32_t(qFromBigEndian(v));
}

// One shape as read back from the files. The starts are indexes into points, so {0, 5} over ten
// points means two parts of five. Both vectors stay empty for a null shape.
struct Record {
    QVector<int32_t> starts;
    QVector<MapTypes::TMapPoint> points;
    bool null = false;
};

QVector<Record> records(const ShapeExport::Targets& t) {
    QVector<Record> out;
    const QVector<MapTypes::TMapObject> index = ShapeFile::ReadIndex(t.Shx);
    ShapeReader r(t.Shp);
    for (qsizetype i = 0; i < index.size(); ++i) {
        Record rec;
        // A null shape is nothing but its 4-byte type, so there are no parts to read.
        if (index[i].ContentLength == 4) {
            rec.null = true;
        } else {
            // Record numbers in a shapefile count from 1, while the index vector counts from 0.
            // ReadHead must come first: it receives the offset and length, and ReadParts is given
            // neither.
            r.ReadHead(int(i + 1), index[i].ShxOffset, index[i].ContentLength);
            r.ReadParts(rec.starts, rec.points);
        }
        out.append(rec);
    }
    return out;
}
} // namespace

// The other suffixes copy the case of the chosen one letter by letter, so "Shp" leads to "Shx",
// "Dbf" and "Cpg". A name that does not end in .shp keeps its whole text and gets a lower-case
// suffix, as "land.txt" becomes "land.txt.shp". A ".shp" in a directory's name does not count.
TEST(ShapeExport, TargetsKeepTheCaseOfTheChosenName) {
    const struct {
        const char* chosen;
        const char* shp;
        const char* shx;
        const char* dbf;
        const char* cpg;
    } cases[] = {
        {"/data/Map/Parcels.shp", "/data/Map/Parcels.shp", "/data/Map/Parcels.shx", "/data/Map/Parcels.dbf",
         "/data/Map/Parcels.cpg"},
        {"/DATA/LAND.SHP", "/DATA/LAND.SHP", "/DATA/LAND.SHX", "/DATA/LAND.DBF", "/DATA/LAND.CPG"},
        {"/d/Ділянки.Shp", "/d/Ділянки.Shp", "/d/Ділянки.Shx", "/d/Ділянки.Dbf", "/d/Ділянки.Cpg"},
        {"/d/land", "/d/land.shp", "/d/land.shx", "/d/land.dbf", "/d/land.cpg"},
        {"/d.shp/land.txt", "/d.shp/land.txt.shp", "/d.shp/land.txt.shx", "/d.shp/land.txt.dbf",
         "/d.shp/land.txt.cpg"},
    };
    for (const auto& c : cases) {
        const ShapeExport::Targets t = ShapeExport::TargetsOf(u(c.chosen));
        EXPECT_EQ(t.Shp, u(c.shp));
        EXPECT_EQ(t.Shx, u(c.shx));
        EXPECT_EQ(t.Dbf, u(c.dbf));
        EXPECT_EQ(t.Cpg, u(c.cpg));
    }
}

TEST(ShapeExport, TemplatesAsLaidOut) {
    const struct {
        ShapeExport::Kind kind;
        // A dBASE header takes 32 bytes, 32 more for each field and one closing byte: 21 fields
        // give 32 + 672 + 1 = 705, 10 give 353 and 12 give 417. A field added to a template must
        // move both lengths here.
        int headerLength, recordLength, fields;
        // Year, month and day as the header stores them, the year counted from 1900: 2026 is 126.
        int date[3];
    } cases[] = {
        {ShapeExport::Kind::Land, 705, 901, 21, {126, 12, 16}},
        {ShapeExport::Kind::Plan, 353, 306, 10, {126, 12, 16}},
        {ShapeExport::Kind::Agro, 417, 287, 12, {126, 12, 16}},
    };
    for (const auto& c : cases) {
        const QByteArray t = ShapeExport::Template(c.kind, QDate(2026, 12, 16));
        // The template is the header and one byte after it. The test stops here on a wrong size,
        // since the checks below index bytes up to 29.
        ASSERT_EQ(t.size(), c.headerLength + 1);
        EXPECT_EQ(t[0], '\x03');
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(quint8(t[1 + i]), c.date[i]);
        // Both lengths are 16-bit numbers with the low byte first: 705 is stored as 193 and 2, for
        // 193 + 2 * 256.
        EXPECT_EQ(quint8(t[8]) | quint8(t[9]) << 8, c.headerLength);
        EXPECT_EQ(quint8(t[10]) | quint8(t[11]) << 8, c.recordLength);
        // Byte 29 of a dBASE header is the language driver, from which readers can pick the code
        // page of the text. It is the same for the three kinds.
        EXPECT_EQ(quint8(t[29]), 0x57);
        EXPECT_EQ(DbaseTable::Parse(t, QStringLiteral("t.dbf")).Fields.size(), c.fields);
    }
}

TEST(ShapeExport, RingsPartsAndOrientation) {
    // A square with a hole, both entered clockwise (north, east, south, west).
    const Ring outer = ring({{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}, {0, 0, 1}});
    // The hole runs the same way round as the outer ring, so its direction in the result has to
    // come from its role and not from the order of entry.
    const Ring hole = ring({{2, 2, 5}, {8, 2, 6}, {8, 8, 7}, {2, 8, 8}, {2, 2, 5}});
    // Three corners without a return to the first, to see the ring closed by the code.
    const Ring open = ring({{20, 20, 1}, {30, 20, 2}, {30, 30, 3}});
    // One contour holding two closed rings, then an unclosed one.
    QVector<Ring> rings = ShapeExport::ParcelRings({outer + hole, open});
    // The first contour is ten points in a row. Number 1 comes back at the fifth point and ends a
    // ring, number 5 comes back at the tenth and ends another. With the second contour that makes
    // three rings.
    ASSERT_EQ(rings.size(), 3);
    EXPECT_EQ(rings[0].size(), 5);
    EXPECT_EQ(rings[1].size(), 5);
    // Three points were entered and the fourth is a copy of the first, hence the X of 20 at the
    // end.
    ASSERT_EQ(rings[2].size(), 4);
    EXPECT_EQ(rings[2].last().X, 20);

    QVector<int32_t> starts;
    QVector<MapTypes::TMapPoint> points;
    ShapeExport::RecordGeometry(rings, starts, points);
    // All rings of a parcel go into one record, one after another: 5 + 5 + 4 = 14 points, with
    // parts beginning at 0, 5 and 10.
    EXPECT_EQ(starts, (QVector<int32_t>{0, 5, 10}));
    ASSERT_EQ(points.size(), 14);
    EXPECT_EQ(points[0], (MapTypes::TMapPoint{0, 0, 0}));
    EXPECT_LT(area(points, 0, 5), 0);   // outer clockwise
    EXPECT_GT(area(points, 5, 10), 0);  // hole counter-clockwise
    EXPECT_LT(area(points, 10, 14), 0); // the open ring, entered counter-clockwise, turned
    // A coordinate X 5400000, Y 300000 is x 300000, y 5400000.
    ShapeExport::RecordGeometry({ring({{5400000, 300000, 1}, {5400010, 300000, 2}, {5400000, 300010, 3}})},
                                starts, points);
    // The two vectors still held the fourteen points of the call before, so this also shows that
    // RecordGeometry replaces their content and does not append to it.
    EXPECT_EQ(points[0], (MapTypes::TMapPoint{300000, 5400000, 0}));

    // Plan contours: the ring-start number after the fourth point splits.
    const struct {
        const char* what;
        Ring points;
        // Expected points per ring, closing point included. In "split" number 1 returns as the
        // fifth point and ends a ring of 5, then 5, 6, 7, 5 make a ring of 4. In the second case 1
        // returns after just two points, which is ignored, and the ring ends at the fifth. The
        // unclosed four points gain a copy of the first.
        QVector<int> sizes;
    } plans[] = {
        {"split",
         ring({{0, 0, 1},
               {0, 5, 2},
               {5, 5, 3},
               {5, 0, 4},
               {0, 0, 1},
               {10, 10, 5},
               {10, 15, 6},
               {15, 15, 7},
               {10, 10, 5}}),
         {5, 4}},
        {"start number too early", ring({{0, 0, 1}, {0, 5, 2}, {0, 0, 1}, {5, 0, 3}, {0, 0, 1}}), {5}},
        {"unclosed", ring({{0, 0, 1}, {0, 5, 2}, {5, 5, 3}, {5, 0, 4}}), {5}},
    };
    for (const auto& p : plans) {
        // Names the case in a failure message, since the sizes alone do not tell which contour
        // went wrong.
        SCOPED_TRACE(p.what);
        QVector<int> sizes;
        for (const Ring& r : ShapeExport::ContourRings(p.points))
            sizes.append(int(r.size()));
        EXPECT_EQ(sizes, p.sizes);
    }
    // What follows "Ділянка № " is taken as the purpose; an address without that beginning comes
    // back whole.
    EXPECT_EQ(ShapeExport::Purpose(u("Ділянка № 15")), u("15"));
    EXPECT_EQ(ShapeExport::Purpose(u("вул. Садова, 1")), u("вул. Садова, 1"));
}

VLM_BOTH_BACKENDS(ShapeExport, LandFilesFromTheRegister, ExchangeDb& t) {
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("Land.SHP"));
    // The chosen suffix is in capitals, so the files are looked up through TargetsOf; a name with
    // ".shx" would not be found on a file system that minds the case.
    const ShapeExport::Targets files = ShapeExport::TargetsOf(chosen);
    GreedGauges gauges;

    // No marked parcel: headers of 50 words with a zero box, the bare template.
    const QDate dayBefore = QDate::currentDate();
    ShapeExport::Result r = ShapeExport::Export(t.conn, {}, ShapeExport::Kind::Land, chosen, gauges);
    EXPECT_EQ(r.Records, 0);
    for (const QString& f : {files.Shp, files.Shx}) {
        const QByteArray b = readAll(f);
        ASSERT_EQ(b.size(), 100) << f.toStdString();
        // The file length at byte 24 is counted in 16-bit words: 50 words are the 100 bytes of a
        // bare header.
        EXPECT_EQ(be(b, 24), 50);
        // Bytes 36 to 67 are the box, four doubles of 8 bytes, which stay zero when there is no
        // shape.
        EXPECT_EQ(b.mid(36, 32), QByteArray(32, '\0'));
    }
    // The table's last update is the export's day.
    const QByteArray empty = readAll(files.Dbf);
    ASSERT_GE(empty.size(), 4);
    const QDate written(1900 + quint8(empty[1]), quint8(empty[2]), quint8(empty[3]));
    EXPECT_TRUE(written == dayBefore || written == QDate::currentDate()) << written.toString().toStdString();
    // The template is built for the date found in the file and not for today, so the comparison
    // holds across midnight too.
    EXPECT_EQ(empty, ShapeExport::Template(ShapeExport::Kind::Land, written));
    EXPECT_EQ(readAll(files.Cpg), QByteArray("1251"));
    EXPECT_FALSE(QFile::exists(files.Prj)); // no parcel, no system

    // The holder and what it names.
    const int people = t.person({.Family = u("Коваль Іван"),
                                 .Family2 = u("Ковалю"),
                                 .Address = u("с. Прибужжя"),
                                 .Taxcode = u("1234567890")});
    const int firm = t.firm({.Name_Who = u("ТОВ Земпроект")});
    const int worker = t.person({.Family = u("Петренко")});
    t.employee(firm, worker);
    const int decision =
        t.decision({.Name = u("Рішення сесії"), .Dec_Date = t.date(2004, 3, 5), .Dec_Num = u("12")});
    const int use =
        t.insert("Uses", {"Name"}, {u("Для ведення особистого селянського господарства")}, "ID_Uses");
    const int farmFirm = t.firm({.Name_Who = u("СВК Світанок")});
    t.insert("Ksp", {"ID_Ksp", "ID_Advice", "ID_Firm", "AgroPas", "CostPas"}, {1, 1, farmFirm, 55.5, 1200});

    // The number has four groups, from which ZONE 01, QUARTER 001 and PART 0015 are cut. The
    // second parcel's last group has three digits, and its PART is expected to be empty.
    const int p1 =
        t.addParcel(u("4810136900:01:001:0015"), u("Ділянка № 15"), {SquareRing(5400000, 300000, 10)});
    t.set("Object", "ID_KSP", 1, "ID_Object", p1);
    const int user = t.holder({.ID_Object = p1,
                               .ID_Type = 0,
                               .ID_TypeOwner = 1,
                               .ID_People = people,
                               .NameUser = u("Коваль І."),
                               .DateFirst = t.date(2004, 1, 1),
                               .DateLast = t.date(2099, 1, 1),
                               .ID_Uses = use,
                               .ID_Decision = decision});
    t.act({.Blank_Num = u("ЯЯ000123"), .ID_TypeLegal = 1, .Link = {user, p1}});
    // Ties the worker to the first parcel through a technical document, which is where its
    // EXECUTOR comes from. The second parcel gets none and falls back on the office name in the
    // settings.
    t.techDoc({.ID_Firm = firm, .ID_People = worker, .ID_User = user, .ID_Object = p1});
    t.soil({.ID_Object = p1, .Name = u("а"), .ID_TypeLand = 13});
    // Two separate contours in one parcel must still give one record with two parts.
    const int p2 = t.addParcel(u("4810136900:01:001:001"), u("вул. Садова, 1"),
                               {SquareRing(100, 100, 10), SquareRing(200, 200, 5)});
    // Left unmarked, and its key is not kept because it is not passed to Export; the four records
    // expected below leave it out.
    t.addParcel(u("3"), u("не відмічена"), {SquareRing(0, 0, 1)}, false);
    // The first contour stops at its fourth corner. It has to be closed with a fifth point, or the
    // second part would begin at 4 and not at 5.
    const int p3 = t.addParcel(u("4"), u("незамкнений"),
                               {{{1, 0, 0}, {2, 0, 10}, {3, 10, 10}, {4, 10, 0}}, SquareRing(50, 50, 5)});
    // A parcel without points still needs a record, a null shape, or the rows of the table would
    // no longer match the shapes.
    const int p4 = t.addParcel(u("5"), u("без точок"), {});

    // The setting is shared beyond this test, so the old text is put back straight after the
    // export, before any check can end the test early.
    const QString office = Settings::Text(Setting::Edit106);
    Settings::SetText(Setting::Edit106, u("РЦ ДЗК"));
    r = ShapeExport::Export(t.conn, {p1, p2, p3, p4}, ShapeExport::Kind::Land, chosen, gauges);
    Settings::SetText(Setting::Edit106, office);
    EXPECT_EQ(r.Records, 4);
    EXPECT_EQ(r.Overflows, 0);
    // The progress display has to be gone when Export returns.
    EXPECT_FALSE(gauges.state().Visible);
    const QVector<Record> recs = records(files);
    ASSERT_EQ(recs.size(), 4);
    EXPECT_EQ(recs[0].starts, (QVector<int32_t>{0}));
    ASSERT_EQ(recs[0].points.size(), 5);
    // X 5400000 and Y 300000 of the register come out swapped, as easting first and northing
    // second.
    EXPECT_EQ(recs[0].points[0], (MapTypes::TMapPoint{300000, 5400000, 0}));
    EXPECT_EQ(recs[1].starts, (QVector<int32_t>{0, 5}));
    EXPECT_EQ(recs[2].starts, (QVector<int32_t>{0, 5}));
    ASSERT_EQ(recs[2].points.size(), 10);
    EXPECT_EQ(recs[2].points[4], recs[2].points[0]);
    EXPECT_TRUE(recs[3].null);
    // The file's box is the register's extent.
    const QByteArray shp = readAll(files.Shp);
    // The box lies in the header as least x, least y, greatest x, greatest y, at bytes 36, 44, 52
    // and 60. The greatest values come from the first parcel, 300000 + 10 and 5400000 + 10.
    EXPECT_EQ(ShapeFile::GetDouble(shp, 36), 0);
    EXPECT_EQ(ShapeFile::GetDouble(shp, 44), 0);
    EXPECT_EQ(ShapeFile::GetDouble(shp, 52), 300010);
    EXPECT_EQ(ShapeFile::GetDouble(shp, 60), 5400010);

    const DbaseTable table = DbaseTable::Read(files.Dbf);
    ASSERT_EQ(table.Records.size(), 4);
    // Looks a cell up by the field's name, so the table of expectations does not depend on the
    // order of the columns.
    auto value = [&](int row, const char* name) { return table.Records[row][table.FieldIndex(u(name))]; };
    const struct {
        int row;
        const char* field;
        // Numbers are compared as the text in the table, with a decimal comma. AREA is 2500
        // although the ring is 10 by 10, so it does not follow from the drawn points; CUTAREA is
        // the same area in hectares, 2500 / 10000 = 0,25.
        QString value;
    } cells[] = {
        {0, "STATION", QString::number(p1)},
        {0, "NAME", u("Ділянка № 15")},
        {0, "PURPOSE", u("Для ведення особистого селянського господарства")},
        {0, "EXECUTOR", u("Петренко")},
        {0, "FAMILY", u("Коваль І.")},
        {0, "AREA", u("2500")},
        {0, "CUTAREA", u("0,25")},
        {0, "REGION", u("Вознесенський район")},
        {0, "ACCEPT", u("Рішення сесії")},
        {0, "KSP", u("СВК Світанок")},
        {0, "PRAVO", u("Право власності на землю")},
        {0, "HOUSE", u("с. Прибужжя")},
        {0, "GROUNDS", u("Пасовища")},
        {0, "NUMBER", u("4810136900:01:001:0015")},
        {0, "ZONE", u("01")},
        {0, "QUARTER", u("001")},
        {0, "PART", u("0015")},
        {0, "IDCODE", u("1234567890")},
        {0, "DECDATE", u("05.03.2004")},
        {0, "DECNUM", u("12")},
        {0, "SITE", QString()},
        {1, "ZONE", u("01")},
        {1, "QUARTER", u("001")},
        {1, "PART", QString()},
        {1, "EXECUTOR", u("РЦ ДЗК")}, // no technical document: the office
        {1, "PURPOSE", QString()},
        {1, "FAMILY", QString()},
        {3, "NAME", u("без точок")},
    };
    for (const auto& c : cells)
        EXPECT_EQ(value(c.row, c.field), c.value) << c.row << ' ' << c.field;
}

VLM_BOTH_BACKENDS(ShapeExport, PlanAndAgroContours, ExchangeDb& t) {
    QTemporaryDir dir;
    GreedGauges gauges;
    const int farmFirm = t.firm({.Name_Who = u("СВК Світанок")});
    // Pasture and arable land get different figures, so that a mix-up of the two pairs of columns
    // shows in the averages below.
    t.insert("Ksp", {"ID_Ksp", "ID_Advice", "ID_Firm", "AgroPas", "CostPas", "AgroRil", "CostRil"},
             {1, 1, farmFirm, 55.5, 1200, 40, 900});
    const int p = t.addParcel(u("1"), u("Ділянка № 1"), {SquareRing(0, 0, 100)});
    t.set("Object", "ID_KSP", 1, "ID_Object", p);
    t.set("Object", "DateTax", t.date(2010, 7, 1), "ID_Object", p);
    // Three points are too few for a plan contour: of the two plans entered here only the second
    // becomes a record.
    t.plan(p, u("а три точки"), {{1, 0, 0}, {2, 0, 5}, {3, 5, 5}});
    // Number 1 returns as the fifth point and number 5 as the ninth, which makes rings of 5 and 4
    // points. The plan and the first soil share this contour.
    const std::vector<RowPoint> split = {{1, 0, 0},   {2, 0, 5},   {3, 5, 5},   {4, 5, 0},  {1, 0, 0},
                                         {5, 10, 10}, {6, 10, 15}, {7, 15, 15}, {5, 10, 10}};
    t.plan(p, u("б два кільця"), split);
    t.soil({.ID_Object = p, .Name = u("а"), .ID_TypeLand = 13, .Agro = 30, .Kof = 1.5, .Cost = 100}, split);
    t.soil({.ID_Object = p, .Name = u("б"), .ID_TypeLand = 1}, SquareRing(20, 20, 5));

    const QString planPath = dir.filePath(QStringLiteral("plan.shp"));
    ShapeExport::Result r = ShapeExport::Export(t.conn, {p}, ShapeExport::Kind::Plan, planPath, gauges);
    EXPECT_EQ(r.Records, 1);
    QVector<Record> recs = records(ShapeExport::TargetsOf(planPath));
    ASSERT_EQ(recs.size(), 1);
    // Both rings stay in one record as two parts; they are not written as two shapes.
    EXPECT_EQ(recs[0].starts, (QVector<int32_t>{0, 5}));
    DbaseTable table = DbaseTable::Read(dir.filePath(QStringLiteral("plan.dbf")));
    ASSERT_EQ(table.Records.size(), 1);
    EXPECT_EQ(table.Records[0][table.FieldIndex(u("LAND"))], u("б два кільця"));
    // The date is the parcel's DateTax, set above to 1 July 2010.
    EXPECT_EQ(table.Records[0][table.FieldIndex(u("DATE"))], u("01.07.2010"));

    const QString agroPath = dir.filePath(QStringLiteral("agro.shp"));
    r = ShapeExport::Export(t.conn, {p}, ShapeExport::Kind::Agro, agroPath, gauges);
    // The Agro kind writes a record for each soil contour, so one parcel gives two.
    EXPECT_EQ(r.Records, 2);
    table = DbaseTable::Read(dir.filePath(QStringLiteral("agro.dbf")));
    ASSERT_EQ(table.Records.size(), 2);
    auto value = [&](int row, const char* name) { return table.Records[row][table.FieldIndex(u(name))]; };
    EXPECT_EQ(value(0, "LAND"), u("Пасовища"));
    EXPECT_EQ(value(0, "AGRO"), u("30"));
    EXPECT_EQ(value(0, "KOF"), u("1,5"));
    // The averages depend on the land type of the row. Type 13, pasture, takes AgroPas 55.5 and
    // CostPas 1200, while type 1, arable land, takes AgroRil 40 in the row after it.
    EXPECT_EQ(value(0, "AVRAGRO"), u("55,5"));
    EXPECT_EQ(value(0, "AVRCOST"), u("1200"));
    EXPECT_EQ(value(1, "LAND"), u("Рілля"));
    EXPECT_EQ(value(1, "AVRAGRO"), u("40"));
}

// A stop or a failure leaves the files of the previous export.
VLM_BOTH_BACKENDS(ShapeExport, StopLeavesThePreviousFiles, ExchangeDb& t) {
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("land.shp"));
    GreedGauges gauges;
    const int p = t.addParcel(u("1"), u("а"), {SquareRing(0, 0, 10)});
    ShapeExport::Export(t.conn, {p}, ShapeExport::Kind::Land, chosen, gauges);
    // The content as well as the list of names is kept: the first shows an overwritten file, the
    // second a leftover working file, for which hidden files are listed too.
    const QByteArray before = readAll(chosen);
    const QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // Another parcel makes the second export differ from the first; otherwise equal files would
    // prove nothing.
    const int second = t.addParcel(u("2"), u("б"), {SquareRing(50, 50, 10)});
    // Asks for the stop from within the export, as a user would during the work, when Export calls
    // Pump.
    gauges.Pump = [&gauges] { gauges.RequestStop(); };
    const ShapeExport::Result r =
        ShapeExport::Export(t.conn, {p, second}, ShapeExport::Kind::Land, chosen, gauges);
    EXPECT_TRUE(r.Stopped);
    EXPECT_EQ(readAll(chosen), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), names);
    EXPECT_FALSE(gauges.state().Visible);
}

// The files as GDAL reads them: polygons, their count and extent, the
// Cyrillic attributes through the ".cpg", valid rings with the register's
// areas, and shapelib's offsets.
VLM_BOTH_BACKENDS(ShapeExport, ReadByOtherTools, ExchangeDb& t) {
    const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    if (ogrinfo.isEmpty())
        GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("land.shp"));
    const int p1 = t.addParcel(u("1"), u("Ділянка № 1"), {SquareRing(5400000, 300000, 10)});
    // The hole's points are added to the same contour, numbered from 6 so that they do not repeat
    // the outer ring's numbers. The area left is 20 * 20 - 10 * 10 = 300, the figure expected from
    // the script below.
    std::vector<RowPoint> holed = SquareRing(5400100, 300100, 20);
    for (const RowPoint& p : SquareRing(5400105, 300105, 10, true, 6))
        holed.push_back(p);
    const int p2 = t.addParcel(u("2"), u("вул. Садова, 2"), {holed});
    const int p3 = t.addParcel(u("3"), u("без точок"), {});
    GreedGauges gauges;
    ShapeExport::Export(t.conn, {p1, p2, p3}, ShapeExport::Kind::Land, chosen, gauges);

    // Returns standard output only. A program that fails to start or runs over a minute gives
    // empty or partial text, which the checks on its content then report.
    auto run = [](const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString summary = run(ogrinfo, {QStringLiteral("-al"), QStringLiteral("-so"), chosen});
    EXPECT_TRUE(summary.contains(u("Geometry: Polygon"))) << summary.toStdString();
    // The parcel without points counts as a feature as well.
    EXPECT_TRUE(summary.contains(u("Feature Count: 3"))) << summary.toStdString();
    EXPECT_TRUE(
        summary.contains(u("Extent: (300000.000000, 5400000.000000) - (300120.000000, 5400120.000000)")))
        << summary.toStdString();
    const QString all = run(ogrinfo, {QStringLiteral("-al"), chosen});
    EXPECT_TRUE(all.contains(u("NAME (String) = Ділянка № 1"))) << all.toStdString();
    EXPECT_TRUE(all.contains(u("NAME (String) = вул. Садова, 2")));

    // GDAL's Python bindings and shapely, where a python3 has them.
    for (const QString& python :
         {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable(u("python3"))}) {
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import osgeo, shapely")});
        // Covers a python3 that is absent, hangs or lacks one of the modules; the next one is then
        // tried. If neither will do, this part is passed over without a failure.
        if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit ||
            probe.exitCode() != 0)
            continue;
        // One line per record, in the order of the keys: the square of 100, the holed parcel of
        // 300 and the null shape.
        EXPECT_EQ(run(python, {QStringLiteral(VLM_TEST_DATA "/check_shapes.py"), chosen}),
                  u("1 100.00\n1 300.00\nnull\n"));
        break;
    }
    const QString shpdump = QStandardPaths::findExecutable(QStringLiteral("shpdump"));
    if (!shpdump.isEmpty()) {
        const QString dump = run(shpdump, {chosen});
        EXPECT_TRUE(dump.contains(u("Shapefile Type: Polygon   # of Shapes: 3"))) << dump.toStdString();
        EXPECT_TRUE(dump.contains(u("Shape:0 (Polygon)  nVertices=5, nParts=1"))) << dump.toStdString();
        // Ten vertices in two parts are the outer ring and the hole, five points each with the
        // closing one.
        EXPECT_TRUE(dump.contains(u("Shape:1 (Polygon)  nVertices=10, nParts=2"))) << dump.toStdString();
    }
}

// The name comes from the system's code, the meridian given as a parameter and the zone in the
// millions of the easting. An easting of 6300000 is zone 6, whose 6-degree meridian is 6 * 6 - 3 =
// 33, so "33" agrees and "27" gives no name. For 3-degree zones the meridian is 3 * zone: zone 10
// is 30. Anything contradictory or undecided gives an empty name, not a guess.
TEST(ShapeExport, CoordinateSystemByItsCodeAndParameter) {
    const QString gk = u("Pulkovo 1942 / Gauss-Kruger "), gk3 = u("Pulkovo 1942 / 3-degree Gauss-Kruger ");
    const struct {
        std::optional<int> system;
        const char* param;
        double x0, x1; // eastings; northings 5400000 .. 5400100, or degrees for WGS 84
        QString name;
    } cases[] = {
        {0, "", 6300000, 6300100, gk + u("zone 6")},
        {0, "33", 6300000, 6300100, gk + u("zone 6")},
        {0, "33", 300000, 300100, gk + u("CM 33E")},
        {0, "27", 6300000, 6300100, QString()}, // the zone says 33
        {0, "30", 300000, 300100, QString()},   // no 6-degree meridian
        {0, "", 300000, 300100, QString()},     // neither zone nor meridian
        {0, "", 5999990, 6000010, QString()},   // across two zones
        {1, "30", 300000, 300100, gk3 + u("CM 30E")},
        {1, "30", 10300000, 10300100, gk3 + u("zone 10")},
        {1, "", 10300000, 10300100, gk3 + u("zone 10")},
        {1, "", 300000, 300100, QString()},
        {1, "Х", 300000, 300100, QString()},
        {2, "Х", 300000, 300100, QString()},
        {3, "", 300000, 300100, QString()},
        {4, "", 31.9, 31.95, u("WGS 84")},
        {4, "", 300000, 300100, QString()},
        {std::nullopt, "33", 300000, 300100, QString()},
    };
    for (const auto& c : cases) {
        // The WGS 84 case with eastings in metres gets northings in metres too; it must be refused
        // because such numbers cannot be degrees.
        const bool degrees = c.system == 4 && c.x1 < 180;
        const double y0 = degrees ? 47.5 : 5400000, y1 = degrees ? 47.6 : 5400100;
        EXPECT_EQ(ShapeExport::CrsName(c.system, u(c.param), c.x0, y0, c.x1, y1), c.name)
            << c.system.value_or(-1) << ' ' << c.param << ' ' << c.x0;
    }
    // PROJ knows every name given, and an unknown one gives no file text.
    for (const QString& name :
         {gk + u("zone 6"), gk + u("CM 33E"), gk3 + u("CM 30E"), gk3 + u("zone 10"), u("WGS 84")})
        EXPECT_TRUE(ShapeExport::PrjText(name).startsWith(name == u("WGS 84") ? "GEOGCS[" : "PROJCS["))
            << name.toStdString();
    // 31 is not a multiple of 3, so there is no such 3-degree meridian. The result is an empty
    // text, not an exception.
    EXPECT_TRUE(ShapeExport::PrjText(gk3 + u("CM 31E")).isEmpty());
}

// The side files as GDAL reads them: the table's date, the ".prj" matched
// with the EPSG system the parcels are in, and the attribute columns with
// the register's values.
VLM_BOTH_BACKENDS(ShapeExport, SystemAndAttributesAsGdalReadsThem, ExchangeDb& t) {
    if (!pythonHas("osgeo"))
        GTEST_SKIP() << "python3-gdal is not installed";
    QTemporaryDir dir;
    GreedGauges gauges;
    // Adds a square parcel with its system and parameter; without a system the Coord_System column
    // is left as addParcel made it.
    auto parcel = [&t](const char* ikn, const char* address, double x, double y, double side,
                       std::optional<int> system, const char* param) {
        const int id = t.addParcel(u(ikn), u(address), {SquareRing(x, y, side)});
        if (system)
            t.set("Object", "Coord_System", *system, "ID_Object", id);
        t.set("Object", "Coord_Param", u(param), "ID_Object", id);
        return id;
    };
    const int cm30 = parcel("1", "Ділянка № 1", 5400000, 300000, 10, 1, "30");
    const int zone6 = parcel("2", "Ділянка № 2", 5400000, 6300000, 10, 0, "");
    // X is the latitude and Y the longitude here, and the side is 0.001 of a degree.
    const int wgs = parcel("3", "Ділянка № 3", 47.5, 31.9, 0.001, 4, "");
    const int sk63 = parcel("4", "Ділянка № 4", 5400000, 300000, 10, 2, "Х");
    const int people = t.person({.Family = u("Коваль Іван")});
    const int use = t.insert("Uses", {"Name"}, {u("Для будівництва житлового будинку")}, "ID_Uses");
    t.holder({.ID_Object = cm30,
              .ID_Type = 0,
              .ID_TypeOwner = 1,
              .ID_People = people,
              .NameUser = u("Коваль І."),
              .DateFirst = t.date(2004, 1, 1),
              .ID_Uses = use});
    const QString office = Settings::Text(Setting::Edit106);
    Settings::SetText(Setting::Edit106, u("РЦ ДЗК"));

    const QString chosen = dir.filePath(QStringLiteral("land.shp"));
    // Exports the given parcels over the same files and returns the script's lines: the table's
    // date, the system found, then the attributes. Since the files are reused, each call also
    // tests what the one before left behind.
    auto read = [&](const QList<int>& keys) {
        ShapeExport::Export(t.conn, keys, ShapeExport::Kind::Land, chosen, gauges);
        const ToolRun run =
            runTool(systemPython(), {QStringLiteral(VLM_TEST_DATA "/check_shape_attrs.py"), chosen,
                                     u("STATION"), u("NAME"), u("PURPOSE"), u("EXECUTOR")});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        return run.out.trimmed().split(QLatin1Char('\n'));
    };
    const QStringList first = read({cm30});
    // One parcel gives three lines; the test stops on another count because all three are indexed
    // below.
    ASSERT_EQ(first.size(), 3) << first.join(u("|")).toStdString();
    EXPECT_EQ(first[0], QDate::currentDate().toString(Qt::ISODate));
    EXPECT_EQ(first[1], u("EPSG:2585"));
    // STATION holds the parcel's key. There is no technical document, so EXECUTOR is the office
    // name set above.
    EXPECT_EQ(first[2], u("%1|Ділянка № 1|Для будівництва житлового будинку|РЦ ДЗК").arg(cm30));
    // value(1) gives an empty string when the script printed too little, so the check fails
    // without reading past the list.
    EXPECT_EQ(read({zone6}).value(1), u("EPSG:28406"));
    EXPECT_EQ(read({wgs}).value(1), u("EPSG:4326"));
    // Parcels in two systems, or in one that cannot be told: no ".prj", and
    // none left from the export before.
    EXPECT_EQ(read({cm30, zone6}).value(1), u("none"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("land.prj"))));
    // Puts a ".prj" back, so that the export after it again has one to remove.
    EXPECT_EQ(read({zone6}).value(1), u("EPSG:28406"));
    EXPECT_EQ(read({sk63}).value(1), u("none"));
    Settings::SetText(Setting::Edit106, office);
}
