/*
 * Builds the register window of buildings: the list with its owners below on the left, details and
 * related records in tabs on the right, all over the datasets of DM4. Commands and menus call
 * Buildings for the work on data and then update buttons or panels here. The filter text and the
 * sort key go through RebuildQuery into a statement shown in MemoSQL, which can also be edited and
 * run by hand. A change of the current building or owner calls RefreshPanels. The constructor
 * depends on its order: datasets, widgets, connections, saved state, then the first fill.
 */
#include "documents/FBuilding.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Data4.h"
#include "documents/BuildingLogic.h"
#include "documents/finding/FSeekDialogs.h"
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/system/IniFile.h"
#include "register/main/GridMarksUi.h"
#include "register/records/DetailCardsLogic.h"
#include "shell/Settings.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
QString S(const char* s) {
    return QString::fromUtf8(s);
}
// Turns UTF-8 literals into a list. addGrid gets two such lists, columns and captions, which are
// paired by position and so must have the same length and order.
QStringList L(std::initializer_list<const char*> items) {
    QStringList r;
    for (const char* i : items)
        r << QString::fromUtf8(i);
    return r;
}
// The section of the settings file that holds this window's saved state.
const QString kInterface = QStringLiteral("Интерфейс");

// The filter box runs the rebuild on Enter.
class EnterFilter : public QObject {
public:
    EnterFilter(QObject* parent, std::function<void()> run) : QObject(parent), m_run(std::move(run)) {}

protected:
    // Return and the keypad's Enter are separate key codes in Qt, so both are tested. Returning
    // true ends the key press here, and it does not reach the box or a default button; all other
    // events pass on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                CommandGuard::run(m_run);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_run;
};
} // namespace

// m_sort starts with the same value that addSortButtons gets as the pressed button, so the first
// rebuilt query agrees with what the buttons show.
TBuilding::TBuilding(QWidget* parent)
    : DocumentRegisterWindow(QStringLiteral("Building"), S(" Недвижимость"), parent),
      m_sort(Buildings::PressedAtStart()) {
    // One button serves two lists, and the followed grid decides which record goes. In any grid
    // other than these two it deletes nothing. The buttons are set again afterwards because the
    // last row may be gone.
    tbRecordDel = command("tbRecordDel", S("Удалить"), [this] {
        if (followedGrid() == DBGridObject)
            Buildings::DeleteBuilding();
        else if (followedGrid() == DBGridUser)
            Buildings::DeleteOwner();
        EnableCommands();
    });
    ToolButton5 =
        command("ToolButton5", S("Найти ..."), [] { DocumentFinding::Show(QStringLiteral("SeekBuilding")); });
    // Uses the same window name as the search command above, so F3 goes on with the search that
    // was set up there.
    tbFindNext = command("tbFindNext", S("Продолжить поиск"),
                         [] { DocumentFinding::FindNext(QStringLiteral("SeekBuilding"), false); });
    tbSelect = command("tbSelect", S("Отбор записей ..."),
                       [] { DocumentFinding::Show(QStringLiteral("SelectBuilding")); });
    ToolButton5->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    tbFindNext->setShortcut(QKeySequence(QStringLiteral("F3")));
    tbSelect->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    // The panels are filled by hand after the reread, so the boxes show the new values even if the
    // current row stayed the same.
    tbSave = command("tbSave", S("Обновление баз данных"), [this] {
        Buildings::Reread();
        RefreshPanels();
    });
    tbPrintRegCard =
        command("tbPrintRegCard", S("Регистрационной карточки"), [] { Buildings::PrintRegCard(); });
    tbPrintRegCard->setShortcut(QKeySequence(QStringLiteral("Alt+R")));

    TDM4& dm = *DM4;
    // Datasets that are already open are left alone, since they belong to DM4 and not to this
    // window.
    for (Dataset* ds : {dm.QbBuilding, dm.TbOwner, dm.TbBuildingLnk, dm.TbOwnerDoc, dm.TbBuildingSrv,
                        dm.TbRestriction, dm.TbPledge})
        if (!ds->isActive())
            ds->open();
    // The new key is stored before the rebuild, because RebuildQuery takes its order from m_sort.
    addSortButtons(Buildings::Sorts(), Buildings::PressedAtStart(), [this](const QString& b) {
        m_sort = b;
        RebuildQuery();
    });

    // The filter panel: the territorial prefix and the list's statement.
    auto* filter = new QHBoxLayout;
    EditSQL = new QLineEdit(this);
    EditSQL->setObjectName(QStringLiteral("EditSQL"));
    // The filter object is a child of the box it watches, so Qt deletes the two together.
    EditSQL->installEventFilter(new EnterFilter(EditSQL, [this] { EditSQLEnter(); }));
    sbTableActive = new QPushButton(S("Открыть базу данных"), this);
    sbTableActive->setObjectName(QStringLiteral("sbTableActive"));
    connect(sbTableActive, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { sbTableActiveClick(); }); });
    filter->addWidget(new QLabel(S("Код КУАТУ"), this));
    filter->addWidget(EditSQL, 1);
    filter->addWidget(sbTableActive);
    m_layout->addLayout(filter);
    MemoSQL = new QPlainTextEdit(this);
    MemoSQL->setObjectName(QStringLiteral("MemoSQL"));
    // Keeps the statement to about five lines of text, whatever the font, and leaves the rest of
    // the height to the lists.
    MemoSQL->setMaximumHeight(MemoSQL->fontMetrics().height() * 5);
    m_layout->addWidget(MemoSQL);

    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* left = new QSplitter(Qt::Vertical, split);
    DBGridObject = addGrid("DBGridObject", dm.QbBuilding, L({"Ok", "ID_IKN", "Address", "Name", "Area"}),
                           L({"ю", "Кадастровый номер", "Адрес объекта", "Наименование объекта", "Площадь"}));
    if (auto* model = qobject_cast<DatasetModel*>(DBGridObject->model())) {
        // The delegate asks for a colour by row, so the state is read with rowValue for the row
        // being painted and not from the current record. ID_State 1 gives grey; any other value,
        // or a missing column, gives an invalid colour, which stands for no special colour.
        DBGridObject->setItemDelegate(new GridMarksDelegate(DBGridObject, model, [](Dataset& ds, int row) {
            const DatasetField* f = ds.findField(QStringLiteral("ID_State"));
            return f && ds.rowValue(row, f->index()).toInt() == 1 ? QColor(Qt::gray) : QColor();
        }));
        GridMarks::ShowColumns(DBGridObject, model);
    }
    left->addWidget(DBGridObject);
    PanelUsers = new QWidget(left);
    PanelUsers->setObjectName(QStringLiteral("PanelUsers"));
    auto* users = new QVBoxLayout(PanelUsers);
    users->setContentsMargins(0, 0, 0, 0);
    DBGridUser = addGrid("DBGridUser", dm.TbOwner, L({"DateFirst", "DateLast", "NameUser", "Part"}),
                         L({"Дата нач.", "Дата оконч.", "Субъект права", "Часть"}));
    users->addWidget(DBGridUser);
    left->addWidget(PanelUsers);

    PageControl1 = new QTabWidget(split);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* estate = new QWidget(PageControl1);
    auto* estateForm = new QFormLayout(estate);
    // Adds a read-only box and enters it in holderBoxes under its object name. RefreshPanels finds
    // the boxes by these same names and uses the pointer without a test, so a name must be changed
    // in both places at once.
    const auto box = [this](QFormLayout* form, const char* name, const char* caption) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        form->addRow(S(caption), e);
        holderBoxes.insert(QString::fromLatin1(name), e);
        return e;
    };
    // The order of the pairs is the order of the rows on the tab.
    for (const auto& [name, caption] :
         {std::pair{"edAddress", "Адрес"}, std::pair{"edIKN", "Кадастровый номер"},
          std::pair{"edName", "Наименование"}, std::pair{"edArea", "Площадь"},
          std::pair{"edNote", "Примечание"}, std::pair{"edObl", "Область"}, std::pair{"edRay", "Район"},
          std::pair{"edAdvice", "Совет"}, std::pair{"edPlace", "Нас.пункт"}})
        box(estateForm, name, caption);
    PageControl1->addTab(estate, S("Недвижимость"));
    auto* owner = new QWidget(PageControl1);
    auto* ownerForm = new QFormLayout(owner);
    // The names differ from those of the first tab by the part edUser, which keeps them apart in
    // the one shared holderBoxes.
    for (const auto& [name, caption] :
         {std::pair{"edUserPart", "Часть"}, std::pair{"edUserName", "Наименование"},
          std::pair{"edUserAddress", "Адрес"}, std::pair{"edUserCode", "Код"},
          std::pair{"edUserDate", "Дата"}, std::pair{"edUserSerial", "Серия"},
          std::pair{"edUserNumber", "Номер"}, std::pair{"edUserTake", "Выдан"},
          std::pair{"edUserObl", "Область"}, std::pair{"edUserRay", "Район"},
          std::pair{"edUserAdvice", "Совет"}, std::pair{"edUserPlace", "Нас.пункт"}})
        box(ownerForm, name, caption);
    PageControl1->addTab(owner, S("Владелец"));
    DBGridPlan = addGrid("DBGridPlan", dm.TbBuildingLnk, L({"IKN", "Name", "Area"}),
                         L({"Кадастровый номер", "Наименование", "Площадь"}));
    PageControl1->addTab(DBGridPlan, S("Объекты"));
    DBGridListDoc = addGrid("DBGridListDoc", dm.TbOwnerDoc, L({"Flag", "DateTake", "NOTE"}),
                            L({"*", "Дата", "Документ"}));
    PageControl1->addTab(DBGridListDoc, S("Документы"));
    DBGridServitut =
        addGrid("DBGridServitut", dm.TbBuildingSrv,
                L({"DateFirst", "DateLast", "Reg_Date", "Reg_Number", "Cost", "Area"}),
                L({"Дата нач.", "Дата оконч.", "Дата регистр.", "Рег. номер", "Стоимость", "Площадь"}));
    PageControl1->addTab(DBGridServitut, S("Сервитуты"));
    DBGridRestriction = addGrid("DBGridRestriction", dm.TbRestriction,
                                L({"DateFirst", "DateLast", "Reg_Date", "Reg_Number", "Area"}),
                                L({"Дата нач.", "Дата оконч.", "Дата регистр.", "Рег. номер", "Площадь"}));
    PageControl1->addTab(DBGridRestriction, S("Ограничения"));
    DBGridPledge = addGrid("DBGridPledge", dm.TbPledge,
                           L({"ID_Bank", "DateFirst", "DateLast", "Cost", "Reg_Date", "Reg_Number"}),
                           L({"Код банка", "Дата возн.", "Дата прекр.", "Сумма", "Дата рег.", "Рег. номер"}));
    PageControl1->addTab(DBGridPledge, S("Залог"));
    // Both parts already belong to the splitter as its children; adding them again moves each to
    // the end, which puts the lists on the left and the tabs on the right.
    split->addWidget(left);
    split->addWidget(PageControl1);
    m_layout->addWidget(split, 1);

    // Adds a menu item bound to a grid and gives the action an object name, by which it can be
    // found.
    const auto item = [this](QMenu* m, const char* name, const char* text, QTableView* grid,
                             std::function<void()> run) {
        QAction* a = addGridItem(m, S(text), grid, std::move(run));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    PopupMenuObject = new QMenu(this);
    PopupMenuObject->setObjectName(QStringLiteral("PopupMenuObject"));
    // Does the same as the delete button does for this grid, but names the building directly and
    // does not ask which grid is followed.
    nObjectDel = item(PopupMenuObject, "nObjectDel", "Удалить", DBGridObject, [this] {
        Buildings::DeleteBuilding();
        EnableCommands();
    });
    // Passes the filter text and sort key that RebuildQuery uses too, so marking works with the
    // same selection and order as the list.
    N179 = item(PopupMenuObject, "N179", "Пометить все записи", DBGridObject,
                [this] { Buildings::MarkAll(true, EditSQL->text(), m_sort); });
    nObjectMark = item(PopupMenuObject, "nObjectMark", "Пометить текущую запись", DBGridObject,
                       [] { Buildings::ToggleMark(); });
    nObjectUnMark = item(PopupMenuObject, "nObjectUnMark", "Убрать пометку с текущей запсии", DBGridObject,
                         [] { Buildings::ClearMark(); });
    N181 = item(PopupMenuObject, "N181", "Убрать все пометки", DBGridObject,
                [this] { Buildings::MarkAll(false, EditSQL->text(), m_sort); });
    N179->setShortcut(QKeySequence(QStringLiteral("Shift+M")));
    nObjectMark->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    N181->setShortcut(QKeySequence(QStringLiteral("Alt+M")));
    PopupMenuUser = new QMenu(this);
    PopupMenuUser->setObjectName(QStringLiteral("PopupMenuUser"));
    nUserDel = item(PopupMenuUser, "nUserDel", "Удалить", DBGridUser, [this] {
        Buildings::DeleteOwner();
        EnableCommands();
    });
    pMenuListDoc = new QMenu(this);
    pMenuListDoc->setObjectName(QStringLiteral("pMenuListDoc"));
    MenuItem1 = item(pMenuListDoc, "MenuItem1", "Просмотр документа", DBGridListDoc, [] {
        Dataset* docs = DM4->TbOwnerDoc;
        // Both an owner and a document row are needed before the AttachDoc field is read; without
        // them the command does nothing.
        if (Forms::hasRows(*DM4->TbOwner) && Forms::hasRows(*docs))
            DetailCards::OpenAttached(docs->fieldByName(QStringLiteral("AttachDoc")).AsString());
    });
    MenuItem1->setShortcut(QKeySequence(Qt::Key_F5));
    for (auto [grid, m] : {std::pair{DBGridObject, PopupMenuObject}, std::pair{DBGridUser, PopupMenuUser},
                           std::pair{DBGridListDoc, pMenuListDoc}}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // The lambda copies the two pointers, since the loop's variables are gone when a menu is
        // asked for. The point is in viewport coordinates and is mapped from there.
        connect(grid, &QWidget::customContextMenuRequested, this,
                [grid, m](const QPoint& at) { m->popup(grid->viewport()->mapToGlobal(at)); });
    }
    // Connected only now, because RefreshPanels needs every box to be in holderBoxes. The locate
    // calls below may already trigger it. With this as context, the connections end with the
    // window, while the datasets live on.
    for (Dataset* ds : {dm.QbBuilding, dm.TbOwner})
        connect(ds, &Dataset::currentRowChanged, this, [this] { RefreshPanels(); });

    // The window's state of the last run.
    {
        const IniFile ini(Settings::FileName());
        // A missing entry reads as 0, which the tests below take as no saved record.
        const int building = ini.ReadInteger(kInterface, QStringLiteral("Код объекта"), 0);
        const int holder = ini.ReadInteger(kInterface, QStringLiteral("Код субъекта права"), 0);
        // Looked for only when there is a key: a long list is not read to its end.
        if (building > 0 && dm.QbBuilding->isActive() && !dm.QbBuilding->isEmpty())
            dm.QbBuilding->locate(QStringLiteral("ID_Building"), building);
        if (holder > 0 && dm.TbOwner->isActive() && !dm.TbOwner->isEmpty())
            dm.TbOwner->locate(QStringLiteral("ID_Owner"), holder);
        // The key's text speaks of a width, yet the number is used as the height of the owners'
        // panel, with 140 if nothing is saved.
        PanelUsers->resize(
            PanelUsers->width(),
            ini.ReadInteger(kInterface, QStringLiteral("Ширина панели в окне недвижимость"), 140));
        // The splitter treats these numbers as shares when they do not add up to its height: with
        // 400 and 140 the building list gets about three quarters.
        left->setSizes({400, PanelUsers->height()});
        // Setting the text runs no query, because the rebuild listens for the Enter key. The saved
        // prefix takes effect with the next rebuild.
        EditSQL->setText(
            ini.ReadString(kInterface, QStringLiteral("Код КУАТУ в окне недвижимость"), QString()));
    }
    // Shows the statement the dataset already has, so the box is right before any rebuild took
    // place.
    MemoSQL->setPlainText(dm.QbBuilding->sql());
    applyRights();
    // Comes before EnableCommands, which asks for the followed grid to set the delete button.
    follow(DBGridObject);
    EnableCommands();
    // Fills the boxes even when no row change was signalled during construction.
    RefreshPanels();
}

// The height the constructor restores from the settings file, offered for saving it again.
int TBuilding::PanelUsersHeight() const {
    return PanelUsers->height();
}

// The filter text as it stands in the box, whether or not a query was built from it; the
// constructor restores it at the next start.
QString TBuilding::EditSQLText() const {
    return EditSQL->text();
}

// The right to delete also governs editing in the grids. Model and view are switched together:
// with an editable model but no triggers, or the reverse, a double click would not start an edit.
// A grid with another kind of model only has its triggers set.
void TBuilding::applyRights() {
    const bool editable = Buildings::CanDelete();
    for (QTableView* g : {DBGridObject, DBGridUser, DBGridPlan, DBGridListDoc, DBGridServitut,
                          DBGridRestriction, DBGridPledge}) {
        if (auto* model = qobject_cast<DatasetModel*>(g->model()))
            model->setEditable(editable);
        g->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                    : QAbstractItemView::NoEditTriggers);
    }
}

// Has to be called after each change of rows, rights or followed grid, as nothing here watches
// them. Owners count only while there is a building. With buildings but no owners, for example,
// the delete button is off in DBGridUser and on in DBGridObject.
void TBuilding::EnableCommands() {
    const bool buildings = Forms::hasRows(*DM4->QbBuilding);
    const bool owners = buildings && Forms::hasRows(*DM4->TbOwner);
    const bool canDelete = Buildings::CanDelete();
    nObjectDel->setEnabled(canDelete && buildings);
    nUserDel->setEnabled(canDelete && owners);
    tbRecordDel->setEnabled(canDelete && (followedGrid() == DBGridUser ? owners : buildings));
}

// Buildings::Rebuild returns the statement for the filter and sort key, and it replaces whatever
// was typed into MemoSQL. The commands are set again because the new list may be empty.
void TBuilding::RebuildQuery() {
    MemoSQL->setPlainText(Buildings::Rebuild(EditSQL->text(), m_sort));
    EnableCommands();
}

// Enter in the filter box also refills the panels, since the rebuilt list may stand on another
// building.
void TBuilding::EditSQLEnter() {
    RebuildQuery();
    RefreshPanels();
}

// Runs the statement as it stands in MemoSQL, with the user's own edits, and leaves the filter box
// and m_sort out of it. The panels are refilled only if TableActive reports success.
void TBuilding::sbTableActiveClick() {
    if (Buildings::TableActive(MemoSQL->toPlainText()))
        RefreshPanels();
}

// Fills the boxes of both tabs from the current building and owner. The two halves are
// independent: a dataset that is closed or inserting a record is skipped and its boxes keep their
// text, while an open one without rows clears them.
void TBuilding::RefreshPanels() {
    Dataset* b = DM4->QbBuilding;
    if (b->isActive() && b->state() != Dataset::State::Insert) {
        // Gives an empty text when there are no rows, so the callers below need no test of their
        // own.
        const auto text = [b](const char* f) {
            return Forms::hasRows(*b) ? b->fieldByName(QString::fromLatin1(f)).AsString() : QString();
        };
        holderBoxes[QStringLiteral("edAddress")]->setText(text("Address"));
        holderBoxes[QStringLiteral("edIKN")]->setText(text("ID_IKN"));
        holderBoxes[QStringLiteral("edName")]->setText(text("Name"));
        holderBoxes[QStringLiteral("edArea")]->setText(text("Area"));
        holderBoxes[QStringLiteral("edNote")]->setText(text("Note"));
        // The call takes the building's number and leaves its result in DM2's name fields. They
        // are shared by the whole program, so they are read directly after it, before other code
        // can look up another place.
        DM2->LocateKoatuu(text("ID_IKN"), 0);
        holderBoxes[QStringLiteral("edObl")]->setText(DM2->AreaName);
        holderBoxes[QStringLiteral("edRay")]->setText(DM2->RegionName);
        holderBoxes[QStringLiteral("edAdvice")]->setText(DM2->AdviceName);
        holderBoxes[QStringLiteral("edPlace")]->setText(DM2->PlaceName);
    }
    Dataset* o = DM4->TbOwner;
    if (o->isActive() && o->state() != Dataset::State::Insert) {
        const Buildings::HolderTexts t = Buildings::Holder();
        holderBoxes[QStringLiteral("edUserPart")]->setText(
            Forms::hasRows(*o) ? o->fieldByName(QStringLiteral("Part")).AsString() : QString());
        // Pairs each box with a text of t by pointer, which holds because t lives to the end of
        // this block. A new text needs a line here and a box of the same name in the constructor.
        const std::pair<const char*, const QString*> boxes[] = {
            {"edUserName", &t.name},     {"edUserAddress", &t.address}, {"edUserCode", &t.code},
            {"edUserDate", &t.date},     {"edUserSerial", &t.series},   {"edUserNumber", &t.number},
            {"edUserTake", &t.issuer},   {"edUserObl", &t.area},        {"edUserRay", &t.region},
            {"edUserAdvice", &t.advice}, {"edUserPlace", &t.place}};
        for (const auto& [name, value] : boxes)
            holderBoxes[QString::fromLatin1(name)]->setText(*value);
    }
}

// Only the building list has a quick search. False tells the caller that the typed text was not
// used here, true that it was.
bool TBuilding::typed(QTableView* grid, const QString& text) {
    if (grid != DBGridObject)
        return false;
    QuickFind(text);
    return true;
}

void TBuilding::QuickFind(const QString& typed) {
    // Guards the at(0) below, which needs at least one character.
    if (typed.isEmpty())
        return;
    // The first character chooses the search: typing 4 looks for a number, typing a letter looks
    // in the addresses. The caption of the question depends on it too.
    const QChar first = typed.at(0);
    // The lambda keeps the character first typed, so the kind of search stays the same even if the
    // user replaces the whole text in the question.
    Documents::AskAndFind(Buildings::QuickFindCaption(first), typed, [first](const QString& answer) {
        if (first.isDigit())
            return Buildings::FindNumber(*DM4->QbBuilding, answer);
        return Buildings::FindAddress(*DM4->QbBuilding, answer);
    });
}
