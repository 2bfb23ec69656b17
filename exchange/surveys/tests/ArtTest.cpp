// The ART text: the two variants as written (columns, the exchanged first
// and last vertex lines, the neighbour marks and descriptions), the reader's
// records, and the register's parcels written and read back.
#include "exchange/surveys/Art.h"
#include "common/GreedGauges.h"
#include "common/VlmFunctionsText.h"
#include "exchange/tests/ExchangeDb.h"
#include "exchange/tests/ImportModules.h"
#include "exchange/tests/TextPrint.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/system/CodePage.h"
#include "testsupport/RegisterBuilder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <iomanip>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// A square contour of five rows from (x, y), side 10: north, east, south,
// west; the first vertex repeated.
QVector<Art::Vertex> square(double x, double y) {
    const double places[][2] = {{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}, {x, y}};
    QVector<Art::Vertex> out;
    for (int i = 0; i < 5; ++i)
        out.append({double(i < 4 ? i + 1 : 1), places[i][0], places[i][1], 10.0, {}});
    return out;
}
} // namespace

TEST(ArtWriter, CoordinatesOnly) {
    Art::Parcel p;
    p.Contours = {square(5400000.125, 300000.5)};
    const QStringList lines = Art::ParcelLines(p, Art::Variant::Coordinates);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("5"));
    // X ends at column 36, Y at 46, two decimals with ".".
    EXPECT_EQ(lines[1], QStringLiteral("1") + QString(25, ' ') + QStringLiteral("5400000.12") +
                            QStringLiteral(" 300000.50"));
    EXPECT_EQ(lines[5].left(1), QStringLiteral("1"));
    EXPECT_EQ(lines[6], QStringLiteral("///"));
    // A number and X longer than 36 characters widen the field by a blank.
    Art::Parcel wide;
    wide.Contours = {{{123456789012345678901234567.0, 1234567890123456.0, 2, {}, {}}}};
    EXPECT_EQ(Art::ParcelLines(wide, Art::Variant::Coordinates)[1],
              QStringLiteral("1,23456789012346E26 1234567890123456.00   2.00"));
}

// Seven-digit northings and eastings (and a five-digit length) fill their
// fields whole: each value stays a word of its own, and the reader gets
// back every vertex and mark as written, in both variants.
TEST(ArtWriter, RealCoordinatesReadBack) {
    const struct {
        double x, y, length;
    } cases[] = {
        {5054000.004, 1300000.006, 10},
        {5054000.25, 4300000.5, 12345.67},
        {12345678.25, 98765432.75, 10},
        {5054000, 300000, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.x, 0, 'f', 3).arg(c.y, 0, 'f', 3).toStdString());
        Art::Parcel p;
        p.Holder = u("Іваненко І. І.");
        p.Contours = {square(c.x, c.y)};
        for (Art::Vertex& v : p.Contours[0])
            v.LenLine = c.length;
        // Vertex 3 is reached heading east (A 90): D = 100 + 90 - 180.
        p.Contours[0][2].Vectors = {{u("А"), 100, u("Петренко"), u("рілля"), QString()}};
        for (const Art::Variant variant : {Art::Variant::Coordinates, Art::Variant::Descriptions}) {
            const QStringList lines = Art::ParcelLines(p, variant);
            const QVector<Art::Record> back = Art::Read(lines, 0);
            ASSERT_EQ(back.size(), 1) << lines.join(u("\n")).toStdString();
            ASSERT_EQ(back[0].Points.size(), 5) << lines.join(u("\n")).toStdString();
            // The descriptions variant exchanges the first and closing
            // vertices, which are one place.
            const bool described = variant == Art::Variant::Descriptions;
            for (int i = 0; i < 5; ++i) {
                const Art::Vertex& want = p.Contours[0][i];
                const Art::Point& got = back[0].Points[i];
                EXPECT_EQ(got.Number, want.Number) << i;
                EXPECT_EQ(got.X, VlmFunctions::RoundDecimals(2, want.X)) << i;
                EXPECT_EQ(got.Y, VlmFunctions::RoundDecimals(2, want.Y)) << i;
            }
            if (described) {
                ASSERT_EQ(back[0].Points[2].Segments.size(), 1) << lines[4].toStdString();
                EXPECT_EQ(back[0].Points[2].Segments[0].Litera, u("А"));
                EXPECT_EQ(back[0].Points[2].Segments[0].Opismej, u("Петренко"));
                // Turned back by the incoming side: 10 + 180 - 90.
                EXPECT_EQ(back[0].Points[2].Segments[0].Gradus.value_or(0), 100);
            }
        }
    }
}

TEST(ArtWriter, DescriptionsVariant) {
    Art::Parcel p;
    p.Holder = u("Іваненко І. І.");
    p.Contours = {square(100, 200)};
    // Vertex 2 is reached heading north (A 0), vertex 3 heading east (A 90).
    p.Contours[0][1].Vectors = {{u("А"), 180, u("Петренко"), u("ріллі"), u("с. Нове")}};
    p.Contours[0][2].Vectors = {{u("Б"), 180, u("дорога"), QString(), QString()},
                                {u("В"), 0, u("не пишеться"), QString(), QString()}};
    const QStringList lines = Art::ParcelLines(p, Art::Variant::Descriptions);
    ASSERT_EQ(lines.size(), 2 + 5 + 1 + 2);
    EXPECT_EQ(lines[0], u("Іваненко І. І."));
    EXPECT_EQ(lines[1], QStringLiteral("l"));
    // The first vertex line is the closing vertex's, with its length; the
    // last one the first vertex's, number and place only.
    EXPECT_EQ(lines[2], QStringLiteral("  1") + QString(21, ' ') + QStringLiteral("10") + QString(4, ' ') +
                            QStringLiteral("100.00") + QString(4, ' ') + QStringLiteral("200.00"));
    EXPECT_EQ(lines[6], QStringLiteral("  1") + QString(27, ' ') + QStringLiteral("100.00") +
                            QString(4, ' ') + QStringLiteral("200.00"));
    // Marks from column 49: the letter, then D = Gradus + A - 180.
    EXPECT_EQ(lines[3].mid(48), u("А"));
    EXPECT_EQ(lines[4].mid(48), u("Б 90"));
    EXPECT_EQ(lines[7], QStringLiteral("///"));
    EXPECT_EQ(lines[8], u("АБ Петренко ріллі с. Нове"));
    EXPECT_EQ(lines[9], u("БА дорога  "));

    // Two marks at one vertex: a blank before the second, though the line
    // passed column 48 already, and the reader reads both back.
    Art::Parcel two = p;
    two.Contours[0][2].Vectors = {{u("Б"), 100, u("дорога"), QString(), QString()},
                                  {u("В"), 80, u("ліс"), QString(), QString()}};
    const QStringList marked = Art::ParcelLines(two, Art::Variant::Descriptions);
    EXPECT_EQ(marked[4].mid(48), u("Б 10 В -10"));
    const QVector<Art::Record> back = Art::Read(marked, 0);
    ASSERT_EQ(back.size(), 1);
    ASSERT_EQ(back[0].Points.size(), 5);
    ASSERT_EQ(back[0].Points[2].Segments.size(), 2);
    EXPECT_EQ(back[0].Points[2].Segments[1].Litera, u("В"));
    EXPECT_EQ(back[0].Points[2].Segments[1].Gradus.value_or(0), 80);

    // Nothing described: nothing after "///".
    Art::Parcel bare;
    bare.Contours = {square(1, 1)};
    EXPECT_EQ(Art::ParcelLines(bare, Art::Variant::Descriptions).last(), QStringLiteral("///"));
}

TEST(ArtReader, RecordsAddressesAndRings) {
    QStringList lines;
    for (int r = 0; r < 10; ++r)
        lines << QStringLiteral("5") << QStringLiteral("1 10.00 20.00") << QStringLiteral("2 30.00 20.00")
              << QStringLiteral("3 30.00 40.00") << QStringLiteral("4 10.00 40.00")
              << QStringLiteral("5 10.00 20.00") << QStringLiteral("///");
    const QVector<Art::Record> records = Art::Read(lines, 0);
    ASSERT_EQ(records.size(), 10);
    EXPECT_EQ(records[0].Address, u("ділянка № 001"));
    EXPECT_EQ(records[1].Address, u("ділянка № 002"));
    EXPECT_EQ(records[9].Address, u("ділянка № 010"));
    ASSERT_EQ(records[0].Points.size(), 5);
    EXPECT_EQ(records[0].Points[4].Number, 1);
    EXPECT_EQ(records[0].Points[2].X, 30);
    EXPECT_EQ(records[0].Points[2].Y, 40);

    // With descriptions: letters and angles, the angle turned by the
    // incoming side (north: 90 becomes 270), descriptions by first letter.
    const QStringList described = {
        u("Іваненко"),
        QStringLiteral("l"),
        QStringLiteral("  1  10.00  100.00  200.00"),
        u("  2  10.00  110.00  200.00  А 90"),
        u("  3  10.00  110.00  210.00  Б 0 В"),
        QStringLiteral("///"),
        u("АБ Петренко ріллі с. Нове"),
        u("БА дорога"),
        u("ВБ ліс"),
    };
    const QVector<Art::Record> d = Art::Read(described, 0);
    ASSERT_EQ(d.size(), 1);
    ASSERT_EQ(d[0].Points.size(), 3);
    ASSERT_EQ(d[0].Points[1].Segments.size(), 1);
    EXPECT_EQ(d[0].Points[1].Segments[0].Gradus, 270);
    EXPECT_EQ(d[0].Points[1].Segments[0].Opismej, u("Петренко"));
    EXPECT_EQ(d[0].Points[1].Segments[0].OpisDel, u("ріллі с. Нове"));
    ASSERT_EQ(d[0].Points[2].Segments.size(), 2);
    EXPECT_EQ(d[0].Points[2].Segments[0].Gradus, 90); // 0 + 180 - 90
    EXPECT_EQ(d[0].Points[2].Segments[1].Litera, u("В"));
    EXPECT_FALSE(d[0].Points[2].Segments[1].Gradus);
    EXPECT_EQ(d[0].Points[2].Segments[1].Opismej, u("ліс"));

    // Strict numbers: the line named, nothing returned.
    const struct {
        QStringList text;
        const char* message;
    } bad[] = {
        {{QStringLiteral("5"), QStringLiteral("1 10.00 2O.00"), QStringLiteral("///")},
         "Строка 2: Y «2O,00»"},
        {{QStringLiteral("5"), QStringLiteral("1 10.00 20.00"), u("текст серед точок")}, "Строка 3"},
        {{QStringLiteral("h"), QStringLiteral("l"), u("1 1 2 3 А x"), QStringLiteral("///")},
         "Строка 3: угол"},
    };
    for (const auto& b : bad)
        EXPECT_TRUE(errorOf([&] { Art::Read(b.text, 0); }).contains(u(b.message)))
            << errorOf([&] { Art::Read(b.text, 0); }).toStdString();
}

// A fixture with two-decimal coordinates written in both variants (decoded
// by iconv), then read back: the same vertex numbers and coordinates.
VLM_BOTH_BACKENDS(ArtStore, ExportThenImport, DbKind kind) {
    Modules m(kind);
    const RegisterBuilder build(m.conn());
    const int id = build.parcel({.IKN = u("4810136900:01:001:0015"),
                                 .Address = u("вул. Садова 1"),
                                 .ID_State = 0,
                                 .ID_Type = 0,
                                 .Area = 100,
                                 .Area_Type = 0,
                                 .Ok = u("ю")});
    build.points(VertexTable::Parcel(), build.contour({.ID_Object = id}),
                 SquareRing(5400000.25, 300000.5, 12.75));
    startRegister(m);
    QTemporaryDir dir;
    GreedGauges gauges;
    const std::optional<QStringList> lines = Art::Build(m.conn(), {id}, Art::Variant::Coordinates, gauges);
    ASSERT_TRUE(lines);
    const QString path = dir.filePath(u("ділянки.art"));
    Art::Save(path, *lines);
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1251"),
                                          QStringLiteral("-t"), QStringLiteral("UTF-8"), path});
    ASSERT_TRUE(iconv.waitForFinished(10000));
    const QStringList read = QString::fromUtf8(iconv.readAllStandardOutput()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(read.mid(0, read.size() - 1), *lines);
    EXPECT_TRUE(Art::Build(m.conn(), {id}, Art::Variant::Descriptions, gauges));

    const Art::ImportResult r = Art::Store(*DM1, m.conn(), Art::Read(read, 0), gauges);
    EXPECT_EQ(r.Parcels, 1);
    const int copy = DM1->QbObject->fieldByName(u("ID_Object")).AsInteger();
    ASSERT_NE(copy, id);
    EXPECT_EQ(DM1->QbObject->fieldByName(u("Address")).AsString(), u("ділянка № 001"));
    auto vertices = [&](int parcel) {
        QStringList out;
        QSqlQuery q =
            m.run(QStringLiteral("Select P.Number, P.X, P.Y From Point P Join Polygon G On "
                                 "G.ID_Polygon = P.ID_Polygon Where G.ID_Object = ? Order By P.SortNumber"),
                  {parcel});
        while (q.next())
            out << QStringLiteral("%1 %2 %3")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toDouble(), 0, 'f', 2)
                       .arg(q.value(2).toDouble(), 0, 'f', 2);
        return out;
    };
    EXPECT_EQ(vertices(copy), vertices(id));
    EXPECT_EQ(vertices(copy).size(), 5);

    // Segments of a described record, with a stop storing nothing.
    const QStringList described = {u("Іваненко"),
                                   QStringLiteral("l"),
                                   QStringLiteral("  1  10.00  100.00  200.00"),
                                   u("  2  10.00  110.00  200.00  А 90"),
                                   QStringLiteral("///"),
                                   u("АБ Петренко ріллі")};
    Art::Store(*DM1, m.conn(), Art::Read(described, 0), gauges);
    EXPECT_EQ(m.value(QStringLiteral("Select Gradus From Vector Where Litera = ?"), {u("А")}).toDouble(),
              270);
    EXPECT_EQ(m.value(QStringLiteral("Select Vector From Vector Where Litera = ?"), {u("А")}).toInt(), 4);
    EXPECT_EQ(m.value(QStringLiteral("Select Opismej From Vector Where Litera = ?"), {u("А")}).toString(),
              u("Петренко"));
    const QStringList objects = tableSnapshot(m, "Object");
    gauges.Pump = [&gauges] { gauges.RequestStop(); };
    EXPECT_TRUE(Art::Store(*DM1, m.conn(), Art::Read(described, 0), gauges).Stopped);
    EXPECT_EQ(tableSnapshot(m, "Object"), objects);
}

// A parcel at (x, y) with its lengths and two neighbours' marks at one
// vertex, written in both variants from one register, read into a new one
// and written again: the vertices read back are the ones first written, and the
// first text comes back, but for the holder line, which the reader does not
// store (its parcels are named by their order).
namespace {
QStringList vertexRows(DbConnection& conn, int parcel) {
    QStringList out;
    QSqlQuery q(conn.database());
    q.prepare(QStringLiteral("Select P.Number, P.X, P.Y From Point P Join Polygon G On "
                             "G.ID_Polygon = P.ID_Polygon Where G.ID_Object = ? Order By P.SortNumber"));
    q.addBindValue(parcel);
    EXPECT_TRUE(q.exec());
    while (q.next())
        out << QStringLiteral("%1 %2 %3")
                   .arg(q.value(0).toInt())
                   .arg(q.value(1).toDouble(), 0, 'f', 3)
                   .arg(q.value(2).toDouble(), 0, 'f', 3);
    return out;
}

void originalTextComesBack(DbKind kind, double x, double y) {
    auto source = ExchangeDb::open(kind);
    ExchangeDb& t = *source;
    const int id = t.addParcel(u("4810136900:01:001:0015"), u("вул. Садова 1"),
                               {{{1, x, y}, {2, x + 30, y}, {3, x + 30, y + 40}, {4, x, y + 40}, {1, x, y}}});
    t.holder(
        {.ID_Object = id, .ID_Type = 0, .NameUser = u("Іваненко І. І."), .DateFirst = t.date(2004, 1, 1)});
    Geometry::Db::RecalcContours(t.conn, id, Geometry::Db::RecalcSettingsFromSettings());
    const QVariantList keys = t.column(u("Select ID_Point From Point Order By SortNumber"));
    t.neighbour(
        {.ID_Point = keys[2].toInt(), .Litera = u("А"), .Opismej = u("Петренко"), .OpisDel = u("рілля")});
    t.neighbour({.ID_Point = keys[2].toInt(), .Litera = u("Б"), .Opismej = u("дорога")});
    t.exec("Update Vector Set Gradus = 100 Where Litera = ?", {u("А")});
    t.exec("Update Vector Set Gradus = 250.5 Where Litera = ?", {u("Б")});

    Modules m(kind);
    startRegister(m);
    for (const Art::Variant variant : {Art::Variant::Coordinates, Art::Variant::Descriptions}) {
        SCOPED_TRACE(int(variant));
        m.run(u("Delete From Vector"));
        m.run(u("Delete From Point"));
        m.run(u("Delete From Polygon"));
        m.run(u("Delete From ObjShp"));
        m.run(u("Delete From Object"));
        DM1->QbObject->refresh();
        GreedGauges gauges;
        const std::optional<QStringList> original = Art::Build(t.conn, {id}, variant, gauges);
        ASSERT_TRUE(original);
        QTemporaryDir dir;
        const QString path = dir.filePath(u("ділянки.art"));
        Art::Save(path, *original);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList read = CodePage::fromCp1251(f.readAll()).split(u("\r\n"));
        const Art::ImportResult r = Art::Store(*DM1, m.conn(), Art::Read(read, 0), gauges);
        ASSERT_EQ(r.Parcels, 1);
        const int copy = m.value(u("Select ID_Object From Object")).toInt();
        EXPECT_EQ(vertexRows(m.conn(), copy), vertexRows(t.conn, id));
        EXPECT_EQ(vertexRows(m.conn(), copy).size(), 5);
        // The lengths come from the register's recalculation, as after any edit.
        Geometry::Db::RecalcContours(m.conn(), copy, Geometry::Db::RecalcSettingsFromSettings());
        const std::optional<QStringList> again = Art::Build(m.conn(), {copy}, variant, gauges);
        ASSERT_TRUE(again);
        ASSERT_EQ(again->size(), original->size()) << original->join(u("\n")).toStdString();
        const qsizetype from = variant == Art::Variant::Descriptions ? 1 : 0;
        EXPECT_EQ(again->mid(from), original->mid(from)) << original->join(u("\n")).toStdString();
        if (variant == Art::Variant::Descriptions) {
            EXPECT_EQ(original->first(), u("Іваненко І. І."));
            EXPECT_TRUE(original->join(u("\n")).contains(u("А 10 Б 160,5")))
                << original->join(u("\n")).toStdString();
        }
    }
}
} // namespace

VLM_BOTH_BACKENDS(ArtStore, TheOriginalTextComesBack, DbKind kind) {
    // Local coordinates, and real ones of seven digits filling every field.
    for (const auto& [x, y] : {std::pair{5000.0, 3000.0}, std::pair{5054000.0, 1300000.0}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(x).arg(y).toStdString());
        originalTextComesBack(kind, x, y);
    }
}

// Five corners at real coordinates, typed open (the first corner not
// repeated) or closed, a neighbour entered at every corner through the
// working module, no holder (a blank holder line): written in either
// variant and read back through the program's own import, the new parcel
// has the first one's vertices (a ring typed open comes back closed by its
// first corner), its area and, in the descriptions variant, its neighbours
// with their angles and each corner's letter.
namespace {
struct CornerRow {
    double Number, X, Y;
    QString Litera;
    bool operator==(const CornerRow&) const = default;
};

[[maybe_unused]] void PrintTo(const CornerRow& r, std::ostream* os) {
    *os << r.Number << ' ' << std::fixed << std::setprecision(2) << r.X << ' ' << r.Y << ' '
        << r.Litera.toStdString();
}

std::vector<CornerRow> cornerRows(Modules& m, int parcel) {
    std::vector<CornerRow> out;
    QSqlQuery q = m.run(QStringLiteral("Select P.Number, P.X, P.Y, P.Litera From Point P Join Polygon G On "
                                       "G.ID_Polygon = P.ID_Polygon Where G.ID_Object = ? "
                                       "Order By P.SortNumber"),
                        {parcel});
    while (q.next())
        out.push_back({q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(),
                       q.value(3).toString().trimmed()});
    return out;
}

QStringList neighbourRows(Modules& m, int parcel) {
    QStringList out;
    QSqlQuery q =
        m.run(QStringLiteral(
                  "Select P.Number, V.Litera, V.Gradus, V.Opismej, V.OpisDel From Vector V Join Point P On "
                  "P.ID_Point = V.ID_Point Join Polygon G On G.ID_Polygon = P.ID_Polygon "
                  "Where G.ID_Object = ? Order By V.Litera"),
              {parcel});
    while (q.next())
        // The file holds a neighbour as one text: its description's first
        // word is read back as the description, the rest as the neighbour.
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(q.value(0).toDouble())
                   .arg(q.value(1).toString(), QString::number(q.value(2).toDouble(), 'f', 2),
                        (q.value(3).toString() + u(" ") + q.value(4).toString()).trimmed());
    return out;
}

// The parcel exported to an ART file of the variant, read back from the file
// (Windows-1251) and stored by the import: the new parcel's key (0 after a
// failure) and the file's lines.
struct ArtCopy {
    int copy = 0;
    QString file;
};
ArtCopy throughArtFile(Modules& m, int id, Art::Variant variant) {
    GreedGauges gauges;
    const std::optional<QStringList> lines = Art::Build(m.conn(), {id}, variant, gauges);
    if (!lines) {
        ADD_FAILURE() << "the export wrote nothing";
        return {};
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u("ділянки.art"));
    Art::Save(path, *lines);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no file " << path.toStdString();
        return {};
    }
    const QStringList read = CodePage::fromCp1251(f.readAll()).split(u("\r\n"));
    EXPECT_EQ(Art::Store(*DM1, m.conn(), Art::Read(read, 0), gauges).Parcels, 1);
    const int copy = m.value("Select Max(ID_Object) From Object").toInt();
    EXPECT_NE(copy, id);
    return {copy == id ? 0 : copy, lines->join(u("\n"))};
}
} // namespace

VLM_BOTH_BACKENDS(ArtStore, RingsTypedOpenOrClosedComeBackWhole, DbKind kind) {
    // A house-shaped plot: an 80 by 60 m rectangle and a 20 m gable, 5 600 m².
    const double x = 5412345.25, y = 1298765.5;
    const QList<QPointF> corners = {{x, y}, {x + 60, y}, {x + 80, y + 40}, {x + 60, y + 80}, {x, y + 80}};
    const QStringList neighbours = {u("землі запасу"), u("польова дорога"), u("лісосмуга"), u("рілля"),
                                    u("пасовище")};
    for (const bool closed : {false, true}) {
        for (const Art::Variant variant : {Art::Variant::Coordinates, Art::Variant::Descriptions}) {
            SCOPED_TRACE(std::string(closed ? "closed" : "open") + " variant " +
                         std::to_string(int(variant)));
            Modules m(kind);
            m.run("Delete From TypeLitera");
            for (const char* l : {"А", "Б", "В", "Г", "Д"})
                m.run("Insert Into TypeLitera (Litera) Values (?)", {u(l)});
            const RegisterBuilder build(m.conn());
            const int id = build.parcel({.IKN = u("4810136900:01:001:0015"), .Ok = u("ю")});
            std::vector<RowPoint> typed;
            for (qsizetype i = 0; i < corners.size(); ++i)
                typed.push_back({double(i + 1), corners[i].x(), corners[i].y()});
            if (closed)
                typed.push_back(typed.front());
            const int contour = build.contour({.ID_Object = id, .Number = 1});
            const std::vector<int> points = build.points(VertexTable::Parcel(), contour, typed);
            startRegister(m);
            ASSERT_TRUE(DM1->QbObject->locate(u("ID_Object"), id));
            for (Dataset* ds : {DM1->TbPolygon, DM1->TbPoint, DM1->TbVector})
                if (!ds->isActive())
                    ds->open();
            for (qsizetype i = 0; i < neighbours.size(); ++i) {
                ASSERT_TRUE(DM1->TbPoint->locate(u("ID_Point"), points[size_t(i)]));
                DM1->TbVector->append();
                DM1->TbVector->fieldByName(u("Opismej")).setAsString(neighbours[i]);
                DM1->TbVector->post();
            }
            Geometry::Db::RecalcContours(m.conn(), id, Geometry::Db::RecalcSettingsFromSettings());
            const double area =
                m.value("Select Area From Polygon Where ID_Polygon = ?", {contour}).toDouble();
            ASSERT_NEAR(std::abs(area), 5600, 1e-6);
            const std::vector<CornerRow> original = cornerRows(m, id);
            const QStringList originalNeighbours = neighbourRows(m, id);

            const auto [copy, file] = throughArtFile(m, id, variant);
            ASSERT_NE(copy, 0);

            const bool described = variant == Art::Variant::Descriptions;
            std::vector<CornerRow> expected = original;
            if (!closed)
                expected.push_back(original.front());
            // The closing vertex repeats the first one's place; its letter
            // stays with the first row, which holds the neighbours.
            expected.back().Litera.clear();
            for (CornerRow& r : expected)
                if (!described)
                    r.Litera.clear();
            EXPECT_EQ(cornerRows(m, copy), expected) << file.toStdString();
            if (described)
                EXPECT_EQ(neighbourRows(m, copy), originalNeighbours) << file.toStdString();
            else
                EXPECT_TRUE(neighbourRows(m, copy).isEmpty());
            Geometry::Db::RecalcContours(m.conn(), copy, Geometry::Db::RecalcSettingsFromSettings());
            EXPECT_NEAR(m.value("Select Area From Polygon Where ID_Object = ?", {copy}).toDouble(), area,
                        1e-6);
            EXPECT_NEAR(m.value("Select Area From Object Where ID_Object = ?", {copy}).toDouble(),
                        m.value("Select Area From Object Where ID_Object = ?", {id}).toDouble(), 1e-6);
        }
    }
}

// A parcel typed through the register's rows with its neighbours entered at
// every corner through the working module: the house-shaped plot with a
// rectangular cut-out drawn the other way (typed open or closed), or the
// same plot and a separate square plot typed the other way. Written in
// either variant and read back through the program's own import: every
// ring of every contour comes back closed, row by row as first typed (a
// ring typed open gains its closing corner), each contour's area and the
// parcel's as the register gives them, and every neighbour once, at its
// corner, with its angle.
namespace {
// The parcel's rows contour by contour, each cut into its rings by the
// first vertex's number.
std::vector<std::vector<std::vector<CornerRow>>> ringsByContour(Modules& m, int parcel) {
    std::vector<std::vector<std::vector<CornerRow>>> out;
    QSqlQuery q = m.run(QStringLiteral("Select G.ID_Polygon, P.Number, P.X, P.Y, P.Litera From Point P Join "
                                       "Polygon G On G.ID_Polygon = P.ID_Polygon Where G.ID_Object = ? "
                                       "Order By G.Number, G.ID_Polygon, P.SortNumber"),
                        {parcel});
    int contour = 0;
    bool ringOpen = false;
    while (q.next()) {
        if (out.empty() || q.value(0).toInt() != contour) {
            out.emplace_back();
            ringOpen = false;
        }
        contour = q.value(0).toInt();
        const CornerRow row{q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                            q.value(4).toString().trimmed()};
        if (!ringOpen) {
            out.back().push_back({row});
            ringOpen = true;
        } else {
            out.back().back().push_back(row);
            ringOpen = row.Number != out.back().back().front().Number;
        }
    }
    return out;
}

QList<double> contourAreas(Modules& m, int parcel) {
    QList<double> out;
    QSqlQuery q = m.run(
        QStringLiteral("Select Area From Polygon Where ID_Object = ? Order By Number, ID_Polygon"), {parcel});
    while (q.next())
        out << q.value(0).toDouble();
    return out;
}
} // namespace

VLM_BOTH_BACKENDS(ArtStore, CutOutsAndContoursComeBackRingByRing, DbKind kind) {
    const double x = 5412345.25, y = 1298765.5;
    // The house-shaped plot, 5 600 m², and inside it a 20 by 20 m cut-out
    // drawn the other way; a separate 30 by 30 m plot drawn the other way.
    const std::vector<RowPoint> house = {{1, x, y},           {2, x + 60, y}, {3, x + 80, y + 40},
                                         {4, x + 60, y + 80}, {5, x, y + 80}, {1, x, y}};
    const std::vector<RowPoint> cut = {
        {6, x + 10, y + 10}, {7, x + 10, y + 30}, {8, x + 30, y + 30}, {9, x + 30, y + 10}};
    const std::vector<RowPoint> square = {
        {1, x + 200, y}, {2, x + 200, y + 30}, {3, x + 230, y + 30}, {4, x + 230, y}, {1, x + 200, y}};
    auto joined = [](std::vector<RowPoint> a, const std::vector<RowPoint>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<RowPoint> cutClosed = cut;
    cutClosed.push_back(cut.front());
    // A 20 by 20 m plot with a 10 by 10 m cut-out drawn the other way, and
    // in the cut-out a 4 by 4 m island: a contour of its own.
    const std::vector<RowPoint> plot = {
        {1, x, y}, {2, x + 20, y}, {3, x + 20, y + 20}, {4, x, y + 20}, {1, x, y}};
    const std::vector<RowPoint> hole = {
        {5, x + 5, y + 5}, {6, x + 5, y + 15}, {7, x + 15, y + 15}, {8, x + 15, y + 5}, {5, x + 5, y + 5}};
    const std::vector<RowPoint> island = {
        {1, x + 8, y + 8}, {2, x + 12, y + 8}, {3, x + 12, y + 12}, {4, x + 8, y + 12}, {1, x + 8, y + 8}};
    const struct {
        const char* label;
        std::vector<std::vector<RowPoint>> contours;
        QList<double> areas; // each contour's, by an independent sum
    } cases[] = {
        {"cut-out typed open", {joined(house, cut)}, {5200}},
        {"cut-out typed closed", {joined(house, cutClosed)}, {5200}},
        {"two contours", {house, square}, {5600, 900}},
        {"two contours, the cut-out typed open", {joined(house, cut), square}, {5200, 900}},
        {"an island in the cut-out", {joined(plot, hole), island}, {300, 16}},
    };
    const QStringList letters = {u("А"), u("Б"), u("В"), u("Г"), u("Д"), u("Е"), u("Ж"), u("З"),
                                 u("И"), u("К"), u("Л"), u("М"), u("Н"), u("О"), u("П")};
    for (const auto& c : cases) {
        for (const Art::Variant variant : {Art::Variant::Coordinates, Art::Variant::Descriptions}) {
            SCOPED_TRACE(std::string(c.label) + " variant " + std::to_string(int(variant)));
            Modules m(kind);
            m.run("Delete From TypeLitera");
            for (const QString& l : letters)
                m.run("Insert Into TypeLitera (Litera) Values (?)", {l});
            const RegisterBuilder build(m.conn());
            const int id = build.parcel({.IKN = u("4810136900:01:001:0015"), .Ok = u("ю")});
            // Every corner but a ring's closing one gets a neighbour.
            std::vector<int> corners;
            for (size_t k = 0; k < c.contours.size(); ++k) {
                const int contour = build.contour({.ID_Object = id, .Number = int(k + 1)});
                const std::vector<int> keys = build.points(VertexTable::Parcel(), contour, c.contours[k]);
                double ringStart = -1;
                for (size_t i = 0; i < keys.size(); ++i) {
                    if (ringStart < 0) {
                        ringStart = c.contours[k][i].Number;
                        corners.push_back(keys[i]);
                    } else if (c.contours[k][i].Number == ringStart) {
                        ringStart = -1;
                    } else {
                        corners.push_back(keys[i]);
                    }
                }
            }
            startRegister(m);
            ASSERT_TRUE(DM1->QbObject->locate(u("ID_Object"), id));
            for (Dataset* ds : {DM1->TbPolygon, DM1->TbPoint, DM1->TbVector})
                if (!ds->isActive())
                    ds->open();
            for (size_t i = 0; i < corners.size(); ++i) {
                ASSERT_TRUE(DM1->TbPolygon->locate(
                    u("ID_Polygon"),
                    m.value("Select ID_Polygon From Point Where ID_Point = ?", {corners[i]}).toInt()));
                ASSERT_TRUE(DM1->TbPoint->locate(u("ID_Point"), corners[i]));
                DM1->TbVector->append();
                DM1->TbVector->fieldByName(u("Opismej")).setAsString(u("сусід ") + QString::number(i + 1));
                DM1->TbVector->post();
            }
            Geometry::Db::RecalcContours(m.conn(), id, Geometry::Db::RecalcSettingsFromSettings());
            const QList<double> areas = contourAreas(m, id);
            ASSERT_EQ(areas.size(), c.areas.size());
            for (qsizetype k = 0; k < areas.size(); ++k)
                ASSERT_NEAR(std::abs(areas[k]), c.areas[k], 1e-6);
            const auto original = ringsByContour(m, id);
            const QStringList originalNeighbours = neighbourRows(m, id);
            ASSERT_EQ(originalNeighbours.size(), qsizetype(corners.size()));

            const auto [copy, file] = throughArtFile(m, id, variant);
            ASSERT_NE(copy, 0);

            // The rows first typed, each ring closed: the closing corner
            // repeats the first one's number and place, its letter stays
            // with the first row.
            const bool described = variant == Art::Variant::Descriptions;
            auto expected = original;
            for (auto& contour : expected)
                for (auto& ring : contour) {
                    if (ring.back().Number != ring.front().Number)
                        ring.push_back(ring.front());
                    ring.back().Litera.clear();
                    for (CornerRow& r : ring)
                        if (!described)
                            r.Litera.clear();
                }
            EXPECT_EQ(ringsByContour(m, copy), expected) << file.toStdString();
            if (described)
                EXPECT_EQ(neighbourRows(m, copy), originalNeighbours) << file.toStdString();
            else
                EXPECT_TRUE(neighbourRows(m, copy).isEmpty());
            Geometry::Db::RecalcContours(m.conn(), copy, Geometry::Db::RecalcSettingsFromSettings());
            const QList<double> copied = contourAreas(m, copy);
            ASSERT_EQ(copied.size(), areas.size());
            for (qsizetype k = 0; k < areas.size(); ++k)
                EXPECT_NEAR(copied[k], areas[k], 1e-6) << k;
            EXPECT_NEAR(m.value("Select Area From Object Where ID_Object = ?", {copy}).toDouble(),
                        m.value("Select Area From Object Where ID_Object = ?", {id}).toDouble(), 1e-6);
        }
    }
}
