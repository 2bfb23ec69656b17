/*
 * Sets up a lease point grid and connects its clipboard keys to the LeasePoints commands. Attach
 * configures the view and installs an event filter, which turns a key press into a command and
 * runs it on the dataset behind the grid's model. Selected rows are handed over as ID_LeasePoint
 * values, because the commands find and delete points by key.
 */
#include "documents/leases/LeasePointGridUi.h"

#include "documents/leases/LeasePoints.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/CommandGuard.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>

namespace LeasePointGrid {

namespace {
// Asked anew at each use, so a model replaced later is followed; null when the model is not a
// DatasetModel.
Dataset* datasetOf(QTableView* grid) {
    auto* model = qobject_cast<DatasetModel*>(grid->model());
    return model ? model->dataset() : nullptr;
}

class Keys : public QObject {
public:
    explicit Keys(QTableView* grid) : QObject(grid), m_grid(grid) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_grid || event->type() != QEvent::KeyPress)
            return false;
        const LeasePoints::KeyCommand command = LeasePoints::KeyCommandOf(*static_cast<QKeyEvent*>(event));
        Dataset* points = datasetOf(m_grid);
        if (command == LeasePoints::KeyCommand::None || !points)
            return false;
        // Paste throws on a line that does not read, and Qt does not support exceptions passing
        // through its event handlers.
        CommandGuard::run([&] {
            QClipboard* clipboard = QApplication::clipboard();
            switch (command) {
            case LeasePoints::KeyCommand::Copy:
                clipboard->setText(LeasePoints::CopyText(*points, SelectedKeys(m_grid)));
                break;
            case LeasePoints::KeyCommand::Cut:
                // Cut hands the text over before it deletes anything.
                LeasePoints::Cut(*points, SelectedKeys(m_grid),
                                 [clipboard](const QString& text) { clipboard->setText(text); });
                break;
            case LeasePoints::KeyCommand::Paste:
                LeasePoints::Paste(*points, clipboard->text());
                break;
            case LeasePoints::KeyCommand::None:
                break;
            }
        });
        // Stops the event here, or the view would also act on it, for example with its own copy of
        // the current cell.
        return true;
    }

private:
    QTableView* m_grid;
};
} // namespace

void Attach(QTableView* grid) {
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The model must already be set on the grid, otherwise the columns stay editable.
    if (auto* model = qobject_cast<DatasetModel*>(grid->model()))
        model->setReadOnlyColumns({QStringLiteral("Mark"), QStringLiteral("Flag"), QStringLiteral("Litera")});
    // The grid owns the filter as its parent and deletes it with itself.
    grid->installEventFilter(new Keys(grid));
}

std::vector<int> SelectedKeys(QTableView* grid) {
    std::vector<int> keys;
    Dataset* ds = datasetOf(grid);
    const DatasetField* key = ds ? ds->findField(QStringLiteral("ID_LeasePoint")) : nullptr;
    if (!key || !grid->selectionModel())
        return keys;
    for (const QModelIndex& row : grid->selectionModel()->selectedRows())
        keys.push_back(ds->rowValue(row.row(), key->index()).toInt());
    return keys;
}

} // namespace LeasePointGrid
