/*
 * Shows the vertices of the current parcel in a modal window and hands the chosen ones back
 * through a ListPointData. One window is created on demand and reused: Pick sets the mode and the
 * marking, runs the dialog and returns the window or null. Showing it opens the list, ConfirmPick
 * copies the rows, and done closes the list however the dialog ends. Hint, kept in the logic
 * object, tells the outcome to the caller.
 */
#include "geodesy/points/LstPoint.h"
#include "register/records/RegisterWindowsUi.h"

#include "data/Data1.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/DatasetNavigatorUi.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "register/records/LstObjUser.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A QPointer turns null by itself when the window is destroyed, so Ensure makes a new one instead
// of returning a dangling pointer.
QPointer<TListPoint> g_picker;
}

TListPoint::TListPoint(QWidget* parent) : QDialog(parent), logic(TDM1::instance().QiPoint) {
    setObjectName(QStringLiteral("ListPoint"));
    setWindowTitle(QStringLiteral("Выбор координат из списка"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    DBNavigator1 = new DatasetNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    for (auto b : {DatasetNavigator::Edit, DatasetNavigator::Post, DatasetNavigator::Cancel,
                   DatasetNavigator::Refresh})
        DBNavigator1->button(b)->hide();
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("Выбор точки из списка координат"));
    SpeedButton1->setText(QStringLiteral("✓"));
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setToolTip(QStringLiteral("Выбор списка координат другого земельного участка"));
    SpeedButton2->setText(QStringLiteral("..."));
    bar->addWidget(DBNavigator1);
    bar->addWidget(SpeedButton1);
    bar->addWidget(SpeedButton2);
    bar->addStretch(1);
    layout->addLayout(bar);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    Dataset* points = logic.points();
    // The titles set next are matched to these columns by position, so both lists must change
    // together.
    DatasetGridBinder* binder = bindGrid(DBGrid1, points, {"SortNumber", "Number", "X", "Y", "Z", "LenLine"});
    binder->model()->setTitles({"№ т.", "т. н.", "X", "Y", "Z", "Выч. L"});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The filter sees the grid's key events before the grid does, which is how Enter and Esc get
    // their meaning while the focus is in the list.
    DBGrid1->installEventFilter(this);
    layout->addWidget(DBGrid1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusText = new QLabel(StatusBar1);
    StatusBar1->addWidget(StatusText, 1);
    layout->addWidget(StatusBar1);
    DBNavigator1->setDataset(points);
    setMarking(false);
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton2Click(); }); });
    connect(DBGrid1, &QTableView::doubleClicked, this,
            [this] { CommandGuard::run([this] { ConfirmPick(); }); });
}

// Turning marking off also drops the selection, so rows marked for one pick don't come back in the
// next. The selection model is checked because a view without a model has none.
void TListPoint::setMarking(bool on) {
    DBGrid1->setSelectionMode(on ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    if (!on && DBGrid1->selectionModel())
        DBGrid1->selectionModel()->clearSelection();
}

void TListPoint::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Cleared before Activate, so that a failure to open the list doesn't leave the prompt of the
    // previous mode on show.
    StatusText->clear();
    CommandGuard::run([this] { StatusText->setText(logic.Activate()); });
}

void TListPoint::SpeedButton1Click() {
    ConfirmPick();
}

// Confirm must come before accept(): accept() leads to done(), which closes the list the rows are
// read from. In single selection the highlighted row isn't counted as marked, so Points stays
// empty and only the current vertex is handed back.
void TListPoint::ConfirmPick() {
    QList<int> marked;
    if (DBGrid1->selectionMode() == QAbstractItemView::MultiSelection && DBGrid1->selectionModel()) {
        // Positions in the list: the grid counts from the first row it holds.
        const int before = logic.points()->isActive() ? logic.points()->rowsBefore() : 0;
        for (const QModelIndex& i : DBGrid1->selectionModel()->selectedRows())
            marked << before + i.row();
    }
    logic.Confirm(marked);
    accept();
}

void TListPoint::SpeedButton2Click() {
    auto* list = qobject_cast<TListObjUser*>(RegisterWindows::window(QStringLiteral("ListObjUser")));
    if (!list)
        return;
    // Runs a second modal window on top of this one. Any result but "Ok" leaves the register where
    // it was.
    if (RegisterWindows::exec(QStringLiteral("ListObjUser"), QString()) != QLatin1String("Ok"))
        return;
    Dataset* parcels = TDM1::instance().QbObject;
    // Nothing here puts the register back, so it stays on the chosen parcel even if the point pick
    // is then cancelled.
    if (list->SelIDObject > 0)
        parcels->locate(QStringLiteral("ID_Object"), list->SelIDObject);
}

// Both accept() and reject() end here, so the list is closed and Hint settled before the modal
// call returns.
void TListPoint::done(int result) {
    logic.Close();
    QDialog::done(result);
}

bool TListPoint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the keypad. Returning true stops the
        // event, so the grid doesn't handle it as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CommandGuard::run([this] { ConfirmPick(); });
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace ListPointWindow {

TListPoint* Ensure() {
    if (!g_picker)
        g_picker = new TListPoint;
    return g_picker;
}

// Hint is set before the dialog runs because showEvent reads it for the prompt. Switching marking
// off afterwards clears the grid's selection but not Points, which Confirm has already filled. The
// window returned stays owned by this module, and its Points last only until the next showing, so
// the caller should read them first.
TListPoint* Pick(const QString& hint, bool marking) {
    TListPoint* w = Ensure();
    w->Hint() = hint;
    w->setMarking(marking);
    Modal::exec(w);
    w->setMarking(false);
    return w->Hint() == QLatin1String("Ok") ? w : nullptr;
}

void Reset() {
    // Deleting a null pointer does nothing, so this may be called when no window was made. The
    // next Ensure creates a new one.
    delete g_picker;
}

} // namespace ListPointWindow
