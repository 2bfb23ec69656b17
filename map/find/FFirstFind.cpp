/*
 * Takes a line of search text, hands it to the find window and lists what comes back. Enter
 * travels through eventFilter and EditFindKeyUp to TFindPlotvue::WMCopyData, which answers by
 * calling ShowResults here. A row carries no key of its own: its position is what ChooseResult
 * receives, so the list must keep the order it was given.
 */
#include "map/find/FFirstFind.h"

#include "map/find/FFind.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

TFirstFind::TFirstFind(TFindPlotvue& find, QWidget* parent) : QDialog(parent), m_find(find) {
    setObjectName(QStringLiteral("FirstFind"));
    setWindowTitle(QStringLiteral("Быстрый поиск"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    EditFind = new QLineEdit(this);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    // The edit line's key releases are seen through the filter, which needs no subclass of
    // QLineEdit.
    EditFind->installEventFilter(this);
    layout->addWidget(EditFind);
    lvSeek = new QTreeWidget(this);
    lvSeek->setObjectName(QStringLiteral("lvSeek"));
    lvSeek->setHeaderLabels({QStringLiteral("Слой"), QStringLiteral("Значение")});
    lvSeek->setColumnWidth(0, 138);
    lvSeek->setColumnWidth(1, 138);
    lvSeek->setRootIsDecorated(false);
    lvSeek->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSeek->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSeek->setMouseTracking(true);
    layout->addWidget(lvSeek);
    connect(lvSeek, &QTreeWidget::itemDoubleClicked, this,
            [this] { CommandGuard::run([this] { lvSeekDblClick(); }); });
    setFixedWidth(293);
    ShowResults({}, false);
}

void TFirstFind::ShowQuickFind() {
    Modal::exec(this);
}

// The two arguments are independent: an SQL search that finds objects expands the box but brings
// no rows.
void TFirstFind::ShowResults(const QVector<QStringList>& items, bool expanded) {
    lvSeek->clear();
    for (const QStringList& row : items)
        lvSeek->addTopLevelItem(new QTreeWidgetItem(row));
    lvSeek->setVisible(expanded);
    setFixedHeight(expanded ? Expanded : Collapsed);
}

bool TFirstFind::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditFind && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The key is acted on and the event still passed on, so the edit line gets its release as
        // usual.
        CommandGuard::run([this, key] { EditFindKeyUp(key); });
    }
    return QDialog::eventFilter(watched, event);
}

void TFirstFind::EditFindKeyUp(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        m_find.WMCopyData(EditFind->text());
    else if (key == Qt::Key_Escape)
        reject();
}

void TFirstFind::lvSeekDblClick() {
    QTreeWidgetItem* item = lvSeek->currentItem();
    if (!item)
        return;
    m_find.ChooseResult(lvSeek->indexOfTopLevelItem(item));
}
