/*
 * Runs the register window of lease contracts, with the contracts on top, their contours and
 * points in the middle and the neighbours below. Toolbar buttons, menus and double clicks lead to
 * the same few methods, which test the state again before they act. Toolbar editing commands
 * depend on followedGrid(), while each menu belongs to one fixed grid. All of them work on the
 * shared datasets of DM1, which the constructor prepares before it builds the grids.
 */
#include "documents/leases/FLease.h"

#include "data/Data1.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/finding/FSeekDialogs.h"
#include "documents/leases/LeaseLogic.h"
#include "documents/leases/LeasePointGridUi.h"
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "register/CommandMap.h"
#include "register/MainRoutines.h"
#include "register/main/GridMarksUi.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QStringList L(std::initializer_list<const char*> items) {
    QStringList r;
    for (const char* i : items)
        r << QString::fromUtf8(i);
    return r;
}
// Adding the body to the layout makes the new wrapper its parent, so callers must put the wrapper,
// not the grid, into the splitter. The stretch of 1 gives spare height to the body and leaves the
// caption at its own height.
QWidget* titled(QWidget* parent, const char* title, QWidget* body) {
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QString::fromUtf8(title), w));
    l->addWidget(body, 1);
    return w;
}
} // namespace

TLease::TLease(QWidget* parent)
    : DocumentRegisterWindow(QStringLiteral("Lease"), u"Договора аренды"_s, parent) {
    tbMainAppend = command("tbMainAppend", u"Создать новую запись"_s, [this] { tbMainAppendClick(); });
    tbMainEdit = command("tbMainEdit", u"Изменить текущую запись"_s, [this] { tbMainEditClick(); });
    tbMainDelete = command("tbMainDelete", u"Удалить текущую запись"_s, [this] { tbMainDeleteClick(); });
    tbFind = command("tbFind", u"Поиск ..."_s, [] { DocumentFinding::Show(QStringLiteral("SeekLease")); });
    // Continuing a search uses the same "SeekLease" key as tbFind above; the two must stay equal
    // for F3 to continue that search.
    tbFindNext = command("tbFindNext", u"Продолжение поиска"_s,
                         [] { DocumentFinding::FindNext(QStringLiteral("SeekLease"), false); });
    tbSelect =
        command("tbSelect", u"Отбор записей"_s, [] { DocumentFinding::Show(QStringLiteral("SelectLease")); });
    tbFind->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    tbFindNext->setShortcut(QKeySequence(QStringLiteral("F3")));
    tbSelect->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    tbSave = command("tbSave", u"Обноление баз данных"_s, [this] { tbSaveClick(); });
    tbDraw = command("tbDraw", u"Просмотр объекта договора аренды"_s, [this] { tbDrawClick(); });
    ToolButton2 = command("ToolButton2", u"Расчёт площади, периметра и расстояний объекта"_s,
                          [this] { ToolButton2Click(); });

    TDM1& dm = *DM1;
    // The contracts are queried afresh for each new window, in the initial order. The three detail
    // tables are shared with the contract card, so they are opened only if they are not active
    // yet.
    Documents::Requery(*dm.QbLease, Leases::InitialOrder(), QStringLiteral("ID_Lease"), false);
    for (Dataset* ds : {dm.TbLeasePoly, dm.TbLeasePoint, dm.TbLeaseVector})
        if (!ds->isActive())
            ds->open();
    addSortButtons(Leases::Sorts(), QStringLiteral("sbSortBarCode"),
                   [](const QString& b) { Leases::SortBy(b); });

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    DBGridLease = addGrid(
        "DBGridLease", dm.QbLease,
        L({"ID_Kuatu", "DateFirst", "Reg_Number", "LessorName", "LeaserName", "Termin", "Area"}),
        L({"Кадастровый номер", "Дата", "Номер", "Арендодатель", "Арендатор", "Срок аренды", "Площадь"}));
    splitter->addWidget(DBGridLease);

    // A second splitter inside the first puts contours and points side by side, so the user can
    // resize them separately from the rows above and below.
    auto* middle = new QSplitter(Qt::Horizontal, splitter);
    DBGridObject = addGrid("DBGridObject", dm.TbLeasePoly, L({"Address", "Area"}), L({"Адрес", "Площадь"}));
    middle->addWidget(titled(middle, "Участки договора", DBGridObject));
    DBGridPoint = addGrid(
        "DBGridPoint", dm.TbLeasePoint,
        L({"Mark", "Litera", "SortNumber", "Number", "Name", "X", "Y", "Z", "LenLine", "DCut", "CutIn"}),
        L({"э", "Буква", "№ п/п", "Номер", "Имя", "X", "Y", "Z", "Выч. L", "Дир.угол", "Внут.угол"}));
    // Points can be edited here at once, whereas the contract card allows it only in edit mode.
    if (auto* model = qobject_cast<DatasetModel*>(DBGridPoint->model())) {
        model->setEditable(true);
        DBGridPoint->setItemDelegate(new GridMarksDelegate(DBGridPoint, model));
        GridMarks::ShowColumns(DBGridPoint, model);
    }
    DBGridPoint->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    LeasePointGrid::Attach(DBGridPoint);
    middle->addWidget(titled(middle, "Координаты", DBGridPoint));
    splitter->addWidget(middle);

    DBGridVector =
        addGrid("DBGridVector", dm.TbLeaseVector, L({"Litera", "Gradus", "OpisMej", "OpisDel", "OpisAdr"}),
                L({"Буква", "Угол", "Описание", "Субъект", "Адрес"}));
    splitter->addWidget(titled(splitter, "Смежества", DBGridVector));
    m_layout->addWidget(splitter, 1);

    connect(DBGridLease, &QTableView::doubleClicked, this,
            [this] { CommandGuard::run([this] { DBGridLeaseDblClick(); }); });
    connect(DBGridObject, &QTableView::doubleClicked, this,
            [this] { CommandGuard::run([this] { DBGridObjectDblClick(); }); });

    PopupMenuLease = new QMenu(this);
    PopupMenuLease->setObjectName(QStringLiteral("PopupMenuLease"));
    nLeaseAppend = addGridItem(PopupMenuLease, u"Создать"_s, DBGridLease, [this] { appendContract(); });
    nLeaseEdit = addGridItem(PopupMenuLease, u"Изменить"_s, DBGridLease, [this] { editContract(); });
    nLeaseDelete = addGridItem(PopupMenuLease, u"Удалить"_s, DBGridLease, [] { Leases::DeleteContract(); });
    nLeaseAppend->setObjectName(QStringLiteral("nLeaseAppend"));
    nLeaseEdit->setObjectName(QStringLiteral("nLeaseEdit"));
    nLeaseDelete->setObjectName(QStringLiteral("nLeaseDelete"));
    // The state is tested at each opening, since contracts may have come or gone. CanLinkParcel()
    // serves as the test for a usable contract. Creating stays enabled, so an empty register can
    // receive its first one.
    connect(PopupMenuLease, &QMenu::aboutToShow, this, [this] {
        const bool any = Leases::CanLinkParcel();
        nLeaseEdit->setEnabled(any);
        nLeaseDelete->setEnabled(any);
    });
    PopupMenuObject = new QMenu(this);
    PopupMenuObject->setObjectName(QStringLiteral("PopupMenuObject"));
    nObjectAppend = addGridItem(PopupMenuObject, u"Создать"_s, DBGridObject, [this] { linkParcel(true); });
    nObjectEdit = addGridItem(PopupMenuObject, u"Изменить"_s, DBGridObject, [this] { linkParcel(false); });
    nObjectDelete = addGridItem(PopupMenuObject, u"Удалить"_s, DBGridObject, [] { Leases::DeleteContour(); });
    nObjectAppend->setObjectName(QStringLiteral("nObjectAppend"));
    nObjectEdit->setObjectName(QStringLiteral("nObjectEdit"));
    nObjectDelete->setObjectName(QStringLiteral("nObjectDelete"));
    // Adding a contour needs only a contract to attach it to; changing or deleting needs an
    // existing contour.
    connect(PopupMenuObject, &QMenu::aboutToShow, this, [this] {
        nObjectAppend->setEnabled(Leases::CanLinkParcel());
        nObjectEdit->setEnabled(Leases::CanChangeContour());
        nObjectDelete->setEnabled(Leases::CanChangeContour());
    });
    // The pairs hold the grid first, but PopUpOn() takes the menu first. The point and neighbour
    // grids get no menu here; their rows are deleted from the toolbar.
    for (auto [grid, menu] :
         {std::pair{DBGridLease, PopupMenuLease}, std::pair{DBGridObject, PopupMenuObject}}) {
        PopupKeys::PopUpOn(menu, grid);
    }
    follow(DBGridLease);
}

// The card opened with kNew keeps its point and neighbour grids locked, because its refresh()
// unlocks them only for kEdit.
void TLease::appendContract() {
    DocumentWindows::exec(QStringLiteral("NewLease"), Forms::kNew);
}

// The menu item is disabled without contracts, but the toolbar button also leads here, so the
// check is repeated.
void TLease::editContract() {
    if (!Forms::hasRows(*DM1->QbLease))
        return;
    DocumentWindows::exec(QStringLiteral("NewLease"), Forms::kEdit);
}

// With append a contour is added to the contract, otherwise the current one gets another parcel.
// Each case has its own precondition, and a failed one ends the call silently.
void TLease::linkParcel(bool append) {
    if (append ? !Leases::CanLinkParcel() : !Leases::CanChangeContour())
        return;
    Documents::ParcelHolder pick;
    // The contract's cadastral number is handed to the picker. Cancelling returns before
    // StoreContour(), so no half-filled contour is left behind.
    if (!Documents::PickParcelHolder(DM1->QbLease->fieldByName(QStringLiteral("ID_Kuatu")).AsString(), pick))
        return;
    Leases::StoreContour(append, {pick.object, pick.address, Leases::ParcelArea(pick.object)});
}

// Only contracts and contours can be created this way; with the point or neighbour grid followed,
// the button does nothing.
void TLease::tbMainAppendClick() {
    if (followedGrid() == DBGridLease)
        appendContract();
    else if (followedGrid() == DBGridObject)
        linkParcel(true);
}

// Points are not handled here because they are edited directly in their cells.
void TLease::tbMainEditClick() {
    if (followedGrid() == DBGridLease)
        editContract();
    else if (followedGrid() == DBGridObject)
        linkParcel(false);
}

// All four grids support deletion. For points the selected keys are passed, so several can go at
// once; the other calls take no argument and work from the state of the shared datasets.
void TLease::tbMainDeleteClick() {
    QTableView* grid = followedGrid();
    if (grid == DBGridLease)
        Leases::DeleteContract();
    else if (grid == DBGridObject)
        Leases::DeleteContour();
    else if (grid == DBGridPoint)
        Leases::DeletePoints(LeasePointGrid::SelectedKeys(DBGridPoint));
    else if (grid == DBGridVector)
        Leases::DeleteNeighbour();
}

void TLease::tbSaveClick() {
    Leases::Reread();
}

// An empty register has no contract to show, so the map is not opened.
void TLease::tbDrawClick() {
    if (Forms::hasRows(*DM1->QbLease))
        CommandMap::MapView(CommandMap::ViewOf::Lease);
}

void TLease::ToolButton2Click() {
    if (Forms::hasRows(*DM1->QbLease))
        CurrentMain().RecalcLeasePoly();
}

// Without contracts there is nothing to edit, so the same gesture starts a new one.
void TLease::DBGridLeaseDblClick() {
    if (Forms::hasRows(*DM1->QbLease))
        editContract();
    else
        appendContract();
}

// Changing is tried first. A contract with no contour yet falls through to adding one, and without
// a contract nothing happens.
void TLease::DBGridObjectDblClick() {
    if (Leases::CanChangeContour())
        linkParcel(false);
    else if (Leases::CanLinkParcel())
        linkParcel(true);
}

// The result tells the caller whether the text was used: only the contract grid turns typing into
// a search, and false leaves the other grids' typing alone.
bool TLease::typed(QTableView* grid, const QString& text) {
    if (grid != DBGridLease)
        return false;
    QuickFind(text);
    return true;
}

// The first typed character selects both the caption and the kind of search: "15" looks for a
// contract number, "Ив" for a lessee. Empty text must be turned away first, because at(0) needs a
// character.
void TLease::QuickFind(const QString& typed) {
    if (typed.isEmpty())
        return;
    const QChar first = typed.at(0);
    // The kind of search is fixed before the question is asked. If the user types "7" and then
    // changes the answer to "Ив", the search still goes by number.
    Documents::AskAndFind(Leases::QuickFindCaption(first), typed, [first](const QString& answer) {
        if (first.isDigit())
            return Leases::FindNumber(*DM1->QbLease, answer);
        return DocumentFinding::LesseeSearch(answer);
    });
}
