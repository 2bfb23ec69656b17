// The walk over a window's commands: every named item of its menus, tool
// bars and pop-ups is either connected (a command listens to it, and every
// later module's window or service it goes through is installed) or listed
// as inert with its reason. A table per window names the inert items; an
// item listed there that works now is reported too, so the table stays true.
#pragma once

#include "common/LaterLink.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace CommandWalk {

// Whether anything listens to the object's signal.
struct Receivers : QObject {
    static int of(QObject* o, const char* signal) { return (o->*(&Receivers::receivers))(signal); }
};

// Whether a command listens to the item: menus and toolbars listen to their
// items themselves, so what they add is measured on a probe item put into
// the same places.
inline bool HasCommand(QAction* a) {
    QAction probe;
    QList<QWidget*> hosts;
    for (QObject* o : a->associatedObjects())
        if (auto* w = qobject_cast<QWidget*>(o); w && !qobject_cast<QToolButton*>(w))
            hosts << w;
    for (QWidget* w : hosts)
        w->addAction(&probe);
    const int own =
        Receivers::of(&probe, SIGNAL(triggered(bool))) + Receivers::of(&probe, SIGNAL(triggered()));
    for (QWidget* w : hosts)
        w->removeAction(&probe);
    return Receivers::of(a, SIGNAL(triggered(bool))) + Receivers::of(a, SIGNAL(triggered())) > own ||
           Receivers::of(a, SIGNAL(toggled(bool))) > 0;
}

// Empty when the item works, else what it lacks. With Enabled, an item shown
// disabled lacks that too.
inline QString Missing(QAction* a, bool Enabled = false) {
    if (!a)
        return QStringLiteral("no such item");
    if (!HasCommand(a))
        return QStringLiteral("no command");
    if (Enabled && !a->isEnabled())
        return QStringLiteral("disabled");
    QStringList links;
    for (const LaterLinkBase* link : LaterLinkBase::linksOf(a))
        if (!link->connected())
            links << QString::fromLatin1(link->label());
    return links.isEmpty() ? QString() : QStringLiteral("not connected: ") + links.join(QStringLiteral(", "));
}

// The named items of a menu or toolbar; a sub-menu is walked on its own.
inline void Walk(const QList<QAction*>& actions, QList<QAction*>& out) {
    for (QAction* a : actions)
        if (!a->isSeparator() && !a->objectName().isEmpty() && !out.contains(a) &&
            !(a->menu() && !a->menu()->actions().isEmpty() && !HasCommand(a)))
            out << a;
}

// Every named item of the window's menus (pop-ups included), tool bars and
// its own actions.
inline QList<QAction*> Items(QWidget* Window) {
    QList<QAction*> out;
    for (QMenu* menu : Window->findChildren<QMenu*>())
        Walk(menu->actions(), out);
    for (QToolBar* bar : Window->findChildren<QToolBar*>())
        Walk(bar->actions(), out);
    Walk(Window->actions(), out);
    return out;
}

struct Result {
    QStringList Unlisted; // neither working nor listed inert, with what it lacks
    QStringList Stale;    // listed inert but working now
    QString Report() const {
        QString s;
        if (!Unlisted.isEmpty())
            s += QStringLiteral("neither connected nor listed inert:\n") + Unlisted.join(QLatin1Char('\n'));
        if (!Stale.isEmpty())
            s += QStringLiteral("\nworking now, drop them from the inert list: ") +
                 Stale.join(QStringLiteral(", "));
        return s;
    }
    bool Ok() const { return Unlisted.isEmpty() && Stale.isEmpty(); }
};

// Checks the items against the window's inert table (objectName -> reason).
// With Enabled, a disabled item not listed fails as well.
inline Result Check(const QList<QAction*>& Items, const QHash<QString, const char*>& Inert,
                    bool Enabled = true) {
    Result r;
    for (QAction* a : Items) {
        const QString key = a->objectName();
        const QString lack = Missing(a, Enabled);
        if (!lack.isEmpty() && !Inert.contains(key))
            r.Unlisted << key + QStringLiteral(" \"") + a->text() + QStringLiteral("\" (") + lack +
                              QLatin1Char(')');
        if (lack.isEmpty() && Inert.contains(key))
            r.Stale << key;
    }
    return r;
}

} // namespace CommandWalk
