#include "platform/dialogs/PopupKeysUi.h"

#include "platform/dialogs/CellEditorUi.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace {

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_unknown || key == 0;
}

// Whether the item's key is the one pressed; a keypad Enter counts as Return.
bool carries(const QAction* item, const QKeyEvent* key) {
    if (isModifierKey(key->key()))
        return false;
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const Qt::Key pressed = key->key() == Qt::Key_Enter ? Qt::Key_Return : Qt::Key(key->key());
    for (const QKeySequence& s : item->shortcuts()) {
        if (s.count() != 1)
            continue;
        const QKeyCombination c = s[0];
        const Qt::Key k = c.key() == Qt::Key_Enter ? Qt::Key_Return : c.key();
        if (k == pressed && c.keyboardModifiers() == modifiers)
            return true;
    }
    return false;
}

void collect(const QMenu* menu, const QList<QPointer<QAction>>& except, QList<QAction*>& out) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || except.contains(a))
            continue;
        if (QMenu* sub = a->menu())
            collect(sub, except, out);
        else if (!a->shortcuts().isEmpty())
            out << a;
    }
}

class PopupKeyFilter;

// The binders by the widget their keys act in.
QHash<const QWidget*, QList<QPointer<PopupKeyFilter>>>& binders() {
    static QHash<const QWidget*, QList<QPointer<PopupKeyFilter>>> all;
    return all;
}

// One menu's keys in one widget.
class PopupKeyFilter : public QObject {
public:
    PopupKeyFilter(QMenu* menu, QWidget* owner, const QList<QAction*>& except)
        : QObject(menu), m_menu(menu), m_owner(owner) {
        for (QAction* a : except)
            m_except << a;
        binders()[owner] << this;
    }
    ~PopupKeyFilter() override {
        auto it = binders().find(m_ownerKey);
        if (it == binders().end())
            return;
        it->removeAll(this);
        it->removeAll(nullptr);
        if (it->isEmpty())
            binders().erase(it);
    }

    QWidget* owner() const { return m_owner; }
    QList<QAction*> items() const {
        QList<QAction*> out;
        collect(m_menu, m_except, out);
        return out;
    }

    // The key for the owner: claimed at the override, so that the window's
    // shortcuts stay out; chosen when the key itself arrives.
    bool key(QKeyEvent* key) {
        QAction* item = nullptr;
        if (key->type() == QEvent::KeyPress && m_claimed && m_claimed->isEnabled() && carries(m_claimed, key))
            item = m_claimed;
        else
            item = offered(key);
        m_claimed = key->type() == QEvent::ShortcutOverride ? item : nullptr;
        if (!item)
            return false;
        key->accept();
        if (key->type() == QEvent::KeyPress) {
            const QPointer<QAction> chosen = item;
            // A cell being typed in, in a grid of the owner (or the owner
            // itself), is written into its row and closed, as leaving the
            // cell does, so that the command neither drops nor misplaces
            // what was typed.
            CellEditor::CommitFocused(m_owner, true);
            if (chosen && chosen->isEnabled())
                chosen->trigger();
        }
        return true;
    }

private:
    // The enabled item the key chooses, the menu's enabling run first as if
    // it were opening.
    QAction* offered(const QKeyEvent* key) {
        QAction* found = nullptr;
        for (QAction* a : items())
            if (carries(a, key)) {
                found = a;
                break;
            }
        if (!found)
            return nullptr;
        const QPointer<QAction> item = found;
        Q_EMIT m_menu->aboutToShow();
        for (QAction* a : m_menu->actions())
            if (QMenu* sub = a->menu(); sub && item && collectsInto(sub, item))
                Q_EMIT sub->aboutToShow();
        if (!item || !item->isEnabled() || !item->isVisible())
            return nullptr;
        return item;
    }

    static bool collectsInto(const QMenu* menu, const QAction* item) {
        for (QAction* a : menu->actions()) {
            if (a == item)
                return true;
            if (a->menu() && collectsInto(a->menu(), item))
                return true;
        }
        return false;
    }

    QMenu* m_menu;
    QPointer<QWidget> m_owner;
    const QWidget* m_ownerKey = m_owner.data();
    QList<QPointer<QAction>> m_except;
    QPointer<QAction> m_claimed;
};

// Sees a key before the widget's own filters do (a grid's typing search
// would take a letter), as the menu's keys come first.
class KeyDispatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) ||
            !watched->isWidgetType())
            return false;
        const auto it = binders().constFind(static_cast<QWidget*>(watched));
        if (it == binders().constEnd())
            return false;
        const QList<QPointer<PopupKeyFilter>> list = *it;
        for (const QPointer<PopupKeyFilter>& f : list)
            if (f && f->owner() == watched && f->key(static_cast<QKeyEvent*>(event)))
                return true;
        return false;
    }
};

void dispatchKeys() {
    static QPointer<KeyDispatch> dispatch;
    if (dispatch || !qApp)
        return;
    dispatch = new KeyDispatch;
    dispatch->setParent(qApp);
    qApp->installEventFilter(dispatch);
}

QList<PopupKeyFilter*> filtersOf(const QMenu* menu) {
    QList<PopupKeyFilter*> out;
    if (menu)
        for (QObject* o : menu->children())
            if (auto* f = dynamic_cast<PopupKeyFilter*>(o); f && f->owner())
                out << f;
    return out;
}

} // namespace

namespace PopupKeys {

void Attach(QMenu* menu, QWidget* owner, const QList<QAction*>& except) {
    if (!menu || !owner)
        return;
    for (PopupKeyFilter* f : filtersOf(menu))
        if (f->owner() == owner)
            delete f;
    new PopupKeyFilter(menu, owner, except);
    dispatchKeys();
}

void PopUpOn(QMenu* menu, QWidget* owner) {
    if (!menu || !owner)
        return;
    owner->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(owner, &QWidget::customContextMenuRequested, menu, [menu, owner](const QPoint& at) {
        // A scroll area tells the place on its viewport.
        auto* area = qobject_cast<QAbstractScrollArea*>(owner);
        menu->popup((area ? area->viewport() : owner)->mapToGlobal(at));
    });
    Attach(menu, owner);
}

QList<QWidget*> Owners(const QMenu* menu) {
    QList<QWidget*> out;
    for (const PopupKeyFilter* f : filtersOf(menu))
        out << f->owner();
    return out;
}

QList<QAction*> KeyedItems(const QMenu* menu, const QWidget* owner) {
    for (const PopupKeyFilter* f : filtersOf(menu))
        if (f->owner() == owner)
            return f->items();
    return {};
}

} // namespace PopupKeys
