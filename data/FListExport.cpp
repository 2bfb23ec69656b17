/*
 * Presents the export field list, the rows of DM2's TbExport, with commands that act on the
 * dataset's current row. New and Edit first put the dataset into insert or edit state and then
 * call ShowNewExport, whose window posts or cancels that row. Sorting reopens the dataset under
 * another index and records the choice in the registry. ShowListExport runs FormShow before each
 * modal loop and keeps Running, which the merge base window tests before opening this one.
 */
#include "data/FListExport.h"

#include "common/VlmFunctions.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/FListData.h"
#include "data/FNewExport.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "platform/dialogs/Prompt.h"
#include "platform/system/Registry.h"

#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

TListExport* ListExport = nullptr;

namespace {
// The text Flag holds in a marked row; an empty Flag means unmarked. MarkRecord compares with it
// exactly.
const QString kMark = QStringLiteral("ю");
// The two orders double as index field lists, as registry values and as the test for which sort
// button is pressed, so all three change together.
const QString kByBase = QStringLiteral("DataBase;FieldName");
const QString kByName = QStringLiteral("Name");

Dataset* list() {
    return DM2 ? DM2->TbExport : nullptr;
}

// The order of the tests matters: a missing or closed dataset is ruled out before isEmpty() is
// asked.
bool hasRows() {
    return list() && list()->isActive() && !list()->isEmpty();
}
} // namespace

TListExport::TListExport(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ListExport"));
    setWindowTitle(QStringLiteral("Список полей для экспорта во внешнюю базу данных"));
    auto* layout = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    layout->addWidget(ToolBar1);
    auto action = [this](const char* name, const QString& hint, std::function<void()> f) {
        QAction* a = ToolBar1->addAction(hint);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, [this, f] { run(f); });
        return a;
    };
    tbFirst = action("tbFirst", QStringLiteral("Первая запись"), [] { list()->first(); });
    tbPrior = action("tbPrior", QStringLiteral("Предыдущая запись"), [] { list()->prior(); });
    tbNext = action("tbNext", QStringLiteral("Следующая запись"), [] { list()->next(); });
    tbLast = action("tbLast", QStringLiteral("Последняя запись"), [] { list()->last(); });
    ToolBar1->addSeparator();
    tbDelete = action("tbDelete", QStringLiteral("Удалить текущую запись"), [this] { DeleteRecord(); });
    tbNew = action("tbNew", QStringLiteral("Создать новую запись"), [this] { NewRecord(); });
    tbEdit = action("tbEdit", QStringLiteral("Изменить текущую запись"), [this] { EditRecord(); });
    tbSelect = action("tbSelect", QStringLiteral("Выбор записи"), [this] { SelectRecord(); });
    tbMark = action("tbMark", QStringLiteral("Пометить"), [this] { MarkRecord(); });
    tbCreateBase = action("tbCreateBase", QStringLiteral("Создание базы данных"), [this] { CreateBase(); });
    tbEditData = action("tbEditData", QStringLiteral("Редактирование базы слияния"), [this] { EditData(); });
    tbPrint = action("tbPrint", QStringLiteral("Печать списка полей"), [] {});
    ToolBar1->addSeparator();
    sbSortBase =
        action("sbSortBase", QStringLiteral("Сортировка по базам данных VLM"), [this] { SortBy(kByBase); });
    sbSortName = action("sbSortName", QStringLiteral("Сортировка по имени поля в файле слияния"),
                        [this] { SortBy(kByName); });
    // A click toggles a checkable action by itself, so pressing the active order again would
    // release its button. SortBy therefore sets both buttons explicitly; setChecked does not emit
    // triggered, so this cannot call SortBy again.
    sbSortBase->setCheckable(true);
    sbSortName->setCheckable(true);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(DBGrid1);
    // The binding is made only here, and the window lives on after closing, so DM2 has to exist
    // before ShowListExport is first called.
    if (list()) {
        DatasetGridBinder* grid =
            bindGrid(DBGrid1, list(), {"Flag", "DataBase", "FieldName", "Name", "Size", "Note"});
        // The titles go by position and must keep the order of the field names given to bindGrid.
        grid->model()->setTitles({QStringLiteral("ю"), QStringLiteral("База"), QStringLiteral("Поле"),
                                  QStringLiteral("Имя"), QStringLiteral("Размер"),
                                  QStringLiteral("Комментарии")});
        // Cells are never typed into: changes go through the editor window or MarkRecord.
        grid->model()->setEditable(false);
    }
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { run([this] { SelectRecord(); }); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const QString& text, const QKeySequence& keys, std::function<void()> f) {
        QAction* a = PopupMenu1->addAction(text);
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, [this, f] { run(f); });
    };
    item(QStringLiteral("Создать"), QKeySequence(Qt::CTRL | Qt::Key_N), [this] { NewRecord(); });
    item(QStringLiteral("Изменить"), QKeySequence(Qt::CTRL | Qt::Key_E), [this] { EditRecord(); });
    item(QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_D), [this] { DeleteRecord(); });
    item(QStringLiteral("Пометить"), QKeySequence(Qt::CTRL | Qt::Key_M), [this] { MarkRecord(); });
    item(QStringLiteral("Выбрать"), QKeySequence(Qt::Key_Return), [this] { SelectRecord(); });
    PopupKeys::PopUpOn(PopupMenu1, DBGrid1);
    resize(720, 420);
}

// The toolbar, the popup menu and the double click all pass through here, so a change to how
// commands are guarded belongs in this one place.
void TListExport::run(const std::function<void()>& command) {
    CommandGuard::run(command);
}

// Runs before the list's own modal loop, so with an empty list the editor comes up first and the
// list appears once it is closed.
void TListExport::FormShow() {
    if (list() && list()->isActive() && list()->isEmpty())
        NewRecord();
    const QString order = list() ? list()->indexFieldNames() : QString();
    // An order that is neither of the two leaves both buttons released.
    sbSortBase->setChecked(order.compare(kByBase, Qt::CaseInsensitive) == 0);
    sbSortName->setChecked(order.compare(kByName, Qt::CaseInsensitive) == 0);
}

void TListExport::DeleteRecord() {
    if (!hasRows())
        return;
    if (Prompt::confirm(QStringLiteral("Вы уверены, что хотите удалить поле для экспорта ") +
                        list()->fieldByName(QStringLiteral("Name")).AsString() + QStringLiteral(" ?")))
        list()->deleteRecord();
}

void TListExport::NewRecord() {
    if (!list())
        return;
    // The row is appended before the editor opens because the editor loads its boxes from the
    // current row. If it is never posted, ShowNewExport cancels it. The "New" hint makes the
    // editor go on to another row after each save.
    list()->append();
    ShowNewExport(QStringLiteral("New"));
}

void TListExport::EditRecord() {
    if (!hasRows())
        return;
    // Any hint other than "New" makes the editor close after one successful save.
    list()->edit();
    ShowNewExport(QStringLiteral("Edit"));
}

void TListExport::SelectRecord() {
    if (hasRows())
        EditRecord();
    else
        DeleteRecord();
}

// Flips the mark and steps down one row, so repeating the command works through a run of rows. An
// empty Flag becomes "ю", and "ю" becomes empty.
void TListExport::MarkRecord() {
    if (!hasRows())
        return;
    Dataset* ds = list();
    DatasetField& flag = ds->fieldByName(QStringLiteral("Flag"));
    const QString next = flag.AsString() == kMark ? QString() : kMark;
    ds->edit();
    flag.setAsString(next);
    // The edit is finished on this row before the cursor leaves it.
    ds->checkBrowseMode();
    ds->next();
}

void TListExport::CreateBase() {
    if (DM1)
        DM1->BuildMergeBase(true);
}

void TListExport::EditData() {
    // The counterpart of TListData::ShowFields. If the values window was opened first and this
    // list from it, closing the list brings the user back there.
    if (ListData && ListData->Running) {
        reject();
        return;
    }
    ShowListData();
}

// Changes the order by closing and reopening the dataset, then returns to the row by its Name. The
// registry and the buttons are updated even when there is no dataset.
void TListExport::SortBy(const QString& indexFields) {
    if (Dataset* ds = list()) {
        // Read again in the new order, on the same row.
        ds->checkBrowseMode();
        // The key has to be read before close(), while there is still a current row. An empty list
        // gives a null key and no search is made.
        const QVariant name = hasRows() ? ds->fieldByName(QStringLiteral("Name")).Value() : QVariant();
        ds->close();
        ds->setIndexFieldNames(indexFields);
        ds->open();
        if (!name.isNull())
            ds->locate(QStringLiteral("Name"), name);
    }
    // The field list itself is stored, for instance "DataBase;FieldName", and not a button number.
    VlmFunctions::RegWriteString(RegRoot::LocalMachine, RegKeys::Product, QStringLiteral("ExportActiveIndex"),
                                 indexFields);
    sbSortBase->setChecked(indexFields == kByBase);
    sbSortName->setChecked(indexFields == kByName);
}

void ShowListExport() {
    if (!ListExport)
        ListExport = new TListExport;
    // Done at every showing, since the window is reused and the order or the rows may have changed
    // in between.
    ListExport->FormShow();
    ListExport->Running = true;
    try {
        Modal::exec(ListExport);
    } catch (...) {
        // Cleared on a failure as well, or TListData::ShowFields would go on taking this list for
        // open and close its own window.
        ListExport->Running = false;
        throw;
    }
    ListExport->Running = false;
}
