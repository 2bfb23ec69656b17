/*
 * Shows a farm's land-use categories above the soil groups of the current one, and turns toolbar,
 * menu and popup commands into calls on CalcKofAgroLogic, the reports and the two cards. Show()
 * takes the single window from instance(), refreshes it through FormShow() and runs it modally.
 * The grids are bound to TbCategory and TbGround of DM7, and m_current tells which of them the
 * navigator and the record commands work on. GridEnter() sets it on focus or on a right click.
 * Actions are kept in m_items by name, and later code finds them there.
 */
#include "register/valuation/FCalcKofAgro.h"

#include "data/Data1.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/DatasetNavigatorUi.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "platform/report/ReportDesignerUi.h"
#include "platform/system/AppPaths.h"
#include "register/MainRoutines.h"
#include "register/main/GridMarksUi.h"
#include "register/valuation/Data7.h"
#include "register/valuation/EdCategory.h"
#include "register/valuation/EdGround.h"
#include "register/valuation/FImpAgro.h"
#include "register/valuation/ValuationReports.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"
#include "shell/ReportRunner.h"
#include "shell/ReportTemplates.h"
#include "shell/ReportTemplatesUi.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Follows the window's lifetime: null before the first instance() and again after the window is
// deleted.
QPointer<TCalcKofAgro> g_window;

// `columns` and `titles` are matched by position, so a column added to one list needs its title at
// the same place in the other. The grid is for viewing; rows are changed through the cards.
QTableView* grid(QWidget* parent, const char* name, Dataset* ds, const QStringList& columns,
                 const QStringList& titles) {
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DatasetGridBinder* binder = bindGrid(view, ds, columns);
    binder->model()->setEditable(false);
    binder->model()->setTitles(titles);
    // The delegate draws from the binder's model, so it can be made only after bindGrid().
    view->setItemDelegate(new GridMarksDelegate(view, binder->model()));
    return view;
}

QLineEdit* shown(QWidget* parent, QFormLayout* form, const char* label, Dataset* ds, const char* field) {
    auto* edit = new QLineEdit(parent);
    // The prefix keeps these names apart from the bare column names used in the cards: "Area"
    // becomes "InfoArea".
    edit->setObjectName(u"Info"_s + QString::fromLatin1(field));
    edit->setReadOnly(true);
    bindEdit(edit, ds, QString::fromLatin1(field));
    // Captions are Cyrillic narrow literals and need fromUtf8(); object and field names are plain
    // ASCII, for which fromLatin1() is enough.
    form->addRow(QString::fromUtf8(label), edit);
    return edit;
}

// A command of the window: its error shown, the window left as it was.
template <typename F> void guarded(QObject* context, QAction* action, F f) {
    // `f` is captured by value because the action fires long after this call has returned;
    // `context` ends the connection when the window is destroyed.
    QObject::connect(action, &QAction::triggered, context, [f] { CommandGuard::run(f); });
}
} // namespace

TCalcKofAgro* TCalcKofAgro::instance() {
    if (!g_window) {
        // The constructor calls EnsureDM7(), so DM7 can be used right after it.
        g_window = new TCalcKofAgro;
        // Bound to the valuation module's lists: it goes with them.
        QObject::connect(DM7, &QObject::destroyed, [] { delete g_window; });
        // Done once per window, while logic.FormShow() runs at each Show(). The farm's name is
        // read after it, when KspName has been set up.
        g_window->logic.FormCreate();
        g_window->EdNameKSP->setText(g_window->logic.KspName);
    }
    return g_window;
}

void TCalcKofAgro::Show() {
    TCalcKofAgro* w = instance();
    w->FormShow();
    Modal::exec(w);
}

// Unlike instance() this makes nothing, so callers must be ready for null.
TCalcKofAgro* TCalcKofAgro::existing() {
    return g_window;
}

// The order matters: the module first, because the grids and boxes bind to its datasets; then the
// grids and the toolbar; GridEnter() last, because it needs the navigator and the toolbar's
// actions.
TCalcKofAgro::TCalcKofAgro(QWidget* parent) : QDialog(parent) {
    setObjectName(u"CalcKofAgro"_s);
    setWindowTitle(u"Расчёт среднего пая и индексов плодородия почв"_s);
    setWindowState(Qt::WindowMaximized);
    TDM7& dm = EnsureDM7();

    auto* layout = new QVBoxLayout(this);
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(u"MainMenu"_s);
    layout->setMenuBar(MainMenu);
    auto* bar = new QToolBar(this);
    bar->setObjectName(u"ToolBar1"_s);
    layout->addWidget(bar);

    DBGrid1 =
        grid(this, "DBGrid1", dm.TbCategory,
             {u"UseAgroName"_s, u"People"_s, u"Cost"_s, u"CostIndex"_s, u"DifIncome"_s, u"Pay"_s, u"Agro"_s,
              u"Area"_s, u"Road"_s, u"Sum"_s},
             {u"Использование земель"_s, u"Сертификатов"_s, u"Стоимость"_s, u"Индексация"_s, u"Ср.диф.дох."_s,
              u"Средний пай"_s, u"Средний бал"_s, u"S участков"_s, u"S дороги"_s, u"Сумма"_s});
    DBGrid2 = grid(this, "DBGrid2", dm.TbGround,
                   {u"Ok"_s, u"ID_Object"_s, u"Address"_s, u"Name"_s, u"S"_s, u"Road"_s, u"MoneyOneGrain"_s,
                    u"Agro"_s, u"Kof"_s, u"Cost"_s},
                   {u"ю"_s, u"№ участка"_s, u"Адрес участка"_s, u"Агрогруппа"_s, u"Площадь"_s, u"S дороги"_s,
                    u"Диф.дох."_s, u"Бонитет"_s, u"Индекс"_s, u"Стоимость"_s});

    // The information panel: the soil group's parcel and the category.
    auto* info = new QWidget(this);
    info->setObjectName(u"PanelInfo"_s);
    auto* infoLayout = new QHBoxLayout(info);
    auto* left = new QFormLayout;
    // These boxes follow the current row of TbGround, those on the right the current row of
    // TbCategory; the binding refreshes them without code here.
    shown(info, left, "Номер участка", dm.TbGround, "ID_Object");
    shown(info, left, "Адрес", dm.TbGround, "Address");
    shown(info, left, "Площадь", dm.TbGround, "Area");
    shown(info, left, "Денежная оценка", dm.TbGround, "CostTax");
    auto* right = new QFormLayout;
    shown(info, right, "Использование", dm.TbCategory, "UseAgroName");
    shown(info, right, "Количество сертификатов", dm.TbCategory, "People");
    shown(info, right, "Стоимость 1 га. угодий", dm.TbCategory, "Cost");
    shown(info, right, "Коэффициент индексации", dm.TbCategory, "CostIndex");
    shown(info, right, "Стоимость пая", dm.TbCategory, "RCost");
    infoLayout->addLayout(left);
    infoLayout->addLayout(right);

    auto* sorts = new QHBoxLayout;
    // A button group is exclusive by default, so one sort button stays pressed and pressing it
    // again does not release it.
    auto* group = new QButtonGroup(this);
    auto sortButton = [&](const char* name, const char* hint, bool byParcel) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setText(QString::fromUtf8(hint));
        b->setCheckable(true);
        group->addButton(b);
        sorts->addWidget(b);
        // `byParcel` is captured by value, as the lambda outlives this call: true re-reads
        // TbGround by "O.Address, G.Name", false by "G.Name".
        connect(b, &QToolButton::clicked, this,
                [byParcel] { CommandGuard::run([byParcel] { EnsureDM7().SortGround(byParcel); }); });
        return b;
    };
    sbSortObject = sortButton("sbSortObject", "Сортировка по земельному участку и агрогруппе", true);
    sbSortAgro = sortButton("sbSortAgro", "Сортировка по агрогруппе", false);
    // setChecked() does not emit clicked, so this marks the button without re-reading the soil
    // groups.
    sbSortAgro->setChecked(true);
    sorts->addStretch();

    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(info);
    lowerLayout->addLayout(sorts);
    lowerLayout->addWidget(DBGrid2, 1);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(DBGrid1);
    split->addWidget(lower);
    layout->addWidget(split, 1);

    buildToolBar(bar);
    buildMenus();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    // The popup items call the same handlers as the toolbar buttons, so both obey the checks made
    // there.
    guarded(this, addItem(PopupMenu1, "nCreate", "Создать"), [this] { ToolButton2Click(); });
    guarded(this, addItem(PopupMenu1, "nEdit", "Изменить"), [this] { ToolButton3Click(); });
    guarded(this, addItem(PopupMenu1, "nDelete", "Удалить"), [this] { ToolButton1Click(); });
    // The items are switched on or off at the moment of showing, from the grid and the rows
    // current then.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
    for (QTableView* g : {DBGrid1, DBGrid2}) {
        // Lets eventFilter() see the grids' focus changes without subclassing QTableView.
        g->installEventFilter(this);
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& p) {
            // A right click need not move the focus, so the grid is made current first;
            // PopupMenu1Popup() then judges the right one.
            GridEnter(g);
            // For a scroll area the signal gives the point in viewport coordinates, hence
            // viewport() and not the grid itself, whose header would shift the menu.
            PopupMenu1->popup(g->viewport()->mapToGlobal(p));
        });
        PopupKeys::Attach(PopupMenu1, g);
    }
    // The window starts on the categories, so m_current is not null when the first command comes.
    GridEnter(DBGrid1);
}

TCalcKofAgro::~TCalcKofAgro() = default;

// The name is the key in m_items, so two actions of the same name would leave just the later one
// reachable through Item(). A null menu makes an action that the caller places itself.
QAction* TCalcKofAgro::addItem(QMenu* menu, const char* name, const char* caption) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    if (menu)
        menu->addAction(a);
    m_items.insert(a->objectName(), a);
    return a;
}

// An unknown name gives null, and the callers here use the result without a test; renaming an
// action means changing its lookups too.
QAction* TCalcKofAgro::Item(const QString& name) const {
    return m_items.value(name);
}

void TCalcKofAgro::buildToolBar(QToolBar* bar) {
    auto button = [&](const char* name, const char* hint) {
        QAction* a = addItem(nullptr, name, hint);
        a->setToolTip(QString::fromUtf8(hint));
        bar->addAction(a);
        // The toolbar makes its own button for the action; it gets the same name so that the
        // widget can be found as well.
        if (QWidget* w = bar->widgetForAction(a))
            w->setObjectName(QString::fromLatin1(name));
        return a;
    };
    guarded(this, button("ToolButton1", "Удаление текущей записи"), [this] { ToolButton1Click(); });
    // It has no dataset yet; GridEnter() gives it one at the end of the constructor.
    DBNavigator = new DatasetNavigator(this);
    DBNavigator->setObjectName(u"DBNavigator"_s);
    bar->addWidget(DBNavigator);
    guarded(this, button("ToolButton2", "Создание новой записи"), [this] { ToolButton2Click(); });
    guarded(this, button("ToolButton3", "Изменение текущей записи"), [this] { ToolButton3Click(); });
    button("ToolButton6", "Выбор режима сортировки");
    guarded(this, button("ToolButton7", "Расчёт денежной оценки угодий"), [this] { N17Click(); });
    guarded(this, button("ToolButton4", "Расчёт индексов плодородия и среднего пая"), [this] { N13Click(); });
    guarded(this, button("ToolButton8", "Сбросить информацию о угодьях  в установки системы"),
            [this] { ToolButton8Click(); });
    bar->addWidget(new QLabel(u"Хозяйство"_s, this));
    EdNameKSP = new QLineEdit(this);
    EdNameKSP->setObjectName(u"EdNameKSP"_s);
    EdNameKSP->setReadOnly(true);
    bar->addWidget(EdNameKSP);
    guarded(this, button("tbSelectKSP", "Выбор хозяйства"), [this] { tbSelectKSPClick(); });
}

void TCalcKofAgro::buildMenus() {
    QMenu* calc = MainMenu->addMenu(u"Расчёт"_s);
    calc->setObjectName(u"N1"_s);
    guarded(this, addItem(calc, "N17", "Расчёт денежной оценки угодий"), [this] { N17Click(); });
    guarded(this, addItem(calc, "N13", "Индексов плодородия и среднего пая по отмеченным земельным участкам"),
            [this] { N13Click(); });
    QMenu* import = MainMenu->addMenu(u"Импорт"_s);
    import->setObjectName(u"N15"_s);
    guarded(this, addItem(import, "N16", "Балов бонитета и индексов плодородия"), [this] { N16Click(); });
    QMenu* print = MainMenu->addMenu(u"Печать"_s);
    print->setObjectName(u"N6"_s);
    const struct {
        const char* name;
        const char* caption;
        ValuationReports::Report report;
    } reports[] = {
        {"N7", "Шкалы бонитетов грунтов по агрогруппам", ValuationReports::Report::N7},
        {"N8", "Шкалы бонитетов грунтов по контурам и агрогруппам", ValuationReports::Report::N8},
        {"N9", "Анализа контуров", ValuationReports::Report::N9},
        {"N10", "Расчёта физического размера земельного участка (пая)", ValuationReports::Report::N10},
        {"N11", "Расчёта участков на поле с учётом угодий", ValuationReports::Report::N11},
    };
    QList<QAction*> printed;
    // Gives the marking callback the way from a menu action back to its report.
    QHash<QAction*, ValuationReports::Report> templateOf;
    for (const auto& r : reports) {
        // Copied out of the local table, since the menu action fires after `reports` is gone.
        const ValuationReports::Report which = r.report;
        QAction* a = addItem(print, r.name, r.caption);
        guarded(this, a, [which] { ValuationReports::Run(which); });
        printed << a;
        templateOf.insert(a, which);
    }
    // The hash is captured by value, so it must be complete before this call; an entry added later
    // would not reach the callback.
    ReportTemplates::MarkMenu(print, printed, [templateOf](QAction* a) {
        return QStringList{ValuationReports::TemplateName(templateOf.value(a))};
    });
    // Nothing is printed by these two yet.
    addItem(print, "N19", "Расчёта денежной оценки земельных участков");
    addItem(print, "N21", "Уточнённого расчёта денежной оценки с/х угодий");
    guarded(this, addItem(print, "N23", "Изменить шаблон"), [this] { N23Click(); });
    QMenu* help = MainMenu->addMenu(u"?"_s);
    help->setObjectName(u"N2"_s);
    // This menu has no items, so its title is greyed out.
    help->menuAction()->setEnabled(false);
}

void TCalcKofAgro::FormShow() {
    // Show() calls this directly and not through a guarded action, so it needs its own guard; an
    // error in the refresh does not keep the window from opening.
    CommandGuard::run([this] { logic.FormShow(); });
}

bool TCalcKofAgro::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: it still goes to the base class, so the grid handles its focus
    // as usual.
    if (event->type() == QEvent::FocusIn && (watched == DBGrid1 || watched == DBGrid2))
        GridEnter(static_cast<QTableView*>(watched));
    return QDialog::eventFilter(watched, event);
}

void TCalcKofAgro::GridEnter(QTableView* grid) {
    m_current = grid;
    // The navigator has to change together with m_current; otherwise its buttons would move
    // through one list while the record commands changed the other.
    DBNavigator->setDataset(grid == DBGrid2 ? DM7->TbGround : DM7->TbCategory);
    m_items.value(u"ToolButton1"_s)->setEnabled(true);
    m_items.value(u"ToolButton2"_s)->setEnabled(true);
}

void TCalcKofAgro::PopupMenu1Popup() {
    if (OnGrounds()) {
        // Soil groups can be edited here but not created or deleted, which matches the OnGrounds()
        // tests in the handlers.
        Item(u"nCreate"_s)->setEnabled(false);
        Item(u"nDelete"_s)->setEnabled(false);
        Item(u"nEdit"_s)->setEnabled(DM7->TbGround->isActive() && !DM7->TbGround->isEmpty());
    } else {
        const bool rows = DM7->TbCategory->isActive() && !DM7->TbCategory->isEmpty();
        // A new category belongs to a farm, so with CurrentKsp at 0 creation is off, while an
        // empty list does not forbid it.
        Item(u"nCreate"_s)->setEnabled(logic.CurrentKsp > 0);
        Item(u"nEdit"_s)->setEnabled(rows);
        Item(u"nDelete"_s)->setEnabled(rows);
    }
}

void TCalcKofAgro::tbSelectKSPClick() {
    // When no farm is chosen the call returns false and the shown name stays.
    if (logic.SelectKsp())
        EdNameKSP->setText(logic.KspName);
}

void TCalcKofAgro::ToolButton1Click() {
    // The toolbar button stays enabled on the soil groups as well, so this test is what makes it
    // do nothing there.
    if (!OnGrounds())
        logic.DeleteCategory();
}

void TCalcKofAgro::ToolButton2Click() {
    if (OnGrounds())
        return;
    // The row is appended before the card opens, because FormShow() shows the land kind of the
    // current row. If this throws, the guard around the command ends it and no card appears.
    // Cancelling the card drops the new row through TNewCategory::reject().
    logic.NewCategory();
    TNewCategory* card = TNewCategory::instance();
    card->Hint = u"New"_s;
    card->FormShow();
    Modal::exec(card);
}

void TCalcKofAgro::ToolButton3Click() {
    if (OnGrounds()) {
        // The toolbar button can be pressed with the list closed or empty; the card needs a
        // current row to put into edit.
        if (!DM7->TbGround->isActive() || DM7->TbGround->isEmpty())
            return;
        TNewGround* card = TNewGround::instance();
        card->Hint = u"Edit"_s;
        card->FormShow();
        Modal::exec(card);
        return;
    }
    if (!DM7->TbCategory->isActive() || DM7->TbCategory->isEmpty())
        return;
    TNewCategory* card = TNewCategory::instance();
    card->Hint = u"Edit"_s;
    // FormShow() reads Hint for the title, so Hint is set before it; the dialog is executed last.
    card->FormShow();
    Modal::exec(card);
}

void TCalcKofAgro::N13Click() {
    logic.CalculateSharesAndIndices();
}

void TCalcKofAgro::N17Click() {
    logic.CalculateMoneyValuation();
}

void TCalcKofAgro::ToolButton8Click() {
    // Comes first, so that the text copied below is read after the transfer.
    logic.TransferResultsToSettings();
    // The register window's box of the reference share cost.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* edit = w->findChild<QLineEdit*>(u"EditCost"_s))
            edit->setText(CurrentMain().PanelTexts.value(u"EditCost"_s));
}

void TCalcKofAgro::N16Click() {
    TImpAgro::Show();
}

void TCalcKofAgro::N23Click() {
    TFileDialog& dialog = TStart::OpenDialog1();
    dialog.DefaultExt = u"*.frf"_s;
    dialog.InitialDir = ReportTemplates::Folder();
    dialog.Filter = u"Открытие отчёта (*.frf)|*.frf"_s;
    // Leaves before anything is built when the dialog is cancelled or the name is not an existing
    // file.
    if (!dialog.Execute() || !QFileInfo(dialog.FileName).isFile())
        return;
    // The merge base is built and opened before the template is loaded, so the designer starts
    // with the data in place.
    DM1->BuildMergeBase(false);
    TReportRunner& runner = ReportRunner();
    runner.OpenMergeBase();
    CommandGuard::Cleanup closeBase([&runner] { runner.CloseMergeBase(); });
    runner.frReport().loadFromFile(dialog.FileName);
    ReportDesigner::design(runner.frReport(), this);
    runner.CloseMergeBase();
}
