/*
 * Shows the annotations of DM1->TbNote in a grid and starts the commands on them. Creating and
 * editing prepare the row here and then run the NewNote card in the matching mode. Rotation
 * gathers the keys of the selected rows and leaves the writing to NoteLists::RotateSelected.
 */
#include "map/objects/LstNote.h"

#include "data/Data1.h"
#include "directories/FDirectory.h"
#include "map/MapWindowsUi.h"
#include "map/objects/NoteLists.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QTableView>
#include <QToolButton>

TListNote::TListNote(QWidget* parent)
    : TParcelObjectList(QStringLiteral("ListNote"), QStringLiteral("Списк условных объектов и обозначений"),
                        parent) {
    tbRotate = addCommand("tbRotate", QStringLiteral("Поворот"),
                          QStringLiteral("Установить угол поворота для выбранных объектов"));
    ToolButton2 = addCommand("ToolButton2", QStringLiteral("Рисунок"),
                             QStringLiteral("Формирование рисунка земельного участка"));
    onTriggered(tbRotate, [this] { tbRotateClick(); });
    // The two sort buttons have no order of their own.
    auto* sorts = new QHBoxLayout;
    // The texts are plain UTF-8 literals, hence fromUtf8 for the tips; the object names are pure
    // Latin.
    for (const auto& [name, tip] : {std::pair{"SpeedButton1", "Сортировка по порядку создания"},
                                    std::pair{"SpeedButton2", "Сортировка по наименованию объекта"}}) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(tip));
        sorts->addWidget(b);
    }
    sorts->addStretch(1);
    m_layout->insertLayout(1, sorts);
    showRows(DM1 ? DM1->TbNote : nullptr,
             {QStringLiteral("Note"), QStringLiteral("NameLayer"), QStringLiteral("NameType")},
             {QStringLiteral("Условные объкты и обозначения"), QStringLiteral("Слой"),
              QStringLiteral("Тип объекта")},
             true);
    // Columns count from 0, so these are the layer and the object type; showRows must have set up
    // the columns first.
    DBGrid1->setColumnWidth(1, 80);
    DBGrid1->setColumnWidth(2, 80);
    resize(520, 420);
}

void TListNote::CreateClick() {
    Dataset* ds = logic.dataset();
    if (!ds->isActive())
        ds->open();
    MapWindows::window(QStringLiteral("NewNote"));
    // The row is appended by the list, before the card runs, unlike the NewOther card, which
    // appends its own.
    ds->append();
    MapWindows::exec(QStringLiteral("NewNote"), Forms::kNew);
}

void TListNote::EditClick() {
    // Without a row there is nothing to put into edit state.
    if (!logic.hasRows())
        return;
    MapWindows::window(QStringLiteral("NewNote"));
    logic.dataset()->edit();
    MapWindows::exec(QStringLiteral("NewNote"), Forms::kEdit);
}

QString TListNote::deleteQuestion(const QString& note) const {
    return NoteLists::DeleteNoteQuestion(note);
}

void TListNote::tbRotateClick() {
    QString angle = QStringLiteral("0");
    // Dismissing the question ends the command before the selection is read; otherwise angle holds
    // the typed text, starting from "0".
    if (!DirectoryWindows::AskLine(QStringLiteral("Угол, гад"), angle))
        return;
    Dataset* ds = logic.dataset();
    QVariantList keys;
    // Keys are collected instead of row positions because the rotation moves the dataset's cursor
    // while it writes. With no row selected the list stays empty and RotateSelected returns at
    // once.
    if (ds && DBGrid1->selectionModel()) {
        const int key = ds->fieldByName(QStringLiteral("ID_Note")).index();
        for (const QModelIndex& row : DBGrid1->selectionModel()->selectedRows())
            keys << ds->rowValue(row.row(), key);
    }
    NoteLists::RotateSelected(*ds, keys, angle, DbConnection::current());
}
