// The attribute rows of the selected objects: shown, edited, saved by type.
#include "map/plotvue/ObjectInfo.h"
#include "map/tests/MapFixture.h"
#include "platform/VlmError.h"
#include "platform/system/DbaseTable.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {
// Starts each test with two plots selected and the first one's fields loaded. The base class is
// built first, so doc exists when the layer is opened and info is bound to it.
struct InfoFixture : MapFixture {
    int plots = open(QStringLiteral("plots.shp"));
    ObjectInfo info{doc};
    InfoFixture() {
        doc.Redraw();
        TMapSelItem item;
        doc.PickObject(false, item, 1010, 2010);
        TMapSelItem second;
        doc.PickObject(true, second, 1040, 2010);
        doc.Selection.append(second);
        // The list is filled from the selection, so this has to follow both picks.
        info.FillObjectList();
    }
    // Opens the table anew on each call, so it sees what was saved to disk and not the values
    // waiting in info.Fields. Rows count from 1, while the object list counts from 0: item 0 is
    // row 1.
    QString value(quint32 row, const char* field) {
        DbaseReader r(path(QStringLiteral("plots.dbf")));
        return r.Value(row, r.FieldIndex(QLatin1String(field)));
    }
    // Edits the value in memory only; a name that matches no field changes nothing.
    void set(const char* field, const QString& v) {
        for (ObjectInfo::Field& f : info.Fields)
            if (f.Name == QLatin1String(field))
                f.Value = v;
    }
    // Callers index Fields with the result unchecked, so the column must exist; -1 means it does
    // not.
    int row(const char* field) const {
        for (int i = 0; i < info.Fields.size(); ++i)
            if (info.Fields[i].Name == QLatin1String(field))
                return i;
        return -1;
    }
};
} // namespace

TEST(ObjectInfo, ListsTheSelectionAndSavesOnSwitching) {
    InfoFixture f;
    ASSERT_EQ(f.info.Items().size(), 2);
    EXPECT_EQ(f.info.Items()[0].Layer, QStringLiteral("plots.Shp"));
    EXPECT_EQ(f.info.Items()[0].Caption, QStringLiteral("Сад"));
    EXPECT_EQ(f.info.LabelLayer, QStringLiteral("plots.Shp:1"));
    EXPECT_FALSE(f.info.PriorEnabled());
    EXPECT_TRUE(f.info.NextEnabled());
    f.set("CODE", QStringLiteral("-5"));
    f.set("ID", QStringLiteral("77"));
    // Leaving an item saves it first, so row 1 holds the new CODE and the edit date before the
    // second plot's fields are shown.
    f.info.MoveTo(1);
    EXPECT_EQ(f.value(1, "CODE"), QStringLiteral("-5"));
    EXPECT_EQ(f.value(1, "ID"), QStringLiteral("1")); // never written
    EXPECT_EQ(f.value(1, "DATEEDIT"), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(f.info.LabelLayer, QStringLiteral("plots.Shp:2"));
    EXPECT_EQ(f.info.Fields[f.row("NAME")].Value, QStringLiteral("Город"));
    // Nothing changed: no date.
    f.info.MoveTo(0);
    // Row 2 was left without an edit, and its date stays blank.
    EXPECT_EQ(f.value(2, "DATEEDIT"), QString());
}

TEST(ObjectInfo, RefusedValueWritesNothing) {
    InfoFixture f;
    // NAME is valid and CODE is not: the good value must stay unwritten too, so the whole row is
    // checked before anything is stored.
    f.set("NAME", QStringLiteral("Новий"));
    f.set("CODE", QStringLiteral("abc"));
    try {
        f.info.SaveObjectFields();
        ADD_FAILURE() << "no error";
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("CODE")));
    }
    EXPECT_EQ(f.value(1, "NAME"), QStringLiteral("Сад"));
}

TEST(ObjectInfo, LockedLayerIsNotSavedButAssignWritesIt) {
    InfoFixture f;
    // With Edited off, saving skips the row without an error and the typed value stays in Fields,
    // where AssignToAll then takes it for both selected rows.
    f.doc.View.Project.Layers[f.plots].Edited = false;
    f.set("NAME", QStringLiteral("Луг"));
    f.info.SaveObjectFields();
    EXPECT_EQ(f.value(1, "NAME"), QStringLiteral("Сад"));
    f.info.AssignToAll(f.row("NAME"));
    EXPECT_EQ(f.value(1, "NAME"), QStringLiteral("Луг"));
    EXPECT_EQ(f.value(2, "NAME"), QStringLiteral("Луг"));
    EXPECT_EQ(f.value(2, "DATEEDIT"), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

TEST(ObjectInfo, AttachedFilesOnlyWithADotAndInTheFolder) {
    InfoFixture f;
    // An existing file is found by its full name only: "plots" has no dot, and "missing.pdf" has
    // one but no file behind it.
    EXPECT_EQ(f.info.AttachedFile(QStringLiteral("plots")), QString());
    EXPECT_EQ(f.info.AttachedFile(QStringLiteral("plots.dbf")), f.path(QStringLiteral("plots.dbf")));
    EXPECT_EQ(f.info.AttachedFile(QStringLiteral("missing.pdf")), QString());
}

TEST(ObjectInfo, ValueListsAndInsertedFiles) {
    InfoFixture f;
    // A text field offers its table's values, each once, in order; a blank
    // value is no choice; other fields offer none.
    DbaseEditor t(f.path(QStringLiteral("plots.dbf")));
    // The table gets a second "Город" and then a blank record, to show that the duplicate is
    // merged and the blank dropped. Save comes before the query because the choices are read from
    // the stored table.
    t.SetValue(t.AppendRecord(), t.FieldIndex(QStringLiteral("NAME")), QStringLiteral("Город"));
    t.AppendRecord();
    t.Save();
    EXPECT_EQ(f.info.FieldValues(f.row("NAME")), (QStringList{"Город", "Сад"}));
    EXPECT_EQ(f.info.FieldValues(f.row("CODE")), QStringList());
    // Indexes just outside the list, -1 and the field count, give an empty list and no error.
    EXPECT_EQ(f.info.FieldValues(-1), QStringList());
    EXPECT_EQ(f.info.FieldValues(int(f.info.Fields.size())), QStringList());
    // A file in the layer folder is named relative to it; one elsewhere keeps its path.
    f.info.InsertFile(f.row("NAME"), f.path(QStringLiteral("docs/plan.pdf")));
    EXPECT_EQ(f.info.Fields[f.row("NAME")].Value, QStringLiteral("docs/plan.pdf"));
    f.info.InsertFile(f.row("NAME"), QStringLiteral("/srv/other/plan.pdf"));
    EXPECT_EQ(f.info.Fields[f.row("NAME")].Value, QStringLiteral("/srv/other/plan.pdf"));
}
