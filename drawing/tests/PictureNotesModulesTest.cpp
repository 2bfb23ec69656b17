// The annotation layers on the program's data modules: the annotation table
// a window shows ends filtered on the drawn layers, on the row it was on.
#include "data/Data1.h"
#include "data/tests/ModulesFixture.h"
#include "drawing/DrawingDocument.h"
#include "drawing/PictureCompose.h"
#include "drawing/PictureLayers.h"
#include "platform/dataset/Dataset.h"
#include "shell/StartData.h"
#include "testsupport/RegisterBuilder.h"

VLM_BOTH_BACKENDS(PictureNotesModules, NoteTableEndsFilteredOnItsRow, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    const RegisterBuilder build(m.conn());
    const int parcel = build.parcel({.IKN = "1", .Address = "вул. 1", .ID_State = 0, .ID_Type = QVariant()});
    build.contour({.ID_Object = parcel, .Number = 1}, {{100, 200}, {110, 200}, {110, 210}, {100, 200}});
    // Notes on layers 0, 1 and 2, in this order.
    QList<int> notes;
    for (const int layer : {0, 1, 2}) {
        // ID_Type is 0 in all three rows, so the filter "ID_Type = 0" tried below hides none of
        // them; the rows differ in ID_Layer.
        m.run("Insert Into Note (ID_Object, ID_Layer, ID_Type, SortNumber, Note, X, Y) "
              "Values (?, ?, 0, ?, ?, 105, 205)",
              {parcel, layer, layer + 1, QStringLiteral("напис %1").arg(layer)});
        // Read back after each insert, while the new row has the highest key, so notes[layer] is
        // the note on that layer.
        notes << m.value("Select Max(ID_Note) From Note").toInt();
    }
    DM1->QbObject->refresh();
    ASSERT_TRUE(DM1->QbObject->locate(QStringLiteral("ID_Object"), parcel));
    Dataset& table = *DM1->TbNote;
    if (!table.isActive())
        table.open();

    StartData().CurrentScale = QString();
    EditorHost host;
    host.ListLayers[EditorHost::RowNotes].ShownImage = EditorHost::ImageShown;
    DrawingDocument doc(host);
    // Neither composer nor layers is named again: the picture is asked of doc, so both must be
    // alive until the loop ends.
    PictureComposer composer(doc);
    PictureLayers layers(composer);
    doc.FormActivate();

    const struct {
        const char* filter;
        bool filtered;
    } cases[] = {{"", false}, {"ID_Type = 0", true}, {"ID_Layer <> 1", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.filter);
        // The pass before leaves a filter switched on, so it is switched off before the text
        // changes and each case starts from its own state.
        table.setFiltered(false);
        table.setFilter(QString::fromLatin1(k.filter));
        table.setFiltered(k.filtered);
        // The note on layer 2 passes "ID_Layer <> 1", so the table can still stand on it after the
        // filter; a note on layer 1 could not be kept.
        ASSERT_TRUE(table.locate(QStringLiteral("ID_Note"), notes[2]));
        doc.ComposeParcelPicture();
        EXPECT_EQ(table.filter(), QStringLiteral("ID_Layer <> 1"));
        EXPECT_TRUE(table.filtered());
        EXPECT_EQ(table.fieldByName(QStringLiteral("ID_Note")).AsInteger(), notes[2]);
        // Layers 0 and 2 remain of the three notes.
        EXPECT_EQ(table.recordCount(), 2);
    }
}
