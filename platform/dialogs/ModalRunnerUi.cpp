#include "platform/dialogs/ModalRunnerUi.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSet>

namespace {
class EventLoopRunner : public ModalRunner {
public:
    int exec(QDialog* dialog) override { return dialog->exec(); }
};
EventLoopRunner g_loop;
ModalRunner* g_runner = nullptr;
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
    }
    return result;
}
} // namespace Modal
