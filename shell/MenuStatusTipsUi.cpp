#include "shell/MenuStatusTipsUi.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

namespace {
// The caption as QAction derives its default tool tip from it.
QString plainCaption(const QAction* action) {
    QString s = action->text();
    s.remove(QStringLiteral("..."));
    s.remove(QLatin1Char('&'));
    return s.trimmed();
}

// The widget a menu shows from: the visible menu bar or menu holding it,
// followed up to the bar; else the widget the menu was made for.
QWidget* originOf(const QMenu* menu) {
    const QMenu* m = menu;
    for (int depth = 0; m && depth < 32; ++depth) {
        QWidget* holder = nullptr;
        for (QObject* o : m->menuAction()->associatedObjects()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && w != m && w->isVisible()) {
                holder = w;
                break;
            }
        }
        if (!holder)
            return m->parentWidget();
        auto* parentMenu = qobject_cast<QMenu*>(holder);
        if (!parentMenu)
            return holder;
        m = parentMenu;
    }
    return menu->parentWidget();
}

class Watcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseMove && type != QEvent::Hide && type != QEvent::Leave)
            return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu)
            return false;
        QString reason;
        if (type == QEvent::MouseMove)
            if (const QAction* a = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
                reason = MenuStatusTips::Reason(a);
        const quint64 seq = ++m_seq;
        if (reason.isEmpty() && !m_bar)
            return false;
        // After the menu has handled the event: moving onto a disabled item
        // clears the status tip of the item left, which must not take the
        // reason away. Only the latest event counts.
        QTimer::singleShot(0, this, [this, seq, held = QPointer<QMenu>(menu), reason] {
            if (seq == m_seq)
                apply(held, reason);
        });
        return false;
    }

private:
    void apply(QMenu* menu, const QString& reason) {
        if (!reason.isEmpty() && menu && menu->isVisible()) {
            if (QStatusBar* bar = MenuStatusTips::StatusBarOf(menu)) {
                bar->showMessage(reason);
                m_bar = bar;
                m_shown = reason;
            }
        } else if (m_bar) {
            // Only the reason shown here is taken away; a status tip shown
            // since stays.
            if (m_bar->currentMessage() == m_shown)
                m_bar->clearMessage();
            m_bar = nullptr;
        }
    }

    quint64 m_seq = 0;
    QPointer<QStatusBar> m_bar;
    QString m_shown;
};
} // namespace

namespace MenuStatusTips {
void Install() {
    static QPointer<Watcher> watcher;
    if (watcher || !qApp)
        return;
    watcher = new Watcher(qApp);
    qApp->installEventFilter(watcher);
}

QString Reason(const QAction* action) {
    if (!action || action->isEnabled())
        return QString();
    if (!action->statusTip().isEmpty())
        return action->statusTip();
    const QString tip = action->toolTip();
    return tip == plainCaption(action) ? QString() : tip;
}

QStatusBar* StatusBarOf(const QMenu* menu) {
    for (QWidget* w = originOf(menu); w; w = w->parentWidget()) {
        if (auto* main = qobject_cast<QMainWindow*>(w)) {
            // A main window's own bar (its direct child), never one of the
            // windows it holds.
            if (auto* bar = main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
                return bar;
            if (main->isWindow())
                return nullptr;
        } else if (w->isWindow()) {
            return w->findChild<QStatusBar*>();
        }
    }
    return nullptr;
}
} // namespace MenuStatusTips
