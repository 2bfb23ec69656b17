// The coordinate sheet: numbering, lengths, angles and totals of the
// selected objects, and the template that prints them.
#include "map/plotvue/CoordinateSheet.h"
#include "map/tests/MapFixture.h"
#include "platform/report/ReportExport.h"
#include "shell/ReportRunner.h"
#include "testsupport/PdfText.h"
#include "testsupport/TestEnv.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {
using namespace CoordinateSheet;

// A square of side 10 from (e, n), closed by its first vertex.
Part square(double e, double n) {
    return {{e, n}, {e, n + 10}, {e + 10, n + 10}, {e + 10, n}, {e, n}};
}

QVector<double> column(const Sheet& s, double Row::*field) {
    QVector<double> v;
    for (const Row& r : s.Rows)
        v << r.*field;
    return v;
}

// The sheet of the document's selection printed through the shipped
// template, as pdftotext reads it, pages joined by '|'.
QString printed(MapDocument& doc, const QString& pdftotext, const QString& pdf) {
    Print(doc);
    ReportEngine& engine = ReportRunner().frReport();
    if (!engine.prepared())
        return QString();
    ReportExport::toPdf(*engine.prepared(), pdf);
    return pdfPages(pdftotext, pdf).join(u'|');
}
} // namespace

TEST(CoordinateSheet, NumbersLengthsAnglesAndTotals) {
    Sheet s;
    AddShape(s, {square(100, 200)});
    EXPECT_EQ(column(s, &Row::Number), (QVector<double>{1, 2, 3, 4, 1}));
    // Each row's length and direction are of the side that starts at its
    // vertex; the closing vertex starts none.
    EXPECT_EQ(column(s, &Row::Len), (QVector<double>{10, 10, 10, 10, 0}));
    EXPECT_DOUBLE_EQ(s.Area, 100);
    EXPECT_DOUBLE_EQ(s.Perimetr, 40);
    // X is the northing, Y the easting.
    EXPECT_EQ(s.Rows[1].X, 210);
    EXPECT_EQ(s.Rows[1].Y, 100);
    EXPECT_EQ((QVector<double>{s.XMin, s.YMin, s.XMax, s.YMax}), (QVector<double>{100, 200, 110, 210}));
    // A square turns the same way at every corner; the closing vertex
    // carries the first vertex's angle.
    for (const Row& r : s.Rows)
        EXPECT_NEAR(r.CutIn, s.Rows[1].CutIn, 1e-9);
    EXPECT_TRUE(std::abs(s.Rows[1].CutIn - 90) < 1e-9 || std::abs(s.Rows[1].CutIn - 270) < 1e-9);
    EXPECT_EQ(s.Rows[4].DCut, 0);
    // The direction angles from the north towards the east: north, east,
    // south, west.
    for (int i = 0; i < 4; ++i) {
        const Row &a = s.Rows[i], &b = s.Rows[i + 1];
        double expected = std::atan2(b.Y - a.Y, b.X - a.X);
        if (expected < 0)
            expected += 2 * M_PI;
        EXPECT_NEAR(a.DCut, expected, 1e-12) << i;
        EXPECT_NEAR(a.DCut, i * M_PI / 2, 1e-12) << i;
    }
    // Oblique sides of an open line: east of north, then west of south.
    Sheet line;
    AddShape(line, {{{0, 0}, {3, 4}, {1, -1}}});
    EXPECT_NEAR(line.Rows[0].DCut, std::atan2(3, 4), 1e-12);
    EXPECT_NEAR(line.Rows[1].DCut, std::atan2(-2, -5) + 2 * M_PI, 1e-12);
    EXPECT_EQ(column(line, &Row::Len), (QVector<double>{5, std::hypot(2, 5), 0}));

    // A second object continues the numbering.
    AddShape(s, {square(300, 200)});
    EXPECT_EQ(column(s, &Row::Number).mid(5), (QVector<double>{5, 6, 7, 8, 5}));
    EXPECT_DOUBLE_EQ(s.Area, 200);
    EXPECT_DOUBLE_EQ(s.Perimetr, 80);
    EXPECT_EQ(s.XMax, 310);
}

TEST(CoordinateSheet, OddShapes) {
    struct Case {
        const char* name;
        QVector<Part> parts;
        QVector<double> numbers;
        double area, perimeter;
    };
    const Case cases[] = {
        {"nothing", {}, {}, 0, 0},
        {"a point", {{{5, 6}}}, {1}, 0, 0},
        {"an open line gets new numbers", {{{0, 0}, {3, 4}, {3, 10}}}, {1, 2, 3}, 9, 11},
        {"a repeated vertex", {{{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 0}}}, {1, 2, 3, 4, 1}, 50, 0},
        {"two rings of one part", {square(0, 0) + square(20, 0)}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 200, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s;
        AddShape(s, c.parts);
        EXPECT_EQ(column(s, &Row::Number), c.numbers);
        EXPECT_DOUBLE_EQ(s.Area, c.area);
        if (c.perimeter) {
            EXPECT_DOUBLE_EQ(s.Perimetr, c.perimeter);
        }
        for (const Row& r : s.Rows)
            EXPECT_TRUE(std::isfinite(r.DCut) && std::isfinite(r.CutIn) && std::isfinite(r.Len));
    }
    // A zero-length segment has direction 0.
    Sheet s;
    AddShape(s, {{{0, 0}, {0, 0}, {10, 0}}});
    EXPECT_EQ(s.Rows[0].DCut, 0);
}

// A cut-out drawn against its outer ring subtracts, whether it is a part of
// its own or a further ring of the outer ring's part; separate parts and
// objects add whichever way they run.
TEST(CoordinateSheet, CutOutsSubtract) {
    // A rectangle from (e, n), w east by h north, clockwise with north up
    // unless reversed, closed by its first vertex.
    auto rect = [](double e, double n, double w, double h, bool clockwise) {
        Part p{{e, n}, {e, n + h}, {e + w, n + h}, {e + w, n}, {e, n}};
        if (!clockwise)
            std::reverse(p.begin(), p.end());
        return p;
    };
    const Part outer = rect(0, 0, 60, 80, true), cut = rect(10, 10, 10, 12, false);
    const Part outerAnti = rect(0, 0, 60, 80, false), cutAnti = rect(10, 10, 10, 12, true);
    const Part beside = rect(100, 0, 10, 10, true), besideAnti = rect(100, 0, 10, 10, false);
    const Part cut2 = rect(30, 40, 20, 20, false), island = rect(35, 45, 5, 5, true);
    const struct {
        const char* name;
        QVector<QVector<Part>> objects;
        double area, perimeter;
    } cases[] = {
        {"a cut-out part", {{outer, cut}}, 4800 - 120, 280 + 44},
        {"the outer ring drawn anticlockwise", {{outerAnti, cutAnti}}, 4800 - 120, 280 + 44},
        {"the cut-out in the outer ring's part", {{outer + cut}}, 4800 - 120, 280 + 44},
        {"a second part drawn the same way", {{outer, cut, beside}}, 4800 - 120 + 100, 280 + 44 + 40},
        {"objects drawn either way add", {{outerAnti, cutAnti}, {beside}}, 4800 - 120 + 100, 280 + 44 + 40},
        {"a second part drawn the other way", {{outer, cut, besideAnti}}, 4800 - 120 + 100, 280 + 44 + 40},
        {"the same, the outer ring anticlockwise",
         {{outerAnti, cutAnti, beside}},
         4800 - 120 + 100,
         280 + 44 + 40},
        {"two cut-outs and a part beside",
         {{besideAnti, outer, cut2, cut}},
         4800 - 120 - 400 + 100,
         280 + 44 + 80 + 40},
        {"an island in a cut-out", {{outer, cut2, island}}, 4800 - 400 + 25, 280 + 80 + 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s;
        for (const QVector<Part>& o : c.objects)
            AddShape(s, o);
        EXPECT_DOUBLE_EQ(s.Area, c.area);
        EXPECT_DOUBLE_EQ(s.Perimetr, c.perimeter);
    }
}

// The minima and maxima are those of every vertex: 0 and negative
// coordinates count like any other, in any order of objects and vertices.
TEST(CoordinateSheet, ExtentThroughTheAxes) {
    const struct {
        const char* name;
        QVector<QVector<Part>> objects;
        QVector<double> extent; // XMin, YMin, XMax, YMax
    } cases[] = {
        {"from the origin", {{square(0, 0)}}, {0, 0, 10, 10}},
        {"origin after others", {{square(20, 30)}, {{{0, 0}, {5, 5}}}}, {0, 0, 30, 40}},
        {"zero in the middle", {{{{50, 10}, {0, 10}, {20, 20}}}}, {0, 10, 50, 20}},
        {"negative and zero", {{square(-10, -10)}, {{{0, 40}, {3, 0}}}}, {-10, -10, 3, 40}},
        {"all on easting 0", {{{{0, 5}, {0, 9}}}}, {0, 5, 0, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s;
        for (const QVector<Part>& o : c.objects)
            AddShape(s, o);
        EXPECT_TRUE(s.HasExtent);
        EXPECT_EQ((QVector<double>{s.XMin, s.YMin, s.XMax, s.YMax}), c.extent);
    }
    EXPECT_FALSE(Sheet().HasExtent);
}

TEST(CoordinateSheet, SelectionIsReadFromTheLayersAndPrinted) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    TestEnv env;
    MapFixture f;
    const int plots = f.open(QStringLiteral("plots.shp"));
    const int marks = f.open(QStringLiteral("marks.shp"));
    ASSERT_GE(marks, 0);
    TMapSelItem a, b;
    a.Layer = plots;
    a.Object = 0;
    b.Layer = marks;
    b.Object = 1;
    f.doc.Selection = {a, b};
    const Sheet s = Build(f.doc);
    // The 20 m square of the plots and the mark at (1080, 2040).
    EXPECT_EQ(column(s, &Row::Number), (QVector<double>{1, 2, 3, 4, 1, 5}));
    EXPECT_DOUBLE_EQ(s.Area, 400);
    EXPECT_DOUBLE_EQ(s.Perimetr, 80);
    EXPECT_EQ((QVector<double>{s.XMin, s.YMin, s.XMax, s.YMax}), (QVector<double>{1000, 2000, 1080, 2040}));

    // Printed through the shipped template; the dataset is gone afterwards.
    const QString pdf = env.path(QStringLiteral("sheet.pdf"));
    const QString text = printed(f.doc, pdftotext, pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("90°00'00\"")) || text.contains(QStringLiteral("270°00'00\"")));
    // Each row: the side starting at its vertex, its length beside its
    // direction; the closing vertex and the lone mark start none.
    for (const char* expected :
         {"1 2000,00 1000,00 20,00 0°00'00\"", "2 2020,00 1000,00 20,00 90°00'00\"",
          "4 2000,00 1020,00 20,00 270°00'00\"", "Площа: 400,00 кв.м, периметр: 80,00 м"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The closing vertex shows its angle alone; the mark shows no side.
    for (const char* closing : {"|1 2000,00 1000,00 90°00'00\"|", "|5 2040,00 1080,00 0°00'00\"|"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(closing))) << closing << "\n" << text.toStdString();

    // No selection: an empty sheet with zero totals.
    f.doc.Selection.clear();
    EXPECT_TRUE(
        printed(f.doc, pdftotext, pdf).contains(QStringLiteral("Площа: 0,00 кв.м, периметр: 0,00 м")));
}

// The rich parcel's five-corner contour as a map object: each row holds the
// side starting at its corner, the closing side included, and the totals
// are the contour's own.
TEST(CoordinateSheet, RichParcelContourPrints) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    TestEnv env;
    MapFixture f;
    const int rich = f.open(QStringLiteral("rich.shp"));
    ASSERT_GE(rich, 0);
    TMapSelItem item;
    item.Layer = rich;
    item.Object = 0;
    f.doc.Selection = {item};
    const QString text = printed(f.doc, pdftotext, env.path(QStringLiteral("rich.pdf")));
    for (const char* expected : {"|1 5400000,00 1300000,00 19,46 ", "|2 5400018,43 1299993,75 33,66 ",
                                 "|3 5400046,38 1300012,50 33,66 ", "|4 5400018,43 1300031,25 19,46 ",
                                 "|5 5400000,00 1300025,00 25,00 ", "|1 5400000,00 1300000,00 ",
                                 // The perimeter of the sides as printed, as the
                                 // register sums them (the exact sides give 131.2350 m).
                                 "Площа: 1100,00 кв.м, периметр: 131,24 м"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}
