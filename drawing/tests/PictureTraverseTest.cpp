#include "drawing/PictureTraverse.h"

#include "common/VlmFunctionsText.h"
#include "data/Data3.h"
#include "drawing/tests/PictureFixture.h"
#include "platform/dataset/Dataset.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

using VlmTypes::TMapObject;
using VlmTypes::TMapStation;

namespace {
// The view is centred here, so a station's offsets are metres from the centre, and a station at
// the absolute point (0, 0) is far from any other.
constexpr double E0 = 1300000;
constexpr double N0 = 5400000;

// The calculation window as the picture sees it: LoadProjectObjects hands
// out `scheme`.
struct StandInScheme : TraverseScheme {
    bool exists = false;
    int creates = 0;
    int loads = 0;
    // Checked() reads with at(), which throws for an item not listed here, so an item newly asked
    // for by the layer has to be added to this map.
    std::map<Item, bool> checks{
        {nViewColor, false}, {nViewPoints, true}, {NShowLine, true}, {NShowCut, true}};
    QVector<TMapObject> scheme;
    QVector<TMapObject> built;

    bool Exists() const override { return exists; }
    void Create() override {
        // The next Exists() then answers true, so a second creation happens only when a test
        // clears the flag.
        exists = true;
        ++creates;
    }
    bool Checked(Item item) const override { return checks.at(item); }
    void SetChecked(Item item, bool on) override { checks[item] = on; }
    void LoadProjectObjects() override {
        // Counted before the failure is thrown, so failed attempts are part of loads, and built
        // keeps its earlier objects.
        ++loads;
        if (failLoad)
            throw VlmError(QStringLiteral("Проект не прочитан"));
        built = scheme;
    }
    bool failLoad = false;
    const QVector<TMapObject>& Objects() const override { return built; }
};

// The link is global, so it is cleared on leaving the scope; otherwise a later test would reach a
// destroyed window. It is cleared to null, not to an earlier link, so scopes do not nest.
struct LinkScope {
    explicit LinkScope(TraverseScheme* s) { TraverseSchemeLink::Set(s); }
    ~LinkScope() { TraverseSchemeLink::Set(nullptr); }
};

// A station `de`, `dn` metres from the view's centre.
TMapStation station(const char* name, double key, double de, double dn, double length = 0,
                    double direction = 0, double angle = 0) {
    TMapStation s;
    s.Name = QString::fromUtf8(name);
    s.Key = key;
    // Y is the easting and X the northing, as in the model's points.
    s.Y = E0 + de;
    s.X = N0 + dn;
    s.L = length;
    s.Dcut = direction;
    s.Lcut = angle;
    return s;
}
TMapStation origin(const char* name, double key, double length = 0, double angle = 0) {
    TMapStation s = station(name, key, 0, 0, length, 0, angle);
    // Replaces the offsets with the absolute point (0, 0), which the layer takes as a station
    // without coordinates: its sides get no length and no angle, even when both values are given.
    s.X = s.Y = 0;
    return s;
}
TMapObject object(int kind, std::initializer_list<TMapStation> stations) {
    TMapObject o;
    o.Kind = uint8_t(kind);
    o.Stations = stations;
    return o;
}

const QString kOpen = QStringLiteral("<traverse>");
const QString kClose = QStringLiteral("</traverse>");

// A composition of an empty parcel at 1:500 centred on (E0, N0), with the
// traverse layer and the stand-in window; project `project` is current.
struct Traverse {
    // The order of the members counts: the layer needs c.pc, and link goes before scheme on
    // destruction, so the global link never points at a dead window.
    Composition c;
    StandInScheme scheme;
    LinkScope link{&scheme};
    PictureTraverse layer;
    int project = 0;

    explicit Traverse(DrawDb& t, bool hv = false) : c(t), layer(*c.pc) {
        // Each Traverse adds a project of its own, so a new one never meets a project number that
        // was already loaded.
        project = addProject(hv);
        t.rows.ID_Geodetic = project;
        t.host.ListLayers[EditorHost::RowTraverse].ShownImage = EditorHost::ImageShown;
        t.host.nShowGeoLine = true;
        t.doc->CentreE = E0;
        t.doc->CentreN = N0;
        t.doc->RotationPivot = {E0, N0};
        // Marks where the layer's records start and end.
        auto inner = c.pc->DrawTraverseLayer;
        c.pc->DrawTraverseLayer = [inner](PictureComposer& pc) {
            pc.C->textOut(0, 0, kOpen);
            inner(pc);
            pc.C->textOut(0, 0, kClose);
        };
    }
    int addProject(bool hv) const { return c.t.traverse({.Name = QStringLiteral("хід"), .HV = hv}); }
    void compose() { c.t.doc->ComposeParcelPicture(); }

    // The layer's records.
    std::vector<PictureRecord> records() const {
        // Returns copies, so the result outlives the next composition. The markers themselves are
        // left out.
        std::vector<PictureRecord> r;
        bool in = false;
        for (const PictureRecord& p : c.pc->Picture->records()) {
            if (p.kind == PictureRecord::Text && (p.text == kOpen || p.text == kClose)) {
                in = p.text == kOpen;
                continue;
            }
            if (in)
                r.push_back(p);
        }
        return r;
    }
    std::vector<PictureRecord> ofKind(PictureRecord::Kind kind) const {
        std::vector<PictureRecord> r;
        for (const PictureRecord& p : records())
            if (p.kind == kind)
                r.push_back(p);
        return r;
    }
    // The first record with exactly this text, or null. The records are kept in a static vector
    // shared by all Traverse objects, so the pointer is good until the next call of text().
    const PictureRecord* text(const QString& t) const {
        static std::vector<PictureRecord> keep;
        keep = records();
        for (const PictureRecord& p : keep)
            if (p.kind == PictureRecord::Text && p.text == t)
                return &p;
        return nullptr;
    }
    std::vector<TLabelRecord> labels() const {
        std::vector<TLabelRecord> r;
        // Kinds 31 to 35 are the traverse's: 31 names a station, 32 a traverse point, 33 a picket,
        // 34 is a side's length and 35 an angle. Labels of the parcel itself are dropped.
        for (const TLabelRecord& l : c.labels())
            if (l.Kind >= 31 && l.Kind <= 35)
                r.push_back(l);
        return r;
    }
    std::vector<int> labelKinds() const {
        std::vector<int> r;
        for (const TLabelRecord& l : labels())
            r.push_back(l.Kind);
        return r;
    }
    // An entry below 0 matches any station, so label(34) takes the first length found; label(32,
    // 1) takes the name of the object's second station.
    const TLabelRecord* label(int kind, int entry = -1) const {
        static std::vector<TLabelRecord> keep;
        keep = labels();
        for (const TLabelRecord& l : keep)
            if (l.Kind == kind && (entry < 0 || l.SecondIndex == entry))
                return &l;
        return nullptr;
    }
    // The easting goes first, hence Y before X.
    QPoint page(const TMapStation& s) const { return c.t.doc->WorldToMetafile(s.Y, s.X); }
    // Page units run 2540 to the inch with y upwards, pixels with y downwards. At 96 dpi the page
    // point (2540, -1270) becomes (96, 48). Ties go to the even number, so a plain std::round
    // could differ by one pixel.
    static QPoint device(const QPoint& page) {
        const double dpi = VectorPicture::screenDpi();
        return QPoint(int(VlmFunctions::RoundHalfEven((long double)page.x() * dpi / 2540)),
                      int(VlmFunctions::RoundHalfEven(-(long double)page.y() * dpi / 2540)));
    }
};

// Degrees of a device vector, y down: clockwise as seen from the x axis.
double deviceAngle(double dx, double dy) {
    // atan2 answers from -180 to 180; straight up, (0, -1), comes as -90 and leaves as 270.
    double a = std::atan2(dy, dx) * 180 / M_PI;
    return a < 0 ? a + 360 : a;
}
// b - a in degrees brought into -180 up to 180; with `period` 180, into -90
// up to 90 (the turn between two lines).
double turnBetween(double a, double b, double period = 360) {
    // fmod keeps the sign of b - a, so both ends have to be folded. From 350 to 20 the difference
    // is -330, which becomes 30. With period 180, from 0 to 170 gives -10.
    double d = std::fmod(b - a, period);
    if (d > period / 2)
        d -= period;
    if (d <= -period / 2)
        d += period;
    return d;
}
// Back to double, so it compares directly with the values of a label.
double roundEven(double v) {
    return double(VlmFunctions::RoundHalfEven(v));
}
} // namespace

VLM_BOTH_BACKENDS(PictureTraverse, SchemesOnThePicture, DrawDb& t) {
    // A has a length but no angle, so by itself it yields a length label and no angle label. B
    // lies 10 m to the east.
    const TMapStation A = station("A", 11, 0, 0, 10, 90);
    const TMapStation B = station("B", 12, 10, 0);
    // One scheme and what it must look like. hv goes to the project's HV field and pickets to the
    // window's nViewPoints switch; most cases leave both at their defaults.
    struct Case {
        const char* name;
        QVector<TMapObject> scheme;
        std::function<void(const Traverse&)> check;
        bool hv = false;
        bool pickets = true;
    };
    const Case cases[] = {
        {"a shared station is named by the traverse, drawn first",
         {object(0, {A}), object(6, {A, B})},
         [](const Traverse& x) {
             // The traverse stands last in the scheme and so is drawn first: name A, length, name
             // B. The station object then finds A already named and adds no 31.
             EXPECT_EQ(x.labelKinds(), std::vector<int>({32, 34, 32}));
             EXPECT_EQ(x.ofKind(PictureRecord::Polygon).size(), 1u) << "the station's square is drawn";
         }},
        {"a shared station is named by the station, drawn first",
         {object(6, {A, B}), object(0, {A})},
         [](const Traverse& x) {
             // Now the station is drawn first and names A with kind 31; the traverse adds the
             // length and the name of B alone.
             EXPECT_EQ(x.labelKinds(), std::vector<int>({31, 34, 32}));
             ASSERT_TRUE(x.label(31));
             EXPECT_EQ(x.label(31)->Text, QStringLiteral("A"));
             EXPECT_EQ(x.label(31)->FirstIndex, 1);
         }},
        {"a tie side: a double line and an arrow, squares, no names",
         {object(9, {A, B})},
         [A, B](const Traverse& x) {
             const QPoint a = x.page(A), b = x.page(B);
             // The side runs due east, so its middle has the height of A.
             const QPoint m((a.x() + b.x()) / 2, a.y());
             std::vector<QPolygon> lines;
             for (const PictureRecord& r : x.ofKind(PictureRecord::Polyline))
                 lines.push_back(r.points);
             // The two lines lie 42 page units either side of the axis. The arrow reaches 300
             // ahead of the middle, and its barbs end 212 back and 212 aside, which is 300 times
             // the cosine of 45 degrees.
             const std::vector<QPolygon> expected{
                 QPolygon{a + QPoint(0, 42), b + QPoint(0, 42)},
                 QPolygon{a - QPoint(0, 42), b - QPoint(0, 42)},
                 QPolygon{m + QPoint(-212, 212), m + QPoint(300, 0), m + QPoint(-212, -212)}};
             EXPECT_EQ(lines, expected);
             EXPECT_EQ(x.ofKind(PictureRecord::Polygon).size(), 2u);
             // A carries a length of 10 here too, yet a tie side writes no label for it.
             EXPECT_TRUE(x.labels().empty());
             EXPECT_TRUE(x.ofKind(PictureRecord::Text).empty());
         }},
        {"one entry: a circle and a name",
         {object(6, {A})},
         [A](const Traverse& x) {
             const QPoint a = x.page(A);
             const auto circles = x.ofKind(PictureRecord::Ellipse);
             ASSERT_EQ(circles.size(), 1u);
             // A radius of 90 page units round the point.
             EXPECT_EQ(circles[0].points, QPolygon({a - QPoint(90, 90), a + QPoint(90, 90)}));
             EXPECT_TRUE(x.ofKind(PictureRecord::Polyline).empty());
             EXPECT_EQ(x.labelKinds(), std::vector<int>({32}));
         }},
        {"side 0: no length",
         {object(6, {station("A", 11, 0, 0, 0, 90, 90), B})},
         [](const Traverse& x) {
             // The missing length leaves the angle of A in place, between the two names.
             EXPECT_EQ(x.labelKinds(), std::vector<int>({32, 35, 32}));
         }},
        {"angle 0: no angle",
         {object(6, {station("A", 11, 0, 0, 10, 90, 0), B})},
         [](const Traverse& x) {
             EXPECT_EQ(x.labelKinds(), std::vector<int>({32, 34, 32}));
         }},
        {"a side ending at (0, 0): no length, no angle",
         {object(6, {station("A", 11, 0, 0, 10, 90, 90), origin("Z", 13)})},
         [](const Traverse& x) {
             // The length and the angle of A both depend on the side's far end, so one end at (0,
             // 0) drops both; the two names remain.
             EXPECT_EQ(x.labelKinds(), std::vector<int>({32, 32}));
         }},
        {"a side starting at (0, 0): no length, no angle",
         {object(6, {origin("Z", 13, 10, 90), B})},
         [](const Traverse& x) {
             // Z carries a length of 10 and an angle of 90, so it is its position that suppresses
             // them, not empty values.
             EXPECT_EQ(x.labelKinds(), std::vector<int>({32, 32}));
         }},
        {"direction 100: the length at 10 degrees, centred under the middle",
         {object(6, {station("A", 11, 0, 0, 12.5, 100), B})},
         [A, B](const Traverse& x) {
             const TLabelRecord* l = x.label(34);
             ASSERT_TRUE(l);
             EXPECT_EQ(l->Text, QStringLiteral("12,50"));
             // The text follows the side: 100 less 90 gives 10, since direction 90 is level on the
             // picture.
             EXPECT_EQ(l->Angle, 10);
             EXPECT_EQ(l->Value(8), 10);
             // The middle is taken on the page and only then turned into pixels; averaging two
             // rounded pixel points could be one off.
             const QPoint m = Traverse::device((x.page(A) + x.page(B)) / 2);
             EXPECT_EQ(QPointF(l->Value(9), l->Value(10)), QPointF(m));
             const PictureRecord* r = x.text(QStringLiteral("12,50"));
             ASSERT_TRUE(r);
             EXPECT_EQ(r->points.first(), m);
             EXPECT_EQ(r->align, Gdi::TA_CENTER | Gdi::TA_TOP);
             // Escapement counts tenths of a degree anticlockwise, while the label's angle runs
             // clockwise, so 10 becomes -100.
             EXPECT_EQ(r->font.escapement, -100);
         }},
        {"a picket group: dotted sight lines from the station, marks off the point, names",
         {object(1, {station("P0", 1, 0, 0, 5, 90, 30), station("P1", 2, 5, 0), station("P2", 3, 0, 5)})},
         [](const Traverse& x) {
             // P0 stands at the centre, P1 5 m east of it and P2 5 m north.
             const QPoint p0 = x.page(station("P0", 1, 0, 0));
             std::vector<QPolygon> sights;
             for (const PictureRecord& r : x.ofKind(PictureRecord::Polyline)) {
                 sights.push_back(r.points);
                 EXPECT_EQ(r.pen.style, Gdi::PS_DOT);
                 EXPECT_EQ(r.pen.mode, Gdi::R2_XORPEN);
             }
             // Every sight line starts at the first station; the second and third are not joined
             // to each other.
             const std::vector<QPolygon> expected{QPolygon{p0, x.page(station("P1", 2, 5, 0))},
                                                  QPolygon{p0, x.page(station("P2", 3, 0, 5))}};
             EXPECT_EQ(sights, expected);
             const auto marks = x.ofKind(PictureRecord::Rectangle);
             ASSERT_EQ(marks.size(), 3u);
             // A square of 150 page units whose middle lies 15 left of the point and 15 above it.
             EXPECT_EQ(marks[0].points, QPolygon({p0 + QPoint(-90, -60), p0 + QPoint(60, 90)}));
             EXPECT_EQ(marks[0].pen.mode, Gdi::R2_XORPEN);
             // P0 alone has a length and an angle, so they come right after its name and before
             // the names of P1 and P2.
             EXPECT_EQ(x.labelKinds(), std::vector<int>({33, 34, 35, 33, 33}));
         }},
        {"pickets hidden: the lengths and angles stay",
         {object(1, {station("P0", 1, 0, 0, 5, 90, 30), station("P1", 2, 5, 0), station("P2", 3, 0, 5)})},
         [](const Traverse& x) {
             // The switch takes away the names, the marks and the sight lines together.
             EXPECT_EQ(x.labelKinds(), std::vector<int>({34, 35}));
             EXPECT_TRUE(x.ofKind(PictureRecord::Rectangle).empty());
             EXPECT_TRUE(x.ofKind(PictureRecord::Polyline).empty());
         },
         false,
         false},
        {"an angle at S 120: on the far side at -60, left-top",
         {object(6, {station("A", 11, 0, 0, 10, 210, 87.5125), B})},
         [A](const Traverse& x) {
             const TLabelRecord* l = x.label(35);
             ASSERT_TRUE(l);
             // 87.5125 degrees: 0.5125 of a degree is 30.75 minutes, so 30 minutes and 45 seconds.
             EXPECT_EQ(l->Text, QStringLiteral("87° 30' 45"));
             // At 120 the text would stand upside down, so it is turned by 180 to -60.
             EXPECT_EQ(l->Angle, -60);
             const QPoint d = Traverse::device(x.page(A));
             const double dx = l->Value(9) - d.x(), dy = l->Value(10) - d.y();
             // Turning the text does not move it to the other side: its start still lies at 120
             // from the station, far enough out for the text to run back towards the point. The 3
             // degrees allow for rounding to pixels.
             EXPECT_NEAR(deviceAngle(dx, dy), 120, 3);
             EXPECT_GT(std::hypot(dx, dy), 30) << "beyond the text's width";
             const PictureRecord* r = x.text(l->Text);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->align, Gdi::TA_LEFT | Gdi::TA_TOP);
             // The same sign rule as for lengths: -60 clockwise is 600 tenths anticlockwise.
             EXPECT_EQ(r->font.escapement, 600);
         }},
        {"an angle at S 60: left-baseline, 12 pixels along 45",
         {object(6, {station("A", 11, -10, 0, 10, 330), station("B", 12, 0, 0, 10, 0, 100),
                     station("C", 13, 0, 10)})},
         [](const Traverse& x) {
             // Entry 1 is B; A was given no angle, so it has no label of this kind.
             const TLabelRecord* l = x.label(35, 1);
             ASSERT_TRUE(l);
             EXPECT_EQ(l->Angle, 60);
             EXPECT_EQ(l->Text, QStringLiteral("100° 0' 0"));
             const QPoint d = Traverse::device(x.page(station("B", 12, 0, 0)));
             // 12 times the cosine of 45 degrees is 8.49, which rounds to 8 on both axes.
             EXPECT_EQ(QPointF(l->Value(9), l->Value(10)), QPointF(d + QPoint(8, 8)));
             const PictureRecord* r = x.text(l->Text);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->align, Gdi::TA_LEFT | Gdi::TA_BASELINE);
         }},
        {"HV off: the name turned half the angle to the right",
         {object(6, {station("A", 11, 0, -10, 10, 0), station("B", 12, 0, 0, 10, 90, 180),
                     station("C", 13, 10, 0)})},
         [](const Traverse& x) {
             const TLabelRecord* l = x.label(32, 1);
             ASSERT_TRUE(l);
             const QPoint d = Traverse::device(x.page(station("B", 12, 0, 0)));
             // Value 9 is the left edge and half of 15 less 13 is half the width, so this is the
             // middle of the name. Half of the angle 180 is 90, which here puts the name 12 pixels
             // due east of B.
             EXPECT_EQ(l->Value(9) + (l->Value(15) - l->Value(13)) / 2, d.x() + 12);
             EXPECT_EQ(l->Value(10) + (l->Value(16) - l->Value(14)) / 2, d.y());
         }},
        {"HV on: to the left",
         {object(6, {station("A", 11, 0, -10, 10, 0), station("B", 12, 0, 0, 10, 90, 180),
                     station("C", 13, 10, 0)})},
         [](const Traverse& x) {
             const TLabelRecord* l = x.label(32, 1);
             ASSERT_TRUE(l);
             const QPoint d = Traverse::device(x.page(station("B", 12, 0, 0)));
             // Same stations and same angle; HV alone moves the name to the opposite side of B.
             EXPECT_EQ(l->Value(9) + (l->Value(15) - l->Value(13)) / 2, d.x() - 12);
             EXPECT_EQ(l->Value(10) + (l->Value(16) - l->Value(14)) / 2, d.y());
         },
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh window and project for each case, so the scheme is loaded anew and not drawn
        // from the case before.
        Traverse x(t, k.hv);
        x.scheme.scheme = k.scheme;
        x.scheme.checks[TraverseScheme::nViewPoints] = k.pickets;
        x.compose();
        k.check(x);
    }
}

VLM_BOTH_BACKENDS(PictureTraverse, ColourModeOrBlack, DrawDb& t) {
    // One object of each of the four kinds, with lengths and angles, so that each colour the layer
    // uses turns up at least once.
    const QVector<TMapObject> scheme{
        object(0, {station("S", 1, -15, 5)}),
        object(1, {station("P0", 2, -5, -10, 5, 45, 30), station("P1", 3, 0, -15)}),
        object(6, {station("A", 4, 0, 0, 10, 90, 90), station("B", 5, 10, 0)}),
        object(9, {station("A", 4, 0, 0), station("C", 6, 10, 10)}),
    };
    const QColor blue(0, 0, 255), red(255, 0, 0), navy(0, 0, 128), grey(128, 128, 128), black(Qt::black);
    const struct {
        bool colour;
        // Whole sets are compared, so a colour too many fails as well as one missing. Without
        // colour both sets shrink to black.
        std::set<QRgb> pens, texts;
    } cases[] = {
        {true, {blue.rgb(), red.rgb()}, {black.rgb(), grey.rgb(), navy.rgb()}},
        {false, {black.rgb()}, {black.rgb()}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.colour);
        Traverse x(t);
        x.scheme.scheme = scheme;
        t.host.nShowGeoColor = k.colour;
        x.compose();
        // The picture's setting is carried over to the window's own switch while composing.
        EXPECT_EQ(x.scheme.checks[TraverseScheme::nViewColor], k.colour);
        std::set<QRgb> pens, texts;
        for (const PictureRecord& r : x.records())
            (r.kind == PictureRecord::Text ? texts.insert(r.font.color.rgb())
                                           : pens.insert(r.pen.color.rgb()));
        EXPECT_EQ(pens, k.pens);
        EXPECT_EQ(texts, k.texts);
    }
    // The last case leaves colour off on the host, which belongs to t and not to Traverse.
    t.host.nShowGeoColor = true;
}

VLM_BOTH_BACKENDS(PictureTraverse, LabelRecordsOfEveryKind, DrawDb& t) {
    Traverse x(t);
    // The keys 21.6 and 32.4 tell rounding from cutting off: their labels must carry owners 22 and
    // 32.
    TMapStation s = station("S", 21.6, -15, 5);
    // Name offsets of unequal size and opposite sign, so swapped axes or a wrong sign show up.
    s.mnY = 3;
    s.mnX = -2;
    const TMapStation p0 = station("P0", 31, -5, -10), p1 = station("P1", 32.4, 0, -15);
    const TMapStation a = station("A", 41, 0, 0, 10, 90, 90), b = station("B", 42, 10, 0);
    x.scheme.scheme = {object(0, {s}), object(1, {p0, p1}), object(6, {a, b})};
    x.scheme.checks[TraverseScheme::NShowLine] = true;
    x.compose();

    // Listed by kind, not in drawing order; each row is looked up by kind, object and entry.
    const struct {
        int kind, object, entry;
        TMapStation at;
        const char* text;
        int owner;
        const char* font;
        int size;
        // Colours are stored with red in the lowest byte, so 0x800000 is navy and not dark red.
        quint32 colour;
    } cases[] = {
        {34, 2, 0, a, "10,00", 41, "Arial", 8, 0x800000},
        {35, 2, 0, a, "90° 0' 0", 41, "Arial", 8, 0},
        {32, 2, 1, b, "B", 42, "MS Sans Serif", 8, 0x800000},
        {32, 2, 0, a, "A", 41, "MS Sans Serif", 8, 0x800000},
        {33, 1, 0, p0, "P0", 31, "Arial", 7, 0x808080},
        {33, 1, 1, p1, "P1", 32, "Arial", 7, 0x808080},
        {31, 0, 0, s, "S", 22, "MS Sans Serif", 8, 0},
    };
    const std::vector<TLabelRecord> labels = x.labels();
    ASSERT_EQ(labels.size(), std::size(cases));
    // Drawn from the last object to the first, entries in order.
    std::vector<int> order;
    for (const TLabelRecord& l : labels)
        order.push_back(l.Kind * 100 + l.FirstIndex * 10 + l.SecondIndex);
    // Each number packs kind, object and entry: 3420 is kind 34, object 2, entry 0. Within an
    // entry the name comes first, then the length, then the angle.
    EXPECT_EQ(order, std::vector<int>({3220, 3420, 3520, 3221, 3310, 3311, 3100}));
    for (const auto& k : cases) {
        SCOPED_TRACE(k.kind * 100 + k.object * 10 + k.entry);
        const TLabelRecord* l = nullptr;
        for (const TLabelRecord& r : labels)
            if (r.Kind == k.kind && r.FirstIndex == k.object && r.SecondIndex == k.entry)
                l = &r;
        ASSERT_TRUE(l);
        EXPECT_EQ(l->Text, QString::fromUtf8(k.text));
        EXPECT_EQ(l->OwnerKey, k.owner);
        // Traverse labels belong to a station through OwnerKey; the vertex key and values 3 to 7
        // stay 0.
        EXPECT_EQ(l->VertexKey, 0);
        for (int v = 3; v <= 7; ++v)
            EXPECT_EQ(l->Value(v), 0) << v;
        EXPECT_EQ(l->FontName, QString::fromLatin1(k.font));
        EXPECT_EQ(l->FontSize, k.size);
        EXPECT_EQ(l->SizeScale, 0);
        EXPECT_EQ(quint32(l->Color), k.colour);
        const QPoint p = x.page(k.at);
        const QPoint d = Traverse::device(p);
        // Kind 34 is anchored on the page, the others in the world.
        const QPointF anchor = k.kind == 34 ? QPointF(p) : QPointF(k.at.Y, k.at.X);
        EXPECT_EQ(QPointF(l->Value(1), l->Value(2)), anchor);
        EXPECT_EQ(QPointF(l->Value(11), l->Value(12)), anchor);
        const double w = l->Value(15) - l->Value(13), h = l->Value(16) - l->Value(14);
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
        if (k.kind == 31 || k.kind == 33) {
            // Below the point, centred, less the name offsets.
            EXPECT_EQ(l->Value(9), roundEven(d.x() - w / 2 - k.at.mnY));
            EXPECT_EQ(l->Value(10), roundEven(d.y() + h / 2 - k.at.mnX));
            // An unturned name is written from its top-left corner, so its box starts at the
            // text's own position; a length, below, has its position in the middle of the box.
            EXPECT_EQ(QPointF(l->Value(13), l->Value(14)), QPointF(l->Value(9), l->Value(10)));
            EXPECT_EQ(l->Angle, 0);
            const PictureRecord* r = x.text(l->Text);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->points.first(), QPoint(int(l->Value(9)), int(l->Value(10))));
            // Weight is not part of the label record, so it is checked on the drawn text.
            EXPECT_EQ(r->font.weight, k.kind == 31 ? Gdi::FW_BOLD : Gdi::FW_NORMAL);
        }
        if (k.kind == 32) {
            EXPECT_EQ(QPointF(l->Value(13), l->Value(14)), QPointF(l->Value(9), l->Value(10)));
            EXPECT_EQ(l->Angle, 0);
        }
        if (k.kind == 34) {
            // The box is centred on the text's anchor.
            EXPECT_EQ((l->Value(13) + l->Value(15)) / 2, l->Value(9));
            EXPECT_EQ((l->Value(14) + l->Value(16)) / 2, l->Value(10));
            EXPECT_EQ(l->Angle, 0) << "direction 90 stands the length upright";
            EXPECT_EQ(l->Value(8), l->Angle);
        }
        if (k.kind == 35) {
            EXPECT_EQ(l->Value(8), l->Angle);
            // The box of an angle label has to span the text's starting point, whichever way the
            // text runs from it.
            EXPECT_LE(l->Value(13), l->Value(9));
            EXPECT_GE(l->Value(15), l->Value(9));
        }
    }
}

VLM_BOTH_BACKENDS(PictureTraverse, ObjectsLoadedOncePerProject, DrawDb& t) {
    Traverse x(t);
    x.scheme.scheme = {object(0, {station("S", 1, 0, 0)})};
    const int second = x.addProject(false);
    // The steps build on each other, and the counts are totals since the start. Each change is
    // made just before its picture is composed.
    const struct {
        const char* step;
        std::function<void()> change;
        int creates, loads;
        bool viewColor;
    } steps[] = {
        {"first picture: the window is made and loaded", [] {}, 1, 1, true},
        {"colour mode off: no reload", [&] { t.host.nShowGeoColor = false; }, 1, 1, false},
        {"colour mode on again", [&] { t.host.nShowGeoColor = true; }, 1, 1, true},
        {"another project: reloaded", [&] { t.rows.ID_Geodetic = second; }, 1, 2, true},
        {"the same project: drawn as built", [] {}, 1, 2, true},
        {"the window gone: made again and reloaded", [&] { x.scheme.exists = false; }, 2, 3, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.change();
        x.compose();
        EXPECT_EQ(x.scheme.creates, s.creates);
        EXPECT_EQ(x.scheme.loads, s.loads);
        EXPECT_EQ(x.scheme.checks[TraverseScheme::nViewColor], s.viewColor);
        // The station is drawn at every step, including those that load nothing.
        EXPECT_EQ(x.labelKinds(), std::vector<int>({31}));
    }

    // A load that fails ends the picture and is tried again the next time.
    x.scheme.failLoad = true;
    // The first project again. The last one loaded was the second, so a load is due, and it fails.
    t.rows.ID_Geodetic = x.project;
    EXPECT_THROW(x.compose(), VlmError);
    x.scheme.failLoad = false;
    x.compose();
    // Three from the steps, the failed one, which is counted before it throws, and the repeat. Had
    // the failure been remembered as loaded, the count would stop at 4.
    EXPECT_EQ(x.scheme.loads, 5);

    // The LinkScope in x clears the link once more at the end, which changes nothing.
    TraverseSchemeLink::Set(nullptr);
    x.compose();
    EXPECT_TRUE(x.records().empty()) << "unconnected, nothing is drawn";
    EXPECT_TRUE(x.labels().empty());
}

VLM_BOTH_BACKENDS(PictureTraverse, RotateTurnsLabelsWithPoints, DrawDb& t) {
    Traverse x(t);
    const TMapStation a = station("A", 1, 0, 0, 10, 90, 90), b = station("B", 2, 10, 0);
    x.scheme.scheme = {object(6, {a, b})};
    struct Seen {
        double side;   // the side A-B on the device, degrees clockwise from x
        double name;   // where A's name lies from A
        double angle;  // where A's angle starts from A
        double length; // the length's text angle
    };
    auto look = [&] {
        const QPoint da = Traverse::device(x.page(a)), db = Traverse::device(x.page(b));
        const TLabelRecord* n = x.label(32, 0);
        const TLabelRecord* g = x.label(35, 0);
        const TLabelRecord* l = x.label(34, 0);
        EXPECT_TRUE(n && g && l);
        if (!n || !g || !l)
            return Seen{};
        const double nx = n->Value(9) + (n->Value(15) - n->Value(13)) / 2 - da.x();
        const double ny = n->Value(10) + (n->Value(16) - n->Value(14)) / 2 - da.y();
        return Seen{deviceAngle(db.x() - da.x(), db.y() - da.y()), deviceAngle(nx, ny),
                    deviceAngle(g->Value(9) - da.x(), g->Value(10) - da.y()), l->Angle};
    };
    x.compose();
    const Seen straight = look();
    // Only the parcel's row changes. The project is the same, so the stations are not loaded again
    // and the turn has to come from the drawing.
    x.c.t.exec(QStringLiteral("UPDATE \"Object\" SET \"Rotate\" = 30 WHERE \"ID_Object\" = ?"), {x.c.parcel});
    x.compose();
    const Seen turned = look();
    // The side is 10 m, or 20 mm at 1:500, about 76 pixels at 96 dpi, so rounding shifts its
    // direction by less than a degree.
    EXPECT_NEAR(turnBetween(straight.side, turned.side), 30, 1);
    // Names lie close to their point: at 12 pixels, one pixel of rounding is already about 5
    // degrees, hence the wider margin.
    EXPECT_NEAR(turnBetween(straight.name, turned.name), 30, 6);
    EXPECT_NEAR(turnBetween(straight.angle, turned.angle), 30, 6);
    // The text's angle is a number in the record and not measured from pixels, so it is compared
    // exactly.
    EXPECT_EQ(turned.length - straight.length, 30);
    // Compared as lines, with period 180, because a text may be turned round to stay readable and
    // still lie along its side.
    EXPECT_NEAR(turnBetween(turned.side, turned.length, 180), 0, 1) << "the length lies along its side";
}

// A turned parcel turns the traverse's labels as it turns its own: the
// length of a boundary side and the name of a traverse station both move
// round their anchors by the parcel's turn, clockwise on the screen, as the
// points themselves do.
VLM_BOTH_BACKENDS(PictureTraverse, LabelsTurnAsTheParcelLabels, DrawDb& t) {
    Traverse x(t);
    // Gives the parcel a boundary, so that it has side lengths of its own to compare with.
    // SquareRing takes the northing first.
    x.c.t.addBoundary(x.c.t.addContour(x.c.parcel), SquareRing(N0, E0, 20));
    const TMapStation a = station("A", 1, 0, 0, 10, 90, 90), b = station("B", 2, 10, 0);
    x.scheme.scheme = {object(6, {a, b})};
    struct Seen {
        double length; // where the first boundary length lies from its side's middle
        double name;   // where A's name lies from A
    };
    // The middle of the label's box, from its corners in values 13 to 16.
    auto centre = [](const TLabelRecord& l) {
        return QPointF((l.Value(13) + l.Value(15)) / 2, (l.Value(14) + l.Value(16)) / 2);
    };
    auto look = [&] {
        const TLabelRecord* n = x.label(32, 0);
        // A copy of all labels, the parcel's included; the iterator found below points into it, so
        // it has to live until the values are read.
        const std::vector<TLabelRecord> all = x.c.labels();
        const auto l = std::find_if(all.begin(), all.end(),
                                    [](const TLabelRecord& r) { return r.Kind == LabelKind::SegmentLength; });
        EXPECT_TRUE(n && l != all.end());
        if (!n || l == all.end())
            return Seen{};
        // Values 11 and 12 of a length are its side's middle in page units, so they go through
        // device() before they are compared with the box in pixels.
        const QPoint mid = Traverse::device(QPointF(l->Value(11), l->Value(12)).toPoint());
        const QPoint da = Traverse::device(x.page(a));
        const QPointF lc = centre(*l), nc = centre(*n);
        return Seen{deviceAngle(lc.x() - mid.x(), lc.y() - mid.y()),
                    deviceAngle(nc.x() - da.x(), nc.y() - da.y())};
    };
    x.c.recalc();
    const Seen straight = look();
    x.c.t.exec(QStringLiteral("UPDATE \"Object\" SET \"Rotate\" = 30 WHERE \"ID_Object\" = ?"), {x.c.parcel});
    x.c.recalc();
    const Seen turned = look();
    // Both turns are held to the same 30 degrees with the same margin, so a traverse label turning
    // the opposite way to the parcel's own would fail here.
    EXPECT_NEAR(turnBetween(straight.length, turned.length), 30, 6);
    EXPECT_NEAR(turnBetween(straight.name, turned.name), 30, 6);
}

VLM_BOTH_BACKENDS(PictureTraverse, ProjectOfTheGeodeticModule, DrawDb& t) {
    DbConnection* oldMain = DbConnection::main();
    DbConnection::setMain(&t.conn);
    // Declared before dm3, so it runs after the module is destroyed. It resets DM3 and the main
    // connection even when an ASSERT leaves the test early.
    struct Restore {
        DbConnection* c;
        ~Restore() {
            DM3 = nullptr;
            DbConnection::setMain(c);
        }
    } restore{oldMain};
    Traverse x(t);
    // A second project with HV set, so its names go to the left; the side of the name then shows
    // which project's settings were read.
    const int measuredLeft = x.addProject(true);
    TDM3 dm3;
    DM3 = &dm3;
    dm3.Create();
    // With no current rows supplied by the test, the project has to come from the row on which the
    // module's TGeodetic stands.
    t.doc->Current = nullptr;
    x.scheme.scheme = {object(
        6, {station("A", 11, 0, -10, 10, 0), station("B", 12, 0, 0, 10, 90, 180), station("C", 13, 10, 0)})};
    const struct {
        int project;
        int loads;
        int side; // where B's name lies
    } cases[] = {{x.project, 1, 12}, {measuredLeft, 2, -12}, {measuredLeft, 2, -12}, {x.project, 3, 12}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.project);
        ASSERT_TRUE(dm3.TGeodetic->locate(QStringLiteral("ID_Geodetic"), k.project));
        x.compose();
        EXPECT_EQ(x.scheme.loads, k.loads);
        const TLabelRecord* l = x.label(32, 1);
        ASSERT_TRUE(l);
        const QPoint d = Traverse::device(x.page(station("B", 12, 0, 0)));
        // B is the middle station with an angle of 180, as in the HV cases above: +12 is to its
        // right, -12 to its left.
        EXPECT_EQ(l->Value(9) + (l->Value(15) - l->Value(13)) / 2, d.x() + k.side);
    }
}

TEST(PictureTraverse, WrittenLabelsAnsweredAsTheFileAnswers) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vlm.lbl"));
    LabelIndexWriter w(file);
    // Ten characters longer than what is stored: the cases below find it by its first 50 and not
    // by the full text.
    const QString longText = QString(60, QChar(u'Ж'));
    // The first text has blanks at both ends, which are gone when it is searched for; the last is
    // an empty text at (0, 0), a label that must be found like the others.
    for (const auto& [text, e, n] : {std::tuple{QStringLiteral("  Т12 "), 1300000.5, 5400000.25},
                                     std::tuple{longText, 1.0, 2.0}, std::tuple{QString(), 0.0, 0.0}}) {
        TLabelRecord r;
        r.Text = text;
        r.Value(1) = e;
        r.Value(2) = n;
        w.WriteLabelRecord(r);
    }
    // Besides the hits, each miss changes one thing: the case of the letter, a northing 0.01 off,
    // or the two coordinates swapped. The last one pairs a written text with the place of another
    // label.
    const struct {
        QString text;
        double e, n;
        bool found;
    } cases[] = {
        {QStringLiteral("Т12"), 1300000.5, 5400000.25, true},
        {QStringLiteral("т12"), 1300000.5, 5400000.25, false},
        {QStringLiteral("Т12"), 1300000.5, 5400000.26, false},
        {QStringLiteral("Т12"), 5400000.25, 1300000.5, false},
        {longText, 1, 2, false},
        {longText.left(50), 1, 2, true},
        {QString(), 0, 0, true},
        {QStringLiteral("Т12"), 0, 0, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text.toStdString());
        // The writer, still open, and the file on disk must give the same answer, so either may be
        // asked while labels are being written.
        EXPECT_EQ(w.HasLabel(k.e, k.n, k.text), k.found);
        EXPECT_EQ(LabelIndex::HasLabel(file, k.e, k.n, k.text), k.found);
    }
}
