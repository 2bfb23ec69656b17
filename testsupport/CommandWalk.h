// The walk over a window's commands: every named item of its menus, tool
// bars and pop-ups is either connected (a command listens to it, and every
// later module's window or service it goes through is installed) or listed
// as inert with its reason. A table per window names the inert items; an
// item listed there that works now is reported too, so the table stays true.
//
// The pressing walk then triggers every enabled item, as a user would, with
// every question refused and every modal window closed: an exception, an
// error box or a window the scripted services never saw fails it; items
// that changed nothing visible are recorded, told from what changes by
// itself, and checked against the window's table of quiet items, each with
// its reason.
#pragma once

#include "common/LaterLink.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <vector>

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

// A table check's report: the items the table lacks, one a line, then those
// it lists wrongly; empty when there are none.
inline QString Listed(const char* Lacking, const QStringList& Unlisted, const char* Wrong,
                      const QStringList& Stale) {
    QString s;
    if (!Unlisted.isEmpty())
        s += QString::fromLatin1(Lacking) + QLatin1Char('\n') + Unlisted.join(QLatin1Char('\n'));
    if (!Stale.isEmpty())
        s += QLatin1Char('\n') + QString::fromLatin1(Wrong) + QLatin1Char(' ') +
             Stale.join(QStringLiteral(", "));
    return s;
}

struct Result {
    QStringList Unlisted; // neither working nor listed inert, with what it lacks
    QStringList Stale;    // listed inert but working now
    QString Report() const {
        return Listed("neither connected nor listed inert:", Unlisted,
                      "working now, drop them from the inert list:", Stale);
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

// A command the window must carry: its objectName, caption and key (empty:
// none).
struct Given {
    const char* Name;
    const char* Caption;
    const char* Key;
};

// The given commands the window lacks or carries with another caption or
// key; empty when all are there.
// Find gives the window's item by objectName.
template <typename Find> QStringList CompareBy(Find&& find, std::initializer_list<Given> Table) {
    QStringList out;
    for (const Given& g : Table) {
        const QString name = QString::fromUtf8(g.Name);
        QAction* a = find(name);
        if (!a) {
            out << name + QStringLiteral(": missing");
            continue;
        }
        QString text = a->text();
        text.remove(QLatin1Char('&'));
        if (text != QString::fromUtf8(g.Caption))
            out << name + QStringLiteral(": caption \"") + text + QStringLiteral("\", given \"") +
                       QString::fromUtf8(g.Caption) + QLatin1Char('"');
        const QKeySequence key(QString::fromLatin1(g.Key));
        if (!a->shortcuts().contains(key) && a->shortcut() != key)
            out << name + QStringLiteral(": key \"") + a->shortcut().toString() +
                       QStringLiteral("\", given \"") + QString::fromLatin1(g.Key) + QLatin1Char('"');
    }
    return out;
}
inline QStringList Compare(QWidget* Window, std::initializer_list<Given> Table) {
    return CompareBy([Window](const QString& name) { return Window->findChild<QAction*>(name); }, Table);
}

// What a user can press: an item (named or not) or a button not backed by one.
struct Pressable {
    QString Key; // objectName, else "<menu, bar or grid>/<caption>"
    QPointer<QAction> Action;
    QPointer<QAbstractButton> Button;
    bool enabled() const { return Action ? Action->isEnabled() : Button && Button->isEnabled(); }
};

// Every item of the window's menus (each opened first, so that the items a
// menu builds when it opens are there), pop-ups, tool bars and own actions,
// the pop-up items of its grids and lists that show their actions as their
// pop-up, and every push or tool button that no item stands behind.
inline QList<Pressable> Pressables(QWidget* Window) {
    QList<Pressable> out;
    QSet<QObject*> seen;
    const auto take = [&](QAction* a, const QString& where) {
        if (a->isSeparator() || seen.contains(a) || (a->menu() && !HasCommand(a)))
            return;
        seen.insert(a);
        QString text = a->text();
        text.remove(QLatin1Char('&'));
        out.append(
            {a->objectName().isEmpty() ? where + QLatin1Char('/') + text : a->objectName(), a, nullptr});
    };
    const QList<QMenu*> menus = Window->findChildren<QMenu*>();
    for (QMenu* menu : menus)
        Q_EMIT menu->aboutToShow();
    for (QMenu* menu : Window->findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            take(a, menu->objectName().isEmpty() ? menu->title() : menu->objectName());
    for (QToolBar* bar : Window->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            take(a, bar->objectName());
    for (QAction* a : Window->actions())
        take(a, Window->objectName());
    // A grid's or list's own pop-up, made of the actions added to it. Other
    // widgets' actions (a line edit's clear button and the like) are their
    // own workings, not the user's commands.
    for (QWidget* w : Window->findChildren<QWidget*>())
        if (w->contextMenuPolicy() == Qt::ActionsContextMenu)
            for (QAction* a : w->actions())
                take(a, w->objectName());
    for (QAbstractButton* b : Window->findChildren<QAbstractButton*>()) {
        auto* tool = qobject_cast<QToolButton*>(b);
        if ((tool && tool->defaultAction()) || b->objectName().startsWith(QLatin1String("qt_")) ||
            b->parentWidget()->inherits("QMenuBar") || b->parentWidget()->inherits("QTabBar") ||
            b->parentWidget()->inherits("QScrollBar") || b->parentWidget()->inherits("QToolBarExtension"))
            continue;
        QString text = b->text();
        text.remove(QLatin1Char('&'));
        if (b->objectName().isEmpty() && text.isEmpty())
            continue;
        out.append(
            {b->objectName().isEmpty() ? QStringLiteral("button/") + text : b->objectName(), nullptr, b});
    }
    return out;
}

// The given commands over everything a user can press: an item or a button
// by its objectName or by its Pressable key ("<menu>/<caption>"); a button
// is read by its hint when it has one (a picture button's caption), else by
// its text.
inline QStringList CompareAll(QWidget* Window, std::initializer_list<Given> Table) {
    const QList<Pressable> items = Pressables(Window);
    std::vector<std::unique_ptr<QAction>> mirrors;
    return CompareBy(
        [&](const QString& name) -> QAction* {
            for (const Pressable& p : items) {
                if (p.Key != name)
                    continue;
                if (p.Action)
                    return p.Action.data();
                auto mirror = std::make_unique<QAction>(p.Button->toolTip().isEmpty() ? p.Button->text()
                                                                                      : p.Button->toolTip());
                mirror->setShortcut(p.Button->shortcut());
                mirrors.push_back(std::move(mirror));
                return mirrors.back().get();
            }
            return Window->findChild<QAction*>(name);
        },
        Table);
}

struct PressResult {
    QStringList Failed;    // an exception, an error box or a window outside the scripted services
    QStringList Unchanged; // pressed, and nothing visible changed
    QStringList Pressed;
    QStringList Answered;   // the fixture files open-file dialogs were answered with
    QStringList Saved;      // the paths save-file dialogs were answered with
    QStringList Written;    // those of them the item wrote, non-empty
    QStringList Unanswered; // the file dialogs closed unanswered: item, title and suffixes
    QString Report() const {
        return QStringLiteral("failed when pressed:\n") + Failed.join(QLatin1Char('\n'));
    }
    bool Ok() const { return Failed.isEmpty(); }
    // The items that changed nothing visible, checked against the window's
    // table of those that rightly do so (key -> why): empty when they agree,
    // else the items the table lacks and the listed ones that acted or were
    // not pressed.
    QString Quiet(const QHash<QString, const char*>& Table) const {
        QStringList unlisted, stale;
        for (const QString& key : Unchanged)
            if (!Table.contains(key))
                unlisted << key;
        for (auto it = Table.cbegin(); it != Table.cend(); ++it)
            if (!Unchanged.contains(it.key()))
                stale << it.key() +
                             (Pressed.contains(it.key()) ? QString() : QStringLiteral(" (not pressed)"));
        stale.sort();
        return Listed("changed nothing visible:", unlisted,
                      "acted or not pressed, drop them from the quiet list:", stale);
    }
};

// Items that share their reason, for the tables of quiet items.
struct Because {
    const char* Reason;
    std::initializer_list<const char*> Items;
};
inline QHash<QString, const char*> Reasons(std::initializer_list<Because> Groups) {
    QHash<QString, const char*> out;
    for (const Because& g : Groups)
        for (const char* item : g.Items)
            out.insert(QString::fromUtf8(item), g.Reason);
    return out;
}

// What the user sees of a window, part by part: its title, the state of its
// items, and for every visible widget its place, its caption or check and
// the pixels it paints itself in the picture (those its visible children
// cover are theirs). Parts are keyed by the widget's path of names,
// so that a part that changes by itself (a caret, a timer's repaint) can be
// told from one a command changed.
using View = QHash<QString, quint64>;

namespace Detail {

// A widget's key: its path of objectNames from Root, an unnamed one by its
// class and its place among its siblings of that class.
inline QString PathOf(const QWidget* w, const QWidget* Root) {
    QStringList path;
    for (; w && w != Root; w = w->parentWidget()) {
        QString name = w->objectName();
        if (name.isEmpty()) {
            int nth = 0;
            if (const QWidget* parent = w->parentWidget())
                for (const QObject* o : parent->children()) {
                    if (o == w)
                        break;
                    if (o->metaObject() == w->metaObject())
                        ++nth;
                }
            name =
                QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + QString::number(nth);
        }
        path.prepend(name);
    }
    return path.join(QLatin1Char('/'));
}

inline quint64 Mix(quint64 h, quint64 v) {
    return (h ^ v) * 1099511628211ULL;
}

inline quint64 HashText(const QString& s) {
    quint64 h = 14695981039346656037ULL;
    for (const QChar c : s)
        h = Mix(h, c.unicode());
    return h;
}

// Marks in Owner the pixels each visible child of w paints over, later
// siblings over earlier ones, within Clip (the parent's visible rectangle).
inline void MarkOwners(QWidget* w, QWidget* Area, const QRect& Clip, qreal Ratio, QList<QWidget*>& Widgets,
                       QList<int>& Owner, int Width) {
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->isWindow() || c->isHidden())
            continue;
        const QRect box(c->mapTo(Area, QPoint(0, 0)) * Ratio, c->size() * Ratio);
        const QRect r = box & Clip;
        const int index = int(Widgets.size());
        Widgets << c;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(Owner.begin() + qsizetype(y) * Width + r.left(), r.width(), index);
        MarkOwners(c, Area, r, Ratio, Widgets, Owner, Width);
    }
}

} // namespace Detail

inline View Seen(QWidget* Window, QWidget* Area) {
    QApplication::processEvents();
    View view;
    view.insert(QStringLiteral("title"), Detail::HashText(Window->windowTitle()));
    for (QAction* a : Window->findChildren<QAction*>()) {
        QString key = a->objectName();
        if (key.isEmpty())
            key = a->text();
        const QString state =
            a->text() + QLatin1Char(a->isEnabled() ? 'e' : 'd') + QLatin1Char(a->isChecked() ? 'c' : 'u');
        // Unnamed items of one caption share their part.
        auto it = view.find(QStringLiteral("item/") + key);
        if (it == view.end())
            view.insert(QStringLiteral("item/") + key, Detail::HashText(state));
        else
            *it = Detail::Mix(*it, Detail::HashText(state));
    }
    // The pixels of the working area, each owned by the topmost widget there.
    const QImage image = Area->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    QList<QWidget*> widgets{Area};
    QList<int> owner(qsizetype(width) * image.height(), 0);
    Detail::MarkOwners(Area, Area, image.rect(), image.devicePixelRatio(), widgets, owner, width);
    QList<quint64> pixels(widgets.size(), 14695981039346656037ULL);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const int* own = owner.constData() + qsizetype(y) * width;
        for (int x = 0; x < width; ++x)
            pixels[own[x]] = Detail::Mix(pixels[own[x]], line[x]);
    }
    QHash<QWidget*, quint64> painted;
    for (qsizetype i = 0; i < widgets.size(); ++i)
        painted.insert(widgets[i], pixels[i]);
    // Every visible widget of the window and of the area: its place, its
    // caption or check, and its pixels.
    QList<QWidget*> all = Area->findChildren<QWidget*>();
    all << Area;
    if (Window != Area && !Area->isAncestorOf(Window))
        for (QWidget* w : Window->findChildren<QWidget*>())
            if (w != Area && !Area->isAncestorOf(w))
                all << w;
    for (QWidget* w : all) {
        const QWidget* root = w == Area || Area->isAncestorOf(w) ? Area : Window;
        if (!w->isVisibleTo(root))
            continue;
        QString state = QString::number(w->x()) + QLatin1Char(',') + QString::number(w->y()) +
                        QLatin1Char(' ') + QString::number(w->width()) + QLatin1Char('x') +
                        QString::number(w->height());
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            state += b->text() + QLatin1Char(b->isChecked() ? 'c' : 'u');
        else if (const QVariant text = w->property("text"); text.isValid())
            state += text.toString();
        quint64 h = Detail::HashText(state);
        if (const auto it = painted.constFind(w); it != painted.constEnd())
            h = Detail::Mix(h, *it);
        const QString key = QStringLiteral("widget/") + Detail::PathOf(w, root);
        // Unnamed windows of one class share their part.
        auto it = view.find(key);
        view.insert(key, it == view.end() ? h : Detail::Mix(Detail::Mix(*it, 1), h));
    }
    return view;
}

// The parts that differ between two views.
inline QStringList Changed(const View& Was, const View& Now) {
    QStringList out;
    for (auto it = Now.cbegin(); it != Now.cend(); ++it)
        if (Was.value(it.key(), ~it.value()) != it.value())
            out << it.key();
    for (auto it = Was.cbegin(); it != Was.cend(); ++it)
        if (!Now.contains(it.key()))
            out << it.key();
    return out;
}

// Looks at the window until two looks agree; what still differs after a few
// looks changes by itself and is kept as noise, not counted to a press (the
// last look's differences are the part's own, not a press's late work).
struct Looks {
    QSet<QString> Noise;
    View Settled(QWidget* Window, QWidget* Area) {
        View now = Seen(Window, Area);
        for (int look = 0; look < 3; ++look) {
            View again = Seen(Window, Area);
            const QStringList moved = Changed(now, again);
            if (moved.isEmpty())
                break;
            if (look == 2)
                for (const QString& part : moved)
                    Noise.insert(part);
            now = std::move(again);
        }
        return now;
    }
    // The parts that differ between the two views, the noise left out.
    QStringList Changed(const View& Was, const View& Now) const {
        QStringList out = CommandWalk::Changed(Was, Now);
        out.removeIf([&](const QString& part) { return Noise.contains(part); });
        return out;
    }
};

// Keeps the caret drawn while it lives: it does not blink between two looks.
struct SteadyCaret {
    const int Flash = QApplication::cursorFlashTime();
    SteadyCaret() { QApplication::setCursorFlashTime(0); }
    ~SteadyCaret() { QApplication::setCursorFlashTime(Flash); }
    SteadyCaret(const SteadyCaret&) = delete;
    SteadyCaret& operator=(const SteadyCaret&) = delete;
};

// Opens every modal window and closes it as the user's Escape does (its own
// reject runs), recording its objectName. An open-file dialog is answered
// instead with the fixture file Files holds for its default suffix (lower
// case, without the dot), else for a suffix of its current name filter. With
// SaveDir set, a save-file dialog is answered with
// "<SaveDir>/<name>.<suffix>": name is the pressed item's (Current, else
// the dialog's objectName), suffix the default one, else the current name
// filter's first.
class ClosingRunner : public ModalRunner {
public:
    ClosingRunner() : m_previous(Modal::current()) { Modal::install(this); }
    ~ClosingRunner() override {
        if (Modal::current() == this)
            Modal::install(m_previous);
    }
    ClosingRunner(const ClosingRunner&) = delete;
    ClosingRunner& operator=(const ClosingRunner&) = delete;
    int exec(QDialog* dialog) override {
        Shown << dialog->objectName();
        // A command that asks again and again whatever the answer would
        // never end: it fails with what it asked.
        if (++PerPress > 50)
            throw std::runtime_error("more than 50 modal windows in one command, the last " +
                                     dialog->objectName().toStdString());
        if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
            if (files->acceptMode() == QFileDialog::AcceptOpen) {
                for (const QString& suffix : Suffixes(files))
                    if (Files.contains(suffix)) {
                        const QString path = Files.value(suffix);
                        files->setDirectory(QFileInfo(path).absolutePath());
                        files->selectFile(path);
                        Answered << QFileInfo(path).fileName();
                        return QDialog::Accepted;
                    }
            } else if (!SaveDir.isEmpty()) {
                const QStringList suffixes = Suffixes(files);
                QString name = Current.isEmpty() ? dialog->objectName() : Current;
                name.replace(QRegularExpression(QStringLiteral("[^\\w.-]+")), QStringLiteral("_"));
                if (name.isEmpty())
                    name = QStringLiteral("saved");
                // Each answer names a file of its own, none there yet, so
                // that what is there afterwards is what this item wrote.
                QString file;
                for (int n = 1; file.isEmpty() || Saved.contains(QDir(SaveDir).filePath(file)); ++n)
                    file = (n == 1 ? name : name + QLatin1Char('_') + QString::number(n)) +
                           (suffixes.isEmpty() ? QString() : QLatin1Char('.') + suffixes.first());
                QFile::remove(QDir(SaveDir).filePath(file));
                files->setDirectory(SaveDir);
                files->selectFile(file);
                Saved << QDir(SaveDir).filePath(file);
                return QDialog::Accepted;
            }
            Unanswered << Current + QStringLiteral(": ") + files->windowTitle() + QStringLiteral(" (") +
                              Suffixes(files).join(QLatin1Char(' ')) + QLatin1Char(')');
        }
        dialog->show();
        dialog->reject();
        return dialog->result();
    }
    // The dialog's default suffix, then those of its current name filter
    // ("Dbf (*.dbf *.DBF)" gives "dbf"), lower case, without the dot.
    static QStringList Suffixes(QFileDialog* files) {
        QStringList out;
        if (!files->defaultSuffix().isEmpty())
            out << files->defaultSuffix().toLower();
        static const QRegularExpression pattern(QStringLiteral("\\*\\.([\\w]+)"));
        for (auto m = pattern.globalMatch(files->selectedNameFilter()); m.hasNext();)
            if (const QString suffix = m.next().captured(1).toLower(); !out.contains(suffix))
                out << suffix;
        return out;
    }
    QStringList Shown;
    QHash<QString, QString> Files; // default suffix -> fixture file
    QStringList Answered;          // the fixture files given, in turn
    QString SaveDir;               // where save-file dialogs are answered; none when empty
    QString Current;               // the item being pressed, naming what it saves
    QStringList Saved;             // the paths save-file dialogs were answered with, in turn
    QStringList Unanswered;        // the file dialogs closed unanswered: item, title and suffixes
    int PerPress = 0;

private:
    ModalRunner* m_previous;
};

// Presses every enabled item of Window but those of Skip (objectName or
// Pressable key -> why it is not pressed), each once: questions get the
// refusing answer, modal windows are closed unaccepted, pop-up menus and
// windows it opens beside Window are closed after it. Errors lists the
// items whose error box is expected (key -> a fragment of its text). Area is
// the widget whose picture tells whether anything visible changed, when it
// holds Window (the main frame of a window inside it); else Window's own.
// Files answers open-file dialogs by their default suffix, and with SaveDir
// set save-file dialogs are answered with a file there named after the item
// (see ClosingRunner).
inline PressResult Press(QWidget* Window, const QHash<QString, const char*>& Skip,
                         const QHash<QString, const char*>& Errors = {}, QWidget* Area = nullptr,
                         const QHash<QString, QString>& Files = {}, const QString& SaveDir = {}) {
    PressResult r;
    // The whole window is looked at, its tool bars, lists and panels
    // beside its working area included.
    if (!Area || Window->isAncestorOf(Area))
        Area = Window;
    ScriptedPrompt prompt;
    prompt.allowUnexpected();
    ClosingRunner modal;
    modal.Files = Files;
    modal.SaveDir = SaveDir;
    // A pop-up menu's own loop, or a window opened past the scripted
    // services, would block the walk: either is closed; the window fails.
    QString blocked;
    bool popup = false;
    QTimer watchdog;
    watchdog.setInterval(10);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activePopupWidget()) {
            popup = true;
            w->close();
        }
        if (QWidget* w = QApplication::activeModalWidget()) {
            blocked = QStringLiteral("a modal window outside the scripted services: ") + w->objectName() +
                      QStringLiteral(" (") + QString::fromLatin1(w->metaObject()->className()) +
                      QLatin1Char(')');
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        }
    });
    watchdog.start();
    // The walk looks at the window as the user does: shown.
    const QPointer<QWidget> top = Window->window();
    const bool hidden = !top->isVisible();
    top->show();
    const QList<Pressable> items = Pressables(Window);
    const SteadyCaret caret;
    Looks looks;
    View was = looks.Settled(Window, Area);
    for (const Pressable& p : items) {
        if (Skip.contains(p.Key) || !p.enabled() || (p.Button && !p.Button->isVisibleTo(Window)))
            continue;
        QSet<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before.insert(w);
        const qsizetype prompts = prompt.shown().size(), windows = modal.Shown.size();
        blocked.clear();
        popup = false;
        modal.PerPress = 0;
        modal.Current = p.Key;
        const qsizetype saved = modal.Saved.size();
        QString thrown;
        try {
            if (p.Action)
                p.Action->trigger();
            else
                p.Button->click();
        } catch (const std::exception& e) {
            thrown = QString::fromLocal8Bit(e.what());
        } catch (...) {
            thrown = QStringLiteral("an exception");
        }
        r.Pressed << p.Key;
        for (qsizetype i = saved; i < modal.Saved.size(); ++i)
            if (QFileInfo(modal.Saved[i]).size() > 0)
                r.Written << modal.Saved[i];
        // A pop-up the press opened without a loop of its own is closed
        // here, not when the watchdog happens to tick.
        if (QWidget* w = QApplication::activePopupWidget()) {
            popup = true;
            w->close();
        }
        QStringList why;
        if (!thrown.isEmpty())
            why << QStringLiteral("threw: ") + thrown;
        if (!blocked.isEmpty())
            why << blocked;
        for (qsizetype i = prompts; i < prompt.shown().size(); ++i) {
            const ScriptedPrompt::Shown& s = prompt.shown()[i];
            if (s.type == MsgType::Error &&
                !(Errors.contains(p.Key) && s.text.contains(QString::fromUtf8(Errors.value(p.Key)))))
                why << QStringLiteral("error box: ") + s.text;
        }
        bool opened = popup;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.contains(w) && w != Window && !w->inherits("QMenu")) {
                opened = true;
                w->close();
            }
        if (!Window->isVisible()) {
            Window->show();
            opened = true;
        }
        // What the press left to be done later is its own.
        const View now = looks.Settled(Window, Area);
        const QStringList changed = looks.Changed(was, now);
        if (!why.isEmpty())
            r.Failed << p.Key + QStringLiteral(": ") + why.join(QStringLiteral("; "));
        else if (!opened && prompt.shown().size() == prompts && modal.Shown.size() == windows &&
                 changed.isEmpty())
            r.Unchanged << p.Key;
        was = now;
    }
    r.Answered = modal.Answered;
    r.Saved = modal.Saved;
    r.Unanswered = modal.Unanswered;
    if (hidden && top)
        top->hide();
    return r;
}

// The visible items of the window shown disabled that Disabled (key -> the
// reason it is disabled) does not list, and the listed ones shown enabled.
inline QStringList CheckDisabled(QWidget* Window, const QHash<QString, const char*>& Disabled) {
    QStringList out;
    for (const Pressable& p : Pressables(Window)) {
        const bool visible = p.Action ? p.Action->isVisible() : p.Button && p.Button->isVisibleTo(Window);
        if (!visible)
            continue;
        if (!p.enabled() && !Disabled.contains(p.Key))
            out << p.Key + QStringLiteral(": disabled without a listed reason");
        if (p.enabled() && Disabled.contains(p.Key))
            out << p.Key + QStringLiteral(": listed disabled (") + QString::fromUtf8(Disabled.value(p.Key)) +
                       QStringLiteral("), shown enabled");
    }
    return out;
}

// The whole walk of one window: its given commands compared (CompareAll),
// then the window shown, its disabled items checked against Disabled
// (CheckDisabled), every enabled item pressed (Press), the items that
// changed nothing visible checked against Quiet (key -> why), and the window
// hidden. Problems lists what fails any of them, and each item of Errors
// that was never pressed, so that table stays true.
struct WindowResult {
    PressResult Press;
    QStringList Problems;
};
inline WindowResult
WalkWindow(QWidget* Window, std::initializer_list<Given> Table, const QHash<QString, const char*>& Quiet,
           const QHash<QString, const char*>& Skip = {}, const QHash<QString, const char*>& Errors = {},
           const QHash<QString, QString>& Files = {}, const QHash<QString, const char*>& Disabled = {}) {
    WindowResult w;
    w.Problems = CompareAll(Window, Table);
    Window->show();
    QApplication::processEvents();
    w.Problems << CheckDisabled(Window, Disabled);
    w.Press = Press(Window, Skip, Errors, nullptr, Files);
    if (!w.Press.Ok())
        w.Problems << w.Press.Report();
    if (w.Press.Pressed.isEmpty())
        w.Problems << QStringLiteral("nothing pressed");
    if (const QString quiet = w.Press.Quiet(Quiet); !quiet.isEmpty())
        w.Problems << quiet;
    for (auto it = Errors.cbegin(); it != Errors.cend(); ++it)
        if (!w.Press.Pressed.contains(it.key()))
            w.Problems << it.key() + QStringLiteral(": its error box is listed, but it was not pressed");
    Window->hide();
    return w;
}

} // namespace CommandWalk
