// Object measures, the view transforms and the scale operations of the drawing model.
#include "drawing/DrawingDocument.h"
#include "shell/StartData.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VlmTypes;

namespace {
struct Vertex {
    double E, N;
};

// Easting goes into the point's Y and northing into its X; the offsets pair up likewise, oy with E
// and ox with N. IDs count from 1 and start over with every call, so two joined rings repeat them.
TArrPoly polygon(std::initializer_list<Vertex> vs, double oy = 0, double ox = 0) {
    TArrPoly p;
    p.LayerKind = LayerPlan;
    p.ObjectKind = ObjectPolygon;
    p.Oy = oy;
    p.Ox = ox;
    int key = 1;
    for (const Vertex& v : vs) {
        TArrPoint pt;
        pt.ID = key++;
        pt.Y = v.E;
        pt.X = v.N;
        p.Points.append(pt);
    }
    return p;
}

struct Doc {
    // host has to stay above doc: members are built in the order of their declaration, and doc is
    // constructed from host.
    EditorHost host;
    DrawingDocument doc{host};
    Doc() {
        doc.Current = [] { return DrawingDocument::CurrentRows(); };
    }
    // Replaces the whole item list, so the polygon is the lone object at index 0 and RecalcObject
    // writes its results there. The reference points into that list: finish with it before the
    // next call, which assigns the list anew.
    TArrPoly& measured(const TArrPoly& p) {
        doc.Model.Items = {p};
        doc.RecalcObject(0);
        return doc.Model.Items[0];
    }
};

// The square of 10 m sides, first corner repeated.
const std::initializer_list<Vertex> kSquare = {{100, 200}, {100, 210}, {110, 210}, {110, 200}, {100, 200}};
} // namespace

TEST(DrawingMeasures, SquareRingAreaPerimeterAndAngles) {
    Doc d;
    const TArrPoly& o = d.measured(polygon(kSquare));
    EXPECT_DOUBLE_EQ(o.Area, 100);
    EXPECT_DOUBLE_EQ(o.Perimeter, 40);
    for (const TArrPoint& v : o.Points) {
        // The range is half-open: a full turn has to come out as 0, not as 360.
        EXPECT_GE(v.CutIn, 0);
        EXPECT_LT(v.CutIn, 360);
    }
    EXPECT_DOUBLE_EQ(o.Points.first().CutIn, o.Points.last().CutIn);
    EXPECT_DOUBLE_EQ(o.Points.first().DCut, o.Points.last().DCut);
    EXPECT_EQ(o.Points.first().LenLine, 0); // the first vertex of a ring has no incoming segment
    for (int i = 1; i < 5; ++i)
        EXPECT_DOUBLE_EQ(o.Points[i].LenLine, 10);
    // Index 0 of a corner is the easting and index 1 the northing. The square spans E 100 to 110
    // and N 200 to 210, hence the centre 105, 205.
    EXPECT_DOUBLE_EQ(o.Min[0], 100);
    EXPECT_DOUBLE_EQ(o.Max[1], 210);
    EXPECT_DOUBLE_EQ(o.Center[0], 105);
    EXPECT_DOUBLE_EQ(o.Center[1], 205);
}

TEST(DrawingMeasures, TwoRingsAddOrSubtractByOrientation) {
    // A 6 m square inside, drawn one way or the other.
    const struct {
        // 10 x 10 = 100 and 6 x 6 = 36, so rings running the same way give 136 and opposed ones
        // 100 - 36 = 64.
        bool sameOrientation;
        double area;
    } cases[] = {{true, 136}, {false, 64}};
    for (const auto& c : cases) {
        TArrPoly p = polygon(kSquare);
        const TArrPoly inner = c.sameOrientation
                                   ? polygon({{102, 202}, {102, 208}, {108, 208}, {108, 202}, {102, 202}})
                                   : polygon({{102, 202}, {108, 202}, {108, 208}, {102, 208}, {102, 202}});
        // Both rings share one point list without a separator. The first ends where its first
        // corner comes back, at index 4, so index 5 opens the second. The perimeter is 4 x 10 + 4
        // x 6 = 64 either way.
        p.Points += inner.Points;
        Doc d;
        const TArrPoly& o = d.measured(p);
        EXPECT_DOUBLE_EQ(o.Area, c.area) << c.sameOrientation;
        EXPECT_DOUBLE_EQ(o.Perimeter, 64) << "the segment between the rings does not count";
        EXPECT_EQ(o.Points[5].LenLine, 0) << "the next ring's first vertex gets no length";
    }
}

TEST(DrawingMeasures, OneVertexAndOffsets) {
    Doc d;
    // 1005 - 1000 = 5 and 2007 - 2000 = 7; with a single vertex the smallest, largest and middle
    // positions coincide.
    const TArrPoly& one = d.measured(polygon({{1005, 2007}}, 1000, 2000));
    EXPECT_EQ(one.Area, 0);
    EXPECT_EQ(one.Perimeter, 0);
    for (const TCorner* c : {&one.Min, &one.Max, &one.Center}) {
        EXPECT_DOUBLE_EQ((*c)[0], 5);
        EXPECT_DOUBLE_EQ((*c)[1], 7);
    }
    // Offsets shift the extent, never the area or perimeter.
    TArrPoly shifted = polygon(kSquare, 1000, 2000);
    const TArrPoly& s = d.measured(shifted);
    EXPECT_DOUBLE_EQ(s.Area, 100);
    EXPECT_DOUBLE_EQ(s.Perimeter, 40);
    EXPECT_DOUBLE_EQ(s.Min[0], 100 - 1000);
    EXPECT_DOUBLE_EQ(s.Max[1], 210 - 2000);

    // A ring whose first corner lies on the offsets closes like any other.
    const TArrPoly& onOffsets = d.measured(polygon(kSquare, 100, 200));
    // With offsets 100 and 200 the first corner reduces to 0, 0. Closing must rest on equal
    // coordinates, not on zero meaning an unset start.
    EXPECT_DOUBLE_EQ(onOffsets.Area, 100);
    EXPECT_DOUBLE_EQ(onOffsets.Perimeter, 40);
    EXPECT_DOUBLE_EQ(onOffsets.Points.last().CutIn, onOffsets.Points.first().CutIn);
    TPolyMeasures atOrigin;
    DrawingDocument::CalcPolyMeasures(polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}), true, atOrigin);
    EXPECT_DOUBLE_EQ(atOrigin.Perimeter, 40);
}

// A coordinate of 0 is a coordinate: it bounds the box like any other.
TEST(DrawingMeasures, ZeroIsACoordinateOfTheBox) {
    const struct {
        std::initializer_list<Vertex> points;
        double min, max;
    } cases[] = {
        {{{-5, 1}, {0, 2}, {7, 3}}, -5, 7},
        {{{0, 1}, {3, 2}}, 0, 3},
        {{{-4, 1}, {0, 2}}, -4, 0},
    };
    // Both ways to the measures are checked, through the model and through the static function. In
    // the third row the largest easting is itself 0, so a maximum that skipped zeros would give
    // -4.
    for (const auto& c : cases) {
        Doc d;
        const TArrPoly& o = d.measured(polygon(c.points));
        EXPECT_DOUBLE_EQ(o.Min[0], c.min);
        EXPECT_DOUBLE_EQ(o.Max[0], c.max);
        TPolyMeasures m;
        DrawingDocument::CalcPolyMeasures(polygon(c.points), true, m);
        EXPECT_DOUBLE_EQ(m.Min[0], c.min);
        EXPECT_DOUBLE_EQ(m.Max[0], c.max);
    }
}

TEST(DrawingMeasures, CalcPolyMeasuresSignsAndOpenRings) {
    const TArrPoly cw = polygon(kSquare);
    const TArrPoly ccw = polygon({{100, 200}, {110, 200}, {110, 210}, {100, 210}, {100, 200}});
    const TArrPoly open = polygon({{100, 200}, {100, 210}, {110, 210}, {110, 200}});
    TPolyMeasures a, b, c, abs;
    DrawingDocument::CalcPolyMeasures(cw, false, a);
    DrawingDocument::CalcPolyMeasures(ccw, false, b);
    DrawingDocument::CalcPolyMeasures(open, false, c);
    DrawingDocument::CalcPolyMeasures(ccw, true, abs);
    // fabs leaves open which direction counts as positive; what is fixed is that reversing the
    // ring flips the sign, and that passing true drops it.
    EXPECT_DOUBLE_EQ(std::fabs(a.Area), 100);
    EXPECT_DOUBLE_EQ(a.Area, -b.Area);
    EXPECT_DOUBLE_EQ(c.Area, a.Area) << "the same whether or not the last vertex repeats the first";
    EXPECT_DOUBLE_EQ(abs.Area, 100);
    EXPECT_DOUBLE_EQ(a.Perimeter, 40);
    EXPECT_DOUBLE_EQ(a.Center[0], 105);
    // The model object is left as it was.
    EXPECT_EQ(cw.Points[1].LenLine, 0);
}

namespace {
// At 5000 page units per metre and 25 units per pixel, the page of 20000 x 15000 covers 4 x 3 m on
// 800 x 600 pixels, with 1000, 2000 in the middle.
void setView(DrawingDocument& d) {
    d.ViewScale = 5000; // 1:20
    d.WmfWidth = 20000;
    d.WmfHeight = 15000;
    d.AspectX = 25;
    d.AspectY = 25;
    d.CentreE = 1000;
    d.CentreN = 2000;
}
} // namespace

TEST(DrawingView, WorldToMetafileAndScreen) {
    Doc d;
    setView(d.doc);
    // x = 20000 / 2 + 1 * 5000 = 15000 and y = -15000 / 2 + 2 * 5000 = 2500, so page y grows
    // northward. Screen y grows downward: the centre lands on 10000 / 25 = 400 and 7500 / 25 =
    // 300.
    EXPECT_EQ(d.doc.WorldToMetafile(1001, 2002), QPoint(15000, 2500));
    EXPECT_EQ(d.doc.WorldToMetafile(1000, 2000), QPoint(10000, -7500));
    EXPECT_EQ(d.doc.WorldToScreen(1000, 2000), QPoint(400, 300));

    // Display offsets move the page point only.
    const QPoint plain = d.doc.WorldToMetafile(1003.25, 1998.5 + 5);
    const QPoint plainScreen = d.doc.WorldToScreen(1013.25, 1998.5);
    // The offsets are subtracted from the world position: 1013.25 - 10 = 1003.25 and 1998.5 + 5 =
    // 2003.5, the position `plain` was taken at. The screen point was taken at the same position
    // as below, since it must not move.
    d.doc.OffsetE = 10;
    d.doc.OffsetN = -5;
    EXPECT_EQ(d.doc.WorldToMetafile(1013.25, 1998.5), plain);
    EXPECT_EQ(d.doc.WorldToScreen(1013.25, 1998.5), plainScreen);
}

TEST(DrawingView, ScreenRoundTripWithinHalfAPixel) {
    Doc d;
    setView(d.doc);
    // Unequal factors make a mix-up of the two axes show.
    d.doc.AspectX = 23.7;
    d.doc.AspectY = 31.1;
    for (double e : {997.123, 1000.0, 1001.777})
        for (double n : {1998.01, 2000.5, 2001.333}) {
            const QPoint p = d.doc.WorldToScreen(e, n);
            const QPointF w = d.doc.ScreenToWorld(p.x(), p.y());
            // ViewScale / AspectX turns the error from metres into pixels. Rounding to a whole
            // pixel costs at most half of one, here 23.7 / 5000 / 2 or about 2.4 mm of easting.
            EXPECT_LE(std::fabs(w.x() - e) * d.doc.ViewScale / d.doc.AspectX, 0.5);
            EXPECT_LE(std::fabs(w.y() - n) * d.doc.ViewScale / d.doc.AspectY, 0.5);
        }
}

TEST(DrawingView, HalvesRoundToEven) {
    Doc d;
    // At one unit per metre, with the view's size and centre left at their defaults, page x is the
    // rounded easting itself. qRound would turn 2.5 into 3 and fail the first row.
    d.doc.ViewScale = 1;
    const struct {
        double e;
        int x;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(d.doc.WorldToMetafile(c.e, 0).x(), c.x) << c.e;
}

TEST(DrawingView, PointsTurnAboutThePivotClockwise) {
    Doc d;
    d.doc.ViewScale = 1000;
    d.doc.RotationPivot = {500, 600};
    const QPoint turned = [&] {
        d.doc.Rotate = 30;
        return d.doc.WorldToMetafile(500, 700); // 100 m north of the pivot
    }();
    // The angle goes back to 0 so that the expected position is not turned a second time: E = 500
    // + 100 * sin 30° = 550, N = 600 + 100 * cos 30° = 686.60254.
    d.doc.Rotate = 0;
    EXPECT_EQ(turned, d.doc.WorldToMetafile(550, 686.60254));
    EXPECT_EQ(turned, QPoint(550000, 686603));
    // Without point rotation the points stay.
    d.doc.Rotate = 30;
    d.doc.PointRotation = 0;
    EXPECT_EQ(d.doc.WorldToMetafile(500, 700), QPoint(500000, 700000));
}

TEST(DrawingView, SetScaleIndexFromTheList) {
    Doc d;
    // ViewScale is 100000 / denominator and PixelsPerMetre 0.0415 of that: 1:500 gives 200 and
    // 8.3. Index -1 is accepted and means 1:1; 31 is the last valid one.
    const struct {
        int index;
        const char* text;
        double viewScale;
        double pixels;
    } cases[] = {{10, "500", 200, 8.3},
                 {-1, "1", 100000, 4150},
                 {13, "2000", 50, 2.075},
                 {31, "5000000", 0.02, 0.00083}};
    for (const auto& c : cases) {
        d.doc.SetScaleIndex(c.index, 0);
        EXPECT_EQ(StartData().CurrentScale, QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(d.doc.ViewScale, c.viewScale);
        EXPECT_NEAR(d.doc.PixelsPerMetre, c.pixels, 1e-12);
    }
    // An index outside the list keeps the scale.
    d.doc.SetScaleIndex(32, 0);
    EXPECT_EQ(StartData().CurrentScale, QStringLiteral("5000000"));
    EXPECT_DOUBLE_EQ(d.doc.ViewScale, 0.02);
}

TEST(DrawingView, ShowAllChoosesTheScaleThatFits) {
    // At 1:500000 a metre takes 100000 / 500000 = 0.2 units. 1500000 m then need 300000 units,
    // which fit a page of 400000 but not one of 100000; 350000 m need 70000 and fit.
    const struct {
        double width, height; // metres of the objects' extent
        double page;          // page side in page units, 1000 pixels
        int denominator;
    } cases[] = {
        {350000, 100, 100000, 500000}, // first guess fits
        {1500000, 10, 400000, 500000}, // raised from 1:10 until it fits
        {1500000, 10, 100000, 500000}, // never fits: stops at 1:500000
        {1000, 3000, 100000, 5000},    // fitted by its height
        {40, 30, 100000, 50},          // 40 m is the smallest entry not below it
    };
    for (const auto& c : cases) {
        Doc d;
        // StartData() is not part of Doc, so the scale chosen for the previous row would still
        // stand here without this reset.
        StartData().CurrentScale = QStringLiteral("0");
        d.doc.WmfWidth = d.doc.WmfHeight = c.page;
        d.doc.AspectX = d.doc.AspectY = c.page / 1000;
        d.host.OBJImageWidth = d.host.OBJImageHeight = 1000;
        // The object has bounds but no points: ShowAll works from the stored Min and Max.
        TArrPoly o;
        o.Min = {5000, 7000, 0, 0, 0};
        o.Max = {5000 + c.width, 7000 + c.height, 0, 0, 0};
        d.doc.Model.Items = {o};
        d.doc.ShowAll();
        EXPECT_EQ(StartData().CurrentScale, QString::number(c.denominator)) << c.width << " x " << c.height;
        EXPECT_DOUBLE_EQ(d.doc.CentreE, 5000 + c.width / 2);
        EXPECT_DOUBLE_EQ(d.doc.CentreN, 7000 + c.height / 2);
    }
}

TEST(DrawingView, ShowAllOnAnEmptyModelOrWithoutPicture) {
    Doc d;
    d.doc.WmfWidth = d.doc.WmfHeight = 100000;
    d.doc.AspectX = d.doc.AspectY = 100;
    d.host.OBJImageWidth = d.host.OBJImageHeight = 1000;
    d.doc.ShowAll();
    EXPECT_EQ(StartData().CurrentScale, QStringLiteral("10"));
    EXPECT_EQ(d.doc.CentreE, 0);
    EXPECT_EQ(d.doc.CentreN, 0);

    // Objects whose bounds hold 0 do not pull the extent to the origin.
    TArrPoly a, b;
    a.Min = {0, 0, 0, 0, 0};
    a.Max = {0, 0, 0, 0, 0};
    b.Min = {300, 400, 0, 0, 0};
    b.Max = {310, 420, 0, 0, 0};
    d.doc.Model.Items = {a, b};
    d.doc.ShowAll();
    // Only b counts: E runs from 300 to 310 and N from 400 to 420, which puts the middle at 305,
    // 410.
    EXPECT_EQ(d.doc.ExtentMinE, 300);
    EXPECT_EQ(d.doc.ExtentMaxN, 420);
    EXPECT_EQ(d.doc.RotationPivot.E, 305) << "no boundary point: the pivot is the extent's middle";
    EXPECT_EQ(d.doc.RotationPivot.N, 410);

    // Without a composed picture the scale is 1:500.
    d.doc.AspectX = 0;
    d.doc.ShowAll();
    EXPECT_EQ(StartData().CurrentScale, QStringLiteral("500"));
}

TEST(DrawingHost, LayerDefaultsAndActiveKind) {
    Doc d;
    for (int row = 0; row < EditorHost::LayerRowCount; ++row) {
        const bool shown = row == 0 || row == 1 || row == 3;
        EXPECT_EQ(d.host.LayerShown(row), shown) << row;
        EXPECT_EQ(d.host.ListLayers[size_t(row)].EditImage == EditorHost::ImageEditable, row == 3) << row;
    }
    const struct {
        const char* caption;
        int kind;
    } cases[] = {{"участок", 0},
                 {"агрогруппы", 1},
                 {"план", 2},
                 {"таблица расчётов", 3},
                 {"каталог координат", 7},
                 {"сервитуты", 9},
                 {"ограничения", 10},
                 {"аренда", 11},
                 {"теодолитный ход", 3},
                 {"", 3}};
    // The untouched caption already yields 3, as do several rows below, so a result of 3 alone
    // does not show that a caption was recognised.
    EXPECT_EQ(d.doc.GetActiveLayerKind(), 3);
    for (const auto& c : cases) {
        d.host.LVLayer.Caption = QString::fromUtf8(c.caption);
        EXPECT_EQ(d.doc.GetActiveLayerKind(), c.kind) << c.caption;
    }
}
