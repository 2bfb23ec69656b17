/*
 * Builds the common window for lists of a parcel's objects. The constructor makes the actions,
 * lays them on the toolbar and connects them; a derived class then passes its dataset to showRows.
 * That dataset, kept in logic, is what prepare and deletion work on, so until showRows has run
 * they find nothing to act on. Creating and editing are left to the derived class, while deletion
 * is done here after a confirmation.
 */
#include "map/objects/ParcelObjectListUi.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/Prompt.h"

#include <QAction>
#include <QTableView>
#include <QToolBar>

TParcelObjectList::TParcelObjectList(const QString& name, const QString& caption, QWidget* parent)
    : Forms::ListWindow(name, caption, parent) {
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
    // Kept because addCommand inserts in front of it: later commands line up after "Удалить" in
    // the order they are added.
    m_navigator = ToolBar1->addSeparator();
    for (QAction* a : {tbFirst, tbPrior, tbNext, tbLast})
        ToolBar1->addAction(a);
    navigates(tbFirst, tbPrior, tbNext, tbLast);
    // The lambdas call the virtual methods only when triggered, so the derived class's versions
    // run although the connection is made in the base constructor.
    onTriggered(ToolButton3, [this] { CreateClick(); });
    onTriggered(ToolButton26, [this] { EditClick(); });
    onTriggered(ToolButton1, [this] { DeleteClick(); });
    addMenu({{QStringLiteral("Создать"), QKeySequence(), ToolButton3},
             {QStringLiteral("Изменить"), QKeySequence(), ToolButton26},
             {QStringLiteral("Удалить"), QKeySequence(), ToolButton1}},
            false);
}

QAction* TParcelObjectList::addCommand(const char* name, const QString& text, const QString& tip) {
    QAction* a = action(name, text, tip);
    ToolBar1->insertAction(m_navigator, a);
    return a;
}

void TParcelObjectList::showRows(Dataset* rows, const QStringList& columns, const QStringList& titles,
                                 bool multiSelect) {
    // Stored even when null, so that prepare finds no dataset and does nothing.
    logic.Rows = rows;
    if (!rows)
        return;
    // A double click on an empty list must not open the card.
    showColumns(columns, false, multiSelect, [this] {
        if (logic.hasRows())
            EditClick();
    });
    if (auto* model = qobject_cast<DatasetModel*>(DBGrid1->model()))
        model->setTitles(titles);
}

void TParcelObjectList::prepare() {
    if (Dataset* ds = logic.dataset(); ds && !ds->isActive())
        ds->open();
}

void TParcelObjectList::DeleteClick() {
    if (!logic.hasRows())
        return;
    Dataset* ds = logic.dataset();
    if (Prompt::confirm(deleteQuestion(ds->fieldByName(QStringLiteral("Note")).AsString())))
        ds->deleteRecord();
}
