// The point picker of the current parcel: the modes' prompts, the pick in
// the public fields, the marked rows, Cancel keeping the previous pick, and
// another parcel chosen from the picker moving the register.
#include "data/tests/WorkingRows.h"
#include "forms/CardKitUi.h"
#include "geodesy/points/LstPoint.h"
#include "geodesy/tests/GeodeticFixture.h"
#include "platform/dataset/DatasetField.h"
#include "register/records/LstObjUser.h"
#include "register/records/RegisterWindowsUi.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QToolButton>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
// Cleans up in a destructor so that it also happens when an ASSERT leaves the test early. It must
// be declared after Parcels: locals are destroyed in reverse order, and the windows have to go
// while the project's datasets still exist.
struct PickerGone {
    ~PickerGone() {
        ListPointWindow::Reset();
        RegisterWindows::reset();
    }
};
// A project with two parcels: one without contours, and one whose contour is a 10 by 10 square
// with vertices numbered 1 to 4.
struct Parcels {
    GeoProject g;
    int empty = 0, square = 0;
    explicit Parcels(DbKind kind) : g(kind) {
        RegisterBuilder b(g.m.conn());
        empty = b.parcel({.IKN = QStringLiteral("0000000001"), .ID_State = 0, .ID_Type = QVariant()});
        square = b.parcel({.IKN = QStringLiteral("0000000002"), .ID_State = 0, .ID_Type = QVariant()});
        b.contour({.ID_Object = square},
                  {QPointF(100, 200), QPointF(110, 200), QPointF(110, 210), QPointF(100, 210)});
        // The blanks around the name are there to be trimmed by the picker. The condition matches
        // vertex 2 alone, at (110, 200).
        g.m.run("Update Point Set Name = ' Південь ' Where X = 110 And Y = 200");
        g.m.run("Update Point Set LenLine = 10, CutIn = 90");
        // The parcels were written through the connection, past the dataset, so it is refreshed
        // for locate to find them.
        WorkingRows::opened(g.m.dm1->QbObject).refresh();
    }
    // An ASSERT ends only this function, not the test that called it; a failed move is reported,
    // but the test runs on.
    void on(int parcel) { ASSERT_TRUE(g.m.dm1->QbObject->locate(QStringLiteral("ID_Object"), parcel)); }
};
} // namespace

TEST(ListPointModes, EveryModeItsPrompt) {
    const QStringList modes = ListPointModes::Modes();
    // Written out apart from the table, so that a mode lost, added or moved there shows up here.
    const QStringList expected{"CalcXY1",   "CalcXY2",   "Cross1",    "Cross2",  "Cross3",  "Cross4",
                               "Parallel1", "Parallel2", "Parallel3", "Mark1",   "Mark2",   "Bazis1",
                               "Bazis2",    "Bazis3",    "Bazis4",    "Rotate1", "Rotate2", "Rotate3",
                               "Rotate4",   "PLine1",    "PLine2",    "PLine3",  "PLine4",  "Line1",
                               "Line2",     "Buffer1",   "Buffer2",   "CalcGeo"};
    EXPECT_EQ(modes, expected);
    for (const QString& m : modes)
        EXPECT_TRUE(ListPointModes::Prompt(m).startsWith(u("Выберите "))) << m.toStdString();
    EXPECT_EQ(ListPointModes::Prompt(QStringLiteral("Cross4")),
              u("Выберите вторую точку второй линии для расчёта точки пересечения"));
    EXPECT_EQ(ListPointModes::Prompt(QStringLiteral("Bazis3")),
              u("Выберите первую точку для расчёта длинны базисной линии"));
    // "cross1" shows that case counts, and "Ok" that the outcome of a pick isn't taken for a mode.
    for (const char* none : {"Select", "", "cross1", "Ok"})
        EXPECT_TRUE(ListPointModes::Prompt(QString::fromLatin1(none)).isEmpty()) << none;
}

// A parcel without contours confirms zeros; marked rows come in the list's
// order with trimmed names, none without marking; Cancel keeps the pick.
VLM_BOTH_BACKENDS(ListPoint, PickAndMarkedRows, DbKind kind) {
    Parcels p(kind);
    ListPointData d(p.g.m.dm1->QiPoint);
    // A value other than zero beforehand, so that the zero checked after Confirm proves the field
    // was reset and not just left alone.
    d.X = 5;
    p.on(p.empty);
    d.Hint = QStringLiteral("Cross1");
    EXPECT_EQ(d.Activate(), u("Выберите первую точку первой линии для расчёта точки пересечения"));
    d.Confirm({});
    EXPECT_EQ(d.Hint, QStringLiteral("Ok"));
    EXPECT_EQ(d.X, 0);
    EXPECT_EQ(d.ID_Point, 0);
    d.Close();
    EXPECT_EQ(d.Hint, QStringLiteral("Ok"));
    EXPECT_FALSE(p.g.m.dm1->QiPoint->isActive()) << "open only while shown";

    p.on(p.square);
    d.Hint = QStringLiteral("CalcGeo");
    d.Activate();
    // The list opens on vertex 1, so one step leads to vertex 2 at (110, 200), the one with the
    // padded name.
    p.g.m.dm1->QiPoint->next();
    // Positions count from 0 and come in reverse: 3 and 1 stand for vertices 4 and 2, returned as
    // 2 and then 4. The current row is picked independently of them.
    d.Confirm({3, 1});
    EXPECT_EQ(d.X, 110);
    EXPECT_EQ(d.Y, 200);
    EXPECT_EQ(d.Name, u("Південь"));
    EXPECT_EQ(d.Number, 2);
    ASSERT_EQ(d.Points.size(), 2);
    EXPECT_EQ(d.Points[0].Number, 2) << "in the list's order";
    EXPECT_EQ(d.Points[0].Name, u("Південь"));
    EXPECT_EQ(d.Points[0].LenLine, 10);
    EXPECT_EQ(d.Points[0].CutIn, 90);
    EXPECT_EQ(d.Points[1].Number, 4);
    EXPECT_NE(d.Points[1].ID, 0);
    d.Close();
    // Marking off: no points after "Ok"; a cancelled pick keeps the fields.
    d.Hint = QStringLiteral("CalcGeo");
    d.Activate();
    EXPECT_TRUE(d.Points.isEmpty()) << "emptied on activation";
    // Confirms the first row of the reopened list, vertex 1 at (100, 200). This is the pick that
    // the cancelled round below has to keep.
    d.Confirm({});
    EXPECT_TRUE(d.Points.isEmpty());
    d.Close();
    d.Hint = QStringLiteral("Cross2");
    d.Activate();
    p.g.m.dm1->QiPoint->last();
    d.Close();
    EXPECT_EQ(d.Hint, QStringLiteral("Cancel"));
    EXPECT_EQ(d.X, 100) << "the last confirmed pick stays";
}

// The window: the mode's prompt, Enter confirms the current row with the
// marked ones, Esc cancels, another parcel moves the register.
VLM_BOTH_BACKENDS(ListPoint, WindowMainRoad, DbKind kind) {
    Parcels p(kind);
    PickerGone gone;
    ScriptedModalRunner runner;
    p.on(p.square);
    // The runner calls this function in place of the modal loop, so the script must show the
    // window itself; show() is what triggers Activate and the prompt. The value returned serves as
    // the dialog's result.
    runner.expect("ListPoint", [&](QDialog* d) {
        auto* w = static_cast<TListPoint*>(d);
        w->show();
        EXPECT_EQ(w->StatusText->text(), u("Выберите точку для импорта в таблицу пунктов"));
        auto* marks = w->DBGrid1->selectionModel();
        marks->clearSelection();
        // Marked from the bottom up: rows 2 and 0 must come back as vertices 1 and 3. The Rows
        // flag extends each mark over the whole row, as selectedRows() reports only rows selected
        // in full.
        for (int row : {2, 0})
            marks->select(w->DBGrid1->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // A release and not a press, because the window's filter reacts to KeyRelease. sendEvent
        // delivers it at once, so the result is already set on the next line.
        QKeyEvent enter(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(w->DBGrid1, &enter);
        return w->result();
    });
    const TListPoint* picked = ListPointWindow::Pick(QStringLiteral("CalcGeo"), true);
    ASSERT_NE(picked, nullptr);
    ASSERT_EQ(picked->logic.Points.size(), 2);
    EXPECT_EQ(picked->logic.Points[1].Number, 3);
    EXPECT_EQ(picked->DBGrid1->selectionMode(), QAbstractItemView::SingleSelection) << "marking off again";

    // "Select" has no prompt, yet the window opens and works as usual with an empty status line.
    runner.expect("ListPoint", [&](QDialog* d) {
        auto* w = static_cast<TListPoint*>(d);
        w->show();
        EXPECT_TRUE(w->StatusText->text().isEmpty()) << "a mode without a prompt";
        QKeyEvent esc(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(w->DBGrid1, &esc);
        return w->result();
    });
    EXPECT_EQ(ListPointWindow::Pick(QStringLiteral("Select"), false), nullptr);
    // Pick returned null, but the window is still kept, so Ensure gives the same one with its
    // outcome and the earlier vertex.
    EXPECT_EQ(ListPointWindow::Ensure()->Hint(), QStringLiteral("Cancel"));
    EXPECT_EQ(ListPointWindow::Ensure()->logic.X, 100) << "the earlier pick kept";

    // Another parcel's list: the register follows it and stays there.
    RegisterBuilder(p.g.m.conn())
        .holder({.ID_Object = p.empty,
                 .ID_Type = 0,
                 .NameUser = u("Власник"),
                 .DateFirst = QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
    // Two windows are nested here: the click inside the first script opens the parcel list, which
    // the second script answers. That click returns only after the inner window has closed, so the
    // register can be checked right after it.
    runner.expect("ListPoint", [&](QDialog* d) {
        auto* w = static_cast<TListPoint*>(d);
        w->show();
        w->SpeedButton2->click();
        EXPECT_EQ(p.g.m.dm1->QbObject->fieldByName(QStringLiteral("ID_Object")).AsInteger(), p.empty);
        EXPECT_EQ(p.g.m.dm1->QiPoint->recordCount(), 0) << "the list of that parcel";
        // Confirms an empty list, which still counts as "Ok"; that is why Pick below must not
        // return null.
        w->SpeedButton1->click();
        return w->result();
    });
    runner.expect("ListObjUser", [&](QDialog* d) {
        auto* list = static_cast<TListObjUser*>(d);
        // Stands in for the user's choice by moving to the holder's row. The click handler then
        // reads the chosen parcel from the list window once Hint is "Ok".
        EXPECT_TRUE(p.g.m.dm1->QbObjUser->locate(QStringLiteral("ID_Object"), p.empty));
        list->Hint() = QStringLiteral("Ok");
        return int(QDialog::Accepted);
    });
    ASSERT_NE(ListPointWindow::Pick(QStringLiteral("Mark1"), false), nullptr);
    // Checked again after the picker has closed, as closing it must not bring back the parcel that
    // was current before.
    EXPECT_EQ(p.g.m.dm1->QbObject->fieldByName(QStringLiteral("ID_Object")).AsInteger(), p.empty);
    EXPECT_EQ(runner.pending(), 0);
}
