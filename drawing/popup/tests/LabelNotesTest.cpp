// The labelling annotations of PMenuPick on both back ends: where the seven
// kinds of label sit on a 10 m square at 1:500, the layer they take, one
// transaction per command, and the enabling of the menu.
#include "drawing/DrawingInteraction.h"
#include "drawing/popup/DrawingPopup.h"
#include "drawing/popup/tests/EnabledItems.h"
#include "drawing/tests/DrawingFixture.h"
#include "drawing/tests/PictureFixture.h"
#include "drawing/tests/RecordingEditorServices.h"

#include "common/PrecisionRounding.h"
#include "testsupport/ScriptedPrompt.h"

#include <cmath>
#include <numbers>

using namespace DrawingPopup;

namespace {
// A parcel with one 10 m square contour, loaded, selected and ready for the pick popup. Tests run
// a command and read the result back from the Note table through rows.
struct Labelled {
    DrawDb& t;
    TDrawPopup popup{*t.doc};
    int parcel = 0;

    // The caption of the active layer decides the ID_Layer that new labels get, so it is a
    // parameter. The model is loaded before select, because the selection refers to an object by
    // its index in the model.
    explicit Labelled(DrawDb& db, const QString& layer = QStringLiteral("обозначения")) : t(db) {
        parcel = t.addParcel();
        const int contour = t.addContour(parcel);
        t.addBoundary(contour, SquareRing(100, 200, 10));
        t.doc->LoadModel(true);
        select();
        t.host.LVLayer.Caption = layer;
        t.host.LVLayer.EditImage = EditorHost::ImageEditable;
    }
    // The square at 1:500, selected (a reload clears the selection).
    void select() {
        t.doc->Selection.Items = {VlmTypes::TSelObjectItem{.ObjectIndex = 0}};
        // 8.3 pixels to a metre, so label offsets given in pixels become metres by division: 20
        // pixels are about 2.41 m.
        t.doc->PixelsPerMetre = 8.3;
    }
    struct Row {
        QString note;
        double x, y;
        // Kept as a QVariant because a null layer and layer 0 are different results, and toInt
        // would turn both into 0.
        QVariant layer;
    };
    // Besides collecting the rows, this checks the type 0, font size 6 and text colour 0 of each
    // one. Ordering by SortNumber makes row 0 the label of the first vertex or side.
    std::vector<Row> rows() const {
        std::vector<Row> r;
        QSqlQuery q =
            TestDb::runOn(t.conn, "Select Note, X, Y, ID_Layer, ID_Type, FontSize, TextColor From Note "
                                  "Order By SortNumber");
        while (q.next()) {
            EXPECT_EQ(q.value(4).toInt(), 0);
            EXPECT_EQ(q.value(5).toInt(), 6);
            EXPECT_EQ(q.value(6).toInt(), 0);
            r.push_back({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3)});
        }
        return r;
    }
};
// One pixel in metres, about 0.12; the expected positions below are written as multiples of it.
const double p = 1 / 8.3;
const double c45 = std::cos(std::numbers::pi / 4);
} // namespace

VLM_BOTH_BACKENDS(LabelNotes, SevenLabelsOfASquareAt500, DrawDb& t) {
    Labelled l(t);
    // The ring repeats its first corner at the end: five points but four sides. That is why labels
    // per vertex come in fives below and labels per side in fours.
    ASSERT_EQ(l.t.doc->Model.Items[0].Points.size(), 5);
    // The bisector of the first corner: direction 0 plus half the model's
    // inner angle (a right angle as the model measures it).
    const double cutIn = l.t.doc->Model.Items[0].Points[0].CutIn;
    ASSERT_NEAR(cutIn, 90, 0.02);
    // The expected positions use the measured angle, which may differ slightly from 90; an exact
    // right angle could miss the 1e-6 tolerance below.
    const double cA = std::cos(cutIn / 2 * std::numbers::pi / 180),
                 sA = std::sin(cutIn / 2 * std::numbers::pi / 180);
    const struct {
        // The side label N178, for example, starts from the middle of the first side (105, 200)
        // and is shifted by +15 and -20 pixels, to about (106.81, 197.59).
        const char* item;
        size_t count;
        // the first row: the parcel's, or that of the first vertex or side
        const char* note;
        double x, y;
    } cases[] = {
        {"N172", 1, "100,000", 105 + 20 * p, 205},
        {"N173", 1, "40,00", 105 - 20 * p, 205},
        {"N175", 5, "", 100 - 20 * p * cA + 15 * p, 200 - 20 * p * sA},
        {"N176", 5, "1", 100 + 20 * p * cA + 15 * p, 200 + 20 * p * sA},
        {"N178", 4, "10,00", 105 + 15 * p, 200 - 20 * p},
        {"N179", 5, "90°0’", 100 + 30 * p * cA + 15 * p, 200 + 30 * p * sA},
        {"N180", 5, "0°0’0,0\"", 100 + 30 * p + 15 * p, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Each kind starts from an empty table and a renewed selection, so the count belongs to
        // one command.
        t.run("Delete From Note");
        l.select();
        DrawingPopup::LabelKind kind;
        ASSERT_TRUE(LabelKindOf(QString::fromLatin1(c.item), kind));
        l.popup.AddLabels(kind);
        const auto rows = l.rows();
        ASSERT_EQ(rows.size(), c.count);
        // The measured angle can add seconds to the text, so a beginning such as "90°0’" is enough
        // if the label ends with the seconds sign. The test of *c.note keeps an expected empty
        // text exact, since each string starts with an empty one.
        EXPECT_TRUE(
            rows[0].note == QString::fromUtf8(c.note) ||
            (*c.note && rows[0].note.startsWith(QString::fromUtf8(c.note)) && rows[0].note.endsWith('"')))
            << rows[0].note.toStdString();
        EXPECT_NEAR(rows[0].x, c.x, 1e-6);
        EXPECT_NEAR(rows[0].y, c.y, 1e-6);
        EXPECT_EQ(rows[0].layer.toInt(), 0) << "the layer of the active annotation layer";
        // A null would also have passed as 0 in the line above.
        EXPECT_FALSE(rows[0].layer.isNull());
    }
    // The second vertex's direction label: half of 90 degrees.
    EXPECT_EQ(l.rows()[1].note, QStringLiteral("90°0’0,0\""));
    // The table still holds the rows of N180, the last case. The second vertex is (110, 200), and
    // its label lies 30 pixels along the 45 degree direction plus 15 pixels in x, at about
    // (114.36, 202.56).
    EXPECT_NEAR(l.rows()[1].x, 110 + 30 * p * c45 + 15 * p, 1e-6);
    EXPECT_NEAR(l.rows()[1].y, 200 + 30 * p * c45, 1e-6);
}

VLM_BOTH_BACKENDS(LabelNotes, LayerScaleAndOneTransaction, DrawDb& t) {
    // The plan layer is no annotation layer: the table's own ID_Layer.
    {
        // The same popup goes through all the steps below; each one clears the table and selects
        // again, then changes a single condition.
        Labelled l(t, QStringLiteral("план"));
        l.popup.AddLabels(DrawingPopup::LabelKind::Area);
        ASSERT_EQ(l.rows().size(), 1u);
        EXPECT_TRUE(l.rows()[0].layer.isNull());
        // "чертёж" open for editing: layer 3; read-only: the default again.
        t.run("Delete From Note");
        l.select();
        t.host.LVLayer.Caption = QStringLiteral("чертёж");
        l.popup.AddLabels(DrawingPopup::LabelKind::Area);
        EXPECT_EQ(l.rows()[0].layer.toInt(), 3);
        t.run("Delete From Note");
        l.select();
        t.host.LVLayer.EditImage = EditorHost::ImageReadOnly;
        l.popup.AddLabels(DrawingPopup::LabelKind::Area);
        EXPECT_TRUE(l.rows()[0].layer.isNull());

        // No scale chosen yet: no place to put a label, nothing written.
        t.run("Delete From Note");
        l.select();
        t.doc->PixelsPerMetre = 0;
        l.popup.AddLabels(DrawingPopup::LabelKind::PointNumbers);
        EXPECT_EQ(t.count("Note"), 0);
        // Also puts the scale back to 8.3 after the zero above.
        l.select();

        // A failure at the third row leaves none of the command's rows.
        t.failOn("Note", "INSERT", "NEW.Note = '3'");
        EXPECT_THROW(l.popup.AddLabels(DrawingPopup::LabelKind::PointNumbers), VlmError);
        EXPECT_EQ(t.count("Note"), 0);
        // With the failure lifted, the same command writes all five rows, so the zero count before
        // came from the rollback of labels 1 and 2 and not from a command that wrote nothing.
        t.stopFailing("Note", "INSERT");
        l.select();
        l.popup.AddLabels(DrawingPopup::LabelKind::PointNumbers);
        EXPECT_EQ(t.count("Note"), 5);
    }
}

// An open run of n points has n - 1 sides: one point gives no length label but still its number,
// and four points give three lengths.
TEST(LabelNotes, SegmentsOfOneAndOfManyVertices) {
    VlmTypes::TArrPoly o;
    o.Points.resize(1);
    const Precision::PrecisionSettings s;
    EXPECT_TRUE(LabelNotesFor(o, DrawingPopup::LabelKind::Lengths, 0.1, s).empty());
    EXPECT_EQ(LabelNotesFor(o, DrawingPopup::LabelKind::PointNumbers, 0.1, s).size(), 1u);
    o.Points.resize(4);
    EXPECT_EQ(LabelNotesFor(o, DrawingPopup::LabelKind::Lengths, 0.1, s).size(), 3u);
    EXPECT_EQ(DmsText(12.5), QStringLiteral("12°30’0,0\""));
    // 0.0125 degrees times 3600 is 45 seconds.
    EXPECT_EQ(DmsText(0.0125), QStringLiteral("0°0’45,0\""));
}

// The state fields are Selected, Editable and NoteLayer, in this order. N159, N183, NMapView and
// N182 need a selection, N212 an editable layer, and N4, N13 and N115 both. N170 needs an editable
// annotation layer, and N171 a selection as well.
TEST(PickMenu, EnablingBySelectionAndActiveLayer) {
    const struct {
        PickState s;
        QStringList on;
    } cases[] = {
        {{false, false, false}, {}},
        {{true, false, false}, {"N159", "N183", "NMapView", "N182"}},
        {{false, true, false}, {"N212"}},
        {{true, true, false}, {"N4", "N159", "N212", "N13", "N183", "NMapView", "N182", "N115"}},
        {{false, true, true}, {"N212", "N170"}},
        {{true, true, true},
         {"N4", "N159", "N212", "N13", "N183", "NMapView", "N182", "N115", "N170", "N171"}},
        {{true, false, true}, {"N159", "N183", "NMapView", "N182"}},
    };
    for (const auto& c : cases) {
        const QHash<QString, bool> e = PickEnabled(c.s);
        EXPECT_EQ(enabledItems(e), sorted(c.on)) << c.s.Selected << c.s.Editable << c.s.NoteLayer;
        EXPECT_FALSE(e.value("N169")) << "no action behind it";
    }
}

VLM_BOTH_BACKENDS(PickMenu, ReverseReportsAnEmptySelection, DrawDb& t) {
    Labelled l(t);
    // The fixture selects the square, so the selection is emptied here to reach the message.
    t.doc->Selection.Items.clear();
    ScriptedPrompt prompt;
    prompt.expect(
        QStringLiteral("Изменение направления объектов не можнт быть выполнено !\nНет выбранных объектов."));
    l.popup.ReverseDirection();
    EXPECT_EQ(prompt.pending(), 0);
}

VLM_BOTH_BACKENDS(PickMenu, CardUnderThePointerOnlyWithThePickTool, DrawDb& t) {
    Composition c(t);
    t.addBoundary(t.addContour(c.parcel), SquareRing(100, 200, 10));
    const int plan = t.plan(c.parcel, QStringLiteral("сад"), SquareRing(102, 202, 4));
    // The plan row is marked as shown before recalc, so the composed picture is made with that
    // setting.
    t.host.ListLayers[EditorHost::RowPlan].ShownImage = EditorHost::ImageShown;
    c.recalc();
    TDrawPopup popup(*t.doc);
    DrawingInteraction in(*t.doc);
    RecordingEditorServices cards;
    cards.OpenCards = {NewRowCards::TNewPlan};
    cards.InstallIn(t.host.Cards);
    // The pointer on the plan contour's first corner.
    const QPoint corner = t.doc->WorldToScreen(202, 102);
    in.DownPixelX = corner.x();
    in.DownPixelY = corner.y();
    in.Down = DrawingInteraction::TbZoom;
    popup.EditObjectUnderPress(in);
    EXPECT_TRUE(cards.Calls.empty()) << "the zoom tool opens no card";
    in.Down = DrawingInteraction::TbPick;
    // Same pixel and same popup; only the tool has changed, so the single recorded call is due to
    // the pick tool.
    popup.EditObjectUnderPress(in);
    EXPECT_EQ(cards.Calls, std::vector<std::string>{"TNewPlan " + std::to_string(plan) + " Edit"});
}

TEST(PickMenu, PictureButtonOpensTheDrawingLayerEvenWhenCancelled) {
    EditorHost host;
    DrawingDocument doc(host);
    TDrawPopup popup(doc);
    // Starts on another layer, so the drawing layer found afterwards must have been set by
    // AddPicture.
    host.LVLayer.Caption = QStringLiteral("участок");
    host.LVLayer.EditImage = EditorHost::ImageEditable;
    int reloads = 0;
    popup.Reload = [&] { ++reloads; };
    // Answers as a cancelled card. The layer change is expected to stay all the same, and only the
    // reload is left out.
    popup.NoteCard = [](int) { return false; };
    popup.AddPicture(true);
    EXPECT_EQ(doc.GetActiveLayerKind(), LayerDrawing);
    EXPECT_EQ(host.LVLayer.ShownImage, EditorHost::ImageShown);
    EXPECT_EQ(host.LVLayer.EditImage, EditorHost::ImageEditable);
    const EditorHost::LayerRow& row = host.ListLayers[EditorHost::RowDrawing];
    EXPECT_EQ(row.ShownImage, EditorHost::ImageShown);
    EXPECT_EQ(row.SelectImage, EditorHost::ImageSelectable);
    EXPECT_EQ(row.EditImage, EditorHost::ImageEditable);
    EXPECT_EQ(reloads, 0) << "a cancelled card from the button redraws nothing";
}
