/*
 * Lists the land used by others on the parcel and opens a card to create or change an entry. The
 * toolbar, the menu and the grid's callback share the same click methods. Apart from opening the
 * dataset and deleting from it, the list changes nothing in it itself: the mode passed to the card
 * tells it what to do.
 */
#include "map/LstOther.h"

#include "data/Data1.h"
#include "map/MapWindowsUi.h"
#include "map/NoteLists.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/Prompt.h"

#include <QAction>
#include <QTableView>
#include <QToolBar>

Dataset* TListOther::Logic::dataset() const {
    // Null until the data module exists, so users of it at construction time have to test.
    return DM1 ? DM1->TbOther : nullptr;
}

TListOther::TListOther(QWidget* parent)
    : Forms::ListWindow(QStringLiteral("ListOther"), QStringLiteral("Списк стороннего землепользования"),
                        parent) {
    ToolButton3 = action("ToolButton3", QStringLiteral("Создать"), QStringLiteral("Создать новую запись"));
    ToolButton26 =
        action("ToolButton26", QStringLiteral("Изменить"), QStringLiteral("Изменить текущую запись"));
    ToolButton1 = action("ToolButton1", QStringLiteral("Удалить"), QStringLiteral("Удалить текущую запись"));
    tbFirst = action("tbFirst", QStringLiteral("|<"), QStringLiteral("Первая запись"));
    tbPrior = action("tbPrior", QStringLiteral("<"), QStringLiteral("Предыдущая запись"));
    tbNext = action("tbNext", QStringLiteral(">"), QStringLiteral("Следующая запись"));
    tbLast = action("tbLast", QStringLiteral(">|"), QStringLiteral("Последняя запись"));
    for (QAction* a : {ToolButton3, ToolButton26, ToolButton1})
        ToolBar1->addAction(a);
    ToolBar1->addSeparator();
    for (QAction* a : {tbFirst, tbPrior, tbNext, tbLast})
        ToolBar1->addAction(a);
    navigates(tbFirst, tbPrior, tbNext, tbLast);
    onTriggered(ToolButton3, [this] { CreateClick(); });
    onTriggered(ToolButton26, [this] { EditClick(); });
    onTriggered(ToolButton1, [this] { DeleteClick(); });
    addMenu({{QStringLiteral("Создать"), QKeySequence(), ToolButton3},
             {QStringLiteral("Изменить"), QKeySequence(), ToolButton26},
             {QStringLiteral("Удалить"), QKeySequence(), ToolButton1}},
            false);
    // Without a dataset the window is still built, but its grid gets no column or title.
    if (logic.dataset()) {
        showColumns({QStringLiteral("Note")}, false, false, [this] {
            if (logic.hasRows())
                EditClick();
        });
        if (auto* model = qobject_cast<DatasetModel*>(DBGrid1->model()))
            model->setTitles({QStringLiteral("Землепользователи")});
    }
    resize(420, 360);
}

void TListOther::prepare() {
    // Opens a closed dataset only; an open one is not reloaded.
    if (Dataset* ds = logic.dataset(); ds && !ds->isActive())
        ds->open();
}

void TListOther::CreateClick() {
    // There is no append() here, unlike in the annotation list: the card starts the new row, and a
    // second append here would get in its way.
    MapWindows::exec(QStringLiteral("NewOther"), Forms::kNew);
}

void TListOther::EditClick() {
    // An empty list has no current row for the card to change, so the command does nothing.
    if (!logic.hasRows())
        return;
    MapWindows::exec(QStringLiteral("NewOther"), Forms::kEdit);
}

void TListOther::DeleteClick() {
    if (!logic.hasRows())
        return;
    Dataset* ds = logic.dataset();
    // The confirmation quotes the Note of the row that deleteRecord() then removes; a refusal
    // leaves the dataset untouched.
    if (Prompt::confirm(NoteLists::DeleteOtherQuestion(ds->fieldByName(QStringLiteral("Note")).AsString())))
        ds->deleteRecord();
}
