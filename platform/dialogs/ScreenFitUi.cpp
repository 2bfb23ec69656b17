#include "platform/dialogs/ScreenFitUi.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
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

const QScreen* screenOf(const QWidget* w) {
    if (const QWidget* parent = w->parentWidget(); parent && parent->screen())
        if (!w->windowHandle() || !w->isVisible())
            return parent->screen();
    return w->screen() ? w->screen() : QGuiApplication::primaryScreen();
}

class ShowFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && framed(w))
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
    if (g != w->geometry())
        w->setGeometry(g);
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
