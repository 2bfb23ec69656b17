/*
 * Shows the active MDI child's menus in the frame's menu bar, merged with the frame's own by group
 * number. Each pass of Update follows the current sub-window, works out the list of entries,
 * rebuilds the bar if it differs and then settles the shortcuts. Sub-window activation, window
 * state changes and items added to or removed from menus start a new pass.
 */
#include "shell/MdiMenuMergeUi.h"

#include <QAction>
#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <algorithm>
#include <functional>

namespace {
const char* const kGroup = "vlmMenuGroup";

// A top-level entry is worth showing when it is a plain command or a menu
// with at least one visible item.
bool worthShowing(const QAction* a) {
    const QMenu* m = a->menu();
    if (!m)
        return true;
    const QList<QAction*> items = m->actions();
    return std::any_of(items.begin(), items.end(),
                       [](const QAction* i) { return i->isVisible() && !i->isSeparator(); });
}

// Every shortcut of the menus' items, sub-menus included.
void collectShortcuts(const QList<QAction*>& actions, QSet<QKeySequence>& into) {
    for (QAction* a : actions) {
        for (const QKeySequence& k : a->shortcuts())
            if (!k.isEmpty())
                into.insert(k);
        if (QMenu* m = a->menu())
            collectShortcuts(m->actions(), into);
    }
}
} // namespace

void MdiMenuMerge::SetGroup(QMenu* menu, int group) {
    if (menu)
        menu->menuAction()->setProperty(kGroup, group);
}

// A menu without a number, or a null action, counts as CommandGroup, so untagged entries still get
// a place in the order.
int MdiMenuMerge::GroupOf(const QAction* menuAction) {
    const QVariant v = menuAction ? menuAction->property(kGroup) : QVariant();
    return v.isValid() ? v.toInt() : CommandGroup;
}

// The bar set on the layout is preferred. The fallback looks at direct children only, so a bar
// deeper inside the window is not taken for its own.
QMenuBar* MdiMenuMerge::ChildBar(QWidget* child) {
    if (!child)
        return nullptr;
    if (QLayout* l = child->layout())
        if (auto* bar = qobject_cast<QMenuBar*>(l->menuBar()))
            return bar;
    return child->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
}

MdiMenuMerge::MdiMenuMerge(QMenuBar* frameBar, QMdiArea* area)
    : QObject(frameBar), m_bar(frameBar), m_area(area) {
    // The frame's entries are recorded once, here. One added to the bar later is not in m_own, and
    // the next rebuild of the bar would drop it.
    for (QAction* a : frameBar->actions())
        m_own << a;
    connect(area, &QMdiArea::subWindowActivated, this, [this] { Update(); });
    Update();
}

MdiMenuMerge::~MdiMenuMerge() {
    restoreShortcuts();
}

// Moves the event filter from the previous sub-window and bar to the new ones; nothing happens
// when both are unchanged.
void MdiMenuMerge::follow(QMdiSubWindow* sub) {
    QMenuBar* bar = sub ? ChildBar(sub->widget()) : nullptr;
    if (sub == m_watched && bar == m_watchedBar)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    if (m_watchedBar)
        m_watchedBar->removeEventFilter(this);
    m_watched = sub;
    m_watchedBar = bar;
    if (sub) {
        sub->installEventFilter(this);
        // Queued, so Update runs after the sub-window's destruction has finished; unique, so
        // activating the same window again adds no second connection.
        connect(sub, &QObject::destroyed, this, &MdiMenuMerge::Update,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    }
    if (bar) {
        // Its menus are shown in the frame's bar from now on.
        bar->hide();
        bar->installEventFilter(this);
    }
}

void MdiMenuMerge::Update() {
    if (m_updating)
        return;
    // Calls arriving while a pass runs are dropped, which keeps events raised by the work below
    // from starting a nested pass.
    m_updating = true;
    QMdiSubWindow* sub = m_area->currentSubWindow();
    follow(sub);
    QList<QAction*> child;
    // A minimized or hidden child contributes no menus, so the frame's full set comes back.
    if (sub && m_watchedBar && !sub->isMinimized() && !sub->isHidden())
        child = m_watchedBar->actions();

    QSet<int> childGroups;
    for (QAction* a : std::as_const(child))
        childGroups.insert(GroupOf(a));
    // A child's group replaces the frame's menus of the same number: frame groups 0, 1, 5 and
    // child groups 1, 3 give 0, 1, 3, 5, with 1 and 3 from the child. The stable sort keeps
    // entries of equal group in their existing order.
    QList<QAction*> wanted;
    for (const QPointer<QAction>& a : std::as_const(m_own))
        if (a && !childGroups.contains(GroupOf(a)))
            wanted << a;
    wanted << child;
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const QAction* x, const QAction* y) { return GroupOf(x) < GroupOf(y); });

    if (m_bar->actions() != wanted) {
        for (QAction* a : m_bar->actions())
            m_bar->removeAction(a);
        m_bar->addActions(wanted);
    }
    for (QAction* a : std::as_const(wanted))
        if (QMenu* m = a->menu()) {
            a->setVisible(worthShowing(a));
            m->installEventFilter(this); // items coming or going show or hide it
        }

    // The full shortcuts must be back before any are taken again; otherwise takeShortcuts would
    // record an already shortened list as the original, and the missing keys would be lost.
    restoreShortcuts();
    if (!child.isEmpty())
        takeShortcuts(child);
    m_updating = false;
}

void MdiMenuMerge::restoreShortcuts() {
    // The pointers are guarded, so an action deleted in the meantime is skipped.
    for (const auto& [action, keys] : std::as_const(m_yielded))
        if (action)
            action->setShortcuts(keys);
    m_yielded.clear();
}

// The frame's items give up the shortcuts the child's items use, so that a
// key does what the active window offers for it rather than nothing at all.
void MdiMenuMerge::takeShortcuts(const QList<QAction*>& childMenus) {
    QSet<QKeySequence> taken;
    collectShortcuts(childMenus, taken);
    if (taken.isEmpty())
        return;
    std::function<void(const QList<QAction*>&)> yield = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            const QList<QKeySequence> keys = a->shortcuts();
            QList<QKeySequence> kept;
            for (const QKeySequence& k : keys)
                if (!taken.contains(k))
                    kept << k;
            // If an item has Ctrl+S and F2 and the child uses F2, it keeps Ctrl+S while the full
            // pair is stored for restoreShortcuts.
            if (kept.size() != keys.size()) {
                m_yielded.append({QPointer<QAction>(a), keys});
                a->setShortcuts(kept);
            }
            if (QMenu* m = a->menu())
                yield(m->actions());
        }
    };
    // All the frame's recorded menus yield, including those the child's groups have displaced from
    // the bar.
    QList<QAction*> own;
    for (const QPointer<QAction>& a : std::as_const(m_own))
        if (a)
            own << a;
    yield(own);
}

// Only watches: the event is passed on to the base class, so the windows and menus still handle it
// themselves.
bool MdiMenuMerge::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watched) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
        case QEvent::Show:
        case QEvent::Hide:
            Update();
            break;
        default:
            break;
        }
    } else if (watched == m_watchedBar || qobject_cast<QMenu*>(watched)) {
        switch (event->type()) {
        case QEvent::ActionAdded:
        case QEvent::ActionRemoved:
            Update();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
