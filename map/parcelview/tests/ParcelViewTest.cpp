// The parcel view's loading, derived values, picture, status and mouse
// tools, without its window; rows on both back ends.
#include "map/parcelview/ParcelView.h"
#include "drawing/DrawingDocument.h"
#include "drawing/EditorHost.h"
#include "platform/picture/VectorPicture.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "register/tests/RegisterFixture.h"
#include "shell/ReportTemplates.h"
#include "shell/StartData.h"
#include "testsupport/PdfText.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The program folder in a temporary folder, for "map.svg".
struct ProgramFolder {
    QTemporaryDir dir;
    TStartData data;
    ProgramFolder() {
        data.StartPath = data.WorkPath = dir.path();
        SetStartData(&data);
    }
    ~ProgramFolder() { SetStartData(nullptr); }
};

QStringList texts(const VectorPicture& p) {
    QStringList r;
    for (const PictureRecord& rec : p.records())
        if (rec.kind == PictureRecord::Text)
            r << rec.text;
    return r;
}

// The polylines after the white page, each as its number of points.
QList<int> lines(const VectorPicture& p) {
    QList<int> r;
    for (const PictureRecord& rec : p.records())
        if (rec.kind == PictureRecord::Polyline)
            r << int(rec.points.size());
    return r;
}

// A view of 400 x 300 pixels at 96 dpi with its switches as given.
struct View {
    ProgramFolder folder;
    ParcelView v;
    View() { v.SetControlSize(400, 300, 96); }
    int object(const QString& name, const QList<QPointF>& en) {
        v.ViewObjects.Items.append(VlmTypes::TArrPoly());
        const int obj = int(v.ViewObjects.Items.size()) - 1;
        v.ViewObjects.Items[obj].Name = name;
        int n = 0;
        for (const QPointF& p : en) {
            ++n;
            v.AddVertex(obj, n, n, n, QString::number(n), p.x(), p.y(), 0);
        }
        v.RecalcObject(obj);
        return obj;
    }
    void only(bool length, bool numbers) {
        v.Show = {};
        v.Show.Points = false;
        v.Show.Length = length;
        v.Show.NumPoints = numbers;
        v.Show.Area = v.Show.Perimetr = false;
    }
};

const QList<QPointF> kSquare = {{100, 200}, {110, 200}, {110, 210}, {100, 210}, {100, 200}};
} // namespace

// Derived values of one closed ring (easting, northing): lengths end at a
// vertex, directions leave it, the area and perimeter count the ring once.
TEST(ParcelView, DerivedValuesOfARing) {
    View t;
    const int o = t.object("A", kSquare);
    const auto& p = t.v.ViewObjects.Items[o];
    EXPECT_DOUBLE_EQ(p.Area, 100);
    EXPECT_DOUBLE_EQ(p.Perimeter, 40);
    EXPECT_DOUBLE_EQ(p.Points[0].LenLine, 0);
    EXPECT_DOUBLE_EQ(p.Points[1].LenLine, 10);
    EXPECT_DOUBLE_EQ(p.Points[0].DCut, 90); // east
    EXPECT_DOUBLE_EQ(p.Points[1].DCut, 0);  // north
    EXPECT_DOUBLE_EQ(p.Points[4].DCut, p.Points[0].DCut);
    EXPECT_DOUBLE_EQ(p.Points[4].CutIn, p.Points[0].CutIn);
    EXPECT_DOUBLE_EQ(p.Center[0], 105);
    EXPECT_DOUBLE_EQ(p.Center[1], 205);
}

// An unknown hint loads nothing: a white page at 1:200 around (0, 0); a
// coordinate of exactly 0 does not count in the extent.
TEST(ParcelView, EmptyPageAndZeroExtents) {
    View t;
    t.v.Hint = QStringLiteral("plan");
    t.v.RefitPending = true;
    t.v.LoadObjects();
    t.v.DrawPicture();
    EXPECT_TRUE(t.v.ViewObjects.Items.isEmpty());
    EXPECT_DOUBLE_EQ(t.v.Scale, 500);
    EXPECT_EQ(t.v.CentreE, 0);
    EXPECT_EQ(t.v.CentreN, 0);
    ASSERT_EQ(t.v.Picture->records().size(), 1u);
    EXPECT_EQ(t.v.Picture->records().front().kind, PictureRecord::Rectangle);
    EXPECT_EQ(t.v.Picture->records().front().brush.color, QColor(Qt::white));
    EXPECT_TRUE(QFileInfo::exists(t.folder.dir.filePath("map.svg")));
    EXPECT_EQ(t.v.ShowStatus(0, 0).Scale, QStringLiteral("M 1:200"));

    // The vertex at easting 0 widens the extent westwards like any other;
    // an object on one line keeps 500 units per metre on its flat axis.
    t.v.Hint = QStringLiteral("Plan");
    t.object("A", {{0, 50}, {100, 50}, {100, 150}});
    t.object("B", {{120, 10}, {120, 110}});
    t.v.ComputeExtent();
    EXPECT_EQ(t.v.ExtentMinE, 0);
    EXPECT_EQ(t.v.ExtentMaxE, 120);
    EXPECT_EQ(t.v.ExtentMinN, 10);
    EXPECT_EQ(t.v.ExtentMaxN, 150);
    t.v.ViewObjects.Items.removeFirst();
    t.v.ComputeExtent();
    t.v.FitView();
    EXPECT_DOUBLE_EQ(t.v.Scale, std::min(500.0, t.v.WmfHeight / (100 * 1.1)));
    EXPECT_EQ(t.v.CentreE, 120);
}

// Rings through the axes: with a vertex at easting or northing 0 anywhere
// in the ring, the extent, centre, area and perimeter are those of all its
// vertices (min and max, the shoelace formula and the side lengths, each
// rounded to the centimetre as the register stores them).
TEST(ParcelView, ZeroCoordinatesCount) {
    const QList<QList<QPointF>> rings = {
        {{50, 10}, {0, 10}, {0, 20}, {50, 20}, {50, 10}},
        {{0, 0}, {30, 0}, {30, 40}, {0, 0}},
        {{-10, -10}, {10, -10}, {10, 0}, {0, 10}, {-10, 0}, {-10, -10}},
        {{20, 5}, {25, 0}, {30, 5}, {25, 10}, {20, 5}},
        {{-5, 3}, {-1, 3}, {-1, 0}, {-5, 0}, {-5, 3}},
    };
    for (const QList<QPointF>& ring : rings) {
        View t;
        const int o = t.object("A", ring);
        const auto& p = t.v.ViewObjects.Items[o];
        double minE = ring[0].x(), maxE = minE, minN = ring[0].y(), maxN = minN;
        double twice = 0, perimeter = 0;
        for (qsizetype i = 0; i < ring.size(); ++i) {
            minE = std::min(minE, ring[i].x()), maxE = std::max(maxE, ring[i].x());
            minN = std::min(minN, ring[i].y()), maxN = std::max(maxN, ring[i].y());
            if (i > 0) {
                twice += ring[i - 1].x() * ring[i].y() - ring[i].x() * ring[i - 1].y();
                perimeter +=
                    std::round(std::hypot(ring[i].x() - ring[i - 1].x(), ring[i].y() - ring[i - 1].y()) *
                               100) /
                    100;
            }
        }
        SCOPED_TRACE(testing::Message() << ring[0].x() << " " << ring[0].y());
        EXPECT_EQ(p.Min[0], minE);
        EXPECT_EQ(p.Min[1], minN);
        EXPECT_EQ(p.Max[0], maxE);
        EXPECT_EQ(p.Max[1], maxN);
        EXPECT_DOUBLE_EQ(p.Center[0], (minE + maxE) / 2);
        EXPECT_DOUBLE_EQ(p.Center[1], (minN + maxN) / 2);
        EXPECT_NEAR(p.Area, std::fabs(twice) / 2, 1e-9);
        EXPECT_NEAR(p.Perimeter, perimeter, 1e-9);
        t.v.Hint = QStringLiteral("Plan");
        t.v.ComputeExtent();
        EXPECT_EQ(t.v.ExtentMinE, minE);
        EXPECT_EQ(t.v.ExtentMaxN, maxN);
    }
}

// Two rings in one object: two closed lines, no segment and no "0,00"
// between them; no closing repetition gets a number.
TEST(ParcelView, RingsAreDrawnApart) {
    View t;
    QList<QPointF> two = kSquare;
    two += {{102, 202}, {104, 202}, {104, 204}, {102, 202}};
    const int o = t.object("A", two);
    EXPECT_DOUBLE_EQ(t.v.ViewObjects.Items[o].Perimeter, 40 + 4 + 2.83);
    EXPECT_DOUBLE_EQ(t.v.ViewObjects.Items[o].Area, 100 + 2);
    t.v.Hint = QStringLiteral("Plan");
    t.v.ComputeExtent();
    t.v.RefitPending = true;
    t.only(true, true);
    t.v.DrawPicture();
    EXPECT_EQ(lines(*t.v.Picture), (QList<int>{5, 4}));
    const QStringList all = texts(*t.v.Picture);
    EXPECT_FALSE(all.contains(QStringLiteral("0,00"))) << all.join('|').toStdString();
    EXPECT_EQ(all.count(QStringLiteral("10,00")), 4);
    // Numbers 1-4 of the square and 6-8 of the inner ring; 5 and 9 close.
    for (const char* n : {"1", "2", "3", "4", "6", "7", "8"})
        EXPECT_EQ(all.count(QString::fromLatin1(n)), 1) << n;
    EXPECT_FALSE(all.contains(QStringLiteral("5")));
    EXPECT_FALSE(all.contains(QStringLiteral("9")));
}

// A cut-out drawn against its outer ring subtracts from the object's area,
// and the area label says so.
TEST(ParcelView, CutOutSubtracts) {
    View t;
    QList<QPointF> rings = kSquare;
    rings += {{102, 202}, {102, 204}, {104, 202}, {102, 202}};
    const int o = t.object("A", rings);
    EXPECT_DOUBLE_EQ(t.v.ViewObjects.Items[o].Area, 100 - 2);
    EXPECT_DOUBLE_EQ(t.v.ViewObjects.Items[o].Perimeter, 40 + 4 + 2.83);
    t.v.Hint = QStringLiteral("Polygon");
    t.v.ComputeExtent();
    t.v.RefitPending = true;
    t.only(false, false);
    t.v.Show.Area = true;
    t.v.DrawPicture();
    const QStringList all = texts(*t.v.Picture);
    EXPECT_TRUE(all.contains(QStringLiteral("98,00 кв.м."))) << all.join('|').toStdString();
}

// A cut-out around the middle of the box: the area and perimeter captions
// stand on the land beside it, in the middle of the widest stretch on the
// centre's northing; the perimeter is the sum of the sides as the register
// rounds them (the cut-out's long side, 84.8528 m, is 84.85).
TEST(ParcelView, CaptionsStandOffTheCutOut) {
    View t;
    QList<QPointF> rings = {{100, 200}, {200, 200}, {200, 300}, {100, 300}, {100, 200}};
    rings += {{120, 230}, {120, 290}, {180, 230}, {120, 230}};
    const int o = t.object("A", rings);
    EXPECT_DOUBLE_EQ(t.v.ViewObjects.Items[o].Area, 10000 - 1800);
    EXPECT_DOUBLE_EQ(t.v.ViewObjects.Items[o].Perimeter, 400 + 60 + 60 + 84.85);
    t.v.Hint = QStringLiteral("Polygon");
    t.v.ComputeExtent();
    t.v.RefitPending = true;
    t.only(false, false);
    t.v.Show.Area = t.v.Show.Perimetr = true;
    t.v.DrawPicture();
    int captions = 0;
    for (const PictureRecord& r : t.v.Picture->records()) {
        if (r.kind != PictureRecord::Text)
            continue;
        ++captions;
        // The text's anchor, the middle of its top, in ground coordinates:
        // at the middle of the stretch from the cut-out (easting 160 on
        // northing 250) to the boundary (200), a text's height from 250.
        const QPointF at = r.toPicture.map(QPointF(r.points.at(0)));
        const QPointF ground = t.v.ScreenToWorld(at.x(), at.y());
        EXPECT_NEAR(ground.x(), 180, 0.1) << r.text.toStdString();
        EXPECT_NEAR(ground.y(), 250, 10) << r.text.toStdString();
        EXPECT_TRUE(r.text == u("8200,00 кв.м.") || r.text == u("P = 604,85 м.")) << r.text.toStdString();
    }
    EXPECT_EQ(captions, 2);
}

// A segment of two objects is labelled once, in either direction, at
// every redraw.
TEST(ParcelView, SharedSegmentLabelledOnce) {
    View t;
    t.object("A", kSquare);
    t.object("B", {{110, 200}, {120, 200}, {120, 210}, {110, 210}, {110, 200}});
    t.v.Hint = QStringLiteral("Plan");
    t.v.ComputeExtent();
    t.v.RefitPending = true;
    t.only(true, false);
    for (int redraw = 0; redraw < 2; ++redraw) {
        t.v.DrawPicture();
        EXPECT_EQ(texts(*t.v.Picture).count(QStringLiteral("10,00")), 7) << redraw;
    }
    EXPECT_FALSE(t.v.SegmentLabelled(1, 2, 3, 4));
    EXPECT_TRUE(t.v.SegmentLabelled(3, 4, 1, 2));
    EXPECT_FALSE(t.v.SegmentLabelled(1, 2, 3, 5));
}

// Zoom clicks and drags, the pan drag and the status texts.
TEST(ParcelView, MouseTools) {
    View t;
    auto& v = t.v;
    v.Hint = QStringLiteral("Plan");
    v.CentreE = 1000;
    v.CentreN = 2000;
    v.Scale = 100; // 1:1000
    v.SelectTool(ParcelView::Tool::Zoom);
    EXPECT_EQ(v.Cursor, 10);
    struct Case {
        Qt::MouseButton button;
        QPoint to;
        double scale;
    };
    // A drag that differs in only one coordinate zooms in or out by two.
    for (const Case& c :
         {Case{Qt::LeftButton, QPoint(10, 10), 200}, Case{Qt::LeftButton, QPoint(90, 10), 400},
          Case{Qt::LeftButton, QPoint(10, 70), 800}, Case{Qt::RightButton, QPoint(60, 10), 400},
          Case{Qt::RightButton, QPoint(10, 10), 200}}) {
        v.MouseDown(QPoint(10, 10), c.button);
        v.MouseMove(c.to, c.button);
        v.MouseUp(c.button);
        EXPECT_DOUBLE_EQ(v.Scale, c.scale) << c.to.x() << "," << c.to.y();
        EXPECT_EQ(v.CentreE, 1000);
    }
    // A real rectangle: 200 x 100 pixels, its midpoint the new centre.
    const QPointF a = v.ScreenToWorld(100 * v.UnitsPerPixelX, -50 * v.UnitsPerPixelY);
    const QPointF b = v.ScreenToWorld(300 * v.UnitsPerPixelX, -150 * v.UnitsPerPixelY);
    v.MouseDown(QPoint(100, 50), Qt::LeftButton);
    EXPECT_TRUE(v.MouseMove(QPoint(300, 150), Qt::LeftButton));
    v.MouseUp(Qt::LeftButton);
    EXPECT_NEAR(v.CentreE, (a.x() + b.x()) / 2, 1e-9);
    EXPECT_NEAR(v.CentreN, (a.y() + b.y()) / 2, 1e-9);
    EXPECT_NEAR(v.Scale,
                std::min(v.WmfWidth / (std::fabs(a.x() - b.x()) * 1.1),
                         v.WmfHeight / (std::fabs(a.y() - b.y()) * 1.1)),
                1e-9);
    // The right-button rectangle only redraws.
    const double scale = v.Scale;
    v.MouseDown(QPoint(100, 50), Qt::RightButton);
    v.MouseMove(QPoint(300, 150), Qt::RightButton);
    v.MouseUp(Qt::RightButton);
    EXPECT_EQ(v.Scale, scale);

    // Panning: 40 pixels right and 20 down move the centre west and north.
    v.SelectTool(ParcelView::Tool::Move);
    v.Scale = 100;
    v.CentreE = 1000;
    v.CentreN = 2000;
    v.MouseDown(QPoint(10, 10), Qt::LeftButton);
    v.MouseMove(QPoint(50, 30), Qt::LeftButton);
    v.MouseUp(Qt::LeftButton);
    EXPECT_NEAR(v.CentreE, 1000 - 40 * v.UnitsPerPixelX / 100, 1e-9);
    EXPECT_NEAR(v.CentreN, 2000 + 20 * v.UnitsPerPixelY / 100, 1e-9);

    // Status: scale, visible ground and the pointer's coordinates.
    v.CentreE = 1000;
    v.CentreN = 2000;
    const ParcelView::Status s = v.ShowStatus(v.WmfWidth / 2, -v.WmfHeight / 2);
    EXPECT_EQ(s.Scale, QStringLiteral("M 1:1000"));
    EXPECT_EQ(s.ScaleBox, QStringLiteral("1000"));
    EXPECT_EQ(s.Zoom, QStringLiteral("Zoom: 106x79 m"));
    EXPECT_EQ(s.X, QStringLiteral("X = 2000,000"));
    EXPECT_EQ(s.Y, QStringLiteral("Y = 1000,000"));
    EXPECT_TRUE(v.ShowStatus(0, 0).X.isEmpty());
    v.Scale = 500000;
    EXPECT_EQ(v.ShowStatus(0, 0).Scale, QStringLiteral("M 5:1"));
}

// "Objects": the editor's selected objects in selection order, each once,
// fitted on their frame; a frame without width or height takes 1:200 on
// that axis.
TEST(ParcelView, EditorSelection) {
    ProgramFolder folder;
    EditorHost host;
    DrawingDocument doc{host};
    for (const QList<QPointF>& ring :
         {kSquare, QList<QPointF>{{300, 200}, {300, 260}}, QList<QPointF>{{50, 70}}}) {
        doc.Model.Items.append(VlmTypes::TArrPoly());
        int n = 0;
        for (const QPointF& p : ring) {
            ++n;
            doc.AppendVertex(int(doc.Model.Items.size()) - 1, n, n, n, QString::number(n), p.x(), p.y(), 0);
        }
        doc.RecalcObject(int(doc.Model.Items.size()) - 1);
    }
    ParcelView v;
    v.SetControlSize(400, 300, 96);
    v.Hint = QStringLiteral("Objects");
    v.Editor = &doc;
    v.Show.Points = v.Show.NumPoints = v.Show.Area = v.Show.Perimetr = false;
    struct Case {
        QList<int> selected;
        double centreE, centreN;
        int lines;
        bool flatAcross;
    };
    for (const Case& c :
         {Case{{0, 0}, 105, 205, 1, false}, Case{{1}, 300, 230, 1, true}, Case{{1, 0}, 200, 230, 2, false},
          Case{{}, 0, 0, 0, true}, Case{{2}, 50, 70, 0, true}}) {
        doc.Selection.Items.clear();
        for (int i : c.selected) {
            VlmTypes::TSelObjectItem item;
            item.ObjectIndex = i;
            doc.Selection.Items.append(item);
        }
        v.RefitPending = true;
        v.LoadObjects();
        v.DrawPicture();
        EXPECT_TRUE(v.ViewObjects.Items.isEmpty());
        EXPECT_DOUBLE_EQ(v.CentreE, c.centreE) << c.selected.size();
        EXPECT_DOUBLE_EQ(v.CentreN, c.centreN) << c.selected.size();
        EXPECT_EQ(lines(*v.Picture).size(), c.lines + 0) << c.selected.size();
        if (c.flatAcross)
            EXPECT_DOUBLE_EQ(v.Scale,
                             c.selected.value(0, 2) == 2 ? 500 : std::min(500.0, v.WmfHeight / (60 * 1.1)));
        else
            EXPECT_GT(v.Scale, 0);
    }
}

namespace {
struct ViewDb : RegisterDb {
    ProgramFolder folder;
    ParcelView v;
    explicit ViewDb(DbKind kind) : RegisterDb(kind) { v.SetControlSize(400, 300, 96); }
    // The objects of hint, redrawn fitted.
    void show(const char* hint) {
        v.Hint = QString::fromLatin1(hint);
        v.RefitPending = true;
        v.LoadObjects();
        v.DrawPicture();
    }
};
} // namespace

// "Lease": a leased contour with its own points, and two whole parcels
// whose shared side is labelled once.
VLM_BOTH_BACKENDS(ParcelViewDb, LeaseContours, DbKind kind) {
    ViewDb db(kind);
    const int a = db.addParcel(QStringLiteral("1"), 0);
    const int b = db.addParcel(QStringLiteral("2"), 0);
    const int c = db.addParcel(QStringLiteral("3"), 0);
    db.addContour(a, kSquare.mid(0, 4) + QList<QPointF>{kSquare[0]});
    // Parcel b: two contours, entered with the second first.
    db.build.contour({.ID_Object = b, .Number = 2}, {{200, 300}, {200, 301}, {201, 301}, {200, 300}});
    db.addContour(b, {{110, 200}, {120, 200}, {120, 210}, {110, 210}, {110, 200}});
    const int lease = db.build.lease({.Reg_Number = 7, .Parcels = {a, b, c}});
    const int own = db.count("Select ID_LeasePoly From LeasePoly Where ID_Object = ?", {c});
    db.m.run("Update LeasePoly Set Address = ? Where ID_Object = ?", {u("Поле"), c});
    db.build.points(VertexTable::Lease(), own, SquareRing(5000, 6000, 10));
    db.startOn(a);
    ASSERT_TRUE(db.dm().QbLease->isActive() || (db.dm().QbLease->open(), true));
    ASSERT_TRUE(db.dm().QbLease->locate(QStringLiteral("ID_Lease"), lease));
    db.dm().TbLeasePoly->setRecNo(2);
    db.show("Lease");
    const auto& items = db.v.ViewObjects.Items;
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].Points.size(), 5);
    EXPECT_EQ(items[1].ID, db.count("Select Min(ID_Polygon) From Polygon Where ID_Object = ?", {b}));
    EXPECT_EQ(items[1].Points.size(), 4);
    EXPECT_EQ(items[3].ID, c);
    EXPECT_EQ(items[3].Name, u("Поле"));
    EXPECT_DOUBLE_EQ(items[3].Area, 100);
    EXPECT_EQ(db.dm().TbLeasePoly->recNo(), 2);
    // Lengths: 4 of a, 3 of b's square (the side shared with a once), 4 of c.
    db.v.Show.NumPoints = false;
    db.v.Show.Area = db.v.Show.Perimetr = false;
    db.v.DrawPicture();
    EXPECT_EQ(texts(*db.v.Picture).count(QStringLiteral("10,00")), 11);
}

// Area texts: hectares whenever the parcel's Area_Type is 1, else square
// metres unless 0; the prefix by the display setting; the perimeter and
// the object number after its "№".
VLM_BOTH_BACKENDS(ParcelViewDb, AreaTexts, DbKind kind) {
    ViewDb db(kind);
    const int a = db.addParcel(QStringLiteral("1"), 0);
    const int square = db.build.plan(a, u("Поле №12"), SquareRing(100, 200, 10));
    const int line = db.build.plan(a, u("Лінія"), {{1, 300, 300}, {2, 300, 310}});
    db.startOn(a);
    db.v.Show.NumObj = true;
    struct Case {
        int areaType;
        int prefix;
        QStringList square;
        QStringList line;
    };
    const Case cases[] = {
        {0, 0, {u("100,00 кв.м."), u("P = 40,00 м."), u("12")}, {u("P = 10,00 м."), u("Лінія")}},
        {0, 1, {u("S = 100,00 кв.м.")}, {}},
        {1, 0, {u("0,01 га.")}, {u("0,00 га.")}},
        {1, 1, {u("S = 0,01 га.")}, {u("S = 0,00 га.")}},
    };
    for (const Case& c : cases) {
        db.m.run("Update Object Set Area_Type = ? Where ID_Object = ?", {c.areaType, a});
        db.dm().QbObject->refresh();
        ASSERT_TRUE(db.dm().QbObject->locate(QStringLiteral("ID_Object"), a));
        Settings::SetChoice(Setting::RadioGroup26, c.prefix);
        for (const auto& [plan, expected] : {std::pair{square, c.square}, std::pair{line, c.line}}) {
            ASSERT_TRUE(db.dm().TbPlan->locate(QStringLiteral("ID_Land"), plan));
            db.show("Plan");
            const QString all = texts(*db.v.Picture).join('|');
            for (const QString& e : expected)
                EXPECT_TRUE(texts(*db.v.Picture).contains(e))
                    << e.toStdString() << " in " << all.toStdString();
            // A zero area in square metres shows nothing.
            if (plan == line && c.areaType != 1) {
                EXPECT_FALSE(all.contains(u("кв.м."))) << all.toStdString();
            }
        }
    }
}

// Rings typed without their closing point: the view closes an area's last
// ring (a 10 m square typed with four corners shows 100 m², a perimeter of
// 40 m, a closed line and four lengths), the database keeps its points;
// a plan line and a line parcel stay open.
VLM_BOTH_BACKENDS(ParcelViewDb, OpenRingsAreClosed, DbKind kind) {
    ViewDb db(kind);
    const int a = db.addParcel(QStringLiteral("1"), 0);
    const std::vector<RowPoint> open = {{1, 100, 200}, {2, 110, 200}, {3, 110, 210}, {4, 100, 210}};
    const int area = db.build.plan(a, u("Поле"), open);
    const int line = db.build.plan({.ID_Object = a, .Name = u("Межа"), .ID_TypePlan = 1}, open);
    const int contour = db.addContour(a, {{100, 200}, {110, 200}, {110, 210}, {100, 210}});
    db.startOn(a);
    db.v.Show.Points = false;
    db.v.Show.NumPoints = false;

    ASSERT_TRUE(db.dm().TbPlan->locate(QStringLiteral("ID_Land"), area));
    db.show("Plan");
    ASSERT_EQ(db.v.ViewObjects.Items.size(), 1);
    EXPECT_EQ(db.v.ViewObjects.Items[0].Points.size(), 5);
    EXPECT_DOUBLE_EQ(db.v.ViewObjects.Items[0].Area, 100);
    EXPECT_DOUBLE_EQ(db.v.ViewObjects.Items[0].Perimeter, 40);
    QStringList all = texts(*db.v.Picture);
    EXPECT_TRUE(all.contains(u("100,00 кв.м."))) << all.join('|').toStdString();
    EXPECT_TRUE(all.contains(u("P = 40,00 м."))) << all.join('|').toStdString();
    EXPECT_EQ(all.count(u("10,00")), 4);
    EXPECT_EQ(lines(*db.v.Picture), QList<int>{5});
    EXPECT_EQ(db.count("Select Count(*) From LandPoint Where ID_Land = ?", {area}), 4);

    ASSERT_TRUE(db.dm().TbPlan->locate(QStringLiteral("ID_Land"), line));
    db.show("Plan");
    ASSERT_EQ(db.v.ViewObjects.Items.size(), 1);
    EXPECT_EQ(db.v.ViewObjects.Items[0].Points.size(), 4);
    EXPECT_DOUBLE_EQ(db.v.ViewObjects.Items[0].Perimeter, 30);
    EXPECT_EQ(lines(*db.v.Picture), QList<int>{4});

    ASSERT_TRUE(db.dm().TbPolygon->locate(QStringLiteral("ID_Polygon"), contour));
    db.show("Polygon");
    ASSERT_EQ(db.v.ViewObjects.Items.size(), 1);
    EXPECT_EQ(db.v.ViewObjects.Items[0].Points.size(), 5);
    EXPECT_DOUBLE_EQ(db.v.ViewObjects.Items[0].Area, 100);
    EXPECT_DOUBLE_EQ(db.v.ViewObjects.Items[0].Perimeter, 40);
    db.m.run("Update Object Set ID_Type = 1 Where ID_Object = ?", {a});
    db.dm().QbObject->refresh();
    ASSERT_TRUE(db.dm().QbObject->locate(QStringLiteral("ID_Object"), a));
    ASSERT_TRUE(db.dm().TbPolygon->locate(QStringLiteral("ID_Polygon"), contour));
    db.show("Polygon");
    ASSERT_EQ(db.v.ViewObjects.Items.size(), 1);
    EXPECT_EQ(db.v.ViewObjects.Items[0].Points.size(), 4);
}

// A plan contour without points loads nothing and shows the empty page.
VLM_BOTH_BACKENDS(ParcelViewDb, ContourWithoutPoints, DbKind kind) {
    ViewDb db(kind);
    const int a = db.addParcel(QStringLiteral("1"), 0);
    db.build.plan(a, u("Пусто"), {});
    db.startOn(a);
    db.show("Plan");
    EXPECT_TRUE(db.v.ViewObjects.Items.isEmpty());
    EXPECT_DOUBLE_EQ(db.v.Scale, 500);
    EXPECT_EQ(db.v.CentreE, 0);
    EXPECT_EQ(db.v.Picture->records().size(), 1u);
}

// "Polygon": the current boundary contour of the parcel with its vertices,
// named by its number; the other contour is left out.
VLM_BOTH_BACKENDS(ParcelViewDb, BoundaryContour, DbKind kind) {
    ViewDb db(kind);
    const int a = db.addParcel(QStringLiteral("1"), 0);
    db.build.contour({.ID_Object = a, .Number = 1}, {{200, 300}, {200, 301}, {201, 301}, {200, 300}});
    const int second = db.build.contour({.ID_Object = a, .Number = 2},
                                        {{110, 200}, {120, 200}, {120, 210}, {110, 210}, {110, 200}});
    db.startOn(a);
    ASSERT_TRUE(db.dm().TbPolygon->locate(QStringLiteral("ID_Polygon"), second));
    db.show("Polygon");
    const auto& items = db.v.ViewObjects.Items;
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].ID, second);
    EXPECT_EQ(items[0].Name, QStringLiteral("2"));
    EXPECT_EQ(items[0].Points.size(), 5);
    EXPECT_NEAR(items[0].Area, 100, 1e-9);
    EXPECT_NEAR(items[0].Perimeter, 40, 1e-9);
    EXPECT_FALSE(db.v.Picture->records().empty());
}

// "Рисунка на чистом листе" of a parcel at real coordinates, drawn in a view
// the size of a maximised window: the picture prints on the page, inside its
// margins and with its own proportions, however wide the view.
TEST(ParcelView, BlankSheetPrintsThePictureInsideThePage) {
    View t;
    t.v.SetControlSize(1200, 700, 96);
    t.v.Hint = QStringLiteral("Plan");
    t.object(
        "A",
        {{1300000, 5400000}, {1300040, 5400000}, {1300040, 5400030}, {1300000, 5400030}, {1300000, 5400000}});
    t.v.RefitPending = true;
    t.v.ComputeExtent();
    t.v.DrawPicture();
    ReportEngine e;
    e.setVariable(QStringLiteral("StartPath"), t.folder.dir.path());
    e.setVariable(QStringLiteral("WmfWidth"), t.v.WmfWidth);
    e.setVariable(QStringLiteral("WmfHeight"), t.v.WmfHeight);
    e.loadFromFile(ReportTemplates::Path(u("Участок на чистом листе для окна просмотр объектов.frf")));
    ASSERT_TRUE(e.prepare());
    const QString pdf = t.folder.dir.filePath(QStringLiteral("sheet.pdf"));
    ReportExport::toPdf(*e.prepared(), pdf);
    const PdfInk ink = pdfInk(pdf);
    ASSERT_GT(ink.Pixels, 100) << "a blank page";
    // Inside the 10 mm margins of the A4 sheet (a pixel's slack).
    EXPECT_GE(ink.Millimetres.left(), 9);
    EXPECT_GE(ink.Millimetres.top(), 9);
    EXPECT_LE(ink.Millimetres.right(), ink.Page.width() - 9);
    EXPECT_LE(ink.Millimetres.bottom(), ink.Page.height() - 9);
    // The 40 x 30 m parcel keeps its proportions.
    EXPECT_NEAR(ink.Millimetres.width() / ink.Millimetres.height(), 4.0 / 3, 0.15);
}
