/*
 * Lists the annotations in a grid and runs the commands on them. The toolbar, the menu and the
 * grid's callback lead to the same click methods, which work on the dataset's current row, while
 * rotation works on the grid's selected rows. For a new or changed note the list itself puts the
 * dataset into append or edit state, then runs the card.
 */
#include "map/LstNote.h"

#include "data/Data1.h"
#include "directories/FDirectory.h"
#include "map/MapWindowsUi.h"
#include "map/NoteLists.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

Dataset* TListNote::Logic::dataset() const {
    // Null as long as the data module does not exist; the constructor and prepare() test for that.
    return DM1 ? DM1->TbNote : nullptr;
}

TListNote::TListNote(QWidget* parent)
    : Forms::ListWindow(QStringLiteral("ListNote"), QStringLiteral("Списк условных объектов и обозначений"),
                        parent) {
    ToolButton3 = action("ToolButton3", QStringLiteral("Создать"), QStringLiteral("Создать новую запись"));
    ToolButton26 =
        action("ToolButton26", QStringLiteral("Изменить"), QStringLiteral("Изменить текущую запись"));
    ToolButton1 = action("ToolButton1", QStringLiteral("Удалить"), QStringLiteral("Удалить текущую запись"));
    tbRotate = action("tbRotate", QStringLiteral("Поворот"),
                      QStringLiteral("Установить угол поворота для выбранных объектов"));
    ToolButton2 = action("ToolButton2", QStringLiteral("Рисунок"),
                         QStringLiteral("Формирование рисунка земельного участка"));
    tbFirst = action("tbFirst", QStringLiteral("|<"), QStringLiteral("Первая запись"));
    tbPrior = action("tbPrior", QStringLiteral("<"), QStringLiteral("Предыдущая запись"));
    tbNext = action("tbNext", QStringLiteral(">"), QStringLiteral("Следующая запись"));
    tbLast = action("tbLast", QStringLiteral(">|"), QStringLiteral("Последняя запись"));
    for (QAction* a : {ToolButton3, ToolButton26, ToolButton1, tbRotate, ToolButton2})
        ToolBar1->addAction(a);
    ToolBar1->addSeparator();
    for (QAction* a : {tbFirst, tbPrior, tbNext, tbLast})
        ToolBar1->addAction(a);
    navigates(tbFirst, tbPrior, tbNext, tbLast);
    onTriggered(ToolButton3, [this] { CreateClick(); });
    onTriggered(ToolButton26, [this] { EditClick(); });
    onTriggered(ToolButton1, [this] { DeleteClick(); });
    onTriggered(tbRotate, [this] { tbRotateClick(); });
    addMenu({{QStringLiteral("Создать"), QKeySequence(), ToolButton3},
             {QStringLiteral("Изменить"), QKeySequence(), ToolButton26},
             {QStringLiteral("Удалить"), QKeySequence(), ToolButton1}},
            false);
    // The two sort buttons have no order of their own.
    auto* sorts = new QHBoxLayout;
    for (const auto& [name, tip] : {std::pair{"SpeedButton1", "Сортировка по порядку создания"},
                                    std::pair{"SpeedButton2", "Сортировка по наименованию объекта"}}) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        // The tips are Cyrillic and need fromUtf8; fromLatin1 is enough for the ASCII object names
        // but would garble them.
        b->setToolTip(QString::fromUtf8(tip));
        sorts->addWidget(b);
    }
    sorts->addStretch(1);
    m_layout->insertLayout(1, sorts);
    // The columns are set up only here, so a window built without a dataset gets none.
    if (logic.dataset()) {
        showColumns({QStringLiteral("Note"), QStringLiteral("NameLayer"), QStringLiteral("NameType")}, false,
                    true, [this] {
                        if (logic.hasRows())
                            EditClick();
                    });
        // Titles pair with the columns by position: Note, NameLayer, NameType. The widths below
        // count from 0, so they apply to the layer and the type.
        if (auto* model = qobject_cast<DatasetModel*>(DBGrid1->model()))
            model->setTitles({QStringLiteral("Условные объкты и обозначения"), QStringLiteral("Слой"),
                              QStringLiteral("Тип объекта")});
        DBGrid1->setColumnWidth(1, 80);
        DBGrid1->setColumnWidth(2, 80);
    }
    resize(520, 420);
}

void TListNote::prepare() {
    // A dataset that is already open is left alone and not read again.
    if (Dataset* ds = logic.dataset(); ds && !ds->isActive())
        ds->open();
}

void TListNote::CreateClick() {
    Dataset* ds = logic.dataset();
    if (!ds->isActive())
        ds->open();
    // The card window is obtained before append() starts the new row, and is run only after it.
    // The card gets a row already in append state, so keep these three steps in order.
    MapWindows::window(QStringLiteral("NewNote"));
    ds->append();
    MapWindows::exec(QStringLiteral("NewNote"), Forms::kNew);
}

void TListNote::EditClick() {
    if (!logic.hasRows())
        return;
    MapWindows::window(QStringLiteral("NewNote"));
    // The same order as in CreateClick(): the window first, then the edit state, then the card.
    // The test above keeps edit() from running on an empty list.
    logic.dataset()->edit();
    MapWindows::exec(QStringLiteral("NewNote"), Forms::kEdit);
}

void TListNote::DeleteClick() {
    if (!logic.hasRows())
        return;
    Dataset* ds = logic.dataset();
    // The question quotes the current row's text, and the same row is deleted, so nothing may move
    // the dataset in between.
    if (Prompt::confirm(NoteLists::DeleteNoteQuestion(ds->fieldByName(QStringLiteral("Note")).AsString())))
        ds->deleteRecord();
}

void TListNote::tbRotateClick() {
    QString angle = QStringLiteral("0");
    // AskLine() gets the text by reference, offering "0" and leaving the user's entry in it. It is
    // passed on as text; nothing here checks that it is a number.
    if (!DirectoryWindows::AskLine(QStringLiteral("Угол, гад"), angle))
        return;
    Dataset* ds = logic.dataset();
    QVariantList keys;
    if (ds && DBGrid1->selectionModel()) {
        // The key's column number is looked up once, then each selected row is read by its own row
        // number. Selected rows with ID_Note 14 and 31 give the keys 14 and 31.
        const int key = ds->fieldByName(QStringLiteral("ID_Note")).index();
        for (const QModelIndex& row : DBGrid1->selectionModel()->selectedRows())
            keys << ds->rowValue(row.row(), key);
    }
    NoteLists::RotateSelected(*ds, keys, angle, DbConnection::current());
}
