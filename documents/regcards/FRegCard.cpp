/*
 * Builds the registration cards window around six grids over the shared datasets of DM1 and DM2,
 * and answers its buttons, menus, double clicks and typing. The grid being followed is the state
 * that ties it together: create, change and delete take it from followedGrid() and the records
 * from the navigator's dataset, then pick the editor or the question that fits. Filters and sorts
 * end in a requery of the cards with a condition and an order. Bulk assignment first asks for a
 * column and a value through askValue, then either writes them to the selected cards or hands them
 * to the scanning window. The constructor wires everything up; the panel sizes follow later, when
 * the window is shown.
 */
#include "documents/regcards/FRegCard.h"

#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/FieldClipboard.h"
#include "documents/finding/FSeekDialogs.h"
#include "documents/regcards/RegCardLogic.h"
#include "documents/scanning/FScan.h"
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/DatasetNavigatorUi.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "platform/dialogs/Prompt.h"
#include "register/printing/RegisterPrinting.h"
#include "register/records/LstObjUser.h"
#include "shell/ReportTemplatesUi.h"
#include "shell/ShellLinks.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Turns UTF-8 literals into a string list, for both field names and Russian captions. The grid
// calls below pass two such lists that match by position, so a field added to one needs its
// caption at the same place in the other.
QStringList L(std::initializer_list<const char*> items) {
    QStringList r;
    for (const char* i : items)
        r << QString::fromUtf8(i);
    return r;
}
// Stacks a caption, an optional row such as the sort buttons, and the body. Only the body has a
// stretch factor, so it takes the spare height while the caption and the row keep their own. The
// row arrives without a parent and belongs to the new layout once added.
QWidget* titled(QWidget* parent, const char* title, QWidget* body, QLayout* above = nullptr) {
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QString::fromUtf8(title), w));
    if (above)
        l->addLayout(above);
    l->addWidget(body, 1);
    return w;
}
// The keys of the rows selected in a grid.
QList<int> selectedKeys(QTableView* grid, Dataset* ds, const char* key) {
    QList<int> keys;
    // A closed dataset gives an empty list, which callers read as "nothing selected".
    if (!grid->selectionModel() || !ds->isActive())
        return keys;
    const int index = ds->fieldByName(QString::fromLatin1(key)).index();
    // selectedRows() reports only rows selected across all their columns. The row number goes
    // straight to the dataset, so the grid must show the rows in the dataset's own order; a
    // sorting proxy in between would yield the wrong keys.
    for (const QModelIndex& i : grid->selectionModel()->selectedRows())
        keys << ds->rowValue(i.row(), index).toInt();
    return keys;
}
} // namespace

// The order of construction matters: the commands come first because the menus reuse the same
// actions, the cards are queried before their grid is made, and the grids exist before the popups
// and double clicks that refer to them.
TRegCard::TRegCard(QWidget* parent)
    : DocumentRegisterWindow(QStringLiteral("RegCard"), u"Регистрационные карточки"_s, parent) {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    m_layout->setMenuBar(MainMenu1);

    // The create, change and delete commands name no grid; they act on the one followed at the
    // time of the click, so one button serves all six.
    tbAppend = command("tbAppend", u"Создать новую запись"_s, [this] { appendCommand(); });
    tbEdit = command("tbEdit", u"Изменить текущую запись"_s, [this] { editCommand(); });
    tbDelete = command("tbDelete", u"Удалить текущую запись"_s, [this] { deleteCommand(); });
    tbFind = command("tbFind", u"Поиск ..."_s, [] { DocumentFinding::Show(QStringLiteral("SeekCard")); });
    tbFindNext = command("tbFindNext", u"Продолжить поиск"_s,
                         [] { DocumentFinding::FindNext(QStringLiteral("SeekCard"), true); });
    tbSelect = command("tbSelect", u"Отбор записей ..."_s,
                       [] { DocumentFinding::Show(QStringLiteral("SelectCards")); });
    // One action each for the menu item and its button: the menu shows the
    // item's caption, the button its hint.
    tbFind->setText(u"Найти ..."_s);
    tbFind->setIconText(u"Поиск ..."_s);
    tbFind->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    tbFindNext->setShortcut(QKeySequence(QStringLiteral("F3")));
    tbSelect->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    // The main part of the button carries no action; its menu does.
    tbSetScan = command("tbSetScan", u"Присвоение по штрих-кодам"_s, [] {});
    tbSave = command("tbSave", u"Сохранить изменения"_s, [this] { tbSaveClick(); });
    tbRecalcSum = command("tbRecalcSum", u"Пересчёт количества карточек"_s, [this] { tbRecalcSumClick(); });

    FilterMenu = new QMenu(this);
    FilterMenu->setObjectName(QStringLiteral("FilterMenu"));
    // The position in this list is what filterCommand switches on: 0 shows all cards, 1 filters by
    // replication, 2 by the selected states, 3 by the states not selected. Reordering the captions
    // means reordering the hints and the switch too.
    const QStringList filters = L({"Все карточки", "Репликации", "Cостояния", "Состояния"});
    const QStringList filterHints =
        L({"Все карточки", "Фильтр по текущей репликации", "Фильтр по текущему состоянию карточки",
           "Фильтр по не выбранным состояниям карточек"});
    // The button repeats the item held in m_filter. Its caption and hint start as those of item 1,
    // so they have to agree with the initial value of m_filter.
    tbFilter = command("tbFilter", filterHints[1], [this] { filterCommand(m_filter); });
    tbFilter->setText(filters[1]);
    for (int i = 0; i < filters.size(); ++i) {
        QAction* a = FilterMenu->addAction(filters[i]);
        a->setToolTip(filterHints[i]);
        // The index and texts are captured by value because the lists are locals of the
        // constructor. The choice is remembered before the command runs, so the button keeps the
        // new item even if the user then cancels the dialog.
        connect(a, &QAction::triggered, this, [this, i, text = filters[i], hint = filterHints[i]] {
            m_filter = i;
            tbFilter->setText(text);
            tbFilter->setToolTip(hint);
            CommandGuard::run([this, i] { filterCommand(i); });
        });
    }
    tbFilter->setMenu(FilterMenu);
    SetValuesMenu = new QMenu(this);
    SetValuesMenu->setObjectName(QStringLiteral("SetValuesMenu"));
    // Shared by the two assignment menus. The index goes to askValue, where 0 is the replication,
    // 1 the performer, 2 the state and anything else the KUATU code; setScanCommand also uses it
    // to index its operation names, so the three must keep one order.
    const QStringList values = L({"Репликации", "Исполнителя", "Состояния", "Кода КУАТУ"});
    tbSetValues = command("tbSetValues", u"Присвоение репликации для выбранных записей"_s,
                          [this] { setValuesCommand(m_setValues); });
    for (int i = 0; i < values.size(); ++i) {
        QAction* a = SetValuesMenu->addAction(values[i]);
        connect(a, &QAction::triggered, this, [this, i, text = values[i]] {
            m_setValues = i;
            tbSetValues->setText(text);
            CommandGuard::run([this, i] { setValuesCommand(i); });
        });
    }
    tbSetValues->setMenu(SetValuesMenu);
    SetScanMenu = new QMenu(this);
    SetScanMenu->setObjectName(QStringLiteral("SetScanMenu"));
    for (int i = 0; i < values.size(); ++i) {
        QAction* a = SetScanMenu->addAction(values[i]);
        // Unlike the two menus above, this one remembers no last choice: its button does nothing
        // by itself, and each item starts its scan directly.
        connect(a, &QAction::triggered, this,
                [this, i] { CommandGuard::run([this, i] { setScanCommand(i); }); });
    }
    tbSetScan->setMenu(SetScanMenu);

    // The filter and order already in force are passed back in, so opening the window does not
    // reset them.
    RegCards::Requery(RegCards::CurrentFilter(), RegCards::CurrentOrder());
    addSortButtons(RegCards::Sorts(), QStringLiteral("sbSortNumber"),
                   [](const QString& b) { RegCards::SortBy(b); });

    DBGridCard = addGrid(
        "DBGridCard", DM1->QbRegCard,
        L({"Flag", "Barcode", "C_Number", "IKN", "NameStatus", "NameReplication", "NamePerformer"}),
        L({"ю", "Штрих-код", "Серия и номер", "Кадастровый №", "Состояние", "Репликация", "Исполнитель"}));
    // Several cards can be selected at once, because setValuesCommand writes its value to each
    // selected row.
    DBGridCard->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridCard->setAlternatingRowColors(true);
    QPalette p = DBGridCard->palette();
    p.setColor(QPalette::AlternateBase, QColor(228, 228, 228));
    DBGridCard->setPalette(p);
    DBGridCardsLnk = addGrid("DBGridCardsLnk", DM1->TbRegCardLnk, L({"Address", "NameUser"}),
                             L({"Земельный участок", "Субъект права"}));
    DBGridStatistics =
        addGrid("DBGridStatistics", DM1->QbStatistics, L({"IKN", "S_Name", "S1", "S2", "S3", "S4"}),
                L({"КУАТУ", "Район", "База", "Брак", "Возврат", "Репликация"}));
    DBGridStatus =
        addGrid("DBGridStatus", DM2->TbTypeStatus, L({"Name", "RegCardSum"}), L({"Наименование", "Кол-во"}));
    // Multiple selection lets the state filters cover several states in one go; filterCommand
    // reads them through selectedStates().
    DBGridStatus->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridStatFirms = addGrid("DBGridStatFirms", DM1->QbStatFirm, L({"S_Name", "S1", "S2", "S3", "S4"}),
                              L({"Наименование", "База", "Брак", "Возврат", "Репликация"}));
    DBGridReplication =
        addGrid("DBGridReplication", DM1->QbReplication, L({"Rep_Name", "Rep_Sum", "Rep_Take"}),
                L({"Наименование", "Кол-во", "Передано"}));

    // The statistics' sort buttons: each names its column.
    const auto statSorts =
        [this](QTableView* grid, Dataset* ds,
               std::initializer_list<std::tuple<const char*, const char*, const char*>> buttons) {
            auto* row = new QHBoxLayout;
            for (const auto& [name, hint, column] : buttons) {
                auto* b = new QToolButton(this);
                b->setObjectName(QString::fromLatin1(name));
                b->setToolTip(QString::fromUtf8(hint));
                b->setText(QString::fromLatin1(column));
                row->addWidget(b);
                // The dataset pointer, the button and a QString copy of the column are captured by
                // value, since the initializer list and the loop variables are gone by the time of
                // a click. The inner lambda may capture by reference because it runs within the
                // handler.
                connect(b, &QToolButton::clicked, this, [b, ds, column = QString::fromLatin1(column)] {
                    CommandGuard::run([&] {
                        // The direction is decided by SortStatistics, not by the button; its
                        // result only picks the arrow, so the arrow shows the order just applied.
                        const bool desc = RegCards::SortStatistics(*ds, column);
                        // The glyph of the order: "UP" descending, "DOWN" ascending.
                        b->setProperty("glyph", desc ? QStringLiteral("UP") : QStringLiteral("DOWN"));
                        b->setArrowType(desc ? Qt::UpArrow : Qt::DownArrow);
                    });
                });
            }
            row->addStretch(1);
            Q_UNUSED(grid);
            return row;
        };
    // The button names count from 0 and the columns from 1: sbSortRegS0 sorts by S1 and
    // sbSortRegS3 by S4. The third member of each entry is both the column sorted by and the
    // button's text.
    QHBoxLayout* districtSorts = statSorts(DBGridStatistics, DM1->QbStatistics,
                                           {{"sbSortRegID", "Сортировка по коду", "IKN"},
                                            {"sbSortRegName", "Сортировка по наименованию", "S_Name"},
                                            {"sbSortRegS0", "Сортировка по базе", "S1"},
                                            {"sbSortRegS1", "Сортировка по браку", "S2"},
                                            {"sbSortRegS2", "Сортировка по возврату", "S3"},
                                            {"sbSortRegS3", "Сортировка по репликации", "S4"}});
    QHBoxLayout* firmSorts = statSorts(DBGridStatFirms, DM1->QbStatFirm,
                                       {{"sbSortFirmName", "Сортировка по наименованию", "S_Name"},
                                        {"sbSortFirmS0", "Сортировка по базе", "S1"},
                                        {"sbSortFirmS1", "Сортировка по браку", "S2"},
                                        {"sbSortFirmS2", "Сортировка по возврату", "S3"},
                                        {"sbSortFirmS3", "Сортировка по репликации", "S4"}});

    // FormShow finds these three splitters by object name and hands each a list of sizes by
    // position. Renaming one, or changing the order in which the panels are added, would leave
    // sizes unapplied or give them to the wrong panel.
    auto* main = new QSplitter(Qt::Horizontal, this);
    main->setObjectName(QStringLiteral("SplitterMain"));
    auto* left = new QSplitter(Qt::Vertical, main);
    left->setObjectName(QStringLiteral("PanelLeft"));
    left->addWidget(titled(left, "   Каталог регистрационных карточек", DBGridCard));
    left->addWidget(titled(left, "   Земельные участки и субъекты права", DBGridCardsLnk));
    auto* right = new QSplitter(Qt::Vertical, main);
    right->setObjectName(QStringLiteral("PanelRight"));
    right->addWidget(titled(right, "   Статистика по районам", DBGridStatistics, districtSorts));
    right->addWidget(titled(right, "   Состояния", DBGridStatus));
    right->addWidget(titled(right, "    Статистика по исполнителям", DBGridStatFirms, firmSorts));
    right->addWidget(titled(right, "   Репликации", DBGridReplication));
    main->addWidget(left);
    main->addWidget(right);
    m_layout->addWidget(main, 1);

    // Menus.
    QMenu* cardsMenu = MainMenu1->addMenu(u"Карточки"_s);
    addGridItem(cardsMenu, u"Создать"_s, DBGridCard, [this] {
        appendCommand();
    })->setObjectName(QStringLiteral("mAppendCards"));
    addGridItem(cardsMenu, u"Изменить"_s, DBGridCard, [this] {
        editCommand();
    })->setObjectName(QStringLiteral("mEditCards"));
    addGridItem(cardsMenu, u"Удалить"_s, DBGridCard, [this] {
        deleteCommand();
    })->setObjectName(QStringLiteral("mDeleteCards"));
    // The cards are queried again however the group window was closed, as its result is not looked
    // at here.
    N25 = cardsMenu->addAction(u"Создать группу карточек"_s, this, [] {
        CommandGuard::run([] {
            Modal::exec(DocumentWindows::window(QStringLiteral("AddGroupeCards")));
            RegCards::Requery(RegCards::CurrentFilter(), RegCards::CurrentOrder());
        });
    });
    N25->setObjectName(QStringLiteral("N25"));
    // The links' items are the links popup's own.
    QMenu* linksMenu = MainMenu1->addMenu(u"Объекты и субъекты"_s);
    QMenu* find = MainMenu1->addMenu(u"Поиск"_s);
    find->addAction(tbFind);
    find->addAction(tbFindNext);
    QMenu* select = MainMenu1->addMenu(u"Отбор"_s);
    select->addAction(tbSelect);
    QMenu* lists = MainMenu1->addMenu(u"Списки"_s);
    // Each entry pairs a caption with the name of a list window. The name also makes the item's
    // object name, so "ListArea" becomes "nListArea".
    const struct {
        const char *text, *list;
    } directories[] = {
        {"Областей", "ListArea"},
        {"Районов", "ListRegion"},
        {"Советов и населённых пунктов", "ListPlace"},
        {"Физические лица", "ListPeople"},
        {"Юридические лица", "ListFirm"},
        {"Репликации", "ListReplication"},
        {"Виды состояния карточек", "ListTypeStatus"},
        {"Виды документов подтверждающих личность", "ListTypeDoc"},
        {"Виды целевого использования земель", "ListTypeUses"},
        {"Виды документов подтверждающих право на землю", "ListTypeLegal"},
    };
    for (const auto& d : directories) {
        const QString list = QString::fromLatin1(d.list);
        QAction* a = lists->addAction(QString::fromUtf8(d.text), this, [list] {
            CommandGuard::run([&] {
                // The replications' list comes with their editors.
                if (list == QLatin1String("ListReplication"))
                    DocumentWindows::exec(list, Forms::kEdit);
                else
                    DirectoryWindows::exec(list, Forms::kEdit);
            });
        });
        a->setObjectName(QStringLiteral("n") + list);
    }
    QMenu* service = MainMenu1->addMenu(u"Сервис"_s);
    service->addAction(tbRecalcSum);
    QMenu* print = MainMenu1->addMenu(u"Печать"_s);
    nPrintCard = print->addAction(u"Регистрационной карточки"_s);
    nPrintCard->setObjectName(QStringLiteral("nPrintCard"));
    nPrintCard->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    connect(nPrintCard, &QAction::triggered, this, [] { CommandGuard::run([] { RegCards::PrintCard(); }); });
    // The card prints as the register's registration card does, through the
    // same templates.
    ReportTemplates::MarkMenu(print, {nPrintCard}, [](QAction*) {
        // The templates are looked up under mPrintRegCard, the register's name for this command,
        // not under nPrintCard as it is called here. Only one item is marked, so the action passed
        // in is not needed; if the register has no such command the list is empty.
        for (const RegisterPrinting::TemplatedCommand& c : RegisterPrinting::TemplatedCommands())
            if (c.Item == QLatin1String("mPrintRegCard"))
                return c.Templates;
        return QStringList();
    });
    // Kept for FormShow, which passes the items to mirrorFrameItems each time it runs.
    windowItems = addWindowsMenu(MainMenu1, "wRegCard");

    PopupMenuCards = new QMenu(this);
    PopupMenuCards->setObjectName(QStringLiteral("PopupMenuCards"));
    PopupMenuCards->addAction(u"Создать"_s, this, [this] { CommandGuard::run([this] { appendCommand(); }); })
        ->setObjectName(QStringLiteral("nAppendCards"));
    PopupMenuCards->addAction(u"Изменить"_s, this, [this] { CommandGuard::run([this] { editCommand(); }); })
        ->setObjectName(QStringLiteral("nEditCards"));
    PopupMenuCards->addAction(u"Удалить"_s, this, [this] { CommandGuard::run([this] { deleteCommand(); }); })
        ->setObjectName(QStringLiteral("nDeleteCards"));
    // Clears the selection but leaves the current cell where it is, so commands that work on the
    // current card still have one.
    nUnSelectAllCards =
        PopupMenuCards->addAction(u"Снять выбор"_s, this, [this] { DBGridCard->clearSelection(); });
    nUnSelectAllCards->setObjectName(QStringLiteral("nUnSelectAllCards"));
    N39 = PopupMenuCards->addAction(u"Пометить/снять"_s, this,
                                    [] { CommandGuard::run([] { RegCards::ToggleMark(*DM1->QbRegCard); }); });
    N39->setObjectName(QStringLiteral("N39"));
    N57 = PopupMenuCards->addAction(u"Копировать"_s, this,
                                    [this] { CommandGuard::run([this] { N57Click(); }); });
    N57->setObjectName(QStringLiteral("N57"));
    N57->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    N58 = PopupMenuCards->addAction(u"Вставить"_s, this, [] { CommandGuard::run([] { N58Click(); }); });
    N58->setObjectName(QStringLiteral("N58"));
    N58->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    // Copy and paste are attached to the card grid with a widget-limited context, so Ctrl+C and
    // Ctrl+V fire only while the grid or a child of it has the focus and stay free for text fields
    // elsewhere.
    for (QAction* a : {N57, N58}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        DBGridCard->addAction(a);
    }
    N39->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    N39->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Adding the action to the window itself makes Ctrl+M work from any widget in it, in contrast
    // to copy and paste, which belong to the card grid.
    addAction(N39);
    PopupKeys::PopUpOn(PopupMenuCards, DBGridCard);
    PopupMenuLinks = new QMenu(this);
    PopupMenuLinks->setObjectName(QStringLiteral("PopupMenuLinks"));
    nLinksAppend = PopupMenuLinks->addAction(u"Создать"_s, this,
                                             [this] { CommandGuard::run([this] { pickLink(true); }); });
    nLinksAppend->setObjectName(QStringLiteral("nLinksAppend"));
    QAction* nLinksEdit = PopupMenuLinks->addAction(
        u"Изменить"_s, this, [this] { CommandGuard::run([this] { pickLink(false); }); });
    nLinksEdit->setObjectName(QStringLiteral("nLinksEdit"));
    // Deleting depends on the followed grid, so this item is tied to the links grid. The two items
    // above call pickLink directly, which works on the links table whichever grid is followed.
    nLinksDelete = addGridItem(PopupMenuLinks, u"Удалить"_s, DBGridCardsLnk, [this] { deleteCommand(); });
    nLinksDelete->setObjectName(QStringLiteral("nLinksDelete"));
    for (QAction* a : {nLinksAppend, nLinksEdit, nLinksDelete})
        linksMenu->addAction(a);
    PopupKeys::PopUpOn(PopupMenuLinks, DBGridCardsLnk);
    // The states, statistics and replications grids: create, change and
    // delete, the latter two enabled while the grid's table has rows.
    for (const auto& [grid, name] :
         {std::pair{DBGridStatistics, "PopupMenuStatistics"}, std::pair{DBGridStatus, "PopupMenuStatus"},
          std::pair{DBGridStatFirms, "PopupMenuStatFirms"},
          std::pair{DBGridReplication, "PopupMenuReplication"}}) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(name));
        addGridItem(menu, u"Создать"_s, grid, [this] { appendCommand(); });
        QAction* edit = addGridItem(menu, u"Изменить"_s, grid, [this] { editCommand(); });
        QAction* remove = addGridItem(menu, u"Удалить"_s, grid, [this] { deleteCommand(); });
        // Checked at each opening, because rows come and go after the menu is built. Create stays
        // enabled so that the first row can be added to an empty table.
        connect(menu, &QMenu::aboutToShow, this, [grid, edit, remove] {
            const auto* model = grid->model();
            const bool rows = model && model->rowCount() > 0;
            edit->setEnabled(rows);
            remove->setEnabled(rows);
        });
        PopupKeys::PopUpOn(menu, grid);
    }
    for (QTableView* grid :
         {DBGridCard, DBGridCardsLnk, DBGridStatistics, DBGridStatus, DBGridStatFirms, DBGridReplication})
        connect(grid, &QTableView::doubleClicked, this, [this, grid] {
            // The grid is followed first, since the navigator's dataset and the commands called
            // below depend on it. A double click on a row opens its editor, except in the links
            // grid, where an existing link is left alone and is changed from the menu.
            CommandGuard::run([this, grid] {
                follow(grid);
                auto* ds = Navigator->dataset();
                if (ds && Forms::hasRows(*ds) && grid != DBGridCardsLnk)
                    editCommand();
                else if (!ds || !Forms::hasRows(*ds))
                    appendCommand();
            });
        });
    // Makes the cards the target of create, change and delete until another grid is followed.
    follow(DBGridCard);
}

// Runs on every show event, not just the first, so the panel sizes are read from their file again
// whenever the window reappears.
void TRegCard::showEvent(QShowEvent* event) {
    DocumentRegisterWindow::showEvent(event);
    CommandGuard::run([this] { FormShow(); });
}

void TRegCard::FormShow() {
    // One set of saved sizes serves the three splitters and PositionLists. The order of values in
    // each setSizes call is the order in which the constructor added the panels, for instance
    // cards above objects on the left.
    const RegCards::Panels p = RegCards::ReadPanels(RegCards::PanelsFile());
    if (auto* main = findChild<QSplitter*>(QStringLiteral("SplitterMain")))
        main->setSizes({p.PanelLeft, p.PanelRight});
    if (auto* left = findChild<QSplitter*>(QStringLiteral("PanelLeft")))
        left->setSizes({p.PanelCards, p.PanelObjects});
    if (auto* right = findChild<QSplitter*>(QStringLiteral("PanelRight")))
        right->setSizes({p.PanelStatistics, p.PanelStatus, p.PanelStatFirms, p.PanelReplication});
    RegCards::PositionLists(p);
    mirrorFrameItems(windowItems);
}

// Picks the editor by the followed grid. A new card is followed by a requery only when its editor
// was confirmed, so cancelling leaves the card list as it was. A grid that matches no branch does
// nothing.
void TRegCard::appendCommand() {
    QTableView* grid = followedGrid();
    if (grid == DBGridCard) {
        if (DocumentWindows::exec(QStringLiteral("NewRegCard"), Forms::kNew) == Forms::kOk)
            RegCards::Requery(RegCards::CurrentFilter(), RegCards::CurrentOrder());
    } else if (grid == DBGridCardsLnk) {
        pickLink(true);
    } else if (grid == DBGridStatus) {
        DirectoryWindows::exec(QStringLiteral("NewTypeStatus"), Forms::kNew);
    } else if (const QString card = batchEditor(grid); !card.isEmpty()) {
        DocumentWindows::exec(card, Forms::kNew);
    }
}

// Names the editor for the statistics and replication grids, for both create and change. An empty
// string means the grid is not one of these, and callers then open nothing.
QString TRegCard::batchEditor(QTableView* grid) const {
    if (grid == DBGridStatistics)
        return QStringLiteral("NewStatistics");
    if (grid == DBGridStatFirms)
        return QStringLiteral("NewStatFirms");
    if (grid == DBGridReplication)
        return QStringLiteral("NewReplication");
    return QString();
}

// Needs a current record: with no dataset or no rows it returns before any editor opens. Apart
// from this check and the edit mode it branches as appendCommand does, so a new grid has to be
// added to both.
void TRegCard::editCommand() {
    QTableView* grid = followedGrid();
    Dataset* ds = Navigator->dataset();
    if (!ds || !Forms::hasRows(*ds))
        return;
    if (grid == DBGridCard)
        DocumentWindows::exec(QStringLiteral("NewRegCard"), Forms::kEdit);
    else if (grid == DBGridCardsLnk)
        pickLink(false);
    else if (grid == DBGridStatus)
        DirectoryWindows::exec(QStringLiteral("NewTypeStatus"), Forms::kEdit);
    else if (const QString card = batchEditor(grid); !card.isEmpty())
        DocumentWindows::exec(card, Forms::kEdit);
}

void TRegCard::deleteCommand() {
    QTableView* grid = followedGrid();
    Dataset* ds = Navigator->dataset();
    if (!ds || !Forms::hasRows(*ds))
        return;
    // Cards leave by their own route through DeleteCard and never reach the question and plain
    // record deletion used for the other grids.
    if (grid == DBGridCard) {
        RegCards::DeleteCard(*ds);
        return;
    }
    // Deletes the current record of the followed dataset, and only after a yes. The question is
    // composed from that same record beforehand, so the name shown is that of the row to be
    // removed.
    const auto ask = [&](const QString& question) {
        if (Prompt::confirm(question))
            ds->deleteRecord();
    };
    const auto text = [&](const char* f) { return ds->fieldByName(QString::fromLatin1(f)).AsString(); };
    if (grid == DBGridCardsLnk)
        ask(u"Вы уверены, что хотите удалить текущую связь с земельным участком и субъектом права ?"_s);
    else if (grid == DBGridStatus)
        ask(u"Вы уверены, что хотите удалить вид состояния карточки "_s + text("Name") + u" ?"_s);
    else if (grid == DBGridStatistics)
        ask(u"Вы уверены, что хотите удалить статиску по району - "_s + text("S_Name") + u" ?"_s);
    else if (grid == DBGridStatFirms)
        ask(u"Вы уверены, что хотите удалить статиску по исполнителям - "_s + text("S_Name") + u" ?"_s);
    else if (grid == DBGridReplication)
        ask(u"Вы уверены, что хотите удалить репликацию - "_s + text("Rep_Name") + u" ?"_s);
}

void TRegCard::tbSaveClick() {
    // Each dataset is closed and opened again in turn, which makes the grids read afresh; no field
    // is written here. The states table is not in the list.
    for (Dataset* ds : {DM1->QbPeople, DM1->QbFirm, DM1->QbReplication, DM1->QbStatistics, DM1->QbStatFirm,
                        DM1->QbRegCard, DM1->TbRegCardLnk}) {
        ds->close();
        ds->open();
    }
}

void TRegCard::tbRecalcSumClick() {
    // The key is taken before the recount because the recount may leave the cards on another
    // record; afterwards the cursor is put back by that key. A key of 0 or less means there was no
    // card to return to.
    const int card = Documents::CurrentKey(*DM1->QbRegCard, QStringLiteral("ID_RegCard"));
    const QString message = RegCards::Recount();
    if (card > 0)
        DM1->QbRegCard->locate(QStringLiteral("ID_RegCard"), card);
    if (!message.isEmpty())
        Prompt::warning(message);
}

QList<int> TRegCard::selectedCards() const {
    return selectedKeys(DBGridCard, DM1->QbRegCard, "ID_RegCard");
}

QList<int> TRegCard::selectedStates() const {
    return selectedKeys(DBGridStatus, DM2->TbTypeStatus, "ID_TypeStatus");
}

void TRegCard::filterCommand(int item) {
    // Read before anything changes, so that showing all cards or filtering by state keeps the
    // user's current sort. Only the replication filter replaces it.
    const QString order = RegCards::CurrentOrder();
    switch (item) {
    case 0:
        RegCards::Requery({}, order);
        return;
    case 1: {
        // The replications' list comes with their editors.
        if (DocumentWindows::exec(QStringLiteral("ListReplication"), QString()) != Forms::kOk)
            return;
        // This branch imposes its own order without going through SortBy, so the sort buttons are
        // set by hand to show the replication one as pressed.
        for (QToolButton* b : std::as_const(sortButtons))
            b->setChecked(b->objectName() == QLatin1String("sbSortReplication"));
        RegCards::Requery(RegCards::ReplicationFilter(
                              DM1->QbReplication->fieldByName(QStringLiteral("ID_RepCard")).AsInteger()),
                          QStringLiteral("Order By ID_Replication"));
        return;
    }
    default:
        // Serves items 2 and 3 with the same selected states; the flag is true for 2, which keeps
        // those states, and false for 3, which keeps the others.
        RegCards::Requery(RegCards::StateFilter(selectedStates(), item == 2), order);
    }
}

// Asks what to assign and returns the card's column, the value to store and the text to show for
// it. The lists hand back the choice as the current record of their dataset, so it is read from
// there right after the dialog. On false the three outputs are untouched, because they are set
// only once the last dialog is through.
bool TRegCard::askValue(int item, QString& column, QVariant& value, QString& shown) {
    switch (item) {
    case 0:
        if (DocumentWindows::exec(QStringLiteral("ListReplication"), QStringLiteral("Select")) != Forms::kOk)
            return false;
        column = QStringLiteral("ID_Replication");
        value = DM1->QbReplication->fieldByName(QStringLiteral("ID_RepCard")).Value();
        shown = DM1->QbReplication->fieldByName(QStringLiteral("Rep_Name")).AsString();
        break;
    case 1:
        if (DirectoryWindows::exec(QStringLiteral("ListFirm"), QStringLiteral("Select")) != Forms::kOk)
            return false;
        column = QStringLiteral("ID_Performer");
        value = DM1->QbFirm->fieldByName(QStringLiteral("ID_Firm")).Value();
        shown = DM1->QbFirm->fieldByName(QStringLiteral("Name_Small")).AsString();
        break;
    case 2:
        if (DirectoryWindows::exec(QStringLiteral("ListTypeStatus"), QStringLiteral("Select")) != Forms::kOk)
            return false;
        column = QStringLiteral("ID_TypeStatus");
        value = DM2->TbTypeStatus->fieldByName(QStringLiteral("ID_TypeStatus")).Value();
        shown = DM2->TbTypeStatus->fieldByName(QStringLiteral("Name")).AsString();
        break;
    default: {
        // The area table is put on the configured oblast before the region list opens; if that
        // oblast is not in the table, the command ends without asking.
        if (!DM2->TbArea->locate(QStringLiteral("ID_Area"), RegCards::OblastCode().toInt()))
            return false;
        if (DirectoryWindows::exec(QStringLiteral("ListRegion"), QStringLiteral("Select")) == Forms::kCancel)
            return false;
        // Builds the proposed code from the oblast, the region and five zeros. With an oblast code
        // of 03 and a region of 260 the prompt would start from 0326000000, whose last five digits
        // the user can then fill in.
        QString code = RegCards::OblastCode() +
                       DM2->TbRegion->fieldByName(QStringLiteral("ID_Region")).AsString() +
                       QStringLiteral("00000");
        if (!ShellLinks::services().AskLine(u"Код КУАТУ"_s, code))
            return false;
        column = QStringLiteral("IKN");
        value = code;
        shown = code;
    }
    }
    return true;
}

// The value is asked for first and the selection read afterwards, so the cards that count are
// those selected once the dialogs are closed. With none selected nothing is written.
void TRegCard::setValuesCommand(int item) {
    QString column, shown;
    QVariant value;
    if (!askValue(item, column, value, shown))
        return;
    const QList<int> keys = selectedCards();
    if (keys.isEmpty())
        return;
    GreedGauges& g = GreedGauges::instance();
    g.Show();
    g.SetMax(int(keys.size()));
    // Set up before the assignment starts so that the gauge is also closed if an error cuts the
    // work short. The normal path closes it explicitly as well, so Close must bear being called
    // twice.
    CommandGuard::Cleanup close([&g] { g.Close(); });
    // The callback reports progress against the number of selected cards, then returns false once
    // the user has pressed stop, which tells the assignment not to go on.
    RegCards::AssignToCards(column, value, keys, [&g](int done, int) {
        g.SetProgress(done);
        return !g.Stopped();
    });
    g.Close();
}

void TRegCard::setScanCommand(int item) {
    QString column, shown;
    QVariant value;
    if (!askValue(item, column, value, shown))
        return;
    static const char* const operations[] = {"присвоение репликации", "присвоение исполнителя",
                                             "присвоение состояния", "присвоение кода КУАТУ"};
    auto* scan = qobject_cast<TFormScan*>(DocumentWindows::window(QStringLiteral("FormScan")));
    if (!scan)
        return;
    // The session's modes count from 1 while menu items count from 0, so item 0, the replication,
    // becomes mode 1 and item 3, the KUATU code, becomes mode 4.
    scan->session.mode = item + 1;
    // The KUATU code travels as text because as a number it would lose a leading zero; the other
    // three values are integer keys.
    if (item == 3)
        scan->session.assignText = value.toString();
    else
        scan->session.assignId = value.toInt();
    scan->Label2->setText(QString::fromUtf8(operations[item]));
    scan->Label4->setText(shown);
    // Called only after the session and labels are filled in, so the form prepares itself with
    // this operation's values before it opens.
    scan->FormShow();
    Modal::exec(scan);
}

void TRegCard::N57Click() {
    const QModelIndex at = DBGridCard->currentIndex();
    auto* model = qobject_cast<DatasetModel*>(DBGridCard->model());
    // The field comes from the grid's current cell and the record from the dataset. Without a
    // current cell the column name is empty, and it is left to CopyText what to make of that.
    const QString column = at.isValid() && model ? model->fieldName(at.column()) : QString();
    QGuiApplication::clipboard()->setText(
        FieldClipboard::CopyText(FieldClipboard::CardData(), column, *DM1->QbRegCard));
}

void TRegCard::N58Click() {
    // A clipboard without text, such as one holding an image, gives an empty string and leaves the
    // card unchanged.
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        FieldClipboard::Paste(FieldClipboard::CardData(), text, *DM1->QbRegCard);
}

// Only the card grid takes typed text, and the result says whether it was taken.
bool TRegCard::typed(QTableView* grid, const QString& text) {
    if (grid != DBGridCard)
        return false;
    QuickFind(text);
    return true;
}

void TRegCard::QuickFind(const QString& typed) {
    Dataset* cards = DM1->QbRegCard;
    // The test for empty text must come before typed.at(0) below, which is not valid on an empty
    // string.
    if (!Forms::hasRows(*cards) || typed.isEmpty())
        return;
    // The first character typed decides both the caption of the question and the kind of search,
    // even if the user then edits the text; only the answer itself comes from the dialog.
    Documents::AskAndFind(RegCards::QuickFindCaption(typed.at(0)), typed, [&](const QString& answer) {
        return RegCards::QuickFind(*cards, typed.at(0), answer);
    });
}

// Adding a link needs a current card, and changing one needs an existing link as well. The parcel
// and holder are picked before the table enters append or edit mode, so cancelling leaves no
// half-made record behind.
void TRegCard::pickLink(bool append) {
    if (!Forms::hasRows(*DM1->QbRegCard) || (!append && !Forms::hasRows(*DM1->TbRegCardLnk)))
        return;
    Documents::ParcelHolder pick;
    if (!Documents::PickParcelHolder(DM1->QbRegCard->fieldByName(QStringLiteral("IKN")).AsString(), pick))
        return;
    Dataset& links = *DM1->TbRegCardLnk;
    if (append)
        links.append();
    else
        links.edit();
    // The two keys and the two texts are written together. The links grid shows Address and
    // NameUser, so setting only the keys would leave it displaying the former parcel and holder.
    links.fieldByName(QStringLiteral("ID_Object")).setValue(pick.object);
    links.fieldByName(QStringLiteral("ID_User")).setValue(pick.user);
    links.fieldByName(QStringLiteral("Address")).setValue(pick.address);
    links.fieldByName(QStringLiteral("NameUser")).setValue(pick.nameUser);
    links.post();
}
