/*
 * Gathers what a closing window edits and hands it to the dataset-level settling. Bound edits and
 * grids are found by searching the widget tree, so nothing has to be registered. Typed text must
 * reach the fields first, since settling looks only at changes the datasets already know of.
 */
#include "platform/dataset/PendingEditsUi.h"

#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/PendingEdits.h"
#include "platform/dialogs/CellEditorUi.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QWidget>

namespace PendingEdits {

void commitTyping(QWidget* window) {
    if (!window)
        return;
    for (DatasetFieldBinder* b : window->findChildren<DatasetFieldBinder*>())
        if (QObject* w = b->parent()) {
            // sendEvent delivers at once, so the edit has handled the event on return; the real
            // keyboard focus does not move.
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(w, &out);
        }
    // A grid cell being typed in reaches its record as leaving the cell would.
    CellEditor::CommitFocused(window, false);
}

QList<Dataset*> boundDatasets(QWidget* window) {
    QList<Dataset*> r;
    if (!window)
        return r;
    const auto add = [&r](Dataset* ds) {
        if (ds && !r.contains(ds))
            r << ds;
    };
    for (DatasetFieldBinder* b : window->findChildren<DatasetFieldBinder*>())
        add(b->dataset());
    // Views showing some other kind of model fail the cast and add nothing.
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>())
        if (auto* model = qobject_cast<DatasetModel*>(view->model()))
            add(model->dataset());
    return r;
}

bool settleWindow(QWidget* window) {
    commitTyping(window);
    return settle(boundDatasets(window));
}

} // namespace PendingEdits
