// The ArcView polygon text: polygons read whole with their numbering and
// offsets, then stored as parcels with holders, plan contours and soil
// groups.
#include "exchange/gis/ArcViewPolygons.h"
#include "common/GreedGauges.h"
#include "exchange/points/PointPane.h"
#include "exchange/tests/ImportModules.h"
#include "exchange/tests/TextPrint.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "testsupport/RegisterBuilder.h"

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
// A ring of four corners and its closing point, easting first.
QStringList ring(double e, double n) {
    // The count line says 4 although five coordinate lines follow: it is one less than the number
    // of points. Fixed notation with two decimals keeps large values out of exponent form, so
    // 300000.5 becomes "300000.50".
    auto at = [](double a, double b) { return QStringLiteral("%1,%2").arg(a, 0, 'f', 2).arg(b, 0, 'f', 2); };
    return {QStringLiteral("4"), at(e, n), at(e + 10, n), at(e + 10, n + 10), at(e, n + 10), at(e, n)};
}
// Joins the vertex numbers, so that one comparison checks their order, the closing number and the
// absence of extra vertices.
QString numbers(const ArcViewPolygons::Polygon& p) {
    QStringList out;
    for (const auto& v : p.Points)
        out << QString::number(v.Number);
    return out.join(QLatin1Char(','));
}
// Given offsets of zero leave the coordinates as they stand in the text, so the expectations can
// repeat the input.
QVector<ArcViewPolygons::Polygon> read(const QStringList& lines, ArcViewPolygons::Target target) {
    PointPane pane;
    pane.Offsets = PointPane::Offset::Given;
    pane.Edit1 = pane.Edit2 = QStringLiteral("0");
    return ArcViewPolygons::Read(lines, pane, target, {});
}
} // namespace

TEST(ArcViewPolygons, ReadsPolygonsByTarget) {
    using ArcViewPolygons::Target;
    // Parcels: a Null shape adds nothing; a number line before the shape.
    QStringList parcels = {u("NewPolygon"), u("Іваненко"), u("вул. Нова"), u("Null"), u("0")};
    // This polygon has one heading line more than the next one, the cadastral number before
    // "Polygon"; the next has none, and its number is expected to be empty.
    parcels << u("NewPolygon") << u("ТОВ \"Нива\"") << u("пров. Тихий") << u("4810136900:01:001:0001")
            << u("Polygon") << u("1") << ring(300000.5, 5400000.25);
    // Two equal lines: one vertex; a polygon starting where the previous one
    // ended keeps its first vertex.
    QStringList twice = ring(300000.5, 5400010.25);
    // Repeats the first corner, which makes six coordinate lines, hence the count of 5. For
    // parcels the repeat vanishes and the numbers are again 1 to 4 and 1.
    twice.insert(2, twice[1]);
    twice[0] = u("5");
    parcels << u("NewPolygon") << u("Петренко") << u("с. Нове") << u("Polygon") << u("1") << twice;
    auto p = read(parcels, Target::Parcels);
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0].IKN, u("4810136900:01:001:0001"));
    EXPECT_EQ(p[0].Address, u("пров. Тихий"));
    EXPECT_EQ(numbers(p[0]), u("1,2,3,4,1"));
    // The text has the easting first, while a vertex holds the northing as X, so the two values
    // change places.
    EXPECT_EQ(p[0].Points[0].X, 5400000.25);
    EXPECT_EQ(p[0].Points[0].Y, 300000.5);
    EXPECT_EQ(numbers(p[1]), u("1,2,3,4,1"));
    EXPECT_EQ(p[1].IKN, QString());

    // Plans keep the repeated line; two parts close each ring.
    QStringList plans = {u("NewPolygon"), u("сад"), u("12.0"), u("Polygon"), u("2")};
    plans << twice << ring(300100, 5400100);
    p = read(plans, Target::Plans);
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].Key, u("12.0"));
    // Numbers follow the position of the line across rings. The first ring has six lines, the
    // sixth closing with number 1, so the second ring starts at 7 and closes with 7.
    EXPECT_EQ(numbers(p[0]), u("1,2,3,4,5,1,7,8,9,10,7"));

    // Soil groups of two rings: 1, 2, 3, 4, 1, 6, 7, 8, 9, 6; kinds by code.
    QStringList soils = {u("NewPolygon"), u("ґрунт"), u("вул. Нова"), u("0.85"),
                         u("45"),         u("2"),     u("Polygon"),   u("2")};
    soils << ring(300000, 5400000) << ring(300100, 5400100);
    p = read(soils, Target::Soils);
    ASSERT_EQ(p.size(), 1);
    // Here the first ring has five lines, so the second one starts at 6.
    EXPECT_EQ(numbers(p[0]), u("1,2,3,4,1,6,7,8,9,6"));
    EXPECT_EQ(p[0].Kof, 0.85);
    EXPECT_EQ(p[0].Agro, 45);
    // Land code 2 becomes kind 14; the store test below has code 1 become 13.
    EXPECT_EQ(p[0].ID_TypeLand, 14);
    // A land code no int holds names no kind.
    for (const char* code : {"99999999999999999999", "-99999999999999999999", "4294967298"}) {
        // The last value is 2 to the power 32 plus 2. Cut down to 32 bits it would read as 2, a
        // code that does name a kind, so this case catches a silent wraparound.
        soils[5] = u(code);
        p = read(soils, Target::Soils);
        ASSERT_EQ(p.size(), 1);
        EXPECT_FALSE(p[0].ID_TypeLand.has_value()) << code;
    }

    // The window's offsets on the rounded coordinates.
    PointPane pane;
    pane.Offsets = PointPane::Offset::Given;
    pane.Edit1 = u("1000");
    pane.Edit2 = u("-300000");
    p = ArcViewPolygons::Read(parcels, pane, Target::Parcels, {});
    // The first offset goes to the northing, 5400000.25 + 1000, and the second to the easting,
    // 300000.5 - 300000 = 0.5.
    EXPECT_EQ(p[0].Points[0].X, 5401000.25);
    EXPECT_EQ(p[0].Points[0].Y, 0.5);

    // Counts that do not match the lines, or numbers that are not ones.
    const struct {
        QStringList text;
        const char* message;
    } bad[] = {
        {{u("NewPolygon"), u("a"), u("b"), u("Polygon"), u("1"), u("5"), u("1,1"), u("2,2")}, "Строка 9"},
        {{u("NewPolygon"), u("a"), u("b"), u("Polygon"), u("1"), u("4"), u("1,1"), u("3"), u("2,2")},
         "Строка 8: ожидалась строка координат"},
        {{u("NewPolygon"), u("a"), u("b"), u("Polygon"), u("x")}, "Строка 5"},
        {{u("NewPolygon"), u("a"), u("b"), u("Polygon"), u("1"), u("0"), u("1,2a")}, "Строка 7"},
    };
    for (const auto& b : bad)
        EXPECT_TRUE(errorOf([&] { read(b.text, Target::Parcels); }).contains(u(b.message)))
            << errorOf([&] { read(b.text, Target::Parcels); }).toStdString();
    EXPECT_TRUE(
        errorOf([&] {
            // In a soil group's heading the fourth line is the coefficient, so a letter there is
            // refused before the shape is reached.
            read({u("NewPolygon"), u("a"), u("b"), u("к"), u("1"), u("0"), u("Polygon")}, Target::Soils);
        }).contains(u("Строка 4")));
}

// The steps share one database and build on each other, so counts over whole tables hold only at
// their place in the order: the ten points, for example, are counted before the same parcels are
// stored again.
VLM_BOTH_BACKENDS(ArcViewPolygonsStore, ParcelsHoldersPlansAndSoils, DbKind kind) {
    Modules m(kind);
    const RegisterBuilder build(m.conn());
    const int target = build.parcel({.IKN = u("1"),
                                     .Address = u("Вул. Садова 1"),
                                     .ID_State = 0,
                                     .ID_Type = 0,
                                     .Area = 100,
                                     .Area_Type = 0});
    startRegister(m);
    GreedGauges gauges;
    using ArcViewPolygons::Target;
    QStringList parcels;
    parcels << u("NewPolygon") << u("ТОВ \"Нива\"") << u("пров. Тихий") << u("Polygon") << u("1")
            << ring(300000, 5400000) << u("NewPolygon") << u("Іваненко") << u("с. Нове") << u("Polygon")
            << u("1") << ring(300100, 5400100);
    auto r = ArcViewPolygons::Store(*DM1, m.conn(), read(parcels, Target::Parcels), Target::Parcels, gauges);
    EXPECT_EQ(r.Stored, 2);
    // The quoted company name has to land in Firm and the bare surname in People; the owner type
    // checked below belongs to the company's parcel.
    EXPECT_EQ(m.value(u("Select Count(*) From Firm Where Name_Who = ?"), {u("ТОВ \"Нива\"")}).toInt(), 1);
    EXPECT_EQ(m.value(u("Select Count(*) From People Where Family = ?"), {u("Іваненко")}).toInt(), 1);
    EXPECT_EQ(m.value(u("Select U.ID_TypeOwner From UserRec U Join Object O On O.ID_Object = U.ID_Object "
                        "Where O.Address = ?"),
                      {u("пров. Тихий")})
                  .toInt(),
              4);
    // Two rings of five vertices each, the closing ones stored as rows of their own.
    EXPECT_EQ(m.value(u("Select Count(*) From Point")).toInt(), 10);
    // The same names again: the directories keep one row each.
    ArcViewPolygons::Store(*DM1, m.conn(), read(parcels, Target::Parcels), Target::Parcels, gauges);
    EXPECT_EQ(m.value(u("Select Count(*) From Firm Where Name_Who = ?"), {u("ТОВ \"Нива\"")}).toInt(), 1);

    // A plan by key with decimals, a soil group by address in another case,
    // one polygon of an unknown parcel passed over.
    QStringList plans = {u("NewPolygon"), u("сад"), QStringLiteral("%1.0").arg(target), u("Polygon"), u("1")};
    plans << ring(1, 1) << u("NewPolygon") << u("ліс") << u("999999") << u("Polygon") << u("1") << ring(2, 2);
    r = ArcViewPolygons::Store(*DM1, m.conn(), read(plans, Target::Plans), Target::Plans, gauges);
    EXPECT_EQ(r.Stored, 1);
    // Key 999999 matches no parcel: its plan is counted as not found while the other one is
    // stored, so one bad key does not fail the whole import.
    EXPECT_EQ(r.NotFound, 1);
    EXPECT_FALSE(ArcViewPolygons::Summary(r).isEmpty());
    EXPECT_EQ(m.value(u("Select ID_Object From Land Where Name = ?"), {u("сад")}).toInt(), target);
    QStringList soils = {u("NewPolygon"), u("ґрунт"), u("вул. садова 1"), u("0.85"),
                         u("45"),         u("1"),     u("Polygon"),       u("1")};
    soils << ring(1, 1);
    r = ArcViewPolygons::Store(*DM1, m.conn(), read(soils, Target::Soils), Target::Soils, gauges);
    EXPECT_EQ(r.Stored, 1);
    EXPECT_EQ(m.value(u("Select ID_TypeLand From Ground Where ID_Object = ?"), {target}).toInt(), 13);
    EXPECT_EQ(m.value(u("Select Count(*) From GroundPoint")).toInt(), 5);

    EXPECT_TRUE(r.FaultyRings.isEmpty());

    // A parcel whose ring crosses itself is stored and named.
    QStringList crossing = {u("NewPolygon"),
                            u("Петренко"),
                            u("с. Нове"),
                            u("4810136900:01:001:0009"),
                            u("Polygon"),
                            u("1"),
                            u("4"),
                            u("300000,5400000"),
                            u("300010,5400010"),
                            u("300010,5400000"),
                            u("300000,5400010"),
                            u("300000,5400000")};
    r = ArcViewPolygons::Store(*DM1, m.conn(), read(crossing, Target::Parcels), Target::Parcels, gauges);
    EXPECT_EQ(r.Stored, 1);
    EXPECT_EQ(ArcViewPolygons::Summary(r),
              u("Контуры с самопересечением или без площади: 1 (4810136900:01:001:0009)"));

    // A stop stores nothing.
    const QStringList objects = tableSnapshot(m, "Object");
    // The stop is requested from the pump, while the import is running, and not before it starts.
    // The hook stays set on these gauges, so this step comes last.
    gauges.Pump = [&gauges] { gauges.RequestStop(); };
    EXPECT_TRUE(
        ArcViewPolygons::Store(*DM1, m.conn(), read(parcels, Target::Parcels), Target::Parcels, gauges)
            .Stopped);
    EXPECT_EQ(tableSnapshot(m, "Object"), objects);
}
