/*
 * Builds the common frame of the register windows and the small dialogs they share. The
 * constructor lays out the toolbar, the navigator and an empty sort row, and later calls add
 * commands, grids, sort buttons and the windows menu. The navigator serves one followed grid at a
 * time: the first one added, then whichever gets the focus or has a menu item run on it. Commands,
 * sorts and typed keys run through CommandGuard, while the windows menu passes its clicks to the
 * main frame's actions of the same name.
 */
#include "documents/RegisterWindowUi.h"
#include "register/records/RegisterWindowsUi.h"

#include "directories/FDirectory.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/DatasetNavigatorUi.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"
#include "register/records/LstObjUser.h"
#include "shell/MdiMenuMergeUi.h"
#include "shell/ShellLinks.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace Documents {
// The callback does the search and reports by its result: empty means found, other text is shown
// after a beep. AskLine edits the local copy, so the caller's text stays unchanged, and a
// cancelled question never reaches the callback.
void AskAndFind(const QString& caption, const QString& typed,
                const std::function<QString(const QString&)>& find) {
    QString answer = typed;
    if (!ShellLinks::services().AskLine(caption, answer))
        return;
    const QString message = find(answer);
    if (!message.isEmpty()) {
        QApplication::beep();
        Prompt::information(message);
    }
}

// The picker is a window shared by name, so the code filter must be set before it is run. The cast
// relies on "ListObjUser" being registered as a TListObjUser. Unless the answer is kOk, the
// caller's pick keeps its old contents.
bool PickParcelHolder(const QString& kuatu, ParcelHolder& pick) {
    auto* picker = static_cast<TListObjUser*>(RegisterWindows::window(QStringLiteral("ListObjUser")));
    picker->EditKuatu->setText(kuatu);
    if (RegisterWindows::exec(QStringLiteral("ListObjUser"), Forms::kSelect) != Forms::kOk)
        return false;
    pick = {picker->SelIDObject, picker->SelIDUser, picker->SelIKN, picker->SelAddress, picker->SelNameUser};
    return true;
}
// A positive key moves the list to its row before the window is shown, opening the list first if
// needed. A null or zero key leaves the list untouched, neither opened nor moved.
bool PickRow(Dataset* list, const QString& keyField, const QVariant& key, const QString& listName) {
    if (!key.isNull() && key.toInt() > 0) {
        if (!list->isActive())
            list->open();
        list->locate(keyField, key);
    }
    const QString select = QStringLiteral("Select");
    // ListDecision is run by the register windows; any other name is taken as a directory.
    const QString answer = listName == QLatin1String("ListDecision")
                               ? RegisterWindows::exec(listName, select)
                               : DirectoryWindows::exec(listName, select);
    return answer == Forms::kOk;
}

// The object names are fixed, so a second set under the same owner would repeat them; use the
// returned pointers to tell the sets apart.
TerritoryNames AddTerritoryNames(QWidget* owner, QFormLayout* form) {
    const auto box = [&](const char* caption, const char* name) {
        QLineEdit* e = CardUi::readOnly(owner, name);
        form->addRow(QString::fromUtf8(caption), e);
        return e;
    };
    TerritoryNames t;
    t.edNameObl = box("Область", "edNameObl");
    t.edNameRay = box("Район", "edNameRay");
    t.edNameAdvice = box("Совет", "edNameAdvice");
    t.edNamePlace = box("Нас.пункт", "edNamePlace");
    return t;
}

TerritoryNames AddTerritoryNames(QWidget* owner, QBoxLayout* into) {
    auto* names = new QFormLayout;
    const TerritoryNames t = AddTerritoryNames(owner, names);
    into->addLayout(names);
    return t;
}

void TerritoryNames::show(const Territory& names) const {
    edNameObl->setText(names.area);
    edNameRay->setText(names.region);
    edNameAdvice->setText(names.advice);
    edNamePlace->setText(names.place);
}
} // namespace Documents

// The grid is followed before the command runs, so the navigator already stands on that grid's
// dataset even if the focus was elsewhere.
QAction* DocumentRegisterWindow::addGridItem(QMenu* menu, const QString& text, QTableView* grid,
                                             std::function<void()> run) {
    return menu->addAction(text, this, [this, grid, run = std::move(run)] {
        CommandGuard::run([&] {
            follow(grid);
            run();
        });
    });
}

// The navigator gets its dataset only with the first addGrid(), and the sort row stays empty until
// addSortButtons(). The edit, post, cancel and refresh buttons are hidden, in keeping with grids
// that are read-only.
DocumentRegisterWindow::DocumentRegisterWindow(const QString& name, const QString& caption, QWidget* parent)
    : QWidget(parent) {
    setObjectName(name);
    setWindowTitle(caption);
    m_layout = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    m_layout->addWidget(ToolBar1);
    auto* row = new QHBoxLayout;
    Navigator = new DatasetNavigator(this);
    Navigator->setObjectName(QStringLiteral("DBNavigator1"));
    for (DatasetNavigator::Button b : {DatasetNavigator::Edit, DatasetNavigator::Post,
                                       DatasetNavigator::Cancel, DatasetNavigator::Refresh})
        Navigator->button(b)->hide();
    row->addWidget(Navigator);
    m_sortRow = new QHBoxLayout;
    row->addLayout(m_sortRow);
    row->addStretch(1);
    m_layout->addLayout(row);
}

// Buttons stand in the toolbar in the order of these calls. The hint serves as both the action's
// text and its tooltip.
QAction* DocumentRegisterWindow::command(const char* name, const QString& hint, std::function<void()> run) {
    auto* a = new QAction(hint, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { CommandGuard::run(run); });
    ToolBar1->addAction(a);
    return a;
}

// Editing is shut off both in the view and in the model. Binding must come before follow(), which
// takes the dataset from the grid's model. The event filter is what lets the window notice the
// grid's focus and typed keys.
QTableView* DocumentRegisterWindow::addGrid(const char* name, Dataset* dataset, const QStringList& columns,
                                            const QStringList& titles) {
    auto* grid = new QTableView(this);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    // No record numbers, as in the parcel register: numbering a row found far
    // down a long list would count every row before it.
    grid->verticalHeader()->hide();
    DatasetGridBinder* binder = bindGrid(grid, dataset, columns);
    binder->model()->setEditable(false);
    binder->model()->setTitles(titles);
    grid->installEventFilter(this);
    m_grids << grid;
    // Only the first grid is followed here, so adding more grids does not move the navigator away
    // from it.
    if (!m_followed)
        follow(grid);
    return grid;
}

// A grid whose model is not a DatasetModel leaves the navigator with no dataset, rather than with
// the previous grid's.
void DocumentRegisterWindow::follow(QTableView* grid) {
    m_followed = grid;
    auto* model = qobject_cast<DatasetModel*>(grid->model());
    Navigator->setDataset(model ? model->dataset() : nullptr);
}

// The group is exclusive by default, so pressing one sort releases the other. A pressed name that
// matches no button leaves them all up.
void DocumentRegisterWindow::addSortButtons(const QList<Documents::SortOrder>& sorts, const QString& pressed,
                                            std::function<void(const QString&)> sort) {
    auto* group = new QButtonGroup(this);
    for (const Documents::SortOrder& s : sorts) {
        auto* b = new QToolButton(this);
        b->setObjectName(s.button);
        b->setToolTip(s.hint);
        // The caption is the hint without its first two words: a hint of the form "A B C D" gives
        // "C D", and one of two words gives an empty caption.
        b->setText(s.hint.section(QLatin1Char(' '), 2));
        b->setCheckable(true);
        b->setChecked(s.button == pressed);
        group->addButton(b);
        m_sortRow->addWidget(b);
        sortButtons << b;
        // Connected to clicked and not toggled: the initial setChecked() starts no sort, while
        // clicking the button already pressed sorts again.
        connect(b, &QToolButton::clicked, this,
                [sort, name = s.button] { CommandGuard::run([&] { sort(name); }); });
    }
}

// Each returned item bears the object name of its main frame counterpart, which is how the click
// below and mirrorFrameItems() find it. The arrangement items after the separator are not in the
// returned list.
QList<QAction*> DocumentRegisterWindow::addWindowsMenu(QMenuBar* bar, const char* ownItem) {
    QList<QAction*> items;
    QMenu* windows = bar->addMenu(QString::fromUtf8("Окна"));
    // In the main frame it stands in for the frame's own "Окна".
    MdiMenuMerge::SetGroup(windows, MdiMenuMerge::WindowGroup);
    for (const auto& [item, caption] :
         std::initializer_list<std::pair<const char*, const char*>>{{"wOrder", "Заказы"},
                                                                    {"wCertificate", "Сертификаты"},
                                                                    {"wObject", "Земельные участки"},
                                                                    {"wBuilding", "Недвижимость"},
                                                                    {"wTechDoc", "Техническая документация"},
                                                                    {"wGosAkt", "Государственные акты"},
                                                                    {"wLease", "Договора аренды"},
                                                                    {"wBookReg", "Книги регистрации"},
                                                                    {"wRegCard", "Регистрационные карточки"},
                                                                    {"wMap", "Карта"}}) {
        QAction* a = windows->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(item));
        items << a;
        // The window's own item does nothing.
        if (QLatin1String(item) != QLatin1String(ownItem))
            connect(a, &QAction::triggered, this, [name = QString::fromLatin1(item)] {
                // The frame's action is looked up at each click, so the menu can be built before
                // the frame has it; without one the click does nothing.
                if (QAction* frame = ShellLinks::MainFrameItem(name))
                    frame->trigger();
            });
    }
    windows->addSeparator();
    // The arrangement is the main frame's: each item clicks the frame's own.
    for (const auto& [frameItem, caption] : std::initializer_list<std::pair<const char*, const char*>>{
             {"N18", "Каскад"}, {"N19", "Мозаика"}, {"N20", "Вертикально"}, {"N9", "Горизонтально"}})
        windows->addAction(QString::fromUtf8(caption), this, [name = QString::fromLatin1(frameItem)] {
            if (QAction* frame = ShellLinks::MainFrameItem(name))
                frame->trigger();
        });
    return items;
}

// Copies the enabled state as it is at the moment of the call, so it must be called again after
// the frame's items change. An item with no counterpart in the frame keeps its own state.
void DocumentRegisterWindow::mirrorFrameItems(const QList<QAction*>& items) {
    for (QAction* a : items)
        if (QAction* frame = ShellLinks::MainFrameItem(a->objectName()))
            a->setEnabled(frame->isEnabled());
}

bool DocumentRegisterWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* grid = qobject_cast<QTableView*>(watched);
    if (grid && m_grids.contains(grid)) {
        // The focus event is only observed and still goes on to normal handling.
        if (event->type() == QEvent::FocusIn)
            follow(grid);
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Return counts as typed text along with printable characters; Backspace, Tab and
            // Escape do not. Arrow keys carry no text and stay with the grid.
            const bool character =
                !text.isEmpty() && (text.at(0).isPrint() || text.at(0) == QLatin1Char('\r'));
            // Ctrl and Alt combinations are left out so that shortcuts keep working, while Shift
            // is allowed for capitals.
            const bool modifier = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
            if (character && !modifier) {
                bool took = false;
                CommandGuard::run([&] { took = typed(grid, text); });
                // Returning true stops the key here; otherwise the table view would also run its
                // own keyboard search with the same character. A key that typed() declines goes on
                // to the grid.
                if (took)
                    return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
