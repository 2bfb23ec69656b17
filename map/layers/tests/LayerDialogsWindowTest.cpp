// The layer settings dialog, the legend editor, the find window and the
// quick-find box, offscreen, each on the user's main road from the map
// window's menus; database layers on both back ends.
#include "map/MapWindowsUi.h"
#include "map/find/FFind.h"
#include "map/find/FFirstFind.h"
#include "map/layers/EdLegend.h"
#include "map/layers/FProLayer.h"
#include "map/layers/LayerSql.h"
#include "map/plotvue/FPlotvue.h"
#include "map/symbols/FSLines.h"
#include "map/tests/MapFixture.h"
#include "platform/dataset/DatasetField.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
const QString kFindFixtures = QStringLiteral(VLM_MAP_FIXTURES "/find");

// The map window over copies of the find fixtures, houses active.
struct MapWindow {
    // Declared before the window so that it is destroyed after it: the window works on these
    // copied files.
    MapFixture files{kFindFixtures};
    ScriptedModalRunner modal;
    std::unique_ptr<TPlotvue> w = std::make_unique<TPlotvue>();
    int houses = -1;

    // Opens the houses first, so they are project layer 0 and the roads layer 1, the indexes the
    // tests pass to layer() and activate().
    MapWindow() {
        w->Doc().LayerFolder = files.dir.path();
        for (const char* name : {"houses.shp", "roads.shp"})
            w->Doc().OpenLayerFile(QLatin1String(name), -1, true);
        houses = 0;
        auto& l = layer();
        l.FieldNameObject = QStringLiteral("OBJ");
        l.FieldNameStreet = QStringLiteral("STREET");
        l.FieldNameHouse = QStringLiteral("HOUSE");
        w->resize(900, 700);
        // activate() searches ListLayers, so the list is rebuilt before it is called.
        w->RebuildLayerList();
        activate(houses);
    }
    // Runs before the members are destroyed, while the map window still exists.
    ~MapWindow() { MapWindows::reset(); }
    MapTypes::TMapLayer& layer(int i = 0) { return w->Doc().View.Project.Layers[i]; }
    // Takes an index into the project's layers and looks up the position in the layer list, which
    // is what ShowActiveLayer expects. Nothing is activated when no entry matches.
    void activate(int index) {
        for (int p = 0; p < w->Doc().ListLayers.size(); ++p)
            if (w->Doc().ListLayers[p].Layer() == index)
                w->ShowActiveLayer(p);
    }
    QStringList items(QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
};

// The columns in the order the combo boxes list them; the legend test picks VAL by its index 4.
QStringList houseFields() {
    return {"ID", "OBJ", "STREET", "HOUSE", "VAL", "KIND", "EQ"};
}
} // namespace

TEST(LayerDialogsWindow, LayerSettingsSaveAndCancel) {
    MapWindow m;
    // A null symbol has to show as an empty box and come back from saving as null, which is
    // checked after the dialog closes.
    m.layer().Font.TextSymbol = QChar();
    m.layer().ScaleMin = 5000;
    m.layer().ViewInScale = m.layer().ScaleView = true;
    // Handlers are queued before the menu action is triggered, because the action runs the dialog
    // and control returns here after it has closed. The pending() check then proves that the
    // dialog was opened.
    m.modal.expect(QStringLiteral("ProLayer"), [&](QDialog* d) {
        auto* p = static_cast<TProLayer*>(d);
        EXPECT_EQ(p->EditSymbol->text(), QString());
        EXPECT_EQ(p->MapMemo->toPlainText(), QStringLiteral("Select *\nFrom \"houses.Dbf\""));
        EXPECT_EQ(p->MapDBGrid->rowCount(), 11);
        for (QComboBox* c : {p->cbObject, p->cbStreet, p->cbHouse, p->cbViewField})
            EXPECT_EQ(m.items(c), houseFields());
        EXPECT_EQ(p->cbStreet->currentText(), QStringLiteral("STREET"));
        // "без масштабирования" from the scale menu empties the box.
        p->SBMinSize->click();
        p->PMenuZoom->actions().first()->trigger();
        p->PMenuZoom->hide();
        EXPECT_EQ(p->EditScaleMin->text(), QString());
        p->cbViewInScale->setChecked(false);
        p->EditName->setText(QStringLiteral("Будинки"));
        p->BtnSave->click();
        return d->result();
    });
    m.w->nPropertiesLayer->trigger();
    EXPECT_EQ(m.modal.pending(), 0);
    EXPECT_EQ(m.layer().Name, QStringLiteral("Будинки"));
    EXPECT_TRUE(m.layer().Font.TextSymbol.isNull());
    // The emptied box is stored as 0, replacing the 5000 set above.
    EXPECT_EQ(m.layer().ScaleMin, 0);
    EXPECT_FALSE(m.layer().ViewInScale);
    EXPECT_FALSE(m.layer().ScaleView);
    // The caption in the layer list has to follow the new name as well.
    EXPECT_EQ(m.w->Doc().ListLayers[0].Caption, QStringLiteral("Будинки"));

    // A line type chosen, then "Отменить": the line type stays, the boxes do not.
    m.modal.expect(QStringLiteral("ProLayer"), [&](QDialog* d) {
        auto* p = static_cast<TProLayer*>(d);
        p->EditName->setText(QStringLiteral("Інша назва"));
        // Opens the line selection inside this dialog; the SelectLines handler queued below
        // answers it by choosing row 3.
        p->BtnLineStyle->click();
        p->EditPenMode->setText(QStringLiteral("режим"));
        p->BtnSave->click(); // refused: nothing stored, the dialog stays
        EXPECT_EQ(m.layer().Name, QStringLiteral("Будинки"));
        p->BtnCancel->click();
        return d->result();
    });
    m.modal.expect(QStringLiteral("SelectLines"), [](QDialog* d) {
        static_cast<TSelectLines*>(d)->ListLines->setCurrentRow(3);
        return int(QDialog::Accepted);
    });
    ScriptedPrompt prompt;
    // Matches the message raised by the non-numeric pen mode, which is what makes the save above
    // fail.
    prompt.expect(QStringLiteral("режим"));
    m.w->nPropertiesLayer->trigger();
    EXPECT_EQ(m.modal.pending(), 0);
    // Row 3 was stored as soon as the selection was accepted, so cancelling the settings does not
    // undo it.
    EXPECT_EQ(m.layer().PenStyle, 3);
    EXPECT_EQ(m.layer().Name, QStringLiteral("Будинки"));
}

TEST(LayerDialogsWindow, LegendFromAPalette) {
    MapWindow m;
    m.layer().ObjType = 3;
    m.modal.expect(QStringLiteral("ProLegend"), [&](QDialog* d) {
        auto* p = static_cast<TProLegend*>(d);
        EXPECT_EQ(m.items(p->cbListFields), houseFields());
        EXPECT_EQ(p->cbListFields->currentIndex(), -1); // no legend field yet
        EXPECT_FALSE(p->GridPanel->isVisibleTo(p));
        p->cbListTypes->setCurrentIndex(2);
        // A cell is made current so that the double click has a row to act on; kind 2 holds sizes,
        // and no handler is queued for a colour dialog.
        p->StringGrid->setCurrentCell(0, 1);
        p->GridDoubleClick(); // sizes: no colour dialog
        p->cbListTypes->setCurrentIndex(1);
        EXPECT_TRUE(p->GridPanel->isVisibleTo(p));
        p->cbListFields->setCurrentIndex(4); // VAL
        p->cbListColor->setCurrentIndex(0);
        // Ten classes and the empty row after them. The title row is not counted here, so item row
        // 9 is class 10.
        EXPECT_EQ(p->StringGrid->rowCount(), 11);
        // The start of the last class, the least value plus nine of ten equal steps, and not the
        // field's greatest value.
        EXPECT_EQ(p->StringGrid->item(9, 1)->text(), QStringLiteral("1000"));
        // For r = N = 10 the palette terms T(50) and T(170) are 0, leaving red 200 and the other
        // channels 0.
        EXPECT_EQ(p->StringGrid->item(9, 2)->text(), QString::number(0xC8)); // (200, 0, 0)
        EXPECT_FALSE(p->StringGrid->item(0, 0)->icon().isNull());
        p->edLegendCount->setText(QStringLiteral("0"));
        ScriptedPrompt prompt;
        prompt.expect(QStringLiteral("Количество значений"));
        // setText does not emit textEdited, so the signal is sent by hand to act as typing. The
        // refused 0 must leave the grid with its 11 rows.
        emit p->edLegendCount->textEdited(p->edLegendCount->text());
        EXPECT_EQ(p->StringGrid->rowCount(), 11);
        p->BtnSave->click();
        return d->result();
    });
    m.w->nProLegend->trigger();
    EXPECT_EQ(m.modal.pending(), 0);
    // The empty row after the classes is not saved, so 11 grid rows give 10 entries.
    ASSERT_EQ(m.layer().Legend.size(), 10);
    EXPECT_EQ(m.layer().TypeLegend, 1);
    EXPECT_EQ(m.layer().FieldNameLegend, QStringLiteral("VAL"));
    EXPECT_EQ(m.layer().Legend[9].Number, 0xC8);
}

// A layer drawn from the register's tables has no table file: its legend
// dialog opens without fields, and its kind is kept.
TEST(LayerDialogsWindow, LegendOfADatabaseLayer) {
    MapWindow m;
    // Turns the roads layer into a database layer in place, so no register connection is needed
    // for this test.
    m.layer(1).MapType = 7;
    m.layer(1).FileName = QStringLiteral("VlmLim.Shp");
    m.layer(1).Name = QStringLiteral("ограничения");
    m.activate(1);
    ScriptedPrompt prompt;
    m.modal.expect(QStringLiteral("ProLegend"), [&](QDialog* d) {
        auto* p = static_cast<TProLegend*>(d);
        EXPECT_EQ(p->cbListFields->count(), 0);
        EXPECT_EQ(p->cbListLayers->currentText(), QStringLiteral("ограничения"));
        p->cbListTypes->setCurrentIndex(1);
        p->cbListColor->setCurrentIndex(0); // no field: no classes to take
        p->cbListTypes->setCurrentIndex(4);
        p->BtnSave->click();
        return d->result();
    });
    m.w->nProLegend->trigger();
    EXPECT_EQ(m.modal.pending(), 0);
    // Choosing a palette without a field must not raise a message either.
    EXPECT_TRUE(prompt.shown().isEmpty());
    EXPECT_EQ(m.layer(1).TypeLegend, 4);
}

TEST(LayerDialogsWindow, FindWindowAndQuickFind) {
    MapWindow m;
    EXPECT_TRUE(m.w->N35->isEnabled());
    m.modal.expect(QStringLiteral("FindPlotvue"), [&](QDialog* d) {
        auto* f = static_cast<TFindPlotvue*>(d);
        EXPECT_TRUE(f->cbNameStreet->isVisibleTo(f));
        EXPECT_EQ(f->cbNameStreet->count(), 5);
        f->cbNameStreet->setEditText(QStringLiteral("Шкільна"));
        // Two rows match the street, so the positions are 0 and 1; the search and two steps
        // forward must end on 1.
        EXPECT_EQ(f->dbMapGrid->rowCount(), 2);
        f->BtnFind->click();
        f->BtnNext->click();
        f->BtnNext->click();
        EXPECT_EQ(f->Find().Current, 1);
        // The search hint shows whole at the window's size.
        f->show();
        // The layout gives the label its final width once the window is shown and its events are
        // handled, so the measurement has to wait for this.
        QApplication::processEvents();
        auto* hint = f->findChild<QLabel*>(QStringLiteral("SearchHint"));
        // The null test comes first, so a missing label fails the expectation instead of crashing
        // the test.
        EXPECT_TRUE(hint &&
                    hint->text() == QStringLiteral("Параметры поиска регулируются в параметрах объектов") &&
                    hint->width() >= hint->fontMetrics().horizontalAdvance(hint->text()));
        f->hide();
        f->BtnClose->click();
        return d->result();
    });
    m.w->N35->trigger();
    EXPECT_EQ(m.modal.pending(), 0);
    ASSERT_EQ(m.w->Doc().Selection.size(), 1);
    EXPECT_EQ(m.w->Doc().Selection[0].Object, 3);

    m.modal.expect(QStringLiteral("FirstFind"), [&](QDialog* d) {
        auto* q = static_cast<TFirstFind*>(d);
        // Enter on an empty box must report that nothing was found and leave the window collapsed.
        QTest::keyClick(q->EditFind, Qt::Key_Return);
        EXPECT_EQ(m.w->StatusPanels[5]->text(), QStringLiteral("Объекты не найдены !"));
        EXPECT_EQ(q->height(), TFirstFind::Collapsed);
        // Street and house number go in as one text separated by a comma.
        q->EditFind->setText(QStringLiteral("Річна, 5"));
        QTest::keyClick(q->EditFind, Qt::Key_Return);
        EXPECT_EQ(m.w->StatusPanels[5]->text(), QStringLiteral("Найдено объектов - 1"));
        EXPECT_EQ(q->height(), TFirstFind::Expanded);
        EXPECT_EQ(q->lvSeek->topLevelItemCount(), 1);
        q->lvSeekDblClick(); // no row chosen
        q->lvSeek->setCurrentItem(q->lvSeek->topLevelItem(0));
        q->lvSeekDblClick();
        QTest::keyClick(q->EditFind, Qt::Key_Escape);
        return d->result();
    });
    m.w->N121->trigger();
    EXPECT_EQ(m.modal.pending(), 0);
    // The quick find replaces the selection left by the find window: still one object, now 8
    // instead of 3.
    ASSERT_EQ(m.w->Doc().Selection.size(), 1);
    EXPECT_EQ(m.w->Doc().Selection[0].Object, 8);
}

// A parcel layer lists its own table's fields, then those of the parcel
// query, and runs no statement of its SQL box.
static void parcelLayerFields(DbKind kind) {
    // Declared before the map window so that it outlives it: the document keeps a plain pointer to
    // this connection.
    RegisterDb db(kind);
    db.start();
    MapWindow m;
    m.w->Doc().Database = &db.m.conn();
    m.w->Doc().AddDatabaseLayer(1);
    // The added layer is the last one in the project.
    const int parcels = int(m.w->Doc().View.Project.Layers.size() - 1);
    // Points the parcel layer at the houses table, so that the expected list starts with that
    // table's columns.
    m.layer(parcels).FileName = QStringLiteral("houses.shp");
    m.w->RebuildLayerList();
    m.activate(parcels);
    ASSERT_EQ(m.layer(parcels).MapType, 2);
    // The order counts: the table's own columns first, then the fields of the parcel query as the
    // register's dataset gives them.
    QStringList expected = houseFields();
    for (const DatasetField* f : db.dm().QbObject->fields())
        expected << f->name();
    m.modal.expect(QStringLiteral("ProLayer"), [&](QDialog* d) {
        auto* p = static_cast<TProLayer*>(d);
        for (QComboBox* c : {p->cbObject, p->cbStreet, p->cbHouse, p->cbViewField})
            EXPECT_EQ(m.items(c), expected);
        EXPECT_EQ(p->MapDBGrid->rowCount(), 0);
        p->MapMemo->setPlainText(QStringLiteral("Update \"houses.Dbf\" Set OBJ = 'x'"));
        // Taken before either button is clicked; the statement would change every row of the table
        // if it ran, and the comparison would show it.
        const auto before = folderState(m.files.dir.path());
        p->BtnExecSql->click();
        p->BtnOpenDb->click();
        EXPECT_EQ(folderState(m.files.dir.path()), before);
        EXPECT_EQ(p->MapDBGrid->rowCount(), 0);
        p->BtnCancel->click();
        return d->result();
    });
    m.w->nPropertiesLayer->trigger();
    EXPECT_EQ(m.modal.pending(), 0);
}

TEST(DbLayerDialogsWindow, ParcelLayerFields) {
    parcelLayerFields(DbKind::SQLite);
}

TEST(PgLayerDialogsWindow, ParcelLayerFields) {
    // Has to stand ahead of the helper, which starts the database.
    VLM_REQUIRE_PG();
    parcelLayerFields(DbKind::PostgreSQL);
}

// An update run from the layer settings that cannot be written back to the
// layer's table is shown to the user, and the files stay as they were.
TEST(LayerDialogsWindow, FailedUpdateOfTheTableIsShown) {
    MapWindow m;
    // The table as SQL sees it hides its record positions behind a column.
    const std::shared_ptr<LayerSql> table = LayerSql::ForFile(m.files.path(QStringLiteral("houses.dbf")));
    // ForFile shares one sandbox per file, so the dialog later works on this same altered table.
    // The statement goes straight to the connection because Execute refuses DDL.
    QSqlQuery alter(table->Database());
    // In SQLite a declared column named rowid hides the implicit one. The new column is null in
    // every row, so a changed row no longer leads to its record in the file.
    ASSERT_TRUE(alter.exec(QStringLiteral("ALTER TABLE \"houses.Dbf\" ADD COLUMN rowid INTEGER")));
    // The ALTER touched the in-memory table alone, so this is still the state of the original
    // copies.
    const auto before = folderState(m.files.dir.path());
    ScriptedPrompt prompt;
    prompt.expect(QStringLiteral("Не найдена запись"));
    m.modal.expect(QStringLiteral("ProLayer"), [&](QDialog* d) {
        auto* p = static_cast<TProLayer*>(d);
        p->MapMemo->setPlainText(QStringLiteral("Update \"houses.Dbf\" Set OBJ = 'x' Where ID = 1"));
        p->BtnExecSql->click();
        p->BtnCancel->click();
        return d->result();
    });
    m.w->nPropertiesLayer->trigger();
    EXPECT_EQ(m.modal.pending(), 0);
    // Proves that the failure reached the user and was not swallowed.
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(folderState(m.files.dir.path()), before);
}
