// The map window's tools without the window: plain event records handed to
// the tool set, what each event asks the window to show and what the view,
// the ruler and the layer files hold afterwards. The fixture's view: 800 x
// 600 pixels of 0.25 mm at 1:1000, E 940..1140, N 1945..2095.
#include "map/tests/MapFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// One event and the reply expected to it. What a case leaves out is a plain left-button event at
// (0, 0) whose reply shows no overlay.
struct Step {
    enum Kind { Press, Move, Release, Cancel } kind;
    QPoint at = {};
    Qt::MouseButton button = Qt::LeftButton;
    bool dbl = false;
    int overlay = -1; // the reply's overlay: -1 none, 0 end, 1 shifted, 2 band
};

// Any letter but z, p and r gives the information tool, so a mistyped one in the table runs as
// that tool and does not fail by itself.
MapTool& toolNamed(MapToolSet& t, char name) {
    switch (name) {
    case 'z':
        return t.Zoom;
    case 'p':
        return t.Pan;
    case 'r':
        return t.Ruler;
    default:
        return t.Info;
    }
}

MapMouseResult play(MapFixture& f, MapTool& tool, const Step& s) {
    switch (s.kind) {
    case Step::Press:
        return f.down(tool, s.button, s.at, s.dbl);
    case Step::Move:
        return f.move(tool, s.button, s.at);
    case Step::Release:
        return f.up(tool, s.button, s.at);
    case Step::Cancel:
        break;
    }
    // A cancel goes to the tool set and not to the tool passed in, so the case's tool has to be
    // the one in use by then.
    return f.tools.Cancel();
}
} // namespace

TEST(MapTools, EventsOfTheViewToolsAndTheRuler) {
    using S = Step;
    constexpr auto P = S::Press, M = S::Move, R = S::Release, C = S::Cancel;
    constexpr auto L = Qt::LeftButton, Rt = Qt::RightButton;
    struct Case {
        const char* what;
        char tool; // z zoom, p pan, r ruler, i information
        std::vector<Step> steps;
        // The view the fixture starts with: a case that names no view claims that the view did not
        // change.
        double centreX = 1040, centreY = 2020, scale = 100;
        int points = 0;
        bool measuring = false;
    };
    // Scale 100 shows 800 pixels as 200 m, so a width of w metres has scale 20000 / w. The first
    // band is 100 x 50 pixels, 25 x 12.5 m: its middle, pixel (150, 125), lies at E 940 + 37.5 and
    // N 2095 - 31.25, and 25 m with a tenth more is 27.5. A drag of 10 pixels to the right moves
    // the centre 2.5 m west, one of 10 pixels up moves it 2.5 m south.
    const Case cases[] = {
        {"a zoom band fits its 25 m with a tenth to spare",
         'z',
         {{P, {100, 100}}, {M, {200, 150}, L, false, 2}, {R, {200, 150}, L, false, 0}},
         977.5,
         2063.75,
         20000 / 27.5},
        {"a zoom band cancelled zooms nowhere",
         'z',
         {{P, {100, 100}}, {M, {200, 150}, L, false, 2}, {C, {}, L, false, 0}, {R, {200, 150}, L, false, 0}}},
        {"a zoom band one way only is a click",
         'z',
         {{P, {100, 100}}, {R, {300, 100}, L, false, 0}},
         1040,
         2020,
         200},
        {"a right click zooms out", 'z', {{P, {5, 5}, Rt}, {R, {5, 5}, Rt, false, 0}}, 1040, 2020, 50},
        {"a pan drags the map",
         'p',
         {{P, {100, 100}}, {M, {110, 100}, L, false, 1}, {R, {110, 100}, L, false, 0}},
         1037.5},
        {"a pan cancelled leaves it",
         'p',
         {{P, {100, 100}}, {M, {110, 100}, L, false, 1}, {C, {}, L, false, 0}, {R, {110, 100}, L, false, 0}}},
        {"a ruler of two clicks",
         'r',
         {{P, {400, 300}}, {R, {400, 300}}, {P, {440, 300}}, {R, {440, 300}}},
         1040,
         2020,
         100,
         2,
         true},
        {"a double click ends the measurement",
         'r',
         {{P, {400, 300}}, {R, {400, 300}}, {P, {440, 300}}, {R, {440, 300}}, {P, {440, 300}, L, true}}},
        {"a cancel ends the measurement", 'r', {{P, {400, 300}}, {R, {400, 300}}, {C}}},
        {"the ruler pans with the right button and measures nothing",
         'r',
         {{P, {100, 100}, Rt}, {M, {100, 90}, Rt, false, 1}, {R, {100, 90}, Rt, false, 0}},
         1040,
         2017.5},
        {"the information tool pans the same way",
         'i',
         {{P, {100, 100}, Rt}, {M, {110, 100}, Rt, false, 1}, {R, {110, 100}, Rt, false, 0}},
         1037.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case, so no view or measurement is carried over from the case
        // before.
        MapFixture f(kLayerFixtures, {QStringLiteral("no layers")});
        MapTool& tool = toolNamed(f.tools, c.tool);
        int i = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(testing::Message() << "step " << i++);
            // Done before each step, also between press and release: the cases hold only if using
            // the tool already in use drops neither its drag nor its points.
            f.tools.Use(&tool);
            EXPECT_EQ(play(f, tool, s).Overlay, s.overlay);
        }
        EXPECT_NEAR(f.doc.View.CentreX, c.centreX, 1e-9);
        EXPECT_NEAR(f.doc.View.CentreY, c.centreY, 1e-9);
        EXPECT_NEAR(f.doc.View.Scale, c.scale, 1e-9);
        EXPECT_EQ(f.tools.Ruler.Points().size(), c.points);
        EXPECT_EQ(f.tools.Ruler.Measuring(), c.measuring);
    }
}

TEST(MapTools, RulerAnswersAndDrawsToTheMouse) {
    MapFixture f(kLayerFixtures, {QStringLiteral("no layers")});
    EXPECT_FALSE(f.move(f.tools.Ruler, Qt::NoButton, {400, 300}).Ruler) << "nothing measured yet";
    f.down(f.tools.Ruler, Qt::LeftButton, {400, 300});
    f.up(f.tools.Ruler, Qt::LeftButton, {400, 300});
    const MapMouseResult r = f.move(f.tools.Ruler, Qt::NoButton, {400, 288});
    EXPECT_TRUE(r.Ruler);
    EXPECT_EQ(r.Cursor, 31);
    QImage white(800, 600, QImage::Format_RGB32);
    white.fill(Qt::white);
    // This shows only that the ruler draws something, not what it draws.
    EXPECT_NE(f.tools.Overlay(f.tools.Ruler, white), white);
    // 12 pixels of 0.25 m to the mouse.
    EXPECT_EQ(f.tools.Ruler.StatusText(), QStringLiteral("L= 3,00 P= 3,00 S= 0,00"));
    const MapMouseResult ended = f.down(f.tools.Ruler, Qt::LeftButton, {400, 288}, true);
    EXPECT_TRUE(ended.RulerEnded);
    EXPECT_FALSE(f.down(f.tools.Ruler, Qt::LeftButton, {400, 288}, true).RulerEnded) << "once only";
    // Del takes the last point; the last one ends the measurement.
    f.down(f.tools.Ruler, Qt::LeftButton, {400, 300});
    // Two points now: the first deletion leaves one and the measurement goes on, the second takes
    // that one too and answers false.
    f.down(f.tools.Ruler, Qt::LeftButton, {440, 300});
    EXPECT_TRUE(f.tools.Ruler.DeleteLastPoint());
    EXPECT_TRUE(f.tools.Ruler.Measuring());
    EXPECT_FALSE(f.tools.Ruler.DeleteLastPoint());
    EXPECT_FALSE(f.tools.Ruler.Measuring());
}

TEST(MapTools, SelectionDragCancelledWritesNothing) {
    MapFixture f(QStringLiteral(VLM_MAP_FIXTURES "/writes"), {"*.shp", "*.shx", "*.dbf", "*.cpg"});
    f.doc.View.CentreX = 1050;
    f.doc.View.CentreY = 2050;
    ASSERT_GE(f.open(f.path(QStringLiteral("lines.shp"))), 0);
    f.doc.Redraw();
    // Line 0 runs (1000 2000) (1010 2005) (1020 2000): selected, then its
    // frame's right edge dragged.
    const QPoint on = f.doc.MapToPixel(1005, 2002.5), edge = f.doc.MapToPixel(1020, 2002.5),
                 to = f.doc.MapToPixel(1040, 2002.5);
    // The line spans E 1000..1020 and N 2000..2005. So on is the middle of its first segment, edge
    // the middle of the right side, away from the line itself, and to lies 20 m, or 80 pixels,
    // east of edge.
    MapPickTool& pick = f.tools.Pick;
    EXPECT_EQ(f.down(pick, Qt::LeftButton, on).Show, MapOverlay::Frame);
    f.up(pick, Qt::LeftButton, on);
    // Taken after the selection, so that only what the drags do can make a difference.
    const auto untouched = folderState(f.dir.path());
    f.down(pick, Qt::LeftButton, edge);
    EXPECT_EQ(f.move(pick, Qt::LeftButton, to).Show, MapOverlay::Sketch);
    f.tools.Cancel();
    EXPECT_FALSE(pick.Tracking());
    // The button still goes up after a cancel; that release must write nothing and leave the frame
    // shown.
    const MapMouseResult r = f.up(pick, Qt::LeftButton, to);
    EXPECT_FALSE(r.Written);
    EXPECT_EQ(r.Show, MapOverlay::Frame);
    EXPECT_EQ(folderState(f.dir.path()), untouched);
    // The same drag let go writes.
    f.down(pick, Qt::LeftButton, edge);
    f.move(pick, Qt::LeftButton, to);
    EXPECT_TRUE(f.up(pick, Qt::LeftButton, to).Written);
    EXPECT_NE(folderState(f.dir.path()), untouched);
}
