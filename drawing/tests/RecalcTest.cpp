// The drawing editor's parcel recalculation on the database rows.
#include "DrawingFixture.h"
#include "geometry/GeometryDb.h"
#include "geometry/PolygonBlob.h"
#include "shell/Settings.h"
#include "testsupport/FiveCornerPlot.h"

#include <QProcess>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

using namespace VlmTypes;

namespace {
// The stored rows of a contour's points in vertex order.
QList<QVariantList> pointRows(DrawDb& t, int contour) {
    // The values stay QVariants in the order length, direction, inner angle, flag, so a test can
    // tell a NULL from a stored 0. The tests address them by position, such as pts[i][2] for
    // CutIn.
    QList<QVariantList> r;
    QSqlQuery q = t.run(QStringLiteral("Select LenLine, DCut, CutIn, Flag From Point Where ID_Polygon = ? "
                                       "Order By SortNumber"),
                        {contour});
    while (q.next())
        r.append({q.value(0), q.value(1), q.value(2), q.value(3)});
    return r;
}

// Holds the area setting for one scope. The destructor runs also when a failed ASSERT returns
// early, so the choice does not reach the next case. It resets the settings rather than restoring
// the former choice, so guards of this type do not nest.
struct AreaSign {
    AreaSign(int choice) { Settings::SetChoice(Setting::RadioGroup7, choice); }
    ~AreaSign() { Settings::Reset(); }
};
} // namespace

VLM_BOTH_BACKENDS(Recalc, TenMetreSquare, DrawDb& t) {
    const int parcel = t.addParcel();
    const int contour = t.addContour(parcel);
    t.addBoundary(contour, SquareRing(5400000, 1300000, 10));
    t.doc->RecalcParcelMeasures();

    const QList<QVariantList> pts = pointRows(t, contour);
    ASSERT_EQ(pts.size(), 5);
    // A side's length is stored on the point where the side ends. The first point therefore has
    // none, and rows 1 to 4 carry the four sides of 10 m, the closing one on the repeated corner.
    EXPECT_TRUE(pts[0][0].isNull());
    for (int i = 1; i < 5; ++i)
        EXPECT_DOUBLE_EQ(pts[i][0].toDouble(), 10.0) << i;
    for (const QVariantList& p : pts) {
        EXPECT_FALSE(p[1].isNull());
        EXPECT_GE(p[2].toDouble(), 0);
        EXPECT_LT(p[2].toDouble(), 360);
    }
    // The closing point is the first corner again, so it must carry the same direction and inner
    // angle, although its length differs from the first point's NULL.
    EXPECT_DOUBLE_EQ(pts[4][1].toDouble(), pts[0][1].toDouble());
    EXPECT_DOUBLE_EQ(pts[4][2].toDouble(), pts[0][2].toDouble());

    const QVariantList c = t.row(QStringLiteral("Select Area, Perimetr, XMin, YMax, XCenter From Polygon "
                                                "Where ID_Polygon = ?"),
                                 {contour});
    // X is the northing and Y the easting in these tables: XMin is the southern side, YMax the
    // start easting plus 10, and XCenter lies 5 m north of the start.
    EXPECT_DOUBLE_EQ(c[0].toDouble(), 100);
    EXPECT_DOUBLE_EQ(c[1].toDouble(), 40);
    EXPECT_DOUBLE_EQ(c[2].toDouble(), 5400000);
    EXPECT_DOUBLE_EQ(c[3].toDouble(), 1300010);
    EXPECT_DOUBLE_EQ(c[4].toDouble(), 5400005);
    const QVariantList o = t.row(QStringLiteral("Select Area, Area_Control, Perimetr, YCenter From Object "
                                                "Where ID_Object = ?"),
                                 {parcel});
    EXPECT_DOUBLE_EQ(o[0].toDouble(), 100);
    EXPECT_DOUBLE_EQ(o[1].toDouble(), 100);
    EXPECT_DOUBLE_EQ(o[2].toDouble(), 40);
    EXPECT_DOUBLE_EQ(o[3].toDouble(), 1300005);

    const QVariantList s =
        t.row(QStringLiteral("Select ObjType, ObjParts, ObjPoints, ObjXmin, ObjYmax, Polygon "
                             "From ObjShp Where ID_Object = ?"),
              {parcel});
    EXPECT_EQ(s[0].toInt(), 5);
    EXPECT_EQ(s[1].toInt(), 1);
    EXPECT_EQ(s[2].toInt(), 5);
    EXPECT_DOUBLE_EQ(s[3].toDouble(), 1300000) << "X of a shape is the easting";
    EXPECT_DOUBLE_EQ(s[4].toDouble(), 5400010);
    // The blob is decoded with the part and point counts that the row itself must hold, here 1 and
    // 5. The second point lies 10 m north of the first at the same easting, which shows that the
    // default ring starts northwards and so runs clockwise.
    const auto shape = Geometry::DecodePolygonBlob(s[5].toByteArray(), 1, 5);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->Parts, std::vector<int32_t>{0});
    EXPECT_EQ(shape->Points[1], (Geometry::ShpPoint{1300000, 5400010}));

    // The view: centred on the parcel, 1:500, pivot in the middle, model loaded.
    EXPECT_EQ(t.doc->CentreE, 1300005);
    EXPECT_EQ(t.doc->CentreN, 5400005);
    EXPECT_EQ(StartData().CurrentScale, QStringLiteral("500"));
    EXPECT_EQ(t.doc->RotationPivot.E, 1300005);
    EXPECT_EQ(t.countOf(LayerParcel), 1);
    EXPECT_DOUBLE_EQ(t.doc->RingArea(1), 100);
    // Ring entries are numbered from 1, and asking for a number past the last ring gives 0.
    EXPECT_EQ(t.doc->RingArea(2), 0);
}

// Orientation and setting are crossed. Only an anticlockwise ring under "-" stores a negative
// contour area; the parcel's area is 100 in all four cases.
VLM_BOTH_BACKENDS(Recalc, AreaSignByOrientationAndSetting, DrawDb& t) {
    const struct {
        bool clockwise;
        int choice; // 0 "-", 1 "+"
        double contourArea;
    } cases[] = {{false, 0, -100}, {true, 0, 100}, {false, 1, 100}, {true, 1, 100}};
    for (const auto& c : cases) {
        // The guard is declared inside the loop, so each case sets its own choice before the
        // recalculation reads it and drops it at the end of the pass.
        AreaSign sign(c.choice);
        // Clearing the current keys keeps the parcel of the previous case from being the one that
        // is recalculated.
        t.rows = {};
        const int parcel = t.addParcel();
        const int contour = t.addContour(parcel);
        t.addBoundary(contour, SquareRing(5400000, 1300000, 10, c.clockwise));
        t.doc->RecalcParcelMeasures();
        EXPECT_DOUBLE_EQ(
            t.value(QStringLiteral("Select Area From Polygon Where ID_Polygon = ?"), {contour}).toDouble(),
            c.contourArea)
            << c.clockwise << c.choice;
        EXPECT_DOUBLE_EQ(
            t.value(QStringLiteral("Select Area From Object Where ID_Object = ?"), {parcel}).toDouble(), 100);
        // The setting changes the stored contour area, not the ring entry: for an anticlockwise
        // ring under "+" the row holds 100 while the entry stays below 0.
        EXPECT_EQ(t.doc->RingArea(1) > 0, c.clockwise) << "the ring entry keeps its sign";
    }
}

VLM_BOTH_BACKENDS(Recalc, SteepSegmentsAreFlagged, DrawDb& t) {
    const int parcel = t.addParcel();
    const int contour = t.addContour(parcel);
    // The cases place the limit between 26.57 and 30.96 degrees. Two points in one place are
    // flagged as well, although there is no height difference between them. The closing point has
    // height 11, not the first point's 0: a rise of 11 m over 10 m would be about 47.7 degrees and
    // would be flagged, so the point's own height must be used.
    t.addBoundary(contour, {{1, 1000, 2000, 0},
                            {2, 1010, 2000, 6},    // 10 m across, 6 m up: 30.96 degrees
                            {3, 1010, 2010, 11},   // 10 m and 5 m: 26.57 degrees
                            {4, 1010, 2010, 11},   // the same place
                            {5, 1000, 2010, 11},   // flat
                            {1, 1000, 2000, 11}}); // flat back to the first
    t.doc->RecalcParcelMeasures();
    const QList<QVariantList> pts = pointRows(t, contour);
    // A flag belongs to the point where the segment ends, so flags[0] is for row 1. Row 0 starts
    // the ring and is not compared.
    const char* flags[] = {"Y", "", "Y", "", ""};
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(pts[i][3].toString(), QString::fromLatin1(flags[i - 1])) << i;
}

VLM_BOTH_BACKENDS(Recalc, PolylineParcelAreaFromBuffers, DrawDb& t) {
    t.insert(QStringLiteral("TypePoint"), {"ID_TypePoint", "Name", "Buffer"}, {1, QStringLiteral("a"), 3},
             QString());
    t.insert(QStringLiteral("TypePoint"), {"ID_TypePoint", "Name", "Buffer"}, {2, QStringLiteral("b"), 8},
             QString());
    const int parcel = t.addParcel(QStringLiteral("лінія"), 1);
    const int contour = t.addContour(parcel);
    const std::vector<int> keys = t.addBoundary(
        contour, {{1, 1000, 2000}, {2, 1010, 2000}, {3, 1010, 2010}, {4, 1000, 2010}, {1, 1000, 2000}});
    // A point's type holds for the segments after it until another point sets a new one. The type
    // on the first point thus covers the segments ending at points 2 and 3, and the one on the
    // third point covers the remaining two. Part 0 takes the buffer whole, Part 2 takes half of
    // it.
    t.exec(QStringLiteral("Update Point Set ID_TypePoint = 1, Part = 0 Where ID_Point = ?"), {keys[0]});
    t.exec(QStringLiteral("Update Point Set ID_TypePoint = 2, Part = 2 Where ID_Point = ?"), {keys[2]});
    t.doc->RecalcParcelMeasures();
    // Points 2 and 3 add type 1's buffer, points 4 and 5 type 2's halved.
    EXPECT_DOUBLE_EQ(
        t.value(QStringLiteral("Select Area From Polygon Where ID_Polygon = ?"), {contour}).toDouble(),
        3 + 3 + 4 + 4);
    // The buffers are added per segment and not multiplied by its length: each segment is 10 m
    // long, yet the first adds 3 and not 30. The last segment still adds its 4, although its end
    // point gets no length.
    EXPECT_DOUBLE_EQ(
        t.value(QStringLiteral("Select Area From Object Where ID_Object = ?"), {parcel}).toDouble(), 14);
    const QList<QVariantList> pts = pointRows(t, contour);
    EXPECT_TRUE(pts[4][0].isNull()) << "the point repeating the first number gets no length";
    for (const QVariantList& p : pts)
        EXPECT_TRUE(p[2].isNull()) << "no inner angles on a line";
    // A line parcel is written as shape type 3, where the closed parcels above give 5.
    EXPECT_EQ(t.value(QStringLiteral("Select ObjType From ObjShp Where ID_Object = ?"), {parcel}).toInt(), 3);
}

VLM_BOTH_BACKENDS(Recalc, TwoContoursTwoPartsAndManyRings, DrawDb& t) {
    const int parcel = t.addParcel();
    const int a = t.addContour(parcel, 1);
    const int b = t.addContour(parcel, 2);
    t.addBoundary(a, SquareRing(5400000, 1300000, 10));
    t.addBoundary(b, SquareRing(5400100, 1300000, 20));
    t.doc->RecalcParcelMeasures();
    // The rings are counted through all contours of the parcel, so two contours of one ring each
    // give 2. The second entry is not a plain area: it is the second ring's 400 less the first
    // ring's 100.
    EXPECT_EQ(t.doc->RingCount, 2);
    EXPECT_DOUBLE_EQ(t.doc->RingArea(1), 100);
    EXPECT_DOUBLE_EQ(t.doc->RingArea(2), 400 - 100);
    const QVariantList s = t.row(
        QStringLiteral("Select ObjParts, ObjPoints, Polygon From ObjShp Where ID_Object = ?"), {parcel});
    EXPECT_EQ(s[0].toInt(), 2);
    const auto shape = Geometry::DecodePolygonBlob(s[2].toByteArray(), 2, 10);
    ASSERT_TRUE(shape);
    // Parts hold the index of each ring's first point. The first ring takes indices 0 to 4 with
    // its closing point, so the second begins at 5.
    EXPECT_EQ(shape->Parts, (std::vector<int32_t>{0, 5}));
    const QVariantList o =
        t.row(QStringLiteral("Select Area, Perimetr From Object Where ID_Object = ?"), {parcel});
    // The parcel adds up its contours: 100 + 400 for the area and 40 + 80 for the perimeter.
    EXPECT_DOUBLE_EQ(o[0].toDouble(), 500);
    EXPECT_DOUBLE_EQ(o[1].toDouble(), 120);
    EXPECT_EQ(t.countOf(LayerParcel), 2);

    // 150 rings in one contour: every ring gets its entry.
    const int many = t.addContour(parcel, 3);
    std::vector<DrawPoint> rings;
    for (int i = 0; i < 150; ++i) {
        // Squares of 10 m every 20 m leave gaps of 10 m, so no two rings touch. The first numbers
        // go 1, 6, 11 and so on, which keeps the point numbers of five-point rings apart.
        const std::vector<DrawPoint> r = SquareRing(5401000 + 20 * i, 1300000, 10, true, 1 + 5 * i);
        rings.insert(rings.end(), r.begin(), r.end());
    }
    t.addBoundary(many, rings);
    t.doc->RecalcParcelMeasures();
    // One ring from each of the first two contours and 150 from the third make 152 entries, and
    // the shape must have as many parts. Number 153 is past the end and gives 0.
    EXPECT_EQ(t.doc->RingCount, 152);
    EXPECT_DOUBLE_EQ(t.doc->RingArea(152), 0) << "same-sized rings differ by 0";
    EXPECT_EQ(t.doc->RingArea(153), 0);
    EXPECT_EQ(t.value(QStringLiteral("Select ObjParts From ObjShp Where ID_Object = ?"), {parcel}).toInt(),
              152);
    const QVariantList m =
        t.row(QStringLiteral("Select Area, Perimetr, XMin, XMax From Polygon Where ID_Polygon = ?"), {many});
    EXPECT_DOUBLE_EQ(m[0].toDouble(), 150 * 100) << "a contour sums all its rings";
    EXPECT_DOUBLE_EQ(m[1].toDouble(), 150 * 40);
    EXPECT_DOUBLE_EQ(m[2].toDouble(), 5401000);
    // The last ring starts 20 * 149 = 2980 m north of the first and is 10 m high, so XMax is
    // 5403990.
    EXPECT_DOUBLE_EQ(m[3].toDouble(), 5401000 + 20 * 149 + 10);
}

VLM_BOTH_BACKENDS(Recalc, FirstViewScale, DrawDb& t) {
    // The limit between 1:500 and 1:1000 lies from 50 m up to 55 m of width. A scale stored with
    // the parcel wins over the computed one: 300 m alone gives 5000, but with 2000 in the column
    // it gives 2000.
    const struct {
        double width;
        int scaleColumn;
        const char* scale;
    } cases[] = {{300, 0, "5000"}, {55, 0, "1000"}, {50, 0, "500"}, {300, 2000, "2000"}};
    for (const auto& c : cases) {
        t.rows = {};
        // StartData outlives the pass, so the scale is put back to "0"; otherwise the result of
        // the previous case would still stand when the next one is computed.
        StartData().CurrentScale = QStringLiteral("0");
        const int parcel = t.addParcel();
        if (c.scaleColumn)
            t.exec(QStringLiteral("Update Object Set Scale = ? Where ID_Object = ?"),
                   {c.scaleColumn, parcel});
        const int contour = t.addContour(parcel);
        // A triangle 10 m from south to north, so the width alone is what differs between the
        // cases.
        t.addBoundary(contour, {{1, 5400000, 1300000},
                                {2, 5400010, 1300000},
                                {3, 5400010, 1300000 + c.width},
                                {1, 5400000, 1300000}});
        t.doc->AutoScaleDone = false;
        t.doc->RecalcParcelMeasures();
        EXPECT_EQ(StartData().CurrentScale, QString::fromLatin1(c.scale)) << c.width << " " << c.scaleColumn;
        // At 50 m the view stays at 1:500 and the flag stays unset. The three wider cases set it,
        // including the one whose scale comes from the column.
        EXPECT_EQ(t.doc->AutoScaleDone, c.width > 50) << c.width;
    }
}

VLM_BOTH_BACKENDS(Recalc, CurrentContourWithoutPointsWritesOnlyTheShape, DrawDb& t) {
    const int parcel = t.addParcel();
    // The contour added first is the current one. Its having no points decides the outcome, even
    // though the second contour of the same parcel has a full ring.
    const int empty = t.addContour(parcel, 1); // current, no point
    const int other = t.addContour(parcel, 2);
    t.addBoundary(other, SquareRing(5400000, 1300000, 10));
    // A stale shape row with values other than 0 shows that the recalculation overwrites it: the
    // counts and the extent must become 0 and the blob empty, and the row count below must stay 1.
    t.insert(QStringLiteral("ObjShp"), {"ID_Object", "ObjType", "ObjParts", "ObjPoints", "ObjXmin"},
             {parcel, 5, 1, 7, 12.5}, QString());
    // Taken after the last insert, so any difference found later comes from the recalculation
    // itself.
    const QStringList before = t.snapshot(QStringLiteral("Point")) + t.snapshot(QStringLiteral("Polygon")) +
                               t.snapshot(QStringLiteral("Object"));
    t.doc->RecalcParcelMeasures();
    EXPECT_EQ(t.snapshot(QStringLiteral("Point")) + t.snapshot(QStringLiteral("Polygon")) +
                  t.snapshot(QStringLiteral("Object")),
              before);
    const QVariantList s =
        t.row(QStringLiteral("Select ObjParts, ObjPoints, ObjXmin, Polygon From ObjShp Where ID_Object = ?"),
              {parcel});
    EXPECT_EQ(s[0].toInt(), 0);
    EXPECT_EQ(s[1].toInt(), 0);
    EXPECT_EQ(s[2].toDouble(), 0);
    EXPECT_TRUE(s[3].toByteArray().isEmpty());
    EXPECT_EQ(t.count(QStringLiteral("ObjShp")), 1);
    EXPECT_NE(empty, other);
}

// On clockwise one-ring contours the register's recalculation and the
// editor's store the same values.
VLM_BOTH_BACKENDS(Recalc, AgreesWithTheRegistersRecalculation, DrawDb& t) {
    std::vector<int> parcels;
    uint32_t seed = 7;
    // A small generator with a fixed seed gives the same parcels in each run. The unsigned product
    // wraps, which is well defined, and the shift drops the low bits, which repeat after few
    // steps. The result lies in 0 to range - 1, so range must be above 0.
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(range));
    };
    for (int i = 0; i < 6; ++i) {
        const int parcel = t.addParcel();
        parcels.push_back(parcel);
        // Parcels alternate between one and two contours, so both the single ring and the sum over
        // contours are compared.
        for (int k = 0; k < 1 + i % 2; ++k) {
            const int contour = t.addContour(parcel, k + 1);
            // A clockwise ring of random radii around a centre.
            const double cx = 5400000 + 1000 * i + 300 * k, cy = 1300000 + 500 * k;
            // A ring has 4 to 9 corners.
            const int n = 4 + next(6);
            std::vector<DrawPoint> pts;
            for (int j = 0; j < n; ++j) {
                // The angle is measured from north, since the cosine goes to the northing, and it
                // grows towards east; that makes the ring clockwise. Radii run from 20 to 49 m,
                // far less than the distance between centres, so contours do not meet.
                const double a = 2 * M_PI * j / n, r = 20 + next(30);
                pts.push_back({double(j + 1), cx + r * std::cos(a), cy + r * std::sin(a), double(next(5))});
            }
            // The copy carries the first point's number and height too, so the ring closes on the
            // same point.
            pts.push_back(pts.front());
            t.addBoundary(contour, pts);
        }
    }
    const QString points =
        QStringLiteral("Select P.ID_Point, P.LenLine, P.DCut, P.CutIn, P.Flag From Point P, "
                       "Polygon L Where L.ID_Object = ? And P.ID_Polygon = L.ID_Polygon "
                       "Order By P.ID_Point");
    const QString contours = QStringLiteral("Select Area, Perimetr, XMin, YMin, XMax, YMax, XCenter, YCenter "
                                            "From Polygon Where ID_Object = ? Order By ID_Polygon");
    const QString parcelRow = QStringLiteral("Select Area, Area_Control, Perimetr, XMin, YMin, XMax, YMax "
                                             "From Object Where ID_Object = ?");
    auto state = [&](int parcel) {
        // NULL, empty text and numbers are written differently, so a missing value cannot pass for
        // a 0. Twelve significant digits leave five decimals on a northing of seven digits, which
        // hides differences in the last bits. A flag of "Y" converts to 0 and still differs from
        // the empty one.
        QStringList s;
        for (const QString& sql : {points, contours, parcelRow}) {
            QSqlQuery q = t.run(sql, {parcel});
            while (q.next())
                for (int c = 0; c < q.record().count(); ++c)
                    s << (q.value(c).isNull() ? QStringLiteral("NULL")
                          : q.value(c).toString().isEmpty()
                              ? QStringLiteral("''")
                              : QString::number(q.value(c).toDouble(), 'g', 12));
        }
        return s;
    };
    for (int parcel : parcels) {
        t.rows = {};
        // All parcels were made beforehand, so the current keys are set by hand: the parcel and
        // its contour with the lowest key.
        t.rows.ID_Object = parcel;
        t.rows.ID_Polygon = t.rows.TsPolygon =
            t.value(QStringLiteral("Select Min(ID_Polygon) From Polygon Where ID_Object = ?"), {parcel})
                .toInt();
        Geometry::Db::RecalcContours(t.conn, parcel, Geometry::Db::RecalcSettingsFromSettings());
        const QStringList byRegister = state(parcel);
        // Clearing the values makes the editor write them itself instead of inheriting the
        // register's result. The updates touch the rows of all parcels, which does no harm:
        // earlier ones are already compared, and later ones are recalculated before they are read.
        t.exec(QStringLiteral("Update Point Set LenLine = Null, DCut = Null, CutIn = Null, Flag = Null"));
        t.exec(QStringLiteral("Update Polygon Set Area = Null, Perimetr = Null, XMin = Null"));
        t.exec(QStringLiteral("Update Object Set Area = Null, Perimetr = Null, XMin = Null"));
        t.doc->RecalcParcelMeasures();
        EXPECT_EQ(state(parcel).join(QLatin1Char(' ')).toStdString(),
                  byRegister.join(QLatin1Char(' ')).toStdString())
            << parcel;
    }
}

namespace {
// An 80 m (north) by 60 m (east) parcel with a 12 m by 10 m cut-out off its
// centre, drawn the other way; the outer ring runs clockwise (north up)
// unless told. The cut-out's closing point is left out when cutOpen.
std::vector<DrawPoint> cutOutParcel(double x, double y, bool clockwise, bool cutOpen) {
    std::vector<DrawPoint> outer = {{1, x, y}, {2, x + 80, y}, {3, x + 80, y + 60}, {4, x, y + 60}};
    // The cut-out goes east first and then north, against the outer ring. It measures 12 by 10 m,
    // an area of 120 and a perimeter of 44.
    std::vector<DrawPoint> cut = {
        {5, x + 10, y + 10}, {6, x + 10, y + 20}, {7, x + 22, y + 20}, {8, x + 22, y + 10}};
    if (!clockwise) {
        // Reversing from the second element keeps the starting corner, so corners 1, 2, 3, 4
        // become 1, 4, 3, 2. Both rings are turned, which keeps them opposite to each other.
        std::reverse(outer.begin() + 1, outer.end());
        std::reverse(cut.begin() + 1, cut.end());
        // The corners are numbered anew along the turned ring, 1 to 4 and 5 to 8. This must come
        // before the closing points are copied, or they would carry numbers that no longer match
        // their first points.
        for (size_t i = 0; i < 4; ++i) {
            outer[i].Number = double(i + 1);
            cut[i].Number = double(i + 5);
        }
    }
    std::vector<DrawPoint> pts = outer;
    // The outer ring is closed in every variant; only the cut-out's end depends on cutOpen.
    pts.push_back(outer.front());
    pts.insert(pts.end(), cut.begin(), cut.end());
    if (!cutOpen)
        pts.push_back(cut.front());
    return pts;
}
} // namespace

// A cut-out drawn against its outer ring subtracts, in the editor as in the
// register: the contour's area is the difference, its perimeter both rings'
// and its extent and centre the outer ring's; the parcel's area the
// difference. The editor's rows match the register's in both area settings,
// the sign of the contour's area aside, which "+" drops.
VLM_BOTH_BACKENDS(Recalc, CutOutSubtractsAsInTheRegister, DrawDb& t) {
    const double x = 5400000, y = 1300000;
    const QString contourRow =
        QStringLiteral("Select Area, Perimetr, XMin, YMin, XMax, YMax, XCenter, YCenter "
                       "From Polygon Where ID_Polygon = ?");
    const QString parcelRow =
        QStringLiteral("Select Area, Area_Control, Perimetr, XMin, YMax From Object Where ID_Object = ?");
    const QString pointsRow =
        QStringLiteral("Select LenLine, DCut, CutIn From Point Where ID_Polygon = ? Order By SortNumber");
    // A NULL becomes -1e300, a value no measure here can reach. A NaN would not serve, because it
    // is unequal even to itself and would make equal lists differ.
    auto numbers = [&](const QString& sql, int key) {
        QList<double> r;
        QSqlQuery q = t.run(sql, {key});
        while (q.next())
            for (int c = 0; c < q.record().count(); ++c)
                r << (q.value(c).isNull() ? -1e300 : q.value(c).toDouble());
        return r;
    };
    for (const int choice : {0, 1})
        for (const bool clockwise : {true, false})
            for (const bool cutOpen : {false, true}) {
                SCOPED_TRACE(testing::Message() << "setting " << (choice ? "+" : "-") << ", "
                                                << (clockwise ? "clockwise" : "anticlockwise") << ", cut-out "
                                                << (cutOpen ? "open" : "closed"));
                // Set before either recalculation, because the register's settings are read from
                // the same place.
                AreaSign sign(choice);
                t.rows = {};
                const int parcel = t.addParcel();
                const int contour = t.addContour(parcel);
                t.addBoundary(contour, cutOutParcel(x, y, clockwise, cutOpen));

                Geometry::Db::RecalcContours(t.conn, parcel, Geometry::Db::RecalcSettingsFromSettings());
                const QList<double> registerContour = numbers(contourRow, contour);
                const QList<double> registerParcel = numbers(parcelRow, parcel);
                const QList<double> registerPoints = numbers(pointsRow, contour);
                // 80 * 60 - 12 * 10 = 4680 for the area, and 280 + 44 = 324 for the perimeter. The
                // register keeps the sign of the outer ring's direction on the contour under both
                // settings, while the parcel's area is positive.
                const double signedArea = clockwise ? 4680 : -4680;
                EXPECT_EQ(registerContour,
                          (QList<double>{signedArea, 324, x, y, x + 80, y + 60, x + 40, y + 30}));
                EXPECT_EQ(registerParcel, (QList<double>{4680, 4680, 324, x, y + 60}));

                t.exec(QStringLiteral("Update Point Set LenLine = Null, DCut = Null, CutIn = Null"));
                t.exec(QStringLiteral("Update Polygon Set Area = Null, Perimetr = Null, XMin = Null, "
                                      "XCenter = Null"));
                t.exec(QStringLiteral("Update Object Set Area = Null, Area_Control = Null, Perimetr = Null"));
                t.doc->RecalcParcelMeasures();
                QList<double> editorContour = numbers(contourRow, contour);
                // Under "+" the editor stores the contour's area without its sign. That is checked
                // on its own, then the signed value is put in, so that the remaining columns can
                // be compared as one list.
                if (choice == 1) {
                    EXPECT_EQ(editorContour[0], 4680);
                    editorContour[0] = signedArea;
                }
                EXPECT_EQ(editorContour, registerContour);
                EXPECT_EQ(numbers(parcelRow, parcel), registerParcel);
                EXPECT_EQ(numbers(pointsRow, contour), registerPoints);
                // Each ring's own entry: the outer ring, then the cut-out less it.
                EXPECT_EQ(t.doc->RingCount, 2);
                EXPECT_DOUBLE_EQ(t.doc->RingArea(1), clockwise ? 4800 : -4800);
                // For the clockwise parcel the entry is -120 - 4800 = -4920, which is not the net
                // area; 4680 is found only in the contour and parcel rows.
                EXPECT_DOUBLE_EQ(t.doc->RingArea(2), clockwise ? -120 - 4800 : 120 + 4800);
            }
}

// The shape blob as another program reads it: a script with Python's own
// sqlite3 and struct modules.
TEST(DbRecalc, ShapeBlobReadByAScript) {
    // SQLite alone is used, because the script opens the database by the file name it is given.
    auto t = DrawDb::open(DbKind::SQLite);
    const int parcel = t->addParcel();
    const int a = t->addContour(parcel, 1);
    const int b = t->addContour(parcel, 2);
    t->addBoundary(a, SquareRing(5400000.12346, 1300000, 10));
    t->addBoundary(b, SquareRing(5400100, 1300000.5, 20));
    t->doc->RecalcParcelMeasures();

    QProcess script;
    script.start(QStringLiteral("python3"), {QStringLiteral(VLM_TEST_DATA "/decode_shape.py"),
                                             t->db().databaseName(), QString::number(parcel)});
    // The wait fails both when python3 cannot be started and when it takes longer than 30 seconds.
    ASSERT_TRUE(script.waitForFinished(30000)) << "python3 is needed";
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(script.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0].toStdString(), "parts 0 5");
    EXPECT_EQ(lines[1].toStdString(), "1300000.0000 5400000.1235") << "rounded to 4 decimals";
    EXPECT_EQ(lines[2].toStdString(), "1300000.0000 5400010.1235");
    EXPECT_EQ(lines[8].toStdString(), "1300020.5000 5400120.0000");
}

// Five corners typed without the closing point: the drawing editor computes
// the closed ring, as the register does, and keeps the points as typed; the
// shape record is the closed ring's, and the first point carries the
// closing side's length that the closed ring gives its closing point.
VLM_BOTH_BACKENDS(Recalc, OpenRingIsComputedClosed, DrawDb& t) {
    // Both arrays are indexed by the bool closed: 0 holds the open ring's results and 1 the closed
    // ring's.
    QStringList pointValues[2];
    QByteArray blobs[2];
    int parcels[2] = {0, 0};
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        t.rows = {};
        const int parcel = parcels[closed] = t.addParcel();
        const int contour = t.addContour(parcel);
        const std::vector<int> keys = t.addBoundary(contour, FiveCornerPlotAs<DrawPoint>(closed));
        t.doc->RecalcParcelMeasures();

        const QVariantList o = t.row(
            QStringLiteral("Select Area, Area_Control, Perimetr From Object Where ID_Object = ?"), {parcel});
        EXPECT_DOUBLE_EQ(o[0].toDouble(), kPlotArea);
        EXPECT_DOUBLE_EQ(o[1].toDouble(), kPlotArea);
        EXPECT_DOUBLE_EQ(o[2].toDouble(), kPlotPerimeter);
        const QVariantList c =
            t.row(QStringLiteral("Select Area, Perimetr From Polygon Where ID_Polygon = ?"), {contour});
        EXPECT_NEAR(c[0].toDouble(), kPlotArea, 1e-6);
        EXPECT_NEAR(c[1].toDouble(), kPlotPerimeter, 1e-9);
        // The count must equal the number of points entered, so the closing point used in the
        // computation is not stored as a row. The shape below still has 6 points in both variants.
        EXPECT_EQ(
            t.value(QStringLiteral("Select Count(*) From Point Where ID_Polygon = ?"), {contour}).toInt(),
            int(keys.size()));
        const QVariantList s = t.row(
            QStringLiteral("Select ObjParts, ObjPoints, Polygon From ObjShp Where ID_Object = ?"), {parcel});
        EXPECT_EQ(s[0].toInt(), 1);
        EXPECT_EQ(s[1].toInt(), 6);
        blobs[closed] = s[2].toByteArray();
        // The model's own measures of the contour.
        const TArrPoly* boundary = t.find(LayerParcel);
        ASSERT_TRUE(boundary);
        EXPECT_NEAR(boundary->Area, kPlotArea, 1e-6);
        EXPECT_NEAR(boundary->Perimeter, kPlotPerimeter, 0.01);

        const QList<QVariantList> pts = pointRows(t, contour);
        // The closing side of 25 m is stored on the sixth row when there is one, otherwise on the
        // first. The first row's length is thus NULL just for the closed ring.
        EXPECT_EQ(pts[closed ? 5 : 0][0].toDouble(), 25);
        EXPECT_EQ(pts[0][0].isNull(), closed);
        // The first point's length is left out because it differs between the variants by rule;
        // its direction and angle must agree, as must all three values of the other four points.
        // That gives 2 + 4 * 3 = 14 values for each ring.
        for (int i = 0; i < 5; ++i)
            for (const QVariant& v : pts[i].mid(i == 0 ? 1 : 0, i == 0 ? 2 : 3))
                pointValues[closed] << (v.isNull() ? QStringLiteral("NULL")
                                                   : QString::number(v.toDouble(), 'f', 6));
    }
    EXPECT_EQ(pointValues[0], pointValues[1]);
    EXPECT_EQ(blobs[0], blobs[1]);

    // The register's recalculation of the open ring writes the same rows.
    const int parcel = parcels[0];
    const QString state = QStringLiteral(
        "Select O.Area, O.Perimetr, L.Area, L.Perimetr, P.LenLine, P.DCut, P.CutIn From Object O, Polygon L, "
        "Point P Where O.ID_Object = ? And L.ID_Object = O.ID_Object And P.ID_Polygon = L.ID_Polygon "
        "Order By P.SortNumber");
    auto rowsOf = [&] {
        QStringList r;
        QSqlQuery q = t.run(state, {parcel});
        while (q.next())
            for (int i = 0; i < 7; ++i)
                r << QString::number(q.value(i).toDouble(), 'g', 12);
        return r;
    };
    // The editor's rows are read before the register runs over them, since both write to the same
    // columns. Nothing is cleared in between: the register must leave the values as they are.
    const QStringList byEditor = rowsOf();
    Geometry::Db::RecalcContours(t.conn, parcel, Geometry::Db::RecalcSettingsFromSettings());
    EXPECT_EQ(rowsOf(), byEditor);
}

// Contours of fewer than three places: no area, the parcel keeps its stored
// values, no NaN in any row.
VLM_BOTH_BACKENDS(Recalc, DegenerateContoursWriteNoArea, DrawDb& t) {
    const int parcel = t.addParcel();
    // Values that the points could not give, so a parcel row written by mistake would show.
    t.exec(QStringLiteral("Update Object Set Area = 5, Perimetr = 9 Where ID_Object = %1").arg(parcel));
    const int contour = t.addContour(parcel);
    // Three points but only two places, because the first two coincide. The distance is 50 m from
    // 30 north and 40 east, and it is counted once: no side back to the start is added, which
    // would make it 100.
    t.addBoundary(contour, {{1, 5400000, 1300000}, {2, 5400000, 1300000}, {3, 5400030, 1300040}});
    t.doc->RecalcParcelMeasures();
    const QVariantList c =
        t.row(QStringLiteral("Select Area, Perimetr From Polygon Where ID_Polygon = ?"), {contour});
    EXPECT_EQ(c[0].toDouble(), 0);
    EXPECT_DOUBLE_EQ(c[1].toDouble(), 50);
    const QVariantList o =
        t.row(QStringLiteral("Select Area, Perimetr From Object Where ID_Object = ?"), {parcel});
    EXPECT_EQ(o[0].toDouble(), 5);
    EXPECT_EQ(o[1].toDouble(), 9);
    for (const QVariantList& p : pointRows(t, contour))
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(p[i].isNull() || std::isfinite(p[i].toDouble()));
}

// The editor's recalculation of 50 m squares on and off the axes: the stored
// areas, extents and corners, the parcel's extent and the model's measures.
VLM_BOTH_BACKENDS(Recalc, SquaresOnTheAxes, DrawDb& t) {
    // With coordinates of 0 and below, an extent that started from 0 or took 0 for "not set" would
    // come out wrong: the square from 100 to 150 must not get a minimum of 0.
    const struct Case {
        const char* name;
        double x, y;
    } cases[] = {
        {"a corner at the origin", 0, 0},
        {"a side on Y = 0", 100, 0},
        {"a side on X = 0", 0, 100},
        {"crossing both axes", -25, -25},
        {"far from the axes", 5400000, 1300000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.rows = {};
        const int parcel = t.addParcel();
        const int contour = t.addContour(parcel);
        t.addBoundary(contour, SquareRing(c.x, c.y, 50));
        t.doc->RecalcParcelMeasures();

        const QVariantList o =
            t.row(QStringLiteral("Select Area, Area_Control, Perimetr, XMin, YMin, XMax, YMax "
                                 "From Object Where ID_Object = ?"),
                  {parcel});
        EXPECT_DOUBLE_EQ(o[0].toDouble(), 2500);
        EXPECT_DOUBLE_EQ(o[1].toDouble(), 2500);
        EXPECT_DOUBLE_EQ(o[2].toDouble(), 200);
        EXPECT_EQ(QVariantList({o[3].toDouble(), o[4].toDouble(), o[5].toDouble(), o[6].toDouble()}),
                  QVariantList({c.x, c.y, c.x + 50, c.y + 50}));
        const QVariantList p =
            t.row(QStringLiteral("Select Area, XMin, YMin, XMax, YMax From Polygon Where ID_Polygon = ?"),
                  {contour});
        EXPECT_EQ(QVariantList(
                      {p[0].toDouble(), p[1].toDouble(), p[2].toDouble(), p[3].toDouble(), p[4].toDouble()}),
                  QVariantList({2500.0, c.x, c.y, c.x + 50, c.y + 50}));
        // CutIn is the inner angle in degrees. The closing point's row is checked as well and has
        // the same 90 as the first.
        for (const QVariantList& r : pointRows(t, contour))
            EXPECT_NEAR(r[2].toDouble(), 90, 0.01) << "corner";
        EXPECT_EQ(QVariantList({t.doc->ParcelExtent.MinN, t.doc->ParcelExtent.MinE, t.doc->ParcelExtent.MaxN,
                                t.doc->ParcelExtent.MaxE}),
                  QVariantList({c.x, c.y, c.x + 50, c.y + 50}));
        const TArrPoly* ring = t.find(LayerParcel);
        ASSERT_NE(ring, nullptr);
        EXPECT_DOUBLE_EQ(ring->Area, 2500);
        // The model holds coordinates relative to its origin and with the axes exchanged: index 0
        // is the easting less Oy, index 1 the northing less Ox.
        EXPECT_EQ(QVariantList({ring->Min[0], ring->Min[1], ring->Max[0], ring->Max[1]}),
                  QVariantList({c.y - ring->Oy, c.x - ring->Ox, c.y + 50 - ring->Oy, c.x + 50 - ring->Ox}));
    }
}
