/*
 * Walks up from the focused widget to the direct child of an item view's viewport, takes that as
 * the open cell editor, and has the view's delegate commit it and, on request, close it.
 */
#include "platform/dialogs/CellEditorUi.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace CellEditor {

bool CommitFocused(QWidget* within, bool close) {
    QWidget* focus = QApplication::focusWidget();
    if (!within || !focus || (focus != within && !within->isAncestorOf(focus)))
        return false;
    for (QWidget* w = focus; w && w != within; w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        auto* view = parent ? qobject_cast<QAbstractItemView*>(parent->parentWidget()) : nullptr;
        if (!view || view->viewport() != parent)
            continue;
        // w: the editor, a child of the view's viewport.
        QAbstractItemDelegate* delegate = view->itemDelegateForIndex(view->currentIndex());
        if (!delegate)
            return false;
        // A slot run by commitData may delete the editor; the guarded pointer is then null and
        // closeEditor is skipped.
        const QPointer<QWidget> editor = w;
        Q_EMIT delegate->commitData(editor);
        if (close && editor)
            Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        return true;
    }
    return false;
}

} // namespace CellEditor
