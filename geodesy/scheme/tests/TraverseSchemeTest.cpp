// The traverse scheme without its window: objects built from a project's
// rows, the view and its history, and the composed picture's labels.
#include "geodesy/scheme/TraverseSchemeData.h"

#include "data/tests/WorkingRows.h"
#include "geodesy/tests/GeodeticFixture.h"
#include "platform/picture/VectorPicture.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatementCounter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

using VlmTypes::TMapObject;
using VlmTypes::TMapStation;

namespace {

// As in the rows, x is north and y is east; the key stands for the row's number and comes back in
// the checks of the objects' keys.
SchemeRows::Fixed fixedRow(const char* name, double x, double y, int key) {
    SchemeRows::Fixed f;
    f.Key = key;
    f.NPoint = QString::fromUtf8(name);
    f.X = x;
    f.Y = y;
    return f;
}
// The direction dcut and the length l lead from this station to the next one, and lcut is the
// angle measured here. They may stay zero where a test only needs places and names.
TMapStation stationRow(int move, const char* name, double x, double y, double key, double dcut = 0,
                       double l = 0, double lcut = 0) {
    TMapStation s;
    s.Move = move;
    s.Name = QString::fromUtf8(name);
    s.X = x;
    s.Y = y;
    s.Key = key;
    s.Dcut = dcut;
    s.L = l;
    s.Lcut = lcut;
    return s;
}
// The project is always 77, a number no row key here uses, so that a group's key can be told from
// a picket's.
SchemeRows::Picket picketRow(int move, const char* name, double x, double y, int key) {
    SchemeRows::Picket p;
    p.Key = key;
    p.Project = 77;
    p.Move = move;
    p.NChildPoint = QString::fromUtf8(name);
    p.X = x;
    p.Y = y;
    return p;
}

// "kind:name,name|…" with "-" for an empty name.
QString summary(const QVector<TMapObject>& objects) {
    QStringList parts;
    for (const TMapObject& o : objects) {
        QStringList names;
        for (const TMapStation& s : o.Stations)
            names << (s.Name.isEmpty() ? QStringLiteral("-") : s.Name);
        parts << QString::number(o.Kind) + QLatin1Char(':') + names.join(QLatin1Char(','));
    }
    return parts.join(QLatin1Char('|'));
}

// A closed traverse observed from A towards B and closed on A:
// B (900, 2000), A (1000, 2000), 1, 2, 3 round a 100 m square.
SchemeRows closedTraverse() {
    // The directions walk the square: 90 from A to 1, 0 to 2, 270 to 3, 180 back to A, and 180
    // again to B. B is first and last because it is only sighted, and its rows give the two
    // connecting legs.
    SchemeRows r;
    r.fixed = {fixedRow("A", 1000, 2000, 1), fixedRow("B", 900, 2000, 2)};
    r.stations = {stationRow(1, "B", 900, 2000, 10, 0),
                  stationRow(1, "A", 1000, 2000, 11, 90, 100, 90),
                  stationRow(1, "1", 1000, 2100, 12, 0, 100, 90),
                  stationRow(1, "2", 1100, 2100, 13, 270, 100, 90),
                  stationRow(1, "3", 1100, 2000, 14, 180, 100, 90),
                  stationRow(1, "A", 1000, 2000, 15, 180, 0, 90),
                  stationRow(1, "B", 900, 2000, 16)};
    return r;
}

double distance(const TMapStation& a, const TMapStation& b) {
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

// A scheme over a data module that is never opened: objects are set by hand.
struct Scheme {
    TDM3 dm;
    CalcGeodeticData calc{dm};
    TraverseSchemeData s{dm, calc};
    explicit Scheme(QVector<TMapObject> objects = {}) {
        s.SchemeObjects = std::move(objects);
        // Marks the objects as already read, so that a redraw uses the ones given here instead of
        // asking the unopened data module. It is set before the drawing area, which the view
        // needs.
        s.ObjectsLoaded = true;
        s.SetDrawingArea(400, 300, 96);
    }
    // Returns copies, so a result stays valid when a later redraw fills SchemeLabels anew.
    std::vector<TSchemeLabel> labels(int kind) const {
        std::vector<TSchemeLabel> r;
        for (const TSchemeLabel& l : s.SchemeLabels)
            if (l.Kind == kind)
                r.push_back(l);
        return r;
    }
};

} // namespace

TEST(TraverseScheme, ObjectsOfTheRows) {
    SchemeRows startOnFixed;
    startOnFixed.fixed = {fixedRow("A", 1000, 2000, 1)};
    startOnFixed.stations = {stationRow(1, "A", 1000, 2000, 10, 90, 100),
                             stationRow(1, "1", 1000, 2100, 11, 90), stationRow(1, "2", 1000, 2200, 12)};
    // The traverse ends at fixed point A and sights 5 beyond it, 1 sights A.
    SchemeRows endOnFixed;
    endOnFixed.fixed = {fixedRow("A", 1000, 2000, 1)};
    // The name "a " has to match the fixed point "A" in spite of its case and trailing space;
    // otherwise the traverse would not be cut there and no legs would appear.
    endOnFixed.stations = {stationRow(1, "1", 1000, 1900, 10, 90), stationRow(1, "a ", 1000, 2000, 11, 0),
                           stationRow(1, "5", 1300, 2000, 12)};
    SchemeRows samePlace;
    // Station 2 stands exactly where 1 does. It stays in the line but loses its name, giving
    // "6:1,-,3", so that two names are not drawn over each other.
    samePlace.stations = {stationRow(1, "1", 1000, 2000, 10), stationRow(1, "2", 1000, 2000, 11),
                          stationRow(1, "3", 1000, 2100, 12)};
    SchemeRows withoutCoordinates;
    // A station at (0, 0) that is no fixed point counts as having no coordinates. Traverse 1 keeps
    // 1 and 3, traverse 2 has nothing left and gives no object, and traverse 3 is a line of one
    // station.
    withoutCoordinates.stations = {stationRow(1, "1", 1000, 2000, 10), stationRow(1, "2", 0, 0, 11),
                                   stationRow(1, "3", 1000, 2100, 12), stationRow(2, "4", 0, 0, 13),
                                   stationRow(2, "5", 0, 0, 14),       stationRow(3, "6", 1, 1, 15)};
    SchemeRows pickets = startOnFixed;
    // Pickets that repeat a station or fixed point, "1" and " a", come out unnamed, while п1 and
    // П1 keep both their names. The dash in front of them in each group is its starting point.
    pickets.pickets = {picketRow(1, "1", 1000, 2100, 20),  picketRow(1, " a", 1000, 2000, 21),
                       picketRow(1, "п1", 1010, 2100, 22), picketRow(1, "П1", 1010, 2100, 23),
                       picketRow(2, "2", 1000, 2200, 24),  picketRow(2, "п2", 1020, 2200, 25)};
    // In the expected text 0 is a fixed point, 9 a connecting leg, 6 the traverse line and 1 a
    // picket group. Where a line or leg touches a fixed point it shows a dash, because the fixed
    // point's own object carries the name. With split set, sights to and from the fixed points
    // become legs; without it they stay in the line.
    const struct {
        const char* name;
        SchemeRows rows;
        bool split;
        const char* objects;
    } cases[] = {
        {"closed, legs apart", closedTraverse(), true, "0:A|0:B|9:-,-|6:-,1,2,3,-|9:-,-"},
        {"closed, one line", closedTraverse(), false, "0:A|0:B|6:-,-,1,2,3,-,-"},
        {"start on a fixed point", startOnFixed, true, "0:A|6:-,1,2"},
        {"end on a fixed point", endOnFixed, true, "0:A|9:1,-|6:-|9:-,5"},
        {"same place as before", samePlace, true, "6:1,-,3"},
        {"points without coordinates", withoutCoordinates, false, "6:1,3|6:6"},
        {"picket groups", pickets, true, "0:A|6:-,1,2|1:-,-,-,п1,П1|1:-,-,п2"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QVector<TMapObject> objects = BuildSchemeObjects(k.rows, k.split);
        EXPECT_EQ(summary(objects).toStdString(), k.objects);
    }

    // Keys: a line and its legs carry the first station's key, a picket
    // group the project's; the group starts at its first row, unnamed.
    const QVector<TMapObject> closed = BuildSchemeObjects(closedTraverse(), true);
    // The checks below index into the list, so a wrong size has to end the test here.
    ASSERT_EQ(closed.size(), 5);
    for (int i : {2, 3, 4})
        EXPECT_EQ(closed[i].Key, 10) << i;
    // Unlike the object, each station keeps the key of its own row: the first leg runs from row 10
    // to row 11, and the last one ends at row 16.
    EXPECT_EQ(closed[2].Stations[0].Key, 10);
    EXPECT_EQ(closed[2].Stations[1].Key, 11);
    EXPECT_EQ(closed[4].Stations[1].Key, 16);
    const QVector<TMapObject> withPickets = BuildSchemeObjects(pickets, true);
    ASSERT_EQ(withPickets.size(), 4);
    EXPECT_EQ(withPickets[2].Key, 77);
    // The starting point has no picket row of its own and so bears the project's number; the first
    // real picket, row 20, comes second.
    EXPECT_EQ(withPickets[2].Stations[0].Key, 77);
    EXPECT_EQ(withPickets[2].Stations[1].Key, 20);
    // Extents over the points with coordinates.
    EXPECT_EQ(closed[3].MinE, 2000);
    // East comes from Y and north from X: the square reaches from 2000 to 2100 in Y and from 1000
    // to 1100 in X.
    EXPECT_EQ(closed[3].MaxE, 2100);
    EXPECT_EQ(closed[3].MinN, 1000);
    EXPECT_EQ(closed[3].MaxN, 1100);
}

TEST(TraverseScheme, ConnectingLegsOfHundredMetres) {
    // Legs to and from points that are not fixed are 100 m long, whatever
    // the side; a leg to a fixed point without coordinates ends on the
    // fixed point.
    SchemeRows r;
    r.fixed = {fixedRow("A", 1000, 2000, 1), fixedRow("B", 1500, 2500, 2)};
    // A ends traverse 1's incoming leg and starts its outgoing one. The row of 5 lies 300 m away,
    // which shows whether the fixed 100 m is used. In traverse 2, B's row has no coordinates and
    // only the name leads to the fixed point.
    r.stations = {stationRow(1, "1", 1000, 1900, 10, 90, 100), stationRow(1, "A", 1000, 2000, 11, 0, 300),
                  stationRow(1, "5", 1300, 2000, 12), stationRow(2, "A", 1000, 2000, 13, 45, 50),
                  stationRow(2, "B", 0, 0, 14)};
    const QVector<TMapObject> o = BuildSchemeObjects(r, true);
    ASSERT_EQ(summary(o).toStdString(), "0:A|0:B|9:1,-|6:-|9:-,5|9:-,B");
    const TMapObject& in = o[2];
    EXPECT_NEAR(distance(in.Stations[0], in.Stations[1]), 100, 1e-9);
    EXPECT_NEAR(in.Stations[0].Y, 1900, 1e-9) << "100 m back from A along 1's direction";
    const TMapObject& out = o[4];
    // A's direction is 0, due north, so the end is 1000 + 100 = 1100 and not the 1300 of station
    // 5's row.
    EXPECT_NEAR(out.Stations[1].X, 1100, 1e-9) << "100 m on from A along A's direction";
    EXPECT_NEAR(out.Stations[1].Y, 2000, 1e-9);
    const TMapObject& toB = o[5];
    // Compared exactly, because these are the fixed point's own coordinates and not the result of
    // a polar computation.
    EXPECT_EQ(toB.Stations[1].X, 1500);
    EXPECT_EQ(toB.Stations[1].Y, 2500);
    EXPECT_EQ(toB.Stations[1].Name, QStringLiteral("B")) << "B stands away from the station's (0, 0)";
    // Two stations: one leg, not two.
    SchemeRows two;
    two.fixed = {fixedRow("A", 1000, 2000, 1), fixedRow("B", 900, 2000, 2)};
    // Both stations are fixed, so the same side is at once the way in and the way out of the
    // traverse. It must still be drawn only once.
    two.stations = {stationRow(1, "A", 1000, 2000, 10, 180, 100), stationRow(1, "B", 900, 2000, 11)};
    EXPECT_EQ(summary(BuildSchemeObjects(two, true)).toStdString(), "0:A|0:B|9:-,-");
}

TEST(TraverseScheme, ViewAndItsHistory) {
    Scheme x;
    TraverseSchemeData& s = x.s;
    // 400 × 300 pixels at 96 dpi: 10583 × 7938 hundredths of a millimetre.
    s.FitAll();
    // A pixel is 2540 / 96 units: 400 pixels make 10583.3 and 300 make 7937.5, which round to
    // 10583 and 7938.
    EXPECT_EQ(s.W, 10583);
    EXPECT_EQ(s.H, 7938);
    EXPECT_EQ(s.Scale, 1) << "an empty scheme: 1:100000 round the origin";
    EXPECT_EQ(s.CentreE, 0);
    EXPECT_EQ(s.CentreN, 0);
    ASSERT_TRUE(s.Picture());
    // Even with no objects a picture exists, and whatever it records is drawn in white.
    for (const PictureRecord& r : s.Picture()->records())
        EXPECT_EQ(r.pen.color, QColor(Qt::white)) << "nothing but the white sheet";
    EXPECT_EQ(s.StatusText[0], QStringLiteral("M 1:100000"));

    s.CentreE = 2000;
    s.CentreN = 1000;
    // The scale is handed over as a ratio, and 100000 × 1/500 gives 200 units per metre.
    s.SetScale(0, 1.0 / 500);
    EXPECT_EQ(s.Scale, 200);
    // The centre falls on half the sheet, 10583 / 2 and 7938 / 2 rounded. The picture's y is
    // negative below the top edge.
    EXPECT_EQ(s.WorldToPicture(2000, 1000), QPoint(5292, -3969));
    // Ten metres are 2000 units at this scale: x grows from 5292 to 7292, and y rises from -3969
    // to -1969.
    EXPECT_EQ(s.WorldToPicture(2010, 1010), QPoint(7292, -1969));
    // Pixel (200, 150) is the middle of the 400 by 300 area, so it has to give back the centre of
    // the view.
    const QPointF w = s.PixelToWorld(200, 150);
    EXPECT_NEAR(w.x(), 2000, 0.01);
    EXPECT_NEAR(w.y(), 1000, 0.01);
    EXPECT_EQ(s.StatusText[0], QStringLiteral("M 1:500"));
    EXPECT_EQ(s.EditScale, QStringLiteral("500"));
    // The size of the ground shown: 10583 / 200 = 52.9 and 7938 / 200 = 39.7, rounded to whole
    // metres.
    EXPECT_EQ(s.StatusText[1], QStringLiteral("Zoom: 53x40 m"));
    s.ShowScaleAndPosition(200, 150);
    // X is the north coordinate, so it shows CentreN; the decimal sign is a comma.
    EXPECT_EQ(s.StatusText[2], QStringLiteral("X = 1000,000"));
    EXPECT_EQ(s.StatusText[3], QStringLiteral("Y = 2000,000"));
    // Limits: not beyond 1:1, never 0.
    s.SetScale(0, 3);
    EXPECT_EQ(s.Scale, 100000);
    EXPECT_EQ(s.StatusText[0], QStringLiteral("M 1:1"));
    // Zero must not reach Scale, since the way from pixels back to the ground divides by it. The
    // smallest value is 1, which is 1:100000.
    s.SetScale(0, 0);
    EXPECT_EQ(s.Scale, 1);

    // Twenty views; the 21st overwrites the first.
    Scheme h;
    TraverseSchemeData& z = h.s;
    z.CentreE = z.CentreN = 1;
    // Step i gives Scale 100 × i, so each entry can be recognised: slot 2 holds 200, and slot 1
    // holds the 2100 of the 21st view in place of 100.
    for (int i = 1; i <= 21; ++i)
        z.SetScale(0, i / 1000.0);
    EXPECT_EQ(z.HistoryIndex, 1);
    EXPECT_DOUBLE_EQ(z.History[1].Scale, 2100);
    EXPECT_DOUBLE_EQ(z.History[2].Scale, 200);
    // 1 steps back and 2 steps forward. The slots run from 1 to 20 in a ring, so going back from
    // slot 1 leads to slot 20 with its 2000, and going forward again returns to slot 1.
    z.ZoomHistory(1);
    EXPECT_EQ(z.HistoryIndex, 20);
    EXPECT_DOUBLE_EQ(z.Scale, 2000);
    z.ZoomHistory(2);
    EXPECT_EQ(z.HistoryIndex, 1);
    EXPECT_DOUBLE_EQ(z.Scale, 2100);

    // Stepping back over an empty entry keeps the index and the view.
    Scheme e;
    TraverseSchemeData& y = e.s;
    y.CentreE = y.CentreN = 1;
    // Only slots 1 and 2 are filled. The first step back reaches slot 1; the second would wrap to
    // slot 20, which is empty, and so changes nothing. The step forward then still finds slot 2.
    y.SetScale(0, 0.001);
    y.SetScale(0, 0.002);
    ASSERT_EQ(y.HistoryIndex, 2);
    y.ZoomHistory(1);
    EXPECT_EQ(y.HistoryIndex, 1);
    EXPECT_EQ(y.Scale, 100);
    y.ZoomHistory(1);
    EXPECT_EQ(y.HistoryIndex, 1);
    EXPECT_EQ(y.Scale, 100);
    y.ZoomHistory(2);
    EXPECT_EQ(y.HistoryIndex, 2);
    EXPECT_EQ(y.Scale, 200);
}

TEST(TraverseScheme, LabelsOfTheComposition) {
    // Length labels turn along their sides, never upside down.
    const struct {
        // The expected angles follow the direction less 90, turned by 180 where the text would not
        // read properly: 225 gives 135, which is upside down, and so becomes 315; 0 gives -90 and
        // becomes 90.
        double direction;
        double angle;
    } sides[] = {{0, 90}, {90, 0}, {225, 315}};
    for (const auto& k : sides) {
        SCOPED_TRACE(k.direction);
        TMapObject line;
        line.Kind = SchemeKind::TraverseLine;
        VlmTypes::TCalcPoint end;
        // The end is computed from direction and length, so that the drawn side and the row's
        // values agree. The odd length shows the rounding to two places, from 12.3456 to "12,35".
        VlmFunctions::PolarPoint(end, 1000, 2000, 0, k.direction, 0, 12.3456);
        line.Stations = {stationRow(1, "1", 1000, 2000, 10, k.direction, 12.3456, 91.0916667),
                         stationRow(1, "2", end.X, end.Y, 11)};
        // BuildSchemeObjects normally fills the extents. This line is made by hand, and FitAll
        // needs them to find the view.
        line.MinE = std::min(2000.0, end.Y), line.MaxE = std::max(2000.0, end.Y);
        line.MinN = std::min(1000.0, end.X), line.MaxN = std::max(1000.0, end.X);
        Scheme x({line});
        // Angles have to be switched on, while NShowLine is left alone: the length label below
        // appears with its initial setting.
        x.s.NShowCut = true;
        x.s.FitAll();
        const auto lengths = x.labels(TSchemeLabel::SideLength);
        // Two stations have one side between them, so the second station must not add a length of
        // its own.
        ASSERT_EQ(lengths.size(), 1u);
        EXPECT_EQ(lengths[0].Text, QStringLiteral("12,35"));
        EXPECT_NEAR(lengths[0].Angle, k.angle, 1e-9);
        const auto angles = x.labels(TSchemeLabel::MeasuredAngle);
        ASSERT_EQ(angles.size(), 1u);
        // The fraction 0.0916667 × 60 is 5.5 minutes, hence 5' 30. Minutes are not padded with a
        // zero, and the text ends after the seconds without a mark.
        EXPECT_EQ(angles[0].Text, QStringLiteral("91° 5' 30"));
        // Both names; none of the lengths and angles without their options.
        EXPECT_EQ(x.labels(TSchemeLabel::StationName).size(), 2u);
        x.s.NShowLine = x.s.NShowCut = false;
        // The options only take effect when the labels are composed again.
        x.s.RedrawScheme();
        EXPECT_TRUE(x.labels(TSchemeLabel::SideLength).empty());
        EXPECT_TRUE(x.labels(TSchemeLabel::MeasuredAngle).empty());
    }

    // A fixed point named twice at one place gets one label; a name at
    // another place gets its own.
    SchemeRows r;
    // The first two rows differ in nothing but their key, and the third lies 50 m further north
    // under the same name. Name and place together therefore decide what counts as a repeat.
    r.fixed = {fixedRow("A", 1000, 2000, 1), fixedRow("A", 1000, 2000, 2), fixedRow("A", 1050, 2000, 3)};
    Scheme twice(BuildSchemeObjects(r, true));
    twice.s.FitAll();
    const auto names = twice.labels(TSchemeLabel::FixedName);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].Text, QStringLiteral("A"));
    EXPECT_EQ(names[0].FontName, QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(names[0].FontSize, 8);
    // The mouse tools find a label by this box, so it must have a width and a height.
    EXPECT_LT(names[0].Left, names[0].Right);
    EXPECT_LT(names[0].Top, names[0].Bottom);
}

VLM_BOTH_BACKENDS(TraverseScheme, ProjectLoadedFromTheDataModule, DbKind kind) {
    GeoProject g(kind);
    g.fixed(QStringLiteral("A"), 1000, 2000);
    g.fixed(QStringLiteral("B"), 900, 2000);
    const struct {
        const char* name;
        double x, y;
    } st[] = {{"B", 900, 2000},  {"A", 1000, 2000}, {"1", 1000, 2100}, {"2", 1100, 2100},
              {"3", 1100, 2000}, {"A", 1000, 2000}, {"B", 900, 2000}};
    // The coordinates are written straight into the rows, because no recalculation is allowed in
    // this test and the objects have to be built from what is stored.
    for (const auto& s : st)
        g.station(1, QString::fromUtf8(s.name), 90, 0, 0, s.x, s.y);
    // Offsets of a fixed point's label are kept in its Geostation row; they have to arrive as mnX
    // and mnY of the object's station below.
    g.m.run("Update Geostation Set MoveX = 3, MoveY = 4 Where NPoint = 'A'");
    g.m.run("Insert Into Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint, X, Y, MoveX, MoveY) "
            "Values (?, 1, 1, '1', 1000, 2100, 0, 0)",
            {g.project});
    g.m.run("Insert Into Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint, X, Y, MoveX, MoveY) "
            "Values (?, 1, 2, 'п1', 1010, 2110, 5, 6)",
            {g.project});
    for (Dataset* ds : {g.dm3.TGeoStation, g.dm3.TGeoProj, g.dm3.TGeoPoint})
        ds->refresh();
    int recalculations = 0;
    // Takes the place of the module's hook, so that any recomputation set off by posting the edit
    // is counted.
    g.dm3.Recalculate = [&](bool, bool) { ++recalculations; };
    // An edit pending in the grid is posted, without a recomputation.
    ASSERT_TRUE(g.dm3.TGeoProj->locate(QStringLiteral("NPoint"), QStringLiteral("2")));
    // The row is left in edit state on purpose. Only if Shown posts it can the objects show "2а"
    // instead of "2".
    g.dm3.TGeoProj->edit();
    g.dm3.TGeoProj->fieldByName(QStringLiteral("NPoint")).setValue(QStringLiteral("2а"));

    TraverseSchemeData s(g.dm3, g.calc);
    s.SetDrawingArea(400, 300, 96);
    s.Shown();
    EXPECT_EQ(recalculations, 0);
    EXPECT_FALSE(g.calc.Calculating);
    // The closed traverse as in the rows, with the edited name. Picket "1" is unnamed because the
    // traverse already has that point, and п1 keeps its name.
    EXPECT_EQ(summary(s.SchemeObjects).toStdString(), "0:A|0:B|9:-,-|6:-,1,2а,3,-|9:-,-|1:-,-,п1");
    EXPECT_EQ(s.SchemeObjects[0].Stations[0].mnX, 3);
    EXPECT_EQ(s.SchemeObjects[0].Stations[0].mnY, 4);
    EXPECT_EQ(s.SchemeObjects[5].Key, g.project);
    // Station 0 is the group's start and station 1 the picket "1", so п1 with its MoveY of 6 is
    // the third.
    EXPECT_EQ(s.SchemeObjects[5].Stations[2].mnY, 6);
    EXPECT_EQ(s.StatusText[0], QStringLiteral("M 1:500"));
    EXPECT_EQ(s.EditScale, QStringLiteral("500"));

    // Redrawing a panned view reads nothing; a cleared flag reads again.
    s.FitAll();
    const QSqlDatabase db = DbConnection::current().database();
    const bool counted = SqlStatementCounter::start(db);
    // Counting works on the SQLite back end only. Elsewhere start may return false, and the block
    // below is then passed over.
    EXPECT_TRUE(counted || kind == DbKind::PostgreSQL) << "SQLite statements are counted";
    if (counted) {
        // The centre is moved so that the redraw has a really different view to compose, and it
        // must still do so from the objects in memory.
        s.CentreE += 10;
        s.RedrawScheme();
        EXPECT_EQ(SqlStatementCounter::count(db), 0u);
        s.ObjectsLoaded = false;
        s.RedrawScheme();
        EXPECT_GT(SqlStatementCounter::count(db), 0u);
        SqlStatementCounter::stop(db);
    }
    // Another project: nothing of the first one stays.
    g.m.run("Insert Into Geodetic (Name) Values ('пусто')");
    // Inserted by plain SQL, the new project has to be fetched before locate can make it the
    // current one.
    g.dm3.TGeodetic->refresh();
    ASSERT_TRUE(g.dm3.TGeodetic->locate(QStringLiteral("Name"), QStringLiteral("пусто")));
    s.LoadProjectObjects();
    // The new project has no rows at all, so anything left in the list would come from the
    // previous one.
    EXPECT_TRUE(s.SchemeObjects.isEmpty());
}

// A traverse from the fixed point A at the origin of a local grid: its first
// side joins the traverse line and is drawn with its length label, and the
// view takes the origin in.
VLM_BOTH_BACKENDS(TraverseScheme, TraverseFromTheOrigin, DbKind kind) {
    GeoProject g(kind);
    g.fixed(QStringLiteral("A"), 0, 0);
    g.station(1, QStringLiteral("A"), 0, 100, 90);
    g.station(1, QStringLiteral("1"), 90, 80);
    g.station(1, QStringLiteral("2"), 0, 0);
    g.calc.Recalculate(true, false);
    // The first side goes 100 m east from A to (0, 100). The angle of 90 measured at station 1
    // turns the next side south, and its 80 m end at X = -80.
    ASSERT_NEAR(g.stationValue(1, "2", "X"), -80, 1e-9);
    ASSERT_NEAR(g.stationValue(1, "2", "Y"), 100, 1e-9);

    TraverseSchemeData s(g.dm3, g.calc);
    s.SetDrawingArea(400, 300, 96);
    s.Shown();
    s.FitAll();
    // Elsewhere (0, 0) means that a station has no coordinates. Here it belongs to the fixed point
    // A, so the station must stay in the line, unnamed as usual.
    EXPECT_EQ(summary(s.SchemeObjects).toStdString(), "0:A|6:-,1,2");
    const TMapObject& line = s.SchemeObjects[1];
    EXPECT_EQ(line.Stations[0].X, 0);
    EXPECT_EQ(line.Stations[0].Y, 0);
    EXPECT_EQ(line.MinE, 0);
    EXPECT_EQ(line.MaxE, 100);
    EXPECT_EQ(line.MinN, -80);
    EXPECT_EQ(line.MaxN, 0);
    // The view is centred on the traverse, the origin within it.
    EXPECT_DOUBLE_EQ(s.CentreE, 50);
    EXPECT_DOUBLE_EQ(s.CentreN, -40);
    const QPoint origin = s.WorldToPicture(0, 0), first = s.WorldToPicture(100, 0);
    // On the sheet x runs from 0 to W but y from 0 down to -H, hence the opposite signs of the two
    // ranges.
    EXPECT_TRUE(origin.x() >= 0 && origin.x() <= s.W && origin.y() <= 0 && origin.y() >= -s.H);

    // The first side: its line from the origin and its length label.
    ASSERT_TRUE(s.Picture());
    bool firstSide = false;
    // The side is looked for as a polyline of exactly these two points, starting at the origin; a
    // line beginning at station 1 would not match.
    for (const PictureRecord& r : s.Picture()->records())
        firstSide = firstSide || (r.kind == PictureRecord::Polyline && r.points == QPolygon({origin, first}));
    EXPECT_TRUE(firstSide) << s.Picture()->dump().toStdString();
    std::vector<TSchemeLabel> lengths;
    for (const TSchemeLabel& l : s.SchemeLabels)
        if (l.Kind == TSchemeLabel::SideLength)
            lengths.push_back(l);
    ASSERT_EQ(lengths.size(), 2u);
    // The label belongs to the station its side starts from, here the one at the origin.
    EXPECT_EQ(lengths[0].PointIndex, 0);
    EXPECT_EQ(lengths[0].Text, QStringLiteral("100,00"));
    EXPECT_EQ(lengths[1].Text, QStringLiteral("80,00"));
    // SchemeLabels is the list the mouse works with; the text must also be in the picture that is
    // drawn.
    EXPECT_TRUE(s.Picture()->dump().contains(QStringLiteral("\"100,00\"")));
}

// Golden schemes: the display list as text, for exact values, and its
// replay as PNG, compared with ImageMagick. Change them only by this
// command, run from the build folder after a deliberate change of the
// drawing, and look at the new images before committing them:
//   VLM_UPDATE_GOLDEN=1 geodesy/vlm_geodesy_tests --gtest_filter='RenderTraverseScheme.*'
namespace {
QString golden(const QString& name) {
    return QStringLiteral(VLM_TEST_DATA "/golden/") + name;
}
bool updatingGoldens() {
    // An unset variable or one that is no number reads as 0, so a normal run compares and never
    // overwrites.
    return qEnvironmentVariableIntValue("VLM_UPDATE_GOLDEN") == 1;
}
void expectGoldenDump(const QString& name, const QString& dump) {
    const QString path = golden(name + QStringLiteral(".txt"));
    QFile f(path);
    if (updatingGoldens()) {
        // Saving an image does not create its folder. In an update run the dump therefore has to
        // be written before the PNG of the same name.
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dump.toUtf8());
        return;
    }
    // An absent golden is a failure and is not written silently. ASSERT leaves only this function,
    // so the calling test carries on with the image.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "no golden " << path.toStdString();
    EXPECT_EQ(QString::fromUtf8(f.readAll()).toStdString(), dump.toStdString()) << name.toStdString();
}
// At most 20 pixels may differ by more than a quarter of the range.
void expectGoldenPng(const QString& name, const QImage& image) {
    const QString path = golden(name + QStringLiteral(".png"));
    if (updatingGoldens()) {
        ASSERT_TRUE(image.save(path));
        return;
    }
    // Without the tool the check fails rather than passing unseen. An update run returns before
    // this point and does not need it.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("compare")).isEmpty())
        << "ImageMagick's compare is needed (scripts/setup.sh installs it)";
    QDir().mkpath(QStringLiteral("render-diffs"));
    const QString base = QDir::current().absoluteFilePath(QStringLiteral("render-diffs/") + name);
    const QString actual = base + QStringLiteral("-actual.png");
    ASSERT_TRUE(image.save(actual));
    QProcess cmp;
    // The metric AE counts the differing pixels, with a tolerance of 25% per pixel, and compare
    // prints the count on standard error. Its exit code is also non-zero when images merely
    // differ, so the count is used instead.
    cmp.start(QStringLiteral("compare"),
              {QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"),
               QStringLiteral("25%"), path, actual, base + QStringLiteral("-diff.png")});
    ASSERT_TRUE(cmp.waitForFinished(60000));
    const QString differing = QString::fromUtf8(cmp.readAllStandardError()).trimmed();
    // Only the first word is the count, as some versions add a second figure in brackets. It is
    // read as a floating number because large counts may be printed with an exponent.
    EXPECT_LE(differing.section(QLatin1Char(' '), 0, 0).toDouble(), 20)
        << name.toStdString() << ": " << differing.toStdString() << " pixels differ; see "
        << base.toStdString() << "-diff.png";
    // HasFailure looks at the whole running test, so an earlier mismatch, also one of the dump,
    // keeps the images for inspection.
    if (!::testing::Test::HasFailure()) {
        QFile::remove(actual);
        QFile::remove(base + QStringLiteral("-diff.png"));
    }
}
} // namespace

TEST(RenderTraverseScheme, ClosedTraverseWithPicketGroups) {
    SchemeRows rows = closedTraverse();
    // Group 1 is observed from station 1 and group 2 from station 3. Each opens with a picket on
    // its station, followed by two pickets outside the square.
    rows.pickets = {picketRow(1, "1", 1000, 2100, 20),  picketRow(1, "п1", 1030, 2120, 21),
                    picketRow(1, "п2", 980, 2130, 22),  picketRow(2, "3", 1100, 2000, 23),
                    picketRow(2, "п3", 1120, 1975, 24), picketRow(2, "п4", 1070, 1970, 25)};
    for (bool colour : {true, false}) {
        const QString name =
            colour ? QStringLiteral("closed_traverse_colour") : QStringLiteral("closed_traverse_black");
        SCOPED_TRACE(name.toStdString());
        Scheme x(BuildSchemeObjects(rows, true));
        // The options come before FitAll, which composes the picture that is compared. The area is
        // set again because the fixture starts with 400 by 300.
        x.s.ProjectHV = true;
        x.s.nViewColor = colour;
        x.s.NShowCut = true;
        x.s.SetDrawingArea(500, 400, 96);
        x.s.FitAll();
        ASSERT_TRUE(x.s.Picture());
        expectGoldenDump(name, x.s.Picture()->dump());
        expectGoldenPng(name, x.s.Picture()->toImage(96));
        // Without colour all pens must be black, apart from the white of the sheet. This is
        // checked on the records, so it also holds while goldens are being written.
        if (!colour) {
            for (const PictureRecord& r : x.s.Picture()->records()) {
                EXPECT_TRUE(r.pen.color == QColor(Qt::black) || r.pen.color == QColor(Qt::white))
                    << r.pen.color.name().toStdString();
            }
        }
    }
    // An update run has compared nothing, so it reports itself as skipped and not as passed.
    if (updatingGoldens())
        GTEST_SKIP() << "goldens written to " << golden(QString()).toStdString();
}

VLM_BOTH_BACKENDS(CalcGeodeticTabs, CaptionsAndFilters, DbKind kind) {
    GeoProject g(kind);
    CalcGeodeticData& c = g.calc;
    TDM3& d = g.dm3;
    // Nothing yet: one tab each and unfiltered grids.
    c.FillAllTabs();
    // With no moves stored the tabs still offer number 1, while the grids stay unfiltered.
    EXPECT_EQ(c.TraverseTabs, QStringList{QStringLiteral("Ход 1")});
    EXPECT_EQ(c.PicketGroupTabs, QStringList{QStringLiteral("Группа 1")});
    EXPECT_EQ(c.LevellingTabs, QStringList{QStringLiteral("Ход 1")});
    for (Dataset* ds : {d.TGeoProj, d.TGeoPoint, d.TGeoHeight})
        EXPECT_FALSE(ds->filtered()) << ds->objectName().toStdString();

    // Type decides which row of tabs a move belongs to: 0 the traverses, 1 the picket groups, 2
    // the levelling.
    auto move = [&](int type, int number) {
        g.m.run("Insert Into Geomove (ID_Geodetic, Type, Number) Values (?, ?, ?)",
                {g.project, type, number});
    };
    move(0, 1);
    move(0, 3);
    move(1, 1);
    move(1, 2);
    move(2, 4);
    // This row is inserted first but sorted second. The caption "СТ-ОР" therefore has to come from
    // the lowest SortNumber and not from the order of insertion; group 2 has no pickets and gets a
    // numbered caption.
    g.m.run("Insert Into Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint, NSubPoint) "
            "Values (?, 1, 2, 'п1', 'ОР')",
            {g.project});
    g.m.run("Insert Into Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint, NSubPoint) "
            "Values (?, 1, 1, 'СТ', 'ОР')",
            {g.project});
    for (Dataset* ds : {d.TGeomove, d.PGeomove, d.HGeomove})
        ds->refresh();
    c.FillAllTabs();
    EXPECT_EQ(c.TraverseTabs, (QStringList{QStringLiteral("Ход 1"), QStringLiteral("Ход 3")}));
    EXPECT_EQ(c.PicketGroupTabs, (QStringList{QStringLiteral("СТ-ОР"), QStringLiteral("Группа 2")}));
    EXPECT_EQ(c.LevellingTabs, QStringList{QStringLiteral("Ход 4")});
    // The filter uses the number in the caption, not the tab's index: the only levelling tab has
    // index 0 but filters by 4.
    EXPECT_EQ(d.TGeoProj->filter(), QStringLiteral("Move = 1"));
    EXPECT_TRUE(d.TGeoProj->filtered());
    EXPECT_EQ(d.TGeoHeight->filter(), QStringLiteral("Move = 4"));
    EXPECT_EQ(d.TGeoPoint->filter(), QStringLiteral("Move = 1"));
    EXPECT_TRUE(d.TGeoPoint->filtered());

    // The number is read from the caption after the word. A missing number counts as 0, and 0
    // selects all rows with Move <= 0; "Ход 12" shows that more than one digit is read.
    const struct {
        const char* tab;
        const char* filter;
    } tabs[] = {{"Ход 3", "Move = 3"}, {"Ход", "Move <= 0"}, {"Ход 0", "Move <= 0"}, {"Ход 12", "Move = 12"}};
    for (const auto& k : tabs) {
        c.TraverseTabs = {QString::fromUtf8(k.tab)};
        c.TraverseTab = 0;
        c.FilterTraverse();
        EXPECT_EQ(d.TGeoProj->filter().toStdString(), k.filter) << k.tab;
    }

    // The selected caption survives a refill that moves it; the picket
    // group's index stays and moves PGeomove to its group.
    c.FillTraverseTabs();
    c.TraverseTab = 1;
    c.PicketGroupTab = 1;
    c.FilterPicketGroup();
    EXPECT_EQ(d.TGeoPoint->filter(), QStringLiteral("Move = 2"));
    EXPECT_EQ(d.PGeomove->fieldByName(QStringLiteral("Number")).AsInteger(), 2);
    // Traverse 2 sorts between 1 and 3 and pushes "Ход 3" from index 1 to 2. Keeping the index
    // would silently switch the user to another traverse.
    move(0, 2);
    d.TGeomove->refresh();
    c.FillAllTabs();
    EXPECT_EQ(c.TraverseTabs.value(c.TraverseTab), QStringLiteral("Ход 3"));
    EXPECT_EQ(d.TGeoProj->filter(), QStringLiteral("Move = 3"));
    EXPECT_EQ(c.PicketGroupTab, 1);
}

VLM_BOTH_BACKENDS(CalcGeodeticCosmetic, PointsIntoTheCosmeticLayer, DbKind kind) {
    GeoProject g(kind);
    // Station 1 has a place, and station 2 has only zeros and must be left out. Of the pickets
    // below, п1 is kept for its height of 12.5 alone, while п0 has nothing.
    g.station(1, QStringLiteral("1"), 0, 0, 0, 1000, 2000);
    g.station(1, QStringLiteral("2"), 0, 0, 0, 0, 0);
    g.m.run("Insert Into Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint, X, Y, Z) "
            "Values (?, 1, 1, 'п1', 0, 0, 12.5)",
            {g.project});
    g.m.run("Insert Into Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint, X, Y, Z) "
            "Values (?, 1, 2, 'п0', 0, 0, 0)",
            {g.project});
    // Parcels in state 0, which the parcel query shows to every login.
    auto parcel = [&](const char* ikn) {
        return RegisterBuilder(g.m.conn())
            .parcel({.IKN = QString::fromLatin1(ikn),
                     .Address = QStringLiteral("вул. Тиха"),
                     .ID_State = 0,
                     .ID_Type = QVariant()});
    };
    const int here = parcel("0000000001");
    const int there = parcel("0000000002");
    Dataset& parcels = WorkingRows::opened(g.m.dm1->QbObject);
    auto notes = [&](int parcel) {
        return g.m.value("Select Count(*) From Note Where ID_Object = ?", {parcel}).toInt();
    };
    // The order counts, as the cases share one database: the only one that writes a note comes
    // last, so the expected number stays 0 until then.
    const struct {
        const char* name;
        bool right;
        int picked;
        bool pickerOpens;
        int notesThere;
    } cases[] = {
        {"cancelled", true, 0, true, 0},
        {"no such parcel", true, 99999, true, 0},
        {"without the right", false, there, false, 0},
        {"chosen", true, there, true, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        g.m.dm1->CanEditPoints = k.right;
        parcels.refresh();
        // The current parcel differs from the one picked, so that the checks can tell whether the
        // note went to the choice and the grid came back to its row.
        ASSERT_TRUE(parcels.locate(QStringLiteral("ID_Object"), here));
        bool opened = false;
        // Plays the parcel picker: it records that it was opened and returns a parcel's number, or
        // 0 for a cancelled choice.
        auto pick = [&] {
            opened = true;
            return k.picked;
        };
        if (k.right) {
            g.calc.SaveCoordinatesToCosmeticLayer(pick);
        } else {
            try {
                g.calc.SaveCoordinatesToCosmeticLayer(pick);
                ADD_FAILURE() << "no error";
            } catch (const VlmError& e) {
                // The right is tested before the parcel is asked for, which is why opened stays
                // false in this case.
                EXPECT_EQ(e.message(), QStringLiteral("Нет прав на изменение координат и контуров"));
            }
        }
        EXPECT_EQ(opened, k.pickerOpens);
        EXPECT_EQ(parcels.fieldByName(QStringLiteral("ID_Object")).AsInteger(), here);
        EXPECT_EQ(notes(there), k.notesThere);
        EXPECT_EQ(notes(here), 0);
    }
    QSqlQuery note =
        g.m.run("Select Note, ID_Layer, ID_Type, ShowNames, FontSize, TextColor, ID_Note From Note "
                "Where ID_Object = ?",
                {there});
    ASSERT_TRUE(note.next());
    // The column holds 50 characters of the text.
    EXPECT_EQ(note.value(0).toString(),
              QStringLiteral("Создан из окна расчёта и уравнивания теодолитных ходов").left(50));
    EXPECT_EQ(note.value(1).toInt(), 2);
    EXPECT_EQ(note.value(2).toInt(), 2);
    EXPECT_TRUE(note.value(3).toBool());
    EXPECT_EQ(note.value(4).toInt(), 6);
    EXPECT_EQ(note.value(5).toInt(), 16711680);
    // Read in stored order, so the expected list also fixes that stations come before pickets.
    QSqlQuery points =
        g.m.run("Select Name, X, Y, Z From NotePoint Where ID_Note = ? Order By SortNumber", {note.value(6)});
    QStringList got;
    while (points.next())
        got << QStringLiteral("%1 %2 %3 %4")
                   .arg(points.value(0).toString())
                   .arg(points.value(1).toDouble())
                   .arg(points.value(2).toDouble())
                   .arg(points.value(3).toDouble());
    EXPECT_EQ(got, (QStringList{QStringLiteral("1 1000 2000 0"), QStringLiteral("п1 0 0 12.5")}));
}
