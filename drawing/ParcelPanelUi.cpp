// The drawing editor's panel of the parcel's records and its menus.
#include "drawing/ParcelPanelUi.h"
#include "register/records/RegisterWindowsUi.h"

#include "data/Data1.h"
#include "drawing/FDrawVlm.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/DatasetNavigatorUi.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "register/main/GridMarksUi.h"
#include "shell/FSetup.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Columns of DBGrid4: field, title, width in pixels.
struct Column {
    // Field name in TbPoint. It is converted with fromLatin1, so it has to stay plain Latin text,
    // while the title beside it is read as UTF-8 and may be Cyrillic.
    const char* field;
    const char* title;
    int width;
};
// The order of the rows is the order of the grid's columns: build() passes the fields and titles
// to the binder in this order and then sets the widths by the same index. Row 5, "X", therefore
// becomes column 5 and gets 70 pixels. A new column needs one row here and nothing else in
// build().
constexpr Column kPointColumns[] = {
    {"Mark", "э", 20},
    {"Litera", "Буква", 33},
    {"SortNumber", "№ п/п", 35},
    {"Number", "Номер", 37},
    {"Name", "Имя", 39},
    {"X", "X", 70},
    {"Y", "Y", 70},
    {"Z", "Z", 48},
    {"OldLine", "Пром.L", 40},
    {"LenLine", "Выч.L", 41},
    {"CutIn", "Внут.угол", 50},
    {"DCut", "Дир.угол", 52},
    {"Movelx", "L, dX", 41},
    {"Movely", "L, dY", 42},
    {"Movenx", "№, dX", 43},
    {"Moveny", "№, dY", 45},
};
} // namespace

// DoubleClick, Contours and Grid are each built with Records, so Records has to stay declared
// before them in the class. The panel is a QObject child of the window and is destroyed with it at
// the latest.
ParcelPanel::ParcelPanel(TDrawVlm& window)
    : QObject(&window), Window(window), Records(window.Doc), DoubleClick(window.Interaction, Records),
      Contours(window.Interaction, Records) {
    // Records does not open windows itself. It calls this hook with a card's name and mode and
    // compares the returned text with "Ok" to decide between recalculating and cancelling.
    Records.ShowCard = [](const QString& name, const QString& mode) {
        return RegisterWindows::exec(name, mode);
    };
    Records.ShowTabs = [this](const QStringList& tabs, int current) { showTabs(tabs, current); };
    // The two hooks differ on a lone current row. Records gets an empty list for it, so that
    // DeletePoints asks about that one point by its number and coordinates; the copy command gets
    // the row itself, so that copying works without an explicit selection.
    Records.SelectedPoints = [this] { return SelectedPoints(); };
    Grid.RowsToCopy = [this] { return SelectedPoints(true); };
    Window.Host.Window.Install(*this);
    // build() has to come before buildMenus(): the popups are connected to the tab bar and to the
    // viewports of both grids, which are null pointers until build() has made them.
    build();
    buildMenus();
}

// Tells Records whether the tabs can be seen before asking it to fill them; Records returns early
// when they can't, which saves reading the captions. The pointer is tested because the panel is
// installed as the window's steps before build() creates PanelTable. A table squeezed to zero
// width counts as hidden.
void ParcelPanel::FillContourTabs() {
    Records.PanelTableShown = PanelTable && PanelTable->isVisible() && PanelTable->width() > 0;
    Records.FillContourTabs();
}

void ParcelPanel::VlmImageDblClick() {
    DoubleClick.VlmImageDblClick();
}

// Makes one action that runs through CommandGuard and then syncs the window. The name becomes the
// object name, by which other code can find the action with findChild, so it has to be unique in
// the window. The menu may be null for a command reached by its key or a tool button.
QAction* ParcelPanel::command(const char* name, const QString& caption, std::function<void()> run,
                              QMenu* menu, const QKeySequence& key) {
    auto* a = new QAction(caption, &Window);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    connect(a, &QAction::triggered, &Window, [this, run = std::move(run)] {
        CommandGuard::run(run);
        Window.Sync();
    });
    // Adding the action to the window itself keeps its shortcut working when it sits in a popup
    // that is closed, or in no menu at all, as with F1 for nHelp.
    Window.addAction(a);
    if (menu)
        menu->addAction(a);
    return a;
}

void ParcelPanel::build() {
    auto* dock = new QDockWidget(&Window);
    dock->setObjectName(QStringLiteral("PanelTableDock"));
    // Without dock features the panel can't be closed, moved or floated. The empty widget set as
    // title bar on the next line removes the dock's own title strip.
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setTitleBarWidget(new QWidget(dock));
    PanelTable = new QWidget(dock);
    PanelTable->setObjectName(QStringLiteral("PanelTable"));
    auto* layout = new QVBoxLayout(PanelTable);
    layout->setContentsMargins(2, 2, 2, 2);
    TabControlPolygon = new QTabBar(PanelTable);
    TabControlPolygon->setObjectName(QStringLiteral("TabControlPolygon"));
    TabControlPolygon->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(TabControlPolygon);
    DBNavigator = new DatasetNavigator(PanelTable);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    layout->addWidget(DBNavigator);
    DBGrid4 = new QTableView(PanelTable);
    DBGrid4->setObjectName(QStringLiteral("DBGrid4"));
    // SelectedPoints() relies on whole-row selection: selectedRows() returns just the rows in
    // which every column is selected, so cell selection would leave the delete and copy commands
    // with no rows.
    DBGrid4->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid4->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid4->setContextMenuPolicy(Qt::CustomContextMenu);
    // The stretch factors 3 here and 1 for DBGridVector share out the height left by the tabs and
    // the navigator. With 400 pixels to share and no size limit in the way, the point grid gets
    // 300 and the adjacency grid 100.
    layout->addWidget(DBGrid4, 3);
    DBGridVector = new QTableView(PanelTable);
    DBGridVector->setObjectName(QStringLiteral("DBGridVector"));
    DBGridVector->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridVector->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(DBGridVector, 1);
    dock->setWidget(PanelTable);
    Window.addDockWidget(Qt::RightDockWidgetArea, dock);

    // Without the data module or its point table the grid stays unbound and has no DatasetModel;
    // SelectedPoints() then finds no dataset and returns an empty list.
    if (DM1 && DM1->TbPoint) {
        QStringList fields, titles;
        for (const Column& c : kPointColumns) {
            fields << QString::fromLatin1(c.field);
            titles << QString::fromUtf8(c.title);
        }
        DatasetGridBinder* binder = bindGrid(DBGrid4, DM1->TbPoint, fields);
        binder->model()->setTitles(titles);
        binder->model()->setEditable(true);
        // The marks are set by the mark commands, never typed: a key with
        // text on the mark cell opens no editor over the mark shown.
        binder->model()->setReadOnlyColumns({QStringLiteral("Mark")});
        DBGrid4->setItemDelegate(new GridMarksDelegate(DBGrid4, binder->model()));
        GridMarks::ShowColumns(DBGrid4, binder->model());
        // The widths come after bindGrid because a header ignores a width for a column that does
        // not exist yet, and the columns come with the model.
        for (int i = 0; i < int(std::size(kPointColumns)); ++i)
            DBGrid4->setColumnWidth(i, kPointColumns[i].width);
    }
    if (DM1 && DM1->TbVector)
        bindGrid(DBGridVector, DM1->TbVector,
                 {QStringLiteral("Litera"), QStringLiteral("Opismej"), QStringLiteral("OpisDel"),
                  QStringLiteral("OpisAdr")})
            ->model()
            ->setTitles({QStringLiteral("Буква"), QStringLiteral("Описание"), QStringLiteral("Субъект"),
                         QStringLiteral("Адрес")});
    // The navigator starts on the points, so the record buttons have a defined target before
    // either grid has had the focus. From then on eventFilter() switches it.
    bindNavigator(ParcelRecords::Focus::Points);

    // The signal also fires when showTabs() rebuilds the bar in code. Without the m_filling test
    // each refill would move the contour table to whatever tab was current at that moment, and
    // lose the record the tabs were meant to follow.
    connect(TabControlPolygon, &QTabBar::currentChanged, this, [this](int index) {
        if (m_filling)
            return;
        CommandGuard::run([this, index] { Records.TabControlPolygonChange(index); });
    });
    // One filter serves both grids: it switches the navigator on focus and takes the clipboard
    // keys of DBGrid4.
    for (QWidget* w : {static_cast<QWidget*>(DBGrid4), static_cast<QWidget*>(DBGridVector)})
        w->installEventFilter(this);
    connect(DBGrid4, &QTableView::doubleClicked, this, [this] {
        CommandGuard::run([this] { Grid.DBGrid4DblClick(); });
        Window.Sync();
    });
    connect(DBGridVector, &QTableView::doubleClicked, this, [this] {
        CommandGuard::run([this] { Records.DBGridVectorDblClick(); });
        Window.Sync();
    });
}

void ParcelPanel::buildMenus() {
    QMenuBar* bar = Window.menuBar();
    // A menu of the bar by its title: the one another part of the window
    // made already, else a new one.
    const auto barMenu = [bar](const QString& title, const char* name) {
        for (QAction* a : bar->actions())
            if (a->menu() && a->text() == title)
                return a->menu();
        QMenu* m = bar->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    QMenu* parcel = barMenu(QStringLiteral("Участок"), "N11");
    QMenu* points = barMenu(QStringLiteral("Координаты"), "fghfh1");
    QMenu* calc = barMenu(QStringLiteral("Вычисления"), "NCalculations");
    PopupMenu1 = new QMenu(&Window);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    pMenuPolygon = new QMenu(&Window);
    pMenuPolygon->setObjectName(QStringLiteral("pMenuPolygon"));
    pMenuVector = new QMenu(&Window);
    pMenuVector->setObjectName(QStringLiteral("pMenuVector"));
    // The lambdas below outlive this method but may capture r by reference: r is itself a
    // reference to the member Records, so the capture refers to the member and not to a local
    // variable. The same holds for g and c further down.
    ParcelRecords& r = Records;
    // Shorthand for command() with literals. The default key "" gives an empty QKeySequence, for
    // which command() sets no shortcut, so a menu entry without a key just leaves the argument
    // out.
    const auto on = [this](const char* name, const char* caption, std::function<void()> run, QMenu* menu,
                           const char* key = "") {
        return command(name, QString::fromUtf8(caption), std::move(run), menu,
                       QKeySequence(QString::fromLatin1(key)));
    };

    // "Участок".
    on(
        "N106", "Изменить параметры участка", [&r] { r.EditParcelCard(); }, parcel, "Ctrl+P");
    on(
        "N108", "Изменить параметры владельца", [&r] { r.EditHolderCard(); }, parcel, "Alt+P");
    parcel->addSeparator();
    on(
        "N63", "Переход на предшествующий по списку", [&r] { r.PriorParcel(); }, parcel, "Ctrl+Left");
    on(
        "N64", "Переход на следующий по списку", [&r] { r.NextParcel(); }, parcel, "Ctrl+Right");
    on(
        "N84", "Переход на предшествующий помеченный участок", [&r] { r.PriorMarkedParcel(); }, parcel,
        "Alt+Left");
    on(
        "N85", "Переход на следующий помеченный участок ", [&r] { r.NextMarkedParcel(); }, parcel,
        "Alt+Right");
    on(
        "N12", "Перейти на участок из списка", [&r] { r.ParcelFromList(); }, parcel, "Ctrl+F");
    parcel->addSeparator();
    on(
        "N120", "Изменить список условных объектов и обозначений", [&r] { r.EditAnnotations(); }, parcel);
    on(
        "N15", "Изменить список стороннего землепользования", [&r] { r.EditOtherLandUse(); }, parcel);
    on(
        "N194", "Установки системы",
        [] {
            if (FormSetup)
                Modal::exec(FormSetup);
        },
        parcel);
    // No menu is given, so this action shows up nowhere on the bar; it is reached by F1 through
    // the window's own action list.
    on(
        "nHelp", "?", [&r] { r.nHelpClick(); }, nullptr, "F1");

    // "Координаты" and the point grid's popup.
    on(
        "N103", "Создать", [&r] { r.NewPoint(); }, points);
    on(
        "N104", "Изменить", [&r] { r.EditPoint(); }, points);
    on(
        "N105", "Удалить", [&r] { r.DeletePoints(); }, points);
    on(
        "N187", "Перенумерация и замыкание координат", [&r] { r.RenumberAndClosePoints(); }, points);
    points->addSeparator();
    on(
        "N79", "Импорт из Pts, Txt, Dbf, Sdr, Wor, Art, Xyz, In4, I15, Gbd, Cat",
        [&r] { r.ImportContourPoints(); }, points, "Ctrl+Q");
    on(
        "N80", "Преобразование координат", [&r] { r.TransformContourPoints(); }, points, "Ctrl+Z");
    // The view on the current point, and back to the default view.
    on(
        "N1", "Просмотр текущей координаты в центре экрана",
        [this] { Window.Interaction.CentreOnCurrentPoint(); }, PopupMenu1);
    on(
        "N94", "Отмена просмотра координаты в центре экрана", [this] { Window.Interaction.ResetView(); },
        PopupMenu1);
    PopupMenu1->addSeparator();
    // The clipboard keys belong to the grid: its key handler takes them,
    // so each runs once whatever the layout.
    const auto gridKey = [this](const char* name, const char* caption, std::function<void()> run,
                                const char* key) {
        auto* a = new QAction(QString::fromUtf8(caption), &Window);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(QKeySequence(QString::fromLatin1(key)));
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, &Window, [this, run = std::move(run)] {
            CommandGuard::run(run);
            Window.Sync();
        });
        PopupMenu1->addAction(a);
        return a;
    };
    PointGridCommands& g = Grid;
    gridKey(
        "nTableCopy", "Копировать", [&g] { g.nTableCopyClick(); }, "Ctrl+C");
    gridKey(
        "nTableCut", "Вырезать", [&g] { g.nTableCutClick(); }, "Ctrl+X");
    gridKey(
        "nTablePaste", "Вставить", [&g] { g.nTablePasteClick(); }, "Ctrl+V");
    PopupMenu1->addSeparator();
    // The same command appears again as N9 in the "Координаты" menu. Each menu gets its own action
    // with its own object name, so a change to the command or its caption has to be made in both
    // places.
    on(
        "N2", "Дублирование координаты по номеру точки в новой записи", [&g] { g.DBGrid4DblClick(); },
        PopupMenu1);
    on(
        "N81", "Замкнуть участок текущей координатой", [&g] { g.CloseWithCurrentPoint(); }, PopupMenu1);
    on(
        "nPointToUp", "Текущую координату в начало списка", [&g] { g.nPointToUpClick(); }, PopupMenu1);
    on(
        "N136", "Добавить текущую координату в окно импорта данных", [&g] { g.AddPointToImport(); },
        PopupMenu1);
    on(
        "N9", "Дублирование координаты по номеру точки в новой записи", [&g] { g.DBGrid4DblClick(); },
        points);
    on(
        "N76", "Замкнуть участок текущей координатой", [&g] { g.CloseWithCurrentPoint(); }, points);
    on(
        "N135", "Добавить текущую координату в окно импорта данных", [&g] { g.AddPointToImport(); }, points);
    PopupMenu1->addSeparator();
    on(
        "N30", "Создать", [&r] { r.NewPoint(); }, PopupMenu1);
    on(
        "N101", "Изменить", [&r] { r.EditPoint(); }, PopupMenu1, "Ctrl+E");
    // Made with gridKey like the clipboard commands, though it runs the delete of ParcelRecords,
    // which asks for confirmation. Ctrl+Del therefore stays bound to the grid and does not delete
    // points while the focus is elsewhere in the window.
    gridKey(
        "nTableDelete", "Удалить", [&r] { r.DeletePoints(); }, "Ctrl+Del");
    on(
        "nResortAndClose", "Перенумерация и замыкание координат", [&r] { r.RenumberAndClosePoints(); },
        PopupMenu1);
    PopupMenu1->addSeparator();
    on(
        "N142", "Пометить все координаты", [&r] { r.MarkAllPoints(); }, PopupMenu1);
    on(
        "N143", "Пометить текущую", [&r] { r.TogglePointMark(); }, PopupMenu1, "Ctrl+B");
    on(
        "N144", "Убрать все пометки", [&r] { r.UnmarkAllPoints(); }, PopupMenu1);
    on(
        "N40", "Вид условного обозначения точки", [&r] { r.ChoosePointSymbol(); }, PopupMenu1);

    // The contour tabs' popup, the adjacency grid's popup, the picture's.
    on(
        "nPolygonNew", "Создать", [&r] { r.nPolygonNewClick(); }, pMenuPolygon);
    on(
        "nPolygonDel", "Удалить", [&r] { r.nPolygonDelClick(); }, pMenuPolygon);
    on(
        "nPolygonEdit", "Параметры", [&r] { r.nPolygonEditClick(); }, pMenuPolygon);
    // Wraps a record command so that it acts on the adjacencies. The tbMain commands choose their
    // table by NavigatorGrid, which may still say Points when the popup is used; without the
    // switch "Удалить" in this popup would offer to delete a boundary point.
    const auto onVectors = [&r](void (ParcelRecords::*run)()) {
        return [&r, run] {
            const ParcelRecords::Focus was = r.NavigatorGrid;
            r.NavigatorGrid = ParcelRecords::Focus::Vectors;
            // Puts the former focus back in its destructor, so it is restored even when the
            // command leaves by an exception. Otherwise the record buttons would go on working on
            // the adjacencies while the navigator shows the points.
            struct Back {
                ParcelRecords& r;
                ParcelRecords::Focus f;
                ~Back() { r.NavigatorGrid = f; }
            } back{r, was};
            (r.*run)();
        };
    };
    on("MenuItem1", "Создать", onVectors(&ParcelRecords::tbMainAppenClick), pMenuVector);
    on("MenuItem4", "Изменить", onVectors(&ParcelRecords::tbMainEditClick), pMenuVector);
    on("MenuItem2", "Удалить", onVectors(&ParcelRecords::tbMainDeleteClick), pMenuVector);
    // This entry and the next go into menus that belong to the window, not to the panel, so the
    // window has to have made them before it creates the panel.
    on(
        "N117", "создать новую точку", [&r] { r.NewPointOnScreen(); }, Window.PopupScreen);
    on(
        "NSelectPolygon", "выбрать участок", [&r] { r.NSelectPolygonClick(); }, Window.PMenuPick);
    ContourCommands& c = Contours;
    on(
        "N243", "Автоматическое сближение участков", [&c] { c.RecalculateContourOffsets(); }, parcel,
        "Ctrl+S");
    on(
        "N43", "Преобразование координат по ключу перевода", [&r] { r.ShiftContourPointsByKey(); }, calc);
    on(
        "N41", "Преобразование привязок в вырезки", [&c] { c.TieInsToCutouts(); }, calc);
    on(
        "N42", "Преобразование вырезок в привязки", [&c] { c.CutoutsToTieIns(); }, calc);
    for (const auto& [name, caption] :
         {std::pair{"N139", "Перемещение первого контура в конец списка координат"},
          std::pair{"N138", "Преобразование вырезок внутри участка"}}) {
        auto* a = new QAction(QString::fromUtf8(caption), &Window);
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(false);
        calc->addAction(a);
    }
    if (QAction* edit = Window.findChild<QAction*>(QStringLiteral("N242"))) {
        edit->setProperty("later", false);
        // Only an annotation or an annotation point under the pointer.
        connect(Window.PopupScreen, &QMenu::aboutToShow, edit, [this, edit] {
            const int kind = Window.Interaction.MenuLabelHit.Kind;
            edit->setEnabled(Window.Interaction.MenuLabelHit.ID != 0 && (kind == 4 || kind == 27));
        });
        connect(edit, &QAction::triggered, &Window, [this] {
            CommandGuard::run([this] { Contours.EditAnnotationAtPress(); });
            Window.Sync();
        });
    }

    // The navigation and record buttons, in the row of the active layer.
    if (auto* tools = Window.findChild<QToolBar*>(QStringLiteral("ToolBar3"))) {
        tools->addSeparator();
        struct B {
            const char* name;
            const char* hint;
            const char* shortText;
            void (ParcelRecords::*run)();
        };
        // The first five buttons move between parcels. The last three pass through NavigatorGrid
        // and so act on the grid that had the focus last, unlike the entries of pMenuVector, which
        // force the adjacencies. Each entry pairs a long hint with a short button text.
        for (const B& b :
             {B{"ToolButton6", "Переход на предшествующий по списку", "◀", &ParcelRecords::PriorParcel},
              B{"ToolButton7", "Переход на следующий по списку", "▶", &ParcelRecords::NextParcel},
              B{"ToolButton10", "Переход на предшествующий помеченный участок", "◀ помеч.",
                &ParcelRecords::PriorMarkedParcel},
              B{"ToolButton11", "Переход на следующий помеченный участок ", "▶ помеч.",
                &ParcelRecords::NextMarkedParcel},
              B{"ToolButton9", "Перейти на участок из списка", "Из списка", &ParcelRecords::ParcelFromList},
              B{"tbMainAppen", "Создать новую запись", "Создать", &ParcelRecords::tbMainAppenClick},
              B{"tbMainEdit", "Изменить текущую запись", "Изменить", &ParcelRecords::tbMainEditClick},
              B{"tbMainDelete", "Удалить текущую запись", "Удалить", &ParcelRecords::tbMainDeleteClick}}) {
            // The member pointer is copied into the lambda. b refers to an element of a temporary
            // list that is gone when the loop ends, so capturing b by reference would leave the
            // button with a dangling reference.
            QAction* a = on(
                b.name, b.hint, [&r, run = b.run] { (r.*run)(); }, nullptr);
            a->setToolTip(QString::fromUtf8(b.hint));
            // A tool button takes its text from the icon text, so the bar shows the short form,
            // while the action's own text stays the full hint.
            a->setIconText(QString::fromUtf8(b.shortText));
            tools->addAction(a);
        }
    }
    // Commands without an action stay disabled.
    for (const auto& [name, caption] :
         {std::pair{"N14", "Создание нового участка с координатами из таблицы расчётов"},
          std::pair{"N160", "Создание участка с координатами из таблицы расчётов"},
          std::pair{"N146", "Проставить смежества для текущего участка"},
          std::pair{"N99", "Преобразование стороннего землепользования в точечные объекты"},
          std::pair{"nThreePoly", "Разрезание треугольного участка на три части"}}) {
        auto* a = new QAction(QString::fromUtf8(caption), &Window);
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(false);
        parcel->addAction(a);
    }

    // The requested point is in the coordinates of the widget that sent the signal, so the same
    // widget has to map it to the screen. A menu closed without a choice gives no action and
    // nothing runs.
    const auto popup = [this](QWidget* w, QMenu* menu) {
        connect(w, &QWidget::customContextMenuRequested, this, [w, menu](const QPoint& p) {
            if (QAction* chosen = PopupMenus::exec(menu, w->mapToGlobal(p)))
                chosen->trigger();
        });
    };
    popup(TabControlPolygon, pMenuPolygon);
    popup(DBGrid4->viewport(), PopupMenu1);
    popup(DBGridVector->viewport(), pMenuVector);
    // The popups listen to the viewports, and a widget sends customContextMenuRequested only under
    // its own custom policy. The policy set on the grids in build() does not cover their
    // viewports.
    DBGrid4->viewport()->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGridVector->viewport()->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupKeys::Attach(pMenuPolygon, TabControlPolygon);
    PopupKeys::Attach(PopupMenu1, DBGrid4);
    PopupKeys::Attach(pMenuVector, DBGridVector);
}

// Reuses the tabs that exist instead of clearing the bar. Going from 5 tabs to 3 removes the last
// two and renames the rest; going from 1 to 3 renames the first and adds two. The flag is raised
// before the first change, since removing or adding a tab can already emit currentChanged.
void ParcelPanel::showTabs(const QStringList& tabs, int current) {
    m_filling = true;
    while (TabControlPolygon->count() > tabs.size())
        TabControlPolygon->removeTab(TabControlPolygon->count() - 1);
    for (int i = 0; i < tabs.size(); ++i) {
        if (i < TabControlPolygon->count())
            TabControlPolygon->setTabText(i, tabs[i]);
        else
            TabControlPolygon->addTab(tabs[i]);
    }
    TabControlPolygon->setCurrentIndex(current);
    m_filling = false;
}

// Sets two things that have to agree: the table the navigator moves in and the one the record
// buttons edit. Setting NavigatorGrid alone, as the adjacency popup does, is meant for the length
// of one command.
void ParcelPanel::bindNavigator(ParcelRecords::Focus focus) {
    Records.NavigatorGrid = focus;
    if (DM1)
        DBNavigator->setDataset(focus == ParcelRecords::Focus::Points ? DM1->TbPoint : DM1->TbVector);
}

// An empty result means "no selection" to the caller. With rows 7, 3 and 5 selected the keys come
// back in the order 3, 5, 7, whatever order they were clicked in. One selected row that is also
// the current row counts as a selection only with currentAlone; one selected row that is not the
// current row always counts.
std::vector<int> ParcelPanel::SelectedPoints(bool currentAlone) const {
    std::vector<int> keys;
    auto* model = qobject_cast<DatasetModel*>(DBGrid4->model());
    Dataset* ds = model ? model->dataset() : nullptr;
    // Without a bound DatasetModel, or without the ID_Point field in its table, there are no keys
    // to give and the list stays empty.
    const DatasetField* f = ds ? ds->findField(QStringLiteral("ID_Point")) : nullptr;
    if (!f || !DBGrid4->selectionModel())
        return keys;
    QModelIndexList rows = DBGrid4->selectionModel()->selectedRows();
    // The current row alone is where the cursor stands, not a selection.
    if (rows.isEmpty() && currentAlone && DBGrid4->currentIndex().isValid())
        rows << DBGrid4->currentIndex();
    if (rows.isEmpty() ||
        (!currentAlone && rows.size() == 1 && rows.front().row() == DBGrid4->currentIndex().row()))
        return keys;
    // The selection model returns rows in the order of its selection ranges, not of the table, so
    // they are sorted before the keys are read.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& row : rows)
        keys.push_back(ds->rowValue(row.row(), f->index()).toInt());
    return keys;
}

// Returning true stops the event here; returning false lets the grid handle it as usual. Keys that
// ClipboardKeyOf does not recognise take the second way, so moving and editing in the grid are
// untouched.
bool ParcelPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid4 &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        if (Geometry::ClipboardKeyOf(key->key(), ctrl) == Geometry::GridClipboardKey::None)
            return false;
        // The grid's key handler takes the combination, not the menu's shortcut.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        CommandGuard::run([&] { Grid.DBGrid4KeyDown(key->key(), ctrl); });
        Window.Sync();
        return true;
    }
    // Keeps the navigator and the record buttons on the grid the user entered last. The event is
    // then passed on, so the grid still gets its focus.
    if (event->type() == QEvent::FocusIn)
        bindNavigator(watched == DBGridVector ? ParcelRecords::Focus::Vectors : ParcelRecords::Focus::Points);
    return QObject::eventFilter(watched, event);
}
