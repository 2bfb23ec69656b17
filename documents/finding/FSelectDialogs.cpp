/*
 * Builds the selection window and passes its input to a Finding::Selection, which owns the result
 * dataset. The constructor fills the widgets from the member's criteria, grid columns and titles,
 * so a row of ComboBox1 is at the same time an index into member.criteria. Choosing a field
 * refills ComboBox2 with that field's values. Enter or ToolButton5 runs the search into
 * selection.QbSelect, which the grid and the navigator both show, and ToolButton2 or a double
 * click on a row hands over to selection.GoTo. These user actions run inside CommandGuard::run.
 */
#include "documents/finding/FSelectDialogs.h"

#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/DatasetNavigatorUi.h"
#include "platform/dialogs/CommandGuard.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// selection is initialised before the body because the navigator and the grid are bound to its
// QbSelect here. The dataset is still closed at that point and first opens when a search is run.
TSelectDialog::TSelectDialog(const Finding::Member& member, QWidget* parent)
    : QDialog(parent), selection(member) {
    setObjectName(member.form);
    setWindowTitle(member.caption);
    auto* layout = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    Navigator = new DatasetNavigator(this);
    Navigator->setObjectName(QStringLiteral("DBNavigator1"));
    // The result dataset is set read-only by makeResult, so the buttons that edit, post or cancel
    // have nothing to act on.
    for (DatasetNavigator::Button b : {DatasetNavigator::Edit, DatasetNavigator::Post,
                                       DatasetNavigator::Cancel, DatasetNavigator::Refresh})
        Navigator->button(b)->hide();
    Navigator->setDataset(selection.QbSelect);
    ToolBar1->addWidget(Navigator);
    ToolButton5 = ToolBar1->addAction(QStringLiteral("Отобрать"));
    ToolButton5->setObjectName(QStringLiteral("ToolButton5"));
    ToolButton5->setToolTip(QStringLiteral("Отображение списка отобранных участков"));
    ToolButton2 = ToolBar1->addAction(QStringLiteral("Перейти"));
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton2->setToolTip(QStringLiteral("Выбор проекта"));
    layout->addWidget(ToolBar1);

    auto* fields = new QGridLayout;
    auto* label1 = new QLabel(QStringLiteral("Поле"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    for (const Finding::Criterion& c : member.criteria)
        ComboBox1->addItem(c.name);
    // Adding the first item to a combo box selects row 0, so the index is set after the loop. The
    // value -1, as in SelectBook, leaves no field chosen, and Selection::Run then returns false
    // until the user picks one.
    ComboBox1->setCurrentIndex(member.firstCriterion);
    auto* label2 = new QLabel(QStringLiteral("Значение"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(true);
    // Without NoInsert, Enter would add each typed text to the list of values offered.
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    // The line edit exists once the combo box is editable, so this has to follow
    // setEditable(true).
    ComboBox2->lineEdit()->installEventFilter(this);
    DateLabel = new QLabel(QStringLiteral("(формат для даты ММ.DD.YYYY)"), this);
    DateLabel->setObjectName(member.form == QLatin1String("SelectBook") ? QStringLiteral("Label4")
                                                                        : QStringLiteral("Label3"));
    DateLabel->hide();
    sbSelectKuatu = new QToolButton(this);
    sbSelectKuatu->setObjectName(QStringLiteral("sbSelectKuatu"));
    sbSelectKuatu->setText(QStringLiteral("..."));
    sbSelectKuatu->setToolTip(QStringLiteral("Список населённых пунктов"));
    sbSelectKuatu->hide();
    fields->addWidget(label1, 0, 0);
    fields->addWidget(ComboBox1, 0, 1);
    fields->addWidget(label2, 1, 0);
    fields->addWidget(ComboBox2, 1, 1);
    fields->addWidget(sbSelectKuatu, 1, 2);
    fields->addWidget(DateLabel, 2, 1);
    layout->addLayout(fields);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DatasetGridBinder* binder = bindGrid(DBGrid1, selection.QbSelect, member.gridColumns);
    binder->model()->setEditable(false);
    binder->model()->setTitles(member.gridTitles);
    layout->addWidget(DBGrid1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(StatusBar1);

    // activated is sent for a choice by the user and not for setCurrentIndex, so opening the
    // dialog on a preset field does not call ComboBox1Change.
    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this,
            [this] { CommandGuard::run([this] { ComboBox1Change(); }); });
    connect(ToolButton5, &QAction::triggered, this,
            [this] { CommandGuard::run([this] { ToolButton5Click(); }); });
    connect(ToolButton2, &QAction::triggered, this,
            [this] { CommandGuard::run([this] { ToolButton2Click(); }); });
    connect(DBGrid1, &QTableView::doubleClicked, this,
            [this] { CommandGuard::run([this] { ToolButton2Click(); }); });
    connect(sbSelectKuatu, &QToolButton::clicked, this,
            [this] { CommandGuard::run([this] { sbSelectKuatuClick(); }); });
}

// Fits the value row to the chosen field. The typed text is saved first, because clearing and
// refilling an editable combo box changes its edit text. With no field chosen, index -1 hides both
// extras and ValueList returns an empty list.
void TSelectDialog::ComboBox1Change() {
    const int field = ComboBox1->currentIndex();
    const QString typed = ComboBox2->currentText();
    ComboBox2->clear();
    const QList<Finding::Criterion>& all = selection.member().criteria;
    const bool known = field >= 0 && field < all.size();
    DateLabel->setVisible(known && all[field].dateLabel());
    sbSelectKuatu->setVisible(known && all[field].picker);
    ComboBox2->addItems(selection.ValueList(field));
    // The typed value stays.
    ComboBox2->setEditText(typed);
}

// A new run replaces the rows of the last one in the grid. When no field is chosen, Run returns
// false and the former rows and status message stay.
void TSelectDialog::ToolButton5Click() {
    if (!selection.Run(ComboBox1->currentIndex(), ComboBox2->currentText()))
        return;
    StatusBar1->showMessage(selection.StatusText());
}

// With no open result, or an empty one, GoTo changes nothing. The dialog stays open either way, so
// several rows can be visited in turn.
void TSelectDialog::ToolButton2Click() {
    selection.GoTo();
}

// The current text goes in as the starting value and whatever the picker returns replaces it; the
// search itself is not started.
void TSelectDialog::sbSelectKuatuClick() {
    if (DM2)
        ComboBox2->setEditText(DM2->PickKoatuu(ComboBox2->currentText(), 0));
}

// Enter on the main keys or the keypad starts the search from the value box. Returning true ends
// the key press here, so it does not reach QDialog, where Enter stands for the default button.
bool TSelectDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ComboBox2->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CommandGuard::run([this] { ToolButton5Click(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
