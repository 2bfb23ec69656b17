/*
 * Builds the register's window of land parcels and keeps its widgets in step with the data and the
 * state behind them. The constructor creates the widgets, binds them to DM1's datasets when there
 * is a DM1, runs Create and then lets the command modules connect to the finished window. State
 * such as the sort, the query text and the status texts goes to the widgets through applyState,
 * with m_syncing telling handlers that the change is not the user's. A move of parcel or holder
 * changes a hidden key edit, which starts a timer that settles the details and refreshes the
 * panels once. FollowShownTab decides which details follow at once and which wait until they are
 * read, by the open tab and by whether the window is active.
 */
#include "register/main/FMain.h"
#include "register/main/GridMarksUi.h"
#include "register/main/MainCommands.h"
#include "register/main/MainTabs.h"

#include "data/Data1.h"
#include "geometry/AreaSign.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/DatasetNavigatorUi.h"
#include "platform/dataset/PendingEditsUi.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "shell/MdiMenuMergeUi.h"
#include "shell/ThemeIcons.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSet>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
// Reads by row number and not from the current record, as a grid colours many rows at once. A
// field the dataset lacks gives an invalid QVariant, which the colour functions must be able to
// take.
QVariant rowField(Dataset& ds, int row, const char* name) {
    const DatasetField* f = ds.findField(QString::fromLatin1(name));
    return f ? ds.rowValue(row, f->index()) : QVariant();
}

// The contour's area on the "Координаты" tab: a negative area is shown with
// its direction named, and as the bare number while the field has the focus.
class ContourAreaBinder : public DatasetEditBinder {
public:
    // While the base constructor runs, a virtual call still reaches the base's own load, so the
    // value is loaded once more here to get the text with the direction.
    ContourAreaBinder(QLineEdit* edit, Dataset* dataset)
        : DatasetEditBinder(edit, dataset, QStringLiteral("Area")) {
        reload();
    }

protected:
    // The base goes first and leaves the plain number in the edit; AreaShown then gets both the
    // value and that text. A null area, or an edit with the focus, keeps what the base has put
    // there.
    void load() override {
        DatasetEditBinder::load();
        auto* e = static_cast<QLineEdit*>(m_widget.data());
        const DatasetField* f = field();
        if (!e || !f || f->IsNull() || e->hasFocus())
            return;
        // Raised around setText to mark the new text as loaded and not typed: the wording with the
        // direction is for display and is no number to store.
        m_loading = true;
        e->setText(Geometry::AreaShown(f->AsFloat(), e->text()));
        m_loading = false;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The base handles the event first, and m_dirty is looked at after that. If the text is
        // still dirty it is what the user typed, and a reload would overwrite it; otherwise the
        // reload switches between the bare number and the shown form.
        const bool r = DatasetEditBinder::eventFilter(watched, event);
        const bool focus = event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
        if (watched == m_widget && focus && !m_dirty)
            reload();
        return r;
    }
};
} // namespace

// The order of the steps matters. The splitter must exist before buildLeft and buildRight, which
// put their panels into it, and the Connect calls come after all the builders, when the actions
// and widgets can be found. Without a DM1 the window is still built, with its grids and edits
// unbound.
TMain::TMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(u" Земельные участки"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    layout->setMenuBar(MainMenu);
    buildToolBar();
    layout->addWidget(ToolBar6);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    layout->addWidget(Splitter1, 1);
    buildLeft();
    buildRight();
    buildMenus();

    PanelExpert = new QWidget(this);
    PanelExpert->setObjectName(QStringLiteral("PanelExpert"));
    PanelExpert->hide();
    layout->addWidget(PanelExpert);
    StatusBar1 = new QWidget(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* status = new QHBoxLayout(StatusBar1);
    status->setContentsMargins(2, 1, 2, 1);
    const int widths[4] = {300, 120, 190, 50};
    for (int i = 0; i < 4; ++i) {
        StatusPanel[i] = new QLabel(StatusBar1);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanel[i]->setMinimumWidth(widths[i]);
        StatusPanel[i]->setFrameShape(QFrame::StyledPanel);
        // The stretch of 1 gives the last panel the spare width; the other three stay near their
        // minimum.
        status->addWidget(StatusPanel[i], i == 3 ? 1 : 0);
    }
    layout->addWidget(StatusBar1);

    // The hidden key edits follow every move of the parcel and the holder,
    // whoever makes it; the panels follow them once the moves settle.
    DBEdit46 = new QLineEdit(this);
    DBEdit46->setObjectName(QStringLiteral("DBEdit46"));
    DBEdit46->hide();
    DBEdit48 = new QLineEdit(this);
    DBEdit48->setObjectName(QStringLiteral("DBEdit48"));
    DBEdit48->hide();
    // Without a data module m_parcels stays unset, and the methods that work on the details test
    // it before they do anything.
    if (DM1) {
        bindEdit(DBEdit46, DM1->QbObject, QStringLiteral("ID_Object"));
        bindEdit(DBEdit48, DM1->TbUser, QStringLiteral("ID_User"));
        m_parcels = DM1->QbObject;
        // From here on the details do not follow each single move of the parcel; settleDetails in
        // RefreshParcelPanels brings them up to date. The destructor takes this setting back.
        m_parcels->setDetailsFollowLater(true);
    }
    m_panelsTimer = new QTimer(this);
    // Single shot with no delay: it fires when control is back in the event loop, and starting it
    // again while it waits only restarts it. Ten moves in one loop therefore give one refresh, for
    // the record the loop ended on.
    m_panelsTimer->setSingleShot(true);
    m_panelsTimer->setInterval(0);
    connect(m_panelsTimer, &QTimer::timeout, this,
            [this] { CommandGuard::run([this] { RefreshParcelPanels(); }); });
    // An edit does not send textChanged when its text stays the same, so a reread of the same
    // record starts nothing. The overload without arguments is chosen, as start also has one that
    // takes an interval.
    for (QLineEdit* e : {DBEdit46, DBEdit48})
        connect(e, &QLineEdit::textChanged, m_panelsTimer, qOverload<>(&QTimer::start));

    SetMainData(this);
    Create();
    // The navigator's dataset and the splitter sizes are taken after Create, so they show whatever
    // values it leaves. The sizes are shares of a nominal 1000 by 700: a right panel of 400 leaves
    // 600 to the left one, a right panel of 950 leaves it the lower limit of 100. The first
    // showing sets them again from the real size.
    DBNavigator->setDataset(NavigatorSource);
    Splitter1->setSizes({qMax(100, 1000 - RightPanelWidth), RightPanelWidth});
    Splitter2->setSizes({UsersPanelHeight, qMax(100, 700 - UsersPanelHeight)});
    MainCommands::ConnectRecords(*this);
    MainCommands::ConnectFind(*this);
    MainCommands::ConnectConditions(*this);
    MainCommands::ConnectGeometry(*this);
    MainCommands::ConnectExchange(*this);
    MainCommands::ConnectPrinting(*this);
    MainCommands::ConnectValuation(*this);
    applyState();
}

// The datasets are not the window's own, so the two settings it made on them are taken back:
// details waiting to be read, and details following later than their parcel.
TMain::~TMain() {
    if (!m_parcels)
        return;
    // Walks down the whole tree of details, each master before its own details. It is a
    // std::function because a lambda cannot call itself by name.
    std::function<void(Dataset*)> follow = [&](Dataset* master) {
        for (Dataset* d : master->details()) {
            d->setFollowsWhenRead(false);
            follow(d);
        }
    };
    // The details catch up as the window goes; one that cannot be read (the
    // server gone) stays as it was, and the window goes all the same.
    try {
        // Either call may read from the database and throw. An exception leaving a destructor
        // would end the program, hence the catch around both.
        follow(m_parcels);
        m_parcels->setDetailsFollowLater(false);
    } catch (const std::exception&) {
    }
}

// Asking again for a name that exists returns the action already there and leaves its caption and
// menu as they are, so several callers can share one command. An unknown or empty menu name still
// gives an action, registered but in no menu.
QAction* TMain::AddCommand(const QString& menuName, const QString& name, const QString& caption) {
    if (QAction* a = Item(name))
        return a;
    QMenu* menu = menuName.isEmpty() ? nullptr : findChild<QMenu*>(menuName);
    if (!menu)
        menu = m_popups.value(menuName);
    return addItem(menu, name, caption);
}

// The window is the action's parent and so owns it; a menu merely lists it, which lets the same
// action stand in several menus. SetItem makes it reachable by name through Item.
QAction* TMain::addItem(QMenu* menu, const QString& name, const QString& caption) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (menu)
        menu->addAction(a);
    SetItem(name, a);
    return a;
}

void TMain::buildToolBar() {
    ToolBar6 = new QToolBar(this);
    ToolBar6->setObjectName(QStringLiteral("ToolBar6"));
    ToolBar6->setIconSize(QSize(22, 22));
    // The picture of a button comes from the icon theme; the caption is its tool tip.
    auto button = [this](const char* name, const char* hint, const char* icon) {
        QAction* a = addItem(nullptr, QString::fromLatin1(name), QString::fromUtf8(hint));
        a->setToolTip(QString::fromUtf8(hint));
        a->setIcon(ThemeIcons::Icon(QString::fromLatin1(icon)));
        ToolBar6->addAction(a);
        // The action already has the plain name, so its button gets a name of its own: the action
        // "tbFind" has the button "tbFindButton".
        if (QWidget* w = ToolBar6->widgetForAction(a))
            w->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
        return a;
    };
    QAction* del = button("tbRecordDel", "Удалить текущую запись", "edit-delete");
    Q_UNUSED(del);
    // Made without a dataset; the constructor gives it NavigatorSource after Create has run.
    DBNavigator = new DatasetNavigator(ToolBar6);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    ToolBar6->addWidget(DBNavigator);
    button("tbRecordNew", "Создать новую запись", "document-new");
    button("tbRecordEdit", "Изменить текущую запись", "document-edit");
    button("tbMainSave", "Сохранение изменений", "document-save");
    ToolBar6->addSeparator();
    button("ToolButton4", "Импорт из Pts, Txt, Dbf, Sdr, Wor, Art, Xyz, In4, I15, Gbd, Cat", "document-open");
    button("tbFind", "Поиск участка (владельца)", "edit-find");
    button("tbFindNext", "Продолжение поиска", "go-next");
    button("tbSelectObject", "Выбор режима сортировки базы владельцев", "view-sort-ascending");
    button("ToolButton7", "Отфильтровать записи по условию", "edit-select");
    ToolBar6->addSeparator();
    button("tbDrawVlm", "Камеральные функции ...", "applications-engineering");
    button("ToolButton8", "Паевание ...", "view-grid")->setEnabled(false);
    button("tbMap", "Карта", "find-location");
    ToolBar6->addSeparator();
    button("tbPrintTableClick", "Ведомости координат участка", "document-print");
    button("tbPrintRegCard", "Печать регистрационной карточки", "x-office-document");
    button("tbGeodetic", "Расчёт и уравнивание теодолитных ходов и пикетов", "applications-science");
    ToolBar6->addSeparator();
    button("TBRegistartion", "Регистрация собственности и пользования земельными участками",
           "application-certificate");
    button("tbNewTechDoc", "Создание/изменение технической документации", "folder-documents");
    button("tbNewGosakt", "Создание/изменение государственного акта", "x-office-address-book");
    button("tbNewRegCard", "Создание/изменение регистрационной карточки", "x-office-spreadsheet");
}

void TMain::buildMenus() {
    auto menu = [this](const char* name, const char* title) {
        QMenu* m = MainMenu->addMenu(QString::fromUtf8(title));
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    QMenu* object = menu("mObject", "Участок");
    addItem(object, QStringLiteral("mObjectNew"), u"Создать"_s);
    addItem(object, QStringLiteral("mObjectEdit"), u"Изменить"_s)->setShortcut(QKeySequence(u"Ctrl+P"_s));
    addItem(object, QStringLiteral("mObjectDel"), u"Удалить"_s);
    addItem(object, QStringLiteral("mObjectMarkDel"), u"Удаление отмеченных земельных участков"_s);
    addItem(object, QStringLiteral("nMergeObject"), u"Объединение двух участков"_s);
    QMenu* user = menu("mUser", "Владелец");
    addItem(user, QStringLiteral("mUserNew"), u"Создать"_s);
    addItem(user, QStringLiteral("mUserEdit"), u"Изменить"_s);
    addItem(user, QStringLiteral("mUserDel"), u"Удалить"_s);
    QMenu* calc = menu("mCalc", "Расчёты");
    addItem(calc, QStringLiteral("mMap"), u"Карта"_s)->setShortcut(QKeySequence(Qt::Key_F5));
    addItem(calc, QStringLiteral("mTransformPount"), u"Преобразование координат"_s);
    QMenu* plan = menu("mPlan", "План");
    addItem(plan, QStringLiteral("nPlanTransform"), u"Преобразование координат"_s);
    addItem(plan, QStringLiteral("nPlanToRound"), u"Преобразование точки в окружность"_s);
    QMenu* agro = menu("mAgro", "Агрогруппы");
    addItem(agro, QStringLiteral("nAgroCut"), u"Рассоединение совмещённых участков для текущей агрогруппы"_s);
    addItem(agro, QStringLiteral("nAgroAllDel"), u"Удаление всех агрогрупп для текущего участка"_s);
    QMenu* import = menu("mImport", "Импорт");
    // The action registered is the one that stands for the submenu itself, so Item("mImport")
    // reaches the whole submenu as if it were one command.
    SetItem(QStringLiteral("mImport"), import->menuAction());
    QAction* in41 = addItem(import, QStringLiteral("In41"),
                            u"Данных из обменного файла кадастровой информации в формате In4"_s);
    in41->setShortcut(QKeySequence(u"Alt+I"_s));
    // The exchange module installs the command; it checks the import right itself.
    connect(in41, &QAction::triggered, this, [this] {
        CommandGuard::run([this] {
            // Looked up at the moment of the click, so a service installed after the window was
            // built is found; until then the command does nothing.
            if (!ShellLinks::services().ImportFromIn4)
                return;
            ShellLinks::services().ImportFromIn4();
            // The import may have changed the parcels, so the totals are shown anew. An import
            // that throws skips this and goes to CommandGuard.
            ShowTotals();
        });
    });
    // The mark gets the address of the service's slot and not its present value, as the slot may
    // be filled later.
    LaterLinkBase::markItem(in41, {&ShellLinks::services().ImportFromIn4});
    QMenu* exportMenu = menu("mExport", "Экспорт");
    SetItem(QStringLiteral("mExport"), exportMenu->menuAction());
    QAction* in4 = addItem(exportMenu, QStringLiteral("mExportToIn4"),
                           u"Участков в обменный файл кадастровой информации In4"_s);
    in4->setShortcut(QKeySequence(Qt::Key_F2));
    // The exchange module installs the command; it checks the export right itself.
    connect(in4, &QAction::triggered, this, [] {
        CommandGuard::run([] {
            if (ShellLinks::services().ExportToIn4)
                ShellLinks::services().ExportToIn4();
        });
    });
    LaterLinkBase::markItem(in4, {&ShellLinks::services().ExportToIn4});
    QMenu* service = menu("mService", "Сервис");
    addItem(service, QStringLiteral("nServisFill"),
            u"Присвоить всем отмеченным участкам выбранные значения текущей записи"_s);
    addItem(service, QStringLiteral("nServisSet"), u"Присвоение и замена значений полей"_s);
    QMenu* windows = menu("mWindows", "Окна");
    MdiMenuMerge::SetGroup(windows, MdiMenuMerge::WindowGroup);
    const std::pair<const char*, const char*> items[] = {
        {"wOrder", "Заказы"},
        {"wCertificate", "Сертификаты"},
        {"wObject", "Земельные участки"},
        {"wBuilding", "Недвижимость"},
        {"wTechDoc", "Техническая документация"},
        {"wGosAkt", "Государственные акты"},
        {"wLease", "Договора аренды"},
        {"wBookReg", "Книги регистрации"},
        {"wRegCard", "Регистрационные карточки"},
        {"wMap", "Карта"},
    };
    // ClickWindowItem can trigger these items by the same names.
    for (const auto& [name, caption] : items)
        addItem(windows, QString::fromLatin1(name), QString::fromUtf8(caption));
}

// Creates a context menu for a grid or a tab bar and files it under its name, by which PopupMenu
// and AddCommand find it.
QMenu* TMain::addPopup(const QString& name, QWidget* grid) {
    auto* m = new QMenu(this);
    m->setObjectName(name);
    m_popups.insert(name, m);
    PopupKeys::PopUpOn(m, grid);
    QString deleteItem;
    // Called here just for the name it hands back, that of the menu's delete command; an empty
    // name means the menu has none. Whether the command is enabled is asked again each time the
    // menu is about to show, because that can change with the data.
    PopupDeleteEnabled(name, &deleteItem);
    if (!deleteItem.isEmpty()) {
        // A delete action registered earlier under this name is used again, so its connections and
        // its shortcut hold in this menu too.
        QAction* del = Item(deleteItem) ? Item(deleteItem) : addItem(nullptr, deleteItem, u"Удалить"_s);
        m->addAction(del);
        connect(m, &QMenu::aboutToShow, this,
                [this, name, del] { del->setEnabled(PopupDeleteEnabled(name)); });
    }
    return m;
}

QTableView* TMain::addGrid(QWidget* parent, const QString& name, Dataset* dataset, const QStringList& fields,
                           const QStringList& titles, const QString& popup, bool editableWithRight) {
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->verticalHeader()->hide();
    m_grids.insert(name, view);
    // Just remembered here. Whether the grid can be edited now also depends on GridsEditable, and
    // applyState puts the two together.
    m_gridEditableWithRight.insert(view, editableWithRight);
    if (dataset) {
        // The binder creates the model that the titles, the delegate and the column setup below
        // all work on, so it comes first. A grid without a dataset gets none of these and has no
        // DatasetModel, which the later code tests for.
        DatasetGridBinder* binder = bindGrid(view, dataset, fields);
        binder->model()->setTitles(titles);
        DatasetModel* model = binder->model();
        // Stays empty for the other grids, whose rows have no colour of their own. The choice goes
        // by the grid's name, so a renamed grid loses its colours.
        GridMarksDelegate::RowColour colour;
        if (name == QLatin1String("DBGridObject"))
            colour = [](Dataset& ds, int row) { return ParcelRowColor(rowField(ds, row, "ID_State")); };
        else if (name == QLatin1String("DBGridUser"))
            colour = [](Dataset& ds, int row) {
                return HolderRowColor(rowField(ds, row, "DateFirst"), rowField(ds, row, "DateLast"));
            };
        else if (name == QLatin1String("DBGridBuilding"))
            colour = [](Dataset& ds, int row) {
                return BuildingRowColor(rowField(ds, row, "ID_State"), rowField(ds, row, "DateLast"));
            };
        view->setItemDelegate(new GridMarksDelegate(view, model, colour));
        GridMarks::ShowColumns(view, model);
    }
    // Lets eventFilter notice the focus coming into this grid and pass its dataset to GridEnter.
    view->installEventFilter(this);
    if (!popup.isEmpty())
        addPopup(popup, view);
    return view;
}

void TMain::buildLeft() {
    PanelLeft = new QWidget(Splitter1);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    auto* left = new QVBoxLayout(PanelLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);

    Panel14 = new QWidget(PanelLeft);
    Panel14->setObjectName(QStringLiteral("Panel14"));
    auto* sorts = new QHBoxLayout(Panel14);
    sorts->setContentsMargins(1, 1, 1, 1);
    m_sortGroup = new QButtonGroup(this);
    m_sortGroup->setExclusive(true);
    // The button's id in the group is its SortButton value, by which applyState finds the button
    // to check. The handler is on clicked, which setChecked does not send, so showing the current
    // sort does not sort again.
    auto sort = [&](QToolButton*& b, const char* name, const char* text, const char* hint, SortButton kind) {
        b = new QToolButton(Panel14);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(hint));
        b->setCheckable(true);
        m_sortGroup->addButton(b, int(kind));
        sorts->addWidget(b);
        connect(b, &QToolButton::clicked, this,
                [this, kind] { CommandGuard::run([this, kind] { SortClick(kind); }); });
    };
    sort(sbSortIKN, "sbSortIKN", "№", "Сортировка по кадастровому номеру", SortButton::IKN);
    sort(sbSortAddress, "sbSortAddress", "А", "Сортировка по адресу земельного участка", SortButton::Address);
    sort(sbSortArea, "sbSortArea", "S", "Сортировка по площади земельного участка", SortButton::Area);
    sort(sbSortCode, "sbSortCode", "К", "Сортировка по порядку создания", SortButton::Code);
    sort(sbSortOk, "sbSortOk", "☑", "Сортировка по порядку отмеченным", SortButton::Ok);
    sort(sbSortFlag, "sbSortFlag", "✔", "Сортировка по порядку отмеченным", SortButton::Flag);
    sorts->addStretch(1);
    left->addWidget(Panel14);

    DBGridObject =
        addGrid(PanelLeft, QStringLiteral("DBGridObject"), DM1 ? DM1->QbObject : nullptr,
                {"Ok", "Flag", "IKN", "Address", "Area"},
                {u"ю"_s, u"ь"_s, u"Кадастровый номер"_s, u"Адрес земельного участка"_s, u"Площадь"_s},
                QStringLiteral("pMenuObject"), true);
    DBGridObject->setColumnWidth(1, 19);
    DBGridObject->setColumnWidth(3, 217);
    QMenu* pMenuObject = PopupMenu(QStringLiteral("pMenuObject"));
    // This action has to exist by now: addGrid made the popup, and addPopup made the action under
    // the name PopupDeleteEnabled gave it. The two commands are inserted before it, so the menu
    // reads create, edit, delete.
    QAction* del = Item(QStringLiteral("nObjectDel"));
    pMenuObject->insertAction(del, addItem(nullptr, QStringLiteral("nObjectNew"), u"Создать"_s));
    pMenuObject->insertAction(del, addItem(nullptr, QStringLiteral("nObjectEdit"), u"Изменить"_s));
    del->setShortcut(QKeySequence(u"Ctrl+Del"_s));
    left->addWidget(DBGridObject, 1);

    Panel15 = new QWidget(PanelLeft);
    Panel15->setObjectName(QStringLiteral("Panel15"));
    auto* query = new QVBoxLayout(Panel15);
    query->setContentsMargins(2, 2, 2, 2);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(u"Код КУАТУ"_s, Panel15));
    EditSQLEdit = new QLineEdit(Panel15);
    EditSQLEdit->setObjectName(QStringLiteral("EditSQL"));
    row->addWidget(EditSQLEdit, 1);
    sbSelectKsp = new QToolButton(Panel15);
    sbSelectKsp->setObjectName(QStringLiteral("sbSelectKsp"));
    sbSelectKsp->setText(QStringLiteral("…"));
    sbSelectKsp->setToolTip(u"Выбор кода КУАТУ"_s);
    row->addWidget(sbSelectKsp);
    query->addLayout(row);
    MemoSQLEdit = new QPlainTextEdit(Panel15);
    MemoSQLEdit->setObjectName(QStringLiteral("MemoSQL"));
    MemoSQLEdit->setMaximumHeight(110);
    query->addWidget(MemoSQLEdit);
    auto* buttons = new QHBoxLayout;
    sbTableActive = new QToolButton(Panel15);
    sbTableActive->setObjectName(QStringLiteral("sbTableActive"));
    sbTableActive->setText(u"Открыть базу данных"_s);
    sbTableActive->setToolTip(u"Открыть базу данных"_s);
    sbTableQuery = new QToolButton(Panel15);
    sbTableQuery->setObjectName(QStringLiteral("sbTableQuery"));
    sbTableQuery->setText(u"Выполнить запрос"_s);
    sbTableQuery->setToolTip(u"Выполнить запрос"_s);
    sbTableQuery->setEnabled(false); // nothing enables it, and it runs nothing
    buttons->addWidget(sbTableActive);
    buttons->addWidget(sbTableQuery);
    buttons->addStretch(1);
    query->addLayout(buttons);
    left->addWidget(Panel15);

    connect(sbSelectKsp, &QToolButton::clicked, this, [this] { CommandGuard::run([this] { SelectKsp(); }); });
    // textEdited comes from the user's typing and not from setText, so applyState can fill this
    // edit without being heard. The memo below has no such signal and needs the m_syncing test
    // instead.
    connect(EditSQLEdit, &QLineEdit::textEdited, this, [this](const QString& t) { EditSQL = t; });
    connect(EditSQLEdit, &QLineEdit::returnPressed, this,
            [this] { CommandGuard::run([this] { EditSQLEnter(); }); });
    connect(MemoSQLEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_syncing)
            MemoSQL = MemoSQLEdit->toPlainText();
    });
    connect(sbTableActive, &QToolButton::clicked, this, [this] {
        CommandGuard::run([this] {
            try {
                TableActive();
            } catch (...) {
                // The failing text stays on the panel.
                applyState();
                // Passed on so that CommandGuard around it still gets the error; catching it here
                // serves only to bring the panel up to date first.
                throw;
            }
        });
    });
}

void TMain::buildRight() {
    PanelRight = new QWidget(Splitter1);
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    auto* right = new QVBoxLayout(PanelRight);
    right->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Vertical, PanelRight);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    right->addWidget(Splitter2);
    PanelUsers = new QWidget(Splitter2);
    PanelUsers->setObjectName(QStringLiteral("PanelUsers"));
    auto* users = new QVBoxLayout(PanelUsers);
    users->setContentsMargins(0, 0, 0, 0);
    DBGridUser = addGrid(PanelUsers, QStringLiteral("DBGridUser"), DM1 ? DM1->TbUser : nullptr,
                         {"DateFirst", "DateLast", "NameUser", "Part"},
                         {u"Дата нач."_s, u"Дата оконч."_s, u"Субъект права"_s, u"Часть"_s},
                         QStringLiteral("pMenuUser"), true);
    const int userWidths[] = {80, 80, 250, 60};
    for (int i = 0; i < 4; ++i)
        DBGridUser->setColumnWidth(i, userWidths[i]);
    QMenu* pMenuUser = PopupMenu(QStringLiteral("pMenuUser"));
    pMenuUser->addAction(addItem(nullptr, QStringLiteral("nUserNew"), u"Создать"_s));
    pMenuUser->addAction(addItem(nullptr, QStringLiteral("nUserEdit"), u"Изменить"_s));
    pMenuUser->addAction(addItem(nullptr, QStringLiteral("nUserDel"), u"Удалить"_s));
    users->addWidget(DBGridUser);
    PageControl1 = new QTabWidget(Splitter2);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Done before currentChanged is connected: the first tab added becomes the current one and
    // sends that signal, which would start the refresh in the middle of the construction.
    buildTabs();
    // An opened tab shows the current record: its details follow, its texts
    // are filled.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        CommandGuard::run([this] {
            // The details are set to follow before the refresh, so that settling them there
            // already takes in those of the tab just opened.
            FollowShownTab();
            RefreshParcelPanels();
        });
    });
}

// Turns the table in RegisterTabs into pages, the grids of a tab first and its fields below them
// as a form. The table names each dataset by a pointer to a member of TDM1, which is applied to
// DM1 here; without a DM1 the same widgets are made and stay unbound.
void TMain::buildTabs() {

    for (const RegisterTabs::TabLayout& tab : RegisterTabs::all()) {
        // A tab's toolbar goes above its contents, which scroll when the
        // window is too low for them.
        auto* tabPage = new QWidget(PageControl1);
        auto* tabLayout = new QVBoxLayout(tabPage);
        tabLayout->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(tabPage);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        tabLayout->addWidget(scroll, 1);
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(2, 2, 2, 2);
        scroll->setWidget(page);
        // The tab is recognised by its title, so a change of the title in the table must be made
        // here as well, or the page loses its bar of contours. applyState tests TabControlPolygon
        // for that reason.
        if (QString::fromUtf8(tab.title) == u"Координаты"_s) {
            TabControlPolygon = new QTabBar(page);
            TabControlPolygon->setObjectName(QStringLiteral("TabControlPolygon"));
            layout->addWidget(TabControlPolygon);
            addPopup(QStringLiteral("pMenuPolygon"), TabControlPolygon);
            connect(TabControlPolygon, &QTabBar::currentChanged, this, [this](int index) {
                // The contour of the tab: the first, then forward by the index.
                if (m_syncing || index < 0 || !DM1)
                    return;
                // The third tab has index 2: first() goes to the first contour and moveBy(2) on to
                // the third. This relies on the tabs standing in the dataset's order.
                CommandGuard::run([index] {
                    DM1->TbPolygon->first();
                    DM1->TbPolygon->moveBy(index);
                });
            });
        }
        for (const RegisterTabs::GridLayout& g : tab.grids) {
            QStringList fields, titles;
            for (const auto& [field, title] : g.columns) {
                fields << QString::fromLatin1(field);
                titles << QString::fromUtf8(title);
            }
            QTableView* view = addGrid(page, QString::fromLatin1(g.name), DM1 ? DM1->*g.dataset : nullptr,
                                       fields, titles, QString::fromLatin1(g.popup), g.editableWithRight);
            layout->addWidget(view, 1);
        }
        if (tab.fields.size() > 0) {
            auto* form = new QFormLayout;
            for (const RegisterTabs::PanelField& f : tab.fields) {
                const QString label = QString::fromUtf8(f.label);
                if (!*f.field) { // a heading over the rows that follow
                    form->addRow(new QLabel(label, page));
                    continue;
                }
                // A field without a dataset is a read-only edit named after the field alone.
                // applyState fills it by that name from PanelTexts, so the keys there must match
                // the names in the table.
                if (!f.dataset) {
                    auto* e = new QLineEdit(page);
                    e->setObjectName(QString::fromLatin1(f.field));
                    e->setReadOnly(true);
                    form->addRow(label, e);
                    continue;
                }
                Dataset* ds = DM1 ? DM1->*f.dataset : nullptr;
                // The dataset's name is part of the widget's, since the same field may be shown
                // from two datasets. Without a data module "Area" gives "ds_Area".
                const QString name = (ds ? ds->objectName() : QStringLiteral("ds")) + QLatin1Char('_') +
                                     QString::fromLatin1(f.field);
                if (f.memo) {
                    auto* m = new QPlainTextEdit(page);
                    m->setObjectName(name);
                    m->setMaximumHeight(60);
                    m->setReadOnly(!f.editable);
                    if (ds)
                        bindMemo(m, ds, QString::fromLatin1(f.field));
                    form->addRow(label, m);
                } else {
                    auto* e = new QLineEdit(page);
                    e->setObjectName(name);
                    e->setReadOnly(!f.editable);
                    // The contour's area alone needs the binder that names the direction; an Area
                    // field of another dataset is bound as a plain edit.
                    if (ds && f.dataset == &TDM1::TbPolygon &&
                        QLatin1String(f.field) == QLatin1String("Area"))
                        new ContourAreaBinder(e, ds);
                    else if (ds)
                        bindEdit(e, ds, QString::fromLatin1(f.field));
                    form->addRow(label, e);
                }
            }
            layout->addLayout(form);
        }
        // Pages are added in the table's order, so a tab's index is also its index in
        // RegisterTabs::all(), which FollowShownTab depends on.
        PageControl1->addTab(tabPage, QString::fromUtf8(tab.title));
    }
}

// --- State shown -----------------------------------------------------------------------

void TMain::applyState() {
    // While this is set, the handlers of the memo and of the contour tabs ignore the signals that
    // the changes below cause. It must be cleared again on the way out, or those handlers would
    // stay deaf to the user.
    m_syncing = true;
    // Set only when different, as setText moves the cursor to the end, which would disturb someone
    // typing. The memo is treated the same way.
    if (EditSQLEdit->text() != EditSQL)
        EditSQLEdit->setText(EditSQL);
    if (MemoSQLEdit->toPlainText() != MemoSQL)
        MemoSQLEdit->setPlainText(MemoSQL);
    if (QAbstractButton* b = m_sortGroup->button(int(Sort)))
        b->setChecked(true);
    Panel15->setVisible(QueryPanelVisible);
    for (auto it = m_gridEditableWithRight.begin(); it != m_gridEditableWithRight.end(); ++it) {
        // Both conditions are needed: a grid marked editable in its layout stays read-only while
        // GridsEditable is off. The model and the view's edit triggers are switched together, so
        // that no editor opens on a model that takes no edits.
        const bool editable = it.value() && GridsEditable;
        if (auto* model = qobject_cast<DatasetModel*>(it.key()->model()))
            model->setEditable(editable);
        it.key()->setEditTriggers(editable
                                      ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
    }
    for (int i = 0; i < 4; ++i)
        StatusPanel[i]->setText(StatusText[i]);
    for (auto it = PanelTexts.begin(); it != PanelTexts.end(); ++it)
        if (auto* e = findChild<QLineEdit*>(it.key()))
            e->setText(it.value());
    if (TabControlPolygon) {
        QStringList now;
        for (int i = 0; i < TabControlPolygon->count(); ++i)
            now << TabControlPolygon->tabText(i);
        // The tabs are rebuilt only when their texts differ, because a rebuild makes the first tab
        // current again. With unchanged texts the user's chosen contour stays selected.
        if (now != PolygonTabs) {
            while (TabControlPolygon->count() > 0)
                TabControlPolygon->removeTab(0);
            for (const QString& t : std::as_const(PolygonTabs))
                TabControlPolygon->addTab(t);
        }
    }
    if (DBNavigator->dataset() != NavigatorSource)
        DBNavigator->setDataset(NavigatorSource);
    m_syncing = false;
}

// Before buildLeft has made Panel15 there is nothing to show the state on; applyState at the end
// of the constructor picks up a change made that early.
void TMain::StateChanged() {
    if (Panel15)
        applyState();
}

// Inside an MDI area the window counts as active while it is the current child. currentSubWindow
// is used because activeSubWindow becomes null when the focus goes outside the area. Outside an
// MDI area, being visible is enough.
bool TMain::IsActiveForm() const {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub->mdiArea() && sub->mdiArea()->currentSubWindow() == sub;
    return isVisible();
}

void TMain::FormActivate() {
    Activate();
    FollowShownTab();
}

// Collects the datasets the window shows: the parcels, the holders, those of the open tab's grids
// and fields, and the masters of all these. The other details are told to wait until someone reads
// them, which spares a query for each of them on every move. Opening another tab or activating the
// window calls this again.
void TMain::FollowShownTab() {
    if (!m_parcels || !DM1 || !PageControl1)
        return;
    // What the window shows whatever the tab: the list and the holders.
    QSet<Dataset*> shown = {m_parcels, DM1->TbUser};
    const auto tabs = RegisterTabs::all();
    const int current = PageControl1->currentIndex();
    // The index is -1 while there are no tabs, and then just the list and the holders count as
    // shown.
    if (current >= 0 && current < int(tabs.size())) {
        for (const RegisterTabs::GridLayout& g : tabs[size_t(current)].grids)
            shown.insert(DM1->*g.dataset);
        for (const RegisterTabs::PanelField& f : tabs[size_t(current)].fields)
            if (f.dataset)
                shown.insert(DM1->*f.dataset);
    }
    // With their masters, which they follow.
    for (Dataset* d : QList<Dataset*>(shown.begin(), shown.end()))
        for (Dataset* m = d ? d->master() : nullptr; m; m = m->master())
            shown.insert(m);
    // When the window is hidden or another one is current, this is false and no detail is left
    // waiting, whatever the tab shows.
    const bool active = IsActiveForm() && isVisible();
    // Masters before their details: a detail set to follow reads its
    // master's record.
    std::function<void(Dataset*)> apply = [&](Dataset* master) {
        for (Dataset* d : master->details()) {
            d->setFollowsWhenRead(active && !shown.contains(d));
            apply(d);
        }
    };
    apply(m_parcels);
}

// Answers false only for a control that lies on a tab other than the open one. A name that is not
// found, a control outside the tabs, or a window without its tabs yet counts as shown, so in doubt
// a panel is filled and not skipped.
bool TMain::PanelShown(const char* control) const {
    if (!PageControl1)
        return true;
    const QWidget* w = findChild<QWidget*>(QLatin1String(control));
    return !w || !PageControl1->isAncestorOf(w) ||
           (PageControl1->currentWidget() && PageControl1->currentWidget()->isAncestorOf(w));
}

void TMain::RefreshParcelPanels() {
    // The details following first: the holder's doing so asks for the
    // panels again, which this refresh answers.
    if (m_parcels)
        m_parcels->settleDetails();
    // Stopped after the details have settled and not before: settling can change DBEdit48 and so
    // start the timer, which would bring a second refresh for the same record.
    if (m_panelsTimer)
        m_panelsTimer->stop();
    TMainData::RefreshParcelPanels();
}

// Runs a refresh that is still waiting right now, for a caller that cannot go back to the event
// loop first. With none waiting it costs nothing.
void TMain::SettlePanels() {
    if (m_panelsTimer && m_panelsTimer->isActive())
        RefreshParcelPanels();
}

void TMain::ClickWindowItem(const QString& itemName) {
    if (QAction* a = Item(itemName))
        a->trigger();
}

int TMain::PanelUsersHeight() const {
    return PanelUsers->height();
}

int TMain::PanelRightWidth() const {
    return PanelRight->width();
}

QString TMain::EditSQLText() const {
    return EditSQLEdit->text();
}

void TMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    // Set before showMaximized, which can bring another show event while this one is still being
    // handled.
    m_shownOnce = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // The frame gets its own close event, which eventFilter has to see in order to settle the
        // record in edit first.
        sub->installEventFilter(this);
        sub->showMaximized();
        if (QMdiArea* area = sub->mdiArea())
            connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* w) {
                // Any other window becoming current, or none at all, also matters here:
                // FollowShownTab then finds this one inactive and lets all details follow again.
                if (w == sub)
                    CommandGuard::run([this] { FormActivate(); });
                else
                    CommandGuard::run([this] { FollowShownTab(); });
            });
    }
    // The first opening activates the window, also when it became the
    // current child before it could hear of it.
    QTimer::singleShot(0, this, [this] {
        // Tested when the timer fires and not when it is set, as another child may have become
        // current meanwhile. With the window as the timer's context, nothing runs if it is
        // destroyed before that.
        if (IsActiveForm())
            CommandGuard::run([this] { FormActivate(); });
    });
    // Now with the real size. In a window 500 high with a holders' panel of 450, the tabs get the
    // lower limit of 100 and not 50.
    Splitter1->setSizes({qMax(100, width() - RightPanelWidth), RightPanelWidth});
    Splitter2->setSizes({UsersPanelHeight, qMax(100, height() - UsersPanelHeight)});
}

void TMain::closeEvent(QCloseEvent* event) {
    // A refusal keeps the window open with its record still in edit. The temporary files are
    // deleted only after this point, since a window that stays may still need them.
    if (!PendingEdits::settleWindow(this)) {
        event->ignore();
        return;
    }
    DeleteTempFiles();
    QWidget::closeEvent(event);
}

// Watches two kinds of objects: the MDI frame for its closing and the grids for the focus.
// Returning true stops an event here, which happens just for a close that was refused; the rest
// goes on to its receiver.
bool TMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched == parentWidget()) {
        // A record in edit is settled first; kept, the window stays as it is.
        if (!PendingEdits::settleWindow(this)) {
            event->ignore();
            return true;
        }
        // The frame keeps the window (minimised); the temporary files go.
        DeleteTempFiles();
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        if (auto* view = qobject_cast<QTableView*>(watched)) {
            // A grid built without a dataset has no DatasetModel and is passed over.
            if (auto* model = qobject_cast<DatasetModel*>(view->model())) {
                Dataset* ds = model->dataset();
                CommandGuard::run([this, ds] { GridEnter(ds); });
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Nothing is created here; the factory makes a window each time it is called. The window has no
// parent at first, so the caller has to place it and see to its lifetime.
void RegisterMainWindow() {
    ShellLinks::SetWindowFactory(RegisterWindowKind::Main, [] { return new TMain; });
}
