// The shapefile import: the file sets that ogr2ogr made (data/import,
// make_inputs.sh) read and checked whole, then stored in one transaction.
#include "exchange/gis/ShapeImport.h"
#include "common/GreedGauges.h"
#include "data/tests/ModulesFixture.h"
#include "exchange/gis/ShapeExport.h"
#include "exchange/tests/ImportModules.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/system/DbaseTable.h"
#include "testsupport/RegisterBuilder.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstring>
#include <limits>

namespace {
// The literals hold Cyrillic text in UTF-8; fromLatin1 would turn the two bytes of one such letter
// into two characters, and the comparisons would fail.
QString u(const char* s) {
    return QString::fromUtf8(s);
}
// VLM_TEST_DATA has to be a string literal, since it is joined to "/import/" while compiling. The
// result ends in .shp, and tests that need a sibling file replace that suffix.
QString input(const char* name) {
    return QStringLiteral(VLM_TEST_DATA "/import/") + QString::fromLatin1(name) + QStringLiteral(".shp");
}
// Turns a thrown VlmError into its message, so that a test can compare text. Without an exception
// the marker comes back, which matches none of the expected messages and shows up readably in the
// failure. Exceptions of other types pass through and fail the test.
QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VlmError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}
// A file that cannot be opened gives an empty array, the same as an empty file, so a missing input
// shows only later, when its bytes are parsed.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// One joined string lets a single comparison check the order of the vertices, their count and the
// numbers that repeat.
QString numbers(const QVector<ShapeImport::Vertex>& v) {
    QStringList out;
    for (const auto& p : v)
        out << QString::number(p.Number);
    return out.join(QLatin1Char(','));
}
} // namespace

// The expected numbers show how rings are told apart in one flat list: the nth ring counts from n
// and ends by repeating its first number. For "polygons" the list splits into 1,2,3,4,1 then
// 2,3,4,5,2 then 3,4,5,3, which makes 5 + 5 + 4 = 14 vertices. For "polylinem" it splits into
// 1,2,1 and 2,3,4,2, so the parts of a line are closed as rings too.
TEST(ShapeImport, ReadsTheFileSets) {
    const struct {
        const char* file;
        int records, nulls;
        QStringList addresses, ikns;
        const char* numbers; // of the first record's vertices
        int vertices;
    } cases[] = {
        {"polygons",
         2,
         1,
         {u("вул. Нова 1"), u("пров. Тихий")},
         {u("4810136900:01:001:0001"), u("222")},
         "1,2,3,4,1,2,3,4,5,2,3,4,5,3",
         14},
        {"noname", 2, 0, {u("Ділянка № 001"), u("Ділянка № 002")}, {QString(), QString()}, "1,2,3,4,1", 5},
        {"cp866", 1, 0, {u("Участок у пруда")}, {QString()}, "1,2,3,4,1", 5},
        {"polygonz", 1, 0, {u("кільця")}, {QString()}, "1,2,3,4,1,2,3,4,2", 9},
        {"polylinem", 1, 0, {u("лінія")}, {QString()}, "1,2,1,2,3,4,2", 7},
    };
    const Precision::PrecisionSettings precision;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ShapeImport::Contents contents = ShapeImport::Read(ShapeImport::FilesOf(input(c.file)));
        // ASSERT and not EXPECT, because the loop below indexes Records by the expected count and
        // would run past the end of a shorter list. It leaves the whole test, so later cases are
        // not run either.
        ASSERT_EQ(contents.Records.size(), c.records);
        // Records without a shape are counted but get no entry in Records: "polygons" has three
        // records in the file, two entries here and one null.
        EXPECT_EQ(contents.NullRecords, c.nulls);
        for (int i = 0; i < c.records; ++i) {
            EXPECT_EQ(contents.Records[i].Address, c.addresses[i]);
            EXPECT_EQ(contents.Records[i].IKN, c.ikns[i]);
        }
        const QVector<ShapeImport::Vertex> v = ShapeImport::Vertices(contents.Records[0], precision);
        EXPECT_EQ(v.size(), c.vertices);
        EXPECT_EQ(numbers(v), QString::fromLatin1(c.numbers));
    }
    // The easting 300000.12345 is stored as Y with the coordinate decimals.
    const ShapeImport::Contents polygons = ShapeImport::Read(ShapeImport::FilesOf(input("polygons")));
    // The vertex is copied out on purpose: first() refers into the temporary vector that Vertices
    // returned, and a reference kept here would dangle after this statement.
    const ShapeImport::Vertex first = ShapeImport::Vertices(polygons.Records[1], precision).first();
    // EXPECT_EQ compares doubles exactly, so a value left unrounded, 300000.12345, would fail.
    EXPECT_EQ(first.Y, 300000.123);
    // The axes swap on the way in: the northing, which is Y in the shape's point, becomes X of the
    // vertex.
    EXPECT_EQ(first.X, 5400200.444);
}

TEST(ShapeImport, RefusesDamagedOrForeignFileSets) {
    QTemporaryDir dir;
    // Only the main file: the message names the missing index.
    QFile::copy(input("polygons"), dir.filePath(QStringLiteral("Lone.SHP")));
    // The message takes the base name as it stands on disk, Lone, and not as it was typed, and
    // adds the missing suffix in lower case.
    EXPECT_EQ(errorOf([&] { ShapeImport::FilesOf(dir.filePath(QStringLiteral("lone.shp"))); }),
              u("Не найден файл ") + dir.filePath(QStringLiteral("Lone.shx")));
    // Siblings found ignoring case.
    QFile::copy(input("polygons").replace(QStringLiteral(".shp"), QStringLiteral(".shx")),
                dir.filePath(QStringLiteral("LONE.SHX")));
    QFile::copy(input("polygons").replace(QStringLiteral(".shp"), QStringLiteral(".dbf")),
                dir.filePath(QStringLiteral("lone.Dbf")));
    // The three files now differ in case: Lone.SHP, LONE.SHX and lone.Dbf. The path returned must
    // carry the name as it is on disk, or opening it would fail where file names are
    // case-sensitive.
    EXPECT_EQ(ShapeImport::FilesOf(dir.filePath(QStringLiteral("Lone.SHP"))).Dbf,
              dir.filePath(u("lone.Dbf")));

    // Parse works on bytes already read; these names serve the messages, which is why the expected
    // texts speak of a.shp, a.shx and a.dbf.
    const ShapeImport::Files names{u("a.shp"), u("a.shx"), u("a.dbf")};
    auto file = [](const char* name, const char* suffix) {
        return readAll(input(name).replace(QStringLiteral(".shp"), QString::fromLatin1(suffix)));
    };
    const QByteArray shp = file("polygons", ".shp"), shx = file("polygons", ".shx"),
                     dbf = file("polygons", ".dbf");
    QByteArray nan = shp;
    const double bad = std::numeric_limits<double>::quiet_NaN();
    // Overwrites the last 8 bytes, the final coordinate of record 3. The length stays the same, so
    // the sizes still agree with the index and the value itself has to be caught. The non-const
    // data() detaches the copy, which leaves shp intact for the other cases.
    std::memcpy(nan.data() + shp.size() - 8, &bad, 8);
    // The index is passed unchanged, so it still describes the 10 bytes that are gone.
    QByteArray cut = shp.left(shp.size() - 10);
    // The damage is made by mixing sets as well as by changing bytes: the table of "noname" has 2
    // rows, while the index of "polygons" has 3 entries because its null record counts there. For
    // the same reason the coordinate that is not finite is reported in record 3, though Read
    // returns two records for that set.
    const struct {
        const char* what;
        std::function<void()> read;
        const char* message;
    } cases[] = {
        {"a point file",
         [&] {
             ShapeImport::Parse(file("points", ".shp"), file("points", ".shx"), file("points", ".dbf"),
                                names);
         },
         "Файл a.shp не содержит полигонов или линий (тип фигур 1)"},
        {"fewer rows than records", [&] { ShapeImport::Parse(shp, shx, file("noname", ".dbf"), names); },
         "В файле a.dbf 2 записей, а в файле a.shx 3"},
        {"a coordinate not finite", [&] { ShapeImport::Parse(nan, shx, dbf, names); },
         "Файл a.shp, запись 3"},
        {"a cut main file", [&] { ShapeImport::Parse(cut, shx, dbf, names); }, "a.shp"},
    };
    // The test looks for a part of the message, so the rest of its wording may change. On a
    // failure the read is run a second time to print the text, so it must be repeatable.
    for (const auto& c : cases)
        EXPECT_TRUE(errorOf(c.read).contains(u(c.message)))
            << c.what << ": " << errorOf(c.read).toStdString();
}

namespace {
// A trigger that refuses an insert into Object when the condition holds.
void refuseObject(Modules& m, const QString& when) {
    // The condition is pasted in as SQL text, since CREATE TRIGGER takes no bound values. The
    // trigger is created without OR REPLACE, so a second call on the same database would fail.
    QSqlQuery q(m.conn().database());
    if (m.isPg()) {
        // PostgreSQL needs a separate function for the trigger to call, while the other branch
        // raises the error in the trigger's own body. A failed ASSERT here leaves this helper but
        // not the test that called it.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE OR REPLACE FUNCTION shp_refuse() RETURNS trigger LANGUAGE "
                                          "plpgsql AS $$ BEGIN RAISE EXCEPTION 'injected failure'; END $$")));
        ASSERT_TRUE(
            q.exec(QStringLiteral("CREATE TRIGGER shp_refuse BEFORE INSERT ON object FOR EACH ROW WHEN "
                                  "(%1) EXECUTE FUNCTION shp_refuse()")
                       .arg(when)));
    } else {
        ASSERT_TRUE(
            q.exec(QStringLiteral("CREATE TRIGGER shp_refuse BEFORE INSERT ON Object FOR EACH ROW WHEN %1 "
                                  "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                       .arg(when)));
    }
}

// A shape's point: X the easting, Y the northing.
MapTypes::TMapPoint at(double east, double north) {
    MapTypes::TMapPoint p;
    p.X = east;
    p.Y = north;
    return p;
}
} // namespace

VLM_BOTH_BACKENDS(ShapeImport, StoresEveryRecordOrNothing, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    GreedGauges gauges;
    const ShapeImport::Contents rings = ShapeImport::Read(ShapeImport::FilesOf(input("polygonz")));
    ShapeImport::Result r = ShapeImport::Apply(*DM1, m.conn(), rings, gauges);
    EXPECT_EQ(r.Parcels, 1);
    // After the import the new parcel is the current record of QbObject, and its id is taken from
    // there for the queries below.
    EXPECT_EQ(DM1->QbObject->fieldByName(u("Address")).AsString(), u("кільця"));
    const int id = DM1->QbObject->fieldByName(u("ID_Object")).AsInteger();
    // Sorted by SortNumber because Number repeats within a contour and cannot give the order.
    QSqlQuery q =
        m.run(QStringLiteral("Select P.Number, P.SortNumber From Point P Join Polygon G On "
                             "G.ID_Polygon = P.ID_Polygon Where G.ID_Object = ? Order By P.SortNumber"),
              {id});
    QStringList numbers, sorts;
    while (q.next()) {
        numbers << QString::number(q.value(0).toInt());
        sorts << QString::number(q.value(1).toInt());
    }
    EXPECT_EQ(numbers.join(QLatin1Char(',')), u("1,2,3,4,1,2,3,4,2"));
    // SortNumber runs on over both rings, 1 to 9, while Number starts again at 2 for the second
    // ring.
    EXPECT_EQ(sorts.join(QLatin1Char(',')), u("1,2,3,4,5,6,7,8,9"));
    // Both rings share one Polygon row; a ring does not get a row of its own.
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From Polygon Where ID_Object = ?"), {id}).toInt(), 1);
    EXPECT_NE(m.value(QStringLiteral("Select Area From Polygon Where ID_Object = ?"), {id}).toDouble(), 0);

    // A record refused half-way through the file leaves the register as it was.
    const QStringList objects = tableSnapshot(m, "Object"), polygons = tableSnapshot(m, "Polygon"),
                      points = tableSnapshot(m, "Point");
    // This is the address of the second record. The first one, "вул. Нова 1", passes the trigger,
    // so there is something to roll back when the second is refused.
    refuseObject(m, m.isPg() ? u("NEW.address = 'пров. Тихий'") : u("NEW.Address = 'пров. Тихий'"));
    const ShapeImport::Contents two = ShapeImport::Read(ShapeImport::FilesOf(input("polygons")));
    EXPECT_TRUE(
        errorOf([&] { ShapeImport::Apply(*DM1, m.conn(), two, gauges); }).contains(u("injected failure")));
    EXPECT_EQ(tableSnapshot(m, "Object"), objects);
    EXPECT_EQ(tableSnapshot(m, "Polygon"), polygons);
    EXPECT_EQ(tableSnapshot(m, "Point"), points);
    // The gauges must be hidden after an error too, or the progress would stay on screen.
    EXPECT_FALSE(gauges.state().Visible);

    // A stop stores nothing either.
    gauges.Pump = [&gauges] { gauges.RequestStop(); };
    r = ShapeImport::Apply(*DM1, m.conn(), ShapeImport::Read(ShapeImport::FilesOf(input("noname"))), gauges);
    EXPECT_TRUE(r.Stopped);
    EXPECT_EQ(tableSnapshot(m, "Object"), objects);
}

// A record with a ring that crosses itself, or one without area, is stored
// as it is and named in the summary.
VLM_BOTH_BACKENDS(ShapeImport, RingsWithoutAreaAreNamedInTheSummary, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    GreedGauges gauges;
    ShapeImport::Contents c;
    c.NullRecords = 1;
    // The rings are given without repeating their first point. In the second record the edge from
    // 0,0 to 10,10 meets the edge from 10,0 to 0,10 at 5,5, and the two halves cancel to an area
    // of 0.
    c.Records = {
        {u("квадрат"), u("4810136900:01:001:0001"), {{at(0, 0), at(10, 0), at(10, 10), at(0, 10)}}},
        {u("бант"), u("4810136900:01:001:0002"), {{at(0, 0), at(10, 10), at(10, 0), at(0, 10)}}},
        // The second ring of the record lies on one line.
        {u("лінія"), QString(), {{at(0, 0), at(10, 0), at(10, 10)}, {at(0, 0), at(1, 1), at(2, 2)}}}};
    const ShapeImport::Result r = ShapeImport::Apply(*DM1, m.conn(), c, gauges);
    EXPECT_EQ(r.Parcels, 3);
    // Two of the three parcels are named: one by its cadastral number, the other, which has none,
    // by its address after "б/н". The sound square is left out, and the count of null records
    // comes through from Contents.
    EXPECT_EQ(ShapeImport::Summary(r),
              u("Создано участков: 3. Пропущено записей без фигуры: 1\n"
                "Контуры с самопересечением или без площади: 2 (4810136900:01:001:0002, б/н «лінія»)"));
    EXPECT_EQ(m.value(u("Select Count(*) From Object")).toInt(), 3);
}

// A record of two polygons, the first with a hole, is one contour of three
// rings: the hole, drawn the other way as the format has it, subtracts and
// the second polygon adds.
VLM_BOTH_BACKENDS(ShapeImport, HoleSubtractsAndSecondPolygonAdds, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    GreedGauges gauges;
    // Clockwise on the map (north up): north, east, south, west.
    const QVector<MapTypes::TMapPoint> outer = {at(300000, 5400000), at(300000, 5400010), at(300010, 5400010),
                                                at(300010, 5400000), at(300000, 5400000)};
    // Runs east, north, west, south, against the direction of the outer ring; the area is 2 x 2 =
    // 4.
    const QVector<MapTypes::TMapPoint> hole = {at(300002, 5400002), at(300004, 5400002), at(300004, 5400004),
                                               at(300002, 5400004), at(300002, 5400002)};
    // Clockwise like the outer ring, 5 x 5 = 25, and left without its closing point, which must
    // not change the area.
    const QVector<MapTypes::TMapPoint> second = {at(300100, 5400000), at(300100, 5400005),
                                                 at(300105, 5400005), at(300105, 5400000)};
    ShapeImport::Contents c;
    c.Records = {{u("дві ділянки"), QString(), {outer, hole, second}}};
    ShapeImport::Apply(*DM1, m.conn(), c, gauges);
    const int id = DM1->QbObject->fieldByName(u("ID_Object")).AsInteger();
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From Polygon Where ID_Object = ?"), {id}).toInt(), 1);
    // 100 - 4 + 25 = 121. Adding the rings without regard to direction would give 129.
    EXPECT_DOUBLE_EQ(m.value(QStringLiteral("Select Area From Object Where ID_Object = ?"), {id}).toDouble(),
                     100 - 4 + 25);
}

// A parcel exported, then imported: the same vertices and address.
VLM_BOTH_BACKENDS(ShapeImport, ExportThenImport, DbKind kind) {
    Modules m(kind);
    const RegisterBuilder build(m.conn());
    const int id = build.parcel({.IKN = u("4810136900:01:001:0015"),
                                 .Address = u("Ділянка № 15"),
                                 .ID_State = 0,
                                 .ID_Type = 0,
                                 .Area = 100,
                                 .Area_Type = 0});
    // Two squares go into one contour, so the round trip also covers a parcel with more than one
    // ring.
    std::vector<RowPoint> ring = SquareRing(5400000.125, 300000.5, 10);
    for (const RowPoint& p : SquareRing(5400002, 300002, 3, false, 6))
        ring.push_back(p);
    build.points(VertexTable::Parcel(), build.contour({.ID_Object = id}), ring);
    startRegister(m);
    QTemporaryDir dir;
    GreedGauges gauges;
    ShapeExport::Export(m.conn(), {id}, ShapeExport::Kind::Land, dir.filePath(u("land.shp")), gauges);
    ShapeImport::Apply(*DM1, m.conn(), ShapeImport::Read(ShapeImport::FilesOf(dir.filePath(u("land.shp")))),
                       gauges);
    const int copy = DM1->QbObject->fieldByName(u("ID_Object")).AsInteger();
    // The import must make a new parcel; with the same id the vertex check below would compare the
    // parcel with itself.
    ASSERT_NE(copy, id);
    EXPECT_EQ(DM1->QbObject->fieldByName(u("Address")).AsString(), u("Ділянка № 15"));
    // The cadastral number comes back from NUMBER; a running number there
    // (as other programs keep) is no cadastral number.
    EXPECT_EQ(DM1->QbObject->fieldByName(u("IKN")).AsString(), u("4810136900:01:001:0015"));
    {
        DbaseEditor dbf(dir.filePath(u("land.dbf")));
        ASSERT_TRUE(dbf.SetValue(1, dbf.FieldIndex(u("NUMBER")), u("15")));
        // Read takes the table from disk, so the change has to be saved first. The file holds one
        // record, which is row 1 for SetValue and Records[0] after reading.
        dbf.Save();
        const ShapeImport::Contents running =
            ShapeImport::Read(ShapeImport::FilesOf(dir.filePath(u("land.shp"))));
        ASSERT_EQ(running.Records.size(), 1);
        EXPECT_EQ(running.Records[0].IKN, QString());
    }
    // Collects the coordinates as text with three decimals in a set. Order, point numbers and
    // repeated closing points drop out, so the copy may differ from the source in these.
    auto vertices = [&](int parcel) {
        QSqlQuery q =
            m.run(QStringLiteral("Select P.Number, P.X, P.Y From Point P Join Polygon G On "
                                 "G.ID_Polygon = P.ID_Polygon Where G.ID_Object = ? Order By P.SortNumber"),
                  {parcel});
        QSet<QString> out;
        while (q.next())
            out << QStringLiteral("%1 %2")
                       .arg(q.value(1).toDouble(), 0, 'f', 3)
                       .arg(q.value(2).toDouble(), 0, 'f', 3);
        return out;
    };
    EXPECT_EQ(vertices(copy), vertices(id));
    // Two squares give 4 + 4 different points. The check also rules out that the sets above were
    // equal because both were empty.
    EXPECT_EQ(vertices(copy).size(), 8);
}
