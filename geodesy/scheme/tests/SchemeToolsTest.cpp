// The scheme's mouse tools fed press, move and release records: presets and
// the typed scale, zoom clicks and rectangles, panning, and a dragged label
// written into its row, on both back ends.
#include "geodesy/scheme/SchemeTools.h"
#include "geodesy/tests/GeodeticFixture.h"

namespace {
// The names in this test include Cyrillic ones such as "К2", whose bytes are UTF-8. Reading them
// as Latin-1 would give a name that no row holds, and a lookup by it would find nothing.
QString u(const char* s) {
    return QString::fromUtf8(s);
}
using B = SchemeTools::Button;

// The member order matters: scheme holds on to parts of g, and tools to scheme and g, so each is
// built after what it refers to and destroyed before it.
struct SchemeProject {
    GeoProject g;
    TraverseSchemeData scheme{g.dm3, g.calc};
    SchemeTools tools{scheme, g.dm3};
    explicit SchemeProject(DbKind kind) : g(kind) {
        // In X north, Y east: the side from A runs 100 m at direction 90, so station 1 falls on
        // (1000, 2100).
        g.fixed(u("A"), 1000, 2000);
        g.station(1, u("A"), 0, 100, 90);
        g.station(1, u("1"), 90, 100);
        g.station(1, u("2"), 0, 0);
        g.m.run("Insert Into Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint, X, Y, L) "
                "Values (?, 1, 1, 'К1', 1050, 2050, 20)",
                {g.project});
        g.m.run("Insert Into Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint, X, Y, L) "
                "Values (?, 1, 2, 'К2', 1060, 2060, 20)",
                {g.project});
        // The pickets were inserted by plain SQL, past the datasets, so these are refreshed before
        // the calculation and the scheme work on them.
        for (Dataset* ds : {g.dm3.TGeoStation, g.dm3.TGeoProj, g.dm3.TGeoPoint})
            ds->refresh();
        g.calc.Recalculate(false, false);
        // The size comes first because FitAll derives the scale from it: 800 by 600 pixels at 96
        // dpi are about 21167 by 15875 hundredths of a millimetre.
        scheme.SetDrawingArea(800, 600, 96);
        scheme.FitAll();
    }
    // The pixel of a ground point in the current view.
    QPoint pixel(double e, double n) const {
        // Scale turns metres into hundredths of a millimetre, and kx and ky are such units per
        // pixel. At Scale 200 a point 50 m east of the centre lies 10000 units, or 378 pixels, to
        // the right. North is subtracted because pixel rows grow downward.
        const auto& s = scheme;
        return QPoint(int(std::lround(((e - s.CentreE) * s.Scale + s.W / 2) / s.kx)),
                      int(std::lround((s.H / 2 - (n - s.CentreN) * s.Scale) / s.ky)));
    }
    // Plays a whole gesture in the order the tools expect. With from equal to to it is a plain
    // click; otherwise the halfway move makes the tools follow more than one step before the
    // release.
    void drag(B button, QPoint from, QPoint to) {
        tools.MouseDown(button, from.x(), from.y());
        tools.MouseMove(button, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
        tools.MouseMove(button, to.x(), to.y());
        tools.MouseUp(button, to.x(), to.y());
    }
};
} // namespace

VLM_BOTH_BACKENDS(SchemeTools, ScalesAndZoom, DbKind kind) {
    SchemeProject p(kind);
    auto& s = p.scheme;
    EXPECT_EQ(SchemeTools::ScaleHints().size(), 17u);
    // Scale is 100000 divided by the denominator, so 1:500 gives 200. The checks here rely on
    // preset 1 being 1:1, 5 being 1:500 and 6 being 1:1000.
    p.tools.NSClick(5);
    EXPECT_DOUBLE_EQ(s.Scale, 200);
    EXPECT_EQ(s.StatusText[0], QStringLiteral("M 1:500"));
    EXPECT_EQ(s.EditScale, QStringLiteral("500"));
    // Text that is no number, zero and a negative number must all be refused before the view
    // changes, so Scale is read again after each throw.
    for (const char* bad : {"abc", "0", "-500"}) {
        EXPECT_THROW(p.tools.EditScaleEnter(QString::fromLatin1(bad)), VlmError) << bad;
        EXPECT_DOUBLE_EQ(s.Scale, 200) << "the view kept";
    }
    p.tools.EditScaleEnter(QStringLiteral(" 1000 "));
    EXPECT_DOUBLE_EQ(s.Scale, 100);

    // Zoom clicks keep the centre; in at 1:1 stays at 1:1.
    p.tools.TBZoomClick();
    const double e = s.CentreE, n = s.CentreN;
    p.drag(B::Left, {300, 200}, {300, 200});
    EXPECT_DOUBLE_EQ(s.Scale, 200);
    // The click lies far from the middle of the window, so a tool that centred on the clicked
    // pixel would fail the two checks of the centre.
    p.drag(B::Right, {10, 20}, {10, 20});
    EXPECT_DOUBLE_EQ(s.Scale, 100);
    EXPECT_DOUBLE_EQ(s.CentreE, e);
    EXPECT_DOUBLE_EQ(s.CentreN, n);
    p.tools.NSClick(1);
    p.drag(B::Left, {5, 5}, {5, 5});
    // 1:1 is the upper limit, 100000 / 1; doubling it would give 200000.
    EXPECT_DOUBLE_EQ(s.Scale, 100000);
    EXPECT_EQ(s.StatusText[0], QStringLiteral("M 1:1"));

    // A rectangle of 100 by 50 m: fitted with a margin of a tenth, or its
    // middle half shown; a flat one zooms by two.
    p.tools.NSClick(6);
    // The drag runs from the lower left to the upper right, so its pixel height is negative and
    // the tool has to order the corners itself.
    const QPoint a = p.pixel(e - 50, n - 25), b = p.pixel(e + 50, n + 25);
    // Pixels are whole numbers, about 0.26 m each at 1:1000, so the expected values below start
    // from the ground under the rounded corners and not from the nominal 100 by 50 m.
    const QPointF wa = s.PixelToWorld(a.x(), a.y()), wb = s.PixelToWorld(b.x(), b.y());
    const double w = std::abs(wb.x() - wa.x()), h = std::abs(wb.y() - wa.y());
    EXPECT_NEAR(w, 100, 1);
    EXPECT_NEAR(h, 50, 1);
    p.drag(B::Left, a, b);
    // With w near 100 and h near 50 the width decides: 21167 / 110 is about 192, against 15875 /
    // 55 or about 289.
    EXPECT_DOUBLE_EQ(s.Scale, std::min(s.W / (1.1 * w), s.H / (1.1 * h)));
    EXPECT_DOUBLE_EQ(s.CentreE, (wa.x() + wb.x()) / 2);
    EXPECT_DOUBLE_EQ(s.CentreN, (wa.y() + wb.y()) / 2);
    p.tools.NSClick(6);
    // The pixels a and b belong to the view at 1:1000 round e and n. The left drag changed both
    // scale and centre, so both are put back before the same pixels are used again.
    s.CentreE = e, s.CentreN = n;
    p.drag(B::Right, a, b);
    EXPECT_DOUBLE_EQ(s.Scale, std::min(s.W / (w / 2), s.H / (h / 2)));
    p.tools.NSClick(6);
    p.drag(B::Left, a, QPoint(b.x(), a.y()));
    EXPECT_DOUBLE_EQ(s.Scale, 200) << "flat: zoomed by two";
}

VLM_BOTH_BACKENDS(SchemeTools, PanAndFrame, DbKind kind) {
    SchemeProject p(kind);
    auto& s = p.scheme;
    p.tools.TBMoveClick();
    const double e = s.CentreE, n = s.CentreN, scale = s.Scale;
    p.drag(B::Left, {100, 100}, {100, 100});
    EXPECT_EQ(s.CentreE, e) << "no movement, no pan";
    EXPECT_EQ(s.CentreN, n);
    p.tools.MouseDown(B::Left, 100, 100);
    p.tools.MouseMove(B::Left, 130, 120);
    EXPECT_EQ(p.tools.FrameMode, 1);
    EXPECT_EQ(p.tools.PanOffset(), QPoint(30, 20)) << "the picture follows the mouse";
    p.tools.MouseUp(B::Left, 130, 120);
    // Moving the picture right shows ground further west, so E falls; moving it down shows ground
    // further north, so N grows. At 1:500, 30 pixels would be 30 × 26.46 / 200, about 3.97 m.
    EXPECT_DOUBLE_EQ(s.CentreE, e - 30 * s.kx / scale);
    EXPECT_DOUBLE_EQ(s.CentreN, n + 20 * s.ky / scale);
    EXPECT_EQ(p.tools.FrameMode, 0);
    p.tools.TBZoomClick();
    p.tools.MouseDown(B::Left, 10, 10);
    p.tools.MouseMove(B::Left, 50, 40);
    EXPECT_EQ(p.tools.FrameRect(), QRect(QPoint(10, 10), QPoint(50, 40)));
    EXPECT_EQ(p.tools.cursor, SchemeTools::Cursor::ZoomIn);
    p.tools.MouseMove(B::Right, 50, 40);
    EXPECT_EQ(p.tools.cursor, SchemeTools::Cursor::ZoomOut);
}

// A station's name dragged 10 px right and 5 down: its row's offsets grow by
// -10 and -5, the label is drawn there, also after the objects are read
// again; side lengths of a picket group move nothing.
VLM_BOTH_BACKENDS(SchemeTools, LabelDragged, DbKind kind) {
    SchemeProject p(kind);
    auto& s = p.scheme;
    s.NShowLine = true;
    s.RedrawScheme();
    // The result points into SchemeLabels, which a redraw fills anew, so it is looked up again
    // after every step that redraws.
    auto find = [&](int kind, const QString& text) -> const TSchemeLabel* {
        for (const TSchemeLabel& l : s.SchemeLabels)
            if (l.Kind == kind && l.Text == text)
                return &l;
        return nullptr;
    };
    const TSchemeLabel* name = find(TSchemeLabel::StationName, u("1"));
    ASSERT_NE(name, nullptr);
    const QPoint at(int((name->Left + name->Right) / 2), int((name->Top + name->Bottom) / 2));
    // Copied now, because the pointer cannot be used for comparison once the drag has redrawn the
    // labels.
    const double x0 = name->PosX, y0 = name->PosY;
    p.tools.TbLabelClick();
    p.tools.MouseMove(B::None, at.x(), at.y());
    EXPECT_EQ(p.tools.cursor, SchemeTools::Cursor::HandPoint);
    p.tools.MouseDown(B::Left, at.x(), at.y());
    p.tools.MouseMove(B::Left, at.x() + 10, at.y() + 5);
    EXPECT_TRUE(p.tools.LabelDragged());
    EXPECT_EQ(p.tools.LabelDragOffset(), QPoint(10, 5));
    p.tools.MouseUp(B::Left, at.x() + 10, at.y() + 5);
    // The sign is opposite to the drag, and the axes are crossed: mnY takes the horizontal offset
    // and mnX the vertical one.
    EXPECT_DOUBLE_EQ(p.g.stationValue(1, u("1"), "mnY"), -10);
    EXPECT_DOUBLE_EQ(p.g.stationValue(1, u("1"), "mnX"), -5);
    name = find(TSchemeLabel::StationName, u("1"));
    ASSERT_NE(name, nullptr);
    EXPECT_NEAR(name->PosX, x0 + 10, 1);
    EXPECT_NEAR(name->PosY, y0 + 5, 1);
    // Clearing the flag makes the redraw read the rows, so the label can only stay in place if the
    // offsets were really stored.
    s.ObjectsLoaded = false;
    s.RedrawScheme();
    name = find(TSchemeLabel::StationName, u("1"));
    ASSERT_NE(name, nullptr);
    EXPECT_NEAR(name->PosX, x0 + 10, 1) << "kept after reading the rows again";

    const QStringList before = p.g.snapshot();
    int group = -1;
    for (int k = 0; k < s.SchemeObjects.size(); ++k)
        if (s.SchemeObjects[k].Kind == SchemeKind::PicketGroup)
            group = k;
    ASSERT_GE(group, 0);
    for (const TSchemeLabel& l : s.SchemeLabels)
        EXPECT_FALSE(l.Kind == TSchemeLabel::SideLength && l.ObjectIndex == group);
    // Even a length label made up on a picket (whose key may be a station's
    // too) moves no row.
    TSchemeLabel fake;
    fake.Kind = TSchemeLabel::SideLength;
    fake.ObjectIndex = group;
    fake.Key = int(std::lround(s.SchemeObjects[group].Stations.back().Key));
    fake.Left = 0, fake.Top = 0, fake.Right = 20, fake.Bottom = 20;
    // Added after the last redraw on purpose: another one would rebuild the list without it. Its
    // box from 0 to 20 covers the press at (10, 10).
    s.SchemeLabels.push_back(fake);
    p.drag(B::Left, {10, 10}, {17, 17});
    EXPECT_EQ(p.g.snapshot(), before);
    // A press on nothing drags nothing.
    p.drag(B::Left, {0, 0}, {20, 20});
    EXPECT_EQ(p.g.snapshot(), before);
}

// Centring on the data: the current picket keeps the scale; the stations
// and pickets (zero coordinates left out) are fitted with a tenth's margin.
VLM_BOTH_BACKENDS(SchemeTools, CentreOnData, DbKind kind) {
    SchemeProject p(kind);
    auto& s = p.scheme;
    for (Dataset* ds : {p.g.dm3.SGeoProj, p.g.dm3.SGeoPoint, p.g.dm3.TGeoPoint})
        ds->refresh();
    p.tools.NSClick(6);
    p.g.dm3.TGeoPoint->locate(QStringLiteral("NChildPoint"), u("К2"));
    p.tools.CentreOnData(1);
    EXPECT_DOUBLE_EQ(s.CentreE, p.g.dm3.TGeoPoint->fieldByName(QStringLiteral("Y")).AsFloat());
    EXPECT_DOUBLE_EQ(s.CentreN, p.g.dm3.TGeoPoint->fieldByName(QStringLiteral("X")).AsFloat());
    EXPECT_DOUBLE_EQ(s.Scale, 100);
    double minE = 1e18, maxE = -1e18, minN = 1e18, maxN = -1e18;
    QSqlQuery q = p.g.m.run("Select X, Y From Geoproject Union All Select X, Y From Geopoint");
    while (q.next()) {
        const double n = q.value(0).toDouble(), e = q.value(1).toDouble();
        // Each coordinate is judged by itself, as zero means missing: a row with X = 0 and Y =
        // 2100 still widens the range of E.
        if (e != 0)
            minE = std::min(minE, e), maxE = std::max(maxE, e);
        if (n != 0)
            minN = std::min(minN, n), maxN = std::max(maxN, n);
    }
    p.tools.CentreOnData(4);
    EXPECT_DOUBLE_EQ(s.CentreE, (minE + maxE) / 2);
    EXPECT_DOUBLE_EQ(s.CentreN, (minN + maxN) / 2);
    EXPECT_DOUBLE_EQ(s.Scale, 100) << "mode 4 keeps the scale";
    p.tools.CentreOnData(2);
    EXPECT_DOUBLE_EQ(s.Scale, std::min(s.W / (1.1 * (maxE - minE)), s.H / (1.1 * (maxN - minN))));
    // Without stations nothing happens.
    p.g.m.run("Delete From Geoproject");
    // The rows were deleted by plain SQL, so the dataset keeps showing them until it is refreshed.
    p.g.dm3.TGeoProj->refresh();
    const double e = s.CentreE;
    p.tools.CentreOnData(1);
    EXPECT_EQ(s.CentreE, e);
}
