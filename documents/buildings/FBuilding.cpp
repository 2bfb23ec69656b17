/*
 * Runs the real estate window: a list of buildings, the holders below it and the detail grids on
 * tabs, with read-only boxes for the current building and holder. The constructor opens the shared
 * DM4 datasets, wires the menus and toolbar and restores the last position. A row change among
 * buildings or holders refills the boxes through RefreshPanels. The toolbar commands act on the
 * grid that followedGrid names, and EnableCommands then fits the actions to the rows present.
 * Sorting and the filter box both go through RebuildQuery, which combines the typed prefix with
 * m_sort.
 */
#include "documents/buildings/FBuilding.h"
#include "register/records/RegisterWindowsUi.h"

#include "common/FGreed.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Data4.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/buildings/BuildingCommands.h"
#include "documents/buildings/BuildingLogic.h"
#include "documents/buildings/LstPlan.h"
#include "documents/finding/FSeekDialogs.h"
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "platform/report/ReportDesignerUi.h"
#include "platform/system/IniFile.h"
#include "register/main/GridMarksUi.h"
#include "register/printing/PrinterBatchUi.h"
#include "register/records/DetailCardsLogic.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"
#include "shell/Help.h"
#include "shell/ReportRunner.h"
#include "shell/ReportTemplates.h"
#include "shell/ReportTemplatesUi.h"
#include "shell/Settings.h"
#include "shell/ShellLinks.h"
#include "shell/StartData.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The literals are decoded as UTF-8 because many of them are Cyrillic captions. The grids below
// take fields and captions as two parallel lists, so a column added to one needs its caption at
// the same place in the other.
QStringList L(std::initializer_list<const char*> items) {
    QStringList r;
    for (const char* i : items)
        r << QString::fromUtf8(i);
    return r;
}
const QString kInterface = QStringLiteral("Интерфейс");

QString card(const char* name, const QString& mode) {
    return DocumentWindows::exec(QString::fromLatin1(name), mode);
}
// Fixes the card's name now and leaves the mode to the command that opens it. The lambda keeps
// only the pointer, so the name must outlive it, as the string literals passed here do.
BuildingCommands::Card cardOf(const char* name) {
    return [name](const QString& mode) { return card(name, mode); };
}

// The template chosen in the open dialog, started in the folder that holds
// the templates; empty unless the user chose a file that exists.
QString chooseTemplate() {
    TFileDialog& dialog = TStart::OpenDialog1();
    dialog.DefaultExt = QStringLiteral("*.frf");
    dialog.Filter = QString::fromUtf8("Открытие отчёта (*.frf)|*.frf");
    dialog.InitialDir = ReportTemplates::Folder();
    // The dialog belongs to TStart and outlives this call, so a name left from an earlier use is
    // cleared before it opens.
    dialog.FileName.clear();
    if (!dialog.Execute() || !QFileInfo(dialog.FileName).isFile())
        return QString();
    return dialog.FileName;
}

// The filter box runs the rebuild on Enter.
class EnterFilter : public QObject {
public:
    EnterFilter(QObject* parent, std::function<void()> run) : QObject(parent), m_run(std::move(run)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                CommandGuard::run(m_run);
                // Returning true ends the key's handling here, so the line edit does not get the
                // Enter as well. Other keys go on to the base filter.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_run;
};
} // namespace

// The order of the steps matters. The toolbar actions are made before buildMenus, which puts some
// of them into the menus, and the grids and boxes before EnableCommands and RefreshPanels, which
// use their pointers. DM4 must already exist, since its datasets are opened and bound here.
TBuilding::TBuilding(QWidget* parent)
    : DocumentRegisterWindow(QStringLiteral("Building"), u" Недвижимость"_s, parent),
      m_sort(Buildings::PressedAtStart()) {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    m_layout->setMenuBar(MainMenu1);
    tbRecordNew = command("tbRecordNew", u"Создать новую запись"_s, [this] { RecordNew(); });
    tbRecordEdit = command("tbRecordEdit", u"Изменить текущую запись"_s, [this] { RecordEdit(); });
    tbRecordDel = command("tbRecordDel", u"Удалить"_s, [this] { RecordDelete(); });
    ToolButton5 =
        command("ToolButton5", u"Найти ..."_s, [] { DocumentFinding::Show(QStringLiteral("SeekBuilding")); });
    tbFindNext = command("tbFindNext", u"Продолжить поиск"_s,
                         [] { DocumentFinding::FindNext(QStringLiteral("SeekBuilding"), false); });
    tbSelect = command("tbSelect", u"Отбор записей ..."_s,
                       [] { DocumentFinding::Show(QStringLiteral("SelectBuilding")); });
    ToolButton5->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    tbFindNext->setShortcut(QKeySequence(QStringLiteral("F3")));
    tbSelect->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    tbSave = command("tbSave", u"Обновление баз данных"_s, [this] {
        Buildings::Reread();
        RefreshPanels();
    });
    tbPrintRegCard =
        command("tbPrintRegCard", u"Регистрационной карточки"_s, [] { Buildings::PrintRegCard(); });
    tbPrintRegCard->setShortcut(QKeySequence(QStringLiteral("Alt+R")));

    TDM4& dm = *DM4;
    // The datasets are shared through DM4, so one that is already open is left as it stands
    // instead of being opened again.
    for (Dataset* ds : {dm.QbBuilding, dm.TbOwner, dm.TbBuildingLnk, dm.TbOwnerDoc, dm.TbBuildingSrv,
                        dm.TbRestriction, dm.TbPledge})
        if (!ds->isActive())
            ds->open();
    // m_sort starts as the button shown pressed and follows each press. It has to be set before
    // RebuildQuery, which reads it for the new statement.
    addSortButtons(Buildings::Sorts(), Buildings::PressedAtStart(), [this](const QString& b) {
        m_sort = b;
        RebuildQuery();
    });

    // The filter panel: the territorial prefix and the list's statement.
    auto* filter = new QHBoxLayout;
    EditSQL = new QLineEdit(this);
    EditSQL->setObjectName(QStringLiteral("EditSQL"));
    // The filter is a child of the box it watches, so both are deleted together.
    EditSQL->installEventFilter(new EnterFilter(EditSQL, [this] { EditSQLEnter(); }));
    sbTableActive = new QPushButton(u"Открыть базу данных"_s, this);
    sbTableActive->setObjectName(QStringLiteral("sbTableActive"));
    connect(sbTableActive, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { sbTableActiveClick(); }); });
    filter->addWidget(new QLabel(u"Код КУАТУ"_s, this));
    filter->addWidget(EditSQL, 1);
    filter->addWidget(sbTableActive);
    m_layout->addLayout(filter);
    MemoSQL = new QPlainTextEdit(this);
    MemoSQL->setObjectName(QStringLiteral("MemoSQL"));
    // Limits the box to about five text lines; a longer statement scrolls inside it.
    MemoSQL->setMaximumHeight(MemoSQL->fontMetrics().height() * 5);
    m_layout->addWidget(MemoSQL);

    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* left = new QSplitter(Qt::Vertical, split);
    DBGridObject = addGrid("DBGridObject", dm.QbBuilding, L({"Ok", "ID_IKN", "Address", "Name", "Area"}),
                           L({"ю", "Кадастровый номер", "Адрес объекта", "Наименование объекта", "Площадь"}));
    if (auto* model = qobject_cast<DatasetModel*>(DBGridObject->model())) {
        // Picks a colour for the row given, not for the current record: gray where ID_State is 1.
        // Any other state, or a dataset without that field, yields an invalid QColor, meaning no
        // colour of its own.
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
    // Each box is stored in holderBoxes under its object name, and RefreshPanels looks it up by
    // that same name. A box that is renamed here must be renamed there too, or its text no longer
    // reaches it.
    const auto box = [this](QFormLayout* form, const char* name, const char* caption) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        form->addRow(QString::fromUtf8(caption), e);
        holderBoxes.insert(QString::fromLatin1(name), e);
        return e;
    };
    for (const auto& [name, caption] :
         {std::pair{"edAddress", "Адрес"}, std::pair{"edIKN", "Кадастровый номер"},
          std::pair{"edName", "Наименование"}, std::pair{"edArea", "Площадь"},
          std::pair{"edNote", "Примечание"}, std::pair{"edObl", "Область"}, std::pair{"edRay", "Район"},
          std::pair{"edAdvice", "Совет"}, std::pair{"edPlace", "Нас.пункт"}})
        box(estateForm, name, caption);
    PageControl1->addTab(estate, u"Недвижимость"_s);
    auto* owner = new QWidget(PageControl1);
    auto* ownerForm = new QFormLayout(owner);
    // RefreshPanels fills edUserPart straight from the holder's row and the other boxes of this
    // tab from the texts that Buildings::Holder gathers.
    for (const auto& [name, caption] :
         {std::pair{"edUserPart", "Часть"}, std::pair{"edUserName", "Наименование"},
          std::pair{"edUserAddress", "Адрес"}, std::pair{"edUserCode", "Код"},
          std::pair{"edUserDate", "Дата"}, std::pair{"edUserSerial", "Серия"},
          std::pair{"edUserNumber", "Номер"}, std::pair{"edUserTake", "Выдан"},
          std::pair{"edUserObl", "Область"}, std::pair{"edUserRay", "Район"},
          std::pair{"edUserAdvice", "Совет"}, std::pair{"edUserPlace", "Нас.пункт"}})
        box(ownerForm, name, caption);
    PageControl1->addTab(owner, u"Владелец"_s);
    DBGridPlan = addGrid("DBGridPlan", dm.TbBuildingLnk, L({"IKN", "Name", "Area"}),
                         L({"Кадастровый номер", "Наименование", "Площадь"}));
    PageControl1->addTab(DBGridPlan, u"Объекты"_s);
    DBGridListDoc = addGrid("DBGridListDoc", dm.TbOwnerDoc, L({"Flag", "DateTake", "NOTE"}),
                            L({"*", "Дата", "Документ"}));
    PageControl1->addTab(DBGridListDoc, u"Документы"_s);
    DBGridServitut =
        addGrid("DBGridServitut", dm.TbBuildingSrv,
                L({"DateFirst", "DateLast", "Reg_Date", "Reg_Number", "Cost", "Area"}),
                L({"Дата нач.", "Дата оконч.", "Дата регистр.", "Рег. номер", "Стоимость", "Площадь"}));
    PageControl1->addTab(DBGridServitut, u"Сервитуты"_s);
    DBGridRestriction = addGrid("DBGridRestriction", dm.TbRestriction,
                                L({"DateFirst", "DateLast", "Reg_Date", "Reg_Number", "Area"}),
                                L({"Дата нач.", "Дата оконч.", "Дата регистр.", "Рег. номер", "Площадь"}));
    PageControl1->addTab(DBGridRestriction, u"Ограничения"_s);
    DBGridPledge = addGrid("DBGridPledge", dm.TbPledge,
                           L({"ID_Bank", "DateFirst", "DateLast", "Cost", "Reg_Date", "Reg_Number"}),
                           L({"Код банка", "Дата возн.", "Дата прекр.", "Сумма", "Дата рег.", "Рег. номер"}));
    PageControl1->addTab(DBGridPledge, u"Залог"_s);
    // Both widgets are already children of the splitter. Adding them again settles the order: the
    // lists first, on the left, and the tabs after them.
    split->addWidget(left);
    split->addWidget(PageControl1);
    m_layout->addWidget(split, 1);

    // Unlike the helper of the same name in buildMenus, this one ties the item to a grid through
    // addGridItem, so a caller must pass the grid whose popup menu the item is on.
    const auto item = [this](QMenu* m, const char* name, const char* text, QTableView* grid,
                             std::function<void()> run) {
        QAction* a = addGridItem(m, QString::fromUtf8(text), grid, std::move(run));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    PopupMenuObject = new QMenu(this);
    PopupMenuObject->setObjectName(QStringLiteral("PopupMenuObject"));
    nObjectNew = item(PopupMenuObject, "nObjectNew", "Создать", DBGridObject, [this] { mObjectNewClick(); });
    nObjectEdit =
        item(PopupMenuObject, "nObjectEdit", "Изменить", DBGridObject, [this] { mObjectEditClick(); });
    // The deletion may take the last row, so the commands are worked out again right after it;
    // otherwise editing and deleting would stay enabled over an empty list.
    nObjectDel = item(PopupMenuObject, "nObjectDel", "Удалить", DBGridObject, [this] {
        Buildings::DeleteBuilding();
        EnableCommands();
    });
    // The prefix and the sort order are read when the item is chosen, not when the menu is built.
    // A prefix typed in the box but not yet confirmed with Enter is therefore passed along too.
    N179 = item(PopupMenuObject, "N179", "Пометить все записи", DBGridObject,
                [this] { Buildings::MarkAll(true, EditSQL->text(), m_sort); });
    nObjectMark = item(PopupMenuObject, "nObjectMark", "Пометить текущую запись", DBGridObject,
                       [] { Buildings::ToggleMark(); });
    nObjectUnMark = item(PopupMenuObject, "nObjectUnMark", "Убрать пометку с текущей запсии", DBGridObject,
                         [] { Buildings::ClearMark(); });
    N181 = item(PopupMenuObject, "N181", "Убрать все пометки", DBGridObject,
                [this] { Buildings::MarkAll(false, EditSQL->text(), m_sort); });
    nObjectEdit->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    nObjectDel->setShortcut(QKeySequence(QStringLiteral("Ctrl+Del")));
    N179->setShortcut(QKeySequence(QStringLiteral("Shift+M")));
    nObjectMark->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    N181->setShortcut(QKeySequence(QStringLiteral("Alt+M")));
    PopupMenuUser = new QMenu(this);
    PopupMenuUser->setObjectName(QStringLiteral("PopupMenuUser"));
    nUserNew = item(PopupMenuUser, "nUserNew", "Создать", DBGridUser, [this] { mUserNewClick(); });
    nUserEdit = item(PopupMenuUser, "nUserEdit", "Изменить", DBGridUser, [this] { mUserEditClick(); });
    nUserDel = item(PopupMenuUser, "nUserDel", "Удалить", DBGridUser, [this] {
        Buildings::DeleteOwner();
        EnableCommands();
    });
    nUserClone = item(PopupMenuUser, "nUserClone", "Дублировать", DBGridUser, [this] { mUserCloneClick(); });
    // The detail grids' menus: create, change and delete on the grid.
    const auto detailMenu = [this, &item](const char* name, QTableView* grid) {
        auto* m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
        // Drops the five letters of "pMenu", so "pMenuPlan" leaves "Plan" and the items become
        // nPlanNew, nPlanEdit and nPlanDel. A menu passed to this helper has to keep that
        // beginning. The items run the general Record commands, which find out the grid for
        // themselves.
        const QString prefix = QString::fromLatin1(name).mid(5);
        item(m, "", "Создать", grid, [this] {
            RecordNew();
        })->setObjectName(QStringLiteral("n") + prefix + QStringLiteral("New"));
        item(m, "", "Изменить", grid, [this] {
            RecordEdit();
        })->setObjectName(QStringLiteral("n") + prefix + QStringLiteral("Edit"));
        item(m, "", "Удалить", grid, [this] {
            RecordDelete();
        })->setObjectName(QStringLiteral("n") + prefix + QStringLiteral("Del"));
        return m;
    };
    pMenuPlan = detailMenu("pMenuPlan", DBGridPlan);
    pMenuListDoc = detailMenu("pMenuListDoc", DBGridListDoc);
    pMenuServitut = detailMenu("pMenuServitut", DBGridServitut);
    pMenuRestriction = detailMenu("pMenuRestriction", DBGridRestriction);
    pMenuPledge = detailMenu("pMenuPledge", DBGridPledge);
    pMenuListDoc->addSeparator();
    MenuItem1 = item(pMenuListDoc, "MenuItem1", "Просмотр документа", DBGridListDoc, [] {
        Dataset* docs = DM4->TbOwnerDoc;
        // A document belongs to a holder, so both lists need a row before the attachment is read;
        // with either one empty the command does nothing.
        if (Forms::hasRows(*DM4->TbOwner) && Forms::hasRows(*docs))
            DetailCards::OpenAttached(docs->fieldByName(QStringLiteral("AttachDoc")).AsString());
    });
    MenuItem1->setShortcut(QKeySequence(Qt::Key_F5));
    for (auto [grid, m] :
         {std::pair{DBGridObject, PopupMenuObject}, std::pair{DBGridUser, PopupMenuUser},
          std::pair{DBGridPlan, pMenuPlan}, std::pair{DBGridListDoc, pMenuListDoc},
          std::pair{DBGridServitut, pMenuServitut}, std::pair{DBGridRestriction, pMenuRestriction},
          std::pair{DBGridPledge, pMenuPledge}}) {
        PopupKeys::PopUpOn(m, grid);
        // A double click edits the row, or creates one in an empty grid.
        connect(grid, &QTableView::doubleClicked, this, [this, grid] {
            CommandGuard::run([this, grid] {
                // RecordEdit asks followedGrid what to edit, so the clicked grid is made the
                // followed one first. Without this step the command could act on the grid entered
                // before.
                follow(grid);
                RecordEdit();
            });
        });
    }
    buildMenus();
    // Just these two datasets are watched, because the boxes show nothing from the other detail
    // grids. The explicit RefreshPanels at the end of the constructor is still needed for the case
    // where restoring the position moves no row.
    for (Dataset* ds : {dm.QbBuilding, dm.TbOwner})
        connect(ds, &Dataset::currentRowChanged, this, [this] { RefreshPanels(); });

    // The window's state of the last run.
    {
        const IniFile ini(Settings::FileName());
        // A missing key reads as 0, which skips the search below. The building is looked for first
        // and the holder second, once the building's row is settled.
        const int building = ini.ReadInteger(kInterface, QStringLiteral("Код объекта"), 0);
        const int holder = ini.ReadInteger(kInterface, QStringLiteral("Код субъекта права"), 0);
        // Looked for only when there is a key: a long list is not read to its end.
        if (building > 0 && dm.QbBuilding->isActive() && !dm.QbBuilding->isEmpty())
            dm.QbBuilding->locate(QStringLiteral("ID_Building"), building);
        if (holder > 0 && dm.TbOwner->isActive() && !dm.TbOwner->isEmpty())
            dm.TbOwner->locate(QStringLiteral("ID_Owner"), holder);
        // The number read is used as the height, although its key speaks of a width: resize keeps
        // the present width and takes the value, or 140 when none is stored, as the height. The
        // splitter is then asked for 400 to 140 and shares out its real height in that proportion.
        PanelUsers->resize(
            PanelUsers->width(),
            ini.ReadInteger(kInterface, QStringLiteral("Ширина панели в окне недвижимость"), 140));
        left->setSizes({400, PanelUsers->height()});
        EditSQL->setText(
            ini.ReadString(kInterface, QStringLiteral("Код КУАТУ в окне недвижимость"), QString()));
    }
    // Shows the statement the list holds now. The prefix restored above is only text in its box
    // until Enter or a sort button calls RebuildQuery.
    MemoSQL->setPlainText(dm.QbBuilding->sql());
    applyRights();
    // Has to come before EnableCommands, which reads followedGrid; the toolbar thus starts out on
    // the building list.
    follow(DBGridObject);
    EnableCommands();
    RefreshPanels();
}

int TBuilding::PanelUsersHeight() const {
    return PanelUsers->height();
}

QString TBuilding::EditSQLText() const {
    return EditSQL->text();
}

// One answer, the right to delete, also decides whether cells can be edited in place. It sets both
// the model and the edit triggers of all seven grids, so the two agree. The constructor calls it
// once, and showEvent again each time the window appears.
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

// Works from three facts: whether there are buildings, whether there are holders, and whether
// deleting is allowed. Holders count only together with a building. With one building and no
// holder, for example, mUserNew is on while mUserEdit, mUserClone and mUserDel are off. The
// actions are used without a null test, so the popup menus and buildMenus must be finished before
// the first call.
void TBuilding::EnableCommands() {
    const bool buildings = Forms::hasRows(*DM4->QbBuilding);
    const bool owners = buildings && Forms::hasRows(*DM4->TbOwner);
    const bool canDelete = Buildings::CanDelete();
    for (QAction* a : {mObjectEdit, nObjectEdit, mUserNew, nUserNew})
        a->setEnabled(buildings);
    for (QAction* a : {mUserEdit, nUserEdit, mUserClone, nUserClone})
        a->setEnabled(owners);
    for (QAction* a : {mObjectDel, nObjectDel})
        a->setEnabled(canDelete && buildings);
    for (QAction* a : {mUserDel, nUserDel})
        a->setEnabled(canDelete && owners);
    // The toolbar follows the grid last entered.
    QTableView* g = followedGrid();
    const std::pair<QTableView*, Dataset*> grids[] = {
        {DBGridObject, DM4->QbBuilding},      {DBGridUser, DM4->TbOwner},
        {DBGridPlan, DM4->TbBuildingLnk},     {DBGridListDoc, DM4->TbOwnerDoc},
        {DBGridServitut, DM4->TbBuildingSrv}, {DBGridRestriction, DM4->TbRestriction},
        {DBGridPledge, DM4->TbPledge}};
    // The building list decides when no grid is followed; otherwise the followed grid's own
    // dataset does, still under the condition that there is a building. With the pledge grid
    // followed, one building and no pledges, rows ends up false: edit and delete go off while new
    // stays on.
    bool rows = buildings;
    for (const auto& [grid, data] : grids)
        if (grid == g)
            rows = buildings && Forms::hasRows(*data);
    // A building can be created at any time, while a detail record needs a building to belong to.
    // A missing holder does not turn the button off for documents; RecordNew tests for that
    // itself.
    tbRecordNew->setEnabled(g == DBGridObject || !g || buildings);
    tbRecordEdit->setEnabled(rows);
    tbRecordDel->setEnabled(canDelete && rows);
}

// Puts the statement that Rebuild returns into the memo, so the text shown matches the list. The
// commands follow, as the new selection may be empty. The boxes are left alone here; EditSQLEnter
// refills them after this call.
void TBuilding::RebuildQuery() {
    MemoSQL->setPlainText(Buildings::Rebuild(EditSQL->text(), m_sort));
    EnableCommands();
}

void TBuilding::EditSQLEnter() {
    RebuildQuery();
    RefreshPanels();
}

// Passes on the statement as it stands in the memo, with whatever the user changed by hand, and
// not the one built from the prefix and sort order. The boxes are refilled only when TableActive
// returns true.
void TBuilding::sbTableActiveClick() {
    if (Buildings::TableActive(MemoSQL->toPlainText()))
        RefreshPanels();
}

// The building and holder halves are tested apart, so one can be skipped while the other is
// refilled. A dataset that is closed or in the Insert state is passed over, and its boxes keep
// their former text while a new record is being entered.
void TBuilding::RefreshPanels() {
    Dataset* b = DM4->QbBuilding;
    if (b->isActive() && b->state() != Dataset::State::Insert) {
        // An empty list gives an empty text, which clears the boxes instead of leaving the values
        // of the last building on display.
        const auto text = [b](const char* f) {
            return Forms::hasRows(*b) ? b->fieldByName(QString::fromLatin1(f)).AsString() : QString();
        };
        holderBoxes[QStringLiteral("edAddress")]->setText(text("Address"));
        holderBoxes[QStringLiteral("edIKN")]->setText(text("ID_IKN"));
        holderBoxes[QStringLiteral("edName")]->setText(text("Name"));
        holderBoxes[QStringLiteral("edArea")]->setText(text("Area"));
        holderBoxes[QStringLiteral("edNote")]->setText(text("Note"));
        // The territory names are not fields of the building: they are found from its ID_IKN and
        // written into these four boxes. Their order here, from edObl down to edPlace, decides
        // which name lands in which box.
        const Documents::TerritoryNames names{
            holderBoxes[QStringLiteral("edObl")], holderBoxes[QStringLiteral("edRay")],
            holderBoxes[QStringLiteral("edAdvice")], holderBoxes[QStringLiteral("edPlace")]};
        names.show(Documents::TerritoryOf(text("ID_IKN")));
    }
    Dataset* o = DM4->TbOwner;
    if (o->isActive() && o->state() != Dataset::State::Insert) {
        const Buildings::HolderTexts t = Buildings::Holder();
        holderBoxes[QStringLiteral("edUserPart")]->setText(
            Forms::hasRows(*o) ? o->fieldByName(QStringLiteral("Part")).AsString() : QString());
        const Documents::Territory& p = t.territory;
        // The table holds pointers into t and its territory, so t has to live until the loop below
        // is over. A text added to the holder's tab needs a pair here and a box of the same name
        // in the constructor.
        const std::pair<const char*, const QString*> boxes[] = {
            {"edUserName", &t.name},     {"edUserAddress", &t.address}, {"edUserCode", &t.code},
            {"edUserDate", &t.date},     {"edUserSerial", &t.series},   {"edUserNumber", &t.number},
            {"edUserTake", &t.issuer},   {"edUserObl", &p.area},        {"edUserRay", &p.region},
            {"edUserAdvice", &p.advice}, {"edUserPlace", &p.place}};
        for (const auto& [name, value] : boxes)
            holderBoxes[QString::fromLatin1(name)]->setText(*value);
    }
}

// Only typing over the building grid starts a search. True tells the caller that the text was
// taken, and it is returned for this grid even when QuickFind stops at an empty text.
bool TBuilding::typed(QTableView* grid, const QString& text) {
    if (grid != DBGridObject)
        return false;
    QuickFind(text);
    return true;
}

// The first character typed picks both the caption of the question and the kind of search: "7"
// leads to FindNumber, a letter to FindAddress. An empty text is turned away first, since it has
// no character at position 0.
void TBuilding::QuickFind(const QString& typed) {
    if (typed.isEmpty())
        return;
    const QChar first = typed.at(0);
    // The lambda keeps the first character typed, not that of the answer. If the user starts with
    // "7" and then changes the text to a street, the search by number still runs.
    Documents::AskAndFind(Buildings::QuickFindCaption(first), typed, [first](const QString& answer) {
        if (first.isDigit())
            return Buildings::FindNumber(*DM4->QbBuilding, answer);
        return Buildings::FindAddress(*DM4->QbBuilding, answer);
    });
}

// Needs the toolbar actions to exist, because the search, selection and print menus take them in
// as they are. The same QAction then serves the button and the menu entry, so its enabled state
// and shortcut are shared by both.
void TBuilding::buildMenus() {
    const auto item = [this](QMenu* menu, const char* name, const char* text, std::function<void()> run) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [run = std::move(run)] { CommandGuard::run(run); });
        return a;
    };
    QMenu* buildings = MainMenu1->addMenu(u"Недвижимость"_s);
    // These entries repeat the popup items whose names begin with n instead of m. They are
    // separate actions, so EnableCommands has to switch both of a pair; a new entry that depends
    // on rows must be added there in both forms.
    mObjectNew = item(buildings, "mObjectNew", "Создать", [this] { mObjectNewClick(); });
    mObjectEdit = item(buildings, "mObjectEdit", "Изменить", [this] { mObjectEditClick(); });
    mObjectEdit->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    mObjectDel = item(buildings, "mObjectDel", "Удалить", [this] {
        Buildings::DeleteBuilding();
        EnableCommands();
    });
    buildings->addSeparator();
    item(buildings, "N74", "Пометить все записи",
         [this] { Buildings::MarkAll(true, EditSQL->text(), m_sort); });
    item(buildings, "N75", "Пометить текущую запись", [] { Buildings::ToggleMark(); });
    item(buildings, "N78", "Убрать все пометки с записей",
         [this] { Buildings::MarkAll(false, EditSQL->text(), m_sort); });
    QMenu* holders = MainMenu1->addMenu(u"Владелец"_s);
    mUserNew = item(holders, "mUserNew", "Создать", [this] { mUserNewClick(); });
    mUserEdit = item(holders, "mUserEdit", "Изменить", [this] { mUserEditClick(); });
    mUserDel = item(holders, "mUserDel", "Удалить", [this] {
        Buildings::DeleteOwner();
        EnableCommands();
    });
    mUserClone = item(holders, "mUserClone", "Дублировать", [this] { mUserCloneClick(); });
    QMenu* find = MainMenu1->addMenu(u"Поиск"_s);
    find->addAction(ToolButton5);
    find->addAction(tbFindNext);
    MainMenu1->addMenu(u"Отбор"_s)->addAction(tbSelect);

    QMenu* print = MainMenu1->addMenu(u"Печать"_s);
    item(print, "N92", "Открыть", [] {
        const QString file = chooseTemplate();
        if (!file.isEmpty())
            ReportRunner().RunReportTemplate(file, true);
    });
    item(print, "N101", "Изменить", [this] {
        const QString file = chooseTemplate();
        if (file.isEmpty())
            return;
        // The file is loaded into the runner's report, and the designer is then opened on that
        // same report. A cancelled dialog has returned before this point, so it leaves the report
        // as it was.
        ReportRunner().frReport().loadFromFile(file);
        ReportDesignerDialog designer(ReportRunner().frReport(), this);
        Modal::exec(&designer);
    });
    item(print, "N95", "Создать", [this] {
        if (DM1)
            DM1->BuildMergeBase(false);
        // The designer works on the same report as the entry that changes a template, so anything
        // loaded earlier is cleared to start the new one empty.
        ReportRunner().frReport().clear();
        ReportDesignerDialog designer(ReportRunner().frReport(), this);
        Modal::exec(&designer);
    });
    N120 = item(print, "N120", "Печать по отмеченным", [this] {
        const QString file = chooseTemplate();
        if (!file.isEmpty())
            PrintMarked(file);
    });
    print->addSeparator();
    print->addAction(tbPrintRegCard);
    ReportTemplates::MarkMenu(print, {tbPrintRegCard}, [](QAction*) {
        return QStringList{QFileInfo(Buildings::RegCardTemplate()).fileName()};
    });

    // The reference lists, each shown modally in its mode.
    QMenu* lists = MainMenu1->addMenu(u"Списки"_s);
    const struct {
        const char* text;
        const char* list;
        const char* mode;
    } directories[] = {
        {"Стран", "ListCountry", "Edit"},
        {"Областей", "ListArea", "Edit"},
        {"Районов", "ListRegion", "Edit"},
        {"Советов", "ListAdvice", "Edit"},
        {"Населённых пунктов", "ListPlace", "Edit"},
        {"Проездов", "ListStreet", "ShowAll"},
        {"Физических лиц", "ListPeople", "Edit"},
        {"Юридических лиц", "ListFirm", "Edit"},
        {"Решений", "ListDecision", nullptr},
        {"Видов проездов", "ListTypeStreet", "Edit"},
        {"Видов населённых пунктов", "ListTypePlace", "Edit"},
        {"Видов должностей сотрудников", "ListTypeWorking", nullptr},
        {"Видов регистрирующих органов", "ListTypeOrg", "Edit"},
        {"Видов сервитутов", "ListTypeServitut", "Edit"},
        {"Видов ограничений", "ListTypeLimit", "Edit"},
        {"Видов основания предоставления", "ListTypeDec", "Edit"},
        {"Видов форм собственности предприятний", "ListTypeFirm", "Edit"},
        {"Видов документов регистрации предприятий", "ListTypeReg", "Edit"},
        {"Видов документов подтверждающих личность", "ListTypeDoc", "Edit"},
        {"Видов правоустанавливающих документов", "ListTypeLegal", "Edit"},
    };
    for (const auto& d : directories) {
        // The strings are made here because the table is local to buildMenus, while the lambda
        // runs much later and keeps its own copies. A null mode, as with ListDecision and
        // ListTypeWorking, becomes an empty string.
        const QString list = QString::fromLatin1(d.list);
        const QString mode = d.mode ? QString::fromLatin1(d.mode) : QString();
        QAction* a = item(lists, "", d.text, [list, mode] {
            // ListDecision is opened through the register windows. The other names go to the
            // directories and are first looked up there, so a name without a window makes the
            // entry do nothing.
            if (list == QLatin1String("ListDecision"))
                RegisterWindows::exec(list, mode);
            else if (DirectoryWindows::window(list))
                DirectoryWindows::exec(list, mode);
        });
        a->setObjectName(QStringLiteral("n") + list);
    }
    QMenu* service = MainMenu1->addMenu(u"Сервис"_s);
    item(service, "N63", "Установки", [] {
        if (ShellLinks::services().ShowSettings)
            ShellLinks::services().ShowSettings();
    });
    windowItems = addWindowsMenu(MainMenu1, "wBuilding");
    QMenu* help = MainMenu1->addMenu(u"?"_s);
    item(help, "nHelp", "Справка", [] { Help::ShowTopic(QStringLiteral("VLM6")); });
}

// The rights and the rows may have changed while the window was hidden, so both are looked at
// again on each show. windowItems was filled by buildMenus, which the constructor has run by then.
void TBuilding::showEvent(QShowEvent* event) {
    DocumentRegisterWindow::showEvent(event);
    mirrorFrameItems(windowItems);
    applyRights();
    EnableCommands();
}

bool TBuilding::eventFilter(QObject* watched, QEvent* event) {
    // The base filter goes first because nothing here calls follow: the entered grid has to be
    // taken up there before EnableCommands reads followedGrid. Its answer is returned unchanged,
    // so this method does not swallow any event itself.
    const bool taken = DocumentRegisterWindow::eventFilter(watched, event);
    // Entering a grid points the toolbar at it.
    if (event->type() == QEvent::FocusIn && qobject_cast<QTableView*>(watched))
        EnableCommands();
    return taken;
}

// The command gets the building's card and the holder's, so it can open either in one run. The
// first building in an empty list also makes editing and adding holders possible, hence the call
// to EnableCommands.
void TBuilding::mObjectNewClick() {
    BuildingCommands::NewBuilding(cardOf("NewBuilding"), cardOf("NewOwner"));
    EnableCommands();
    RefreshPanels();
}

// An edit changes the values of a row but not the number of rows, so the boxes are refilled and
// the commands are left as they are.
void TBuilding::mObjectEditClick() {
    BuildingCommands::EditBuilding(cardOf("NewBuilding"));
    RefreshPanels();
}

// Besides the menu items, RecordNew and RecordEdit lead here too, so the need for a building is
// tested in the method itself and does not rest on an action being disabled.
void TBuilding::mUserNewClick() {
    if (!Forms::hasRows(*DM4->QbBuilding))
        return;
    card("NewOwner", Forms::kNew);
    EnableCommands();
    RefreshPanels();
}

void TBuilding::mUserEditClick() {
    if (!Forms::hasRows(*DM4->TbOwner))
        return;
    card("NewOwner", Forms::kEdit);
    RefreshPanels();
}

// A copy can add a holder, so both the commands and the boxes are brought up to date, as after
// creating one.
void TBuilding::mUserCloneClick() {
    BuildingCommands::CloneOwner(cardOf("NewOwner"));
    EnableCommands();
    RefreshPanels();
}

namespace {
// The card of a detail grid of the building or holder.
struct DetailGrid {
    QTableView* grid;
    Dataset* data;
    const char* card;
};
} // namespace

// The followed grid decides what is created, and with none followed it is a building. Documents
// need a holder and the other details a building; where that parent is missing, no card opens. The
// commands are worked out again at the end for every branch, since the first row of a grid makes
// editing possible.
void TBuilding::RecordNew() {
    QTableView* g = followedGrid();
    if (g == DBGridObject || !g) {
        mObjectNewClick();
    } else if (g == DBGridUser) {
        mUserNewClick();
    } else if (g == DBGridPlan) {
        BuildingCard::PlanChoice plan;
        // The test for a building stands before the choice, so the plan list is not opened when
        // there is nothing to link to. A choice that returns false adds no link.
        if (Forms::hasRows(*DM4->QbBuilding) && TListPlan::Choose(plan))
            BuildingCard::AppendLink(plan);
    } else if (g == DBGridListDoc) {
        if (Forms::hasRows(*DM4->TbOwner))
            card("NewOwnerDoc", Forms::kNew);
    } else if (Forms::hasRows(*DM4->QbBuilding)) {
        // Only the servitude, restriction and pledge grids are left at this point, so the last
        // name stands for pledges without a test. A further detail grid would need a branch of its
        // own above, or it would open the pledge card.
        card(g == DBGridServitut      ? "NewBuildingSrv"
             : g == DBGridRestriction ? "NewRestriction"
                                      : "NewPledge",
             Forms::kNew);
    }
    EnableCommands();
}

// Each branch looks at its own dataset and turns to creating when that has no rows. The plan links
// are missing from the table because they are changed through the plan list and not through a
// card.
void TBuilding::RecordEdit() {
    QTableView* g = followedGrid();
    const DetailGrid details[] = {
        {DBGridListDoc, DM4->TbOwnerDoc, "NewOwnerDoc"},
        {DBGridServitut, DM4->TbBuildingSrv, "NewBuildingSrv"},
        {DBGridRestriction, DM4->TbRestriction, "NewRestriction"},
        {DBGridPledge, DM4->TbPledge, "NewPledge"},
    };
    if (g == DBGridObject || !g) {
        if (Forms::hasRows(*DM4->QbBuilding))
            mObjectEditClick();
        else
            mObjectNewClick();
        return;
    }
    if (g == DBGridUser) {
        if (Forms::hasRows(*DM4->TbOwner))
            mUserEditClick();
        else
            mUserNewClick();
        return;
    }
    if (g == DBGridPlan) {
        BuildingCard::PlanChoice plan;
        // An empty list of links goes to RecordNew, which opens the same plan list and appends the
        // choice. With a link present, the chosen plan is passed to ChangeLink instead.
        if (!Forms::hasRows(*DM4->TbBuildingLnk))
            RecordNew();
        else if (TListPlan::Choose(plan))
            BuildingCard::ChangeLink(plan);
        return;
    }
    // The fallback can go through RecordNew because the followed grid is still the same, so the
    // record created there is of the kind that was to be edited.
    for (const DetailGrid& d : details)
        if (g == d.grid) {
            if (Forms::hasRows(*d.data))
                card(d.card, Forms::kEdit);
            else
                RecordNew();
        }
}

// The delete commands take no argument, so the followed grid alone settles which kind of record
// goes; with none followed it is the building. EnableCommands comes last because the deletion may
// have emptied the grid.
void TBuilding::RecordDelete() {
    QTableView* g = followedGrid();
    if (g == DBGridObject || !g)
        Buildings::DeleteBuilding();
    else if (g == DBGridUser)
        Buildings::DeleteOwner();
    else if (g == DBGridPlan)
        BuildingCommands::DeletePlanLink();
    else if (g == DBGridListDoc)
        BuildingCommands::DeleteOwnerDoc();
    else if (g == DBGridServitut)
        BuildingCommands::DeleteServitude();
    else if (g == DBGridRestriction)
        BuildingCommands::DeleteRestriction();
    else if (g == DBGridPledge)
        BuildingCommands::DeletePledge();
    EnableCommands();
}

void TBuilding::PrintMarked(const QString& file) {
    PrinterBatch batch(this);
    // Esc (or the title bar) closes the progress window: the run stops
    // after the building being printed.
    bool stopped = false;
    TGreed* greed = TGreed::instance();
    // The connection is kept so that it can be cut on both ways out. The lambda writes to a local
    // variable by reference, while the progress window is a shared instance that outlives this
    // call; a later closing would otherwise write to a variable that is gone.
    const QMetaObject::Connection closed =
        connect(greed, &QDialog::finished, this, [&stopped] { stopped = true; });
    try {
        BuildingCommands::PrintMarked(file, batch, [&stopped] {
            // The run keeps the GUI thread busy, so waiting events are handled each time it asks
            // whether to stop. Without this the closing of the progress window would not arrive
            // and stopped would stay false.
            QCoreApplication::processEvents();
            return stopped;
        });
    } catch (...) {
        // A failed run gets the same cleanup as a finished one before the exception goes on to the
        // caller. The boxes are refilled in both cases, as the run may have moved the current
        // building.
        disconnect(closed);
        RefreshPanels();
        throw;
    }
    disconnect(closed);
    RefreshPanels();
}
