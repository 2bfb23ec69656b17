// The walk over a window's pop-up keys: every item of a pop-up menu that
// shows a key is pressed by that key with the widget the menu pops up on
// focused, the menu closed, as a user would; the item must fire exactly
// once, and no shortcut of the window may be ambiguous on the way. A pop-up
// whose keys are not attached to any widget fails, unless its keyed items
// are the window's own (their keys work in the whole window). Questions are
// refused and modal windows closed, as in the pressing walk. An item whose
// key changed nothing visible (no message, no window, nothing the window
// shows) is recorded, to be checked against the window's table of quiet
// items as the pressing walk's are.
#pragma once

#include "platform/dialogs/PopupKeysUi.h"
#include "testsupport/CommandWalk.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QShortcutEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace PopupKeyWalk {

struct Result {
    QStringList Failed;    // "<pop-up>/<item> <key> in <widget>: what went wrong"
    QStringList Pressed;   // the items pressed, by objectName (else as in Failed)
    QStringList Disabled;  // keyed items disabled when their menu would open: not pressed
    QStringList Unchanged; // pressed, and nothing visible changed (once per item)
    QString Report() const { return QStringLiteral("pop-up keys:\n") + Failed.join(QLatin1Char('\n')); }
    bool Ok() const { return Failed.isEmpty(); }
    // The quiet items against the table of those that rightly are (key ->
    // why), as the pressing walk checks them: empty when they agree.
    QString Quiet(const QHash<QString, const char*>& Table) const {
        CommandWalk::PressResult r;
        r.Pressed = Pressed;
        r.Unchanged = Unchanged;
        return r.Quiet(Table);
    }
};

namespace Detail {

inline QString NameOf(const QObject* o) {
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

inline QString ItemName(const QMenu* menu, const QAction* a) {
    QString text = a->objectName().isEmpty() ? a->text() : a->objectName();
    text.remove(QLatin1Char('&'));
    return NameOf(menu) + QLatin1Char('/') + text + QLatin1Char(' ') + a->shortcut().toString();
}

// The keyed items of the menu and its sub-menus.
inline void Keyed(const QMenu* menu, QList<QAction*>& out) {
    for (QAction* a : menu->actions()) {
        if (a->menu())
            Keyed(a->menu(), out);
        else if (!a->isSeparator() && !a->shortcut().isEmpty())
            out << a;
    }
}

// Whether the item's key works in the whole window without its menu: it is
// one of the window's own actions.
inline bool WindowWide(QWidget* window, const QAction* a) {
    for (QObject* o : a->associatedObjects())
        if (auto* w = qobject_cast<QWidget*>(o); w && !qobject_cast<QMenu*>(w) && w->window() == window &&
                                                 a->shortcutContext() != Qt::WidgetShortcut)
            return true;
    return false;
}

// The pop-ups of the window: its menus that no menu bar, menu or button
// shows as a sub-menu.
inline QList<QMenu*> Popups(QWidget* window) {
    QSet<QMenu*> owned;
    for (QAction* a : window->findChildren<QAction*>())
        if (QMenu* m = a->menu(); m && m->menuAction() != a)
            owned.insert(m);
    QList<QMenu*> out;
    for (QMenu* m : window->findChildren<QMenu*>())
        if (!owned.contains(m) && m->menuAction()->associatedObjects().isEmpty())
            out << m;
    return out;
}

// Shows the page of every tab or stack the widget is on.
inline void Reveal(QWidget* w) {
    for (QWidget *child = w, *p = w->parentWidget(); p; child = p, p = p->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(p)) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(child);
            else
                stack->setCurrentWidget(child);
        }
    }
    QApplication::processEvents();
}

// Counts the shortcut events that reached an item ambiguous.
struct AmbiguityWatch : QObject {
    QStringList Seen;
    AmbiguityWatch() { qApp->installEventFilter(this); }
    ~AmbiguityWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(e)->isAmbiguous())
            Seen << NameOf(o) + QLatin1Char(' ') + static_cast<QShortcutEvent*>(e)->key().toString();
        return false;
    }
};

} // namespace Detail

// Presses every keyed item of the window's pop-ups but those of Skip (the
// item's objectName -> why).
inline Result Press(QWidget* Window, const QHash<QString, const char*>& Skip = {}) {
    Result r;
    ScriptedPrompt prompt;
    prompt.allowUnexpected();
    CommandWalk::ClosingRunner modal;
    QTimer watchdog;
    watchdog.setInterval(10);
    QString blocked;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activePopupWidget())
            w->close();
        if (QWidget* w = QApplication::activeModalWidget()) {
            blocked = Detail::NameOf(w);
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        }
    });
    watchdog.start();
    const QPointer<QWidget> top = Window->window();
    const CommandWalk::SteadyCaret caret;
    CommandWalk::Looks looks;
    QSet<QString> acted;
    for (QMenu* menu : Detail::Popups(Window)) {
        QList<QAction*> keyed;
        Detail::Keyed(menu, keyed);
        if (keyed.isEmpty())
            continue;
        const QList<QWidget*> owners = PopupKeys::Owners(menu);
        if (owners.isEmpty()) {
            for (QAction* a : keyed)
                if (!Detail::WindowWide(top, a))
                    r.Failed << Detail::ItemName(menu, a) + QStringLiteral(": its pop-up's keys act nowhere");
            continue;
        }
        for (QWidget* owner : owners)
            for (QAction* a : PopupKeys::KeyedItems(menu, owner)) {
                if (Skip.contains(a->objectName()))
                    continue;
                const QString name = Detail::ItemName(menu, a);
                const QString where = name + QStringLiteral(" in ") + Detail::NameOf(owner);
                if (!top)
                    return r;
                top->show();
                Detail::Reveal(owner);
                Q_EMIT menu->aboutToShow();
                if (!a->isEnabled() || !a->isVisible()) {
                    r.Disabled << name;
                    continue;
                }
                QApplication::setActiveWindow(top);
                owner->setFocus(Qt::OtherFocusReason);
                QApplication::processEvents();
                if (QApplication::focusWidget() != owner) {
                    r.Failed << where + QStringLiteral(": cannot take the focus");
                    continue;
                }
                const CommandWalk::View was = looks.Settled(top, top);
                QSet<QWidget*> before;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible())
                        before.insert(w);
                const qsizetype prompts = prompt.shown().size(), windows = modal.Shown.size();
                int fired = 0;
                const QMetaObject::Connection c =
                    QObject::connect(a, &QAction::triggered, [&fired] { ++fired; });
                Detail::AmbiguityWatch ambiguous;
                modal.Current = a->objectName();
                modal.PerPress = 0;
                blocked.clear();
                const QKeyCombination key = a->shortcut()[0];
                try {
                    QTest::keyClick(owner, key.key(), key.keyboardModifiers());
                    QApplication::processEvents();
                } catch (const std::exception& e) {
                    r.Failed << where + QStringLiteral(": ") + QString::fromUtf8(e.what());
                }
                QObject::disconnect(c);
                const QString item = a->objectName().isEmpty() ? name : a->objectName();
                r.Pressed << item;
                // What it opened beside the window is closed again.
                bool opened = false;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && !before.contains(w) && w != top && !w->inherits("QMenu")) {
                        opened = true;
                        w->close();
                    }
                if (top && !top->isVisible()) {
                    top->show();
                    opened = true;
                }
                if (top) {
                    const QStringList changed = looks.Changed(was, looks.Settled(top, top));
                    if (!opened && prompt.shown().size() == prompts && modal.Shown.size() == windows &&
                        changed.isEmpty()) {
                        if (!r.Unchanged.contains(item) && !acted.contains(item))
                            r.Unchanged << item;
                    } else {
                        acted.insert(item);
                        r.Unchanged.removeAll(item);
                    }
                }
                if (fired != 1)
                    r.Failed << where + QStringLiteral(": fired %1 times").arg(fired);
                if (!ambiguous.Seen.isEmpty())
                    r.Failed << where + QStringLiteral(": ambiguous ") +
                                    ambiguous.Seen.join(QStringLiteral(", "));
                if (!blocked.isEmpty())
                    r.Failed << where + QStringLiteral(": a modal window outside the scripted services: ") +
                                    blocked;
            }
    }
    return r;
}

} // namespace PopupKeyWalk
