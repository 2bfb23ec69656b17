/*
 * Builds the orders window: the grid of orders with its linked parcels on the left, visits and
 * accepted documents on the right, and the commands for each. The grids show the shared datasets
 * of DM1, and the commands act on the current rows of those datasets rather than on arguments.
 * Creating and editing open cards by name through DocumentWindows, while deleting, sorting,
 * linking and rereading go to the Orders functions. The row delegate asks the same namespace for
 * colours, so the rules for deadlines stay out of the painting code.
 */
#include "documents/orders/FOrder.h"

#include "data/Data1.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/finding/FSeekDialogs.h"
#include "documents/orders/OrderLogic.h"
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "register/records/DetailCardsLogic.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Turns UTF-8 literals into a string list. The field list and the title list given to addGrid are
// matched by position, so a column added to one needs its title at the same place in the other.
QStringList L(std::initializer_list<const char*> items) {
    QStringList r;
    for (const char* i : items)
        r << QString::fromUtf8(i);
    return r;
}
// Puts a caption above a grid. The layout makes the grid a child of the new widget, and the
// stretch of 1 gives it all the spare height.
QWidget* titled(QWidget* parent, const char* title, QWidget* body) {
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QString::fromUtf8(title), w));
    l->addWidget(body, 1);
    return w;
}

// The orders grid's rows in the colours of their deadlines.
class OrderRowsDelegate : public QStyledItemDelegate {
public:
    OrderRowsDelegate(QObject* parent, DatasetModel* model) : QStyledItemDelegate(parent), m_model(model) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base call fills the option from the model, so it has to come first; the changes
        // below would otherwise be overwritten.
        QStyledItemDelegate::initStyleOption(option, index);
        Dataset* ds = m_model->dataset();
        if (!ds || !ds->isActive())
            return;
        // Reads by row number, because painting concerns every visible row and not just the
        // current record. A field absent from the dataset reads as null, which Look treats as not
        // filled in.
        const auto value = [ds, &index](const char* name) {
            const DatasetField* f = ds->findField(QString::fromLatin1(name));
            return f ? ds->rowValue(index.row(), f->index()) : QVariant();
        };
        const Orders::RowLook look = Orders::Look(value("DateTake"), value("Termin"), value("DateComplite"),
                                                  value("Color"), Orders::Today());
        if (look.bold)
            option->font.setBold(true);
        // The colour is set for highlighted text too, so a selected row still shows its deadline
        // state.
        if (look.colour.isValid()) {
            option->palette.setColor(QPalette::Text, look.colour);
            option->palette.setColor(QPalette::HighlightedText, look.colour);
        }
        // Model rows count from 0 and RowBackground counts records from 1, hence the added one:
        // row 0 is record 1 and stays plain, row 1 is record 2 and turns grey. A selected row
        // keeps its highlight instead.
        const QColor grey = Orders::RowBackground(index.row() + 1);
        if (grey.isValid() && !(option->state & QStyle::State_Selected))
            option->backgroundBrush = grey;
    }

private:
    DatasetModel* m_model;
};
} // namespace

// Creates the commands first, then opens the data, then builds the grids and finally the menus,
// which need the grids to exist. The toolbar and the menus call the same methods, so a change to a
// command reaches both.
TOrder::TOrder(QWidget* parent) : DocumentRegisterWindow(QStringLiteral("Order"), u"Заказы"_s, parent) {
    tbAppend = command("tbAppend", u"Создать"_s, [this] { appendOrder(); });
    tbEdit = command("tbEdit", u"Изменить"_s, [this] { editOrder(); });
    tbDelete = command("tbDelete", u"Удалить"_s, [] { Orders::DeleteOrder(); });
    tbFind = command("tbFind", u"Поиск ..."_s, [] { DocumentFinding::Show(QStringLiteral("SeekOrder")); });
    tbFindNext = command("tbFindNext", u"Продолжение поиска"_s,
                         [] { DocumentFinding::FindNext(QStringLiteral("SeekOrder"), true); });
    tbSelect = command("tbSelect", u"Отбор записей ..."_s,
                       [] { DocumentFinding::Show(QStringLiteral("SelectOrder")); });
    tbFind->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    tbFindNext->setShortcut(QKeySequence(QStringLiteral("F3")));
    tbSelect->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    tbSave = command("tbSave", u"Обновление баз данных"_s, [] { Orders::Reread(); });

    TDM1& dm = *DM1;
    Documents::Requery(*dm.QbOrder, Orders::InitialOrder(), QStringLiteral("ID_Order"), false);
    // Detail tables that are already open are left as they are.
    for (Dataset* ds : {dm.TbVisit, dm.TbOrderDoc, dm.TbOrderLnk})
        if (!ds->isActive())
            ds->open();
    // A sort button passes back only its name; SortBy finds the matching clause in the same
    // Sorts() list.
    addSortButtons(Orders::Sorts(), Orders::PressedAtStart(), [](const QString& b) { Orders::SortBy(b); });

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    auto* left = new QSplitter(Qt::Vertical, splitter);
    DBGridBarcode = addGrid("DBGridBarcode", dm.QbOrder,
                            L({"ID_IKN", "Number", "DateTake", "DateComplite", "State", "Customer", "Work"}),
                            L({"Кадастровый номер", "Номер", "Дата", "Выполнено", "Состояние",
                               "Физическое/юридическое лицо", "Вид работ"}));
    // The delegate needs the dataset behind the grid. If the grid had another kind of model, it
    // would keep its plain drawing.
    if (auto* model = qobject_cast<DatasetModel*>(DBGridBarcode->model()))
        DBGridBarcode->setItemDelegate(new OrderRowsDelegate(DBGridBarcode, model));
    left->addWidget(DBGridBarcode);
    DBGridCardsLnk = addGrid("DBGridCardsLnk", dm.TbOrderLnk, L({"Name"}), L({"Адрес объекта"}));
    left->addWidget(DBGridCardsLnk);
    auto* right = new QSplitter(Qt::Vertical, splitter);
    DBGridVisit = addGrid("DBGridVisit", dm.TbVisit, L({"DateInput", "Note"}), L({"Дата", "Цель визита"}));
    right->addWidget(titled(right, "   Список посещений", DBGridVisit));
    DBGridDoc =
        addGrid("DBGridDoc", dm.TbOrderDoc, L({"Flag", "DateTake", "NOTE"}), L({"*", "Дата", "Документ"}));
    right->addWidget(titled(right, "   Перечень принятых документов", DBGridDoc));
    splitter->addWidget(left);
    splitter->addWidget(right);
    // Extra width is shared three to one in favour of the orders side.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    m_layout->addWidget(splitter, 1);

    // The double-click handlers take no index: they look at the datasets' current rows and decide
    // there whether to edit or to create.
    connect(DBGridBarcode, &QTableView::doubleClicked, this,
            [this] { CommandGuard::run([this] { DBGridBarcodeDblClick(); }); });
    connect(DBGridVisit, &QTableView::doubleClicked, this,
            [this] { CommandGuard::run([this] { DBGridVisitDblClick(); }); });
    connect(DBGridDoc, &QTableView::doubleClicked, this,
            [this] { CommandGuard::run([this] { DBGridDocDblClick(); }); });

    const auto menu = [this](const char* name) {
        auto* m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    // Creates a menu item tied to a grid and gives it an object name, so that it can be found by
    // name like the menus themselves.
    const auto item = [this](QMenu* m, const char* name, const char* text, QTableView* grid,
                             std::function<void()> run) {
        QAction* a = addGridItem(m, QString::fromUtf8(text), grid, std::move(run));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    PopupMenuOrder = menu("PopupMenuOrder");
    nAppend = item(PopupMenuOrder, "nAppend", "Создать", DBGridBarcode, [this] { appendOrder(); });
    nEdit = item(PopupMenuOrder, "nEdit", "Изменить", DBGridBarcode, [this] { editOrder(); });
    nDelete = item(PopupMenuOrder, "nDelete", "Удалить", DBGridBarcode, [] { Orders::DeleteOrder(); });
    PopupMenuVisit = menu("PopupMenuVisit");
    nVisitAppend = item(PopupMenuVisit, "nVisitAppend", "Создать", DBGridVisit, [this] { visit(true); });
    nVisitEdit = item(PopupMenuVisit, "nVisitEdit", "Изменить", DBGridVisit, [this] { visit(false); });
    nVisitDelete =
        item(PopupMenuVisit, "nVisitDelete", "Удалить", DBGridVisit, [] { Orders::DeleteVisit(); });
    PopupMenuDoc = menu("PopupMenuDoc");
    nDocAppend = item(PopupMenuDoc, "nDocAppend", "Создать", DBGridDoc, [this] { document(true); });
    nDocEdit = item(PopupMenuDoc, "nDocEdit", "Изменить", DBGridDoc, [this] { document(false); });
    nDocDelete = item(PopupMenuDoc, "nDocDelete", "Удалить", DBGridDoc, [] { Orders::DeleteDocument(); });
    N2 = item(PopupMenuDoc, "N2", "Просмотр документа", DBGridDoc, [this] { viewDocument(); });
    // F5 is limited to the documents grid: the context restricts it to the widgets that own the
    // action, and addAction makes the grid one of them.
    N2->setShortcut(QKeySequence(Qt::Key_F5));
    N2->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    DBGridDoc->addAction(N2);
    PopupMenuLinks = menu("PopupMenuLinks");
    nLinksAppend = item(PopupMenuLinks, "nLinksAppend", "Создать", DBGridCardsLnk, [this] { linkParcel(); });
    nLinksDelete =
        item(PopupMenuLinks, "nLinksDelete", "Удалить", DBGridCardsLnk, [] { Orders::DeleteLink(); });
    // Pairs each menu with its own grid; a new grid menu has to be listed here to pop up.
    for (auto [grid, m] : {std::pair{DBGridBarcode, PopupMenuOrder}, std::pair{DBGridVisit, PopupMenuVisit},
                           std::pair{DBGridDoc, PopupMenuDoc}, std::pair{DBGridCardsLnk, PopupMenuLinks}}) {
        PopupKeys::PopUpOn(m, grid);
    }
    follow(DBGridBarcode);
}

void TOrder::appendOrder() {
    DocumentWindows::exec(QStringLiteral("NewOrder"), Forms::kNew);
}

// Without a current order there is nothing to edit, and the command quietly does nothing.
void TOrder::editOrder() {
    if (Forms::hasRows(*DM1->QbOrder))
        DocumentWindows::exec(QStringLiteral("NewOrder"), Forms::kEdit);
}

// A visit belongs to an order, so both modes need a current order, and editing needs a current
// visit as well. With an order but no visits, visit(true) opens a new card and visit(false) does
// nothing.
void TOrder::visit(bool append) {
    if (!Forms::hasRows(*DM1->QbOrder))
        return;
    if (!append && !Forms::hasRows(*DM1->TbVisit))
        return;
    DocumentWindows::exec(QStringLiteral("NewVisit"), append ? Forms::kNew : Forms::kEdit);
}

// Follows the same rules as visit(), for the accepted documents.
void TOrder::document(bool append) {
    if (!Forms::hasRows(*DM1->QbOrder))
        return;
    if (!append && !Forms::hasRows(*DM1->TbOrderDoc))
        return;
    DocumentWindows::exec(QStringLiteral("NewOrderDoc"), append ? Forms::kNew : Forms::kEdit);
}

// Opens the file named in the current document's AttachDoc field; it is reached from the menu and
// from F5.
void TOrder::viewDocument() {
    if (Forms::hasRows(*DM1->TbOrderDoc))
        DetailCards::OpenAttached(DM1->TbOrderDoc->fieldByName(QStringLiteral("AttachDoc")).AsString());
}

void TOrder::linkParcel() {
    if (!Forms::hasRows(*DM1->QbOrder))
        return;
    // The choice starts from the order's own ID_IKN. Cancelling it adds no link.
    Documents::ParcelHolder pick;
    if (!Documents::PickParcelHolder(DM1->QbOrder->fieldByName(QStringLiteral("ID_IKN")).AsString(), pick))
        return;
    Orders::LinkParcel(pick.object, pick.address);
}

// On an empty register a double click creates the first order instead of editing.
void TOrder::DBGridBarcodeDblClick() {
    if (Forms::hasRows(*DM1->QbOrder))
        editOrder();
    else
        appendOrder();
}

void TOrder::DBGridVisitDblClick() {
    // An empty visit list turns the double click into "create": hasRows is false, so visit()
    // receives true.
    if (Forms::hasRows(*DM1->QbOrder))
        visit(!Forms::hasRows(*DM1->TbVisit));
}

void TOrder::DBGridDocDblClick() {
    if (Forms::hasRows(*DM1->QbOrder))
        document(!Forms::hasRows(*DM1->TbOrderDoc));
}

// Returns true when the keystroke has been used. Only the orders grid has a quick find; for the
// other grids false is returned and no search starts.
bool TOrder::typed(QTableView* grid, const QString& text) {
    if (grid != DBGridBarcode)
        return false;
    QuickFind(text);
    return true;
}

// The first typed character decides both the caption and the search: "1" looks for a number, a
// letter for a customer. It is captured by value, so the kind of search stays fixed even if the
// answer is then edited to start differently. The search returns an empty string on success and a
// message otherwise.
void TOrder::QuickFind(const QString& typed) {
    if (typed.isEmpty())
        return;
    const QChar first = typed.at(0);
    Documents::AskAndFind(Orders::QuickFindCaption(first), typed, [first](const QString& answer) {
        if (first.isDigit())
            return Orders::FindNumber(*DM1->QbOrder, answer);
        return Orders::FindCustomer(*DM1->QbOrder, answer);
    });
}
