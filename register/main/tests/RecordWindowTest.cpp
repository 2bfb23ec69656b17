// The register window's record commands as the user reaches them: the
// toolbar acts on the grid worked in last, whatever tab is shown; the
// point grid's selected rows go with one question.
#include "forms/CardKitUi.h"
#include "register/main/FMain.h"
#include "register/records/RegisterWindowsUi.h"
#include "register/tests/MainWindowFixture.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace {
struct Window : ActiveMainWindow {
    ~Window() { RegisterWindows::reset(); }
    void enter(QTableView* grid) {
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(grid, &in);
    }
};
} // namespace

TEST(GuiRecordCommands, ToolbarFollowsTheGridWorkedInLast) {
    RegisterDb db(DbKind::SQLite, QList<int>{21, 22});
    const int p = db.addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
    db.addContour(p, {{10, 10}, {10, 20}, {20, 20}, {20, 10}});
    db.start();
    Window w;
    TMain& m = *w.main;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    db.dm().QbObject->locate(QStringLiteral("ID_Object"), p);

    // Parcels, with another tab shown.
    w.enter(m.DBGridObject);
    m.PageControl1->setCurrentIndex(m.PageControl1->count() - 1);
    runner.expect("NewObject", [](QDialog* d) {
        EXPECT_EQ(static_cast<TCardWindow*>(d)->Hint(), QStringLiteral("Edit"));
        d->reject();
        return d->result();
    });
    m.Item(QStringLiteral("tbRecordEdit"))->trigger();

    // Three selected points: one question, three gone.
    QTableView* points = m.Grid(QStringLiteral("DBGridPoint"));
    w.enter(points);
    ASSERT_EQ(m.NavigatorSource, db.dm().TbPoint);
    EXPECT_EQ(points->selectionMode(), QAbstractItemView::ExtendedSelection);
    for (int row : {0, 1, 3})
        points->selectionModel()->select(points->model()->index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    prompt.expect(QStringLiteral("Вы уверены, что хотите удалить выбранные координаты участка ?"), MbOk);
    m.Item(QStringLiteral("tbRecordDel"))->trigger();
    EXPECT_EQ(db.m.value("Select Count(*) From Point").toInt(), 1);
    EXPECT_EQ(db.m.value("Select SortNumber From Point").toInt(), 3);

    // The pop-up's create opens the point card in "New".
    runner.expect("NewPoints", [](QDialog* d) {
        EXPECT_EQ(static_cast<TCardWindow*>(d)->Hint(), QStringLiteral("New"));
        d->reject();
        return d->result();
    });
    m.Item(QStringLiteral("nPointNew"))->trigger();
    EXPECT_EQ(db.m.value("Select Count(*) From Point").toInt(), 1);
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}
