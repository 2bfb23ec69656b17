/*
 * Connects the register window's record commands: creating, editing and deleting parcels, holders,
 * contours, documents and the rows of the detail grids. ConnectRecords finds or makes the items
 * and binds each to a slot run under CommandGuard. The general record commands choose their target
 * at the moment of the click, from the dataset the navigator points at, while the parcel, holder
 * and document items call their own module directly. Cards are opened through showCard, which is
 * handed on as a callback.
 */
#include "register/main/FMain.h"
#include "register/main/MainCommands.h"
#include "register/records/RegisterWindowsUi.h"

#include "data/Data1.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetRegistry.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"
#include "register/DetailCommands.h"
#include "register/main/WindowMoves.h"
#include "register/records/LstObject.h"
#include "register/records/ParcelDocuments.h"
#include "register/records/RecordCommands.h"
#include "shell/ShellLinks.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTabBar>
#include <QTableView>

namespace {
// Passed as a callback to Records and Details, so they can open a card by name and mode and get
// the window's answer back without calling the window layer themselves.
QString showCard(const QString& name, const QString& mode) {
    return RegisterWindows::exec(name, mode);
}

// The grid the navigator points at; null when none.
const Details::Grid* focused(const TMain& main) {
    return Details::gridOf(main.NavigatorSource);
}

// Parcels and holders have their own commands; a row of any other grid goes through the general
// Details code, which gets the grid's description. Nothing happens when the navigator's dataset
// belongs to no known grid.
void recordNew(TMain& main) {
    const Details::Grid* g = focused(main);
    if (!g)
        return;
    if (g->opens == Details::Opens::Parcel)
        Records::NewParcel(showCard);
    else if (g->opens == Details::Opens::Holder)
        Records::NewHolder(showCard);
    else
        Details::Create(*g, showCard);
}

// Branches as recordNew does. It also serves the double clicks on the detail grids, so it too
// relies on NavigatorSource being the dataset of the grid that was clicked.
void recordEdit(TMain& main) {
    const Details::Grid* g = focused(main);
    if (!g)
        return;
    if (g->opens == Details::Opens::Parcel)
        Records::EditParcel(showCard);
    else if (g->opens == Details::Opens::Holder)
        Records::EditHolder(showCard);
    else
        Details::Edit(*g, showCard);
}

// The keys of the rows selected in a point grid (none for a single row:
// the current row is meant then).
QVariantList selectedKeys(TMain& main, const Details::Grid& g) {
    QTableView* view = main.Grid(g.name);
    if (!g.multiSelect || !view || !view->selectionModel())
        return {};
    // selectedRows counts only rows selected across all columns. With none or one the list stays
    // empty, and recordDelete then takes the current row; with three, three keys come back.
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    if (rows.size() < 2)
        return {};
    Dataset* ds = main.NavigatorSource;
    // The column is looked up once, in the navigator's dataset, which is the one g was found from.
    const int key = ds->fieldByName(g.key).index();
    QVariantList keys;
    // The view's row number is used directly as the dataset's row number, so the grid must show
    // the records in dataset order; a sorting proxy in between would yield the keys of other rows.
    for (const QModelIndex& i : rows)
        keys << ds->rowValue(i.row(), key);
    return keys;
}

// Deletes the parcel, the holder or the detail rows, depending on the navigator's grid. Only
// detail rows are confirmed here and can be deleted several at a time.
void recordDelete(TMain& main) {
    const Details::Grid* g = focused(main);
    if (!g)
        return;
    if (g->opens == Details::Opens::Parcel) {
        Records::DeleteParcel();
        return;
    }
    if (g->opens == Details::Opens::Holder) {
        Records::DeleteHolder();
        return;
    }
    // Reached for detail grids only, since the parcel and holder branches have already returned.
    if (!DM1->CanDelete)
        return;
    // Keys are collected before anything is deleted, because row numbers shift as rows go.
    const QVariantList keys = selectedKeys(main, *g);
    const QString question = Details::DeleteQuestion(*g, int(keys.size()));
    // A null question means there is nothing to ask, and the deletion is dropped without a prompt.
    // The count passed above is 0 for a single row, not 1.
    if (question.isNull() || !Prompt::confirm(question))
        return;
    if (keys.isEmpty())
        Details::DeleteCurrent(*g);
    else
        Details::DeleteKeys(*g, keys);
    // A selection left standing would be picked up by selectedKeys at the next deletion.
    if (QTableView* view = main.Grid(g->name))
        view->clearSelection();
}

// Lets the user choose the second parcel in the list window and returns its key, or 0 for any
// answer but "Ok". It is given to Records::JoinCommand as a function, so the list opens only when
// that command calls it.
int pickParcelToJoin() {
    auto* list = static_cast<TListObject*>(RegisterWindows::window(QStringLiteral("ListObject")));
    const QString caption = list->windowTitle();
    // The same window object serves other uses of the list, so its caption is borrowed for this
    // call and put back afterwards.
    list->setWindowTitle(QStringLiteral("Выберите участок для объединения с текущим"));
    const QString answer = RegisterWindows::exec(QStringLiteral("ListObject"), QStringLiteral(""));
    list->setWindowTitle(caption);
    return answer == QLatin1String("Ok") ? list->SelIDObject : 0;
}

// A register's item of "Окна": the main frame opens the window and asks
// this window to move the register first (through ClickWindowItem, which
// lands here again); without a main frame only the move is made.
void windowItem(const QString& name) {
    // Marks the nested call. The first call sets it and triggers the frame's item; when the frame
    // calls back through ClickWindowItem, the second call sees it set and only makes the move,
    // which ends the recursion.
    static bool fromFrame = false;
    QAction* frame = ShellLinks::MainFrameItem(name);
    if (fromFrame || !frame) {
        WindowMoves::Move(name);
        return;
    }
    fromFrame = true;
    try {
        frame->trigger();
    } catch (...) {
        // Without this reset an exception would leave the flag set, and every later click would
        // move the register without opening its window.
        fromFrame = false;
        throw;
    }
    fromFrame = false;
}

// The item runs the command; a command that opens cards of later steps
// names the links it goes through.
void on(TMain& main, QAction* action, std::function<void()> command,
        std::initializer_list<const LaterLinkBase*> links = {}) {
    // The command is captured by value, as the parameter is gone when the item is clicked. With
    // the window as context object the connection ends when the window is destroyed.
    QObject::connect(action, &QAction::triggered, &main, [command] { CommandGuard::run(command); });
    LaterLinkBase::markItem(action, links);
}
} // namespace

// Call it once the window's grids, pop-ups and tab bar are built: a grid that cannot be found is
// skipped silently and gets no double click. A second call would connect every slot twice.
void MainCommands::ConnectRecords(TMain& main) {
    TMain* m = &main;
    const auto item = [m](const char* menu, const char* name, const char* caption) {
        return m->AddCommand(QString::fromLatin1(menu), QString::fromLatin1(name),
                             QString::fromUtf8(caption));
    };

    // The three record commands and every detail grid's pop-up items.
    on(main, item("", "tbRecordNew", "Создать новую запись"), [m] { recordNew(*m); });
    on(main, item("", "tbRecordEdit", "Изменить текущую запись"), [m] { recordEdit(*m); });
    on(main, item("", "tbRecordDel", "Удалить текущую запись"), [m] { recordDelete(*m); });
    for (const Details::Grid& g : Details::grids()) {
        if (g.popup.isEmpty())
            continue;
        // Drops the five letters of "pMenu": "pMenuPoint" gives "nPoint", and so the items
        // "nPointNew", "nPointEdit" and "nPointDel".
        const QByteArray base = "n" + g.popup.mid(5).toLatin1();
        QAction* create = item(g.popup.toLatin1().constData(), (base + "New").constData(), "Создать");
        QAction* edit = item(g.popup.toLatin1().constData(), (base + "Edit").constData(), "Изменить");
        QAction* del = item(g.popup.toLatin1().constData(), (base + "Del").constData(), "Удалить");
        // AddCommand places only items it makes, so a delete item that existed before may still be
        // absent from the pop-up. The check matters because adding an action again would move it
        // to the end.
        if (QMenu* popup = main.PopupMenu(g.popup); popup && !popup->actions().contains(del))
            popup->addAction(del);
        // The slots do not capture g: they act on whichever grid the navigator points at when the
        // item is clicked.
        on(main, create, [m] { recordNew(*m); });
        on(main, edit, [m] { recordEdit(*m); });
        if (const LaterLinkBase* card = Details::CardLink(g)) {
            LaterLinkBase::markItem(create, {card});
            LaterLinkBase::markItem(edit, {card});
        }
        on(main, del, [m] { recordDelete(*m); });
        if (g.multiSelect && g.name != QLatin1String("DBGridPoint"))
            del->setShortcut(QKeySequence(QStringLiteral("Ctrl+Del")));
        // Extended selection lets several rows be marked, which selectedKeys needs to return more
        // than the current row.
        if (QTableView* view = main.Grid(g.name); view && g.multiSelect)
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    for (const char* name : {"DBGridPoint", "DBGridPlan", "DBGridAgro", "DBGridServitut", "DBGridLimination",
                             "DBGridLease", "DBGridMortgage"})
        if (QTableView* view = main.Grid(QString::fromLatin1(name)))
            QObject::connect(view, &QTableView::doubleClicked, &main,
                             [m] { CommandGuard::run([m] { recordEdit(*m); }); });

    // Parcels and holders.
    for (const char* name : {"mObjectNew", "nObjectNew"})
        on(main, item("mObject", name, "Создать"), [] { Records::NewParcel(showCard); });
    for (const char* name : {"mObjectEdit", "nObjectEdit"})
        on(main, item("mObject", name, "Изменить"), [] { Records::EditParcel(showCard); });
    for (const char* name : {"mObjectDel", "nObjectDel"})
        on(main, item("mObject", name, "Удалить"), [] { Records::DeleteParcel(); });
    for (const char* name : {"mUserNew", "nUserNew"})
        on(main, item("mUser", name, "Создать"), [] { Records::NewHolder(showCard); });
    for (const char* name : {"mUserEdit", "nUserEdit"})
        on(main, item("mUser", name, "Изменить"), [] { Records::EditHolder(showCard); });
    for (const char* name : {"mUserDel", "nUserDel"})
        on(main, item("mUser", name, "Удалить"), [] { Records::DeleteHolder(); });
    on(main, item("mUser", "mUserClone", "Дублировать"), [] { Records::CloneHolder(showCard); });
    on(main, item("pMenuUser", "nUserClone", "Дублировать"), [] { Records::CloneHolder(showCard); });
    if (main.DBGridObject)
        QObject::connect(main.DBGridObject, &QTableView::doubleClicked, &main,
                         [] { CommandGuard::run([] { Records::EditParcel(showCard); }); });
    if (main.DBGridUser)
        QObject::connect(main.DBGridUser, &QTableView::doubleClicked, &main,
                         [] { CommandGuard::run([] { Records::EditHolder(showCard); }); });

    // Contours.
    on(main, item("pMenuPolygon", "nPolygonNew", "Создать"), [m] {
        // The tab count is read after the contour is created, so that its tab can be included;
        // with three tabs, index 2 is selected.
        Records::NewPolygon();
        if (m->TabControlPolygon && m->TabControlPolygon->count() > 0)
            m->TabControlPolygon->setCurrentIndex(m->TabControlPolygon->count() - 1);
    });
    on(main, item("pMenuPolygon", "nPolygonDel", "Удалить"), [] { Records::DeletePolygon(); });
    on(main, item("pMenuPolygon", "nPolygonEdit", "Параметры"), [] { Records::EditPolygon(showCard); });

    // The document registers of "Окна".
    for (const QString& name : WindowMoves::Items())
        if (QAction* a = main.Item(name)) {
            // Names without an item in this window are skipped.
            on(main, a, [name] { windowItem(name); });
            // Inside the main frame the item goes as far as the frame's.
            for (const LaterLinkBase* link : LaterLinkBase::linksOf(ShellLinks::MainFrameItem(name)))
                LaterLinkBase::markItem(a, {link});
        }

    // State acts and registration cards.
    using Doc = RegistryNumbers::Document;
    const LaterLinkBase* gosakt = &ParcelDocuments::GosaktCard;
    const LaterLinkBase* regCard = &ParcelDocuments::RegCardCard;
    const LaterLinkBase* techDoc = &ParcelDocuments::TechDocCard;
    const LaterLinkBase* certificat = &ParcelDocuments::CertificatCard;
    on(main, item("", "tbNewGosakt", "Создание/изменение государственного акта"),
       [] { ParcelDocuments::DocumentCommand(Doc::GosAkt); }, {gosakt});
    on(main, item("", "tbNewRegCard", "Создание/изменение регистрационной карточки"),
       [] { ParcelDocuments::DocumentCommand(Doc::RegCard); }, {regCard});
    // The pairs live only as long as the loop, so each slot keeps its own copy of doc.
    for (const auto& [grid, doc] :
         {std::pair{"DBGridGoaskt", Doc::GosAkt}, std::pair{"DBGridRegCard", Doc::RegCard}})
        if (QTableView* view = main.Grid(QString::fromLatin1(grid)))
            QObject::connect(view, &QTableView::doubleClicked, &main,
                             [doc] { CommandGuard::run([doc] { ParcelDocuments::DocumentCommand(doc); }); });
    on(main, item("pMenuGosakt", "nGosaktEdit", "Изменить"),
       [] { ParcelDocuments::EditDocument(Doc::GosAkt); }, {gosakt});
    on(main, item("pMenuGosakt", "nGosaktAppend", "Создать"),
       [] { ParcelDocuments::AppendDocument(Doc::GosAkt); }, {gosakt});
    on(main, item("pMenuRegCard", "nRegCardEdit", "Изменить"),
       [] { ParcelDocuments::EditDocument(Doc::RegCard); }, {regCard});
    on(main, item("pMenuRegCard", "nRegCardAppend", "Создать"),
       [] { ParcelDocuments::AppendDocument(Doc::RegCard); }, {regCard});

    // The parcel's documents.
    on(main, item("", "tbNewTechDoc", "Создание/изменение технической документации"),
       [] { ParcelDocuments::TechDocCommand(); }, {techDoc});
    on(main, item("pMenuTechDoc", "nTechDocEdit", "Изменить"), [] { ParcelDocuments::EditTechDoc(); },
       {techDoc});
    on(main, item("pMenuTechDoc", "nTechDocAppend", "Создать"), [] { ParcelDocuments::CreateTechDoc(); },
       {techDoc});
    on(main, item("pMenuCertificat", "nCertificatEdit", "Изменить"),
       [] { ParcelDocuments::EditCertificat(); }, {certificat});
    on(main, item("pMenuCertificat", "nCertificatAppend", "Создать"),
       [] { ParcelDocuments::CreateCertificat(); }, {certificat, &ParcelDocuments::CertUserCard});
    on(main, item("pMenuUserDoc", "nUserDocView", "Просмотр"), [] { ParcelDocuments::ViewUserDoc(); });
    for (const char* popup : {"pMenuGosakt", "pMenuRegCard", "pMenuTechDoc", "pMenuCertificat"}) {
        QMenu* menu = main.PopupMenu(QString::fromLatin1(popup));
        // "pMenuGosakt" gives "nGosakt", hence "nGosaktEdit" and "nGosaktAppend". These items are
        // made above, so this loop has to come after them.
        const QString base = QStringLiteral("n") + QString::fromLatin1(popup).mid(5);
        QAction* edit = main.Item(base + QStringLiteral("Edit"));
        QAction* create = main.Item(base + QStringLiteral("Append"));
        if (menu && edit && create)
            QObject::connect(menu, &QMenu::aboutToShow, &main, [popup, edit, create] {
                // Evaluated each time the pop-up is about to open, so the items match the state at
                // that moment.
                edit->setEnabled(ParcelDocuments::CanEdit(QString::fromLatin1(popup)));
                create->setEnabled(ParcelDocuments::CanCreate(QString::fromLatin1(popup)));
            });
    }
    // A double click on the right documents or privileges: the edit command
    // on a row, else the create command when the parcel has a holder.
    for (const char* name : {"DBGridUserDoc", "DBGridPrivilege"})
        if (QTableView* view = main.Grid(QString::fromLatin1(name)))
            QObject::connect(view, &QTableView::doubleClicked, &main, [m, name] {
                CommandGuard::run([m, name] {
                    const Details::Grid* g = Details::grid(QString::fromLatin1(name));
                    // The dataset is found through the grid's description, not the navigator. If
                    // it is missing, closed or empty, the create branch is tried; without a holder
                    // nothing happens.
                    Dataset* ds = DatasetRegistry::find(g->dataset);
                    if (ds && ds->isActive() && !ds->isEmpty())
                        Details::Edit(*g, showCard);
                    else if (DM1->TbUser->isActive() && !DM1->TbUser->isEmpty())
                        Details::Create(*g, showCard);
                });
            });

    // The join of two parcels.
    on(main, item("mObject", "nMergeObject", "Объединение двух участков"),
       [] { Records::JoinCommand(pickParcelToJoin); });
}
