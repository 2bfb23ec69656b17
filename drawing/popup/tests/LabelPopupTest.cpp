// The label tool's popup: enabling by the label under the pointer, rotation
// of the selected labels, duplicating and deleting annotations, the
// pointer boxes read strictly, and the style menus on the annotation row.
#include "drawing/popup/LabelPopup.h"
#include "drawing/DrawingInteraction.h"
#include "drawing/LabelIndex.h"
#include "drawing/popup/tests/EnabledItems.h"
#include "drawing/tests/DrawingFixture.h"
#include "drawing/tests/RecordingEditorServices.h"
#include "register/tests/RegisterFixture.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "testsupport/ScriptedPrompt.h"

#include <QFile>
#include <QTemporaryDir>

using namespace LabelPopup;

// The second case has a kind but no id: a kind left over from an earlier label must not enable
// anything.
TEST(LabelPopup, EnablingByTheLabelUnderThePointer) {
    const QStringList creating = {"N118", "N250", "N95"};
    const struct {
        int id, kind;
        QStringList on;
    } cases[] = {
        {0, 0, creating},
        {0, KindNote, creating},
        {7, KindNote, creating + QStringList{"N181", "N145", "nRotateSelectText"}},
        {7, KindNotePoint, creating + QStringList{"N181", "N145", "nRotateSelectText"}},
        {7, KindOther, creating + QStringList{"N96", "N97"}},
        {7, KindPlan, creating + QStringList{"N149"}},
        {7, KindSoil, creating + QStringList{"N150"}},
        {7, KindPoint, creating + QStringList{"N151"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(enabledItems(ScreenEnabled(c.id, c.kind)), sorted(c.on)) << c.id << " " << c.kind;
    }
    EXPECT_EQ(StrictNumber("12,5"), 12.5);
    EXPECT_EQ(StrictNumber("abc"), std::nullopt);
    EXPECT_EQ(StrictNumber(""), std::nullopt);
}

namespace {
// A label record of the kind for the row, added to the label index (or
// starting it anew).
void addLabel(int key, int kind, bool anew = false) {
    QFile f(LabelIndex::FileName());
    // Appending keeps the earlier records, so a label's index is the number of records written
    // before it. WriteOnly empties the file, and the new record then has index 0.
    ASSERT_TRUE(f.open(anew ? QIODevice::WriteOnly : QIODevice::Append));
    TLabelRecord r;
    r.OwnerKey = key;
    r.Kind = kind;
    f.write(LabelIndex::Encode(r));
}

// Three annotations of a parcel with their labels in the label index.
struct Labels {
    DrawDb& t;
    QTemporaryDir program;
    TStartData start;
    // The popup holds references to this interaction and to the fixture's document, so the
    // interaction is declared first and outlives it.
    DrawingInteraction in{*t.doc};
    TDrawLabelPopup popup{*t.doc, in};
    std::vector<int> notes;
    int composed = 0;

    // The start data, pointing to a temporary directory, is installed before the label index is
    // first named, and an index left from earlier is removed so that positions count from 0.
    explicit Labels(DrawDb& db) : t(db) {
        SetStartData(&start);
        start.StartPath = program.path();
        const int parcel = t.addParcel();
        QFile::remove(LabelIndex::FileName());
        for (int i = 0; i < 3; ++i) {
            t.run("Insert Into Note (ID_Object, ID_Layer, ID_Type, SortNumber, Note, X, Y, FontSize, Rotate) "
                  "Values (?, 0, 0, ?, ?, ?, 205, 8, 10)",
                  {parcel, i + 1, QStringLiteral("напис %1").arg(i), 100 + i});
            notes.push_back(t.value("Select Max(ID_Note) From Note").toInt());
            // Written in the same order as notes, so label i is record i of the index and belongs
            // to notes[i].
            addLabel(notes.back(), KindNote);
        }
        // Both callbacks raise one counter, so a test can check how often the picture was redrawn
        // without caring which of the two was used.
        popup.Recompose = [this] { ++composed; };
        popup.Reload = [this] { ++composed; };
    }
    // The start data is a member of this fixture, so the global pointer to it is withdrawn before
    // it goes.
    ~Labels() { SetStartData(nullptr); }
    TSelLabelItem label(int i) const { return {notes[size_t(i)], KindNote, i, {}}; }
    int rotate(int i) const {
        return t.value("Select Rotate From Note Where ID_Note = ?", {notes[size_t(i)]}).toInt();
    }
};
} // namespace

VLM_BOTH_BACKENDS(LabelPopup, RotationOfTheSelectedLabels, DrawDb& t) {
    Labels l(t);
    ScriptedPrompt prompt;
    // The label under the pointer is deliberately not one of the two selected, to show which of
    // them the command turns.
    l.in.MenuLabelHit = l.label(2);
    l.in.SelectedLabels.Items = {l.label(0), l.label(1)};
    QString asked;
    bool answer = false;
    // The stub changes the text even when it answers false, so an unchanged table shows that the
    // answer is respected and not merely that the text stayed the same.
    l.popup.AskLine = [&](const QString& caption, QString& text) {
        asked = caption + ":" + text;
        text = QStringLiteral("44,6");
        return answer;
    };
    const auto before = t.snapshot("Note");
    l.popup.nRotateSelectTextClick();
    EXPECT_EQ(asked, QStringLiteral("Угол, град:10")) << "the value of the label under the pointer";
    EXPECT_EQ(t.snapshot("Note"), before) << "cancelled: nothing written";
    EXPECT_EQ(l.composed, 0) << "nor recomposed";

    answer = true;
    l.popup.nRotateSelectTextClick();
    // The typed "44,6" is rounded to 45 before it is written.
    EXPECT_EQ(l.rotate(0), 45);
    EXPECT_EQ(l.rotate(1), 45);
    EXPECT_EQ(l.rotate(2), 10) << "the label under the pointer is not selected";
    EXPECT_EQ(l.composed, 1);

    // Without a selection the label under the pointer turns.
    l.in.SelectedLabels.Items.clear();
    l.popup.nRotateSelectTextClick();
    EXPECT_EQ(l.rotate(2), 45);
}

VLM_BOTH_BACKENDS(LabelPopup, DuplicateAndDeleteAnAnnotation, DrawDb& t) {
    Labels l(t);
    ScriptedPrompt prompt; // no question is asked
    l.in.MenuLabelHit = l.label(1);
    l.popup.DuplicateLabel();
    // The copy is the one row with a key above the last one of the fixture.
    const QVariantList copy =
        t.row("Select ID_Note, Note, X, Y, FontSize, Rotate, ID_Layer, SortNumber From Note "
              "Where ID_Note > ?",
              {l.notes[2]});
    ASSERT_FALSE(copy.isEmpty());
    // mid(1) drops the key, the one column that must differ; the rest, the position included, is
    // the same as in the original.
    EXPECT_EQ(copy.mid(1), t.row("Select Note, X, Y, FontSize, Rotate, ID_Layer, SortNumber From Note Where "
                                 "ID_Note = ?",
                                 {l.notes[1]}));
    EXPECT_EQ(t.count("Note"), 4);
    EXPECT_EQ(l.composed, 1);

    // Gives the original a point, so the deletion has to clear both tables.
    t.run("Insert Into NotePoint (ID_Note, SortNumber, Number, X, Y) Values (?, 1, 1, 1, 2)", {l.notes[1]});
    l.popup.DeleteLabel();
    EXPECT_EQ(t.count("Note", "ID_Note = ?", {l.notes[1]}), 0);
    EXPECT_EQ(t.count("NotePoint"), 0);
    // Three fixture rows plus the copy, less the original: the copy outlives the label it was made
    // from.
    EXPECT_EQ(t.count("Note"), 3);
    EXPECT_EQ(l.composed, 2);
}

VLM_BOTH_BACKENDS(LabelPopup, LandUseOfOthersIsDeletedAfterTheQuestion, DrawDb& t) {
    Labels l(t);
    t.run("Insert Into Other (ID_Object, Note) Values (?, 'сусіди')", {t.rows.ID_Object});
    const int other = t.value("Select Max(ID_Other) From Other").toInt();
    t.run("Insert Into OtherPoint (ID_Other, SortNumber, Number, X, Y) Values (?, 1, 1, 5, 6)", {other});
    addLabel(other, KindOther);
    // The index is 3 because three annotation labels were written before this record.
    l.in.MenuLabelHit = {other, KindOther, 3, {}};
    ScriptedPrompt prompt;
    const QString question =
        QStringLiteral("Вы уверены, что хотите удалить стороннее землепользование сусіди ?");
    // The refused question must leave both tables alone, but the picture is composed all the same;
    // together with the confirmed run that makes the 2 expected at the end.
    prompt.expect(question, MbCancel);
    l.popup.DeleteOtherUse();
    EXPECT_EQ(t.count("Other"), 1);
    prompt.expect(question, MbOk);
    l.popup.DeleteOtherUse();
    EXPECT_EQ(t.count("Other"), 0);
    EXPECT_EQ(t.count("OtherPoint"), 0);
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(l.composed, 2);
}

VLM_BOTH_BACKENDS(LabelPopup, PointerBoxesThatHoldNoNumberAddNothing, DrawDb& t) {
    Labels l(t);
    ScriptedPrompt prompt;
    // Only Edit1 is bad, so the message must quote "abc" although Edit2 holds a proper number.
    l.popup.PointerText = [](const char* box) {
        return QString::fromLatin1(box) == "Edit1" ? "abc" : "12,5";
    };
    prompt.expect(ConversionMessage("abc"));
    l.popup.CreateLabel();
    prompt.expect(ConversionMessage("abc"));
    l.popup.CreateOtherUse();
    EXPECT_EQ(prompt.pending(), 0);
    // The three rows are those of the fixture. The zero below shows that a refused pointer does
    // not reach the redraw either.
    EXPECT_EQ(t.count("Note"), 3);
    EXPECT_EQ(t.count("Other"), 0);
    EXPECT_EQ(l.composed, 0);
}

// Works on the real datasets of the data module, so that the row states (inserting, editing,
// posted) are tested together with what reaches the tables.
VLM_BOTH_BACKENDS(LabelPopupModules, NewAnnotationAtThePointerAndStyleMenus, DbKind kind) {
    RegisterDb db(kind);
    const int parcel = db.addParcel("1", 0);
    ASSERT_TRUE(db.startOn(parcel));
    EditorHost host;
    DrawingDocument doc(host);
    DrawingInteraction in(doc);
    TDrawLabelPopup popup(doc, in);
    popup.PointerText = [](const char* box) { return QString::fromLatin1(box) == "Edit1" ? "12,5" : "7"; };
    // An empty callback takes the place of the document's own reload, which this test does not
    // need.
    popup.Reload = [] {};
    Dataset& notes = *db.dm().TbNote;
    // Posts as a confirmed card would; without the post, newRowAt would cancel the row and the
    // queries below would find nothing.
    popup.NoteCard = [&](const QString& hint) {
        EXPECT_EQ(hint, "New");
        notes.fieldByName("Note").setValue(QStringLiteral("новий"));
        notes.post();
        return true;
    };
    popup.CreateLabel();
    EXPECT_EQ(db.m.value("Select X From Note Where Note = 'новий'").toDouble(), 12.5);
    EXPECT_EQ(db.m.value("Select Y From Note Where Note = 'новий'").toDouble(), 7);
    EXPECT_EQ(db.m.value("Select ID_Type From Note Where Note = 'новий'").toInt(), 0);
    EXPECT_EQ(host.ListLayers[EditorHost::RowNotes].ShownImage, EditorHost::ImageShown);

    // The style menus write the current annotation row; "0" clears the rotation.
    ASSERT_TRUE(notes.locate("Note", QStringLiteral("новий")));
    int samples = 0;
    // This hook is static and captures a local counter, so it has to be cleared before the test
    // ends.
    TDrawLabelPopup::RefreshNoteSample = [&] { ++samples; };
    const auto item = [](const char* menu,
                         const char* name) -> std::pair<const StyleMenu*, const StyleItem*> {
        for (const StyleMenu& m : StyleMenus())
            if (QByteArray(m.Name) == menu)
                for (const StyleItem& i : m.Items)
                    if (QByteArray(i.Name) == name)
                        return {&m, &i};
        return {nullptr, nullptr};
    };
    // One item from each kind of menu: two whose number comes from the caption and two whose value
    // is the position in the list.
    for (const auto& [menu, name] :
         {std::pair{"PMenuRotate", "NRotate90"}, std::pair{"PMenuSize", "NF8"},
          std::pair{"PMenuStylePoint", "NPoint4"}, std::pair{"PMenuStyleArrowRight", "NArrowRight9"}}) {
        const auto [m, i] = item(menu, name);
        ASSERT_TRUE(m && i) << name;
        TDrawLabelPopup::StyleClick(*m, *i);
    }
    EXPECT_EQ(notes.fieldByName("Rotate").AsInteger(), 90);
    // "NF8" is the eighth size, 14, and not size 8.
    EXPECT_EQ(notes.fieldByName("FontSize").AsInteger(), 14);
    EXPECT_EQ(notes.fieldByName("PointStyle").AsInteger(), 4);
    EXPECT_EQ(notes.fieldByName("ArrowLast").AsInteger(), 9);
    const auto [m, i] = item("PMenuRotate", "NRotate0");
    TDrawLabelPopup::StyleClick(*m, *i);
    EXPECT_TRUE(notes.fieldByName("Rotate").IsNull());
    // Four items in the loop and the zero rotation: one refresh for each click.
    EXPECT_EQ(samples, 5);
    notes.post();
    EXPECT_TRUE(db.m.value("Select Rotate From Note Where Note = 'новий'").isNull());
    TDrawLabelPopup::RefreshNoteSample = nullptr;

    // The land use under the pointer on its card, in editing.
    db.m.run("Insert Into Other (ID_Object, Note) Values (?, 'сусіди')", {parcel});
    const int other = db.m.value("Select Max(ID_Other) From Other").toInt();
    // Starts the index anew, so the label is record 0, the index given to MenuLabelHit below.
    addLabel(other, KindOther, true);
    in.MenuLabelHit = {other, KindOther, 0, {}};
    int composed = 0;
    popup.Recompose = [&] { ++composed; };
    popup.OtherCard = [&](const QString& hint) {
        EXPECT_EQ(hint, "Edit");
        EXPECT_EQ(db.dm().TbOther->state(), Dataset::State::Edit);
        EXPECT_EQ(db.dm().TbOther->fieldByName("Note").AsString(), "сусіди");
        // Takes the row out of editing, as a cancelled card would, so TbOther is not left in Edit
        // for the steps that follow.
        db.dm().TbOther->cancel();
        return false;
    };
    popup.EditOtherUse();
    EXPECT_EQ(composed, 1);

    // A street name needs the settlement of the cadastral number.
    ScriptedPrompt prompt;
    int lists = 0;
    QString code;
    popup.ChooseStreet = [&](const QString& c) {
        ++lists;
        code = c;
        return QStringLiteral("вулиця Шевченка");
    };
    db.m.run("Update Object Set IKN = '  12345 ' Where ID_Object = ?", {parcel});
    // The number was changed by SQL behind the dataset's back, and the command reads it from
    // QbObject, which would otherwise still show the old one.
    db.dm().QbObject->refresh();
    prompt.expect(NoSettlementMessage());
    popup.CreateStreetLabel();
    // Five characters are too few for a settlement code, so the message comes and the street list
    // is not opened.
    EXPECT_EQ(lists, 0);
    db.m.run("Update Object Set IKN = ' 5123456789:01:001:0042' Where ID_Object = ?", {parcel});
    db.dm().QbObject->refresh();
    popup.CreateStreetLabel();
    EXPECT_EQ(code, QStringLiteral("5123456789"));
    // The street label takes its place from the same pointer boxes as before; no card takes part,
    // as the command posts the row itself.
    EXPECT_EQ(db.m.value("Select X From Note Where Note = 'вулиця Шевченка'").toDouble(), 12.5);
    EXPECT_EQ(prompt.pending(), 0);
}

// An adjacency letter opens the card of its point (the label's point key,
// not its contour) with "Edit", and the picture is composed again.
VLM_BOTH_BACKENDS(LabelPopup, AdjacencyLetterOpensItsPoint, DrawDb& t) {
    Labels l(t);
    QFile f(LabelIndex::FileName());
    ASSERT_TRUE(f.open(QIODevice::Append));
    // Built by hand because addLabel sets no vertex key. The two keys differ, so a mix-up would
    // show in the recorded call.
    TLabelRecord r;
    r.OwnerKey = 5;
    r.VertexKey = 77;
    r.Kind = KindPoint;
    r.Text = QStringLiteral("А");
    f.write(LabelIndex::Encode(r));
    // Closed before the command runs, so the record is in the file when the popup reads it.
    f.close();
    l.in.MenuLabelHit = {5, KindPoint, 3, {}};
    RecordingEditorServices cards;
    // The host opens only the cards listed here; for any other card the command would end without
    // a call.
    cards.OpenCards = {NewRowCards::TNewPoints};
    cards.InstallIn(t.host.Cards);
    l.popup.EditAdjacencyParameters();
    EXPECT_EQ(cards.Calls, std::vector<std::string>{"TNewPoints 77 Edit"});
    EXPECT_EQ(l.composed, 1);
}
