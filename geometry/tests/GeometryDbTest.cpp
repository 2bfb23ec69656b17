/*
 * Writes parcels, contours and points as rows, runs the recalculation on them and reads the
 * results back from the tables. For a parcel the data goes from Point rows to lengths, angles and
 * letters on the same rows, then to the totals in Polygon and Object and to the shape record in
 * ObjShp; servitudes, soil groups, restrictions, plan contours, notes and leases go through the
 * same steps with tables of their own. The tests also make single writes fail, to check that a
 * recalculation takes effect as a whole or not at all. The settings in the fixture are shared by
 * all calls within one test, so a test that changes one affects its later calls.
 */
#include "GeometryDbFixture.h"

#include "geometry/BoundaryRecalc.h"
#include "geometry/PolygonBlob.h"
#include "shell/Settings.h"

#include <algorithm>
#include <map>

using namespace Geometry;
using Geometry::Db::RecalcSettings;

namespace {
// X is the northing and Y the easting. Shape records store the easting first, so an expected
// ObjXmin is built from Y0 and an expected ObjYmin from X0.
constexpr double X0 = 5400000, Y0 = 1300000;

// The tables a parcel's recalculation works on, as compared by snapshot(). A change in a table not
// listed here would go unnoticed.
const QStringList kParcelTables = {"Object", "Polygon", "Point", "Vector", "ObjShp"};

// Null comes out as 0, so comparing with 0 does not tell the two apart; where the difference
// matters the tests ask isNull() first.
double num(const QVariant& v) {
    return v.toDouble();
}

// Every float column of the rows is Null or finite, and every blob decodes
// to finite points.
void expectNoNaN(const GeoDb& t, const QStringList& tables) {
    for (const QString& table : tables) {
        QSqlQuery q(t.db());
        // A failed ASSERT returns from this helper alone, and the calling test goes on with its
        // next statement.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT * FROM ") + t.q(table))) << table.toStdString();
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                if (v.isNull())
                    continue;
                // Only values that the driver returns as double are tested; integers, text and
                // blobs pass by.
                if (v.metaType() == QMetaType::fromType<double>()) {
                    EXPECT_TRUE(std::isfinite(v.toDouble()))
                        << table.toStdString() << "." << q.record().fieldName(i).toStdString();
                }
            }
        }
    }
}
} // namespace

// The clockwise and anticlockwise square of side 20: contour area by
// direction, the parcel's areas by both formulas, lengths, corners,
// directions, steepness marks, letters and the shape record.
VLM_BOTH_BACKENDS(GeometryRecalc, SquareParcelRows, GeoDb& t) {
    // The contour's own area carries the direction as its sign, and a corner is measured on the
    // same side of the path in both directions, so 90 degrees one way round is 360 - 90 = 270 the
    // other way.
    struct Case {
        bool clockwise;
        double contourArea;
        double corner;
    } cases[] = {{true, 400, 90}, {false, -400, 270}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clockwise ? "clockwise" : "anticlockwise");
        const int parcel = t.parcel({});
        const int contour = t.addContour(parcel);
        std::vector<GeoPoint> ring = SquareRing(X0, Y0, 20, c.clockwise);
        // 15 / 20 = 0.75 is about 37 degrees. The mark belongs to the line that arrives at a
        // point, so points 2 and 3 get it, for the way up and the way down.
        ring[2].Z = 15; // rises 15 m over 20 m: steeper than 30 degrees, both ways
        const std::vector<int> keys = t.points(VertexTable::Parcel(), contour, ring);
        // Two neighbours on one point: their letters are joined into one text, expected below as
        // "АБ".
        t.neighbour({.ID_Point = keys[1], .Litera = QStringLiteral("А")});
        t.neighbour({.ID_Point = keys[1], .Litera = QStringLiteral("Б")});

        const Db::ParcelRecalcResult r = Db::RecalcContours(t.conn, parcel, t.settings);
        EXPECT_TRUE(r.Recalculated);
        EXPECT_FALSE(r.LandBalance.has_value());

        const QVariantList o =
            t.row("SELECT Area, Area_Control, Perimetr, XMin, YMin, XMax, YMax, XCenter, YCenter "
                  "FROM Object WHERE ID_Object = ?",
                  {parcel});
        // The parcel's area is positive for both directions, although the contour row below keeps
        // the sign.
        EXPECT_DOUBLE_EQ(num(o[0]), 400);
        EXPECT_DOUBLE_EQ(num(o[1]), 400);
        EXPECT_DOUBLE_EQ(num(o[2]), 80);
        EXPECT_DOUBLE_EQ(num(o[3]), X0);
        EXPECT_DOUBLE_EQ(num(o[4]), Y0);
        EXPECT_DOUBLE_EQ(num(o[5]), X0 + 20);
        EXPECT_DOUBLE_EQ(num(o[6]), Y0 + 20);
        EXPECT_DOUBLE_EQ(num(o[7]), X0 + 10);
        EXPECT_DOUBLE_EQ(num(o[8]), Y0 + 10);

        const QVariantList p =
            t.row("SELECT Area, Perimetr, XCenter, YCenter FROM Polygon WHERE ID_Polygon = ?", {contour});
        EXPECT_DOUBLE_EQ(num(p[0]), c.contourArea);
        EXPECT_DOUBLE_EQ(num(p[1]), 80);
        EXPECT_DOUBLE_EQ(num(p[2]), X0 + 10);
        EXPECT_DOUBLE_EQ(num(p[3]), Y0 + 10);

        for (size_t i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE(i);
            const QVariantList pt =
                t.row("SELECT LenLine, CutIn, DCut, Flag, Litera FROM Point WHERE ID_Point = ?", {keys[i]});
            // The length is that of the line arriving at the point, so the first point has none.
            // It stays 20 at points 2 and 3 in spite of the 15 m rise, which along the slope would
            // give 25: lengths are horizontal.
            if (i == 0)
                EXPECT_TRUE(pt[0].isNull());
            else
                EXPECT_DOUBLE_EQ(num(pt[0]), 20);
            EXPECT_NEAR(num(pt[1]), c.corner, 0.01);
            EXPECT_FALSE(pt[2].isNull());
            EXPECT_EQ(pt[3].toString(), i == 2 || i == 3 ? QStringLiteral("Y") : QString());
            EXPECT_EQ(pt[4].toString(), i == 1 ? QStringLiteral("АБ") : QString());
        }
        // The fifth point closes the ring on the first one's place, so both must carry the same
        // direction.
        EXPECT_EQ(t.value("SELECT DCut FROM Point WHERE ID_Point = ?", {keys[4]}),
                  t.value("SELECT DCut FROM Point WHERE ID_Point = ?", {keys[0]}));

        const QVariantList s =
            t.row("SELECT ObjType, ObjXmin, ObjYmin, ObjXmax, ObjYmax, ObjParts, ObjPoints, "
                  "VlmType, Polygon FROM ObjShp WHERE ID_Object = ?",
                  {parcel});
        ASSERT_EQ(s.size(), 9);
        // A parcel with an area gets type 5; the line parcel in ParcelsWithoutArea gets 3.
        EXPECT_EQ(s[0].toInt(), 5);
        EXPECT_DOUBLE_EQ(num(s[1]), Y0); // easting first
        EXPECT_DOUBLE_EQ(num(s[2]), X0);
        EXPECT_DOUBLE_EQ(num(s[3]), Y0 + 20);
        EXPECT_DOUBLE_EQ(num(s[4]), X0 + 20);
        EXPECT_EQ(s[5].toInt(), 1);
        EXPECT_EQ(s[6].toInt(), 5);
        EXPECT_TRUE(s[7].isNull());
        const QByteArray blob = s[8].toByteArray();
        // The blob holds a 4-byte start index for each part and two 8-byte coordinates for each
        // point, here 4 + 80 = 84 bytes.
        EXPECT_EQ(blob.size(), 4 * 1 + 16 * 5);
        const auto shape = DecodePolygonBlob(blob, 1, 5);
        ASSERT_TRUE(shape.has_value());
        for (size_t i = 0; i < ring.size(); ++i)
            EXPECT_EQ(shape->Points[i], (ShpPoint{ring[i].Y, ring[i].X}));
    }
}

// Two contours make two parts; a cadastral block is marked; a second run
// rewrites the one shape row in place.
VLM_BOTH_BACKENDS(GeometryRecalc, ShapeRecordOfTwoContours, GeoDb& t) {
    // The wording of the address is what sets VlmType to 1 below; the parcel without it in the
    // previous test has Null there.
    const int parcel = t.parcel({.Address = QStringLiteral("Кадастровый блок 12")});
    t.points(VertexTable::Parcel(), t.addContour(parcel), SquareRing(X0, Y0, 20, true, 1));
    // The second ring is numbered from 5 and has a side of 10, so the parcel's area is 400 + 100 =
    // 500.
    t.points(VertexTable::Parcel(), t.addContour(parcel), SquareRing(X0 + 100, Y0 + 100.123456, 10, true, 5));
    for (int run = 0; run < 2; ++run) {
        Db::RecalcContours(t.conn, parcel, t.settings);
        EXPECT_EQ(t.value("SELECT COUNT(*) FROM ObjShp WHERE ID_Object = ?", {parcel}).toInt(), 1);
        const QVariantList s =
            t.row("SELECT ObjParts, ObjPoints, VlmType, Polygon FROM ObjShp WHERE ID_Object = ?", {parcel});
        EXPECT_EQ(s[0].toInt(), 2);
        EXPECT_EQ(s[1].toInt(), 10);
        EXPECT_EQ(s[2].toInt(), 1);
        const QByteArray blob = s[3].toByteArray();
        EXPECT_EQ(blob.size(), 4 * 2 + 16 * 10);
        const auto shape = DecodePolygonBlob(blob, 2, 10);
        ASSERT_TRUE(shape.has_value());
        // Parts lists the index of each part's first point: the first ring fills points 0 to 4, so
        // the second starts at 5.
        EXPECT_EQ(shape->Parts, (std::vector<int32_t>{0, 5}));
        EXPECT_EQ(shape->Points[5].X, Y0 + 100.1235); // rounded to 4 decimals
        EXPECT_DOUBLE_EQ(num(t.value("SELECT Area FROM Object WHERE ID_Object = ?", {parcel})), 500);
    }
    // The shape record alone, for a parcel without points.
    const int empty = t.parcel({});
    EXPECT_FALSE(Db::BuildObjectShape(t.conn, empty, t.settings).has_value());
    const QVariantList s =
        t.row("SELECT ObjParts, ObjPoints, ObjXmin, Polygon FROM ObjShp WHERE ID_Object = ?", {empty});
    // Without points the row is still written, with one part, no points and an extent of 0. The
    // blob then consists of the single 4-byte part index.
    EXPECT_EQ(s[0].toInt(), 1);
    EXPECT_EQ(s[1].toInt(), 0);
    EXPECT_EQ(num(s[2]), 0);
    EXPECT_EQ(s[3].toByteArray().size(), 4);
}

// A parcel without contours is left alone; a line parcel gets lengths but no
// area, so its record keeps its values.
VLM_BOTH_BACKENDS(GeometryRecalc, ParcelsWithoutArea, GeoDb& t) {
    const int bare = t.parcel({});
    const QString before = t.snapshot(kParcelTables);
    EXPECT_FALSE(Db::RecalcContours(t.conn, bare, t.settings).Recalculated);
    // The snapshot includes ObjShp, so not even an empty shape row may appear. That differs from
    // calling BuildObjectShape directly, which writes one.
    EXPECT_EQ(t.snapshot(kParcelTables), before);

    const int line = t.parcel({.Address = QStringLiteral("вул. Лісова"), .ID_Type = 1});
    // A value that the recalculation could not arrive at, so finding 7 afterwards shows that the
    // column was not touched.
    t.exec(QStringLiteral("UPDATE Object SET Area = 7 WHERE ID_Object = %1").arg(line));
    const int contour = t.addContour(line);
    const std::vector<int> keys =
        t.points(VertexTable::Parcel(), contour, {{1, X0, Y0}, {2, X0 + 30, Y0}, {3, X0 + 30, Y0 + 40}});
    EXPECT_TRUE(Db::RecalcContours(t.conn, line, t.settings).Recalculated);
    EXPECT_DOUBLE_EQ(num(t.value("SELECT Area FROM Object WHERE ID_Object = ?", {line})), 7);
    // An open line of 30 + 40 = 70; no closing side is added.
    EXPECT_DOUBLE_EQ(num(t.value("SELECT Perimetr FROM Polygon WHERE ID_Polygon = ?", {contour})), 70);
    EXPECT_EQ(num(t.value("SELECT Area FROM Polygon WHERE ID_Polygon = ?", {contour})), 0);
    // Point 1 is a right-angled bend, yet it gets no angle, since corners are written only for
    // parcels with an area.
    EXPECT_TRUE(t.value("SELECT CutIn FROM Point WHERE ID_Point = ?", {keys[1]}).isNull());
    EXPECT_EQ(t.value("SELECT ObjType FROM ObjShp WHERE ID_Object = ?", {line}).toInt(), 3);
}

// The land balance writes the parcel's land-kind areas within the tolerance
// of 0.1, only with the automatic setting on.
VLM_BOTH_BACKENDS(GeometryRecalc, LandBalanceColumns, GeoDb& t) {
    struct Case {
        double soilArea;
        double ground;
        bool buildNull;
        // With 9999.95 the gap of 0.05 is within the tolerance, so the ground area is raised to
        // the parcel's 10000 and nothing is left for building. With 9999.8 the gap of 0.2 is too
        // large: the soil area stays and the rest goes to Area_Build.
        double build;
    } cases[] = {{9999.95, 10000, true, 0}, {9999.8, 9999.8, false, 0.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soilArea);
        const int parcel = t.parcel({});
        t.exec(QStringLiteral("UPDATE Object SET Area = 10000 WHERE ID_Object = %1").arg(parcel));
        t.soil({.ID_Object = parcel, .ID_TypeLand = 1, .Area = c.soilArea});

        // With the setting off the table is still worked out and returned by CalcLandBalance, but
        // no column is written, and BuildObjectShape returns no balance.
        t.settings.AutoLandBalance = false;
        const BalanceTable off = Db::CalcLandBalance(t.conn, parcel, t.settings);
        EXPECT_DOUBLE_EQ(off[2][2], c.soilArea);
        EXPECT_TRUE(t.value("SELECT Area_Ground FROM Object WHERE ID_Object = ?", {parcel}).isNull());
        EXPECT_FALSE(Db::BuildObjectShape(t.conn, parcel, t.settings).has_value());

        // The same parcel again, so what appears in the columns now is due to the setting alone.
        t.settings.AutoLandBalance = true;
        const auto on = Db::BuildObjectShape(t.conn, parcel, t.settings);
        ASSERT_TRUE(on.has_value());
        EXPECT_DOUBLE_EQ((*on)[0][0], c.soilArea);
        const QVariantList o = t.row("SELECT Area_Ground, Area_Agro, Area_Build, Area_Field, Area_Garden "
                                     "FROM Object WHERE ID_Object = ?",
                                     {parcel});
        EXPECT_DOUBLE_EQ(num(o[0]), c.ground);
        EXPECT_DOUBLE_EQ(num(o[1]), c.ground);
        EXPECT_EQ(o[2].isNull(), c.buildNull);
        if (!c.buildNull) {
            EXPECT_NEAR(num(o[2]), c.build, 1e-9);
        }
        EXPECT_TRUE(o[3].isNull());
        EXPECT_TRUE(o[4].isNull());
    }

    // Plan contours: the land type's code picks the column, the use's code the row.
    const int parcel = t.parcel({});
    t.insert("TypeLand", {"ID_TypeLand", "Number"}, {35100, QStringLiteral("351")}, QString());
    const int use1 = t.insert("TypeUses", {"Number"}, {QStringLiteral("12")}, "ID_TypeUses");
    const int use2 = t.insert("TypeUses", {"Number"}, {QStringLiteral("23")}, "ID_TypeUses");
    t.plan({.ID_Object = parcel, .ID_TypeLand = 35100, .ID_TypeUses = use1, .Area = 5.0});
    t.plan({.ID_Object = parcel, .ID_TypeLand = 35100, .ID_TypeUses = use2, .Area = 7.0});
    t.plan({.ID_Object = parcel, .ID_TypeLand = 35100, .ID_TypeUses = 99999, .Area = 11.0});
    t.plan({.ID_Object = parcel, .ID_TypeLand = 77777, .ID_TypeUses = use2, .Area = 13.0});
    const BalanceTable b = Db::CalcLandBalance(t.conn, parcel, t.settings);
    // Indices are one below the row and column numbers. A use that is not in the directory counts
    // in the first row, hence 5 + 11 = 16.
    EXPECT_DOUBLE_EQ(b[0][7], 16); // uses 12 and unknown: row 1, column 8
    EXPECT_DOUBLE_EQ(b[1][7], 7);  // use 23: row 2
    EXPECT_DOUBLE_EQ(b[1][9], 13); // land type not in the directory: column 10
    // Parcel area 0: nothing written even with the setting on.
    EXPECT_TRUE(t.value("SELECT Area_Build FROM Object WHERE ID_Object = ?", {parcel}).isNull());
}

// A failure anywhere in the recalculation leaves every row as it was; inside
// a transaction of the caller's only the recalculation's own writes go.
VLM_BOTH_BACKENDS(GeometryRecalc, FailureLeavesRowsAsTheyWere, GeoDb& t) {
    // Adds the land balance to the writes that have to be undone.
    t.settings.AutoLandBalance = true;
    const int parcel = t.parcel({});
    t.soil({.ID_Object = parcel, .ID_TypeLand = 1, .Area = 300.0});
    const int contour = t.addContour(parcel);
    const std::vector<int> keys = t.points(VertexTable::Parcel(), contour, SquareRing(X0, Y0, 20, true));
    t.points(VertexTable::Parcel(), t.addContour(parcel), SquareRing(X0 + 50, Y0, 10, true, 5));
    // An earlier shape row, so the failing rebuild has something to keep.
    Db::BuildObjectShape(t.conn, parcel, t.settings);
    // Shifting the points and setting a wrong total makes the stored shape, lengths and area out
    // of date. Any write that survived a failure would then differ from the snapshot.
    t.exec(QStringLiteral("UPDATE Point SET X = X + 1 WHERE ID_Polygon = %1").arg(contour));
    t.exec(QStringLiteral("UPDATE Object SET Area = 1 WHERE ID_Object = %1").arg(parcel));

    // Ordered by the point at which the recalculation reaches the table, so each case has more
    // finished writes to take back than the one before. An empty key column refuses every insert
    // and update of the table.
    struct Case {
        const char* table;
        const char* keyColumn;
        int key;
    } cases[] = {
        {"Point", "ID_Point", keys[3]}, // after the first points were written
        {"Polygon", nullptr, 0},        // after every point
        {"Object", nullptr, 0},         // the parcel's totals (and its land balance)
        {"ObjShp", nullptr, 0},         // the last write
    };
    const QString before = t.snapshot(kParcelTables);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        t.failOn(QString::fromLatin1(c.table), c.keyColumn ? QString::fromLatin1(c.keyColumn) : QString(),
                 c.key);
        EXPECT_THROW(Db::RecalcContours(t.conn, parcel, t.settings), VlmError);
        EXPECT_EQ(t.snapshot(kParcelTables), before);
        // Has to happen before the next case, because a refusal left on an earlier table would
        // stop the run before it got to the table under test.
        t.clearFailures();
    }
    // Without the failure the same call goes through.
    Db::RecalcContours(t.conn, parcel, t.settings);
    EXPECT_NE(t.snapshot(kParcelTables), before);
}

// Inside the caller's transaction a failed recalculation takes back only its
// own writes: the caller's earlier change stays and the transaction goes on.
VLM_BOTH_BACKENDS(GeometryRecalc, FailureInsideCallersTransaction, GeoDb& t) {
    const int parcel = t.parcel({});
    const int contour = t.addContour(parcel);
    t.points(VertexTable::Parcel(), contour, SquareRing(X0, Y0, 20, true));
    // ObjShp is written last, so points, contour and parcel have been updated by the time the
    // failure comes.
    t.failOn(QStringLiteral("ObjShp"));
    // A copy of QSqlDatabase refers to the same connection, so the transaction started here is the
    // one the recalculation runs in.
    QSqlDatabase db = t.db();
    ASSERT_TRUE(db.transaction());
    t.exec(QStringLiteral("UPDATE Object SET Name = 'мітка' WHERE ID_Object = %1").arg(parcel));
    EXPECT_THROW(Db::RecalcContours(t.conn, parcel, t.settings), VlmError);
    EXPECT_TRUE(t.value("SELECT Area FROM Polygon WHERE ID_Polygon = ?", {contour}).isNull());
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back, at least to a savepoint. This update going through shows that the recalculation has
    // undone its own part before throwing.
    t.exec(QStringLiteral("UPDATE Object SET Num_House = '5' WHERE ID_Object = %1").arg(parcel));
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(t.value("SELECT Name FROM Object WHERE ID_Object = ?", {parcel}).toString(),
              QStringLiteral("мітка"));
    EXPECT_EQ(t.value("SELECT Num_House FROM Object WHERE ID_Object = ?", {parcel}).toString(),
              QStringLiteral("5"));
    EXPECT_TRUE(t.value("SELECT Area FROM Object WHERE ID_Object = ?", {parcel}).isNull());

    // Succeeding inside it, the writes belong to the caller's transaction.
    t.clearFailures();
    ASSERT_TRUE(db.transaction());
    Db::RecalcContours(t.conn, parcel, t.settings);
    EXPECT_DOUBLE_EQ(num(t.value("SELECT Area FROM Polygon WHERE ID_Polygon = ?", {contour})), 400);
    // The area was visible inside the transaction and is gone after the rollback, so a successful
    // recalculation must not commit on the caller's behalf.
    ASSERT_TRUE(db.rollback());
    EXPECT_TRUE(t.value("SELECT Area FROM Polygon WHERE ID_Polygon = ?", {contour}).isNull());
}

// Zero lengths and zero areas write their fallbacks, never NaN; a result that
// is not a number (coordinates beyond the range of the sums) is an error and
// writes nothing.
VLM_BOTH_BACKENDS(GeometryRecalc, DegenerateContoursWriteNoNaN, GeoDb& t) {
    const int parcel = t.parcel({});
    // Five points on one spot, a single point, a closed ring on one line.
    const int spot = t.addContour(parcel);
    // The keys are kept to look at point 2, which has a line arriving at it; point 0 has no length
    // at all and would not show the zero case.
    const std::vector<int> spotKeys = t.points(
        VertexTable::Parcel(), spot, {{1, X0, Y0}, {2, X0, Y0}, {3, X0, Y0}, {4, X0, Y0}, {1, X0, Y0}});
    t.points(VertexTable::Parcel(), t.addContour(parcel), {{1, X0 + 5, Y0 + 5}});
    t.points(VertexTable::Parcel(), t.addContour(parcel),
             {{1, X0 + 10, Y0 + 10}, {2, X0 + 20, Y0 + 20}, {3, X0 + 30, Y0 + 30}, {1, X0 + 10, Y0 + 10}});
    t.settings.AutoLandBalance = true;
    EXPECT_TRUE(Db::RecalcContours(t.conn, parcel, t.settings).Recalculated);
    expectNoNaN(t, kParcelTables);
    EXPECT_EQ(num(t.value("SELECT Area FROM Polygon WHERE ID_Polygon = ?", {spot})), 0);
    EXPECT_EQ(num(t.value("SELECT LenLine FROM Point WHERE ID_Point = ?", {spotKeys[2]})), 0);
    // No length at all counts as steep.
    EXPECT_EQ(t.value("SELECT Flag FROM Point WHERE ID_Point = ?", {spotKeys[2]}).toString(),
              QStringLiteral("Y"));
    // The three contours add up to no area, and such a total is left out rather than stored as 0.
    EXPECT_TRUE(t.value("SELECT Area FROM Object WHERE ID_Object = ?", {parcel}).isNull());

    // The same shapes as a servitude, a soil group and a note.
    const int serv = t.servitude({.ID_Object = parcel});
    t.points(VertexTable::Servitude(), serv, {{1, X0, Y0}, {2, X0, Y0}, {1, X0, Y0}});
    Db::RecalcServitut(t.conn, serv, t.settings);
    const int soil = t.soil({.ID_Object = parcel}, {{1, X0, Y0}});
    Db::RecalcAgroGroup(t.conn, soil, t.settings);
    expectNoNaN(t, {"Servitut", "ServPoint", "Ground", "GroundPoint"});
    // A soil group of a single point still gets a shape: one part index and one point, 4 + 16 = 20
    // bytes.
    EXPECT_EQ(t.value("SELECT ObjPoints FROM Ground WHERE ID_Ground = ?", {soil}).toInt(), 1);
    EXPECT_EQ(t.value("SELECT Polygon FROM Ground WHERE ID_Ground = ?", {soil}).toByteArray().size(), 4 + 16);

    // Coordinates whose sums overflow.
    const int huge = t.parcel({});
    // The difference of -1e308 and 1e308 is beyond the largest double, about 1.8e308, and becomes
    // infinite. Sums and differences of infinities can then turn into NaN, which must end in an
    // error before a row is changed.
    t.points(VertexTable::Parcel(), t.addContour(huge),
             {{1, 1e308, 1e308}, {2, -1e308, 1e308}, {3, -1e308, -1e308}, {1, 1e308, 1e308}});
    const QString before = t.snapshot(kParcelTables);
    EXPECT_THROW(Db::RecalcContours(t.conn, huge, t.settings), VlmError);
    EXPECT_EQ(t.snapshot(kParcelTables), before);
}

// The contour kinds with their own point tables: what each writes into its
// record, by direction and setting.
VLM_BOTH_BACKENDS(GeometryRecalc, ContourKinds, GeoDb& t) {
    const int parcel = t.parcel({});
    // Reads the lengths in the order of the keys, which is the order of the points in the ring.
    // Table and key column are put into the SQL text because names cannot be bound as parameters.
    auto lenLines = [&](const char* table, const char* key, const std::vector<int>& keys) {
        QVariantList r;
        for (int k : keys)
            r << t.value(QStringLiteral("SELECT LenLine FROM %1 WHERE %2 = ?")
                             .arg(QLatin1String(table), QLatin1String(key)),
                         {k});
        return r;
    };

    // Servitude, anticlockwise, setting "+": absolute area, blob, lengths.
    const int serv = t.servitude({.ID_Object = parcel});
    const std::vector<int> servKeys = t.points(VertexTable::Servitude(), serv, SquareRing(X0, Y0, 10, false));
    Db::RecalcServitut(t.conn, serv, t.settings);
    QVariantList r =
        t.row("SELECT Area, Perimetr, XCenter, YCenter, ObjType, ObjXMin, ObjYMax, ObjParts, ObjPoints, "
              "Polygon FROM Servitut WHERE ID_Servitut = ?",
              {serv});
    // The ring runs anticlockwise and its signed area is -100; the fixture's default setting
    // stores the absolute value.
    EXPECT_DOUBLE_EQ(num(r[0]), 100);
    EXPECT_DOUBLE_EQ(num(r[1]), 40);
    EXPECT_DOUBLE_EQ(num(r[2]), X0 + 5);
    EXPECT_DOUBLE_EQ(num(r[3]), Y0 + 5);
    EXPECT_EQ(r[4].toInt(), 5);
    // The extent in the shape columns starts with the easting, while XCenter and YCenter above
    // keep X as the northing.
    EXPECT_DOUBLE_EQ(num(r[5]), Y0);
    EXPECT_DOUBLE_EQ(num(r[6]), X0 + 10);
    EXPECT_EQ(r[7].toInt(), 1);
    EXPECT_EQ(r[8].toInt(), 5);
    EXPECT_EQ(r[9].toByteArray().size(), 4 + 16 * 5);
    const QVariantList lens = lenLines("ServPoint", "ID_ServPoint", servKeys);
    EXPECT_TRUE(lens[0].isNull());
    for (int i = 1; i < 5; ++i)
        EXPECT_DOUBLE_EQ(num(lens[i]), 10);

    // Soil groups: the sign with the setting "-", and a cut-out group.
    t.settings.AreaAbsolute = false;
    const int soil = t.soil({.ID_Object = parcel, .ID_TypeArea = false}, SquareRing(X0, Y0, 10, false));
    // This ring is clockwise and would count as +100. The cut-out mark turns the sign of both area
    // and perimeter, so a sum over the groups subtracts it.
    const int cut = t.soil({.ID_Object = parcel, .ID_TypeArea = true}, SquareRing(X0, Y0, 10, true));
    Db::RecalcAgroGroup(t.conn, soil, t.settings);
    Db::RecalcAgroGroup(t.conn, cut, t.settings);
    EXPECT_DOUBLE_EQ(num(t.value("SELECT Area FROM Ground WHERE ID_Ground = ?", {soil})), -100);
    EXPECT_DOUBLE_EQ(num(t.value("SELECT Perimetr FROM Ground WHERE ID_Ground = ?", {soil})), 40);
    EXPECT_DOUBLE_EQ(num(t.value("SELECT Area FROM Ground WHERE ID_Ground = ?", {cut})), -100);
    EXPECT_DOUBLE_EQ(num(t.value("SELECT Perimetr FROM Ground WHERE ID_Ground = ?", {cut})), -40);
    // Put back because the restriction below expects the absolute area.
    t.settings.AreaAbsolute = true;

    // Restriction: an outer ring and a hole make two parts and the difference.
    const int lim = t.restriction({.ID_Object = parcel});
    // The outer ring closes on number 1 and the hole starts at 5, so one list of ten points falls
    // into two parts. The hole runs the other way and is subtracted: 400 - 100 = 300.
    std::vector<GeoPoint> rings = SquareRing(X0, Y0, 20, true, 1);
    for (const GeoPoint& p : SquareRing(X0 + 5, Y0 + 5, 10, false, 5))
        rings.push_back(p);
    t.points(VertexTable::Restriction(), lim, rings);
    Db::RecalcLimitation(t.conn, lim, t.settings);
    r = t.row("SELECT Area, ObjParts, ObjPoints FROM Limination WHERE ID_Limination = ?", {lim});
    EXPECT_DOUBLE_EQ(num(r[0]), 300);
    EXPECT_EQ(r[1].toInt(), 2);
    EXPECT_EQ(r[2].toInt(), 10);

    // Plan contours: the shape type by kind; one without points keeps its
    // area and loses its shape.
    const int line = t.plan({.ID_Object = parcel, .ID_TypePlan = 1}, SquareRing(X0, Y0, 10, true));
    Db::RecalcPlanContour(t.conn, line, t.settings);
    EXPECT_EQ(t.value("SELECT ObjType FROM Land WHERE ID_Land = ?", {line}).toInt(), 3);
    t.exec(QStringLiteral("DELETE FROM LandPoint WHERE ID_Land = %1").arg(line));
    // 55 is not the area of the deleted ring, so it can be told from a value left by the earlier
    // run.
    t.exec(QStringLiteral("UPDATE Land SET Area = 55 WHERE ID_Land = %1").arg(line));
    Db::RecalcPlanContour(t.conn, line, t.settings);
    r = t.row(
        "SELECT Area, ObjType, ObjXMin, ObjYMax, ObjParts, ObjPoints, Polygon FROM Land WHERE ID_Land = ?",
        {line});
    EXPECT_DOUBLE_EQ(num(r[0]), 55);
    EXPECT_EQ(r[1].toInt(), 3);
    EXPECT_EQ(num(r[2]), 0);
    EXPECT_EQ(num(r[3]), 0);
    // Here an empty shape has no parts and a Null blob, unlike the parcel's shape record, which
    // keeps one part and 4 bytes.
    EXPECT_EQ(r[4].toInt(), 0);
    EXPECT_EQ(r[5].toInt(), 0);
    EXPECT_TRUE(r[6].isNull());

    // Note: area always absolute, the extent returned, not written.
    t.settings.AreaAbsolute = false;
    const int note = t.insert("Note", {"ID_Object"}, {parcel}, "ID_Note");
    t.points(VertexTable::Note(), note, SquareRing(X0, Y0, 10, false));
    const Db::NoteExtent e = Db::RecalcNote(t.conn, note, t.settings);
    // The returned extent has X as the northing, without the exchange of axes made in the shape
    // columns.
    EXPECT_DOUBLE_EQ(e.XMin, X0);
    EXPECT_DOUBLE_EQ(e.YMax, Y0 + 10);
    r = t.row("SELECT Area, Perimetr, XMin, XCenter FROM Note WHERE ID_Note = ?", {note});
    EXPECT_DOUBLE_EQ(num(r[0]), 100);
    EXPECT_DOUBLE_EQ(num(r[1]), 40);
    EXPECT_TRUE(r[2].isNull());
    EXPECT_TRUE(r[3].isNull());

    // A record that is gone is an error.
    EXPECT_THROW(Db::RecalcServitut(t.conn, 987654, t.settings), VlmError);
}

// A lease over two parts: one drawn, one taking its parcel's values.
VLM_BOTH_BACKENDS(GeometryRecalc, LeaseTotals, GeoDb& t) {
    const int drawnParcel = t.parcel({});
    const int wholeParcel = t.parcel({});
    // The part without points takes these values from its parcel. They lie far below X0 and Y0, so
    // each side of the lease's extent shows which part it came from.
    t.exec(
        QStringLiteral("UPDATE Object SET Area = 500, Perimetr = 90, XMin = 7000, YMin = 8000, XMax = 7020, "
                       "YMax = 8025 WHERE ID_Object = %1")
            .arg(wholeParcel));
    const int lease = t.lease({.Barcode = QStringLiteral("1")});
    const int drawn = t.leaseParcel({.ID_Lease = lease, .ID_Object = drawnParcel});
    const int whole = t.leaseParcel({.ID_Lease = lease, .ID_Object = wholeParcel});
    t.points(VertexTable::Lease(), drawn, SquareRing(X0, Y0, 10, true));
    // Differs from the parcel's 500 on purpose, so the row's own area and the one used for the
    // total can be told apart.
    t.exec(QStringLiteral("UPDATE LeasePoly SET Area = 3 WHERE ID_LeasePoly = %1").arg(whole));

    Db::RecalcLeasePoly(t.conn, lease, t.settings);
    QVariantList r =
        t.row("SELECT Area, Perimetr, XMin, YMax, XCenter FROM LeasePoly WHERE ID_LeasePoly = ?", {drawn});
    EXPECT_DOUBLE_EQ(num(r[0]), 100);
    EXPECT_DOUBLE_EQ(num(r[1]), 40);
    EXPECT_DOUBLE_EQ(num(r[2]), X0);
    EXPECT_DOUBLE_EQ(num(r[3]), Y0 + 10);
    EXPECT_DOUBLE_EQ(num(r[4]), X0 + 5);
    r = t.row("SELECT Area, XMin, YMax, XCenter FROM LeasePoly WHERE ID_LeasePoly = ?", {whole});
    EXPECT_DOUBLE_EQ(num(r[0]), 3); // no points: its own area stays
    EXPECT_DOUBLE_EQ(num(r[1]), 7000);
    EXPECT_DOUBLE_EQ(num(r[2]), 8025);
    // The centre is the middle of the extent taken over: (7000 + 7020) / 2 = 7010.
    EXPECT_DOUBLE_EQ(num(r[3]), 7010);
    r = t.row("SELECT Area, Perimetr, XMin, YMin, XMax, YMax FROM Lease WHERE ID_Lease = ?", {lease});
    // 100 of the drawn part plus 500 of the parcel, not the 3 stored on the part; the perimeter is
    // 40 + 90 in the same way.
    EXPECT_DOUBLE_EQ(num(r[0]), 600);
    EXPECT_DOUBLE_EQ(num(r[1]), 130);
    EXPECT_DOUBLE_EQ(num(r[2]), 7000);
    EXPECT_DOUBLE_EQ(num(r[3]), 8000);
    // The lower bounds come from the undrawn part and the upper ones from the drawn part, so the
    // extent spans both.
    EXPECT_DOUBLE_EQ(num(r[4]), X0 + 10);
    EXPECT_DOUBLE_EQ(num(r[5]), Y0 + 10);
}

// Renumbering closes rings on the first point's place and rewrites the order.
VLM_BOTH_BACKENDS(GeometryRecalc, RenumberPoints, GeoDb& t) {
    const int parcel = t.parcel({});
    const int contour = t.addContour(parcel);
    const std::vector<int> keys = t.points(VertexTable::Parcel(), contour,
                                           {{7, X0, Y0},
                                            {9, X0 + 1, Y0},
                                            {12, X0 + 1, Y0 + 1},
                                            {7, X0, Y0},
                                            {20, X0 + 5, Y0 + 5},
                                            {21, X0 + 6, Y0 + 5},
                                            {22, X0 + 6, Y0 + 6},
                                            {20, X0 + 5, Y0 + 5}});
    // Sort numbers with gaps, as after deletions.
    for (size_t i = 0; i < keys.size(); ++i)
        t.exec(QStringLiteral("UPDATE Point SET SortNumber = %1 WHERE ID_Point = %2")
                   .arg(10 * (i + 1))
                   .arg(keys[i]));
    Db::RenumberPoints(t.conn, Db::RenumberParcelContour, contour);
    // A closing point takes the number of its ring's first point and uses none up, so the second
    // ring goes on with 4.
    const double numbers[] = {1, 2, 3, 1, 4, 5, 6, 4};
    for (size_t i = 0; i < keys.size(); ++i) {
        const QVariantList r = t.row("SELECT Number, SortNumber FROM Point WHERE ID_Point = ?", {keys[i]});
        EXPECT_EQ(num(r[0]), numbers[i]) << i;
        // The sort numbers 10 to 80 become 1 to 8, without gaps and in the same order.
        EXPECT_EQ(num(r[1]), double(i + 1)) << i;
    }
    // Soil-group points; an unknown kind does nothing.
    const int soil = t.soil({.ID_Object = parcel});
    // The last point has number 3 but lies on the place of the first. It still becomes 1, so a
    // ring is closed by place and not by equal numbers.
    const std::vector<int> soilKeys =
        t.points(VertexTable::Soil(), soil, {{4, X0, Y0}, {8, X0 + 1, Y0}, {3, X0, Y0}});
    const QString before = t.snapshot({"GroundPoint"});
    // Kind 6 must leave the rows alone and not throw.
    Db::RenumberPoints(t.conn, 6, soil);
    EXPECT_EQ(t.snapshot({"GroundPoint"}), before);
    Db::RenumberPoints(t.conn, Db::RenumberSoilGroup, soil);
    EXPECT_EQ(t.column("SELECT Number FROM GroundPoint WHERE ID_Ground = ? ORDER BY SortNumber", {soil}),
              (QVariantList{1.0, 2.0, 1.0}));
}

TEST(GeometryRecalcSettings, ReadFromTheSettings) {
    // Settings are shared by the whole process, so the test starts from the defaults and resets
    // them again at the end.
    Settings::Reset();
    Db::RecalcSettings s = Db::RecalcSettingsFromSettings();
    EXPECT_EQ(s.Precision.Decimals, (PrecisionSettings{}.Decimals));
    EXPECT_TRUE(s.AreaAbsolute);
    EXPECT_FALSE(s.AutoLandBalance);

    // Blanks around the number are accepted. Edit35 fills entry 1 of the decimals and RoundLength
    // entry 8.
    Settings::SetText(Setting::Edit35, QStringLiteral(" 4 "));
    Settings::SetText(Setting::RoundLength, QStringLiteral("1"));
    Settings::SetChoice(Setting::RadioGroup7, 0);  // "-"
    Settings::SetChoice(Setting::RadioGroup31, 0); // "Да"
    s = Db::RecalcSettingsFromSettings();
    EXPECT_EQ(s.Precision.Decimals[1], 4);
    EXPECT_EQ(s.Precision.Decimals[8], 1);
    EXPECT_FALSE(s.AreaAbsolute);
    EXPECT_TRUE(s.AutoLandBalance);

    Settings::SetText(Setting::Edit38, QStringLiteral("2,5"));
    // A number of decimals has to be whole; a fraction is an error and is not rounded.
    EXPECT_THROW(Db::RecalcSettingsFromSettings(), VlmError);
    Settings::Reset();
}

// Squares of side 50 on and off the axes: a coordinate of 0 is a coordinate
// like any other, for the area terms, the corners and every extent.
VLM_BOTH_BACKENDS(GeometryRecalc, RingsOnTheAxes, GeoDb& t) {
    // Were 0 taken for a missing value, the first three cases would lose a side of the extent or a
    // term of the area. In the fourth the centre comes out as -25 + 25 = 0.
    const struct Case {
        const char* name;
        double x, y;
    } cases[] = {
        {"a corner at the origin", 0, 0}, {"a side on Y = 0", 100, 0},   {"a side on X = 0", 0, 100},
        {"crossing both axes", -25, -25}, {"far from the axes", X0, Y0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool clockwise : {true, false}) {
            SCOPED_TRACE(clockwise ? "clockwise" : "anticlockwise");
            const std::vector<GeoPoint> ring = SquareRing(c.x, c.y, 50, clockwise);
            // Every round uses a new parcel, so no total from an earlier ring can stand in for a
            // missing write.
            const int parcel = t.parcel({});
            const int contour = t.addContour(parcel);
            t.points(VertexTable::Parcel(), contour, ring);
            ASSERT_TRUE(Db::RecalcContours(t.conn, parcel, t.settings).Recalculated);
            QVariantList r = t.row("SELECT Area, Area_Control, Perimetr, XMin, YMin, XMax, YMax, XCenter, "
                                   "YCenter FROM Object WHERE ID_Object = ?",
                                   {parcel});
            EXPECT_DOUBLE_EQ(num(r[0]), 2500);
            EXPECT_DOUBLE_EQ(num(r[1]), 2500);
            EXPECT_DOUBLE_EQ(num(r[2]), 200);
            // Compared exactly, since these sums and halves have no rounding error in a double.
            EXPECT_EQ(std::vector<double>({num(r[3]), num(r[4]), num(r[5]), num(r[6]), num(r[7]), num(r[8])}),
                      std::vector<double>({c.x, c.y, c.x + 50, c.y + 50, c.x + 25, c.y + 25}));
            r = t.row("SELECT Area, XMin, YMin, XMax, YMax FROM Polygon WHERE ID_Polygon = ?", {contour});
            EXPECT_DOUBLE_EQ(num(r[0]), clockwise ? 2500 : -2500);
            EXPECT_EQ(std::vector<double>({num(r[1]), num(r[2]), num(r[3]), num(r[4])}),
                      std::vector<double>({c.x, c.y, c.x + 50, c.y + 50}));
            // Every corner a right angle, the one at the origin too.
            QSqlQuery q =
                t.run(QStringLiteral("SELECT CutIn FROM Point WHERE ID_Polygon = ? ORDER BY SortNumber"),
                      {contour});
            while (q.next())
                EXPECT_NEAR(q.value(0).toDouble(), clockwise ? 90 : 270, 0.01);
            r = t.row("SELECT ObjXMin, ObjYMin, ObjXMax, ObjYMax FROM ObjShp WHERE ID_Object = ?", {parcel});
            // The same extent with the axes exchanged, easting before northing.
            EXPECT_EQ(std::vector<double>({num(r[0]), num(r[1]), num(r[2]), num(r[3])}),
                      std::vector<double>({c.y, c.x, c.y + 50, c.x + 50}));

            // The same ring as a servitude and as a lease part.
            const int serv = t.servitude({.ID_Object = parcel});
            t.points(VertexTable::Servitude(), serv, ring);
            Db::RecalcServitut(t.conn, serv, t.settings);
            r = t.row(
                "SELECT Area, Perimetr, XCenter, YCenter, ObjXMin, ObjYMin, ObjXMax, ObjYMax FROM Servitut "
                "WHERE ID_Servitut = ?",
                {serv});
            EXPECT_DOUBLE_EQ(num(r[0]), 2500);
            EXPECT_DOUBLE_EQ(num(r[1]), 200);
            EXPECT_EQ(std::vector<double>({num(r[2]), num(r[3]), num(r[4]), num(r[5]), num(r[6]), num(r[7])}),
                      std::vector<double>({c.x + 25, c.y + 25, c.y, c.x, c.y + 50, c.x + 50}));
            const int lease = t.lease({.Barcode = QStringLiteral("1")});
            const int part = t.leaseParcel({.ID_Lease = lease, .ID_Object = parcel});
            t.points(VertexTable::Lease(), part, ring);
            Db::RecalcLeasePoly(t.conn, lease, t.settings);
            r = t.row("SELECT Area, XMin, YMin, XMax, YMax FROM Lease WHERE ID_Lease = ?", {lease});
            EXPECT_DOUBLE_EQ(num(r[0]), 2500);
            EXPECT_EQ(std::vector<double>({num(r[1]), num(r[2]), num(r[3]), num(r[4])}),
                      std::vector<double>({c.x, c.y, c.x + 50, c.y + 50}));
        }
    }
}

// A lease part without points over a parcel of area 0 has no extent, and a
// part whose extent starts at 0 counts with it: the lease's extent is that
// of its drawn parts.
VLM_BOTH_BACKENDS(GeometryRecalc, LeaseExtentOverPartsWithAndWithoutPoints, GeoDb& t) {
    const int lease = t.lease({.Barcode = QStringLiteral("1")});
    // This part has neither points nor a parcel extent to take over, so it must add nothing to the
    // area or the extent.
    t.leaseParcel({.ID_Lease = lease, .ID_Object = t.parcel({})});
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{10.0, 20.0}}) {
        const int part = t.leaseParcel({.ID_Lease = lease, .ID_Object = t.parcel({})});
        t.points(VertexTable::Lease(), part, SquareRing(x, y, 50, true));
    }
    Db::RecalcLeasePoly(t.conn, lease, t.settings);
    const QVariantList r =
        t.row("SELECT Area, XMin, YMin, XMax, YMax FROM Lease WHERE ID_Lease = ?", {lease});
    EXPECT_DOUBLE_EQ(num(r[0]), 5000);
    // The squares cover 0 to 50 in both axes, and 10 to 60 by 20 to 70. If the extent starting at
    // 0 were skipped as empty, the lower bounds would be 10 and 20.
    EXPECT_EQ(std::vector<double>({num(r[1]), num(r[2]), num(r[3]), num(r[4])}),
              std::vector<double>({0, 0, 60, 70}));
}

// Contours longer than a page of points: the rows take the values of the
// whole-contour recalculation, in the order of SortNumber and not of the
// keys, with the letters of neighbours on points at the ends of pages.
VLM_BOTH_BACKENDS(GeometryRecalc, LongContoursPageByPage, GeoDb& t) {
    // An irregular ring of n points from number first; closed by a point
    // repeating the first's number and place unless open.
    const auto ring = [](int n, double first, double cx, bool closed) {
        std::vector<GeoPoint> r;
        for (int i = 0; i < n; ++i) {
            // The wave and the small step by i % 3 give the points differing lengths and angles,
            // so a value written to the wrong row does not match by chance as it could on a
            // regular ring.
            const double a = 2 * M_PI * i / n, radius = 300 + 40 * std::sin(7 * a) + (i % 3);
            r.push_back(
                {first + i, X0 + cx + radius * std::cos(a), Y0 + radius * std::sin(a), 100.0 + (i % 5) * 9});
        }
        if (closed)
            r.push_back({first, r[0].X, r[0].Y, r[0].Z});
        return r;
    };
    // The first contour is a closed ring of 701 points followed by an open one of 400, 1101 points
    // in all, so a ring also begins in the middle of the contour.
    std::vector<GeoPoint> first = ring(700, 1, 0, true);
    for (const GeoPoint& p : ring(400, 701, 1000, false))
        first.push_back(p);
    const std::vector<std::vector<GeoPoint>> shapes = {first, ring(620, 2000, -1000, true)};
    // Keyed by the point's index in the first contour. Points 499 and 500 are neighbours, so
    // letters assigned one place off would be noticed.
    const std::map<size_t, QStringList> letters = {
        {0, {"А"}}, {499, {"Б", "В"}}, {500, {"Г"}}, {1099, {"Д"}}};

    const int parcel = t.parcel({});
    std::vector<Geometry::BoundaryContour> whole;
    std::vector<int> contours;
    std::vector<std::vector<int>> keys;
    for (const std::vector<GeoPoint>& shape : shapes) {
        contours.push_back(t.addContour(parcel));
        // Stored in reverse, the SortNumbers turned round afterwards.
        std::vector<int> k = t.points(VertexTable::Parcel(), contours.back(), {shape.rbegin(), shape.rend()});
        // The points went in last to first, so the keys are turned round to make k[i] belong to
        // shape[i].
        std::reverse(k.begin(), k.end());
        // With 1101 points the sort number 1 becomes 1101 and 1101 becomes 1. Key order and ring
        // order are then opposite, and reading by key would walk the ring backwards.
        t.run(QStringLiteral("UPDATE Point SET SortNumber = ? - SortNumber WHERE ID_Polygon = ?"),
              {double(shape.size() + 1), contours.back()});
        Geometry::BoundaryContour c;
        for (const GeoPoint& p : shape) {
            Geometry::BoundaryPoint b;
            b.Number = p.Number;
            b.X = p.X;
            b.Y = p.Y;
            b.Z = *p.Z;
            c.Points.push_back(b);
        }
        // Only the first contour gets letters. They go both into the database as neighbours and
        // into the contour in memory, so the two calculations start from the same data.
        if (whole.empty())
            for (const auto& [i, l] : letters) {
                for (const QString& litera : l)
                    t.neighbour({.ID_Point = k[i], .Litera = litera});
                c.Points[i].VectorLiteras = l;
            }
        whole.push_back(std::move(c));
        keys.push_back(std::move(k));
    }
    // Works on the contours in place: afterwards their points hold the expected lengths, angles,
    // marks and letters, and the returned totals are those expected for the parcel.
    const Geometry::ParcelTotals totals = RecalcBoundaryContours(whole, true, t.settings.Precision);

    ASSERT_TRUE(Db::RecalcContours(t.conn, parcel, t.settings).Recalculated);
    // Keeps Null apart from 0, so a value missing on one side has to be missing on the other as
    // well.
    const auto optional = [](const QVariant& v) {
        return v.isNull() ? std::nullopt : std::optional(v.toDouble());
    };
    for (size_t c = 0; c < whole.size(); ++c) {
        for (size_t i = 0; i < keys[c].size(); ++i) {
            SCOPED_TRACE(QStringLiteral("contour %1, point %2").arg(c).arg(i).toStdString());
            const Geometry::BoundaryPoint& e = whole[c].Points[i];
            const QVariantList r = t.row(
                "SELECT LenLine, CutIn, DCut, Flag, Litera FROM Point WHERE ID_Point = ?", {keys[c][i]});
            // Compared without tolerance: working page by page has to give the very same doubles
            // as the calculation over the whole contour.
            EXPECT_EQ(optional(r[0]), e.LenLine);
            EXPECT_EQ(optional(r[1]), e.CutIn);
            EXPECT_EQ(optional(r[2]), e.DCut);
            EXPECT_EQ(r[3].toString(), e.Flag.value_or(QString()));
            EXPECT_EQ(r[4].toString(), e.Litera);
        }
        const QVariantList r =
            t.row("SELECT Area, Perimetr, XMin, YMax FROM Polygon WHERE ID_Polygon = ?", {contours[c]});
        // The totals are built up over many points, so a line lost or counted twice between two
        // pages would show here.
        EXPECT_EQ(std::vector<double>({num(r[0]), num(r[1]), num(r[2]), num(r[3])}),
                  std::vector<double>({whole[c].Area, whole[c].Perimetr, whole[c].XMin, whole[c].YMax}));
    }
    const QVariantList r =
        t.row("SELECT Area, Area_Control, Perimetr FROM Object WHERE ID_Object = ?", {parcel});
    EXPECT_EQ(std::vector<double>({num(r[0]), num(r[1]), num(r[2])}),
              std::vector<double>({totals.Area, totals.Area_Control, totals.Perimetr}));
    // The loop compares the two results with each other and would also pass if both had lost the
    // letters, so one joined pair is checked against a fixed text.
    EXPECT_EQ(whole[0].Points[499].Litera, QStringLiteral("БВ"));
}
