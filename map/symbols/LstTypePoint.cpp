/*
 * Builds the list window over the point-symbol dataset of DM2 and turns its toolbar and menu
 * actions into dataset operations. Each command works on the dataset's current row, so the grid,
 * the navigation buttons and the card opened from here share one cursor. Creating and editing
 * first put the dataset into insert or edit and only then open the card. Choosing copies nothing:
 * it leaves the row current and answers through Hint.
 */
#include "map/symbols/LstTypePoint.h"

#include "data/Data2.h"
#include "map/MapWindowsUi.h"
#include "map/symbols/StylePickers.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/Prompt.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>
#include <QToolBar>

// Looked up on each call, not stored. It is null while DM2 does not exist, which the constructor
// and prepare() check for.
Dataset* TListTypePoint::Logic::dataset() const {
    return DM2 ? DM2->TbTypePoint : nullptr;
}

TListTypePoint::TListTypePoint(QWidget* parent)
    : Forms::ListWindow(QStringLiteral("ListTypePoint"), QStringLiteral("Список условных обозначений точек"),
                        parent) {
    tbNew = action("tbNew", QStringLiteral("Создать"), QStringLiteral("Зоздание новой записи"));
    tbEdit = action("tbEdit", QStringLiteral("Изменить"), QStringLiteral("Изменение текущей записи"));
    tbDelete = action("tbDelete", QStringLiteral("Удалить"), QStringLiteral("Удалить текущую запись"));
    tbSelect = action("tbSelect", QStringLiteral("Выбрать"), QStringLiteral("Выор записи"));
    tbFirst = action("tbFirst", QStringLiteral("|<"), QStringLiteral("Первая запись"));
    tbPrior = action("tbPrior", QStringLiteral("<"), QStringLiteral("Предыдущая запись"));
    tbNext = action("tbNext", QStringLiteral(">"), QStringLiteral("Следующая запись"));
    tbLast = action("tbLast", QStringLiteral(">|"), QStringLiteral("Последняя запись"));
    for (QAction* a : {tbNew, tbEdit, tbDelete, tbSelect})
        ToolBar1->addAction(a);
    ToolBar1->addSeparator();
    for (QAction* a : {tbFirst, tbPrior, tbNext, tbLast})
        ToolBar1->addAction(a);
    navigates(tbFirst, tbPrior, tbNext, tbLast);
    onTriggered(tbNew, [this] { CreateClick(); });
    onTriggered(tbEdit, [this] { EditClick(); });
    onTriggered(tbDelete, [this] { DeleteClick(); });
    onTriggered(tbSelect, [this] { ChooseClick(); });
    addMenu({{QStringLiteral("Создать"), QKeySequence(QStringLiteral("Ctrl+N")), tbNew},
             {QStringLiteral("Изменить"), QKeySequence(QStringLiteral("Ctrl+E")), tbEdit},
             {QStringLiteral("Удалить"), QKeySequence(QStringLiteral("Ctrl+D")), tbDelete},
             {QStringLiteral("Выбрать"), QKeySequence(Qt::Key_Return), tbSelect}},
            true);
    // The columns, titles and widths are set up only here, so DM2 has to exist before the window
    // is constructed; prepare() does not add them later.
    if (Dataset* ds = logic.dataset()) {
        showColumns({QStringLiteral("ID_TypePoint"), QStringLiteral("Name"), QStringLiteral("Buffer")}, false,
                    false, [this] { ChooseClick(); });
        // The titles are matched by position to the columns named above, so both lists must change
        // together.
        if (auto* model = qobject_cast<DatasetModel*>(DBGrid1->model()))
            model->setTitles(
                {QStringLiteral("Код"), QStringLiteral("Наименование"), QStringLiteral("Площадь")});
        // The format belongs to the dataset's field, not to this grid; code 4 reads as 004.
        ds->fieldByName(QStringLiteral("ID_TypePoint")).setDisplayFormat(QStringLiteral("000"));
        DBGrid1->setColumnWidth(0, 46);
        DBGrid1->setColumnWidth(1, 264);
    }
    resize(420, 420);
}

void TListTypePoint::prepare() {
    Dataset* ds = logic.dataset();
    if (!ds)
        return;
    if (!ds->isActive())
        ds->open();
    // Skipped when the order is already by name, so showing the window again does not sort again.
    if (ds->indexFieldNames() != QLatin1String("Name"))
        Forms::SortKeepingCurrent(*ds, QStringLiteral("Name"));
    // Has to follow open(), because a closed dataset has no rows to look at.
    if (!logic.hasRows())
        CreateClick();
}

void TListTypePoint::CreateClick() {
    Dataset* ds = logic.dataset();
    if (!ds->isActive())
        ds->open();
    // The row is appended before the card opens, so the card starts on a record already in insert.
    ds->append();
    MapWindows::exec(QStringLiteral("NewTypePoint"), Forms::kNew);
}

void TListTypePoint::EditClick() {
    if (!logic.hasRows())
        return;
    // The state is set before the card opens, as in CreateClick().
    logic.dataset()->edit();
    MapWindows::exec(QStringLiteral("NewTypePoint"), Forms::kEdit);
}

void TListTypePoint::DeleteClick() {
    if (!logic.hasRows())
        return;
    Dataset* ds = logic.dataset();
    // The question carries the current row's name, and a refusal leaves the row untouched.
    if (Prompt::confirm(
            StylePickers::TypePointDeleteQuestion(ds->fieldByName(QStringLiteral("Name")).AsString())))
        ds->deleteRecord();
}

void TListTypePoint::ChooseClick() {
    if (!logic.hasRows())
        return;
    // Set before accept(), so the caller finds the answer once the window closes. It replaces the
    // caller's mode and stays until somebody writes Hint again.
    Hint() = Forms::kOk;
    accept();
}
