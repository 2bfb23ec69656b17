// The selection and edit tools of the map window without the window: mouse
// events as plain records through the tool set, what each asks the window
// to show, and what reaches the layer files.
#include "map/document/MapFrameIcons.h"
#include "map/tests/MapFixture.h"

#include <gtest/gtest.h>

namespace {
const QString kWriteFixtures = QStringLiteral(VLM_MAP_FIXTURES "/writes");

// One mouse event: where (map point), what and with which keys, and what
// the document answers.
struct Event {
    enum Kind { Down, Move, Up } kind;
    double e, n;
    Qt::MouseButton button = Qt::LeftButton;
    Qt::KeyboardModifiers keys = {};
    MapOverlay show = MapOverlay::None;
    bool written = false;
};

struct ToolFixture : MapFixture {
    ToolFixture() : MapFixture(kWriteFixtures, {"*.shp", "*.shx", "*.dbf", "*.cpg"}) {
        doc.View.CentreX = 1050; // 0.25 m pixels: E 950 .. 1150, N 1975 .. 2125
        doc.View.CentreY = 2050;
    }

    // Opens a layer and draws the map: only drawn objects are picked.
    int openDrawn(const char* name) {
        const int l = open(path(QLatin1String(name)));
        doc.Redraw();
        return l;
    }

    // Plays the events; each answer is checked against its record.
    void play(MapTool& tool, std::initializer_list<Event> events) {
        int i = 0;
        for (const Event& ev : events) {
            SCOPED_TRACE(testing::Message() << "event " << i++);
            const QPoint p = doc.MapToPixel(ev.e, ev.n);
            MapMouseResult r;
            switch (ev.kind) {
            case Event::Down:
                r = down(tool, ev.button, p, false, ev.keys);
                break;
            case Event::Move:
                r = move(tool, ev.button, p, ev.keys);
                break;
            case Event::Up:
                r = up(tool, ev.button, p, ev.keys);
                break;
            }
            EXPECT_EQ(r.Show, ev.show);
            EXPECT_EQ(r.Written, ev.written);
        }
    }

    QVector<QPair<double, double>> vertices(int layer, int object) {
        MapTypes::TShpObject s;
        doc.ReadObjectGeometry(layer, object, s);
        QVector<QPair<double, double>> v;
        for (const MapTypes::TShpParts& p : s.Parts)
            for (const MapTypes::TShpPoint& q : p.Points)
                v.append({q.X, q.Y});
        return v;
    }

    QVector<int> selected() const {
        QVector<int> v;
        for (const TMapSelItem& it : doc.Selection)
            v.append(it.Object);
        return v;
    }
};

using V = QVector<QPair<double, double>>;
constexpr auto Down = Event::Down, Move = Event::Move, Up = Event::Up;
const MapOverlay Frame = MapOverlay::Frame, Sketch = MapOverlay::Sketch;
} // namespace

TEST(MapSelectionTools, PressesSelectAddAndSwitchTheMode) {
    ToolFixture f;
    const int l = f.openDrawn("lines.shp");
    ASSERT_GE(l, 0);
    EXPECT_TRUE(f.doc.UpdateToolButtons().Pick);
    EXPECT_TRUE(f.doc.UpdateToolButtons().Edit);
    EXPECT_FALSE(f.doc.UpdateToolButtons().Draw);
    struct Case {
        const char* what;
        double e, n;
        Qt::KeyboardModifiers keys;
        QVector<int> selection;
        uint8_t mode;
    };
    // Line 0 runs (1000 2000) (1010 2005) (1020 2000), line 1 (1030 2010) (1040 2020).
    const Case cases[] = {
        {"a line", 1005, 2002.5, {}, {0}, 0},
        {"the same line again turns", 1015, 2002.5, {}, {0}, 1},
        {"and again stretches", 1005, 2002.5, {}, {0}, 0},
        {"Shift adds another", 1035, 2015, Qt::ShiftModifier, {0, 1}, 0},
        {"Shift on a selected one takes it out", 1005, 2002.5, Qt::ShiftModifier, {1}, 0},
        {"Shift on nothing keeps the selection", 1100, 2100, Qt::ShiftModifier, {1}, 0},
        {"another line alone", 1005, 2002.5, {}, {0}, 0},
        {"empty ground empties it", 1100, 2100, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint p = f.doc.MapToPixel(c.e, c.n);
        EXPECT_EQ(f.down(f.tools.Pick, Qt::LeftButton, p, false, c.keys).Show, Frame);
        f.up(f.tools.Pick, Qt::LeftButton, p, c.keys);
        EXPECT_EQ(f.selected(), c.selection);
        EXPECT_EQ(f.doc.View.Extents.Flag, c.mode);
        EXPECT_EQ(f.doc.View.Extents.Items.size(), c.selection.size());
    }
    // The frame is the objects' true box, not the box the pick widened.
    f.play(f.tools.Pick, {{Down, 1005, 2002.5, Qt::LeftButton, {}, Frame}});
    EXPECT_EQ(f.doc.View.Extents.MinPoint, (MapTypes::TMapPoint{1000, 2000, 0}));
    EXPECT_EQ(f.doc.View.Extents.MaxPoint, (MapTypes::TMapPoint{1020, 2005, 0}));
    EXPECT_EQ(f.doc.View.Extents.MarkPoint, (MapTypes::TMapPoint{1010, 2002.5, 0}));
}

TEST(MapSelectionTools, DragsOfTheFrameWriteOnRelease) {
    ToolFixture f;
    const int l = f.openDrawn("lines.shp");
    const auto untouched = folderState(f.dir.path());
    // The right edge dragged 20 m to the right: X doubles from 1000.
    f.play(f.tools.Pick, {
                             {Down, 1005, 2002.5, Qt::LeftButton, {}, Frame},
                             {Up, 1005, 2002.5, Qt::LeftButton, {}, Frame},
                             {Down, 1020, 2002.5},
                             {Move, 1030, 2002.5, Qt::LeftButton, {}, Sketch},
                         });
    EXPECT_EQ(f.tools.Pick.DownGrip(), 6);
    EXPECT_EQ(folderState(f.dir.path()), untouched) << "a sketch writes nothing";
    f.play(f.tools.Pick, {{Up, 1040, 2002.5, Qt::LeftButton, {}, Frame, true}});
    EXPECT_EQ(f.vertices(l, 0), (V{{1000, 2000}, {1020, 2005}, {1040, 2000}}));
    EXPECT_EQ(f.doc.View.Extents.MaxPoint.X, 1040);

    // The centre handle moves it; a release where the press was writes nothing.
    f.play(f.tools.Pick, {
                             {Down, 1020, 2002.5},
                             {Up, 1020, 2002.5, Qt::LeftButton, {}, Frame},
                             {Down, 1020, 2002.5},
                             {Move, 1021, 2003, Qt::LeftButton, {}, Sketch},
                             {Up, 1022.25, 2004.5, Qt::LeftButton, {}, Frame, true},
                         });
    EXPECT_EQ(f.vertices(l, 0), (V{{1002.25, 2002}, {1022.25, 2007}, {1042.25, 2002}}));
    // A right-button drag pans, whatever lies under the press.
    const double centre = f.doc.View.CentreX;
    f.play(f.tools.Pick, {
                             {Down, 1022.25, 2004.5, Qt::RightButton},
                             {Move, 1012.25, 2004.5, Qt::RightButton},
                             {Up, 1012.25, 2004.5, Qt::RightButton, {}, Frame},
                         });
    EXPECT_DOUBLE_EQ(f.doc.View.CentreX, centre + 10);
    EXPECT_EQ(f.vertices(l, 0), (V{{1002.25, 2002}, {1022.25, 2007}, {1042.25, 2002}}));
}

TEST(MapSelectionTools, TurnsAboutAMovedCentre) {
    ToolFixture f;
    const int l = f.openDrawn("holes.shp");
    // The field (1000 2000)-(1100 2100), selected, then pressed again: rotate mode.
    f.play(f.tools.Pick, {
                             {Down, 1000, 2050, Qt::LeftButton, {}, Frame},
                             {Up, 1000, 2050, Qt::LeftButton, {}, Frame},
                             {Down, 1000, 2060, Qt::LeftButton, {}, Frame},
                             {Up, 1000, 2060, Qt::LeftButton, {}, Frame},
                         });
    ASSERT_EQ(f.doc.View.Extents.Flag, 1);
    const auto untouched = folderState(f.dir.path());
    // The centre's handle moves the rotation centre only.
    f.play(f.tools.Pick, {
                             {Down, 1050, 2050},
                             {Move, 1060, 2050, Qt::LeftButton, {}, MapOverlay::RotationCentre},
                             {Up, 1000, 2000, Qt::LeftButton, {}, Frame},
                         });
    EXPECT_EQ(folderState(f.dir.path()), untouched);
    EXPECT_EQ(f.doc.View.Extents.MarkPoint, (MapTypes::TMapPoint{1000, 2000, 0}));
    // The bottom-right turn handle, 8 pixels inside the corner, carried a
    // quarter turn to the left about (1000, 2000).
    f.play(f.tools.Pick, {
                             {Down, 1098, 2002},
                             {Move, 1050, 2050, Qt::LeftButton, {}, Sketch},
                             {Up, 998, 2098, Qt::LeftButton, {}, Frame, true},
                         });
    const V turned = f.vertices(l, 0);
    ASSERT_EQ(turned.size(), 10);
    EXPECT_EQ(turned[0], qMakePair(1000.0, 2000.0));
    EXPECT_EQ(turned[1], qMakePair(900.0, 2000.0));
    EXPECT_EQ(turned[2], qMakePair(900.0, 2100.0));
    EXPECT_EQ(turned[5], qMakePair(980.0, 2020.0)); // the hole turns with it
    EXPECT_EQ(f.doc.View.Extents.MinPoint, (MapTypes::TMapPoint{900, 2000, 0}));
}

TEST(MapSelectionTools, EditToolDragsAVertex) {
    ToolFixture f;
    const int l = f.openDrawn("holes.shp");
    const MapOverlay Vertices = MapOverlay::Vertices;
    // A press selects; a press on a vertex of the selected object grips it.
    f.play(f.tools.Edit, {
                             {Down, 1050, 2010, Qt::LeftButton, {}, Vertices},
                             {Up, 1050, 2010, Qt::LeftButton, {}, Vertices},
                             {Down, 1100, 2100},
                             {Move, 1105, 2105, Qt::LeftButton, {}, MapOverlay::VertexDrag},
                         });
    ASSERT_EQ(f.doc.Selection.size(), 1);
    EXPECT_EQ(f.doc.Selection[0].Vertex, 2);
    // Released with Alt: nothing written.
    const auto untouched = folderState(f.dir.path());
    f.play(f.tools.Edit, {{Up, 1110, 2110, Qt::LeftButton, Qt::AltModifier, Vertices}});
    EXPECT_EQ(folderState(f.dir.path()), untouched);
    f.play(f.tools.Edit, {
                             {Down, 1100, 2100},
                             {Up, 1110, 2110, Qt::LeftButton, {}, Vertices, true},
                         });
    EXPECT_EQ(f.vertices(l, 0).mid(0, 4), (V{{1000, 2000}, {1000, 2100}, {1110, 2110}, {1100, 2000}}));
    // The ring's first vertex takes its closing twin along.
    f.play(f.tools.Edit, {
                             {Down, 1000, 2000},
                             {Up, 995, 1995, Qt::LeftButton, {}, Vertices, true},
                         });
    const V ring = f.vertices(l, 0);
    EXPECT_EQ(ring[0], qMakePair(995.0, 1995.0));
    EXPECT_EQ(ring[4], qMakePair(995.0, 1995.0)) << "the ring stays closed";
    EXPECT_EQ(ring[5], qMakePair(1020.0, 2020.0)) << "the hole stays";
    // A press on a vertex of an object not selected selects it.
    f.doc.MoveViewCentre(1150, 2050);
    f.play(f.tools.Edit, {{Down, 1200, 2000, Qt::LeftButton, {}, Vertices}});
    ASSERT_EQ(f.selected(), (QVector<int>{1}));
    EXPECT_FALSE(f.tools.Edit.Tracking());
    // On a layer that is not editable nothing is written.
    ASSERT_TRUE(f.doc.LVLayer);
    f.doc.LVLayer->SubImages[2] = 80;
    const auto locked = folderState(f.dir.path());
    f.play(f.tools.Edit, {
                             {Down, 1200, 2000},
                             {Up, 1190, 1990, Qt::LeftButton, {}, Vertices},
                         });
    EXPECT_EQ(folderState(f.dir.path()), locked);
}

TEST(MapSelectionTools, CursorsFollowTheHandles) {
    ToolFixture f;
    f.openDrawn("holes.shp");
    f.play(f.tools.Pick, {{Down, 1000, 2050, Qt::LeftButton, {}, Frame}});
    struct Case {
        double e, n;
        uint8_t mode;
        int cursor;
    };
    const Case cases[] = {
        {1000, 2000, 0, -6},  {1000, 2050, 0, -9}, {1000, 2100, 0, -8}, {1050, 2100, 0, -7},
        {1050, 2050, 0, -22}, {1200, 1990, 0, 20}, {1002, 2002, 1, 21}, {1100, 2050, 1, 23},
        {1050, 2000, 1, 22},  {1050, 2050, 1, 24}, {998, 1998, 1, 20},
    };
    for (const Case& c : cases) {
        f.doc.View.Extents.Flag = c.mode;
        EXPECT_EQ(f.tools.Pick.Cursor(f.doc.MapToPixel(c.e, c.n)), c.cursor) << c.e << " " << c.n;
        EXPECT_EQ(f.move(f.tools.Pick, Qt::NoButton, f.doc.MapToPixel(c.e, c.n)).Cursor, c.cursor);
    }
    f.doc.View.Extents.Flag = 0;
    EXPECT_EQ(f.move(f.tools.Pick, Qt::NoButton, f.doc.MapToPixel(1000, 2000), Qt::ShiftModifier).Cursor, 20);
}

TEST(MapSelectionTools, OverlaysPaintTheHandlesOverTheBuffer) {
    ToolFixture f;
    f.openDrawn("holes.shp");
    f.play(f.tools.Pick, {{Down, 1000, 2050, Qt::LeftButton, {}, Frame}});
    QImage white(800, 600, QImage::Format_RGB32);
    white.fill(Qt::white);
    auto px = [&](const QImage& img, double e, double n, QPoint d = {}) {
        return img.pixel(f.doc.MapToPixel(e, n) + d);
    };
    // Stretch handles: the black square on each corner and edge in view,
    // the move cross on the centre; the field under them in blue (XOR).
    const QImage frame = f.tools.Overlay(f.tools.Pick, white);
    ASSERT_EQ(frame.size(), white.size());
    EXPECT_EQ(px(frame, 1000, 2000), qRgb(0, 0, 0));
    EXPECT_EQ(px(frame, 1100, 2050), qRgb(0, 0, 0));
    // The pictures' count of pixels of a colour in the 15 x 15 square about a point.
    auto count = [&](const QImage& img, double e, double n, auto colour) {
        const QPoint c = f.doc.MapToPixel(e, n);
        int k = 0;
        for (int y = c.y() - 7; y <= c.y() + 7; ++y)
            for (int x = c.x() - 7; x <= c.x() + 7; ++x)
                k += colour(img.pixel(x, y));
        return k;
    };
    auto black = [](QRgb c) { return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60; };
    auto red = [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100; };
    EXPECT_GT(count(frame, 1050, 2050, black), 12);
    const QRgb inside = px(frame, 1010, 2080);
    EXPECT_NE(inside, qRgb(255, 255, 255));
    EXPECT_EQ(px(frame, 1030, 2030), qRgb(255, 255, 255)) << "the hole stays clear";
    EXPECT_EQ(px(frame, 1120, 2080), qRgb(255, 255, 255));
    EXPECT_EQ(px(white, 1000, 2000), qRgb(255, 255, 255)) << "the buffer itself is kept";
    // Rotate mode: the objects are not drawn, the turn handles lie inside
    // the corners and the centre's picture marks the rotation centre.
    f.doc.View.Extents.Flag = 1;
    f.doc.View.Extents.MarkPoint = {1020, 2020, 0};
    const QImage turn = f.tools.Overlay(f.tools.Pick, white);
    EXPECT_EQ(px(turn, 1010, 2080), qRgb(255, 255, 255));
    auto coloured = [&](const QImage& img, QPoint from, QPoint to) {
        int n = 0;
        for (int y = from.y(); y <= to.y(); ++y)
            for (int x = from.x(); x <= to.x(); ++x)
                n += img.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    };
    const QPoint bl = f.doc.MapToPixel(1000, 2000);
    EXPECT_GT(coloured(turn, bl + QPoint(0, -15), bl + QPoint(14, -1)), 10);
    EXPECT_EQ(coloured(turn, bl + QPoint(-15, 1), bl + QPoint(-1, 15)), 0) << "nothing outside the corner";
    EXPECT_GT(count(turn, 1020, 2020, red), 12);
    EXPECT_EQ(count(turn, 1050, 2050, red), 0);
    const QImage centre = f.doc.PaintOver(white, [&](Canvas& c) { f.doc.DrawRotationCentre(c); });
    EXPECT_EQ(count(centre, 1020, 2020, red), count(turn, 1020, 2020, red));
    EXPECT_EQ(coloured(centre, bl + QPoint(0, -15), bl + QPoint(14, -1)), 0);
    // Every picture of the frame is the list's own: 15 x 15, none blank.
    for (int i : {54, 55, 56, 57, 58, 59, 96, 97, 98}) {
        const QImage icon = MapFrameIcons::Picture(i);
        ASSERT_EQ(icon.size(), QSize(15, 15)) << i;
        EXPECT_NE(icon, MapFrameIcons::Picture(i == 54 ? 55 : 54)) << i;
    }
    EXPECT_TRUE(MapFrameIcons::Picture(60).isNull());
    // No selection: nothing over the buffer.
    f.play(f.tools.Pick, {{Down, 1180, 2120, Qt::LeftButton, {}, Frame}});
    EXPECT_EQ(f.tools.Overlay(f.tools.Pick, white), white);
}
