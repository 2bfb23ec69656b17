#include "platform/dialogs/ModalRunnerUi.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace {
class EventLoopRunner : public ModalRunner {
public:
    int exec(QDialog* dialog) override { return dialog->exec(); }
};
EventLoopRunner g_loop;
ModalRunner* g_runner = nullptr;

// Keeps the child in front while the window manager hands the frame its
// activation back: whenever the frame is activated, or another child comes
// forward while the frame is not active, the child is made active again
// once that is done. It ends at the user's first key or click, or after a
// while.
class ActivationWatch : public QObject {
public:
    ActivationWatch(QWidget* frame, QMdiSubWindow* child) : QObject(frame), m_child(child) {
        qApp->installEventFilter(this);
        connect(child->mdiArea(), &QMdiArea::subWindowActivated, this, [this, frame](QMdiSubWindow* w) {
            if (w && w != m_child && !frame->isActiveWindow())
                again();
        });
        QTimer::singleShot(kPatienceMs, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::WindowActivate:
            if (watched == parent())
                again();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            if (event->spontaneous())
                deleteLater();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void again() {
        QTimer::singleShot(0, this, [this] {
            if (m_child && m_child->mdiArea() && m_child->isVisible() && !m_child->isMinimized() &&
                m_child->mdiArea()->activeSubWindow() != m_child)
                m_child->mdiArea()->setActiveSubWindow(m_child);
        });
    }

    static constexpr int kPatienceMs = 2000;
    QPointer<QMdiSubWindow> m_child;
};
QPointer<ActivationWatch> g_watch;

// The child active in its area now and, when the frame is to be activated
// again by the window system, once that is done.
void inFront(QMdiSubWindow* child, bool frameComesBack) {
    QMdiArea* area = child ? child->mdiArea() : nullptr;
    if (!area)
        return;
    area->setActiveSubWindow(child);
    QWidget* frame = child->window();
    if (frame->isActiveWindow() || !frameComesBack)
        return;
    // The frame gives the focus back to the child once it is active again.
    if (QWidget* focus = child->widget() ? child->widget()->focusWidget() : nullptr)
        focus->setFocus(Qt::OtherFocusReason);
    else
        child->setFocus(Qt::OtherFocusReason);
    delete g_watch;
    g_watch = new ActivationWatch(frame, child);
}

// The current child of the window's own window area, if it has one.
QMdiSubWindow* currentChild(const QWidget* window) {
    for (const QMdiArea* area : window->findChildren<QMdiArea*>())
        if (area->window() == window && area->currentSubWindow())
            return area->currentSubWindow();
    return nullptr;
}
} // namespace

namespace Modal {
void install(ModalRunner* runner) {
    g_runner = runner;
}
ModalRunner* current() {
    return g_runner ? g_runner : &g_loop;
}
int exec(QDialog* dialog) {
    // The window the dialog was opened from is the active one again once the
    // dialog has closed: without it the window manager gives the focus to
    // whichever window it likes, mostly the main frame with the register,
    // and the drawing editor or the map falls behind. A window the dialog's
    // work has newly shown keeps the focus it took.
    const QPointer<QWidget> opener = QApplication::activeWindow();
    const QPointer<QMdiSubWindow> child = opener ? currentChild(opener) : nullptr;
    QSet<const QWidget*> shownBefore;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shownBefore.insert(w);
    const int result = current()->exec(dialog);
    if (!opener || opener == dialog || !opener->isVisible() || opener->isMinimized())
        return result;
    const QWidget* active = QApplication::activeWindow();
    if (active != opener.data() && (!active || active == dialog || shownBefore.contains(active))) {
        opener->raise();
        opener->activateWindow();
        // Within it the child it was opened from, unless the dialog's work
        // brought another forward.
        // A dialog the window system showed hands the activation back.
        if (child && currentChild(opener) == child)
            inFront(child, dialog->testAttribute(Qt::WA_WState_Created));
    }
    return result;
}

void keepInFront(QMdiSubWindow* child) {
    // Another window of the program active now: the frame is activated
    // again once it goes.
    const QWidget* active = QApplication::activeWindow();
    inFront(child, active && child && active != child->window());
}
} // namespace Modal
