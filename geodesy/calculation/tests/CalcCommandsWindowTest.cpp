// The calculation window's editing commands on the user's road: the card's
// tab stops and angle keys, the picket grid's Enter path, the pop-up menus,
// a new traverse from the tabs' menu and stations taken from a parcel
// through the point picker.
#include "data/tests/WorkingRows.h"
#include "forms/CardKitUi.h"
#include "geodesy/LstProject.h"
#include "geodesy/calculation/FCalcGeodetic.h"
#include "geodesy/points/LstPoint.h"
#include "geodesy/scheme/TraverseSchemeData.h"
#include "geodesy/tests/GeodeticFixture.h"
#include "platform/dataset/DatasetModel.h"
#include "register/records/RegisterWindowsUi.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
// Resets the shared windows on leaving the test, also when an ASSERT ends it early. Its object is
// declared after the fixture and the scheme, so the windows go before the data they were shown
// with.
struct WindowsGone {
    ~WindowsGone() {
        CalcGeodeticWindow::Reset();
        ListPointWindow::Reset();
        GeodesyWindows::reset();
        RegisterWindows::reset();
    }
};
// Sends one event straight to the widget and returns when it has been handled. Press and release
// are separate because cardKey answers presses in the edits, while the picket grid answers
// releases.
void key(QWidget* w, QEvent::Type type, int k, const QString& text = QString()) {
    QKeyEvent e(type, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &e);
}
} // namespace

VLM_BOTH_BACKENDS(CalcCommandsWindow, MainRoad, DbKind kind) {
    GeoProject g(kind);
    g.fixed(u("A"), 1000, 2000);
    g.station(1, u("A"), 0, 100, 90);
    g.station(1, u("5"), 0, 0);
    // Groups and the picket are inserted by SQL, past the open datasets, which is why those are
    // refreshed before the window opens.
    g.m.run("Insert Into Geomove (ID_Geodetic, Type, Number) Values (?, 0, 1)", {g.project});
    g.m.run("Insert Into Geomove (ID_Geodetic, Type, Number) Values (?, 1, 1)", {g.project});
    g.m.run("Insert Into Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint) Values (?, 1, 1, 'A')",
            {g.project});
    RegisterBuilder b(g.m.conn());
    const int parcel = b.parcel({.IKN = QStringLiteral("0000000002"), .ID_State = 0, .ID_Type = QVariant()});
    // Three vertices, of which the picker step marks two, so an import that ignored the marks
    // would show up as an extra station.
    b.contour({.ID_Object = parcel}, {QPointF(1000, 2100), QPointF(1100, 2100), QPointF(1100, 2200)});
    // The parcel was written behind the dataset's back; without the refresh, locate could not find
    // it.
    WorkingRows::opened(g.m.dm1->QbObject).refresh();
    ASSERT_TRUE(g.m.dm1->QbObject->locate(QStringLiteral("ID_Object"), parcel));
    for (Dataset* ds : {g.dm3.TGeoStation, g.dm3.TGeomove, g.dm3.PGeomove, g.dm3.TGeoProj, g.dm3.TGeoPoint})
        ds->refresh();
    TraverseSchemeData scheme(g.dm3, g.calc);
    WindowsGone gone;
    ScriptedModalRunner runner;
    // Only registers the script. The body runs later, when CalcGeodeticWindow::Show opens the
    // dialog at the end of the test.
    runner.expect("CalcGeodetic", [&](QDialog* d) {
        auto* w = static_cast<TCalcGeodetic*>(d);
        w->show();
        w->PageControl1->setCurrentIndex(1);
        // Tab visits the name, the three parts of the angle and the length.
        for (int n = 1; n <= 25; ++n) {
            // Numbers without an edit are skipped. Edit 4 falls between the Tab stops but is
            // governed by box 15, which starts unchecked.
            if (QLineEdit* e = w->DBEdit(n)) {
                EXPECT_EQ(e->focusPolicy() == Qt::StrongFocus, n == 3 || (n >= 5 && n <= 8)) << n;
            }
        }
        // The array counts from 0 and the boxes from 1: entry 0 is box 1 for edit 1, entry 6 is
        // box 7 for edit 8.
        w->CheckBoxes[0]->setChecked(true);
        w->CheckBoxes[6]->setChecked(false);
        EXPECT_EQ(w->DBEdit(1)->focusPolicy(), Qt::StrongFocus);
        EXPECT_EQ(w->DBEdit(8)->focusPolicy(), Qt::ClickFocus);

        // "12," in the degrees: 12 stays, typing goes on in the minutes.
        g.dm3.TGeoProj->locate(QStringLiteral("NPoint"), u("5"));
        QLineEdit* degrees = w->DBEdit(5);
        degrees->setFocus();
        degrees->clear();
        // The comma arrives as a real key press in the degrees, so both effects can be checked:
        // the text keeps only 12 and the focus has moved on.
        QTest::keyClicks(degrees, QStringLiteral("12,"));
        EXPECT_EQ(degrees->text(), QStringLiteral("12"));
        EXPECT_EQ(w->focusWidget(), w->DBEdit(6));
        key(w->DBEdit(6), QEvent::KeyPress, Qt::Key_Down);
        EXPECT_EQ(w->focusWidget(), w->DBEdit(7));
        key(w->DBEdit(7), QEvent::KeyPress, Qt::Key_Down);
        // Edit 8 lost its Tab stop above, yet Down still reaches it, because ClickFocus does not
        // hinder a direct setFocus.
        EXPECT_EQ(w->focusWidget(), w->DBEdit(8));
        // Drops the typed angle, so the later steps work on station 5 as the fixture built it.
        g.dm3.TGeoProj->cancel();

        // The picket grid: Enter from the point goes to the slope length,
        // from there to the degrees.
        w->PageControl1->setCurrentIndex(2);
        auto* model = qobject_cast<DatasetModel*>(w->DBGrid1->model());
        w->DBGrid1->setCurrentIndex(model->index(0, model->columnOfField(QStringLiteral("NChildPoint"))));
        // A release without a press is enough, since picketGridKey ignores presses.
        key(w->DBGrid1, QEvent::KeyRelease, Qt::Key_Return);
        EXPECT_EQ(model->fieldName(w->DBGrid1->currentIndex().column()), QStringLiteral("V"));
        key(w->DBGrid1, QEvent::KeyRelease, Qt::Key_Return);
        EXPECT_EQ(model->fieldName(w->DBGrid1->currentIndex().column()), QStringLiteral("Lcutg"));

        // The pop-up menus follow the page.
        w->PopupMenuPopup();
        // Called directly, without opening a menu. Page 2 speaks of groups and cannot reverse
        // direction; page 1 speaks of traverses and can.
        EXPECT_EQ(w->NMoveAdd->text(), u("Создать группу"));
        EXPECT_FALSE(w->nRotateWay->isEnabled());
        w->PageControl1->setCurrentIndex(1);
        w->PopupMenuPopup();
        EXPECT_EQ(w->miMoveDel->text(), u("Удалить ход"));
        EXPECT_TRUE(w->nRotateWay->isEnabled());
        EXPECT_TRUE(w->MenuItemDel->isEnabled());

        // A new traverse from the tabs' menu gets its tab.
        w->NMoveAdd->trigger();
        // One traverse existed, so the bar now holds two tabs and the new one is at index 1.
        EXPECT_EQ(w->TabCntProj->count(), 2);
        EXPECT_EQ(w->TabCntProj->tabText(1), u("Ход 2"));
        // Goes back to the first traverse, because the stations below are to be added there and
        // the query reads Move = 1.
        w->TabCntProj->setCurrentIndex(0);

        // Stations from the parcel's vertices through the picker.
        g.dm3.TGeoProj->locate(QStringLiteral("NPoint"), u("5"));
        // Registered before N55 is triggered, since the picker opens and closes inside that call.
        runner.expect("ListPoint", [&](QDialog* p) {
            auto* picker = static_cast<TListPoint*>(p);
            picker->show();
            EXPECT_EQ(picker->DBGrid1->selectionMode(), QAbstractItemView::MultiSelection);
            auto* marks = picker->DBGrid1->selectionModel();
            // Clears any marks the picker may have set itself, so that exactly rows 0 and 1 are
            // chosen.
            marks->clearSelection();
            for (int row : {0, 1})
                marks->select(picker->DBGrid1->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
            picker->SpeedButton1->click();
            return picker->result();
        });
        w->N55->trigger();
        QStringList names;
        // Reads the database and not the dataset, which shows that the stations were stored. The
        // two vertices follow station 5, the record that was current.
        QSqlQuery q = g.m.run("Select NPoint From Geoproject Where Move = 1 Order By SortNumber");
        while (q.next())
            names << q.value(0).toString();
        EXPECT_EQ(names, (QStringList{u("A"), u("5"), u("1"), u("2")}));
        // The scheme's presets, the typed scale and a zoom click.
        w->PMenuScale->findChild<QAction*>(QStringLiteral("NS5"))->trigger();
        EXPECT_EQ(w->EditScale->text(), QStringLiteral("500"));
        // The shown scale and the view's factor move in opposite directions: 500 goes with 200
        // here and 250 with 400 below, both with the product 100000.
        EXPECT_DOUBLE_EQ(scheme.Scale, 200);
        // The message must be expected before Enter is sent. It has to mention the refused text,
        // and the scale must stay at 200.
        g.prompt.expect(QStringLiteral("abc"));
        w->EditScale->setText(QStringLiteral("abc"));
        key(w->EditScale, QEvent::KeyRelease, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(scheme.Scale, 200) << "the view kept";
        w->TBZoom->trigger();
        QTest::mouseClick(w->MapImage, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        // One click with the zoom tool doubles the factor from 200 to 400, and the edit follows
        // from 500 to 250.
        EXPECT_DOUBLE_EQ(scheme.Scale, 400);
        EXPECT_EQ(w->EditScale->text(), QStringLiteral("250"));
        w->accept();
        return int(QDialog::Accepted);
    });
    CalcGeodeticWindow::Show(g.dm3, g.calc, scheme);
    // Nothing may be left pending: if a dialog had never opened, the checks inside its script
    // would have been skipped without a failure.
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_TRUE(g.prompt.unexpected().isEmpty());
}
