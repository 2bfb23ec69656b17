// The double click of the editor's pictures by tool, on both back ends: the
// edit tool deletes the vertex and inserts none, the draw tool adds its
// second press and finishes, the ruler ends its line, and the pick and
// label tools do nothing where nothing is.
#include "drawing/DoubleClick.h"
#include "drawing/DrawingInteraction.h"
#include "drawing/ParcelRecords.h"
#include "drawing/PictureOverlays.h"
#include "drawing/tests/PictureFixture.h"
#include "testsupport/ScriptedPrompt.h"

using namespace VlmTypes;

namespace {
struct Clicks {
    Composition c;
    PictureOverlays ov;
    DrawingInteraction d;
    ParcelRecords records;
    DrawingDoubleClick dbl;
    QStringList cards;
    // The window's double click: the one under test.
    struct Window final : EditorWindowSteps {
        DrawingDoubleClick& Dbl;
        explicit Window(DrawingDoubleClick& dbl) : Dbl(dbl) {}
        void VlmImageDblClick() override { Dbl.VlmImageDblClick(); }
    } window{dbl};
    explicit Clicks(DrawDb& t) : c(t), ov(*c.pc), d(*t.doc), records(*t.doc), dbl(d, records) {
        d.Composer = c.pc.get();
        d.Overlays = &ov;
        t.doc->CanEditPoints = [] { return true; };
        t.host.Window.Install(window);
        records.ShowCard = [this](const QString& name, const QString& mode) {
            cards << name + QLatin1Char(' ') + mode;
            return QStringLiteral("Cancel");
        };
        t.host.LVLayer.Caption = QStringLiteral("участок");
        t.host.LVLayer.EditImage = EditorHost::ImageEditable;
    }
    QPoint px(double E, double N) const { return c.t.doc->WorldToScreen(E, N); }
    DrawMouseEvent ev(QPoint p) const {
        DrawMouseEvent e;
        e.Button = Qt::LeftButton;
        e.Buttons = Qt::LeftButton;
        e.X = p.x();
        e.Y = p.y();
        return e;
    }
    int ringObject(int contour) const {
        for (int i = 0; i < c.t.doc->Model.Items.size(); ++i)
            if (c.t.doc->Model.Items[i].LayerKind == LayerParcel &&
                c.t.doc->Model.Items[i].ID_Polygon == contour)
                return i;
        return -1;
    }
};
} // namespace

VLM_BOTH_BACKENDS(DoubleClick, EditToolDeletesTheVertexAndInsertsNone, DrawDb& t) {
    Clicks k(t);
    const int contour = t.addContour(k.c.parcel);
    t.addBoundary(contour, SquareRing(5000, 1000, 10));
    k.c.recalc();
    const int obj = k.ringObject(contour);
    ASSERT_GE(obj, 0);
    const int before = t.count("Point", "ID_Polygon = ?", {contour});

    // On a vertex that also lies on a segment: deleted, nothing inserted.
    k.d.Down = DrawingInteraction::TbEdit;
    k.d.EditHit = TSelObjectItem{obj, 1, -1, true, true, true, 5010, 1000};
    k.d.StartE = 1000;
    k.d.StartN = 5005;
    k.dbl.VlmImageDblClick();
    EXPECT_EQ(t.count("Point", "ID_Polygon = ?", {contour}), before - 1);
    EXPECT_FALSE(k.d.EditHit.OnSegment);

    // On a segment only: a vertex at the press point after the hit's vertex.
    k.c.recalc();
    k.d.EditHit = TSelObjectItem{k.ringObject(contour), 0, -1, true, false, true, 5005, 1000};
    k.dbl.VlmImageDblClick();
    EXPECT_EQ(t.count("Point", "ID_Polygon = ?", {contour}), before);
    EXPECT_EQ(t.count("Point", "ID_Polygon = ? AND X = 5005 AND Y = 1000", {contour}), 1);
}

VLM_BOTH_BACKENDS(DoubleClick, DrawToolAddsItsSecondPressThenFinishes, DrawDb& t) {
    Clicks k(t);
    const int contour = t.addContour(k.c.parcel);
    k.c.recalc();
    k.d.SetTool(DrawingInteraction::TbDraw);
    for (const auto& [e, n] : {std::pair{1000.0, 5000.0}, std::pair{1000.0, 5010.0}}) {
        k.d.VlmImageMouseDown(k.ev(k.px(e, n)));
        DrawMouseEvent up = k.ev(k.px(e, n));
        up.Buttons = {};
        k.d.VlmImageMouseUp(up);
    }
    const QPoint third = k.px(1010, 5010);
    k.d.VlmImageMouseDown(k.ev(third));
    DrawMouseEvent up = k.ev(third);
    up.Buttons = {};
    k.d.VlmImageMouseUp(up);
    // The double click's second press at the fourth place, then its step.
    k.d.DoubleClickPress(k.ev(k.px(1010, 5000)));
    EXPECT_FALSE(k.d.Tracking);
    EXPECT_EQ(t.count("Point", "ID_Polygon = ?", {contour}), 5) << "four points and the closing one";
}

VLM_BOTH_BACKENDS(DoubleClick, RulerPickAndLabelWhereNothingIs, DrawDb& t) {
    Clicks k(t);
    const int contour = t.addContour(k.c.parcel);
    t.addBoundary(contour, SquareRing(5000, 1000, 10));
    k.c.recalc();
    const QStringList before = t.snapshot("Point");

    k.d.Down = DrawingInteraction::TbLen;
    k.d.PickedPoints = {TCorner{5000, 1000, 0, 0, 0}, TCorner{5010, 1000, 0, 0, 0}};
    k.d.DrawingActive = k.d.Tracking = k.d.MenuShown = true;
    k.dbl.VlmImageDblClick();
    EXPECT_TRUE(k.d.PickedPoints.empty());
    EXPECT_FALSE(k.d.DrawingActive || k.d.Tracking || k.d.MenuShown);

    // Empty space far from the parcel, a label whose key is 0.
    k.d.Down = DrawingInteraction::TbPick;
    const QPoint away = k.px(900, 4900);
    k.d.DownPixelX = away.x();
    k.d.DownPixelY = away.y();
    k.dbl.VlmImageDblClick();
    k.d.Down = DrawingInteraction::TbLabel;
    k.d.LabelHit = TSelLabelItem{0, 2, 0, {}};
    k.dbl.ReadLabel = [](int) { return TLabelRecord(); };
    k.dbl.VlmImageDblClick();
    EXPECT_TRUE(k.cards.isEmpty());
    EXPECT_EQ(t.snapshot("Point"), before);

    // The parcel's own contour under the pick: its card.
    k.d.Down = DrawingInteraction::TbOffset;
    const QPoint inside = k.px(1000, 5005);
    k.d.DownPixelX = inside.x();
    k.d.DownPixelY = inside.y();
    k.dbl.VlmImageDblClick();
    EXPECT_EQ(k.cards, QStringList{QStringLiteral("NewObject Edit")});
}
