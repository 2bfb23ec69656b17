#include "platform/dialogs/ScreenFitUi.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

bool framed(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return (type == Qt::Window || type == Qt::Dialog) && !w->windowFlags().testFlag(Qt::FramelessWindowHint);
}

QMargins frameMargins(const QWidget* w) {
    if (!framed(w))
        return {};
    if (const QWindow* h = w->windowHandle(); h && !h->frameMargins().isNull())
        return h->frameMargins();
    // The window manager frames this window as it framed the others.
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != w && other->isVisible() && framed(other))
            if (const QWindow* h = other->windowHandle(); h && !h->frameMargins().isNull())
                return h->frameMargins();
    return QMargins(4, 30, 4, 4);
}

// A window with a parent opens on the screen its parent's window is on;
// another on the screen under its centre.
const QScreen* screenOf(const QWidget* w) {
    if (const QWidget* parent = w->parentWidget())
        if (const QScreen* s = parent->window()->screen())
            return s;
    if (w->isVisible())
        if (const QScreen* s = QGuiApplication::screenAt(w->geometry().center()))
            return s;
    return w->screen() ? w->screen() : QGuiApplication::primaryScreen();
}

// The window active last: a window manager may take the activation from
// it before the window it opens is shown.
QPointer<QWidget> g_lastActive;

// A dialog without a parent that placed itself (in the middle of a screen)
// is placed over the window it was opened from, the one active last, on
// that window's screen.
void overOpener(QWidget* w) {
    auto* dialog = qobject_cast<QDialog*>(w);
    if (!dialog || dialog->parentWidget() || dialog->testAttribute(Qt::WA_Moved))
        return;
    const QWidget* from = QApplication::activeWindow() ? QApplication::activeWindow() : g_lastActive.data();
    // A question answered just before: the window it was asked over.
    while (from && !from->isVisible() && from->parentWidget())
        from = from->parentWidget()->window();
    if (!from || from == w || !from->isVisible() || from->isMinimized())
        return;
    ScreenFit::CentreOn(w, from->frameGeometry().center());
}

// The widget a native window shows.
QWidget* widgetOf(const QWindow* window) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            return w;
    return nullptr;
}

// Fits a window as it is shown: once the widget has had its show event (a
// dialog has placed itself over its parent by then), before the window
// system shows it, so that a window manager places it where it belongs. A
// window that fits stays where it was placed.
class ShowFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            g_lastActive = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && watched->isWindowType())
            if (QWidget* w = widgetOf(static_cast<QWindow*>(watched)); w && framed(w)) {
                overOpener(w);
                ScreenFit::Fit(w);
            }
        return false;
    }
};

} // namespace

namespace ScreenFit {

QRect Room(const QWidget* window) {
    const QScreen* s = window ? screenOf(window) : nullptr;
    if (!s)
        return QRect();
    return s->availableGeometry().marginsRemoved(frameMargins(window));
}

void Fit(QWidget* w) {
    if (!w || !w->isWindow() || w->isMaximized() || w->isFullScreen() || w->isMinimized())
        return;
    const QRect room = Room(w);
    if (!room.isValid())
        return;
    const QSize size = w->size().boundedTo(room.size()).expandedTo(w->minimumSize());
    QRect g(w->geometry().topLeft(), size);
    g.moveLeft(qBound(room.left(), g.left(), qMax(room.left(), room.right() - size.width() + 1)));
    g.moveTop(qBound(room.top(), g.top(), qMax(room.top(), room.bottom() - size.height() + 1)));
    if (g == w->geometry())
        return;
    // A dialog that placed itself over its parent does so again when it is
    // shown next time.
    const bool moved = w->testAttribute(Qt::WA_Moved);
    w->setGeometry(g);
    if (!moved && qobject_cast<QDialog*>(w))
        w->setAttribute(Qt::WA_Moved, false);
}

void CentreOn(QWidget* w, QPoint centre) {
    if (!w)
        return;
    QRect g = w->frameGeometry();
    g.moveCenter(centre);
    w->move(g.topLeft());
    w->setAttribute(Qt::WA_Moved, false);
}

void Install() {
    static QPointer<ShowFilter> filter;
    if (filter || !qApp)
        return;
    filter = new ShowFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

} // namespace ScreenFit
